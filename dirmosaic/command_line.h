#pragma once

#include <span>

// What the command line asks of a run. The texts point into the argument list.
struct DirmosaicSettings {
  const char* data_path = nullptr;   // the DATA-PATH argument; null: the current directory
  const char* shape_path = nullptr;  // "-s"/"--shape": draw with a shape bitmap instead
  int overwrite = 0;                 // "--overwrite": replace output files without asking
};

// Reads the arguments that follow the program name, in order. Returns 0 when the run is to go
// on; -1 after printing the usage text or an error, in which case the tool ends with status 1.
[[nodiscard]] int parse_command_line(std::span<const char* const> arguments,
                                     DirmosaicSettings& settings);

// The usage text, on standard output.
void print_usage();
