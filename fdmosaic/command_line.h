#pragma once

#include <span>

inline constexpr const char* kDefaultDiskImage = "OV_Orvane.fdi";

// What the command line sets; the paths point into the argument list.
struct FdmosaicSettings {
  const char* disk_image_path = kDefaultDiskImage;
  const char* shape_bitmap_path = nullptr;  // none: the tiles come from EGCTILES.BIN
  int overwrite = 0;
};

// Parses the arguments that follow the program name. Returns 0 when the run is to go on, and
// -1 after the usage text or an error message, which ends the run with status 1.
[[nodiscard]] int parse_command_line(std::span<const char* const> args, FdmosaicSettings& settings);

void print_usage();
