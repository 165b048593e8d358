#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "bitmap/palette_entry.h"
#include "maprender/shape_set.h"

// The DOS edition's tiles: EGATILES.BIN in the data directory holds 52 tiles of 16 x 16 pixels in
// four bit planes.
inline constexpr int kEgaTileCount = 52;
inline constexpr int kEgaTileSize = 16;
inline constexpr int kEgaTileRecordBytes = 128;  // 16 rows x 4 planes x 2
inline constexpr int kEgaTileFileBytes = kEgaTileCount * kEgaTileRecordBytes;  // 6656
inline constexpr const char* kEgaFileName = "EGATILES.BIN";

// The decoded sheet: 16 x 4 tile slots of one byte per pixel, tiles 0 to 51 in the first slots.
inline constexpr int kEgaSheetSlotRows = 4;
inline constexpr int kEgaSheetBytes =
    kEgaTileSize * kSheetTilesAcross * kEgaTileSize * kEgaSheetSlotRows;  // 16384

// The standard 16 EGA colours, index 6 brown.
extern const std::array<PaletteEntry, 16> kEgaPalette;

// Fills a zero-filled shape set with the 16 x 16 tiles of EGATILES.BIN in the data directory
// (the current directory when data_path is null) and the 16-colour EGA palette. Returns 0, or
// -1 after a message; the sheet and palette stay in the set either way.
[[nodiscard]] int load_ega_tiles(const char* data_path, ShapeSet& shapes);

// The same from EGATILES.BIN's bytes in memory, name standing for its path in the message.
[[nodiscard]] int load_ega_tiles(std::span<const std::uint8_t> file, const char* name,
                                 ShapeSet& shapes);

// Spreads the planar tile records of the file over a zero-filled 256 x 64 sheet of colour
// indices, 16 tiles to a sheet row.
void decode_ega_tiles(std::span<std::uint8_t, kEgaSheetBytes> sheet,
                      std::span<const std::uint8_t, kEgaTileFileBytes> file);

// The inverse: the 52 tiles of the sheet (indices 0 to 15, the slots from 52 on not read) as the
// planar tile records of EGATILES.BIN, every byte of file written.
void encode_ega_tiles(std::span<const std::uint8_t, kEgaSheetBytes> sheet,
                      std::span<std::uint8_t, kEgaTileFileBytes> file);
