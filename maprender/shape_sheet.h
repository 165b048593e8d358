#pragma once

#include "maprender/canvas.h"
#include "maprender/shape_set.h"

// Tile rows of a shape bitmap, as both map tools read one; 16 tiles make a row.
inline constexpr int kShapeBitmapTileRows = 4;
inline constexpr int kShapeBitmapSlots = kSheetTilesAcross * kShapeBitmapTileRows;  // 64

// Lays out a tile set as the image of a shape bitmap: 16 x 4 tiles at the set's tile size,
// tile t in tile row t / 16 and column t % 16 from the top left, copied from the set's sheet;
// the slots from tile_count on hold index 0. The image takes the set's bit count and borrows
// its palette, so the set must outlive it. Returns 0, or -1 after a message: "error: memory
// exhausted!", or "error: tiles do not fill a shape bitmap" when the set's sheet holds fewer
// than 4 tile rows or tile_count is outside 0 to 64.
[[nodiscard]] int make_shape_sheet(Bitmap& sheet, const ShapeSet& tiles, int tile_count);
