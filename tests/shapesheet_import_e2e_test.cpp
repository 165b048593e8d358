// shapesheet import from end to end, in both editions: the demo's sheet as shapesheet writes it,
// in 4 bits and as ImageMagick's 8- and 24-bit copies, imports as nothing changed and leaves
// the game file untouched, its time too; a repainted tile lands in that tile alone, the map
// tools then draw without -s what they drew with -s and the sheet, and the maps change where
// that tile is drawn alone; every refusal leaves the game file as it was.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "demo/demo_files.h"
#include "testsupport/file_bytes.h"
#include "testsupport/map_cells.h"
#include "testsupport/map_outputs.h"
#include "testsupport/read_only_mark.h"
#include "testsupport/run_program.h"
#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

constexpr const char* kImageMagick = "/usr/bin/convert";

enum class Edition { kDisk, kDirectory };

// The repainted tile: tile 6 draws cell code 5 in both editions.
constexpr int kRepaintedTile = 6;
constexpr int kRepaintedCode = 5;

struct EditionFacts {
  const char* name;
  int tile_size;
  // The edition's colours, for ImageMagick's 8-bit copies: remapped to these and enough colours
  // more to make 17, so that it writes 8 bits rather than 4.
  const char* colours;
};

const EditionFacts& facts(Edition edition) {
  static const EditionFacts disk = {
      "Disk", 32,
      "#000000 #0000FF #FF0000 #FF00FF #00FF00 #00FFFF #FFFF00 #FFFFFF #123456 #234567 "
      "#345678 #456789 #56789A #6789AB #789ABC #89ABCD #9ABCDE"};
  static const EditionFacts directory = {
      "Directory", 16,
      "#000000 #0000AA #00AA00 #00AAAA #AA0000 #AA00AA #AA5500 #AAAAAA #555555 #5555FF #55FF55 "
      "#55FFFF #FF5555 #FF55FF #FFFF55 #FFFFFF #123456"};
  return edition == Edition::kDisk ? disk : directory;
}

std::string in_folder(const std::string& folder, const std::string& name) {
  return folder + tool_directory_separator() + name;
}

// The demo game's data in dir: OV_Orvane.fdi, or the folder data with EGATILES.BIN followed by
// bytes that are not tiles.
void put_game_data(const fs::path& dir, Edition edition) {
  static const DemoFiles demo = make_demo_files();
  if (edition == Edition::kDisk) {
    write_file(dir / "OV_Orvane.fdi", demo.disk_image);
    return;
  }
  fs::create_directory(dir / "data");
  write_file(dir / "data" / "MAP.BIN", demo.map_file);
  Bytes tiles = demo.ega_tile_file;
  tiles.insert(tiles.end(), {'t', 'a', 'i', 'l'});
  write_file(dir / "data" / "EGATILES.BIN", tiles);
}

// The file that import writes, and its name in the programs' lines.
fs::path game_file(const fs::path& dir, Edition edition) {
  return edition == Edition::kDisk ? dir / "OV_Orvane.fdi" : dir / "data" / "EGATILES.BIN";
}
std::string game_file_title(Edition edition) {
  return edition == Edition::kDisk ? "EGCTILES.BIN in 'OV_Orvane.fdi'"
                                   : "'" + in_folder("data", "EGATILES.BIN") + "'";
}

Lines edition_args(Edition edition) {
  return edition == Edition::kDisk ? Lines{} : Lines{"--data", "data"};
}

ProgramResult shapesheet(Edition edition, const fs::path& dir, Lines args,
                         const std::string& answers = "") {
  Lines command = tool_command("SHAPESHEET_PROGRAM", SHAPESHEET_BUILT_PATH);
  const bool import = !args.empty() && args.front() == "import";
  if (import) {
    command.push_back("import");
    args.erase(args.begin());
  }
  const Lines e = edition_args(edition);
  command.insert(command.end(), e.begin(), e.end());
  command.insert(command.end(), args.begin(), args.end());
  return run_program(command, dir, answers);
}

