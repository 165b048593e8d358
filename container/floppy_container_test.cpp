// The container layer: every container made from one volume yields that volume, sector
// faults surface when a read reaches them, and broken files end with a line naming the cause.
#include "container/floppy_container.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "container/container_file.h"
#include "container/sector_volume.h"
#include "diskimage/disk_image.h"
#include "diskimage/image_file.h"
#include "testsupport/disk_image_test_fixture.h"
#include "testsupport/fdi_builder.h"
#include "testsupport/file_bytes.h"
#include "testsupport/floppy_builders.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// 13104 bytes fill twelve sectors of 1024 bytes and 816 bytes of a thirteenth, so the file ends
// inside its last cluster. Tests that give cluster numbers or byte ranges of MAP.BIN depend on
// this size.
constexpr std::size_t kMapBytes = 13104;

// A volume with MAP.BIN in clusters 2 to 14: sectors 11 to 23 in the 1232-sector layout,
// that is cylinder 0 head 1 sectors 4 to 8, then cylinder 1.
struct TestVolume {
  // The layout must belong to the same geometry as volume: disk_of and the container builders cut
  // the volume into tracks and sectors by it.
  FdiLayout layout;
  Bytes volume;
  // What a read of MAP.BIN must return, kept apart from volume so that a test can check the file
  // without going through the FAT itself.
  Bytes map;
};

// The volume is built last, after the label and the file have been added, and that is why v starts
// with an empty volume. MAP.BIN gets pattern 3; tests that overwrite it use other pattern numbers
// (5, 9, 11) so that its sectors really change.
TestVolume make_volume(FdiGeometry geometry) {
  FdiBuilder builder(geometry);
  builder.add_volume_label("ORVANE");
  TestVolume v{builder.layout(), {}, pattern_bytes(kMapBytes, 3)};
  builder.add_file("MAP.BIN", v.map);
  v.volume = builder.build_volume();
  return v;
}

// Built once, on the first call, and shared by the tests as a constant. A test that needs a
// damaged disk works on the copy that disk_of returns. Because the call happens inside tests and
// lambdas, no volume is built while the case tables are being initialised.
const TestVolume& volume_2hd() {
  static const TestVolume v = make_volume(FdiGeometry::k1232Sectors);
  return v;
}

// Common ground of the tests here: open_bytes puts an image through a real file, flat_volume shows
// what came out, and read_map reads it back through the FAT. What the open printed stays in
// output_, while read_map returns its own lines and leaves output_ as it was.
class FloppyContainerTest : public DiskImageTest {
 protected:
  // Opens bytes written as a file; returns open_floppy_image's result and keeps the output.
  int open_bytes(const Bytes& bytes, const std::string& name = "disk.img") {
    // path_ is set before the open because the expected messages are put together from it
    // afterwards. GoogleTest allows one stdout capture at a time, so open_bytes must not be called
    // while another capture is running.
    path_ = write_image(bytes, name);
    testing::internal::CaptureStdout();
    const int result = open_floppy_image(image_, path_.c_str());
    output_ = testing::internal::GetCapturedStdout();
    return result;
  }

  // The volume as the FAT code sees it: from the volume offset to the end of the data.
  Bytes flat_volume() const {
    // The end is image_length rather than the end of image_data, and the start skips whatever
    // header the record keeps in front of the volume, for instance 256 bytes for an FDI file with
    // a small header.
    return Bytes(image_.image_data.begin() + image_.volume_offset,
                 image_.image_data.begin() + static_cast<std::ptrdiff_t>(image_.image_length));
  }

  std::string read_map(Bytes& buffer) {
    // The buffer is cleared first, so bytes left from an earlier read can't make a failed read
    // look right. The return value of the read goes to result_, which is therefore valid only
    // after read_map has been evaluated.
    buffer.assign(kMapBytes, 0);
    return captured_stdout([&] { result_ = read_image_file(image_, "MAP.BIN", buffer, 0); });
  }

  std::string output_;
  // Result of the last read_map, not of open_bytes, which returns its own.
  int result_ = 0;
};

// --- every container of one volume -------------------------------------------------------

