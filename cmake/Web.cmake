# The web build: the program on the browser backend as a static page in the build folder's site/:
# index.html with its CSS, scripts and icon, and the program in two builds, each a .js and its .wasm.

# emcmake's default emulator passes a flag Node 20 rejects; nothing here is run under one.
set(CMAKE_CROSSCOMPILING_EMULATOR "" CACHE STRING "Runs no built program" FORCE)

set(pelmorvian_site "${CMAKE_CURRENT_BINARY_DIR}/site")

# Two builds of the page's program, one site: the page loads the first where the browser has
# JavaScript Promise Integration and the second elsewhere.
# - pelmorvian-grapher: the waits are imports the engine suspends (WebAssembly.Suspending, set up
#   by web_library.js), exceptions are WebAssembly's own.
# - pelmorvian-grapher-asyncify: Asyncify instruments every function that can reach a wait, and,
#   as this emscripten cannot combine it with WebAssembly's exceptions, exceptions go through
#   JavaScript. Its core library is the plain one, which the exactness survey under node runs too.
# The plot's sines in WebAssembly SIMD (every browser the page serves has it); OFF for an engine
# without, where they take the scalar path.
option(PELMORVIAN_WASM_SIMD "Build the plot's vector sines with WebAssembly SIMD" ON)
get_target_property(pelmorvian_program_sources pelmorvian_program SOURCES)
if(PELMORVIAN_WASM_SIMD)
  # The sample values and the pass's pixel rows.
  set(pelmorvian_simd_sources ${pelmorvian_program_sources})
  list(FILTER pelmorvian_simd_sources INCLUDE REGEX "plot/(sample_values|plot_pass)[.]cpp$")
  set_source_files_properties(${pelmorvian_simd_sources} PROPERTIES COMPILE_OPTIONS -msimd128)
endif()
add_library(pelmorvian_program_jspi STATIC ${pelmorvian_program_sources})
target_include_directories(pelmorvian_program_jspi PUBLIC src)
target_compile_options(pelmorvian_program_jspi PRIVATE -fwasm-exceptions -flto -fno-rtti)
# ProgramEnd unwinds the program through frames suspended by Asyncify.
target_compile_options(pelmorvian_program PRIVATE -fexceptions)

set(pelmorvian_web_library "${CMAKE_CURRENT_SOURCE_DIR}/src/backends/web/web_library.js")
set(pelmorvian_page_sources
  ${pelmorvian_shared_app_sources}
  src/app/web_main.cpp
  ${pelmorvian_key_script_sources}
  ${pelmorvian_screen_text_sources}
  ${pelmorvian_page_logic_sources}
  src/backends/web/web_platform.cpp
  src/app/page_session.cpp
  ${pelmorvian_check_sources}
  ${pelmorvian_headless_sources}
)
function(pelmorvian_page_program name core)
  add_executable(${name} ${pelmorvian_page_sources})
  # The page shows no --help (app/options.cpp).
  target_compile_definitions(${name} PRIVATE PELMORVIAN_VERSION="${PROJECT_VERSION}" PELMORVIAN_NO_HELP)
  target_link_libraries(${name} PRIVATE ${core})
  set_target_properties(${name} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${pelmorvian_site}"
                        LINK_DEPENDS "${pelmorvian_web_library}")
  target_link_options(${name} PRIVATE
    "--js-library=${pelmorvian_web_library}"
    # The page's calls into the program (web_library.js, app/web_main.cpp), and what it reads their
    # answers with.
    "-sEXPORTED_FUNCTIONS=_main,_pelmorvian_page_inbox,_pelmorvian_page_key,_pelmorvian_page_lesson,_pelmorvian_page_replay,_pelmorvian_page_live,_pelmorvian_page_quiet,_pelmorvian_page_hold,_pelmorvian_page_trace,_pelmorvian_page_value,_pelmorvian_page_hertz,_pelmorvian_page_sweeps,_pelmorvian_page_edit_menu,_pelmorvian_page_edit_accepts,_pelmorvian_page_check,_pelmorvian_page_check_bytes,_pelmorvian_page_goal_met,_pelmorvian_page_goal_end,_pelmorvian_page_goal_keys,_pelmorvian_page_goal_curves,_pelmorvian_page_goal_words,_pelmorvian_page_parse,_pelmorvian_page_key_names,_malloc,_free"
    "-sEXPORTED_RUNTIME_METHODS=UTF8ToString"
    -sENVIRONMENT=web
    -sFILESYSTEM=0
    -sINITIAL_MEMORY=16777216
    # A lesson as long as the key scripts' limit allows keeps more than the first 16 MiB.
    -sALLOW_MEMORY_GROWTH=1
    -sTOTAL_STACK=2097152
    ${ARGN}
  )
