#include "maprender/shape_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "bitmap/palette_entry.h"
#include "testsupport/bmp_fixture.h"
#include "testsupport/file_bytes.h"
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
  if (f.damage == Damage::kMissing) return;

  // The file's bytes in memory, named as the file: the same lines, result and set.
  const std::vector<std::uint8_t> bytes = read_file(path);
  ShapeSet from_bytes;
  testing::internal::CaptureStdout();
  EXPECT_EQ(
      load_shape_bitmap(bytes, path.string().c_str(), from_bytes, c.tiles.columns, c.tiles.rows),
      c.result);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), with_path(c.output, path.string()));
  EXPECT_EQ(from_bytes.tile_width, shapes.tile_width);
  EXPECT_EQ(from_bytes.tile_height, shapes.tile_height);
  EXPECT_EQ(from_bytes.bit_count, shapes.bit_count);
  EXPECT_EQ(from_bytes.columns, shapes.columns);
  EXPECT_EQ(from_bytes.pixels, shapes.pixels);
  EXPECT_EQ(from_bytes.palette, shapes.palette);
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

// The mask loader: any BMP file reduced to black and white.

const std::vector<PaletteEntry> kMaskPalette = {{0, 0, 0, 0}, {255, 255, 255, 0}};

struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  std::uint8_t bit;  // expected in the mask
};

// Colours on both sides of the border: a pixel is nearer white exactly when red, green and
// blue add up to 383 or more.
const std::vector<Rgb> kColours = {
    {0, 0, 0, 0},     {255, 255, 255, 1}, {128, 128, 128, 1}, {127, 127, 127, 0},
    {255, 128, 0, 1}, {255, 127, 0, 0},   {0, 128, 255, 1},   {127, 0, 255, 0},
    {200, 200, 0, 1}, {10, 0, 255, 0},    {128, 127, 128, 1}, {127, 128, 127, 0},
};

// An image of the mask file: width x height pixels, top row first, with its palette.
struct Image {
  int width = 0;
  int height = 0;
  int bit_count = 0;
  std::vector<PaletteEntry> palette;
  std::vector<std::uint8_t> pixels;
};

// The colours in a row, repeated to fill width x height, as 24- or 32-bit pixels.
Image direct_image(int width, int height, int bit_count, std::vector<std::uint8_t>& bits) {
  Image image{width, height, bit_count, {}, {}};
  for (int i = 0; i < width * height; ++i) {
    const Rgb& c = kColours[static_cast<std::size_t>(i) % kColours.size()];
    image.pixels.insert(image.pixels.end(), {c.blue, c.green, c.red});
    if (bit_count == 32) image.pixels.push_back(0xA5);  // never read as colour
    bits.push_back(c.bit);
  }
  return image;
}

// The colours as palette entries 0 to n - 1 of an 8-bit image, the pixels cycling through them.
Image indexed_image(int width, int height, std::vector<std::uint8_t>& bits) {
  Image image{width, height, 8, std::vector<PaletteEntry>(256), {}};
  for (std::size_t i = 0; i < kColours.size(); ++i) {
    image.palette[i] = PaletteEntry{kColours[i].blue, kColours[i].green, kColours[i].red, 0x77};
  }
  for (int i = 0; i < width * height; ++i) {
    const std::size_t index = static_cast<std::size_t>(i * 5) % kColours.size();
    image.pixels.push_back(static_cast<std::uint8_t>(index));
    bits.push_back(kColours[index].bit);
  }
  return image;
}

// 16 bits: 5-bit channels widen to (c << 3) | (c >> 2), so grey 16 is 132 and grey 15 is 123.
Image sixteen_bit_image(std::vector<std::uint8_t>& bits) {
  struct Grey {
    unsigned red, green, blue;
    std::uint8_t bit;
  };
  const Grey greys[] = {{16, 16, 16, 1}, {15, 15, 15, 0}, {31, 16, 0, 1}, {31, 15, 0, 0}};
  Image image{4, 1, 16, {}, {}};
  for (const Grey& g : greys) {
    const unsigned value = 0x8000u | g.red << 10 | g.green << 5 | g.blue;  // bit 15 ignored
    image.pixels.push_back(static_cast<std::uint8_t>(value & 0xFF));
    image.pixels.push_back(static_cast<std::uint8_t>(value >> 8));
    bits.push_back(g.bit);
  }
  return image;
}

