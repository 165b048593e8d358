// dirmosaic from end to end: the built program runs in a fresh directory with a data set made
// here, and its output lines, exit status and the files it leaves are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "testsupport/bmp_fixture.h"
#include "testsupport/ega_fixture.h"
#include "testsupport/file_bytes.h"
#include "testsupport/map_outputs.h"
#include "testsupport/reference_render.h"
#include "testsupport/run_program.h"

namespace {

namespace fs = std::filesystem;

// The tile each cell code draws in dirmosaic.
constexpr std::array<std::uint8_t, 16> kCellToTile = {0,  1,  2,  3,  4,  6,  7,  9,
                                                      10, 11, 12, 13, 14, 16, 17, 18};
// 52 tiles of 16 x 16 pixels at 4 bits take 128 bytes each, which gives 6656. The DataSet
// constructor draws random pixels for the same 52 tiles.
constexpr int kTileFileBytes = 6656;
// Signed, because DataFiles uses -1 for a file that is left out, and the cases form lengths one
// below and one above this value.
constexpr int kMapFileBytes = static_cast<int>(kMapBinBytes);

const std::array<std::string, 4>& kFile = kMapOutputFiles;
const std::vector<std::string>& kTitle = kMapTitleLines;
// The question ends without a line break, so what the program prints after a Y or N lands on the
// same line; hence kQuestion + kTitle[1] in the cases. At end of input the program ends the line
// itself and kQuestion stands alone.
const std::string kQuestion = "overwrite ? (Y or N): ";
// DATA-PATH and a file name are joined with the directory separator of the tool's platform.
const std::string kSep(1, tool_directory_separator());
const std::vector<std::uint8_t> kOldContent = {'o', 'l', 'd', '\n'};

std::string exists_line(int i) {
  return "'" + kFile[static_cast<std::size_t>(i)] + "' already exists";
}
// The last line of a run that fails on output file i. The files before i are complete by then and
// those after it are not started, which the after entries of the cases check.
std::string write_error(int i) {
  return "error: write bitmap file '" + kFile[static_cast<std::size_t>(i)] + "'";
}

const std::vector<std::string> kUsage = {
    "usage: dirmosaic [options] [DATA-PATH]",
    "option:",
    "        -s|--shape SHAPES-BMP   read shape data from specified file",
    "           --overwrite          overwrite output files",
    "        -?|--help               print usage",
    "",
    "read map data from current directory if not specified",
};
// Copied while the constants are initialized, so the list behind kTitle must be constructed before
// this one. A successful run that asks no question prints exactly these four lines.
const std::vector<std::string> kAllTitles = {kTitle[0], kTitle[1], kTitle[2], kTitle[3]};

// Where the tiles come from: EGATILES.BIN, or a shape bitmap "tiles.bmp" in the working
// directory (24 bits with 16 x 16 tiles; 8 bits with 8 x 8 tiles, a palette of its own and two
// spare pixel rows below the tiles).
enum class Tiles { kEga, kShape24, kShape8 };
// Must equal the number of enumerators in Tiles, whose values index both sources and expected. A
// new source needs a larger count here and its own block in the DataSet constructor.
constexpr std::size_t kTileSources = 3;

// A tile sheet with the file it comes from and the BMP format the maps are written in.
struct TileSource {
  int tile_size = 16;
  // Serves twice in expected_bmp: as the depth of the maps to be written and, rounded up to whole
  // bytes, as the size of one pixel in the sheet.
  int bit_count = 4;
  int image_height = 64;
  std::vector<std::uint8_t> pixels;  // the sheet, one tile row of 16 tiles after the other
  // Stays empty for the 24-bit source, whose pixels carry their colours themselves.
  std::vector<PaletteEntry> palette;
  std::vector<std::uint8_t> file;  // EGATILES.BIN or the shape bitmap
};

// The data set: random tiles in each source and a random MAP.BIN, and the four BMP files
// expected from them, drawn by the pixel-by-pixel model.
struct DataSet {
  std::array<TileSource, kTileSources> sources;
  // The parentheses ask for this many zero bytes; a braced list would be taken as the elements
  // themselves. The constructor then replaces the zeros.
  std::vector<std::uint8_t> map_file = std::vector<std::uint8_t>(kMapFileBytes);

