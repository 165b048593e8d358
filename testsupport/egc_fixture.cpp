/*
 * Encodes a tile sheet into planar 32 x 32 tiles and generates a patterned sheet to feed it. Both
 * go through sheet_offset, so they agree on where a tile lies. The encoder does not check the
 * sheet's length.
 */
#include "testsupport/egc_fixture.h"

#include <array>
#include <cstddef>

namespace {

constexpr std::size_t kTile = 32;
constexpr std::size_t kTileCount = 60;
constexpr std::size_t kTilesAcross = 16;
constexpr std::size_t kWidth = kEgcFixtureSheetWidth;

// Tile 17 at x = 3, y = 2 is sheet row 34, column 35: 34 * 512 + 35 = 17443.
std::size_t sheet_offset(std::size_t tile, std::size_t x, std::size_t y) {
  return ((tile / kTilesAcross) * kTile + y) * kWidth + (tile % kTilesAcross) * kTile + x;
}

}  // namespace

std::vector<std::uint8_t> encode_egc_tiles(std::span<const std::uint8_t> sheet) {
  // Plane p holds the index bit kIndexBit[p].
  constexpr std::array<unsigned, 4> kIndexBit{8, 1, 2, 4};
  std::vector<std::uint8_t> file(kTileCount * 512, 0);
  for (std::size_t tile = 0; tile < kTileCount; ++tile) {
    for (std::size_t y = 0; y < kTile; ++y) {
      for (std::size_t x = 0; x < kTile; ++x) {
        const unsigned index = sheet[sheet_offset(tile, x, y)];
        for (std::size_t plane = 0; plane < kIndexBit.size(); ++plane) {
          if ((index & kIndexBit[plane]) != 0) {
            // Tile 1, plane 2, y = 3, x = 10 gives byte 512 + 256 + 12 + 1 = 781 and bit 0x20.
            file[tile * 512 + plane * 128 + y * 4 + x / 8] |=
                static_cast<std::uint8_t>(1U << (7 - x % 8));
          }
        }
      }
    }
  }
  return file;
}

std::vector<std::uint8_t> make_egc_pattern_sheet() {
  std::vector<std::uint8_t> sheet(kWidth * static_cast<std::size_t>(kEgcFixtureSheetHeight), 0);
  for (std::size_t tile = 0; tile < kTileCount; ++tile) {
    for (std::size_t y = 0; y < kTile; ++y) {
      for (std::size_t x = 0; x < kTile; ++x) {
        // Tile 1 at x = 9, y = 2 gets (11 + 3 + 5 + 0) % 16 = 3.
        sheet[sheet_offset(tile, x, y)] =
            static_cast<std::uint8_t>(((x ^ y) + tile * 3 + (x / 8) * 5 + (y / 8) * 7) % 16);
      }
    }
  }
  return sheet;
}
