/*
 * Checks the host file functions against real files in temporary folders, including the exact
 * messages, since callers print nothing in their place. The save cases also look at the folder
 * afterwards, to see that the old contents survive a refusal and that no second file remains.
 */
#include "mapedit/host_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/file_bytes.h"
#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(ReadTextFile, ReadsUpToTheLimitAndRefusesMore) {
  const TempDir work;
  const std::string path = (work.path() / "map.tmj").string();
  // The limit is inclusive: 70000 bytes pass with a limit of 70000 and are refused with 69999.
  write_file(path, std::vector<std::uint8_t>(70000, 'x'));
  std::string text;
  ASSERT_EQ(read_text_file(path, 70000, text), 0);
  EXPECT_EQ(text, std::string(70000, 'x'));

  testing::internal::CaptureStdout();
  EXPECT_EQ(read_text_file(path, 69999, text), -1);
  // A missing file gives the "open" message, a file over the limit the "read" one, which keeps the
  // two causes apart.
  EXPECT_EQ(read_text_file((work.path() / "none.tmj").string(), 10, text), -1);
  EXPECT_EQ(
      testing::internal::GetCapturedStdout(),
      "error: read '" + path + "'\nerror: open '" + (work.path() / "none.tmj").string() + "'\n");
}

TEST(MakeFolder, MakesMissingFoldersAndRefusesAFileInTheWay) {
  const TempDir work;
  const std::string nested = (work.path() / "a" / "b").string();
  EXPECT_EQ(make_folder(nested.c_str()), 0);
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_EQ(make_folder(nested.c_str()), 0);  // already there

  const std::string file = (work.path() / "file").string();
  // The path exists but is no folder, so existence alone must not count as success.
  write_file(file, std::vector<std::uint8_t>{1});
  testing::internal::CaptureStdout();
  EXPECT_EQ(make_folder(file.c_str()), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "error: create folder '" + file + "'\n");
}

// One save over a file that exists or not, with the console's answers as a text. An empty text
// stands for input that ends before any answer, which has to count as a no.
struct SaveCase {
  const char* name;
  bool exists;
  int overwrite;
  const char* answers;
  int result;
  const char* contents_after;  // of the file
  const char* output;          // "{}" stands for the path
};

TEST(SaveUserFile, AsksBeforeReplacingAndKeepsTheOldFileOnANo) {
  const SaveCase cases[] = {
      {"New", false, 0, "", 0, "new", ""},
      {"ExistingOverwrite", true, 1, "", 0, "new", ""},
      {"ExistingYes", true, 0, "?y", 0, "new", "'{}' already exists\noverwrite ? (Y or N): "},
      {"ExistingNo", true, 0, "n", -1, "old",
       "'{}' already exists\noverwrite ? (Y or N): error: write '{}'\n"},
      {"ExistingNoAnswer", true, 0, "", -1, "old",
       "'{}' already exists\noverwrite ? (Y or N): \nerror: write '{}'\n"},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, or the count of files at the end would include those of
    // earlier cases.
    const TempDir work;
    const std::string path = (work.path() / "tiles.tsj").string();
    if (c.exists) write_file(path, std::vector<std::uint8_t>{'o', 'l', 'd'});
    // In ExistingYes the input is "?y": the "?" is passed over and the "y" accepted, with the
    // question printed just once.
    std::istringstream answers(c.answers);
    testing::internal::CaptureStdout();
    EXPECT_EQ(save_user_file(path.c_str(), "new", c.overwrite, answers), c.result);
    std::string expected = c.output;
    // Puts the path in for each "{}"; ExistingNo has two of them. The search starts from the front
    // again every time, so it ends only if the path itself contains no "{}".
    for (std::size_t at = expected.find("{}"); at != std::string::npos; at = expected.find("{}"))
      expected.replace(at, 2, path);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    const std::vector<std::uint8_t> after = read_file(path);
    EXPECT_EQ(std::string(after.begin(), after.end()), c.contents_after);
    // The file itself must be the only entry, after a refusal as well as after a save.
    EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 1)
        << "a temporary file was left behind";
  }
}

}  // namespace
