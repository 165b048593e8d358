#include "demo/relief.h"

#include <algorithm>
#include <cstdlib>

#include "demo/value_noise.h"

namespace {

// Distance from the nearest blob's centre, squared, in 1024ths of its radius: 1024 on the rim.
int blob_distance(const ContinentTheme& theme, int x, int y) {
  int nearest = 1 << 30;
  for (int i = 0; i < theme.blob_count; ++i) {
    const LandBlob& b = theme.blobs[static_cast<std::size_t>(i)];
    const int dx = x - b.cx;
    const int dy = y - b.cy;
    const int d = dx * dx * 1024 / (b.rx * b.rx) + dy * dy * 1024 / (b.ry * b.ry);
    nearest = std::min(nearest, d);
  }
  return nearest;
}

// Cells this close to the map's edge are always sea, so every continent is an island.
constexpr int kSeaMargin = 2;

}  // namespace

Relief make_relief(const ContinentTheme& theme) {
  Relief relief;
  for (int y = 0; y < kGridHeight; ++y) {
    for (int x = 0; x < kGridWidth; ++x) {
      const int i = cell_index(x, y);
      const int noise = fractal_noise(theme.seed, x, y);
      const int falloff = std::min(blob_distance(theme, x, y), 4096) * 520 / 1024;
      int height = noise + 290 - falloff - 512;
      if (height > 0) {
        // Inland the land rises, and more steeply along the ridge lines of a second noise,
        // where the mountain ranges stand.
        const int ridge = 1023 - std::abs(2 * fractal_noise(theme.seed ^ 0xA11CEu, x, y) - 1023);
        height = height * 2 / 5 + std::max(0, ridge - 860) * 3 / 2 + 1;
      }
      if (x < kSeaMargin || y < kSeaMargin || x >= kGridWidth - kSeaMargin ||
          y >= kGridHeight - kSeaMargin) {
        height = std::min(height, -1);
      }
      relief.height[static_cast<std::size_t>(i)] = height;
      relief.moisture[static_cast<std::size_t>(i)] = fractal_noise(theme.seed ^ 0x5A5A5A5Au, x, y);
    }
  }
  return relief;
}
