#include "platform/safe_save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/host_path.h"
#include "testsupport/file_bytes.h"
#include "testsupport/read_only_mark.h"
#include "testsupport/temp_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace {

namespace fs = std::filesystem;

std::function<bool(std::ostream&)> writes(const std::string& text) {
  return [text](std::ostream& out) {
    out << text;
    return true;
  };
}

// Writes part of the contents and then reports that it could not produce the rest.
bool fails_half_way(std::ostream& out) {
  out << "half";
  return false;
}

// Names of the directory's entries: a failed save leaves no temporary file behind.
std::size_t entry_count(const fs::path& dir) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir))
    ++count;
  return count;
}

std::string text_of(const fs::path& path) {
  const auto bytes = read_file(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(SaveFile, CreatesANewFileAndReplacesAnOldOneWhole) {
  const TempDir temp;
  const fs::path target = temp.path() / "sheet.bmp";
  ASSERT_EQ(save_file(target.string().c_str(), writes("first")), SaveResult::kSaved);
  EXPECT_EQ(text_of(target), "first");
  ASSERT_EQ(save_file(target.string().c_str(), writes("2nd")), SaveResult::kSaved);
  EXPECT_EQ(text_of(target), "2nd");
  EXPECT_EQ(entry_count(temp.path()), 1u);
}

// The name is UTF-8 text: "タイル.bmp" is created and then replaced under that very name.
TEST(SaveFile, ANameInAnyLanguageIsSavedUnderThatName) {
  const TempDir temp;
  const std::string name = "\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\xAB.bmp";
  const std::string target = temp.path().string() + "/" + name;
  ASSERT_EQ(save_file(target.c_str(), writes("first")), SaveResult::kSaved);
  ASSERT_EQ(save_file(target.c_str(), writes("2nd")), SaveResult::kSaved);
  EXPECT_EQ(entry_count(temp.path()), 1u);
  EXPECT_EQ(text_of(host_path(target)), "2nd");
}

TEST(SaveFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  const TempDir temp;
  const fs::path target = temp.path() / "MAP.BIN";
  write_file(target, std::vector<std::uint8_t>{'o', 'l', 'd'});
  EXPECT_EQ(save_file(target.string().c_str(), fails_half_way), SaveResult::kWriteFailed);
  EXPECT_EQ(text_of(target), "old");
  EXPECT_EQ(entry_count(temp.path()), 1u);

  // Nothing existed before: nothing exists after.
  const fs::path fresh = temp.path() / "new.bmp";
  EXPECT_EQ(save_file(fresh.string().c_str(), fails_half_way), SaveResult::kWriteFailed);
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_EQ(entry_count(temp.path()), 1u);
}

TEST(SaveFile, WhatCannotBeOpenedIsReportedAsSuchAndLeftAlone) {
  const TempDir temp;
  fs::create_directory(temp.path() / "dir");
  const fs::path in_the_way = temp.path() / "dir";
  const fs::path no_parent = temp.path() / "missing" / "x.bmp";
  EXPECT_EQ(save_file(in_the_way.string().c_str(), writes("x")), SaveResult::kOpenFailed);
  EXPECT_TRUE(fs::is_directory(in_the_way));
  EXPECT_EQ(fs::is_empty(in_the_way), true);
  EXPECT_EQ(save_file(no_parent.string().c_str(), writes("x")), SaveResult::kOpenFailed);
  EXPECT_FALSE(fs::exists(temp.path() / "missing"));
}

#ifndef _WIN32
TEST(SaveFile, KeepsPermissionBitsAndGivesNewFilesTheUsualOnes) {
  const TempDir temp;
  const fs::path target = temp.path() / "kept.bmp";
  write_file(target, std::vector<std::uint8_t>{1});
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(save_file(target.string().c_str(), writes("new")), SaveResult::kSaved);
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  const mode_t mask = umask(022);
  const fs::path fresh = temp.path() / "fresh.bmp";
  const SaveResult result = save_file(fresh.string().c_str(), writes("new"));
  umask(mask);
  ASSERT_EQ(result, SaveResult::kSaved);
  EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
}

TEST(SaveFile, ALinkStaysALinkAndTheFileItNamesIsReplaced) {
  const TempDir temp;
  fs::create_directory(temp.path() / "real");
  const fs::path file = temp.path() / "real" / "t.bmp";
  write_file(file, std::vector<std::uint8_t>{'o', 'l', 'd'});
  // A relative link to a relative link: each is read from its own directory.
  fs::create_symlink("real/t.bmp", temp.path() / "hop");
  fs::create_symlink("hop", temp.path() / "out.bmp");
  const fs::path link = temp.path() / "out.bmp";

  EXPECT_EQ(save_file(link.string().c_str(), fails_half_way), SaveResult::kWriteFailed);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(text_of(file), "old");
  EXPECT_EQ(entry_count(temp.path() / "real"), 1u);

  ASSERT_EQ(save_file(link.string().c_str(), writes("new")), SaveResult::kSaved);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_symlink(temp.path() / "hop"));
  EXPECT_EQ(text_of(file), "new");
  EXPECT_EQ(entry_count(temp.path()), 3u);
}

TEST(SaveFile, ADeviceIsWrittenDirectlyAndNeverRemoved) {
  const TempDir temp;
  const fs::path null_link = temp.path() / "null.bmp";
  const fs::path full_link = temp.path() / "full.bmp";
  fs::create_symlink("/dev/null", null_link);
  fs::create_symlink("/dev/full", full_link);
  EXPECT_EQ(save_file(null_link.string().c_str(), writes("x")), SaveResult::kSaved);
  EXPECT_EQ(save_file(full_link.string().c_str(), writes(std::string(1 << 16, 'x'))),
            SaveResult::kWriteFailed);
  EXPECT_EQ(save_file("/dev/full", writes(std::string(1 << 16, 'x'))), SaveResult::kWriteFailed);
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_symlink(full_link));
  EXPECT_EQ(entry_count(temp.path()), 2u);
}

