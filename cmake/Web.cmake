# The web build: the program on the browser backend as a static page in the build folder's site/:
# index.html with its CSS, script and icon, and pelmorvian-grapher.js with its .wasm.

# emcmake's default emulator passes a flag Node 20 rejects; nothing here is run under one.
set(CMAKE_CROSSCOMPILING_EMULATOR "" CACHE STRING "Runs no built program" FORCE)

# ProgramEnd unwinds the program through frames suspended by Asyncify.
target_compile_options(pelmorvian_core PRIVATE -fexceptions)

set(pelmorvian_site "${CMAKE_CURRENT_BINARY_DIR}/site")

add_executable(pelmorvian-grapher
  src/app/options.cpp
  src/app/web_main.cpp
  src/backends/web/web_keys.cpp
  src/backends/web/web_platform.cpp
)
target_compile_options(pelmorvian-grapher PRIVATE -fexceptions)
target_compile_definitions(pelmorvian-grapher PRIVATE PELMORVIAN_VERSION="${PROJECT_VERSION}")
target_link_libraries(pelmorvian-grapher PRIVATE pelmorvian_core)
set_target_properties(pelmorvian-grapher PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${pelmorvian_site}")
target_link_options(pelmorvian-grapher PRIVATE
  -fexceptions
  # The program's waits (a key, a tone, the plot's pace) suspend it and give the page its turn.
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web
  -sFILESYSTEM=0
  -sINITIAL_MEMORY=16777216
  -sTOTAL_STACK=2097152
)

# The page's own files, copied next to the program.
set(pelmorvian_page_copies)
foreach(f web/index.html web/grapher.css web/grapher.js data/org.pelmorvian.FunctionGrapher.svg)
  get_filename_component(name "${f}" NAME)
  add_custom_command(OUTPUT "${pelmorvian_site}/${name}"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_CURRENT_SOURCE_DIR}/${f}" "${pelmorvian_site}/${name}"
    DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${f}")
  list(APPEND pelmorvian_page_copies "${pelmorvian_site}/${name}")
endforeach()
add_custom_target(pelmorvian_page ALL DEPENDS ${pelmorvian_page_copies})
