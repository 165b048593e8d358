/*
 * Checks a disk image record from opening to closing: how the file's length selects a format, how
 * the packed FAT is decoded, and how clusters, sectors and cylinder/head/sector triples convert
 * into each other. A typical test builds a volume, writes it to a file, opens that into the
 * fixture's image_ and compares fields or captured stdout, so the wording of the messages is under
 * test too. Two parameterised suites run the geometry and address checks over tables of expected
 * numbers. Opening expects a closed record, so loops that open image_ successfully free it before
 * the next round.
 */
#include "diskimage/disk_image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "testsupport/disk_image_test_fixture.h"
#include "testsupport/fdi_builder.h"

namespace {

// Closing assigns a whole fresh record, so a sample of the fields stands for the rest.
// volume_offset is set before the file is loaded, so a failure path that skipped free_disk_image
// would show up here even if no byte was read.
void expect_closed(const DiskImage& image) {
  EXPECT_EQ(image.volume_offset, 0);
  EXPECT_EQ(image.image_length, 0u);
  EXPECT_TRUE(image.image_data.empty());
  EXPECT_EQ(image.cluster_count, 0);
  EXPECT_TRUE(image.fat.empty());
  EXPECT_EQ(image.sector_size, 0);
  EXPECT_EQ(image.total_sectors, 0);
  EXPECT_EQ(image.data_start, 0);
  EXPECT_EQ(image.sectors_per_cluster, 0);
}

// Expected numbers for one format, repeated here independently of the format table so that a
// changed row there fails. image_length includes the 4096-byte header: 4096 + 1232 * 1024 =
// 1265664.
struct GeometryCase {
  FdiGeometry geometry;
  std::uint32_t image_length;
  std::array<std::int32_t, 13> fields;  // cylinders ... sectors_per_cluster, cluster_count
};

// The last number of each row is derived by decode_fat, not listed in the format table:
// (total_sectors - data_start) / sectors_per_cluster, so (1440 - 14) / 2 = 713.
const GeometryCase kGeometryCases[] = {
    {FdiGeometry::k1232Sectors, 1265664, {77, 2, 8, 1024, 1232, 1, 2, 5, 192, 6, 11, 1, 1221}},
    {FdiGeometry::k1440Sectors, 741376, {80, 2, 9, 512, 1440, 1, 3, 7, 112, 7, 14, 2, 713}},
    {FdiGeometry::k1280Sectors, 659456, {80, 2, 8, 512, 1280, 1, 2, 5, 112, 7, 12, 2, 634}},
};

class GeometryTest : public DiskImageTest, public testing::WithParamInterface<GeometryCase> {};

TEST_P(GeometryTest, LengthSelectsTheFormat) {
  const GeometryCase& c = GetParam();
  open_built(FdiBuilder(c.geometry));
  EXPECT_EQ(image_.volume_offset, 4096);
  EXPECT_EQ(image_.image_length, c.image_length);
  EXPECT_EQ(image_.image_data.size(), c.image_length);
  // The order must match the fields array of GeometryCase, because the two arrays are compared
  // position by position.
  const std::array<std::int32_t, 13> fields = {
      image_.cylinders,        image_.heads,          image_.sectors_per_track,
      image_.sector_size,      image_.total_sectors,  image_.fat_start,
      image_.fat_sectors,      image_.root_dir_start, image_.root_dir_entries,
      image_.root_dir_sectors, image_.data_start,     image_.sectors_per_cluster,
      image_.cluster_count};
  EXPECT_EQ(fields, c.fields);
  // Entries 0 and 1 belong to no data cluster but are decoded as well, hence 1221 clusters give
  // 1223 entries.
  EXPECT_EQ(image_.fat.size(), static_cast<std::size_t>(c.fields[12] + 2));
}

// Without a header the volume alone must account for the whole length, so the same format is found
// with offset 0, and a successful open prints nothing.
TEST_P(GeometryTest, RawVolumeOpensAtOffsetZero) {
  const std::string path = write_image(FdiBuilder(GetParam().geometry).build_volume());
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(open_disk_image(image_, path.c_str(), 0), 0); }), "");
  EXPECT_EQ(image_.cluster_count, GetParam().fields[12]);
}

