#pragma once

#include <cstdint>
#include <span>

#include "maprender/shape_set.h"

// Fills a zero-filled shape set from a BMP file of columns x rows tiles, taking its bit count
// and palette. Returns 0, or -1 after messages; what was allocated stays in the set.
[[nodiscard]] int load_shape_bitmap(const char* path, ShapeSet& shapes, std::uint32_t columns,
                                    std::uint32_t rows);
// The same from the file's bytes, name standing for the path in the messages.
[[nodiscard]] int load_shape_bitmap(std::span<const std::uint8_t> file, const char* name,
                                    ShapeSet& shapes, std::uint32_t columns, std::uint32_t rows);

// Fills a zero-filled shape set as a 1-bit mask from a BMP file of exactly
// tile_width x columns by tile_height x rows pixels: 1 where a pixel is nearer white than
// black. Returns 0, or -1 after messages.
[[nodiscard]] int load_mask_bitmap(const char* path, ShapeSet& mask, std::int32_t tile_width,
                                   std::int32_t tile_height, std::uint32_t columns,
                                   std::uint32_t rows);
// The same from the file's bytes, name standing for the path in the messages.
[[nodiscard]] int load_mask_bitmap(std::span<const std::uint8_t> file, const char* name,
                                   ShapeSet& mask, std::int32_t tile_width,
                                   std::int32_t tile_height, std::uint32_t columns,
                                   std::uint32_t rows);
