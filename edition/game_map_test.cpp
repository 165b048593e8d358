/*
 * Runs load, store and save of MAP.BIN against disk images and data directories built in temporary
 * directories, then compares the bytes on the host and the printed messages. Successful round
 * trips must change the maps' bytes and no others; refused ones must print the exact lines
 * expected and return -1. Test data comes from random_bytes with a different seed for each file,
 * so bytes of one file that strayed into another would show. Standard output is captured around
 * the calls under test, and a capture is ended before its text is compared.
 */
#include "edition/game_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host_fs.h"
#include "testsupport/fdi_builder.h"
#include "testsupport/file_bytes.h"
#include "testsupport/floppy_builders.h"
#include "testsupport/random_bytes.h"
#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The result holds a pointer into the string it is given, so the tests keep the path in a local
// variable that outlives the load.
EditionFiles disk_files(const std::string& image) {
  return EditionFiles{GameEdition::kPc98, image.c_str(), nullptr};
}

EditionFiles directory_files(const std::string& data) {
  return EditionFiles{GameEdition::kDos, nullptr, data.c_str()};
}

// MAP.BIN's bytes as the four unpacked maps that store_game_map takes.
MapData unpacked(const Bytes& map_bin) {
  // The copy has no length check, so map_bin must not be longer than MapData; the tests pass 13104
  // bytes.
  MapData maps{};
  std::copy(map_bin.begin(), map_bin.end(), maps.begin());
  // An EXPECT is used because gtest's ASSERT macros return without a value and so do not compile
  // in a function that returns one.
  EXPECT_EQ(unpack_map_data(maps), 0);
  return maps;
}

// MAP.BIN goes back along its own chain, scattered over the volume: the new image differs from
// the old one inside MAP.BIN's clusters and nowhere else, and reads back as written.
TEST(SaveGameMap, ChangesOnlyMapBinsClustersOfTheImage) {
  for (const FdiGeometry geometry : {FdiGeometry::k1232Sectors, FdiGeometry::k1440Sectors}) {
    const TempDir work;
    const std::string image = (work.path() / "game.fdi").string();
    FdiBuilder builder(geometry);
    // Files are placed before and after MAP.BIN so that a write that strays from its chain would
    // hit known contents.
    builder.add_file("EGCTILES.BIN", random_bytes(30720, 1));
    const FdiPlacement placed =
        builder.add_file("map.bin", random_bytes(13104, 2), FdiEntryOptions().with_fragments());
    builder.add_file("OTHER.BIN", random_bytes(5000, 3));
    builder.write(image);
    const Bytes before = read_file(image);

    GameMap game_map;
    testing::internal::CaptureStdout();
    ASSERT_EQ(load_game_map(disk_files(image), game_map), 0);
    const Bytes new_maps = random_bytes(13104, 4);
    ASSERT_EQ(store_game_map(game_map, unpacked(new_maps)), 0);
    // The maps were unpacked for the store, so equality here also shows that unpacking and packing
    // again gives back the same 13104 bytes.
    EXPECT_EQ(game_map.file, new_maps);
    ASSERT_EQ(save_game_map(game_map), 0);
    // Empty output means that neither a warning nor an error was printed from the load to the
    // save.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    const Bytes after = read_file(image);
    // The size must match before anything else, since the loops below index both images with the
    // same positions.
    ASSERT_EQ(after.size(), before.size());
    const FdiLayout& layout = builder.layout();
    std::vector<bool> in_map(after.size(), false);
    // Counts the bytes of MAP.BIN in chain order across the scattered clusters. With clusters of
    // 1024 bytes, for example, 13104 bytes take 13 of them, and the last holds 816 new bytes
    // followed by 208 old ones.
    std::size_t position = 0;
    for (const std::int32_t cluster : placed.clusters) {
      // Cluster offsets count from the start of the volume, which follows the FDI header in the
      // image file.
      const std::size_t start = kFdiHeaderBytes + layout.cluster_offset(cluster);
      for (std::size_t i = 0; i < static_cast<std::size_t>(layout.cluster_size()); ++i) {
        in_map[start + i] = true;
        // The part of the last cluster past the file keeps its old bytes.
        ASSERT_EQ(after[start + i],
                  position < new_maps.size() ? new_maps[position] : before[start + i]);
        ++position;
      }
    }
    // Everything outside the chain is compared too: the header, the directory, the other files and
    // the free space.
    for (std::size_t i = 0; i < after.size(); ++i) {
      if (!in_map[i]) {
        ASSERT_EQ(after[i], before[i]) << "byte " << i;
      }
    }
  }
}

