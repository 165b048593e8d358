/*
 * Chooses where the castle, towns and caves of a continent stand and writes them into the grid.
 * The castle comes from a full scan, the others from random tries with a limit. Each placement is
 * written at once, so the tests for the next one see it. Rivers and lava must already be in the
 * grid, because the site tests look for them.
 */
#include "demo/settlements.h"

#include <cstdlib>

#include "demo/cell_codes.h"

namespace {

bool open_land(std::uint8_t code) {
  return code == kGrass || code == kForest || code == kHills || code == kDesert || code == kSnow ||
         code == kPines;
}

bool is_river(const CellMask& river, int x, int y) {
  return river[static_cast<std::size_t>(cell_index(x, y))];
}

// Land where a town can stand: open land, with no sea, river, peak or lava right beside it.
bool good_site(const ContinentGrid& grid, const CellMask& river, int x, int y) {
  if (!inside_grid(x, y) || !open_land(grid.at(x, y)) || is_river(river, x, y)) return false;
  // The full ring of eight neighbours must lie on the map, so a settlement never stands on the
  // border. Swamp is allowed beside a town, though not under it.
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (!inside_grid(x + dx, y + dy)) return false;
      const std::uint8_t code = grid.at(x + dx, y + dy);
      if (code == kOcean || code == kShallows || code == kMountains || code == kLava ||
          code == kTown || code == kCastle || code == kCave) {
        return false;
      }
    }
  }
  return true;
}

// Rejects a cell only when it is near on both axes, so the forbidden zone around each site is a
// square.
bool far_from(const std::vector<Site>& sites, int x, int y, int distance) {
  for (const Site& s : sites) {
    if (std::abs(s.x - x) < distance && std::abs(s.y - y) < distance) return false;
  }
  return true;
}

bool beside_mountain(const ContinentGrid& grid, int x, int y) {
  constexpr int kStepX[4] = {1, 0, -1, 0};
  constexpr int kStepY[4] = {0, 1, 0, -1};
  for (int d = 0; d < 4; ++d) {
    if (inside_grid(x + kStepX[d], y + kStepY[d]) &&
        grid.at(x + kStepX[d], y + kStepY[d]) == kMountains) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<Site> found_settlements(const ContinentTheme& theme, DemoRandom& random,
                                    ContinentGrid& grid, const CellMask& river) {
  std::vector<Site> sites;
  // The castle: the good site nearest the centre of the main land mass.
  const LandBlob& heart = theme.blobs[0];
  int best = -1;
  // Distance is counted in steps along the axes, and ties keep the first cell in row order. If no
  // cell qualifies here, none will for the towns either, and the returned list is empty.
  for (int i = 0; i < kGridCells; ++i) {
    const int x = i % kGridWidth;
    const int y = i / kGridWidth;
    if (!good_site(grid, river, x, y)) continue;
    if (best < 0 ||
        std::abs(x - heart.cx) + std::abs(y - heart.cy) <
            std::abs(best % kGridWidth - heart.cx) + std::abs(best / kGridWidth - heart.cy)) {
      best = i;
    }
  }
  if (best >= 0) {
    sites.push_back(Site{best % kGridWidth, best / kGridWidth});
    grid.at(sites.back().x, sites.back().y) = kCastle;
  }
  // The list already holds the castle, hence <= : with 5 towns wanted, the loop ends at 6 sites.
  for (int attempt = 0; attempt < 20000 && static_cast<int>(sites.size()) <= theme.towns;
       ++attempt) {
    const int x = random.below(kGridWidth);
    const int y = random.below(kGridHeight);
    if (!good_site(grid, river, x, y) || !far_from(sites, x, y, 11)) continue;
    sites.push_back(Site{x, y});
    grid.at(x, y) = kTown;
  }
  std::vector<Site> caves;
  for (int attempt = 0; attempt < 20000 && static_cast<int>(caves.size()) < theme.caves;
       ++attempt) {
    const int x = random.below(kGridWidth);
    const int y = random.below(kGridHeight);
    // Caves can't use good_site(), which rejects any cell next to a mountain, while a cave needs
    // one on a straight side.
    if (!open_land(grid.at(x, y)) || is_river(river, x, y) || !beside_mountain(grid, x, y) ||
        !far_from(caves, x, y, 12) || !far_from(sites, x, y, 4)) {
      continue;
    }
    caves.push_back(Site{x, y});
    // Caves are left out of the returned list, so no road is built to them.
    grid.at(x, y) = kCave;
  }
  return sites;
}
