/*
 * Compares the tile each cell draws with the tile wanted and rewrites only the mismatches.
 */
#include "tiled/cell_edit.h"

#include <cstddef>

#include "edition/cell_codes.h"

int apply_cell_tiles(std::span<std::uint8_t, kMapBytes> map, const CellTiles& tiles,
                     const CellToTile& cell_to_tile) {
  int changed = 0;
  for (int y = 0; y < kMapRows; ++y) {
    for (int x = 0; x < kMapColumns; ++x) {
      // Tiles lie row by row: cell (83, 77) is entry 77 * 84 + 83 = 6551.
      const int tile = tiles[static_cast<std::size_t>(y * kMapColumns + x)];
      if (cell_to_tile[static_cast<std::size_t>(cell_code(map, x, y))] == tile) continue;
      set_cell_code(map, x, y, code_for_tile(cell_to_tile, tile));
      ++changed;
    }
  }
  return changed;
}
