/*
 * Checks how EGCTILES.BIN becomes a 512 x 320 sheet of colour indices and a mask. The decoder
 * tests feed byte patterns straight to decode_egc_tiles through decode(). The loader tests build a
 * whole disk image with FdiBuilder, and the Load struct writes it to a fresh directory, runs
 * load_egc_tiles and keeps both shape sets, the result and the printed text for the test to
 * compare. The last tests cover images that are missing, lack the file, or hold it with a wrong
 * size or a broken chain. Sheets are compared through short text descriptions, which keeps failure
 * output readable.
 */
#include "edition/egc_tiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/egc_fixture.h"
#include "testsupport/fdi_builder.h"
#include "testsupport/file_bytes.h"
#include "testsupport/run_program.h"

namespace {

// 16 slots of 32 pixels, the width of the decoded sheet.
constexpr std::size_t kWidth = 512;

// The spans take a pointer and a count, so the vector's own length goes unchecked: file must hold
// at least kEgcFileBytes bytes. The planes are ORed in, which is why the sheet has to start at
// zero.
std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& file) {
  std::vector<std::uint8_t> sheet(kEgcSheetBytes, 0);
  decode_egc_tiles(std::span<std::uint8_t, kEgcSheetBytes>(sheet.data(), kEgcSheetBytes),
                   std::span<const std::uint8_t, kEgcFileBytes>(file.data(), kEgcFileBytes));
  return sheet;
}

std::uint8_t pixel(std::span<const std::uint8_t> sheet, std::size_t x, std::size_t y) {
  return sheet[y * kWidth + x];
}

// Positions and values of the non-zero pixels of a sheet.
std::string nonzero_pixels(std::span<const std::uint8_t> sheet) {
  // Pixels come in sheet order, row by row, each followed by a space. An expected text for one
  // pixel therefore ends in a space, and an all-zero sheet gives the empty string. The int{} makes
  // an index print as a number and not as a character.
  std::ostringstream text;
  for (std::size_t i = 0; i < sheet.size(); ++i) {
    if (sheet[i] != 0) {
      text << "(" << i % kWidth << "," << i / kWidth << ")=" << int{sheet[i]} << " ";
    }
  }
  return text.str();
}

// Where two sheets first differ, or "equal".
std::string first_difference(std::span<const std::uint8_t> actual,
                             std::span<const std::uint8_t> expected) {
  // Only the first mismatch is described, so a failure prints one line and not two sheets of
  // 163840 bytes. Comparing the sizes first keeps the loop within both spans.
  std::ostringstream text;
  if (actual.size() != expected.size()) {
    text << "size " << actual.size() << " != " << expected.size();
    return text.str();
  }
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] != expected[i]) {
      text << "x " << i % kWidth << " y " << i / kWidth << ": " << int{actual[i]}
           << " != " << int{expected[i]};
      return text.str();
    }
  }
  return "equal";
}

TEST(DecodeEgcTilesTest, ZeroFileGivesZeroSheet) {
  const std::vector<std::uint8_t> sheet = decode(std::vector<std::uint8_t>(kEgcFileBytes, 0));
  EXPECT_EQ(nonzero_pixels(sheet), "");
}

struct SingleByteCase {
  const char* name;
  std::size_t offset;
  std::uint8_t value;
  std::string expected;  // the only non-zero pixel
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SingleByteCase& c, std::ostream* os) {
  *os << c.name;
}

class DecodeSingleByteTest : public testing::TestWithParam<SingleByteCase> {};

TEST_P(DecodeSingleByteTest, SetsExactlyOnePixel) {
  const SingleByteCase& c = GetParam();
  std::vector<std::uint8_t> file(kEgcFileBytes, 0);
  file[c.offset] = c.value;
  // The text lists every non-zero pixel, so one comparison checks the position, the value and that
  // nothing else was set.
  EXPECT_EQ(nonzero_pixels(decode(file)), c.expected);
}

// An offset is tile * 512 + plane * 128 + row * 4 + byte. For example, 16 * 512 + 256 is tile 16,
// plane 2, row 0, byte 0: the tile opens the second slot row, so y is 32, bit 0x40 is x 1, and
// plane 2 adds 2. For tile 15, 15 * 512 + 384 with bit 0x01 gives x 15 * 32 + 7 = 487 and value 4
// from plane 3.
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
                           // The case name becomes part of the test's name, so it has to be unique
                           // within the table and made of letters, digits and underscores only.
                           return std::string(param_info.param.name);
                         });

