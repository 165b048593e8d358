#include "maprender/shape_set.h"

#include <cstddef>
#include <new>

#include "bitmap/bitmap_writer.h"
#include "maprender/maprender_error.h"
#include "platform/memory_exhausted.h"

int make_tile_sheet(ShapeSet& set, std::int32_t tile_size, std::int32_t slot_rows,
                    std::int32_t bit_count, std::span<const PaletteEntry> palette) {
  set.tile_width = tile_size;
  set.tile_height = tile_size;
  set.bit_count = bit_count;
  set.bytes_per_pixel = 1;
  const auto side = static_cast<std::size_t>(tile_size);
  try {
    set.pixels.assign(kSheetTilesAcross * side * static_cast<std::size_t>(slot_rows) * side,
                      std::uint8_t{0});
    set.palette.assign(palette.begin(), palette.end());
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kMaprenderError;
  }
  return 0;
}

std::size_t tile_row_bytes(const ShapeSet& shapes) {
  const auto width = static_cast<std::size_t>(shapes.tile_width);
  return shapes.packed ? width / 2 : width * static_cast<std::size_t>(shapes.bytes_per_pixel);
}

void pack_tile_pixels(ShapeSet& shapes) {
  if (shapes.packed || shapes.bit_count != 4 || shapes.bytes_per_pixel != 1 ||
      shapes.tile_width <= 0 || shapes.tile_width % 2 != 0) {
    return;
  }
  // Every sheet row holds an even number of pixels, so no pair spans two rows, and the sheet
  // packs as one run; the packed rows keep the sheet's layout at half its width.
  pack_nibbles(NibblePacking::kPairs, shapes.pixels, shapes.pixels);
  shapes.pixels.resize(shapes.pixels.size() / 2);
  shapes.packed = true;
}
