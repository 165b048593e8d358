/*
 * Prints the message to stdout, where puts adds the newline.
 */
#include "bitmap/bitmap_memory_exhaust.h"

#include <cstdio>

void print_bitmap_memory_exhaust() {
  std::puts("error: memory exhaust!");
}