#endif

// Whoever runs the program, root included: the permission bits (or, on Windows, the
// attribute) say read-only, so the file keeps its bytes and its marks.
TEST(SaveFile, AReadOnlyFileIsNeverReplacedWhoeverRuns) {
  const TempDir temp;
  const fs::path target = temp.path() / "locked.bmp";
  write_file(target, std::vector<std::uint8_t>{'o', 'l', 'd'});
  const auto before = fs::status(target).permissions();
  {
    const ReadOnlyMark read_only(target);
    EXPECT_EQ(save_file(target.string().c_str(), writes("new")), SaveResult::kReadOnly);
    EXPECT_EQ(save_file(target.string().c_str(), fails_half_way), SaveResult::kReadOnly);
    EXPECT_EQ(text_of(target), "old");
    EXPECT_EQ(entry_count(temp.path()), 1u);
  }
  EXPECT_EQ(fs::status(target).permissions(), before);
  ASSERT_EQ(save_file(target.string().c_str(), writes("new")), SaveResult::kSaved);
  EXPECT_EQ(text_of(target), "new");
}

#ifndef _WIN32
// Read-only means no write bit for anyone: the owner's write bit alone makes an ordinary
// file, which is saved.
TEST(SaveFile, ReadOnlyIsAModeWithoutAnyWriteBit) {
  struct ModeCase {
    fs::perms mode;
    bool read_only;
  };
  constexpr fs::perms r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const ModeCase cases[] = {
      {r, true},                                                  // 0444
      {fs::perms::owner_read, true},                              // 0400
      {r | fs::perms::owner_exec | fs::perms::group_exec, true},  // 0554
      {fs::perms::none, true},                                    // 0000
      {fs::perms::owner_read | fs::perms::owner_write, false},    // 0600
      {r | fs::perms::owner_write, false},                        // 0644
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.mode));
    const TempDir temp;
    const fs::path target = temp.path() / "sheet.bmp";
    write_file(target, std::vector<std::uint8_t>{'o', 'l', 'd'});
    const ReadOnlyMark mark(target, c.mode);
    EXPECT_EQ(save_file(target.string().c_str(), writes("new")),
              c.read_only ? SaveResult::kReadOnly : SaveResult::kSaved);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask, c.mode);
    EXPECT_EQ(entry_count(temp.path()), 1u);
  }

  // Through a link: the file it names is looked at, and both stay as they were.
  const TempDir temp;
  const fs::path file = temp.path() / "t.bmp";
  write_file(file, std::vector<std::uint8_t>{'o', 'l', 'd'});
  fs::create_symlink("t.bmp", temp.path() / "out.bmp");
  const ReadOnlyMark mark(file);
  EXPECT_EQ(save_file((temp.path() / "out.bmp").string().c_str(), writes("new")),
            SaveResult::kReadOnly);
  EXPECT_TRUE(fs::is_symlink(temp.path() / "out.bmp"));
  EXPECT_EQ(text_of(file), "old");
}

// A file with its write bits that still cannot be opened for writing is refused as such:
// root meets one in an immutable file.
TEST(SaveFile, AFileThatCannotBeOpenedForWritingIsNeverReplaced) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only root can make a file that keeps its write bits and cannot be written "
                    "(chattr +i)";
  }
  const TempDir temp;
  const fs::path target = temp.path() / "locked.bmp";
  write_file(target, std::vector<std::uint8_t>{'o', 'l', 'd'});
  if (std::system(("chattr +i '" + target.string() + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "the file system cannot make a file immutable";
  }
  const SaveResult result = save_file(target.string().c_str(), writes("new"));
  if (std::system(("chattr -i '" + target.string() + "'").c_str()) != 0) {
    ADD_FAILURE() << "could not make the file writable again";
  }
  EXPECT_EQ(result, SaveResult::kOpenFailed);
  EXPECT_EQ(text_of(target), "old");
  EXPECT_EQ(entry_count(temp.path()), 1u);
}
#endif

}  // namespace
