// fdmosaic: draws the four continent maps of Orvane's PC-98 edition as BMP files, from the
// MAP.BIN and EGCTILES.BIN of its FDI floppy disk image.
#include <cstdio>
#include <iostream>
#include <span>

#include "diskimage/disk_image.h"
#include "fdmosaic/command_line.h"
#include "fdmosaic/egc_tiles.h"
#include "fdmosaic/map_reader.h"
#include "maprender/canvas.h"
#include "maprender/continent_run.h"
#include "maprender/map_data.h"
#include "maprender/map_renderer.h"
#include "maprender/shape_bitmap.h"
#include "maprender/shape_set.h"

namespace {

constexpr const char* kMapFileName = "MAP.BIN";
constexpr std::uint32_t kShapeBitmapColumns = 16;
constexpr std::uint32_t kShapeBitmapRows = 4;

// MAP.BIN as read, then the unpacked maps; zero at start, so that bytes a short MAP.BIN does
// not cover read as 0.
MapData map_data;

int load_shapes(const FdmosaicSettings& settings, ShapeSet& shapes) {
  if (settings.shape_bitmap_path != nullptr) {
    if (load_shape_bitmap(settings.shape_bitmap_path, shapes, kShapeBitmapColumns,
                          kShapeBitmapRows) < 0) {
      std::printf("error: read shape bitmap '%s'\n", settings.shape_bitmap_path);
      return -1;
    }
    return 0;
  }
  if (load_egc_tiles(settings.disk_image_path, kFdiHeaderSize, shapes, nullptr) < 0) {
    std::printf("error: read shapes from disk image\n");
    return -1;
  }
  return 0;
}

// The shape set and the canvas release their buffers when run returns, on every path.
int run(const FdmosaicSettings& settings) {
  ShapeSet shapes;
  if (load_shapes(settings, shapes) < 0) {
    return 1;
  }
  Bitmap canvas;
  if (make_canvas(canvas, shapes) < 0) {
    return 1;
  }
  if (read_map_from_image(settings.disk_image_path, kFdiHeaderSize, kMapFileName, map_data) < 0) {
    std::printf("error: read image file '%s'\n", settings.disk_image_path);
    return 1;
  }
  if (draw_continents(canvas, shapes, map_data, kDiskCellToTile, settings.overwrite, std::cin) <
      0) {
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  FdmosaicSettings settings;
  const std::span<const char* const> args(argv + 1,
                                          argc > 0 ? static_cast<std::size_t>(argc - 1) : 0);
  const int status = parse_command_line(args, settings) < 0 ? 1 : run(settings);
  std::fflush(stdout);
  return status;
}
