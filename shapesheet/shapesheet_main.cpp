// shapesheet: writes an edition's own tiles as a shape bitmap, 16 x 4 tiles in one BMP file,
// for the user to edit and draw the maps with through the -s option of fdmosaic or dirmosaic.
// The PC-98 edition's EGC tiles come out of the floppy image, the DOS edition's EGA tiles out
// of a data directory.
#include <cstdio>
#include <iostream>

#include "edition/edition.h"
#include "maprender/canvas.h"
#include "maprender/map_writer.h"
#include "maprender/shape_set.h"
#include "platform/memory_exhausted.h"
#include "platform/program_start.h"
#include "shapesheet/command_line.h"

namespace {

// Loads the edition's tiles with the map tool's own loader and failure line, lays them out as a
// shape bitmap and writes it. Returns the exit status.
int run(const ShapesheetSettings& settings) {
  const EditionFiles files{settings.data_path != nullptr ? GameEdition::kDos : GameEdition::kPc98,
                           settings.disk_image_path, settings.data_path};
  ShapeSet tiles;
  Bitmap sheet;
  if (make_edition_sheet(files, tiles, sheet) < 0) return 1;
  // A sheet is the user's to edit and keep: a failed save leaves the old one as it was.
  if (write_map_bitmap(settings.output_path, sheet, settings.overwrite, std::cin,
                       OutputFile::kUserFile) < 0) {
    std::printf("error: write bitmap file '%s'\n", settings.output_path);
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
  ShapesheetSettings settings;
  const int status = parse_command_line(start.arguments, settings) < 0 ? 1 : run(settings);
  std::fflush(stdout);
  return status;
}
