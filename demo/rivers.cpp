/*
 * Adds rivers, lakes and lava flows to a continent grid by walking down its relief. Both public
 * functions pick starting cells that lie apart from each other and then call walk_downhill(),
 * passing a callback that writes the terrain. Rivers are also recorded in a mask, which road
 * building and town placement read later. Random numbers are drawn in a fixed order from one
 * shared generator, so reordering the steps changes the whole map from there on.
 */
#include "demo/rivers.h"

#include <cstdlib>
#include <vector>

#include "demo/cell_codes.h"

namespace {

constexpr int kStepX[4] = {1, 0, -1, 0};
constexpr int kStepY[4] = {0, 1, 0, -1};

struct Cell {
  int x = 0;
  int y = 0;
};

// Distance is measured per axis: a cell is too close only if both offsets are below the limit.
// With a limit of 12, offsets of 12 and 0 pass, while 11 and 11 fail.
bool far_from(const std::vector<Cell>& cells, int x, int y, int distance) {
  for (const Cell& c : cells) {
    if (std::abs(c.x - x) < distance && std::abs(c.y - y) < distance) return false;
  }
  return true;
}

// River cells are written as kShallows, so they count as water too and a later river ends where it
// joins an earlier one.
bool is_water(std::uint8_t code) {
  return code == kOcean || code == kShallows;
}

bool water_within(const ContinentGrid& grid, int x, int y, int reach) {
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      if (inside_grid(x + dx, y + dy) && is_water(grid.at(x + dx, y + dy))) return true;
    }
  }
  return false;
}

// Walks from a cell down the relief, with a little wander, until it meets water or the walk
// is exhausted. Every cell walked onto (the start excepted) is handed to mark; returns the
// last cell and whether water was reached.
template <typename Mark>
bool walk_downhill(const Relief& relief, DemoRandom& random, const ContinentGrid& grid, Cell start,
                   int max_steps, int wander, Cell& last, Mark mark) {
  // Visited cells are barred, so the walk can't circle in a hollow; it climbs out over the lowest
  // free neighbour instead.
  std::vector<bool> visited(static_cast<std::size_t>(kGridCells), false);
  Cell at = start;
  visited[static_cast<std::size_t>(cell_index(at.x, at.y))] = true;
  for (int step = 0; step < max_steps; ++step) {
    int best = -1;
    int best_score = 0;
    for (int d = 0; d < 4; ++d) {
      const int nx = at.x + kStepX[d];
      const int ny = at.y + kStepY[d];
      if (!inside_grid(nx, ny) || visited[static_cast<std::size_t>(cell_index(nx, ny))]) {
        continue;
      }
      // The random part lets a higher neighbour win at times. With a wander of 70, heights 100 and
      // 150 score 100 to 169 and 150 to 219, so the second is sometimes chosen. The wander must be
      // above 0.
      const int score =
          relief.height[static_cast<std::size_t>(cell_index(nx, ny))] + random.below(wander);
      if (best < 0 || score < best_score) {
        best = d;
        best_score = score;
      }
    }
    // All neighbours are visited or off the map, so the walk has shut itself in.
    if (best < 0) break;
    at = Cell{at.x + kStepX[best], at.y + kStepY[best]};
    visited[static_cast<std::size_t>(cell_index(at.x, at.y))] = true;
    if (is_water(grid.at(at.x, at.y))) {
      last = at;
      return true;
    }
    mark(at.x, at.y);
  }
  last = at;
  return false;
}

}  // namespace

void carve_rivers(const ContinentTheme& theme, const Relief& relief, DemoRandom& random,
                  ContinentGrid& grid, CellMask& river) {
  std::vector<Cell> springs;
  // The attempt limit ends the search on maps with too few suitable cells; such a map simply gets
  // fewer rivers.
  for (int attempt = 0; attempt < 4000 && static_cast<int>(springs.size()) < theme.rivers;
       ++attempt) {
    const int x = random.below(kGridWidth);
    const int y = random.below(kGridHeight);
    const int height = relief.height[static_cast<std::size_t>(cell_index(x, y))];
    if (height <= theme.hill_height - 20 || height > theme.mountain_height + 40) continue;
    // All springs are chosen before any river is carved, so this test sees only the water that was
    // there beforehand, not the new rivers.
    if (water_within(grid, x, y, 4) || !far_from(springs, x, y, 12)) continue;
    springs.push_back(Cell{x, y});
  }
  auto mark_river = [&](int x, int y) {
    grid.at(x, y) = kShallows;
    // The mask tells river shallows from coastal ones. Roads may bridge the former, while the
    // latter block them.
    river[static_cast<std::size_t>(cell_index(x, y))] = true;
  };
  for (const Cell& spring : springs) {
    Cell end;
    if (!walk_downhill(relief, random, grid, spring, 120, 70, end, mark_river)) {
      // The river never found the sea: it fills a small lake where it stopped.
      for (int d = 0; d < 4; ++d) {
        const int nx = end.x + kStepX[d];
        const int ny = end.y + kStepY[d];
        if (inside_grid(nx, ny)) mark_river(nx, ny);
      }
    }
  }
  // Desert along a river turns green.
  for (int y = 0; y < kGridHeight; ++y) {
    for (int x = 0; x < kGridWidth; ++x) {
      if (grid.at(x, y) != kDesert) continue;
      for (int d = 0; d < 4; ++d) {
        const int nx = x + kStepX[d];
        const int ny = y + kStepY[d];
        // Each river side gives its own 65% chance until one succeeds, so a cell with two such
        // sides turns green in about 88% of cases (1 - 0.35 * 0.35).
        if (inside_grid(nx, ny) && river[static_cast<std::size_t>(cell_index(nx, ny))] &&
            random.chance(650)) {
          grid.at(x, y) = kGrass;
          break;
        }
      }
    }
  }
}

void pour_lava(const Relief& relief, DemoRandom& random, ContinentGrid& grid) {
  std::vector<Cell> craters;
  for (int round = 0; round < 3; ++round) {
    Cell peak{-1, -1};
    int peak_height = 0;
    for (int y = 0; y < kGridHeight; ++y) {
      for (int x = 0; x < kGridWidth; ++x) {
        const int height = relief.height[static_cast<std::size_t>(cell_index(x, y))];
        // The strict comparison keeps the first of equally high peaks in row order. The spacing
        // test stops the next round from picking a neighbour of the last crater.
        if (grid.at(x, y) == kMountains && height > peak_height && far_from(craters, x, y, 14)) {
          peak = Cell{x, y};
          peak_height = height;
        }
      }
    }
    // No mountain is left far enough from the earlier craters, so further rounds would find none
    // either.
    if (peak.x < 0) break;
    craters.push_back(peak);
    grid.at(peak.x, peak.y) = kLava;
    for (int d = 0; d < 4; ++d) {
      const int nx = peak.x + kStepX[d];
      const int ny = peak.y + kStepY[d];
      if (inside_grid(nx, ny) && grid.at(nx, ny) == kMountains && random.chance(600)) {
        grid.at(nx, ny) = kLava;
      }
    }
    Cell end;
    // The flow runs for 10 to 17 steps at most and stops early at water, which it leaves
    // unchanged.
    walk_downhill(relief, random, grid, peak, 10 + random.below(8), 40, end,
                  [&](int x, int y) { grid.at(x, y) = kLava; });
  }
}
