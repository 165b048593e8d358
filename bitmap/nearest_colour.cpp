#include <algorithm>

#include "bitmap/pixel_convert.h"

int nearest_palette_index(int red, int green, int blue, std::span<const PaletteEntry> palette,
                          int count) {
  // Larger than any distance between two colours (3 x 255 x 255), so entry 0 always qualifies.
  int best_index = 0;
  int best_distance = 0x30000;
  const int entries = std::min(count, static_cast<int>(std::min<std::size_t>(palette.size(), 256)));
  for (int i = 0; i < entries; ++i) {
    const PaletteEntry& entry = palette[static_cast<std::size_t>(i)];
    const int db = entry.blue - blue;
    const int dg = entry.green - green;
    const int dr = entry.red - red;
    const int distance = db * db + dg * dg + dr * dr;
    if (distance == 0) return i;
    // Only a strictly nearer entry replaces the best, so the lowest index wins a tie.
    if (distance < best_distance) {
      best_index = i;
      best_distance = distance;
    }
  }
  return best_index;
}
