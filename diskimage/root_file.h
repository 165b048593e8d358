#pragma once

#include <optional>

#include "diskimage/dir_lookup.h"
#include "diskimage/disk_image.h"

// The root-directory entry of a file named in 8.3 form. Prints "illegal filename" or
// "can't find" with the name when there is none.
[[nodiscard]] std::optional<DirEntry> find_root_file(DiskImage& image, const char* name,
                                                     int ignore_case);
