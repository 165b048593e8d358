/*
 * Names the land of each cell code and finds the code for a tile by scanning the edition's table
 * upward from code 0.
 */
#include "edition/cell_codes.h"

#include <cstddef>

const std::array<const char*, 16> kLandNames = {
    "ocean", "shallows, rivers", "grass",  "forest", "hills", "mountains", "desert", "swamp",
    "town",  "castle",           "bridge", "road",   "snow",  "lava",      "pines",  "cave",
};

int code_for_tile(const CellToTile& cell_to_tile, int tile) {
  for (std::size_t code = 0; code < cell_to_tile.size(); ++code) {
    if (cell_to_tile[code] == tile) return static_cast<int>(code);
  }
  return -1;
}
