// shapesheet from end to end: the sheets of both editions checked byte for byte, drawn with
// by the map tools (the round trip), edited by ImageMagick, and the failures it shares with
// the map tools, whose message chains it must repeat.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "bitmap/palette_entry.h"
#include "demo/demo_files.h"
#include "testsupport/bmp_fixture.h"
#include "testsupport/ega_fixture.h"
#include "testsupport/egc_fixture.h"
#include "testsupport/fdi_builder.h"
#include "testsupport/file_bytes.h"
#include "testsupport/map_outputs.h"
#include "testsupport/random_bytes.h"
#include "testsupport/read_only_mark.h"
#include "testsupport/reference_render.h"
#include "testsupport/run_program.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

constexpr const char* kSheet = "sheet.bmp";
constexpr const char* kImageMagick = "/usr/bin/convert";

// The PC-98 colours as a BMP file stores them (blue, green, red, reserved): the eight digital
// colours, then the same eight again with reserved 0xFF.
const std::array<PaletteEntry, 16> kEgcPalette = {{
    {0x00, 0x00, 0x00, 0x00},
    {0xFF, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0xFF, 0x00},
    {0xFF, 0x00, 0xFF, 0x00},
    {0x00, 0xFF, 0x00, 0x00},
    {0xFF, 0xFF, 0x00, 0x00},
    {0x00, 0xFF, 0xFF, 0x00},
    {0xFF, 0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0x00, 0xFF},
    {0xFF, 0x00, 0x00, 0xFF},
    {0x00, 0x00, 0xFF, 0xFF},
    {0xFF, 0x00, 0xFF, 0xFF},
    {0x00, 0xFF, 0x00, 0xFF},
    {0xFF, 0xFF, 0x00, 0xFF},
    {0x00, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF},
}};

// --- the two editions ----------------------------------------------------------------------

enum class Edition { kDisk, kDirectory };

struct EditionFacts {
  const char* name;
  int tile_size;
  int tile_count;
  const char* title;  // shapesheet's line before it writes
  std::span<const PaletteEntry, 16> palette;
  std::array<std::uint8_t, 16> cell_to_tile;
};

const EditionFacts kDiskFacts = {
    "disk",      32,
    60,          "[60 tiles of 32 x 32]",
    kEgcPalette, {0, 1, 2, 3, 4, 6, 7, 9, 52, 11, 12, 13, 14, 16, 17, 18}};
const EditionFacts kDirectoryFacts = {"directory",
                                      16,
                                      52,
                                      "[52 tiles of 16 x 16]",
                                      kEgaReferencePalette,
                                      {0, 1, 2, 3, 4, 6, 7, 9, 10, 11, 12, 13, 14, 16, 17, 18}};

const EditionFacts& facts(Edition edition) {
  return edition == Edition::kDisk ? kDiskFacts : kDirectoryFacts;
}

// One edition's game data: MAP.BIN and the tile file (EGCTILES.BIN or EGATILES.BIN).
struct GameData {
  Bytes map_file;
  Bytes tile_file;
};

const DemoFiles& demo_files() {
  static const DemoFiles files = make_demo_files();
  return files;
}

GameData demo_data(Edition edition) {
  const DemoFiles& files = demo_files();
  return {files.map_file, edition == Edition::kDisk ? files.egc_tile_file : files.ega_tile_file};
}

// The edition's decoded sheet in its loader's layout (16 tiles across; 10 slot rows for the
// EGC tiles, 4 for the EGA tiles), every tile pixel a random index, the empty slots 0.
Bytes random_tile_sheet(Edition edition, unsigned seed) {
  const EditionFacts& f = facts(edition);
  const int slot_rows = edition == Edition::kDisk ? 10 : 4;
  const auto width = static_cast<std::size_t>(16 * f.tile_size);
  Bytes sheet(width * static_cast<std::size_t>(slot_rows * f.tile_size));
  std::mt19937 random(seed);
  for (std::size_t i = 0; i < sheet.size(); ++i) {
    const std::size_t tile = i / width / static_cast<std::size_t>(f.tile_size) * 16 +
                             i % width / static_cast<std::size_t>(f.tile_size);
    if (tile < static_cast<std::size_t>(f.tile_count)) sheet[i] = random() % 16;
  }
  return sheet;
}

GameData random_data(Edition edition, const Bytes& tile_sheet) {
  return {random_bytes(kMapBinBytes, 17),
          edition == Edition::kDisk ? encode_egc_tiles(tile_sheet) : encode_ega_tiles(tile_sheet)};
}

// Puts the data where the tools read it: OV_Orvane.fdi in dir, or the folder dir/data.
void put_game_data(const fs::path& dir, Edition edition, const GameData& data) {
  if (edition == Edition::kDisk) {
    FdiBuilder builder(FdiGeometry::k1232Sectors);
    builder.add_file("MAP.BIN", data.map_file);
    builder.add_file("EGCTILES.BIN", data.tile_file);
    builder.write(dir / "OV_Orvane.fdi");
  } else {
    fs::create_directory(dir / "data");
    write_file(dir / "data" / "MAP.BIN", data.map_file);
    write_file(dir / "data" / "EGATILES.BIN", data.tile_file);
  }
}

// --- running the programs ------------------------------------------------------------------

enum class Program { kShapesheet, kFdmosaic, kDirmosaic };

