// Stands in for the shape bitmap loader until it exists: every shape bitmap is unreadable.
#include <cstdio>

#include "maprender/shape_bitmap.h"

int load_shape_bitmap(const char* path, ShapeSet&, std::uint32_t, std::uint32_t) {
  std::printf("error: open '%s'\n", path);
  return -1;
}
