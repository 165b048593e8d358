#pragma once

#include <cstdint>
#include <vector>

#include "demo/continent_grid.h"

// MAP.BIN: one picture of 168 x 156 cells, two cells to a byte (left cell in the high nibble),
// holding the four maps as its quadrants: 0 top left, 1 top right, 2 bottom left,
// 3 bottom right. 13104 bytes.
inline constexpr std::size_t kMapFileBytes = 13104;

[[nodiscard]] std::vector<std::uint8_t> pack_map_file(const DemoMaps& maps);