  // One generator with a fixed seed feeds the EGA sheet, the 24-bit sheet, the 8-bit sheet and the
  // map in that order, so every run sees the same bytes. An extra draw in one block changes all
  // the data after it, but no constant has to follow, as the expected maps are computed from the
  // same data.
  DataSet() {
    std::mt19937 random(2024);
    TileSource& ega = sources[static_cast<std::size_t>(Tiles::kEga)];
    ega.pixels.assign(256 * 64, 0);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 256; ++x) {
        // The first 48 rows are three tile rows of 16 tiles, which makes 48. In the fourth row x <
        // 64 admits 64 / 16 = 4 more. The other 12 tiles of the sheet keep colour 0.
        if (y < 48 || x < 64) {  // tiles 0 to 51
          ega.pixels[static_cast<std::size_t>(y * 256 + x)] =
              static_cast<std::uint8_t>(random() % 16);
        }
      }
    }
    ega.palette.assign(kEgaReferencePalette.begin(), kEgaReferencePalette.end());
    // Encoded from the finished sheet, so it has to follow the loop above. The program reads this
    // file while the model draws from pixels, and both therefore describe the same tiles.
    ega.file = encode_ega_tiles(ega.pixels);

    TileSource& shape24 = sources[static_cast<std::size_t>(Tiles::kShape24)];
    shape24.bit_count = 24;
    shape24.pixels.resize(256 * 64 * 3);
    for (std::uint8_t& b : shape24.pixels)
      b = static_cast<std::uint8_t>(random());
    // The palette argument is empty because a 24-bit bitmap has no colour table here.
    shape24.file = encode_bmp_fixture(256, 64, 24, {}, shape24.pixels);

    TileSource& shape8 = sources[static_cast<std::size_t>(Tiles::kShape8)];
    shape8.tile_size = 8;
    shape8.bit_count = 8;
    // Four tile rows of 8 pixels make 32, and the two rows left over do not fill another tile row.
    shape8.image_height = 34;
    shape8.pixels.resize(128 * 34);
    // The spare rows get random bytes as well, so a reader that takes them for part of a tile
    // draws something other than the model does.
    for (std::uint8_t& b : shape8.pixels)
      b = static_cast<std::uint8_t>(random());
    for (int i = 0; i < 256; ++i) {
      const auto v = static_cast<std::uint8_t>(i);
      // The first byte equals the index, so all 256 entries differ and a wrong palette index shows
      // up in the comparison. Index 1, for example, gives 1, 0x5B and 254.
      shape8.palette.push_back(PaletteEntry{v, static_cast<std::uint8_t>(v ^ 0x5A),
                                            static_cast<std::uint8_t>(255 - v), 255});
    }
    shape8.file = encode_bmp_fixture(128, 34, 8, shape8.palette, shape8.pixels);

    for (std::uint8_t& b : map_file)
      b = static_cast<std::uint8_t>(random());
  }

  // Draws a map on the first request and keeps it, as many cases compare against the same four
  // files. The reference stays valid because the arrays never change size. continent runs from 0
  // to 3 and is also the index of the output file. There is no locking, so calls must come from
  // one thread at a time.
  const std::vector<std::uint8_t>& expected_bmp(Tiles tiles, int continent) {
    const TileSource& source = sources[static_cast<std::size_t>(tiles)];
    std::vector<std::uint8_t>& bmp =
        expected[static_cast<std::size_t>(tiles)][static_cast<std::size_t>(continent)];
    // An empty vector means not drawn yet; a finished BMP file has at least its headers.
    if (bmp.empty()) {
      // The third value is the bytes per pixel: 4 bits give 11 / 8 = 1, 8 bits give 15 / 8 = 1 and
      // 24 bits give 31 / 8 = 3.
      const ReferenceSheet sheet{source.tile_size, source.tile_size, (source.bit_count + 7) / 8,
                                 source.pixels};
      bmp = reference_map_bmp(map_file, continent, kCellToTile, sheet, source.bit_count,
                              source.palette);
    }
    return bmp;
  }

 private:
  std::array<std::array<std::vector<std::uint8_t>, 4>, kTileSources> expected;
};

