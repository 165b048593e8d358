/*
 * Prints to standard output and returns, so callers must fail themselves.
 */
#include "diskimage/image_memory_exhausted.h"

#include <cstdio>

void print_image_memory_exhausted() {
  std::puts("memory exhausted!");
}
