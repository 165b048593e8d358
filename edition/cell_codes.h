#pragma once

#include <array>

#include "maprender/map_renderer.h"

// The tiles of a Tiled tileset made from a shape bitmap: 16 columns by 4 rows.
inline constexpr int kTilesetColumns = 16;
inline constexpr int kTilesetTiles = 64;

// What each cell code stands for, as the README's cell-code table names it; shown in Tiled
// as the "land" property of the tile the code draws.
extern const std::array<const char*, 16> kLandNames;

// The cell code that the table draws with tile (0 to 63), or -1 when no code draws it. When
// several codes draw one tile, the lowest of them.
[[nodiscard]] int code_for_tile(const CellToTile& cell_to_tile, int tile);
