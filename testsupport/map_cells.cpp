/*
 * Addresses single cells of the packed four-continent map, and reduces a byte comparison of two
 * drawn maps to the cells that differ.
 */
#include "testsupport/map_cells.h"

// Cell (5, 2) of continent 3 is at (78 + 2) * 84 + 42 + 2 = 6764.
std::size_t map_cell_offset(std::size_t continent, int x, int y) {
  // Two continents side by side in each of two bands of 78 rows, two cells to a byte.
  return ((continent / 2) * 78 + static_cast<std::size_t>(y)) * 84 + (continent % 2) * 42 +
         static_cast<std::size_t>(x / 2);
}

int map_cell_code(std::span<const std::uint8_t> map_file, std::size_t continent, int x, int y) {
  const std::uint8_t byte = map_file[map_cell_offset(continent, x, y)];
  return x % 2 == 0 ? byte >> 4 : byte & 15;
}

std::vector<bool> differing_cells(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                                  int side) {
  std::vector<bool> cells(84 * 78, false);
  // The low 16 bits of the BMP pixel data offset, read from a and used for both files.
  const auto data = static_cast<std::size_t>(a[10] | a[11] << 8);
  const auto stride = static_cast<std::size_t>(84 * side / 2);
  for (int row = 0; row < 78 * side; ++row) {
    // BMP rows are stored bottom up, so picture row 0 is the last one in the file.
    const std::size_t start = data + static_cast<std::size_t>(78 * side - 1 - row) * stride;
    for (std::size_t byte = 0; byte < stride; ++byte) {
      // A byte holds two pixels: with side 16, byte 9 starts at pixel 18, in column 1.
      if (a[start + byte] != b[start + byte])
        cells[static_cast<std::size_t>(row / side * 84) +
              byte * 2 / static_cast<std::size_t>(side)] = true;
    }
  }
  return cells;
}
