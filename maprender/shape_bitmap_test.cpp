#include "maprender/shape_bitmap.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "bitmap/palette_entry.h"
#include "testsupport/bmp_fixture.h"
#include "testsupport/run_program.h"

namespace {

namespace fs = std::filesystem;

// How the test spoils a well-formed file before the loader sees it.
enum class Damage {
  kNone,
  kMissing,         // no file at all
  kRowsCut,         // the last stored row ends early
  kPaletteCut,      // the file ends inside the palette
  kCompressed,      // compression field 1
  kNoMagic,         // "XM" instead of "BM"
  kZeroLengths,     // image_size and file_size 0: two warnings
  kLargerFileSize,  // file_size 16 bytes too large: one warning
};

// A palette whose entries differ in every channel, reserved included.
std::vector<PaletteEntry> file_palette(int bit_count) {
  std::vector<PaletteEntry> palette;
  if (bit_count > 8) return palette;
  for (int i = 0; i < (1 << bit_count); ++i) {
    palette.push_back(PaletteEntry{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3),
                                   static_cast<std::uint8_t>(255 - i),
                                   static_cast<std::uint8_t>(i * 7)});
  }
  return palette;
}

// Pixels in memory encoding: indices that use the whole range for indexed images, bytes that
// differ from their neighbours above.
std::vector<std::uint8_t> file_pixels(int width, int height, int bit_count) {
  const int bytes_per_pixel = (bit_count + 7) / 8;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * bytes_per_pixel));
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::size_t pixel = i / static_cast<std::size_t>(bytes_per_pixel);
    const std::size_t x = pixel % static_cast<std::size_t>(width);
    const std::size_t y = pixel / static_cast<std::size_t>(width);
    const std::size_t value = x * 7 + y * 13 + i;
    pixels[i] = static_cast<std::uint8_t>(bit_count <= 8 ? value % (1u << bit_count) : value);
  }
  return pixels;
}

void put_le32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::vector<std::uint8_t> damaged_file(int width, int height, int bit_count, Damage damage) {
  std::vector<std::uint8_t> bytes = encode_bmp_fixture(
      width, height, bit_count, file_palette(bit_count), file_pixels(width, height, bit_count));
  switch (damage) {
    case Damage::kRowsCut:
      bytes.resize(bytes.size() - 1);
      break;
    case Damage::kPaletteCut:
      bytes.resize(54 + 100);
      break;
    case Damage::kCompressed:
      put_le32(bytes, 30, 1);
      break;
    case Damage::kNoMagic:
      bytes[0] = 'X';
      break;
    case Damage::kZeroLengths:
      put_le32(bytes, 2, 0);
      put_le32(bytes, 34, 0);
      break;
    case Damage::kLargerFileSize:
      put_le32(bytes, 2, static_cast<std::uint32_t>(bytes.size() + 16));
      break;
    case Damage::kNone:
    case Damage::kMissing:
      break;
  }
  return bytes;
}

// The record expected after the call; pixel_bytes and palette_entries give the buffers' sizes.
struct Record {
  std::int32_t tile_width = 0;
  std::int32_t tile_height = 0;
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
  std::int32_t bit_count = 0;
  std::int32_t bytes_per_pixel = 0;
  std::size_t pixel_bytes = 0;
  std::size_t palette_entries = 0;
};

struct ShapeCase {
  const char* name;
  int width;
  int height;
  int bit_count;
  Damage damage;
  std::uint32_t columns;
  std::uint32_t rows;
  int result;
  std::string output;  // every "%s" stands for the file's path
  Record record;
  bool pixels_complete;  // the buffers hold the whole image and palette of the file
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
  *os << c.name;
}

std::string with_path(std::string text, const std::string& path) {
  for (std::size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at)) {
    text.replace(at, 2, path);
    at += path.size();
  }
  return text;
}

class LoadShapeBitmapTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(LoadShapeBitmapTest, FillsTheSetOrFails) {
  const ShapeCase& c = GetParam();
  const TempDir dir;
  const fs::path path = dir.path() / "shapes.bmp";
  if (c.damage != Damage::kMissing) {
    write_file(path, damaged_file(c.width, c.height, c.bit_count, c.damage));
  }

  ShapeSet shapes;
  testing::internal::CaptureStdout();
  const int result = load_shape_bitmap(path.c_str(), shapes, c.columns, c.rows);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), with_path(c.output, path.string()));
  EXPECT_EQ(result, c.result);

  EXPECT_EQ(shapes.tile_width, c.record.tile_width);
  EXPECT_EQ(shapes.tile_height, c.record.tile_height);
  EXPECT_EQ(shapes.columns, c.record.columns);
  EXPECT_EQ(shapes.rows, c.record.rows);
  EXPECT_EQ(shapes.bit_count, c.record.bit_count);
  EXPECT_EQ(shapes.bytes_per_pixel, c.record.bytes_per_pixel);
  EXPECT_EQ(shapes.pixels.size(), c.record.pixel_bytes);
  EXPECT_EQ(shapes.palette.size(), c.record.palette_entries);
  if (c.pixels_complete) {
    EXPECT_EQ(shapes.pixels, file_pixels(c.width, c.height, c.bit_count));
    EXPECT_EQ(shapes.palette, file_palette(c.bit_count));
  }
}

