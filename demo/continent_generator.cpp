/*
 * Builds a continent by taking one grid through the generation steps. Painting the biomes has to
 * come before the other drawing, since it overwrites every cell and would wipe out rivers or roads
 * already there.
 */
#include "demo/continent_generator.h"

#include "demo/biomes.h"
#include "demo/prng.h"
#include "demo/relief.h"
#include "demo/rivers.h"
#include "demo/roads.h"
#include "demo/settlements.h"

ContinentGrid make_continent(const ContinentTheme& theme) {
  DemoRandom random(theme.seed);
  const Relief relief = make_relief(theme);
  ContinentGrid grid;
  paint_biomes(theme, relief, grid);
  CellMask river{};
  carve_rivers(theme, relief, random, grid, river);
  if (theme.climate == Climate::kVolcanic) pour_lava(relief, random, grid);
  const std::vector<Site> sites = found_settlements(theme, random, grid, river);
  build_roads(grid, river, sites);
  return grid;
}

DemoMaps make_demo_maps() {
  DemoMaps maps;
  for (std::size_t i = 0; i < maps.size(); ++i)
    maps[i] = make_continent(kDemoThemes[i]);
  return maps;
}
