#pragma once

#include <cstdint>

// Sizes of an image in 64 bits, so that sizes taken from a header or a caller can be bounded
// before anything is allocated or indexed with them. Used inside the bitmap library only.

inline constexpr std::uint64_t kMaxStoredLength = 0xFFFFFFFFu;

// Length of one stored row padded to 4 bytes; 0 for an unsupported bit count.
[[nodiscard]] std::uint64_t stored_row_length(std::uint64_t width, int bit_count);

// Bytes of the pixel buffer of a width x height image: one byte per pixel up to 8 bits.
[[nodiscard]] std::uint64_t pixel_buffer_length(std::uint64_t width, std::uint64_t height,
                                                int bit_count);
