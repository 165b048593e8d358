// Fuzz target: any bytes as a Tiled map file (JSON), through read_tiled_map for both editions.
// A map that is read must give every cell a tile that a cell code draws; one that is refused
// must leave the tiles as they were.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "edition/cell_codes.h"
#include "edition/edition.h"
#include "fuzz/fuzz_support.h"
#include "tiled/tiled_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (silence_stdout(), true);
  (void)quiet;
  // The map is the input; a tileset it names is the input again, so that the tileset checks
  // are fuzzed as well as the map's.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const TextFileSource source = [&text](const std::string&, std::string& file) {
    file = text;
    return 0;
  };
  for (const GameEdition game_edition : {GameEdition::kPc98, GameEdition::kDos}) {
    const EditionTraits& edition = edition_traits(game_edition);
    CellTiles tiles;
    tiles.fill(0xEE);
    const int result = read_tiled_map(
        "fuzz.tmj", TiledMapRules{edition.tile_size, edition.cell_to_tile, "Fuzz"}, source, tiles);
    FUZZ_CHECK(result == 0 || result == -1);
    if (result == 0) {
      for (const std::uint8_t tile : tiles)
        FUZZ_CHECK(code_for_tile(*edition.cell_to_tile, tile) >= 0);
    } else {
      // A refusal at a cell leaves the cells before it filled: each holds the old byte or a
      // tile that a code draws.
      for (const std::uint8_t tile : tiles)
        FUZZ_CHECK(tile == 0xEE || code_for_tile(*edition.cell_to_tile, tile) >= 0);
    }
  }
  return 0;
}
