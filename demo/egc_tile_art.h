#pragma once

#include "demo/tile_image.h"

// The PC-98 edition's demo tiles: 60 tiles of 32 x 32 pixels in the digital eight colours,
// one terrain per tile that fdmosaic draws (tiles 0-4, 6, 7, 9, 11-14, 16-18 and the town in
// tile 52). Buildings, bridges, roads and cave mouths use the marked colours 8 to 15.
inline constexpr int kEgcDemoTileSize = 32;
inline constexpr int kEgcDemoTileCount = 60;

[[nodiscard]] TileSet make_egc_demo_tiles();
