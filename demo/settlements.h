#pragma once

#include <vector>

#include "demo/continent_grid.h"
#include "demo/continent_theme.h"
#include "demo/prng.h"
#include "demo/rivers.h"

struct Site {
  int x = 0;
  int y = 0;
};

// Places a castle near the heart of the main land mass, towns spread over the land and caves
// at the foot of the mountains. Returns the castle and the towns, castle first.
[[nodiscard]] std::vector<Site> found_settlements(const ContinentTheme& theme, DemoRandom& random,
                                                  ContinentGrid& grid, const CellMask& river);