// The header and the boot sector are never interpreted: zeroing both changes nothing.
TEST_P(GeometryTest, HeaderAndBootSectorDoNotMatter) {
  std::vector<std::uint8_t> bytes = FdiBuilder(GetParam().geometry).build();
  // The FAT starts at sector 1, so even with 512-byte sectors the fill stops just short of it.
  // With 1024-byte sectors it ends halfway through sector 0.
  std::fill(bytes.begin(), bytes.begin() + 4096 + 512, 0);
  const std::string path = write_image(bytes);
  EXPECT_EQ(open_disk_image(image_, path.c_str(), 4096), 0);
  EXPECT_EQ(image_.cluster_count, GetParam().fields[12]);
}

// Lengths one byte off every accepted one, and accepted lengths at the wrong offset.
TEST_P(GeometryTest, OtherLengthsAreUnsupported) {
  const std::vector<std::uint8_t> image = FdiBuilder(GetParam().geometry).build();
  struct Variant {
    std::size_t length;
    std::int32_t offset;
  };
  // The last variant isolates the test for a negative offset: the length is the volume size minus
  // 1, which equals offset -1 plus the volume size, so the sum alone would match. The others miss
  // by a byte or by the header's size.
  const Variant variants[] = {{image.size() - 1, 4096}, {image.size() + 1, 4096},
                              {image.size(), 0},        {image.size(), 4095},
                              {image.size(), -1},       {image.size() - 4097, -1}};
  for (const Variant& v : variants) {
    SCOPED_TRACE(testing::Message() << "length " << v.length << " offset " << v.offset);
    std::vector<std::uint8_t> bytes = image;
    bytes.resize(v.length, 0x5A);
    const std::string path = write_image(bytes);
    // Two places print this same line: a file longer than the longest format is refused before
    // loading, a shorter one only after its bytes are in the buffer. Both must leave the record
    // closed.
    EXPECT_EQ(
        captured_stdout([&] { EXPECT_EQ(open_disk_image(image_, path.c_str(), v.offset), -1); }),
        "unsupported image '" + path + "'\n");
    expect_closed(image_);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, GeometryTest, testing::ValuesIn(kGeometryCases),
                         [](const testing::TestParamInfo<GeometryCase>& param_info) {
                           return "Sectors" + std::to_string(param_info.param.fields[4]);
                         });

// Length 0 is within the upper limit, so the separate test for an empty file decides, before the
// format lookup could call the image unsupported.
TEST_F(DiskImageTest, EmptyFileIsAReadError) {
  const std::string path = write_image({});
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(open_disk_image(image_, path.c_str(), 4096), -1); }),
            "read error '" + path + "'\n");
  expect_closed(image_);
}

TEST_F(DiskImageTest, MissingFileIsAnOpenError) {
  const std::string path = (dir_.path() / "missing.fdi").string();
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(open_disk_image(image_, path.c_str(), 4096), -1); }),
            "open error '" + path + "'\n");
  expect_closed(image_);
}

// A failed open replaces whatever the record held and leaves it closed.
TEST_F(DiskImageTest, FailedOpenAfterASuccessfulOneLeavesTheRecordClosed) {
  open_built(FdiBuilder(FdiGeometry::k1280Sectors));
  // 1000 bytes pass the length limits and are loaded, so the failure comes from the format lookup,
  // when the buffer is already filled and has to be released.
  const std::string path = write_image(std::vector<std::uint8_t>(1000, 1), "short.fdi");
  testing::internal::CaptureStdout();
  EXPECT_EQ(open_disk_image(image_, path.c_str(), 4096), -1);
  testing::internal::GetCapturedStdout();
  expect_closed(image_);
}

