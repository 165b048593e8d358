/*
 * Checks the Tiled map and tileset writers by parsing their JSON text and comparing it with values
 * worked out here from the packed cell codes and each edition's cell-to-tile table. The map test
 * goes on to save both texts and load them through the reader, so writer and reader must agree on
 * tile numbering. Both tests run the same checks for each entry of kEditions.
 */
#include "tiled/tiled_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "testsupport/temp_dir.h"
#include "testsupport/tiled_fixture.h"
#include "tiled/tiled_reader.h"

namespace {

using nlohmann::json;

std::array<std::uint8_t, kMapBytes> random_map(unsigned seed) {
  std::array<std::uint8_t, kMapBytes> map{};
  std::mt19937 random(seed);
  // Keeps the low 8 bits of each draw. The standard fixes mt19937's sequence for a given seed, so
  // a failure repeats with the same cells.
  for (std::uint8_t& b : map)
    b = static_cast<std::uint8_t>(random());
  return map;
}

struct Edition {
  const char* name;
  int tile_size;
  const CellToTile* table;
};
const Edition kEditions[] = {{"disk", 32, &kDiskCellToTile},
                             {"directory", 16, &kDirectoryCellToTile}};

// The map is what Tiled expects, every cell the tile number its code draws, and the reader
// gives back the very tiles.
TEST(MakeTiledMap, WritesEveryCellAsTheTileItsCodeDraws) {
  // A failed ASSERT returns from the whole test, so a failure in the first edition leaves the
  // second unchecked.
  for (const Edition& e : kEditions) {
    SCOPED_TRACE(e.name);
    const auto map = random_map(7);
    std::string text;
    ASSERT_EQ(make_tiled_map(text, map, e.tile_size, *e.table, "Lands of Test", "tiles.tsj"), 0);
    const json m = json::parse(text);
    EXPECT_EQ(m["type"], "map");
    EXPECT_EQ(m["orientation"], "orthogonal");
    EXPECT_EQ(m["infinite"], false);
    EXPECT_EQ(m["width"], 84);
    EXPECT_EQ(m["height"], 78);
    EXPECT_EQ(m["tilewidth"], e.tile_size);
    EXPECT_EQ(m["tileheight"], e.tile_size);
    EXPECT_EQ(m["tilesets"], json::parse(R"([{"firstgid": 1, "source": "tiles.tsj"}])"));
    EXPECT_EQ(m["properties"][0]["value"], "Lands of Test");
    ASSERT_EQ(m["layers"].size(), 1u);
    const json& layer = m["layers"][0];
    EXPECT_EQ(layer["type"], "tilelayer");
    EXPECT_EQ(layer["name"], "cells");
    EXPECT_FALSE(layer.contains("encoding"));
    // 84 x 78 cells. The size must hold before the loop indexes the array.
    ASSERT_EQ(layer["data"].size(), 6552u);
    for (std::size_t cell = 0; cell < 6552; ++cell) {
      const std::uint8_t byte = map[cell / 2];
      // Two cells share a byte, the even one in the high half: 0xA3 at byte 0 gives cell 0 code 10
      // and cell 1 code 3.
      const int code = cell % 2 == 0 ? byte >> 4 : byte & 15;
      // Tile numbers in the table count from 0 and the tileset's firstgid is 1, so tile 5 is
      // stored as 6.
      ASSERT_EQ(layer["data"][cell], (*e.table)[static_cast<std::size_t>(code)] + 1) << cell;
    }
    // One map row to a line.
    EXPECT_NE(text.find("\n    "), std::string::npos);

    // The map names its tileset by a bare file name, so both files go into one folder. The map
    // must be written before text is reused for the tileset; each temporary stream closes at the
    // end of its statement, so the reader finds complete files.
    const TempDir work;
    std::ofstream(work.path() / "map.tmj", std::ios::binary) << text;
    ASSERT_EQ(make_tiled_tileset(text, e.tile_size, *e.table, "tiles.bmp"), 0);
    std::ofstream(work.path() / "tiles.tsj", std::ios::binary) << text;
    CellTiles tiles{};
    ASSERT_EQ(read_tiled_map((work.path() / "map.tmj").string(),
                             TiledMapRules{e.tile_size, e.table, "Lands of Test"},
                             host_text_source(), tiles),
              0);
    for (std::size_t cell = 0; cell < 6552; ++cell)
      ASSERT_EQ(tiles[cell] + 1, layer["data"][cell]) << cell;
  }
}

// Each tile that a code draws says which code and land it is; no other tile says anything.
TEST(MakeTiledTileset, LabelsTheTilesThatCellCodesDraw) {
  for (const Edition& e : kEditions) {
    SCOPED_TRACE(e.name);
    std::string text;
    ASSERT_EQ(make_tiled_tileset(text, e.tile_size, *e.table, "tiles.bmp"), 0);
    const json t = json::parse(text);
    EXPECT_EQ(t["type"], "tileset");
    EXPECT_EQ(t["image"], "tiles.bmp");
    // 16 columns by 4 rows: 512 x 128 pixels for tiles of 32, 256 x 64 for tiles of 16.
    EXPECT_EQ(t["imagewidth"], 16 * e.tile_size);
    EXPECT_EQ(t["imageheight"], 4 * e.tile_size);
    EXPECT_EQ(t["tilewidth"], e.tile_size);
    EXPECT_EQ(t["tileheight"], e.tile_size);
    EXPECT_EQ(t["columns"], 16);
    EXPECT_EQ(t["tilecount"], 64);

    std::map<int, std::pair<int, std::string>> labels;  // tile: code, land
    for (const json& tile : t["tiles"]) {
      // Stays -1 when no integer "code" property is found, which matches no code below.
      int code = -1;
      std::string land;
      for (const json& p : tile["properties"]) {
        if (p["name"] == "code" && p["type"] == "int") code = p["value"];
        if (p["name"] == "land" && p["type"] == "string") land = p["value"];
      }
      labels[tile["id"]] = {code, land};
    }
    // Sixteen distinct ids here, and a matching label for each of the 16 codes below, leave no
    // room for a label on any other tile.
    ASSERT_EQ(labels.size(), 16u);
    const char* const lands[16] = {
        "ocean", "shallows, rivers", "grass",  "forest", "hills", "mountains", "desert", "swamp",
        "town",  "castle",           "bridge", "road",   "snow",  "lava",      "pines",  "cave"};
    for (int code = 0; code < 16; ++code) {
      const int tile = (*e.table)[static_cast<std::size_t>(code)];
      // A tile without a label gets {0, ""} from operator[], which still fails because no land
      // name is empty.
      EXPECT_EQ(labels[tile], (std::pair<int, std::string>{code, lands[code]})) << tile;
    }
  }
}

}  // namespace
