/*
 * Runs write_sheet_bitmap on paths in a temporary folder and checks the return value, the exact
 * text printed and, in the table cases, what the path names afterwards. Each table case first puts
 * nothing, an old file, a directory or a link to a full device at the path, then feeds the answers
 * from a string and captures standard output around the call. A small sheet built in memory is the
 * input, and the fixture encoder turns the same sheet into the bytes expected on disk. A separate
 * test covers the header failure, which comes before the path is looked at.
 */
#include "shapesheet/sheet_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/bmp_fixture.h"
#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A sheet of 16 x 4 tiles of 2 x 2 pixels at 4 bits, with a palette of its own.
struct SmallSheet {
  std::vector<PaletteEntry> palette;
  Bitmap sheet;

  SmallSheet() {
    sheet.width = 32;
    sheet.height = 8;
    sheet.bit_count = 4;
    // One byte holds one pixel, though the bit count is 4. As 5 and 16 share no factor, 16 pixels
    // in a row take all the values 0 to 15: 0, 5, 10, 15, 4, 9 and so on.
    for (int i = 0; i < 32 * 8; ++i)
      sheet.pixels.push_back(static_cast<std::uint8_t>(i * 5 % 16));
    sheet.data_size = static_cast<std::uint32_t>(sheet.pixels.size());
    for (int i = 0; i < 16; ++i) {
      // The largest value is 15 * 16 = 240, so the cast loses nothing. Entry 3 is 48, 207, 7,
      // 0xFF: its fields differ, so swapped channels would show.
      const auto v = static_cast<std::uint8_t>(i * 16);
      palette.push_back(PaletteEntry{v, static_cast<std::uint8_t>(255 - v), 7, 0xFF});
    }
    sheet.palette = palette;
  }

  std::vector<std::uint8_t> expected_file() const {
    return encode_bmp_fixture(sheet.width, sheet.height, sheet.bit_count, sheet.palette,
                              sheet.pixels);
  }
};

enum class Before { kNothing, kFile, kDirectory, kDeviceFull };

// What the path names after the call.
enum class After { kSheet, kOldFile, kNothing, kDirectory, kLink };

// The text in what also becomes the test's name, so it must stay unique once its spaces and
// punctuation are turned into underscores.
struct WriteCase {
  const char* what;
  Before before;
  int overwrite;
  const char* answers;
  int result;
  const char* output;  // "%s" stands for the file's path
  After after;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << c.what;
}

const std::vector<std::uint8_t> kOldContent = {'o', 'l', 'd'};

class WriteSheetBitmapTest : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteSheetBitmapTest, WritesOrLeavesNothingBehind) {
  const WriteCase& c = GetParam();
  const TempDir temp;
  const fs::path path = temp.path() / "sheet.bmp";
  switch (c.before) {
    case Before::kNothing:
      break;
    case Before::kFile:
      write_file(path, kOldContent);
      break;
    case Before::kDirectory:
      fs::create_directory(path);
      break;
    case Before::kDeviceFull:
      if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
      // On Linux /dev/full opens normally and fails writes as a full disk does. Through a link,
      // std::remove takes away the link and not the device.
      fs::create_symlink("/dev/full", path);
      break;
  }
  const SmallSheet small;
  std::istringstream answers(c.answers);

  testing::internal::CaptureStdout();
  const int result = write_sheet_bitmap(path.string().c_str(), small.sheet, c.overwrite, answers);
  // Capture ends before the checks, so that GoogleTest's own failure messages still reach the
  // output.
  const std::string output = testing::internal::GetCapturedStdout();

  EXPECT_EQ(result, c.result);
  std::string expected_output = c.output;
  // The search starts again after each replacement, because one output can name the path twice, as
  // in "full device, yes".
  for (std::size_t at; (at = expected_output.find("%s")) != std::string::npos;) {
    expected_output.replace(at, 2, path.string());
  }
  EXPECT_EQ(output, expected_output);
  switch (c.after) {
    case After::kSheet:
      EXPECT_EQ(read_file(path), small.expected_file());
      break;
    case After::kOldFile:
      EXPECT_EQ(read_file(path), kOldContent);
      break;
    case After::kNothing:
      // symlink_status looks at the path itself, so a link left behind fails the check whatever it
      // points to.
      EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
      break;
    case After::kDirectory:
      EXPECT_TRUE(fs::is_directory(path));
      break;
    case After::kLink:
      EXPECT_TRUE(fs::is_symlink(path));
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteSheetBitmapTest,
    testing::Values(
        WriteCase{"new file", Before::kNothing, 0, "", 0, "", After::kSheet},
        WriteCase{"overwrite flag replaces silently", Before::kFile, 1, "n", 0, "", After::kSheet},
        WriteCase{"yes replaces", Before::kFile, 0, "x\ny\n", 0,
                  "'%s' already exists\noverwrite ? (Y or N): ", After::kSheet},
        WriteCase{"no keeps the file", Before::kFile, 0, "n\n", -1,
                  "'%s' already exists\noverwrite ? (Y or N): ", After::kOldFile},
        WriteCase{"end of input keeps the file", Before::kFile, 0, "", -1,
                  "'%s' already exists\noverwrite ? (Y or N): \n", After::kOldFile},
        // A failed open touched nothing: the empty directory is not removed.
        WriteCase{"directory, yes", Before::kDirectory, 0, "Y", -1,
                  "'%s' already exists\noverwrite ? (Y or N): error: open '%s'\n",
                  After::kDirectory},
        WriteCase{"directory, overwrite flag", Before::kDirectory, 1, "", -1, "error: open '%s'\n",
                  After::kDirectory},
        // Opened, then the write fails: what was opened is removed.
        WriteCase{"full device", Before::kDeviceFull, 1, "", -1, "error: write bitmap '%s'\n",
                  After::kNothing},
        WriteCase{"full device, yes", Before::kDeviceFull, 0, "y", -1,
                  "'%s' already exists\noverwrite ? (Y or N): error: write bitmap '%s'\n",
                  After::kNothing},
        WriteCase{"full device, no", Before::kDeviceFull, 0, "n", -1,
                  "'%s' already exists\noverwrite ? (Y or N): ", After::kLink}),
    [](const testing::TestParamInfo<WriteCase>& param_info) {
      std::string name = param_info.param.what;
      for (char& ch : name) {
        // GoogleTest takes only letters, digits and underscores here: "directory, yes" becomes
        // "directory__yes". The cast keeps a negative char out of isalnum.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// The header is made before the file is looked at: nothing is asked, nothing touched.
TEST(WriteSheetBitmapHeader, UnknownBitCountTouchesNothing) {
  const TempDir temp;
  const fs::path path = temp.path() / "sheet.bmp";
  write_file(path, kOldContent);
  SmallSheet small;
  small.sheet.bit_count = 2;
  // The old file and overwrite 0 would bring up the question, and a yes is ready for it, so a
  // changed order of steps would show in the output and in the file.
  std::istringstream answers("y");
  testing::internal::CaptureStdout();
  EXPECT_EQ(write_sheet_bitmap(path.string().c_str(), small.sheet, 0, answers), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "error: create bitmap header\n");
  EXPECT_EQ(read_file(path), kOldContent);
}

}  // namespace
