/*
 * Shared fault line and sector ID reading for the container readers, which pass kDiskImageError up
 * without printing again.
 */
#include "container/container_format.h"

#include <cstdint>
#include <cstdio>

#include "container/byte_view.h"
#include "container/sector_volume.h"

int report_broken(const char* container, const char* path, const char* reason) {
  std::printf("broken %s image '%s': %s\n", container, path, reason);
  return kDiskImageError;
}

int read_sector_id(ByteView file, std::uint64_t offset, const char* container, const char* path,
                   FoundSector& sector) {
  sector.cylinder = file.u8(offset);
  sector.head = file.u8(offset + 1);
  sector.record = file.u8(offset + 2);
  sector.size_code = file.u8(offset + 3);
  // All four bytes are already in sector by now, so a caller must not use it after a negative
  // result.
  if (sector.size_code > kLargestSizeCode) {
    return report_broken(container, path, "sector length code above 7");
  }
  return 0;
}