const ShapeCase kShapeCases[] = {
    // Accepted: the tile size from the image size, the file's bit count and palette.
    {"Width512Height128At8Bits",
     512,
     128,
     8,
     Damage::kNone,
     16,
     4,
     0,
     "",
     {32, 32, 16, 4, 8, 1, 512 * 128, 256},
     true},
    {"Width256Height66LeavesTwoSpareRows",
     256,
     66,
     8,
     Damage::kNone,
     16,
     4,
     0,
     "",
     {16, 16, 16, 4, 8, 1, 256 * 66, 256},
     true},
    {"Width64Height19LeavesThreeSpareRows",
     64,
     19,
     4,
     Damage::kNone,
     16,
     4,
     0,
     "",
     {4, 4, 16, 4, 4, 1, 64 * 19, 16},
     true},
    {"OneBit", 48, 12, 1, Damage::kNone, 16, 4, 0, "", {3, 3, 16, 4, 1, 1, 48 * 12, 2}, true},
    {"FourBits", 32, 8, 4, Damage::kNone, 16, 4, 0, "", {2, 2, 16, 4, 4, 1, 32 * 8, 16}, true},
    {"SixteenBits",
     32,
     8,
     16,
     Damage::kNone,
     16,
     4,
     0,
     "",
     {2, 2, 16, 4, 16, 2, 32 * 8 * 2, 0},
     true},
    {"TwentyFourBitsHaveNoPalette",
     48,
     12,
     24,
     Damage::kNone,
     16,
     4,
     0,
     "",
     {3, 3, 16, 4, 24, 3, 48 * 12 * 3, 0},
     true},
    {"ThirtyTwoBits",
     16,
     4,
     32,
     Damage::kNone,
     16,
     4,
     0,
     "",
     {1, 1, 16, 4, 32, 4, 16 * 4 * 4, 0},
     true},
    {"OtherTileCounts",
     30,
     20,
     8,
     Damage::kNone,
     3,
     5,
     0,
     "",
     {10, 4, 3, 5, 8, 1, 30 * 20, 256},
     true},

    // The reader's warnings do not stop the loading.
    {"ZeroLengthsWarnTwice",
     32,
     8,
     24,
     Damage::kZeroLengths,
     16,
     4,
     0,
     "warning: check_bitmap_header() - data length is 0 ... corrected: 0x300\n"
     "warning: check_bitmap_header() - file length is 0\n",
     {2, 2, 16, 4, 24, 3, 32 * 8 * 3, 0},
     true},
    {"LargerFileSizeWarns",
     32,
     8,
     8,
     Damage::kLargerFileSize,
     16,
     4,
     0,
     "warning: check_bitmap_header() - file length 0x546 > 0x536\n",
     {2, 2, 16, 4, 8, 1, 32 * 8, 256},
     true},

    // Sizes: the record is filled before the checks and keeps everything.
    {"Width520IsIllegal",
     520,
     128,
     8,
     Damage::kNone,
     16,
     4,
     -1,
     "error: illegal shape bitmap size\n",
     {32, 32, 16, 4, 8, 1, 520 * 128, 256},
     true},
    {"Width17IsIllegal",
     17,
     4,
     24,
     Damage::kNone,
     16,
     4,
     -1,
     "error: illegal shape bitmap size\n",
     {1, 1, 16, 4, 24, 3, 17 * 4 * 3, 0},
     true},
    {"Width15IsTooSmall",
     15,
     4,
     8,
     Damage::kNone,
     16,
     4,
     -1,
     "error: shape bitmap is too small\n",
     {0, 1, 16, 4, 8, 1, 15 * 4, 256},
     true},
    {"Height3IsTooSmall",
     16,
     3,
     1,
     Damage::kNone,
     16,
     4,
     -1,
     "error: shape bitmap is too small\n",
     {1, 0, 16, 4, 1, 1, 16 * 3, 2},
     true},
    {"NoColumnsIsTooSmall",
     16,
     4,
     8,
     Damage::kNone,
     0,
     4,
     -1,
     "error: shape bitmap is too small\n",
     {0, 1, 0, 4, 8, 1, 16 * 4, 256},
     true},
    {"NoRowsIsTooSmall",
     16,
     4,
     16,
     Damage::kNone,
     16,
     0,
     -1,
     "error: shape bitmap is too small\n",
     {1, 0, 16, 0, 16, 2, 16 * 4 * 2, 0},
     true},

    // Failures of the file and the reader: the reader's line first, then the loader's; the
    // set keeps only what the reader allocated into it.
    {"MissingFile", 16, 4, 8, Damage::kMissing, 16, 4, -1, "error: open '%s'\n", {}, false},
    {"NotABitmap",
     16,
     4,
     8,
     Damage::kNoMagic,
     16,
     4,
     -1,
     "error: read_bitmap() - can't read bitmap header\nerror: read '%s'\n",
     {},
     false},
    {"Compressed",
     16,
     4,
     8,
     Damage::kCompressed,
     16,
     4,
     -1,
     "error: check_bitmap_header() - not support compression\n"
     "error: read_bitmap() - can't read bitmap header\nerror: read '%s'\n",
     {},
     false},
    {"PaletteCut",
     16,
     4,
     8,
     Damage::kPaletteCut,
     16,
     4,
     -1,
     "error: read_bitmap() - can't read palette\nerror: read '%s'\n",
     {0, 0, 0, 0, 0, 0, 16 * 4, 256},
     false},
    {"RowsCut",
     32,
     8,
     24,
     Damage::kRowsCut,
     16,
     4,
     -1,
     "error: read_bitmap() - can't read bitmap data\nerror: read '%s'\n",
     {0, 0, 0, 0, 0, 0, 32 * 8 * 3, 0},
     false},
};

INSTANTIATE_TEST_SUITE_P(Files, LoadShapeBitmapTest, testing::ValuesIn(kShapeCases),
                         [](const testing::TestParamInfo<ShapeCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