endfunction()

pelmorvian_page_program(pelmorvian-grapher pelmorvian_program_jspi
  -fwasm-exceptions
  # What the page loads before its first frame, made smaller: a smaller allocator (nothing the
  # page times allocates much), the browser's own UTF-8 decoder, no errno or Module settings the
  # page never gives. (Linked for size too, it starts 10 ms later.)
  -sMALLOC=emmalloc
  -sTEXTDECODER=2
  -sSUPPORT_ERRNO=0
  "-sINCOMING_MODULE_JS_API=arguments,instantiateWasm,print,printErr,onAbort"
)
target_compile_options(pelmorvian-grapher PRIVATE -fwasm-exceptions -flto -fno-rtti)
target_compile_definitions(pelmorvian-grapher PRIVATE PELMORVIAN_JSPI)
# Also for size, the JSPI build is optimised across its sources (-flto above and on its core),
# without run-time type information (nothing asks for it; what is thrown keeps its own), and
# compiled for size but for the code a plot and a replot spend their time in: the samples and the
# plot's pass, the screen's pixels and the backend's polls, which stay at the build's own level
# (the Explore panel's traces and features are remade only when a function changes).
set(pelmorvian_small_sources ${pelmorvian_program_sources} ${pelmorvian_page_sources})
list(FILTER pelmorvian_small_sources EXCLUDE REGEX "src/plot/(curve_evaluation|exact_double|plot_pass)\\.cpp|src/console/screen\\.cpp|src/(backends/web/web_platform|app/page_session)\\.cpp")
set_property(TARGET pelmorvian_program_jspi pelmorvian-grapher PROPERTY PELMORVIAN_SMALL ON)
set_property(SOURCE ${pelmorvian_small_sources} APPEND PROPERTY COMPILE_OPTIONS
             "$<$<BOOL:$<TARGET_PROPERTY:PELMORVIAN_SMALL>>:-Oz>")

pelmorvian_page_program(pelmorvian-grapher-asyncify pelmorvian_program
  -fexceptions
  # The program's waits (a key, a tone, the plot's pace) unwind it and give the page its turn.
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  "-sASYNCIFY_IMPORTS=pelmorvian_web_await_key,pelmorvian_web_yield,pelmorvian_web_sleep"
  # Never on the stack while the program waits, which Asyncify cannot tell on its own: the error
  # that ends the program (thrown, never resumed) and the allocator (its new-handler is called
  # indirectly). Kept in, they would bring its bookkeeping into every drawing routine. The lesson
  # editor's readings of a script are called by the page alone and never wait.
  "-sASYNCIFY_REMOVE=pelmorvian::illegalFunctionCall(),operator.new(unsigned.long),pelmorvian_page_parse,pelmorvian_page_key_names"
)
target_compile_options(pelmorvian-grapher-asyncify PRIVATE -fexceptions)

# The page's own files next to the program, and its script: the ES modules of web/src bundled by
# esbuild (comments and blanks out, local names shortened), as web/'s lock file pins it
# (scripts/install-deps web): page.js, the Explore panel's explore.js that page.js loads after the
# first frame, shared.js, the modules both import, and the lesson editor's editor.js (CodeMirror
# with it), loaded when it is opened, which is given what it needs of the page and imports none of it.
find_program(PELMORVIAN_ESBUILD esbuild PATHS "${CMAKE_CURRENT_SOURCE_DIR}/web/node_modules/.bin" NO_DEFAULT_PATH)
if(NOT PELMORVIAN_ESBUILD)
  message(FATAL_ERROR "The web page's build needs web/'s npm packages: run scripts/install-deps web")
endif()
set(pelmorvian_page_copies)
foreach(f web/index.html web/grapher.css web/manifest.webmanifest data/org.pelmorvian.FunctionGrapher.svg)
  get_filename_component(name "${f}" NAME)
  add_custom_command(OUTPUT "${pelmorvian_site}/${name}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${pelmorvian_site}"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_CURRENT_SOURCE_DIR}/${f}" "${pelmorvian_site}/${name}"
    DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${f}"
    VERBATIM)
  list(APPEND pelmorvian_page_copies "${pelmorvian_site}/${name}")
