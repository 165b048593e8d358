#pragma once

#include <cstdint>
#include <vector>

#include "demo/tile_image.h"

// EGATILES.BIN: per tile of 16 x 16, per pixel row, planes 0 to 3 (values 1, 2, 4, 8) of two
// bytes each, the leftmost pixel in the most significant bit. 52 tiles, 6656 bytes.
inline constexpr std::size_t kEgaTileFileBytes = 6656;
[[nodiscard]] std::vector<std::uint8_t> encode_ega_tile_file(const TileSet& tiles);

// EGCTILES.BIN: per tile of 32 x 32, planes 0 to 3 of 128 bytes each (32 rows of 4 bytes),
// the leftmost pixel in the most significant bit. Plane 0 holds the mark (value 8), planes 1,
// 2 and 3 blue (1), red (2) and green (4). 60 tiles, 30720 bytes.
inline constexpr std::size_t kEgcTileFileBytes = 30720;
[[nodiscard]] std::vector<std::uint8_t> encode_egc_tile_file(const TileSet& tiles);
