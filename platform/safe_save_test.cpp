#include "platform/safe_save.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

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

// Both kinds of temporary file: the one with no name (where the system gives one) and the
// named one that every other system uses.
constexpr SaveTemporary kTemporaries[] = {SaveTemporary::kUnnamedWherePossible,
                                          SaveTemporary::kNamed};

TEST(SaveFile, CreatesANewFileAndReplacesAnOldOneWhole) {
  for (const SaveTemporary temporary : kTemporaries) {
    SCOPED_TRACE(static_cast<int>(temporary));
    const TempDir temp;
    const fs::path target = temp.path() / "sheet.bmp";
    ASSERT_EQ(save_file(target.string().c_str(), writes("first"), temporary), SaveResult::kSaved);
    EXPECT_EQ(text_of(target), "first");
    ASSERT_EQ(save_file(target.string().c_str(), writes("2nd"), temporary), SaveResult::kSaved);
    EXPECT_EQ(text_of(target), "2nd");
    // Larger than the stream's buffer, and written in pieces of every size.
    std::string large(300000, 'x');
    for (std::size_t i = 0; i < large.size(); i += 997)
      large[i] = static_cast<char>(i % 251);
    ASSERT_EQ(save_file(
                  target.string().c_str(),
                  [&large](std::ostream& out) {
                    out.write(large.data(), 5);
                    out.put(large[5]);
                    out.write(large.data() + 6, 200000 - 6);
                    out << large.substr(200000);
                    return true;
                  },
                  temporary),
              SaveResult::kSaved);
    EXPECT_EQ(text_of(target), large);
    EXPECT_EQ(entry_count(temp.path()), 1u);
  }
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
  for (const SaveTemporary temporary : kTemporaries) {
    SCOPED_TRACE(static_cast<int>(temporary));
    const TempDir temp;
    const fs::path target = temp.path() / "MAP.BIN";
    write_file(target, std::vector<std::uint8_t>{'o', 'l', 'd'});
    EXPECT_EQ(save_file(target.string().c_str(), fails_half_way, temporary),
              SaveResult::kWriteFailed);
    EXPECT_EQ(text_of(target), "old");
    EXPECT_EQ(entry_count(temp.path()), 1u);

    // Nothing existed before: nothing exists after.
    const fs::path fresh = temp.path() / "new.bmp";
    EXPECT_EQ(save_file(fresh.string().c_str(), fails_half_way, temporary),
              SaveResult::kWriteFailed);
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(entry_count(temp.path()), 1u);
  }
}

// What a killed save leaves (a marked name: the target's name, ".mosaic-save-" and six
// letters or digits) is removed by the next save of that target once it is a minute old.
// Nothing else is: not a younger one (a save under way), not another target's, not a name
// that only looks alike, not a directory.
TEST(SaveFile, TheNextSaveRemovesItsOwnOldLeftoversAndNothingElse) {
  struct LeftoverCase {
    const char* name;
    bool old;
    bool removed;
  };
  const LeftoverCase cases[] = {
      {"sheet.bmp.mosaic-save-x3Lq9Z", true, true},
      {"sheet.bmp.mosaic-save-000000", true, true},
      {"sheet.bmp.mosaic-save-AbCdEf", false, false},  // younger than a minute
      {"other.bmp.mosaic-save-x3Lq9Z", true, false},   // another target's
      {"sheet.bmp.mosaic-save-x3Lq9", true, false},    // five letters
      {"sheet.bmp.mosaic-save-x3Lq9Z0", true, false},  // seven
      {"sheet.bmp.mosaic-save-x3-q9Z", true, false},   // not a letter or digit
      {"sheet.bmp.x3Lq9Z", true, false},               // no marker
      {"sheet.bmp.mosaic-save-x3Lq9Z.bak", true, false},
      {"xsheet.bmp.mosaic-save-x3Lq9Z", true, false},
  };
  const auto minutes_ago = [](int minutes) {
    return fs::file_time_type::clock::now() - std::chrono::minutes(minutes);
  };
  for (const SaveTemporary temporary : kTemporaries) {
    SCOPED_TRACE(static_cast<int>(temporary));
    const TempDir temp;
    const fs::path target = temp.path() / "sheet.bmp";
    write_file(target, std::vector<std::uint8_t>{'o', 'l', 'd'});
    for (const LeftoverCase& c : cases) {
      write_file(temp.path() / c.name, std::vector<std::uint8_t>{'n', 'e'});
      if (c.old) fs::last_write_time(temp.path() / c.name, minutes_ago(2));
    }
    const fs::path directory = temp.path() / "sheet.bmp.mosaic-save-Folder";
    fs::create_directory(directory);
    std::error_code unset;  // Windows sets no folder's time through the standard library
    fs::last_write_time(directory, minutes_ago(2), unset);

    ASSERT_EQ(save_file(target.string().c_str(), writes("new"), temporary), SaveResult::kSaved);
    EXPECT_EQ(text_of(target), "new");
    for (const LeftoverCase& c : cases) {
      EXPECT_EQ(fs::exists(temp.path() / c.name), !c.removed) << c.name;
    }
    EXPECT_TRUE(fs::is_directory(directory));
  }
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
  for (const SaveTemporary temporary : kTemporaries) {
    SCOPED_TRACE(static_cast<int>(temporary));
    const TempDir temp;
    const fs::path target = temp.path() / "kept.bmp";
    write_file(target, std::vector<std::uint8_t>{1});
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(save_file(target.string().c_str(), writes("new"), temporary), SaveResult::kSaved);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    const mode_t mask = umask(022);
    const fs::path fresh = temp.path() / "fresh.bmp";
    const SaveResult result = save_file(fresh.string().c_str(), writes("new"), temporary);
    umask(mask);
    ASSERT_EQ(result, SaveResult::kSaved);
    EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
  }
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

  // Old leftovers: the file's own beside it go with the save; none is looked for under the
  // link's name, whose file this is not.
  const fs::path own = temp.path() / "real" / "t.bmp.mosaic-save-a1B2c3";
  const fs::path links = temp.path() / "out.bmp.mosaic-save-a1B2c3";
  for (const fs::path& leftover : {own, links}) {
    write_file(leftover, std::vector<std::uint8_t>{'n'});
    fs::last_write_time(leftover, fs::file_time_type::clock::now() - std::chrono::minutes(5));
  }

  for (const SaveTemporary temporary : kTemporaries) {
    ASSERT_EQ(save_file(link.string().c_str(), writes("new"), temporary), SaveResult::kSaved);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_symlink(temp.path() / "hop"));
    EXPECT_EQ(text_of(file), "new");
    EXPECT_EQ(entry_count(temp.path() / "real"), 1u);
    EXPECT_EQ(entry_count(temp.path()), 4u);
    EXPECT_TRUE(fs::exists(links));
  }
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
