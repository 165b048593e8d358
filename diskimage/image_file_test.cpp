#include "diskimage/image_file.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "diskimage/dir_lookup.h"
#include "diskimage/disk_image.h"
#include "testsupport/disk_image_test_fixture.h"
#include "testsupport/fdi_builder.h"
#include "testsupport/file_bytes.h"

namespace {

constexpr std::size_t kMapBytes = 13104;
constexpr std::size_t kTileBytes = 30720;
constexpr std::uint8_t kUntouched = 0xA5;

struct WholeFileCase {
  FdiGeometry geometry;
  bool fragmented;
};

class WholeFileTest : public DiskImageTest, public testing::WithParamInterface<WholeFileCase> {};

// MAP.BIN fills 12 1024-byte sectors and 816 bytes of a 13th, or 25 512-byte sectors and 304
// bytes of a 26th; EGCTILES.BIN fills 30 clusters exactly. Both come back byte for byte
// whether their clusters lie in order or scattered.
TEST_P(WholeFileTest, ReadsFilesOfExactlyTheBufferSize) {
  FdiBuilder builder(GetParam().geometry);
  FdiEntryOptions options;
  options.fragmented = GetParam().fragmented;
  const std::vector<std::uint8_t> map = pattern_bytes(kMapBytes, 1);
  const std::vector<std::uint8_t> tiles = pattern_bytes(kTileBytes, 2);
  EXPECT_EQ(builder.add_file("MAP.BIN", map, options).clusters.size(), 13u);
  EXPECT_EQ(builder.add_file("egctiles.bin", tiles, options).clusters.size(), 30u);
  open_built(builder);

  std::vector<std::uint8_t> buffer(kMapBytes, kUntouched);
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(read_image_file(image_, "map.bin", buffer, 1), 0); }),
            "");
  EXPECT_EQ(buffer, map);
  buffer.assign(kTileBytes, kUntouched);
  EXPECT_EQ(
      captured_stdout([&] { EXPECT_EQ(read_image_file(image_, "EGCTILES.BIN", buffer, 1), 0); }),
      "");
  EXPECT_EQ(buffer, tiles);
}

// Writing the whole file through its chain and reading it back.
TEST_P(WholeFileTest, WritesAFileInPlace) {
  FdiBuilder builder(GetParam().geometry);
  FdiEntryOptions options;
  options.fragmented = GetParam().fragmented;
  builder.add_file("MAP.BIN", pattern_bytes(kMapBytes, 1), options);
  open_built(builder);
  const std::vector<std::uint8_t> fat_before(
      image_.image_data.begin(),
      image_.image_data.begin() +
          static_cast<std::ptrdiff_t>(sector_offset(image_, image_.data_start)));
  const std::vector<std::uint8_t> replacement = pattern_bytes(kMapBytes, 9);
  EXPECT_EQ(
      captured_stdout([&] { EXPECT_EQ(write_image_file(image_, "MAP.BIN", replacement, 0), 0); }),
      "");
  std::vector<std::uint8_t> buffer(kMapBytes);
  EXPECT_EQ(read_image_file(image_, "MAP.BIN", buffer, 0), 0);
  EXPECT_EQ(buffer, replacement);
  // Boot sector, FAT copies and root directory stay as they were.
  EXPECT_TRUE(std::equal(fat_before.begin(), fat_before.end(), image_.image_data.begin()));
}

INSTANTIATE_TEST_SUITE_P(Layouts, WholeFileTest,
                         testing::Values(WholeFileCase{FdiGeometry::k1232Sectors, false},
                                         WholeFileCase{FdiGeometry::k1232Sectors, true},
                                         WholeFileCase{FdiGeometry::k1440Sectors, false},
                                         WholeFileCase{FdiGeometry::k1440Sectors, true},
                                         WholeFileCase{FdiGeometry::k1280Sectors, false},
                                         WholeFileCase{FdiGeometry::k1280Sectors, true}),
                         [](const testing::TestParamInfo<WholeFileCase>& param_info) {
                           return fdi_geometry_name(param_info.param.geometry) +
                                  (param_info.param.fragmented ? "Fragmented" : "Contiguous");
                         });

// One file per case, read into a 13104-byte buffer filled with kUntouched beforehand.
struct ReadCase {
  const char* label;
  std::size_t data_bytes;
  FdiEntryOptions options;
  int result;
  const char* output;
  std::size_t bytes_copied;  // from the start of the buffer; the rest stays kUntouched
};

