/*
 * Runs the data directory reader on real files in temporary directories, checking its result, its
 * printed lines and where unpacked bytes land. One test goes through file sizes around the 13104
 * bytes of the four maps, missing files and a null data path. The other gets past the read with a
 * wrong buffer size, so that unpacking fails.
 */
#include "edition/map_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "maprender/map_data.h"
#include "testsupport/file_bytes.h"
#include "testsupport/run_program.h"
#include "testsupport/scoped_work_dir.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> numbered_bytes(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  // 251 is prime and fits a byte, so the 42-byte half rows compared below start with different
  // values, 0 and 42.
  for (std::size_t p = 0; p < size; ++p)
    bytes[p] = static_cast<std::uint8_t>(p % 251);
  return bytes;
}

struct ReadCase {
  const char* what;
  int file_size;  // -1: no file
  bool data_path;
  int result;
  const char* output;  // "%s" stands for the path as opened
};

TEST(ReadMapFromDir, ReadsAndUnpacksExactlyTheBufferSize) {
  const ReadCase cases[] = {
      {"exact size", 13104, true, 0, ""},
      {"longer file: the rest is ignored", 13105, true, 0, ""},
      {"in the current directory", 13104, false, 0, ""},
      {"one byte short", 13103, true, -1, "error: read '%s'\n"},
      {"missing", -1, true, -1, "error: open '%s'\n"},
      {"missing in the current directory", -1, false, -1, "error: open 'MAP.BIN'\n"},
  };
  for (const ReadCase& c : cases) {
    const TempDir temp;
    const fs::path dir = c.data_path ? temp.path() / "data" : temp.path();
    fs::create_directories(dir);
    const std::vector<std::uint8_t> file =
        numbered_bytes(c.file_size < 0 ? 0 : static_cast<std::size_t>(c.file_size));
    if (c.file_size >= 0) write_file(dir / "MAP.BIN", file);

    // With a null data path the reader looks in the current directory, so that has to be the one
    // MAP.BIN was written to.
    const ScopedWorkDir in_temp(temp.path());
    const std::string data = dir.string();
    MapData maps{};
    testing::internal::CaptureStdout();
    const int result = read_map_from_dir(c.data_path ? data.c_str() : nullptr, "MAP.BIN", maps);
    std::string expected = c.output;
    // A null data path puts the bare name in the message, so that case has no placeholder to fill.
    if (const auto at = expected.find("%s"); at != std::string::npos) {
      expected.replace(at, 2, (dir / "MAP.BIN").string());
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected) << c.what;
    ASSERT_EQ(result, c.result) << c.what;
    if (result == 0) {
      // Unpacked: map 1 row 0 comes from the second half of file row 0.
      EXPECT_TRUE(std::equal(maps.begin(), maps.begin() + 42, file.begin())) << c.what;
      // A map is 84 x 78 cells, two to a byte, or 3276 bytes: map 1 starts there and its first row
      // ends before 3318.
      EXPECT_TRUE(std::equal(maps.begin() + 3276, maps.begin() + 3318, file.begin() + 42))
          << c.what;
    }
  }
}

TEST(ReadMapFromDir, ReportsAFailedUnpack) {
  const TempDir temp;
  write_file(temp.path() / "MAP.BIN", numbered_bytes(100));
  // As long as the file, so the read succeeds and both lines expected come from the unpacking.
  std::vector<std::uint8_t> buffer(100);
  testing::internal::CaptureStdout();
  EXPECT_EQ(read_map_from_dir(temp.path().string().c_str(), "MAP.BIN", buffer), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "error: data size mismatch\nerror: convert map data\n");
}

}  // namespace