struct ContainerCase {
  // Becomes part of the GoogleTest test name, so it has to be unique in the table and made of
  // letters and digits.
  const char* name;
  FdiGeometry geometry;
  // A function rather than finished bytes: the image is made when a test runs, from a volume of
  // this case's geometry.
  std::function<Bytes(const TestVolume&)> build;
  ImageContainer container;
  std::vector<std::size_t> omitted_tracks = {};  // cylinder x 2 + head: no sectors there
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter. Without
// it a failure would show the raw bytes of the struct.
void PrintTo(const ContainerCase& c, std::ostream* os) {
  *os << c.name;
}

// Returns a disk of its own, so callers may remove, renumber or mark sectors without touching the
// shared volume.
FloppyDisk disk_of(const TestVolume& v) {
  return disk_from_volume(v.volume, v.layout);
}

// Stores sectors and tracks out of volume order. A reader that went by position in the file
// instead of by the sector IDs would still open such an image but give a scrambled volume.
FloppyDisk shuffled_disk(const TestVolume& v) {
  FloppyDisk disk = disk_of(v);
  // Steps of 5 modulo 8 run 0, 5, 2, 7, 4, 1, 6, 3 and meet each of the 8 places once; with a step
  // such as 4 they would only alternate between two places.
  interleave_sectors(disk, 5);  // coprime with 8 and 9 sectors a track
  reverse_tracks(disk);
  return disk;
}

// Shared by ContainerTest, ContainerWriteBackTest and FromBytesTest, so a row added here is
// opened, written back and opened from memory. Tracks that a row omits must also be listed in
// omitted_tracks, and must hold nothing of MAP.BIN. Track 153, for example, is cylinder 76 head 1,
// the last of the 154 tracks of the 1232-sector layout.
const ContainerCase kContainerCases[] = {
    {"D88", FdiGeometry::k1232Sectors, [](const TestVolume& v) { return build_d88(disk_of(v)); },
     ImageContainer::kD88},
    {"D88InterleavedTracksReversed", FdiGeometry::k1232Sectors,
     [](const TestVolume& v) { return build_d88(shuffled_disk(v)); }, ImageContainer::kD88},
    {"D88OldHeader", FdiGeometry::k1232Sectors,
     [](const TestVolume& v) { return build_d88(disk_of(v), {.old_header = true}); },
     ImageContainer::kD88},
    {"D88BigEndianCount", FdiGeometry::k1232Sectors,
     [](const TestVolume& v) { return build_d88(shuffled_disk(v), {.big_endian_count = true}); },
     ImageContainer::kD88},
    {"D88SizeInUnusedEntries", FdiGeometry::k1232Sectors,
     [](const TestVolume& v) { return build_d88(disk_of(v), {.size_in_unused_entries = true}); },
     ImageContainer::kD88},
    {"D88Of1440Sectors", FdiGeometry::k1440Sectors,
     [](const TestVolume& v) { return build_d88(shuffled_disk(v), {.media = 0x10}); },
     ImageContainer::kD88},
    {"D88Of1280Sectors", FdiGeometry::k1280Sectors,
     [](const TestVolume& v) { return build_d88(disk_of(v), {.media = 0x10}); },
     ImageContainer::kD88},
    {"NfdR0", FdiGeometry::k1232Sectors,
     [](const TestVolume& v) { return build_nfd_r0(disk_of(v)); }, ImageContainer::kNfd},
    {"NfdR0Shuffled", FdiGeometry::k1232Sectors,
     [](const TestVolume& v) { return build_nfd_r0(shuffled_disk(v)); }, ImageContainer::kNfd},
    {"NfdR0Of1440Sectors", FdiGeometry::k1440Sectors,
     [](const TestVolume& v) { return build_nfd_r0(disk_of(v)); }, ImageContainer::kNfd},
    {"NfdR1Shuffled", FdiGeometry::k1232Sectors,
     [](const TestVolume& v) { return build_nfd_r1(shuffled_disk(v)); }, ImageContainer::kNfd},
    {"NfdR1RetryCopies", FdiGeometry::k1232Sectors,
     [](const TestVolume& v) {
       // A sector with n retries is stored n + 1 times in a row: three copies of the FAT sector
       // here and two of the MAP.BIN one. The volume must still come out with each of them once.
       FloppyDisk disk = disk_of(v);
       find_sector(disk, 0, 0, 2).retries = 2;  // the FAT
       find_sector(disk, 1, 0, 1).retries = 1;  // inside MAP.BIN
       return build_nfd_r1(disk);
     },
     ImageContainer::kNfd},
    {"FddFilledSectors", FdiGeometry::k1232Sectors,
     [](const TestVolume& v) { return build_fdd(shuffled_disk(v)); }, ImageContainer::kFdd},
    {"FddOf1280Sectors", FdiGeometry::k1280Sectors,
     [](const TestVolume& v) { return build_fdd(disk_of(v)); }, ImageContainer::kFdd},
    {"Dcp", FdiGeometry::k1232Sectors,
     [](const TestVolume& v) { return build_dcp(v.volume, v.layout); }, ImageContainer::kDcp},
    {"DcpUnusedTrackOmitted",
     FdiGeometry::k1232Sectors,
     [](const TestVolume& v) { return build_dcp(v.volume, v.layout, {153}); },
     ImageContainer::kDcp,
     {153}},
    {"DcpOf1440Sectors", FdiGeometry::k1440Sectors,
     [](const TestVolume& v) { return build_dcp(v.volume, v.layout); }, ImageContainer::kDcp},
    {"DcpOf1280Sectors",
     FdiGeometry::k1280Sectors,
     [](const TestVolume& v) {
       // Track 100 is cylinder 50 head 0, in the middle of the disk, and track 159 is cylinder 79
       // head 1, its end. The gap in the middle shows that the tracks behind an omitted one still
       // land in their own places.
       return build_dcp(v.volume, v.layout, {100, 159});
     },
     ImageContainer::kDcp,
     {100, 159}},
    {"Dim", FdiGeometry::k1232Sectors, [](const TestVolume& v) { return build_dim(v.volume); },
     ImageContainer::kDim},
    {"DimUnusedTrackOmitted",
     FdiGeometry::k1232Sectors,
     [](const TestVolume& v) {
       // Tracks 150 and 151 are the two heads of cylinder 75, with stored tracks following them,
       // so the data of cylinder 76 lies earlier in the file than its place in the volume.
       return build_dim(v.volume, {150, 151});
     },
     ImageContainer::kDim,
     {150, 151}},
    {"Dip", FdiGeometry::k1232Sectors, [](const TestVolume& v) { return build_dip(v.volume); },
     ImageContainer::kDip},
    {"FdiHeaderOf256Bytes", FdiGeometry::k1232Sectors,
     [](const TestVolume& v) { return build_fdi_with_header(v.volume, v.layout, 256); },
     ImageContainer::kFdi},
    {"FdiHeaderOf512BytesWith1280Sectors", FdiGeometry::k1280Sectors,
     [](const TestVolume& v) { return build_fdi_with_header(v.volume, v.layout, 512); },
     ImageContainer::kFdi},
    {"Raw1232Sectors", FdiGeometry::k1232Sectors, [](const TestVolume& v) { return v.volume; },
     ImageContainer::kRaw},
    {"Raw1440Sectors", FdiGeometry::k1440Sectors, [](const TestVolume& v) { return v.volume; },
     ImageContainer::kRaw},
    {"Raw1280Sectors", FdiGeometry::k1280Sectors, [](const TestVolume& v) { return v.volume; },
     ImageContainer::kRaw},
};

// The fixture supplies the helpers and WithParamInterface supplies GetParam, which is how one test
// body runs over the whole table.
class ContainerTest : public FloppyContainerTest,
                      public testing::WithParamInterface<ContainerCase> {};

// Checks a container at two levels: the flat bytes must equal the volume it was made from, and
// MAP.BIN must be readable through the FAT. The open has to be silent, as these images have no
// faults to report.
TEST_P(ContainerTest, YieldsTheVolumeItWasMadeOf) {
  const ContainerCase& c = GetParam();
  const TestVolume v = make_volume(c.geometry);
  ASSERT_EQ(open_bytes(c.build(v)), 0) << output_;
  EXPECT_EQ(output_, "");
  EXPECT_EQ(image_.container, c.container);
  EXPECT_EQ(image_.total_sectors, v.layout.total_sectors);
  // The bytes of omitted tracks are never handed out; the flat volume holds zeros there.
  Bytes expected = v.volume;
  // 8 sectors of 1024 bytes give 8192 bytes a track, so omitted track 153 starts at 1253376 and
  // runs to the volume's end at 1261568.
  const auto track_bytes =
      static_cast<std::size_t>(v.layout.sectors_per_track * v.layout.sector_size);
  for (const std::size_t track : c.omitted_tracks) {
    std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(track * track_bytes), track_bytes,
                0);
  }
  const Bytes flat = flat_volume();
  // Sizes are asserted first because std::mismatch with three iterators would otherwise run past
  // the end of expected.
  ASSERT_EQ(flat.size(), expected.size());
  // Compares the index of the first difference with the size, so a failure prints one position
  // instead of two dumps of more than a megabyte.
  EXPECT_EQ(std::mismatch(flat.begin(), flat.end(), expected.begin()).first - flat.begin(),
            static_cast<std::ptrdiff_t>(flat.size()))
      << "first difference in the flat volume ";
  Bytes buffer;
  // This call has to come before the check of result_, which it sets.
  EXPECT_EQ(read_map(buffer), "");
  EXPECT_EQ(result_, 0);
  EXPECT_EQ(buffer, v.map);
  // Direct saving is possible just where the volume lies in the file as one unbroken piece. The
  // other containers were flattened on opening, and saving the record as it is would lose their
  // tables.
  EXPECT_EQ(can_save_disk_image(image_), c.container == ImageContainer::kFdi ||
                                             c.container == ImageContainer::kDip ||
                                             c.container == ImageContainer::kRaw);
}

INSTANTIATE_TEST_SUITE_P(Containers, ContainerTest, testing::ValuesIn(kContainerCases),
                         [](const testing::TestParamInfo<ContainerCase>& param_info) {
                           // GoogleTest rejects duplicate names and names with characters such as
                           // spaces, so the rows are named in one word.
                           return std::string(param_info.param.name);
                         });

// --- the FDI length rule comes first and stays as it was ----------------------------------

TEST_F(FloppyContainerTest, FdiOfAnAcceptedLengthOpensAsOpenDiskImageOpensIt) {
  // Runs over the geometries that the length rule accepts, each with a file of 4096 bytes plus its
  // volume size.
  for (const FdiGeometry geometry : kAllGeometries) {
    SCOPED_TRACE(fdi_geometry_name(geometry));
    FdiBuilder builder(geometry);
    builder.add_file("MAP.BIN", pattern_bytes(kMapBytes));
    // A 4096-byte header that also reads as a consistent FDI header of another layout: the
    // length rule decides, as it always did, and the header is not read.
    Bytes file = build_fdi_with_header(builder.build_volume(), fdi_layout(geometry), 4096);
    // Changed after the file is built, so its length still matches the rule. If the header were
    // consulted, one cylinder would contradict the amount of data behind it.
    file[0x1C] = 1;  // one cylinder: a header that no longer fits the file
    ASSERT_EQ(open_bytes(file), 0);
    EXPECT_EQ(output_, "");
    EXPECT_EQ(image_.volume_offset, 4096);
    EXPECT_EQ(image_.container, ImageContainer::kFdi);
    // The record holds the whole file, the unread header included, which is why volume_offset is
    // 4096. The comparison is wrapped in EXPECT_TRUE so that a failure doesn't print both buffers.
    EXPECT_TRUE(image_.image_data == ByteBuffer(file.begin(), file.end()));
    // The next round opens into the same record, so it is closed here.
    free_disk_image(image_);
  }
}

// --- sectors missing or marked --------------------------------------------------------------

TEST_F(FloppyContainerTest, MissingSectorIsAnErrorOnlyWhenAReadReachesIt) {
  FloppyDisk disk = disk_of(volume_2hd());
  // C=1 H=0 R=3 is sector 1 x 16 + 0 x 8 + 2 = 18. With cluster 2 at sector 11 and one sector a
  // cluster, that is cluster 18 - 9 = 9, the 0x9 of the message.
  remove_sector(disk, 1, 0, 3);  // sector 18: MAP.BIN's eighth cluster
  disk.tracks.pop_back();        // cylinder 76 head 1: nothing of the volume's files
  ASSERT_EQ(open_bytes(build_d88(disk), "hole.d88"), 0);
  EXPECT_EQ(output_, "");
  Bytes buffer;
  // Two lines come from two layers: the container names the sector by its ID, then the FAT code
  // names the cluster it was reading. The lost last track goes unmentioned because no read reaches
  // it.
  EXPECT_EQ(read_map(buffer),
            "missing sector '" + path_ + "' C=1 H=0 R=3\ncan't get sector from cluster 0x9\n");
  EXPECT_EQ(result_, -1);
}

TEST_F(FloppyContainerTest, OmittedTrackOfADcpImageIsMissingWhereAReadNeedsIt) {
  // Track 2 is cylinder 1 head 0. Its first sector, 16, is cluster 7, and the read stops there, so
  // the other seven missing sectors of the track give no lines.
  ASSERT_EQ(open_bytes(build_dcp(volume_2hd().volume, volume_2hd().layout, {2}), "hole.dcp"), 0);
  Bytes buffer;
  EXPECT_EQ(read_map(buffer),
            "missing sector '" + path_ + "' C=1 H=0 R=1\ncan't get sector from cluster 0x7\n");
}

