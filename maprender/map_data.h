#pragma once

#include <array>
#include <cstdint>
#include <span>

// A continent map: 84 x 78 cells of 4 bits, two cells to a byte (left cell in the high nibble).
inline constexpr int kMapColumns = 84;
inline constexpr int kMapRows = 78;
inline constexpr int kMapRowBytes = kMapColumns / 2;       // 42
inline constexpr int kMapBytes = kMapRowBytes * kMapRows;  // 3276
inline constexpr int kContinentCount = 4;
inline constexpr int kMapDataBytes = kMapBytes * kContinentCount;  // 13104, the size of MAP.BIN

// MAP.BIN as read, then, once unpacked, the four maps back to back.
using MapData = std::array<std::uint8_t, kMapDataBytes>;

struct Continent {
  const char* file_name;  // output file, in the current directory
  const char* title;      // announced as "[%s]" before drawing
};

extern const std::array<Continent, kContinentCount> continents;

// The unpacked map of continent i inside a MapData buffer.
[[nodiscard]] std::span<const std::uint8_t, kMapBytes> continent_map(const MapData& data, int i);

// Rearranges MAP.BIN's four quadrants into four consecutive maps, in place. data must be
// exactly 13104 bytes. Returns 0, or -1 after a message with the buffer unchanged.
[[nodiscard]] int unpack_map_data(std::span<std::uint8_t> data);

// The inverse: four consecutive maps back into MAP.BIN's layout, in place, with the same
// length rule, messages and result.
[[nodiscard]] int pack_map_data(std::span<std::uint8_t> data);

// The 4-bit code of cell (x, y) of an unpacked map, and its replacement; x from 0 to 83,
// y from 0 to 77.
[[nodiscard]] int cell_code(std::span<const std::uint8_t, kMapBytes> map, int x, int y);
void set_cell_code(std::span<std::uint8_t, kMapBytes> map, int x, int y, int code);
