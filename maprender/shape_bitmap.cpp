#include "maprender/shape_bitmap.h"

#include <cstdio>
#include <fstream>

#include "bitmap/bitmap_header.h"
#include "bitmap/bitmap_reader.h"

int load_shape_bitmap(const char* path, ShapeSet& shapes, std::uint32_t columns,
                      std::uint32_t rows) {
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) {
    std::printf("error: open '%s'\n", path);
    return -1;
  }
  // The reader allocates straight into the set, so whatever it got stays there for the
  // caller to release even when it fails half-way. Its warnings do not stop the loading.
  BitmapHeader header;
  if (read_bitmap(file, header, &shapes.palette, &shapes.pixels, 0) < 0) {
    std::printf("error: read '%s'\n", path);
    return -1;
  }
  file.close();

  // The reader refuses widths beyond 31 bits and heights of 0 or less, so both quotients fit
  // the signed tile sizes. No tiles across or down gives no tile size rather than a division
  // by zero.
  const std::uint32_t width = header.width;
  const auto height = static_cast<std::uint32_t>(header.height);
  shapes.tile_width = columns == 0 ? 0 : static_cast<std::int32_t>(width / columns);
  shapes.tile_height = rows == 0 ? 0 : static_cast<std::int32_t>(height / rows);
  shapes.columns = columns;
  shapes.rows = rows;
  shapes.bit_count = header.bit_count;
  shapes.bytes_per_pixel = bytes_per_pixel(header.bit_count);

  if (shapes.tile_width <= 0 || shapes.tile_height <= 0) {
    std::printf("error: shape bitmap is too small\n");
    return -1;
  }
  // Rows left over below the last tile row belong to no tile; columns left over would shift
  // every sheet row, so the width must divide exactly.
  if (static_cast<std::uint64_t>(shapes.tile_width) * columns != width) {
    std::printf("error: illegal shape bitmap size\n");
    return -1;
  }
  return 0;
}
