# What makes the grapher a desktop application: man page, desktop entry, AppStream metainfo,
# icons, shell completion and documents, each installed to its standard place.
set(PELMORVIAN_APP_ID org.pelmorvian.FunctionGrapher)
set(PELMORVIAN_RELEASE_DATE 2026-12-22)

# The version comes from project() alone: into the man page and the metainfo here.
configure_file(docs/pelmorvian-grapher.1.in "${CMAKE_CURRENT_BINARY_DIR}/pelmorvian-grapher.1" @ONLY)
configure_file(data/${PELMORVIAN_APP_ID}.metainfo.xml.in "${CMAKE_CURRENT_BINARY_DIR}/${PELMORVIAN_APP_ID}.metainfo.xml"
               @ONLY)

install(FILES "${CMAKE_CURRENT_BINARY_DIR}/pelmorvian-grapher.1" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/${PELMORVIAN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/${PELMORVIAN_APP_ID}.metainfo.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/${PELMORVIAN_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES data/pelmorvian-grapher.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME pelmorvian-grapher)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES COPYING DESTINATION ${CMAKE_INSTALL_DOCDIR})
