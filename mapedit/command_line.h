#pragma once

#include <span>

#include "edition/edition.h"

// The two things mapedit does with the continents.
enum class MapeditAction {
  kExport,  // MAP.BIN and the tiles into Tiled maps and a tileset in FOLDER
  kImport,  // the Tiled maps of FOLDER back into MAP.BIN, and tiles.bmp into the tiles
};

// What the command line asks of a run. The texts point into the argument list.
struct MapeditSettings {
  MapeditAction action = MapeditAction::kExport;
  // "-d"/"--disk": the floppy image holding the PC-98 edition's MAP.BIN and EGC tiles.
  const char* disk_image_path = kDefaultDiskImage;
  // "--data": the DOS edition's data directory instead; null: the disk image.
  const char* data_path = nullptr;
  const char* folder = nullptr;  // FOLDER, the Tiled files' folder
  int overwrite = 0;             // "--overwrite": replace files without asking
};

// Reads the arguments that follow the program name: the command word (export or import) and
// FOLDER, in that order, and the options anywhere. Returns 0 when the run is to go on; -1
// after printing the usage text or an error, in which case the program ends with status 1.
[[nodiscard]] int parse_command_line(std::span<const char* const> arguments,
                                     MapeditSettings& settings);

// The usage text, on standard output.
void print_mapedit_usage();
