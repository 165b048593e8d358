#pragma once

#include <istream>

#include "maprender/canvas.h"

// What becomes of a file that was opened for writing but could not be written in full.
enum class IncompleteFile {
  kKeep,    // left as it is, as the map tools do
  kRemove,  // removed, so that nothing incomplete looks finished; "warning: can't remove
            // incomplete '%s'" when that fails
};

// Saves the canvas as a BMP file. Unless overwrite is nonzero, an existing name is only
// replaced after a yes on the console. Returns 0 when written, -1 otherwise (a "no" included).
// A file that was never opened (a "no", a failed open) is left alone whatever incomplete says.
[[nodiscard]] int write_map_bitmap(const char* file_name, const Bitmap& canvas, int overwrite,
                                   std::istream& answers,
                                   IncompleteFile incomplete = IncompleteFile::kKeep);

// Prints "<question> (Y or N): " and reads characters until Y/y (1) or N/n (0); others are
// skipped. At end of input it completes the line and returns 0.
[[nodiscard]] int ask_yes_no(const char* question, std::istream& answers);
