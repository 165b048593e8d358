#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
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

// One file of the demo data: its path below the demo folder ('/' between folders) and its bytes,
// borrowed from the DemoFiles it came from.
struct DemoFile {
  std::string path;
  std::span<const std::uint8_t> bytes;
};

// The PC-98 edition's demo data as written: OV_Orvane.fdi.
[[nodiscard]] std::vector<DemoFile> demo_image_files(const DemoFiles& files);
// The DOS edition's demo data as written: data/MAP.BIN and data/EGATILES.BIN.
[[nodiscard]] std::vector<DemoFile> demo_data_dir_files(const DemoFiles& files);

// The PC-98 edition's floppy: an FDI header, then a FAT12 volume of 1232 sectors of 1024
// bytes holding MAP.BIN and EGCTILES.BIN in its root directory.
[[nodiscard]] std::vector<std::uint8_t> make_demo_disk_image(
    const std::vector<std::uint8_t>& map_file, const std::vector<std::uint8_t>& egc_tile_file);

// Writes both editions' files into folder (OV_Orvane.fdi, and MAP.BIN and EGATILES.BIN in its
// subfolder data/), making the folders as needed. Returns an empty text, or what went wrong.
[[nodiscard]] std::string write_demo_files(const DemoFiles& files,
                                           const std::filesystem::path& folder);
