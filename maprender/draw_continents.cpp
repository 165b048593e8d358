#include "maprender/draw_continents.h"

#include <cstddef>
#include <cstdio>

#include "maprender/map_writer.h"
#include "maprender/maprender_error.h"

int draw_continents(Bitmap& canvas, const ShapeSet& shapes, const MapData& maps,
                    const CellToTile& cell_to_tile, int overwrite, std::istream& answers) {
  for (std::size_t i = 0; i < continents.size(); ++i) {
    const Continent& continent = continents[i];
    std::printf("[%s]\n", continent.title);
    render_map(canvas, shapes, continent, continent_map(maps, static_cast<int>(i)), cell_to_tile);
    if (write_map_bitmap(continent.file_name, canvas, overwrite, answers) < 0) {
      std::printf("error: write bitmap file '%s'\n", continent.file_name);
      return kMaprenderError;
    }
  }
  return 0;
}