// Built on the first call and then shared by the cases that run in this process, so the cached
// maps carry over from one case to the next. Callers get a mutable reference but must leave
// sources and map_file alone, or maps drawn earlier would no longer match them.
DataSet& data_set() {
  static DataSet data;
  return data;
}

// Where the data files go and how long they are.
struct DataFiles {
  const char* dir = ".";            // relative to the working directory; null: no data at all
  int tile_bytes = kTileFileBytes;  // -1: no EGATILES.BIN
  int map_bytes = kMapFileBytes;    // -1: no MAP.BIN
};

// What stands under an output name before the run, and what must stand there after it.
enum class Entry { kNone, kWritten, kOldFile, kDirectory, kFullDevice };
using Entries = std::array<Entry, 4>;
// The short names let before and after be read as rows of four, one letter for each output file in
// the order of kFile.
constexpr Entry N = Entry::kNone;
constexpr Entry W = Entry::kWritten;
constexpr Entry O = Entry::kOldFile;
constexpr Entry D = Entry::kDirectory;
constexpr Entry F = Entry::kFullDevice;

// A case names only what differs from the defaults, which describe a run in the data directory "."
// that fails and leaves no output. Designated initializers must follow the order of declaration,
// so moving a member means reordering the cases that use it.
struct Case {
  // Becomes part of the test's name, so it has to be unique in the table and may hold only
  // letters, digits and underscores.
  const char* name;
  std::vector<std::string> args = {};
  Tiles tiles = Tiles::kEga;  // a shape bitmap is laid out as "tiles.bmp"
  DataFiles data = {};
  Entries before = {N, N, N, N};
  std::string stdin_text = {};
  bool unreadable_stdin = false;
  std::vector<std::string> lines = {};
  // Failure is the default, and the usage cases rely on it too: printing the usage also ends with
  // status 1.
  int status = 1;
  Entries after = {N, N, N, N};
};

