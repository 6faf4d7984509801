# Debian's hardening for optimised builds, the package's among them: the flags dpkg-buildflags gives
# a package, and those of the usual list it leaves out (Debian 12's has no stack clash or CET
# flags), each only where the compiler takes it. The build type keeps its own optimisation and debug
# information. A sanitizer or fuzzer build keeps its own flags, and the web build takes none.
include(CheckCXXCompilerFlag)

set(pelmorvian_hardening_compile)
set(pelmorvian_hardening_link)
find_program(PELMORVIAN_DPKG_BUILDFLAGS dpkg-buildflags)
mark_as_advanced(PELMORVIAN_DPKG_BUILDFLAGS)
if(PELMORVIAN_DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              "${PELMORVIAN_DPKG_BUILDFLAGS}" --get ${kind}
      WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      continue()
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-g|^-O|prefix-map=")
    if(kind STREQUAL LDFLAGS)
      list(APPEND pelmorvian_hardening_link ${flags})
    else()
      list(APPEND pelmorvian_hardening_compile ${flags})
    endif()
  endforeach()
endif()

if(NOT pelmorvian_hardening_compile MATCHES "-D_FORTIFY_SOURCE=")
  list(APPEND pelmorvian_hardening_compile -D_FORTIFY_SOURCE=2)
endif()
foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "PELMORVIAN_HAS${flag}" has_flag)
  if(NOT flag IN_LIST pelmorvian_hardening_compile)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      list(APPEND pelmorvian_hardening_compile ${flag})
    endif()
  endif()
endforeach()
foreach(flag -Wl,-z,relro -Wl,-z,now)
  if(NOT flag IN_LIST pelmorvian_hardening_link)
    list(APPEND pelmorvian_hardening_link ${flag})
  endif()
endforeach()

set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
foreach(flag IN LISTS pelmorvian_hardening_compile)
  add_compile_options("$<${optimised}:${flag}>")
endforeach()
foreach(flag IN LISTS pelmorvian_hardening_link)
  add_link_options("$<${optimised}:${flag}>")
endforeach()
# A position-independent executable, of code built for an executable: a library's code, the module's
# among it, is -fPIC already.
set(type "$<TARGET_PROPERTY:TYPE>")
set(library "$<OR:$<STREQUAL:${type},SHARED_LIBRARY>,$<STREQUAL:${type},MODULE_LIBRARY>>")
set(pic "$<OR:${library},$<BOOL:$<TARGET_PROPERTY:POSITION_INDEPENDENT_CODE>>>")
add_compile_options("$<$<AND:${optimised},$<NOT:${pic}>>:-fPIE>")
add_link_options("$<$<AND:${optimised},$<STREQUAL:${type},EXECUTABLE>>:-pie>")
list(JOIN pelmorvian_hardening_compile " " compile_text)
list(JOIN pelmorvian_hardening_link " " link_text)
message(STATUS "Hardening of optimised builds: ${compile_text} -fPIE, linked with ${link_text} -pie")