FdiEntryOptions options() {
  return FdiEntryOptions();
}

const ReadCase kReadCases[] = {
    {"SmallerFile", 100, options(), 0, "file size mismatch 'FILE.BIN' 100 != 13104 ... ignored\n",
     100},
    {"LargerFile", kMapBytes + 1, options(), -1, "file size error 'FILE.BIN' 13105 > 13104\n", 0},
    // A size of 2^31 or more is refused, never taken for a negative length.
    {"SizeWithTopBitSet", 100, options().with_size(0x80000000u), -1,
     "file size error 'FILE.BIN' 2147483648 > 13104\n", 0},
    // An empty file never touches its chain, whatever its first cluster.
    {"EmptyFile", 0, options().with_first_cluster(0xFFF), 0,
     "file size mismatch 'FILE.BIN' 0 != 13104 ... ignored\n", 0},
    // The chain may go on past the file's last cluster.
    {"ChainLongerThanFile", 5000, options().with_size(2000), 0,
     "file size mismatch 'FILE.BIN' 2000 != 13104 ... ignored\n", 2000},
    // Chains that end before the size is covered: the clusters before the break are copied.
    {"ChainEndsEarly", kMapBytes, options().with_chain_break(4, 0xFFF), -1,
     "illegal cluster 0xFFF\n", 5 * 1024},
    {"ChainReachesFreeEntry", kMapBytes, options().with_chain_break(2, 0x000), -1,
     "illegal cluster 0x0\n", 3 * 1024},
    {"ChainReachesCluster1", kMapBytes, options().with_chain_break(0, 0x001), -1,
     "illegal cluster 0x1\n", 1024},
    {"ChainEndsWithReservedLink", kMapBytes, options().with_chain_break(0, 0xFF0), -1,
     "illegal cluster 0xFF0\n", 1024},
    {"ChainLeavesDataArea", kMapBytes, options().with_chain_break(1, 1223), -1,
     "can't get sector from cluster 0x4C7\n", 2 * 1024},
    {"LastLinkBeforeReservedValues", kMapBytes, options().with_chain_break(1, 0xFEF), -1,
     "can't get sector from cluster 0xFEF\n", 2 * 1024},
    {"FirstClusterOutsideData", kMapBytes, options().with_first_cluster(1223), -1,
     "can't get sector from cluster 0x4C7\n", 0},
    {"FirstClusterZero", kMapBytes, options().with_first_cluster(0), -1, "illegal cluster 0x0\n",
     0},
    {"SizeBeyondData", 1024, options().with_size(3000), -1,
     "file size mismatch 'FILE.BIN' 3000 != 13104 ... ignored\nillegal cluster 0xFFF\n", 1024},
};

class ReadTest : public DiskImageTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTest, CopiesAlongTheChain) {
  const ReadCase& c = GetParam();
  FdiBuilder builder(FdiGeometry::k1232Sectors);
  const std::vector<std::uint8_t> data = pattern_bytes(c.data_bytes, 3);
  builder.add_file("FILE.BIN", data, c.options);
  open_built(builder);
  const ByteBuffer image_before = image_.image_data;

  std::vector<std::uint8_t> buffer(kMapBytes, kUntouched);
  int result = 0;
  EXPECT_EQ(captured_stdout([&] { result = read_image_file(image_, "FILE.BIN", buffer, 0); }),
            c.output);
  EXPECT_EQ(result, c.result);
  std::vector<std::uint8_t> expected(kMapBytes, kUntouched);
  std::copy(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(c.bytes_copied),
            expected.begin());
  EXPECT_EQ(buffer, expected);
  EXPECT_EQ(image_.image_data, image_before);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReadTest, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& param_info) {
                           return param_info.param.label;
                         });