// From bytes in memory: the same result, lines and record as from the file, whose path
// stands as the name.
TEST_F(DiskImageTest, BytesInMemoryOpenAsTheFileOpens) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::int32_t offset;
  };
  std::vector<Case> cases;
  for (const FdiGeometry geometry : kAllGeometries) {
    FdiBuilder builder(geometry);
    builder.add_file("A.BIN", pattern_bytes(3000));
    cases.push_back({"Fdi", builder.build(), 4096});
    cases.push_back({"Raw", builder.build_volume(), 0});
    // A bare volume is 4096 bytes too short for this offset, so this case compares the refusals of
    // both overloads.
    cases.push_back({"RawAtTheFdiOffset", builder.build_volume(), 4096});
    std::vector<std::uint8_t> longer = builder.build();
    longer.push_back(0);
    cases.push_back({"OneByteLonger", longer, 4096});
  }
  cases.push_back({"Empty", {}, 4096});
  cases.push_back({"NegativeOffset", FdiBuilder(FdiGeometry::k1232Sectors).build(), -1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = write_image(c.bytes);
    int from_file = 0;
    const std::string file_lines =
        captured_stdout([&] { from_file = open_disk_image(image_, path.c_str(), c.offset); });
    DiskImage memory;
    // The path is passed as the name, otherwise the messages of the two overloads could not be
    // equal.
    EXPECT_EQ(captured_stdout([&] {
                EXPECT_EQ(open_disk_image(memory, c.bytes, path.c_str(), c.offset), from_file);
              }),
              file_lines);
    expect_same_image(memory, image_);
    free_disk_image(image_);
  }
}

TEST_F(DiskImageTest, FreeIsHarmlessOnAClosedRecordAndTwice) {
  free_disk_image(image_);
  expect_closed(image_);
  open_built(FdiBuilder(FdiGeometry::k1440Sectors));
  free_disk_image(image_);
  expect_closed(image_);
  free_disk_image(image_);
  expect_closed(image_);
}

// FAT12 packs two entries into three bytes, the even entry in the low 12 bits.
TEST_F(DiskImageTest, DecodesPackedFatEntries) {
  std::vector<std::uint8_t> bytes = FdiBuilder(FdiGeometry::k1232Sectors).build();
  const std::size_t fat = 4096 + 1024;  // first FAT copy, sector 1
  // The second group, 34 12 56, shows the split of the middle byte: its low half goes on top of
  // 0x34 to give 0x234, its high half below 0x56 to give 0x561.
  const std::uint8_t packed[] = {0xF0, 0xFF, 0xFF, 0x34, 0x12, 0x56, 0xCD, 0xAB, 0xEF};
  std::copy(std::begin(packed), std::end(packed), bytes.begin() + fat);
  // The second copy disagrees and must be ignored.
  std::fill(bytes.begin() + fat + 2048, bytes.begin() + fat + 2048 + 9, 0x77);
  const std::string path = write_image(bytes);
  ASSERT_EQ(open_disk_image(image_, path.c_str(), 4096), 0);
  const std::int32_t expected[] = {0xFF0, 0xFFF, 0x234, 0x561, 0xBCD, 0xEFA};
  for (std::int32_t cluster = 0; cluster < 6; ++cluster) {
    EXPECT_EQ(fat_entry(image_, cluster), expected[cluster]) << "cluster " << cluster;
  }
}

// The last entry: with an odd count (1223 in the 1232-sector format) it comes from the first
// two bytes of its group; with an even count from the whole group.
TEST_F(DiskImageTest, DecodesTheLastFatEntryOfEachFormat) {
  for (const FdiGeometry geometry : kAllGeometries) {
    FdiBuilder builder(geometry);
    const std::int32_t last = builder.layout().cluster_count + 1;
    // In the 1280-sector format these are entries 634 and 635, which share the middle byte of one
    // group. In the other two the last entry is even, so the pair lies in two groups.
    builder.set_fat_entry(last - 1, 0x123);
    builder.set_fat_entry(last, 0xABC);
    open_built(builder);
    EXPECT_EQ(fat_entry(image_, last - 1), 0x123);
    EXPECT_EQ(fat_entry(image_, last), 0xABC);
    EXPECT_EQ(fat_entry(image_, last + 1), -1);
    EXPECT_EQ(fat_entry(image_, -1), -1);
    // Entries 0 and 1 are decoded like the others: the media byte and an end mark.
    EXPECT_EQ(fat_entry(image_, 0), 0xF00 | builder.layout().media);
    EXPECT_EQ(fat_entry(image_, 1), 0xFFF);
    free_disk_image(image_);
  }
}