// A 2HD volume holding MAP.BIN as a floppy disk, ready for any container's builder; sector,
// when given, receives the volume sector of MAP.BIN's first cluster.
FloppyDisk disk_with_map(const Bytes& map_bin, std::int32_t* sector = nullptr) {
  FdiBuilder builder(FdiGeometry::k1232Sectors);
  const FdiPlacement placed =
      builder.add_file("MAP.BIN", map_bin, FdiEntryOptions().with_fragments());
  // FAT numbers its data clusters from 2, and here one cluster is taken as one sector. With
  // data_start 11 and a first cluster of 5 the result is 14. The file must not be empty, or it
  // would have no first cluster.
  if (sector != nullptr) *sector = builder.layout().data_start + placed.clusters.front() - 2;
  return disk_from_volume(builder.build_volume(), builder.layout());
}

// The image is saved in its own container: the file read afresh holds the new maps, and the
// bytes saved are those game_map_file offers.
TEST(SaveGameMap, WritesAD88ImageBackAsD88) {
  const TempDir work;
  const std::string image = (work.path() / "game.d88").string();
  write_file(image, build_d88(disk_with_map(random_bytes(13104, 8))));
  GameMap game_map;
  testing::internal::CaptureStdout();
  ASSERT_EQ(load_game_map(disk_files(image), game_map), 0);
  ASSERT_EQ(check_write_back(game_map), 0);
  const Bytes new_maps = random_bytes(13104, 9);
  ASSERT_EQ(store_game_map(game_map, unpacked(new_maps)), 0);
  ASSERT_EQ(save_game_map(game_map), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const std::span<const std::uint8_t> offered = game_map_file(game_map);
  // Compared inside EXPECT_TRUE so that a mismatch does not print the bytes of whole images.
  EXPECT_TRUE(read_file(image) == Bytes(offered.begin(), offered.end()));

  // A fresh record, so that nothing left from the first load can pass for what was saved.
  GameMap again;
  ASSERT_EQ(load_game_map(disk_files(image), again), 0);
  EXPECT_EQ(again.file, new_maps);
  EXPECT_EQ(again.image.container, ImageContainer::kD88);
}

TEST(CheckWriteBack, RefusesAnImageWhoseHeaderSaysWriteProtected) {
  const Bytes map_bin = random_bytes(13104, 10);
  const struct {
    const char* name;
    const char* file_name;
    // A plain function pointer lets the table hold builders and captureless lambdas alike.
    Bytes (*build)(const FloppyDisk&);
    std::size_t flag;  // the write-protect byte set to 0x10, if any
    const char* line;  // "{image}" stands for the image's path
  } cases[] = {
      {"D88", "game.d88", [](const FloppyDisk& d) { return build_d88(d); }, 0x1A,
       "error: '{image}' is write-protected (its D88 header says so)\n"},
      {"NfdR1", "game.nfd", build_nfd_r1, 0x114,
       "error: '{image}' is write-protected (its NFD header says so)\n"},
      {"Fdd", "game.fdd", build_fdd, 0x88,
       "error: '{image}' is write-protected (its FDD header says so)\n"},
      {"D88NotProtected", "free.d88", [](const FloppyDisk& d) { return build_d88(d); }, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir work;
    const std::string image = (work.path() / c.file_name).string();
    Bytes file = c.build(disk_with_map(map_bin));
    // A flag of 0 leaves the image as built, and check_write_back must then accept it without
    // printing.
    if (c.flag != 0) file[c.flag] = 0x10;
    write_file(image, file);
    GameMap game_map;
    testing::internal::CaptureStdout();
    // Loading must succeed even for a write-protected image, and without a message: the refusal
    // belongs to check_write_back alone.
    ASSERT_EQ(load_game_map(disk_files(image), game_map), 0);
    EXPECT_EQ(check_write_back(game_map), c.flag != 0 ? -1 : 0);
    std::string expected = c.line;
    // The guard is needed because the unprotected case expects no text: find would return npos
    // there and replace would throw. The 7 is the length of "{image}".
    if (!expected.empty()) expected.replace(expected.find("{image}"), 7, image);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
  }
}

// A sector of MAP.BIN marked deleted may be read (with the read's warning) but not written
// over: the store is refused after a line naming it, and nothing is offered but the old file.
TEST(StoreGameMap, RefusesToWriteOverAMarkedSector) {
  const TempDir work;
  const std::string image = (work.path() / "marked.d88").string();
  std::int32_t first = 0;
  FloppyDisk disk = disk_with_map(random_bytes(13104, 11), &first);
  // Turns the volume sector into cylinder, head and record for 8 sectors a track and 2 heads,
  // records counting from 1. Sector 14 gives C=0, H=1, R=7.
  const int c = first / 16, h = first / 8 % 2, r = first % 8 + 1;
  find_sector(disk, c, h, r).deleted = true;
  const std::string id =
      "C=" + std::to_string(c) + " H=" + std::to_string(h) + " R=" + std::to_string(r);
  // Built after the sector is marked, so this is the very image that the refused store must leave
  // as it was.
  const Bytes before = build_d88(disk);
  write_file(image, before);
  GameMap game_map;
  testing::internal::CaptureStdout();
  // The result is kept and checked only after the capture has ended, because a failing ASSERT
  // would leave the test with the output still captured.
  const int loaded = load_game_map(disk_files(image), game_map);
  const std::string load_lines = testing::internal::GetCapturedStdout();
  ASSERT_EQ(loaded, 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(store_game_map(game_map, unpacked(random_bytes(13104, 12))), -1);
  EXPECT_EQ(load_lines + testing::internal::GetCapturedStdout(),
            "damaged sector '" + image + "' " + id + " (deleted data) ... used\n" +
                "can't write sector '" + image + "' " + id + " (deleted data)\n" +
                "error: write disk image '" + image + "/MAP.BIN'\n");
  // The record's file already holds the new maps at this point, but what is offered for an image
  // comes from the container, which the refused write has not reached.
  const std::span<const std::uint8_t> offered = game_map_file(game_map);
  EXPECT_TRUE(Bytes(offered.begin(), offered.end()) == before);
}

// A data directory's MAP.BIN keeps the bytes past the maps, which the map tools never read.
TEST(SaveGameMap, KeepsTheBytesPastTheMapsInADataDirectory) {
  const TempDir work;
  // Seven bytes more than the maps, enough to show whether the tail survives the load, the store
  // and the save.
  const Bytes file = random_bytes(13104 + 7, 5);
  write_file(work.path() / "MAP.BIN", file);
  const std::string data = work.path().string();
  GameMap game_map;
  ASSERT_EQ(load_game_map(directory_files(data), game_map), 0);
  ASSERT_EQ(game_map.file, file);
  ASSERT_EQ(store_game_map(game_map, unpacked(Bytes(13104, 0x22))), 0);
  ASSERT_EQ(save_game_map(game_map), 0);
  Bytes expected = file;
  std::fill(expected.begin(), expected.begin() + 13104, 0x22);
  EXPECT_EQ(read_file(work.path() / "MAP.BIN"), expected);
}

// One row of the table: what the image holds as MAP.BIN and what a refused load must print.
struct LoadCase {
  const char* name;
  std::optional<std::size_t> map_size;  // none: no MAP.BIN
  std::string output;                   // "{image}" stands for the image's path
};

TEST(LoadGameMap, RefusesAnImageWithoutAMapBinOfTheMapsSize) {
  // The sizes lie one byte to either side of 13104, so a check for only too short or only too long
  // would fail a case. An empty file is reported by its size, a missing one as not found.
  const LoadCase cases[] = {
      {"Missing", std::nullopt, "can't find 'MAP.BIN'\nerror: read disk image '{image}/MAP.BIN'\n"},
      {"Short", 13103, "error: '{image}/MAP.BIN' is 13103 bytes, not 13104\n"},
      {"Long", 13105, "error: '{image}/MAP.BIN' is 13105 bytes, not 13104\n"},
      {"Empty", 0, "error: '{image}/MAP.BIN' is 0 bytes, not 13104\n"},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir work;
    const std::string image = (work.path() / "game.fdi").string();
    FdiBuilder builder(FdiGeometry::k1280Sectors);
    // Tests whether a size is given, not whether it is zero, so the Empty case does add a file of
    // 0 bytes.
    if (c.map_size) builder.add_file("MAP.BIN", random_bytes(*c.map_size, 6));
    builder.write(image);
    GameMap game_map;
    testing::internal::CaptureStdout();
    EXPECT_EQ(load_game_map(disk_files(image), game_map), -1);
    std::string expected = c.output;
    // Needs no guard, since each expected output in this table contains the placeholder.
    expected.replace(expected.find("{image}"), 7, image);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
  }
}

TEST(LoadGameMap, RefusesAShortMapBinInADataDirectory) {
  const TempDir work;
  // One byte short of the maps. A data directory may hold a longer file, so only this side is
  // refused.
  write_file(work.path() / "MAP.BIN", random_bytes(13103, 7));
  const std::string data = work.path().string();
  GameMap game_map;
  testing::internal::CaptureStdout();
  EXPECT_EQ(load_game_map(directory_files(data), game_map), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "error: read '" + data + kDirectorySeparator + "MAP.BIN'\nerror: read map data\n");
}

}  // namespace
