/*
 * Checks the planar tile decoder and the loader built on it. The decoder tests pass hand-made
 * 6656-byte files to decode() and inspect the 256 x 64 sheet that comes back: one bit at a time,
 * then all clear, all set and random. The loader tests write a file under a temporary directory,
 * call load_ega_tiles with or without a data path, and compare the shape set and the captured
 * standard output. After a failed load the set must still hold a zero sheet and the palette.
 */
#include "edition/ega_tiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "testsupport/ega_fixture.h"
#include "testsupport/file_bytes.h"
#include "testsupport/run_program.h"
#include "testsupport/scoped_work_dir.h"

namespace {

namespace fs = std::filesystem;

using Sheet = std::vector<std::uint8_t>;

// The spans are built from a pointer and a count, so nothing here checks the vector's length: file
// must hold at least 6656 bytes. The sheet starts at zero because the decoder expects it so.
Sheet decode(const std::vector<std::uint8_t>& file) {
  Sheet sheet(kEgaSheetBytes, 0);
  decode_ega_tiles(
      std::span<std::uint8_t, kEgaSheetBytes>(sheet.data(), kEgaSheetBytes),
      std::span<const std::uint8_t, kEgaTileFileBytes>(file.data(), kEgaTileFileBytes));
  return sheet;
}

// Pixels lie row by row, 256 to a row: (31, 31) is byte 31 * 256 + 31 = 7967.
std::uint8_t at(const Sheet& sheet, int x, int y) {
  return sheet[static_cast<std::size_t>(y * 256 + x)];
}

struct BitCase {
  const char* what;
  std::size_t file_offset;
  std::uint8_t byte;
  int x;
  int y;
  std::uint8_t index;
};

// One set bit of the file lands on one pixel of the sheet with its plane's value.
TEST(DecodeEgaTiles, PlacesEachBitOnItsPixel) {
  // An offset is tile * 128 + row * 8 + plane * 2 + half. So 17 * 128 + 15 * 8 + 7 is tile 17, row
  // 15, plane 3, right half; bit 0x01 is that row's last pixel, and slot (1, 1) moves it to 16 +
  // 15 = 31 both ways, with value 8.
  const BitCase cases[] = {
      {"plane 0, leftmost pixel", 0, 0x80, 0, 0, 1},
      {"plane 3, row 0", 6, 0x80, 0, 0, 8},
      {"plane 1, right half, last pixel", 3, 0x01, 15, 0, 2},
      {"plane 2, row 5", 5 * 8 + 4, 0x20, 2, 5, 4},
      {"tile 1", 128, 0x80, 16, 0, 1},
      {"tile 17: tile row 1, column 1", 17 * 128 + 15 * 8 + 7, 0x01, 31, 31, 8},
      {"tile 51, the last", 51 * 128 + 127, 0x01, 3 * 16 + 15, 3 * 16 + 15, 8},
  };
  for (const BitCase& c : cases) {
    std::vector<std::uint8_t> file(kEgaTileFileBytes, 0);
    file[c.file_offset] = c.byte;
    const Sheet sheet = decode(file);
    EXPECT_EQ(at(sheet, c.x, c.y), c.index) << c.what;
    // Together with the check above, this shows that no second pixel was touched.
    EXPECT_EQ(std::count(sheet.begin(), sheet.end(), 0), kEgaSheetBytes - 1) << c.what;
  }
}

TEST(DecodeEgaTiles, ZeroFileGivesZeroSheet) {
  const Sheet sheet = decode(std::vector<std::uint8_t>(kEgaTileFileBytes, 0));
  EXPECT_EQ(std::count(sheet.begin(), sheet.end(), 0), kEgaSheetBytes);
}

TEST(DecodeEgaTiles, FullFileFillsTheFirst52SlotsOnly) {
  const Sheet sheet = decode(std::vector<std::uint8_t>(kEgaTileFileBytes, 0xFF));
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 256; ++x) {
      // 52 tiles make three full slot rows (y below 48) and four slots of the fourth (x below 64).
      const bool in_tile = y < 48 || x < 64;
      ASSERT_EQ(at(sheet, x, y), in_tile ? 15 : 0) << x << "," << y;
    }
  }
}

TEST(DecodeEgaTiles, UndoesTheEncoderOfTheFixtures) {
  Sheet sheet(kEgaSheetBytes, 0);
  // The fixed seed gives the same sheet on every run. Slots from 52 on stay zero, as the decoder
  // leaves them and the comparison covers the whole sheet.
  std::mt19937 random(5);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 256; ++x) {
      if (y < 48 || x < 64)
        sheet[static_cast<std::size_t>(y * 256 + x)] = static_cast<std::uint8_t>(random() % 16);
    }
  }
  EXPECT_EQ(decode(encode_ega_tiles(sheet)), sheet);
}

