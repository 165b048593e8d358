#include "platform/host_fs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testsupport/run_program.h"

namespace {

TEST(JoinDataPath, PutsExactlyOneSeparatorAfterTheDirectoryText) {
  const std::string sep(1, kDirectorySeparator);
  EXPECT_EQ(join_data_path("data", "MAP.BIN"), "data" + sep + "MAP.BIN");
  EXPECT_EQ(join_data_path("data" + sep, "MAP.BIN"), "data" + sep + sep + "MAP.BIN");
  EXPECT_EQ(join_data_path("", "EGATILES.BIN"), sep + "EGATILES.BIN");
}

TEST(DataFilePath, NoDirectoryMeansTheNameAlone) {
  const std::string sep(1, kDirectorySeparator);
  EXPECT_EQ(data_file_path(nullptr, "MAP.BIN"), "MAP.BIN");
  EXPECT_EQ(data_file_path("data", "MAP.BIN"), "data" + sep + "MAP.BIN");
  EXPECT_EQ(data_file_path("", "MAP.BIN"), sep + "MAP.BIN");
}

#ifndef _WIN32
TEST(PathExists, IsTrueForAnyEntryAndFalseWhenTheQueryFails) {
  namespace fs = std::filesystem;
  const TempDir temp;
  const fs::path& dir = temp.path();
  fs::create_directory(dir / "sub");
  std::ofstream(dir / "file") << "x";
  fs::create_symlink(dir / "nowhere", dir / "dangling");

  EXPECT_TRUE(path_exists((dir / "file").c_str()));
  EXPECT_TRUE(path_exists((dir / "sub").c_str()));
  EXPECT_TRUE(path_exists("/dev/null"));
  EXPECT_FALSE(path_exists((dir / "missing").c_str()));
  EXPECT_FALSE(path_exists((dir / "dangling").c_str()));    // the link leads nowhere
  EXPECT_FALSE(path_exists((dir / "file" / "x").c_str()));  // through a file: not a directory
  EXPECT_FALSE(path_exists(""));
}
#endif

}  // namespace
