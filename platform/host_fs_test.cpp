/*
 * Exercises the path builders, the read-only query and the existence query against real entries in
 * a temporary directory. Expected paths are built from kDirectorySeparator, so those tests hold on
 * every platform. The tests that need links and /dev/null are left out on Windows, where
 * path::c_str() also yields wide characters that these functions do not take.
 */
#include "platform/host_fs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testsupport/file_bytes.h"
#include "testsupport/read_only_mark.h"
#include "testsupport/temp_dir.h"

namespace {

TEST(JoinDataPath, PutsExactlyOneSeparatorAfterTheDirectoryText) {
  const std::string sep(1, kDirectorySeparator);
  EXPECT_EQ(join_data_path("data", "MAP.BIN"), "data" + sep + "MAP.BIN");
  // A separator already at the end of the directory is kept, so two appear in the result.
  EXPECT_EQ(join_data_path("data" + sep, "MAP.BIN"), "data" + sep + sep + "MAP.BIN");
  EXPECT_EQ(join_data_path("", "EGATILES.BIN"), sep + "EGATILES.BIN");
}

TEST(DataFilePath, NoDirectoryMeansTheNameAlone) {
  const std::string sep(1, kDirectorySeparator);
  EXPECT_EQ(data_file_path(nullptr, "MAP.BIN"), "MAP.BIN");
  EXPECT_EQ(data_file_path("data", "MAP.BIN"), "data" + sep + "MAP.BIN");
  // An empty directory is not the same as none: the name is joined after a lone separator.
  EXPECT_EQ(data_file_path("", "MAP.BIN"), sep + "MAP.BIN");
}

// The mark a user sets (the attribute on Windows, chmod 444 elsewhere) makes a regular file
// read-only, and only while it is set.
TEST(IsReadOnly, IsTheUsersMarkOnARegularFile) {
  namespace fs = std::filesystem;
  const TempDir temp;
  const fs::path file = temp.path() / "sheet.bmp";
  write_file(file, std::vector<std::uint8_t>{1});
  EXPECT_FALSE(is_read_only(file.string().c_str()));
  {
    // The mark lasts only for this inner scope, so the check after it sees the file writable
    // again.
    const ReadOnlyMark mark(file);
    EXPECT_TRUE(is_read_only(file.string().c_str()));
  }
  EXPECT_FALSE(is_read_only(file.string().c_str()));
  EXPECT_FALSE(is_read_only((temp.path() / "missing").string().c_str()));
  EXPECT_FALSE(is_read_only(temp.path().string().c_str()));
  EXPECT_FALSE(is_read_only(""));
}

#ifndef _WIN32
TEST(IsReadOnly, FollowsLinksAndTakesNoDirectoryOrDevice) {
  namespace fs = std::filesystem;
  const TempDir temp;
  const fs::path& dir = temp.path();
  write_file(dir / "file", std::vector<std::uint8_t>{1});
  // The target is relative, so it resolves from the link's own directory to the file beside it.
  fs::create_symlink("file", dir / "link");
  fs::create_directory(dir / "sub");
  const ReadOnlyMark file_mark(dir / "file");
  // With no write bit left on the directory, only its type can make the query answer false. Both
  // marks are declared after temp and are therefore destroyed before it.
  const ReadOnlyMark sub_mark(dir / "sub", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_TRUE(is_read_only((dir / "link").c_str()));
  EXPECT_FALSE(is_read_only((dir / "sub").c_str()));
  fs::create_symlink("/dev/null", dir / "null");
  EXPECT_FALSE(is_read_only((dir / "null").c_str()));
}

TEST(PathExists, IsTrueForAnyEntryAndFalseWhenTheQueryFails) {
  namespace fs = std::filesystem;
  const TempDir temp;
  const fs::path& dir = temp.path();
  fs::create_directory(dir / "sub");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // queries run.
  std::ofstream(dir / "file") << "x";
  // The link itself exists but its target is never created; the query follows the link and so
  // finds nothing.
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