// Draws the four maps with the edition's map tool, with the sheet when one is named, into
// dir/into, and returns them.
std::array<Bytes, 4> draw_maps(Edition edition, const fs::path& dir, const std::string& into,
                               const std::string& sheet = "") {
  const fs::path out = dir / into;
  fs::create_directories(out);
  Lines command = edition == Edition::kDisk
                      ? tool_command("FDMOSAIC_PROGRAM", FDMOSAIC_BUILT_PATH)
                      : tool_command("DIRMOSAIC_PROGRAM", DIRMOSAIC_BUILT_PATH);
  command.push_back("--overwrite");
  if (!sheet.empty()) command.insert(command.end(), {"-s", "../" + sheet});
  if (edition == Edition::kDisk) {
    command.insert(command.end(), {"-d", "../OV_Orvane.fdi"});
  } else {
    command.push_back("../data");
  }
  const ProgramResult result = run_program(command, out, "");
  EXPECT_EQ(result.exit_status, 0) << result.out;
  std::array<Bytes, 4> maps;
  for (std::size_t i = 0; i < maps.size(); ++i)
    maps[i] = read_file(out / kMapOutputFiles[i]);
  return maps;
}

bool have_imagemagick() {
  if (!fs::exists(kImageMagick)) return false;
  return run_program({kImageMagick, "-version"}, fs::current_path(), "").exit_status == 0;
}

// ImageMagick's copy of a sheet: 24-bit, or 8-bit through a palette of the edition's colours
// and one more.
void convert_sheet(Edition edition, const fs::path& dir, const std::string& from,
                   const std::string& to, int bit_count) {
  Lines command = {kImageMagick};
  if (bit_count == 24) {
    command.insert(command.end(), {from, "-type", "TrueColor", "BMP3:" + to});
  } else {
    Lines palette = {kImageMagick, "-size", "1x1"};
    std::string colours = facts(edition).colours;
    for (std::size_t at = 0; at < colours.size();) {
      const std::size_t end = std::min(colours.find(' ', at), colours.size());
      palette.push_back("xc:" + colours.substr(at, end - at));
      at = end + 1;
    }
    palette.insert(palette.end(), {"+append", "BMP3:palette.bmp"});
    ASSERT_EQ(run_program(palette, dir, "").exit_status, 0);
    command.insert(command.end(),
                   {from, "+dither", "-remap", "palette.bmp", "-compress", "None", "BMP3:" + to});
  }
  const ProgramResult converted = run_program(command, dir, "");
  ASSERT_EQ(converted.exit_status, 0) << converted.err;
  const Bytes file = read_file(dir / to);
  ASSERT_GT(file.size(), 30U);
  ASSERT_EQ(file[28], bit_count) << to;
}

// Repaints a patch of one tile of a 4-bit sheet in place: each pixel another colour, keeping
// the plane that marks pixels on the PC-98 tiles.
void repaint(Edition edition, const fs::path& sheet, int tile) {
  Bytes file = read_file(sheet);
  const int size = facts(edition).tile_size;
  const auto data = static_cast<std::size_t>(file.at(10) | file.at(11) << 8);
  const int width = 16 * size;
  const int height = 4 * size;
  for (int y = 2; y < 6; ++y) {
    for (int x = 3; x < 11; ++x) {
      const int px = (tile % 16) * size + x;
      const int py = (tile / 16) * size + y;
      std::uint8_t& byte =
          file[data + static_cast<std::size_t>((height - 1 - py) * width / 2 + px / 2)];
      const int old = px % 2 == 0 ? byte >> 4 : byte & 15;
      const int now = edition == Edition::kDisk ? (old & 8) | ((old + 3) & 7) : (old + 3) & 15;
      byte =
          static_cast<std::uint8_t>(px % 2 == 0 ? (byte & 0x0F) | now << 4 : (byte & 0xF0) | now);
    }
  }
  write_file(sheet, file);
}

