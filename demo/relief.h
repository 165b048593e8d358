#pragma once

#include "demo/continent_grid.h"
#include "demo/continent_theme.h"

// Height and moisture of every cell. Heights at or below 0 are sea; moisture runs 0 to 1023.
struct Relief {
  CellLayer height{};
  CellLayer moisture{};
};

[[nodiscard]] Relief make_relief(const ContinentTheme& theme);
