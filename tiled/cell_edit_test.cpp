#include "tiled/cell_edit.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>

namespace {

using Map = std::array<std::uint8_t, kMapBytes>;

Map random_map(unsigned seed) {
  Map map{};
  std::mt19937 random(seed);
  for (std::uint8_t& b : map)
    b = static_cast<std::uint8_t>(random());
  return map;
}

CellTiles tiles_drawn(const Map& map, const CellToTile& table) {
  CellTiles tiles{};
  for (int y = 0; y < 78; ++y) {
    for (int x = 0; x < 84; ++x)
      tiles[static_cast<std::size_t>(y * 84 + x)] = table[static_cast<std::size_t>(
          cell_code(std::span<const std::uint8_t, kMapBytes>(map), x, y))];
  }
  return tiles;
}

TEST(ApplyCellTiles, ChangesExactlyTheCellsWhoseTileChanged) {
  const Map original = random_map(3);
  CellTiles tiles = tiles_drawn(original, kDiskCellToTile);
  Map map = original;
  EXPECT_EQ(apply_cell_tiles(map, tiles, kDiskCellToTile), 0);
  EXPECT_EQ(map, original);

  // Cell (0, 0) becomes a town (tile 52, code 8); cell (83, 77) a cave (tile 18, code 15);
  // cell (1, 0), the other half of the first byte, keeps its code.
  tiles[0] = 52;
  tiles[6551] = 18;
  const int first_code = cell_code(std::span<const std::uint8_t, kMapBytes>(original), 0, 0);
  const int last_code = cell_code(std::span<const std::uint8_t, kMapBytes>(original), 83, 77);
  const int expected = (first_code != 8) + (last_code != 15);
  EXPECT_EQ(apply_cell_tiles(map, tiles, kDiskCellToTile), expected);
  EXPECT_EQ(map[0], (8 << 4) | (original[0] & 15));
  EXPECT_EQ(map[3275], (original[3275] & 0xF0) | 15);
  for (std::size_t i = 1; i < 3275; ++i)
    ASSERT_EQ(map[i], original[i]) << i;
}

// Where several codes draw one tile, a cell that already draws it keeps its code, and a cell
// that comes to draw it takes the lowest.
TEST(ApplyCellTiles, KeepsTheCodeOfACellThatAlreadyDrawsItsTile) {
  CellToTile table = kDirectoryCellToTile;
  table[9] = table[8];  // codes 8 and 9 both draw the town tile 10
  Map map{};
  map[0] = 0x90;  // cell (0, 0): code 9; cell (1, 0): code 0
  CellTiles tiles = tiles_drawn(map, table);
  tiles[1] = 10;  // cell (1, 0) becomes a town
  EXPECT_EQ(apply_cell_tiles(map, tiles, table), 1);
  EXPECT_EQ(map[0], 0x98);
}

}  // namespace
