#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "container/byte_view.h"
#include "container/sector_volume.h"
#include "diskimage/disk_image.h"

// How strongly a container's content says it is one: kDamaged when it looks like one but
// fails a check that only a cut or corrupt file fails (its reader then names the fault).
enum class ContainerMatch : std::uint8_t { kNo, kDamaged, kYes };

// What a container reader makes of a file: the sectors it holds, or, when the volume lies in
// the file as it is, the volume's offset.
struct ContainerContents {
  std::vector<FoundSector> sectors;
  std::int64_t volume_offset = -1;  // -1: flatten the sectors
};

// One row of the table of containers: identify looks at the content alone, never at a name;
// read prints its own line on a fault and returns kDiskImageError.
struct ContainerFormat {
  ImageContainer kind;
  const char* name;  // as the messages show it
  ContainerMatch (*identify)(std::span<const std::uint8_t> file);
  int (*read)(std::span<const std::uint8_t> file, const char* path, ContainerContents& contents);
};

// Prints "broken <container> image '<path>': <reason>" and returns kDiskImageError: the one
// line of a reader that meets a cut, looping or inconsistent file.
[[nodiscard]] int report_broken(const char* container, const char* path, const char* reason);

// Reads the sector ID stored at offset, the four bytes C, H, R, N, into sector. A length code
// above kLargestSizeCode is refused with the container's broken-image line. 0, or
// kDiskImageError.
[[nodiscard]] int read_sector_id(ByteView file, std::uint64_t offset, const char* container,
                                 const char* path, FoundSector& sector);