TEST_F(FloppyContainerTest, MissingFatSectorFailsTheOpen) {
  // The open itself reads the FAT, which starts at C=0 H=0 R=2, so this hole can't wait for a
  // later read. The failed open must leave the record closed.
  FloppyDisk disk = disk_of(volume_2hd());
  remove_sector(disk, 0, 0, 2);
  EXPECT_EQ(open_bytes(build_nfd_r0(disk), "nofat.nfd"), -1);
  EXPECT_EQ(output_, "missing sector '" + path_ + "' C=0 H=0 R=2\ncan't get fat '" + path_ +
                         "' offset=00000000\n");
  EXPECT_TRUE(image_.image_data.empty());
}

TEST_F(FloppyContainerTest, ShortSectorIsRefusedWhenRead) {
  FloppyDisk disk = disk_of(volume_2hd());
  // Only the stored data shrinks, to 1000 bytes; the size code in the sector's ID still says 1024.
  // C=0 H=1 R=5 is sector 12, cluster 3.
  find_sector(disk, 0, 1, 5).data.resize(1000);
  ASSERT_EQ(open_bytes(build_d88(disk), "short.d88"), 0);
  Bytes buffer;
  EXPECT_EQ(read_map(buffer),
            "short sector '" + path_ + "' C=0 H=1 R=5\ncan't get sector from cluster 0x3\n");
}

// A kind of damage set on one sector and the words that name it in messages. The reading tests and
// the write-back tests both run over these cases.
struct MarkCase {
  const char* name;
  // Status byte stored with the sector. A value without words of its own, such as 0x40, is
  // reported as "error status".
  std::uint8_t status;
  // The deleted mark, kept apart from the status: either of them, the mark or status 0x10, gives
  // the text "deleted data".
  bool deleted;
  const char* text;
};

const MarkCase kMarkCases[] = {
    {"DeletedMark", 0x00, true, "deleted data"}, {"DeletedStatus", 0x10, false, "deleted data"},
    {"IdCrcError", 0xA0, false, "ID CRC error"}, {"DataCrcError", 0xB0, false, "data CRC error"},
    {"NoData", 0xF0, false, "no data"},          {"OtherStatus", 0x40, false, "error status"},
};

class MarkTest : public FloppyContainerTest, public testing::WithParamInterface<MarkCase> {};

TEST_P(MarkTest, DamagedSectorIsUsedWithOneWarning) {
  const MarkCase& c = GetParam();
  for (const bool nfd : {false, true}) {
    SCOPED_TRACE(nfd ? "NFD r1" : "D88");
    FloppyDisk disk = disk_of(volume_2hd());
    // A reference into disk, so the two assignments below change the disk that is built
    // afterwards.
    FloppySector& sector = find_sector(disk, 1, 0, 5);  // inside MAP.BIN
    sector.status = c.status;
    sector.deleted = c.deleted;
    ASSERT_EQ(open_bytes(nfd ? build_nfd_r1(disk) : build_d88(disk)), 0);
    // Opening reads no sector of MAP.BIN, so the damage can't have been noticed yet.
    EXPECT_EQ(output_, "");
    const std::string warning =
        "damaged sector '" + path_ + "' C=1 H=0 R=5 (" + c.text + ") ... used\n";
    Bytes buffer;
    EXPECT_EQ(read_map(buffer), warning);
    EXPECT_EQ(buffer, volume_2hd().map);
    // Once per opened image: a second read is silent.
    EXPECT_EQ(read_map(buffer), "");
    free_disk_image(image_);
  }
}

