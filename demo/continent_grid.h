#pragma once

#include <array>
#include <cstdint>

// One demo continent map: 84 x 78 cell codes, one byte per cell, row by row.
inline constexpr int kGridWidth = 84;
inline constexpr int kGridHeight = 78;
inline constexpr int kGridCells = kGridWidth * kGridHeight;

struct ContinentGrid {
  std::array<std::uint8_t, kGridCells> cells{};

  std::uint8_t& at(int x, int y) { return cells[static_cast<std::size_t>(y * kGridWidth + x)]; }
  std::uint8_t at(int x, int y) const {
    return cells[static_cast<std::size_t>(y * kGridWidth + x)];
  }
};

inline bool inside_grid(int x, int y) {
  return x >= 0 && y >= 0 && x < kGridWidth && y < kGridHeight;
}

// The four continents in the order of the tools' continent table.
using DemoMaps = std::array<ContinentGrid, 4>;

// A per-cell number for the generator's working layers (height, moisture).
using CellLayer = std::array<int, kGridCells>;
inline int cell_index(int x, int y) {
  return y * kGridWidth + x;
}
