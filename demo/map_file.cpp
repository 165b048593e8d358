/*
 * Packs the four continent grids into one nibble-per-cell picture.
 */
#include "demo/map_file.h"

std::vector<std::uint8_t> pack_map_file(const DemoMaps& maps) {
  constexpr int kFileRowBytes = kGridWidth;  // two maps side by side, 42 bytes each
  std::vector<std::uint8_t> file(kMapFileBytes, 0);
  for (std::size_t i = 0; i < maps.size(); ++i) {
    const int first_row = static_cast<int>(i / 2) * kGridHeight;
    const int first_byte = static_cast<int>(i % 2) * (kGridWidth / 2);
    for (int y = 0; y < kGridHeight; ++y) {
      for (int x = 0; x < kGridWidth; x += 2) {
        const auto at =
            static_cast<std::size_t>((first_row + y) * kFileRowBytes + first_byte + x / 2);
        // Codes must stay below 16, or the right cell would spill into the left one's nibble. Map
        // 3, cell (10, 2) lands at (78 + 2) * 84 + 42 + 5 = 6767.
        file[at] = static_cast<std::uint8_t>((maps[i].at(x, y) << 4) | maps[i].at(x + 1, y));
      }
    }
  }
  return file;
}
