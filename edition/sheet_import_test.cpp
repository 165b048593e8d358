#include "edition/sheet_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "edition/ega_tiles.h"
#include "edition/egc_tiles.h"
#include "testsupport/bmp_fixture.h"
#include "testsupport/ega_fixture.h"
#include "testsupport/egc_fixture.h"
#include "testsupport/random_bytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One edition's sheet as the tests build it: decoded sheet geometry and the palette.
struct Geometry {
  GameEdition edition;
  int tile_size;
  int tile_count;
  int decoded_rows;  // slot rows of the decoded sheet
  std::span<const PaletteEntry> palette;
};

Geometry geometry(GameEdition edition) {
  if (edition == GameEdition::kDos) return {edition, 16, 52, 4, kEgaPalette};
  return {edition, 32, 60, 10, kEgcPalette};
}

int sheet_width(const Geometry& g) {
  return g.tile_size * 16;
}

std::size_t at(const Geometry& g, int tile, int x, int y) {
  return static_cast<std::size_t>(((tile / 16) * g.tile_size + y) * sheet_width(g) +
                                  (tile % 16) * g.tile_size + x);
}

// A decoded sheet of random indices in the game's tiles, 0 elsewhere.
Bytes random_tiles(const Geometry& g, unsigned seed) {
  Bytes sheet(static_cast<std::size_t>(sheet_width(g) * g.decoded_rows * g.tile_size), 0);
  const Bytes noise = random_bytes(sheet.size(), seed);
  for (int tile = 0; tile < g.tile_count; ++tile) {
    for (int y = 0; y < g.tile_size; ++y) {
      for (int x = 0; x < g.tile_size; ++x)
        sheet[at(g, tile, x, y)] = noise[at(g, tile, x, y)] & 15;
    }
  }
  return sheet;
}

// The tile file of a decoded sheet, by the test support's own encoder.
Bytes tile_file_of(const Geometry& g, const Bytes& sheet) {
  return g.edition == GameEdition::kDos ? encode_ega_tiles(std::span<const std::uint8_t>(sheet))
                                        : encode_egc_tiles(std::span<const std::uint8_t>(sheet));
}

Bytes decode(const Geometry& g, const Bytes& file) {
  Bytes sheet(static_cast<std::size_t>(sheet_width(g) * g.decoded_rows * g.tile_size), 0);
  if (g.edition == GameEdition::kDos) {
    decode_ega_tiles(
        std::span<std::uint8_t, kEgaSheetBytes>(sheet.data(), kEgaSheetBytes),
        std::span<const std::uint8_t, kEgaTileFileBytes>(file.data(), kEgaTileFileBytes));
  } else {
    decode_egc_tiles(std::span<std::uint8_t, kEgcSheetBytes>(sheet.data(), kEgcSheetBytes),
                     std::span<const std::uint8_t, kEgcFileBytes>(file.data(), kEgcFileBytes));
  }
  return sheet;
}

// The sheet as shapesheet lays it out: the first 4 slot rows of the decoded sheet.
Bytes shape_sheet_pixels(const Geometry& g, const Bytes& decoded) {
  return Bytes(decoded.begin(), decoded.begin() + sheet_width(g) * 4 * g.tile_size);
}

// A BMP file of the sheet's indices at bit count 4 (with the edition's palette), 8 (the palette
// in 256 entries, the rest black) or 24.
Bytes sheet_file(const Geometry& g, const Bytes& pixels, int bit_count) {
  const int width = sheet_width(g);
  const int height = 4 * g.tile_size;
  if (bit_count == 24) {
    Bytes rgb;
    for (const std::uint8_t index : pixels) {
      const PaletteEntry& c = g.palette[index];
      rgb.insert(rgb.end(), {c.blue, c.green, c.red});
    }
    return encode_bmp_fixture(width, height, 24, {}, rgb);
  }
  std::vector<PaletteEntry> palette(g.palette.begin(), g.palette.end());
  if (bit_count == 8) palette.resize(256);
  return encode_bmp_fixture(width, height, bit_count, palette, pixels);
}

struct Imported {
  int result = 0;
  SheetImport import;
  std::string out;
};

