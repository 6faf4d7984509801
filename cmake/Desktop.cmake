# What makes the grapher a desktop application: man page, desktop entry, AppStream metainfo,
# icons, shell completion and documents, each installed to its standard place.
set(PELMORVIAN_APP_ID org.pelmorvian.FunctionGrapher)
set(PELMORVIAN_RELEASE_DATE 2026-12-22)

# The version comes from project() alone: into the man page and the metainfo here.
configure_file(docs/pelmorvian-grapher.1.in "${CMAKE_CURRENT_BINARY_DIR}/pelmorvian-grapher.1" @ONLY)
configure_file(data/${PELMORVIAN_APP_ID}.metainfo.xml.in "${CMAKE_CURRENT_BINARY_DIR}/${PELMORVIAN_APP_ID}.metainfo.xml"
               @ONLY)

configure_file(data/changelog.in "${CMAKE_CURRENT_BINARY_DIR}/changelog" @ONLY)

# Man page and changelog are installed compressed, as man and Debian expect them.
set(pelmorvian_compressed)
foreach(f pelmorvian-grapher.1 changelog)
  add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${f}.gz"
    COMMAND gzip -9nkf "${CMAKE_CURRENT_BINARY_DIR}/${f}"
    DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/${f}")
  list(APPEND pelmorvian_compressed "${CMAKE_CURRENT_BINARY_DIR}/${f}.gz")
endforeach()
add_custom_target(pelmorvian_compressed_docs ALL DEPENDS ${pelmorvian_compressed})

set(pelmorvian_docdir ${CMAKE_INSTALL_DATADIR}/doc/pelmorvian-grapher)
# The installed man page names the folders of the prefix it is installed to, known only then (a
# package's is not the build's).
install(CODE "
  set(CMAKE_INSTALL_FULL_LIBDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}\")
  set(CMAKE_INSTALL_FULL_DATADIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  # A folder of this install's own, named by where it installs to: installs of one build tree to
  # different places (make install, cpack's staging) may run at once.
  string(SHA256 tag \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  string(SUBSTRING \"\${tag}\" 0 16 tag)
  set(folder \"${CMAKE_CURRENT_BINARY_DIR}/installed-man-\${tag}\")
  set(page \"\${folder}/pelmorvian-grapher.1\")
  configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/docs/pelmorvian-grapher.1.in\" \"\${page}\" @ONLY)
  execute_process(COMMAND gzip -9nf \"\${page}\" RESULT_VARIABLE failed)
  if(failed)
    file(REMOVE_RECURSE \"\${folder}\")
    message(FATAL_ERROR \"cannot compress the man page\")
  endif()
  file(INSTALL \"\${page}.gz\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\")
  file(REMOVE_RECURSE \"\${folder}\")
")
install(FILES data/${PELMORVIAN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/${PELMORVIAN_APP_ID}.metainfo.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/${PELMORVIAN_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The same icon as PNGs at the theme's usual sizes, for desktops and tools that take no SVG, painted
# by the window's own icon painter.
set(pelmorvian_icon_sizes 16 24 32 48 64 128 256)
set(pelmorvian_icon_theme "${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor")
set(pelmorvian_icon_files)
foreach(size ${pelmorvian_icon_sizes})
  list(APPEND pelmorvian_icon_files "${pelmorvian_icon_theme}/${size}x${size}/apps/${PELMORVIAN_APP_ID}.png")
endforeach()
add_custom_command(OUTPUT ${pelmorvian_icon_files}
  COMMAND pelmorvian_make_icons "${pelmorvian_icon_theme}" ${PELMORVIAN_APP_ID} ${pelmorvian_icon_sizes}
  DEPENDS pelmorvian_make_icons
  COMMENT "Painting the PNG icons")
add_custom_target(pelmorvian_icons ALL DEPENDS ${pelmorvian_icon_files})
foreach(size ${pelmorvian_icon_sizes})
  install(FILES "${pelmorvian_icon_theme}/${size}x${size}/apps/${PELMORVIAN_APP_ID}.png"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES data/pelmorvian-grapher.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME pelmorvian-grapher)
# The lessons the page's library lists, for --keys-file in the window and headless.
include(cmake/Lessons.cmake)
install(FILES ${pelmorvian_lesson_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/pelmorvian-grapher/lessons)
# The web page, where a web build has made it (make web; make install and make package make it
# first where emscripten is found): its site for any static web server, every file plain data.
set(PELMORVIAN_WEB_SITE "${CMAKE_CURRENT_SOURCE_DIR}/build-web/site" CACHE PATH
    "The built web page, installed under share/pelmorvian-grapher/web where it exists")
install(DIRECTORY "${PELMORVIAN_WEB_SITE}/" DESTINATION ${CMAKE_INSTALL_DATADIR}/pelmorvian-grapher/web OPTIONAL
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES README.md data/copyright "${CMAKE_CURRENT_BINARY_DIR}/changelog.gz" DESTINATION ${pelmorvian_docdir})

# The Debian package (make package): dependencies from the shared libraries by dpkg-shlibdeps, run
# on the staging tree by cmake/DebianStaging.cmake rather than by CPack (which would add ldconfig
# calls for the window module).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmorvian-grapher)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Pelmorvian Function Grapher developers <grapher@pelmorvian.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive grapher of trigonometric functions")
set(CPACK_PACKAGE_DESCRIPTION "Plots functions Y = a + b f(cΘ - d), f one of sin, cos, tan, csc, sec
and cot, dot by dot on a 640x480 screen of 16 colours, from the keyboard.
A positive horizontal shift moves the curve to the left: it is added to
the angle. A primary function and a secondary one linked to it can be
joined by connection bars and a summation curve. A headless mode renders
key scripts to pictures.")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_SOURCE_DIR}/cmake/DebianStaging.cmake")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
