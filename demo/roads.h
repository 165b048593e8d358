#pragma once

#include <vector>

#include "demo/continent_grid.h"
#include "demo/rivers.h"
#include "demo/settlements.h"

// Joins every settlement to the nearest one already on the network with the cheapest path
// over land; a road that crosses a river does so on a bridge.
void build_roads(ContinentGrid& grid, const CellMask& river, const std::vector<Site>& sites);
