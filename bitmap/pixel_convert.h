#pragma once

#include <cstdint>
#include <span>

#include "bitmap/bitmap_result.h"
#include "bitmap/palette_entry.h"
#include "platform/large_buffer.h"

// Index (0 to count - 1) of the palette entry nearest to the colour by squared distance of
// blue, green and red; the lowest index wins a tie; 0 when count is 0.
[[nodiscard]] int nearest_palette_index(int red, int green, int blue,
                                        std::span<const PaletteEntry> palette, int count);

// Converts a width x height pixel buffer between any two of the bit counts 1, 4, 8, 16, 24
// and 32. An indexed side reads or writes through its palette (an empty span is "none"; a
// 1-bit side then uses black and white); indexed targets take the nearest palette colour.
// target: null is "missing"; an empty vector receives a new buffer; a filled one is reused.
// Returns kBitmapOk, kBitmapError (missing buffers, unsupported bit count, missing palette,
// bad size) or kBitmapNoMemory.
[[nodiscard]] int convert_bit_count(std::int32_t width, std::int32_t height,
                                    std::int32_t source_bit_count,
                                    std::span<const PaletteEntry> source_palette,
                                    std::span<const std::uint8_t> source_pixels,
                                    std::int32_t target_bit_count,
                                    std::span<const PaletteEntry> target_palette,
                                    ByteBuffer* target);
