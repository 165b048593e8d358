#pragma once

#include "demo/continent_grid.h"
#include "demo/continent_theme.h"

// One continent: relief, land cover, rivers, lava, settlements and the roads between them.
[[nodiscard]] ContinentGrid make_continent(const ContinentTheme& theme);

// The four demo continents; the same every time and on every platform.
[[nodiscard]] DemoMaps make_demo_maps();