// The cases are independent, each with a directory of its own. In two_answers_typed_at_once the
// input "yn" is one line, yet 'y' answers for the first file and 'n' for the second: the program
// must keep the unread rest of a line for its next question. The result is {W, O, N, N}, with the
// third map never begun.
const Case kCases[] = {
    // Command line.
    {.name = "usage", .args = {"-?"}, .lines = kUsage},
    {.name = "usage_long", .args = {"--help"}, .lines = kUsage},
    {.name = "usage_after_valid_options",
     .args = {"--overwrite", "data", "-s", "tiles.bmp", "-?"},
     .lines = kUsage},
    {.name = "unknown_option_before_usage",
     .args = {"-x", "-?"},
     .lines = {"error: unknown option '-x'"}},
    {.name = "lone_hyphen", .args = {"-"}, .lines = {"error: unknown option '-'"}},
    {.name = "option_in_other_case",
     .args = {"--Overwrite"},
     .lines = {"error: unknown option '--Overwrite'"}},
    {.name = "option_joined_to_value",
     .args = {"--shape=tiles.bmp"},
     .lines = {"error: unknown option '--shape=tiles.bmp'"}},
    {.name = "shape_option_last",
     .args = {"data", "-s"},
     .lines = {"error: no shape bitmap filename"}},
    {.name = "second_positional",
     .args = {".", "more"},
     .lines = {"error: illegal parameter 'more'"}},
    {.name = "second_positional_empty",
     .args = {".", ""},
     .lines = {"error: illegal parameter ''"}},
    {.name = "second_positional_before_usage",
     .args = {"a", "b", "-?"},
     .lines = {"error: illegal parameter 'b'"}},

    // Where the data is read from.
    {.name = "current_directory", .lines = kAllTitles, .status = 0, .after = {W, W, W, W}},
    {.name = "data_path",
     .args = {"data"},
     .data = {.dir = "data"},
     .lines = kAllTitles,
     .status = 0,
     .after = {W, W, W, W}},
    {.name = "data_path_ending_in_separator",
     .args = {"data" + kSep},
     .data = {.dir = "data"},
     .lines = kAllTitles,
     .status = 0,
     .after = {W, W, W, W}},
    {.name = "data_path_ending_in_separator_is_kept",
     .args = {"empty" + kSep},
     .data = {.dir = "empty", .tile_bytes = -1, .map_bytes = -1},
     .lines = {"error: open 'empty" + kSep + kSep + "EGATILES.BIN'", "error: read shapes"}},
    {.name = "empty_data_path",
     .args = {""},
     .lines = {"error: open '" + kSep + "EGATILES.BIN'", "error: read shapes"}},
    {.name = "missing_data_directory",
     .args = {"nowhere"},
     .lines = {"error: open 'nowhere" + kSep + "EGATILES.BIN'", "error: read shapes"}},
    {.name = "options_after_data_path",
     .args = {"data", "--overwrite"},
     .data = {.dir = "data"},
     .before = {O, N, N, N},
     .lines = kAllTitles,
     .status = 0,
     .after = {W, W, W, W}},

    // EGATILES.BIN.
    {.name = "tiles_missing_here",
     .data = {.tile_bytes = -1},
     .lines = {"error: open 'EGATILES.BIN'", "error: read shapes"}},
    {.name = "tiles_missing",
     .args = {"data"},
     .data = {.dir = "data", .tile_bytes = -1},
     .lines = {"error: open 'data" + kSep + "EGATILES.BIN'", "error: read shapes"}},
    {.name = "tiles_one_byte_short",
     .args = {"data"},
     .data = {.dir = "data", .tile_bytes = kTileFileBytes - 1},
     .lines = {"error: read 'data" + kSep + "EGATILES.BIN'", "error: read shapes"}},
    {.name = "tiles_longer",
     .args = {"data"},
     .data = {.dir = "data", .tile_bytes = kTileFileBytes + 1},
     .lines = kAllTitles,
     .status = 0,
     .after = {W, W, W, W}},

    // MAP.BIN.
    {.name = "map_missing",
     .args = {"data"},
     .data = {.dir = "data", .map_bytes = -1},
     .lines = {"error: open 'data" + kSep + "MAP.BIN'", "error: read map data"}},
    {.name = "map_missing_here",
     .data = {.map_bytes = -1},
     .lines = {"error: open 'MAP.BIN'", "error: read map data"}},
    {.name = "map_one_byte_short",
     .args = {"data"},
     .data = {.dir = "data", .map_bytes = kMapFileBytes - 1},
     .lines = {"error: read 'data" + kSep + "MAP.BIN'", "error: read map data"}},
    {.name = "map_longer",
     .args = {"data"},
     .data = {.dir = "data", .map_bytes = kMapFileBytes + 1},
     .lines = kAllTitles,
     .status = 0,
     .after = {W, W, W, W}},

    // Shape bitmap: its path is taken as given, never joined with DATA-PATH.
    {.name = "shape_bitmap_missing",
     .args = {"-s", "missing.bmp", "data"},
     .data = {.dir = "data"},
     .lines = {"error: open 'missing.bmp'", "error: read shape bitmap 'missing.bmp'"}},
    {.name = "shape_option_takes_next_argument",
     .args = {"-s", "--overwrite"},
     .lines = {"error: open '--overwrite'", "error: read shape bitmap '--overwrite'"}},
    {.name = "shape_option_given_twice",
     .args = {"-s", "a.bmp", "--shape", "b.bmp"},
     .lines = {"error: open 'b.bmp'", "error: read shape bitmap 'b.bmp'"}},

    {.name = "shape_bitmap_24_bits",
     .args = {"--shape", "tiles.bmp", "data"},
     .tiles = Tiles::kShape24,
     .data = {.dir = "data", .tile_bytes = -1},  // EGATILES.BIN is not needed
     .lines = kAllTitles,
     .status = 0,
     .after = {W, W, W, W}},
    {.name = "shape_bitmap_8_bits_with_spare_rows",
     .args = {"-s", "tiles.bmp"},
     .tiles = Tiles::kShape8,
     .lines = kAllTitles,
     .status = 0,
     .after = {W, W, W, W}},
    {.name = "shape_bitmap_map_still_needed",
     .args = {"-s", "tiles.bmp", "data"},
     .tiles = Tiles::kShape24,
     .data = {.dir = "data", .map_bytes = -1},
     .lines = {"error: open 'data" + kSep + "MAP.BIN'", "error: read map data"}},

    // The overwrite question.
    {.name = "overwrite_yes",
     .before = {O, N, N, N},
     .stdin_text = "y\n",
     .lines = {kTitle[0], exists_line(0), kQuestion + kTitle[1], kTitle[2], kTitle[3]},
     .status = 0,
     .after = {W, W, W, W}},
    {.name = "overwrite_no",
     .before = {O, N, N, N},
     .stdin_text = "n\n",
     .lines = {kTitle[0], exists_line(0), kQuestion + write_error(0)},
     .after = {O, N, N, N}},
    {.name = "overwrite_yes_after_skipped_characters",
     .before = {O, N, N, N},
     .stdin_text = "x\nY\n",
     .lines = {kTitle[0], exists_line(0), kQuestion + kTitle[1], kTitle[2], kTitle[3]},
     .status = 0,
     .after = {W, W, W, W}},
    {.name = "two_answers_typed_at_once",
     .before = {O, O, N, N},
     .stdin_text = "yn\n",
     .lines = {kTitle[0], exists_line(0), kQuestion + kTitle[1], exists_line(1),
               kQuestion + write_error(1)},
     .after = {W, O, N, N}},
    {.name = "end_of_input",
     .before = {O, N, N, N},
     .lines = {kTitle[0], exists_line(0), kQuestion, write_error(0)},
     .after = {O, N, N, N}},
    {.name = "unreadable_input",
     .before = {O, N, N, N},
     .unreadable_stdin = true,
     .lines = {kTitle[0], exists_line(0), kQuestion, write_error(0)},
     .after = {O, N, N, N}},
    {.name = "third_file_exists_no",
     .before = {N, N, O, N},
     .stdin_text = "N",
     .lines = {kTitle[0], kTitle[1], kTitle[2], exists_line(2), kQuestion + write_error(2)},
     .after = {W, W, O, N}},
    {.name = "directory_of_the_same_name",
     .before = {D, N, N, N},
     .stdin_text = "y\n",
     .lines = {kTitle[0], exists_line(0), kQuestion + "error: open '" + kFile[0] + "'",
               write_error(0)},
     .after = {D, N, N, N}},
    {.name = "directory_of_the_same_name_overwrite",
     .args = {"--overwrite"},
     .before = {D, N, N, N},
     .lines = {kTitle[0], "error: open '" + kFile[0] + "'", write_error(0)},
     .after = {D, N, N, N}},
    {.name = "overwrite_option_replaces_silently",
     .args = {"--overwrite"},
     .before = {O, O, O, O},
     .lines = kAllTitles,
     .status = 0,
     .after = {W, W, W, W}},

    // A full disk while the third file is written.
    {.name = "write_failure_partway",
     .args = {"--overwrite"},
     .before = {N, N, F, N},
     .lines = {kTitle[0], kTitle[1], kTitle[2], "error: write_bitmap() - can't write bitmap data",
               "error: write bitmap '" + kFile[2] + "'", write_error(2)},
     .after = {W, W, F, N}},
};

