# Configures the project with GoogleTest hidden, twice:
#   - as the README's demo command does: configuring succeeds and says in one line that the
#     tests are left out;
#   - as the test workflow does (MOSAIC_REQUIRE_TESTS): configuring stops with a clear message.
# cmake -DSOURCE_DIR=... -DWORK=dir -DGENERATOR=... -P googletest_optional.cmake
file(REMOVE_RECURSE "${WORK}")

execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK}/demo" -G "${GENERATOR}"
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring without GoogleTest failed:\n${output}")
endif()
string(REGEX MATCHALL "[^\n]*GoogleTest[^\n]*" lines "${output}")
if(NOT lines STREQUAL "-- GoogleTest not found: building the programs and the demo without the tests")
  message(FATAL_ERROR "expected one line about the tests being left out, got:\n${output}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK}/test" -G "${GENERATOR}"
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DMOSAIC_REQUIRE_TESTS=ON
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0 OR NOT output MATCHES "GoogleTest not found, and this build runs the tests")
  message(FATAL_ERROR "configuring for the tests without GoogleTest should stop:\n${output}")
endif()
file(REMOVE_RECURSE "${WORK}")
