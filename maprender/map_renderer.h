#pragma once

#include <array>
#include <cstddef>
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

// Draws pixel rows first to first + count - 1 of a continent map, every cell across, into
// pixels, which holds those rows alone, top first, as they lie in the canvas; the rows may begin
// and end anywhere inside a map row. Their bytes are those that render_map draws at the same
// rows (render_map draws all of them this way), so that a map can be drawn and written a few
// rows at a time. The rows must lie in the canvas (84 x 78 tiles) and pixels hold count rows of
// 84 tiles; the same sheet rule as render_map; cannot fail.
void render_map_rows(std::span<std::uint8_t> pixels, const ShapeSet& shapes,
                     std::span<const std::uint8_t, kMapBytes> map, const CellToTile& cell_to_tile,
                     std::size_t first, std::size_t count);

// A rectangle of a continent map's cells: columns x rows of them from cell (x, y).
struct CellArea {
  int x = 0;
  int y = 0;
  int columns = 1;
  int rows = 1;
};

// Whether area is a rectangle of at least one cell that lies wholly inside the map.
[[nodiscard]] bool area_in_map(const CellArea& area);

// The bytes that an area drawn with the shape set's tiles takes.
[[nodiscard]] std::size_t area_bytes(const ShapeSet& shapes, const CellArea& area);

// Draws the cells of area, and no other, into pixels, which holds the area alone: its pixel
// rows top first, each area.columns x tile width pixels in the shape set's encoding. Its bytes
// are those that render_map draws at the same cells, so that the cells of an edit are redrawn
// without the whole map. The area must lie in the map and pixels hold area_bytes; the same
// sheet rule as render_map; cannot fail.
void render_map_area(std::span<std::uint8_t> pixels, const ShapeSet& shapes,
                     std::span<const std::uint8_t, kMapBytes> map, const CellToTile& cell_to_tile,
                     const CellArea& area);
