/*
 * Checks make_shape_sheet against synthetic tile sets, once for accepted input and once for
 * refused input. The accepted cases run as one parameterized test, which works out from each
 * byte's position which tile it belongs to and so whether it must be a copy or zero. The refusals
 * start from sets built by the same helper, most of them then damaged in one field, and expect the
 * message, the return value and an untouched image.
 */
#include "maprender/shape_sheet.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A tile set whose sheet is 16 tiles wide and slot_rows tile rows high, every byte of it
// nonzero and different from its neighbours, with a palette for indexed bit counts.
ShapeSet make_tiles(int tile_width, int tile_height, int slot_rows, int bit_count) {
  ShapeSet tiles;
  tiles.tile_width = tile_width;
  tiles.tile_height = tile_height;
  tiles.bit_count = bit_count;
  // Rounds up to whole bytes: 1, 4 and 8 bits give 1, 24 bits give 3 and 32 bits give 4.
  tiles.bytes_per_pixel = (bit_count + 7) / 8;
  const std::size_t bytes =
      static_cast<std::size_t>(16 * tile_width * slot_rows * tile_height * tiles.bytes_per_pixel);
  // The values run 1, 8, 15, 7 and so on within 1 to 15. As none is 0, a tile copied into a slot
  // that should be clear always shows.
  for (std::size_t i = 0; i < bytes; ++i)
    tiles.pixels.push_back(static_cast<std::uint8_t>(i * 7 % 15 + 1));
  if (bit_count <= 8) {
    for (int i = 0; i < (1 << bit_count); ++i)
      tiles.palette.push_back(PaletteEntry{static_cast<std::uint8_t>(i), 2, 3, 0xFF});
  }
  return tiles;
}

// Each case must be one that succeeds, so slot_rows is at least 4 and tile_count lies within 0 to
// 64.
struct SheetCase {
  const char* name;
  int tile_width;
  int tile_height;
  int slot_rows;  // of the tile set's sheet
  int bit_count;
  int tile_count;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of SheetCase;
// failures then show the case name instead of raw bytes.
void PrintTo(const SheetCase& c, std::ostream* os) {
  *os << c.name;
}

class MakeTileSheetTest : public testing::TestWithParam<SheetCase> {};

TEST_P(MakeTileSheetTest, CopiesTheFirstTilesAndClearsTheRest) {
  const SheetCase& c = GetParam();
  const ShapeSet tiles = make_tiles(c.tile_width, c.tile_height, c.slot_rows, c.bit_count);
  Bitmap sheet;
  testing::internal::CaptureStdout();
  ASSERT_EQ(make_shape_sheet(sheet, tiles, c.tile_count), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  EXPECT_EQ(sheet.width, 16 * c.tile_width);
  EXPECT_EQ(sheet.height, 4 * c.tile_height);
  EXPECT_EQ(sheet.bit_count, c.bit_count);
  EXPECT_EQ(sheet.data_size, sheet.pixels.size());
  // The palette is the set's own, not a copy.
  EXPECT_EQ(sheet.palette.data(), tiles.palette.data());
  EXPECT_EQ(sheet.palette.size(), tiles.palette.size());

  const int pixel_bytes = tiles.bytes_per_pixel;
  const std::size_t row_bytes = static_cast<std::size_t>(sheet.width * pixel_bytes);
  // Must stop the test on a mismatch, because the loop uses the image's size to index the source
  // pixels as well.
  ASSERT_EQ(sheet.pixels.size(), row_bytes * static_cast<std::size_t>(sheet.height));
  // Mismatches are counted and reported once; a check per byte could print 65536 failures for the
  // largest case.
  int wrong = 0;
  for (std::size_t i = 0; i < sheet.pixels.size(); ++i) {
    const int x = static_cast<int>(i % row_bytes) / pixel_bytes;
    const int y = static_cast<int>(i / row_bytes);
    // With 3 x 5 tiles of 3 bytes per pixel a row is 144 bytes. Byte 756 gives x = 12 and y = 5,
    // hence tile 1 * 16 + 4 = 20, the first cleared slot when tile_count is 20.
    const int tile = y / c.tile_height * 16 + x / c.tile_width;
    // The sheets share their width, so a pixel sits at the same byte in both.
    const std::uint8_t expected = tile < c.tile_count ? tiles.pixels[i] : 0;
    wrong += sheet.pixels[i] != expected;
  }
  EXPECT_EQ(wrong, 0);
}

// Between them the cases cover no tiles, all 64, counts that end partway along a tile row, source
// sheets taller than the image, and pixels of 1, 3 and 4 bytes.
const SheetCase kSheetCases[] = {
    // The EGC set: 10 slot rows in memory, 60 tiles; slots 60 to 63 stay 0.
    {"EgcTiles", 32, 32, 10, 4, 60},
    // The EGA set: exactly 4 slot rows, 52 tiles; slots 52 to 63 stay 0.
    {"EgaTiles", 16, 16, 4, 4, 52},
    {"AllSlots", 3, 2, 4, 8, 64},
    {"NoTiles", 2, 2, 4, 1, 0},
    {"DirectColourTilesOfOddSize", 3, 5, 5, 24, 20},
    {"ThirtyTwoBits", 1, 1, 4, 32, 33},
};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Sets, MakeTileSheetTest, testing::ValuesIn(kSheetCases),
                         [](const testing::TestParamInfo<SheetCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST(MakeTileSheetRefuses, SetsThatDoNotFillSixteenByFourTiles) {
  struct Refusal {
    const char* what;
    ShapeSet tiles;
    int tile_count;
  };
  // The image needs 256 * 64 = 16384 bytes and 16383 remain.
  ShapeSet short_by_a_byte = make_tiles(16, 16, 4, 4);
  short_by_a_byte.pixels.pop_back();
  ShapeSet no_width = make_tiles(16, 16, 4, 4);
  no_width.tile_width = 0;
  ShapeSet negative_height = make_tiles(16, 16, 4, 4);
  negative_height.tile_height = -16;
  ShapeSet huge_tiles = make_tiles(1, 1, 4, 8);
  // 65536 is one past the largest tile side accepted.
  huge_tiles.tile_width = 0x10000;
  ShapeSet no_bytes_per_pixel = make_tiles(2, 2, 4, 8);
  no_bytes_per_pixel.bytes_per_pixel = 0;
  // The 65-tile set has 5 slot rows, room for 80 tiles, so it is the limit of 64 slots that
  // refuses it and not a short sheet.
  const Refusal refusals[] = {
      {"sheet a byte short", short_by_a_byte, 52},    {"tile width 0", no_width, 52},
      {"negative tile height", negative_height, 52},  {"tiles wider than 65535", huge_tiles, 52},
      {"no bytes per pixel", no_bytes_per_pixel, 52}, {"65 tiles", make_tiles(2, 2, 5, 8), 65},
      {"-1 tiles", make_tiles(2, 2, 4, 8), -1},
  };
  for (const Refusal& r : refusals) {
    Bitmap sheet;
    testing::internal::CaptureStdout();
    EXPECT_EQ(make_shape_sheet(sheet, r.tiles, r.tile_count), -1) << r.what;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error: tiles do not fill a shape bitmap\n")
        << r.what;
    // Shows that the refusal came before the image's pixels were allocated.
    EXPECT_TRUE(sheet.pixels.empty()) << r.what;
  }
}

}  // namespace
