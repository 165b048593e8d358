#include "maprender/shape_bitmap.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <istream>
#include <new>

#include "bitmap/bitmap_header.h"
#include "bitmap/bitmap_reader.h"
#include "bitmap/byte_stream.h"
#include "bitmap/pixel_convert.h"
#include "maprender/maprender_error.h"
#include "platform/host_path.h"
#include "platform/memory_exhausted.h"

namespace {

// Index 0 black, index 1 white: each pixel of a mask becomes the nearer of the two.
constexpr std::array<PaletteEntry, 2> kMaskPalette = {
    PaletteEntry{0, 0, 0, 0},
    PaletteEntry{255, 255, 255, 0},
};

// Reads the BMP file in `file` (named name in the messages) into palette and pixels and gives
// the set the tile size of a sheet of columns x rows tiles. Returns 0, or kMaprenderError after
// a message.
int read_tile_sheet(std::istream& file, const char* name, BitmapHeader& header,
                    PaletteSlot* palette, PixelSlot* pixels, ShapeSet& set, std::uint32_t columns,
                    std::uint32_t rows) {
  // The reader's warnings do not stop the loading.
  if (read_bitmap(file, header, palette, pixels, 0) < 0) {
    std::printf("error: read '%s'\n", name);
    return kMaprenderError;
  }

  // The reader refuses widths beyond 31 bits and heights of 0 or less, so both quotients fit
  // the signed tile sizes. No tiles across or down gives no tile size rather than a division
  // by zero.
  const std::uint32_t width = header.width;
  const auto height = static_cast<std::uint32_t>(header.height);
  set.tile_width = columns == 0 ? 0 : static_cast<std::int32_t>(width / columns);
  set.tile_height = rows == 0 ? 0 : static_cast<std::int32_t>(height / rows);
  set.columns = columns;
  set.rows = rows;
  return 0;
}

// The shape set from a BMP file read from `file`; see load_shape_bitmap.
int read_shape_bitmap(std::istream& file, const char* name, ShapeSet& shapes, std::uint32_t columns,
                      std::uint32_t rows) {
  // The reader allocates straight into the set, so whatever it got stays there for the
  // caller to release even when it fails half-way.
  BitmapHeader header;
  if (read_tile_sheet(file, name, header, &shapes.palette, &shapes.pixels, shapes, columns, rows) <
      0) {
    return kMaprenderError;
  }
  shapes.bit_count = header.bit_count;
  shapes.bytes_per_pixel = bytes_per_pixel(header.bit_count);

  if (shapes.tile_width <= 0 || shapes.tile_height <= 0) {
    std::printf("error: shape bitmap is too small\n");
    return kMaprenderError;
  }
  // Rows left over below the last tile row belong to no tile; columns left over would shift
  // every sheet row, so the width must divide exactly.
  if (static_cast<std::uint64_t>(shapes.tile_width) * columns != header.width) {
    std::printf("error: illegal shape bitmap size\n");
    return kMaprenderError;
  }
  return 0;
}

// The mask set from a BMP file read from `file`; see load_mask_bitmap.
int read_mask_bitmap(std::istream& file, const char* name, ShapeSet& mask, std::int32_t tile_width,
                     std::int32_t tile_height, std::uint32_t columns, std::uint32_t rows) {
  // The image is read into buffers of this call's own, released on every way out; only the
  // 1-bit result goes into the set.
  BitmapHeader header;
  PaletteSlot image_palette;
  PixelSlot image_pixels;
  if (read_tile_sheet(file, name, header, &image_palette, &image_pixels, mask, columns, rows) < 0) {
    return kMaprenderError;
  }
  mask.bit_count = 1;
  mask.bytes_per_pixel = 1;

  try {
    mask.palette.assign(kMaskPalette.begin(), kMaskPalette.end());
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kMaprenderError;
  }

  // Unlike a shape bitmap, a mask must have exactly the caller's size: no spare rows.
  const std::uint32_t width = header.width;
  const auto height = static_cast<std::uint32_t>(header.height);
  const std::int64_t expected_width = std::int64_t{tile_width} * std::int64_t{columns};
  const std::int64_t expected_height = std::int64_t{tile_height} * std::int64_t{rows};
  if (expected_width != std::int64_t{width} || expected_height != std::int64_t{height}) {
    std::printf("error: illegal mask bitmap size\n");
    return kMaprenderError;
  }

  if (convert_bit_count(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                        header.bit_count, image_palette, image_pixels, 1, kMaskPalette,
                        &mask.pixels) < 0) {
    std::printf("error: convert bit count '%s'\n", name);
    return kMaprenderError;
  }
  return 0;
}

// Opens the file at path for one of the readers above; "error: open '<path>'" when it cannot.
bool open_file(std::ifstream& file, const char* path) {
  file.open(host_path(path), std::ios::binary);
  if (!file.is_open()) {
    std::printf("error: open '%s'\n", path);
    return false;
  }
  return true;
}

}  // namespace

int load_shape_bitmap(const char* path, ShapeSet& shapes, std::uint32_t columns,
                      std::uint32_t rows) {
  std::ifstream file;
  if (!open_file(file, path)) return kMaprenderError;
  return read_shape_bitmap(file, path, shapes, columns, rows);
}

int load_shape_bitmap(std::span<const std::uint8_t> file, const char* name, ShapeSet& shapes,
                      std::uint32_t columns, std::uint32_t rows) {
  ByteReadStream stream(file);
  return read_shape_bitmap(stream, name, shapes, columns, rows);
}

int load_mask_bitmap(const char* path, ShapeSet& mask, std::int32_t tile_width,
                     std::int32_t tile_height, std::uint32_t columns, std::uint32_t rows) {
  std::ifstream file;
  if (!open_file(file, path)) return kMaprenderError;
  return read_mask_bitmap(file, path, mask, tile_width, tile_height, columns, rows);
}

int load_mask_bitmap(std::span<const std::uint8_t> file, const char* name, ShapeSet& mask,
                     std::int32_t tile_width, std::int32_t tile_height, std::uint32_t columns,
                     std::uint32_t rows) {
  ByteReadStream stream(file);
  return read_mask_bitmap(stream, name, mask, tile_width, tile_height, columns, rows);
}
