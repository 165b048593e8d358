#pragma once

#include <istream>

#include "maprender/canvas.h"
#include "maprender/map_data.h"
#include "maprender/map_renderer.h"
#include "maprender/shape_set.h"

// Announces, draws and writes the four continents in order; stops at the first failure after
// "error: write bitmap file '%s'". Returns 0 when all four files were written, -1 otherwise.
[[nodiscard]] int draw_continents(Bitmap& canvas, const ShapeSet& shapes, const MapData& maps,
                                  const CellToTile& cell_to_tile, int overwrite,
                                  std::istream& answers);
