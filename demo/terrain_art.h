#pragma once

#include <cstdint>

#include "demo/cell_codes.h"
#include "demo/ink.h"
#include "demo/tile_image.h"

// Paints the terrain that a cell code stands for into a tile of any size (16 or 32 pixels),
// with an edition's inks. The seed varies the scattered details between editions.
void paint_terrain(CellCode code, TileImage& tile, const InkSet& inks, std::uint32_t seed);
