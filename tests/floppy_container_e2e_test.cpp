// fdmosaic -d and shapesheet -d on the demo volume in every floppy container: the maps and the
// sheet byte for byte those of the FDI image of the same volume; broken containers end with a
// line naming the cause and no file written; Debian's floptool, where it reads a container
// correctly, flattens it to the same volume as the container layer.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "container/floppy_container.h"
#include "demo/demo_files.h"
#include "diskimage/dir_lookup.h"
#include "diskimage/disk_image.h"
#include "testsupport/fdi_builder.h"
#include "testsupport/file_bytes.h"
#include "testsupport/floppy_builders.h"
#include "testsupport/map_outputs.h"
#include "testsupport/run_program.h"
#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

// Built on the first call and kept. The geometry is 1232 sectors of 1024 bytes, 1261568 in all,
// the size that the mtools test below asserts for its volume.
const FdiLayout& layout_2hd() {
  static const FdiLayout layout = fdi_layout(FdiGeometry::k1232Sectors);
  return layout;
}

// The demo image and its volume without the FDI header.
struct Demo {
  Bytes fdi;
  Bytes volume;
  // Both this and the position below stay 0 when the image does not open or the file is not found
  // in it.
  std::int32_t tiles_cluster = 0;  // EGCTILES.BIN's first cluster
  std::int32_t tiles_cylinder = 0, tiles_head = 0, tiles_record = 0;  // and its first sector
};

// Made once, on the first call, and shared by all tests as constant data. The image goes through a
// real file because open_disk_image takes a path. The 4096 given to it is the same FDI header
// length that is cut off to get the volume.
const Demo& demo() {
  static const Demo d = [] {
    Demo demo;
    demo.fdi = make_demo_files().disk_image;
    demo.volume.assign(demo.fdi.begin() + 4096, demo.fdi.end());
    const TempDir dir;
    write_file(dir.path() / "demo.fdi", demo.fdi);
    DiskImage image;
    if (open_disk_image(image, (dir.path() / "demo.fdi").string().c_str(), 4096) == 0) {
      if (const auto entry = find_root_file(image, "EGCTILES.BIN", 0)) {
        // The cluster is kept for the "can't get sector" message. Its cylinder, head and record
        // tell the missing-sector case which sector to remove and which one the programs must
        // name.
        demo.tiles_cluster = dir_entry_cluster(*entry);
        cluster_to_chs(image, demo.tiles_cluster, demo.tiles_cylinder, demo.tiles_head,
                       demo.tiles_record);
      }
    }
    free_disk_image(image);
    return demo;
  }();
  return d;
}

// Returns a new disk on each call, so a case may reorder, mark or remove sectors without changing
// what the other cases start from.
FloppyDisk demo_disk() {
  return disk_from_volume(demo().volume, layout_2hd());
}

// Standard input is empty, so a question from a program would get no answer here.
ProgramResult run(const char* env, const char* built, const fs::path& dir, const Lines& args) {
  Lines command = tool_command(env, built);
  command.insert(command.end(), args.begin(), args.end());
  return run_program(command, dir, "");
}

// What the two programs wrote from one image: fdmosaic's output, status and four maps,
// shapesheet's output, status and sheet (a file missing reads as empty).
struct Outputs {
  // -1 stands for a program that has not been run; the tests expect 0 or 1.
  int map_status = -1;
  Lines map_lines;
  std::vector<Bytes> maps;
  int sheet_status = -1;
  Lines sheet_lines;
  Bytes sheet;
};

