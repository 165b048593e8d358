# program_folders.cmake on small projects of its own: it passes a tree whose programs share
# only libraries, and fails one where a program includes another's header or links another's
# library, naming exactly those.
#
#   cmake -DSCRIPT=<program_folders.cmake> -DWORK=<folder> -P program_folders_check.cmake

file(REMOVE_RECURSE "${WORK}")

# A library folder and two programs that use it; test and support folders are not programs.
function(write_project root)
  file(WRITE "${root}/corelib/CMakeLists.txt" "add_library(corelib STATIC core.cpp)\n")
  file(WRITE "${root}/corelib/core.h" "#pragma once\nint core();\n")
  file(WRITE "${root}/alpha/CMakeLists.txt" [=[
add_library(alpha_cli STATIC command_line.cpp)
add_executable(alpha alpha_main.cpp)
target_link_libraries(alpha PRIVATE alpha_cli corelib)
]=])
  file(WRITE "${root}/alpha/alpha_main.cpp" "#include \"alpha/command_line.h\"\n#include \"corelib/core.h\"\n")
  file(WRITE "${root}/beta/CMakeLists.txt" [=[
add_library(beta_cli STATIC command_line.cpp)
add_executable(beta beta_main.cpp)
target_link_libraries(beta PRIVATE beta_cli
  corelib)
]=])
  file(WRITE "${root}/beta/beta_main.cpp" "#include <cstdio>\n#include \"corelib/core.h\"\n")
  file(WRITE "${root}/tests/CMakeLists.txt" "add_executable(e2e e2e.cpp)\n")
  file(WRITE "${root}/tests/e2e.cpp" "#include \"alpha/command_line.h\"\n#include \"beta/x.h\"\n")
endfunction()

function(run_script root expect_failure expected_lines)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${root}" -P "${SCRIPT}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_failure AND result EQUAL 0)
    message(FATAL_ERROR "passed ${root}, which crosses between programs:\n${out}${err}")
  elseif(NOT expect_failure AND NOT result EQUAL 0)
    message(FATAL_ERROR "failed ${root}, which does not cross:\n${out}${err}")
  endif()
  foreach(line IN LISTS expected_lines)
    string(FIND "${out}${err}" "${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "did not say '${line}':\n${out}${err}")
    endif()
  endforeach()
  string(REGEX MATCHALL " (includes|links) " said "${err}")
  list(LENGTH said said_count)
  list(LENGTH expected_lines expected_count)
  if(expect_failure AND NOT said_count EQUAL expected_count)
    message(FATAL_ERROR "named ${said_count} crossings, not ${expected_count}:\n${err}")
  endif()
endfunction()

set(clean "${WORK}/clean")
write_project("${clean}")
run_script("${clean}" FALSE "2 program folders, none reaching into another: alpha, beta")

set(crossing "${WORK}/crossing")
write_project("${crossing}")
file(WRITE "${crossing}/beta/beta_main.cpp" [=[
#include "corelib/core.h"
#  include "alpha/command_line.h"
]=])
file(APPEND "${crossing}/beta/CMakeLists.txt" "target_link_libraries(beta PRIVATE\n  alpha_cli)\n")
run_script("${crossing}" TRUE
  "beta/beta_main.cpp includes alpha/command_line.h;beta/CMakeLists.txt links alpha_cli of alpha/")
message(STATUS "program_folders.cmake names exactly the crossings")
