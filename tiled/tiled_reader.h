#pragma once

#include <array>
#include <cstdint>
#include <functional>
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

// Where the Tiled files come from, on the host or in memory: fills text with the whole file at
// path and returns 0, or prints one line ("error: open '<path>'" when there is no such file)
// and returns -1.
using TextFileSource = std::function<int(const std::string& path, std::string& text)>;

// Reads a continent map as Tiled saves it in JSON: keys in any order, unknown keys and
// properties ignored, tilesets embedded or external (JSON, found beside the map: a relative
// source is taken from the map's folder), one tile layer whose data is an array or uncompressed
// Base64, other kinds of layers ignored. The map at path and its external tilesets come from
// source. Fills tiles and returns 0; or returns -1 after one line naming the file and, for a
// cell, the continent and the cell (x, y).
[[nodiscard]] int read_tiled_map(const std::string& path, const TiledMapRules& rules,
                                 const TextFileSource& source, CellTiles& tiles);
