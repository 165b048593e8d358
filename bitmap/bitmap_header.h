#pragma once

#include <cstdint>

#include "bitmap/bitmap_result.h"

// Every field of a BMP file header and Windows V3 info header except the magic "BM", in file
// order. Stored little-endian in files.
struct BitmapHeader {
  std::uint32_t file_size = 0;
  std::uint16_t reserved1 = 0;
  std::uint16_t reserved2 = 0;
  std::uint32_t data_offset = 0;
  std::uint32_t info_size = 0;
  std::uint32_t width = 0;
  std::int32_t height = 0;  // rows are stored bottom-up
  std::uint16_t planes = 0;
  std::uint16_t bit_count = 0;
  std::uint32_t compression = 0;
  std::uint32_t image_size = 0;
  std::int32_t x_pixels_per_meter = 0;
  std::int32_t y_pixels_per_meter = 0;
  std::uint32_t colors_used = 0;
  std::uint32_t colors_important = 0;
};

inline constexpr int kBitmapFileHeaderSize = 54;  // "BM", file header and info header
inline constexpr std::uint32_t kBitmapInfoSize = 40;

// True for the bit counts that exist in this library: 1, 4, 8, 16, 24 and 32.
[[nodiscard]] bool is_supported_bit_count(int bit_count);

// Palette entries stored for a bit count: 2, 16 or 256 for indexed images, 0 otherwise.
[[nodiscard]] int palette_entry_count(int bit_count);

// Bytes per pixel in memory: (bit_count + 7) / 8.
[[nodiscard]] constexpr int bytes_per_pixel(int bit_count) {
  return (bit_count + 7) / 8;
}

// Offset of the pixel data: 54 plus the palette bytes.
[[nodiscard]] std::uint32_t expected_data_offset(int bit_count);

// Sizes of an image in 64 bits, so that sizes taken from a header or a caller can be bounded
// against kMaxStoredLength before anything is allocated or indexed with them.
inline constexpr std::uint64_t kMaxStoredLength = 0xFFFFFFFFu;

// Length of one stored row: its packed pixels rounded up to a multiple of 4 bytes. 0 for an
// unsupported bit count.
[[nodiscard]] std::uint64_t stored_row_length(std::uint32_t width, int bit_count);

// Length of the whole file: 54 bytes, the palette, then height stored rows. 0 for an
// unsupported bit count.
[[nodiscard]] std::uint64_t stored_file_length(std::uint32_t width, std::uint32_t height,
                                               int bit_count);

// Bytes of the pixel buffer of a width x height image: one byte per pixel up to 8 bits.
[[nodiscard]] std::uint64_t pixel_buffer_length(std::uint64_t width, std::uint64_t height,
                                                int bit_count);

// The stored row length as a signed 32-bit value (wrapping beyond it); -1 for an unsupported
// bit count. A negative width rounds its packed bytes toward zero.
[[nodiscard]] int row_stride(std::int32_t width, std::int32_t bit_count);

// Fills header for an image of the given size and bit count. Returns kBitmapOk, or
// kBitmapError for an unsupported bit count, a negative height, or a data or file length
// beyond 32 bits.
[[nodiscard]] int make_bitmap_header(BitmapHeader& header, std::uint32_t width, std::int32_t height,
                                     std::uint16_t bit_count);
