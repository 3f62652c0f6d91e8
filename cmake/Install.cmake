# Installation and the Debian package.
#
# The host, the module library, the database client library and `plantdb` live together in a
# private folder, lib/<multiarch triplet>/palletreport: the host loads libpalletreport.so from
# its own folder and reads the grid controls' translation file there. /usr/bin holds links to
# the two programs (the loader resolves $ORIGIN through the link, so the private folder is
# found). No library of the package is in the linker's search path, so the package runs no
# ldconfig: CPack adds an ldconfig call to postinst and postrm for any shared object whose
# folder or parent folder is /usr/lib, which the triplet folder is not. Manual pages, the
# copyright file and the changelog come from packaging/.
include(GNUInstallDirs)

if(CMAKE_LIBRARY_ARCHITECTURE)
  set(PALLET_PRIVATE_DIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}/palletreport")
else()
  set(PALLET_PRIVATE_DIR "${CMAKE_INSTALL_LIBDIR}/palletreport")
endif()
set(PALLET_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME}")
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

# Manual pages (with this version in their header) and the changelog are installed compressed,
# as Debian wants them; -n keeps the name and time stamp out of the archive, so the same sources
# give the same package.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
foreach(page palletreport_host.1 plantdb.1)
  configure_file(packaging/man/${page}.in ${packaging_out}/${page} @ONLY)
endforeach()
set(compressed "")
foreach(source ${packaging_out}/palletreport_host.1 ${packaging_out}/plantdb.1
               ${PROJECT_SOURCE_DIR}/packaging/changelog)
  get_filename_component(name ${source} NAME)
  set(output ${packaging_out}/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${GZIP_PROGRAM} -9n -c ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  list(APPEND compressed ${output})
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${compressed})
install(FILES ${packaging_out}/palletreport_host.1.gz ${packaging_out}/plantdb.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
install(FILES ${packaging_out}/changelog.gz packaging/copyright
  DESTINATION ${PALLET_DOC_DIR} COMPONENT runtime)

# cpack -G DEB: dependencies from dpkg-shlibdeps (Debian's library packages), plus what the
# module needs at run time without linking it. The maintainer is whoever publishes the package:
# -DPALLET_PACKAGE_MAINTAINER="Name <address>"; by default the DEBFULLNAME and DEBEMAIL (or
# EMAIL) that Debian's own tools read, or else the project's developers.
set(maintainer "Pallet report module developers <palletreport@example.com>")
if(NOT "$ENV{DEBEMAIL}" STREQUAL "")
  set(address "$ENV{DEBEMAIL}")
else()
  set(address "$ENV{EMAIL}")
endif()
if(address MATCHES "<")
  set(maintainer "${address}")
elseif(NOT address STREQUAL "" AND NOT "$ENV{DEBFULLNAME}" STREQUAL "")
  set(maintainer "$ENV{DEBFULLNAME} <${address}>")
endif()
set(PALLET_PACKAGE_MAINTAINER "${maintainer}" CACHE STRING
  "Maintainer field of the Debian package: Name <address>")
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "Pallet report module developers")
set(CPACK_PACKAGE_CONTACT "${PALLET_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PALLET_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pallet list report module for a meat plant's stock system")
file(READ packaging/description CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/bin")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation")
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_VERBATIM_VARIABLES ON)  # the description may hold quotes
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};runtime;/")
include(CPack)
