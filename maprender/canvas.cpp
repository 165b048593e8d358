#include "maprender/canvas.h"

#include <algorithm>
#include <limits>
#include <new>

#include "bitmap/bitmap_header.h"
#include "maprender/map_data.h"
#include "maprender/maprender_error.h"
#include "platform/memory_exhausted.h"

namespace {

constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();

// Bytes of a band at most, unless one pixel row takes more: a page or two, which stays in the
// processor's first-level cache between its drawing and its packing and which the heap mostly
// has already from the loading of the tiles. Bands of 8 KiB took one or two more page faults a
// run, of 32 KiB ten more, for no measurable time.
constexpr std::uint64_t kBandBytes = 4 * 1024;

// Sets everything of the canvas but its pixels, after the checks of make_canvas.
int size_canvas(Bitmap& canvas, const ShapeSet& shapes) {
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
  canvas.width = static_cast<std::int32_t>(width);
  canvas.height = static_cast<std::int32_t>(height);
  canvas.bit_count = shapes.bit_count;
  canvas.data_size = static_cast<std::uint32_t>(data_size);
  canvas.palette = shapes.palette;
  return 0;
}

}  // namespace

int make_canvas(Bitmap& canvas, const ShapeSet& shapes) {
  if (size_canvas(canvas, shapes) < 0) return kMaprenderError;
  try {
    canvas.pixels.assign(canvas.data_size, 0);
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kMaprenderError;
  }
  return 0;
}

int make_banded_canvas(BandedCanvas& canvas, const ShapeSet& shapes) {
  if (size_canvas(canvas.image, shapes) < 0) return kMaprenderError;
  // Within the canvas's 32 bits, as checked above.
  const std::uint64_t row_bytes = tile_row_bytes(shapes) * std::uint64_t{kMapColumns};
  canvas.encoding = shapes.packed ? RowEncoding::kStored : RowEncoding::kMemory;
  const std::uint64_t rows = std::max<std::uint64_t>(1, kBandBytes / row_bytes);
  canvas.band_rows = static_cast<std::int32_t>(
      std::min<std::uint64_t>(rows, static_cast<std::uint64_t>(canvas.image.height)));
  try {
    canvas.band.assign(
        static_cast<std::size_t>(row_bytes) * static_cast<std::size_t>(canvas.band_rows), 0);
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kMaprenderError;
  }
  return 0;
}