INSTANTIATE_TEST_SUITE_P(Marks, MarkTest, testing::ValuesIn(kMarkCases),
                         [](const testing::TestParamInfo<MarkCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// --- D88 files of several disks; duplicates --------------------------------------------------

TEST_F(FloppyContainerTest, SeveralDisksInOneD88FileReadTheFirstAndSaySo) {
  // The second disk has another geometry, so taking the wrong disk or mixing sectors of two would
  // change the volume. The first is appended again as the third, which must be counted although it
  // holds nothing new.
  const Bytes first = build_d88(disk_of(volume_2hd()));
  Bytes file = first;
  const Bytes second = build_d88(disk_of(make_volume(FdiGeometry::k1280Sectors)));
  file.insert(file.end(), second.begin(), second.end());
  file.insert(file.end(), first.begin(), first.end());
  ASSERT_EQ(open_bytes(file, "set.d88"), 0);
  EXPECT_EQ(output_, "several disks in '" + path_ + "' (3) ... the first one read\n");
  EXPECT_TRUE(flat_volume() == volume_2hd().volume);
}

TEST_F(FloppyContainerTest, FirstCopyOfASectorIdCounts) {
  FloppyDisk disk = disk_of(volume_2hd());
  // A copy by value that keeps its ID, C=0 H=1 R=4, while its data is replaced by 0xEE. That ID is
  // MAP.BIN's first sector, so letting the later copy win would show in the volume.
  FloppySector copy = find_sector(disk, 0, 1, 4);
  copy.data.assign(copy.data.size(), 0xEE);
  disk.tracks.back().sectors.push_back(copy);  // a stray copy on the last track, stored later
  ASSERT_EQ(open_bytes(build_d88(disk)), 0);
  EXPECT_TRUE(flat_volume() == volume_2hd().volume);
}

// --- broken files --------------------------------------------------------------------------

void put32(Bytes& bytes, std::size_t pos, std::uint32_t value) {
  // Writes the low byte first: 0x7FFFFFF0 becomes F0 FF FF 7F. The index isn't checked, so pos + 4
  // must not exceed the size of bytes.
  for (int i = 0; i < 4; ++i)
    bytes[pos + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// One faulty image and the single line that opening it must print. The image is made by a
// function, so the table itself holds no image data and a test pays for the cases it runs.
struct BrokenCase {
  const char* name;
  std::function<Bytes()> build;
  const char* line;  // after "<kind> image '<path>': " or the whole line with %s for the path
};

// Lets GoogleTest print a case by its name, as for ContainerCase.
void PrintTo(const BrokenCase& c, std::ostream* os) {
  *os << c.name;
}

// A fresh copy of the bytes at each call, which the cases are free to damage.
Bytes d88_2hd() {
  return build_d88(disk_of(volume_2hd()));
}

// The 2HD disk with one sector's ID giving a length code of no floppy disk.
FloppyDisk disk_with_length_code(std::uint8_t size_code) {
  // Changes the code in one ID and leaves the data at 1024 bytes, so the code alone is the fault.
  // Each format has its own table to read it from, hence one case for D88, both NFD kinds and FDD.
  FloppyDisk disk = disk_of(volume_2hd());
  find_sector(disk, 3, 1, 6).size_code = size_code;
  return disk;
}

// A blank 1.44 MB disk: 80 x 2 x 18 sectors of 512 bytes.
FloppyDisk disk_1440k() {
  // 2880 sectors, 1474560 bytes: a well-formed disk of a shape that is not supported, so the
  // message has to be about the volume and not about a broken file.
  FloppyDisk disk;
  for (std::uint8_t c = 0; c < 80; ++c) {
    for (std::uint8_t h = 0; h < 2; ++h) {
      FloppyTrack track{c, h, {}};
      for (std::uint8_t r = 1; r <= 18; ++r) {
        // Size code 2 stands for 128 << 2 = 512 bytes and has to agree with the length of the data
        // given here.
        track.sectors.push_back({c, h, r, 2, 0, false, 0, Bytes(512, 0xE5)});
      }
      disk.tracks.push_back(track);
    }
  }
  return disk;
}

// Takes bytes by value, so the caller's image stays whole. With keep above the size, resize would
// append zeros instead of cutting.
Bytes cut(Bytes bytes, std::size_t keep) {
  bytes.resize(keep);
  return bytes;
}

// The expected lines form two groups: "broken" for files that contradict themselves or end too
// early, and "unsupported" for readable ones that hold another kind of disk. BrokenTest and
// FromBytesTest both run over the table.
const BrokenCase kBrokenCases[] = {
    {"D88SizeFieldTooLarge",
     [] {
       Bytes b = d88_2hd();
       // The size field at 0x1C covers the whole disk, header included. It now claims 1024 bytes
       // more than the file has.
       put32(b, 0x1C, static_cast<std::uint32_t>(b.size() + 1024));
       return b;
     },
     "broken D88 image '%s': disk size field does not match the file"},
    {"D88SizeFieldTooSmall",
     [] {
       Bytes b = d88_2hd();
       // The opposite error: the disk seems to end 100 bytes early. Bytes behind the first disk
       // are accepted when they form further disks, and these 100 do not.
       put32(b, 0x1C, static_cast<std::uint32_t>(b.size() - 100));
       return b;
     },
     "broken D88 image '%s': disk size field does not match the file"},
    {"D88Cut", [] { return cut(d88_2hd(), 700000); },
     "broken D88 image '%s': disk size field does not match the file"},
    {"D88TrackOffsetPastTheDisk",
     [] {
       Bytes b = d88_2hd();
       // The track table starts at 0x20 with 4 bytes a track, so this is the entry of track 7,
       // cylinder 3 head 1. Its offset now points 16 bytes past the end.
       put32(b, 0x20 + 4 * 7, static_cast<std::uint32_t>(b.size() + 16));
       return b;
     },
     "broken D88 image '%s': track offset outside the disk"},
    {"D88SectorCountZero",
     [] {
       Bytes b = d88_2hd();
       // The first track's first sector record starts at 0x2B0, right behind the header, and bytes
       // 4 and 5 of a record are the track's sector count.
       b[0x2B0 + 4] = 0;
       b[0x2B0 + 5] = 0;
       return b;
     },
     "broken D88 image '%s': sector count out of range"},
    {"D88DataLengthPastTheDisk",
     [] {
       FloppyDisk disk = disk_of(volume_2hd());
       Bytes b = build_d88(disk);
       // The last record of the last track claims more data than the disk holds.
       const std::size_t last = b.size() - 1024 - 16;
       b[last + 0xE] = 0xFF;
       b[last + 0xF] = 0xFF;
       return b;
     },
     "broken D88 image '%s': sector record past the end of the disk"},
    {"D88LengthCodeAbove7",
     [] {
       Bytes b = d88_2hd();
       // Byte 3 of a record is the length code; 8 is the first value beyond the accepted range.
       b[0x2B0 + 3] = 8;
       return b;
     },
     "broken D88 image '%s': sector length code above 7"},
    {"NfdR0LengthCodeAbove7", [] { return build_nfd_r0(disk_with_length_code(8)); },
     "broken NFD r0 image '%s': sector length code above 7"},
    {"NfdR1LengthCodeAbove7", [] { return build_nfd_r1(disk_with_length_code(9)); },
     "broken NFD r1 image '%s': sector length code above 7"},
    {"FddLengthCodeAbove7", [] { return build_fdd(disk_with_length_code(255)); },
     "broken FDD image '%s': sector length code above 7"},
    {"NfdR0TablePointsPastTheEnd", [] { return cut(build_nfd_r0(disk_of(volume_2hd())), 900000); },
     "broken NFD r0 image '%s': sector data past the end of the file"},
    {"NfdR0HeaderSizePastTheEnd",
     [] {
       Bytes b = build_nfd_r0(disk_of(volume_2hd()));
       // One byte more than the file holds, the smallest value that must be refused.
       put32(b, 0x110, static_cast<std::uint32_t>(b.size() + 1));
       return b;
     },
     "broken NFD r0 image '%s': header size field outside the file"},
    {"NfdR0CutInsideTheTable", [] { return cut(build_nfd_r0(disk_of(volume_2hd())), 0x8000); },
     "broken NFD r0 image '%s': file ends inside the sector table"},
    {"NfdR1TrackTablePastTheEnd",
     [] {
       Bytes b = build_nfd_r1(disk_of(volume_2hd()));
       // Entry 9 of the track table, cylinder 4 head 1. The value lies close to the top of the
       // signed 32-bit range, so adding to it in 32 bits could wrap round instead of being seen as
       // past the end.
       put32(b, 0x120 + 4 * 9, 0x7FFFFFF0);
       return b;
     },
     "broken NFD r1 image '%s': track table points past the end of the file"},
    {"NfdR1Cut", [] { return cut(build_nfd_r1(disk_of(volume_2hd())), 1000000); },
     "broken NFD r1 image '%s': sector data past the end of the file"},
    {"FddCutInsideTheTable", [] { return cut(build_fdd(disk_of(volume_2hd())), 0x1000); },
     "broken FDD image '%s': file ends inside the sector table"},
    {"FddCut",
     [] {
       // The table is whole and only the last sector's data lacks 100 bytes, so the fault shows
       // when the data range is checked against the file length.
       const Bytes b = build_fdd(disk_of(volume_2hd()));
       return cut(b, b.size() - 100);
     },
     "broken FDD image '%s': sector data past the end of the file"},
    {"DcpCut", [] { return cut(build_dcp(volume_2hd().volume, volume_2hd().layout), 500000); },
     "broken DCP image '%s': file size does not match the track map"},
    {"DimCut", [] { return cut(build_dim(volume_2hd().volume), 500000); },
     "broken DIM image '%s': file size does not match the track map"},
    {"D881440KDisk", [] { return build_d88(disk_1440k(), {.media = 0x30}); },
     "unsupported volume '%s': D88 disk of 80 x 2 x 18 sectors of 512 bytes"},
    // Disks whose tracks do not all agree: the first odd track in cylinder and head order is
    // named, not the disk that the extent of its IDs would make up.
    {"D88OneSectorRenumbered",
     [] {
       // Two tracks are odd, and because the tracks are stored in reverse, C=40 comes first in the
       // file. Naming C=5 proves that the choice follows the IDs and not the order of storage.
       FloppyDisk disk = shuffled_disk(volume_2hd());
       find_sector(disk, 40, 1, 2).record = 9;
       find_sector(disk, 5, 1, 2).record = 9;
       return build_d88(disk);
     },
     "unsupported volume '%s': D88 disk whose track C=5 H=1 holds sectors R=1,3-9 where most "
     "tracks hold R=1-8"},
    {"D88ExtraSectorOnOneTrack",
     [] {
       FloppyDisk disk = disk_of(volume_2hd());
       FloppySector extra = find_sector(disk, 3, 0, 8);
       extra.record = 9;
       // Index 6 is cylinder 3 head 0, as tracks are indexed by cylinder x 2 + head.
       disk.tracks[6].sectors.push_back(extra);
       return build_d88(disk);
     },
     "unsupported volume '%s': D88 disk whose track C=3 H=0 holds sectors R=1-9 where most "
     "tracks hold R=1-8"},
    {"D88OneTrackNumberedFrom0",
     [] {
       // Index 15 is cylinder 7 head 1. Its records 1 to 8 become 0 to 7, so the count still
       // agrees with the other tracks and only the numbers differ.
       FloppyDisk disk = disk_of(volume_2hd());
       for (FloppySector& sector : disk.tracks[15].sectors)
         --sector.record;
       return build_d88(disk);
     },
     "unsupported volume '%s': D88 disk whose track C=7 H=1 holds sectors R=0-7 where most "
     "tracks hold R=1-8"},
    {"NfdR1SectorOfAThirdHead",
     [] {
       FloppyDisk disk = disk_of(volume_2hd());
       FloppySector stray = find_sector(disk, 10, 1, 4);
       stray.head = 2;
       // The stray is stored with cylinder 10 head 1 but its ID says head 2. The expected line
       // names H=2, so sectors are grouped by ID and not by the track they are stored in.
       disk.tracks[21].sectors.push_back(stray);
       return build_nfd_r1(disk);
     },
     "unsupported volume '%s': NFD r1 disk whose track C=10 H=2 holds sectors R=4 where most "
     "tracks hold R=1-8"},
    {"FddTrackOfScatteredRecords",
     [] {
       FloppyDisk disk = disk_of(volume_2hd());
       for (std::size_t i = 0; i < disk.tracks[0].sectors.size(); ++i) {
         // Records become 1, 3, 5 up to 15, and with the 17 added below there are nine separate
         // numbers. The message lists eight of them and then breaks off with dots.
         disk.tracks[0].sectors[i].record = static_cast<std::uint8_t>(1 + 2 * i);
       }
       // Passing push_back a reference to the vector's own last element is allowed, even when the
       // vector has to grow.
       disk.tracks[0].sectors.push_back(disk.tracks[0].sectors.back());
       disk.tracks[0].sectors.back().record = 17;
       return build_fdd(disk);
     },
     "unsupported volume '%s': FDD disk whose track C=0 H=0 holds sectors R=1,3,5,7,9,11,13,15,..."
     " where most tracks hold R=1-8"},
    // A track that only lacks a sector leaves the shape to the others.
    {"D881440KDiskWithATrackShort",
     [] {
       FloppyDisk disk = disk_1440k();
       // Removes the highest record of one track. That track holds 17 sectors, yet the message
       // must still say 18, the number that the rest of the disk shows.
       remove_sector(disk, 12, 1, 18);
       return build_d88(disk, {.media = 0x30});
     },
     "unsupported volume '%s': D88 disk of 80 x 2 x 18 sectors of 512 bytes"},
    {"D88NineSectorsOnEveryTrack",
     [] {
       // Here the ninth sector is on all tracks, so no track is odd and the disk is described by
       // its shape. Compare D88ExtraSectorOnOneTrack, where a single track is blamed.
       FloppyDisk disk = disk_of(volume_2hd());
       for (FloppyTrack& track : disk.tracks) {
         track.sectors.push_back(track.sectors.back());
         track.sectors.back().record = 9;
       }
       return build_d88(disk);
     },
     "unsupported volume '%s': D88 disk of 77 x 2 x 9 sectors of 1024 bytes"},
    {"D88TrackOf256ByteSectors",
     [] {
       FloppyDisk disk = disk_of(volume_2hd());
       disk.tracks[0].sectors.clear();
       for (std::uint8_t r = 1; r <= 26; ++r) {
         // Size code 1 stands for 128 << 1 = 256 bytes. The track is consistent in itself but
         // differs from the 1024-byte sectors of the others, and sizes are compared across the
         // disk.
         disk.tracks[0].sectors.push_back({0, 0, r, 1, 0, false, 0, Bytes(256, 0xE5)});
       }
       return build_d88(disk);
     },
     "unsupported volume '%s': D88 disk with sectors of different sizes"},
    {"D88MixedSectorSizes",
     [] {
       FloppyDisk disk = disk_of(volume_2hd());
       // Code and data length are changed together; with the data alone shortened this would be a
       // short sector, which is reported only when read.
       disk.tracks[0].sectors[0].size_code = 1;
       disk.tracks[0].sectors[0].data.resize(256);
       return build_d88(disk);
     },
     "unsupported volume '%s': D88 disk with sectors of different sizes"},
    {"FddSectorsNumberedFrom0",
     [] {
       // The whole disk shifts from 1-8 to 0-7, so no track stands out and the numbering itself is
       // named. Records start at 1, so the decrement can't wrap below zero.
       FloppyDisk disk = disk_of(volume_2hd());
       for (FloppyTrack& track : disk.tracks) {
         for (FloppySector& sector : track.sectors)
           --sector.record;
       }
       return build_fdd(disk);
     },
     "unsupported volume '%s': FDD disk whose sectors are numbered from 0"},
    {"NfdR0WithoutSectors", [] { return build_nfd_r0(FloppyDisk{}); },
     "unsupported volume '%s': NFD r0 disk holds no sectors"},
    {"FdiHeaderOf1440K",
     [] {
       FdiLayout layout = volume_2hd().layout;
       layout.cylinders = 80;
       layout.sectors_per_track = 18;
       layout.sector_size = 512;
       // 80 x 2 x 18 x 512 is 1474560, the length of the data given. With the 4096-byte header the
       // file has none of the lengths accepted without reading the header, so this time the header
       // is read and its shape reported.
       return build_fdi_with_header(Bytes(1474560, 0), layout, 4096);
     },
     "unsupported volume '%s': FDI disk of 80 x 2 x 18 sectors of 512 bytes"},
    {"DimOfAnotherMediaType",
     [] {
       Bytes b = build_dim(volume_2hd().volume);
       // The first byte of a DIM file is its media type, and the message repeats the value put
       // here.
       b[0] = 1;
       return b;
     },
     "unsupported volume '%s': DIM disk of media type 1"},
    {"RawOneByteShort", [] { return cut(volume_2hd().volume, volume_2hd().volume.size() - 1); },
     "unsupported image '%s'"},
    {"Empty", [] { return Bytes{}; }, "read error '%s'"},
};

class BrokenTest : public FloppyContainerTest, public testing::WithParamInterface<BrokenCase> {};

// The output is compared as a whole, so a second line or a missing one fails as well as a wrong
// text. The record must be left closed, without data and with length 0.
TEST_P(BrokenTest, EndsWithOneLineNamingTheCause) {
  const BrokenCase& c = GetParam();
  EXPECT_EQ(open_bytes(c.build(), "bad.img"), -1);
  std::string line = c.line;
  // Replaces the first %s, which each row must contain: without it find returns npos and replace
  // throws.
  line.replace(line.find("%s"), 2, path_);
  EXPECT_EQ(output_, line + "\n");
  EXPECT_TRUE(image_.image_data.empty());
  EXPECT_EQ(image_.image_length, 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenTest, testing::ValuesIn(kBrokenCases),
                         [](const testing::TestParamInfo<BrokenCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// Every cut of every container ends with 0 or with a message and a closed record: nothing is
// read past the end of what the file holds (run under the sanitizers, this is where it shows).
TEST_F(FloppyContainerTest, EveryCutOfEveryContainerEndsCleanly) {
  FloppyDisk disk = disk_of(volume_2hd());
  // Three tracks hold 24 sectors, 24576 bytes of data, so headers and tables make up a large part
  // of what gets cut.
  disk.tracks.resize(3);  // cylinder 0 and the first track of cylinder 1: small files
  interleave_sectors(disk, 3);
  const TestVolume& v = volume_2hd();
  const Bytes files[] = {build_d88(disk),
                         build_nfd_r0(disk),
                         build_nfd_r1(disk),
                         build_fdd(disk),
                         build_dcp(v.volume, v.layout, {3, 4, 5, 6}),
                         build_dim(v.volume, {3, 4, 5, 6})};
  for (const Bytes& file : files) {
    // The step grows with the position: lengths 0 to 7 are all tried, then 9, 11, 13, 15, and near
    // 24000 the cuts lie about 3400 bytes apart. Headers and the start of the tables are covered
    // closely without opening the file at each length. The full length is left out, since an uncut
    // file may be silent.
    for (std::size_t keep = 0; keep < file.size(); keep += 1 + keep / 7) {
      SCOPED_TRACE(keep);
      const int result = open_bytes(cut(file, keep));
      ASSERT_TRUE(result == 0 || result == -1);
      // This holds for cuts that still open as well: a result of 0 has to come with a line of its
      // own.
      ASSERT_FALSE(output_.empty()) << "a cut file is never taken silently";
      if (result < 0) {
        EXPECT_TRUE(image_.image_data.empty());
      }
      // Needed after a cut that opened, as the next round uses the same record.
      free_disk_image(image_);
    }
  }
}

// --- saving ---------------------------------------------------------------------------------

TEST_F(FloppyContainerTest, SavingAFlattenedContainerIsRefusedAndLeavesTheFileAlone) {
  // The write to MAP.BIN succeeds in memory, so there really is something to save when the save is
  // refused. Comparing the file on disk with the original bytes proves that it wasn't touched
  // before the refusal.
  const Bytes d88 = d88_2hd();
  ASSERT_EQ(open_bytes(d88, "game.d88"), 0);
  ASSERT_EQ(write_image_file(image_, "MAP.BIN", pattern_bytes(kMapBytes, 9), 0), 0);
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(save_disk_image(image_, path_.c_str()), -1); }),
            "can't save '" + path_ + "': D88 images are not written back\n");
  EXPECT_EQ(read_file(path_), d88);
}

// With a 256-byte header the volume starts at 256 instead of 4096, and the save must keep both
// that position and the header. Reopening the saved file checks that the new MAP.BIN reached the
// disk and not just the record.
TEST_F(FloppyContainerTest, FdiWithAnyHeaderSizeIsSavedWhole) {
  const TestVolume& v = volume_2hd();
  const Bytes file = build_fdi_with_header(v.volume, v.layout, 256);
  ASSERT_EQ(open_bytes(file, "small.fdi"), 0);
  const Bytes map = pattern_bytes(kMapBytes, 5);
  ASSERT_EQ(write_image_file(image_, "MAP.BIN", map, 0), 0);
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(save_disk_image(image_, path_.c_str()), 0); }), "");
  const Bytes saved = read_file(path_);
  ASSERT_EQ(saved.size(), file.size());
  // The header must come through byte for byte; the data behind it is checked by reading MAP.BIN
  // again.
  EXPECT_TRUE(std::equal(file.begin(), file.begin() + 256, saved.begin()));
  free_disk_image(image_);
  ASSERT_EQ(open_floppy_image(image_, path_.c_str()), 0);
  Bytes buffer;
  read_map(buffer);
  EXPECT_EQ(buffer, map);
}

// --- writing the volume back into its container --------------------------------------------

// An image opened with its container file kept, as an import opens it.
class WriteBackTest : public FloppyContainerTest {
 protected:
  // Like open_bytes, but through the overload that also fills file_. That overload resets file_
  // first, so a loop can open one image after another without clearing it.
  int open_kept(const Bytes& bytes, const std::string& name = "disk.img") {
    path_ = write_image(bytes, name);
    testing::internal::CaptureStdout();
    const int result = open_floppy_image(image_, file_, path_.c_str());
    output_ = testing::internal::GetCapturedStdout();
    return result;
  }

  // Writes map as MAP.BIN into the volume, then the volume back into the file; the result of
  // the first that fails, the lines of both in output_.
  int write_map(const Bytes& map) {
    // One capture spans both steps, so warnings from the write into the volume and refusals from
    // the write-back end up in output_ in the order they were printed. If the first step fails,
    // the second isn't tried and file_ stays as it was.
    testing::internal::CaptureStdout();
    int result = write_image_file(image_, "MAP.BIN", map, 0);
    if (result == 0) result = write_back_floppy_image(file_, image_, path_.c_str());
    output_ = testing::internal::GetCapturedStdout();
    return result;
  }

  // Returns a copy, not the span, so that bytes taken before a write can still be compared with
  // those taken after it.
  Bytes file_bytes() const {
    const std::span<const std::uint8_t> bytes = container_file_bytes(file_, image_);
    return Bytes(bytes.begin(), bytes.end());
  }

  // The volume that the bytes of a file give when opened afresh.
  static Bytes volume_of(const Bytes& file) {
    // Opens the bytes with nothing kept from the first opening, so a table entry that was not
    // brought up to date would show. The volume is copied out before the local record is freed.
    // ASSERT macros can't be used here because the function returns a value.
    DiskImage image;
    EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(open_floppy_image(image, file, "again"), 0); }), "");
    Bytes volume(image.image_data.begin() + image.volume_offset,
                 image.image_data.begin() + static_cast<std::ptrdiff_t>(image.image_length));
    free_disk_image(image);
    return volume;
  }

  // Belongs to image_: the two are filled by the same open_kept call and have to be used together.
  ContainerFile file_;
};

