#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "maprender/map_data.h"
#include "maprender/map_renderer.h"

// The Tiled files that export writes, as text in Tiled's JSON formats (a map, .tmj, and a
// tileset, .tsj): orthogonal maps of 84 x 78 cells with one tile layer, "cells", whose data
// is a plain array of tile numbers, and one external tileset made from the shape sheet.

// The tiles of a Tiled tileset made from a shape bitmap: 16 columns by 4 rows.
inline constexpr int kTilesetColumns = 16;
inline constexpr int kTilesetTiles = 64;

// The name of the tile layer each map holds.
inline constexpr const char* kCellLayerName = "cells";

// The tile number of the tileset's first tile in the maps; tile t is number t + 1, and 0
// is an empty cell.
inline constexpr int kTilesetFirstNumber = 1;

// The tileset: image_name (16 x 4 tiles of tile_size pixels, 64 tiles), and for each tile that
// a cell code draws an integer property "code" and a string property "land". Returns 0, or -1
// after "error: memory exhausted!".
[[nodiscard]] int make_tiled_tileset(std::string& text, int tile_size,
                                     const CellToTile& cell_to_tile, const char* image_name);

// One continent's map: every cell the tile its code draws, one map row to a line, with the
// tileset tileset_name and the continent's title as the string property "continent". Returns 0,
// or -1 after "error: memory exhausted!".
[[nodiscard]] int make_tiled_map(std::string& text, std::span<const std::uint8_t, kMapBytes> map,
                                 int tile_size, const CellToTile& cell_to_tile, const char* title,
                                 const char* tileset_name);
