/*
 * Moves an edition's maps and tiles out to a folder of Tiled files and back in. Export loads the
 * tiles and maps, then hands each generated file to the put callback. Import loads the map file
 * into the caller's GameMap, lays the folder's maps over an unpacked copy and stores that copy
 * back, after which a tile sheet may follow. Host files and in-memory bytes share the same
 * templates, and failures at any stage come back as kTiledError.
 */
#include "tiled/tiled_folder.h"

#include <cstddef>
#include <cstdio>
#include <new>

#include "edition/ega_tiles.h"
#include "edition/egc_tiles.h"
#include "edition/sheet_import.h"
#include "maprender/canvas.h"
#include "maprender/map_writer.h"
#include "maprender/shape_sheet.h"
#include "platform/host_fs.h"
#include "platform/large_buffer.h"
#include "platform/memory_exhausted.h"
#include "tiled/cell_edit.h"
#include "tiled/tiled_error.h"
#include "tiled/tiled_writer.h"

namespace {

// The result points into the string's own storage, so it holds only while text is neither changed
// nor destroyed.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

int make_files(GameEdition edition, const ShapeSet& tiles, int tile_count, const MapData& maps,
               const std::function<int(const TiledFile&)>& put) {
  const EditionTraits& traits = edition_traits(edition);
  Bitmap sheet;
  ByteBuffer sheet_file;
  // The short-circuit keeps the steps in order: an undrawn sheet is not encoded, and an unencoded
  // one is not offered to put.
  if (make_shape_sheet(sheet, tiles, tile_count) < 0 || encode_map_bitmap(sheet, sheet_file) < 0 ||
      put(TiledFile{kSheetName, sheet_file}) < 0) {
    return kTiledError;
  }
  // One string serves the tileset and then each map, so put must copy whatever it wants to keep.
  std::string text;
  if (make_tiled_tileset(text, traits.tile_size, *traits.cell_to_tile, kSheetName) < 0 ||
      put(TiledFile{kTilesetName, bytes_of(text)}) < 0) {
    return kTiledError;
  }
  for (int i = 0; i < kContinentCount; ++i) {
    const Continent& continent = continents[static_cast<std::size_t>(i)];
    // Printed before the map is made, so that an error message appears under the title of its map.
    std::printf("[%s]\n", continent.title);
    if (make_tiled_map(text, continent_map(maps, i), traits.tile_size, *traits.cell_to_tile,
                       continent.title, kTilesetName) < 0 ||
        put(TiledFile{tiled_map_name(i), bytes_of(text)}) < 0) {
      return kTiledError;
    }
  }
  return 0;
}

int read_maps(GameEdition edition, const std::string& folder, const TextFileSource& source,
              MapData& maps) {
  const EditionTraits& traits = edition_traits(edition);
  // Edits gather in a copy that replaces maps only after the loop. If the third map fails, the
  // first two have changed the copy alone.
  MapData edited = maps;
  CellTiles tiles{};
  int changed = 0;
  for (int i = 0; i < kContinentCount; ++i) {
    const Continent& continent = continents[static_cast<std::size_t>(i)];
    std::printf("[%s]\n", continent.title);
    const TiledMapRules rules{traits.tile_size, traits.cell_to_tile, continent.title};
    const std::string name = tiled_map_name(i);
    const std::string path = folder.empty() ? name : join_data_path(folder, name);
    if (read_tiled_map(path, rules, source, tiles) < 0) return kTiledError;
    // The maps lie back to back at two cells a byte: 84 * 78 / 2 = 3276 bytes each, so map 2
    // starts at byte 6552.
    const std::span<std::uint8_t, kMapBytes> map(edited.data() + i * kMapBytes, kMapBytes);
    changed += apply_cell_tiles(map, tiles, *traits.cell_to_tile);
  }
  maps = edited;
  return changed;
}

// Reads the folder's maps onto maps and says, as mapedit import does, how many cells changed.
// Returns that number, or -1 after messages with maps unchanged.
int read_and_report(GameEdition edition, const std::string& folder, const TextFileSource& source,
                    MapData& maps) {
  const int changed = read_tiled_folder(edition, folder, source, maps);
  // Zero is a success and prints its line too; only a failure leaves it out.
  if (changed >= 0) std::printf("[%d cells changed]\n", changed);
  return changed;
}

// Export and import read the game data alike from host files or from bytes.
template <typename GameData>
int export_from(const GameData& data, const std::function<int(const TiledFile&)>& put) {
  ShapeSet tiles;
  GameMap game_map;
  MapData maps{};
  // One value carries both the number of tiles and, when negative, the failure.
  const int tile_count = load_edition_tiles(data, tiles);
  if (tile_count < 0 || load_game_map(data, game_map) < 0 || unpack_game_map(game_map, maps) < 0) {
    return kTiledError;
  }
  return make_tiled_folder(data.edition, tiles, tile_count, maps, put);
}

// Fills game_map before the folder is read, so after a failure it may hold the file as loaded,
// without the edits. Callers can rely on it only when the result is 0.
template <typename GameData>
int import_into(const GameData& data, const std::string& folder, const TextFileSource& source,
                GameMap& game_map) {
  MapData maps{};
  // The write-back check comes before the folder is read, so a map file that cannot go back is
  // refused before any Tiled map is opened.
  if (load_game_map(data, game_map) < 0 || check_write_back(game_map) < 0 ||
      unpack_game_map(game_map, maps) < 0) {
    return kTiledError;
  }
  if (read_and_report(data.edition, folder, source, maps) < 0) return kTiledError;
  return store_game_map(game_map, maps) < 0 ? kTiledError : 0;
}

// The sheet imported over the edition's tiles after the maps: the PC-98 tiles read out of the
// image that MAP.BIN went into, and stored there; the DOS tiles from their own file.
template <typename GameData>
int import_tiles(const GameData& data, const std::vector<std::uint8_t>& sheet,
                 const char* sheet_name, GameMap& game_map, GameFile& tiles) {
  std::vector<std::uint8_t> current;
  std::string tile_name;
  // The PC-98 branch needs no load from data, because game_map already holds the image; tiles
  // stays untouched there.
  if (data.edition == GameEdition::kPc98) {
    if (read_file_beside(game_map, kEgcFileName, current) < 0) return kTiledError;
    tile_name = game_map.path + "/" + kEgcFileName;
  } else {
    if (load_game_file(data, kEgaFileName, tiles) < 0) return kTiledError;
    current = tiles.file;
    tile_name = tiles.path;
  }
  SheetImport imported;
  if (import_tile_sheet(data.edition, sheet, sheet_name, current, tile_name.c_str(), 0, imported) <
      0) {
    return kTiledError;
  }
  // Returning here skips the store. For DOS, tiles has been loaded by now even so, which means the
  // caller must judge by the returned count and not by whether tiles is filled.
  if (imported.changed_tiles == 0) return 0;
  std::printf("[%d tiles changed]\n", imported.changed_tiles);
  // For PC-98 the target is the image that already carries the edited maps; an image loaded afresh
  // from data would lose them.
  GameFile& target = data.edition == GameEdition::kPc98 ? game_map : tiles;
  const char* name = data.edition == GameEdition::kPc98 ? kEgcFileName : kEgaFileName;
  if (store_game_file(target, name, imported.tile_file) < 0) return kTiledError;
  return imported.changed_tiles;
}

// The maps go first because the PC-98 tiles are stored on top of what import_into leaves in
// game_map. If the tile step then fails, game_map already holds the edited maps although the
// result is -1.
template <typename GameData>
int import_with_tiles(const GameData& data, const std::string& folder, const TextFileSource& source,
                      const std::vector<std::uint8_t>* sheet, const char* sheet_name,
                      GameMap& game_map, GameFile& tiles) {
  if (import_into(data, folder, source, game_map) < 0) return kTiledError;
  if (sheet == nullptr) return 0;
  // Covers the vectors and strings of the tile step; reading the maps has its own handler in
  // read_tiled_folder.
  try {
    return import_tiles(data, *sheet, sheet_name, game_map, tiles);
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kTiledError;
  }
}

}  // namespace

