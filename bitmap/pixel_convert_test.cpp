/*
 * Exercises convert_bit_count and nearest_palette_index with tables of cases and a few single
 * tests. Conversion rows start from an empty target and compare the whole buffer, so its length
 * and contents are checked together. Refusal rows check the zeroed buffer left behind, whose size
 * tells how far the call got: nothing when it stopped before allocation, the full target length
 * when it stopped later. Both conversion tables capture stdout, since neither these successes nor
 * these refusals may print.
 */
#include "bitmap/pixel_convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = ByteBuffer;
using Palette = std::vector<PaletteEntry>;

const Palette kBlackWhite{{0, 0, 0, 0}, {255, 255, 255, 0}};

// A 4-bit side is refused with fewer than 16 entries. The halves make the expected mask value
// simply index / 8: index 7 gives 0 and index 8 gives 1.
Palette half_black_half_white() {
  Palette palette(16, PaletteEntry{0, 0, 0, 0});
  for (std::size_t i = 8; i < 16; ++i)
    palette[i] = {255, 255, 255, 0};
  return palette;
}

// 256 distinct colours, except that entries 3 and 7 are the same.
Palette eight_bit_palette() {
  Palette palette(256);
  // Blue rises while green falls, so each colour matches exactly at its own index until the
  // duplicate is made below.
  for (std::size_t i = 0; i < 256; ++i) {
    palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7, 0};
  }
  // The search runs upward and stops at the first exact match, so source index 7 converts to 3.
  palette[7] = palette[3];
  return palette;
}

// Entry 0 red, 1 green (r 0, g 128, b 128 in the 16-bit test), 2 white, rest black.
Palette four_bit_palette() {
  Palette palette(16);
  // The nonzero reserved values 1, 2 and 3 would show in a 32-bit result if a conversion copied
  // them.
  palette[0] = {0, 0, 255, 1};
  // 132 is the five-bit value 16 widened to eight bits: (16 << 3) | (16 >> 2) = 128 + 4. The
  // 16-bit pixel 0x0210 has green 16 and blue 16, so it matches this entry exactly.
  palette[1] = {132, 132, 0, 2};
  palette[2] = {255, 255, 255, 3};
  return palette;
}

// One conversion with the exact buffer it must produce.
struct ConvertCase {
  const char* what;
  std::int32_t width;
  std::int32_t height;
  std::int32_t source_bit_count;
  Palette source_palette;
  // Unpacked: one byte per pixel up to 8 bits, even for a 1-bit image. 16-bit pixels are two
  // bytes, low byte first; 24 and 32 bits start with blue.
  Bytes source;
  std::int32_t target_bit_count;
  // May be empty for direct colour, and for a 1-bit target, which then falls back to black and
  // white.
  Palette target_palette;
  Bytes target;
};

// Must stay in the namespace of ConvertCase, where GoogleTest's argument-dependent lookup finds
// it.
void PrintTo(const ConvertCase& c, std::ostream* os) {
  *os << c.what;
}

class ConvertBitCount : public testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertBitCount, ConvertsEveryPixel) {
  const ConvertCase& c = GetParam();
  Bytes target;
  testing::internal::CaptureStdout();
  const int result = convert_bit_count(c.width, c.height, c.source_bit_count, c.source_palette,
                                       c.source, c.target_bit_count, c.target_palette, &target);
  // The capture ends before ASSERT_EQ, which returns from the test on failure and would leave
  // stdout redirected.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(result, 0);
  EXPECT_EQ(target, c.target);
}

