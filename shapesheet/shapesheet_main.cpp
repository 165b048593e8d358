// shapesheet: writes an edition's own tiles as a shape bitmap, 16 x 4 tiles in one BMP file,
// for the user to edit and draw the maps with through the -s option of fdmosaic or dirmosaic,
// and imports such a sheet, repainted, back into the game. The PC-98 edition's EGC tiles live
// in the floppy image, the DOS edition's EGA tiles in a data directory.
#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "edition/edition.h"
#include "edition/game_file.h"
#include "edition/sheet_import.h"
#include "maprender/canvas.h"
#include "maprender/map_writer.h"
#include "maprender/shape_set.h"
#include "platform/memory_exhausted.h"
#include "platform/program_start.h"
#include "shapesheet/command_line.h"

namespace {

EditionFiles edition_files(const ShapesheetSettings& settings) {
  return {settings.data_path != nullptr ? GameEdition::kDos : GameEdition::kPc98,
          settings.disk_image_path, settings.data_path};
}

// Loads the edition's tiles with the map tool's own loader and failure line, lays them out as a
// shape bitmap and writes it. Returns the exit status.
int run_export(const ShapesheetSettings& settings) {
  const EditionFiles files = edition_files(settings);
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

// The question before the tile file goes back, in mapedit's words; a no, or no answer,
// refuses with the line of a failed write. Returns 1 to go on, 0 after the refusal.
int may_write_back(const ShapesheetSettings& settings, const GameFile& tiles) {
  if (settings.overwrite != 0) return 1;
  std::printf("%s will be replaced\n", game_file_title(tiles).c_str());
  if (ask_yes_no("overwrite ?", std::cin) > 0) return 1;
  if (tiles.edition == GameEdition::kPc98) {
    std::printf("error: write disk image '%s'\n", tiles.path.c_str());
  } else {
    std::printf("error: write '%s'\n", tiles.path.c_str());
  }
  return 0;
}

// Reads the sheet back into the edition's tile file and, when a tile changed, puts the file
// back where it came from after the question. Returns the exit status.
int run_import(const ShapesheetSettings& settings) {
  GameFile tiles;
  std::vector<std::uint8_t> sheet;
  if (open_tile_import(edition_files(settings), tiles) < 0 ||
      read_sheet_file(settings.output_path, sheet) < 0) {
    return 1;
  }
  const int changed = import_sheet_into(tiles, sheet, settings.output_path, settings.nearest);
  // With no pixel changed nothing is written: the file keeps its bytes and its time.
  if (changed <= 0) return changed < 0 ? 1 : 0;
  if (may_write_back(settings, tiles) == 0 || save_game_file(tiles) < 0) return 1;
  std::printf("[%s replaced]\n", game_file_title(tiles).c_str());
  return 0;
}

int run(const ShapesheetSettings& settings) {
  try {
    return settings.action == ShapesheetAction::kImport ? run_import(settings)
                                                        : run_export(settings);
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return 1;
  }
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
