// mapedit import into the demo image in every floppy container it reads: the image is written
// back in its own container, in place. Peers judge the result: floptool flattens the written
// image to the very volume that the same import writes into a raw copy (where floptool reads
// the container correctly), fsck.fat finds that volume clean, fdmosaic draws the edit in the
// edited continent alone, and cmp -l finds no changed byte outside the changed sector's data
// but the fields that storing a sector anew must change. Write-protected images and marked
// sectors are refused, the file as it was. shapesheet import of a repainted sheet goes back into
// EGCTILES.BIN the same way, judged by the same peers and mtools.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "container/floppy_container.h"
#include "demo/demo_files.h"
#include "diskimage/disk_image.h"
#include "testsupport/egc_fixture.h"
#include "testsupport/fdi_builder.h"
#include "testsupport/file_bytes.h"
#include "testsupport/floppy_builders.h"
#include "testsupport/map_outputs.h"
#include "testsupport/run_program.h"
#include "testsupport/temp_dir.h"
#include "testsupport/tiled_fixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

const FdiLayout& layout_2hd() {
  static const FdiLayout layout = fdi_layout(FdiGeometry::k1232Sectors);
  return layout;
}

// The tile that draws each cell code of the PC-98 edition, written out here rather than taken
// from the tools' table.
constexpr std::array<int, 16> kCellToTile = {0,  1,  2,  3,  4,  6,  7,  9,
                                             52, 11, 12, 13, 14, 16, 17, 18};

// MAP.BIN lies in clusters 2 to 14 of the demo volume: sectors 11 to 23, from C=0 H=1 R=4.
// The edit changes the first cell of the first continent, in MAP.BIN's first byte.
constexpr std::size_t kFirstMapSector = 11;

ProgramResult run(const char* env, const char* built, const fs::path& dir, const Lines& args,
                  const std::string& answers = "") {
  Lines command = tool_command(env, built);
  command.insert(command.end(), args.begin(), args.end());
  return run_program(command, dir, answers);
}

ProgramResult mapedit(const fs::path& dir, const Lines& args, const std::string& answers = "") {
  return run("MAPEDIT_PROGRAM", MAPEDIT_BUILT_PATH, dir, args, answers);
}

// The four maps fdmosaic draws from an image.
std::array<Bytes, 4> draw(const fs::path& dir, const std::string& image) {
  const fs::path out = dir / ("drawn-" + image);
  fs::create_directories(out);
  const ProgramResult result =
      run("FDMOSAIC_PROGRAM", FDMOSAIC_BUILT_PATH, out, {"--overwrite", "-d", "../" + image});
  EXPECT_EQ(result.exit_status, 0) << result.out;
  std::array<Bytes, 4> maps;
  for (std::size_t i = 0; i < maps.size(); ++i)
    maps[i] = read_file(out / kMapOutputFiles[i]);
  return maps;
}

fs::path find_tool(const std::string& name) {
  fs::path found = find_program(name);
  for (const char* dir : {"/usr/sbin", "/sbin"}) {
    if (found.empty() && fs::exists(fs::path(dir) / name)) found = fs::path(dir) / name;
  }
  return found;
}

// The demo image's volume, and the folder that mapedit exports from it with one cell edited.
struct Demo {
  Demo();
  TempDir dir;
  Bytes volume;
};

Demo::Demo() {
  const Bytes fdi = make_demo_files().disk_image;
  volume.assign(fdi.begin() + static_cast<std::ptrdiff_t>(kFdiHeaderBytes), fdi.end());
  write_file(dir.path() / "demo.hdm", volume);
  EXPECT_EQ(mapedit(dir.path(), {"export", "-d", "demo.hdm", "edited"}).exit_status, 0);
  const fs::path first = dir.path() / "edited" / kTiledMapFiles[0];
  nlohmann::json map = read_json_file(first);
  nlohmann::json& cell = map["layers"][0]["data"][0];
  const int code = volume[kFirstMapSector * 1024] >> 4;
  EXPECT_EQ(cell.get<int>(), kCellToTile[static_cast<std::size_t>(code)] + 1);
  cell = kCellToTile[static_cast<std::size_t>((code + 5) % 16)] + 1;
  write_json_file(first, map);
}

const Demo& demo() {
  static const Demo d;
  return d;
}