// A chain that comes back to one of its own clusters before the size is covered is broken: the
// clusters it would hand out again are not the rest of the file. Reading and writing stop at
// the repeated link after the clusters before it, like at a chain that ends too soon.
TEST_F(DiskImageTest, StopsAtAChainThatLoopsBeforeTheSizeIsCovered) {
  FdiBuilder builder(FdiGeometry::k1280Sectors);
  const std::vector<std::uint8_t> data = pattern_bytes(3 * 1024, 4);
  // Cluster 3's link goes back to cluster 1's: 1, 2, 3, 1, 2, 3, ...
  const FdiPlacement placed = builder.add_file("LOOP.BIN", data, options().with_size(kMapBytes));
  builder.set_fat_entry(placed.clusters[2], static_cast<std::uint16_t>(placed.clusters[0]));
  ASSERT_EQ(placed.clusters[0], 2);
  open_built(builder);
  const std::string message = "illegal cluster 0x2\n";

  std::vector<std::uint8_t> buffer(kMapBytes, kUntouched);
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(read_image_file(image_, "LOOP.BIN", buffer, 0), -1); }),
            message);
  std::vector<std::uint8_t> expected(kMapBytes, kUntouched);
  std::copy(data.begin(), data.end(), expected.begin());
  EXPECT_EQ(buffer, expected);

  std::vector<std::uint8_t> written(4 * 1024);
  for (std::size_t i = 0; i < written.size(); ++i)
    written[i] = static_cast<std::uint8_t>(i / 1024 + 1);
  EXPECT_EQ(
      captured_stdout([&] { EXPECT_EQ(write_image_file(image_, "LOOP.BIN", written, 0), -1); }),
      "file size mismatch 'LOOP.BIN' 13104 != 4096 ... ignored\n" + message);
  // The three clusters of the loop were written once each, with the data's first 3072 bytes.
  std::vector<std::uint8_t> file(kMapBytes);
  ASSERT_EQ(captured_stdout([&] { EXPECT_EQ(read_image_file(image_, "LOOP.BIN", file, 0), -1); }),
            message);
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 3 * 1024),
            std::vector<std::uint8_t>(written.begin(), written.begin() + 3 * 1024));
}

// A chain that goes on past the file's last cluster, even back into the file, is no error.
TEST_F(DiskImageTest, ReadsAFileWhoseChainLoopsBehindItsLastCluster) {
  FdiBuilder builder(FdiGeometry::k1232Sectors);
  const std::vector<std::uint8_t> data = pattern_bytes(3 * 1024, 6);
  const FdiPlacement placed = builder.add_file("LOOP.BIN", data);
  builder.set_fat_entry(placed.clusters[2], static_cast<std::uint16_t>(placed.clusters[0]));
  open_built(builder);
  std::vector<std::uint8_t> buffer(data.size());
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(read_image_file(image_, "LOOP.BIN", buffer, 0), 0); }),
            "");
  EXPECT_EQ(buffer, data);
}

TEST_F(DiskImageTest, ReadAndWriteNameTheFileTheyCannotFind) {
  FdiBuilder builder(FdiGeometry::k1440Sectors);
  builder.add_file("map.bin", pattern_bytes(100));
  open_built(builder);
  std::vector<std::uint8_t> buffer(100);
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(read_image_file(image_, "MAP.BIN", buffer, 0), -1); }),
            "can't find 'MAP.BIN'\n");
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(write_image_file(image_, "MAP.BIN", buffer, 0), -1); }),
            "can't find 'MAP.BIN'\n");
  EXPECT_EQ(
      captured_stdout([&] { EXPECT_EQ(read_image_file(image_, "MAPDATA.BINARY", buffer, 1), -1); }),
      "illegal filename 'MAPDATA.BINARY'\n");
  EXPECT_EQ(
      captured_stdout([&] { EXPECT_EQ(write_image_file(image_, "MAPDATA12.BIN", buffer, 1), -1); }),
      "illegal filename 'MAPDATA12.BIN'\n");
}

class WriteTest : public DiskImageTest {
 protected:
  // FILE.BIN of 3000 bytes in scattered 512-byte sectors, then the image opened.
  void SetUp() override {
    DiskImageTest::SetUp();
    FdiBuilder builder(FdiGeometry::k1440Sectors);
    original_ = pattern_bytes(3000, 5);
    placed_ = builder.add_file("FILE.BIN", original_, options().with_fragments());
    open_built(builder);
    before_ = image_.image_data;
  }

  // The image as it should be after the file's first bytes became data.
  ByteBuffer expected_image(const std::vector<std::uint8_t>& data) const {
    ByteBuffer image = before_;
    for (std::size_t i = 0; i < data.size(); ++i) {
      const auto cluster = static_cast<std::size_t>(placed_.clusters[i / 1024]);
      image[4096 + (14 + (cluster - 2) * 2) * 512 + i % 1024] = data[i];
    }
    return image;
  }

