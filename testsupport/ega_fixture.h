#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "bitmap/palette_entry.h"

// Fixtures of the DOS edition's tile file, EGATILES.BIN.

// Encodes tiles 0 to 51 of a 256 x 64 sheet of colour indices (0 to 15, one byte per pixel,
// 16 tiles of 16 x 16 to a sheet row) as EGATILES.BIN: per tile, per pixel row, planes 0 to 3
// with two bytes each, the leftmost pixel in the most significant bit. 6656 bytes.
std::vector<std::uint8_t> encode_ega_tiles(std::span<const std::uint8_t> sheet);

// The 16 EGA colours (blue, green, red, reserved), index order.
extern const std::array<PaletteEntry, 16> kEgaReferencePalette;
