/*
 * Converts the DOS edition's tile file to and from a sheet of one byte per pixel, and loads it
 * into a ShapeSet. In the file a pixel's colour is spread over four one-bit planes; in the sheet
 * it is one number from 0 to 15. Both load_ega_tiles overloads hand load_with a reader for their
 * source, and load_with prepares the sheet, reads the whole file and only then decodes it.
 */
#include "edition/ega_tiles.h"

#include <array>
#include <cstddef>

#include "edition/data_file.h"
#include "edition/edition_error.h"

namespace {

constexpr std::size_t kSheetStride = kEgaTileSize * kSheetTilesAcross;  // 256 bytes a row

// The standard EGA colours: bit 0 blue, bit 1 green, bit 2 red, bit 3 intensity; index 6 is
// brown rather than dark yellow.
constexpr PaletteEntry ega_colour(int index) {
  const bool bright = (index & 8) != 0;
  const std::uint8_t on = bright ? 0xFF : 0xAA;
  const std::uint8_t off = bright ? 0x55 : 0x00;
  // The general rule would give index 6 green and red at 0xAA; brown has its green lowered to
  // 0x55.
  if (index == 6) return PaletteEntry{0x00, 0x55, 0xAA, 0};
  // The components go in as blue, green, red. Index 12 has the intensity and red bits set, which
  // gives 0x55, 0x55, 0xFF.
  return PaletteEntry{(index & 1) != 0 ? on : off, (index & 2) != 0 ? on : off,
                      (index & 4) != 0 ? on : off, 0};
}

constexpr std::array<PaletteEntry, 16> make_ega_palette() {
  std::array<PaletteEntry, 16> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = ega_colour(static_cast<int>(i));
  return palette;
}

}  // namespace

const std::array<PaletteEntry, 16> kEgaPalette = make_ega_palette();

// Bits are only ever added to the sheet, so it must be zero-filled on entry; old pixels would mix
// with the new colours.
void decode_ega_tiles(std::span<std::uint8_t, kEgaSheetBytes> sheet,
                      std::span<const std::uint8_t, kEgaTileFileBytes> file) {
  const std::uint8_t* next = file.data();
  for (std::size_t tile = 0; tile < static_cast<std::size_t>(kEgaTileCount); ++tile) {
    // Tile 17 is in the second row of tiles and the second column: 1 * 16 * 256 + 1 * 16 = byte
    // 4112.
    std::uint8_t* tile_origin = sheet.data() +
                                tile / kSheetTilesAcross * kEgaTileSize * kSheetStride +
                                tile % kSheetTilesAcross * kEgaTileSize;
    for (std::size_t y = 0; y < static_cast<std::size_t>(kEgaTileSize); ++y) {
      std::uint8_t* row = tile_origin + y * kSheetStride;
      // Each pixel row takes 8 bytes: for every plane, lowest colour bit first, one byte for the
      // left 8 pixels and one for the right 8.
      for (unsigned plane = 0; plane < 4; ++plane) {
        const auto value = static_cast<std::uint8_t>(1u << plane);
        for (std::size_t half = 0; half < 16; half += 8) {
          const unsigned bits = *next++;
          for (std::size_t bit = 0; bit < 8; ++bit) {
            // The highest bit is the leftmost pixel. A pixel set in planes 0 and 2 alone ends as 1
            // + 4 = colour 5.
            if ((bits & (0x80u >> bit)) != 0) row[half + bit] |= value;
          }
        }
      }
    }
  }
}

void encode_ega_tiles(std::span<const std::uint8_t, kEgaSheetBytes> sheet,
                      std::span<std::uint8_t, kEgaTileFileBytes> file) {
  // The file is written in the order decode_ega_tiles reads it.
  std::uint8_t* next = file.data();
  for (std::size_t tile = 0; tile < static_cast<std::size_t>(kEgaTileCount); ++tile) {
    const std::uint8_t* tile_origin = sheet.data() +
                                      tile / kSheetTilesAcross * kEgaTileSize * kSheetStride +
                                      tile % kSheetTilesAcross * kEgaTileSize;
    for (std::size_t y = 0; y < static_cast<std::size_t>(kEgaTileSize); ++y) {
      const std::uint8_t* row = tile_origin + y * kSheetStride;
      for (unsigned plane = 0; plane < 4; ++plane) {
        const unsigned value = 1u << plane;
        for (std::size_t half = 0; half < 16; half += 8) {
          unsigned bits = 0;
          for (std::size_t bit = 0; bit < 8; ++bit) {
            // Only a pixel's low four bits reach the file, so a sheet value of 0x15 would be
            // stored as 5.
            if ((row[half + bit] & value) != 0) bits |= 0x80u >> bit;
          }
          *next++ = static_cast<std::uint8_t>(bits);
        }
      }
    }
  }
}

namespace {

// Sets up the sheet and palette, takes the records with read_records and decodes them.
template <typename ReadRecords>
int load_with(ShapeSet& shapes, ReadRecords read_records) {
  // The sheet is made before anything is read, so a failed read leaves it allocated in shapes.
  if (make_tile_sheet(shapes, kEgaTileSize, kEgaSheetSlotRows, 4, kEgaPalette) < 0) {
    return kEditionError;
  }
  // Left uninitialized because read_data_file succeeds only after filling the whole buffer, and a
  // failure returns before decoding.
  std::array<std::uint8_t, kEgaTileFileBytes> records;
  if (read_records(std::span<std::uint8_t>(records)) < 0) return kEditionError;
  // A fixed-size span does not check the length behind a bare pointer, so this relies on
  // make_tile_sheet having provided at least kEgaSheetBytes pixels.
  decode_ega_tiles(std::span<std::uint8_t, kEgaSheetBytes>(shapes.pixels.data(), kEgaSheetBytes),
                   records);
  return 0;
}

}  // namespace

int load_ega_tiles(const char* data_path, ShapeSet& shapes) {
  return load_with(shapes, [data_path](std::span<std::uint8_t> records) {
    return read_data_file(data_path, kEgaFileName, records);
  });
}

int load_ega_tiles(std::span<const std::uint8_t> file, const char* name, ShapeSet& shapes) {
  return load_with(shapes, [file, name](std::span<std::uint8_t> records) {
    return read_data_file(file, name, records);
  });
}
