#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "edition/edition.h"
#include "edition/game_map.h"
#include "edition/map_edit.h"
#include "maprender/map_data.h"
#include "maprender/shape_set.h"
#include "tiled/tiled_reader.h"

// A folder of Tiled files for one edition: the edition's tiles as a shape sheet, a tileset over
// it, and one map of each continent. Export makes one from the game data, import reads the
// edited maps back.

inline constexpr const char* kSheetName = "tiles.bmp";
inline constexpr const char* kTilesetName = "tiles.tsj";

// The largest map or tileset an import reads ("error: read '<path>'" beyond it): far above any
// of 84 x 78 cells, however Tiled lays the text out.
inline constexpr std::size_t kMaxTiledFileBytes = std::size_t{16} << 20;

// The map of continent i: its BMP file's name with the extension ".tmj".
[[nodiscard]] std::string tiled_map_name(int continent);

// One file of a folder, as export makes it; the bytes live until put returns.
struct TiledFile {
  std::string name;  // kSheetName, kTilesetName or a map's name
  std::span<const std::uint8_t> bytes;
};

// Makes the files of a folder in order: the sheet of the edition's tiles (tile_count of them),
// the tileset, then the four maps, each announced with "[<title>]" before it is made. Each file
// goes to put as soon as it is made; a negative result from put stops the export. Returns 0,
// or -1 after messages.
[[nodiscard]] int make_tiled_folder(GameEdition edition, const ShapeSet& tiles, int tile_count,
                                    const MapData& maps,
                                    const std::function<int(const TiledFile&)>& put);

// Reads the four maps of the folder (folder, a separator and the map's name; the name alone
// when folder is empty) from source, each announced with "[<title>]", and brings the unpacked
// maps in line with their cells. Every map is read and checked before any is changed. Returns
// the number of cells changed, or -1 after messages with maps unchanged.
[[nodiscard]] int read_tiled_folder(GameEdition edition, const std::string& folder,
                                    const TextFileSource& source, MapData& maps);

// mapedit export as a whole: the edition's own tiles and MAP.BIN's four maps read from the game
// data (on the host or in memory), then the folder's files made and handed to put in order, as
// make_tiled_folder does. Returns 0, or -1 after messages.
[[nodiscard]] int export_tiled_folder(const EditionFiles& files,
                                      const std::function<int(const TiledFile&)>& put);
[[nodiscard]] int export_tiled_folder(const EditionBytes& data,
                                      const std::function<int(const TiledFile&)>& put);

// mapedit import up to the write: MAP.BIN loaded from the game data and checked that it can go
// back, the folder's four maps read into it ("[<N> cells changed]" once all are read), and the
// edited maps stored in game_map, whose game_map_file then holds what goes back. Returns 0, or
// -1 after messages.
[[nodiscard]] int import_tiled_folder(const EditionFiles& files, const std::string& folder,
                                      const TextFileSource& source, GameMap& game_map);
[[nodiscard]] int import_tiled_folder(const EditionBytes& data, const std::string& folder,
                                      const TextFileSource& source, GameMap& game_map);

// mapedit import with the folder's tiles.bmp as well: import_tiled_folder, then, when sheet is
// given (the bytes of tiles.bmp, sheet_name its path), the sheet imported over the edition's
// tiles (import_tile_sheet). When any tile changed, "[<N> tiles changed]" follows the cells'
// line and the new tile file is stored where it goes back: for the PC-98 edition into the same
// disk image as MAP.BIN (game_map), so that one save writes both; for the DOS edition into
// tiles, DATA-PATH/EGATILES.BIN read here. A sheet that changes no tile adds nothing. Returns
// the number of tiles changed, or -1 after messages.
[[nodiscard]] int import_tiled_folder(const EditionFiles& files, const std::string& folder,
                                      const TextFileSource& source,
                                      const std::vector<std::uint8_t>* sheet,
                                      const char* sheet_name, GameMap& game_map, GameFile& tiles);
[[nodiscard]] int import_tiled_folder(const EditionBytes& data, const std::string& folder,
                                      const TextFileSource& source,
                                      const std::vector<std::uint8_t>* sheet,
                                      const char* sheet_name, GameMap& game_map, GameFile& tiles);

// mapedit import onto an edit: the folder's four maps read onto the edit's current maps
// ("[<N> cells changed]" once all are read, counted from the current maps), which they then
// replace, so that cells set before are replaced as an import into the data would replace
// them. changes is given each cell that changed, with its codes before and after. Returns 0,
// or -1 after messages with the edit unchanged and changes empty.
[[nodiscard]] int import_tiled_onto_edit(MapEdit& edit, const std::string& folder,
                                         const TextFileSource& source,
                                         std::vector<CellChange>& changes);
