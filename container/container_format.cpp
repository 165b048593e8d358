#include "container/container_format.h"

#include <cstdio>

int report_broken(const char* container, const char* path, const char* reason) {
  std::printf("broken %s image '%s': %s\n", container, path, reason);
  return kDiskImageError;
}
