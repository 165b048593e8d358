/*
 * Exercises key building, field decoding, entry searches and path walks, mostly against disk
 * images put together in memory. FdiBuilder lays out the files and directories and reports where
 * each was placed, and open_built loads the result into the fixture's image_. Search tests compare
 * the position of the found entry with the reported placement, which tells the right entry from a
 * lookalike. Tests that open several images in a loop free each one before the next round. Walk
 * tests also capture standard output, because the printed lines are part of the expected
 * behaviour.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diskimage/dir_lookup.h"
#include "diskimage/disk_image.h"
#include "testsupport/disk_image_test_fixture.h"
#include "testsupport/fdi_builder.h"

namespace {

// The explicit length takes just the compared bytes and does not depend on the terminating zero,
// which is checked separately.
std::string key_text(const ShortNameKey& key) {
  return std::string(key.data(), 11);
}

// For names that fit 8.3 form; a name that does not is reported as a failure, but the filled key
// is still returned.
ShortNameKey key_of(const char* name) {
  ShortNameKey key{};
  EXPECT_EQ(make_short_name(key, name), 0) << name;
  return key;
}

// The expected key counts for failing names as well, since make_short_name fills it in either
// case.
struct ShortNameCase {
  const char* name;
  const char* key;  // 11 characters
  int result;
};

const ShortNameCase kShortNameCases[] = {
    {"MAP.BIN", "MAP     BIN", 0},
    {"EGCTILES.BIN", "EGCTILESBIN", 0},
    {"map.bin", "map     bin", 0},  // letters keep their case
    {"A.B.C", "A       B.C", 0},    // a further dot belongs to the extension
    {".BIN", "        BIN", 0},
    {"A.", "A          ", 0},
    {"", "           ", 0},
    {"ABCDEFGH.BIN", "ABCDEFGHBIN", 0},
    {"ABCDEFGHI", "ABCDEFGH   ", -1},
    {"A.BINS", "A       BIN", -1},
    {"\xE5X.BIN", "\x05X      BIN", 0},  // 0xE5 would mark a deleted entry
    {"X\xE5.BIN", "X\xE5      BIN", 0},  // only the first byte is replaced
};

TEST(ShortNameTest, FillsTheKeyFromAn83Name) {
  for (const ShortNameCase& c : kShortNameCases) {
    ShortNameKey key;
    // A filler that occurs in no expected key, so a byte left unwritten shows up as a mismatch.
    key.fill('#');
    EXPECT_EQ(make_short_name(key, c.name), c.result) << c.name;
    EXPECT_EQ(key_text(key), c.key) << c.name;
    EXPECT_EQ(key[11], '\0') << c.name;
  }
}

TEST(DirEntryTest, FieldsAreLittleEndianAndTheSizeIsUnsigned) {
  std::array<std::uint8_t, 32> bytes{};
  bytes[26] = 0x34;
  bytes[27] = 0x12;
  bytes[28] = 0x78;
  bytes[29] = 0x56;
  bytes[30] = 0x34;
  // The top bit of the highest byte is set, so a size read as signed would come out negative here.
  bytes[31] = 0x92;
  EXPECT_EQ(dir_entry_cluster(DirEntry(bytes)), 0x1234);
  EXPECT_EQ(dir_entry_size(DirEntry(bytes)), 0x92345678u);
}

class DirSearchTest : public DiskImageTest {
 protected:
  // Offset of a found entry from the start of the volume.
  std::size_t volume_offset_of(DirEntry entry) const {
    // The volume begins 4096 bytes into image_data, while the builder's entry offsets count from
    // the volume. The entry must point into image_, or the subtraction means nothing.
    return static_cast<std::size_t>(entry.data() - image_.image_data.data()) - 4096;
  }
};

struct CaseMatchCase {
  const char* stored;
  const char* sought;
  int ignore_case;
  bool found;
};

// In the last row the key ends in a padding space where the stored name has N, so a shorter name
// does not match as a prefix.
const CaseMatchCase kCaseMatchCases[] = {
    {"MAP.BIN", "MAP.BIN", 0, true},
    {"MAP.BIN", "map.bin", 1, true},
    {"MAP.BIN", "map.bin", 0, false},
    {"map.bin", "MAP.BIN", 1, true},
    {"Map.Bin", "mAP.bIN", 1, true},
    {"map.bin", "map.bin", 0, true},
    // Only letters fold: '@' and '`', '[' and '{' differ by the same bit as 'A' and 'a'.
    {"MAP@.BIN", "MAP`.BIN", 1, false},
    {"MAP[.BIN", "MAP{.BIN", 1, false},
    {"MAP.BIN", "MAP.BI", 1, false},
};

TEST_F(DirSearchTest, MatchesNamesWithOrWithoutCase) {
  for (const CaseMatchCase& c : kCaseMatchCases) {
    SCOPED_TRACE(testing::Message() << c.stored << " / " << c.sought << " / " << c.ignore_case);
    FdiBuilder builder(FdiGeometry::k1280Sectors);
    // A different name in front, so a match has to come from comparing names and not from taking
    // the first entry.
    builder.add_file("OTHER.BIN", pattern_bytes(10));
    const FdiPlacement placed = builder.add_file(c.stored, pattern_bytes(10));
    open_built(builder);
    const std::optional<DirEntry> entry =
        find_dir_entry(image_, 0, image_.root_dir_entries, key_of(c.sought), c.ignore_case);
    // Stops the test on a mismatch, so the offset check below runs only where a match was
    // expected.
    ASSERT_EQ(entry.has_value(), c.found);
    if (entry) {
      EXPECT_EQ(volume_offset_of(*entry), placed.entry_offset);
    }
    free_disk_image(image_);
  }
}

// Deleted, never-used and volume-label entries are compared like any other; a never-used
// entry does not end the search and a deleted one cannot match a key.
TEST_F(DirSearchTest, ExaminesEveryKindOfEntry) {
  FdiBuilder builder(FdiGeometry::k1232Sectors);
  builder.add_volume_label("ORVANE DISK");
  builder.add_deleted_entry(kFdiRoot, "XABC.BIN");
  builder.add_unused_entry(kFdiRoot);
  // The literal is split because A, B and C are hex digits and would otherwise be read as part of
  // the \x escape.
  const FdiPlacement stored_05 = builder.add_file(
      "\x05"
      "ABC.BIN",
      pattern_bytes(10));
  builder.add_unused_entry(kFdiRoot);
  const FdiPlacement map = builder.add_file("MAP.BIN", pattern_bytes(10));
  open_built(builder);

  // make_short_name turns the leading 0xE5 into 0x05, which is why the entry stored with 0x05 is
  // the one found.
  const std::optional<DirEntry> e5 = find_dir_entry(image_, 0, 192,
                                                    key_of("\xE5"
                                                           "ABC.BIN"),
                                                    0);
  ASSERT_TRUE(e5);
  EXPECT_EQ(volume_offset_of(*e5), stored_05.entry_offset);
  const std::optional<DirEntry> found = find_dir_entry(image_, 0, 192, key_of("MAP.BIN"), 0);
  ASSERT_TRUE(found);
  EXPECT_EQ(volume_offset_of(*found), map.entry_offset);
  // The label has no dot. Splitting it after its eighth character, the D, makes a key with the
  // same eleven bytes, "ORVANE DISK".
  const std::optional<DirEntry> label = find_dir_entry(image_, 0, 192, key_of("ORVANE D.ISK"), 0);
  ASSERT_TRUE(label);
  EXPECT_EQ(volume_offset_of(*label), 5u * 1024);  // the first root entry
}

TEST_F(DirSearchTest, NoBudgetFindsNothing) {
  FdiBuilder builder(FdiGeometry::k1440Sectors);
  builder.add_file("MAP.BIN", pattern_bytes(10));
  open_built(builder);
  // MAP.BIN sits in the first slot, so a budget of one is just enough; find_dir_entry turns away
  // zero and negative budgets before reading a sector.
  EXPECT_TRUE(find_dir_entry(image_, 0, 1, key_of("MAP.BIN"), 0));
  EXPECT_FALSE(find_dir_entry(image_, 0, 0, key_of("MAP.BIN"), 0));
  EXPECT_FALSE(find_dir_entry(image_, 0, -5, key_of("MAP.BIN"), 0));
}

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second testing::Test
// base beside the one from the fixture.
class RootBudgetTest : public DirSearchTest, public testing::WithParamInterface<FdiGeometry> {};

// The root directory's last slot is reached with the full budget and not with one less; a
// larger budget never reads on into the data area, where cluster 2 holds a lookalike entry.
TEST_P(RootBudgetTest, SearchStopsAtTheEndOfTheRootDirectory) {
  FdiBuilder builder(GetParam());
  const std::int32_t entries = builder.layout().root_dir_entries;
  // File content shaped like a directory entry; a search running past the root would take it for a
  // real one.
  std::array<std::uint8_t, 32> ghost{};
  const std::array<std::uint8_t, 11> ghost_name = fdi_entry_name("GHOST.BIN");
  std::copy(ghost_name.begin(), ghost_name.end(), ghost.begin());
  builder.add_file("DATA.BIN", ghost);  // cluster 2, right after the root directory
  // DATA.BIN has slot 0 and the fillers take slots 1 to entries - 2, which leaves the last slot
  // for LAST.BIN. With 192 entries that is 190 fillers and slot 191.
  for (std::int32_t i = 1; i < entries - 1; ++i)
    builder.add_unused_entry(kFdiRoot);
  const FdiPlacement last = builder.add_file("LAST.BIN", pattern_bytes(10));
  open_built(builder);
  EXPECT_EQ(last.entry_offset, static_cast<std::size_t>(image_.root_dir_start * image_.sector_size +
                                                        (entries - 1) * 32));

  EXPECT_TRUE(find_dir_entry(image_, 0, entries, key_of("LAST.BIN"), 0));
  // Start cluster 1 stands for the root just as 0 does, and the oversized budget is cut down to
  // the root's entry count.
  EXPECT_TRUE(find_dir_entry(image_, 1, 1000000, key_of("LAST.BIN"), 0));
  // One entry short: the budget runs out on the slot before LAST.BIN.
  EXPECT_FALSE(find_dir_entry(image_, 0, entries - 1, key_of("LAST.BIN"), 0));
  EXPECT_FALSE(find_dir_entry(image_, 0, 1000000, key_of("GHOST.BIN"), 0));
}

// Runs the test once per geometry, with the geometry's name in the test name.
INSTANTIATE_TEST_SUITE_P(Formats, RootBudgetTest, testing::ValuesIn(kAllGeometries),
                         [](const testing::TestParamInfo<FdiGeometry>& param_info) {
                           return fdi_geometry_name(param_info.param);
                         });

// A two-cluster subdirectory whose second cluster holds FAR.BIN.
class SubdirSearchTest : public DirSearchTest {
 protected:
  // NEAR.BIN lands in slot 2, behind the two slots a new subdirectory already uses, and the
  // fillers start at slot 3. With 32 entries per cluster they fill slots 3 to 36, and FAR.BIN gets
  // slot 37, well inside the second cluster.
  void build(FdiGeometry geometry, const FdiEntryOptions& options) {
    FdiBuilder builder(geometry);
    const FdiDir dir = builder.add_subdirectory(kFdiRoot, "GAME", 2, options);
    per_cluster_ = builder.layout().cluster_size() / 32;
    builder.add_file(dir, "NEAR.BIN", pattern_bytes(10));
    for (std::int32_t i = 3; i < per_cluster_ + 5; ++i)
      builder.add_unused_entry(dir);
    far_ = builder.add_file(dir, "FAR.BIN", pattern_bytes(10));  // slot per_cluster_ + 5
    clusters_ = builder.subdirectory_placement(dir).clusters;
    open_built(builder);
  }

  std::int32_t per_cluster_ = 0;
  FdiPlacement far_;
  std::vector<std::int32_t> clusters_;
};

TEST_F(SubdirSearchTest, FollowsTheChainWithinTheBudget) {
  for (const FdiGeometry geometry : kAllGeometries) {
    build(geometry, FdiEntryOptions().with_fragments());
    const std::int32_t first = clusters_[0];
    // A budget counts entries and slots count from 0, so reaching slot per_cluster_ + 5 costs one
    // more than its number: slot 37 needs 38.
    const std::int32_t slots_to_far = per_cluster_ + 6;
    const std::optional<DirEntry> far =
        find_dir_entry(image_, first, slots_to_far, key_of("FAR.BIN"), 0);
    ASSERT_TRUE(far);
    EXPECT_EQ(volume_offset_of(*far), far_.entry_offset);
    EXPECT_FALSE(find_dir_entry(image_, first, slots_to_far - 1, key_of("FAR.BIN"), 0));
    // NEAR.BIN is the third entry, so the limit is checked within the first cluster as well as
    // across the link.
    EXPECT_TRUE(find_dir_entry(image_, first, 3, key_of("NEAR.BIN"), 0));
    EXPECT_FALSE(find_dir_entry(image_, first, 2, key_of("NEAR.BIN"), 0));
    free_disk_image(image_);
  }
}

// A chain ended after its first cluster is searched for that cluster's entries only.
TEST_F(SubdirSearchTest, ChainEndingEarlyHidesLaterClusters) {
  build(FdiGeometry::k1232Sectors, FdiEntryOptions().with_chain_break(0, 0xFFF));
  // A budget of 1000 is far more than two clusters hold, so it is the chain that ends the search
  // and not the budget.
  EXPECT_TRUE(find_dir_entry(image_, clusters_[0], 1000, key_of("NEAR.BIN"), 0));
  EXPECT_FALSE(find_dir_entry(image_, clusters_[0], 1000, key_of("FAR.BIN"), 0));
  // Searching from the second cluster directly finds it.
  EXPECT_TRUE(find_dir_entry(image_, clusters_[1], 1000, key_of("FAR.BIN"), 0));
}

TEST_F(SubdirSearchTest, BrokenChainsEndTheSearch) {
  // Each value replaces the link from the first cluster to the second. FAR.BIN lies beyond that
  // link, so a search that stops there cannot find it.
  const std::uint16_t links[] = {0x000, 0x001, 0xFF0, 1223, 0xFEF};
  for (const std::uint16_t link : links) {
    SCOPED_TRACE(link);
    build(FdiGeometry::k1232Sectors, FdiEntryOptions().with_chain_break(0, link));
    EXPECT_FALSE(find_dir_entry(image_, clusters_[0], 1000, key_of("FAR.BIN"), 0));
    free_disk_image(image_);
  }
  build(FdiGeometry::k1232Sectors, {});
  // Here the number is the start cluster, so cluster_to_sector has to turn it down before any link
  // is followed.
  EXPECT_FALSE(find_dir_entry(image_, 1223, 1000, key_of("FAR.BIN"), 0));
}

// A chain that loops back on itself ends even with a budget that would never run out.
TEST_F(DiskImageTest, LoopingSubdirectoryChainEnds) {
  FdiBuilder builder(FdiGeometry::k1440Sectors);
  const FdiDir dir = builder.add_subdirectory(kFdiRoot, "LOOP", 2);
  const std::vector<std::int32_t> clusters = builder.subdirectory_placement(dir).clusters;
  // The second cluster now links back to the first, so no end mark is ever met; the count of
  // visited clusters in search_chain is what stops the walk.
  builder.set_fat_entry(clusters[1], static_cast<std::uint16_t>(clusters[0]));
  open_built(builder);
  EXPECT_FALSE(find_dir_entry(image_, clusters[0], 0x7FFFFFFF, key_of("NONE.BIN"), 0));
}

TEST_F(DiskImageTest, FileSizeOfARootFile) {
  FdiBuilder builder(FdiGeometry::k1232Sectors);
  // Stored in lower case: the lookup of "MAP.BIN" succeeds when case is ignored and fails when it
  // is not.
  builder.add_file("map.bin", pattern_bytes(13104));
  builder.add_file("HUGE.BIN", pattern_bytes(10), FdiEntryOptions().with_size(0xFFFFFFF0u));
  open_built(builder);
  EXPECT_EQ(image_file_size(image_, "MAP.BIN", 1), 13104);
  // 0xFFFFFFF0 is 4294967280, which has to survive as a positive 64-bit value.
  EXPECT_EQ(image_file_size(image_, "HUGE.BIN", 0), 0xFFFFFFF0LL);
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(image_file_size(image_, "MAP.BIN", 0), -1); }),
            "can't find 'MAP.BIN'\n");
  // Three letters of the extension fit and "ARY" is left over, so the name is refused before any
  // search.
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(image_file_size(image_, "MAP.BINARY", 1), -1); }),
            "illegal filename 'MAP.BINARY'\n");
}

// The word is the raw field value; the tests store it low byte first, except for attributes, which
// use its low byte alone.
struct FormatCase {
  std::uint16_t word;
  const char* text;
};

TEST(DirFormatTest, DateTimeAndAttributes) {
  std::array<std::uint8_t, 32> bytes{};
  // A view of bytes, so each change to the array below is seen by the next format call without
  // making a new entry.
  const DirEntry entry(bytes);
  // Impossible dates are expected to print as stored: 0x01A0 has month bits of 13 and day bits of
  // 0, giving 1980-13-00.
  const FormatCase dates[] = {{0x14B1, "1990-05-17"},
                              {0x0000, "1980-00-00"},
                              {0xFFFF, "2107-15-31"},
                              {0x01A0, "1980-13-00"}};
  for (const FormatCase& c : dates) {
    bytes[24] = static_cast<std::uint8_t>(c.word);
    bytes[25] = static_cast<std::uint8_t>(c.word >> 8);
    // Exactly the smallest size the header allows, ten characters and the zero.
    char text[11];
    format_dir_date(text, entry);
    EXPECT_STREQ(text, c.text);
  }
  // 0x001F holds 31 in the seconds field, which doubles to 62.
  const FormatCase times[] = {
      {0x6DAF, "13:45:30"}, {0x0000, "00:00:00"}, {0xFFFF, "31:63:62"}, {0x001F, "00:00:62"}};
  for (const FormatCase& c : times) {
    bytes[22] = static_cast<std::uint8_t>(c.word);
    bytes[23] = static_cast<std::uint8_t>(c.word >> 8);
    char text[9];
    format_dir_time(text, entry);
    EXPECT_STREQ(text, c.text);
  }
  // 0x0E sets bits 1, 2 and 3, so the h, s and v positions are filled and the others show a dash.
  const FormatCase attributes[] = {
      {0x21, "r----a"}, {0x10, "----d-"}, {0xFF, "rhsvda"}, {0x00, "------"}, {0x0E, "-hsv--"}};
  for (const FormatCase& c : attributes) {
    bytes[11] = static_cast<std::uint8_t>(c.word);
    char text[7];
    format_dir_attributes(text, entry);
    EXPECT_STREQ(text, c.text);
  }
}

// Root: GAME (directory, cluster 2) holding DATA (directory) holding MAP.BIN; a file at the
// root; EMPTY, a directory whose entry records size 0.
class WalkTest : public DiskImageTest {
 protected:
  // The order of the add calls matters, because the tests expect fixed cluster numbers such as
  // 0x0012 for the root's MAP.BIN. DATA gets date 0x0021, month 1 and day 1 of 1980, so its line
  // differs from the other entries' default date.
  void SetUp() override {
    DiskImageTest::SetUp();
    FdiBuilder builder(FdiGeometry::k1232Sectors);
    const FdiDir game = builder.add_subdirectory(kFdiRoot, "GAME", 1);
    const FdiDir data =
        builder.add_subdirectory(game, "DATA", 2, FdiEntryOptions().with_time(0).with_date(0x0021));
    builder.add_file(data, "MAP.BIN", pattern_bytes(13104));
    builder.add_file("MAP.BIN", pattern_bytes(100), FdiEntryOptions().with_attributes(0x21));
    const FdiDir empty =
        builder.add_subdirectory(kFdiRoot, "EMPTY", 1, FdiEntryOptions().with_size(0));
    builder.add_file(empty, "FILE", pattern_bytes(10));
    builder.add_file("HUGE.BIN", pattern_bytes(10), FdiEntryOptions().with_size(0xFFFFFFFFu));
    game_cluster_ = builder.subdirectory_placement(game).clusters[0];
    data_cluster_ = builder.subdirectory_placement(data).clusters[0];
    open_built(builder);
  }

  // Walks path, returning what it printed.
  std::string walk(const char* path, int expected_result, int ignore_case = 0) {
    testing::internal::CaptureStdout();
    // EXPECT carries on after a mismatch, so the capture started above is still ended and the next
    // one can begin.
    EXPECT_EQ(walk_dir_path(image_, path, cluster_, budget_, ignore_case), expected_result)
        << (path != nullptr ? path : "(null)");
    return testing::internal::GetCapturedStdout();
  }

  std::int32_t game_cluster_ = 0;
  std::int32_t data_cluster_ = 0;
  // -9 is a value no walk stores, so an output that was never written can be told from a real one.
  std::int32_t cluster_ = -9;
  std::int32_t budget_ = -9;
};

TEST_F(WalkTest, NoComponentsMeansTheRoot) {
  for (const char* path : {static_cast<const char*>(nullptr), "", "/", "///"}) {
    // Reset for each path, so values left by the previous walk cannot pass for this one's.
    cluster_ = budget_ = -9;
    EXPECT_EQ(walk(path, 0), "");
    EXPECT_EQ(cluster_, 0);
    EXPECT_EQ(budget_, 192);
  }
}

TEST_F(WalkTest, PrintsADebugLinePerComponent) {
  const std::string expected =
      "DEBUG: GAME              1024 1990-05-17 13:45:30 ----d- 0002\n"
      "DEBUG: DATA              2048 1980-01-01 00:00:00 ----d- 0003\n";
  EXPECT_EQ(walk("GAME/DATA", 0), expected);
  EXPECT_EQ(cluster_, data_cluster_);
  // DATA spans two clusters of 1024 bytes: 2048 / 32 = 64 entries.
  EXPECT_EQ(budget_, 64);
  EXPECT_EQ(walk("//GAME//DATA/", 0), expected);
  // The DEBUG line shows the key made from the path, not the stored name.
  EXPECT_EQ(walk("game/Data", 0, 1),
            "DEBUG: game              1024 1990-05-17 13:45:30 ----d- 0002\n"
            "DEBUG: Data              2048 1980-01-01 00:00:00 ----d- 0003\n");
  EXPECT_EQ(walk("GAME", 0), "DEBUG: GAME              1024 1990-05-17 13:45:30 ----d- 0002\n");
  EXPECT_EQ(cluster_, game_cluster_);
  EXPECT_EQ(budget_, 32);
}

TEST_F(WalkTest, AFileIsNotADirectory) {
  EXPECT_EQ(walk("MAP.BIN", -1),
            "DEBUG: MAP     BIN        100 1990-05-17 13:45:30 r----a 0012\n"
            "'MAP.BIN' is not directory\n");
  // The file's own cluster, 0x0012, and 100 / 32 = 3 remain in the outputs, since they are set
  // before the directory test fails.
  EXPECT_EQ(cluster_, 18);
  EXPECT_EQ(budget_, 3);
  // The size prints unsigned, never negative.
  EXPECT_EQ(walk("HUGE.BIN", -1),
            "DEBUG: HUGE    BIN 4294967295 1990-05-17 13:45:30 -----a 0015\n"
            "'HUGE.BIN' is not directory\n");
  EXPECT_EQ(budget_, 0x7FFFFFF);
}

TEST_F(WalkTest, FailuresNameTheWholePath) {
  EXPECT_EQ(walk("GAME/MAP.BIN", -1),
            "DEBUG: GAME              1024 1990-05-17 13:45:30 ----d- 0002\n"
            "can't find 'GAME/MAP.BIN'\n");
  // The failed lookup changes nothing, so the outputs still describe GAME, the last directory
  // reached.
  EXPECT_EQ(cluster_, game_cluster_);
  // Keys are made one component at a time, so GAME is found and printed before the leftover X in
  // BINX ends the walk.
  EXPECT_EQ(walk("GAME/LONGNAME.BINX/DATA", -1),
            "DEBUG: GAME              1024 1990-05-17 13:45:30 ----d- 0002\n"
            "illegal filename 'GAME/LONGNAME.BINX/DATA'\n");
  // Case counts by default, so the first component already fails and the outputs keep the root's
  // values.
  EXPECT_EQ(walk("game", -1), "can't find 'game'\n");
  EXPECT_EQ(cluster_, 0);
  EXPECT_EQ(budget_, 192);
}

// A directory entry of size 0 leaves no budget for what lies below it.
TEST_F(WalkTest, DirectoryOfSizeZeroHidesItsEntries) {
  // FILE really is stored in EMPTY's cluster, but 0 / 32 gives a budget of 0 and the cluster is
  // never read.
  EXPECT_EQ(walk("EMPTY/FILE", -1),
            "DEBUG: EMPTY                0 1990-05-17 13:45:30 ----d- 0013\n"
            "can't find 'EMPTY/FILE'\n");
}

}  // namespace
