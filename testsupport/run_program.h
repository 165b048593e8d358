#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/temp_dir.h"

// Running the built tools from end-to-end tests (POSIX: fork, exec and pipes).

struct ProgramResult {
  // The program's exit code; 128 + the signal number when a signal ended it; -1 when it could
  // not be waited for. A program that ran past the time limit is killed and ends up here as
  // 128 + SIGKILL, with a note at the end of err.
  int exit_status = -1;
  std::string out;  // everything written to standard output
  std::string err;  // everything written to standard error
};

// Runs command (command[0] is looked up in PATH when it has no slash; the rest are the
// arguments, passed unchanged, empty ones included) in work_dir. stdin_text is written to the
// program's standard input, which is then closed, so reading past it meets end of input.
// With close_stdin_early the program instead gets a standard input that cannot be read at
// all (every read fails) and stdin_text is ignored. Standard output and error are collected
// in full while the program runs. A program still running after 60 seconds is killed.
ProgramResult run_program(const std::vector<std::string>& command,
                          const std::filesystem::path& work_dir, const std::string& stdin_text,
                          bool close_stdin_early = false);

// The lines of a program's output without their '\n'; text after the last '\n' makes one more
// line, so "a\nb" and "a\nb\n" both give {"a", "b"}, and "" gives none. When the tools are
// Windows programs (windows_tools()), whose standard output ends lines with "\r\n" as the
// console does there, the '\r' of such a line end goes too.
std::vector<std::string> split_lines(const std::string& text);

// The command that starts a tool: the words of the environment variable env_name (split on
// spaces) when it is set and not empty, e.g. DIRMOSAIC_PROGRAM="wine /path/dirmosaic.exe";
// otherwise {built_path}.
std::vector<std::string> tool_command(const char* env_name, const char* built_path);

// True when a tool is started through one of the variables DIRMOSAIC_PROGRAM,
// FDMOSAIC_PROGRAM, SHAPESHEET_PROGRAM or MAPEDIT_PROGRAM. Such a runner (an emulator, say)
// may write to standard error on its own, so tests then leave out the check that the tool
// wrote nothing there.
bool running_under_emulator();

// True when the tools run are Windows programs: DIRMOSAIC_PROGRAM, FDMOSAIC_PROGRAM,
// SHAPESHEET_PROGRAM or MAPEDIT_PROGRAM holds a command whose last word ends in ".exe", e.g.
// "wine64 /path/dirmosaic.exe".
bool windows_tools();

// The directory separator of the platform the tools are built for: '\\' for Windows programs,
// '/' otherwise.
char tool_directory_separator();

// The program's path from the directories of PATH (an empty entry is the current directory);
// empty when there is none.
std::filesystem::path find_program(const std::string& name);