int import_tiled_folder(const EditionFiles& files, const std::string& folder,
                        const TextFileSource& source, const std::vector<std::uint8_t>* sheet,
                        const char* sheet_name, GameMap& game_map, GameFile& tiles) {
  return import_with_tiles(files, folder, source, sheet, sheet_name, game_map, tiles);
}

int import_tiled_folder(const EditionBytes& data, const std::string& folder,
                        const TextFileSource& source, const std::vector<std::uint8_t>* sheet,
                        const char* sheet_name, GameMap& game_map, GameFile& tiles) {
  return import_with_tiles(data, folder, source, sheet, sheet_name, game_map, tiles);
}

// Tiles and maps are loaded before the first call of put, so a load failure hands over no file at
// all.
int export_tiled_folder(const EditionFiles& files,
                        const std::function<int(const TiledFile&)>& put) {
  return export_from(files, put);
}

int export_tiled_folder(const EditionBytes& data, const std::function<int(const TiledFile&)>& put) {
  return export_from(data, put);
}

int import_tiled_folder(const EditionFiles& files, const std::string& folder,
                        const TextFileSource& source, GameMap& game_map) {
  return import_into(files, folder, source, game_map);
}

int import_tiled_folder(const EditionBytes& data, const std::string& folder,
                        const TextFileSource& source, GameMap& game_map) {
  return import_into(data, folder, source, game_map);
}

// Cuts at the last dot because the names contain others: "ov.1.Lands_of_Maelis" stays whole, where
// the first dot would leave "ov". The index is not checked and must be 0 to 3.
std::string tiled_map_name(int continent) {
  const std::string name = continents[static_cast<std::size_t>(continent)].file_name;
  return name.substr(0, name.rfind('.')) + ".tmj";
}

// Running out of memory inside put is caught here as well. Files that put took before a failure
// are not withdrawn.
int make_tiled_folder(GameEdition edition, const ShapeSet& tiles, int tile_count,
                      const MapData& maps, const std::function<int(const TiledFile&)>& put) {
  try {
    return make_files(edition, tiles, tile_count, maps, put);
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kTiledError;
  }
}

// Also catches a failed allocation inside source; maps is still as it was, since read_maps assigns
// it last.
int read_tiled_folder(GameEdition edition, const std::string& folder, const TextFileSource& source,
                      MapData& maps) {
  try {
    return read_maps(edition, folder, source, maps);
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kTiledError;
  }
}

int import_tiled_onto_edit(MapEdit& edit, const std::string& folder, const TextFileSource& source,
                           std::vector<CellChange>& changes) {
  changes.clear();
  // Starts from the current maps, not the opened ones, so cells set earlier count as changed
  // wherever the folder differs from them.
  MapData maps = edit.maps;
  if (read_and_report(edit.opened.edition, folder, source, maps) < 0) return kTiledError;
  try {
    replace_maps(edit, maps, changes);
  } catch (const std::bad_alloc&) {
    // The list may have been partly filled when memory ran out, so it is emptied again.
    changes.clear();
    print_memory_exhausted();
    return kTiledError;
  }
  return 0;
}
