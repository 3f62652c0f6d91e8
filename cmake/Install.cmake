# Installation and the Debian package.
#
# The host, the module library, the database client library and `plantdb` live together in a
# private folder, <libdir>/palletreport: the host loads libpalletreport.so from its own folder
# and reads the grid controls' translation file there. /usr/bin holds links to the two programs
# (the loader resolves $ORIGIN through the link, so the private folder is found).
include(GNUInstallDirs)

set(PALLET_PRIVATE_DIR "${CMAKE_INSTALL_LIBDIR}/palletreport")
set_target_properties(palletreport_host plantdb_cli palletreport platform_db PROPERTIES
  INSTALL_RPATH "$ORIGIN")

install(TARGETS palletreport_host plantdb_cli
  RUNTIME DESTINATION ${PALLET_PRIVATE_DIR} COMPONENT runtime)
# The host opens the module by its unversioned name, so the link to the SONAME is installed too.
install(TARGETS palletreport platform_db
  LIBRARY DESTINATION ${PALLET_PRIVATE_DIR} COMPONENT runtime NAMELINK_COMPONENT runtime)
install(FILES packaging/traducaodevexpress.ini
  DESTINATION ${PALLET_PRIVATE_DIR} COMPONENT runtime)
install(FILES packaging/palletreport-host.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT runtime)
foreach(program palletreport_host plantdb)
  install(CODE "
    set(bindir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${bindir}\")
    file(CREATE_LINK \"../${PALLET_PRIVATE_DIR}/${program}\" \"\${bindir}/${program}\" SYMBOLIC)
    message(STATUS \"Installing: \${bindir}/${program} -> ../${PALLET_PRIVATE_DIR}/${program}\")"
    COMPONENT runtime)
endforeach()

# cpack -G DEB: dependencies from dpkg-shlibdeps (Debian's library packages), plus what the
# module needs at run time without linking it.
set(CPACK_PACKAGE_NAME palletreport)
set(CPACK_PACKAGE_VENDOR "Pallet report module developers")
set(CPACK_PACKAGE_CONTACT "Pallet report module developers <palletreport@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Pallet report module of a meat plant's stock system, with a demo host")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/bin")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation")
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};runtime;/")
include(CPack)
