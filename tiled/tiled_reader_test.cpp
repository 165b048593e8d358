/*
 * Checks read_tiled_map through real files in a temporary folder, comparing its printed output and
 * result exactly. The table-driven test builds a good map and tileset, lets the case alter them,
 * writes both and reads the map back; when the read succeeds, it also compares the tile of every
 * cell. A case therefore describes just its difference from the good map. The second test writes
 * broken text directly, to pin down the position given for a parse error.
 */
#include "tiled/tiled_reader.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "testsupport/temp_dir.h"
#include "testsupport/tiled_fixture.h"

namespace {

using nlohmann::json;

// The expected messages spell this size out as "32 x 32", so the two have to change together.
constexpr int kTileSize = 32;
const char* const kTitle = "Lands of Maelis";

// Every cell code in turn, as the tile number that the disk edition's table draws it with.
std::vector<std::uint32_t> good_numbers() {
  // The 16 codes repeat along the cells, and 84 is not a multiple of 16: row 1 starts at code 84 %
  // 16 = 4. A reader that mixed up rows and columns would thus produce other tiles.
  std::vector<std::uint32_t> numbers(kTiledCellCount);
  for (std::size_t i = 0; i < numbers.size(); ++i)
    numbers[i] = kDiskCellToTile[i % 16] + 1u;
  return numbers;
}

// Returns a reference into the map, so that a case can edit the layer in place.
json& layer_of(json& tiled_map) {
  return tiled_map["layers"][0];
}

void set_cell(json& tiled_map, int x, int y, std::uint32_t number) {
  // Row by row, as the reader counts: (5, 7) is entry 7 * 84 + 5 = 593. The data must still be an
  // array, not Base64 text.
  layer_of(tiled_map)["data"][static_cast<std::size_t>(y * 84 + x)] = number;
}

struct ReadCase {
  const char* name;
  // Changes the map and the external tileset that the fixture writes.
  std::function<void(json& tiled_map, json& tileset)> change;
  // The output, "{map}" and "{tileset}" standing for the files' paths; empty when read.
  std::string output;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in place of the raw
// bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

std::string with_paths(std::string text, const std::string& map, const std::string& tileset) {
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"{map}", map},
                                   std::pair<std::string, std::string>{"{tileset}", tileset}}) {
    // Replaces repeated placeholders too. The search resumes at the start of the inserted path, so
    // a path must not contain the placeholder itself.
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
      text.replace(at, key.size(), value);
  }
  return text;
}

class ReadTiledMapTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadTiledMapTest, ReadsWhatTiledSavesAndRefusesTheRest) {
  const ReadCase& c = GetParam();
  const TempDir work;
  json tiled_map = tiled_map_fixture(kTileSize, good_numbers());
  json tileset = tiled_tileset_fixture(kTileSize);
  // Runs before the paths are known to the case, which is why cases write "{map}" and "{tileset}"
  // and have them filled in later.
  c.change(tiled_map, tileset);
  const std::string map_path = (work.path() / "map.tmj").string();
  const std::string tileset_path = (work.path() / "tiles.tsj").string();
  // What the tilesets look like after a case has named the file by "{tileset}". On an exact match
  // the real absolute path is put in; other lists are left as the case made them.
  const json sentinel = json::array({{{"firstgid", 1}, {"source", "{tileset}"}}});
  // The object test comes first because value() throws on other types, and cases may turn the map
  // into null or an array.
  if (tiled_map.is_object() && tiled_map.value("tilesets", json()) == sentinel)
    tiled_map["tilesets"][0]["source"] = tileset_path;
  // A case sets a document to null to have its file left out, which is how the missing-file cases
  // work.
  if (!tiled_map.is_null()) write_json_file(map_path, tiled_map);
  if (!tileset.is_null()) write_json_file(tileset_path, tileset);

  CellTiles tiles{};
  // Capturing has to start before the read, since the reader reports by printing to standard
  // output.
  testing::internal::CaptureStdout();
  const int result = read_tiled_map(map_path, TiledMapRules{kTileSize, &kDiskCellToTile, kTitle},
                                    host_text_source(), tiles);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), with_paths(c.output, map_path, tileset_path));
  // An empty expected output doubles as the mark of success, so a silent failure or a message on
  // success fails the test.
  EXPECT_EQ(result, c.output.empty() ? 0 : -1);
  if (result == 0) {
    // Holds for each successful case because they keep the cells of good_numbers or swap in an
    // equal tile. The assertion stops at the first wrong cell instead of reporting up to 6552.
    for (std::size_t i = 0; i < tiles.size(); ++i)
      ASSERT_EQ(tiles[i], kDiskCellToTile[i % 16]) << "cell " << i;
  }
}

