#include "maprender/map_data.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "maprender/maprender_error.h"
#include "platform/memory_exhausted.h"

const std::array<Continent, kContinentCount> continents = {{
    {"ov.1.Lands_of_Maelis.bmp", "Lands of Maelis"},
    {"ov.2.Lands_of_the_Thornreach.bmp", "Lands of the Thornreach"},
    {"ov.3.Lands_of_the_Umbervale.bmp", "Lands of the Umbervale"},
    {"ov.4.Lands_of_Skarrowmere.bmp", "Lands of Skarrowmere"},
}};

std::span<const std::uint8_t, kMapBytes> continent_map(const MapData& data, int i) {
  return std::span<const std::uint8_t, kMapBytes>(
      data.data() + static_cast<std::size_t>(i) * kMapBytes, kMapBytes);
}

namespace {

// Where row y of map i stands in MAP.BIN. The file is one picture of 2 x 2 maps: each file
// row holds a row of the left map of a pair followed by the same row of the right map.
std::size_t file_row_offset(std::size_t map, std::size_t y) {
  return ((map / 2) * kMapRows + y) * (2 * kMapRowBytes) + (map % 2) * kMapRowBytes;
}

enum class Direction { kUnpack, kPack };

// Moves every map row between its place in the file and its place in the unpacked maps.
int rearrange(std::span<std::uint8_t> data, Direction direction) {
  if (data.size() != static_cast<std::size_t>(kMapDataBytes)) {
    std::printf("error: data size mismatch\n");
    return kMaprenderError;
  }
  std::vector<std::uint8_t> copy;
  try {
    copy.assign(data.begin(), data.end());
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kMaprenderError;
  }
  for (std::size_t map = 0; map < static_cast<std::size_t>(kContinentCount); ++map) {
    for (std::size_t y = 0; y < static_cast<std::size_t>(kMapRows); ++y) {
      const std::size_t in_file = file_row_offset(map, y);
      const std::size_t in_maps = map * kMapBytes + y * kMapRowBytes;
      if (direction == Direction::kUnpack) {
        std::memcpy(data.data() + in_maps, copy.data() + in_file, kMapRowBytes);
      } else {
        std::memcpy(data.data() + in_file, copy.data() + in_maps, kMapRowBytes);
      }
    }
  }
  return 0;
}

}  // namespace

int unpack_map_data(std::span<std::uint8_t> data) {
  return rearrange(data, Direction::kUnpack);
}

int pack_map_data(std::span<std::uint8_t> data) {
  return rearrange(data, Direction::kPack);
}

// Two cells share a byte: the even column in the high nibble, the odd one in the low nibble.
int cell_code(std::span<const std::uint8_t, kMapBytes> map, int x, int y) {
  const std::uint8_t byte = map[static_cast<std::size_t>(y * kMapRowBytes + x / 2)];
  return x % 2 == 0 ? byte >> 4 : byte & 0x0F;
}

void set_cell_code(std::span<std::uint8_t, kMapBytes> map, int x, int y, int code) {
  std::uint8_t& byte = map[static_cast<std::size_t>(y * kMapRowBytes + x / 2)];
  const auto nibble = static_cast<unsigned>(code) & 0x0Fu;
  byte = static_cast<std::uint8_t>(x % 2 == 0 ? (byte & 0x0Fu) | nibble << 4
                                              : (byte & 0xF0u) | nibble);
}
