#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "bitmap/palette_entry.h"
#include "maprender/shape_bitmap.h"
#include "testsupport/bmp_fixture.h"
#include "testsupport/run_program.h"

namespace {

namespace fs = std::filesystem;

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

std::string with_path(std::string text, const std::string& path) {
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, path);
  return text;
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

INSTANTIATE_TEST_SUITE_P(Files, LoadMaskBitmapTest, testing::ValuesIn(mask_cases()),
                         [](const testing::TestParamInfo<MaskCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
