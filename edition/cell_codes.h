#pragma once

#include <array>

#include "maprender/map_renderer.h"

// What the 16 cell codes of a continent map stand for in both editions, and which code draws a
// tile. The tile each code is drawn with is the edition's table (edition_traits).

// Each code's land, as the README's table of cell codes names it.
extern const std::array<const char*, 16> kLandNames;

// The cell code that the table draws with tile (0 to 63), or -1 when no code draws it. When
// several codes draw one tile, the lowest of them.
[[nodiscard]] int code_for_tile(const CellToTile& cell_to_tile, int tile);
