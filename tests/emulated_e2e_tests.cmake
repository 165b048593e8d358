# The end-to-end tests of a cross build. They start programs with POSIX fork and exec, so they
# are not cross-built: the test programs of a build of this project for the build host
# (MOSAIC_HOST_BUILD_DIR, e.g. the release preset's build/release) run this build's tools
# through the emulator, which DIRMOSAIC_PROGRAM, FDMOSAIC_PROGRAM, SHAPESHEET_PROGRAM and
# MAPEDIT_PROGRAM tell them about. Every tests/*_e2e_test.cpp takes part; the demo data test
# stays with the host build (its generator checks gain nothing from other tools, and
# cross_build_e2e_test runs the demo data through both builds).
set(MOSAIC_HOST_BUILD_DIR "" CACHE PATH
  "Build of this project for the build host whose end-to-end test programs run the cross-built tools")
if(NOT MOSAIC_HOST_BUILD_DIR)
  message(WARNING "MOSAIC_HOST_BUILD_DIR is not set: the end-to-end tests are left out")
  return()
endif()

string(JOIN " " emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
set(e2e_environment ${MOSAIC_TEST_ENVIRONMENT}
  "DIRMOSAIC_PROGRAM=${emulator} $<TARGET_FILE:dirmosaic>"
  "FDMOSAIC_PROGRAM=${emulator} $<TARGET_FILE:fdmosaic>"
  "SHAPESHEET_PROGRAM=${emulator} $<TARGET_FILE:shapesheet>"
  "MAPEDIT_PROGRAM=${emulator} $<TARGET_FILE:mapedit>")
file(GLOB e2e_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_e2e_test.cpp)
foreach(source IN LISTS e2e_sources)
  get_filename_component(name "${source}" NAME_WE)
  add_test(NAME ${name} COMMAND "${MOSAIC_HOST_BUILD_DIR}/tests/${name}")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${e2e_environment}"
    FIXTURES_REQUIRED "${MOSAIC_TEST_FIXTURES}")
endforeach()
