#pragma once

#include "demo/tile_image.h"

// The DOS edition's demo tiles: 52 tiles of 16 x 16 pixels in the standard EGA colours, one
// terrain per tile that dirmosaic draws (tiles 0-4, 6, 7, 9-14, 16-18).
inline constexpr int kEgaDemoTileSize = 16;
inline constexpr int kEgaDemoTileCount = 52;

[[nodiscard]] TileSet make_ega_demo_tiles();
