// dirmosaic: draws the four continent maps of the DOS edition from MAP.BIN and EGATILES.BIN
// in a data directory into BMP files in the current directory.
#include <cstdio>
#include <iostream>

#include "dirmosaic/command_line.h"
#include "edition/edition.h"
#include "maprender/canvas.h"
#include "maprender/draw_continents.h"
#include "maprender/map_data.h"
#include "maprender/shape_set.h"
#include "platform/memory_exhausted.h"
#include "platform/program_start.h"

namespace {

// MAP.BIN as read, then the four unpacked maps; lives for the whole run.
MapData map_data;

// Loads the tiles, makes the canvas, reads the maps and writes the four files. Returns the
// exit status; the shape set and canvas release their buffers on the way out.
int run(const DirmosaicSettings& settings) {
  const EditionFiles files{GameEdition::kDos, nullptr, settings.data_path};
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
  DirmosaicSettings settings;
  const int status = parse_command_line(start.arguments, settings) < 0 ? 1 : run(settings);
  std::fflush(stdout);
  return status;
}
