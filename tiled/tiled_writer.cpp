/*
 * Builds a tileset and a map as Tiled JSON text; saving it is left to the caller. Both functions
 * work from the same kind of cell table: the map stores each cell's tile plus one, and the tileset
 * tells which code a tile stands for. The two fit together only when made with the same table and
 * tile size.
 */
#include "tiled/tiled_writer.h"

#include <cstddef>
#include <cstdio>
#include <new>
#include <nlohmann/json.hpp>

#include "edition/cell_codes.h"
#include "platform/memory_exhausted.h"
#include "tiled/tiled_error.h"

namespace {

using nlohmann::json;

// The JSON format version the files follow (Tiled 1.8 reads and writes it).
constexpr const char* kFormatVersion = "1.8";

// Stands for the layer data while the rest of the map is laid out by the JSON library, which
// would give every tile number a line of its own.
constexpr const char* kDataPlaceholder = "\"@cells@\"";

// The tile numbers one map row to a line, indented under the layer.
std::string data_rows(std::span<const std::uint8_t, kMapBytes> map,
                      const CellToTile& cell_to_tile) {
  std::string rows = "[";
  // Large enough for ", 64" and its terminator, five bytes.
  char number[8];
  for (int y = 0; y < kMapRows; ++y) {
    // The comma goes before a row and not after it, since JSON allows none after the last element.
    rows += y == 0 ? "\n" : ",\n";
    rows += "    ";
    for (int x = 0; x < kMapColumns; ++x) {
      const int tile = cell_to_tile[static_cast<std::size_t>(cell_code(map, x, y))];
      std::snprintf(number, sizeof number, x == 0 ? "%d" : ", %d", tile + kTilesetFirstNumber);
      rows += number;
    }
  }
  // The indents follow dump(1), one space per level: the layer's keys sit at three and the array's
  // content at four.
  rows += "\n   ]";
  return rows;
}

json string_property(const char* name, const char* value) {
  return {{"name", name}, {"type", "string"}, {"value", value}};
}

}  // namespace

int make_tiled_tileset(std::string& text, int tile_size, const CellToTile& cell_to_tile,
                       const char* image_name) {
  try {
    json tiles = json::array();
    for (int tile = 0; tile < kTilesetTiles; ++tile) {
      const int code = code_for_tile(cell_to_tile, tile);
      // A tile that no code draws gets no entry, and so no properties.
      if (code < 0) continue;
      // Ids count from 0 within the tileset, whereas the map's numbers count from 1.
      tiles.push_back({{"id", tile},
                       {"properties",
                        {{{"name", "code"}, {"type", "int"}, {"value", code}},
                         string_property("land", kLandNames[static_cast<std::size_t>(code)])}}});
    }
    // With 32-pixel tiles the image is 16 * 32 = 512 wide and 64 / 16 * 32 = 128 high. The library
    // sorts keys by name, so the output order differs from the one here.
    const json tileset = {
        {"type", "tileset"},
        {"version", kFormatVersion},
        {"name", "tiles"},
        {"image", image_name},
        {"imagewidth", kTilesetColumns * tile_size},
        {"imageheight", kTilesetTiles / kTilesetColumns * tile_size},
        {"tilewidth", tile_size},
        {"tileheight", tile_size},
        {"tilecount", kTilesetTiles},
        {"columns", kTilesetColumns},
        {"margin", 0},
        {"spacing", 0},
        {"tiles", tiles},
    };
    text = tileset.dump(1) + "\n";
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kTiledError;
  }
  return 0;
}

int make_tiled_map(std::string& text, std::span<const std::uint8_t, kMapBytes> map, int tile_size,
                   const CellToTile& cell_to_tile, const char* title, const char* tileset_name) {
  try {
    const json layer = {
        {"type", "tilelayer"},
        {"id", 1},
        {"name", kCellLayerName},
        {"width", kMapColumns},
        {"height", kMapRows},
        {"x", 0},
        {"y", 0},
        {"opacity", 1},
        {"visible", true},
        {"data", "@cells@"},
    };
    // "nextlayerid" has to be above the ids in use, here the layer's 1. json::array is spelled out
    // because a brace list with one element might not become an array.
    const json tiled_map = {
        {"type", "map"},
        {"version", kFormatVersion},
        {"orientation", "orthogonal"},
        {"renderorder", "right-down"},
        {"infinite", false},
        {"width", kMapColumns},
        {"height", kMapRows},
        {"tilewidth", tile_size},
        {"tileheight", tile_size},
        {"compressionlevel", -1},
        {"nextlayerid", 2},
        {"nextobjectid", 1},
        {"properties", json::array({string_property("continent", title)})},
        {"layers", json::array({layer})},
        {"tilesets", json::array({{{"firstgid", kTilesetFirstNumber}, {"source", tileset_name}}})},
    };
    text = tiled_map.dump(1) + "\n";
    // The placeholder includes its quotes, so the replacement turns a JSON string into an array.
    // Sorted keys put "layers" before "properties" and "tilesets", so the first match is the
    // layer's data whatever the title or tileset name holds.
    const std::size_t at = text.find(kDataPlaceholder);
    text.replace(at, std::char_traits<char>::length(kDataPlaceholder),
                 data_rows(map, cell_to_tile));
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kTiledError;
  }
  return 0;
}
