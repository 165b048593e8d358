#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "bitmap/palette_entry.h"

// A BMP file as a standard encoder writes it: "BM", the file header and a 40-byte info
// header, 2^bit_count palette entries for indexed images (missing entries as zeros), then
// the rows bottom-up, packed most significant bits first and padded to 4 bytes. pixels holds
// width x height pixels top row first, one byte per pixel up to 8 bits (only the low
// bit_count bits are stored), 2, 3 or 4 bytes per pixel above. Independent of the bitmap
// library, so that its output can be checked against this one.
std::vector<std::uint8_t> encode_bmp_fixture(int width, int height, int bit_count,
                                             std::span<const PaletteEntry> palette,
                                             std::span<const std::uint8_t> pixels);