Imported run_import(const Geometry& g, const Bytes& sheet, const Bytes& tiles, int nearest = 0) {
  Imported imported;
  testing::internal::CaptureStdout();
  imported.result = import_tile_sheet(g.edition, sheet, "sheet.bmp", tiles, "TILES.BIN", nearest,
                                      imported.import);
  imported.out = testing::internal::GetCapturedStdout();
  return imported;
}

class SheetImportTest : public testing::TestWithParam<GameEdition> {};

TEST_P(SheetImportTest, EncodingIsTheInverseOfTheDecoding) {
  const Geometry g = geometry(GetParam());
  const Bytes sheet = random_tiles(g, 3);
  const Bytes file = tile_file_of(g, sheet);
  Bytes encoded(file.size(), 0);
  if (g.edition == GameEdition::kDos) {
    encode_ega_tiles(std::span<const std::uint8_t, kEgaSheetBytes>(sheet.data(), kEgaSheetBytes),
                     std::span<std::uint8_t, kEgaTileFileBytes>(encoded.data(), kEgaTileFileBytes));
  } else {
    encode_egc_tiles(std::span<const std::uint8_t, kEgcSheetBytes>(sheet.data(), kEgcSheetBytes),
                     std::span<std::uint8_t, kEgcFileBytes>(encoded.data(), kEgcFileBytes));
  }
  EXPECT_TRUE(encoded == file);
  EXPECT_TRUE(decode(g, encoded) == sheet);
}

// The sheet shapesheet writes, in 4, 8 and 24 bits, changes nothing.
TEST_P(SheetImportTest, AnUnchangedSheetGivesTheSameFileInEveryBitCount) {
  const Geometry g = geometry(GetParam());
  const Bytes decoded = random_tiles(g, 5);
  const Bytes tiles = tile_file_of(g, decoded);
  for (const int bit_count : {4, 8, 24}) {
    SCOPED_TRACE(bit_count);
    const Imported imported =
        run_import(g, sheet_file(g, shape_sheet_pixels(g, decoded), bit_count), tiles);
    ASSERT_EQ(imported.result, 0) << imported.out;
    EXPECT_EQ(imported.out, "");
    EXPECT_EQ(imported.import.changed_tiles, 0);
    EXPECT_TRUE(imported.import.tile_file == tiles);
  }
}

// A repainted pixel lands in its tile alone, and the map tools' decoding gives the sheet's
// pixels back, index for index.
TEST_P(SheetImportTest, ARepaintedPixelLandsInItsTileAlone) {
  const Geometry g = geometry(GetParam());
  const Bytes decoded = random_tiles(g, 7);
  const Bytes tiles = tile_file_of(g, decoded);
  Bytes pixels = shape_sheet_pixels(g, decoded);
  const int tile = g.tile_count - 1;
  std::uint8_t& pixel = pixels[at(g, tile, 3, g.tile_size - 1)];
  // Another colour, with the same marking plane on the PC-98 tiles.
  pixel = static_cast<std::uint8_t>((pixel & 8) | ((pixel + 3) & 7));
  for (const int bit_count : {4, 8, 24}) {
    SCOPED_TRACE(bit_count);
    const Imported imported = run_import(g, sheet_file(g, pixels, bit_count), tiles);
    ASSERT_EQ(imported.result, 0) << imported.out;
    EXPECT_EQ(imported.import.changed_tiles, 1);
    const Bytes again = decode(g, imported.import.tile_file);
    EXPECT_TRUE(shape_sheet_pixels(g, again) == pixels);
    // Only the bytes of that tile differ.
    const std::size_t record =
        imported.import.tile_file.size() / static_cast<std::size_t>(g.tile_count);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      if (i / record != static_cast<std::size_t>(tile)) {
        ASSERT_EQ(imported.import.tile_file[i], tiles[i]) << i;
      }
    }
  }
}

