#include "edition/sheet_import.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <new>
#include <string>

#include "bitmap/bitmap_reader.h"
#include "bitmap/byte_stream.h"
#include "bitmap/pixel_convert.h"
#include "edition/edition_error.h"
#include "edition/ega_tiles.h"
#include "edition/egc_tiles.h"
#include "maprender/map_writer.h"
#include "maprender/shape_sheet.h"
#include "platform/host_fs.h"
#include "platform/memory_exhausted.h"

namespace {

constexpr int kColourCount = 16;
constexpr int kMarkBit = 8;  // the PC-98 plane that marks pixels
constexpr int kNoColour = -1;

// The edition's sheet and tile file as an import sees them.
struct SheetRules {
  std::int32_t tile_size;
  int tile_count;
  std::span<const PaletteEntry> palette;
  std::size_t decoded_bytes;    // the decoded sheet of all slot rows
  std::size_t tile_file_bytes;  // the tiles' part of the tile file
  bool exact_file;              // EGCTILES.BIN holds nothing else
  bool marked;                  // each colour twice, index i + 8 marking it
};

SheetRules rules_of(GameEdition edition) {
  if (edition == GameEdition::kDos) {
    return {kEgaTileSize,      kEgaTileCount, kEgaPalette, kEgaSheetBytes,
            kEgaTileFileBytes, false,         false};
  }
  return {kEgcTileSize, kEgcTileCount, kEgcPalette, kEgcSheetBytes, kEgcFileBytes, true, true};
}

bool same_colour(const PaletteEntry& a, const PaletteEntry& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The lowest index of the edition's palette with this colour, or kNoColour.
int colour_index(const SheetRules& rules, const PaletteEntry& colour) {
  for (int i = 0; i < kColourCount; ++i) {
    if (same_colour(rules.palette[static_cast<std::size_t>(i)], colour)) return i;
  }
  return kNoColour;
}

// An indexed sheet is read index for index when its first 16 entries are the edition's colours
// in order and, on the PC-98 palette, each i and i + 8 differ in one of their four bytes: only
// then does an index say which of the two a pixel is.
bool reads_index_for_index(const SheetRules& rules, int bit_count,
                           std::span<const PaletteEntry> palette) {
  if (!rules.marked || bit_count < 4 || bit_count > 8 ||
      palette.size() < static_cast<std::size_t>(kColourCount)) {
    return false;
  }
  for (std::size_t i = 0; i < static_cast<std::size_t>(kColourCount); ++i) {
    if (!same_colour(palette[i], rules.palette[i])) return false;
  }
  for (std::size_t i = 0; i < static_cast<std::size_t>(kMarkBit); ++i) {
    if (palette[i] == palette[i + kMarkBit]) return false;
  }
  return true;
}

// The index a pixel of colour `colour` (an index of the edition's palette) takes where old
// stood: on the PC-98 tiles a colour that did not change keeps its old index, and a changed one
// the marking plane of the pixel it replaces.
int new_index(const SheetRules& rules, int colour, int old) {
  if (!rules.marked) return colour;
  const std::span<const PaletteEntry> palette = rules.palette;
  if (same_colour(palette[static_cast<std::size_t>(old)],
                  palette[static_cast<std::size_t>(colour)])) {
    return old;
  }
  return (colour & (kMarkBit - 1)) | (old & kMarkBit);
}

// The sheet as read: its header, palette and pixels, and every pixel as blue, green, red.
struct ReadSheet {
  BitmapHeader header;
  PaletteSlot palette;
  PixelSlot pixels;
  ByteBuffer colours;
};

std::size_t sheet_offset(const SheetRules& rules, int tile, int x, int y) {
  const auto size = static_cast<std::size_t>(rules.tile_size);
  const std::size_t width = size * kSheetTilesAcross;
  return (static_cast<std::size_t>(tile / kSheetTilesAcross) * size + static_cast<std::size_t>(y)) *
             width +
         static_cast<std::size_t>(tile % kSheetTilesAcross) * size + static_cast<std::size_t>(x);
}

PaletteEntry colour_at(const ReadSheet& sheet, std::size_t offset) {
  const std::size_t at = offset * 3;
  return PaletteEntry{sheet.colours[at], sheet.colours[at + 1], sheet.colours[at + 2], 0};
}

int read_sheet(const SheetRules& rules, std::span<const std::uint8_t> file, const char* name,
               ReadSheet& sheet) {
  ByteReadStream stream(file);
  const int read = read_bitmap(stream, sheet.header, &sheet.palette, &sheet.pixels, 0);
  if (read == kBitmapNoMemory) {
    print_memory_exhausted();
    return kEditionError;
  }
  if (read < 0) {
    std::printf("error: read '%s'\n", name);
    return kEditionError;
  }
  const std::int64_t width = rules.tile_size * kSheetTilesAcross;
  const std::int64_t height = rules.tile_size * kShapeBitmapTileRows;
  if (sheet.header.width != width || sheet.header.height != height) {
    std::printf("error: '%s' is %lu x %ld pixels, not %lld x %lld\n", name,
                static_cast<unsigned long>(sheet.header.width),
                static_cast<long>(sheet.header.height), static_cast<long long>(width),
                static_cast<long long>(height));
    return kEditionError;
  }
  const int converted = convert_bit_count(static_cast<std::int32_t>(width),
                                          static_cast<std::int32_t>(height), sheet.header.bit_count,
                                          sheet.palette, sheet.pixels, 24, {}, &sheet.colours);
  if (converted == kBitmapNoMemory) {
    print_memory_exhausted();
    return kEditionError;
  }
  if (converted < 0) {
    std::printf("error: read '%s'\n", name);
    return kEditionError;
  }
  return 0;
}

// Says once when a slot past the game's tiles holds anything but the first colour.
void warn_of_spare_slots(const SheetRules& rules, const ReadSheet& sheet, bool by_index,
                         const char* name) {
  for (int tile = rules.tile_count; tile < kShapeBitmapSlots; ++tile) {
    for (int y = 0; y < rules.tile_size; ++y) {
      for (int x = 0; x < rules.tile_size; ++x) {
        const std::size_t offset = sheet_offset(rules, tile, x, y);
        const bool first = by_index ? sheet.pixels[offset] == 0
                                    : same_colour(colour_at(sheet, offset), rules.palette[0]);
        if (!first) {
          std::printf("warning: '%s' tiles %d to %d are not the game's and were left out\n", name,
                      rules.tile_count, kShapeBitmapSlots - 1);
          return;
        }
      }
    }
  }
}

// The first pixel of a colour outside the palette, and how many there are.
struct OffPalette {
  int count = 0;
  int tile = 0;
  int x = 0;
  int y = 0;
  PaletteEntry colour;
};

int import_sheet(GameEdition edition, std::span<const std::uint8_t> sheet_file,
                 const char* sheet_name, std::span<const std::uint8_t> tile_file,
                 const char* tile_name, int nearest, SheetImport& result) {
  const SheetRules rules = rules_of(edition);
  if (tile_file.size() < rules.tile_file_bytes ||
      (rules.exact_file && tile_file.size() != rules.tile_file_bytes)) {
    std::printf("error: read '%s'\n", tile_name);
    return kEditionError;
  }
  ReadSheet sheet;
  if (read_sheet(rules, sheet_file, sheet_name, sheet) < 0) return kEditionError;
  const bool by_index = reads_index_for_index(rules, sheet.header.bit_count, sheet.palette);
  warn_of_spare_slots(rules, sheet, by_index, sheet_name);

  // The tiles as they stand, and the new tiles over them.
  std::vector<std::uint8_t> old_tiles(rules.decoded_bytes, 0);
  if (edition == GameEdition::kDos) {
    decode_ega_tiles(
        std::span<std::uint8_t, kEgaSheetBytes>(old_tiles.data(), kEgaSheetBytes),
        std::span<const std::uint8_t, kEgaTileFileBytes>(tile_file.data(), kEgaTileFileBytes));
  } else {
    decode_egc_tiles(std::span<std::uint8_t, kEgcSheetBytes>(old_tiles.data(), kEgcSheetBytes),
                     std::span<const std::uint8_t, kEgcFileBytes>(tile_file.data(), kEgcFileBytes));
  }
  std::vector<std::uint8_t> new_tiles = old_tiles;

  OffPalette off;
  result.changed_tiles = 0;
  result.mapped_pixels = 0;
  for (int tile = 0; tile < rules.tile_count; ++tile) {
    bool changed = false;
    for (int y = 0; y < rules.tile_size; ++y) {
      for (int x = 0; x < rules.tile_size; ++x) {
        // Sheet and decoded tiles share the layout of their first four slot rows.
        const std::size_t offset = sheet_offset(rules, tile, x, y);
        const int old = old_tiles[offset];
        int index = 0;
        if (by_index && sheet.pixels[offset] < kColourCount) {
          index = sheet.pixels[offset];
        } else {
          const PaletteEntry colour = colour_at(sheet, offset);
          int found = colour_index(rules, colour);
          if (found == kNoColour && nearest != 0) {
            found = nearest_palette_index(colour.red, colour.green, colour.blue, rules.palette,
                                          kColourCount);
            ++result.mapped_pixels;
          }
          if (found == kNoColour) {
            if (off.count++ == 0) off = OffPalette{1, tile, x, y, colour};
            continue;
          }
          index = new_index(rules, found, old);
        }
        new_tiles[offset] = static_cast<std::uint8_t>(index);
        changed = changed || index != old;
      }
    }
    if (changed) ++result.changed_tiles;
  }
  if (off.count > 0) {
    std::printf(
        "error: '%s' tile %d pixel (%d, %d) is #%02X%02X%02X, not one of the game's 16 colours "
        "(%d pixels in all)\n",
        sheet_name, off.tile, off.x, off.y, off.colour.red, off.colour.green, off.colour.blue,
        off.count);
    return kEditionError;
  }
  if (nearest != 0) {
    std::printf("[%d pixels mapped to the nearest colour]\n", result.mapped_pixels);
  }

  result.tile_file.assign(tile_file.begin(), tile_file.end());
  if (edition == GameEdition::kDos) {
    encode_ega_tiles(
        std::span<const std::uint8_t, kEgaSheetBytes>(new_tiles.data(), kEgaSheetBytes),
        std::span<std::uint8_t, kEgaTileFileBytes>(result.tile_file.data(), kEgaTileFileBytes));
  } else {
    encode_egc_tiles(
        std::span<const std::uint8_t, kEgcSheetBytes>(new_tiles.data(), kEgcSheetBytes),
        std::span<std::uint8_t, kEgcFileBytes>(result.tile_file.data(), kEgcFileBytes));
  }
  return 0;
}

}  // namespace

int import_tile_sheet(GameEdition edition, std::span<const std::uint8_t> sheet_file,
                      const char* sheet_name, std::span<const std::uint8_t> tile_file,
                      const char* tile_name, int nearest, SheetImport& result) {
  try {
    return import_sheet(edition, sheet_file, sheet_name, tile_file, tile_name, nearest, result);
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kEditionError;
  }
}

namespace {

const char* tile_file_name(GameEdition edition) {
  return edition == GameEdition::kDos ? kEgaFileName : kEgcFileName;
}

template <typename GameData>
int open_import(const GameData& data, GameFile& tiles) {
  if (load_game_file(data, tile_file_name(data.edition), tiles) < 0 ||
      check_write_back(tiles) < 0) {
    return kEditionError;
  }
  // A yes could not be honoured for a read-only file: it is refused before the sheet is read.
  if (refuse_read_only(tiles.path.c_str()) < 0) {
    if (tiles.edition == GameEdition::kPc98) {
      std::printf("error: write disk image '%s'\n", tiles.path.c_str());
    }
    return kEditionError;
  }
  return 0;
}

}  // namespace

int open_tile_import(const EditionFiles& files, GameFile& tiles) {
  return open_import(files, tiles);
}

int open_tile_import(const EditionBytes& data, GameFile& tiles) {
  return open_import(data, tiles);
}

int import_sheet_into(GameFile& tiles, std::span<const std::uint8_t> sheet_file,
                      const char* sheet_name, int nearest) {
  SheetImport imported;
  try {
    // From an image the tile file is named as it is found there.
    const std::string tile_name =
        tiles.edition == GameEdition::kDos ? tiles.path : tiles.path + "/" + tiles.name;
    if (import_tile_sheet(tiles.edition, sheet_file, sheet_name, tiles.file, tile_name.c_str(),
                          nearest, imported) < 0) {
      return kEditionError;
    }
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kEditionError;
  }
  std::printf("[%d tiles changed]\n", imported.changed_tiles);
  if (imported.changed_tiles > 0 && store_game_file(tiles, tiles.name, imported.tile_file) < 0) {
    return kEditionError;
  }
  return imported.changed_tiles;
}

int read_sheet_file(const char* path, std::vector<std::uint8_t>& bytes) {
  constexpr std::size_t kMaxSheetBytes = std::size_t{16} << 20;
  std::string text;
  switch (read_host_file(path, kMaxSheetBytes, text)) {
    case HostReadResult::kRead:
      break;
    case HostReadResult::kOpenFailed:
      std::printf("error: open '%s'\n", path);
      return kEditionError;
    case HostReadResult::kReadFailed:
    case HostReadResult::kTooLong:
      std::printf("error: read '%s'\n", path);
      return kEditionError;
    case HostReadResult::kNoMemory:
      print_memory_exhausted();
      return kEditionError;
  }
  try {
    bytes.assign(text.begin(), text.end());
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kEditionError;
  }
  return 0;
}
