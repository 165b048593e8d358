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

// The bytes of the file that a reader took for headers, tables and sector IDs rather than for
// sectors' data: a sector written back must leave every one of them as it was.
struct FileRegion {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// What a container reader makes of a file: the sectors it holds and the regions it read them
// by, or, when the volume lies in the file as it is, the volume's offset; and whether the
// file says it must not be written.
struct ContainerContents {
  std::vector<FoundSector> sectors;
  std::vector<FileRegion> structure;
  std::int64_t volume_offset = -1;  // -1: flatten the sectors
  bool write_protected = false;
};

// One row of the table of containers: identify looks at the content alone, never at a name;
// read prints its own line on a fault and returns kDiskImageError. A container that may hold a
// sector as a fill byte has store_entry, which marks the sector's table entry (of entry_size
// bytes) as stored at the record's data offset; the others have none.
struct ContainerFormat {
  ImageContainer kind;
  const char* name;  // as the messages show it
  ContainerMatch (*identify)(std::span<const std::uint8_t> file);
  int (*read)(std::span<const std::uint8_t> file, const char* path, ContainerContents& contents);
  void (*store_entry)(std::span<std::uint8_t> file, const FoundSector& sector) = nullptr;
  std::uint64_t entry_size = 0;
};

// Prints "broken <container> image '<path>': <reason>" and returns kDiskImageError: the one
// line of a reader that meets a cut, looping or inconsistent file.
[[nodiscard]] int report_broken(const char* container, const char* path, const char* reason);

// Reads the sector ID stored at offset, the four bytes C, H, R, N, into sector. A length code
// above kLargestSizeCode is refused with the container's broken-image line. 0, or
// kDiskImageError.
[[nodiscard]] int read_sector_id(ByteView file, std::uint64_t offset, const char* container,
                                 const char* path, FoundSector& sector);