class LoadEgaTilesTest : public testing::Test {
 protected:
  TempDir temp;
  std::vector<std::uint8_t> file = std::vector<std::uint8_t>(kEgaTileFileBytes, 0);

  LoadEgaTilesTest() {
    // Both bits belong to the top left pixel, in planes 0 and 3, so a decoded sheet starts with 1
    // + 8 = 9 and is zero elsewhere.
    file[0] = 0x80;
    file[6] = 0x80;
  }

  std::string path_in(const char* dir) const {
    return (temp.path() / dir / "EGATILES.BIN").string();
  }
};

TEST_F(LoadEgaTilesTest, FillsTheSetFromTheDataDirectory) {
  fs::create_directory(temp.path() / "data");
  file.push_back(0xFF);  // bytes past the tiles are ignored
  write_file(path_in("data"), file);
  ShapeSet shapes;
  testing::internal::CaptureStdout();
  ASSERT_EQ(load_ega_tiles((temp.path() / "data").string().c_str(), shapes), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(shapes.tile_width, 16);
  EXPECT_EQ(shapes.tile_height, 16);
  EXPECT_EQ(shapes.columns, 0u);
  EXPECT_EQ(shapes.rows, 0u);
  EXPECT_EQ(shapes.bit_count, 4);
  EXPECT_EQ(shapes.bytes_per_pixel, 1);
  ASSERT_EQ(shapes.pixels.size(), 16384u);
  EXPECT_EQ(shapes.pixels[0], 9);
  EXPECT_EQ(std::count(shapes.pixels.begin(), shapes.pixels.end(), 0), 16383);
  EXPECT_TRUE(std::equal(shapes.palette.begin(), shapes.palette.end(), kEgaReferencePalette.begin(),
                         kEgaReferencePalette.end()));
}

TEST_F(LoadEgaTilesTest, WithoutADataPathReadsTheCurrentDirectory) {
  write_file(temp.path() / "EGATILES.BIN", file);
  // Declared in the test body, so it is destroyed before the fixture's temp directory.
  const ScopedWorkDir in_temp(temp.path());
  ShapeSet shapes;
  ASSERT_EQ(load_ega_tiles(nullptr, shapes), 0);
  EXPECT_EQ(shapes.pixels[0], 9);
}

struct FailureCase {
  const char* what;
  int file_size;  // -1: no file
  bool data_path;
  const char* message;  // "%s" stands for the path as opened
};

TEST_F(LoadEgaTilesTest, ReportsAMissingOrShortFile) {
  const FailureCase cases[] = {
      {"missing", -1, true, "error: open '%s'\n"},
      {"missing in the current directory", -1, false, "error: open 'EGATILES.BIN'\n"},
      {"one byte short", kEgaTileFileBytes - 1, true, "error: read '%s'\n"},
      {"empty", 0, true, "error: read '%s'\n"},
  };
  const ScopedWorkDir in_temp(temp.path());
  for (const FailureCase& c : cases) {
    // Clearing both places first keeps a file of an earlier case from being found by a later one.
    fs::remove_all(temp.path() / "data");
    fs::remove(temp.path() / "EGATILES.BIN");
    fs::create_directory(temp.path() / "data");
    if (c.file_size >= 0) {
      // A short file is a prefix of the fixture's bytes. One byte short, it still has both set
      // bits, so the zero sheet expected below also shows that a failed read is not decoded.
      write_file(path_in("data"), std::span(file.data(), static_cast<std::size_t>(c.file_size)));
    }
    ShapeSet shapes;
    const std::string data = (temp.path() / "data").string();
    testing::internal::CaptureStdout();
    EXPECT_EQ(load_ega_tiles(c.data_path ? data.c_str() : nullptr, shapes), -1) << c.what;
    std::string expected = c.message;
    // The message for the current directory has the bare file name and no placeholder.
    if (const auto at_s = expected.find("%s"); at_s != std::string::npos) {
      expected.replace(at_s, 2, path_in("data"));
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected) << c.what;
    // The buffers come before the file: a zero sheet and the palette stay in the set.
    EXPECT_EQ(shapes.pixels, ByteBuffer(16384, 0)) << c.what;
    EXPECT_EQ(shapes.palette.size(), 16u) << c.what;
  }
}

}  // namespace
