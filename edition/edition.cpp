/*
 * Sends each request for tiles, a sheet or the maps to the loader of the chosen edition, then
 * passes the result to a finish function that turns it into a return value and a closing line.
 * Every operation comes once for host files and once for bytes in memory. Both overloads end in
 * the same finish function, so their closing lines cannot drift apart.
 */
#include "edition/edition.h"

#include <cstdio>

#include "diskimage/disk_image.h"
#include "edition/edition_error.h"
#include "edition/ega_tiles.h"
#include "edition/egc_tiles.h"
#include "edition/map_reader.h"
#include "maprender/shape_bitmap.h"
#include "maprender/shape_sheet.h"

namespace {

constexpr EditionTraits kPc98Traits{kEgcTileSize, kEgcTileCount, &kDiskCellToTile};
constexpr EditionTraits kDosTraits{kEgaTileSize, kEgaTileCount, &kDirectoryCellToTile};

// A shape bitmap holds 16 x 4 tiles, whichever edition it is drawn with.
constexpr std::uint32_t kShapeBitmapColumns = kSheetTilesAcross;
constexpr std::uint32_t kShapeBitmapRows = kShapeBitmapTileRows;

// The tile count after a load, or the map tool's last line after a failed one.
int finish_tiles(GameEdition edition, int load_result) {
  // A result that is not negative only means success here; the count returned comes from the
  // edition's traits, not from the loader.
  if (load_result < 0) {
    std::printf(edition == GameEdition::kDos ? "error: read shapes\n"
                                             : "error: read shapes from disk image\n");
    return kEditionError;
  }
  return edition_traits(edition).tile_count;
}

int finish_shape_bitmap(const char* name, int load_result) {
  if (load_result < 0) {
    std::printf("error: read shape bitmap '%s'\n", name);
    return kEditionError;
  }
  return 0;
}

// Lays out the tiles of a load as the edition's sheet and says what it holds.
int finish_sheet(int tile_count, const ShapeSet& tiles, Bitmap& sheet) {
  // The count is tested first, so after a failed load no sheet is laid out and the bracketed line
  // is not printed.
  if (tile_count < 0 || make_shape_sheet(sheet, tiles, tile_count) < 0) return kEditionError;
  std::printf("[%d tiles of %d x %d]\n", tile_count, tiles.tile_width, tiles.tile_height);
  return 0;
}

// 0 after a read of the maps, or the map tool's last line after a failed one.
int finish_map(GameEdition edition, const char* image_name, int read_result) {
  if (read_result >= 0) return 0;
  if (edition == GameEdition::kDos) {
    std::printf("error: read map data\n");
  } else {
    std::printf("error: read image file '%s'\n", image_name);
  }
  return kEditionError;
}

}  // namespace

const EditionTraits& edition_traits(GameEdition edition) {
  // The reference is to a constant with static lifetime, so a caller may keep it. Any value other
  // than kDos gets the PC-98 traits.
  return edition == GameEdition::kDos ? kDosTraits : kPc98Traits;
}

int load_edition_tiles(const EditionFiles& files, ShapeSet& tiles) {
  if (files.edition == GameEdition::kDos) {
    return finish_tiles(files.edition, load_ega_tiles(files.data_path, tiles));
  }
  return finish_tiles(files.edition,
                      load_egc_tiles(files.disk_image_path, kFdiHeaderSize, tiles, nullptr));
}

int load_edition_tiles(const EditionBytes& data, ShapeSet& tiles) {
  if (data.edition == GameEdition::kDos) {
    return finish_tiles(data.edition,
                        load_ega_tiles(data.tiles_file, data.tiles_file_name.c_str(), tiles));
  }
  return finish_tiles(
      data.edition, load_egc_tiles(data.disk_image, data.disk_image_name.c_str(), tiles, nullptr));
}

int make_edition_sheet(const EditionFiles& files, ShapeSet& tiles, Bitmap& sheet) {
  // The inner call fills tiles before finish_sheet runs, and finish_sheet sees the loaded set
  // because it takes tiles by reference.
  return finish_sheet(load_edition_tiles(files, tiles), tiles, sheet);
}

int make_edition_sheet(const EditionBytes& data, ShapeSet& tiles, Bitmap& sheet) {
  return finish_sheet(load_edition_tiles(data, tiles), tiles, sheet);
}

int load_map_tiles(const EditionFiles& files, const char* shape_path, ShapeSet& shapes) {
  // Success from load_edition_tiles is a tile count, such as 60, while this function promises 0,
  // so the count is dropped here.
  if (shape_path == nullptr) return load_edition_tiles(files, shapes) < 0 ? kEditionError : 0;
  return finish_shape_bitmap(
      shape_path, load_shape_bitmap(shape_path, shapes, kShapeBitmapColumns, kShapeBitmapRows));
}

int load_map_tiles(const EditionBytes& data, std::span<const std::uint8_t> shape_file,
                   const char* shape_name, ShapeSet& shapes) {
  // The name alone decides, not the bytes: an empty shape_file with a name still goes to the
  // bitmap loader, and bytes given with a null name are ignored.
  if (shape_name == nullptr) return load_edition_tiles(data, shapes) < 0 ? kEditionError : 0;
  return finish_shape_bitmap(shape_name, load_shape_bitmap(shape_file, shape_name, shapes,
                                                           kShapeBitmapColumns, kShapeBitmapRows));
}

int read_edition_map(const EditionFiles& files, MapData& maps) {
  if (files.edition == GameEdition::kDos) {
    // The empty name is never printed, since finish_map uses its image name only for the PC-98
    // edition.
    return finish_map(files.edition, "", read_map_from_dir(files.data_path, kMapFileName, maps));
  }
  return finish_map(files.edition, files.disk_image_path,
                    read_map_from_image(files.disk_image_path, kFdiHeaderSize, kMapFileName, maps));
}

int read_edition_map(const EditionBytes& data, MapData& maps) {
  if (data.edition == GameEdition::kDos) {
    return finish_map(data.edition, "",
                      read_map_from_dir(data.map_file, data.map_file_name.c_str(), maps));
  }
  return finish_map(
      data.edition, data.disk_image_name.c_str(),
      read_map_from_image(data.disk_image, data.disk_image_name.c_str(), kMapFileName, maps));
}