// In the first 16-bit row, 0x7FFF has every colour bit set and gives white, 0x8000 has only the
// unused bit 15 and gives black. Narrowing blue 0x08, green 0x10, red 0x20 drops three bits from
// each, leaving 1, 2 and 4: (4 << 10) | (2 << 5) | 1 = 0x1041, stored as 41 10. The empty image
// still supplies one source byte, because a null source pointer is refused even when there are no
// pixels to read.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertBitCount,
    testing::Values(
        ConvertCase{"4 bits to a black and white mask",
                    16,
                    1,
                    4,
                    half_black_half_white(),
                    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                    1,
                    kBlackWhite,
                    {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}},
        ConvertCase{
            "1 bit to 1 bit with default palettes", 2, 2, 1, {}, {0, 1, 1, 0}, 1, {}, {0, 1, 1, 0}},
        ConvertCase{"1 bit reads white through a given palette",
                    3,
                    1,
                    1,
                    {{255, 255, 255, 0}, {0, 0, 0, 0}},
                    {0, 1, 0},
                    1,
                    {},
                    {1, 0, 1}},
        ConvertCase{"8 bits to the same palette joins equal entries",
                    4,
                    1,
                    8,
                    eight_bit_palette(),
                    {3, 7, 200, 255},
                    8,
                    eight_bit_palette(),
                    {3, 3, 200, 255}},
        ConvertCase{"16 bits widen to 24",
                    3,
                    1,
                    16,
                    {},
                    {0xFF, 0x7F, 0x00, 0x80, 0x10, 0x02},
                    24,
                    {},
                    {255, 255, 255, 0, 0, 0, 132, 132, 0}},
        ConvertCase{"16 bits widen to 32", 1, 1, 16, {}, {0x10, 0x02}, 32, {}, {132, 132, 0, 0}},
        ConvertCase{"24 bits narrow to 16",
                    2,
                    1,
                    24,
                    {},
                    {255, 0, 0, 0, 0, 255},
                    16,
                    {},
                    {0x1F, 0x00, 0x00, 0x7C}},
        ConvertCase{"32 bits narrow to 16, fourth byte skipped",
                    1,
                    1,
                    32,
                    {},
                    {0x08, 0x10, 0x20, 0xFF},
                    16,
                    {},
                    {0x41, 0x10}},
        ConvertCase{"32 bits to 24 drop every fourth byte",
                    2,
                    1,
                    32,
                    {},
                    {1, 2, 3, 4, 5, 6, 7, 8},
                    24,
                    {},
                    {1, 2, 3, 5, 6, 7}},
        ConvertCase{"24 bits to 32 append a zero byte",
                    2,
                    1,
                    24,
                    {},
                    {1, 2, 3, 5, 6, 7},
                    32,
                    {},
                    {1, 2, 3, 0, 5, 6, 7, 0}},
        ConvertCase{"16 bits to 16 copy bit 15", 1, 1, 16, {}, {0x34, 0x92}, 16, {}, {0x34, 0x92}},
        ConvertCase{
            "32 bits to 32 copy the fourth byte", 1, 1, 32, {}, {1, 2, 3, 4}, 32, {}, {1, 2, 3, 4}},
        ConvertCase{"indexed to 16 bits",
                    2,
                    1,
                    4,
                    four_bit_palette(),
                    {0, 2},
                    16,
                    {},
                    {0x00, 0x7C, 0xFF, 0x7F}},
        ConvertCase{"indexed to 24 bits",
                    2,
                    1,
                    4,
                    four_bit_palette(),
                    {1, 0},
                    24,
                    {},
                    {132, 132, 0, 0, 0, 255}},
        ConvertCase{"indexed to 32 bits, reserved not copied",
                    1,
                    1,
                    4,
                    four_bit_palette(),
                    {2},
                    32,
                    {},
                    {255, 255, 255, 0}},
        ConvertCase{"16 bits to indexed after widening",
                    3,
                    1,
                    16,
                    {},
                    {0x10, 0x02, 0x00, 0x7C, 0x01, 0x00},
                    4,
                    four_bit_palette(),
                    {1, 0, 3}},
        ConvertCase{"24 bits to the default mask palette",
                    2,
                    1,
                    24,
                    {},
                    {128, 128, 128, 127, 127, 127},
                    1,
                    {},
                    {1, 0}},
        ConvertCase{"32 bits to indexed ignore the fourth byte",
                    2,
                    1,
                    32,
                    {},
                    {255, 255, 255, 0, 0, 0, 0, 255},
                    1,
                    kBlackWhite,
                    {1, 0}},
        ConvertCase{"indexes beyond the colours read as 0",
                    3,
                    1,
                    4,
                    four_bit_palette(),
                    {0x12, 0xFF, 2},
                    24,
                    {},
                    {0, 0, 255, 0, 0, 255, 255, 255, 255}},
        ConvertCase{
            "1-bit index 7 reads as 0", 2, 1, 1, kBlackWhite, {7, 1}, 1, kBlackWhite, {0, 1}},
        ConvertCase{"an empty image", 0, 5, 8, eight_bit_palette(), {1}, 24, {}, {}}));

