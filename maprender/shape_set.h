#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "bitmap/palette_entry.h"
#include "platform/large_buffer.h"

// A sheet of equal tiles, 16 to a sheet row, in memory pixel encoding: top row first, rows back
// to back, one byte per palette index up to 8 bits, 16/24/32-bit pixels as in a BMP file.
// Tile t sits in tile row t / 16 and tile column t % 16. An empty vector is an empty slot.
struct ShapeSet {
  std::int32_t tile_width = 0;
  std::int32_t tile_height = 0;
  std::uint32_t columns = 0;  // recorded by the shape bitmap loader; the renderer ignores it
  std::uint32_t rows = 0;
  std::int32_t bit_count = 0;  // 1, 4, 8, 16, 24 or 32
  std::int32_t bytes_per_pixel = 0;
  ByteBuffer pixels;
  std::vector<PaletteEntry> palette;  // 2^bit_count entries up to 8 bits, empty above
  // 4-bit pixels two to a byte, the left one in the high nibble, as a 4-bit file stores its
  // rows (pack_tile_pixels); only the map tools' banded drawing reads a set packed so.
  bool packed = false;
};

// Tiles across every sheet, whatever a loader records in columns.
inline constexpr int kSheetTilesAcross = 16;

// Bytes of one pixel row of one tile, in the set's encoding.
[[nodiscard]] std::size_t tile_row_bytes(const ShapeSet& shapes);

// Packs a 4-bit set of tiles of even width in place, two pixels to a byte, so that the maps
// are drawn in the bytes their files store and never packed again: half the bytes drawn, and
// no packing pass. A set of any other kind is left as it was (the writer packs its rows).
void pack_tile_pixels(ShapeSet& shapes);

// Sets up a zero-filled set as an empty sheet of one byte per pixel: tiles of tile_size x
// tile_size pixels, slot_rows rows of 16 tile slots, zeroed pixels and a copy of palette.
// Prints "error: memory exhausted!" and returns -1 when the buffers cannot be had.
[[nodiscard]] int make_tile_sheet(ShapeSet& set, std::int32_t tile_size, std::int32_t slot_rows,
                                  std::int32_t bit_count, std::span<const PaletteEntry> palette);
