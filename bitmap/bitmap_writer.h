#pragma once

#include <ostream>
#include <span>

#include "bitmap/bitmap_header.h"
#include "bitmap/palette_entry.h"

// Writes a whole BMP file to a binary stream positioned where the file begins: the header,
// 2^bit_count palette entries for indexed images (zeros when palette is empty), then the rows
// bottom-up, packed and padded. pixels is the image in memory encoding (top row first, one
// byte per palette index, direct colour pixels as they stand in the file). Returns kBitmapOk,
// or kBitmapError after a message for failed writes. Never allocates, never seeks.
[[nodiscard]] int write_bitmap(std::ostream& file, const BitmapHeader& header,
                               std::span<const PaletteEntry> palette,
                               std::span<const std::uint8_t> pixels);

// The 54 header bytes in one write; kBitmapError when the write is incomplete.
[[nodiscard]] int write_bitmap_header(std::ostream& file, const BitmapHeader& header);

// count entries (1 to 256) of palette in one write; kBitmapError for a bad count or an
// incomplete write.
[[nodiscard]] int write_bitmap_palette(std::ostream& file, std::span<const PaletteEntry> palette,
                                       int count);