TEST(DecodeEgcTilesTest, AllOnesFillSlots0To59Only) {
  const std::vector<std::uint8_t> sheet = decode(std::vector<std::uint8_t>(kEgcFileBytes, 0xFF));
  for (std::size_t y = 0; y < 320; ++y) {
    for (std::size_t x = 0; x < kWidth; ++x) {
      // Slots count along the row first: x 352, y 96 is slot 3 * 16 + 11 = 59, the last with a
      // tile. There all four planes add up to 8 + 1 + 2 + 4 = 15.
      const std::size_t slot = (y / 32) * 16 + x / 32;
      ASSERT_EQ(pixel(sheet, x, y), slot < 60 ? 15 : 0) << "x " << x << " y " << y;
    }
  }
  // Slot 59 spans x 352 to 383, y 96 to 127; the rest of its slot row stays empty.
  EXPECT_EQ(pixel(sheet, 352, 96), 15);
  EXPECT_EQ(pixel(sheet, 383, 127), 15);
  EXPECT_EQ(pixel(sheet, 384, 96), 0);
  EXPECT_EQ(pixel(sheet, 511, 127), 0);
  EXPECT_EQ(pixel(sheet, 0, 128), 0);
}

TEST(DecodeEgcTilesTest, RoundTripsAnIndependentlyEncodedSheet) {
  const std::vector<std::uint8_t> expected = make_egc_pattern_sheet();
  // This is a one-argument overload, not the two-span encoder declared in edition/egc_tiles.h.
  // Equality over the whole sheet needs a pattern that keeps slots 60 and up at zero, because the
  // decoder never writes them.
  EXPECT_EQ(first_difference(decode(encode_egc_tiles(expected)), expected), "equal");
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
  // The index bits run blue, red, green while the initialisers above run blue, green, red. Index 2
  // is therefore {0x00, 0x00, 0xFF, 0x00} and index 4 is {0x00, 0xFF, 0x00, 0x00}.
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(kEgcPalette[i], expected[i]) << "index " << i;
  }
}

// A mask byte for every sheet pixel: 1 where the index is 8 or more.
std::vector<std::uint8_t> expected_mask(const std::vector<std::uint8_t>& sheet) {
  std::vector<std::uint8_t> mask(sheet.size());
  // The threshold is worked out directly from the index, without the palette matching the loader
  // uses, so the two can disagree if either is changed.
  for (std::size_t i = 0; i < sheet.size(); ++i) {
    mask[i] = sheet[i] >= 8 ? 1 : 0;
  }
  return mask;
}

// One load from a disk image written into a fresh directory.
struct Load {
  // Must stay ahead of image_path: members are initialised in declaration order, and image_path is
  // made from dir.path().
  TempDir dir;
  std::string image_path;
  ShapeSet shapes;
  ShapeSet mask;
  int result = 0;
  std::string output;

  // Writes image (or nothing when empty) and loads from it, with a mask set when asked.
  Load(const std::vector<std::uint8_t>& image, bool with_mask)
      : image_path((dir.path() / "disk.fdi").string()) {
    // An empty image writes no file at all, which is how a test asks for a missing image.
    if (!image.empty()) {
      write_file(image_path, image);
    }
    // Only the load itself is captured. The constructor checks nothing and just stores the
    // outcome, leaving each test to decide whether failure is expected.
    testing::internal::CaptureStdout();
    result = load_egc_tiles(image_path.c_str(), 4096, shapes, with_mask ? &mask : nullptr);
    output = testing::internal::GetCapturedStdout();
  }
};

std::vector<std::uint8_t> image_with_tiles(FdiGeometry geometry, const char* name,
                                           const std::vector<std::uint8_t>& tiles,
                                           bool fragmented = false) {
  FdiBuilder builder(geometry);
  // Another file goes in ahead of the tiles, so the loader has to find its own by name.
  builder.add_file("MAP.BIN", std::vector<std::uint8_t>(13104, 0x11));
  FdiEntryOptions options;
  options.fragmented = fragmented;
  builder.add_file(name, tiles, options);
  return builder.build();
}

struct GeometryCase {
  const char* name;
  FdiGeometry geometry;
  // The name as given to the builder. The loader asks for EGCTILES.BIN whatever stands here, so
  // the lower and mixed case rows require a lookup that ignores case.
  const char* file_name;
  bool fragmented;
};

