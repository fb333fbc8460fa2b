# Installation and the Debian package. The program folder is installed whole under the
# prefix as <prefix>/bin: the programs, the shared libraries they load from their own
# folder ($ORIGIN), Dictionary/ and Help/. Launchers and the desktop files go to the
# system's folders.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /opt/kalmet CACHE PATH "Installation prefix" FORCE)
endif()
set(KALMET_LAUNCHER_DIR /usr/local/bin CACHE PATH "Folder of the kalmet and kalmet-cli launchers")
set(KALMET_DESKTOP_DIR /usr/share CACHE PATH "Folder receiving applications/, mime/ and icons/")

set(kalmet_programs kalmet-cli)
if(TARGET kalmet)
  list(APPEND kalmet_programs kalmet)
endif()
install(TARGETS ${kalmet_programs} trelbo marnel chronel quorvo
        RUNTIME DESTINATION bin
        LIBRARY DESTINATION bin)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/dictionary/Variables ${PROJECT_SOURCE_DIR}/dictionary/Dictionary
        DESTINATION bin/Dictionary)
install(FILES ${PROJECT_SOURCE_DIR}/viewer/shell/help/kalmet.html DESTINATION bin/Help)

# The marker of an installed program folder (viewer/session/program_folder.h): a program
# run from there keeps its logs and settings in the user's folders, whoever runs it, and
# never writes into the folder. The build tree has no marker.
set(kalmet_generated ${CMAKE_BINARY_DIR}/install-generated)
file(WRITE ${kalmet_generated}/Kalmet.installed
     "Kalmet is installed in this folder: it is never written to. Logs are kept in\n"
     "$XDG_STATE_HOME/Kalmet/Logs (~/.local/state/Kalmet/Logs), settings in\n"
     "$XDG_CONFIG_HOME/Kalmet/Kalmet.ini (~/.config/Kalmet/Kalmet.ini).\n")
install(FILES ${kalmet_generated}/Kalmet.installed DESTINATION bin)

# The launchers and the desktop entry name the program under the prefix the installation
# actually uses (cmake --install --prefix, or the package's prefix), known only then.
install(CODE "
  file(MAKE_DIRECTORY \"${kalmet_generated}\")
  foreach(program kalmet kalmet-cli)
    file(WRITE \"${kalmet_generated}/\${program}\"
         \"#!/bin/sh\\nexec \\\"\${CMAKE_INSTALL_PREFIX}/bin/\${program}\\\" \\\"\\$@\\\"\\n\")
  endforeach()
  set(KALMET_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/bin/kalmet\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/kalmet.desktop.in\"
                 \"${kalmet_generated}/kalmet.desktop\" @ONLY)
")
install(PROGRAMS ${kalmet_generated}/kalmet-cli DESTINATION ${KALMET_LAUNCHER_DIR})
if(TARGET kalmet)
  install(PROGRAMS ${kalmet_generated}/kalmet DESTINATION ${KALMET_LAUNCHER_DIR})
  install(FILES ${kalmet_generated}/kalmet.desktop DESTINATION ${KALMET_DESKTOP_DIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/kalmet-mime.xml
          DESTINATION ${KALMET_DESKTOP_DIR}/mime/packages RENAME kalmet.xml)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/kalmet.svg
          DESTINATION ${KALMET_DESKTOP_DIR}/icons/hicolor/scalable/apps)
endif()

# scripts/package: cpack → build/kalmet_<version>_amd64.deb. dpkg's triggers refresh the
# MIME and desktop databases when the files above arrive.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kalmet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kalmet")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Viewer of controller session read-outs (.xml, .Z4K, .Z5K)")
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/kalmet)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kalmet developers <kalmet@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
# qt6-svg lets the window show the SVG icon; the desktop shows it without. Without a
# desktop xdg-mime asks File::MimeInfo's mimetype, which reads the MIME database, and
# otherwise file(1), which knows no session type.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "shared-mime-info, desktop-file-utils, xdg-utils, libfile-mimeinfo-perl, libqt6svg6")
# Purging removes what older versions wrote into the program folder.
set(KALMET_PACKAGE_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})
configure_file(${PROJECT_SOURCE_DIR}/packaging/postrm.in ${kalmet_generated}/debian/postrm @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${kalmet_generated}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
