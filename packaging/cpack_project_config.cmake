# Read by CPack for each package it makes: the Debian package alone also gets the install
# component "debian" (lintian's overrides), which a plain install and the tarball leave out.
if(CPACK_GENERATOR STREQUAL "DEB")
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 mosaic_build_dir)
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 1 mosaic_project)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${mosaic_build_dir}" "${mosaic_project}" debian /)
endif()
