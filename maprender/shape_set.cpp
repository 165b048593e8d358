#include "maprender/shape_set.h"

#include <cstddef>
#include <new>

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
