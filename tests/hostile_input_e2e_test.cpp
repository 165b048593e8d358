// Both tools run on hostile input: corrupt shape bitmaps, corrupt disk images, outputs that
// cannot be written and a console that gives no answer. Every run must end with status 1 and
// its message chain, and leave every file that was there before byte for byte as it was,
// unless the user agreed to replace it.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bitmap/palette_entry.h"
#include "testsupport/bmp_recipe.h"
#include "testsupport/ega_fixture.h"
#include "testsupport/egc_fixture.h"
#include "testsupport/fdi_builder.h"
#include "testsupport/file_bytes.h"
#include "testsupport/map_outputs.h"
#include "testsupport/run_program.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

enum class Tool { kFdmosaic, kDirmosaic };

const char* tool_name(Tool tool) {
  return tool == Tool::kFdmosaic ? "fdmosaic" : "dirmosaic";
}

const std::array<std::string, 4>& kOutputs = kMapOutputFiles;
const std::string& kFirst = kMapOutputFiles[0];
const std::string& kSecond = kMapOutputFiles[1];
constexpr const char* kShape = "shape.bmp";
constexpr const char* kImage = "OV_Orvane.fdi";

// --- shape bitmaps, built from a recipe that can break any one field -------------------------

// A readable 16 x 4 shape bitmap: tiles of 1 x 1 pixel, a canvas of 84 x 78.
Bytes small_shape() {
  return bmp_from_recipe({});
}

// --- the tools' data files ----------------------------------------------------------------

constexpr std::size_t kMapBytes = kMapBinBytes;

const Bytes& map_file() {
  static const Bytes map = [] {
    Bytes bytes(kMapBytes);
    std::mt19937 random(7);
    for (std::uint8_t& b : bytes)
      b = static_cast<std::uint8_t>(random());
    return bytes;
  }();
  return map;
}

// How a case damages the disk image. In the 1232-sector format the builder gives MAP.BIN
// clusters 2 to 14 and EGCTILES.BIN clusters 15 to 44, in chain order.
// One FAT entry changed after the files are placed; cluster 0 changes nothing.
struct FatLink {
  std::int32_t cluster = 0;
  std::uint16_t link = 0;
};

struct ImageDamage {
  FatLink fat_link = {};
  FdiEntryOptions map_entry = {};
  FdiEntryOptions tiles_entry = {};
  std::optional<std::uint8_t> root_directory_fill = std::nullopt;
  std::optional<std::uint8_t> fat_fill = std::nullopt;  // the first FAT copy
};

Bytes build_image(const ImageDamage& damage) {
  FdiBuilder builder(FdiGeometry::k1232Sectors);
  builder.add_volume_label("ORVANE");
  builder.add_file("MAP.BIN", map_file(), damage.map_entry);
  builder.add_file("EGCTILES.BIN", encode_egc_tiles(make_egc_pattern_sheet()), damage.tiles_entry);
  if (damage.fat_link.cluster != 0)
    builder.set_fat_entry(damage.fat_link.cluster, damage.fat_link.link);
  Bytes image = builder.build();
  const FdiLayout layout = builder.layout();
  const auto fill = [&](std::int32_t first_sector, std::int32_t sectors, std::uint8_t value) {
    const std::size_t begin =
        kFdiHeaderBytes + static_cast<std::size_t>(first_sector * layout.sector_size);
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(begin), sectors * layout.sector_size,
                value);
  };
  if (damage.root_directory_fill) {
    fill(layout.root_dir_start, layout.root_dir_sectors, *damage.root_directory_fill);
  }
  if (damage.fat_fill) fill(layout.fat_start, layout.fat_sectors, *damage.fat_fill);
  return image;
}

Bytes ega_tiles() {
  Bytes sheet(256 * 64);
  for (std::size_t i = 0; i < sheet.size(); ++i)
    sheet[i] = static_cast<std::uint8_t>(i * 5 / 3 % 16);
  return encode_ega_tiles(sheet);
}

// --- the table of cases --------------------------------------------------------------------

enum class Tools { kBoth, kFdmosaicOnly };

// What stands in the way of the output files.
enum class Obstacle {
  kNone,
  kReadOnlyDirectory,  // the working directory takes no new file
  kParentIsAFile,      // the first output name links below a regular file
  kLinkToDevFull,      // the first output name links to /dev/full
};

struct HostileCase {
  const char* name;
  Tools tools = Tools::kBoth;
  std::optional<Bytes> shape = std::nullopt;  // the shape bitmap; none: the tools' own tile files
  ImageDamage image = {};
  Obstacle obstacle = Obstacle::kNone;
  std::vector<std::string> existing = {};  // output files holding old contents before the run
  bool overwrite = false;
  std::string stdin_text = {};
  bool close_stdin = false;
  Lines lines = {};                        // the whole standard output
  std::vector<std::string> replaced = {};  // existing files the user agreed to replace
};

const std::string kCantReadHeader = "error: read_bitmap() - can't read bitmap header";

// Input cases run with every output file already there and overwriting allowed: failing
// before the first drawing, the tools must not touch any of them.
const std::vector<std::string> kAllOutputs(kOutputs.begin(), kOutputs.end());

// A shape bitmap that both tools refuse; the cause lines, then the loader's and the tool's.
HostileCase bad_shape(const char* name, const BmpRecipe& recipe, Lines causes) {
  causes.push_back(std::string("error: read '") + kShape + "'");
  causes.push_back(std::string("error: read shape bitmap '") + kShape + "'");
  return {.name = name,
          .shape = bmp_from_recipe(recipe),
          .existing = kAllOutputs,
          .overwrite = true,
          .lines = causes};
}

// A disk image whose MAP.BIN or EGCTILES.BIN fdmosaic cannot read: the volume's line, then the
// reader's and the tool's.
enum class ImageFile { kMap, kTiles };

HostileCase bad_image(const char* name, const ImageDamage& damage, ImageFile file,
                      const std::string& cause) {
  const Lines lines = file == ImageFile::kMap
                          ? Lines{cause, "error: read disk image 'OV_Orvane.fdi/MAP.BIN'",
                                  "error: read image file 'OV_Orvane.fdi'"}
                          : Lines{cause, "error: read disk image 'OV_Orvane.fdi/EGCTILES.BIN'",
                                  "error: read shapes from disk image"};
  return {.name = name,
          .tools = Tools::kFdmosaicOnly,
          .image = damage,
          .existing = kAllOutputs,
          .overwrite = true,
          .lines = lines};
}

// The first continent is drawn; its file is not written.
Lines first_output_fails(Lines lines) {
  lines.insert(lines.begin(), "[Lands of Maelis]");
  lines.push_back("error: write bitmap file '" + kFirst + "'");
  return lines;
}

const std::string kQuestion = "overwrite ? (Y or N): ";
const std::string kCantWritePalette = "error: write_bitmap() - can't write palette";
const std::string kFirstExists = "'" + kFirst + "' already exists";

const HostileCase kCases[] = {
    // Shape bitmaps cut short or with a corrupt header, one field at a time.
    bad_shape("ShapeFileEmpty", {.keep = 0}, {kCantReadHeader}),
    bad_shape("ShapeHeaderCutAt53Bytes", {.keep = 53}, {kCantReadHeader}),
    bad_shape("ShapeMagicNotBM", {.magic = {'B', 'A'}}, {kCantReadHeader}),
    bad_shape("ShapeInfoHeaderV4", {.info_size = 108},
              {"error: check_bitmap_header() - not supported header type - support only "
               "Windows V3",
               kCantReadHeader}),
    bad_shape("ShapeInfoHeaderOs2", {.info_size = 12},
              {"error: check_bitmap_header() - not supported header type - support only "
               "Windows V3",
               kCantReadHeader}),
    bad_shape("ShapeTwoPlanes", {.planes = 2}, {kCantReadHeader}),
    bad_shape("ShapeRunLengthCompressed", {.compression = 1},
              {"error: check_bitmap_header() - not support compression", kCantReadHeader}),
    bad_shape("ShapeBitFields", {.bit_count = 16, .compression = 3},
              {"error: check_bitmap_header() - not support compression", kCantReadHeader}),
    bad_shape("ShapeBitCount0", {.stored_bit_count = 0},
              {"error: check_bitmap_header() - unknown bit count", kCantReadHeader}),
    bad_shape("ShapeBitCount2", {.stored_bit_count = 2},
              {"error: check_bitmap_header() - unknown bit count", kCantReadHeader}),
    bad_shape("ShapeDataOffsetWithoutPalette", {.data_offset = 54},
              {"error: check_bitmap_header() - offset size 0x36 != 0x436", kCantReadHeader}),
    bad_shape("ShapeDataLengthWrong", {.image_size = 0x44},
              {"error: check_bitmap_header() - data length 0x44 != 0x40", kCantReadHeader}),
    bad_shape("ShapeFileLengthShort", {.file_size = 0x475},
              {"error: check_bitmap_header() - file length 0x475 < 0x476", kCantReadHeader}),
    bad_shape("ShapePaletteCut", {.keep = 54 + 500}, {"error: read_bitmap() - can't read palette"}),
    bad_shape("ShapeRowsCut", {.keep = 0x475}, {"error: read_bitmap() - can't read bitmap data"}),
    bad_shape("ShapeWidthZero", {.width = 0},
              {"warning: check_bitmap_header() - data length is 0 ... corrected: 0x0",
               "error: read_bitmap() - illegal image size"}),
    bad_shape("ShapeRowsTopDown", {.height = -4}, {"error: read_bitmap() - illegal image size"}),
    // 60000 x 60000 pixels claimed by a header and a hundred bytes of palette.
    bad_shape("ShapeHugeImageInAFewBytes",
              {.width = 60000, .height = 60000, .file_size = 0, .image_size = 0, .keep = 154},
              {"warning: check_bitmap_header() - data length is 0 ... corrected: 0xD693A400",
               "warning: check_bitmap_header() - file length is 0",
               "error: read_bitmap() - can't read palette"}),
    // Tiles of 512 x 1300 pixels: a canvas of 43008 x 101400, more pixels than 32 bits count.
    {.name = "ShapeCanvasBeyond32Bits",
     .shape = bmp_from_recipe({.width = 8192, .height = 5200, .bit_count = 1}),
     .existing = kAllOutputs,
     .overwrite = true,
     .lines = {"error: memory exhausted!"}},

    // FAT chains that loop or cross. The builder gives MAP.BIN clusters 2 to 14 and
    // EGCTILES.BIN clusters 15 to 44, each chain in order.
    bad_image("MapChainLoopsBack", {.fat_link = {9, 3}}, ImageFile::kMap, "illegal cluster 0x3"),
    bad_image("MapChainLoopsOnItsFirstCluster", {.fat_link = {2, 2}}, ImageFile::kMap,
              "illegal cluster 0x2"),
    bad_image("TilesChainLoopsBack", {.fat_link = {40, 20}}, ImageFile::kTiles,
              "illegal cluster 0x14"),
    bad_image("MapChainCrossesIntoTheTilesEnd", {.fat_link = {5, 43}}, ImageFile::kMap,
              "illegal cluster 0xFFF"),
    bad_image("TilesChainCrossesIntoTheMapEnd", {.fat_link = {20, 13}}, ImageFile::kTiles,
              "illegal cluster 0xFFF"),
    bad_image("FatFullOf0xFF", {.fat_fill = 0xFF}, ImageFile::kTiles, "illegal cluster 0xFFF"),

    // Directory entries with absurd sizes and clusters, and a root directory of 0xFF bytes.
    bad_image("MapSizeFourGigabytes", {.map_entry = FdiEntryOptions().with_size(0xFFFFFFFF)},
              ImageFile::kMap, "file size error 'MAP.BIN' 4294967295 > 13104"),
    bad_image("TilesSizeTwoGigabytes", {.tiles_entry = FdiEntryOptions().with_size(0x7FFFFFFF)},
              ImageFile::kTiles, "file size error 'EGCTILES.BIN' 2147483647 > 30720"),
    bad_image("MapFirstCluster0", {.map_entry = FdiEntryOptions().with_first_cluster(0)},
              ImageFile::kMap, "illegal cluster 0x0"),
    bad_image("MapFirstClusterBeyondTheVolume",
              {.map_entry = FdiEntryOptions().with_first_cluster(0xFEF)}, ImageFile::kMap,
              "can't get sector from cluster 0xFEF"),
    bad_image("TilesFirstClusterEndOfChain",
              {.tiles_entry = FdiEntryOptions().with_first_cluster(0xFFF)}, ImageFile::kTiles,
              "illegal cluster 0xFFF"),
    bad_image("RootDirectoryFullOf0xFF", {.root_directory_fill = 0xFF}, ImageFile::kTiles,
              "can't find 'EGCTILES.BIN'"),

    // Outputs that cannot be written; the drawing itself works.
    {.name = "OutputIntoAReadOnlyDirectory",
     .shape = small_shape(),
     .obstacle = Obstacle::kReadOnlyDirectory,
     .lines = first_output_fails({"error: open '" + kFirst + "'"})},
    {.name = "OutputDirectoryIsARegularFile",
     .shape = small_shape(),
     .obstacle = Obstacle::kParentIsAFile,
     .lines = first_output_fails({"error: open '" + kFirst + "'"})},
    // The BMP writer meets the full device at the palette, or without one at the rows.
    {.name = "OutputLinksToDevFull",
     .shape = small_shape(),
     .obstacle = Obstacle::kLinkToDevFull,
     .overwrite = true,
     .lines = first_output_fails({kCantWritePalette, "error: write bitmap '" + kFirst + "'"})},
    {.name = "OutputLinksToDevFullWithoutPalette",
     .shape = bmp_from_recipe({.bit_count = 24}),
     .obstacle = Obstacle::kLinkToDevFull,
     .overwrite = true,
     .lines = first_output_fails({"error: write_bitmap() - can't write bitmap data",
                                  "error: write bitmap '" + kFirst + "'"})},
    {.name = "OutputLinksToDevFullReplacedOnRequest",
     .shape = small_shape(),
     .obstacle = Obstacle::kLinkToDevFull,
     .stdin_text = "y\n",
     .lines = first_output_fails(
         {kFirstExists, kQuestion + kCantWritePalette, "error: write bitmap '" + kFirst + "'"})},

    // Standard input that gives no answer to the question.
    {.name = "StdinClosedAtTheQuestion",
     .shape = small_shape(),
     .existing = {kFirst},
     .close_stdin = true,
     .lines = first_output_fails({kFirstExists, kQuestion})},
    {.name = "StdinAtItsEndAtTheQuestion",
     .shape = small_shape(),
     .existing = {kFirst},
     .stdin_text = "x\n",
     .lines = first_output_fails({kFirstExists, kQuestion})},
    // The first file is replaced on request; the input ends at the second question.
    {.name = "StdinEndsAtTheSecondQuestion",
     .shape = small_shape(),
     .existing = {kFirst, kSecond},
     .stdin_text = "y",
     .lines = {"[Lands of Maelis]", kFirstExists, kQuestion + "[Lands of the Thornreach]",
               "'" + kSecond + "' already exists", kQuestion,
               "error: write bitmap file '" + kSecond + "'"},
     .replaced = {kFirst}},
};

// --- running a case ------------------------------------------------------------------------

const Bytes kOldContents = {'o', 'l', 'd', '\n'};

// Every entry of a directory: a regular file's bytes, a link's target.
struct Entry {
  fs::file_type type = fs::file_type::none;
  Bytes bytes;
  fs::path target;

  friend bool operator==(const Entry&, const Entry&) = default;
};

std::map<std::string, Entry> snapshot(const fs::path& dir) {
  std::map<std::string, Entry> entries;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    Entry entry;
    entry.type = e.symlink_status().type();
    if (entry.type == fs::file_type::regular) entry.bytes = read_file(e.path());
    if (entry.type == fs::file_type::symlink) entry.target = fs::read_symlink(e.path());
    entries.emplace(e.path().filename().string(), std::move(entry));
  }
  return entries;
}

// Makes a directory take no new entries for the object's life. Without root that is its
// permission bits; root ignores those, so then the directory is made immutable, which only
// works where the file system and the privileges allow it. `reason` says why it did not work.
class ReadOnlyDirectory {
 public:
  explicit ReadOnlyDirectory(const fs::path& dir) : dir_(dir) {
    if (geteuid() != 0) {
      ok_ = chmod(dir.c_str(), 0555) == 0;
      restore_ = [this] { return chmod(dir_.c_str(), 0755) == 0; };
    } else {
      ok_ = set_immutable(true);
      restore_ = [this] { return set_immutable(false); };
    }
    if (!ok_) {
      reason_ = geteuid() != 0 ? "chmod failed"
                               : "running as root, which ignores permission bits, and the "
                                 "directory cannot be made immutable here";
      return;
    }
    // Whatever was done, a new file must really be refused.
    const fs::path probe = dir / "probe";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      close(fd);
      unlink(probe.c_str());
      ok_ = false;
      reason_ = "the directory still takes new files";
    }
  }
  ~ReadOnlyDirectory() {
    if (restore_) static_cast<void>(restore_());
  }
  ReadOnlyDirectory(const ReadOnlyDirectory&) = delete;
  ReadOnlyDirectory& operator=(const ReadOnlyDirectory&) = delete;

  bool ok() const { return ok_; }
  const std::string& reason() const { return reason_; }

 private:
  bool set_immutable(bool on) {
    const int fd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
  }

  fs::path dir_;
  bool ok_ = false;
  std::string reason_;
  std::function<bool()> restore_;
};

struct Run {
  HostileCase c;
  Tool tool;
};

void PrintTo(const Run& r, std::ostream* os) {
  *os << r.c.name << " with " << tool_name(r.tool);
}

class HostileInputTest : public testing::TestWithParam<Run> {};

TEST_P(HostileInputTest, EndsWithStatus1AndItsMessageChain) {
  const HostileCase& c = GetParam().c;
  const Tool tool = GetParam().tool;
  if (running_under_emulator() && c.obstacle != Obstacle::kNone) {
    GTEST_SKIP() << "links to /dev/full and read-only directories are the host's; the "
                    "emulated tools see them through the emulator";
  }
  if (c.obstacle == Obstacle::kLinkToDevFull && !fs::exists("/dev/full")) {
    GTEST_SKIP() << "this system has no /dev/full";
  }

  const TempDir work;
  const fs::path& dir = work.path();
  if (tool == Tool::kFdmosaic) {
    write_file(dir / kImage, build_image(c.image));
  } else {
    write_file(dir / "MAP.BIN", map_file());
    write_file(dir / "EGATILES.BIN", ega_tiles());
  }
  if (c.shape) write_file(dir / kShape, *c.shape);
  for (const std::string& name : c.existing)
    write_file(dir / name, kOldContents);
  if (c.obstacle == Obstacle::kParentIsAFile) {
    write_file(dir / "plain", kOldContents);
    fs::create_symlink(fs::path("plain") / kFirst, dir / kFirst);
  }
  if (c.obstacle == Obstacle::kLinkToDevFull) fs::create_symlink("/dev/full", dir / kFirst);

  std::vector<std::string> command = tool == Tool::kFdmosaic
                                         ? tool_command("FDMOSAIC_PROGRAM", FDMOSAIC_BUILT_PATH)
                                         : tool_command("DIRMOSAIC_PROGRAM", DIRMOSAIC_BUILT_PATH);
  if (c.shape) command.insert(command.end(), {"--shape", kShape});
  if (c.overwrite) command.push_back("--overwrite");

  const std::map<std::string, Entry> before = snapshot(dir);
  ProgramResult result;
  {
    std::optional<ReadOnlyDirectory> read_only;
    if (c.obstacle == Obstacle::kReadOnlyDirectory) {
      read_only.emplace(dir);
      if (!read_only->ok()) GTEST_SKIP() << "no read-only directory: " << read_only->reason();
    }
    result = run_program(command, dir, c.stdin_text, c.close_stdin);
  }

  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(split_lines(result.out), c.lines);
  if (!running_under_emulator()) {
    EXPECT_EQ(result.err, "");
  }

  // What was there stays as it was, unless the user agreed to replace it; nothing is added.
  const std::map<std::string, Entry> after = snapshot(dir);
  for (const auto& [name, entry] : before) {
    SCOPED_TRACE(name);
    const auto found = after.find(name);
    ASSERT_NE(found, after.end());
    const bool may_change =
        std::find(c.replaced.begin(), c.replaced.end(), name) != c.replaced.end();
    if (may_change) {
      EXPECT_NE(found->second, entry);
    } else {
      EXPECT_EQ(found->second, entry);
    }
  }
  for (const auto& [name, entry] : after) {
    EXPECT_TRUE(before.count(name) == 1) << name << " was created";
  }
}

std::vector<Run> all_runs() {
  std::vector<Run> runs;
  for (const HostileCase& c : kCases) {
    runs.push_back({c, Tool::kFdmosaic});
    if (c.tools == Tools::kBoth) runs.push_back({c, Tool::kDirmosaic});
  }
  return runs;
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileInputTest, testing::ValuesIn(all_runs()),
                         [](const testing::TestParamInfo<Run>& param_info) {
                           return std::string(param_info.param.c.name) + "_" +
                                  tool_name(param_info.param.tool);
                         });

}  // namespace