// A 1-bit image whose palette is the wrong way round: index 0 white, index 1 black.
Image inverted_one_bit_image(std::vector<std::uint8_t>& bits) {
  Image image{8, 2, 1, {{255, 255, 255, 0}, {0, 0, 0, 0}}, {}};
  for (int i = 0; i < 16; ++i) {
    const auto index = static_cast<std::uint8_t>(i % 3 == 0);
    image.pixels.push_back(index);
    bits.push_back(static_cast<std::uint8_t>(1 - index));
  }
  return image;
}

// What becomes of the encoded image before the loader sees it.
enum class FileState { kWhole, kMissing, kRowsCut };

struct MaskCase {
  const char* name;
  Image image;
  std::vector<std::uint8_t> bits;  // the mask expected on success
  std::int32_t tile_width;
  std::int32_t tile_height;
  std::uint32_t columns;
  std::uint32_t rows;
  int result;
  std::string output;  // "%s" stands for the path
  FileState file = FileState::kWhole;
};

void PrintTo(const MaskCase& c, std::ostream* os) {
  *os << c.name;
}

MaskCase accepted(const char* name, Image (*make)(std::vector<std::uint8_t>&), int tile_width,
                  int tile_height, std::uint32_t columns, std::uint32_t rows) {
  MaskCase c{name, {}, {}, tile_width, tile_height, columns, rows, 0, ""};
  c.image = make(c.bits);
  return c;
}

MaskCase with_size(const char* name, int width, int height, int bit_count, int tile_width,
                   int tile_height, std::uint32_t columns, std::uint32_t rows, int result,
                   std::string output) {
  MaskCase c{name, {}, {}, tile_width, tile_height, columns, rows, result, std::move(output)};
  c.image = bit_count == 8 ? indexed_image(width, height, c.bits)
                           : direct_image(width, height, bit_count, c.bits);
  return c;
}

std::vector<MaskCase> mask_cases() {
  const std::string illegal = "error: illegal mask bitmap size\n";
  std::vector<MaskCase> cases = {
      with_size("Width512Height128", 512, 128, 24, 32, 32, 16, 4, 0, ""),
      // 130 / 4 still gives the expected tile height, but the size must match exactly.
      with_size("Width512Height130", 512, 130, 24, 32, 32, 16, 4, -1, illegal),
      with_size("Width496Height128", 496, 128, 8, 32, 32, 16, 4, -1, illegal),
      with_size("Width528Height128", 528, 128, 8, 32, 32, 16, 4, -1, illegal),
      with_size("TileSizeOtherThanTheImages", 12, 2, 24, 4, 2, 4, 1, -1, illegal),
      with_size("NoColumns", 12, 2, 24, 2, 2, 0, 1, -1, illegal),
      with_size("NoRows", 12, 2, 32, 2, 2, 6, 0, -1, illegal),
      with_size("GreysAt24Bits", 12, 2, 24, 3, 1, 4, 2, 0, ""),
      with_size("GreysAt32Bits", 12, 2, 32, 3, 1, 4, 2, 0, ""),
      with_size("GreysThroughAPalette", 12, 3, 8, 6, 3, 2, 1, 0, ""),
      accepted("GreysAt16Bits", sixteen_bit_image, 1, 1, 4, 1),
      accepted("OneBitThroughItsPalette", inverted_one_bit_image, 4, 1, 2, 2),
  };
  MaskCase missing = with_size("MissingFile", 4, 1, 24, 1, 1, 4, 1, -1, "error: open '%s'\n");
  missing.file = FileState::kMissing;
  cases.push_back(missing);
  MaskCase unreadable = with_size("RowsCut", 4, 2, 24, 1, 1, 4, 2, -1,
                                  "error: read_bitmap() - can't read bitmap data\n"
                                  "error: read '%s'\n");
  unreadable.file = FileState::kRowsCut;
  cases.push_back(unreadable);
  return cases;
}