// Writes the first size bytes of content, or all of it plus padding. With the 13104 bytes of the
// map, size 13103 drops the last byte and 13105 adds one 0xA5. size must not be negative, so
// lay_out tests for -1 before calling.
void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& content, int size) {
  std::vector<std::uint8_t> bytes(
      content.begin(), content.begin() + std::min<std::ptrdiff_t>(size, std::ssize(content)));
  bytes.resize(static_cast<std::size_t>(size), 0xA5);  // a longer file ends in junk
  write_file(path, bytes);
}

// Prepares the directory before the program starts. Data files go under the case's data directory,
// but the shape bitmap and the output names stand in the working directory itself, since DATA-PATH
// applies to neither.
void lay_out(const fs::path& work, const Case& c) {
  if (c.data.dir != nullptr) {
    const fs::path dir = work / c.data.dir;
    fs::create_directories(dir);
    if (c.data.tile_bytes >= 0) {
      const TileSource& ega = data_set().sources[static_cast<std::size_t>(Tiles::kEga)];
      write_bytes(dir / "EGATILES.BIN", ega.file, c.data.tile_bytes);
    }
    if (c.data.map_bytes >= 0) write_bytes(dir / "MAP.BIN", data_set().map_file, c.data.map_bytes);
  }
  // kEga stands for no shape bitmap. EGATILES.BIN does not depend on this choice, so a case can
  // supply both and show that the bitmap is the one used.
  if (c.tiles != Tiles::kEga) {
    write_file(work / "tiles.bmp", data_set().sources[static_cast<std::size_t>(c.tiles)].file);
  }
  for (std::size_t i = 0; i < 4; ++i) {
    const fs::path path = work / kFile[i];
    switch (c.before[i]) {
      case Entry::kOldFile:
        write_file(path, kOldContent);
        break;
      case Entry::kDirectory:
        fs::create_directory(path);
        break;
      case Entry::kFullDevice:
        // Opening the output name follows the link to a device that accepts the open but fails
        // writes with "no space left", so the error comes while writing and not while opening.
        fs::create_symlink("/dev/full", path);
        break;
      case Entry::kNone:
      // kWritten describes a result; as a starting state it lays out nothing, the same as kNone.
      case Entry::kWritten:
        break;
    }
  }
}

