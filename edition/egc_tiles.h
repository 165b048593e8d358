#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "bitmap/palette_entry.h"
#include "maprender/shape_set.h"

// The PC-98 edition's terrain tiles: EGCTILES.BIN in the disk image holds 60 tiles of 32 x 32
// pixels, each as four bit planes of 128 bytes (plane 0 first, 4 bytes per pixel row, leftmost
// pixel in the most significant bit). Plane 0 marks a pixel (value 8); planes 1, 2 and 3 add blue
// (1), red (2) and green (4).
inline constexpr std::int32_t kEgcTileSize = 32;
inline constexpr int kEgcTileCount = 60;
inline constexpr int kEgcPlaneCount = 4;
inline constexpr std::size_t kEgcPlaneBytes = 128;
inline constexpr std::size_t kEgcTileBytes = kEgcPlaneBytes * kEgcPlaneCount;  // 512
inline constexpr std::size_t kEgcFileBytes = kEgcTileBytes * kEgcTileCount;    // 30720
inline constexpr const char* kEgcFileName = "EGCTILES.BIN";

// The decoded sheet: 16 x 10 tile slots of one byte per pixel, tiles 0 to 59 in the first slots.
inline constexpr std::int32_t kEgcSheetSlotRows = 10;
inline constexpr std::int32_t kEgcSheetWidth = kSheetTilesAcross * kEgcTileSize;   // 512
inline constexpr std::int32_t kEgcSheetHeight = kEgcSheetSlotRows * kEgcTileSize;  // 320
inline constexpr std::size_t kEgcSheetBytes =
    static_cast<std::size_t>(kEgcSheetWidth) * kEgcSheetHeight;  // 163840

// The PC-98 digital eight colours twice over: bit 0 of the index is blue, bit 1 red, bit 2
// green; indices 8 to 15 repeat 0 to 7 with reserved 0xFF.
extern const std::array<PaletteEntry, 16> kEgcPalette;

// Fills a zero-filled shape set with the 60 EGC tiles read out of the disk image at
// image_path, and, when mask is given, a zero-filled mask set with 1 wherever a pixel's index
// is 8 or more. Returns 0, or -1 after messages; the buffers allocated stay in the sets.
[[nodiscard]] int load_egc_tiles(const char* image_path, std::int32_t volume_offset,
                                 ShapeSet& shapes, ShapeSet* mask);

// The same from the image file's bytes in memory, in any container that open_floppy_image
// recognises, image_name standing for its path in the messages.
[[nodiscard]] int load_egc_tiles(std::span<const std::uint8_t> image_file, const char* image_name,
                                 ShapeSet& shapes, ShapeSet* mask);

// ORs the planes of EGCTILES.BIN into a zero-filled sheet.
void decode_egc_tiles(std::span<std::uint8_t, kEgcSheetBytes> sheet,
                      std::span<const std::uint8_t, kEgcFileBytes> file);

// The inverse: the 60 tiles of the sheet (indices 0 to 15, the slots from 60 on not read) as
// the planes of EGCTILES.BIN, every byte of file written.
void encode_egc_tiles(std::span<const std::uint8_t, kEgcSheetBytes> sheet,
                      std::span<std::uint8_t, kEgcFileBytes> file);
