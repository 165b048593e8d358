#pragma once

#include <istream>

#include "maprender/canvas.h"

// Saves the canvas as a BMP file. Unless overwrite is nonzero, an existing name is only
// replaced after a yes on the console. Returns 0 when written, -1 otherwise (a "no" included).
[[nodiscard]] int write_map_bitmap(const char* file_name, const Bitmap& canvas, int overwrite,
                                   std::istream& answers);

// Prints "<question> (Y or N): " and reads characters until Y/y (1) or N/n (0); others are
// skipped. At end of input it completes the line and returns 0.
[[nodiscard]] int ask_yes_no(const char* question, std::istream& answers);
