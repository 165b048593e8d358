#pragma once

#include <array>
#include <functional>
#include <istream>

#include "maprender/canvas.h"
#include "maprender/map_data.h"
#include "maprender/map_renderer.h"
#include "maprender/shape_set.h"
#include "platform/large_buffer.h"

// Announces, draws and writes the four continents in order, each a band of rows at a time into
// its file (the bands from the bottom of the map, as the file stores its rows); stops at
// the first failure after "error: write bitmap file '%s'". The canvas is made for the shape
// set. Returns 0 when all four files were written, -1 otherwise.
[[nodiscard]] int draw_continents(BandedCanvas& canvas, const ShapeSet& shapes, const MapData& maps,
                                  const CellToTile& cell_to_tile, int overwrite,
                                  std::istream& answers);

// The same run into memory: announces and draws each continent in order and keeps its BMP file's
// bytes in files[i]; drawn, when given, sees the canvas once each continent is drawn. Returns 0,
// or -1 after messages.
[[nodiscard]] int draw_continent_bitmaps(
    Bitmap& canvas, const ShapeSet& shapes, const MapData& maps, const CellToTile& cell_to_tile,
    std::array<ByteBuffer, kContinentCount>& files,
    const std::function<void(int continent, const Bitmap& canvas)>& drawn = {});
