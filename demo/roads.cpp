/*
 * Links settlements into a road network, one site at a time. build_roads() finds the closest
 * earlier site, asks cheapest_path() for a route and writes it into the grid at once. Since
 * travel_cost() reads that same grid, finished roads are cheap for the routes that follow, which
 * makes them merge instead of running side by side.
 */
#include "demo/roads.h"

#include <cstdlib>
#include <set>
#include <utility>

#include "demo/cell_codes.h"

namespace {

// Negative, so it can't be mistaken for a real cost, all of which are positive.
constexpr int kBlocked = -1;

// The cost of laying a road through a cell, or kBlocked.
int travel_cost(const ContinentGrid& grid, const CellMask& river, int x, int y) {
  // The mask comes first because an unbridged river cell is kShallows, which the switch would
  // block. A new bridge costs as much as eight cells of grass (24 = 8 * 3), so a route takes a
  // fair detour to reuse an old one.
  if (river[static_cast<std::size_t>(cell_index(x, y))]) {
    return grid.at(x, y) == kBridge ? 1 : 24;
  }
  switch (grid.at(x, y)) {
    case kRoad:
    case kBridge:
      return 1;
    case kGrass:
    case kDesert:
    case kSnow:
      return 3;
    case kForest:
    case kPines:
      return 5;
    case kHills:
      return 7;
    case kSwamp:
      return 9;
    case kTown:
    case kCastle:
      return 2;
    // Sea, coastal shallows, mountains, lava and caves.
    default:
      return kBlocked;
  }
}

// Cheapest path from one cell to another (Dijkstra, ties broken by cell number so the result
// never depends on the library). Returns the cells from the goal back to the start, or none.
std::vector<int> cheapest_path(const ContinentGrid& grid, const CellMask& river, Site from,
                               Site to) {
  constexpr int kStepX[4] = {1, 0, -1, 0};
  constexpr int kStepY[4] = {0, 1, 0, -1};
  std::vector<int> cost(static_cast<std::size_t>(kGridCells), -1);
  std::vector<int> previous(static_cast<std::size_t>(kGridCells), -1);
  std::set<std::pair<int, int>> open;
  const int start = cell_index(from.x, from.y);
  const int goal = cell_index(to.x, to.y);
  cost[static_cast<std::size_t>(start)] = 0;
  open.insert({0, start});
  while (!open.empty()) {
    // Copied out of the set because the entry is erased next.
    const auto [c, at] = *open.begin();
    open.erase(open.begin());
    // Step costs are positive, so the cheapest open cell can't be improved any more and the goal's
    // cost is final here.
    if (at == goal) break;
    const int x = at % kGridWidth;
    const int y = at / kGridWidth;
    for (int d = 0; d < 4; ++d) {
      const int nx = x + kStepX[d];
      const int ny = y + kStepY[d];
      if (!inside_grid(nx, ny)) continue;
      const int step = travel_cost(grid, river, nx, ny);
      if (step == kBlocked) continue;
      const int next = cell_index(nx, ny);
      const auto n = static_cast<std::size_t>(next);
      if (cost[n] >= 0 && cost[n] <= c + step) continue;
      // The cost is part of the set's key, so the old entry must go before the cost changes;
      // afterwards it could not be found.
      if (cost[n] >= 0) open.erase({cost[n], next});
      cost[n] = c + step;
      previous[n] = at;
      open.insert({cost[n], next});
    }
  }
  std::vector<int> path;
  if (cost[static_cast<std::size_t>(goal)] < 0) return path;
  // The start has no predecessor, and its -1 ends the loop.
  for (int at = goal; at >= 0; at = previous[static_cast<std::size_t>(at)])
    path.push_back(at);
  return path;
}

}  // namespace

void build_roads(ContinentGrid& grid, const CellMask& river, const std::vector<Site>& sites) {
  // Site 0 starts the network, so an empty or single-site list builds nothing.
  for (std::size_t i = 1; i < sites.size(); ++i) {
    std::size_t nearest = 0;
    for (std::size_t j = 1; j < i; ++j) {
      if (std::abs(sites[j].x - sites[i].x) + std::abs(sites[j].y - sites[i].y) <
          std::abs(sites[nearest].x - sites[i].x) + std::abs(sites[nearest].y - sites[i].y)) {
        nearest = j;
      }
    }
    for (const int cell : cheapest_path(grid, river, sites[i], sites[nearest])) {
      const int x = cell % kGridWidth;
      const int y = cell / kGridWidth;
      // An empty path, when no land route exists, leaves the grid unchanged. Both end cells are in
      // the path, so settlements have to be spared below.
      if (river[static_cast<std::size_t>(cell)]) {
        grid.at(x, y) = kBridge;
      } else if (grid.at(x, y) != kTown && grid.at(x, y) != kCastle) {
        grid.at(x, y) = kRoad;
      }
    }
  }
}
