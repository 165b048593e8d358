# Read by CPack for each package it makes: the Debian package alone also gets the install
# component "debian" (lintian's overrides), which a plain install and the tarball leave out.
# Every package carries the web page, which a build of its own makes: none is made without it.
if(NOT EXISTS "${CPACK_MOSAIC_WEB_PAGE}")
  message(FATAL_ERROR "The packages carry the web page, and ${CPACK_MOSAIC_WEB_PAGE} is missing: "
    "build it first (bash .ci/install-deps web && cmake --workflow --preset web), or name it "
    "with -DMOSAIC_WEB_PAGE")
endif()
if(CPACK_GENERATOR STREQUAL "DEB")
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 mosaic_build_dir)
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 1 mosaic_project)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${mosaic_build_dir}" "${mosaic_project}" debian /)
endif()
