#pragma once

// The input format of the disk image fuzz target, shared with the seed maker.
//
//   byte 0        geometry (value % 3: 1232, 1440 or 1280 sectors) and, when (value / 3) % 2
//                 is 1, a bare volume opened at offset 0 instead of an FDI file at 4096
//   byte 1        bit 0, 1, 2: ignore letter case when reading, walking, writing; bit 3: write
//                 the file's whole stored size; bits 4-7: the length to read and write
//   name          a length byte (value % 17), then that many bytes
//   path          a length byte (value % 49), then that many bytes
//   the rest      overwrites the volume from its first byte (at most the whole volume)
//
// The volume underneath is a real one built by the test-support FDI builder, so that inputs
// that keep its structures reach deep into the chains.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct DiskImageInput {
  std::vector<std::uint8_t> image;  // the whole image file
  std::int32_t volume_offset = 0;
  std::string name;
  std::string path;
  int ignore_case_read = 0;
  int ignore_case_walk = 0;
  int ignore_case_write = 0;
  bool write_whole_file = false;
  std::size_t write_length = 0;
};

// Fills input from data, reusing the buffers it already holds.
void parse_disk_image_input(std::span<const std::uint8_t> data, DiskImageInput& input);

// Bytes of the base volume of a geometry (0 to 2) in front of its data area, plus its first
// `clusters` clusters: what a seed overwrites the volume with to keep it as it is.
[[nodiscard]] std::vector<std::uint8_t> base_volume_front(int geometry, int clusters);

// An input in the format above.
[[nodiscard]] std::vector<std::uint8_t> encode_disk_image_input(
    int geometry, bool bare_volume, std::uint8_t flags, const std::string& name,
    const std::string& path, std::span<const std::uint8_t> overlay);
