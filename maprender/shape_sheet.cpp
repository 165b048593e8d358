/*
 * Copies the leading tiles of a set, row by row, into a newly zeroed image with a fixed number of
 * slots. Arguments are checked first, then the source size, then the 32-bit size limit, and only
 * then is memory taken. Width, height, bit count and palette are set after the copy, so a failed
 * call leaves them as they were.
 */
#include "maprender/shape_sheet.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>

#include "maprender/maprender_error.h"
#include "platform/memory_exhausted.h"

namespace {

// Far above any tile set that exists, and low enough that no size below overflows 64 bits.
constexpr std::int32_t kMaxTileSide = 0xFFFF;

}  // namespace

int make_shape_sheet(Bitmap& sheet, const ShapeSet& tiles, int tile_count) {
  // These checks come before the casts to size_t, where a negative value would turn into a huge
  // one.
  if (tiles.tile_width <= 0 || tiles.tile_width > kMaxTileSide || tiles.tile_height <= 0 ||
      tiles.tile_height > kMaxTileSide || tiles.bytes_per_pixel <= 0 || tiles.bytes_per_pixel > 4 ||
      tile_count < 0 || tile_count > kShapeBitmapSlots) {
    std::printf("error: tiles do not fill a shape bitmap\n");
    return kMaprenderError;
  }
  const auto tile_width = static_cast<std::size_t>(tiles.tile_width);
  const auto tile_height = static_cast<std::size_t>(tiles.tile_height);
  const auto pixel_bytes = static_cast<std::size_t>(tiles.bytes_per_pixel);
  const std::size_t row_bytes = kSheetTilesAcross * tile_width * pixel_bytes;
  const std::size_t tile_row_bytes = tile_width * pixel_bytes;
  // For 32 x 32 tiles of one byte per pixel this is 512 * 4 * 32 = 65536 bytes; source rows beyond
  // that are ignored.
  const std::uint64_t data_size =
      static_cast<std::uint64_t>(row_bytes) * kShapeBitmapTileRows * tile_height;
  if (tiles.pixels.size() < data_size) {
    std::printf("error: tiles do not fill a shape bitmap\n");
    return kMaprenderError;
  }
  // The image records its size in 32 bits, so a larger one cannot be described.
  if (data_size > std::numeric_limits<std::uint32_t>::max()) {
    print_memory_exhausted();
    return kMaprenderError;
  }
  try {
    // The zero fill is what clears the slots from tile_count on, since the loop below never
    // reaches them.
    sheet.pixels.assign(static_cast<std::size_t>(data_size), 0);
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kMaprenderError;
  }
  // Both sheets are 16 tiles wide, so a tile's rows lie at the same offsets in each.
  for (int t = 0; t < tile_count; ++t) {
    // Tile 17 of 32 x 32 one-byte pixels has first_row 32 and column 32, so it starts at byte 32 *
    // 512 + 32 = 16416.
    const std::size_t first_row = static_cast<std::size_t>(t / kSheetTilesAcross) * tile_height;
    const std::size_t column = static_cast<std::size_t>(t % kSheetTilesAcross) * tile_row_bytes;
    for (std::size_t y = 0; y < tile_height; ++y) {
      const std::size_t at = (first_row + y) * row_bytes + column;
      const auto from = tiles.pixels.begin() + static_cast<std::ptrdiff_t>(at);
      std::copy(from, from + static_cast<std::ptrdiff_t>(tile_row_bytes),
                sheet.pixels.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  sheet.width = static_cast<std::int32_t>(kSheetTilesAcross * tile_width);
  sheet.height = static_cast<std::int32_t>(kShapeBitmapTileRows * tile_height);
  sheet.bit_count = tiles.bit_count;
  sheet.data_size = static_cast<std::uint32_t>(data_size);
  sheet.palette = tiles.palette;
  return 0;
}