TEST(ConvertBitCount, RefusesMissingBuffersBeforeAllocating) {
  Bytes target;
  const Bytes source{1, 2, 3, 4};
  // An empty source is refused before the missing 8-bit palette is looked at, so the target keeps
  // its size.
  EXPECT_EQ(convert_bit_count(2, 2, 8, {}, {}, 24, {}, &target), -1);
  // The null target has to be caught before its size is asked for.
  EXPECT_EQ(convert_bit_count(2, 2, 24, {}, source, 24, {}, nullptr), -1);
  EXPECT_TRUE(target.empty());
}

// Refusals that come after the target is allocated and cleared, and ones that come before.
struct RefusalCase {
  const char* what;
  std::int32_t width;
  std::int32_t height;
  std::int32_t source_bit_count;
  Palette source_palette;
  std::int32_t target_bit_count;
  Palette target_palette;
  std::size_t target_left;  // size of the slot that was empty
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.what;
}

class ConvertRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(ConvertRefusal, ReturnsMinusOneSilently) {
  const RefusalCase& c = GetParam();
  // Enough for the 2 x 2 rows at any supported bit count, which need at most 16 bytes; the 5 x 5
  // row needs 75 at 24 bits and is therefore short.
  const Bytes source(64, 1);
  Bytes target;
  testing::internal::CaptureStdout();
  EXPECT_EQ(convert_bit_count(c.width, c.height, c.source_bit_count, c.source_palette, source,
                              c.target_bit_count, c.target_palette, &target),
            -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Compares length and zeros at once; a source byte copied before the refusal would show as 1.
  EXPECT_EQ(target, Bytes(c.target_left, 0));
}

// The size left is pixels times target bits rounded up to bytes: four pixels leave 12 at 24 bits,
// and 4 x ((2 + 7) / 8) = 4 at the unsupported count 2. Rows with 0 stop earlier. Among them,
// 0x10000 x 0x10000 is one byte more than kMaxStoredLength, and its size is refused before the
// missing palettes are noticed.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertRefusal,
    testing::Values(RefusalCase{"4 bits without source palette", 2, 2, 4, {}, 1, kBlackWhite, 4},
                    RefusalCase{"8-bit target without palette", 2, 2, 24, {}, 8, {}, 4},
                    RefusalCase{
                        "source palette shorter than its colours", 2, 2, 4, Palette(8), 24, {}, 12},
                    RefusalCase{"1-bit palette of one entry", 2, 2, 1, Palette(1), 24, {}, 12},
                    RefusalCase{"source bit count 2", 2, 2, 2, kBlackWhite, 24, {}, 12},
                    RefusalCase{"target bit count 2", 2, 2, 24, {}, 2, kBlackWhite, 4},
                    RefusalCase{"negative width", -2, 2, 8, {}, 8, {}, 0},
                    RefusalCase{"negative height", 2, -2, 8, {}, 8, {}, 0},
                    RefusalCase{"target beyond 32 bits", 0x10000, 0x10000, 8, {}, 8, {}, 0},
                    RefusalCase{"source shorter than the image", 5, 5, 24, {}, 24, {}, 0}));

