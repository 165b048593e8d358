/*
 * Takes each continent from the unpacked maps through the renderer to a BMP, either in bands
 * written to a file or as a whole canvas encoded into memory. In the banded run the writer is
 * handed a callback that draws the requested rows into one shared band buffer and returns a view
 * of them. The maps must be unpacked and the canvas made for the same shape set beforehand.
 */
#include "maprender/draw_continents.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "maprender/map_writer.h"
#include "maprender/maprender_error.h"

namespace {

// Announces continent i and draws it into the canvas.
void draw_continent(Bitmap& canvas, const ShapeSet& shapes, const MapData& maps,
                    const CellToTile& cell_to_tile, std::size_t i) {
  const Continent& continent = continents[i];
  std::printf("[%s]\n", continent.title);
  render_map(canvas, shapes, continent, continent_map(maps, static_cast<int>(i)), cell_to_tile);
}

}  // namespace

int draw_continents(BandedCanvas& canvas, const ShapeSet& shapes, const MapData& maps,
                    const CellToTile& cell_to_tile, int overwrite, std::istream& answers) {
  // Taken from the band itself, so one calculation serves both row encodings; band_rows must not
  // be 0.
  const std::size_t row_bytes = canvas.band.size() / static_cast<std::size_t>(canvas.band_rows);
  for (std::size_t i = 0; i < continents.size(); ++i) {
    const Continent& continent = continents[i];
    std::printf("[%s]\n", continent.title);
    const std::span<const std::uint8_t, kMapBytes> map = continent_map(maps, static_cast<int>(i));
    // Each call draws from the start of the same band, so a returned view holds its rows only
    // until the next call. count may be less than band_rows but not more, as the band has no room
    // for it.
    const PixelRowBands draw_rows = [&](std::size_t first, std::size_t count) {
      render_map_rows(canvas.band, shapes, map, cell_to_tile, first, count);
      return std::span<const std::uint8_t>(canvas.band.data(), count * row_bytes);
    };
    if (write_map_bitmap_bands(continent.file_name, canvas.image,
                               static_cast<std::size_t>(canvas.band_rows), draw_rows,
                               canvas.encoding, overwrite, answers) < 0) {
      std::printf("error: write bitmap file '%s'\n", continent.file_name);
      return kMaprenderError;
    }
  }
  return 0;
}

int draw_continent_bitmaps(Bitmap& canvas, const ShapeSet& shapes, const MapData& maps,
                           const CellToTile& cell_to_tile,
                           std::array<ByteBuffer, kContinentCount>& files,
                           const std::function<void(int continent, const Bitmap& canvas)>& drawn) {
  for (std::size_t i = 0; i < continents.size(); ++i) {
    draw_continent(canvas, shapes, maps, cell_to_tile, i);
    // The next continent is drawn over this canvas, so the callback must copy whatever it wants to
    // keep.
    if (drawn) drawn(static_cast<int>(i), canvas);
    // On failure, the entries of files after i are left as the caller passed them.
    if (encode_map_bitmap(canvas, files[i]) < 0) return kMaprenderError;
  }
  return 0;
}