// Runs both programs in a new folder that holds nothing but the image, so no earlier map or sheet
// can be mistaken for output or raise the overwrite question. The image is given by its bare name,
// which is how the expected messages quote it. Everything is read into Outputs before the folder
// goes away with TempDir.
Outputs run_both(const std::string& name, const Bytes& image) {
  const TempDir work;
  write_file(work.path() / name, image);
  Outputs out;
  const ProgramResult map_run =
      run("FDMOSAIC_PROGRAM", FDMOSAIC_BUILT_PATH, work.path(), {"-d", name});
  out.map_status = map_run.exit_status;
  out.map_lines = split_lines(map_run.out);
  for (const std::string& file : kMapOutputFiles) {
    // A missing map still takes its place as an empty entry, so maps[i] belongs to
    // kMapOutputFiles[i] even when some were not written.
    out.maps.push_back(fs::exists(work.path() / file) ? read_file(work.path() / file) : Bytes{});
  }
  const ProgramResult sheet_run =
      run("SHAPESHEET_PROGRAM", SHAPESHEET_BUILT_PATH, work.path(), {"-d", name, "sheet.bmp"});
  out.sheet_status = sheet_run.exit_status;
  out.sheet_lines = split_lines(sheet_run.out);
  const fs::path sheet = work.path() / "sheet.bmp";
  out.sheet = fs::exists(sheet) ? read_file(sheet) : Bytes{};
  return out;
}

// The reference for the container tests: the programs run on the plain FDI image once, at the
// first call, and later calls get the same result.
const Outputs& from_fdi() {
  static const Outputs out = run_both("OV_Orvane.fdi", demo().fdi);
  return out;
}

struct ContainerCase {
  const char* name;
  const char* file_name;
  // A function rather than the bytes, so the image is built when its test runs. Bytes in the table
  // would call demo(), with its temporary folder and file, while the program's global objects are
  // still being set up.
  std::function<Bytes()> build;
  // These defaults are what an undamaged image prints, so a case gives its own lines only when the
  // programs have something to report.
  Lines map_lines = kMapTitleLines;               // fdmosaic's whole output
  Lines sheet_lines = {"[60 tiles of 32 x 32]"};  // shapesheet's whole output
};

void PrintTo(const ContainerCase& c, std::ostream* os) {
  *os << c.name;
}

// Puts both the sectors within a track and the tracks themselves out of order. A reader that took
// sectors in the order they are stored, and not by their IDs, would put together a different
// volume and draw different maps.
FloppyDisk interleaved_reversed() {
  FloppyDisk disk = demo_disk();
  interleave_sectors(disk, 3);
  reverse_tracks(disk);
  return disk;
}

// For fdmosaic's output when reports come before the map titles. The argument is a copy, so the
// caller's lines stay as they are.
Lines with_titles(Lines first) {
  first.insert(first.end(), kMapTitleLines.begin(), kMapTitleLines.end());
  return first;
}