TEST_F(DiskImageTest, DecodeFatRefusesAFatTooSmallForTheClusters) {
  // The record is filled by hand because no format in the table has a FAT too small for its
  // clusters. Here 8 - 2 = 6 clusters need 8 entries, well within one FAT sector.
  DiskImage image;
  image.image_data.assign(4096, 0);
  image.image_length = 4096;
  image.sector_size = 512;
  image.total_sectors = 8;
  image.fat_start = 1;
  image.fat_sectors = 1;
  image.data_start = 2;
  image.sectors_per_cluster = 1;
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(decode_fat(image), 0); }), "");
  EXPECT_EQ(image.fat.size(), 8u);
  // 512 bytes hold 341 entries: 340 clusters and the two reserved entries need 342.
  image.total_sectors = 342;
  image.fat.clear();
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(decode_fat(image), -1); }),
            "can't calculate FAT size\n");
}

// The guard on empty data returns before anything is printed; the message about the FAT size
// belongs to a later test.
TEST_F(DiskImageTest, DecodeFatNeedsLoadedData) {
  DiskImage image;
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(decode_fat(image), -1); }), "");
}

// Address arithmetic of each format, at the edges of the data area.
struct AddressCase {
  FdiGeometry geometry;
  std::int32_t cluster;
  std::int32_t sector;  // cluster_to_sector
  std::array<std::int32_t, 3> chs;
};

// Each format is tried at its first and last cluster and just past the end. Cluster 714 of the
// 1440-sector format starts at 14 + 712 * 2 = 1438, which is 79 * 18 + 16: cylinder 79, head 1,
// sector 8.
const AddressCase kAddressCases[] = {
    {FdiGeometry::k1232Sectors, 0, -1, {0, 0, 0}},
    {FdiGeometry::k1232Sectors, 1, -1, {0, 0, 0}},
    {FdiGeometry::k1232Sectors, 2, 11, {0, 1, 4}},
    {FdiGeometry::k1232Sectors, 1222, 1231, {76, 1, 8}},
    {FdiGeometry::k1232Sectors, 1223, -1, {0, 0, 0}},
    {FdiGeometry::k1440Sectors, 2, 14, {0, 1, 6}},
    {FdiGeometry::k1440Sectors, 714, 1438, {79, 1, 8}},
    {FdiGeometry::k1440Sectors, 715, -1, {0, 0, 0}},
    {FdiGeometry::k1280Sectors, 2, 12, {0, 1, 5}},
    {FdiGeometry::k1280Sectors, 635, 1278, {79, 1, 7}},
    {FdiGeometry::k1280Sectors, 636, -1, {0, 0, 0}},
    {FdiGeometry::k1280Sectors, -1, -1, {0, 0, 0}},
};

class AddressTest : public DiskImageTest, public testing::WithParamInterface<AddressCase> {};

