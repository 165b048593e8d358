#pragma once

#include <array>

#include "demo/continent_grid.h"
#include "demo/continent_theme.h"
#include "demo/prng.h"
#include "demo/relief.h"

// Cells that a river or a lake covers; roads cross them on bridges.
using CellMask = std::array<bool, kGridCells>;

// Rivers spring in the hills and run down the relief to the sea (or end in a small lake).
void carve_rivers(const ContinentTheme& theme, const Relief& relief, DemoRandom& random,
                  ContinentGrid& grid, CellMask& river);

// Craters of lava on the highest peaks, each with a flow running down the slope.
void pour_lava(const Relief& relief, DemoRandom& random, ContinentGrid& grid);
