#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "maprender/map_data.h"
#include "maprender/map_renderer.h"

// The tile (0 to 63 of the tileset) of each cell of a continent, cell (x, y) at y * 84 + x.
using CellTiles = std::array<std::uint8_t, static_cast<std::size_t>(kMapColumns* kMapRows)>;

// What a map must fit: the edition's tile size and table, and the continent's title for the
// messages.
struct TiledMapRules {
  int tile_size = 0;
  const CellToTile* cell_to_tile = nullptr;
  const char* title = "";
};

// Reads a continent map as Tiled saves it in JSON: keys in any order, unknown keys and
// properties ignored, tilesets embedded or external (JSON, found beside the map), one tile
// layer whose data is an array or uncompressed Base64, other kinds of layers ignored. Fills
// tiles and returns 0; or returns -1 after one line naming the file and, for a cell, the
// continent and the cell (x, y).
[[nodiscard]] int read_tiled_map(const std::string& path, const TiledMapRules& rules,
                                 CellTiles& tiles);