// Each case holds the same volume, so one reference serves them all. The file names vary on
// purpose as well: upper case, second extensions for the same container, and a raw volume under a
// name that says nothing of its format.
const ContainerCase kGoodCases[] = {
    {"D88", "game.d88", [] { return build_d88(demo_disk()); }},
    {"D88InterleavedTracksReversed", "game.d98", [] { return build_d88(interleaved_reversed()); }},
    {"D88OldHeaderBigEndianCount", "GAME.88D",
     [] {
       return build_d88(interleaved_reversed(), {.old_header = true, .big_endian_count = true});
     }},
    {"NfdR0", "game.nfd", [] { return build_nfd_r0(interleaved_reversed()); }},
    {"NfdR1", "game.nfd", [] { return build_nfd_r1(interleaved_reversed()); }},
    {"NfdR1RetryCopies", "retry.nfd",
     [] {
       FloppyDisk disk = demo_disk();
       // One sector of each track, the fourth in its list, gets a retry copy; the reader has to
       // step over the extra data to find the sectors that follow.
       for (FloppyTrack& track : disk.tracks)
         track.sectors[3].retries = 1;
       return build_nfd_r1(disk);
     }},
    {"FddFilledSectors", "game.fdd", [] { return build_fdd(interleaved_reversed()); }},
    {"Dcp", "game.dcp", [] { return build_dcp(demo().volume, layout_2hd()); }},
    {"DcpUnusedTracksOmitted", "game.dcu",
     [] {
       // The volume has 77 x 2 = 154 tracks, numbered from 0, so these are the last four: both
       // heads of cylinders 75 and 76. The maps and the sheet must come out the same without them.
       return build_dcp(demo().volume, layout_2hd(), {150, 151, 152, 153});
     }},
    {"Dim", "game.dim", [] { return build_dim(demo().volume); }},
    {"Dip", "game.dip", [] { return build_dip(demo().volume); }},
    {"FdiHeaderOf256Bytes", "game.fdi",
     [] { return build_fdi_with_header(demo().volume, layout_2hd(), 256); }},
    {"RawHdm", "game.hdm", [] { return demo().volume; }},
    {"RawUnderAnyName", "disk.bin", [] { return demo().volume; }},
    {"D88DeletedSectorInTheRootDirectory",
     "deleted.d88",
     [] {
       FloppyDisk disk = demo_disk();
       // find_sector hands back the sector inside disk, so setting the flag changes the image
       // built next. The data stays as it was, which is why the maps must still match while the
       // programs report the mark.
       find_sector(disk, 0, 0, 6).deleted = true;  // the root directory's first sector
       return build_d88(disk);
     },
     // Each opening reports it once: the tiles', then the map's.
     with_titles({"damaged sector 'deleted.d88' C=0 H=0 R=6 (deleted data) ... used",
                  "damaged sector 'deleted.d88' C=0 H=0 R=6 (deleted data) ... used"}),
     {"damaged sector 'deleted.d88' C=0 H=0 R=6 (deleted data) ... used", "[60 tiles of 32 x 32]"}},
};

class GoodContainerTest : public testing::TestWithParam<ContainerCase> {};

TEST_P(GoodContainerTest, DrawsTheMapsAndTheSheetOfTheFdiImage) {
  const ContainerCase& c = GetParam();
  // The reference runs must have worked first: a file that was not written reads as empty, and two
  // empty files would compare as equal.
  ASSERT_EQ(from_fdi().map_status, 0);
  ASSERT_EQ(from_fdi().sheet_status, 0);
  const Outputs out = run_both(c.file_name, c.build());
  EXPECT_EQ(out.map_status, 0);
  EXPECT_EQ(out.map_lines, c.map_lines);
  for (std::size_t i = 0; i < out.maps.size(); ++i) {
    SCOPED_TRACE(kMapOutputFiles[i]);
    // Compared with == inside EXPECT_TRUE so that a difference is reported without printing the
    // bytes of two bitmaps.
    EXPECT_TRUE(out.maps[i] == from_fdi().maps[i]);
  }
  EXPECT_EQ(out.sheet_status, 0);
  EXPECT_EQ(out.sheet_lines, c.sheet_lines);
  EXPECT_TRUE(out.sheet == from_fdi().sheet);
}

