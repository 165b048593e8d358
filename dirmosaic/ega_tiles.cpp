/*
 * Loads the EGA tile file into a shape set as one sheet with a byte per pixel, and fills in the
 * 16-colour palette. The loader sizes and clears the sheet, reads the whole file into a local
 * array, then has the decoder merge the colour planes into the sheet. Failures print a message and
 * return -1, by which time the shape set may already be partly filled.
 */
#include "dirmosaic/ega_tiles.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <new>
#include <string>

#include "platform/host_fs.h"

namespace {

constexpr int kPaletteEntries = 16;
constexpr std::size_t kSheetStride = kEgaTileSize * kSheetTilesAcross;  // 256 bytes a row

// The standard EGA colours: bit 0 blue, bit 1 green, bit 2 red, bit 3 intensity; index 6 is
// brown rather than dark yellow.
PaletteEntry ega_colour(int index) {
  // The intensity bit raises both levels. Index 12 has bits 3 and 2 set, so it gives blue 0x55,
  // green 0x55 and red 0xFF.
  const bool bright = (index & 8) != 0;
  const std::uint8_t on = bright ? 0xFF : 0xAA;
  const std::uint8_t off = bright ? 0x55 : 0x00;
  if (index == 6) return PaletteEntry{0x00, 0x55, 0xAA, 0};
  return PaletteEntry{(index & 1) != 0 ? on : off, (index & 2) != 0 ? on : off,
                      (index & 4) != 0 ? on : off, 0};
}

int report_no_memory() {
  std::printf("error: memory exhausted!\n");
  return -1;
}

}  // namespace

// The sheet must be all zero on entry, because bits are only ORed in. The file is consumed
// strictly in sequence: tile, row, plane, then left and right half.
void decode_ega_tiles(std::span<std::uint8_t, kEgaSheetBytes> sheet,
                      std::span<const std::uint8_t, kEgaTileFileBytes> file) {
  const std::uint8_t* next = file.data();
  for (std::size_t tile = 0; tile < static_cast<std::size_t>(kEgaTileCount); ++tile) {
    // Tiles fill the sheet row by row: tile kSheetTilesAcross + 1 starts one tile down and one
    // tile across.
    std::uint8_t* tile_origin = sheet.data() +
                                tile / kSheetTilesAcross * kEgaTileSize * kSheetStride +
                                tile % kSheetTilesAcross * kEgaTileSize;
    for (std::size_t y = 0; y < static_cast<std::size_t>(kEgaTileSize); ++y) {
      std::uint8_t* row = tile_origin + y * kSheetStride;
      for (unsigned plane = 0; plane < 4; ++plane) {
        const auto value = static_cast<std::uint8_t>(1u << plane);
        for (std::size_t half = 0; half < 16; half += 8) {
          const unsigned bits = *next++;
          for (std::size_t bit = 0; bit < 8; ++bit) {
            // The top bit is the leftmost pixel. A pixel set in planes 0 and 2 ends up as 1 | 4 =
            // 5.
            if ((bits & (0x80u >> bit)) != 0) row[half + bit] |= value;
          }
        }
      }
    }
  }
}

int load_ega_tiles(const char* data_path, ShapeSet& shapes) {
  shapes.tile_width = kEgaTileSize;
  shapes.tile_height = kEgaTileSize;
  shapes.bit_count = 4;
  shapes.bytes_per_pixel = 1;
  try {
    shapes.pixels.assign(kEgaSheetBytes, 0);
  } catch (const std::bad_alloc&) {
    return report_no_memory();
  }
  try {
    shapes.palette.resize(kPaletteEntries);
  } catch (const std::bad_alloc&) {
    return report_no_memory();
  }
  for (int i = 0; i < kPaletteEntries; ++i) {
    shapes.palette[static_cast<std::size_t>(i)] = ega_colour(i);
  }

  std::string path;
  try {
    path = data_path != nullptr ? join_data_path(data_path, "EGATILES.BIN") : "EGATILES.BIN";
  } catch (const std::bad_alloc&) {
    return report_no_memory();
  }
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) {
    std::printf("error: open '%s'\n", path.c_str());
    return -1;
  }
  std::array<std::uint8_t, kEgaTileFileBytes> records;
  file.read(reinterpret_cast<char*>(records.data()), kEgaTileFileBytes);
  // A short file is refused before any decoding; bytes beyond the expected size are not looked at.
  if (file.gcount() != kEgaTileFileBytes) {
    std::printf("error: read '%s'\n", path.c_str());
    return -1;
  }
  file.close();
  decode_ega_tiles(std::span<std::uint8_t, kEgaSheetBytes>(shapes.pixels.data(), kEgaSheetBytes),
                   records);
  return 0;
}