// What importing the edited folder into a raw copy of the volume writes: the volume every
// container must come to.
const Bytes& edited_volume() {
  static const Bytes volume = [] {
    const fs::path& dir = demo().dir.path();
    write_file(dir / "edited.hdm", demo().volume);
    const ProgramResult imported =
        mapedit(dir, {"import", "--overwrite", "-d", "edited.hdm", "edited"});
    EXPECT_EQ(imported.exit_status, 0) << imported.out;
    return read_file(dir / "edited.hdm");
  }();
  return volume;
}

FloppyDisk demo_disk() {
  return disk_from_volume(demo().volume, layout_2hd());
}

FloppyDisk interleaved_reversed() {
  FloppyDisk disk = demo_disk();
  interleave_sectors(disk, 3);
  reverse_tracks(disk);
  return disk;
}

// The bytes of a file that cmp -l lists as changed, one (position, old, new) to a line.
struct Change {
  std::size_t position;  // from 0
  int before;
  int after;
};

std::vector<Change> cmp_changes(const fs::path& dir, const std::string& a, const std::string& b) {
  const ProgramResult result = run_program({"cmp", "-l", a, b}, dir, "");
  std::vector<Change> changes;
  std::istringstream lines(result.out);
  std::size_t position = 0;
  std::string old_octal, new_octal;
  while (lines >> position >> old_octal >> new_octal) {
    changes.push_back(
        {position - 1, std::stoi(old_octal, nullptr, 8), std::stoi(new_octal, nullptr, 8)});
  }
  return changes;
}

// How the changed sector goes into the file.
enum class Stored {
  kInPlace,        // over its data: the file changes where the volume does, byte for byte
  kWithRetryCopy,  // and over its retry copy, which held other bytes: that copy changes too
  kAppended,       // held as a fill byte: appended, the entry's fill byte and offset changed
};

struct ContainerCase {
  const char* name;
  const char* file_name;
  std::function<Bytes()> build;
  const char* floptool_format;  // floptool's name of it; nullptr where it reads it wrongly
  // fdmosaic draws from one file of each container (the others give the same volume).
  bool drawn = false;
  Stored stored = Stored::kInPlace;
  std::vector<std::size_t> omitted_tracks = {};  // cylinder x 2 + head: read as zeros
};

void PrintTo(const ContainerCase& c, std::ostream* os) {
  *os << c.name;
}

// floptool reads by table position where a container stores tracks out of order (FDD), by
// position whatever the track map says (DCP), ignores NFD r1 retry copies and crashes on a
// big-endian D88 sector count: those cases are judged by the container layer's own reading.
const ContainerCase kCases[] = {
    {"D88", "game.d88", [] { return build_d88(demo_disk()); }, "d88", true},
    {"D88InterleavedTracksReversed", "game.d98", [] { return build_d88(interleaved_reversed()); },
     "d88"},
    {"D88OldHeaderBigEndianCount", "GAME.88D",
     [] {
       return build_d88(interleaved_reversed(), {.old_header = true, .big_endian_count = true});
     },
     nullptr},
    {"D88OfThreeDisks", "set.d88",
     [] {
       Bytes file = build_d88(demo_disk());
       const Bytes other = build_d88(interleaved_reversed());
       file.insert(file.end(), other.begin(), other.end());
       file.insert(file.end(), other.begin(), other.end());
       return file;
     },
     "d88"},
    {"NfdR0", "game.nfd", [] { return build_nfd_r0(interleaved_reversed()); }, "nfd", true},
    {"NfdR1", "game1.nfd", [] { return build_nfd_r1(demo_disk()); }, "nfd", true},
    {"NfdR1RetryCopies", "retry.nfd",
     [] {
       FloppyDisk disk = demo_disk();
       for (FloppyTrack& track : disk.tracks)
         track.sectors[3].retries = 1;  // R=4 on every track, MAP.BIN's first sector among them
       return build_nfd_r1(disk);
     },
     nullptr, false, Stored::kWithRetryCopy},
    {"Fdd", "game.fdd", [] { return build_fdd(demo_disk()); }, "fdd", true},
    {"FddInterleavedTracksReversed", "shuffled.fdd",
     [] { return build_fdd(interleaved_reversed()); }, nullptr},
    {"FddMapSectorHeldAsAFillByte", "fill.fdd",
     [] {
       // MAP.BIN's first sector all 0x11 (code 1 in every cell): the file holds it as a fill
       // byte, and the import brings back the demo's bytes there.
       FloppyDisk disk = demo_disk();
       FloppySector& sector = find_sector(disk, 0, 1, 4);
       std::fill(sector.data.begin(), sector.data.end(), std::uint8_t{0x11});
       return build_fdd(disk);
     },
     "fdd", false, Stored::kAppended},
    {"Dcp", "game.dcp", [] { return build_dcp(demo().volume, layout_2hd()); }, "dcx", true},
    {"DcuUnusedTracksOmitted",
     "game.dcu",
     [] {
       return build_dcp(demo().volume, layout_2hd(), {150, 151, 152, 153});
     },
     nullptr,
     false,
     Stored::kInPlace,
     {150, 151, 152, 153}},
    {"Dim", "game.dim", [] { return build_dim(demo().volume); }, "dim", true},
    {"Dip", "game.dip", [] { return build_dip(demo().volume); }, "dip", true},
    {"Fdi", "game.fdi",
     [] { return build_fdi_with_header(demo().volume, layout_2hd(), kFdiHeaderBytes); }, "pc98_fdi",
     true},
    {"FdiHeaderOf256Bytes", "small.fdi",
     [] { return build_fdi_with_header(demo().volume, layout_2hd(), 256); }, "pc98_fdi"},
    {"Raw", "game.hdm", [] { return demo().volume; }, nullptr, true},
};

