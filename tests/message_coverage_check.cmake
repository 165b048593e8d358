# message_coverage.cmake on a small project of its own: it must name exactly the messages that
# the documents leave unexplained, each whole (a semicolon inside, literals joined, a helper's
# text, the second arm of a choice), and none of the explained ones, comments, usage lines or
# lines of tests and test support.
#
#   cmake -DSCRIPT=<message_coverage.cmake> -DWORK=<folder> -P message_coverage_check.cmake

file(REMOVE_RECURSE "${WORK}")
set(src "${WORK}/project")

# A program folder (found by its add_executable) and a library folder (add_library); the test
# support folder holds a message that is never checked.
file(WRITE "${src}/newtool/CMakeLists.txt" "add_executable(newtool newtool_main.cpp)\n")
file(WRITE "${src}/newtool/newtool_main.cpp" [=[
#include <cstdio>

// std::printf("error: in a comment\n");
void print_newtool_usage() {
  std::printf("usage: newtool [options]\n");
  std::printf("        --frob   frobnicate\n");
}

/* std::puts("error: in a block comment"); */
int main(int argc, char** argv) {
  if (argc > 3) std::printf("error: too many '%s'; give %d\n", argv[3], 2);
  std::printf("warning: joined "
              "literal %04X\n", 7u);
  ask_yes_no("replace it ?", std::cin);
  std::puts(argc > 1 ? "error: first of two" : "error: second of two");
  std::printf("error: explained in the manual page '%s'\n", argv[0]);
  std::printf("error: explained nowhere\n");
  return 0;
}
]=])
file(WRITE "${src}/corelib/CMakeLists.txt" "add_library(corelib STATIC core.cpp)\n")
file(WRITE "${src}/corelib/core.cpp" [=[
#include <cstdio>
void f(const char* path) { std::printf("can't read '%s' (0x%X bytes)\n", path, 3u); }
]=])
file(WRITE "${src}/corelib/core_test.cpp" [=[
void g() { std::printf("error: only a test prints this\n"); }
]=])
file(WRITE "${src}/testsupport/CMakeLists.txt" "add_library(testsupport STATIC t.cpp)\n")
file(WRITE "${src}/testsupport/t.cpp" [=[
void h() { std::printf("error: test support prints this\n"); }
]=])

file(WRITE "${src}/README.md" [=[
| message | meaning |
|---|---|
| `error: first of two` | the first arm of a choice |
]=])
file(WRITE "${src}/docs/messages.md" [=[
- `can't read 'FILE'
  (0x10 bytes)` — the file is short; an example value stands for the number, and a line
  break for a blank.
]=])
file(WRITE "${src}/docs/man/newtool.1" [=[
.TH NEWTOOL 1
.SH DIAGNOSTICS
.TP
.BI "error: explained in the manual page \(aq" file \(aq
Font changes and escapes are read as groff prints them.
]=])

execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${src}" -P "${SCRIPT}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
# The message with a semicolon is looked for on its own: it cannot stand in a CMake list.
set(semicolon_message "error: too many '%s'; give %d")
set(expected_missing "warning: joined literal %04X" "replace it ?" "error: second of two"
  "error: explained nowhere")
if(status EQUAL 0)
  message(FATAL_ERROR "the check passed, though messages are unexplained:\n${output}")
endif()
string(FIND "${output}" "\"${semicolon_message}\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the check does not name \"${semicolon_message}\" whole:\n${output}")
endif()
foreach(text IN LISTS expected_missing)
  string(FIND "${output}" "\"${text}\"" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check does not name \"${text}\":\n${output}")
  endif()
endforeach()
# Each unexplained message is one quoted line naming its file: no others.
string(REPLACE ";" "," flat_output "${output}")
string(REGEX MATCHALL "\n *\"[^\n]*\"  \\([^\n]*\\)" named "${flat_output}")
list(LENGTH named count)
list(LENGTH expected_missing expected_count)
math(EXPR expected_count "${expected_count} + 1")
if(NOT count EQUAL expected_count)
  message(FATAL_ERROR "the check names ${count} messages, not ${expected_count}:\n${output}")
endif()
if(NOT output MATCHES "\\(newtool/newtool_main.cpp\\)")
  message(FATAL_ERROR "the check does not name the source file:\n${output}")
endif()
message("the check names exactly the unexplained messages")
file(REMOVE_RECURSE "${WORK}")