// The demo data in a fresh folder with shapesheet's sheet of it, sheet.bmp.
struct Work {
  explicit Work(Edition e) : edition(e) {
    put_game_data(dir.path(), edition);
    const ProgramResult exported = shapesheet(edition, dir.path(), {"sheet.bmp"});
    EXPECT_EQ(exported.exit_status, 0) << exported.out;
  }
  Edition edition;
  TempDir dir;
};

class SheetImportTest : public testing::TestWithParam<Edition> {};

// In 4, 8 and 24 bits, the sheet as exported changes nothing, and nothing is written.
TEST_P(SheetImportTest, AnUnchangedSheetWritesNothing) {
  const Edition edition = GetParam();
  const Work work(edition);
  const fs::path& dir = work.dir.path();
  const fs::path file = game_file(dir, edition);
  const Bytes before = read_file(file);
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
  fs::last_write_time(file, old_time);

  // The verbless form and export write the same sheet.
  ASSERT_EQ(shapesheet(edition, dir, {"export", "again.bmp"}).exit_status, 0);
  EXPECT_TRUE(read_file(dir / "again.bmp") == read_file(dir / "sheet.bmp"));
  Lines sheets = {"sheet.bmp"};
  if (have_imagemagick()) {
    convert_sheet(edition, dir, "sheet.bmp", "sheet8.bmp", 8);
    convert_sheet(edition, dir, "sheet.bmp", "sheet24.bmp", 24);
    sheets.insert(sheets.end(), {"sheet8.bmp", "sheet24.bmp"});
  }
  for (const std::string& sheet : sheets) {
    SCOPED_TRACE(sheet);
    const ProgramResult imported = shapesheet(edition, dir, {"import", sheet});
    EXPECT_EQ(imported.exit_status, 0);
    EXPECT_EQ(split_lines(imported.out), Lines{"[0 tiles changed]"});
    EXPECT_TRUE(read_file(file) == before);
    EXPECT_EQ(fs::last_write_time(file), old_time);
  }
  if (!have_imagemagick()) GTEST_SKIP() << "ImageMagick is not installed at " << kImageMagick;
}

// One repainted tile: after the import the map tools draw without -s what they drew with the
// sheet, the maps change where that tile is drawn alone, and ImageMagick's 8- and 24-bit copies
// of the sheet import to the same file.
TEST_P(SheetImportTest, ARepaintedTileGoesBackIntoTheGame) {
  const Edition edition = GetParam();
  const Work work(edition);
  const fs::path& dir = work.dir.path();
  static const DemoFiles demo = make_demo_files();
  repaint(edition, dir / "sheet.bmp", kRepaintedTile);
  const Bytes before = read_file(game_file(dir, edition));
  const std::array<Bytes, 4> old_maps = draw_maps(edition, dir, "old");
  const std::array<Bytes, 4> with_sheet = draw_maps(edition, dir, "with-sheet", "sheet.bmp");

  const ProgramResult imported = shapesheet(edition, dir, {"import", "sheet.bmp"}, "y\n");
  ASSERT_EQ(imported.exit_status, 0) << imported.out;
  const std::string title = game_file_title(edition);
  EXPECT_EQ(split_lines(imported.out), (Lines{"[1 tiles changed]", title + " will be replaced",
                                              "overwrite ? (Y or N): [" + title + " replaced]"}));
  const Bytes after = read_file(game_file(dir, edition));
  EXPECT_FALSE(after == before);
  if (edition == Edition::kDirectory) {
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(std::equal(after.end() - 4, after.end(), before.end() - 4));
    // Only the repainted tile's record changed.
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (before[i] != after[i]) {
        EXPECT_EQ(i / 128, static_cast<std::size_t>(kRepaintedTile));
      }
    }
  }

  const std::array<Bytes, 4> new_maps = draw_maps(edition, dir, "new");
  const int side = facts(edition).tile_size;
  for (std::size_t i = 0; i < new_maps.size(); ++i) {
    SCOPED_TRACE(kMapOutputFiles[i]);
    EXPECT_TRUE(new_maps[i] == with_sheet[i]);
    std::vector<bool> drawn_with_tile(84 * 78, false);
    for (int y = 0; y < 78; ++y) {
      for (int x = 0; x < 84; ++x) {
        drawn_with_tile[static_cast<std::size_t>(y * 84 + x)] =
            map_cell_code(demo.map_file, i, x, y) == kRepaintedCode;
      }
    }
    EXPECT_TRUE(differing_cells(old_maps[i], new_maps[i], side) == drawn_with_tile);
  }

  if (!have_imagemagick()) GTEST_SKIP() << "ImageMagick is not installed at " << kImageMagick;
  convert_sheet(edition, dir, "sheet.bmp", "sheet8.bmp", 8);
  convert_sheet(edition, dir, "sheet.bmp", "sheet24.bmp", 24);
  for (const char* copy : {"sheet8.bmp", "sheet24.bmp"}) {
    SCOPED_TRACE(copy);
    write_file(game_file(dir, edition), before);
    const ProgramResult again = shapesheet(edition, dir, {"import", "--overwrite", copy});
    EXPECT_EQ(again.exit_status, 0) << again.out;
    EXPECT_TRUE(read_file(game_file(dir, edition)) == after);
  }
}

