/*
 * Turns the relief's height and moisture layers into cell codes in two passes over the grid. The
 * first gives each cell land cover, ocean or drifting snow; the second turns ocean near land into
 * shallows, testing against a copy of the first pass's result. Every cell is overwritten, so
 * anything else on the map has to be drawn afterwards.
 */
#include "demo/biomes.h"

#include "demo/cell_codes.h"
#include "demo/value_noise.h"

namespace {

// The first test that matches wins, so the order of the tests matters. In the temperate climate,
// ground at height 50 with moisture 600 is swamp, although it would also pass the forest test
// below; at height 60 it is forest.
std::uint8_t land_cover(const ContinentTheme& theme, int height, int moisture) {
  const bool mountain = height > theme.mountain_height;
  const bool hill = height > theme.hill_height;
  switch (theme.climate) {
    case Climate::kTemperate:
      if (mountain) return kMountains;
      if (hill) return moisture > 700 ? kPines : kHills;
      if (height < 60 && moisture > 570) return kSwamp;
      if (moisture > 520) return kForest;
      return kGrass;
    case Climate::kWoodland:
      if (mountain) return kMountains;
      if (hill) return moisture > 430 ? kPines : kHills;
      if (height < 70 && moisture > 600) return kSwamp;
      if (moisture > 360) return kForest;
      return kGrass;
    case Climate::kVolcanic:
      if (mountain) return kMountains;
      if (hill) return moisture > 560 ? kHills : kDesert;
      if (moisture > 720) return kGrass;
      return kDesert;
    case Climate::kFrozen:
      if (mountain) return kMountains;
      if (hill) return moisture > 520 ? kPines : kSnow;
      if (moisture > 600) return kPines;
      if (moisture < 260 && height > 60) return kHills;
      return kSnow;
  }
  return kGrass;
}

// Searches a square of 2 * reach + 1 cells a side, diagonals included; cells off the grid count as
// no land. Snow on the sea counts as land here, so floes get shallows too.
bool next_to_land(const ContinentGrid& grid, int x, int y, int reach) {
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      if (inside_grid(x + dx, y + dy) && grid.at(x + dx, y + dy) != kOcean &&
          grid.at(x + dx, y + dy) != kShallows) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

void paint_biomes(const ContinentTheme& theme, const Relief& relief, ContinentGrid& grid) {
  for (int y = 0; y < kGridHeight; ++y) {
    for (int x = 0; x < kGridWidth; ++x) {
      const auto i = static_cast<std::size_t>(cell_index(x, y));
      const int height = relief.height[i];
      if (height > 0) {
        grid.at(x, y) = land_cover(theme, height, relief.moisture[i]);
      } else if (theme.climate == Climate::kFrozen && height < -60 && x > 3 && y > 3 &&
                 x < kGridWidth - 4 && y < kGridHeight - 4 &&
                 value_noise(theme.seed ^ 0x1CEu, x, y, 3) > 930) {
        // Floes keep four cells clear of each edge, so their shallows, at most two cells wide,
        // can't reach it.
        grid.at(x, y) = kSnow;  // drifting ice floes
      } else {
        grid.at(x, y) = kOcean;
      }
    }
  }
  // Shallows: every sea cell beside land, and a ragged second ring where the noise says so.
  ContinentGrid land = grid;
  for (int y = 0; y < kGridHeight; ++y) {
    for (int x = 0; x < kGridWidth; ++x) {
      if (land.at(x, y) != kOcean) continue;
      if (next_to_land(land, x, y, 1) ||
          (next_to_land(land, x, y, 2) && value_noise(theme.seed ^ 0x5EAu, x, y, 4) > 560)) {
        grid.at(x, y) = kShallows;
      }
    }
  }
}