  std::vector<std::uint8_t> original_;
  FdiPlacement placed_;
  ByteBuffer before_;
};

// Fewer bytes than the file holds change only the file's first bytes; its entry keeps its size.
TEST_F(WriteTest, ShortDataOverwritesTheStartOfTheFile) {
  const std::vector<std::uint8_t> data = pattern_bytes(1500, 6);
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(write_image_file(image_, "file.bin", data, 1), 0); }),
            "file size mismatch 'file.bin' 3000 != 1500 ... ignored\n");
  EXPECT_EQ(image_.image_data, expected_image(data));
  EXPECT_EQ(image_file_size(image_, "FILE.BIN", 0), 3000);
}

TEST_F(WriteTest, MoreDataThanTheFileHoldsIsRefused) {
  const std::vector<std::uint8_t> data = pattern_bytes(3001, 6);
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(write_image_file(image_, "FILE.BIN", data, 0), -1); }),
            "file size error 'FILE.BIN' 3000 < 3001\n");
  EXPECT_EQ(image_.image_data, before_);
}

// A broken chain stops the write; the clusters before the break keep what was written.
TEST_F(WriteTest, BrokenChainLeavesAPartialWrite) {
  image_.fat[static_cast<std::size_t>(placed_.clusters[1])] = 0xFFF;
  const std::vector<std::uint8_t> data = pattern_bytes(3000, 6);
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(write_image_file(image_, "FILE.BIN", data, 0), -1); }),
            "illegal cluster 0xFFF\n");
  EXPECT_EQ(image_.image_data,
            expected_image(std::vector<std::uint8_t>(data.begin(), data.begin() + 2048)));
}

TEST_F(DiskImageTest, SaveReproducesTheImageFile) {
  FdiBuilder builder(FdiGeometry::k1232Sectors);
  builder.add_file("MAP.BIN", pattern_bytes(kMapBytes), options().with_fragments());
  const std::vector<std::uint8_t> bytes = builder.build();
  open_built(builder);
  const std::string copy = (dir_.path() / "copy.fdi").string();
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(save_disk_image(image_, copy.c_str()), 0); }), "");
  EXPECT_EQ(read_file(copy), bytes);

  // A saved change survives a fresh open, replacing the earlier copy.
  const std::vector<std::uint8_t> replacement = pattern_bytes(kMapBytes, 7);
  ASSERT_EQ(write_image_file(image_, "MAP.BIN", replacement, 0), 0);
  ASSERT_EQ(save_disk_image(image_, copy.c_str()), 0);
  free_disk_image(image_);
  ASSERT_EQ(open_disk_image(image_, copy.c_str(), 4096), 0);
  std::vector<std::uint8_t> buffer(kMapBytes);
  EXPECT_EQ(read_image_file(image_, "MAP.BIN", buffer, 0), 0);
  EXPECT_EQ(buffer, replacement);
  EXPECT_EQ(std::filesystem::file_size(copy), bytes.size());
}

// A save that fails leaves the file it would have replaced as it was: a closed record has no
// image to deliver, so nothing is written, neither over an existing file nor as a new one.
TEST_F(DiskImageTest, FailedSaveLeavesTheOldFileUntouched) {
  const std::string path = (dir_.path() / "closed.fdi").string();
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(save_disk_image(image_, path.c_str()), -1); }),
            "write error '" + path + "'\n");
  EXPECT_FALSE(std::filesystem::exists(path));

  const std::vector<std::uint8_t> old_image = pattern_bytes(5000, 4);
  write_file(path, old_image);
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(save_disk_image(image_, path.c_str()), -1); }),
            "write error '" + path + "'\n");
  EXPECT_EQ(read_file(path), old_image);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file left beside it
}

TEST_F(DiskImageTest, SaveIntoAMissingDirectoryIsAnOpenError) {
  open_built(FdiBuilder(FdiGeometry::k1280Sectors));
  const std::string path = (dir_.path() / "no-such-dir" / "copy.fdi").string();
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(save_disk_image(image_, path.c_str()), -1); }),
            "open error '" + path + "'\n");
}

// A full device: the write cannot be delivered and is reported, not taken for success.
TEST_F(DiskImageTest, SaveToAFullDeviceIsAWriteError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  open_built(FdiBuilder(FdiGeometry::k1280Sectors));
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(save_disk_image(image_, "/dev/full"), -1); }),
            "write error '/dev/full'\n");
}

}  // namespace
