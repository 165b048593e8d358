// mapedit: the four continents as Tiled maps and back. export writes the edition's tiles as a
// shape sheet, a Tiled tileset over it and one Tiled map per continent into a folder; import
// reads the maps back, cell by cell, into MAP.BIN in the data directory or the disk image, and
// a repainted tiles.bmp into the edition's tile file beside it.
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <string_view>

#include "edition/edition.h"
#include "edition/egc_tiles.h"
#include "edition/game_file.h"
#include "edition/game_map.h"
#include "edition/sheet_import.h"
#include "mapedit/command_line.h"
#include "mapedit/host_files.h"
#include "maprender/map_writer.h"
#include "platform/host_fs.h"
#include "platform/host_path.h"
#include "platform/memory_exhausted.h"
#include "platform/program_start.h"
#include "tiled/tiled_folder.h"

namespace {

EditionFiles edition_files(const MapeditSettings& settings) {
  return {settings.data_path != nullptr ? GameEdition::kDos : GameEdition::kPc98,
          settings.disk_image_path, settings.data_path};
}

// Saves one file of the export into the folder: the sheet as a bitmap the user keeps, the
// Tiled files as text.
int save_export_file(const MapeditSettings& settings, const TiledFile& file,
                     std::istream& answers) {
  const std::string path = join_data_path(settings.folder, file.name);
  if (file.name == kSheetName) {
    if (save_bitmap_file(path.c_str(), file.bytes, settings.overwrite, answers) < 0) {
      std::printf("error: write bitmap file '%s'\n", path.c_str());
      return -1;
    }
    return 0;
  }
  const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
  return save_user_file(path.c_str(), text, settings.overwrite, answers);
}

int run_export(const MapeditSettings& settings, std::istream& answers) {
  // The folder is made once the game data is read and the first file is ready.
  bool folder_made = false;
  const int result = export_tiled_folder(
      edition_files(settings), [&settings, &answers, &folder_made](const TiledFile& file) {
        if (!folder_made && make_folder(settings.folder) < 0) return -1;
        folder_made = true;
        return save_export_file(settings, file, answers);
      });
  return result < 0 ? 1 : 0;
}

// What goes back, as the question and the report name it: MAP.BIN inside the disk image (with
// EGCTILES.BIN when the tiles changed too), or the data directory's MAP.BIN (and EGATILES.BIN).
std::string written_files(const GameMap& game_map, const GameFile* tiles) {
  if (tiles == nullptr) return game_file_title(game_map);
  if (game_map.edition == GameEdition::kPc98) {
    return std::string(kMapFileName) + " and " + kEgcFileName + " in '" + game_map.path + "'";
  }
  return game_file_title(game_map) + " and " + game_file_title(*tiles);
}

// The question before the game data goes back, naming what is replaced; tiles is null when no
// tile changed. A read-only file is refused before it; a no, or no answer, refuses with the
// line of a failed write. Returns 1 to go on, 0 after the refusal.
int may_write_back(const MapeditSettings& settings, const GameMap& game_map, const GameFile* tiles,
                   std::istream& answers) {
  const char* path = game_map.path.c_str();
  const bool in_image = game_map.edition == GameEdition::kPc98;
  // A yes could not be honoured for a read-only file: it is refused before the question.
  if (refuse_read_only(path) < 0) {
    if (in_image) std::printf("error: write disk image '%s'\n", path);
    return 0;
  }
  if (!in_image && tiles != nullptr && refuse_read_only(tiles->path.c_str()) < 0) return 0;
  if (settings.overwrite != 0) return 1;
  std::printf("%s will be replaced\n", written_files(game_map, tiles).c_str());
  if (ask_yes_no("overwrite ?", answers) > 0) return 1;
  if (in_image) {
    std::printf("error: write disk image '%s'\n", path);
  } else {
    std::printf("error: write '%s'\n", path);
  }
  return 0;
}

// The folder's tiles.bmp, when it has one: a folder without it imports the maps alone.
int read_folder_sheet(const std::string& path, std::vector<std::uint8_t>& sheet, bool& found) {
  std::error_code error;
  found = std::filesystem::exists(host_path(path), error);
  if (!found) return 0;
  return read_sheet_file(path.c_str(), sheet);
}

int run_import(const MapeditSettings& settings, std::istream& answers) {
  // Every map and the sheet are read and checked before anything is written.
  const TextFileSource host_files = [](const std::string& path, std::string& text) {
    return read_text_file(path, kMaxTiledFileBytes, text);
  };
  const std::string sheet_path = join_data_path(settings.folder, kSheetName);
  std::vector<std::uint8_t> sheet;
  bool have_sheet = false;
  if (read_folder_sheet(sheet_path, sheet, have_sheet) < 0) return 1;
  GameMap game_map;
  GameFile tiles;
  const int changed_tiles =
      import_tiled_folder(edition_files(settings), settings.folder, host_files,
                          have_sheet ? &sheet : nullptr, sheet_path.c_str(), game_map, tiles);
  if (changed_tiles < 0) return 1;
  // The tiles go back when any changed: inside the image with the maps, in one save; in a data
  // directory through a file of their own, after the maps.
  const bool tiles_apart = changed_tiles > 0 && game_map.edition == GameEdition::kDos;
  if (may_write_back(settings, game_map, changed_tiles > 0 ? &tiles : nullptr, answers) == 0 ||
      save_game_map(game_map) < 0) {
    return 1;
  }
  if (!tiles_apart) {
    std::printf("[%s replaced]\n",
                written_files(game_map, changed_tiles > 0 ? &tiles : nullptr).c_str());
    return 0;
  }
  std::printf("[%s replaced]\n", game_file_title(game_map).c_str());
  if (save_game_file(tiles) < 0) return 1;
  std::printf("[%s replaced]\n", game_file_title(tiles).c_str());
  return 0;
}

int run(const MapeditSettings& settings) {
  try {
    return settings.action == MapeditAction::kExport ? run_export(settings, std::cin)
                                                     : run_import(settings, std::cin);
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
  MapeditSettings settings;
  const int status = parse_command_line(start.arguments, settings) < 0 ? 1 : run(settings);
  std::fflush(stdout);
  return status;
}
