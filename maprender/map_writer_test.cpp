#include "maprender/map_writer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "testsupport/bmp_fixture.h"
#include "testsupport/file_bytes.h"
#include "testsupport/run_program.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

namespace fs = std::filesystem;

struct AnswerCase {
  const char* input;
  std::vector<int> results;  // one question per entry
  const char* output;
  const char* left_unread;
};

TEST(AskYesNo, ReadsUntilAYesOrANo) {
  const AnswerCase cases[] = {
      {"y", {1}, "overwrite ? (Y or N): ", ""},
      {"N\n", {0}, "overwrite ? (Y or N): ", "\n"},
      {"x\nY\n", {1}, "overwrite ? (Y or N): ", "\n"},  // skipped: x and a line end
      {"  7 n", {0}, "overwrite ? (Y or N): ", ""},
      // Two answers typed at once: the second question takes the n without waiting.
      {"yn\n", {1, 0}, "overwrite ? (Y or N): overwrite ? (Y or N): ", "\n"},
      {"y\nn\n", {1, 0}, "overwrite ? (Y or N): overwrite ? (Y or N): ", "\n"},
      // End of input: the question's line is completed and the answer is no.
      {"", {0}, "overwrite ? (Y or N): \n", ""},
      {"?x 1\n", {0}, "overwrite ? (Y or N): \n", ""},
      {"y", {1, 0}, "overwrite ? (Y or N): overwrite ? (Y or N): \n", ""},
  };
  for (const AnswerCase& c : cases) {
    std::istringstream answers(c.input);
    testing::internal::CaptureStdout();
    std::vector<int> results;
    for (std::size_t i = 0; i < c.results.size(); ++i) {
      results.push_back(ask_yes_no("overwrite ?", answers));
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << "input: " << c.input;
    EXPECT_EQ(results, c.results) << "input: " << c.input;
    answers.clear();
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(answers), {}), c.left_unread)
        << "input: " << c.input;
  }
}

// A small canvas: 5 x 3 pixels unless told otherwise, at bit_count, with a palette of its own
// for indexed images.
struct SmallCanvas {
  std::vector<PaletteEntry> palette;
  Bitmap canvas;

  explicit SmallCanvas(int bit_count, int width = 5, int height = 3) {
    const int bytes_per_pixel = (bit_count + 7) / 8;
    canvas.width = width;
    canvas.height = height;
    canvas.bit_count = bit_count;
    for (int i = 0; i < width * height * bytes_per_pixel; ++i) {
      canvas.pixels.push_back(static_cast<std::uint8_t>(bit_count <= 8 ? i % 2 : i * 17));
    }
    canvas.data_size = static_cast<std::uint32_t>(canvas.pixels.size());
    if (bit_count <= 8) {
      for (int i = 0; i < (1 << bit_count); ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        palette.push_back(PaletteEntry{v, static_cast<std::uint8_t>(255 - v), 9, 255});
      }
    }
    canvas.palette = palette;
  }

  std::vector<std::uint8_t> expected_file() const {
    return encode_bmp_fixture(canvas.width, canvas.height, canvas.bit_count, canvas.palette,
                              canvas.pixels);
  }
};

enum class Before { kNothing, kFile, kDirectory, kDeviceFull, kLinkToFile };

struct WriteCase {
  const char* what;
  Before before;
  int bit_count;
  int overwrite;
  const char* answers;
  int result;
  const char* output;  // "%s" stands for the file's path
  bool expect_written;
};

const std::vector<std::uint8_t> kOldContent = {'o', 'l', 'd'};

// Puts at path what the case wants there before the write; false when this system has no
// /dev/full to link to or makes no symbolic links. A link to a file names real/t.bmp beside it.
bool prepare(const fs::path& path, Before before) {
  switch (before) {
    case Before::kNothing:
      break;
    case Before::kFile:
      write_file(path, kOldContent);
      break;
    case Before::kDirectory:
      fs::create_directory(path);
      break;
    case Before::kDeviceFull:
      if (!fs::exists("/dev/full")) return false;
      fs::create_symlink("/dev/full", path);
      break;
    case Before::kLinkToFile:
      fs::create_directory(path.parent_path() / "real");
      write_file(path.parent_path() / "real" / "t.bmp", kOldContent);
      {
        std::error_code error;
        fs::create_symlink("real/t.bmp", path, error);
        if (error) return false;
      }
      break;
  }
  return true;
}

void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << c.what;
}

class WriteMapBitmapTest : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteMapBitmapTest, WritesAsksOrRefuses) {
  const WriteCase& c = GetParam();
  const TempDir temp;
  fs::path path = temp.path() / "map.bmp";
  if (!prepare(path, c.before)) GTEST_SKIP() << "no /dev/full here";
  const SmallCanvas small(c.bit_count);
  std::istringstream answers(c.answers);

