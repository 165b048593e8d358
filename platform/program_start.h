#pragma once

#include <span>
#include <string>
#include <vector>

// What every program does first on its host: takes its command-line arguments as UTF-8 text
// and makes the console show the UTF-8 text it prints.
//
// On Windows the arguments are read as UTF-16 from the command line (the narrow ones would
// have lost every character outside the console's code page) and the console's output code
// page is UTF-8 until the program ends. Elsewhere the arguments are the bytes as given and
// the console is left alone.
struct ProgramStart {
  ProgramStart() = default;
  ~ProgramStart();
  ProgramStart(const ProgramStart&) = delete;
  ProgramStart& operator=(const ProgramStart&) = delete;

  // The arguments after the program's name, borrowing from argv or from texts.
  std::span<const char* const> arguments;

  std::vector<std::string> texts;          // the converted arguments (Windows)
  std::vector<const char*> pointers;       // into texts (Windows)
  unsigned previous_output_code_page = 0;  // restored at the end; 0: nothing to restore
};

// Fills start from main's argc and argv. Returns 0, or -1 when memory ran out or the host
// could not hand over its command line; nothing is printed.
[[nodiscard]] int start_program(int argc, char** argv, ProgramStart& start);
