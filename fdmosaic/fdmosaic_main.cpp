// fdmosaic: draws the four continent maps of the PC-98 edition from MAP.BIN and EGCTILES.BIN
// in the FAT12 volume of its floppy disk image into BMP files in the current directory.
#include <cstdio>
#include <iostream>

#include "edition/edition.h"
#include "fdmosaic/command_line.h"
#include "maprender/canvas.h"
#include "maprender/draw_continents.h"
#include "maprender/map_data.h"
#include "maprender/shape_set.h"
#include "platform/memory_exhausted.h"
#include "platform/program_start.h"

namespace {

// MAP.BIN as read, then the four unpacked maps; lives for the whole run. It is zero at start
// and filled once, so the bytes that a short MAP.BIN does not cover read as 0.
MapData map_data;

// Loads the tiles, makes the canvas, reads the maps and writes the four files. Returns the
// exit status; the shape set and canvas release their buffers on the way out. The image is
// opened once for the tiles and once more for the maps, and held only while each is read.
int run(const FdmosaicSettings& settings) {
  const EditionFiles files{GameEdition::kPc98, settings.disk_image_path, nullptr};
  ShapeSet shapes;
  if (load_map_tiles(files, settings.shape_path, shapes) < 0) return 1;
  // 4-bit tiles are drawn packed, as their files store them.
  pack_tile_pixels(shapes);
  BandedCanvas canvas;
  if (make_banded_canvas(canvas, shapes) < 0) return 1;
  if (read_edition_map(files, map_data) < 0) return 1;
  if (draw_continents(canvas, shapes, map_data, *edition_traits(files.edition).cell_to_tile,
                      settings.overwrite, std::cin) < 0) {
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ProgramStart start;
  if (start_program(argc, argv, start) < 0) {
    print_memory_exhausted();
    std::fflush(stdout);
    return 1;
  }
  FdmosaicSettings settings;
  const int status = parse_command_line(start.arguments, settings) < 0 ? 1 : run(settings);
  std::fflush(stdout);
  return status;
}
