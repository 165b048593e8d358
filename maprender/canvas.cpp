#include "maprender/canvas.h"

#include <limits>
#include <new>

#include "bitmap/bitmap_header.h"
#include "maprender/map_data.h"
#include "maprender/maprender_error.h"
#include "platform/memory_exhausted.h"

namespace {

constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();

}  // namespace

int make_canvas(Bitmap& canvas, const ShapeSet& shapes) {
  // Refuse every size that the 32-bit fields of the canvas or of its BMP file cannot hold,
  // before anything is allocated.
  if (shapes.tile_width <= 0 || shapes.tile_height <= 0 || shapes.bytes_per_pixel <= 0 ||
      shapes.bit_count <= 0 || shapes.bit_count > 32) {
    print_memory_exhausted();
    return kMaprenderError;
  }
  // Each step stays far below 2^64: both sides are checked before their product is formed,
  // and the product before it is scaled by the bytes per pixel.
  const std::uint64_t width = static_cast<std::uint64_t>(shapes.tile_width) * kMapColumns;
  const std::uint64_t height = static_cast<std::uint64_t>(shapes.tile_height) * kMapRows;
  constexpr auto kMaxSide = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  if (width > kMaxSide || height > kMaxSide || width * height > kMax32) {
    print_memory_exhausted();
    return kMaprenderError;
  }
  const std::uint64_t data_size =
      width * height * static_cast<std::uint64_t>(shapes.bytes_per_pixel);
  // Both sides fit in 31 bits here; the file that will hold the canvas must fit in 32.
  if (data_size > kMax32 ||
      stored_file_length(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                         shapes.bit_count) > kMaxStoredLength) {
    print_memory_exhausted();
    return kMaprenderError;
  }
  try {
    canvas.pixels.assign(static_cast<std::size_t>(data_size), 0);
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kMaprenderError;
  }
  canvas.width = static_cast<std::int32_t>(width);
  canvas.height = static_cast<std::int32_t>(height);
  canvas.bit_count = shapes.bit_count;
  canvas.data_size = static_cast<std::uint32_t>(data_size);
  canvas.palette = shapes.palette;
  return 0;
}
