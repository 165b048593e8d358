# Running the cross-built tests under Wine. Every test runs with the environment in
# MOSAIC_TEST_ENVIRONMENT and needs the fixture in MOSAIC_TEST_FIXTURES: a Wine prefix of the
# build's own (made on first use) served by one persistent wineserver for the whole CTest run,
# so each test program starts in a fraction of a second instead of bringing Wine up anew.
set(MOSAIC_TEST_ENVIRONMENT "")
set(MOSAIC_TEST_FIXTURES "")
if(NOT CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine")
  return()
endif()

get_filename_component(mosaic_wine_dir "${CMAKE_CROSSCOMPILING_EMULATOR}" DIRECTORY)
find_program(MOSAIC_WINESERVER NAMES wineserver wineserver64 HINTS "${mosaic_wine_dir}"
  /usr/lib/wine DOC "Wine's server, kept running for the whole test run")
if(NOT MOSAIC_WINESERVER)
  message(FATAL_ERROR "wineserver not found beside ${CMAKE_CROSSCOMPILING_EMULATOR}")
endif()

set(MOSAIC_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
# No debug channels; no Mono or Gecko, whose installers Wine would offer in a new prefix.
# Wine turns Linux file names and arguments into Windows ones in the locale's character set:
# a UTF-8 locale, whatever the caller's, keeps names in Japanese or with accents intact.
set(MOSAIC_TEST_ENVIRONMENT
  "WINEPREFIX=${MOSAIC_WINEPREFIX}" "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml="
  "LC_ALL=C.UTF-8")
set(MOSAIC_TEST_FIXTURES wine_session)

foreach(action start stop)
  add_test(NAME wine_session_${action}
    COMMAND "${CMAKE_COMMAND}" -DACTION=${action} "-DWINE=${CMAKE_CROSSCOMPILING_EMULATOR}"
            "-DWINESERVER=${MOSAIC_WINESERVER}" "-DPREFIX=${MOSAIC_WINEPREFIX}"
            -P "${CMAKE_CURRENT_LIST_DIR}/wine_session.cmake")
  set_tests_properties(wine_session_${action} PROPERTIES ENVIRONMENT "${MOSAIC_TEST_ENVIRONMENT}")
endforeach()
set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine_session TIMEOUT 300)
set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine_session)
