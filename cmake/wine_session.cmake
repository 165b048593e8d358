# Starts (ACTION=start) or stops (ACTION=stop) the persistent wineserver of the Wine prefix
# PREFIX. Run by CTest before and after the tests: cmake -DACTION=... -DWINE=... -DWINESERVER=...
# -DPREFIX=... -P wine_session.cmake, with WINEPREFIX=PREFIX in the environment.
if(ACTION STREQUAL "start")
  file(MAKE_DIRECTORY "${PREFIX}")
  # A server left behind by an interrupted run would refuse the new one.
  execute_process(COMMAND "${WINESERVER}" -k RESULT_VARIABLE ignored ERROR_QUIET)
  # The server, and the Wine services that wineboot starts, outlive this script: they must not
  # hold on to its output, which CTest reads to the end.
  execute_process(COMMAND "${WINESERVER}" -p RESULT_VARIABLE result
    INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "wineserver -p failed (${result})")
  endif()
  # Makes the prefix on first use (some seconds) and brings up Wine's own services, so the
  # first test does not pay for either.
  execute_process(COMMAND "${WINE}" wineboot --init RESULT_VARIABLE result
    INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "wineboot failed (${result}) in ${PREFIX}")
  endif()
elseif(ACTION STREQUAL "stop")
  execute_process(COMMAND "${WINESERVER}" -k RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "wineserver -k found no server to stop (${result})")
  endif()
else()
  message(FATAL_ERROR "ACTION must be start or stop")
endif()
