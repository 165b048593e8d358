/*
 * Draws the expected picture of one continent pixel by pixel, looking up the map cell and the
 * sheet pixel afresh each time. reference_canvas does the drawing through cell_code, and
 * reference_map_bmp wraps its result in a BMP file.
 */
#include "testsupport/reference_render.h"

#include <cstddef>
#include <stdexcept>

#include "testsupport/bmp_fixture.h"

namespace {

constexpr int kCellsAcross = 84;
constexpr int kCellsDown = 78;
constexpr int kFileRowBytes = 84;  // one file row: a row of two maps side by side
constexpr int kMapRowBytes = 42;
constexpr std::size_t kMapFileBytes = 13104;

// Cell code at (x, y) of a continent, read from the file's quadrant layout.
int cell_code(std::span<const std::uint8_t> map_file, int continent, int x, int y) {
  const int file_row = (continent / 2) * kCellsDown + y;
  // The largest offset, for continent 3 at (83, 77), is 155 * 84 + 42 + 41 = 13103, the last byte
  // of the file.
  const int offset = file_row * kFileRowBytes + (continent % 2) * kMapRowBytes + x / 2;
  const std::uint8_t pair = map_file[static_cast<std::size_t>(offset)];
  return x % 2 == 0 ? pair >> 4 : pair & 0x0F;
}

}  // namespace

std::vector<std::uint8_t> reference_canvas(std::span<const std::uint8_t> map_file, int continent,
                                           std::span<const std::uint8_t, 16> cell_to_tile,
                                           const ReferenceSheet& sheet) {
  // cell_code indexes the span unchecked, so this test is what keeps its reads in bounds for
  // continents 0 to 3.
  if (map_file.size() != kMapFileBytes) throw std::invalid_argument("map file of wrong size");
  const int tw = sheet.tile_width;
  const int th = sheet.tile_height;
  const int bpp = sheet.bytes_per_pixel;
  const int width = kCellsAcross * tw;
  const int height = kCellsDown * th;
  const int sheet_width = 16 * tw;
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(width * height * bpp));
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      // The quotients px / tw and py / th pick the cell, and the remainders below pick the pixel
      // inside its tile.
      const int tile =
          cell_to_tile[static_cast<std::size_t>(cell_code(map_file, continent, px / tw, py / th))];
      // With 16 x 16 tiles, tile 18 and canvas pixel (21, 3), sx is 2 * 16 + 5 = 37 and sy is 1 *
      // 16 + 3 = 19.
      const int sx = (tile % 16) * tw + px % tw;
      const int sy = (tile / 16) * th + py % th;
      for (int b = 0; b < bpp; ++b) {
        const auto from = static_cast<std::size_t>((sy * sheet_width + sx) * bpp + b);
        const auto to = static_cast<std::size_t>((py * width + px) * bpp + b);
        canvas.at(to) = sheet.pixels[from];
      }
    }
  }
  return canvas;
}

std::vector<std::uint8_t> reference_map_bmp(std::span<const std::uint8_t> map_file, int continent,
                                            std::span<const std::uint8_t, 16> cell_to_tile,
                                            const ReferenceSheet& sheet, int bit_count,
                                            std::span<const PaletteEntry> palette) {
  const std::vector<std::uint8_t> canvas =
      reference_canvas(map_file, continent, cell_to_tile, sheet);
  return encode_bmp_fixture(kCellsAcross * sheet.tile_width, kCellsDown * sheet.tile_height,
                            bit_count, palette, canvas);
}