TEST(ConvertBitCount, ReusesAFilledTargetAndClearsOnlyTheImage) {
  const Bytes source{0, 1, 1, 0};
  // Two bytes longer than the four-pixel image, with a filler that neither clearing nor this
  // conversion writes, so an untouched tail is recognisable.
  Bytes target(6, 0xEE);
  // Comparing this pointer afterwards shows that a large enough target keeps its storage.
  const std::uint8_t* buffer = target.data();
  ASSERT_EQ(convert_bit_count(4, 1, 1, {}, source, 1, {}, &target), 0);
  EXPECT_EQ(target.data(), buffer);
  EXPECT_EQ(target, (Bytes{0, 1, 1, 0, 0xEE, 0xEE}));

  // A filled target is cleared even when the conversion is then refused.
  EXPECT_EQ(convert_bit_count(4, 1, 4, {}, source, 1, {}, &target), -1);
  // The missing 4-bit palette is found only after the four image bytes are zeroed, so the earlier
  // result is lost while the tail survives.
  EXPECT_EQ(target, (Bytes{0, 0, 0, 0, 0xEE, 0xEE}));
}

TEST(ConvertBitCount, GrowsAFilledTargetThatIsTooSmall) {
  const Bytes source{1, 2, 3, 4, 5, 6};
  // Two pixels at 32 bits need 8 bytes, so this buffer is resized, and its old contents must not
  // show in the result.
  Bytes target(2, 0xEE);
  ASSERT_EQ(convert_bit_count(2, 1, 24, {}, source, 32, {}, &target), 0);
  EXPECT_EQ(target, (Bytes{1, 2, 3, 0, 4, 5, 6, 0}));
}

// A colour, the palette to search and the index expected; count limits the search separately from
// the palette's size.
struct NearestCase {
  const char* what;
  int red, green, blue;
  Palette palette;  // blue, green, red, reserved
  int count;
  int index;
};

void PrintTo(const NearestCase& c, std::ostream* os) {
  *os << c.what;
}

class NearestPaletteIndex : public testing::TestWithParam<NearestCase> {};

TEST_P(NearestPaletteIndex, FindsTheNearestEntryAndTheLowestOnATie) {
  const NearestCase& c = GetParam();
  EXPECT_EQ(nearest_palette_index(c.red, c.green, c.blue, c.palette, c.count), c.index);
}

// In the tie row, red 1 is at distance 1 from both red 0 and red 2, so index 0 stays. The farthest
// corner is 3 x 255 x 255 = 195075 away, just under the starting best distance 0x30000 = 196608.
// With count 1, the exact white at entry 1 is never reached.
INSTANTIATE_TEST_SUITE_P(
    Table, NearestPaletteIndex,
    testing::Values(
        NearestCase{"grey 128 is nearer white", 128, 128, 128, kBlackWhite, 2, 1},
        NearestCase{"grey 127 is nearer black", 127, 127, 127, kBlackWhite, 2, 0},
        NearestCase{
            "equally far goes to the lower index", 1, 0, 0, {{0, 0, 0, 0}, {0, 0, 2, 0}}, 2, 0},
        NearestCase{"a colour present twice gives the lower index",
                    0,
                    0,
                    255,
                    {{0, 0, 255, 0}, {255, 0, 0, 0}, {255, 0, 0, 0}},
                    3,
                    1},
        NearestCase{
            "channels are not swapped", 10, 20, 30, {{10, 20, 30, 0}, {30, 20, 10, 0}}, 2, 1},
        NearestCase{"reserved takes no part", 0, 0, 0, {{0, 0, 0, 99}}, 1, 0},
        NearestCase{"farthest corner still finds entry 0", 255, 255, 255, {{0, 0, 0, 0}}, 1, 0},
        NearestCase{"a later, nearer entry wins",
                    100,
                    100,
                    100,
                    {{0, 0, 0, 0}, {90, 90, 90, 0}, {99, 99, 99, 0}, {250, 250, 250, 0}},
                    4,
                    2},
        NearestCase{"only count entries are searched", 255, 255, 255, kBlackWhite, 1, 0},
        NearestCase{"count 0 gives 0", 255, 255, 255, kBlackWhite, 0, 0}));

}  // namespace