TEST_P(SheetImportTest, AnOffPalettePixelIsNamedAndCounted) {
  const Geometry g = geometry(GetParam());
  const Bytes decoded = random_tiles(g, 9);
  const Bytes tiles = tile_file_of(g, decoded);
  Bytes rgb;
  for (const std::uint8_t index : shape_sheet_pixels(g, decoded)) {
    const PaletteEntry& c = g.palette[index];
    rgb.insert(rgb.end(), {c.blue, c.green, c.red});
  }
  // Two pixels of tile 17, column 5 and row 2 first in reading order, then one of tile 20.
  for (const std::size_t offset : {at(g, 20, 0, 0), at(g, 17, 9, 2), at(g, 17, 5, 2)}) {
    rgb[offset * 3] = 0x56;
    rgb[offset * 3 + 1] = 0x34;
    rgb[offset * 3 + 2] = 0x12;
  }
  const Bytes sheet = encode_bmp_fixture(sheet_width(g), 4 * g.tile_size, 24, {}, rgb);
  const Imported refused = run_import(g, sheet, tiles);
  EXPECT_EQ(refused.result, -1);
  EXPECT_EQ(refused.out,
            "error: 'sheet.bmp' tile 17 pixel (5, 2) is #123456, not one of the game's 16 colours "
            "(3 pixels in all)\n");

  // With nearest, each takes the nearest colour by the bitmap library's rule: black on the
  // PC-98 palette (a pixel that was black, marked or not, stays as it was; another keeps its
  // marking plane), dark grey on the EGA palette.
  const Imported mapped = run_import(g, sheet, tiles, 1);
  ASSERT_EQ(mapped.result, 0) << mapped.out;
  EXPECT_EQ(mapped.out, "[3 pixels mapped to the nearest colour]\n");
  EXPECT_EQ(mapped.import.mapped_pixels, 3);
  const Bytes again = decode(g, mapped.import.tile_file);
  for (const std::size_t offset : {at(g, 20, 0, 0), at(g, 17, 9, 2), at(g, 17, 5, 2)}) {
    const int old = decoded[offset];
    const int expected = g.edition == GameEdition::kDos ? 8 : ((old & 7) == 0 ? old : (old & 8));
    EXPECT_EQ(int{again[offset]}, expected);
  }
}

TEST_P(SheetImportTest, AnotherSizeIsRefused) {
  const Geometry g = geometry(GetParam());
  const Bytes tiles = tile_file_of(g, random_tiles(g, 11));
  const Geometry other =
      geometry(g.edition == GameEdition::kDos ? GameEdition::kPc98 : GameEdition::kDos);
  const Bytes wrong = sheet_file(other, shape_sheet_pixels(other, random_tiles(other, 1)), 4);
  const Imported refused = run_import(g, wrong, tiles);
  EXPECT_EQ(refused.result, -1);
  EXPECT_EQ(refused.out, g.edition == GameEdition::kDos
                             ? "error: 'sheet.bmp' is 512 x 128 pixels, not 256 x 64\n"
                             : "error: 'sheet.bmp' is 256 x 64 pixels, not 512 x 128\n");
}

TEST_P(SheetImportTest, SpareSlotsAreLeftOutWithOneLine) {
  const Geometry g = geometry(GetParam());
  const Bytes decoded = random_tiles(g, 13);
  const Bytes tiles = tile_file_of(g, decoded);
  Bytes pixels = shape_sheet_pixels(g, decoded);
  pixels[at(g, 62, 1, 1)] = 15;
  pixels[at(g, 63, 1, 1)] = 12;
  const Imported imported = run_import(g, sheet_file(g, pixels, 4), tiles);
  ASSERT_EQ(imported.result, 0);
  EXPECT_EQ(imported.out, "warning: 'sheet.bmp' tiles " + std::to_string(g.tile_count) +
                              " to 63 are not the game's and were left out\n");
  EXPECT_TRUE(imported.import.tile_file == tiles);
}

INSTANTIATE_TEST_SUITE_P(Editions, SheetImportTest,
                         testing::Values(GameEdition::kPc98, GameEdition::kDos),
                         [](const testing::TestParamInfo<GameEdition>& param_info) {
                           return std::string(param_info.param == GameEdition::kDos ? "Dos"
                                                                                    : "Pc98");
                         });