// The volume the container layer reads from a file, empty when it does not open.
Bytes layer_volume(const fs::path& file) {
  DiskImage image;
  testing::internal::CaptureStdout();
  const int opened = open_floppy_image(image, file.string().c_str());
  (void)testing::internal::GetCapturedStdout();
  Bytes volume;
  if (opened == 0) {
    volume.assign(image.image_data.begin() + image.volume_offset,
                  image.image_data.begin() + static_cast<std::ptrdiff_t>(image.image_length));
  }
  free_disk_image(image);
  return volume;
}

class ImportIntoContainerTest : public testing::TestWithParam<ContainerCase> {};

// The volume in the written file, as the container layer reads it (tracks the file leaves out
// read as zeros: layer_expected) and as floptool reads it where it reads the container right
// (whole_expected); fsck.fat finds whichever was read clean.
void expect_volume_read_alike(const fs::path& dir, const ContainerCase& c,
                              const Bytes& layer_expected, const Bytes& whole_expected) {
  EXPECT_TRUE(layer_volume(dir / c.file_name) == layer_expected);
  fs::path volume = dir / "layer.xdf";
  write_file(volume, layer_volume(dir / c.file_name));
  if (c.floptool_format != nullptr && !find_program("floptool").empty()) {
    const ProgramResult converted = run_program(
        {"floptool", "flopconvert", c.floptool_format, "xdf", c.file_name, "floptool.xdf"}, dir,
        "");
    ASSERT_EQ(converted.exit_status, 0) << converted.out << converted.err;
    volume = dir / "floptool.xdf";
    EXPECT_TRUE(read_file(volume) == whole_expected) << "floptool's volume differs";
  }
  const fs::path fsck = find_tool("fsck.fat");
  if (!fsck.empty()) {
    const ProgramResult checked = run_program({fsck.string(), "-n", volume.string()}, dir, "");
    EXPECT_EQ(checked.exit_status, 0) << checked.out << checked.err;
  }
}

