// Fuzz target: any bytes as a repainted sheet, through import_tile_sheet for either edition,
// with and without nearest, over a fixed tile file. An import that succeeds gives a tile file
// of the same size, unchanged past the tiles and wherever no tile changed, and imported again
// over its own result it changes nothing more.
//
// Input: byte 0 picks the edition (bit 0) and nearest (bit 1); the rest is the sheet's file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "edition/edition.h"
#include "edition/sheet_import.h"
#include "fuzz/fuzz_support.h"
#include "testsupport/random_bytes.h"

namespace {

// The current tile file: random tiles, and for EGATILES.BIN bytes past them that must stay.
const std::vector<std::uint8_t>& tile_file(GameEdition edition) {
  static const std::vector<std::uint8_t> egc = random_bytes(30720, 7);
  static const std::vector<std::uint8_t> ega = random_bytes(6656 + 5, 9);
  return edition == GameEdition::kDos ? ega : egc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (silence_stdout(), true);
  (void)quiet;
  if (size == 0) return 0;
  const GameEdition edition = (data[0] & 1) != 0 ? GameEdition::kDos : GameEdition::kPc98;
  const int nearest = (data[0] & 2) != 0 ? 1 : 0;
  const std::span<const std::uint8_t> sheet(data + 1, size - 1);
  const std::vector<std::uint8_t>& tiles = tile_file(edition);

  SheetImport first;
  const int result =
      import_tile_sheet(edition, sheet, "fuzz.bmp", tiles, "TILES.BIN", nearest, first);
  FUZZ_CHECK(result == 0 || result == -1);
  if (result < 0) return 0;
  const int tile_count = edition == GameEdition::kDos ? 52 : 60;
  FUZZ_CHECK(first.tile_file.size() == tiles.size());
  FUZZ_CHECK(first.changed_tiles >= 0 && first.changed_tiles <= tile_count);
  FUZZ_CHECK(nearest != 0 || first.mapped_pixels == 0);
  const std::size_t record =
      (edition == GameEdition::kDos ? 6656 : 30720) / static_cast<std::size_t>(tile_count);
  int differing = 0;
  for (int tile = 0; tile < tile_count; ++tile) {
    const auto begin = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(tile) * record);
    const auto end = begin + static_cast<std::ptrdiff_t>(record);
    if (!std::equal(tiles.begin() + begin, tiles.begin() + end, first.tile_file.begin() + begin))
      ++differing;
  }
  FUZZ_CHECK(differing == first.changed_tiles);
  FUZZ_CHECK(
      std::equal(tiles.begin() + static_cast<std::ptrdiff_t>(record) * tile_count, tiles.end(),
                 first.tile_file.begin() + static_cast<std::ptrdiff_t>(record) * tile_count));

  SheetImport second;
  FUZZ_CHECK(import_tile_sheet(edition, sheet, "fuzz.bmp", first.tile_file, "TILES.BIN", nearest,
                               second) == 0);
  FUZZ_CHECK(second.changed_tiles == 0);
  FUZZ_CHECK(second.tile_file == first.tile_file);
  return 0;
}