TEST_P(AddressTest, ClusterSectorAndChsAgree) {
  const AddressCase& c = GetParam();
  open_built(FdiBuilder(c.geometry));
  EXPECT_EQ(cluster_to_sector(image_, c.cluster), c.sector);
  // The value -9 is no expected result, so an output left unwritten is noticed.
  std::array<std::int32_t, 3> chs{-9, -9, -9};
  cluster_to_chs(image_, c.cluster, chs[0], chs[1], chs[2]);
  EXPECT_EQ(chs, c.chs);
  // A non-cluster has no way back: the inverse functions do no range test and would turn 0, 0, 0
  // into some number.
  if (c.sector < 0) return;
  std::int32_t index = -9;
  EXPECT_EQ(sector_to_cluster(image_, c.sector, &index), c.cluster);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(chs_to_cluster(image_, chs[0], chs[1], chs[2], &index), c.cluster);
  EXPECT_EQ(index, 0);
  if (image_.sectors_per_cluster == 2) {
    EXPECT_EQ(sector_to_cluster(image_, c.sector + 1, &index), c.cluster);
    EXPECT_EQ(index, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, AddressTest, testing::ValuesIn(kAddressCases),
                         [](const testing::TestParamInfo<AddressCase>& param_info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so a minus sign has to be spelled out. Names must also be
                           // unique, and a second negative cluster for the same geometry would
                           // clash.
                           return fdi_geometry_name(param_info.param.geometry) + "Cluster" +
                                  (param_info.param.cluster < 0
                                       ? "Minus1"
                                       : std::to_string(param_info.param.cluster));
                         });

TEST_F(DiskImageTest, SectorArithmeticHasNoRangeTest) {
  open_built(FdiBuilder(FdiGeometry::k1440Sectors));
  // Division truncates toward zero and the remainder keeps the dividend's sign.
  std::int32_t index = -9;
  // Sector 13 lies one before the data area, yet -1 / 2 is 0 and gives cluster 2, the same as
  // sector 14. Only the negative index tells them apart.
  EXPECT_EQ(sector_to_cluster(image_, 13, &index), 2);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(sector_to_cluster(image_, 12, &index), 1);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(sector_to_cluster(image_, 0), -5);
  // Sector 1440 is one past the last, and its offset equals the file's length, 741376.
  EXPECT_EQ(sector_offset(image_, 1440), 4096 + 1440 * 512);
}

TEST_F(DiskImageTest, SectorOffsetCountsFromTheVolume) {
  open_built(FdiBuilder(FdiGeometry::k1232Sectors));
  EXPECT_EQ(sector_offset(image_, 5), 9216);
  EXPECT_EQ(sector_offset(image_, 0), 4096);
}

// The builder's boot sector describes its geometry and both FAT copies agree.
TEST_F(DiskImageTest, BuiltVolumeHasABootSectorAndTwoFatCopies) {
  for (const FdiGeometry geometry : kAllGeometries) {
    FdiBuilder builder(geometry);
    builder.add_file("A.BIN", pattern_bytes(5000));
    const FdiLayout& layout = builder.layout();
    const std::vector<std::uint8_t> volume = builder.build_volume();
    // The shift binds tighter than the OR, so the second byte becomes the high one.
    const auto le16 = [&volume](std::size_t pos) { return volume[pos] | volume[pos + 1] << 8; };
    EXPECT_EQ(volume[0], 0xEB);
    EXPECT_EQ(le16(11), layout.sector_size);
    EXPECT_EQ(volume[13], layout.sectors_per_cluster);
    EXPECT_EQ(le16(14), layout.fat_start);
    EXPECT_EQ(volume[16], 2);
    EXPECT_EQ(le16(17), layout.root_dir_entries);
    EXPECT_EQ(le16(19), layout.total_sectors);
    EXPECT_EQ(le16(22), layout.fat_sectors);
    EXPECT_EQ(le16(24), layout.sectors_per_track);
    EXPECT_EQ(le16(26), layout.heads);
    EXPECT_EQ(volume[510], 0x55);
    EXPECT_EQ(volume[511], 0xAA);
    const std::size_t fat_bytes = static_cast<std::size_t>(layout.fat_sectors * layout.sector_size);
    // One sector in is the start of the first FAT copy, as fat_start is 1 in each format; the
    // second copy follows directly.
    const auto first = volume.begin() + layout.sector_size;
    EXPECT_TRUE(std::equal(first, first + static_cast<std::ptrdiff_t>(fat_bytes),
                           first + static_cast<std::ptrdiff_t>(fat_bytes)));
    EXPECT_EQ(volume[static_cast<std::size_t>(layout.sector_size)], layout.media);
  }
}

}  // namespace
