/*
 * Turns a tile set into the bytes of an edition's tile file in two steps: lay_out() arranges the
 * tiles on one sheet with a byte per pixel, then the edition library packs that sheet into planes.
 * The two public functions differ only in sizes and encoder.
 */
#include "demo/planar_encoding.h"

#include <cstddef>
#include <span>

#include "edition/ega_tiles.h"
#include "edition/egc_tiles.h"

namespace {

// Copies each tile into its slot of a sheet of sheet_bytes, tile t at slot row t / 16 and slot
// column t % 16; slots without a tile stay index 0.
std::vector<std::uint8_t> lay_out(const TileSet& tiles, std::size_t sheet_bytes) {
  std::vector<std::uint8_t> sheet(sheet_bytes, 0);
  for (std::size_t t = 0; t < tiles.size(); ++t) {
    const TileImage& tile = tiles[t];
    const auto size = static_cast<std::size_t>(tile.size);
    const std::size_t stride = size * static_cast<std::size_t>(kSheetTilesAcross);
    // The integer division has to come first to give the slot row. For tile 18 of 16 pixels the
    // stride is 256, so the origin is 1 * 16 * 256 + 2 * 16 = 4128. Tiles must share one size,
    // since each computes the stride from its own.
    const std::size_t origin = t / kSheetTilesAcross * size * stride + t % kSheetTilesAcross * size;
    for (std::size_t y = 0; y < size; ++y) {
      for (std::size_t x = 0; x < size; ++x)
        sheet[origin + y * stride + x] = tile.at(static_cast<int>(x), static_cast<int>(y));
    }
  }
  return sheet;
}

}  // namespace

std::vector<std::uint8_t> encode_ega_tile_file(const TileSet& tiles) {
  const std::vector<std::uint8_t> sheet = lay_out(tiles, kEgaSheetBytes);
  std::vector<std::uint8_t> file(kEgaTileFileBytes, 0);
  // The fixed-extent spans need exactly this many elements, which the vectors were created with.
  encode_ega_tiles(std::span<const std::uint8_t, kEgaSheetBytes>(sheet.data(), kEgaSheetBytes),
                   std::span<std::uint8_t, kEgaTileFileBytes>(file.data(), kEgaTileFileBytes));
  return file;
}

std::vector<std::uint8_t> encode_egc_tile_file(const TileSet& tiles) {
  const std::vector<std::uint8_t> sheet = lay_out(tiles, kEgcSheetBytes);
  std::vector<std::uint8_t> file(kEgcFileBytes, 0);
  encode_egc_tiles(std::span<const std::uint8_t, kEgcSheetBytes>(sheet.data(), kEgcSheetBytes),
                   std::span<std::uint8_t, kEgcFileBytes>(file.data(), kEgcFileBytes));
  return file;
}