  testing::internal::CaptureStdout();
  const int result = write_map_bitmap(path.string().c_str(), small.canvas, c.overwrite, answers);
  const std::string output = testing::internal::GetCapturedStdout();

  EXPECT_EQ(result, c.result);
  std::string expected_output = c.output;
  for (std::size_t at; (at = expected_output.find("%s")) != std::string::npos;) {
    expected_output.replace(at, 2, path.string());
  }
  EXPECT_EQ(output, expected_output);
  if (c.expect_written) {
    EXPECT_EQ(read_file(path), small.expected_file());
  } else if (c.before == Before::kFile) {
    EXPECT_EQ(read_file(path), kOldContent);
  } else if (c.before == Before::kNothing) {
    EXPECT_FALSE(fs::exists(path));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteMapBitmapTest,
    testing::Values(
        WriteCase{"new file, no question", Before::kNothing, 4, 0, "", 0, "", true},
        WriteCase{"24 bits, no palette", Before::kNothing, 24, 0, "", 0, "", true},
        WriteCase{"8 bits", Before::kNothing, 8, 1, "", 0, "", true},
        WriteCase{"1 bit", Before::kNothing, 1, 0, "", 0, "", true},
        WriteCase{"overwrite flag replaces silently", Before::kFile, 4, 1, "n", 0, "", true},
        WriteCase{"yes replaces", Before::kFile, 4, 0, "y\n", 0,
                  "'%s' already exists\noverwrite ? (Y or N): ", true},
        WriteCase{"no keeps the file", Before::kFile, 4, 0, "n\n", -1,
                  "'%s' already exists\noverwrite ? (Y or N): ", false},
        WriteCase{"end of input keeps the file", Before::kFile, 4, 0, "", -1,
                  "'%s' already exists\noverwrite ? (Y or N): \n", false},
        WriteCase{"directory, yes", Before::kDirectory, 4, 0, "Y", -1,
                  "'%s' already exists\noverwrite ? (Y or N): error: open '%s'\n", false},
        WriteCase{"directory, overwrite flag", Before::kDirectory, 4, 1, "", -1,
                  "error: open '%s'\n", false},
        // The header comes first: nothing is asked and nothing touched for a bad bit count.
        WriteCase{"bit count 2, existing file", Before::kFile, 2, 0, "y", -1,
                  "error: create bitmap header\n", false},
        WriteCase{"bit count 2, no file", Before::kNothing, 2, 1, "", -1,
                  "error: create bitmap header\n", false},
        // The device takes the buffered bytes and fails them when they are flushed.
        WriteCase{"full device", Before::kDeviceFull, 4, 1, "", -1, "error: write bitmap '%s'\n",
                  false}),
    [](const testing::TestParamInfo<WriteCase>& param_info) {
      std::string name = param_info.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// Runs call with every write past the first limit bytes of a file failing, as a full disk
// would fail it; SIGXFSZ is ignored so that the write fails instead of ending the test.
// Returns false, without running call, where no such limit can be set (Windows).
template <typename Call>
bool with_file_size_limit(std::uint64_t limit, Call call) {
#ifdef _WIN32
  (void)limit;
  (void)call;
  return false;
#else
  rlimit previous{};
  if (getrlimit(RLIMIT_FSIZE, &previous) != 0) return false;
  rlimit limited = previous;
  limited.rlim_cur = static_cast<rlim_t>(limit);
  void (*const previous_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  if (setrlimit(RLIMIT_FSIZE, &limited) != 0) {
    std::signal(SIGXFSZ, previous_handler);
    return false;
  }
  call();
  if (setrlimit(RLIMIT_FSIZE, &previous) != 0) ADD_FAILURE() << "file size limit kept";
  std::signal(SIGXFSZ, previous_handler);
  return true;
#endif
}

// With OutputFile::kUserFile, what the path names after the call.
enum class After { kSheet, kOldFile, kNothing, kDirectory, kLinkToDevice, kLinkToOldFile };

struct UserFileCase {
  const char* what;
  Before before;
  int overwrite;
  const char* answers;
  bool disk_full;  // every write past the first kDiskFullBytes of a file fails
  int result;
  std::string output;  // "%s" stands for the file's path
  After after;
};

void PrintTo(const UserFileCase& c, std::ostream* os) {
  *os << c.what;
}

class UserFileTest : public testing::TestWithParam<UserFileCase> {};

// Room for the messages, which the test captures in a file too, but not for the canvas: the
// write fails at the palette, which goes out in one piece.
constexpr std::uint64_t kDiskFullBytes = 1024;
const std::string kPaletteFailed = "error: write_bitmap() - can't write palette\n";

TEST_P(UserFileTest, WritesTheWholeFileOrKeepsTheOldOne) {
  const UserFileCase& c = GetParam();
  const TempDir temp;
  const fs::path path = temp.path() / "sheet.bmp";
  if (!prepare(path, c.before)) GTEST_SKIP() << "no /dev/full or no symbolic links here";
  const SmallCanvas small(8, 64, 32);
  ASSERT_GT(small.expected_file().size(), kDiskFullBytes);
  std::istringstream answers(c.answers);

  int result = 0;
  testing::internal::CaptureStdout();
  const auto write = [&] {
    result = write_map_bitmap(path.string().c_str(), small.canvas, c.overwrite, answers,
                              OutputFile::kUserFile);
  };
  const bool ran = c.disk_full ? with_file_size_limit(kDiskFullBytes, write) : (write(), true);
  const std::string output = testing::internal::GetCapturedStdout();
  if (!ran) GTEST_SKIP() << "no file size limit on this system";

  EXPECT_EQ(result, c.result);
  std::string expected_output = c.output;
  for (std::size_t at; (at = expected_output.find("%s")) != std::string::npos;) {
    expected_output.replace(at, 2, path.string());
  }
  EXPECT_EQ(output, expected_output);
  switch (c.after) {
    case After::kSheet:
      EXPECT_EQ(read_file(path), small.expected_file());
      break;
    case After::kOldFile:
      EXPECT_FALSE(fs::is_symlink(path));
      EXPECT_EQ(read_file(path), kOldContent);
      break;
    case After::kNothing:
      EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
      break;
    case After::kDirectory:
      EXPECT_TRUE(fs::is_directory(path));
      break;
    case After::kLinkToDevice:
      EXPECT_TRUE(fs::is_symlink(path));
      EXPECT_TRUE(fs::is_character_file("/dev/full"));
      break;
    case After::kLinkToOldFile:
      EXPECT_TRUE(fs::is_symlink(path));
      EXPECT_EQ(read_file(path), kOldContent);
      break;
  }
  // No temporary file is left behind, whatever happened.
  std::size_t entries = 0;
  for (const auto& entry : fs::recursive_directory_iterator(temp.path())) {
    if (!entry.is_directory()) ++entries;
  }
  const std::size_t expected_entries = c.before == Before::kLinkToFile ? 2
                                       : c.after == After::kNothing || c.after == After::kDirectory
                                           ? 0
                                           : 1;
  EXPECT_EQ(entries, expected_entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserFileTest,
    testing::Values(
        UserFileCase{"new file", Before::kNothing, 0, "", false, 0, "", After::kSheet},
        UserFileCase{"overwrite flag replaces silently", Before::kFile, 1, "n", false, 0, "",
                     After::kSheet},
        UserFileCase{"yes replaces", Before::kFile, 0, "x\ny\n", false, 0,
                     "'%s' already exists\noverwrite ? (Y or N): ", After::kSheet},
        UserFileCase{"no keeps the file", Before::kFile, 0, "n\n", false, -1,
                     "'%s' already exists\noverwrite ? (Y or N): ", After::kOldFile},
        UserFileCase{"end of input keeps the file", Before::kFile, 0, "", false, -1,
                     "'%s' already exists\noverwrite ? (Y or N): \n", After::kOldFile},
        UserFileCase{"directory, yes", Before::kDirectory, 0, "Y", false, -1,
                     "'%s' already exists\noverwrite ? (Y or N): error: open '%s'\n",
                     After::kDirectory},
        UserFileCase{"directory, overwrite flag", Before::kDirectory, 1, "", false, -1,
                     "error: open '%s'\n", After::kDirectory},
        // The write fails part way: the old file stays byte for byte, a new one never appears.
        UserFileCase{"disk full, old file", Before::kFile, 1, "", true, -1,
                     kPaletteFailed + "error: write bitmap '%s'\n", After::kOldFile},
        UserFileCase{"disk full, new file", Before::kNothing, 0, "", true, -1,
                     kPaletteFailed + "error: write bitmap '%s'\n", After::kNothing},
        // A link is followed: the file it names is replaced, or kept after a failure.
        UserFileCase{"link, written", Before::kLinkToFile, 1, "", false, 0, "", After::kSheet},
        UserFileCase{"link, disk full", Before::kLinkToFile, 0, "y", true, -1,
                     "'%s' already exists\noverwrite ? (Y or N): " + kPaletteFailed +
                         "error: write bitmap '%s'\n",
                     After::kLinkToOldFile},
        // A device is written directly and stays, as does the link to it.
        UserFileCase{"full device", Before::kDeviceFull, 1, "", false, -1,
                     kPaletteFailed + "error: write bitmap '%s'\n", After::kLinkToDevice},
        UserFileCase{"full device, yes", Before::kDeviceFull, 0, "y", false, -1,
                     "'%s' already exists\noverwrite ? (Y or N): " + kPaletteFailed +
                         "error: write bitmap '%s'\n",
                     After::kLinkToDevice},
        UserFileCase{"full device, no", Before::kDeviceFull, 0, "n", false, -1,
                     "'%s' already exists\noverwrite ? (Y or N): ", After::kLinkToDevice}),
    [](const testing::TestParamInfo<UserFileCase>& param_info) {
      std::string name = param_info.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace
