// fdmosaic from end to end: the built program run on FDI images made by the tests, its output
// lines, exit status and BMP files checked against an independent reference rendering.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bitmap/palette_entry.h"
#include "testsupport/egc_fixture.h"
#include "testsupport/fdi_builder.h"
#include "testsupport/file_bytes.h"
#include "testsupport/map_outputs.h"
#include "testsupport/reference_render.h"
#include "testsupport/run_program.h"

namespace {

namespace fs = std::filesystem;

// The size of a complete MAP.BIN, 13104 bytes. The cases go one byte to either side of it: the
// shorter file is accepted with a message, the longer one is refused.
constexpr std::size_t kMapFileBytes = kMapBinBytes;

const std::array<std::string, 4>& kOutputFiles = kMapOutputFiles;
const std::vector<std::string>& kTitles = kMapTitleLines;

// The empty string at the end stands for a blank line that the program prints after the options;
// it is part of the comparison.
const std::vector<std::string> kUsage = {
    "usage: fdmosaic [options]",
    "option:",
    "        -d|--disk|--orvane-disk DISK-IMG",
    "                                specify orvane disk",
    "                                read 'OV_Orvane.fdi' if not specified",
    "        -s|--shape SHAPES-BMP   read shape data from specified file",
    "           --overwrite          overwrite output files",
    "        -?|--help               print usage",
    "",
};

// The tiles that fdmosaic draws for cell codes 0 to 15; code 8 draws tile 52.
constexpr std::array<std::uint8_t, 16> kCellToTile = {0,  1,  2,  3,  4,  6,  7,  9,
                                                      52, 11, 12, 13, 14, 16, 17, 18};

// The PC-98 colours as a BMP file stores them (blue, green, red, reserved): the eight digital
// colours, then the same eight again with reserved 0xFF.
const std::vector<PaletteEntry> kEgcPalette = {
    {0x00, 0x00, 0x00, 0x00}, {0xFF, 0x00, 0x00, 0x00}, {0x00, 0x00, 0xFF, 0x00},
    {0xFF, 0x00, 0xFF, 0x00}, {0x00, 0xFF, 0x00, 0x00}, {0xFF, 0xFF, 0x00, 0x00},
    {0x00, 0xFF, 0xFF, 0x00}, {0xFF, 0xFF, 0xFF, 0x00}, {0x00, 0x00, 0x00, 0xFF},
    {0xFF, 0x00, 0x00, 0xFF}, {0x00, 0x00, 0xFF, 0xFF}, {0xFF, 0x00, 0xFF, 0xFF},
    {0x00, 0xFF, 0x00, 0xFF}, {0xFF, 0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF},
};

// MAP.BIN contents with every cell code in every quadrant, in a different order in each row.
std::vector<std::uint8_t> map_pattern(std::size_t size) {
  std::vector<std::uint8_t> map(size);
  for (std::size_t i = 0; i < size; ++i) {
    // The byte depends on i alone, so a shorter map is an exact prefix of a longer one. i / 84
    // steps once per row and i / 3276 once per quarter of the 13104 bytes. For i = 84 the sum is
    // 3108 + 11 + 0 = 3119, stored as 47; without the row term it would be 36.
    map[i] = static_cast<std::uint8_t>((i * 37 + (i / 84) * 11 + i / 3276) & 0xFF);
  }
  return map;
}

// What goes into the working directory as the disk image.
struct ImageRecipe {
  bool present = true;
  // The default is the name the program looks for when no disk option is given. A case that
  // changes it also passes the new name as an argument.
  const char* file_name = "OV_Orvane.fdi";
  FdiGeometry geometry = FdiGeometry::k1232Sectors;
  // The name of the entry inside the volume. The program looks for MAP.BIN whatever the case of
  // the letters, so "map.bin" is found and "MAP.DAT" is reported as missing.
  const char* map_name = "MAP.BIN";
  const char* tiles_name = "EGCTILES.BIN";
  std::size_t map_size = kMapFileBytes;
  std::size_t tiles_extra = 0;  // bytes appended to EGCTILES.BIN
  // Applies to both files of the volume, whereas each chain break below belongs to one file.
  bool fragmented = false;
  std::optional<FdiChainBreak> map_break = std::nullopt;
  std::optional<FdiChainBreak> tiles_break = std::nullopt;
  int length_change = 0;  // bytes appended to (or, when negative, cut from) the image file
};

// Builds a complete volume first and changes the length of the image last, so a length case
// differs from a good image only at its very end. MAP.BIN is added before EGCTILES.BIN.
std::vector<std::uint8_t> build_image(const ImageRecipe& recipe) {
  FdiBuilder builder(recipe.geometry);
  builder.add_volume_label("ORVANE");
  FdiEntryOptions options;
  options.fragmented = recipe.fragmented;
  options.chain_break = recipe.map_break;
  builder.add_file(recipe.map_name, map_pattern(recipe.map_size), options);
  // The options are reused for the second file. Without this assignment a break meant for MAP.BIN
  // would damage the chain of EGCTILES.BIN too.
  options.chain_break = recipe.tiles_break;
  std::vector<std::uint8_t> tiles = encode_egc_tiles(make_egc_pattern_sheet());
  // The extra bytes follow complete tile data: one of them turns 30720 bytes into 30721, which the
  // program reports as too long.
  tiles.resize(tiles.size() + recipe.tiles_extra, 0xFF);
  builder.add_file(recipe.tiles_name, tiles, options);
  std::vector<std::uint8_t> image = builder.build();
  if (recipe.length_change > 0) {
    image.resize(image.size() + static_cast<std::size_t>(recipe.length_change), 0xE5);
  } else {
    // Also taken for a change of 0, where the size stays as it is. For -1 the negation gives 1,
    // and one byte is cut off.
    image.resize(image.size() - static_cast<std::size_t>(-recipe.length_change));
  }
  return image;
}

// The four BMP files expected for a MAP.BIN, computed once per distinct contents.
const std::array<std::vector<std::uint8_t>, 4>& expected_files(std::size_t map_size) {
  // The size is a sufficient key because map_pattern depends on nothing else and the tiles and
  // palette are the same for every case. References into a std::map survive later insertions, so
  // the returned one stays valid.
  static std::map<std::size_t, std::array<std::vector<std::uint8_t>, 4>> cache;
  auto found = cache.find(map_size);
  if (found == cache.end()) {
    // A short MAP.BIN leaves the rest of the map buffer at 0.
    std::vector<std::uint8_t> map = map_pattern(map_size);
    // For 13103 bytes this adds a single 0 as the last byte. Sizes above 13104 do not get here,
    // because the test asks for expected files only when the run should succeed.
    map.resize(kMapFileBytes, 0);
    const std::vector<std::uint8_t> sheet = make_egc_pattern_sheet();
    const ReferenceSheet reference{32, 32, 1, sheet};
    std::array<std::vector<std::uint8_t>, 4> files;
    for (int i = 0; i < 4; ++i) {
      // The model draws from one byte per pixel, and the 4 asks for a 4-bit bitmap, which the 16
      // entries of kEgcPalette fit.
      files[static_cast<std::size_t>(i)] =
          reference_map_bmp(map, i, kCellToTile, reference, 4, kEgcPalette);
    }
    found = cache.emplace(map_size, std::move(files)).first;
  }
  return found->second;
}

const std::vector<std::uint8_t> kOldContents = {'o', 'l', 'd'};

// The table fills the outer members by position, so a new member belongs at the end; inserted
// earlier, it would shift the values of the existing cases. Members left out mean a failing run
// with no input and no earlier output file.
struct E2eCase {
  const char* name = nullptr;
  std::vector<std::string> arguments = {};
  ImageRecipe image = {};
  std::vector<std::string> lines = {};  // the whole standard output
  int status = 1;
  std::string stdin_text = {};
  bool first_file_exists = false;  // holds kOldContents before the run
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const E2eCase& c, std::ostream* os) {
  *os << c.name;
}

// Puts the given lines ahead of the titles, because messages about reading the image come before
// the first map is announced.
std::vector<std::string> with_titles(std::vector<std::string> lines) {
  lines.insert(lines.end(), kTitles.begin(), kTitles.end());
  return lines;
}

// Adds the two lines that follow any failure to read MAP.BIN, from the inner step to the outer
// one. The image name is fixed, so this suits only cases that keep the default file name;
// failing_tiles and failing_open share that limit.
std::vector<std::string> failing_map(std::vector<std::string> cause) {
  cause.push_back("error: read disk image 'OV_Orvane.fdi/MAP.BIN'");
  cause.push_back("error: read image file 'OV_Orvane.fdi'");
  return cause;
}

std::vector<std::string> failing_tiles(std::vector<std::string> cause) {
  cause.push_back("error: read disk image 'OV_Orvane.fdi/EGCTILES.BIN'");
  cause.push_back("error: read shapes from disk image");
  return cause;
}

// An image that cannot be opened is reported as a failure to read the shapes, so no line about
// MAP.BIN follows.
std::vector<std::string> failing_open(const std::string& cause) {
  return {cause, "error: read disk image 'OV_Orvane.fdi'", "error: read shapes from disk image"};
}

// The question has no line break and the typed answer is not part of standard output, so the error
// continues the same line. At end of input the two are separate lines, and that case spells them
// out.
const std::string kDeclined =
    "overwrite ? (Y or N): error: write bitmap file '" + kOutputFiles[0] + "'";

class FdmosaicEndToEndTest : public testing::TestWithParam<E2eCase> {};

// Lays out the image and perhaps an old first output file, runs the program there and then checks
// all four output names. A failing case is expected to leave no new file at all, so this check
// fits only failures that come before the first map is written.
TEST_P(FdmosaicEndToEndTest, PrintsWritesAndExits) {
  const E2eCase& c = GetParam();
  const TempDir work;
  if (c.image.present) {
    write_file(work.path() / c.image.file_name, build_image(c.image));
  }
  if (c.first_file_exists) {
    write_file(work.path() / kOutputFiles[0], kOldContents);
  }

  std::vector<std::string> command = tool_command("FDMOSAIC_PROGRAM", FDMOSAIC_BUILT_PATH);
  command.insert(command.end(), c.arguments.begin(), c.arguments.end());
  const ProgramResult result = run_program(command, work.path(), c.stdin_text);

  EXPECT_EQ(result.exit_status, c.status);
  EXPECT_EQ(split_lines(result.out), c.lines);
  if (!running_under_emulator()) {
    EXPECT_EQ(result.err, "");
  }

  // Visits every output name even when the run should fail, so that a map written by mistake is
  // noticed.
  for (std::size_t i = 0; i < kOutputFiles.size(); ++i) {
    const fs::path path = work.path() / kOutputFiles[i];
    SCOPED_TRACE(kOutputFiles[i]);
    if (c.status == 0) {
      ASSERT_TRUE(fs::exists(path));
      // Compared as a whole; a mismatch is reported by size and first differing offset.
      const std::vector<std::uint8_t> actual = read_file(path);
      const std::vector<std::uint8_t>& expected = expected_files(c.image.map_size)[i];
      // Fatal, because the loop below is bounded by the size of actual alone and would run past
      // the end of a shorter expected file.
      ASSERT_EQ(actual.size(), expected.size());
      std::size_t first = 0;
      // Stops at the first difference, or at the end when the files agree. If byte 100 is the
      // first to differ, first is 100 and the check below reports that offset.
      while (first < actual.size() && actual[first] == expected[first])
        ++first;
      EXPECT_EQ(first, actual.size()) << "first difference at byte " << first;
    } else if (i == 0 && c.first_file_exists) {
      // A refused or unanswered question must leave the earlier contents untouched, not merely
      // keep a file of that name.
      EXPECT_EQ(read_file(path), kOldContents);
    } else {
      EXPECT_FALSE(fs::exists(path));
    }
  }
}

// A broken chain shows the offending link in hexadecimal. In TilesChainLeavesTheDataArea, FAT
// clusters are numbered from 2, so 1221 data clusters end at 1222, and the link 1223, printed as
// 0x4C7, is the first one outside. The links 0xFFF and 0xFF8 are end marks that come before the
// file's whole length has been read, and 0 marks a free cluster.
const E2eCase kCases[] = {
    // Command line: refused before anything is opened or written.
    {"ShortHelp", {"-?"}, {}, kUsage},
    {"LongHelpAfterAnOption", {"--overwrite", "--help"}, {}, kUsage},
    {"UnknownOption", {"-x"}, {}, {"error: unknown option '-x'"}},
    {"OptionJoinedWithEquals",
     {"--disk=OV_Orvane.fdi"},
     {},
     {"error: unknown option '--disk=OV_Orvane.fdi'"}},
    {"UnknownOptionBeforeHelp", {"--Help", "-?"}, {}, {"error: unknown option '--Help'"}},
    {"NonOptionArgument", {"OV_Orvane.fdi"}, {}, {"error: illegal parameter 'OV_Orvane.fdi'"}},
    {"EmptyArgument", {""}, {}, {"error: illegal parameter ''"}},
    {"DiskOptionLast", {"--overwrite", "-d"}, {}, {"error: no disk image filename"}},
    {"ShapeOptionLast", {"--shape"}, {}, {"error: no shape bitmap filename"}},

    // The image: its name, its presence and its geometry by length.
    {"DefaultImage1232Sectors", {}, {}, kTitles, 0},
    {"Disk1440Sectors",
     {"-d", "pc98.fdi"},
     {.file_name = "pc98.fdi", .geometry = FdiGeometry::k1440Sectors},
     kTitles,
     0},
    {"Disk1280Sectors",
     {"--orvane-disk", "dir.fdi"},
     {.file_name = "dir.fdi", .geometry = FdiGeometry::k1280Sectors},
     kTitles,
     0},
    {"DiskOptionTwiceTakesTheSecond",
     {"--disk", "missing.fdi", "-d", "good.fdi"},
     {.file_name = "good.fdi"},
     kTitles,
     0},
    {"DiskOptionTwiceSecondMissing",
     {"-d", "OV_Orvane.fdi", "-d", "gone.fdi"},
     {},
     {"open error 'gone.fdi'", "error: read disk image 'gone.fdi'",
      "error: read shapes from disk image"}},
    {"MissingImage", {}, {.present = false}, failing_open("open error 'OV_Orvane.fdi'")},
    {"Image1232OneByteLonger",
     {},
     {.length_change = 1},
     failing_open("unsupported image 'OV_Orvane.fdi'")},
    {"Image1232OneByteShorter",
     {},
     {.length_change = -1},
     failing_open("unsupported image 'OV_Orvane.fdi'")},
    {"Image1440OneByteLonger",
     {},
     {.geometry = FdiGeometry::k1440Sectors, .length_change = 1},
     failing_open("unsupported image 'OV_Orvane.fdi'")},
    {"Image1440OneByteShorter",
     {},
     {.geometry = FdiGeometry::k1440Sectors, .length_change = -1},
     failing_open("unsupported image 'OV_Orvane.fdi'")},
    {"Image1280OneByteLonger",
     {},
     {.geometry = FdiGeometry::k1280Sectors, .length_change = 1},
     failing_open("unsupported image 'OV_Orvane.fdi'")},
    {"Image1280OneByteShorter",
     {},
     {.geometry = FdiGeometry::k1280Sectors, .length_change = -1},
     failing_open("unsupported image 'OV_Orvane.fdi'")},

    // The files in the volume.
    {"LowerCaseNamesFragmented",
     {},
     {.geometry = FdiGeometry::k1440Sectors,
      .map_name = "map.bin",
      .tiles_name = "egctiles.bin",
      .fragmented = true},
     kTitles,
     0},
    {"MixedCaseNames",
     {},
     {.geometry = FdiGeometry::k1280Sectors, .map_name = "Map.Bin", .tiles_name = "EgcTiles.bin"},
     kTitles,
     0},
    {"MapOneByteShort",
     {},
     {.map_size = kMapFileBytes - 1},
     with_titles({"file size mismatch 'MAP.BIN' 13103 != 13104 ... ignored"}),
     0},
    {"MapOneByteLong",
     {},
     {.map_size = kMapFileBytes + 1},
     failing_map({"file size error 'MAP.BIN' 13105 > 13104"})},
    {"MissingMap", {}, {.map_name = "MAP.DAT"}, failing_map({"can't find 'MAP.BIN'"})},
    {"TilesOneByteLong",
     {},
     {.tiles_extra = 1},
     failing_tiles({"file size error 'EGCTILES.BIN' 30721 > 30720"})},
    {"MissingTiles",
     {},
     {.tiles_name = "EGCTILE.BIN"},
     failing_tiles({"can't find 'EGCTILES.BIN'"})},
    {"MapChainEndsEarly",
     {},
     {.map_break = FdiChainBreak{.position = 5, .link = 0xFFF}},
     failing_map({"illegal cluster 0xFFF"})},
    {"MapChainReachesAFreeCluster",
     {},
     {.geometry = FdiGeometry::k1440Sectors,
      .fragmented = true,
      .map_break = FdiChainBreak{.position = 0, .link = 0}},
     failing_map({"illegal cluster 0x0"})},
    {"TilesChainLeavesTheDataArea",
     {},
     {.tiles_break = FdiChainBreak{.position = 28, .link = 1223}},  // 1221 data clusters
     failing_tiles({"can't get sector from cluster 0x4C7"})},
    {"TilesChainEndsEarly",
     {},
     {.geometry = FdiGeometry::k1280Sectors,
      .tiles_break = FdiChainBreak{.position = 0, .link = 0xFF8}},
     failing_tiles({"illegal cluster 0xFF8"})},

    // Existing output files and the overwrite question.
    {"FirstQuestionDeclined",
     {},
     {},
     {kTitles[0], "'ov.1.Lands_of_Maelis.bmp' already exists", kDeclined},
     1,
     "n\n",
     true},
    {"FirstQuestionAtEndOfInput",
     {},
     {},
     {kTitles[0], "'ov.1.Lands_of_Maelis.bmp' already exists",
      "overwrite ? (Y or N): ", "error: write bitmap file 'ov.1.Lands_of_Maelis.bmp'"},
     1,
     "",
     true},
    {"FirstQuestionAccepted",
     {},
     {},
     {kTitles[0], "'ov.1.Lands_of_Maelis.bmp' already exists",
      "overwrite ? (Y or N): [Lands of the Thornreach]", kTitles[2], kTitles[3]},
     0,
     "x\nY\n",
     true},
    {"OverwriteAsksNothing", {"--overwrite"}, {}, kTitles, 0, "", true},
    {"DiskOptionTakesOverwriteAsItsPath",
     {"-d", "--overwrite"},
     {.file_name = "--overwrite"},
     {kTitles[0], "'ov.1.Lands_of_Maelis.bmp' already exists", kDeclined},
     1,
     "n\n",
     true},
};

INSTANTIATE_TEST_SUITE_P(Cases, FdmosaicEndToEndTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<E2eCase>& param_info) {
                           // googletest accepts only letters, digits and underscores here, and no
                           // name twice, so the names in the table are plain words run together.
                           return std::string(param_info.param.name);
                         });

}  // namespace
