// mapedit from end to end, with Tiled itself as the peer: tmxrasterizer draws the exported
// maps as the map tools do, Tiled's own re-save imports back to the very same bytes, edits
// land in the cells where they were made, mtools and fsck.fat read the image that import
// wrote, and every refusal leaves the game data as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demo_files.h"
#include "testsupport/ega_fixture.h"
#include "testsupport/egc_fixture.h"
#include "testsupport/fdi_builder.h"
#include "testsupport/file_bytes.h"
#include "testsupport/floppy_builders.h"
#include "testsupport/map_cells.h"
#include "testsupport/map_outputs.h"
#include "testsupport/random_bytes.h"
#include "testsupport/read_only_mark.h"
#include "testsupport/run_program.h"
#include "testsupport/temp_dir.h"
#include "testsupport/tiled_fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

// The absolute path keeps any other program called convert out of the comparison; have_imagemagick
// still asks this one what it is before a test relies on it.
constexpr const char* kImageMagick = "/usr/bin/convert";
constexpr const char* kFolder = "maps";

// A reference to the fixture's list, not a copy. The index into it is the continent number that
// the whole file uses: kMapOutputFiles, the arrays from draw_maps and CellEdit::continent line up
// with it, so reordering one list alone would compare different maps.
const std::array<std::string, 4>& kTiledMaps = kTiledMapFiles;

// --- the two editions ----------------------------------------------------------------------

enum class Edition { kDisk, kDirectory };

// What the tests expect of an edition, written out here rather than asked of the tools.
// cell_to_tile is indexed by the cell code 0 to 15 of MAP.BIN and gives the tile number in the
// sheet; a map file stores that number plus one.
struct EditionFacts {
  const char* name;
  int tile_size;
  std::array<std::uint8_t, 16> cell_to_tile;
};

// The two tables differ in one place: code 8 draws tile 52 here and tile 10 in the directory
// edition. Tile 8 is in neither table, which the refusal case TileNoCodeDraws relies on.
const EditionFacts kDiskFacts = {
    "disk", 32, {0, 1, 2, 3, 4, 6, 7, 9, 52, 11, 12, 13, 14, 16, 17, 18}};
const EditionFacts kDirectoryFacts = {
    "directory", 16, {0, 1, 2, 3, 4, 6, 7, 9, 10, 11, 12, 13, 14, 16, 17, 18}};

const EditionFacts& facts(Edition edition) {
  return edition == Edition::kDisk ? kDiskFacts : kDirectoryFacts;
}

struct GameData {
  Bytes map_file;
  Bytes tile_file;
};

// The demo files are built once per process and copied into each result, so a test may change its
// own GameData without touching another's.
GameData demo_data(Edition edition) {
  static const DemoFiles files = make_demo_files();
  return {files.map_file, edition == Edition::kDisk ? files.egc_tile_file : files.ega_tile_file};
}

// Random tiles in the edition's tile file, and a random MAP.BIN: every code in every continent.
GameData random_data(Edition edition, unsigned seed) {
  // The sheet is 16 tiles wide, one byte to a pixel, so the disk edition gets 16 * 32 * 10 * 32 =
  // 163840 bytes and the directory edition 16 * 16 * 4 * 16 = 16384.
  const int slot_rows = edition == Edition::kDisk ? 10 : 4;
  const int s = facts(edition).tile_size;
  Bytes sheet = random_bytes(static_cast<std::size_t>(16 * s * slot_rows * s), seed);
  // The low four bits keep each random byte within the 16 colours, the range that a 4-bit sheet
  // can hold.
  for (std::uint8_t& pixel : sheet)
    pixel &= 15;
  // The map takes the next seed so that its bytes are not the sheet's own sequence. Any random
  // byte is valid map data, since it is two cell codes of four bits and all 16 codes are in use.
  return {random_bytes(kMapBinBytes, seed + 1),
          edition == Edition::kDisk ? encode_egc_tiles(sheet) : encode_ega_tiles(sheet)};
}

// OV_Orvane.fdi in dir (MAP.BIN scattered over the volume), or the folder dir/data.
void put_game_data(const fs::path& dir, Edition edition, const GameData& data) {
  // The names and places are the ones the programs find by themselves or through edition_args, so
  // the files must keep them. Callers pass a fresh folder.
  if (edition == Edition::kDisk) {
    FdiBuilder builder(FdiGeometry::k1232Sectors);
    builder.add_file("EGCTILES.BIN", data.tile_file);
    builder.add_file("MAP.BIN", data.map_file, FdiEntryOptions().with_fragments());
    builder.write(dir / "OV_Orvane.fdi");
  } else {
    fs::create_directory(dir / "data");
    write_file(dir / "data" / "MAP.BIN", data.map_file);
    write_file(dir / "data" / "EGATILES.BIN", data.tile_file);
  }
}

// The file that import writes: the image, or the data directory's MAP.BIN.
fs::path game_file(const fs::path& dir, Edition edition) {
  return edition == Edition::kDisk ? dir / "OV_Orvane.fdi" : dir / "data" / "MAP.BIN";
}

// --- running the programs ------------------------------------------------------------------

enum class Program { kMapedit, kShapesheet, kFdmosaic, kDirmosaic };

// The programs run with dir as their working folder, which is why arguments such as data, maps or
// game.hdm can be relative. The command is a list that may already hold words of its own, so the
// arguments go after it.
ProgramResult run(Program program, const fs::path& dir, const Lines& args,
                  const std::string& stdin_text = "") {
  Lines command =
      program == Program::kMapedit      ? tool_command("MAPEDIT_PROGRAM", MAPEDIT_BUILT_PATH)
      : program == Program::kShapesheet ? tool_command("SHAPESHEET_PROGRAM", SHAPESHEET_BUILT_PATH)
      : program == Program::kFdmosaic   ? tool_command("FDMOSAIC_PROGRAM", FDMOSAIC_BUILT_PATH)
                                        : tool_command("DIRMOSAIC_PROGRAM", DIRMOSAIC_BUILT_PATH);
  command.insert(command.end(), args.begin(), args.end());
  return run_program(command, dir, stdin_text);
}

// The disk edition needs no option, because the tools find OV_Orvane.fdi in the working folder; a
// test that wants another image passes -d through extra instead.
Lines edition_args(Edition edition) {
  return edition == Edition::kDisk ? Lines{} : Lines{"--data", "data"};
}

// Puts the command line together as action, edition options, extra options, folder, for example:
// import --data data --overwrite maps. Without --overwrite the program may ask its question, and
// stdin_text must then hold the answers; left empty, it gives the program no answer.
ProgramResult mapedit(Edition edition, const fs::path& dir, const char* action,
                      const std::string& folder, Lines extra = {},
                      const std::string& stdin_text = "") {
  Lines args = {action};
  const Lines e = edition_args(edition);
  args.insert(args.end(), e.begin(), e.end());
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(folder);
  return run(Program::kMapedit, dir, args, stdin_text);
}

