/*
 * Turns the four-plane tile file of a disk image into a sheet of one-byte colour indices with a
 * 16-entry palette and, if asked, a 1-bit mask of the same sheet. load_egc_tiles owns the disk
 * image, while fill_egc_tiles sizes the buffers, opens the image, reads the file, decodes it and
 * derives the mask, in that order. The first step that fails prints a message and ends the load
 * with -1. The decoder only sets bits, so it relies on the zero fill done before it.
 */
#include "fdmosaic/egc_tiles.h"

#include <cstdio>
#include <new>
#include <vector>

#include "bitmap/pixel_convert.h"
#include "diskimage/disk_image.h"
#include "diskimage/image_file.h"

namespace {

// Each index bit switches one byte of the entry fully on: 1 blue, 2 red, 4 green, 8 reserved.
// Index 6 is therefore red plus green, and index 14 the same colour with reserved 0xFF.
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

// Splits the indices by plane 0 alone, which is worth 8: index 5 stays black here, while index 13
// is white.
constexpr std::array<PaletteEntry, 16> make_mask_source_palette() {
  std::array<PaletteEntry, 16> palette{};
  for (unsigned i = 8; i < palette.size(); ++i) {
    palette[i] = PaletteEntry{0xFF, 0xFF, 0xFF, 0xFF};
  }
  return palette;
}

// What each plane adds to a pixel's colour index, plane 0 first.
constexpr std::array<std::uint8_t, kEgcPlaneCount> kPlaneValue{8, 1, 2, 4};

constexpr std::size_t kTileSize = kEgcTileSize;
constexpr std::size_t kSheetWidth = kEgcSheetWidth;
// Pixels covered by one file byte; a 32-pixel tile row takes four.
constexpr std::size_t kQuarterWidth = 8;

// Gives vector count copies of value; prints the message of exhausted memory when it cannot.
template <typename T, typename Allocator>
bool allocate_filled(std::vector<T, Allocator>& buffer, std::size_t count, const T& value) {
  try {
    buffer.assign(count, value);
    return true;
  } catch (const std::bad_alloc&) {
    std::printf("error: memory exhausted!\n");
    return false;
  }
}

template <typename T, std::size_t N>
bool allocate_copy(std::vector<T>& buffer, const std::array<T, N>& values) {
  try {
    buffer.assign(values.begin(), values.end());
    return true;
  } catch (const std::bad_alloc&) {
    std::printf("error: memory exhausted!\n");
    return false;
  }
}

// bit_count gives the range of the indices, not their storage: the 4-bit sheet and the 1-bit mask
// both keep one byte per pixel.
void set_egc_geometry(ShapeSet& set, std::int32_t bit_count) {
  set.tile_width = kEgcTileSize;
  set.tile_height = kEgcTileSize;
  set.bit_count = bit_count;
  set.bytes_per_pixel = 1;
}

// Everything but the release of the image, which the caller does on every exit.
int fill_egc_tiles(DiskImage& image, const char* image_path, std::int32_t volume_offset,
                   ShapeSet& shapes, ShapeSet* mask) {
  set_egc_geometry(shapes, 4);
  if (!allocate_filled(shapes.pixels, kEgcSheetBytes, std::uint8_t{0}) ||
      !allocate_copy(shapes.palette, kEgcPalette)) {
    return -1;
  }
  if (mask != nullptr) {
    set_egc_geometry(*mask, 1);
    if (!allocate_filled(mask->pixels, kEgcSheetBytes, std::uint8_t{0}) ||
        !allocate_copy(mask->palette, kEgcMaskPalette)) {
      return -1;
    }
  }
  // Zero-filled, so that whatever a short EGCTILES.BIN leaves uncovered decodes as index 0.
  std::vector<std::uint8_t> file;
  if (!allocate_filled(file, kEgcFileBytes, std::uint8_t{0})) {
    return -1;
  }

  // The buffers are already set up here, so after a failure from this point on shapes has a
  // geometry and a palette but no usable tiles. Callers must go by the result.
  if (open_disk_image(image, image_path, volume_offset) < 0) {
    std::printf("error: read disk image '%s'\n", image_path);
    return -1;
  }
  if (read_image_file(image, kEgcFileName, file, 1) < 0) {
    std::printf("error: read disk image '%s/%s'\n", image_path, kEgcFileName);
    return -1;
  }
  // Fixed-extent spans do not check the length they are given; the fills above guarantee both
  // sizes.
  decode_egc_tiles(std::span<std::uint8_t, kEgcSheetBytes>(shapes.pixels.data(), kEgcSheetBytes),
                   std::span<const std::uint8_t, kEgcFileBytes>(file.data(), kEgcFileBytes));

  // Has to follow the decoding, whose pixels it converts. The special source palette keeps the
  // colour in the low three bits from affecting the mask.
  if (mask != nullptr &&
      convert_bit_count(kEgcSheetWidth, kEgcSheetHeight, 4, kEgcMaskSourcePalette, shapes.pixels, 1,
                        kEgcMaskPalette, &mask->pixels) < 0) {
    std::printf("error: convert bit count\n");
    return -1;
  }
  return 0;
}

}  // namespace

// The constexpr builders make these constant-initialised, so static initialisers in other files
// can use them.
const std::array<PaletteEntry, 16> kEgcPalette = make_egc_palette();
const std::array<PaletteEntry, 16> kEgcMaskSourcePalette = make_mask_source_palette();
const std::array<PaletteEntry, 2> kEgcMaskPalette{PaletteEntry{0x00, 0x00, 0x00, 0x00},
                                                  PaletteEntry{0xFF, 0xFF, 0xFF, 0xFF}};

int load_egc_tiles(const char* image_path, std::int32_t volume_offset, ShapeSet& shapes,
                   ShapeSet* mask) {
  DiskImage image;
  const int result = fill_egc_tiles(image, image_path, volume_offset, shapes, mask);
  // Also reached when opening failed, so the image is released on one path only.
  free_disk_image(image);
  return result;
}

// The sheet must be zero on entry. File byte 645, for example, is tile 1 (512), plane 1 (128), row
// 1 (4), second byte (1), so its top bit adds 1 to pixel (40,1), sheet offset 552.
void decode_egc_tiles(std::span<std::uint8_t, kEgcSheetBytes> sheet,
                      std::span<const std::uint8_t, kEgcFileBytes> file) {
  // The file is consumed strictly in order: tile after tile, plane after plane, row after row.
  std::size_t next = 0;
  int tile = 0;
  for (std::size_t slot_row = 0; slot_row < static_cast<std::size_t>(kEgcSheetSlotRows);
       ++slot_row) {
    // The tile count ends this loop partway through a slot row; slots after the last tile keep
    // their zeros.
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
              // The top bit is the leftmost pixel, so 0x01 lands seven pixels further right.
              if ((bits & (0x80U >> bit)) != 0) {
                // OR keeps what earlier planes left: a pixel set in planes 0 and 2 ends as 8 | 2 =
                // 10.
                sheet[row_start + x0 + bit] |= value;
              }
            }
          }
        }
      }
    }
  }
}
