#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/continent_grid.h"

// The demo game data, every byte of it made here.
struct DemoFiles {
  DemoMaps maps;                            // the four continents, cell by cell
  std::vector<std::uint8_t> map_file;       // MAP.BIN, 13104 bytes
  std::vector<std::uint8_t> ega_tile_file;  // EGATILES.BIN, 6656 bytes
  std::vector<std::uint8_t> egc_tile_file;  // EGCTILES.BIN, 30720 bytes
  std::vector<std::uint8_t> disk_image;     // OV_Orvane.fdi, 1265664 bytes
};

inline constexpr const char* kDemoImageName = "OV_Orvane.fdi";
inline constexpr const char* kDemoDataDirName = "data";

[[nodiscard]] DemoFiles make_demo_files();

// The PC-98 edition's floppy: an FDI header, then a FAT12 volume of 1232 sectors of 1024
// bytes holding MAP.BIN and EGCTILES.BIN in its root directory.
[[nodiscard]] std::vector<std::uint8_t> make_demo_disk_image(
    const std::vector<std::uint8_t>& map_file, const std::vector<std::uint8_t>& egc_tile_file);

// Writes OV_Orvane.fdi into folder, and MAP.BIN and EGATILES.BIN into its subfolder data/,
// making the folders as needed. Returns an empty text, or what went wrong.
[[nodiscard]] std::string write_demo_files(const DemoFiles& files,
                                           const std::filesystem::path& folder);
