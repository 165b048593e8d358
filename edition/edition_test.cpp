/*
 * Checks that game data loads alike from host files and from bytes in memory, and that tile and
 * sheet loading report the right counts and closing lines. Each parameterized case builds a
 * GameData, which from_files writes to a temporary folder and loads by path, while from_bytes
 * loads the same bytes directly. Both record results, printed text, pixels, palette and maps in an
 * Outcome for expect_same to compare. The comparison covers failures too, so a case need not state
 * which result it expects. The two tests at the end check fixed values instead.
 */
#include "edition/edition.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bitmap/palette_entry.h"
#include "platform/host_fs.h"
#include "testsupport/bmp_fixture.h"
#include "testsupport/ega_fixture.h"
#include "testsupport/egc_fixture.h"
#include "testsupport/fdi_builder.h"
#include "testsupport/file_bytes.h"
#include "testsupport/floppy_builders.h"
#include "testsupport/random_bytes.h"
#include "testsupport/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// What a program is given: the PC-98 edition's image file, or the DOS edition's two files,
// each by name (a file missing when it has no bytes), and perhaps a shape bitmap.
struct GameData {
  GameEdition edition = GameEdition::kPc98;
  // A name that is absent or has no value leads to no host file in from_files and to an empty span
  // in from_bytes.
  std::map<std::string, std::optional<Bytes>> files;  // by name in the data folder
  std::optional<Bytes> shape_bitmap;
};

// What loading the tiles and reading the maps came to, from host files or from bytes.
struct Outcome {
  int tiles_result = 0;
  int map_result = 0;
  std::string output;
  // Pixels and palette are copied out of the ShapeSet, which is local to the loading function and
  // gone when the Outcome is compared.
  Bytes pixels;
  std::vector<PaletteEntry> palette;
  MapData maps{};
};

void expect_same(const Outcome& host, const Outcome& memory) {
  // The host result stands as the expected value, so a mismatch reads as memory loading departing
  // from file loading.
  EXPECT_EQ(memory.tiles_result, host.tiles_result);
  EXPECT_EQ(memory.map_result, host.map_result);
  EXPECT_EQ(memory.output, host.output);
  EXPECT_EQ(memory.pixels, host.pixels);
  EXPECT_EQ(memory.palette, host.palette);
  EXPECT_EQ(memory.maps, host.maps);
}

// The game data as host files in work, read through their paths.
Outcome from_files(const GameData& data, const std::filesystem::path& work) {
  for (const auto& [name, bytes] : data.files) {
    if (bytes) write_file(work / name, *bytes);
  }
  const std::string image = (work / "game.fdi").string();
  const std::string folder = work.string();
  const std::string shapes = (work / "shapes.bmp").string();
  if (data.shape_bitmap) write_file(shapes, *data.shape_bitmap);
  const EditionFiles files{data.edition, image.c_str(), folder.c_str()};

  Outcome outcome;
  ShapeSet set;
  // One capture spans both loads, so the comparison also covers the order of their messages. The
  // maps are read even when the tiles failed, which lets a single case check both results.
  testing::internal::CaptureStdout();
  outcome.tiles_result = load_map_tiles(files, data.shape_bitmap ? shapes.c_str() : nullptr, set);
  outcome.map_result = read_edition_map(files, outcome.maps);
  outcome.output = testing::internal::GetCapturedStdout();
  outcome.pixels.assign(set.pixels.begin(), set.pixels.end());
  outcome.palette = set.palette;
  return outcome;
}