endforeach()
file(GLOB_RECURSE pelmorvian_page_modules CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/web/src/*.js")
list(APPEND pelmorvian_page_modules "${CMAKE_CURRENT_SOURCE_DIR}/web/package-lock.json")
set(pelmorvian_page_scripts page.js explore.js editor.js shared.js)
list(TRANSFORM pelmorvian_page_scripts PREPEND "${pelmorvian_site}/" OUTPUT_VARIABLE pelmorvian_page_script_files)
# Only page and explore share modules, in exactly one chunk, so its name needs no hash.
add_custom_command(OUTPUT ${pelmorvian_page_script_files}
  COMMAND "${PELMORVIAN_ESBUILD}" "page=${CMAKE_CURRENT_SOURCE_DIR}/web/src/main.js"
          "explore=${CMAKE_CURRENT_SOURCE_DIR}/web/src/explore/panel.js"
          "editor=${CMAKE_CURRENT_SOURCE_DIR}/web/src/editor/panel.js"
          --bundle --splitting --format=esm --minify --target=es2022 --log-level=warning
          "--outdir=${pelmorvian_site}" "--entry-names=[name]" "--chunk-names=shared"
  DEPENDS ${pelmorvian_page_modules}
  COMMENT "Bundling the page's modules"
  VERBATIM)
list(APPEND pelmorvian_page_copies ${pelmorvian_page_script_files})

# The manifest's PNG icons come from the program's own icon painter, a build tool that has to run
# here: it is built for this machine from the same sources, in a native build of its own.
include(ExternalProject)
set(pelmorvian_host "${CMAKE_CURRENT_BINARY_DIR}/host")
set(pelmorvian_host_tool "${pelmorvian_host}/build/pelmorvian_make_icons")
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(pelmorvian_host_build $(MAKE) pelmorvian_make_icons pelmorvian-grapher) # shares this build's jobs
else()
  set(pelmorvian_host_build ${CMAKE_COMMAND} --build <BINARY_DIR> --target pelmorvian_make_icons pelmorvian-grapher)
endif()
ExternalProject_Add(pelmorvian_host_tools
  PREFIX "${pelmorvian_host}"
  SOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}"
  BINARY_DIR "${pelmorvian_host}/build"
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DPELMORVIAN_TESTS=OFF -DPELMORVIAN_WINDOW=OFF
             "-DPELMORVIAN_FONT=${PELMORVIAN_FONT}"
  BUILD_COMMAND ${pelmorvian_host_build}
  # Only the tool's own build knows when the painter changed.
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS "${pelmorvian_host_tool}" "${pelmorvian_host}/build/pelmorvian-grapher"
  INSTALL_COMMAND "")
set(pelmorvian_app_id org.pelmorvian.FunctionGrapher)
set(pelmorvian_web_icons)
set(pelmorvian_icon_copies)
foreach(size 192 512)
  set(icon "${pelmorvian_site}/icons/${pelmorvian_app_id}-${size}.png")
  list(APPEND pelmorvian_web_icons "${icon}")
  list(APPEND pelmorvian_icon_copies
    COMMAND ${CMAKE_COMMAND} -E copy "${pelmorvian_host}/icons/${size}x${size}/apps/${pelmorvian_app_id}.png" "${icon}")
endforeach()
add_custom_command(OUTPUT ${pelmorvian_web_icons}
  COMMAND "${pelmorvian_host_tool}" "${pelmorvian_host}/icons" ${pelmorvian_app_id} 192 512
  COMMAND ${CMAKE_COMMAND} -E make_directory "${pelmorvian_site}/icons"
  ${pelmorvian_icon_copies}
  DEPENDS pelmorvian_host_tools "${pelmorvian_host_tool}"
  COMMENT "Painting the page's icons"
  VERBATIM)

# The site's lessons: each .keys file as it is, the picture its headless run ends on (rendered
# here by the native program of the host build) and the list the page shows.
include(cmake/Lessons.cmake)
set(pelmorvian_lesson_outputs)
foreach(lesson IN LISTS pelmorvian_lesson_files)
  get_filename_component(name "${lesson}" NAME)
  get_filename_component(stem "${lesson}" NAME_WE)
  add_custom_command(OUTPUT "${pelmorvian_site}/lessons/${name}" "${pelmorvian_site}/lessons/${stem}.png"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${pelmorvian_site}/lessons"
    COMMAND ${CMAKE_COMMAND} -E copy "${lesson}" "${pelmorvian_site}/lessons/${name}"
    COMMAND "${pelmorvian_host}/build/pelmorvian-grapher" --headless --keys-file "${lesson}"
            --screenshot "${pelmorvian_site}/lessons/${stem}.png"
    DEPENDS "${lesson}" pelmorvian_host_tools
    COMMENT "Rendering the lesson ${name}"
    VERBATIM)
  list(APPEND pelmorvian_lesson_outputs "${pelmorvian_site}/lessons/${name}" "${pelmorvian_site}/lessons/${stem}.png")
endforeach()
string(REPLACE ";" "," pelmorvian_lesson_list "${pelmorvian_lesson_entries}")
add_custom_command(OUTPUT "${pelmorvian_site}/lessons/index.json"
  COMMAND ${CMAKE_COMMAND} "-DLESSONS=${pelmorvian_lesson_list}" "-DOUT=${pelmorvian_site}/lessons/index.json"
          -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/lesson_index.cmake"
  DEPENDS ${pelmorvian_lesson_files} "${CMAKE_CURRENT_SOURCE_DIR}/cmake/lesson_index.cmake"
          "${CMAKE_CURRENT_SOURCE_DIR}/cmake/Lessons.cmake" ${pelmorvian_lesson_outputs}
  VERBATIM)
list(APPEND pelmorvian_lesson_outputs "${pelmorvian_site}/lessons/index.json")

# The service worker caches every file the page loads, under a name that changes with any of them
# (the version and their SHA-256), so that a visit after a new build replaces all of them.
set(pelmorvian_offline_files index.html grapher.css ${pelmorvian_page_scripts} manifest.webmanifest
    ${pelmorvian_app_id}.svg pelmorvian-grapher.js pelmorvian-grapher.wasm
    pelmorvian-grapher-asyncify.js pelmorvian-grapher-asyncify.wasm
    icons/${pelmorvian_app_id}-192.png icons/${pelmorvian_app_id}-512.png)
set(pelmorvian_stamp "${CMAKE_CURRENT_BINARY_DIR}/stamp_worker.cmake")
file(CONFIGURE OUTPUT "${pelmorvian_stamp}" CONTENT [[
# Writes SITE/service-worker.js from TEMPLATE with the build's cache name and the files it caches.
string(REPLACE "," ";" files "${FILES}")
file(SHA256 "${TEMPLATE}" sums)
foreach(f IN LISTS files)
  file(SHA256 "${SITE}/${f}" sum)
  string(APPEND sums " ${f} ${sum}")
endforeach()
string(SHA256 digest "${sums}")
string(SUBSTRING "${digest}" 0 16 digest)
set(PELMORVIAN_BUILD "pelmorvian-grapher-${VERSION}-${digest}")
string(REPLACE ";" " " PELMORVIAN_OFFLINE_FILES "${files}")
file(READ "${TEMPLATE}" worker)
string(CONFIGURE "${worker}" worker @ONLY)
file(WRITE "${SITE}/service-worker.js" "${worker}")
]] @ONLY)
string(REPLACE ";" "," pelmorvian_offline_list "${pelmorvian_offline_files}")
add_custom_command(OUTPUT "${pelmorvian_site}/service-worker.js"
  COMMAND ${CMAKE_COMMAND} "-DSITE=${pelmorvian_site}" "-DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/web/service-worker.js"
          "-DVERSION=${PROJECT_VERSION}" "-DFILES=${pelmorvian_offline_list}" -P "${pelmorvian_stamp}"
  DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/web/service-worker.js" "${pelmorvian_stamp}" ${pelmorvian_page_copies}
          ${pelmorvian_web_icons} pelmorvian-grapher pelmorvian-grapher-asyncify
  COMMENT "Naming the service worker's cache"
  VERBATIM)
add_custom_target(pelmorvian_page ALL
  DEPENDS ${pelmorvian_page_copies} ${pelmorvian_web_icons} "${pelmorvian_site}/service-worker.js"
          ${pelmorvian_lesson_outputs})
