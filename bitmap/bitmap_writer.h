#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// How the rows handed to the writer hold their pixels.
enum class RowEncoding : std::uint8_t {
  kMemory,  // one byte per palette index, direct colour pixels as in the file
  kStored,  // packed as the file stores them
};

// Hands write_bitmap_bands the image's pixel rows first to first + count - 1, in the encoding
// it was given (top one first, rows back to back), in memory that stays valid until the next
// call. A span shorter than those rows fails the write.
using PixelRowBands =
    std::function<std::span<const std::uint8_t>(std::size_t first, std::size_t count)>;

// Writes the same file as write_bitmap, with the same checks and messages, for an image whose
// rows are asked for a band at a time: band_rows rows (at least 1), bands counted from the
// bottom, so that the top band alone may be shorter, each asked for once and only after every
// row below it has been packed, so that every band may take the memory of the one before. A
// caller can so draw an image a few rows at a time; the file is still written in large blocks
// in its order, and the image is never held whole.
// The rows come in memory encoding, as write_bitmap takes its pixels, or stored: already packed
// as the file holds them (a row's (width x bit count + 7) / 8 bytes, without the fill to a
// multiple of four), which the writer then copies as they are.
[[nodiscard]] int write_bitmap_bands(std::ostream& file, const BitmapHeader& header,
                                     std::span<const PaletteEntry> palette, std::size_t band_rows,
                                     const PixelRowBands& rows,
                                     RowEncoding encoding = RowEncoding::kMemory);

// The 54 header bytes in one write; kBitmapError when the write is incomplete.
[[nodiscard]] int write_bitmap_header(std::ostream& file, const BitmapHeader& header);

// count entries (1 to 256) of palette in one write; kBitmapError for a bad count or an
// incomplete write.
[[nodiscard]] int write_bitmap_palette(std::ostream& file, std::span<const PaletteEntry> palette,
                                       int count);

// Two ways of packing 4-bit pixels (one byte each, only the low nibble kept) two to a byte, the
// leftmost pixel in the high nibble; both give the same bytes. kPairs takes a pair at a time,
// which g++ and clang vectorise for x86 and ARM; kVectors takes 32 pixels at a time in 128-bit
// vectors, which clang does not find by itself for WebAssembly. write_bitmap packs with
// kVectors where it is compiled for WebAssembly's SIMD, with kPairs elsewhere.
enum class NibblePacking : std::uint8_t { kPairs, kVectors };

// Packs the pixels into their first (size + 1) / 2 bytes of packed, the way given; does
// nothing when packed is shorter. packed may be the pixels themselves: each byte is read
// before it is written over.
void pack_nibbles(NibblePacking way, std::span<const std::uint8_t> pixels,
                  std::span<std::uint8_t> packed);