// Each change starts from fresh fixtures, so the order of cases does not matter. The texts are the
// complete output with its line end, so a second message would fail the case.
const ReadCase kCases[] = {
    // What Tiled may save.
    {"AsExported", [](json&, json&) {}, ""},
    {"Base64WithoutCompression",
     [](json& m, json&) {
       layer_of(m)["encoding"] = "base64";
       layer_of(m)["compression"] = "";
       layer_of(m)["data"] = tiled_base64(good_numbers());
     },
     ""},
    {"EmbeddedTileset",
     [](json& m, json& t) {
       // The first number belongs to the map's entry and not to the tileset itself, so the
       // embedded copy needs it added.
       json embedded = t;
       embedded["firstgid"] = 1;
       m["tilesets"] = json::array({embedded});
       t = nullptr;  // no tileset file at all
     },
     ""},
    {"SecondTilesetTakesHigherNumbers",
     [](json& m, json&) {
       // One file serves both entries: numbers 1 to 64 fall to the first and 65 upwards to the
       // second. The bare file name also exercises the lookup beside the map.
       m["tilesets"] = json::array({{{"firstgid", 1}, {"source", "tiles.tsj"}},
                                    {{"firstgid", 65}, {"source", "tiles.tsj"}}});
       set_cell(m, 3, 0, 65 + 3);  // tile 3 of the second tileset: still code 3
     },
     ""},
    {"TilesetByAbsolutePath",
     // Written beside the map as usual, and named by its whole path.
     [](json& m, json&) { m["tilesets"][0]["source"] = "{tileset}"; }, ""},
    {"UnknownKeysPropertiesAndOtherLayers",
     [](json& m, json& t) {
       m["class"] = "world";
       m["properties"] = json::array({{{"name", "x"}, {"type", "int"}, {"value", 1}}});
       layer_of(m)["tintcolor"] = "#ff0000";
       m["layers"].push_back({{"type", "objectgroup"}, {"name", "notes"}, {"objects", {}}});
       m["layers"].push_back({{"type", "imagelayer"}, {"name", "sketch"}});
       // A group is ignored with everything inside it, tile layers too.
       m["layers"].push_back(
           {{"type", "group"}, {"layers", json::array({{{"type", "tilelayer"}}})}});
       t["tiles"] = json::array({{{"id", 0}, {"properties", {{{"name", "code"}}}}}});
     },
     ""},

    // Refusals, each naming the file and, for a cell, the continent and the cell.
    {"MissingMap", [](json& m, json&) { m = nullptr; }, "error: open '{map}'\n"},
    {"MissingTileset", [](json&, json& t) { t = nullptr; }, "error: open '{tileset}'\n"},
    {"NotAnObject",
     [](json& m, json&) {
       // Valid JSON that is no object: it gets through parsing and is refused by the check of the
       // map's fields.
       m = json::array({1, 2});
     },
     "error: '{map}' is not a Tiled map\n"},
    {"WidthMissing", [](json& m, json&) { m.erase("width"); },
     "error: '{map}' has no valid 'width'\n"},
    {"NarrowerMap", [](json& m, json&) { m["width"] = 83; },
     "error: '{map}' is not a map of 84 x 78 cells\n"},
    {"TallerMap", [](json& m, json&) { m["height"] = 79; },
     "error: '{map}' is not a map of 84 x 78 cells\n"},
    {"InfiniteMap", [](json& m, json&) { m["infinite"] = true; },
     "error: '{map}' is not a map of 84 x 78 cells\n"},
    {"Isometric", [](json& m, json&) { m["orientation"] = "isometric"; },
     "error: '{map}' is isometric, not orthogonal\n"},
    {"OtherTileSize", [](json& m, json&) { m["tilewidth"] = 16; },
     "error: '{map}' has tiles of 16 x 32 pixels, not 32 x 32\n"},
    {"NoTileLayer", [](json& m, json&) { layer_of(m)["type"] = "objectgroup"; },
     "error: '{map}' has no tile layer\n"},
    {"TwoTileLayers", [](json& m, json&) { m["layers"].push_back(layer_of(m)); },
     "error: '{map}' has 2 tile layers, not one\n"},
    {"LayerOfOtherSize", [](json& m, json&) { layer_of(m)["width"] = 80; },
     "error: '{map}' layer 'cells' is not 84 x 78 cells\n"},
    {"ZlibCompressed",
     [](json& m, json&) {
       layer_of(m)["encoding"] = "base64";
       layer_of(m)["compression"] = "zlib";
       // The content plays no part, because the reader refuses the layer on its compression before
       // decoding the data.
       layer_of(m)["data"] = "eJzt";
     },
     "error: '{map}' layer 'cells' is compressed (zlib): set Tile Layer Format to CSV in "
     "Tiled's Map Properties and save again\n"},
    {"BadBase64",
     [](json& m, json&) {
       layer_of(m)["encoding"] = "base64";
       // The "*" is outside the Base64 alphabet, so decoding stops at the fifth character.
       layer_of(m)["data"] = "AAAA*AAA";
     },
     "error: '{map}' layer 'cells' is not valid Base64\n"},
    {"NegativeNumber", [](json& m, json&) { layer_of(m)["data"][7] = -1; },
     "error: '{map}' layer 'cells' entry 7 is no tile number\n"},
    {"ShortData", [](json& m, json&) { layer_of(m)["data"].erase(6551); },
     "error: '{map}' layer 'cells' holds 6551 tile numbers, not 6552\n"},
    {"TextInData", [](json& m, json&) { layer_of(m)["data"][1] = "2"; },
     "error: '{map}' layer 'cells' entry 1 is no tile number\n"},
    {"EmptyCell", [](json& m, json&) { set_cell(m, 5, 7, 0); },
     "error: '{map}' [Lands of Maelis] cell (5, 7) is empty\n"},
    {"FlippedCell", [](json& m, json&) { set_cell(m, 83, 77, 0x80000000u | 3u); },
     "error: '{map}' [Lands of Maelis] cell (83, 77) is flipped or rotated\n"},
    {"RotatedCell", [](json& m, json&) { set_cell(m, 0, 1, 0x20000000u | 1u); },
     "error: '{map}' [Lands of Maelis] cell (0, 1) is flipped or rotated\n"},
    {"TileNoCodeDraws", [](json& m, json&) { set_cell(m, 10, 2, 5 + 1); },
     "error: '{map}' [Lands of Maelis] cell (10, 2) has tile 5, which no cell code draws\n"},
    {"TownTileOfTheOtherEdition", [](json& m, json&) { set_cell(m, 2, 3, 10 + 1); },
     "error: '{map}' [Lands of Maelis] cell (2, 3) has tile 10, which no cell code draws\n"},
    {"TilePastTheSheet", [](json& m, json&) { set_cell(m, 4, 4, 64 + 1); },
     "error: '{map}' [Lands of Maelis] cell (4, 4) has tile 64, which no cell code draws\n"},
    {"EightColumns", [](json&, json& t) { t["columns"] = 8; },
     "error: tileset '{tileset}' of '{map}' is not 16 columns of 32 x 32 tiles\n"},
    {"TilesetOfOtherTileSize", [](json&, json& t) { t["tileheight"] = 16; },
     "error: tileset '{tileset}' of '{map}' is not 16 columns of 32 x 32 tiles\n"},
    {"TilesetWithSpacing", [](json&, json& t) { t["spacing"] = 1; },
     "error: tileset '{tileset}' of '{map}' is not 16 columns of 32 x 32 tiles\n"},
    {"EmbeddedTilesetOfOtherTileSize",
     [](json& m, json& t) {
       // The tileset file is still written but no entry names it, so the message shows the
       // embedded tileset's name, "tiles", where external ones show a path.
       json embedded = t;
       embedded["firstgid"] = 1;
       embedded["tilewidth"] = 16;
       m["tilesets"] = json::array({embedded});
     },
     "error: tileset 'tiles' of '{map}' is not 16 columns of 32 x 32 tiles\n"},
    {"NoTilesets", [](json& m, json&) { m["tilesets"] = json::array(); },
     "error: '{map}' has no valid 'tilesets'\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadTiledMapTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ReadCase>& param_info) {
                           // GoogleTest accepts just letters, digits and underscores here and
                           // requires the names to be unique within the suite.
                           return std::string(param_info.param.name);
                         });

// A parse error names the line and the column of the last character read: the end of the
// token that breaks the text.
TEST(ReadTiledMap, GivesLineAndColumnOfBrokenJson) {
  struct Case {
    const char* text;
    const char* position;
  };
  const Case cases[] = {
      {"{\n \"width\": 84,\n \"height\" 78\n}", "line 3, column 12"},
      {"{\"a\": [1, 2,]}", "line 1, column 13"},
      {"{\n", "line 2, column 1"},
      {"", "line 1, column 1"},
  };
  for (const Case& c : cases) {
    const TempDir work;
    const std::string path = (work.path() / "map.tmj").string();
    // Binary mode keeps "\n" a single byte on Windows. The temporary stream closes at the end of
    // this statement, so the text is on disk before the read.
    std::ofstream(path, std::ios::binary) << c.text;
    CellTiles tiles{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(read_tiled_map(path, TiledMapRules{kTileSize, &kDiskCellToTile, kTitle},
                             host_text_source(), tiles),
              -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "error: '" + path + "' is not JSON: " + c.position + "\n")
        << c.text;
  }
}

}  // namespace