// Where a file may differ after a write-back, judged from the records of the first opening:
// the stored data (every copy) of the volume sectors whose bytes changed; for a sector held as
// an FDD fill byte, its entry's fill byte (+4) and data offset (+8 to +B), and bytes appended
// past the old end. Returns the first byte outside these, or -1.
std::int64_t first_stray_change(const ContainerFile& kept, std::int64_t volume_offset,
                                const Bytes& old_volume, const Bytes& new_volume,
                                std::size_t sector_size, const Bytes& before, const Bytes& after) {
  // One flag for each byte of the old file. Bytes appended behind its end have no flag and are
  // left to the callers to check.
  std::vector<bool> allowed(before.size(), false);
  // Ranges are clipped to the old file, so one that runs past its end doesn't write outside the
  // flags.
  auto allow = [&](std::uint64_t from, std::uint64_t count) {
    for (std::uint64_t i = from; i < from + count && i < allowed.size(); ++i)
      allowed[static_cast<std::size_t>(i)] = true;
  };
  for (std::size_t s = 0; s * sector_size < old_volume.size(); ++s) {
    const auto at = static_cast<std::ptrdiff_t>(s * sector_size);
    const auto end = at + static_cast<std::ptrdiff_t>(sector_size);
    // A sector whose contents stayed the same earns no permission, so rewriting its bytes or its
    // entry counts as a stray change.
    if (std::equal(old_volume.begin() + at, old_volume.begin() + end, new_volume.begin() + at)) {
      continue;
    }
    // No format means that the volume lies in the file as it is, and a sector's place is plain
    // arithmetic: with a 256-byte header, sector 11 starts at 256 + 11 x 1024 = 11520.
    if (kept.format == nullptr) {
      allow(static_cast<std::uint64_t>(volume_offset) + s * sector_size, sector_size);
      continue;
    }
    // placed leads from the sector's number in the volume to its record in contents.sectors,
    // wherever the file stores it. This works for sectors that the container holds, so tests must
    // not change one that it omits.
    const FoundSector& sector = kept.contents.sectors[static_cast<std::size_t>(kept.placed[s])];
    if (sector.fill >= 0) {
      allow(sector.entry + 4, 1);
      allow(sector.entry + 8, 4);
    } else {
      // The copies lie one behind another, so a sector of 1024 bytes with two retries may change
      // in 3072 bytes. The length is widened to 64 bits before the multiplication.
      allow(sector.offset, std::uint64_t{sector.length} * sector.copies);
    }
  }
  // Runs over the length that both files share and stops at the first byte that changed without
  // permission, which gives the failure message a position to look at.
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i] != after[i] && !allowed[i]) return static_cast<std::int64_t>(i);
  }
  return -1;
}

