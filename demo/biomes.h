#pragma once

#include "demo/continent_grid.h"
#include "demo/continent_theme.h"
#include "demo/relief.h"

// Sea, land cover by height, moisture and climate, then a rim of shallows along every coast.
void paint_biomes(const ContinentTheme& theme, const Relief& relief, ContinentGrid& grid);
