/*
 * Computes image byte lengths in 64-bit arithmetic from dimensions and a bit count.
 */
#include "bitmap/image_size.h"

#include "bitmap/bitmap_header.h"

std::uint64_t stored_row_length(std::uint64_t width, int bit_count) {
  if (!is_supported_bit_count(bit_count)) return 0;
  const std::uint64_t bits = width * static_cast<std::uint64_t>(bit_count);
  const std::uint64_t bytes = (bits + 7) / 8;
  // Adding 3 and clearing the low two bits rounds up: 3 pixels at 24 bits take 9 bytes, stored as
  // 12.
  return (bytes + 3) & ~std::uint64_t{3};
}

std::uint64_t pixel_buffer_length(std::uint64_t width, std::uint64_t height, int bit_count) {
  return width * height * static_cast<std::uint64_t>(bytes_per_pixel(bit_count));
}
