#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "maprender/canvas.h"
#include "maprender/map_data.h"
#include "maprender/map_renderer.h"
#include "maprender/shape_set.h"

// The two editions of the game and where each keeps the maps and tiles that every program draws
// or edits: the PC-98 edition in the FAT12 volume of a floppy disk image (EGC tiles of 32 x 32
// pixels), the DOS edition in a data directory (EGA tiles of 16 x 16 pixels). Both keep their
// four continents in MAP.BIN. Their data is read from host files or from bytes in memory.

enum class GameEdition : std::uint8_t { kPc98, kDos };

// The disk image the programs read when told of none, in the current directory.
inline constexpr const char* kDefaultDiskImage = "OV_Orvane.fdi";

// The continents' file in either edition.
inline constexpr const char* kMapFileName = "MAP.BIN";

// What the programs draw an edition with.
struct EditionTraits {
  std::int32_t tile_size;          // the edition's tiles are square
  int tile_count;                  // tiles in the edition's tile file
  const CellToTile* cell_to_tile;  // the tile each cell code is drawn with
};
[[nodiscard]] const EditionTraits& edition_traits(GameEdition edition);

// An edition's game data on the host, as the programs are told where it is.
struct EditionFiles {
  GameEdition edition = GameEdition::kPc98;
  const char* disk_image_path = kDefaultDiskImage;  // PC-98: the floppy image, any container
  const char* data_path = nullptr;                  // DOS: the data directory; null: the current
};

// An edition's game data held in memory, each file with the name that messages give it. The
// bytes are borrowed and must outlive every call given the record.
struct EditionBytes {
  GameEdition edition = GameEdition::kPc98;
  std::span<const std::uint8_t> disk_image;  // PC-98: the floppy image file, any container
  std::string disk_image_name;
  std::span<const std::uint8_t> map_file;  // DOS: MAP.BIN
  std::string map_file_name;
  std::span<const std::uint8_t> tiles_file;  // DOS: EGATILES.BIN
  std::string tiles_file_name;
};

// Fills a zero-filled tile set with the edition's own tiles, ending a failure with its map
// tool's line ("error: read shapes from disk image" for the PC-98 edition, "error: read shapes"
// for the DOS edition). Returns the number of tiles, or -1 after messages; what was allocated
// stays in the set.
[[nodiscard]] int load_edition_tiles(const EditionFiles& files, ShapeSet& tiles);
[[nodiscard]] int load_edition_tiles(const EditionBytes& data, ShapeSet& tiles);

// shapesheet's sheet: the edition's own tiles (load_edition_tiles) laid out as a shape bitmap of
// 16 x 4 tiles (make_shape_sheet), then the line "[N tiles of W x H]". The sheet borrows the
// tiles' palette, so tiles must outlive it. Returns 0, or -1 after messages.
[[nodiscard]] int make_edition_sheet(const EditionFiles& files, ShapeSet& tiles, Bitmap& sheet);
[[nodiscard]] int make_edition_sheet(const EditionBytes& data, ShapeSet& tiles, Bitmap& sheet);

// The tiles that a map tool draws the edition's continents with: those of the shape bitmap when
// one is named (16 x 4 tiles; "error: read shape bitmap '<name>'" ends a failure), otherwise the
// edition's own. A null shape name names none. Returns 0, or -1 after messages.
[[nodiscard]] int load_map_tiles(const EditionFiles& files, const char* shape_path,
                                 ShapeSet& shapes);
[[nodiscard]] int load_map_tiles(const EditionBytes& data, std::span<const std::uint8_t> shape_file,
                                 const char* shape_name, ShapeSet& shapes);

// Reads MAP.BIN and unpacks the four continent maps into maps, ending a failure with the map
// tool's line ("error: read image file '<image>'" for the PC-98 edition, "error: read map data"
// for the DOS edition). Returns 0, or -1 after messages.
[[nodiscard]] int read_edition_map(const EditionFiles& files, MapData& maps);
[[nodiscard]] int read_edition_map(const EditionBytes& data, MapData& maps);