TEST_P(ImportIntoContainerTest, WritesTheEditBackInPlace) {
  const ContainerCase& c = GetParam();
  const Demo& d = demo();
  const Bytes& edited_volume = ::edited_volume();
  ASSERT_FALSE(edited_volume.empty());
  ASSERT_FALSE(edited_volume == d.volume);
  const TempDir work;
  const fs::path& dir = work.path();
  const Bytes before = c.build();
  write_file(dir / "before.img", before);
  write_file(dir / c.file_name, before);
  fs::copy(d.dir.path() / "edited", dir / "edited", fs::copy_options::recursive);

  const ProgramResult imported = mapedit(dir, {"import", "-d", c.file_name, "edited"}, "y\n");
  ASSERT_EQ(imported.exit_status, 0) << imported.out;
  const Lines lines = split_lines(imported.out);
  ASSERT_FALSE(lines.empty());
  // The question names the image, the answer y, then what was written.
  EXPECT_EQ(lines.back(),
            std::string("overwrite ? (Y or N): [MAP.BIN in '") + c.file_name + "' replaced]");
  const Bytes after = read_file(dir / c.file_name);

  // The volume in the written file: floptool's reading where it reads the container right,
  // and the container layer's always (tracks the file leaves out read as zeros).
  Bytes expected = edited_volume;
  for (const std::size_t track : c.omitted_tracks)
    std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(track * 8 * 1024), 8 * 1024, 0);
  expect_volume_read_alike(dir, c, expected, edited_volume);

  // Nothing moved but the changed sector's bytes.
  const std::vector<Change> changes = cmp_changes(dir, "before.img", c.file_name);
  std::vector<Change> volume_changes;
  for (std::size_t i = 0; i < d.volume.size(); ++i) {
    if (d.volume[i] != edited_volume[i])
      volume_changes.push_back({i, d.volume[i], edited_volume[i]});
  }
  ASSERT_FALSE(volume_changes.empty());
  for (const Change& change : volume_changes)
    EXPECT_EQ(change.position / 1024, kFirstMapSector);
  switch (c.stored) {
    case Stored::kInPlace:
    case Stored::kWithRetryCopy: {
      EXPECT_EQ(after.size(), before.size());
      // The volume's changes, byte for byte, in the same order; then a retry copy, whose old
      // bytes were the sector's inverted, wholly replaced.
      const std::size_t copy_bytes = c.stored == Stored::kWithRetryCopy ? 1024 : 0;
      ASSERT_EQ(changes.size(), volume_changes.size() + copy_bytes);
      for (std::size_t i = 0; i < volume_changes.size(); ++i) {
        EXPECT_EQ(changes[i].before, volume_changes[i].before);
        EXPECT_EQ(changes[i].after, volume_changes[i].after);
      }
      if (copy_bytes > 0) {
        const std::size_t copy = changes[volume_changes.size()].position;
        EXPECT_EQ(changes.back().position, copy + 1023);
        EXPECT_TRUE(std::equal(after.begin() + static_cast<std::ptrdiff_t>(copy),
                               after.begin() + static_cast<std::ptrdiff_t>(copy + 1024),
                               edited_volume.begin() + kFirstMapSector * 1024));
      }
      break;
    }
    case Stored::kAppended: {
      // The entry of C=0 H=1 R=4 (slot 1, position 3): its fill byte becomes FF and its data
      // offset, FFFFFFFF before, the old end of the file, where the sector now lies.
      const std::size_t entry = 0xDC + (1 * 26 + 3) * 12;
      ASSERT_EQ(after.size(), before.size() + 1024);
      ASSERT_EQ(changes.size(), 5U);
      EXPECT_EQ(changes[0].position, entry + 4);
      EXPECT_EQ(changes[0].after, 0xFF);
      const auto end = static_cast<std::uint32_t>(before.size());
      for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(changes[1 + i].position, entry + 8 + i);
        EXPECT_EQ(changes[1 + i].after, static_cast<int>((end >> (8 * i)) & 0xFF));
      }
      EXPECT_TRUE(std::equal(after.begin() + static_cast<std::ptrdiff_t>(before.size()),
                             after.end(), edited_volume.begin() + kFirstMapSector * 1024));
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, ImportIntoContainerTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ContainerCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// fdmosaic draws the edit from one written file of each container, in the first continent's
// map alone: all in one run, so that the demo image's own maps are drawn once.
TEST(ImportIntoContainersTest, FdmosaicDrawsTheEditInTheFirstContinentAlone) {
  const TempDir work;
  const fs::path& dir = work.path();
  write_file(dir / "demo.hdm", demo().volume);
  const std::array<Bytes, 4> before = draw(dir, "demo.hdm");
  fs::copy(demo().dir.path() / "edited", dir / "edited", fs::copy_options::recursive);
  Bytes edited;  // the first continent's map as the first container gives it
  for (const ContainerCase& c : kCases) {
    if (!c.drawn) continue;
    SCOPED_TRACE(c.name);
    write_file(dir / c.file_name, c.build());
    ASSERT_EQ(mapedit(dir, {"import", "--overwrite", "-d", c.file_name, "edited"}).exit_status, 0);
    const std::array<Bytes, 4> maps = draw(dir, c.file_name);
    if (edited.empty()) edited = maps[0];
    EXPECT_TRUE(maps[0] == edited);
    EXPECT_FALSE(maps[0] == before[0]);
    for (std::size_t i = 1; i < maps.size(); ++i)
      EXPECT_TRUE(maps[i] == before[i]) << kMapOutputFiles[i];
  }
}

// --- refusals: the file as it was ------------------------------------------------------------

struct RefusalCase {
  const char* name;
  const char* file_name;
  std::function<Bytes()> build;
  Lines lines;  // mapedit's whole output
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

Bytes with_byte(Bytes file, std::size_t at, std::uint8_t value) {
  file[at] = value;
  return file;
}

// The demo disk with MAP.BIN's first sector marked in the container.
FloppyDisk marked_disk(std::uint8_t status, bool deleted) {
  FloppyDisk disk = demo_disk();
  FloppySector& sector = find_sector(disk, 0, 1, 4);
  sector.status = status;
  sector.deleted = deleted;
  return disk;
}

// An import that reaches a marked sector: the read's warning where MAP.BIN is read, the maps,
// then the refusal naming the sector on a line of its own.
Lines refused_at_mark(const std::string& image, const std::string& mark) {
  const std::string id = "C=0 H=1 R=4 (" + mark + ")";
  Lines lines = {"damaged sector '" + image + "' " + id + " ... used"};
  lines.insert(lines.end(), kMapTitleLines.begin(), kMapTitleLines.end());
  lines.push_back("[1 cells changed]");
  lines.push_back("can't write sector '" + image + "' " + id);
  lines.push_back("error: write disk image '" + image + "/MAP.BIN'");
  return lines;
}

const RefusalCase kRefusals[] = {
    // Write-protected: refused before any map is read, and before the question.
    {"WriteProtectedD88",
     "game.d88",
     [] { return with_byte(build_d88(demo_disk()), 0x1A, 0x10); },
     {"error: 'game.d88' is write-protected (its D88 header says so)"}},
    {"WriteProtectedNfdR0",
     "game.nfd",
     [] { return with_byte(build_nfd_r0(demo_disk()), 0x114, 1); },
     {"error: 'game.nfd' is write-protected (its NFD header says so)"}},
    {"WriteProtectedNfdR1",
     "game1.nfd",
     [] { return with_byte(build_nfd_r1(demo_disk()), 0x114, 1); },
     {"error: 'game1.nfd' is write-protected (its NFD header says so)"}},
    {"WriteProtectedFdd",
     "game.fdd",
     [] { return with_byte(build_fdd(demo_disk()), 0x88, 1); },
     {"error: 'game.fdd' is write-protected (its FDD header says so)"}},
    // Marks that may be copy protection, on the sector the edit changes.
    {"DeletedSectorOfD88", "deleted.d88", [] { return build_d88(marked_disk(0, true)); },
     refused_at_mark("deleted.d88", "deleted data")},
    {"DataCrcErrorOfD88", "crc.d88", [] { return build_d88(marked_disk(0xB0, false)); },
     refused_at_mark("crc.d88", "data CRC error")},
    {"IdCrcErrorOfNfdR0", "id.nfd", [] { return build_nfd_r0(marked_disk(0xA0, false)); },
     refused_at_mark("id.nfd", "ID CRC error")},
    {"DeletedSectorOfNfdR1", "deleted.nfd", [] { return build_nfd_r1(marked_disk(0x10, false)); },
     refused_at_mark("deleted.nfd", "deleted data")},
    {"DeletedSectorOfFdd", "deleted.fdd", [] { return build_fdd(marked_disk(0, true)); },
     refused_at_mark("deleted.fdd", "deleted data")},
};

class RefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, LeavesTheImageAsItWas) {
  const RefusalCase& c = GetParam();
  const TempDir work;
  const fs::path& dir = work.path();
  const Bytes before = c.build();
  write_file(dir / c.file_name, before);
  fs::copy(demo().dir.path() / "edited", dir / "edited", fs::copy_options::recursive);
  const ProgramResult imported = mapedit(dir, {"import", "-d", c.file_name, "edited"}, "y\n");
  EXPECT_EQ(imported.exit_status, 1);
  EXPECT_EQ(split_lines(imported.out), c.lines);
  EXPECT_TRUE(read_file(dir / c.file_name) == before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2)
      << "no file left beside the image";
}

INSTANTIATE_TEST_SUITE_P(Images, RefusalTest, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// --- the tiles: shapesheet import ------------------------------------------------------------

ProgramResult shapesheet(const fs::path& dir, const Lines& args, const std::string& answers = "") {
  return run("SHAPESHEET_PROGRAM", SHAPESHEET_BUILT_PATH, dir, args, answers);
}

// EGCTILES.BIN follows MAP.BIN in the demo volume: clusters 15 to 44, sectors 24 to 53, two
// tiles to a sector. The repainted tile 5 lies in sector 26 (C=1 H=1 R=3) alone.
constexpr int kRepaintedTile = 5;
constexpr std::size_t kFirstTileSector = 24;
constexpr std::size_t kRepaintedSector = kFirstTileSector + kRepaintedTile / 2;

// A 4-bit sheet's pixels as indices, 512 x 320 as the tiles decode (rows past 128 zero).
struct Sheet4 {
  Bytes file;
  std::size_t data = 0;
  std::size_t nibble_byte(int x, int y) const {
    return data + static_cast<std::size_t>(127 - y) * 256 + static_cast<std::size_t>(x / 2);
  }
  int get(int x, int y) const {
    const std::uint8_t byte = file[nibble_byte(x, y)];
    return x % 2 == 0 ? byte >> 4 : byte & 15;
  }
  void set(int x, int y, int index) {
    std::uint8_t& byte = file[nibble_byte(x, y)];
    byte =
        static_cast<std::uint8_t>(x % 2 == 0 ? (byte & 0x0F) | index << 4 : (byte & 0xF0) | index);
  }
  Bytes indices() const {
    Bytes sheet(512 * 320, 0);
    for (int y = 0; y < 128; ++y) {
      for (int x = 0; x < 512; ++x)
        sheet[static_cast<std::size_t>(y * 512 + x)] = static_cast<std::uint8_t>(get(x, y));
    }
    return sheet;
  }
};

// The sheet shapesheet writes of the demo tiles, with a patch of tile 5 repainted: each pixel
// another colour, its marking plane kept.
struct RepaintedSheet {
  RepaintedSheet();
  TempDir dir;
  Bytes tile_file;  // EGCTILES.BIN of the repainted sheet, by the test support's encoder
};

RepaintedSheet::RepaintedSheet() {
  write_file(dir.path() / "demo.hdm", demo().volume);
  EXPECT_EQ(shapesheet(dir.path(), {"-d", "demo.hdm", "sheet.bmp"}).exit_status, 0);
  Sheet4 sheet{read_file(dir.path() / "sheet.bmp")};
  sheet.data = static_cast<std::size_t>(sheet.file.at(10) | sheet.file.at(11) << 8);
  for (int y = 10; y < 14; ++y) {
    for (int x = 4; x < 12; ++x) {
      const int px = (kRepaintedTile % 16) * 32 + x;
      const int old = sheet.get(px, y);
      sheet.set(px, y, (old & 8) | ((old + 3) & 7));
    }
  }
  write_file(dir.path() / "repainted.bmp", sheet.file);
  tile_file = encode_egc_tiles(sheet.indices());
}

const RepaintedSheet& repainted() {
  static const RepaintedSheet sheet;
  return sheet;
}

// What importing the repainted sheet into a raw copy of the demo volume writes.
const Bytes& tiles_volume() {
  static const Bytes volume = [] {
    const fs::path& dir = repainted().dir.path();
    write_file(dir / "tiles.hdm", demo().volume);
    const ProgramResult imported =
        shapesheet(dir, {"import", "--overwrite", "-d", "tiles.hdm", "repainted.bmp"});
    EXPECT_EQ(imported.exit_status, 0) << imported.out;
    return read_file(dir / "tiles.hdm");
  }();
  return volume;
}

TEST(ImportTilesTest, MtoolsReadsTheEncodedTilesAndFsckFindsTheVolumeClean) {
  const Bytes& volume = tiles_volume();
  ASSERT_FALSE(volume == demo().volume);
  // The tiles' bytes in place, and nothing else of the volume changed.
  for (std::size_t i = 0; i < volume.size(); ++i) {
    if (volume[i] != demo().volume[i]) {
      ASSERT_EQ(i / 1024, kRepaintedSector) << i;
    }
  }
  const fs::path mcopy = find_program("mcopy");
  if (mcopy.empty()) GTEST_SKIP() << "mtools is not installed";
  const TempDir work;
  write_file(work.path() / "tiles.hdm", volume);
  ::setenv("MTOOLS_SKIP_CHECK", "1", 1);
  const ProgramResult copied = run_program(
      {mcopy.string(), "-n", "-i", "tiles.hdm", "::EGCTILES.BIN", "copied.bin"}, work.path(), "");
  ASSERT_EQ(copied.exit_status, 0) << copied.err;
  EXPECT_TRUE(read_file(work.path() / "copied.bin") == repainted().tile_file);
  const fs::path fsck = find_tool("fsck.fat");
  if (fsck.empty()) GTEST_SKIP() << "dosfstools' fsck.fat is not installed";
  const ProgramResult checked = run_program({fsck.string(), "-n", "tiles.hdm"}, work.path(), "");
  EXPECT_EQ(checked.exit_status, 0) << checked.out << checked.err;
}

class ImportTilesIntoContainerTest : public testing::TestWithParam<ContainerCase> {};

TEST_P(ImportTilesIntoContainerTest, KeepsAnUnchangedSheetOutAndWritesARepaintedTileInPlace) {
  const ContainerCase& c = GetParam();
  const Bytes& edited = tiles_volume();
  const TempDir work;
  const fs::path& dir = work.path();
  const Bytes before = c.build();
  write_file(dir / "before.img", before);
  write_file(dir / c.file_name, before);
  fs::copy(repainted().dir.path() / "repainted.bmp", dir / "repainted.bmp");

  // The sheet as exported, in 4 bits and as ImageMagick's 24-bit copy, changes nothing: no
  // question, and the file as it was.
  fs::copy(repainted().dir.path() / "sheet.bmp", dir / "sheet.bmp");
  Lines unchanged = {"sheet.bmp"};
  if (run_program({"convert", "sheet.bmp", "-type", "TrueColor", "BMP3:sheet24.bmp"}, dir, "")
          .exit_status == 0) {
    unchanged.push_back("sheet24.bmp");
  }
  for (const std::string& sheet : unchanged) {
    const ProgramResult same = shapesheet(dir, {"import", "-d", c.file_name, sheet});
    EXPECT_EQ(same.exit_status, 0) << sheet;
    EXPECT_EQ(split_lines(same.out).back(), "[0 tiles changed]") << sheet;
    EXPECT_TRUE(read_file(dir / c.file_name) == before) << sheet;
  }

  const ProgramResult imported =
      shapesheet(dir, {"import", "-d", c.file_name, "repainted.bmp"}, "y\n");
  ASSERT_EQ(imported.exit_status, 0) << imported.out;
  // After any line of the container's own (a file of several disks says so), the count, the
  // question naming the file in the image, the answer y, then what was written.
  const std::string image = std::string("EGCTILES.BIN in '") + c.file_name + "'";
  const Lines lines = split_lines(imported.out);
  ASSERT_GE(lines.size(), 3U);
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
            (Lines{"[1 tiles changed]", image + " will be replaced",
                   "overwrite ? (Y or N): [" + image + " replaced]"}));

  // The volume the container held, with the repainted tile's sector as the raw import wrote it.
  Bytes expected = layer_volume(dir / "before.img");
  ASSERT_EQ(expected.size(), edited.size());
  std::vector<Change> volume_changes;
  for (std::size_t i = 0; i < edited.size(); ++i) {
    if (demo().volume[i] != edited[i]) {
      volume_changes.push_back({i, expected[i], edited[i]});
      expected[i] = edited[i];
    }
  }
  expect_volume_read_alike(dir, c, expected, expected);

  // cmp -l lists the tile's changed bytes alone, in place, in the same order: the repainted
  // sector holds no retry copy and is held in full in every container.
  const std::vector<Change> changes = cmp_changes(dir, "before.img", c.file_name);
  ASSERT_FALSE(volume_changes.empty());
  ASSERT_EQ(changes.size(), volume_changes.size());
  EXPECT_EQ(read_file(dir / c.file_name).size(), before.size());
  for (std::size_t i = 0; i < changes.size(); ++i) {
    EXPECT_EQ(volume_changes[i].position / 1024, kRepaintedSector);
    EXPECT_EQ(changes[i].before, volume_changes[i].before);
    EXPECT_EQ(changes[i].after, volume_changes[i].after);
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, ImportTilesIntoContainerTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ContainerCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// fdmosaic without -s draws, from one written file of each container, exactly what it drew
// with -s and the repainted sheet before the import.
TEST(ImportTilesIntoContainersTest, FdmosaicDrawsWhatTheSheetDrew) {
  const TempDir work;
  const fs::path& dir = work.path();
  write_file(dir / "demo.hdm", demo().volume);
  fs::copy(repainted().dir.path() / "repainted.bmp", dir / "repainted.bmp");
  const fs::path out = dir / "drawn-sheet";
  fs::create_directories(out);
  const ProgramResult with_sheet =
      run("FDMOSAIC_PROGRAM", FDMOSAIC_BUILT_PATH, out,
          {"--overwrite", "-d", "../demo.hdm", "-s", "../repainted.bmp"});
  ASSERT_EQ(with_sheet.exit_status, 0) << with_sheet.out;
  for (const ContainerCase& c : kCases) {
    if (!c.drawn) continue;
    SCOPED_TRACE(c.name);
    write_file(dir / c.file_name, c.build());
    ASSERT_EQ(
        shapesheet(dir, {"import", "--overwrite", "-d", c.file_name, "repainted.bmp"}).exit_status,
        0);
    const std::array<Bytes, 4> maps = draw(dir, c.file_name);
    for (std::size_t i = 0; i < maps.size(); ++i)
      EXPECT_TRUE(maps[i] == read_file(out / kMapOutputFiles[i])) << kMapOutputFiles[i];
  }
}

// The tiles' refusals, the image as it was: a write-protected image before the sheet is read,
// a marked sector that the repainted tile must change.
FloppyDisk tile_sector_marked(std::uint8_t status, bool deleted) {
  FloppyDisk disk = demo_disk();
  FloppySector& sector = find_sector(disk, 1, 1, 3);
  sector.status = status;
  sector.deleted = deleted;
  return disk;
}

Lines tiles_refused_at_mark(const std::string& image, const std::string& mark) {
  const std::string id = "C=1 H=1 R=3 (" + mark + ")";
  return {"damaged sector '" + image + "' " + id + " ... used", "[1 tiles changed]",
          "can't write sector '" + image + "' " + id,
          "error: write disk image '" + image + "/EGCTILES.BIN'"};
}

const RefusalCase kTileRefusals[] = {
    {"WriteProtectedD88",
     "game.d88",
     [] { return with_byte(build_d88(demo_disk()), 0x1A, 0x10); },
     {"error: 'game.d88' is write-protected (its D88 header says so)"}},
    {"WriteProtectedFdd",
     "game.fdd",
     [] { return with_byte(build_fdd(demo_disk()), 0x88, 1); },
     {"error: 'game.fdd' is write-protected (its FDD header says so)"}},
    {"DeletedSectorOfD88", "deleted.d88", [] { return build_d88(tile_sector_marked(0, true)); },
     tiles_refused_at_mark("deleted.d88", "deleted data")},
    {"DataCrcErrorOfNfdR0", "crc.nfd", [] { return build_nfd_r0(tile_sector_marked(0xB0, false)); },
     tiles_refused_at_mark("crc.nfd", "data CRC error")},
};

class TileRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(TileRefusalTest, LeavesTheImageAsItWas) {
  const RefusalCase& c = GetParam();
  const TempDir work;
  const fs::path& dir = work.path();
  const Bytes before = c.build();
  write_file(dir / c.file_name, before);
  fs::copy(repainted().dir.path() / "repainted.bmp", dir / "repainted.bmp");
  const ProgramResult imported =
      shapesheet(dir, {"import", "-d", c.file_name, "repainted.bmp"}, "y\n");
  EXPECT_EQ(imported.exit_status, 1);
  EXPECT_EQ(split_lines(imported.out), c.lines);
  EXPECT_TRUE(read_file(dir / c.file_name) == before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2)
      << "no file left beside the image";
}

INSTANTIATE_TEST_SUITE_P(Images, TileRefusalTest, testing::ValuesIn(kTileRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