class ContainerWriteBackTest : public WriteBackTest,
                               public testing::WithParamInterface<ContainerCase> {};

// Writes MAP.BIN twice, first with the contents it already has and then with new ones. The first
// write must leave the file identical; the second may change only the places first_stray_change
// allows, and the result, opened afresh, must give the new volume.
TEST_P(ContainerWriteBackTest, ChangesOnlyTheChangedSectorsAndReadsBackAsWritten) {
  const ContainerCase& c = GetParam();
  const TestVolume v = make_volume(c.geometry);
  const Bytes before = c.build(v);
  ASSERT_EQ(open_kept(before), 0) << output_;
  EXPECT_FALSE(file_.contents.write_protected);
  // The same three containers that can be saved directly have no format: their volume needs no
  // translation back into the file.
  EXPECT_EQ(file_.format == nullptr, c.container == ImageContainer::kFdi ||
                                         c.container == ImageContainer::kDip ||
                                         c.container == ImageContainer::kRaw);
  // A copy from before the writes, because the places that may change are judged by where sectors
  // lay in the old file, and a write-back may update the records.
  const ContainerFile kept = file_;
  const Bytes old_volume = flat_volume();

  // The same MAP.BIN again: not a byte of the file changes.
  ASSERT_EQ(write_map(v.map), 0) << output_;
  EXPECT_EQ(output_, "");
  EXPECT_TRUE(file_bytes() == before);

  const Bytes map = pattern_bytes(kMapBytes, 11);
  ASSERT_EQ(write_map(map), 0) << output_;
  EXPECT_EQ(output_, "");
  const Bytes after = file_bytes();
  const Bytes new_volume = flat_volume();
  // Guards the checks below: if the new pattern changed nothing, they would pass without testing
  // anything.
  EXPECT_FALSE(new_volume == old_volume);
  // Growth belongs to FDD sectors held as a fill byte, which FddSectorHeldAsAFillByteIsAppended
  // covers; none of the images here may get longer.
  EXPECT_EQ(after.size(), before.size());
  EXPECT_EQ(first_stray_change(kept, image_.volume_offset, old_volume, new_volume,
                               static_cast<std::size_t>(image_.sector_size), before, after),
            -1);
  EXPECT_TRUE(volume_of(after) == new_volume) << "the file does not read back as written";
}

