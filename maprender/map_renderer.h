#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "maprender/canvas.h"
#include "maprender/map_data.h"
#include "maprender/shape_set.h"

// The tile that each 4-bit cell code is drawn with. Each tool has its own.
using CellToTile = std::array<std::uint8_t, 16>;
extern const CellToTile kDiskCellToTile;       // fdmosaic: cell code 8 draws tile 52
extern const CellToTile kDirectoryCellToTile;  // dirmosaic: cell code 8 draws tile 10

// Draws one continent map into the canvas, which must have been made for this shape set; the
// sheet must hold every tile the table names. Overwrites every canvas byte; cannot fail.
void render_map(Bitmap& canvas, const ShapeSet& shapes, const Continent& continent,
                std::span<const std::uint8_t, kMapBytes> map, const CellToTile& cell_to_tile);