// GoogleTest finds this by argument-dependent lookup, so it belongs in the same namespace as
// GeometryCase.
void PrintTo(const GeometryCase& c, std::ostream* os) {
  *os << c.name;
}

class LoadEgcTilesTest : public testing::TestWithParam<GeometryCase> {};

TEST_P(LoadEgcTilesTest, FillsTheSetsFromTheImage) {
  const GeometryCase& c = GetParam();
  // The same sheet serves as source and expectation: it is encoded into the image, and must come
  // back pixel for pixel whatever the geometry or fragmentation.
  const std::vector<std::uint8_t> sheet = make_egc_pattern_sheet();
  Load load(image_with_tiles(c.geometry, c.file_name, encode_egc_tiles(sheet), c.fragmented), true);

  EXPECT_EQ(load.result, 0);
  EXPECT_EQ(load.output, "");
  EXPECT_EQ(load.shapes.tile_width, 32);
  EXPECT_EQ(load.shapes.tile_height, 32);
  // Loading tiles sets no map size, so both stay 0.
  EXPECT_EQ(load.shapes.columns, 0U);
  EXPECT_EQ(load.shapes.rows, 0U);
  EXPECT_EQ(load.shapes.bit_count, 4);
  EXPECT_EQ(load.shapes.bytes_per_pixel, 1);
  EXPECT_EQ(first_difference(load.shapes.pixels, sheet), "equal");
  EXPECT_EQ(load.shapes.palette, std::vector<PaletteEntry>(kEgcPalette.begin(), kEgcPalette.end()));

  EXPECT_EQ(load.mask.tile_width, 32);
  EXPECT_EQ(load.mask.tile_height, 32);
  EXPECT_EQ(load.mask.bit_count, 1);
  EXPECT_EQ(load.mask.bytes_per_pixel, 1);
  // The mask has a bit count of 1 but still takes one byte per pixel, so it can be compared with a
  // vector as long as the sheet.
  EXPECT_EQ(first_difference(load.mask.pixels, expected_mask(sheet)), "equal");
  const std::vector<PaletteEntry> black_white{{0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}};
  EXPECT_EQ(load.mask.palette, black_white);
}

