#pragma once

#include <span>

#include "edition/edition.h"

// What the command line asks of a run. The texts point into the argument list.
struct ShapesheetSettings {
  // "-d"/"--disk"/"--orvane-disk": the floppy image whose EGC tiles are exported.
  const char* disk_image_path = kDefaultDiskImage;
  // "--data": export the EGA tiles of the data directory instead; null: the disk's tiles.
  const char* data_path = nullptr;
  const char* output_path = nullptr;  // OUTPUT-BMP, the one positional argument
  int overwrite = 0;                  // "--overwrite": replace the output file without asking
};

// Reads the arguments that follow the program name, in order. Returns 0 when the run is to go
// on; -1 after printing the usage text or an error, in which case the program ends with
// status 1.
[[nodiscard]] int parse_command_line(std::span<const char* const> arguments,
                                     ShapesheetSettings& settings);

// The usage text, on standard output.
void print_shapesheet_usage();
