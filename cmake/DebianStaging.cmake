# Run by CPack on its staging tree before it builds the .deb (CPACK_PRE_BUILD_SCRIPTS). The
# dependencies come from dpkg-shlibdeps here rather than from CPack's own run of it, which also adds
# ldconfig to postinst and postrm for any shared object under /usr/lib: the window module is a
# private plugin that the program opens by path, not a library for the dynamic linker's cache.
# The .comment sections that strip leaves are removed, as dh_strip does.
set(elf_files)
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(f IN LISTS staged)
  if(NOT IS_SYMLINK "${f}")
    file(READ "${f}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
      list(APPEND elf_files "${f}")
    endif()
  endif()
endforeach()
if(NOT elf_files)
  message(FATAL_ERROR "no ELF file in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()

find_program(objcopy objcopy REQUIRED)
foreach(f IN LISTS elf_files)
  execute_process(COMMAND "${objcopy}" --remove-section=.comment "${f}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# dpkg-shlibdeps runs where a debian/control is (it reads nothing from it) and takes the package's
# root for the folder that holds DEBIAN, made here for it alone.
find_program(shlibdeps dpkg-shlibdeps REQUIRED)
set(scratch "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/../pelmorvian-shlibdeps")
set(root_mark "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/DEBIAN")
file(REMOVE_RECURSE "${scratch}")
file(WRITE "${scratch}/debian/control" "")
file(MAKE_DIRECTORY "${root_mark}")
execute_process(COMMAND "${shlibdeps}" -O ${elf_files}
  WORKING_DIRECTORY "${scratch}"
  OUTPUT_VARIABLE substvars
  RESULT_VARIABLE status)
file(REMOVE_RECURSE "${scratch}" "${root_mark}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-shlibdeps failed")
endif()
if(NOT substvars MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps found no dependencies: ${substvars}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
# The package says whether it holds the web page, rather than promising it.
if(EXISTS "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/pelmorvian-grapher/web/index.html")
  string(APPEND CPACK_PACKAGE_DESCRIPTION "\nThe same program runs in a web page: its files are in\n"
         "/usr/share/pelmorvian-grapher/web, for any static web server.")
else()
  string(APPEND CPACK_PACKAGE_DESCRIPTION "\nThe web page of the same program is not included in this package.")
endif()
message(STATUS "Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