const GeometryCase kGeometryCases[] = {
    {"Sectors1232", FdiGeometry::k1232Sectors, "EGCTILES.BIN", false},
    {"Sectors1440Fragmented", FdiGeometry::k1440Sectors, "EGCTILES.BIN", true},
    {"Sectors1280LowerCaseName", FdiGeometry::k1280Sectors, "egctiles.bin", false},
    {"MixedCaseNameFragmented", FdiGeometry::k1232Sectors, "EgcTiles.Bin", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, LoadEgcTilesTest, testing::ValuesIn(kGeometryCases),
                         [](const testing::TestParamInfo<GeometryCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST(EgcMaskTest, AllOnesMarkSlots0To59) {
  Load load(image_with_tiles(FdiGeometry::k1232Sectors, "EGCTILES.BIN",
                             std::vector<std::uint8_t>(kEgcFileBytes, 0xFF)),
            true);
  ASSERT_EQ(load.result, 0);
  // Fatal on purpose: the loop below indexes pixels up to kEgcSheetBytes - 1 and would run past a
  // shorter buffer.
  ASSERT_EQ(load.mask.pixels.size(), kEgcSheetBytes);
  for (std::size_t y = 0; y < 320; ++y) {
    for (std::size_t x = 0; x < kWidth; ++x) {
      const std::size_t slot = (y / 32) * 16 + x / 32;
      ASSERT_EQ(load.mask.pixels[y * kWidth + x], slot < 60 ? 1 : 0) << "x " << x << " y " << y;
    }
  }
}

TEST(EgcMaskTest, ColourPlanesAloneLeaveTheMaskEmpty) {
  std::vector<std::uint8_t> tiles(kEgcFileBytes, 0xFF);
  for (std::size_t tile = 0; tile < 60; ++tile) {
    // Clears the first 128 bytes of each 512-byte tile, which are plane 0. What remains adds up to
    // 1 + 2 + 4 = 7 in every tile pixel, just below the mask's threshold of 8.
    std::fill_n(tiles.begin() + static_cast<std::ptrdiff_t>(tile * kEgcTileBytes), kEgcPlaneBytes,
                std::uint8_t{0});
  }
  Load load(image_with_tiles(FdiGeometry::k1440Sectors, "EGCTILES.BIN", tiles), true);
  ASSERT_EQ(load.result, 0);
  EXPECT_EQ(pixel(load.shapes.pixels, 0, 0), 7);  // white, but not marked
  EXPECT_EQ(nonzero_pixels(load.mask.pixels), "");
}

TEST(LoadEgcTilesEdgeTest, MissingImageLeavesZeroSheetAndFilledPalettes) {
  Load load({}, true);
  EXPECT_EQ(load.result, -1);
  // Two lines are expected, the cause from the image reader and then the failed read. With no
  // image to look into, the second names the image path alone, without the /EGCTILES.BIN that the
  // tests below expect.
  EXPECT_EQ(load.output, "open error '" + load.image_path + "'\nerror: read disk image '" +
                             load.image_path + "'\n");
  // Both sets are made before the image is opened, so a failed load leaves them allocated, with
  // zero pixels and complete palettes.
  EXPECT_EQ(load.shapes.pixels, ByteBuffer(kEgcSheetBytes, 0));
  EXPECT_EQ(load.shapes.palette.size(), 16U);
  EXPECT_EQ(load.mask.pixels, ByteBuffer(kEgcSheetBytes, 0));
  EXPECT_EQ(load.mask.palette.size(), 2U);
}

TEST(LoadEgcTilesEdgeTest, MissingFileIsNamedInBothLines) {
  FdiBuilder builder(FdiGeometry::k1280Sectors);
  builder.add_file("MAP.BIN", std::vector<std::uint8_t>(13104, 0));
  Load load(builder.build(), false);
  EXPECT_EQ(load.result, -1);
  EXPECT_EQ(load.output, "can't find 'EGCTILES.BIN'\nerror: read disk image '" + load.image_path +
                             "/EGCTILES.BIN'\n");
}

TEST(LoadEgcTilesEdgeTest, OneByteLongerIsASizeError) {
  // The file is added in lower case, yet the message must show EGCTILES.BIN, the name the loader
  // asked for.
  Load load(image_with_tiles(FdiGeometry::k1232Sectors, "egctiles.bin",
                             std::vector<std::uint8_t>(kEgcFileBytes + 1, 0xFF)),
            false);
  EXPECT_EQ(load.result, -1);
  EXPECT_EQ(load.output, "file size error 'EGCTILES.BIN' 30721 > 30720\nerror: read disk image '" +
                             load.image_path + "/EGCTILES.BIN'\n");
  // The oversized file is all 0xFF, so any decoding after the error would show up here as non-zero
  // pixels.
  EXPECT_EQ(nonzero_pixels(load.shapes.pixels), "");
}

TEST(LoadEgcTilesEdgeTest, BrokenChainIsNamedWithItsLink) {
  FdiBuilder builder(FdiGeometry::k1440Sectors);
  FdiEntryOptions options;
  // The link value set here must reappear in the message. Unlike a file whose size is merely too
  // small, which only draws a warning, a chain that breaks off makes the load fail.
  options.chain_break = FdiChainBreak{.position = 4, .link = 0xFFF};
  builder.add_file("EGCTILES.BIN", std::vector<std::uint8_t>(kEgcFileBytes, 0xFF), options);
  Load load(builder.build(), false);
  EXPECT_EQ(load.result, -1);
  EXPECT_EQ(load.output, "illegal cluster 0xFFF\nerror: read disk image '" + load.image_path +
                             "/EGCTILES.BIN'\n");
}

TEST(LoadEgcTilesEdgeTest, ShortFileWarnsAndDecodesTheRestAsZero) {
  // The missing last byte is plane 3 of tile 59's last quarter row: pixels 376 to 383 of
  // sheet row 127 lose their green bit.
  Load load(image_with_tiles(FdiGeometry::k1232Sectors, "EGCTILES.BIN",
                             std::vector<std::uint8_t>(kEgcFileBytes - 1, 0xFF)),
            false);
  // A short file counts as success: the loader's buffer is zeroed before the read, so the bytes
  // that never arrive decode as clear bits.
  EXPECT_EQ(load.result, 0);
  EXPECT_EQ(load.output, "file size mismatch 'EGCTILES.BIN' 30719 != 30720 ... ignored\n");
  std::vector<std::uint8_t> expected = decode(std::vector<std::uint8_t>(kEgcFileBytes, 0xFF));
  for (std::size_t x = 376; x < 384; ++x) {
    // 15 without plane 3's value of 4.
    expected[127 * kWidth + x] = 11;
  }
  EXPECT_EQ(first_difference(load.shapes.pixels, expected), "equal");
}

}  // namespace
