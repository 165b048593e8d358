#pragma once

#include <span>

#include "edition/edition.h"

// The two things shapesheet does with an edition's tiles.
enum class ShapesheetAction {
  kExport,  // the tiles into a sheet; also what a command line without a command word means
  kImport,  // a repainted sheet back into the tile file
};

// What the command line asks of a run. The texts point into the argument list.
struct ShapesheetSettings {
  ShapesheetAction action = ShapesheetAction::kExport;
  // "-d"/"--disk"/"--orvane-disk": the floppy image whose EGC tiles are exported.
  const char* disk_image_path = kDefaultDiskImage;
  // "--data": export the EGA tiles of the data directory instead; null: the disk's tiles.
  const char* data_path = nullptr;
  // OUTPUT-BMP to export into, or SHEET-BMP to import: the one positional argument after the
  // command word.
  const char* output_path = nullptr;
  int overwrite = 0;  // "--overwrite": replace the output file (or the tile file) without asking
  int nearest = 0;    // "--nearest": import takes other colours to the nearest of the 16
};

// Reads the arguments that follow the program name, in order: an optional command word
// (export or import) as the first positional argument, then the bitmap, and the options
// anywhere. Returns 0 when the run is to go
// on; -1 after printing the usage text or an error, in which case the program ends with
// status 1.
[[nodiscard]] int parse_command_line(std::span<const char* const> arguments,
                                     ShapesheetSettings& settings);

// The usage text, on standard output.
void print_shapesheet_usage();