INSTANTIATE_TEST_SUITE_P(Containers, ContainerWriteBackTest, testing::ValuesIn(kContainerCases),
                         [](const testing::TestParamInfo<ContainerCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

class MarkWriteBackTest : public WriteBackTest, public testing::WithParamInterface<MarkCase> {};

// A sector that must change but carries a mark is refused, naming it in a line of its own
// after the read's warning; unchanged, the same sector is no obstacle.
TEST_P(MarkWriteBackTest, ChangedDamagedSectorIsRefusedAndTheFileKept) {
  const MarkCase& c = GetParam();
  // Made a std::string so that the comparison below is by text; comparing two const char pointers
  // would compare addresses.
  const std::string name = c.name;
  struct Container {
    const char* name;
    // A plain function pointer, so that it can be compared with build_fdd. build_d88 needs the
    // lambda around it because its second parameter has a default, and a function pointer type
    // doesn't carry defaults.
    Bytes (*build)(const FloppyDisk&);
  };
  const Container containers[] = {
      {"D88", [](const FloppyDisk& d) { return build_d88(d); }},
      {"NFD r0", build_nfd_r0},
      {"NFD r1", build_nfd_r1},
      {"FDD", build_fdd},  // a deleted mark alone: FDD keeps no status
  };
  for (const Container& container : containers) {
    if (container.build == build_fdd && name != "DeletedMark") continue;
    SCOPED_TRACE(container.name);
    FloppyDisk disk = disk_of(volume_2hd());
    FloppySector& sector = find_sector(disk, 1, 0, 5);  // inside MAP.BIN
    sector.status = c.status;
    sector.deleted = c.deleted;
    const Bytes before = container.build(disk);
    // The same file is opened twice: once with new contents, which must be refused, and once with
    // the old ones, which must pass. That shows the refusal depends on the change and not on the
    // mark.
    for (const bool change : {true, false}) {
      ASSERT_EQ(open_kept(before, "marked.img"), 0);
      const std::string warning =
          "damaged sector '" + path_ + "' C=1 H=0 R=5 (" + c.text + ") ... used\n";
      if (change) {
        EXPECT_EQ(write_map(pattern_bytes(kMapBytes, 11)), -1);
        // The write into the volume succeeds with the warning, and the refusal comes from the
        // write-back after it.
        EXPECT_EQ(output_,
                  warning + "can't write sector '" + path_ + "' C=1 H=0 R=5 (" + c.text + ")\n");
      } else {
        EXPECT_EQ(write_map(volume_2hd().map), 0);
        // Even with equal contents the write reads the sector, so the warning appears; there is
        // merely nothing to put back.
        EXPECT_EQ(output_, warning);
      }
      // MAP.BIN's other sectors changed too and carry no mark, yet none of them may be written
      // when one is refused.
      EXPECT_TRUE(file_bytes() == before);
      // Closing the image also renews the warning, which comes once for each opened image; the
      // second round expects it again.
      free_disk_image(image_);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Marks, MarkWriteBackTest, testing::ValuesIn(kMarkCases),
                         [](const testing::TestParamInfo<MarkCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST_F(WriteBackTest, SeveralDisksInOneD88FileKeepAllButTheFirstByteForByte) {
  const Bytes first = d88_2hd();
  Bytes before = first;
  const Bytes second = build_d88(disk_of(make_volume(FdiGeometry::k1280Sectors)));
  before.insert(before.end(), second.begin(), second.end());
  ASSERT_EQ(open_kept(before, "set.d88"), 0);
  const Bytes map = pattern_bytes(kMapBytes, 11);
  ASSERT_EQ(write_map(map), 0) << output_;
  const Bytes after = file_bytes();
  ASSERT_EQ(after.size(), before.size());
  // The second disk starts where the first one ends, at first.size(). Sizes were asserted equal
  // just above, so the comparison stays inside both files.
  EXPECT_TRUE(std::equal(after.begin() + static_cast<std::ptrdiff_t>(first.size()), after.end(),
                         second.begin()));
  // The first disk must have changed, or the check above would prove nothing.
  EXPECT_FALSE(std::equal(first.begin(), first.end(), after.begin()));
  free_disk_image(image_);
  ASSERT_EQ(open_bytes(after, "set.d88"), 0);
  Bytes buffer;
  read_map(buffer);
  EXPECT_EQ(buffer, map);
}

TEST_F(WriteBackTest, EveryRetryCopyOfAnNfdR1SectorTakesTheNewBytes) {
  FloppyDisk disk = disk_of(volume_2hd());
  find_sector(disk, 1, 0, 1).retries = 2;  // MAP.BIN's bytes 5120 to 6143
  ASSERT_EQ(open_kept(build_nfd_r1(disk), "retry.nfd"), 0);
  const Bytes map = pattern_bytes(kMapBytes, 11);
  ASSERT_EQ(write_map(map), 0) << output_;
  const Bytes after = file_bytes();
  // C=1 H=0 R=1 is sector 16, the sixth of MAP.BIN, which gives bytes 5 x 1024 = 5120 onwards. Two
  // retries mean three stored copies, so the new bytes must occur three times in a row, 3072
  // bytes; if one copy kept the old data the search would fail.
  Bytes three_copies;
  for (int i = 0; i < 3; ++i)
    three_copies.insert(three_copies.end(), map.begin() + 5120, map.begin() + 6144);
  EXPECT_NE(std::search(after.begin(), after.end(), three_copies.begin(), three_copies.end()),
            after.end());
}

// An FDD sector held as a fill byte is stored in full, whatever its new contents (one repeated
// byte too): appended to the file, its entry's fill byte and data offset pointing there, and a
// later write goes to the same place.
TEST_F(WriteBackTest, FddSectorHeldAsAFillByteIsAppended) {
  // MAP.BIN's second sector (C=0 H=1 R=5, bytes 1024 to 2047) all zero: a fill byte.
  Bytes old_map = pattern_bytes(kMapBytes, 3);
  std::fill_n(old_map.begin() + 1024, 1024, 0);
  FdiBuilder builder(FdiGeometry::k1232Sectors);
  builder.add_file("MAP.BIN", old_map);
  // The disk must be built from old_map, with its zero sector in place, as the builder decides
  // from the contents which sectors become fill bytes.
  const Bytes before = build_fdd(disk_from_volume(builder.build_volume(), builder.layout()));
  // The entry of C=0 H=1 R=5: slot 1 (cylinder x 2 + head), position 4.
  const std::size_t entry = 0xDC + (1 * 26 + 4) * 12;
  // Makes sure the sector really is held as fill byte 0; stored in full, it would be overwritten
  // in place and nothing would be appended.
  ASSERT_EQ(before[entry + 4], 0);

  // Sectors of one repeated byte are included because they could be held as a fill byte again. The
  // sector of 0xFF matters most, since 0xFF in the entry marks data that is stored at the offset.
  const struct {
    const char* name;
    std::uint8_t byte;  // the sector's new contents: all this byte, or a pattern when 0
  } cases[] = {{"Pattern", 0}, {"OneOtherByte", 0x33}, {"AllFF", 0xFF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(open_kept(before, "fill.fdd"), 0);
    Bytes map = old_map;
    if (c.byte == 0) {
      const Bytes pattern = pattern_bytes(1024, 21);
      std::copy(pattern.begin(), pattern.end(), map.begin() + 1024);
    } else {
      std::fill_n(map.begin() + 1024, 1024, c.byte);
    }
    ASSERT_EQ(write_map(map), 0) << output_;
    const Bytes after = file_bytes();
    // Longer by exactly one sector: the other changed sectors of MAP.BIN were already stored and
    // are overwritten where they lie.
    ASSERT_EQ(after.size(), before.size() + 1024);
    EXPECT_EQ(after[entry + 4], 0xFF);
    // Puts the low byte first. Each byte is widened to 32 unsigned bits before the shift, as a
    // byte promoted to int and shifted by 24 could reach the sign bit.
    const std::uint32_t offset = static_cast<std::uint32_t>(after[entry + 8]) |
                                 static_cast<std::uint32_t>(after[entry + 9]) << 8 |
                                 static_cast<std::uint32_t>(after[entry + 10]) << 16 |
                                 static_cast<std::uint32_t>(after[entry + 11]) << 24;
    // The data begins at the old end of the file, so no byte that was there before has to move.
    EXPECT_EQ(offset, before.size());
    EXPECT_TRUE(std::equal(map.begin() + 1024, map.begin() + 2048,
                           after.begin() + static_cast<std::ptrdiff_t>(before.size())));
    std::size_t changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
      changed += before[i] != after[i] ? 1U : 0U;
    // One byte for the fill value and four for the offset. The count of 5 relies on the old offset
    // differing from the new one in each of its four bytes. MAP.BIN's other bytes are the same as
    // before, so nothing else may differ.
    EXPECT_EQ(changed, 5U) << "the fill byte and the offset's four bytes";
    EXPECT_TRUE(volume_of(after) == flat_volume());

    // Written again: the sector now stored goes where it is, the file keeps its length.
    map[1500] ^= 0x5A;
    // Byte 1500 lies in the same sector, 1024 to 2047. This write succeeds without growing the
    // file only if the record of the sector was updated by the first one.
    ASSERT_EQ(write_map(map), 0) << output_;
    EXPECT_EQ(file_bytes().size(), after.size());
    EXPECT_TRUE(volume_of(file_bytes()) == flat_volume());
    free_disk_image(image_);
  }
}

// Files whose structure the sectors' data shares, or which new bytes would make read as
// another container: refused with a line, the file as it was.
TEST_F(WriteBackTest, SectorsThatShareTheirBytesAreRefused) {
  const Bytes map = pattern_bytes(kMapBytes, 11);
  std::string lines;
  // The new pattern reaches all eight sectors of the track, the last one with MAP.BIN's final 816
  // bytes. A line is expected for each of them, so the check doesn't stop at the first refusal.
  for (int r = 1; r <= 8; ++r) {
    lines += "can't write sector '%s' C=1 H=0 R=" + std::to_string(r) +
             " (shares its bytes with other parts of the file)\n";
  }
  const struct {
    const char* name;
    std::function<Bytes()> build;
    std::string lines;  // %s standing for the path
  } cases[] = {
      {"D88TrackListedTwice",
       [] {
         Bytes b = d88_2hd();
         // Entry 160 (cylinder 80, past the volume) names the track of cylinder 1 head 0
         // again: its records are read twice, from the same bytes.
         std::copy_n(b.begin() + 0x20 + 4 * 2, 4, b.begin() + 0x20 + 4 * 160);
         return b;
       },
       lines},
      {"FddSectorDataInsideTheTable",
       [] {
         Bytes b = build_fdd(disk_of(volume_2hd()));
         // (2 x 26 + 4) x 12 + 220 = 892, the entry of the fifth sector of cylinder 1 head 0.
         const std::size_t entry = 0xDC + (2 * 26 + 4) * 12;  // C=1 H=0 R=5
         // The table begins at 0xDC, so data at 0x100 lies on top of entries. The image still
         // opens, but writing the sector would overwrite the table.
         put32(b, entry + 8, 0x100);
         return b;
       },
       "can't write sector '%s' C=1 H=0 R=5 (shares its bytes with other parts of the file)\n"},
      {"FddGrownToTheLengthOfAnFdiImage",
       [] {
         // MAP.BIN's first sector held as a fill byte, then trailing bytes, which FDD files
         // may carry: appended, the sector would make the file exactly 4096 + 1261568 bytes.
         FloppyDisk disk = disk_of(volume_2hd());
         // All zero, so the FDD builder keeps this sector as a fill byte, and a write with other
         // contents has to append 1024 bytes.
         std::fill(find_sector(disk, 0, 1, 4).data.begin(), find_sector(disk, 0, 1, 4).data.end(),
                   std::uint8_t{0});
         Bytes b = build_fdd(disk);
         // 1264640 bytes now; with the appended sector it would be 1265664, the length that is
         // recognised as an FDI image before the FDD magic is looked at.
         b.resize(4096 + 1261568 - 1024, 0);
         return b;
       },
       "can't write '%s': its new sectors would make it read as another kind of image\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes before = c.build();
    // These files open without complaint; the trouble lies in writing them.
    ASSERT_EQ(open_kept(before, "shared.img"), 0) << output_;
    EXPECT_EQ(write_map(map), -1);
    std::string expected = c.lines;
    // Replaces each %s, since the first case holds eight of them.
    for (std::size_t at = expected.find("%s"); at != std::string::npos;
         at = expected.find("%s", at)) {
      expected.replace(at, 2, path_);
    }
    EXPECT_EQ(output_, expected);
    EXPECT_TRUE(file_bytes() == before);
    free_disk_image(image_);
  }
}

// Patches one header byte of an image that is otherwise in order. For D88 the value 0x10 counts
// and 0x01 does not, while the NFD and FDD cases show other nonzero values being taken as
// protected, in either of the two FDD bytes. The flag is only reported: the open succeeds all the
// same.
TEST_F(WriteBackTest, WriteProtectFlagsOfTheHeaders) {
  const struct {
    const char* name;
    Bytes (*build)();
    std::size_t at;
    std::uint8_t value;
    // The underscore is there because protected is a keyword.
    bool protected_;
  } cases[] = {
      {"D88Protected", d88_2hd, 0x1A, 0x10, true},
      {"D88OtherValue", d88_2hd, 0x1A, 0x01, false},
      {"NfdR0", [] { return build_nfd_r0(disk_of(volume_2hd())); }, 0x114, 1, true},
      {"NfdR1", [] { return build_nfd_r1(disk_of(volume_2hd())); }, 0x114, 0xFF, true},
      {"FddLowByte", [] { return build_fdd(disk_of(volume_2hd())); }, 0x88, 1, true},
      {"FddHighByte", [] { return build_fdd(disk_of(volume_2hd())); }, 0x89, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = c.build();
    file[c.at] = c.value;
    ASSERT_EQ(open_kept(file), 0);
    EXPECT_EQ(file_.contents.write_protected, c.protected_);
    free_disk_image(image_);
  }
}

// --- from bytes in memory -------------------------------------------------------------------

class FromBytesTest : public FloppyContainerTest {
 protected:
  // memory_ is unknown to the base fixture, so it is freed here before the base does its own
  // clean-up.
  void TearDown() override {
    free_disk_image(memory_);
    FloppyContainerTest::TearDown();
  }

  // Opens bytes through a file and from memory under the file's path: both ways must give the
  // same result, the same lines and the same record, and a read of MAP.BIN the same again.
  void expect_alike_both_ways(const Bytes& bytes, const std::string& name = "disk.img") {
    // The file comes first because open_bytes sets path_, which then serves as the name for the
    // open from memory. With the same name, the two outputs can be compared without adjusting
    // them.
    const int from_file = open_bytes(bytes, name);
    testing::internal::CaptureStdout();
    const int from_memory = open_floppy_image(memory_, bytes, path_.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), output_);
    EXPECT_EQ(from_memory, from_file);
    expect_same_image(memory_, image_);
    // After a refusal there is no volume to read, and the equal records above already show that
    // both were left alike.
    if (from_file < 0) return;
    Bytes file_map;
    const std::string file_lines = read_map(file_map);
    const int file_result = result_;
    Bytes memory_map(kMapBytes, 0);
    EXPECT_EQ(captured_stdout([&] {
                // A read that fails is compared too: the result, the lines and whatever reached
                // the buffer before the failure must agree.
                EXPECT_EQ(read_image_file(memory_, "MAP.BIN", memory_map, 0), file_result);
              }),
              file_lines);
    EXPECT_EQ(memory_map, file_map);
  }

  DiskImage memory_;
};

TEST_F(FromBytesTest, EveryContainerOpensAlikeFromMemory) {
  for (const ContainerCase& c : kContainerCases) {
    SCOPED_TRACE(c.name);
    expect_alike_both_ways(c.build(make_volume(c.geometry)));
    // output_ still holds the lines of the open, because read_map returns its output instead of
    // storing it.
    EXPECT_EQ(output_, "");
    EXPECT_EQ(image_.container, c.container);
  }
}

TEST_F(FromBytesTest, BrokenFilesEndWithTheSameLineFromMemory) {
  for (const BrokenCase& c : kBrokenCases) {
    SCOPED_TRACE(c.name);
    expect_alike_both_ways(c.build(), "bad.img");
    // Without this, a case that opened silently both ways would count as alike and pass.
    EXPECT_FALSE(output_.empty());
  }
}

// Files that open with a note, or whose faults show only when a read reaches them.
TEST_F(FromBytesTest, NotesAndSectorFaultsAreAlikeFromMemory) {
  const TestVolume& v = volume_2hd();
  FloppyDisk hole = disk_of(v);
  remove_sector(hole, 1, 0, 3);
  FloppyDisk no_fat = disk_of(v);
  remove_sector(no_fat, 0, 0, 2);
  // Four separate disks, so each case has one fault and the lines of one don't mix with those of
  // another.
  FloppyDisk damaged = disk_of(v);
  find_sector(damaged, 1, 0, 5).status = 0xB0;
  FloppyDisk short_sector = disk_of(v);
  find_sector(short_sector, 0, 1, 5).data.resize(1000);
  Bytes several = d88_2hd();
  const Bytes second = build_d88(disk_of(make_volume(FdiGeometry::k1280Sectors)));
  several.insert(several.end(), second.begin(), second.end());
  FdiBuilder builder(FdiGeometry::k1440Sectors);
  builder.add_file("MAP.BIN", pattern_bytes(kMapBytes));
  // The files are built before the loop. Most of them open and show their fault in the read of
  // MAP.BIN; the one without its FAT sector is refused on opening.
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"MissingSector", build_d88(hole)},
      {"MissingFatSector", build_nfd_r0(no_fat)},
      {"DamagedSector", build_nfd_r1(damaged)},
      {"ShortSector", build_fdd(short_sector)},
      {"OmittedTrack", build_dcp(v.volume, v.layout, {2})},
      {"SeveralDisks", several},
      {"FdiByLength", builder.build()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_alike_both_ways(c.file, "game.img");
  }
}

TEST_F(FromBytesTest, EveryCutOfEveryContainerIsAlikeFromMemory) {
  FloppyDisk disk = disk_of(volume_2hd());
  disk.tracks.resize(3);
  interleave_sectors(disk, 3);
  const TestVolume& v = volume_2hd();
  const Bytes files[] = {build_d88(disk),
                         build_nfd_r0(disk),
                         build_nfd_r1(disk),
                         build_fdd(disk),
                         build_dcp(v.volume, v.layout, {3, 4, 5, 6}),
                         build_dim(v.volume, {3, 4, 5, 6}),
                         build_dip(v.volume),
                         build_fdi_with_header(v.volume, v.layout, 512)};
  for (const Bytes& file : files) {
    // Wider steps than in EveryCutOfEveryContainerEndsCleanly, as each cut is opened twice and two
    // more containers take part.
    for (std::size_t keep = 0; keep < file.size(); keep += 1 + keep / 5) {
      SCOPED_TRACE(keep);
      expect_alike_both_ways(cut(file, keep));
      // Stops at the first cut that differs. The failures inside expect_alike_both_ways don't end
      // the loop by themselves, and a single cause could otherwise repeat for many lengths.
      if (HasFailure()) return;
    }
  }
}

// The longest file looked at is 64 MiB: one byte more is refused before it is read.
TEST_F(FromBytesTest, FileOver64MiBIsRefusedAlikeFromMemory) {
  Bytes file = d88_2hd();
  // 64 x 2^20 + 1 is 67108865 bytes. The front is a valid D88 disk, so the plain "unsupported
  // image" line, without a word about D88, shows that the length is checked before the contents.
  file.resize((std::size_t{64} << 20) + 1, 0);
  expect_alike_both_ways(file, "huge.d88");
  EXPECT_EQ(output_, "unsupported image '" + path_ + "'\n");
}

// The name stands wherever the path stood, in the messages of the open and of later reads.
TEST_F(FromBytesTest, NameStandsWhereThePathStood) {
  FloppyDisk disk = disk_of(volume_2hd());
  remove_sector(disk, 1, 0, 3);
  const Bytes file = build_d88(disk);
  // The name is no path that could be opened, so a line that shows it can't come from reading a
  // file. The later read prints it as well, which means the record must remember it after the
  // open.
  EXPECT_EQ(
      captured_stdout([&] { EXPECT_EQ(open_floppy_image(image_, file, "memory:game.d88"), 0); }),
      "");
  Bytes buffer;
  EXPECT_EQ(read_map(buffer),
            "missing sector 'memory:game.d88' C=1 H=0 R=3\ncan't get sector from cluster 0x9\n");
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(open_floppy_image(image_, Bytes{}, "empty"), -1); }),
            "read error 'empty'\n");
  EXPECT_TRUE(image_.image_data.empty());
}

}  // namespace
