# Packages with CPack, from what cmake/MosaicInstall.cmake installs:
#   Linux:   mosaic_VERSION_ARCH.deb and mosaic-VERSION-Linux-ARCH.tar.gz
#   Windows: mosaic-VERSION-win64.zip (from the MinGW-w64 cross build)
# The `package` and `package-windows` workflow presets build them (the target package_contents:
# the programs and the files installed beside them, no test); the programs inside are
# stripped, and the Linux ones are linked statically there (MOSAIC_LINK).
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the fdmosaic and dirmosaic authors")
set(CPACK_PACKAGE_CONTACT "${MOSAIC_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "draw the continent maps of Orvane as BMP files")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
# Per-package settings (the Debian package's own install component).
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack_project_config.cmake)

if(WIN32)
  # CPack installs through the build's install step, which otherwise builds every target
  # first: in the cross build that means cross-building every unit test, which the zip does
  # not hold. The package-windows workflow builds the target package_contents instead.
  set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "${PROJECT_NAME}-${PROJECT_VERSION}-win64")
  # The zip unpacks into one folder of that name.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR "DEB;TGZ")
  set(CPACK_PACKAGE_FILE_NAME
    "${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")

  # A native Debian package (version without a Debian revision): the project is its own
  # upstream, and its changelog is the Debian changelog.
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MOSAIC_MAINTAINER}")
  # Dependencies from the programs themselves (dpkg-shlibdeps, package dpkg-dev): none for
  # the statically linked programs of the package preset.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The extended description; CPack puts the summary in front as the synopsis. Debian wants
  # its lines under 80 columns.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Command-line tools that draw the four continent maps of the role-playing
game Orvane as BMP files from the game's own data: fdmosaic reads the PC-98
edition's FDI floppy disk image, dirmosaic the DOS edition's data directory.
Either can draw with tiles of the user's own from a BMP file, and shapesheet
writes the game's own tiles into such a file to edit. mapedit exports the
continents as maps for the Tiled map editor and imports them back.
Demo data to try them on is in /usr/share/mosaic/demo. The web page
/usr/share/mosaic/mosaic.html does the same in a browser, offline.")
endif()

include(CPack)