ProgramResult run(Program program, const fs::path& dir, const Lines& args,
                  const std::string& stdin_text = "") {
  Lines command =
      program == Program::kShapesheet ? tool_command("SHAPESHEET_PROGRAM", SHAPESHEET_BUILT_PATH)
      : program == Program::kFdmosaic ? tool_command("FDMOSAIC_PROGRAM", FDMOSAIC_BUILT_PATH)
                                      : tool_command("DIRMOSAIC_PROGRAM", DIRMOSAIC_BUILT_PATH);
  command.insert(command.end(), args.begin(), args.end());
  return run_program(command, dir, stdin_text);
}

Program map_tool(Edition edition) {
  return edition == Edition::kDisk ? Program::kFdmosaic : Program::kDirmosaic;
}

// The arguments that point shapesheet and the map tool at put_game_data's files: the default
// image in the current directory, or the folder data.
Lines export_args(Edition edition) {
  return edition == Edition::kDisk ? Lines{} : Lines{"--data", "data"};
}
Lines map_args(Edition edition) {
  return edition == Edition::kDisk ? Lines{} : Lines{"data"};
}

ProgramResult export_sheet(Edition edition, const fs::path& dir, const std::string& output) {
  Lines args = export_args(edition);
  args.push_back(output);
  return run(Program::kShapesheet, dir, args);
}

// Runs the edition's map tool in dir with extra arguments, then moves its four maps into the
// folder `into` below dir and returns their contents.
std::array<Bytes, 4> draw_maps(Edition edition, const fs::path& dir, const Lines& extra,
                               const std::string& into) {
  Lines args = map_args(edition);
  args.insert(args.end(), extra.begin(), extra.end());
  const ProgramResult result = run(map_tool(edition), dir, args);
  EXPECT_EQ(result.exit_status, 0) << result.out;
  fs::create_directory(dir / into);
  std::array<Bytes, 4> maps;
  for (std::size_t i = 0; i < kMapOutputFiles.size(); ++i) {
    if (!fs::exists(dir / kMapOutputFiles[i])) continue;
    fs::rename(dir / kMapOutputFiles[i], dir / into / kMapOutputFiles[i]);
    maps[i] = read_file(dir / into / kMapOutputFiles[i]);
  }
  return maps;
}

void expect_quiet_stderr(const ProgramResult& result) {
  if (!running_under_emulator()) {
    EXPECT_EQ(result.err, "");
  }
}

std::uint32_t le32(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes.at(at) | bytes.at(at + 1) << 8 | bytes.at(at + 2) << 16 |
                                    bytes.at(at + 3) << 24);
}
unsigned le16(const Bytes& bytes, std::size_t at) {
  return static_cast<unsigned>(bytes.at(at) | bytes.at(at + 1) << 8);
}

// --- the sheet and the round trip ----------------------------------------------------------

enum class Source { kDemo, kRandom };

struct RoundTripCase {
  const char* name;
  Edition edition;
  Source source;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << c.name;
}

class RoundTripTest : public testing::TestWithParam<RoundTripCase> {};

