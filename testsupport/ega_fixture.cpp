/*
 * Packs a sheet of one-byte colour indices into planar 16 x 16 tiles, and defines a 16-colour
 * reference palette. The encoder walks tile, row, plane, then left and right byte, so plain
 * appending gives the file order: 52 tiles x 16 rows x 4 planes x 2 bytes make 6656 bytes.
 */
#include "testsupport/ega_fixture.h"

#include <cstddef>
#include <stdexcept>

const std::array<PaletteEntry, 16> kEgaReferencePalette = {{
    {0x00, 0x00, 0x00, 0},  // black
    {0xAA, 0x00, 0x00, 0},  // blue
    {0x00, 0xAA, 0x00, 0},  // green
    {0xAA, 0xAA, 0x00, 0},  // cyan
    {0x00, 0x00, 0xAA, 0},  // red
    {0xAA, 0x00, 0xAA, 0},  // magenta
    {0x00, 0x55, 0xAA, 0},  // brown
    {0xAA, 0xAA, 0xAA, 0},  // light grey
    {0x55, 0x55, 0x55, 0},  // dark grey
    {0xFF, 0x55, 0x55, 0},  // light blue
    {0x55, 0xFF, 0x55, 0},  // light green
    {0xFF, 0xFF, 0x55, 0},  // light cyan
    {0x55, 0x55, 0xFF, 0},  // light red
    {0xFF, 0x55, 0xFF, 0},  // light magenta
    {0x55, 0xFF, 0xFF, 0},  // yellow
    {0xFF, 0xFF, 0xFF, 0},  // white
}};

std::vector<std::uint8_t> encode_ega_tiles(std::span<const std::uint8_t> sheet) {
  constexpr int kSheetWidth = 256;
  if (sheet.size() != 256 * 64) throw std::invalid_argument("EGA sheet must be 256 x 64");
  std::vector<std::uint8_t> file;
  for (int tile = 0; tile < 52; ++tile) {
    // Tile 17 starts at left 16, top 16; tile 51, the last, at left 48, top 48.
    const int left = (tile % 16) * 16;
    const int top = (tile / 16) * 16;
    for (int y = 0; y < 16; ++y) {
      for (int plane = 0; plane < 4; ++plane) {
        for (int half = 0; half < 2; ++half) {
          int byte = 0;
          for (int bit = 0; bit < 8; ++bit) {
            const int x = left + half * 8 + bit;
            const int index = sheet[static_cast<std::size_t>((top + y) * kSheetWidth + x)];
            // Index 5 sets this bit in planes 0 and 2; index bits above the fourth are dropped.
            if ((index >> plane) & 1) byte |= 0x80 >> bit;
          }
          file.push_back(static_cast<std::uint8_t>(byte));
        }
      }
    }
  }
  return file;
}
