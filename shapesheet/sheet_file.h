#pragma once

#include <istream>

#include "maprender/canvas.h"

// Saves the sheet as a BMP file the way the map tools save a map: the same overwrite question
// (unless overwrite is nonzero) and the same messages. Unlike a map, a sheet is edited and
// drawn with later, so one that could not be written in full is removed again rather than
// left looking complete; a file that was never opened (a "no", a failed open) is left alone.
// Returns 0 when written, -1 otherwise.
[[nodiscard]] int write_sheet_bitmap(const char* path, const Bitmap& sheet, int overwrite,
                                     std::istream& answers);
