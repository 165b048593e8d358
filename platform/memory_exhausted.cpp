/*
 * Prints one fixed line to standard output; puts adds the newline.
 */
#include "platform/memory_exhausted.h"

#include <cstdio>

void print_memory_exhausted() {
  std::puts("error: memory exhausted!");
}
