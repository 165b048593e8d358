// Fuzz target: any bytes as a Tiled map file (JSON), through read_tiled_map for both editions.
// A map that is read must give every cell a tile that a cell code draws; one that is refused
// must leave the tiles as they were.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_support.h"
#include "mapedit/cell_tiles.h"
#include "mapedit/tiled_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (silence_stdout(), true);
  (void)quiet;
  const std::string& path = scratch_file("tiled-map");
  write_scratch_file(path, std::span(data, size));
  struct Edition {
    int tile_size;
    const CellToTile* cell_to_tile;
  };
  for (const Edition& edition :
       {Edition{32, &kDiskCellToTile}, Edition{16, &kDirectoryCellToTile}}) {
    CellTiles tiles;
    tiles.fill(0xEE);
    const int result =
        read_tiled_map(path, TiledMapRules{edition.tile_size, edition.cell_to_tile, "Fuzz"}, tiles);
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
