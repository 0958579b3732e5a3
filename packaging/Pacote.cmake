# The Debian package (cpack -G DEB): the program and gavinet-criar-banco in bin with their
# manual pages, the demo settings and the SQL scripts in share/gavinet (an installed program
# copies the settings into the station's own folder at its first start), a desktop entry with
# its icon.
include(GNUInstallDirs)

install(TARGETS Gavinet gavinet-criar-banco RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/demo/Parametros.ini ${PROJECT_SOURCE_DIR}/demo/Gavinet.Ini
        DESTINATION ${CMAKE_INSTALL_DATADIR}/gavinet)
install(FILES ${PROJECT_SOURCE_DIR}/sql/principal.sql ${PROJECT_SOURCE_DIR}/sql/principal_demo.sql
              ${PROJECT_SOURCE_DIR}/sql/acesso.sql ${PROJECT_SOURCE_DIR}/sql/acesso_demo.sql
        DESTINATION ${CMAKE_INSTALL_DATADIR}/gavinet/sql)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/gavinet.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/gavinet.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/gavinet)
# Debian wants the changelog compressed, reproducibly (no name or time in the header).
set(GAVINET_CHANGELOG_GZ ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${GAVINET_CHANGELOG_GZ}
  COMMAND gzip -9nc ${CMAKE_CURRENT_LIST_DIR}/changelog > ${GAVINET_CHANGELOG_GZ}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog)
add_custom_target(gavinet_changelog ALL DEPENDS ${GAVINET_CHANGELOG_GZ})
install(FILES ${GAVINET_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/gavinet)
# Manual pages, compressed the same way.
foreach(pagina Gavinet gavinet-criar-banco)
  set(gz ${CMAKE_CURRENT_BINARY_DIR}/${pagina}.1.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND gzip -9nc ${CMAKE_CURRENT_LIST_DIR}/man/${pagina}.1 > ${gz}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/man/${pagina}.1)
  list(APPEND GAVINET_MAN_GZ ${gz})
endforeach()
add_custom_target(gavinet_man ALL DEPENDS ${GAVINET_MAN_GZ})
install(FILES ${GAVINET_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME gavinet)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gavinet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Gavinet developers <gavinet@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stock posting of unit boxes by barcode")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Gavinet posts stock exits and entries of unit boxes (one pair of shoes each)\nin the footwear factory's Firebird database: the operator scans a box's\nbarcode and the program checks and posts it in one transaction. Several\nstations share one Firebird server; Gavinet --verificar checks a station.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened by name when first used, so the shared-library scan does not see them: the Firebird
# client (not the server) always; sound, SMTP/HTTP, spreadsheets and bar codes for their features.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfbclient2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libasound2, libcurl4, libxlsxwriter4, libzint2.11, qt6-translations-l10n")
# The embedded engine, for a single station on a local database file (the demo).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server-core")
include(CPack)
