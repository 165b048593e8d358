/*
 * Runs make_canvas on sizes it must accept and sizes it must refuse, and checks the result, the
 * fields, the pixels and what was printed. Each case goes through shape_set, which fills in
 * dimensions, bit count and palette but no tile pixels, so even huge tiles cost no memory. Stdout
 * is captured around each call because the refusal message is printed there.
 */
#include "maprender/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// Pixels take whole bytes, rounded up: 1 and 4 bits give (4 + 7) / 8 = 1 byte, 24 bits give 3. A
// 4-bit set gets 1 << 4 = 16 palette entries, and one above 8 bits gets none.
ShapeSet shape_set(std::int32_t tile_width, std::int32_t tile_height, std::int32_t bit_count) {
  ShapeSet shapes;
  shapes.tile_width = tile_width;
  shapes.tile_height = tile_height;
  shapes.bit_count = bit_count;
  shapes.bytes_per_pixel = (bit_count + 7) / 8;
  if (bit_count <= 8) shapes.palette.resize(std::size_t{1} << bit_count);
  return shapes;
}

struct SizeCase {
  std::int32_t tile_width;
  std::int32_t tile_height;
  std::int32_t bit_count;
  std::int32_t width;
  std::int32_t height;
  std::uint32_t data_size;
};

TEST(MakeCanvas, HoldsOneTilePerCellOfTheMap) {
  // For 16 x 16 tiles at 4 bits, 84 x 16 = 1344, 78 x 16 = 1248 and 1344 x 1248 = 1677312 bytes.
  const SizeCase cases[] = {
      {16, 16, 4, 1344, 1248, 1677312},          {32, 32, 4, 2688, 2496, 6709248},
      {16, 16, 24, 1344, 1248, 1344 * 1248 * 3}, {16, 16, 1, 1344, 1248, 1344 * 1248},
      {3, 5, 16, 252, 390, 252 * 390 * 2},
  };
  for (const SizeCase& c : cases) {
    const ShapeSet shapes = shape_set(c.tile_width, c.tile_height, c.bit_count);
    Bitmap canvas;
    testing::internal::CaptureStdout();
    ASSERT_EQ(make_canvas(canvas, shapes), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(canvas.width, c.width);
    EXPECT_EQ(canvas.height, c.height);
    EXPECT_EQ(canvas.bit_count, c.bit_count);
    EXPECT_EQ(canvas.data_size, c.data_size);
    // The size comes first, since all_of is also true of an empty buffer.
    ASSERT_EQ(canvas.pixels.size(), c.data_size);
    EXPECT_TRUE(std::all_of(canvas.pixels.begin(), canvas.pixels.end(),
                            [](std::uint8_t b) { return b == 0; }));
    // The palette is the set's own array, not a copy; sets above 8 bits have none.
    EXPECT_EQ(canvas.palette.data(), shapes.palette.data());
    EXPECT_EQ(canvas.palette.size(), shapes.palette.size());
  }
}

struct RefusalCase {
  const char* what;
  std::int32_t tile_width;
  std::int32_t tile_height;
  std::int32_t bit_count;
};

TEST(MakeCanvas, RefusesSizesBeyond32BitsBeforeAllocating) {
  constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();
  // With 512 x 512 tiles there are 43008 x 39936 = 1717567488 pixels, which fit in 32 bits, but
  // four bytes each make 6870269952, which do not.
  const RefusalCase cases[] = {
      {"pixel bytes past 4 GiB", 1024, 1024, 8},
      {"pixel count fits, bytes do not", 512, 512, 32},
      // 6552 x 655520 = 4294967040 pixel bytes fit; the file adds 1078 header bytes and not.
      {"file size past 4 GiB", 655520, 1, 8},
      {"width past 31 bits", kMaxInt, 1, 1},
      {"height past 31 bits", 1, kMaxInt, 1},
      {"both sides huge", kMaxInt, kMaxInt, 32},
      {"no tile width", 0, 16, 4},
  };
  for (const RefusalCase& c : cases) {
    const ShapeSet shapes = shape_set(c.tile_width, c.tile_height, c.bit_count);
    Bitmap canvas;
    testing::internal::CaptureStdout();
    EXPECT_EQ(make_canvas(canvas, shapes), -1) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error: memory exhausted!\n") << c.what;
    EXPECT_TRUE(canvas.pixels.empty()) << c.what;
  }
}

}  // namespace
