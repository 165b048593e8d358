// mapedit: the four continents as Tiled maps and back. export writes the edition's tiles as a
// shape sheet, a Tiled tileset over it and one Tiled map per continent into a folder; import
// reads the maps back, cell by cell, into MAP.BIN in the data directory or the disk image.
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "dirmosaic/ega_tiles.h"
#include "fdmosaic/egc_tiles.h"
#include "mapedit/cell_edit.h"
#include "mapedit/command_line.h"
#include "mapedit/game_map.h"
#include "mapedit/host_files.h"
#include "mapedit/tiled_reader.h"
#include "mapedit/tiled_writer.h"
#include "maprender/canvas.h"
#include "maprender/map_data.h"
#include "maprender/map_renderer.h"
#include "maprender/map_writer.h"
#include "maprender/shape_set.h"
#include "platform/host_fs.h"
#include "platform/program_start.h"
#include "shapesheet/shape_sheet.h"

namespace {

constexpr const char* kSheetName = "tiles.bmp";
constexpr const char* kTilesetName = "tiles.tsj";

// The edition's tile size and the table its map tool draws with.
struct Edition {
  int tile_size;
  const CellToTile* cell_to_tile;
};

Edition edition_of(const MapeditSettings& settings) {
  if (settings.data_path != nullptr) return {kEgaTileSize, &kDirectoryCellToTile};
  return {kEgcTileSize, &kDiskCellToTile};
}

// The Tiled map of continent i: its BMP file's name with the extension ".tmj".
std::string map_name(int i) {
  std::string name = continents[static_cast<std::size_t>(i)].file_name;
  return name.substr(0, name.rfind('.')) + ".tmj";
}

// MAP.BIN's four maps, unpacked.
int unpacked_maps(const GameMap& game_map, MapData& maps) {
  std::copy(game_map.file.begin(), game_map.file.begin() + kMapDataBytes, maps.begin());
  return unpack_map_data(maps);
}

int run_export(const MapeditSettings& settings, std::istream& answers) {
  const Edition edition = edition_of(settings);
  ShapeSet tiles;
  const int tile_count = load_edition_tiles(settings.data_path, settings.disk_image_path, tiles);
  if (tile_count < 0) return 1;
  GameMap game_map;
  MapData maps{};
  if (load_game_map(settings, game_map) < 0 || unpacked_maps(game_map, maps) < 0) return 1;
  Bitmap sheet;
  if (make_shape_sheet(sheet, tiles, tile_count) < 0) return 1;
  if (make_folder(settings.folder) < 0) return 1;

  const std::string sheet_path = join_data_path(settings.folder, kSheetName);
  // The sheet is what the maps are drawn with in Tiled, and the user's to repaint: it is saved
  // whole or not at all.
  if (write_map_bitmap(sheet_path.c_str(), sheet, settings.overwrite, answers,
                       OutputFile::kUserFile) < 0) {
    std::printf("error: write bitmap file '%s'\n", sheet_path.c_str());
    return 1;
  }
  std::string text;
  if (make_tiled_tileset(text, edition.tile_size, *edition.cell_to_tile, kSheetName) < 0 ||
      save_user_file(join_data_path(settings.folder, kTilesetName).c_str(), text,
                     settings.overwrite, answers) < 0) {
    return 1;
  }
  for (int i = 0; i < kContinentCount; ++i) {
    const Continent& continent = continents[static_cast<std::size_t>(i)];
    std::printf("[%s]\n", continent.title);
    if (make_tiled_map(text, continent_map(maps, i), edition.tile_size, *edition.cell_to_tile,
                       continent.title, kTilesetName) < 0 ||
        save_user_file(join_data_path(settings.folder, map_name(i)).c_str(), text,
                       settings.overwrite, answers) < 0) {
      return 1;
    }
  }
  return 0;
}

int run_import(const MapeditSettings& settings, std::istream& answers) {
  const Edition edition = edition_of(settings);
  GameMap game_map;
  MapData maps{};
  if (load_game_map(settings, game_map) < 0 || check_write_back(settings, game_map) < 0 ||
      unpacked_maps(game_map, maps) < 0) {
    return 1;
  }

  // Every map is read and checked before anything is written.
  int changed = 0;
  CellTiles tiles{};
  for (int i = 0; i < kContinentCount; ++i) {
    const Continent& continent = continents[static_cast<std::size_t>(i)];
    std::printf("[%s]\n", continent.title);
    const TiledMapRules rules{edition.tile_size, edition.cell_to_tile, continent.title};
    if (read_tiled_map(join_data_path(settings.folder, map_name(i)), rules, tiles) < 0) return 1;
    const std::span<std::uint8_t, kMapBytes> map(maps.data() + i * kMapBytes, kMapBytes);
    changed += apply_cell_tiles(map, tiles, *edition.cell_to_tile);
  }
  if (pack_map_data(maps) < 0) return 1;
  std::copy(maps.begin(), maps.end(), game_map.file.begin());
  std::printf("[%d cells changed]\n", changed);
  return save_game_map(settings, game_map, answers) < 0 ? 1 : 0;
}

int run(const MapeditSettings& settings) {
  try {
    return settings.action == MapeditAction::kExport ? run_export(settings, std::cin)
                                                     : run_import(settings, std::cin);
  } catch (const std::bad_alloc&) {
    std::printf("error: memory exhausted!\n");
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  ProgramStart start;
  if (start_program(argc, argv, start) < 0) {
    std::printf("error: memory exhausted!\n");
    std::fflush(stdout);
    return 1;
  }
  MapeditSettings settings;
  const int status = parse_command_line(start.arguments, settings) < 0 ? 1 : run(settings);
  std::fflush(stdout);
  return status;
}
