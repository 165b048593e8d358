# A unit test case counts as skipped only when it skipped itself: the test main prints its mark
# ("[ ALL SKIPPED ]") only after a successful run whose every case was skipped, never for the
# cases of a suite whose set-up failed (which GoogleTest prints as skipped), and every case that
# CTest knows is read with that mark as its skip pattern.
# cmake -DPROBE=skip_mark_probe -DBUILD_DIR=... -P skip_mark.cmake
set(mark "[ ALL SKIPPED ]")
# filter, the exit status expected (0 or not), whether the mark is expected
set(cases
  "BrokenSetUp.*|failure|no"
  "Probe.Skips|0|yes"
  "Probe.*|0|no"
  "Probe.Passes|0|no"
  "BrokenSetUp.*:Probe.Skips|failure|no")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 filter)
  list(GET case 1 status_expected)
  list(GET case 2 mark_expected)
  execute_process(COMMAND "${PROBE}" "--gtest_filter=${filter}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(FIND "${output}" "${mark}" at)
  if(at EQUAL -1)
    set(marked no)
  else()
    set(marked yes)
  endif()
  if(status_expected STREQUAL "0")
    if(status EQUAL 0)
      set(status_ok TRUE)
    else()
      set(status_ok FALSE)
    endif()
  elseif(status EQUAL 0)
    set(status_ok FALSE)
  else()
    set(status_ok TRUE)
  endif()
  if(NOT status_ok OR NOT marked STREQUAL mark_expected)
    message(FATAL_ERROR "--gtest_filter=${filter}: exit status ${status} (expected "
      "${status_expected}), mark printed: ${marked} (expected ${mark_expected}):\n${output}")
  endif()
endforeach()

# Every GoogleTest case CTest knows is skipped by the mark alone.
execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" --show-only=json-v1
  WORKING_DIRECTORY "${BUILD_DIR}" RESULT_VARIABLE status OUTPUT_VARIABLE listing)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest --show-only failed in ${BUILD_DIR}")
endif()
string(FIND "${listing}" [=[\\[  SKIPPED \\]]=] old)
if(NOT old EQUAL -1)
  message(FATAL_ERROR "a case is still skipped by GoogleTest's own \"[  SKIPPED ]\"")
endif()
string(FIND "${listing}" [=[\\[ ALL SKIPPED \\]]=] new)
if(new EQUAL -1)
  message(FATAL_ERROR "no case is skipped by the test main's mark")
endif()
