/*
 * Checks the plane decoder and the 16-colour palette on bytes in memory, with no disk image
 * involved. Files with a single non-zero byte pin down where each tile, plane, row and bit lands,
 * and a file of all ones shows which slots are covered. A round trip through a separate encoder
 * then tests planes in combination. The helpers decode into a fresh sheet and turn it into text,
 * so that a failure names the pixels concerned.
 */
#include "fdmosaic/egc_tiles.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "testsupport/egc_fixture.h"

namespace {

constexpr std::size_t kWidth = 512;

// file must hold at least kEgcFileBytes bytes, because the span takes that length unchecked. The
// sheet starts at zero since the decoder only adds bits.
std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& file) {
  std::vector<std::uint8_t> sheet(kEgcSheetBytes, 0);
  decode_egc_tiles(std::span<std::uint8_t, kEgcSheetBytes>(sheet.data(), kEgcSheetBytes),
                   std::span<const std::uint8_t, kEgcFileBytes>(file.data(), kEgcFileBytes));
  return sheet;
}

std::uint8_t pixel(const std::vector<std::uint8_t>& sheet, std::size_t x, std::size_t y) {
  return sheet[y * kWidth + x];
}

// Positions and values of the non-zero pixels of a sheet.
std::string nonzero_pixels(const std::vector<std::uint8_t>& sheet) {
  std::string text;
  for (std::size_t i = 0; i < sheet.size(); ++i) {
    if (sheet[i] != 0) {
      text += "(" + std::to_string(i % kWidth) + "," + std::to_string(i / kWidth) +
              ")=" + std::to_string(sheet[i]) + " ";
    }
  }
  return text;
}

TEST(DecodeEgcTilesTest, ZeroFileGivesZeroSheet) {
  const std::vector<std::uint8_t> sheet = decode(std::vector<std::uint8_t>(kEgcFileBytes, 0));
  EXPECT_EQ(nonzero_pixels(sheet), "");
}

struct SingleByteCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  std::size_t offset;
  std::uint8_t value;
  // Ends in a space, which nonzero_pixels puts after each pixel.
  std::string expected;  // the only non-zero pixel
};

class DecodeSingleByteTest : public testing::TestWithParam<SingleByteCase> {};

TEST_P(DecodeSingleByteTest, SetsExactlyOnePixel) {
  const SingleByteCase& c = GetParam();
  std::vector<std::uint8_t> file(kEgcFileBytes, 0);
  file[c.offset] = c.value;
  // Comparing the text of the whole sheet also catches stray pixels elsewhere.
  EXPECT_EQ(nonzero_pixels(decode(file)), c.expected);
}

// Offsets are tile * 512 + plane * 128 + row * 4 + byte. Tile 52 is 3 * 16 + 4, so its slot starts
// at x 4 * 32 = 128 and y 3 * 32 = 96. In the tile 16 case, 256 selects plane 2, worth 2, and 0x40
// the second pixel from the left.
const SingleByteCase kSingleByteCases[] = {
    {"Plane0MarksIndex8", 0, 0x80, "(0,0)=8 "},
    {"Plane1IsBlue", 128, 0x80, "(0,0)=1 "},
    {"Plane2IsRed", 256, 0x80, "(0,0)=2 "},
    {"Plane3IsGreen", 384, 0x80, "(0,0)=4 "},
    {"LeastSignificantBitIsPixel7", 0, 0x01, "(7,0)=8 "},
    {"SecondByteOfARowIsPixel8", 1, 0x80, "(8,0)=8 "},
    {"FourthByteOfARowEndsIt", 3, 0x01, "(31,0)=8 "},
    {"FifthByteIsTheNextRow", 4, 0x80, "(0,1)=8 "},
    {"LastRowOfPlane1", 128 + 31 * 4 + 3, 0x01, "(31,31)=1 "},
    {"Tile1IsTheNextSlot", 512, 0x80, "(32,0)=8 "},
    {"Tile15EndsTheFirstSlotRow", 15 * 512 + 384, 0x01, "(487,0)=4 "},
    {"Tile16StartsTheSecondSlotRow", 16 * 512 + 256, 0x40, "(1,32)=2 "},
    {"Tile52IsSlotRow3Column4", 52 * 512, 0x80, "(128,96)=8 "},
    {"LastByteIsTile59Plane3LastPixel", kEgcFileBytes - 1, 0x01, "(383,127)=4 "},
};

