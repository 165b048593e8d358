#pragma once

#include <cstdint>
#include <span>

#include "maprender/map_data.h"
#include "maprender/map_renderer.h"
#include "tiled/tiled_reader.h"

// Brings an unpacked continent map in line with the tiles of its cells: a cell whose code
// already draws its tile keeps its code, so that an unchanged map changes no bit; any other
// cell takes the code that draws its tile (the lowest, should several draw it). Every tile
// must be one that a code draws. Returns the number of cells changed.
int apply_cell_tiles(std::span<std::uint8_t, kMapBytes> map, const CellTiles& tiles,
                     const CellToTile& cell_to_tile);