// A path as the tools print it: FOLDER, their directory separator, the name.
std::string in_folder(const std::string& folder, const std::string& name) {
  // An empty name gives the folder with its separator at the end, which in_maps uses to fill in
  // its placeholder.
  return folder + tool_directory_separator() + name;
}

// The line that ends an import into the demo layout: what it replaced.
std::string replaced_line(Edition edition) {
  return edition == Edition::kDisk ? "[MAP.BIN in 'OV_Orvane.fdi' replaced]"
                                   : "['" + in_folder("data", "MAP.BIN") + "' replaced]";
}

// Draws the four maps with the edition's map tool into dir/into and returns the files.
std::array<Bytes, 4> draw_maps(Edition edition, const fs::path& dir, const std::string& into) {
  // The map tools write into the working folder under fixed names. Moving the results into a
  // folder of their own lets a test draw before and after an import and still hold both sets.
  const ProgramResult result = edition == Edition::kDisk
                                   ? run(Program::kFdmosaic, dir, {"--overwrite"})
                                   : run(Program::kDirmosaic, dir, {"--overwrite", "data"});
  // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
  // void. After a failed run the rename below throws if a map was not written.
  EXPECT_EQ(result.exit_status, 0) << result.out;
  fs::create_directories(dir / into);
  std::array<Bytes, 4> maps;
  for (std::size_t i = 0; i < kMapOutputFiles.size(); ++i) {
    fs::rename(dir / kMapOutputFiles[i], dir / into / kMapOutputFiles[i]);
    maps[i] = read_file(dir / into / kMapOutputFiles[i]);
  }
  return maps;
}

// Looks through PATH in order and then the two sbin folders, where fsck.fat is often installed
// although an ordinary user's PATH leaves them out. An empty entry stands for the current folder.
// An empty path is returned when nothing is found, and the callers turn that into a skip.
fs::path find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(std::string(path == nullptr ? "" : path) + ":/usr/sbin:/sbin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
    if (fs::is_regular_file(candidate)) return candidate;
  }
  return {};
}

// A file of that name is not enough: the program must also run and call itself ImageMagick,
// otherwise the drawing test is skipped rather than failed.
bool have_imagemagick() {
  if (!fs::exists(kImageMagick)) return false;
  const ProgramResult version = run_program({kImageMagick, "-version"}, fs::current_path(), "");
  return version.exit_status == 0 && version.out.find("ImageMagick") != std::string::npos;
}

// Raw output has no header and holds three bytes per pixel, so pictures of different formats or
// palettes can be compared byte for byte once decoded. The pixels arrive on standard output, which
// run_program returns as a string.
Bytes decode_rgb(const fs::path& file) {
  const ProgramResult result =
      run_program({kImageMagick, file.string(), "-depth", "8", "rgb:-"}, fs::current_path(), "");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  return {result.out.begin(), result.out.end()};
}

// Runs a Tiled program headless, with a private runtime folder of its own.
ProgramResult run_tiled(const fs::path& dir, const Lines& args) {
  // Qt programs expect a runtime folder that only its owner can open, hence the mode 0700. It lies
  // inside the test's folder and so does not depend on the user's session.
  const fs::path runtime = dir / "xdg-runtime";
  fs::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  // The variables are set through env for the one child process only, leaving the test's own
  // environment alone. The offscreen platform lets Qt start without a display.
  Lines command = {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen",
                   "XDG_RUNTIME_DIR=" + runtime.string()};
  command.insert(command.end(), args.begin(), args.end());
  return run_program(command, dir, "");
}

// --- Tiled draws what the map tools draw ---------------------------------------------------

enum class Source { kDemo, kRandom };

