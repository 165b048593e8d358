#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The cells of the four continents as the tests see them: in MAP.BIN as it stands in the file,
// and in the maps that a map tool draws.

// The byte of a MAP.BIN file that holds cell (x, y) of a continent (0 to 3): the high nibble
// for an even x, the low one for an odd x.
std::size_t map_cell_offset(std::size_t continent, int x, int y);

// The code of cell (x, y) of a continent (0 to 3) in a MAP.BIN file's bytes.
int map_cell_code(std::span<const std::uint8_t> map_file, std::size_t continent, int x, int y);

// Which of the 84 x 78 cells differ between two maps drawn by a map tool, as 4-bit BMP files
// with tiles of side x side pixels; cell (x, y) is at y * 84 + x.
std::vector<bool> differing_cells(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                                  int side);