// GoogleTest wants these names unique within the suite and made of letters and digits, so a new
// case needs a name of that kind.
INSTANTIATE_TEST_SUITE_P(Containers, GoodContainerTest, testing::ValuesIn(kGoodCases),
                         [](const testing::TestParamInfo<ContainerCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// --- broken containers: a line naming the cause, status 1, nothing written -------------------

void put32(Bytes& bytes, std::size_t pos, std::uint32_t value) {
  // Lowest byte first, whatever the host's own order: 0x100000 is stored as 00 00 10 00. The four
  // bytes must already exist, since nothing here makes the buffer longer.
  for (std::size_t i = 0; i < 4; ++i)
    bytes[pos + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

struct BrokenCase {
  const char* name;
  const char* file_name;
  std::function<Bytes()> build;
  // Also a function, because the missing-sector text needs the position that demo() looks up.
  std::function<std::string()> cause;  // the first line of both programs
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
  *os << c.name;
}

const BrokenCase kBrokenCases[] = {
    {"MissingSectorOfTheTiles", "hole.d88",
     [] {
       FloppyDisk disk = demo_disk();
       // Takes out the first sector of EGCTILES.BIN only. The container itself stays well formed,
       // so opening it succeeds and the failure comes when the tiles are read.
       remove_sector(disk, demo().tiles_cylinder, demo().tiles_head, demo().tiles_record);
       return build_d88(disk);
     },
     [] {
       return "missing sector 'hole.d88' C=" + std::to_string(demo().tiles_cylinder) +
              " H=" + std::to_string(demo().tiles_head) +
              " R=" + std::to_string(demo().tiles_record);
     }},
    {"CutD88", "cut.d88",
     [] {
       Bytes b = build_d88(demo_disk());
       // The header is left alone and still gives the full length, which no longer agrees with the
       // file.
       b.resize(b.size() / 2);
       return b;
     },
     [] {
       return std::string("broken D88 image 'cut.d88': disk size field does not match the file");
     }},
    {"D88WhoseSizeFieldLies", "lies.d88",
     [] {
       Bytes b = build_d88(demo_disk());
       // Overwrites the size field with 1048576, less than the 1261568 bytes of sector data alone,
       // so it cannot be the length of this file.
       put32(b, 0x1C, 0x100000);
       return b;
     },
     [] {
       return std::string("broken D88 image 'lies.d88': disk size field does not match the file");
     }},
    {"NfdWhoseTablePointsPastTheEnd", "past.nfd",
     [] {
       Bytes b = build_nfd_r1(demo_disk());
       // Entry 40 of the table of 4-byte offsets that starts at 0x120, so the write lands at 0x120
       // + 160 = 0x1C0. The file's own length is the smallest offset that lies past its last byte.
       put32(b, 0x120 + 4 * 40, static_cast<std::uint32_t>(b.size()));
       return b;
     },
     [] {
       return std::string(
           "broken NFD r1 image 'past.nfd': track table points past the end of the file");
     }},
};

// Upper case with no leading zeros, as the programs print a cluster: 31 becomes "1F". Eight digits
// and the final zero fit the buffer with room to spare.
std::string hex(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned int>(value));
  return text;
}

class BrokenContainerTest : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenContainerTest, EndsWithTheCauseAndWritesNothing) {
  const BrokenCase& c = GetParam();
  const Outputs out = run_both(c.file_name, c.build());
  const std::string name = c.file_name;
  Lines expected = {c.cause()};
  // The cause's opening words tell the two kinds of failure apart: a sector that is missing from a
  // readable container, or a container that is refused as a whole.
  if (expected[0].starts_with("missing sector")) {
    // The tiles fail at the sector: fdmosaic reads them first, shapesheet reads nothing else.
    expected.push_back("can't get sector from cluster 0x" + hex(demo().tiles_cluster));
    expected.push_back("error: read disk image '" + name + "/EGCTILES.BIN'");
  } else {
    // A refused container never gets as far as a file inside it, so the message names the image
    // alone.
    expected.push_back("error: read disk image '" + name + "'");
  }
  // fdmosaic closes with one more line than shapesheet, so its list is a longer copy of the shared
  // one.
  Lines map_expected = expected;
  map_expected.push_back("error: read shapes from disk image");
  EXPECT_EQ(out.map_status, 1);
  EXPECT_EQ(out.map_lines, map_expected);
  EXPECT_EQ(out.sheet_status, 1);
  // Only the start of shapesheet's output is compared, and it may go on after these lines. The
  // length has to be asserted first, or the iterator range below could run past the end.
  ASSERT_GE(out.sheet_lines.size(), expected.size());
  EXPECT_EQ(Lines(out.sheet_lines.begin(),
                  out.sheet_lines.begin() + static_cast<std::ptrdiff_t>(expected.size())),
            expected);
  for (const Bytes& map : out.maps)
    EXPECT_TRUE(map.empty());
  EXPECT_TRUE(out.sheet.empty());
}

INSTANTIATE_TEST_SUITE_P(Containers, BrokenContainerTest, testing::ValuesIn(kBrokenCases),
                         [](const testing::TestParamInfo<BrokenCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// --- a volume formatted by mtools -------------------------------------------------------------

// mformat's PC-98 2HD volume (one sector a cluster, as the format table has it; mformat would
// otherwise choose two) with the demo's two files copied in by mcopy, as an FDI image
// (4096 zero bytes, then the volume) and in the containers made of sectors with IDs: the
// same maps from each.
TEST(MtoolsVolumeTest, DrawsTheSameMapsFromEveryContainer) {
  // The test needs both tools and is skipped, not failed, on a machine that lacks either one.
  const fs::path mformat = find_program("mformat");
  const fs::path mcopy = find_program("mcopy");
  if (mformat.empty() || mcopy.empty()) GTEST_SKIP() << "mtools is not installed";
  const TempDir work;
  const DemoFiles files = make_demo_files();
  write_file(work.path() / "MAP.BIN", files.map_file);
  write_file(work.path() / "EGCTILES.BIN", files.egc_tile_file);
  const std::string volume_path = (work.path() / "v.hdm").string();
  // The geometry has to equal layout_2hd(): 77 tracks, 2 heads, 8 sectors and a size code of 3,
  // which is 128 << 3 = 1024 bytes. -C makes the image file itself, so nothing has to exist at
  // volume_path beforehand.
  const ProgramResult formatted = run_program({mformat.string(),
                                               "-C",
                                               "-i",
                                               volume_path,
                                               "-t",
                                               "77",
                                               "-h",
                                               "2",
                                               "-s",
                                               "8",
                                               "-S",
                                               "3",
                                               "-M",
                                               "1024",
                                               "-r",
                                               "6",
                                               "-c",
                                               "1",
                                               "-m",
                                               "0xfe",
                                               "::"},
                                              work.path(), "");
  ASSERT_EQ(formatted.exit_status, 0) << formatted.out << formatted.err;
  const ProgramResult copied = run_program(
      {mcopy.string(), "-i", volume_path, "MAP.BIN", "EGCTILES.BIN", "::"}, work.path(), "");
  ASSERT_EQ(copied.exit_status, 0) << copied.out << copied.err;
  const Bytes volume = read_file(volume_path);
  // 77 x 2 x 8 x 1024. disk_from_volume below is given this volume together with the 2HD layout,
  // so a different size must stop the test here.
  ASSERT_EQ(volume.size(), 1261568u);

  Bytes fdi(4096, 0);
  fdi.insert(fdi.end(), volume.begin(), volume.end());
  const Outputs reference = run_both("OV_Orvane.fdi", fdi);
  ASSERT_EQ(reference.map_status, 0);
  // mcopy may place the files in other clusters than the demo image does, but the maps depend on
  // the files' contents alone.
  EXPECT_TRUE(reference.maps == from_fdi().maps);  // the demo's files, whatever the volume

  FloppyDisk disk = disk_from_volume(volume, layout_2hd());
  interleave_sectors(disk, 3);
  reverse_tracks(disk);
  // The first four are built from the reordered disk and have to be put back in order by sector
  // ID; the other four take the volume's bytes in their plain order.
  const std::pair<const char*, Bytes> images[] = {
      {"m.d88", build_d88(disk)},
      {"m.nfd", build_nfd_r0(disk)},
      {"m1.nfd", build_nfd_r1(disk)},
      {"m.fdd", build_fdd(disk)},
      {"m.dcp", build_dcp(volume, layout_2hd())},
      {"m.dim", build_dim(volume)},
      {"m.dip", build_dip(volume)},
      {"m.hdm", volume},
  };
  for (const auto& [name, image] : images) {
    SCOPED_TRACE(name);
    const Outputs out = run_both(name, image);
    EXPECT_EQ(out.map_status, 0);
    EXPECT_EQ(out.map_lines, kMapTitleLines);
    EXPECT_TRUE(out.maps == reference.maps);
    // Measured against the sheet from this same volume's FDI image.
    EXPECT_TRUE(out.sheet == reference.sheet);
  }
}

// --- floptool as a peer ----------------------------------------------------------------------

struct PeerCase {
  const char* name;
  const char* format;  // floptool's name of the input format
  const char* file_name;
  // Called once the test knows that floptool is there, so a skipped case builds nothing.
  std::function<Bytes()> build;
};

void PrintTo(const PeerCase& c, std::ostream* os) {
  *os << c.name;
}

// Only what floptool reads correctly: good 2HD images, no retry copies, no omitted DCP tracks,
// D88 sector counts little-endian.
const PeerCase kPeerCases[] = {
    {"D88", "d88", "p.d88", [] { return build_d88(interleaved_reversed()); }},
    {"NfdR0", "nfd", "p.nfd", [] { return build_nfd_r0(interleaved_reversed()); }},
    {"NfdR1", "nfd", "p.nfd", [] { return build_nfd_r1(demo_disk()); }},
    {"Fdd", "fdd", "p.fdd", [] { return build_fdd(demo_disk()); }},
    {"Dcp", "dcx", "p.dcp", [] { return build_dcp(demo().volume, layout_2hd()); }},
    {"Dim", "dim", "p.dim", [] { return build_dim(demo().volume); }},
    {"Dip", "dip", "p.dip", [] { return build_dip(demo().volume); }},
    {"Fdi", "pc98_fdi", "p.fdi", [] { return demo().fdi; }},
    {"FdiHeaderOf256Bytes", "pc98_fdi", "p.fdi",
     [] { return build_fdi_with_header(demo().volume, layout_2hd(), 256); }},
};

class FloptoolPeerTest : public testing::TestWithParam<PeerCase> {};

TEST_P(FloptoolPeerTest, FlattensToTheLayersVolume) {
  // floptool is an optional peer, so the check comes before any image is built or written.
  if (find_program("floptool").empty())
    GTEST_SKIP() << "floptool (Debian package mame-tools) is not installed";
  const PeerCase& c = GetParam();
  const TempDir work;
  write_file(work.path() / c.file_name, c.build());
  // The xdf output is the bare run of sectors with no header, which makes it directly comparable
  // with the layer's volume.
  const ProgramResult converted = run_program(
      {"floptool", "flopconvert", c.format, "xdf", c.file_name, "flat.xdf"}, work.path(), "");
  ASSERT_EQ(converted.exit_status, 0) << converted.out << converted.err;

  DiskImage image;
  // Opening a good image must print nothing. The capture is ended before the status is asserted:
  // an ASSERT that left the test with the capture still on would make the next CaptureStdout abort
  // the whole run.
  testing::internal::CaptureStdout();
  const int opened = open_floppy_image(image, (work.path() / c.file_name).string().c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(opened, 0);
  // Copies the part from volume_offset to image_length, leaving out whatever precedes the volume
  // in image_data. The copy must be made before free_disk_image is called.
  const Bytes layer(image.image_data.begin() + image.volume_offset,
                    image.image_data.begin() + static_cast<std::ptrdiff_t>(image.image_length));
  free_disk_image(image);
  EXPECT_TRUE(read_file(work.path() / "flat.xdf") == layer);
  // Agreement with floptool alone would let through a mistake that both readers share, so the
  // result is also held against the volume that the container was built from.
  EXPECT_TRUE(layer == demo().volume);
}

// The same naming rule holds as for the suites above, although several cases may share a file name
// because each runs in its own folder.
INSTANTIATE_TEST_SUITE_P(Containers, FloptoolPeerTest, testing::ValuesIn(kPeerCases),
                         [](const testing::TestParamInfo<PeerCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
