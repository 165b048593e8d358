#include "maprender/map_data.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "maprender/maprender_error.h"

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

int unpack_map_data(std::span<std::uint8_t> data) {
  if (data.size() != static_cast<std::size_t>(kMapDataBytes)) {
    std::printf("error: data size mismatch\n");
    return kMaprenderError;
  }
  std::vector<std::uint8_t> raw;
  try {
    raw.assign(data.begin(), data.end());
  } catch (const std::bad_alloc&) {
    std::printf("error: memory exhausted!\n");
    return kMaprenderError;
  }
  // The file is one picture of 2 x 2 maps: each file row holds a row of the left map of a
  // pair followed by the same row of the right map.
  constexpr std::size_t row_bytes = kMapRowBytes;
  constexpr std::size_t map_bytes = kMapBytes;
  const std::uint8_t* source = raw.data();
  for (std::size_t pair = 0; pair < 2; ++pair) {
    std::uint8_t* left = data.data() + (2 * pair) * map_bytes;
    std::uint8_t* right = left + map_bytes;
    for (std::size_t y = 0; y < static_cast<std::size_t>(kMapRows); ++y) {
      std::memcpy(left + y * row_bytes, source, row_bytes);
      source += row_bytes;
      std::memcpy(right + y * row_bytes, source, row_bytes);
      source += row_bytes;
    }
  }
  return 0;
}