// The same game data as bytes, named as the host files were named, so that the messages match.
Outcome from_bytes(const GameData& data, const std::filesystem::path& work) {
  // The spans in the record borrow from data or from this empty vector, so it has to live until
  // both loads are done.
  const Bytes none;
  // The reference return type matters: returning a Bytes by value would leave each span pointing
  // into a temporary destroyed at the end of its statement.
  const auto bytes_of = [&data, &none](const std::string& name) -> const Bytes& {
    const auto found = data.files.find(name);
    return found == data.files.end() || !found->second ? none : *found->second;
  };
  EditionBytes bytes;
  bytes.edition = data.edition;
  bytes.disk_image = bytes_of("game.fdi");
  bytes.disk_image_name = (work / "game.fdi").string();
  bytes.map_file = bytes_of("MAP.BIN");
  // The messages are compared character by character, so the name must be spelled exactly as the
  // path that the file reader prints. The DOS names therefore go through join_data_path, and the
  // image name is built as in from_files.
  bytes.map_file_name = join_data_path(work.string(), "MAP.BIN");
  bytes.tiles_file = bytes_of("EGATILES.BIN");
  bytes.tiles_file_name = join_data_path(work.string(), "EGATILES.BIN");
  const std::string shapes = (work / "shapes.bmp").string();

  Outcome outcome;
  ShapeSet set;
  testing::internal::CaptureStdout();
  // The null name selects the edition's own tiles, as the null path does in from_files; the empty
  // span beside it is not looked at.
  outcome.tiles_result = data.shape_bitmap
                             ? load_map_tiles(bytes, *data.shape_bitmap, shapes.c_str(), set)
                             : load_map_tiles(bytes, {}, nullptr, set);
  outcome.map_result = read_edition_map(bytes, outcome.maps);
  outcome.output = testing::internal::GetCapturedStdout();
  outcome.pixels.assign(set.pixels.begin(), set.pixels.end());
  outcome.palette = set.palette;
  return outcome;
}

// An empty map_size leaves MAP.BIN out of the volume altogether, which is a different case from a
// file that is too short.
Bytes pc98_volume(std::optional<std::size_t> map_size, bool with_tiles) {
  FdiBuilder builder(FdiGeometry::k1232Sectors);
  if (with_tiles) builder.add_file("EGCTILES.BIN", encode_egc_tiles(make_egc_pattern_sheet()));
  if (map_size) builder.add_file("MAP.BIN", random_bytes(*map_size, 2));
  return builder.build();
}

Bytes ega_tiles() {
  // One byte per pixel for 16 x 4 tiles of 16 x 16. The values stay below 16 because four planes
  // can hold no more, and the fixed seed gives the same sheet on every run.
  Bytes sheet(256 * 64);
  std::mt19937 random(3);
  for (std::uint8_t& p : sheet)
    p = static_cast<std::uint8_t>(random() % 16);
  return encode_ega_tiles(sheet);
}

// The bitmap always holds 16 x 4 tiles, so tile_size sets its dimensions: 8 gives 128 x 32 pixels
// and 4 gives 64 x 16. The pixels run through all 16 colours, whose first palette component rises
// in steps of 16 up to 240, so each colour is distinct.
Bytes shape_bitmap(int tile_size) {
  const int width = 16 * tile_size;
  const int height = 4 * tile_size;
  std::vector<PaletteEntry> palette(16);
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = PaletteEntry{static_cast<std::uint8_t>(i * 16), 0, 0, 0};
  Bytes pixels(static_cast<std::size_t>(width * height));
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>(i % 16);
  return encode_bmp_fixture(width, height, 4, palette, pixels);
}

struct SourceCase {
  const char* name;
  // A function rather than a finished GameData, so that a case's volume or tiles are built inside
  // its own test and not while the static table is initialized.
  std::function<GameData()> data;
};

// GoogleTest finds this by argument lookup and prints the case's name where it would otherwise
// dump the object's bytes.
void PrintTo(const SourceCase& c, std::ostream* os) {
  *os << c.name;
}

class EditionSourceTest : public testing::TestWithParam<SourceCase> {};

// Whatever the data, bytes in memory load as the files with those bytes do: the same tiles,
// maps, results and lines.
TEST_P(EditionSourceTest, BytesLoadAsTheFilesDo) {
  const GameData data = GetParam().data();
  const TempDir work;
  const Outcome host = from_files(data, work.path());
  const Outcome memory = from_bytes(data, work.path());
  expect_same(host, memory);
}

