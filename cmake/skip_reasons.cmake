# Run by CTest after the tests (CTEST_CUSTOM_POST_TEST, see MosaicOptions.cmake): prints each
# skipped GoogleTest case of the run with the reason it gave, read from CTest's log (LOG).
# CTest itself lists a skipped test only as "Skipped", without the reason.
#
# While the run lasts, CTest writes its log to LOG.tmp and only then renames it to LOG, so
# LOG itself still holds the previous run: without LOG.tmp there is nothing to report.
if(NOT EXISTS "${LOG}.tmp")
  return()
endif()
file(STRINGS "${LOG}.tmp" lines)
set(reason "")
set(in_reason FALSE)
set(report "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line MATCHES ": Skipped$")
    set(in_reason TRUE)
    set(reason "")
  elseif(in_reason AND line MATCHES "^\\[  SKIPPED \\] ([^ ]+)")
    set(in_reason FALSE)
    string(STRIP "${reason}" reason)
    string(APPEND report "  ${CMAKE_MATCH_1}: ${reason}\n")
  elseif(in_reason)
    string(APPEND reason " ${line}")
  endif()
endforeach()
if(report)
  message("Skipped tests and why:\n${report}")
endif()