// The exported sheet is the edition's tiles in shape bitmap form: drawn with -s, it gives the
// very files that the map tool draws from the game's tiles.
TEST_P(RoundTripTest, SheetDrawsTheMapsByteForByte) {
  const RoundTripCase& c = GetParam();
  const EditionFacts& f = facts(c.edition);
  const Bytes tile_sheet = random_tile_sheet(c.edition, 29);
  const GameData data =
      c.source == Source::kDemo ? demo_data(c.edition) : random_data(c.edition, tile_sheet);
  const TempDir work;
  put_game_data(work.path(), c.edition, data);

  const ProgramResult exported = export_sheet(c.edition, work.path(), kSheet);
  EXPECT_EQ(exported.exit_status, 0);
  EXPECT_EQ(split_lines(exported.out), Lines{f.title});
  expect_quiet_stderr(exported);

  const Bytes sheet = read_file(work.path() / kSheet);
  const auto side = static_cast<unsigned>(f.tile_size);
  ASSERT_EQ(sheet.size(), 118 + 16 * side * 4 * side / 2);
  EXPECT_EQ(le32(sheet, 14), 40u);        // Windows V3 info header
  EXPECT_EQ(le32(sheet, 18), 16 * side);  // 16 tiles across
  EXPECT_EQ(le32(sheet, 22), 4 * side);   // 4 tiles down
  EXPECT_EQ(le16(sheet, 28), 4u);
  EXPECT_EQ(le32(sheet, 30), 0u);  // uncompressed
  if (c.source == Source::kRandom) {
    // The first 4 slot rows of the decoded tiles, with the slots past the edition's tiles 0.
    const std::span<const std::uint8_t> first_rows(tile_sheet.data(), 16 * side * 4 * side);
    EXPECT_EQ(sheet, encode_bmp_fixture(static_cast<int>(16 * side), static_cast<int>(4 * side), 4,
                                        f.palette, first_rows));
  }

  const std::array<Bytes, 4> plain = draw_maps(c.edition, work.path(), {}, "plain");
  const std::array<Bytes, 4> shaped = draw_maps(c.edition, work.path(), {"-s", kSheet}, "shaped");
  for (std::size_t i = 0; i < kMapOutputFiles.size(); ++i) {
    SCOPED_TRACE(kMapOutputFiles[i]);
    EXPECT_FALSE(plain[i].empty());
    EXPECT_TRUE(plain[i] == shaped[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Editions, RoundTripTest,
    testing::Values(RoundTripCase{"DiskDemo", Edition::kDisk, Source::kDemo},
                    RoundTripCase{"DiskRandom", Edition::kDisk, Source::kRandom},
                    RoundTripCase{"DirectoryDemo", Edition::kDirectory, Source::kDemo},
                    RoundTripCase{"DirectoryRandom", Edition::kDirectory, Source::kRandom}),
    [](const testing::TestParamInfo<RoundTripCase>& param_info) {
      return std::string(param_info.param.name);
    });

// --- ImageMagick ---------------------------------------------------------------------------

bool have_imagemagick() {
  if (!fs::exists(kImageMagick)) return false;
  const ProgramResult version = run_program({kImageMagick, "-version"}, fs::current_path(), "");
  return version.exit_status == 0 && version.out.find("ImageMagick") != std::string::npos;
}

// The image's pixels as ImageMagick decodes them: red, green, blue bytes, top row first.
Bytes decode_rgb(const fs::path& dir, const std::string& file) {
  const ProgramResult result = run_program({kImageMagick, file, "-depth", "8", "rgb:-"}, dir, "");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  return {result.out.begin(), result.out.end()};
}

// The sheet as its palette shows it: red, green, blue bytes per pixel.
Bytes palette_rgb(std::span<const std::uint8_t> indices, std::span<const PaletteEntry> palette) {
  Bytes rgb;
  for (const std::uint8_t index : indices) {
    const PaletteEntry& e = palette[index];
    rgb.insert(rgb.end(), {e.red, e.green, e.blue});
  }
  return rgb;
}

TEST(ShapesheetImageMagick, ReadsBothSheetsInTheirPalettes) {
  if (!have_imagemagick()) GTEST_SKIP() << "ImageMagick is not installed at " << kImageMagick;
  for (const Edition edition : {Edition::kDisk, Edition::kDirectory}) {
    const EditionFacts& f = facts(edition);
    SCOPED_TRACE(f.name);
    const Bytes tile_sheet = random_tile_sheet(edition, 31);
    const TempDir work;
    put_game_data(work.path(), edition, random_data(edition, tile_sheet));
    ASSERT_EQ(export_sheet(edition, work.path(), kSheet).exit_status, 0);

    const auto pixels = static_cast<std::size_t>(16 * f.tile_size * 4 * f.tile_size);
    const Bytes expected = palette_rgb(std::span(tile_sheet).first(pixels), f.palette);
    const Bytes decoded = decode_rgb(work.path(), kSheet);
    EXPECT_EQ(decoded.size(), expected.size());
    EXPECT_TRUE(decoded == expected);
  }
}

// How ImageMagick stores the edited sheet, by the README's recipe.
struct EditCase {
  const char* name;
  Edition edition;
  int bit_count;  // 4: recoloured with colours of the palette; 8 and 24: with new ones
};

void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.name;
}

struct Point {
  int tile;
  int x;  // within the tile
  int y;
};

// Pixels to recolour: some in tiles that cell codes draw (0, 2, 18 and the town tile), one in a
// tile that nothing draws and one in an empty slot.
std::vector<Point> edit_points(Edition edition) {
  const int town = edition == Edition::kDisk ? 52 : 10;
  const int s = facts(edition).tile_size;
  return {{0, 0, 0},    {0, s - 1, s - 1}, {2, 3, 5},        {2, s / 2, s / 2}, {18, s - 2, 1},
          {town, 1, 1}, {town, 5, 7},      {town, s - 1, 0}, {5, 2, 2},         {63, s - 1, s - 1}};
}

std::string colour_text(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", r, g, b);
  return text;
}

// The demo maps that the edition's map tool draws from the game's tiles, as ImageMagick
// decodes them; made once per edition.
const std::array<Bytes, 4>& original_maps_rgb(Edition edition) {
  static std::array<std::array<Bytes, 4>, 2> cache;
  std::array<Bytes, 4>& maps = cache[edition == Edition::kDisk ? 0 : 1];
  if (maps[0].empty()) {
    const TempDir work;
    put_game_data(work.path(), edition, demo_data(edition));
    draw_maps(edition, work.path(), {}, "plain");
    for (std::size_t m = 0; m < kMapOutputFiles.size(); ++m)
      maps[m] = decode_rgb(work.path() / "plain", kMapOutputFiles[m]);
  }
  return maps;
}

class ImageMagickEditTest : public testing::TestWithParam<EditCase> {};

// A sheet recoloured in a few pixels and saved by ImageMagick draws maps that differ from the
// originals in the cells drawn with a changed tile, at the changed pixels, and nowhere else.
TEST_P(ImageMagickEditTest, ChangesExactlyTheCellsOfTheChangedTiles) {
  const EditCase& c = GetParam();
  if (!have_imagemagick()) GTEST_SKIP() << "ImageMagick is not installed at " << kImageMagick;
  const EditionFacts& f = facts(c.edition);
  const int s = f.tile_size;
  const TempDir work;
  const fs::path& dir = work.path();
  const GameData data = demo_data(c.edition);
  put_game_data(dir, c.edition, data);
  ASSERT_EQ(export_sheet(c.edition, dir, kSheet).exit_status, 0);
  const Bytes original_rgb = decode_rgb(dir, kSheet);

  // Recolour, save as PNG as an editor would, then store with the README's recipe.
  Lines edit = {kImageMagick, kSheet};
  int n = 0;
  for (const Point& p : edit_points(c.edition)) {
    const int x = p.tile % 16 * s + p.x;
    const int y = p.tile / 16 * s + p.y;
    const std::size_t at = static_cast<std::size_t>(y * 16 * s + x) * 3;
    std::string colour;
    if (c.bit_count == 4) {
      // The next palette colour that differs from the pixel's own.
      for (int k = 1; colour.empty() && k <= 16; ++k) {
        const PaletteEntry& e = f.palette[static_cast<std::size_t>((n + k) % 16)];
        if (e.red != original_rgb[at] || e.green != original_rgb[at + 1] ||
            e.blue != original_rgb[at + 2]) {
          colour = colour_text(e.red, e.green, e.blue);
        }
      }
    } else {
      // Ten colours that no palette here holds: with the sheet's own, more than 16.
      colour = colour_text(static_cast<std::uint8_t>(17 + n * 23),
                           static_cast<std::uint8_t>(201 - n * 9),
                           static_cast<std::uint8_t>(3 + n * 11));
    }
    ++n;
    edit.insert(edit.end(),
                {"-fill", colour, "-draw", "point " + std::to_string(x) + "," + std::to_string(y)});
  }
  edit.push_back("edited.png");
  const ProgramResult edited = run_program(edit, dir, "");
  ASSERT_EQ(edited.exit_status, 0) << edited.err;
  const ProgramResult stored =
      run_program({kImageMagick, "edited.png", "-type", c.bit_count == 24 ? "truecolor" : "palette",
                   "-compress", "none", "BMP3:mytiles.bmp"},
                  dir, "");
  ASSERT_EQ(stored.exit_status, 0) << stored.err;
  const Bytes stored_file = read_file(dir / "mytiles.bmp");
  ASSERT_GE(stored_file.size(), 54u);
  EXPECT_EQ(le16(stored_file, 28), static_cast<unsigned>(c.bit_count));
  const Bytes edited_rgb = decode_rgb(dir, "mytiles.bmp");
  ASSERT_EQ(edited_rgb.size(), original_rgb.size());

  // Which tiles changed, and the cell code of every cell (a map drawn with 1 x 1 tiles that
  // hold their own number, through no table).
  std::array<bool, 64> tile_changed{};
  int changed_pixels = 0;
  for (std::size_t i = 0; i < original_rgb.size(); i += 3) {
    if (std::equal(&original_rgb[i], &original_rgb[i] + 3, &edited_rgb[i])) continue;
    const std::size_t pixel = i / 3;
    const std::size_t tile = pixel / static_cast<std::size_t>(16 * s * s) * 16 +
                             pixel % static_cast<std::size_t>(16 * s) / static_cast<std::size_t>(s);
    tile_changed[tile] = true;
    ++changed_pixels;
  }
  EXPECT_EQ(changed_pixels, static_cast<int>(edit_points(c.edition).size()));
  Bytes numbered(64);
  for (std::size_t t = 0; t < numbered.size(); ++t)
    numbered[t] = static_cast<std::uint8_t>(t);
  constexpr std::array<std::uint8_t, 16> kIdentity = {0, 1, 2,  3,  4,  5,  6,  7,
                                                      8, 9, 10, 11, 12, 13, 14, 15};

  const ProgramResult drawn = run(map_tool(c.edition), dir, [&] {
    Lines args = map_args(c.edition);
    args.insert(args.end(), {"-s", "mytiles.bmp"});
    return args;
  }());
  ASSERT_EQ(drawn.exit_status, 0) << drawn.out;
  fs::create_directory(dir / "edited");
  for (const std::string& map : kMapOutputFiles)
    fs::rename(dir / map, dir / "edited" / map);
  const std::array<Bytes, 4>& originals = original_maps_rgb(c.edition);

  int cells_changed_in_all = 0;
  for (std::size_t m = 0; m < kMapOutputFiles.size(); ++m) {
    SCOPED_TRACE(kMapOutputFiles[m]);
    const Bytes codes = reference_canvas(data.map_file, static_cast<int>(m), kIdentity,
                                         ReferenceSheet{1, 1, 1, numbered});
    const Bytes& plain = originals[m];
    const Bytes changed = decode_rgb(dir / "edited", kMapOutputFiles[m]);
    const std::size_t width = static_cast<std::size_t>(84 * s);
    ASSERT_EQ(plain.size(), width * static_cast<std::size_t>(78 * s) * 3);
    ASSERT_EQ(changed.size(), plain.size());
    int wrong_cells = 0;
    for (std::size_t cell = 0; cell < codes.size(); ++cell) {
      const int tile = f.cell_to_tile[codes[cell]];
      bool differs = false;
      for (int y = 0; y < s && !differs; ++y) {
        const std::size_t row =
            (cell / 84 * static_cast<std::size_t>(s) + static_cast<std::size_t>(y)) * width +
            cell % 84 * static_cast<std::size_t>(s);
        differs = !std::equal(&plain[row * 3], &plain[(row + static_cast<std::size_t>(s)) * 3],
                              &changed[row * 3]);
      }
      wrong_cells += differs != tile_changed[static_cast<std::size_t>(tile)];
      cells_changed_in_all += differs;
    }
    EXPECT_EQ(wrong_cells, 0);
    // And within the changed cells, exactly the recoloured pixels: the edited sheet drawn by
    // the reference model.
    const Bytes expected = reference_canvas(data.map_file, static_cast<int>(m), f.cell_to_tile,
                                            ReferenceSheet{s, s, 3, edited_rgb});
    EXPECT_TRUE(changed == expected);
  }
  EXPECT_GT(cells_changed_in_all, 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, ImageMagickEditTest,
                         testing::Values(EditCase{"DiskFourBits", Edition::kDisk, 4},
                                         EditCase{"DiskEightBits", Edition::kDisk, 8},
                                         EditCase{"DiskTwentyFourBits", Edition::kDisk, 24},
                                         EditCase{"DirectoryFourBits", Edition::kDirectory, 4},
                                         EditCase{"DirectoryEightBits", Edition::kDirectory, 8},
                                         EditCase{"DirectoryTwentyFourBits", Edition::kDirectory,
                                                  24}),
                         [](const testing::TestParamInfo<EditCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// --- failures shared with the map tools ----------------------------------------------------

// What is wrong with the game data.
enum class Damage {
  kNoImage,          // no OV_Orvane.fdi
  kImageCut,         // the image one byte short of its geometry's length
  kNoTileFile,       // EGCTILES.BIN or EGATILES.BIN missing
  kTileFileShort,    // one byte short: a warning from the disk, an error from the directory
  kTileFileLong,     // one byte long: an error from the disk, ignored by the directory
  kNoDataDirectory,  // the data directory missing
};

void put_damaged_data(const fs::path& dir, Edition edition, Damage damage) {
  GameData data = random_data(edition, random_tile_sheet(edition, 37));
  if (damage == Damage::kTileFileShort) data.tile_file.pop_back();
  if (damage == Damage::kTileFileLong) data.tile_file.push_back(0x5A);
  if (edition == Edition::kDisk) {
    if (damage == Damage::kNoImage) return;
    FdiBuilder builder(FdiGeometry::k1232Sectors);
    builder.add_file("MAP.BIN", data.map_file);
    if (damage != Damage::kNoTileFile) builder.add_file("EGCTILES.BIN", data.tile_file);
    Bytes image = builder.build();
    if (damage == Damage::kImageCut) image.pop_back();
    write_file(dir / "OV_Orvane.fdi", image);
  } else {
    if (damage == Damage::kNoDataDirectory) return;
    fs::create_directory(dir / "data");
    write_file(dir / "data" / "MAP.BIN", data.map_file);
    if (damage != Damage::kNoTileFile) write_file(dir / "data" / "EGATILES.BIN", data.tile_file);
  }
}

struct DamageCase {
  const char* name;
  Edition edition;
  Damage damage;
  int status;  // shapesheet's: 0 where the map tool goes on to draw
};

void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

class TileFailureTest : public testing::TestWithParam<DamageCase> {};

// The tiles come through the map tool's own loader: the same cause gives the same lines,
// down to the map tool's own last line for a failed load.
TEST_P(TileFailureTest, RepeatsTheMapToolsMessageChain) {
  const DamageCase& c = GetParam();
  const EditionFacts& f = facts(c.edition);
  const TempDir work;
  put_damaged_data(work.path(), c.edition, c.damage);

  const ProgramResult sheet = export_sheet(c.edition, work.path(), kSheet);
  const ProgramResult maps = run(map_tool(c.edition), work.path(), map_args(c.edition));
  expect_quiet_stderr(sheet);

  Lines expected = split_lines(maps.out);
  if (c.status == 0) {
    // The map tool went on to draw the four continents; shapesheet writes its sheet instead.
    EXPECT_EQ(maps.exit_status, 0);
    ASSERT_GE(expected.size(), 4u);
    expected.resize(expected.size() - 4);
    expected.push_back(f.title);
  } else {
    EXPECT_EQ(maps.exit_status, 1);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected.back(), c.edition == Edition::kDisk ? "error: read shapes from disk image"
                                                           : "error: read shapes");
  }
  EXPECT_EQ(sheet.exit_status, c.status);
  EXPECT_EQ(split_lines(sheet.out), expected);
  EXPECT_EQ(fs::exists(work.path() / kSheet), c.status == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, TileFailureTest,
    testing::Values(
        DamageCase{"DiskImageMissing", Edition::kDisk, Damage::kNoImage, 1},
        DamageCase{"DiskImageCut", Edition::kDisk, Damage::kImageCut, 1},
        DamageCase{"DiskWithoutTiles", Edition::kDisk, Damage::kNoTileFile, 1},
        DamageCase{"DiskTilesLong", Edition::kDisk, Damage::kTileFileLong, 1},
        DamageCase{"DiskTilesShort", Edition::kDisk, Damage::kTileFileShort, 0},
        DamageCase{"DirectoryMissing", Edition::kDirectory, Damage::kNoDataDirectory, 1},
        DamageCase{"DirectoryWithoutTiles", Edition::kDirectory, Damage::kNoTileFile, 1},
        DamageCase{"DirectoryTilesShort", Edition::kDirectory, Damage::kTileFileShort, 1},
        DamageCase{"DirectoryTilesLong", Edition::kDirectory, Damage::kTileFileLong, 0}),
    [](const testing::TestParamInfo<DamageCase>& param_info) {
      return std::string(param_info.param.name);
    });

// What stands where the output goes, and what the user answers.
enum class Obstacle {
  kOldFile,    // a file with old contents
  kDirectory,  // a directory of that name
  kDevFull,    // a link to /dev/full, which takes no byte
};

struct OutputCase {
  const char* name;
  Obstacle obstacle;
  bool overwrite;
  const char* answer;
  Lines chain;  // after the title line; "%s" stands for the file's name
};

void PrintTo(const OutputCase& c, std::ostream* os) {
  *os << c.name;
}

Lines with_name(const Lines& lines, const std::string& name) {
  Lines named;
  for (std::string line : lines) {
    for (std::size_t at; (at = line.find("%s")) != std::string::npos;)
      line.replace(at, 2, name);
    named.push_back(line);
  }
  return named;
}

// Every name below dir, links not followed: what a run added or removed.
std::set<fs::path> entries(const fs::path& dir) {
  std::set<fs::path> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    names.insert(fs::relative(entry.path(), dir));
  return names;
}

void put_obstacle(const fs::path& path, Obstacle obstacle) {
  switch (obstacle) {
    case Obstacle::kOldFile:
      write_file(path, Bytes{'o', 'l', 'd'});
      break;
    case Obstacle::kDirectory:
      fs::create_directory(path);
      break;
    case Obstacle::kDevFull:
      fs::create_symlink("/dev/full", path);
      break;
  }
}

class OutputFailureTest : public testing::TestWithParam<OutputCase> {};

// An output that cannot or may not be written: the map writer's lines and the map tools'
// last line, as fdmosaic prints them for its first map; status 1. Whatever stood there stays:
// the old file after a "no", the directory, the link to the device that took no byte.
TEST_P(OutputFailureTest, FailsAsTheMapToolsDoAndLeavesWhatWasThere) {
  const OutputCase& c = GetParam();
  if (c.obstacle == Obstacle::kDevFull && !fs::exists("/dev/full")) {
    GTEST_SKIP() << "this system has no /dev/full";
  }
  const TempDir work;
  const fs::path& dir = work.path();
  put_game_data(dir, Edition::kDisk,
                random_data(Edition::kDisk, random_tile_sheet(Edition::kDisk, 41)));
  Lines overwrite = c.overwrite ? Lines{"--overwrite"} : Lines{};

  put_obstacle(dir / kSheet, c.obstacle);
  Lines args = overwrite;
  args.push_back(kSheet);
  const ProgramResult sheet = run(Program::kShapesheet, dir, args, c.answer);
  EXPECT_EQ(sheet.exit_status, 1);
  Lines expected = {kDiskFacts.title};
  const Lines chain = with_name(c.chain, kSheet);
  expected.insert(expected.end(), chain.begin(), chain.end());
  EXPECT_EQ(split_lines(sheet.out), expected);
  expect_quiet_stderr(sheet);
  switch (c.obstacle) {
    case Obstacle::kOldFile:
      EXPECT_EQ(read_file(dir / kSheet), (Bytes{'o', 'l', 'd'}));
      break;
    case Obstacle::kDirectory:
      EXPECT_TRUE(fs::is_directory(dir / kSheet));
      break;
    case Obstacle::kDevFull:
      EXPECT_TRUE(fs::is_symlink(dir / kSheet));
      EXPECT_TRUE(fs::is_character_file("/dev/full"));
      break;
  }

  // fdmosaic meeting the same at its first map.
  put_obstacle(dir / kMapOutputFiles[0], c.obstacle);
  const ProgramResult maps = run(Program::kFdmosaic, dir, overwrite, c.answer);
  EXPECT_EQ(maps.exit_status, 1);
  expected = {"[Lands of Maelis]"};
  const Lines map_chain = with_name(c.chain, kMapOutputFiles[0]);
  expected.insert(expected.end(), map_chain.begin(), map_chain.end());
  EXPECT_EQ(split_lines(maps.out), expected);
}

const char* const kExists = "'%s' already exists";

INSTANTIATE_TEST_SUITE_P(
    Causes, OutputFailureTest,
    testing::Values(OutputCase{"AnswerNo",
                               Obstacle::kOldFile,
                               false,
                               "n\n",
                               {kExists, "overwrite ? (Y or N): error: write bitmap file '%s'"}},
                    OutputCase{
                        "NoAnswer",
                        Obstacle::kOldFile,
                        false,
                        "",
                        {kExists, "overwrite ? (Y or N): ", "error: write bitmap file '%s'"}},
                    OutputCase{"DirectoryOverwritten",
                               Obstacle::kDirectory,
                               true,
                               "",
                               {"error: open '%s'", "error: write bitmap file '%s'"}},
                    OutputCase{"DirectoryAfterYes",
                               Obstacle::kDirectory,
                               false,
                               "y\n",
                               {kExists, "overwrite ? (Y or N): error: open '%s'",
                                "error: write bitmap file '%s'"}},
                    OutputCase{"FullDevice",
                               Obstacle::kDevFull,
                               true,
                               "",
                               {"error: write_bitmap() - can't write bitmap data",
                                "error: write bitmap '%s'", "error: write bitmap file '%s'"}}),
    [](const testing::TestParamInfo<OutputCase>& param_info) {
      return std::string(param_info.param.name);
    });

// --- saving without losing anything --------------------------------------------------------

// What stands where the sheet goes before a save that fails.
enum class Before {
  kDeviceNode,      // a node of the full device made here, "full"
  kDevFull,         // the system's own /dev/full, named as the output
  kLinkToOldFile,   // out.bmp, a link to real/t.bmp with old contents
  kOldFile,         // a file with old contents
  kReadOnlyFile,    // a file with old contents and no write bit (chmod 444): read-only
  kImmutableFile,   // a file with old contents and its write bits that may not be written
  kReadOnlyFolder,  // a folder that takes no new file
};

struct SaveCase {
  const char* name;
  Before before;
  bool overwrite;
  const char* answer;
  bool disk_full;  // the run's files can grow to 4 KiB only, as on a full disk
  Lines chain;     // after the title line; "%s" stands for the output's name
};

void PrintTo(const SaveCase& c, std::ostream* os) {
  *os << c.name;
}

// The file-system flag that closes a file or folder even to root, or the write permission
// bits for anyone else; undone when the object goes, so that the work folder can be removed.
class Closed {
 public:
  explicit Closed(fs::path path) : path_(std::move(path)) {
    if (geteuid() == 0) {
      made_ = std::system(("chattr +i '" + path_.string() + "' 2>/dev/null").c_str()) == 0;
      reason_ = "running as root and this file system cannot make a file immutable (chattr +i)";
    } else {
      fs::permissions(path_,
                      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
      made_ = true;
    }
  }
  ~Closed() {
    if (made_ && geteuid() == 0) {
      [[maybe_unused]] const int undone =
          std::system(("chattr -i '" + path_.string() + "'").c_str());
    } else if (made_) {
      fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add);
    }
  }
  Closed(const Closed&) = delete;
  Closed& operator=(const Closed&) = delete;

  bool made() const { return made_; }
  const std::string& reason() const { return reason_; }

 private:
  fs::path path_;
  bool made_ = false;
  std::string reason_;
};

// The command run with its files limited to 4 KiB, so that a write past that fails as on a
// full disk. SIGXFSZ keeps its default, which ends a process that writes past the limit: the
// program must still fail cleanly. Wine, which runs the Windows programs, is not ours to
// change: for it the signal is ignored.
Lines with_disk_full(Lines command) {
  const char* script =
      windows_tools() ? "ulimit -f 8 && trap '' XFSZ && exec \"$@\"" : "ulimit -f 8 && exec \"$@\"";
  Lines wrapped = {"/bin/sh", "-c", script, "sh"};
  wrapped.insert(wrapped.end(), command.begin(), command.end());
  return wrapped;
}

const Bytes kOld = {'o', 'l', 'd'};

class SaveFailureTest : public testing::TestWithParam<SaveCase> {};

// A save that cannot finish leaves what was there as it was: a device node and the system's
// /dev/full stay devices, a link stays a link to its old file, an old or read-only file keeps
// its bytes, and no temporary file is left behind. The lines are the map tools' own.
TEST_P(SaveFailureTest, KeepsWhatWasThere) {
  const SaveCase& c = GetParam();
  const TempDir work;
  const fs::path& dir = work.path();
  put_game_data(dir, Edition::kDisk,
                random_data(Edition::kDisk, random_tile_sheet(Edition::kDisk, 47)));
  std::string output = kSheet;
  std::unique_ptr<Closed> closed;
  std::unique_ptr<ReadOnlyMark> read_only;
  switch (c.before) {
    case Before::kDeviceNode:
      output = "full";
      if (geteuid() != 0) GTEST_SKIP() << "only root may make a device node (mknod)";
      if (std::system(("mknod '" + (dir / output).string() + "' c 1 7 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "mknod cannot make a device node here";
      }
      break;
    case Before::kDevFull:
      output = "/dev/full";
      if (!fs::is_character_file(output)) GTEST_SKIP() << "this system has no /dev/full";
      if (!c.overwrite && windows_tools()) {
        GTEST_SKIP() << "Wine's file-status query finds no host device, so nothing is asked";
      }
      break;
    case Before::kLinkToOldFile:
      output = "out.bmp";
      fs::create_directory(dir / "real");
      write_file(dir / "real" / "t.bmp", kOld);
      fs::create_symlink("real/t.bmp", dir / output);
      break;
    case Before::kOldFile:
      write_file(dir / output, kOld);
      break;
    case Before::kReadOnlyFile:
      write_file(dir / output, kOld);
      read_only = std::make_unique<ReadOnlyMark>(dir / output);
      break;
    case Before::kImmutableFile:
      if (geteuid() != 0) {
        GTEST_SKIP() << "only root can make a file that keeps its write bits and cannot be "
                        "written (chattr +i)";
      }
      write_file(dir / output, kOld);
      closed = std::make_unique<Closed>(dir / output);
      break;
    case Before::kReadOnlyFolder:
      fs::create_directory(dir / "locked");
      output = std::string("locked") + tool_directory_separator() + kSheet;
      closed = std::make_unique<Closed>(dir / "locked");
      break;
  }
  if (closed && !closed->made()) GTEST_SKIP() << closed->reason();
  const std::set<fs::path> entries_before = entries(dir);

  Lines command = tool_command("SHAPESHEET_PROGRAM", SHAPESHEET_BUILT_PATH);
  if (c.overwrite) command.push_back("--overwrite");
  command.push_back(output);
  const ProgramResult sheet =
      run_program(c.disk_full ? with_disk_full(command) : command, dir, c.answer);
  EXPECT_EQ(sheet.exit_status, 1);
  Lines expected = {kDiskFacts.title};
  const Lines chain = with_name(c.chain, output);
  expected.insert(expected.end(), chain.begin(), chain.end());
  EXPECT_EQ(split_lines(sheet.out), expected);
  expect_quiet_stderr(sheet);

  switch (c.before) {
    case Before::kDeviceNode:
    case Before::kDevFull:
      EXPECT_TRUE(
          fs::is_character_file(c.before == Before::kDevFull ? fs::path(output) : dir / output));
      break;
    case Before::kLinkToOldFile:
      EXPECT_TRUE(fs::is_symlink(dir / output));
      EXPECT_EQ(fs::read_symlink(dir / output), fs::path("real/t.bmp"));
      EXPECT_EQ(read_file(dir / "real" / "t.bmp"), kOld);
      break;
    case Before::kOldFile:
    case Before::kReadOnlyFile:
    case Before::kImmutableFile:
      EXPECT_EQ(read_file(dir / output), kOld);
      break;
    case Before::kReadOnlyFolder:
      break;
  }
  EXPECT_EQ(entries(dir), entries_before);
}

const Lines kFullChain = {"error: write_bitmap() - can't write bitmap data",
                          "error: write bitmap '%s'", "error: write bitmap file '%s'"};
const Lines kOpenChain = {"error: open '%s'", "error: write bitmap file '%s'"};
const Lines kReadOnlyChain = {"error: '%s' is read-only", "error: write bitmap file '%s'"};

INSTANTIATE_TEST_SUITE_P(
    Targets, SaveFailureTest,
    testing::Values(
        SaveCase{"DeviceNode", Before::kDeviceNode, true, "", false, kFullChain},
        SaveCase{"DevFull", Before::kDevFull, true, "", false, kFullChain},
        SaveCase{"DevFullAfterYes",
                 Before::kDevFull,
                 false,
                 "y\n",
                 false,
                 {kExists, "overwrite ? (Y or N): error: write_bitmap() - can't write bitmap data",
                  "error: write bitmap '%s'", "error: write bitmap file '%s'"}},
        SaveCase{"LinkDiskFull", Before::kLinkToOldFile, true, "", true, kFullChain},
        SaveCase{"OldFileDiskFull", Before::kOldFile, true, "", true, kFullChain},
        // Refused by root too, and before the question, whose yes could not be honoured.
        SaveCase{"ReadOnlyFile", Before::kReadOnlyFile, true, "", false, kReadOnlyChain},
        SaveCase{"ReadOnlyFileNotAsked", Before::kReadOnlyFile, false, "y\n", false,
                 kReadOnlyChain},
        SaveCase{"ImmutableFile", Before::kImmutableFile, true, "", false, kOpenChain},
        SaveCase{
            "ImmutableFileAfterYes",
            Before::kImmutableFile,
            false,
            "y\n",
            false,
            {kExists, "overwrite ? (Y or N): error: open '%s'", "error: write bitmap file '%s'"}},
        SaveCase{"ReadOnlyFolder", Before::kReadOnlyFolder, false, "", false, kOpenChain}),
    [](const testing::TestParamInfo<SaveCase>& param_info) {
      return std::string(param_info.param.name);
    });

// A sheet saved over a link replaces the file that the link names; the link stays.
TEST(ShapesheetOutput, ALinkStaysALinkToTheNewSheet) {
  const TempDir work;
  const fs::path& dir = work.path();
  const Bytes tile_sheet = random_tile_sheet(Edition::kDirectory, 53);
  put_game_data(dir, Edition::kDirectory, random_data(Edition::kDirectory, tile_sheet));
  fs::create_directory(dir / "real");
  write_file(dir / "real" / "t.bmp", kOld);
  fs::create_symlink("real/t.bmp", dir / "out.bmp");

  const ProgramResult result =
      run(Program::kShapesheet, dir, {"--data", "data", "--overwrite", "out.bmp"});
  EXPECT_EQ(result.exit_status, 0) << result.out;
  EXPECT_TRUE(fs::is_symlink(dir / "out.bmp"));
  EXPECT_EQ(read_file(dir / "real" / "t.bmp"),
            encode_bmp_fixture(256, 64, 4, kEgaReferencePalette, tile_sheet));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);
}

TEST(ShapesheetOutput, YesReplacesTheOldFile) {
  const TempDir work;
  const fs::path& dir = work.path();
  const Bytes tile_sheet = random_tile_sheet(Edition::kDirectory, 43);
  put_game_data(dir, Edition::kDirectory, random_data(Edition::kDirectory, tile_sheet));
  write_file(dir / kSheet, Bytes{'o', 'l', 'd'});

  const ProgramResult result = run(Program::kShapesheet, dir, {"--data", "data", kSheet}, "x\ny\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(split_lines(result.out),
            (Lines{kDirectoryFacts.title, "'sheet.bmp' already exists", "overwrite ? (Y or N): "}));
  EXPECT_EQ(read_file(dir / kSheet),
            encode_bmp_fixture(256, 64, 4, kEgaReferencePalette, tile_sheet));
}

// A .png name gets the same BMP file as any other, with one warning line in front, so that a
// viewer refusing the file does not leave the user guessing.
TEST(ShapesheetOutput, PngNameGetsABmpFileAndAWarning) {
  const TempDir work;
  const fs::path& dir = work.path();
  const Bytes tile_sheet = random_tile_sheet(Edition::kDirectory, 44);
  put_game_data(dir, Edition::kDirectory, random_data(Edition::kDirectory, tile_sheet));

  const ProgramResult result = run(Program::kShapesheet, dir, {"--data", "data", "tiles.png"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(split_lines(result.out),
            (Lines{"warning: 'tiles.png' is written as a BMP file, not a PNG file",
                   kDirectoryFacts.title}));
  expect_quiet_stderr(result);
  EXPECT_EQ(read_file(dir / "tiles.png"),
            encode_bmp_fixture(256, 64, 4, kEgaReferencePalette, tile_sheet));
}

// The command line is the parser's (tested with it); here only that a refusal ends the
// program with status 1 before anything is read or written.
TEST(ShapesheetCommandLine, RefusalsEndWithStatus1AndWriteNothing) {
  const std::vector<std::pair<Lines, Lines>> runs = {
      {{}, {"error: no output bitmap filename"}},
      {{"a.bmp", "b.bmp"}, {"error: illegal parameter 'b.bmp'"}},
      {{"-d", "x.fdi", "--data", "d", "a.bmp"}, {"error: both a disk image and a data path given"}},
  };
  for (const auto& [args, lines] : runs) {
    const TempDir work;
    const ProgramResult result = run(Program::kShapesheet, work.path(), args);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(split_lines(result.out), lines);
    expect_quiet_stderr(result);
    EXPECT_TRUE(fs::is_empty(work.path()));
  }
  const TempDir work;
  const ProgramResult help = run(Program::kShapesheet, work.path(), {"--help"});
  EXPECT_EQ(help.exit_status, 1);
  const Lines usage = split_lines(help.out);
  ASSERT_FALSE(usage.empty());
  EXPECT_EQ(usage.front(), "usage: shapesheet [export] [options] OUTPUT-BMP");
}

}  // namespace
