#include <array>
#include <cstdio>
#include <fstream>
#include <new>

#include "bitmap/bitmap_header.h"
#include "bitmap/bitmap_reader.h"
#include "bitmap/pixel_convert.h"
#include "maprender/shape_bitmap.h"

namespace {

// Index 0 black, index 1 white: each pixel of a mask becomes the nearer of the two.
constexpr std::array<PaletteEntry, 2> kMaskPalette = {
    PaletteEntry{0, 0, 0, 0},
    PaletteEntry{255, 255, 255, 0},
};

}  // namespace

int load_mask_bitmap(const char* path, ShapeSet& mask, std::int32_t tile_width,
                     std::int32_t tile_height, std::uint32_t columns, std::uint32_t rows) {
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) {
    std::printf("error: open '%s'\n", path);
    return -1;
  }
  // The image is read into buffers of this call's own, released on every way out; only the
  // 1-bit result goes into the set.
  BitmapHeader header;
  PaletteSlot image_palette;
  PixelSlot image_pixels;
  if (read_bitmap(file, header, &image_palette, &image_pixels, 0) < 0) {
    std::printf("error: read '%s'\n", path);
    return -1;
  }
  file.close();

  // The reader refuses widths beyond 31 bits and heights of 0 or less.
  const std::uint32_t width = header.width;
  const auto height = static_cast<std::uint32_t>(header.height);
  mask.tile_width = columns == 0 ? 0 : static_cast<std::int32_t>(width / columns);
  mask.tile_height = rows == 0 ? 0 : static_cast<std::int32_t>(height / rows);
  mask.columns = columns;
  mask.rows = rows;
  mask.bit_count = 1;
  mask.bytes_per_pixel = 1;

  try {
    mask.palette.assign(kMaskPalette.begin(), kMaskPalette.end());
  } catch (const std::bad_alloc&) {
    std::printf("error: memory exhausted!\n");
    return -1;
  }

  // Unlike a shape bitmap, a mask must have exactly the caller's size: no spare rows.
  const std::int64_t expected_width = std::int64_t{tile_width} * std::int64_t{columns};
  const std::int64_t expected_height = std::int64_t{tile_height} * std::int64_t{rows};
  if (expected_width != std::int64_t{width} || expected_height != std::int64_t{height}) {
    std::printf("error: illegal mask bitmap size\n");
    return -1;
  }

  if (convert_bit_count(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                        header.bit_count, image_palette, image_pixels, 1, kMaskPalette,
                        &mask.pixels) < 0) {
    std::printf("error: convert bit count '%s'\n", path);
    return -1;
  }
  return 0;
}