// The PC-98 palette holds each colour twice. The sheet shapesheet writes tells the two apart,
// and is read index for index; a 24-bit sheet cannot, so an unchanged colour keeps its old
// index and a changed one the marking plane of the pixel it replaces.
TEST(SheetImportMarks, IndexForIndexOnlyWhereThePaletteTellsTheHalvesApart) {
  const Geometry g = geometry(GameEdition::kPc98);
  Bytes decoded(kEgcSheetBytes, 0);
  decoded[at(g, 0, 0, 0)] = 8;  // marked black
  decoded[at(g, 0, 1, 0)] = 9;  // marked blue
  decoded[at(g, 0, 2, 0)] = 1;  // blue
  const Bytes tiles = tile_file_of(g, decoded);
  Bytes pixels = shape_sheet_pixels(g, decoded);
  pixels[at(g, 0, 0, 0)] = 0;   // marked black painted as plain black: the same colour
  pixels[at(g, 0, 1, 0)] = 2;   // marked blue painted red
  pixels[at(g, 0, 2, 0)] = 12;  // blue painted marked green

  const Imported by_index = run_import(g, sheet_file(g, pixels, 4), tiles);
  ASSERT_EQ(by_index.result, 0);
  const Bytes indexed = decode(g, by_index.import.tile_file);
  EXPECT_EQ(int{indexed[at(g, 0, 0, 0)]}, 0);
  EXPECT_EQ(int{indexed[at(g, 0, 1, 0)]}, 2);
  EXPECT_EQ(int{indexed[at(g, 0, 2, 0)]}, 12);

  const Imported by_colour = run_import(g, sheet_file(g, pixels, 24), tiles);
  ASSERT_EQ(by_colour.result, 0);
  const Bytes coloured = decode(g, by_colour.import.tile_file);
  EXPECT_EQ(int{coloured[at(g, 0, 0, 0)]}, 8);
  EXPECT_EQ(int{coloured[at(g, 0, 1, 0)]}, 10);
  EXPECT_EQ(int{coloured[at(g, 0, 2, 0)]}, 4);

  // A 4-bit palette whose halves are alike is read by colour, as the 24-bit sheet.
  std::vector<PaletteEntry> alike(kEgcPalette.begin(), kEgcPalette.end());
  for (PaletteEntry& entry : alike)
    entry.reserved = 0;
  const Bytes flat = encode_bmp_fixture(512, 128, 4, alike, pixels);
  const Imported by_alike = run_import(g, flat, tiles);
  ASSERT_EQ(by_alike.result, 0);
  EXPECT_TRUE(by_alike.import.tile_file == by_colour.import.tile_file);
}

// EGATILES.BIN keeps whatever follows its tiles; a tile file of the wrong size is refused.
TEST(SheetImportFiles, BytesPastTheTilesAreKeptAndShortFilesRefused) {
  const Geometry g = geometry(GameEdition::kDos);
  const Bytes decoded = random_tiles(g, 15);
  Bytes tiles = tile_file_of(g, decoded);
  tiles.insert(tiles.end(), {1, 2, 3});
  Bytes pixels = shape_sheet_pixels(g, decoded);
  pixels[0] ^= 1;
  const Imported imported = run_import(g, sheet_file(g, pixels, 4), tiles);
  ASSERT_EQ(imported.result, 0);
  ASSERT_EQ(imported.import.tile_file.size(), tiles.size());
  EXPECT_EQ(imported.import.tile_file[tiles.size() - 1], 3);

  const Bytes short_ega(tiles.begin(), tiles.begin() + 6655);
  EXPECT_EQ(run_import(g, sheet_file(g, pixels, 4), short_ega).out, "error: read 'TILES.BIN'\n");
  const Geometry pc98 = geometry(GameEdition::kPc98);
  Bytes long_egc = tile_file_of(pc98, random_tiles(pc98, 1));
  long_egc.push_back(0);
  EXPECT_EQ(run_import(pc98, sheet_file(pc98, shape_sheet_pixels(pc98, random_tiles(pc98, 1)), 4),
                       long_egc)
                .out,
            "error: read 'TILES.BIN'\n");
}

TEST(SheetImportFiles, AnUnreadableSheetIsRefusedWithTheReadersLine) {
  const Geometry g = geometry(GameEdition::kDos);
  const Bytes tiles = tile_file_of(g, random_tiles(g, 17));
  const Imported refused = run_import(g, Bytes{'B', 'M', 0, 0}, tiles);
  EXPECT_EQ(refused.result, -1);
  EXPECT_NE(refused.out.find("error: read 'sheet.bmp'\n"), std::string::npos) << refused.out;
}

}  // namespace
