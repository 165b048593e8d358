#pragma once

#include <cstdint>
#include <span>

#include "bitmap/palette_entry.h"
#include "maprender/shape_set.h"
#include "platform/large_buffer.h"

// The image of one whole continent, drawn by the renderer and saved by the output writer.
struct Bitmap {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bit_count = 0;
  std::uint32_t data_size = 0;  // width x height x bytes per pixel
  ByteBuffer pixels;
  std::span<const PaletteEntry> palette;  // borrowed from the shape set; empty above 8 bits
};

// Makes the canvas for a shape set: one tile per cell of an 84 x 78 map, the set's bit count
// and palette, zero-filled pixels. Prints "error: memory exhausted!" and returns -1 when the
// pixels cannot be had, a size beyond 32 bits included.
[[nodiscard]] int make_canvas(Bitmap& canvas, const ShapeSet& shapes);
