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
ByteBuffer file_pixels(int width, int height, int bit_count) {
  const int bytes_per_pixel = (bit_count + 7) / 8;
  ByteBuffer pixels(static_cast<std::size_t>(width * height * bytes_per_pixel));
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

// The file the test writes, and how it spoils it.
struct File {
  int width;
  int height;
  int bit_count;
  Damage damage = Damage::kNone;
};

// The fields expected in the record after the call; all 0 when the file was never read.
struct Fields {
  std::int32_t tile_width = 0;
  std::int32_t tile_height = 0;
  std::int32_t bit_count = 0;
  std::int32_t bytes_per_pixel = 0;
};

// Sizes of the buffers expected in the record: pixel bytes and palette entries.
struct Buffers {
  std::size_t pixel_bytes = 0;
  std::size_t palette_entries = 0;
};

struct Tiles {
  std::uint32_t columns;
  std::uint32_t rows;
};

struct ShapeCase {
  const char* name;
  File file;
  int result;
  std::string output;  // every "%s" stands for the file's path
  Fields fields;
  Buffers buffers;
  Tiles tiles = {16, 4};  // what both tools pass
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
  const File& f = c.file;
  const TempDir dir;
  const fs::path path = dir.path() / "shapes.bmp";
  if (f.damage != Damage::kMissing) {
    write_file(path, damaged_file(f.width, f.height, f.bit_count, f.damage));
  }

  ShapeSet shapes;
  testing::internal::CaptureStdout();
  const int result =
      load_shape_bitmap(path.string().c_str(), shapes, c.tiles.columns, c.tiles.rows);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), with_path(c.output, path.string()));
  EXPECT_EQ(result, c.result);

  EXPECT_EQ(shapes.tile_width, c.fields.tile_width);
  EXPECT_EQ(shapes.tile_height, c.fields.tile_height);
  EXPECT_EQ(shapes.bit_count, c.fields.bit_count);
  EXPECT_EQ(shapes.bytes_per_pixel, c.fields.bytes_per_pixel);
  EXPECT_EQ(shapes.pixels.size(), c.buffers.pixel_bytes);
  EXPECT_EQ(shapes.palette.size(), c.buffers.palette_entries);
  const bool read = c.fields.bit_count != 0;
  EXPECT_EQ(shapes.columns, read ? c.tiles.columns : 0);
  EXPECT_EQ(shapes.rows, read ? c.tiles.rows : 0);
  if (read) {
    // The whole image and palette of the file, whatever the later checks said.
    EXPECT_EQ(shapes.pixels, file_pixels(f.width, f.height, f.bit_count));
    EXPECT_EQ(shapes.palette, file_palette(f.bit_count));
  }
}

const std::string kTooSmall = "error: shape bitmap is too small\n";
const std::string kIllegal = "error: illegal shape bitmap size\n";
const std::string kReadFails = "error: read '%s'\n";

const ShapeCase kShapeCases[] = {
    // Accepted: the tile size from the image size, the file's bit count and palette.
    {"Width512Height128At8Bits", {512, 128, 8}, 0, "", {32, 32, 8, 1}, {512 * 128, 256}},
    {"Width256Height66LeavesTwoRows", {256, 66, 8}, 0, "", {16, 16, 8, 1}, {256 * 66, 256}},
    {"Width64Height19LeavesThreeRows", {64, 19, 4}, 0, "", {4, 4, 4, 1}, {64 * 19, 16}},
    {"OneBit", {48, 12, 1}, 0, "", {3, 3, 1, 1}, {48 * 12, 2}},
    {"FourBits", {32, 8, 4}, 0, "", {2, 2, 4, 1}, {32 * 8, 16}},
    {"SixteenBits", {32, 8, 16}, 0, "", {2, 2, 16, 2}, {32 * 8 * 2, 0}},
    {"TwentyFourBitsHaveNoPalette", {48, 12, 24}, 0, "", {3, 3, 24, 3}, {48 * 12 * 3, 0}},
    {"ThirtyTwoBits", {16, 4, 32}, 0, "", {1, 1, 32, 4}, {16 * 4 * 4, 0}},
    {"OtherTileCounts", {30, 20, 8}, 0, "", {10, 4, 8, 1}, {30 * 20, 256}, {3, 5}},

    // The reader's warnings do not stop the loading.
    {"ZeroLengthsWarnTwice",
     {32, 8, 24, Damage::kZeroLengths},
     0,
     "warning: check_bitmap_header() - data length is 0 ... corrected: 0x300\n"
     "warning: check_bitmap_header() - file length is 0\n",
     {2, 2, 24, 3},
     {32 * 8 * 3, 0}},
    {"LargerFileSizeWarns",
     {32, 8, 8, Damage::kLargerFileSize},
     0,
     "warning: check_bitmap_header() - file length 0x546 > 0x536\n",
     {2, 2, 8, 1},
     {32 * 8, 256}},

    // Sizes: the record is filled before the checks and keeps everything.
    {"Width520IsIllegal", {520, 128, 8}, -1, kIllegal, {32, 32, 8, 1}, {520 * 128, 256}},
    {"Width17IsIllegal", {17, 4, 24}, -1, kIllegal, {1, 1, 24, 3}, {17 * 4 * 3, 0}},
    {"Width15IsTooSmall", {15, 4, 8}, -1, kTooSmall, {0, 1, 8, 1}, {15 * 4, 256}},
    {"Height3IsTooSmall", {16, 3, 1}, -1, kTooSmall, {1, 0, 1, 1}, {16 * 3, 2}},
    // No tiles across or down: too small, without dividing by zero.
    {"NoColumns", {16, 4, 8}, -1, kTooSmall, {0, 1, 8, 1}, {16 * 4, 256}, {0, 4}},
    {"NoRows", {16, 4, 16}, -1, kTooSmall, {1, 0, 16, 2}, {16 * 4 * 2, 0}, {16, 0}},

    // Failures of the file and the reader: the reader's line first, then the loader's; the
    // set keeps only what the reader allocated into it.
    {"MissingFile", {16, 4, 8, Damage::kMissing}, -1, "error: open '%s'\n", {}, {}},
    {"NotABitmap",
     {16, 4, 8, Damage::kNoMagic},
     -1,
     "error: read_bitmap() - can't read bitmap header\n" + kReadFails,
     {},
     {}},
    {"Compressed",
     {16, 4, 8, Damage::kCompressed},
     -1,
     "error: check_bitmap_header() - not support compression\n"
     "error: read_bitmap() - can't read bitmap header\n" +
         kReadFails,
     {},
     {}},
    {"PaletteCut",
     {16, 4, 8, Damage::kPaletteCut},
     -1,
     "error: read_bitmap() - can't read palette\n" + kReadFails,
     {},
     {16 * 4, 256}},
    {"RowsCut",
     {32, 8, 24, Damage::kRowsCut},
     -1,
     "error: read_bitmap() - can't read bitmap data\n" + kReadFails,
     {},
     {32 * 8 * 3, 0}},
};

INSTANTIATE_TEST_SUITE_P(Files, LoadShapeBitmapTest, testing::ValuesIn(kShapeCases),
                         [](const testing::TestParamInfo<ShapeCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
