#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "bitmap/palette_entry.h"

// A naive, pixel-by-pixel model of how a continent map is drawn, written straight from the
// file layouts so that the renderer and the tools can be checked against it.

// A tile sheet: 16 tiles to a sheet row, tile t in tile row t / 16 and column t % 16, pixels
// top row first at bytes_per_pixel bytes each.
struct ReferenceSheet {
  int tile_width = 0;
  int tile_height = 0;
  int bytes_per_pixel = 1;
  std::span<const std::uint8_t> pixels;
};

// The canvas expected for continent (0 to 3) of map_file, the 13104 bytes of MAP.BIN as they
// stand in the file (not unpacked), drawn with the sheet through cell_to_tile: 84 x tile_width
// by 78 x tile_height pixels, top row first.
std::vector<std::uint8_t> reference_canvas(std::span<const std::uint8_t> map_file, int continent,
                                           std::span<const std::uint8_t, 16> cell_to_tile,
                                           const ReferenceSheet& sheet);

// The BMP file expected for that canvas, at bit_count with palette (empty above 8 bits).
std::vector<std::uint8_t> reference_map_bmp(std::span<const std::uint8_t> map_file, int continent,
                                            std::span<const std::uint8_t, 16> cell_to_tile,
                                            const ReferenceSheet& sheet, int bit_count,
                                            std::span<const PaletteEntry> palette);