INSTANTIATE_TEST_SUITE_P(Cases, DecodeSingleByteTest, testing::ValuesIn(kSingleByteCases),
                         [](const testing::TestParamInfo<SingleByteCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST(DecodeEgcTilesTest, AllOnesFillSlots0To59Only) {
  const std::vector<std::uint8_t> sheet = decode(std::vector<std::uint8_t>(kEgcFileBytes, 0xFF));
  for (std::size_t y = 0; y < 320; ++y) {
    for (std::size_t x = 0; x < kWidth; ++x) {
      // Slots count left to right, 16 to a row: x 352, y 96 gives 3 * 16 + 11 = 59, the last one
      // filled.
      const std::size_t slot = (y / 32) * 16 + x / 32;
      // With every plane set a pixel is 8 + 1 + 2 + 4 = 15. ASSERT stops at the first wrong pixel
      // instead of reporting thousands.
      ASSERT_EQ(pixel(sheet, x, y), slot < 60 ? 15 : 0) << "x " << x << " y " << y;
    }
  }
  // Slot 59 spans x 352 to 383, y 96 to 127; the rest of its slot row stays empty.
  EXPECT_EQ(pixel(sheet, 352, 96), 15);
  EXPECT_EQ(pixel(sheet, 383, 127), 15);
  EXPECT_EQ(pixel(sheet, 384, 96), 0);
  EXPECT_EQ(pixel(sheet, 511, 127), 0);
  // First pixel of slot 64, in the first slot row without tiles.
  EXPECT_EQ(pixel(sheet, 0, 128), 0);
}

TEST(DecodeEgcTilesTest, RoundTripsAnIndependentlyEncodedSheet) {
  const std::vector<std::uint8_t> expected = make_egc_pattern_sheet();
  const std::vector<std::uint8_t> sheet = decode(encode_egc_tiles(expected));
  // Guards the loop below, which indexes both sheets by the size of one.
  ASSERT_EQ(sheet.size(), expected.size());
  for (std::size_t i = 0; i < sheet.size(); ++i) {
    ASSERT_EQ(sheet[i], expected[i]) << "x " << i % kWidth << " y " << i / kWidth;
  }
}

TEST(EgcPaletteTest, IsTheDigitalEightColoursTwice) {
  // blue, green, red, reserved
  const PaletteEntry expected[16] = {
      {0x00, 0x00, 0x00, 0x00}, {0xFF, 0x00, 0x00, 0x00},  // black, blue
      {0x00, 0x00, 0xFF, 0x00}, {0xFF, 0x00, 0xFF, 0x00},  // red, magenta
      {0x00, 0xFF, 0x00, 0x00}, {0xFF, 0xFF, 0x00, 0x00},  // green, cyan
      {0x00, 0xFF, 0xFF, 0x00}, {0xFF, 0xFF, 0xFF, 0x00},  // yellow, white
      {0x00, 0x00, 0x00, 0xFF}, {0xFF, 0x00, 0x00, 0xFF},  // and again, reserved 0xFF
      {0x00, 0x00, 0xFF, 0xFF}, {0xFF, 0x00, 0xFF, 0xFF}, {0x00, 0xFF, 0x00, 0xFF},
      {0xFF, 0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF},
  };
  for (std::size_t i = 0; i < 16; ++i) {
    // EXPECT lets the loop go on, so one run lists every entry that differs.
    EXPECT_EQ(kEgcPalette[i], expected[i]) << "index " << i;
  }
}

}  // namespace
