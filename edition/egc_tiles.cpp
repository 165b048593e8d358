#include "edition/egc_tiles.h"

#include <cstdio>
#include <new>
#include <vector>

#include "bitmap/pixel_convert.h"
#include "edition/edition_error.h"
#include "edition/file_from_image.h"
#include "platform/memory_exhausted.h"

namespace {

constexpr std::array<PaletteEntry, 16> make_egc_palette() {
  std::array<PaletteEntry, 16> palette{};
  for (unsigned i = 0; i < palette.size(); ++i) {
    palette[i].blue = (i & 1U) != 0 ? 0xFF : 0x00;
    palette[i].red = (i & 2U) != 0 ? 0xFF : 0x00;
    palette[i].green = (i & 4U) != 0 ? 0xFF : 0x00;
    palette[i].reserved = (i & 8U) != 0 ? 0xFF : 0x00;
  }
  return palette;
}

constexpr std::array<PaletteEntry, 16> make_mask_source_palette() {
  std::array<PaletteEntry, 16> palette{};
  for (unsigned i = 8; i < palette.size(); ++i) {
    palette[i] = PaletteEntry{0xFF, 0xFF, 0xFF, 0xFF};
  }
  return palette;
}

// Only for building the mask set: indices 0 to 7 black, 8 to 15 white (all four bytes 0xFF),
// matched against black and white.
constexpr std::array<PaletteEntry, 16> kEgcMaskSourcePalette = make_mask_source_palette();
constexpr std::array<PaletteEntry, 2> kEgcMaskPalette{PaletteEntry{0x00, 0x00, 0x00, 0x00},
                                                      PaletteEntry{0xFF, 0xFF, 0xFF, 0xFF}};

// What each plane adds to a pixel's colour index, plane 0 first.
constexpr std::array<std::uint8_t, kEgcPlaneCount> kPlaneValue{8, 1, 2, 4};

constexpr std::size_t kTileSize = kEgcTileSize;
constexpr std::size_t kSheetWidth = kEgcSheetWidth;
constexpr std::size_t kQuarterWidth = 8;

// Everything after the sets are made: the file read out of the image with read_file, decoded
// into the sheet and, when a mask is wanted, reduced to it.
template <typename ReadFile>
int fill_egc_tiles(ShapeSet& shapes, ShapeSet* mask, ReadFile read_file) {
  // Zero-filled, so that whatever a short EGCTILES.BIN leaves uncovered decodes as index 0.
  std::vector<std::uint8_t> file;
  try {
    file.assign(kEgcFileBytes, std::uint8_t{0});
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kEditionError;
  }
  if (read_file(std::span<std::uint8_t>(file)) < 0) return kEditionError;
  decode_egc_tiles(std::span<std::uint8_t, kEgcSheetBytes>(shapes.pixels.data(), kEgcSheetBytes),
                   std::span<const std::uint8_t, kEgcFileBytes>(file.data(), kEgcFileBytes));

  if (mask != nullptr &&
      convert_bit_count(kEgcSheetWidth, kEgcSheetHeight, 4, kEgcMaskSourcePalette, shapes.pixels, 1,
                        kEgcMaskPalette, &mask->pixels) < 0) {
    std::printf("error: convert bit count\n");
    return kEditionError;
  }
  return 0;
}

// Sets up the sets, then fills them: every buffer exists before the image is looked at.
template <typename ReadFile>
int load_with(ShapeSet& shapes, ShapeSet* mask, ReadFile read_file) {
  if (make_tile_sheet(shapes, kEgcTileSize, kEgcSheetSlotRows, 4, kEgcPalette) < 0) {
    return kEditionError;
  }
  if (mask != nullptr &&
      make_tile_sheet(*mask, kEgcTileSize, kEgcSheetSlotRows, 1, kEgcMaskPalette) < 0) {
    return kEditionError;
  }
  return fill_egc_tiles(shapes, mask, read_file);
}

}  // namespace

const std::array<PaletteEntry, 16> kEgcPalette = make_egc_palette();

int load_egc_tiles(const char* image_path, std::int32_t volume_offset, ShapeSet& shapes,
                   ShapeSet* mask) {
  return load_with(shapes, mask, [image_path, volume_offset](std::span<std::uint8_t> file) {
    return read_file_from_image(image_path, volume_offset, kEgcFileName, file);
  });
}

int load_egc_tiles(std::span<const std::uint8_t> image_file, const char* image_name,
                   ShapeSet& shapes, ShapeSet* mask) {
  return load_with(shapes, mask, [image_file, image_name](std::span<std::uint8_t> file) {
    return read_file_from_image(image_file, image_name, kEgcFileName, file);
  });
}

void decode_egc_tiles(std::span<std::uint8_t, kEgcSheetBytes> sheet,
                      std::span<const std::uint8_t, kEgcFileBytes> file) {
  // The file is consumed strictly in order: tile after tile, plane after plane, row after row.
  std::size_t next = 0;
  int tile = 0;
  for (std::size_t slot_row = 0; slot_row < static_cast<std::size_t>(kEgcSheetSlotRows);
       ++slot_row) {
    for (std::size_t slot_column = 0;
         slot_column < static_cast<std::size_t>(kSheetTilesAcross) && tile < kEgcTileCount;
         ++slot_column, ++tile) {
      for (const std::uint8_t value : kPlaneValue) {
        for (std::size_t y = 0; y < kTileSize; ++y) {
          const std::size_t row_start =
              (slot_row * kTileSize + y) * kSheetWidth + slot_column * kTileSize;
          for (std::size_t x0 = 0; x0 < kTileSize; x0 += kQuarterWidth) {
            const unsigned bits = file[next++];
            for (std::size_t bit = 0; bit < kQuarterWidth; ++bit) {
              if ((bits & (0x80U >> bit)) != 0) {
                sheet[row_start + x0 + bit] |= value;
              }
            }
          }
        }
      }
    }
  }
}

void encode_egc_tiles(std::span<const std::uint8_t, kEgcSheetBytes> sheet,
                      std::span<std::uint8_t, kEgcFileBytes> file) {
  // The file is written in the order decode_egc_tiles reads it.
  std::size_t next = 0;
  for (std::size_t tile = 0; tile < static_cast<std::size_t>(kEgcTileCount); ++tile) {
    const std::size_t slot_row = tile / kSheetTilesAcross;
    const std::size_t slot_column = tile % kSheetTilesAcross;
    for (const std::uint8_t value : kPlaneValue) {
      for (std::size_t y = 0; y < kTileSize; ++y) {
        const std::size_t row_start =
            (slot_row * kTileSize + y) * kSheetWidth + slot_column * kTileSize;
        for (std::size_t x0 = 0; x0 < kTileSize; x0 += kQuarterWidth) {
          unsigned bits = 0;
          for (std::size_t bit = 0; bit < kQuarterWidth; ++bit) {
            if ((sheet[row_start + x0 + bit] & value) != 0) bits |= 0x80U >> bit;
          }
          file[next++] = static_cast<std::uint8_t>(bits);
        }
      }
    }
  }
}