const SourceCase kSourceCases[] = {
    {"Pc98",
     [] {
       return GameData{GameEdition::kPc98, {{"game.fdi", pc98_volume(13104, true)}}, {}};
     }},
    {"Pc98InAD88",
     [] {
       const Bytes fdi = pc98_volume(13104, true);
       // The first 4096 bytes of the built image are cut off, so that disk_from_volume receives
       // the volume alone and build_d88 can wrap the same contents in another container.
       const Bytes volume(fdi.begin() + 4096, fdi.end());
       const FloppyDisk disk = disk_from_volume(volume, fdi_layout(FdiGeometry::k1232Sectors));
       return GameData{GameEdition::kPc98, {{"game.fdi", build_d88(disk)}}, {}};
     }},
    {"Pc98ShortMap",
     [] {
       return GameData{GameEdition::kPc98, {{"game.fdi", pc98_volume(100, true)}}, {}};
     }},
    {"Pc98LongMap",
     [] {
       // One byte more than the 13104 of the plain case, to hold both sources to the same answer
       // just past the exact size.
       return GameData{GameEdition::kPc98, {{"game.fdi", pc98_volume(13105, true)}}, {}};
     }},
    {"Pc98NoTiles",
     [] {
       return GameData{GameEdition::kPc98, {{"game.fdi", pc98_volume(13104, false)}}, {}};
     }},
    {"Pc98NoMap",
     [] {
       // The volume has tiles but no MAP.BIN, so the two sources must agree on a missing file and
       // not only on a short one.
       return GameData{GameEdition::kPc98, {{"game.fdi", pc98_volume(std::nullopt, true)}}, {}};
     }},
    {"Pc98NotAnImage",
     [] {
       return GameData{GameEdition::kPc98, {{"game.fdi", random_bytes(5000, 4)}}, {}};
     }},
    {"Pc98ShapeBitmap",
     [] {
       // The volume has no tile file, yet that does not matter: with a shape bitmap named,
       // load_map_tiles never asks for the edition's own tiles. The bitmap's tiles are 8 pixels
       // wide, not the edition's 32.
       return GameData{
           GameEdition::kPc98, {{"game.fdi", pc98_volume(13104, false)}}, shape_bitmap(8)};
     }},
    {"Pc98CutShapeBitmap",
     [] {
       Bytes shapes = shape_bitmap(8);
       // Half of the file is gone, so the named bitmap is damaged while the volume's own tiles are
       // present. Both sources must treat that alike.
       shapes.resize(shapes.size() / 2);
       return GameData{GameEdition::kPc98, {{"game.fdi", pc98_volume(13104, true)}}, shapes};
     }},
    {"Dos",
     [] {
       return GameData{GameEdition::kDos,
                       {{"MAP.BIN", random_bytes(13104 + 20, 5)}, {"EGATILES.BIN", ega_tiles()}},
                       {}};
     }},
    {"DosShortTiles",
     [] {
       Bytes tiles = ega_tiles();
       // A single missing byte is enough: read_data_file wants the whole record and reports
       // anything less as a read error.
       tiles.pop_back();
       return GameData{
           GameEdition::kDos, {{"MAP.BIN", random_bytes(13104, 5)}, {"EGATILES.BIN", tiles}}, {}};
     }},
    {"DosShortMap",
     [] {
       return GameData{GameEdition::kDos,
                       {{"MAP.BIN", random_bytes(13103, 5)}, {"EGATILES.BIN", ega_tiles()}},
                       {}};
     }},
    {"DosShapeBitmap",
     [] {
       // EGATILES.BIN is left out on purpose, since the shape bitmap takes the place of the
       // edition's tiles.
       return GameData{GameEdition::kDos, {{"MAP.BIN", random_bytes(13104, 5)}}, shape_bitmap(4)};
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, EditionSourceTest, testing::ValuesIn(kSourceCases),
                         [](const testing::TestParamInfo<SourceCase>& param_info) {
                           // The name becomes part of the test's name, so it must be unique in the
                           // table and made of letters and digits.
                           return std::string(param_info.param.name);
                         });

// The edition's own tiles come with its map tool's last line on a failure and its tile count
// on a success.
TEST(LoadEditionTiles, CountsTheTilesOrEndsWithTheMapToolsLine) {
  const TempDir work;
  const std::string image = (work.path() / "game.fdi").string();
  write_file(image, pc98_volume(13104, true));
  ShapeSet tiles;
  EXPECT_EQ(load_edition_tiles(EditionFiles{GameEdition::kPc98, image.c_str(), nullptr}, tiles),
            60);

  const std::string folder = work.path().string();
  write_file(work.path() / "EGATILES.BIN", ega_tiles());
  ShapeSet dos_tiles;
  EXPECT_EQ(load_edition_tiles(EditionFiles{GameEdition::kDos, nullptr, folder.c_str()}, dos_tiles),
            52);

  const std::string missing = (work.path() / "none").string();
  for (const auto& [edition, last_line] :
       {std::pair{GameEdition::kPc98, "error: read shapes from disk image\n"},
        std::pair{GameEdition::kDos, "error: read shapes\n"}}) {
    ShapeSet none;
    testing::internal::CaptureStdout();
    // The missing path is given as both image and data folder, so whichever one the edition uses
    // does not exist.
    EXPECT_EQ(load_edition_tiles(EditionFiles{edition, missing.c_str(), missing.c_str()}, none),
              -1);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.substr(output.size() - std::string(last_line).size()), last_line);
  }
}

// The sheet of the edition's own tiles is 16 x 4 tiles with its line after it; a failure ends
// with the tile loader's line and says nothing of a sheet.
TEST(MakeEditionSheet, LaysOutTheTilesAndSaysWhatTheSheetHolds) {
  const TempDir work;
  const std::string image = (work.path() / "game.fdi").string();
  write_file(image, pc98_volume(13104, true));
  write_file(work.path() / "EGATILES.BIN", ega_tiles());
  const std::string folder = work.path().string();
  const std::string missing = (work.path() / "none").string();

  // The PC-98 edition reads the image, the DOS edition the folder.
  struct Case {
    GameEdition edition;
    // A reference to one of the strings declared above, which outlive the loop; the c_str pointers
    // passed below depend on that.
    const std::string& path;
    int result;
    std::string output;  // its end
    std::int32_t width;
    std::int32_t height;
  };
  // The sizes follow from 16 x 4 tiles: 16 * 32 = 512 by 4 * 32 = 128, and 16 * 16 = 256 by 4 * 16
  // = 64. The failed case keeps an untouched 0 x 0 sheet, because finish_sheet returns before
  // laying one out.
  for (const Case& c : {Case{GameEdition::kPc98, image, 0, "[60 tiles of 32 x 32]\n", 512, 128},
                        Case{GameEdition::kDos, folder, 0, "[52 tiles of 16 x 16]\n", 256, 64},
                        Case{GameEdition::kDos, missing, -1, "error: read shapes\n", 0, 0}}) {
    ShapeSet tiles;
    Bitmap sheet;
    testing::internal::CaptureStdout();
    EXPECT_EQ(
        make_edition_sheet(EditionFiles{c.edition, c.path.c_str(), c.path.c_str()}, tiles, sheet),
        c.result);
    const std::string output = testing::internal::GetCapturedStdout();
    // Stops the test when the output is too short; the subtraction in the next line would
    // otherwise wrap round.
    ASSERT_GE(output.size(), c.output.size());
    EXPECT_EQ(output.substr(output.size() - c.output.size()), c.output);
    // On success the bracketed line must be the very first output, so the loaders may print
    // nothing before it; on failure no bracket may appear at all.
    EXPECT_EQ(output.find('['), c.result == 0 ? 0 : std::string::npos) << output;
    EXPECT_EQ(sheet.width, c.width);
    EXPECT_EQ(sheet.height, c.height);
  }
}

}  // namespace