// Test listings show the case's name rather than its bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class DirmosaicRun : public testing::TestWithParam<Case> {};

TEST_P(DirmosaicRun, PrintsExitsAndLeavesFilesAsExpected) {
  const Case& c = GetParam();
  // Checked before anything is laid out, because the case can only work where the system provides
  // this device.
  if (std::find(c.before.begin(), c.before.end(), Entry::kFullDevice) != c.before.end() &&
      !fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full on this system";
  }
  const TempDir work;
  lay_out(work.path(), c);

  std::vector<std::string> command = tool_command("DIRMOSAIC_PROGRAM", DIRMOSAIC_BUILT_PATH);
  // The case's arguments go behind whatever tool_command returned, so they reach the program last
  // and in the order given.
  command.insert(command.end(), c.args.begin(), c.args.end());
  const ProgramResult result = run_program(command, work.path(), c.stdin_text, c.unreadable_stdin);

  EXPECT_EQ(split_lines(result.out), c.lines);
  EXPECT_EQ(result.exit_status, c.status) << result.err;
  // An emulator can write messages of its own to standard error, so silence is demanded only when
  // the program runs directly.
  if (!running_under_emulator()) {
    EXPECT_EQ(result.err, "");
  }

  for (std::size_t i = 0; i < 4; ++i) {
    const fs::path path = work.path() / kFile[i];
    switch (c.after[i]) {
      case Entry::kNone:
        // symlink_status looks at the name itself, so even a link that points nowhere counts as a
        // leftover.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << kFile[i];
        break;
      case Entry::kWritten:
        // Fatal, since the file is read next; the remaining files and the search for strays are
        // then skipped.
        ASSERT_TRUE(fs::is_regular_file(path)) << kFile[i];
        // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not two
        // whole bitmaps.
        EXPECT_TRUE(read_file(path) == data_set().expected_bmp(c.tiles, static_cast<int>(i)))
            << kFile[i] << " differs from the expected drawing";
        break;
      case Entry::kOldFile:
        EXPECT_EQ(read_file(path), kOldContent) << kFile[i];
        break;
      case Entry::kDirectory:
        EXPECT_TRUE(fs::is_directory(path)) << kFile[i];
        break;
      case Entry::kFullDevice:
        // The program has to write through the existing name; replacing the link with a regular
        // file would fail here.
        EXPECT_TRUE(fs::is_symlink(path)) << kFile[i];
        break;
    }
  }
  // Nothing else appears beside what the case laid out.
  for (const fs::directory_entry& entry : fs::directory_iterator(work.path())) {
    const std::string name = entry.path().filename().string();
    // For the data directory only the first path component counts, as that is what appears at this
    // level. With the default "." that component matches no entry, and the data files are covered
    // by their own names. Subdirectories are not searched.
    const bool known = std::find(kFile.begin(), kFile.end(), name) != kFile.end() ||
                       (c.data.dir != nullptr && name == fs::path(c.data.dir).begin()->string()) ||
                       name == "EGATILES.BIN" || name == "MAP.BIN" || name == "tiles.bmp";
    EXPECT_TRUE(known) << "unexpected file " << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DirmosaicRun, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param_info) {
                           // The case name ends the full test name, so a single case can be picked
                           // with a test filter.
                           return std::string(param_info.param.name);
                         });

}  // namespace
