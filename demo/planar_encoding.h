#pragma once

#include <cstdint>
#include <vector>

#include "demo/tile_image.h"

// The demo's tiles as the editions' tile files: laid out on the edition's sheet, 16 tiles to a
// sheet row, and encoded by the edition library, which reads them back the same way.

// EGATILES.BIN: the 52 tiles of 16 x 16, 6656 bytes.
[[nodiscard]] std::vector<std::uint8_t> encode_ega_tile_file(const TileSet& tiles);

// EGCTILES.BIN: the 60 tiles of 32 x 32, 30720 bytes.
[[nodiscard]] std::vector<std::uint8_t> encode_egc_tile_file(const TileSet& tiles);
