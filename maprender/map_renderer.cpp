/*
 * Turns the 4-bit cell codes of a map into pixels by copying tile rows out of the sheet. Each
 * drawing first resolves the sixteen codes to tile addresses with tile_starts, then fills its
 * output strictly in order, one copy per cell and pixel row. A whole map is just the full range of
 * rows, while an area has its own loop over a rectangle of cells. Buffer sizes, row ranges and the
 * sheet's height are preconditions that the caller must meet.
 */
#include "maprender/map_renderer.h"

#include <cstddef>
#include <cstring>

// The index is the cell code and the value the tile number, so code 5 draws tile 6. The two tables
// differ only at code 8.
const CellToTile kDiskCellToTile = {0, 1, 2, 3, 4, 6, 7, 9, 52, 11, 12, 13, 14, 16, 17, 18};
const CellToTile kDirectoryCellToTile = {0, 1, 2, 3, 4, 6, 7, 9, 10, 11, 12, 13, 14, 16, 17, 18};

namespace {

// Where the tiles of one map row start in the sheet, one entry per cell.
using RowSources = std::array<const std::uint8_t*, kMapColumns>;

// Copies pixel row r of every tile of a map row, left to right, so that the canvas is
// written strictly in order. With the tile row length known at compile time, memcpy becomes
// a few moves.
template <std::size_t kRowBytes>
void copy_canvas_row(std::uint8_t* destination, const RowSources& sources, std::size_t offset) {
  for (const std::uint8_t* source : sources) {
    std::memcpy(destination, source + offset, kRowBytes);
    destination += kRowBytes;
  }
}

// The same copy for tile rows of any other length, such as the 9 bytes of a 3-pixel tile at 24
// bits.
void copy_canvas_row(std::uint8_t* destination, const RowSources& sources, std::size_t offset,
                     std::size_t row_bytes) {
  for (const std::uint8_t* source : sources) {
    std::memcpy(destination, source + offset, row_bytes);
    destination += row_bytes;
  }
}

// Start of pixel row 0 of the tile that each cell code draws.
using TileStarts = std::array<const std::uint8_t*, 16>;

TileStarts tile_starts(const ShapeSet& shapes, const CellToTile& cell_to_tile,
                       std::size_t row_bytes) {
  const auto tile_height = static_cast<std::size_t>(shapes.tile_height);
  const std::size_t sheet_stride = row_bytes * kSheetTilesAcross;
  TileStarts starts{};
  // All sixteen codes are resolved, used by the map or not. The addresses point into the sheet, so
  // its pixels must not be reallocated while they are in use.
  for (std::size_t code = 0; code < starts.size(); ++code) {
    const std::size_t tile = cell_to_tile[code];
    // The division must come before the multiplication: with 16 tiles across, tile 52 is in tile
    // row 52 / 16 = 3 and column 52 % 16 = 4.
    starts[code] = shapes.pixels.data() + tile / kSheetTilesAcross * tile_height * sheet_stride +
                   tile % kSheetTilesAcross * row_bytes;
  }
  return starts;
}

}  // namespace

void render_map(Bitmap& canvas, const ShapeSet& shapes, [[maybe_unused]] const Continent& continent,
                std::span<const std::uint8_t, kMapBytes> map, const CellToTile& cell_to_tile) {
  render_map_rows(canvas.pixels, shapes, map, cell_to_tile, 0,
                  static_cast<std::size_t>(shapes.tile_height) * kMapRows);
}

void render_map_rows(std::span<std::uint8_t> pixels, const ShapeSet& shapes,
                     std::span<const std::uint8_t, kMapBytes> map, const CellToTile& cell_to_tile,
                     std::size_t first, std::size_t count) {
  const auto tile_height = static_cast<std::size_t>(shapes.tile_height);
  const std::size_t row_bytes = tile_row_bytes(shapes);
  const std::size_t sheet_stride = row_bytes * kSheetTilesAcross;
  const TileStarts tile_start = tile_starts(shapes, cell_to_tile, row_bytes);

  // The tiles of map row y, left to right.
  RowSources sources{};
  const auto find_sources = [&](std::size_t y) {
    const std::uint8_t* cells = map.data() + y * kMapRowBytes;
    // Each byte gives two cells, the left one from the high nibble, so the step of 2 relies on the
    // even number of columns.
    for (std::size_t x = 0; x < sources.size(); x += 2) {
      const unsigned pair = *cells++;
      sources[x] = tile_start[pair >> 4u];
      sources[x + 1] = tile_start[pair & 0x0Fu];
    }
  };
  std::uint8_t* destination = pixels.data();
  // With tiles 16 rows high, first = 20 starts in map row 1 at its pixel row 4.
  std::size_t y = first / tile_height;
  std::size_t r = first % tile_height;  // the pixel row inside map row y
  // An empty range may begin at the very end of the canvas, where y would be 78 and there are no
  // cells to read.
  if (count != 0) find_sources(y);
  for (std::size_t done = 0; done < count; ++done) {
    // Moving on here, and not right after ++r, keeps the drawing of the map's last row from
    // looking up a map row 78.
    if (r == tile_height) {
      r = 0;
      find_sources(++y);
    }
    // One offset serves all tiles, because successive pixel rows of any tile lie a full sheet row
    // apart.
    const std::size_t offset = r * sheet_stride;
    switch (row_bytes) {
      case 8:
        copy_canvas_row<8>(destination, sources, offset);
        break;
      case 16:
        copy_canvas_row<16>(destination, sources, offset);
        break;
      case 32:
        copy_canvas_row<32>(destination, sources, offset);
        break;
      default:
        copy_canvas_row(destination, sources, offset, row_bytes);
        break;
    }
    // The copy advanced only its own pointer, so the whole row of 84 tiles is stepped over here.
    destination += row_bytes * kMapColumns;
    ++r;
  }
}

bool area_in_map(const CellArea& area) {
  // Comparing with the room left avoids x + columns, which could overflow an int; the tests for
  // negative x and y come first so that the subtractions cannot.
  return area.x >= 0 && area.y >= 0 && area.columns > 0 && area.rows > 0 &&
         area.columns <= kMapColumns - area.x && area.rows <= kMapRows - area.y;
}

std::size_t area_bytes(const ShapeSet& shapes, const CellArea& area) {
  return tile_row_bytes(shapes) * static_cast<std::size_t>(area.columns) *
         static_cast<std::size_t>(shapes.tile_height) * static_cast<std::size_t>(area.rows);
}

void render_map_area(std::span<std::uint8_t> pixels, const ShapeSet& shapes,
                     std::span<const std::uint8_t, kMapBytes> map, const CellToTile& cell_to_tile,
                     const CellArea& area) {
  const auto tile_height = static_cast<std::size_t>(shapes.tile_height);
  const std::size_t row_bytes = tile_row_bytes(shapes);
  const std::size_t sheet_stride = row_bytes * kSheetTilesAcross;
  const TileStarts tile_start = tile_starts(shapes, cell_to_tile, row_bytes);
  std::uint8_t* destination = pixels.data();
  // The output runs pixel row by pixel row across the whole area, not tile by tile. Cells are read
  // singly, since an area may begin at an odd column, in the low nibble of a byte.
  for (int y = area.y; y < area.y + area.rows; ++y) {
    for (std::size_t r = 0; r < tile_height; ++r) {
      const std::size_t offset = r * sheet_stride;
      for (int x = area.x; x < area.x + area.columns; ++x) {
        const auto code = static_cast<std::size_t>(cell_code(map, x, y));
        std::memcpy(destination, tile_start[code] + offset, row_bytes);
        destination += row_bytes;
      }
    }
  }
}