class LoadMaskBitmapTest : public testing::TestWithParam<MaskCase> {};

TEST_P(LoadMaskBitmapTest, ReducesToBlackAndWhiteOrFails) {
  const MaskCase& c = GetParam();
  const TempDir dir;
  const fs::path path = dir.path() / "mask.bmp";
  const Image& image = c.image;
  if (c.file != FileState::kMissing) {
    std::vector<std::uint8_t> bytes =
        encode_bmp_fixture(image.width, image.height, image.bit_count, image.palette, image.pixels);
    if (c.file == FileState::kRowsCut) bytes.resize(bytes.size() - 1);
    write_file(path, bytes);
  }

  ShapeSet mask;
  testing::internal::CaptureStdout();
  const int result =
      load_mask_bitmap(path.string().c_str(), mask, c.tile_width, c.tile_height, c.columns, c.rows);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), with_path(c.output, path.string()));
  EXPECT_EQ(result, c.result);

  if (c.file != FileState::kWhole) {
    // Nothing new: the image's buffers were the loader's own.
    EXPECT_EQ(mask.tile_width, 0);
    EXPECT_EQ(mask.tile_height, 0);
    EXPECT_EQ(mask.bit_count, 0);
    EXPECT_TRUE(mask.pixels.empty());
    EXPECT_TRUE(mask.palette.empty());
    return;
  }
  // The tile size comes from the image, divided by the tile counts.
  EXPECT_EQ(mask.tile_width, c.columns == 0 ? 0 : image.width / static_cast<int>(c.columns));
  EXPECT_EQ(mask.tile_height, c.rows == 0 ? 0 : image.height / static_cast<int>(c.rows));
  EXPECT_EQ(mask.columns, c.columns);
  EXPECT_EQ(mask.rows, c.rows);
  EXPECT_EQ(mask.bit_count, 1);
  EXPECT_EQ(mask.bytes_per_pixel, 1);
  EXPECT_EQ(mask.palette, kMaskPalette);
  if (c.result == 0) {
    EXPECT_TRUE(std::ranges::equal(mask.pixels, c.bits));
  } else {
    EXPECT_TRUE(mask.pixels.empty());
  }
}

// The same files as bytes in memory, named as the files: the same lines, results and masks.
TEST_P(LoadMaskBitmapTest, ReadsBytesAsTheFile) {
  const MaskCase& c = GetParam();
  if (c.file == FileState::kMissing) return;  // no bytes stand for a missing file
  const Image& image = c.image;
  std::vector<std::uint8_t> bytes =
      encode_bmp_fixture(image.width, image.height, image.bit_count, image.palette, image.pixels);
  if (c.file == FileState::kRowsCut) bytes.resize(bytes.size() - 1);
  const TempDir dir;
  const fs::path path = dir.path() / "mask.bmp";
  write_file(path, bytes);

  ShapeSet from_file;
  ShapeSet from_bytes;
  testing::internal::CaptureStdout();
  const int file_result = load_mask_bitmap(path.string().c_str(), from_file, c.tile_width,
                                           c.tile_height, c.columns, c.rows);
  const std::string file_output = testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  EXPECT_EQ(load_mask_bitmap(bytes, path.string().c_str(), from_bytes, c.tile_width, c.tile_height,
                             c.columns, c.rows),
            file_result);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), file_output);
  EXPECT_EQ(from_bytes.tile_width, from_file.tile_width);
  EXPECT_EQ(from_bytes.pixels, from_file.pixels);
  EXPECT_EQ(from_bytes.palette, from_file.palette);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadMaskBitmapTest, testing::ValuesIn(mask_cases()),
                         [](const testing::TestParamInfo<MaskCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
