#include "maprender/canvas.h"

#include <cstdio>
#include <limits>
#include <new>

#include "maprender/map_data.h"

namespace {

constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();

// Bytes of the BMP file that will hold an image of this size: header, palette for indexed
// images, rows padded to 4 bytes. Computed in 64 bits so that nothing wraps.
std::uint64_t stored_file_size(std::uint64_t width, std::uint64_t height, std::uint64_t bit_count) {
  const std::uint64_t palette_bytes = bit_count <= 8 ? std::uint64_t{4} << bit_count : 0;
  const std::uint64_t row_bytes = (width * bit_count + 31) / 32 * 4;
  return 54 + palette_bytes + row_bytes * height;
}

}  // namespace

int make_canvas(Bitmap& canvas, const ShapeSet& shapes) {
  // Refuse every size that the 32-bit fields of the canvas or of its BMP file cannot hold,
  // before anything is allocated.
  if (shapes.tile_width <= 0 || shapes.tile_height <= 0 || shapes.bytes_per_pixel <= 0 ||
      shapes.bit_count <= 0 || shapes.bit_count > 32) {
    std::printf("error: memory exhausted!\n");
    return -1;
  }
  // Each step stays far below 2^64: both sides are checked before their product is formed,
  // and the product before it is scaled by the bytes per pixel.
  const std::uint64_t width = static_cast<std::uint64_t>(shapes.tile_width) * kMapColumns;
  const std::uint64_t height = static_cast<std::uint64_t>(shapes.tile_height) * kMapRows;
  constexpr auto kMaxSide = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  if (width > kMaxSide || height > kMaxSide || width * height > kMax32) {
    std::printf("error: memory exhausted!\n");
    return -1;
  }
  const std::uint64_t data_size =
      width * height * static_cast<std::uint64_t>(shapes.bytes_per_pixel);
  if (data_size > kMax32 ||
      stored_file_size(width, height, static_cast<std::uint64_t>(shapes.bit_count)) > kMax32) {
    std::printf("error: memory exhausted!\n");
    return -1;
  }
  try {
    canvas.pixels.assign(static_cast<std::size_t>(data_size), 0);
  } catch (const std::bad_alloc&) {
    std::printf("error: memory exhausted!\n");
    return -1;
  }
  canvas.width = static_cast<std::int32_t>(width);
  canvas.height = static_cast<std::int32_t>(height);
  canvas.bit_count = shapes.bit_count;
  canvas.data_size = static_cast<std::uint32_t>(data_size);
  canvas.palette = shapes.palette;
  return 0;
}