// One row of the table that both the export and the round trip tests run over. The name becomes
// part of the test's name, so it may hold only letters, digits and underscores.
struct EditionCase {
  const char* name;
  Edition edition;
  Source source;
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it a failure would
// show the bytes of the struct instead of the case's name.
void PrintTo(const EditionCase& c, std::ostream* os) {
  *os << c.name;
}

// The fixed seed gives the same random data on each call, so a failing case can be run again with
// the same input.
GameData data_of(const EditionCase& c) {
  return c.source == Source::kDemo ? demo_data(c.edition) : random_data(c.edition, 11);
}

class ExportTest : public testing::TestWithParam<EditionCase> {};

// Checks what export prints and writes first, and only then looks for the outside programs. A skip
// therefore costs just the comparison of pictures, and a failure found earlier still counts as a
// failure.
TEST_P(ExportTest, TiledDrawsEachMapAsTheMapToolDoes) {
  const EditionCase& c = GetParam();
  const TempDir work;
  const fs::path& dir = work.path();
  put_game_data(dir, c.edition, data_of(c));

  const ProgramResult exported = mapedit(c.edition, dir, "export", kFolder);
  ASSERT_EQ(exported.exit_status, 0) << exported.out;
  EXPECT_EQ(split_lines(exported.out), kMapTitleLines);
  // An emulator may write messages of its own to standard error, so the stream is held to be empty
  // only when the program runs natively.
  if (!running_under_emulator()) {
    EXPECT_EQ(exported.err, "");
  }
  // The sheet is shapesheet's, byte for byte.
  Lines sheet_args = edition_args(c.edition);
  sheet_args.push_back("sheet.bmp");
  ASSERT_EQ(run(Program::kShapesheet, dir, sheet_args).exit_status, 0);
  EXPECT_TRUE(read_file(dir / kFolder / "tiles.bmp") == read_file(dir / "sheet.bmp"));

  const fs::path tmxrasterizer = find_program("tmxrasterizer");
  if (tmxrasterizer.empty()) GTEST_SKIP() << "Tiled's tmxrasterizer is not installed";
  if (!have_imagemagick()) GTEST_SKIP() << "ImageMagick is not installed at " << kImageMagick;
  draw_maps(c.edition, dir, "drawn");
  for (std::size_t i = 0; i < kTiledMaps.size(); ++i) {
    SCOPED_TRACE(kTiledMaps[i]);
    const fs::path png = dir / ("tiled-" + std::to_string(i) + ".png");
    const ProgramResult drawn = run_tiled(
        dir, {tmxrasterizer.string(), (dir / kFolder / kTiledMaps[i]).string(), png.string()});
    ASSERT_EQ(drawn.exit_status, 0) << drawn.out << drawn.err;
    const Bytes tiled = decode_rgb(png);
    const Bytes ours = decode_rgb(dir / "drawn" / kMapOutputFiles[i]);
    const auto side = static_cast<std::size_t>(facts(c.edition).tile_size);
    // The full size is asserted before the comparison, since two empty decodings would be equal
    // too. A disk map is 84 * 32 by 78 * 32 pixels, 2688 by 2496, and so 20127744 bytes; a
    // directory map is 5031936.
    ASSERT_EQ(ours.size(), 84 * side * 78 * side * 3);
    EXPECT_EQ(tiled.size(), ours.size());
    EXPECT_TRUE(tiled == ours);
  }
}

// Demo data gives a map with recognisable content, random data gives cells and pixels without any
// pattern. Both are run in both editions, because tile size, tile encoding and the place of
// MAP.BIN differ between them.
const EditionCase kEditionCases[] = {
    {"DiskDemo", Edition::kDisk, Source::kDemo},
    {"DiskRandom", Edition::kDisk, Source::kRandom},
    {"DirectoryDemo", Edition::kDirectory, Source::kDemo},
    {"DirectoryRandom", Edition::kDirectory, Source::kRandom},
};

// The last argument replaces the running number in the test names, giving for example
// Editions/ExportTest.TiledDrawsEachMapAsTheMapToolDoes/DiskDemo, which can be used in a filter.
INSTANTIATE_TEST_SUITE_P(Editions, ExportTest, testing::ValuesIn(kEditionCases),
                         [](const testing::TestParamInfo<EditionCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// --- the round trip through Tiled ----------------------------------------------------------

class RoundTripTest : public testing::TestWithParam<EditionCase> {};

// Tiled re-saves every map as a user's save would, the tileset external or embedded; import
// of that gives the game data back byte for byte.
TEST_P(RoundTripTest, TiledsOwnSaveImportsToTheSameBytes) {
  const EditionCase& c = GetParam();
  const fs::path tiled = find_program("tiled");
  if (tiled.empty()) GTEST_SKIP() << "Tiled is not installed";
  // Each pass starts from a new folder and new game data, so the import of the first pass cannot
  // influence the second.
  for (const bool embed : {false, true}) {
    SCOPED_TRACE(embed ? "embedded tileset" : "external tileset");
    const TempDir work;
    const fs::path& dir = work.path();
    put_game_data(dir, c.edition, data_of(c));
    const Bytes before = read_file(game_file(dir, c.edition));
    ASSERT_EQ(mapedit(c.edition, dir, "export", kFolder).exit_status, 0);

    // Only the four re-saved maps go in here, without a tiles.bmp, so the import below deals with
    // the cells alone and prints no line about tiles.
    fs::create_directory(dir / "resaved");
    for (const std::string& name : kTiledMaps) {
      Lines args = {tiled.string(), "--export-map"};
      if (embed) args.push_back("--embed-tilesets");
      // Tiled takes the format, the input and the output in this order after its options; both
      // paths are absolute.
      args.insert(args.end(),
                  {"json", (dir / kFolder / name).string(), (dir / "resaved" / name).string()});
      const ProgramResult saved = run_tiled(dir, args);
      ASSERT_EQ(saved.exit_status, 0) << saved.out << saved.err;
    }
    const json resaved = read_json_file(dir / "resaved" / kTiledMaps[0]);
    // Confirms that the option took effect, so that the two passes really differ: a map with an
    // external tileset names it under the key source, an embedded tileset has no such key.
    EXPECT_EQ(resaved["tilesets"][0].contains("source"), !embed);

    const ProgramResult imported = mapedit(c.edition, dir, "import", "resaved", {"--overwrite"});
    EXPECT_EQ(imported.exit_status, 0) << imported.out;
    Lines expected = kMapTitleLines;
    // Import reports the file as replaced even when no cell changed. The equal bytes checked below
    // are thus the result of a write, not of a file left alone.
    expected.insert(expected.end(), {"[0 cells changed]", replaced_line(c.edition)});
    EXPECT_EQ(split_lines(imported.out), expected);
    EXPECT_TRUE(read_file(game_file(dir, c.edition)) == before);
  }
}

INSTANTIATE_TEST_SUITE_P(Editions, RoundTripTest, testing::ValuesIn(kEditionCases),
                         [](const testing::TestParamInfo<EditionCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// --- an edit lands where it was made -------------------------------------------------------

struct CellEdit {
  int continent;
  int x;
  int y;
};

// The code of an edited cell in MAP.BIN as it stands in the file.
int code_in_file(const Bytes& file, const CellEdit& e) {
  return map_cell_code(file, static_cast<std::size_t>(e.continent), e.x, e.y);
}

class EditTest : public testing::TestWithParam<Edition> {};

// The edits are applied twice, to the exported maps for the program and directly to a copy of
// MAP.BIN for the expected bytes. The result is then checked three ways: by the text printed, by
// which cells look different when drawn, and by the bytes of MAP.BIN itself.
TEST_P(EditTest, ChangesExactlyTheEditedCells) {
  const Edition edition = GetParam();
  const EditionFacts& f = facts(edition);
  const TempDir work;
  const fs::path& dir = work.path();
  const GameData data = demo_data(edition);
  put_game_data(dir, edition, data);
  ASSERT_EQ(mapedit(edition, dir, "export", kFolder).exit_status, 0);
  const std::array<Bytes, 4> old_maps = draw_maps(edition, dir, "old");

  // A handful of cells, each given the tile of another code; the corners and both halves of
  // one MAP.BIN byte among them.
  const std::vector<CellEdit> edits = {{1, 0, 0},   {1, 1, 0},   {1, 40, 30},
                                       {1, 83, 77}, {3, 17, 50}, {3, 18, 50}};
  Bytes expected = data.map_file;
  std::array<json, 4> maps;
  for (std::size_t i = 0; i < 4; ++i)
    maps[i] = read_json_file(dir / kFolder / kTiledMaps[i]);
  for (const CellEdit& e : edits) {
    // Adding 5 modulo 16 always gives a different code, so each edit is a real change and the
    // count of 6 holds. Code 14, for example, becomes 19 % 16 = 3. The old code is read from the
    // unedited file, not from expected.
    const int code = (code_in_file(data.map_file, e) + 5) % 16;
    // The cells are stored row by row, 84 to a row: cell (40, 30) is element 30 * 84 + 40 = 2560.
    json& cell = maps[static_cast<std::size_t>(e.continent)]["layers"][0]["data"]
                     [static_cast<std::size_t>(e.y * 84 + e.x)];
    // Map files number tiles from 1, as 0 means an empty cell, so tile 3 is written as 4.
    cell = f.cell_to_tile[static_cast<std::size_t>(code)] + 1;
    std::uint8_t& byte = expected[map_cell_offset(static_cast<std::size_t>(e.continent), e.x, e.y)];
    // An even x lies in the high four bits and an odd x in the low four. With code 8 the byte 0x3A
    // becomes 0x8A for an even x and 0x38 for an odd one. The other half has to be kept: cells (0,
    // 0) and (1, 0) share a byte, and the second edit must not undo the first.
    byte = static_cast<std::uint8_t>(e.x % 2 == 0 ? (byte & 15) | code << 4 : (byte & 0xF0) | code);
  }
  for (std::size_t i = 0; i < 4; ++i)
    write_json_file(dir / kFolder / kTiledMaps[i], maps[i]);

  const ProgramResult imported = mapedit(edition, dir, "import", kFolder, {}, "y");
  ASSERT_EQ(imported.exit_status, 0) << imported.out;
  // The question names what is replaced: MAP.BIN inside the image, or the data folder's file.
  const std::string replaced = edition == Edition::kDisk ? "MAP.BIN in 'OV_Orvane.fdi'"
                                                         : "'" + in_folder("data", "MAP.BIN") + "'";
  Lines lines = kMapTitleLines;
  // The question ends without a line break and the piped answer is not echoed, so the message that
  // follows the answer stands on the same line as the question.
  lines.insert(lines.end(), {"[6 cells changed]", replaced + " will be replaced",
                             "overwrite ? (Y or N): [" + replaced + " replaced]"});
  EXPECT_EQ(split_lines(imported.out), lines);

  const std::array<Bytes, 4> new_maps = draw_maps(edition, dir, "new");
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(kMapOutputFiles[i]);
    // One flag per cell, 6552 for each map. The two continents without edits are compared with a
    // list of nothing but false, so a change that strays into another map fails as well. The check
    // needs the old and the new tile to look different, which the demo tiles do here.
    std::vector<bool> wanted(84 * 78, false);
    for (const CellEdit& e : edits) {
      if (static_cast<std::size_t>(e.continent) == i)
        wanted[static_cast<std::size_t>(e.y * 84 + e.x)] = true;
    }
    EXPECT_TRUE(differing_cells(old_maps[i], new_maps[i], f.tile_size) == wanted);
  }

  // In a data directory MAP.BIN is an ordinary file and can be compared at once; the rest of the
  // test is about the disk image.
  if (edition == Edition::kDirectory) {
    EXPECT_TRUE(read_file(dir / "data" / "MAP.BIN") == expected);
    return;
  }
  // The image as other FAT readers see it.
  const fs::path mcopy = find_program("mcopy");
  if (mcopy.empty()) GTEST_SKIP() << "mtools is not installed";
  ::setenv("MTOOLS_SKIP_CHECK", "1", 1);
  // The suffix @@4096 tells mtools where the volume starts within the file, after the FDI header,
  // and -n lets it overwrite without asking. MAP.BIN was stored in fragments, so equal bytes also
  // show that its cluster chain can still be followed.
  const ProgramResult copied =
      run_program({mcopy.string(), "-n", "-i", (dir / "OV_Orvane.fdi").string() + "@@4096",
                   "::MAP.BIN", (dir / "copied.bin").string()},
                  dir, "");
  ASSERT_EQ(copied.exit_status, 0) << copied.err;
  EXPECT_TRUE(read_file(dir / "copied.bin") == expected);
  const fs::path fsck = find_program("fsck.fat");
  if (fsck.empty()) GTEST_SKIP() << "dosfstools' fsck.fat is not installed";
  const Bytes image = read_file(dir / "OV_Orvane.fdi");
  // fsck.fat reads a volume from the start of a file, so the FDI header is cut off first. With -n
  // it only reports and changes nothing, and status 0 means that it found no errors.
  write_file(dir / "volume.img", std::span(image).subspan(kFdiHeaderBytes));
  const ProgramResult checked = run_program({fsck.string(), "-n", "volume.img"}, dir, "");
  EXPECT_EQ(checked.exit_status, 0) << checked.out << checked.err;
}

INSTANTIATE_TEST_SUITE_P(Editions, EditTest, testing::Values(Edition::kDisk, Edition::kDirectory),
                         [](const testing::TestParamInfo<Edition>& param_info) {
                           return std::string(facts(param_info.param).name);
                         });

// --- refusals ------------------------------------------------------------------------------

struct RefusalCase {
  const char* name;
  Edition edition;
  // Damages the exported folder (dir/maps) or the game data before the import.
  std::function<void(const fs::path& dir)> damage;
  // The last line, "{maps}" standing for the folder and its separator.
  std::string last_line;
  // With --overwrite the import cannot stop at its question, so the refusal comes from the damage.
  // The last two cases of the table clear this list, and with nothing on standard input the
  // question itself stays unanswered and becomes the refusal.
  Lines extra = {"--overwrite"};
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

// Reads, changes and rewrites one exported map. What change leaves alone keeps its value, though
// the text of the file may be laid out differently afterwards.
void edit_map(const fs::path& dir, std::size_t i, const std::function<void(json&)>& change) {
  const fs::path path = dir / kFolder / kTiledMaps[i];
  json m = read_json_file(path);
  change(m);
  write_json_file(path, m);
}

// The number is stored as it stands in the map file: 0 is an empty cell, 9 is tile 8, and
// 0x40000000 | 3 is tile 2 with Tiled's flag for a vertical flip. The flags sit in the top bits,
// hence the unsigned 32-bit type.
void set_cell(const fs::path& dir, std::size_t i, int x, int y, std::uint32_t number) {
  edit_map(dir, i,
           [&](json& m) { m["layers"][0]["data"][static_cast<std::size_t>(y * 84 + x)] = number; });
}

// The names of everything in a folder tree, to show that nothing was left behind.
std::vector<std::string> tree(const fs::path& dir) {
  // Sorted, because a directory iterator promises no order and two listings of the same folder
  // could otherwise differ. It compares names only; the contents are checked separately by the
  // tests.
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    names.push_back(entry.path().lexically_relative(dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

// The edition's random game data in dir, exported into dir/maps.
void put_exported_data(const fs::path& dir, Edition edition, unsigned seed) {
  // A failed ASSERT in here returns from this function alone. Callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE, or the test would go on without an exported folder.
  put_game_data(dir, edition, random_data(edition, seed));
  ASSERT_EQ(mapedit(edition, dir, "export", kFolder).exit_status, 0);
}

// An expected line with "{maps}" standing for the folder and its separator.
std::string in_maps(std::string line) {
  // Replaces until no placeholder is left, since one message can name two files of the folder, as
  // that of TilesetOfEightColumns does. The 6 is the length of the placeholder, and the inserted
  // text does not contain it, so the loop ends.
  for (std::size_t at = line.find("{maps}"); at != std::string::npos; at = line.find("{maps}"))
    line.replace(at, 6, in_folder(kFolder, ""));
  return line;
}

class RefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, SaysWhyEndsWithOneAndWritesNothing) {
  const RefusalCase& c = GetParam();
  const TempDir work;
  const fs::path& dir = work.path();
  ASSERT_NO_FATAL_FAILURE(put_exported_data(dir, c.edition, 21));
  // The damage comes before the snapshots because it may alter the game file or remove a map
  // itself; what must stay unchanged is the state that the import finds.
  c.damage(dir);
  const Bytes before = read_file(game_file(dir, c.edition));
  const std::vector<std::string> files = tree(dir);

  const ProgramResult imported = mapedit(c.edition, dir, "import", kFolder, c.extra);
  EXPECT_EQ(imported.exit_status, 1);
  const Lines lines = split_lines(imported.out);
  ASSERT_FALSE(lines.empty());
  // Only the last line is compared, as the number of titles printed before it depends on how far
  // the import got. The placeholder is filled in now because the separator depends on the platform
  // the tool was built for.
  EXPECT_EQ(lines.back(), in_maps(c.last_line));
  EXPECT_TRUE(read_file(game_file(dir, c.edition)) == before);
  EXPECT_EQ(tree(dir), files);
}

const RefusalCase kRefusals[] = {
    {"MissingMap", Edition::kDisk,
     [](const fs::path& dir) { fs::remove(dir / kFolder / kTiledMaps[2]); },
     "error: open '{maps}ov.3.Lands_of_the_Umbervale.tmj'"},
    {"MissingTileset", Edition::kDirectory,
     [](const fs::path& dir) { fs::remove(dir / kFolder / "tiles.tsj"); },
     "error: open '{maps}tiles.tsj'"},
    {"BrokenJson", Edition::kDisk,
     [](const fs::path& dir) {
       // The second line is a space, a quoted a, a space and a 1. The 1 stands at column 6, where
       // JSON requires a colon, so that is the place reported; the brace that is never closed
       // comes later and is not reached.
       write_file(dir / kFolder / kTiledMaps[1], Bytes{'{', '\n', ' ', '"', 'a', '"', ' ', '1'});
     },
     "error: '{maps}ov.2.Lands_of_the_Thornreach.tmj' is not JSON: line 2, column 6"},
    {"NarrowMap", Edition::kDisk,
     [](const fs::path& dir) { edit_map(dir, 0, [](json& m) { m["width"] = 83; }); },
     "error: '{maps}ov.1.Lands_of_Maelis.tmj' is not a map of 84 x 78 cells"},
    {"Isometric", Edition::kDirectory,
     [](const fs::path& dir) { edit_map(dir, 3, [](json& m) { m["orientation"] = "isometric"; }); },
     "error: '{maps}ov.4.Lands_of_Skarrowmere.tmj' is isometric, not orthogonal"},
    {"OtherEditionsTileSize", Edition::kDisk,
     [](const fs::path& dir) {
       // These are the directory edition's tile sizes in a disk edition map, as if a folder
       // exported from one edition were imported into the other.
       edit_map(dir, 0, [](json& m) { m["tilewidth"] = 16, m["tileheight"] = 16; });
     },
     "error: '{maps}ov.1.Lands_of_Maelis.tmj' has tiles of 16 x 16 pixels, not 32 x 32"},
    {"TwoTileLayers", Edition::kDisk,
     [](const fs::path& dir) {
       edit_map(dir, 0, [](json& m) { m["layers"].push_back(m["layers"][0]); });
     },
     "error: '{maps}ov.1.Lands_of_Maelis.tmj' has 2 tile layers, not one"},
    {"NoTileLayer", Edition::kDirectory,
     [](const fs::path& dir) {
       // The layer stays in the list with its cells but is no longer a tile layer, so the count
       // must go by type and not by the length of the list.
       edit_map(dir, 0, [](json& m) { m["layers"][0]["type"] = "imagelayer"; });
     },
     "error: '{maps}ov.1.Lands_of_Maelis.tmj' has no tile layer"},
    {"Compressed", Edition::kDisk,
     [](const fs::path& dir) {
       // Encoding, compression and data change together, as they would in a compressed save, where
       // the cells are a string instead of a list. The message has to name the compression and the
       // setting to change, not a wrong type of data.
       edit_map(dir, 1, [](json& m) {
         m["layers"][0]["encoding"] = "base64";
         m["layers"][0]["compression"] = "gzip";
         m["layers"][0]["data"] = "H4sIAAAAAAAA";
       });
     },
     "error: '{maps}ov.2.Lands_of_the_Thornreach.tmj' layer 'cells' is compressed (gzip): set "
     "Tile Layer Format to CSV in Tiled's Map Properties and save again"},
    {"EmptyCell", Edition::kDisk, [](const fs::path& dir) { set_cell(dir, 2, 12, 34, 0); },
     "error: '{maps}ov.3.Lands_of_the_Umbervale.tmj' [Lands of the Umbervale] cell (12, 34) is "
     "empty"},
    {"FlippedCell", Edition::kDirectory,
     [](const fs::path& dir) { set_cell(dir, 3, 83, 0, 0x40000000u | 3u); },
     "error: '{maps}ov.4.Lands_of_Skarrowmere.tmj' [Lands of Skarrowmere] cell (83, 0) is "
     "flipped or rotated"},
    {"TileNoCodeDraws", Edition::kDisk, [](const fs::path& dir) { set_cell(dir, 0, 1, 2, 9); },
     "error: '{maps}ov.1.Lands_of_Maelis.tmj' [Lands of Maelis] cell (1, 2) has tile 8, which "
     "no cell code draws"},
    {"TilesetOfEightColumns", Edition::kDirectory,
     [](const fs::path& dir) {
       json t = read_json_file(dir / kFolder / "tiles.tsj");
       // All four maps share this tileset, yet the message names the first one, where the import
       // meets it.
       t["columns"] = 8;
       write_json_file(dir / kFolder / "tiles.tsj", t);
     },
     "error: tileset '{maps}tiles.tsj' of '{maps}ov.1.Lands_of_Maelis.tmj' is not 16 columns of "
     "16 x 16 tiles"},
    {"ImageWithShortMapBin", Edition::kDisk,
     [](const fs::path& dir) {
       // Builds a whole new image whose MAP.BIN is 104 bytes short. The full size is 4 maps of 84
       // * 78 cells at two cells to a byte, 4 * 6552 / 2 = 13104.
       FdiBuilder builder(FdiGeometry::k1232Sectors);
       builder.add_file("MAP.BIN", random_bytes(13000, 1));
       builder.write(dir / "OV_Orvane.fdi");
     },
     "error: 'OV_Orvane.fdi/MAP.BIN' is 13000 bytes, not 13104"},
    // Every entry of the sheet's palette outside the 16 colours: every pixel of the game's
    // tiles refused, and the maps with them.
    {"TilesBmpOffThePalette", Edition::kDisk,
     [](const fs::path& dir) {
       Bytes sheet = read_file(dir / kFolder / "tiles.bmp");
       // The colour table of the bitmap starts at byte 54, after headers of 14 and 40 bytes, with
       // four bytes per entry in the order blue, green, red, unused. Writing 0x56, 0x34, 0x12
       // therefore gives the colour #123456. The pixels keep their indexes, so each of them now
       // points to a refused colour: 61440 is 60 tiles of 32 * 32.
       for (std::size_t entry = 0; entry < 16; ++entry) {
         sheet[54 + entry * 4] = 0x56;
         sheet[54 + entry * 4 + 1] = 0x34;
         sheet[54 + entry * 4 + 2] = 0x12;
       }
       write_file(dir / kFolder / "tiles.bmp", sheet);
     },
     "error: '{maps}tiles.bmp' tile 0 pixel (0, 0) is #123456, not one of the game's 16 colours "
     "(61440 pixels in all)"},
    {"NoAnswerToTheQuestion",
     Edition::kDisk,
     [](const fs::path&) {},
     "error: write disk image 'OV_Orvane.fdi'",
     {}},
    {"NoAnswerInADataDirectory",
     Edition::kDirectory,
     [](const fs::path&) {},
     "error: write '" + in_folder("data", "MAP.BIN") + "'",
     {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefusalTest, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// --- export and the overwrite question -----------------------------------------------------

TEST(MapeditExport, AsksBeforeReplacingAndStopsAtANo) {
  const TempDir work;
  const fs::path& dir = work.path();
  put_game_data(dir, Edition::kDirectory, random_data(Edition::kDirectory, 31));
  ASSERT_EQ(mapedit(Edition::kDirectory, dir, "export", kFolder).exit_status, 0);
  // Stands for a file the user may want to keep. Its three bytes cannot be mistaken for an
  // exported map, so the checks below can tell whether it was replaced.
  write_file(dir / kFolder / kTiledMaps[0], Bytes{'o', 'l', 'd'});

  // Yes to the sheet and the tileset, no to the first map.
  const ProgramResult again = mapedit(Edition::kDirectory, dir, "export", kFolder, {}, "yyn");
  EXPECT_EQ(again.exit_status, 1);
  const std::string sheet = in_folder(kFolder, "tiles.bmp");
  const std::string tileset = in_folder(kFolder, "tiles.tsj");
  const std::string first = in_folder(kFolder, kTiledMaps[0]);
  // Each question ends without a line break, so the next message follows on its line. The order
  // shows that export writes the sheet, then the tileset, then the maps, with a map's title
  // printed before its question. The no ends the run with an error, and the second map's title
  // does not appear.
  const Lines expected = {
      "'" + sheet + "' already exists", "overwrite ? (Y or N): '" + tileset + "' already exists",
      "overwrite ? (Y or N): [Lands of Maelis]", "'" + first + "' already exists",
      "overwrite ? (Y or N): error: write '" + first + "'"};
  EXPECT_EQ(split_lines(again.out), expected);
  EXPECT_EQ(read_file(dir / kFolder / kTiledMaps[0]), (Bytes{'o', 'l', 'd'}));

  const ProgramResult forced =
      mapedit(Edition::kDirectory, dir, "export", kFolder, {"--overwrite"});
  EXPECT_EQ(forced.exit_status, 0);
  EXPECT_EQ(split_lines(forced.out), kMapTitleLines);
  EXPECT_NE(read_file(dir / kFolder / kTiledMaps[0]), (Bytes{'o', 'l', 'd'}));
}

// --- read-only files ------------------------------------------------------------------------

struct ReadOnlyCase {
  const char* name;
  Edition edition;
  const char* action;
  Lines extra;          // the options besides the edition's
  std::string answers;  // standard input
  fs::path file;        // made read-only, relative to the work folder
  Lines expected;       // the whole output, "{maps}" standing for the folder and its separator
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadOnlyTest : public testing::TestWithParam<ReadOnlyCase> {};

// A read-only file (chmod 444, the read-only attribute under Wine) is refused whoever runs the
// program, root too, with a line that says so; it keeps its bytes and the status is 1.
TEST_P(ReadOnlyTest, IsRefusedAndKeptAsItWas) {
  const ReadOnlyCase& c = GetParam();
  const TempDir work;
  const fs::path& dir = work.path();
  ASSERT_NO_FATAL_FAILURE(put_exported_data(dir, c.edition, 41));
  // The bytes and the listing are taken after the export, which had to write the file, and before
  // the mark is set.
  const Bytes before = read_file(dir / c.file);
  const std::vector<std::string> files = tree(dir);
  // It has to be a named variable, as an unnamed one would end with this statement, before the
  // program runs. Declared after work, it is destroyed first, while the folder still exists.
  const ReadOnlyMark read_only(dir / c.file);

  const ProgramResult result = mapedit(c.edition, dir, c.action, kFolder, c.extra, c.answers);
  EXPECT_EQ(result.exit_status, 1);
  Lines expected;
  for (const std::string& line : c.expected)
    expected.push_back(in_maps(line));
  EXPECT_EQ(split_lines(result.out), expected);
  EXPECT_TRUE(read_file(dir / c.file) == before);
  EXPECT_EQ(tree(dir), files);
}

// An import prints the title of each map while reading the folder, before it reports changes, so
// its expected output starts with the titles. An export that stops at the sheet or the tileset
// prints none.
Lines titles_then(const Lines& last) {
  Lines lines = kMapTitleLines;
  lines.insert(lines.end(), last.begin(), last.end());
  return lines;
}

// The two cases with --overwrite show that the option answers the question but does not lift the
// read-only mark. Both import cases change no cell and are still refused, because an import writes
// its target in any case.
const ReadOnlyCase kReadOnlyCases[] = {
    // The sheet is replaced after a yes; the tileset is refused before its question.
    {"ExportOverTheTileset",
     Edition::kDirectory,
     "export",
     {},
     "yyy",
     fs::path(kFolder) / "tiles.tsj",
     {"'{maps}tiles.bmp' already exists",
      "overwrite ? (Y or N): error: '{maps}tiles.tsj' is read-only"}},
    {"ExportOverTheSheet",
     Edition::kDisk,
     "export",
     {"--overwrite"},
     "",
     fs::path(kFolder) / "tiles.bmp",
     {"error: '{maps}tiles.bmp' is read-only", "error: write bitmap file '{maps}tiles.bmp'"}},
    {"ImportIntoMapBin",
     Edition::kDirectory,
     "import",
     {},
     "y",
     fs::path("data") / "MAP.BIN",
     titles_then(
         {"[0 cells changed]", "error: '" + in_folder("data", "MAP.BIN") + "' is read-only"})},
    {"ImportIntoTheImage",
     Edition::kDisk,
     "import",
     {"--overwrite"},
     "",
     "OV_Orvane.fdi",
     titles_then({"[0 cells changed]", "error: 'OV_Orvane.fdi' is read-only",
                  "error: write disk image 'OV_Orvane.fdi'"})},
};

INSTANTIATE_TEST_SUITE_P(Files, ReadOnlyTest, testing::ValuesIn(kReadOnlyCases),
                         [](const testing::TestParamInfo<ReadOnlyCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// --- the tiles too: a repainted tiles.bmp -------------------------------------------------------

// Repaints a patch of tile 6 (cell code 5 draws it) in a 4-bit sheet: each pixel another
// colour, keeping the plane that marks pixels on the PC-98 tiles.
void repaint_sheet(Edition edition, const fs::path& sheet) {
  Bytes file = read_file(sheet);
  const int size = facts(edition).tile_size;
  // Bytes 10 and 11 of a bitmap hold the low half of the offset to its pixels, low byte first.
  // With headers of 54 bytes and 16 colours of four bytes each, that is 118.
  const auto data = static_cast<std::size_t>(file.at(10) | file.at(11) << 8);
  // Three rows of seven pixels inside tile 6, in the first row of tiles: for 32-pixel tiles x runs
  // from 194 to 200. The patch must stay within one tile, since the tests expect exactly one
  // changed tile.
  for (int y = 1; y < 4; ++y) {
    for (int x = 6 * size + 2; x < 6 * size + 9; ++x) {
      // Bitmap rows are stored from the bottom up, and a row of 16 tiles at two pixels per byte
      // takes 8 * size bytes. With size 32, pixel (194, 1) is at (127 - 1) * 256 + 97 = 32353
      // after the start of the pixels.
      std::uint8_t& byte =
          file[data + static_cast<std::size_t>((4 * size - 1 - y) * 8 * size + x / 2)];
      const int old = x % 2 == 0 ? byte >> 4 : byte & 15;
      // On the disk edition bit 3 stays as it was and only the lower three bits move, so 14
      // becomes 8 | (17 & 7) = 9; on the directory edition 14 becomes 17 & 15 = 1. Adding 3 within
      // either range never gives the old colour back.
      const int now = edition == Edition::kDisk ? (old & 8) | ((old + 3) & 7) : (old + 3) & 15;
      // The left pixel of a pair, at an even x, is the high half of the byte; the mask keeps its
      // neighbour.
      byte = static_cast<std::uint8_t>(x % 2 == 0 ? (byte & 0x0F) | now << 4 : (byte & 0xF0) | now);
    }
  }
  write_file(sheet, file);
}

class TilesTooTest : public testing::TestWithParam<Edition> {};

// A folder with a cell edited and tiles.bmp repainted: both go back after one question, each
// with its line, to the very bytes that importing the maps and then the sheet with shapesheet
// gives. In a disk image one save writes both; in a data directory each file its own.
TEST_P(TilesTooTest, MapsAndTilesLandTogether) {
  const Edition edition = GetParam();
  const TempDir work;
  const fs::path& dir = work.path();
  const GameData data = demo_data(edition);
  put_game_data(dir, edition, data);
  ASSERT_EQ(mapedit(edition, dir, "export", kFolder).exit_status, 0);
  json map = read_json_file(dir / kFolder / kTiledMaps[2]);
  // Cell (7, 5) of the third map, element 84 * 5 + 7 = 427, the same cell that the next line looks
  // up in MAP.BIN.
  json& cell = map["layers"][0]["data"][84 * 5 + 7];
  const int code = code_in_file(data.map_file, {2, 7, 5});
  cell = facts(edition).cell_to_tile[static_cast<std::size_t>((code + 1) % 16)] + 1;
  write_json_file(dir / kFolder / kTiledMaps[2], map);
  repaint_sheet(edition, dir / kFolder / "tiles.bmp");

  // The same edits one after the other: the maps alone, then the sheet with shapesheet.
  const TempDir apart;
  // Both folders start from the same demo data, so any difference at the end comes from the way of
  // importing and not from the input.
  put_game_data(apart.path(), edition, data);
  fs::create_directory(apart.path() / "maps-only");
  // The maps and their tileset, without tiles.bmp: a folder that imports the maps alone.
  for (const std::string& name : kTiledMaps)
    fs::copy(dir / kFolder / name, apart.path() / "maps-only" / name);
  fs::copy(dir / kFolder / "tiles.tsj", apart.path() / "maps-only" / "tiles.tsj");
  ASSERT_EQ(mapedit(edition, apart.path(), "import", "maps-only", {"--overwrite"}).exit_status, 0);
  Lines sheet_args = {"import", "--overwrite"};
  const Lines e = edition_args(edition);
  sheet_args.insert(sheet_args.end(), e.begin(), e.end());
  // The sheet lies in the other work folder, while shapesheet runs in this one, hence the full
  // path.
  sheet_args.push_back((dir / kFolder / "tiles.bmp").string());
  ASSERT_EQ(run(Program::kShapesheet, apart.path(), sheet_args).exit_status, 0);

  const ProgramResult imported = mapedit(edition, dir, "import", kFolder, {}, "y");
  ASSERT_EQ(imported.exit_status, 0) << imported.out;
  Lines expected = titles_then({"[1 cells changed]", "[1 tiles changed]"});
  if (edition == Edition::kDisk) {
    expected.insert(
        expected.end(),
        {"MAP.BIN and EGCTILES.BIN in 'OV_Orvane.fdi' will be replaced",
         "overwrite ? (Y or N): [MAP.BIN and EGCTILES.BIN in 'OV_Orvane.fdi' replaced]"});
  } else {
    const std::string map_bin = "'" + in_folder("data", "MAP.BIN") + "'";
    const std::string tiles = "'" + in_folder("data", "EGATILES.BIN") + "'";
    // One question covers both files, but each is written on its own and gets its own line; the
    // disk edition names both in a single line, as they go out in one save.
    expected.insert(expected.end(), {map_bin + " and " + tiles + " will be replaced",
                                     "overwrite ? (Y or N): [" + map_bin + " replaced]",
                                     "[" + tiles + " replaced]"});
  }
  EXPECT_EQ(split_lines(imported.out), expected);
  if (edition == Edition::kDisk) {
    // The whole image is compared, not just the two files in it: one save of both must leave
    // directory entries, allocation table and free space exactly as two separate saves do.
    EXPECT_TRUE(read_file(dir / "OV_Orvane.fdi") == read_file(apart.path() / "OV_Orvane.fdi"));
  } else {
    for (const char* name : {"MAP.BIN", "EGATILES.BIN"})
      EXPECT_TRUE(read_file(dir / "data" / name) == read_file(apart.path() / "data" / name))
          << name;
  }

  // Imported again, the folder changes nothing more: the tiles then add no line.
  const ProgramResult again = mapedit(edition, dir, "import", kFolder, {"--overwrite"});
  EXPECT_EQ(again.exit_status, 0);
  EXPECT_EQ(split_lines(again.out), titles_then({"[0 cells changed]", replaced_line(edition)}));
}

INSTANTIATE_TEST_SUITE_P(Editions, TilesTooTest,
                         testing::Values(Edition::kDisk, Edition::kDirectory),
                         [](const testing::TestParamInfo<Edition>& param_info) {
                           return std::string(facts(param_info.param).name);
                         });

// A read-only EGATILES.BIN is refused before the question, and neither file is written.
TEST(TilesTooReadOnly, ARepaintedSheetIntoAReadOnlyTileFileIsRefused) {
  const TempDir work;
  const fs::path& dir = work.path();
  ASSERT_NO_FATAL_FAILURE(put_exported_data(dir, Edition::kDirectory, 51));
  // The maps stay as exported, so the tiles are the only change. MAP.BIN could be written here,
  // and its bytes are checked below to show that the tile file is examined before either one is
  // touched.
  repaint_sheet(Edition::kDirectory, dir / kFolder / "tiles.bmp");
  const Bytes map_before = read_file(dir / "data" / "MAP.BIN");
  const Bytes tiles_before = read_file(dir / "data" / "EGATILES.BIN");
  const ReadOnlyMark read_only(dir / "data" / "EGATILES.BIN");
  const ProgramResult result = mapedit(Edition::kDirectory, dir, "import", kFolder, {}, "y");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(split_lines(result.out),
            titles_then({"[0 cells changed]", "[1 tiles changed]",
                         "error: '" + in_folder("data", "EGATILES.BIN") + "' is read-only"}));
  EXPECT_TRUE(read_file(dir / "data" / "MAP.BIN") == map_before);
  EXPECT_TRUE(read_file(dir / "data" / "EGATILES.BIN") == tiles_before);
}

// --- other floppy containers -----------------------------------------------------------------

// The demo game's volume as a raw dump and as a D88 file beside its FDI image: every container
// exports the same folder, and import writes each back in place, in its own container (see
// mapedit_containers_e2e_test for every container and the peers' view of them).
TEST(MapeditContainers, RawDumpsAndD88FilesTakeImports) {
  const TempDir work;
  const fs::path& dir = work.path();
  const GameData data = demo_data(Edition::kDisk);
  FdiBuilder builder(FdiGeometry::k1232Sectors);
  builder.add_file("EGCTILES.BIN", data.tile_file);
  builder.add_file("MAP.BIN", data.map_file, FdiEntryOptions().with_fragments());
  builder.write(dir / "OV_Orvane.fdi");
  // The volume is the FDI file's content without its header, built by the same builder. The three
  // containers thus start with the same sectors, and later differences come from the imports.
  const Bytes volume = builder.build_volume();
  write_file(dir / "game.hdm", volume);
  const Bytes d88 = build_d88(disk_from_volume(volume, builder.layout()));
  write_file(dir / "game.d88", d88);

  // Without -d the tool takes OV_Orvane.fdi, so this folder is the reference for the other two
  // containers, although all three images lie side by side.
  ASSERT_EQ(mapedit(Edition::kDisk, dir, "export", "from-fdi").exit_status, 0);
  for (const char* image : {"game.hdm", "game.d88"}) {
    SCOPED_TRACE(image);
    const std::string folder = std::string("from-") + image;
    const ProgramResult exported = mapedit(Edition::kDisk, dir, "export", folder, {"-d", image});
    ASSERT_EQ(exported.exit_status, 0) << exported.out;
    // The sheet, the tileset and the first and last map stand for the folder; together they draw
    // on both files of the volume.
    for (const std::string& name :
         {std::string("tiles.bmp"), std::string("tiles.tsj"), kTiledMaps[0], kTiledMaps[3]}) {
      EXPECT_TRUE(read_file(dir / folder / name) == read_file(dir / "from-fdi" / name)) << name;
    }
  }

  // One cell of the first continent given the tile of another code, in the FDI's folder.
  json map = read_json_file(dir / "from-fdi" / kTiledMaps[0]);
  json& cell = map["layers"][0]["data"][0];
  const int code = code_in_file(data.map_file, {0, 0, 0});
  cell = kDiskFacts.cell_to_tile[static_cast<std::size_t>((code + 1) % 16)] + 1;
  write_json_file(dir / "from-fdi" / kTiledMaps[0], map);

  // The one edited folder goes into each container in turn. Nothing has to be exported again,
  // because the folder holds only maps, tileset and sheet and is not tied to the image it came
  // from.
  ASSERT_EQ(mapedit(Edition::kDisk, dir, "import", "from-fdi", {"--overwrite"}).exit_status, 0);
  const ProgramResult raw =
      mapedit(Edition::kDisk, dir, "import", "from-fdi", {"--overwrite", "-d", "game.hdm"});
  ASSERT_EQ(raw.exit_status, 0) << raw.out;
  const Bytes fdi = read_file(dir / "OV_Orvane.fdi");
  // Past the FDI header both files must be equal, so the import changed the same sectors in the
  // same way in both. The next check rules out that they agree merely because neither was changed.
  EXPECT_TRUE(read_file(dir / "game.hdm") == Bytes(fdi.begin() + kFdiHeaderBytes, fdi.end()));
  EXPECT_FALSE(read_file(dir / "game.hdm") == volume);

  const ProgramResult d88_import =
      mapedit(Edition::kDisk, dir, "import", "from-fdi", {"--overwrite", "-d", "game.d88"});
  ASSERT_EQ(d88_import.exit_status, 0) << d88_import.out;
  EXPECT_EQ(split_lines(d88_import.out).back(), "[MAP.BIN in 'game.d88' replaced]");
  const Bytes written = read_file(dir / "game.d88");
  // The image is rewritten in place: its size stays, while its content must differ because a cell
  // was changed.
  EXPECT_EQ(written.size(), d88.size());
  EXPECT_FALSE(written == d88);
  // Exported again, the D88 file gives the maps that the FDI image now gives.
  ASSERT_EQ(mapedit(Edition::kDisk, dir, "export", "fdi-again").exit_status, 0);
  ASSERT_EQ(mapedit(Edition::kDisk, dir, "export", "d88-again", {"-d", "game.d88"}).exit_status, 0);
  // A D88 file stores a header with each sector, so its bytes cannot be laid against the FDI
  // volume as the raw dump's were. Exporting both and comparing the maps checks the same thing at
  // the level of cells.
  for (const std::string& name : kTiledMaps) {
    EXPECT_TRUE(read_file(dir / "d88-again" / name) == read_file(dir / "fdi-again" / name)) << name;
  }
}

}  // namespace
