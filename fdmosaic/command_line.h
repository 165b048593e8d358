#pragma once

#include <span>

#include "edition/edition.h"

// What the command line asks of a run. The texts point into the argument list.
struct FdmosaicSettings {
  const char* disk_image_path = kDefaultDiskImage;  // "-d"/"--disk"/"--orvane-disk"
  const char* shape_path = nullptr;  // "-s"/"--shape": draw with a shape bitmap instead
  int overwrite = 0;                 // "--overwrite": replace output files without asking
};

// Reads the arguments that follow the program name, in order. Returns 0 when the run is to go
// on; -1 after printing the usage text or an error, in which case the tool ends with status 1.
[[nodiscard]] int parse_command_line(std::span<const char* const> arguments,
                                     FdmosaicSettings& settings);

// The usage text, on standard output.
void print_usage();
