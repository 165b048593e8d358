#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "edition/edition.h"
#include "edition/game_file.h"

// The game's tiles from a repainted sheet: the inverse of the decoding that the map tools draw
// with. The sheet is the one shapesheet writes (16 tiles a row, 4 rows: 512 x 128 pixels for
// the PC-98 edition's 32 x 32 tiles, 256 x 64 for the DOS edition's 16 x 16), as a BMP file of
// any bit count the reader accepts. Only the slots of the game's tiles are read (60 and 52).
//
// Each pixel must be one of the edition's 16 colours, compared by red, green and blue. The
// PC-98 palette holds each colour twice, index i and i + 8 told apart only by the plane that
// marks pixels: an indexed sheet whose first 16 entries are the edition's colours in order,
// each i and i + 8 differing in one of their four bytes (as in shapesheet's sheet), is read
// index for index; otherwise a pixel whose colour did not change keeps its old index and a
// changed pixel keeps the marking plane of the pixel it replaces, so that a sheet that went
// through a 24-bit editor unchanged gives the same file back.

// What an import of a sheet made.
struct SheetImport {
  std::vector<std::uint8_t> tile_file;  // the new tile file, bytes past the tiles kept
  int changed_tiles = 0;                // the game's tiles with any pixel changed
  int mapped_pixels = 0;                // pixels taken to the nearest colour (with nearest)
};

// Makes the edition's new tile file from the sheet's bytes (sheet_name standing for its path in
// the messages) and the current tile file's bytes (EGCTILES.BIN of exactly 30720 bytes, or
// EGATILES.BIN of at least 6656; tile_name in the messages). Slots past the game's tiles
// that hold anything but the first colour are left out with "warning: '<sheet>' tiles N to
// 63 are not the game's and were left out". With nearest nonzero, pixels of other colours
// take the nearest of the 16 (the bitmap library's rule) and "[N pixels mapped to the nearest
// colour]" says how many; without it, the first of them in tile, row and column order refuses
// the sheet. Returns 0, or -1 after messages: the reader's line and "error: read '<sheet>'",
// "error: '<sheet>' is W x H pixels, not 512 x 128", "error: '<sheet>' tile T pixel (X, Y) is
// #RRGGBB, not one of the game's 16 colours (N pixels in all)", "error: read '<tile file>'",
// "error: memory exhausted!".
[[nodiscard]] int import_tile_sheet(GameEdition edition, std::span<const std::uint8_t> sheet_file,
                                    const char* sheet_name, std::span<const std::uint8_t> tile_file,
                                    const char* tile_name, int nearest, SheetImport& result);

// shapesheet import, before the sheet is read: the edition's tile file (EGCTILES.BIN in the
// disk image, EGATILES.BIN in the data directory) loaded from the game data, then the refusals
// that need no sheet: a write-protected image (see check_write_back) and a read-only file
// ("error: '<path>' is read-only", then for an image "error: write disk image '<path>'").
// Returns 0, or -1 after messages.
[[nodiscard]] int open_tile_import(const EditionFiles& files, GameFile& tiles);
[[nodiscard]] int open_tile_import(const EditionBytes& data, GameFile& tiles);

// The sheet imported over the tile file opened (import_tile_sheet), then "[N tiles changed]";
// when any changed, the new tile file stored where it goes back (store_game_file), ready for
// save_game_file. Returns the number of tiles changed, or -1 after messages.
[[nodiscard]] int import_sheet_into(GameFile& tiles, std::span<const std::uint8_t> sheet_file,
                                    const char* sheet_name, int nearest);

// Reads a sheet from the host: the whole file at path, of at most 16 MiB (no sheet of the
// game's tiles comes near). Returns 0, or -1 after "error: open '<path>'", "error: read
// '<path>'" or "error: memory exhausted!".
[[nodiscard]] int read_sheet_file(const char* path, std::vector<std::uint8_t>& bytes);
