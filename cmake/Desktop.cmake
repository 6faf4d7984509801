# What makes the grapher a desktop application: man page, desktop entry, icons.
install(FILES docs/pelmorvian-grapher.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/pelmorvian-grapher.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/pelmorvian-grapher.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