INSTANTIATE_TEST_SUITE_P(Editions, SheetImportTest,
                         testing::Values(Edition::kDisk, Edition::kDirectory),
                         [](const testing::TestParamInfo<Edition>& param_info) {
                           return std::string(facts(param_info.param).name);
                         });

// --- refusals: the game file as it was ----------------------------------------------------------

struct RefusalCase {
  const char* name;
  Edition edition;
  // Prepares the sheet to import (dir/sheet.bmp is shapesheet's, repainted) and returns its
  // name; may mark the game file read-only through the mark it is given.
  std::function<std::string(const fs::path& dir, std::optional<ReadOnlyMark>& mark)> prepare;
  Lines extra;          // options besides the edition's
  std::string answers;  // standard input
  Lines lines;          // the whole output
  bool needs_imagemagick = false;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

// A 24-bit copy of the sheet with one pixel of tile 0 at (5, 5) in a colour of neither palette.
std::string off_palette_sheet(const fs::path& dir) {
  const ProgramResult drawn = run_program({kImageMagick, "sheet.bmp", "-fill", "#123456", "-draw",
                                           "point 5,5", "-type", "TrueColor", "BMP3:odd.bmp"},
                                          dir, "");
  EXPECT_EQ(drawn.exit_status, 0) << drawn.err;
  return "odd.bmp";
}

const std::string kOffPaletteLine =
    "error: 'odd.bmp' tile 0 pixel (5, 5) is #123456, not one of the game's 16 colours (1 pixels "
    "in all)";

const RefusalCase kRefusals[] = {
    {"OffPalettePixel",
     Edition::kDisk,
     [](const fs::path& dir, std::optional<ReadOnlyMark>&) { return off_palette_sheet(dir); },
     {"--overwrite"},
     "",
     {kOffPaletteLine},
     true},
    {"OffPalettePixelInADataDirectory",
     Edition::kDirectory,
     [](const fs::path& dir, std::optional<ReadOnlyMark>&) { return off_palette_sheet(dir); },
     {"--overwrite"},
     "",
     {kOffPaletteLine},
     true},
    {"TheOtherEditionsSheet",
     Edition::kDisk,
     [](const fs::path& dir, std::optional<ReadOnlyMark>&) {
       fs::create_directory(dir / "data");
       write_file(dir / "data" / "EGATILES.BIN", Bytes(6656, 0x5A));
       Lines command = tool_command("SHAPESHEET_PROGRAM", SHAPESHEET_BUILT_PATH);
       command.insert(command.end(), {"--data", "data", "dos.bmp"});
       EXPECT_EQ(run_program(command, dir, "").exit_status, 0);
       return std::string("dos.bmp");
     },
     {"--overwrite"},
     "",
     {"error: 'dos.bmp' is 256 x 64 pixels, not 512 x 128"}},
    {"NoSuchSheet",
     Edition::kDirectory,
     [](const fs::path&, std::optional<ReadOnlyMark>&) { return std::string("none.bmp"); },
     {"--overwrite"},
     "",
     {"error: open 'none.bmp'"}},
    {"ReadOnlyImage",
     Edition::kDisk,
     [](const fs::path& dir, std::optional<ReadOnlyMark>& mark) {
       mark.emplace(dir / "OV_Orvane.fdi");
       return std::string("sheet.bmp");
     },
     {},
     "y\n",
     {"error: 'OV_Orvane.fdi' is read-only", "error: write disk image 'OV_Orvane.fdi'"}},
    {"ReadOnlyTileFile",
     Edition::kDirectory,
     [](const fs::path& dir, std::optional<ReadOnlyMark>& mark) {
       mark.emplace(dir / "data" / "EGATILES.BIN");
       return std::string("sheet.bmp");
     },
     {"--overwrite"},
     "",
     {"error: '" + in_folder("data", "EGATILES.BIN") + "' is read-only"}},
    {"NoAnswer",
     Edition::kDisk,
     [](const fs::path&, std::optional<ReadOnlyMark>&) { return std::string("sheet.bmp"); },
     {},
     "",
     {"[1 tiles changed]", "EGCTILES.BIN in 'OV_Orvane.fdi' will be replaced",
      "overwrite ? (Y or N): ", "error: write disk image 'OV_Orvane.fdi'"}},
    {"NoInADataDirectory",
     Edition::kDirectory,
     [](const fs::path&, std::optional<ReadOnlyMark>&) { return std::string("sheet.bmp"); },
     {},
     "n\n",
     {"[1 tiles changed]", "'" + in_folder("data", "EGATILES.BIN") + "' will be replaced",
      "overwrite ? (Y or N): error: write '" + in_folder("data", "EGATILES.BIN") + "'"}},
};

class RefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, SaysWhyAndLeavesTheGameFileAsItWas) {
  const RefusalCase& c = GetParam();
  if (c.needs_imagemagick && !have_imagemagick()) {
    GTEST_SKIP() << "ImageMagick is not installed at " << kImageMagick;
  }
  const Work work(c.edition);
  const fs::path& dir = work.dir.path();
  repaint(c.edition, dir / "sheet.bmp", kRepaintedTile);
  const Bytes before = read_file(game_file(dir, c.edition));
  std::optional<ReadOnlyMark> mark;
  const std::string sheet = c.prepare(dir, mark);
  Lines args = {"import"};
  args.insert(args.end(), c.extra.begin(), c.extra.end());
  args.push_back(sheet);
  const ProgramResult imported = shapesheet(c.edition, dir, args, c.answers);
  EXPECT_EQ(imported.exit_status, 1);
  EXPECT_EQ(split_lines(imported.out), c.lines);
  EXPECT_TRUE(read_file(game_file(dir, c.edition)) == before);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusalTest, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// --nearest takes the odd pixel to the nearest colour and says so; the import then goes on.
TEST(SheetImportNearest, MapsOffPalettePixelsAndSaysHowMany) {
  if (!have_imagemagick()) GTEST_SKIP() << "ImageMagick is not installed at " << kImageMagick;
  const Work work(Edition::kDirectory);
  const fs::path& dir = work.dir.path();
  const std::string sheet = off_palette_sheet(dir);
  const ProgramResult imported =
      shapesheet(Edition::kDirectory, dir, {"import", "--nearest", "--overwrite", sheet});
  EXPECT_EQ(imported.exit_status, 0);
  EXPECT_EQ(split_lines(imported.out),
            (Lines{"[1 pixels mapped to the nearest colour]", "[1 tiles changed]",
                   "['" + in_folder("data", "EGATILES.BIN") + "' replaced]"}));
}

}  // namespace
