# A unit test case counts as skipped only when it skipped itself: the test main prints its mark
# ("[ ALL SKIPPED ]") only after a successful run whose every case was skipped, never for the
# cases of a suite whose set-up failed (which GoogleTest prints as skipped), and every case that
# CTest knows is read with that mark as its skip pattern.
# cmake -DPROBE=skip_mark_probe -DBUILD_DIR=... [-DWHOLE_PROGRAMS=ON] -P skip_mark.cmake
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

# Where each program runs as one test, CTest reads no list of cases.
if(WHOLE_PROGRAMS)
  return()
endif()

# Every list of GoogleTest cases has its copy that CTest reads, in which a case is skipped by
# the mark alone. (The lists are read here as files: a second CTest in the build folder would
# take the log of the run under way.)
file(GLOB_RECURSE lists "${BUILD_DIR}/*_tests.cmake")
set(checked 0)
foreach(list IN LISTS lists)
  if(NOT list MATCHES "^(.*)\\[1\\]_tests\\.cmake$")
    continue()
  endif()
  set(marked "${CMAKE_MATCH_1}_marked_tests.cmake")
  if(NOT EXISTS "${marked}")
    message(FATAL_ERROR "${list} has no copy with the skip mark")
  endif()
  file(READ "${marked}" cases)
  string(FIND "${cases}" [=[[==[\[  SKIPPED \]]==]]=] old)
  string(FIND "${cases}" [=[[==[\[ ALL SKIPPED \]]==]]=] new)
  if(NOT old EQUAL -1 OR new EQUAL -1)
    message(FATAL_ERROR "${marked} does not skip its cases by the test main's mark alone")
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no list of GoogleTest cases under ${BUILD_DIR}")
endif()
