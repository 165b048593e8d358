#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "diskimage/disk_image.h"
#include "diskimage/sector_marks.h"

// A sector as a container holds it, addressed by the ID it was written with (cylinder, head,
// record number counted from 1, length code N: 128 << N bytes), and where the file keeps its
// bytes, so that new contents can go back to the very same place.
struct FoundSector {
  std::uint8_t cylinder = 0;
  std::uint8_t head = 0;
  std::uint8_t record = 0;
  std::uint8_t size_code = 0;  // at most kLargestSizeCode
  SectorMark mark = SectorMark::kWhole;
  std::int16_t fill = -1;    // 0 to 255: every byte is this value and none is stored
  std::uint16_t copies = 1;  // stored back to back: the sector, then its retry copies
  std::uint32_t length = 0;  // bytes of each copy, at most 128 << size_code; fewer makes it short
  std::uint64_t offset = 0;  // where the first copy begins in the file
  std::uint64_t entry = 0;   // the container's table entry of the sector, where it has one
};

// Length codes above this (sectors over 16 KiB) exist on no floppy disk.
inline constexpr std::uint8_t kLargestSizeCode = 7;

[[nodiscard]] constexpr std::int32_t sector_bytes(std::uint8_t size_code) {
  return 128 << size_code;
}

// The mark of a sector from the controller status and the deleted-data mark a container
// stores: 0x10 deleted data, 0xA0 ID CRC error, 0xB0 data CRC error, 0xE0 and 0xF0 no
// address or data mark, any other non-zero value an error status.
[[nodiscard]] SectorMark controller_mark(std::uint8_t status, bool deleted);

// Lays the sectors out as the flat volume (cylinder, head, sector order) of the format-table
// row whose sector size, sectors per track and heads they show, into image_data at volume
// offset 0, with the marks of missing, short and damaged sectors; each sector's bytes are taken
// from file. The first copy of an ID counts; sectors on cylinders past the volume's are left
// out. placed receives, by volume sector, the index in sectors of the one taken (-1 for a
// missing sector). A disk of any other shape is refused with a line that says what was found,
// naming the container and path: the first track that departs from what most tracks hold when
// the tracks disagree, else the shape of the disk. 0, or kDiskImageError (the record is then
// closed).
[[nodiscard]] int flatten_sectors(std::span<const std::uint8_t> file,
                                  std::span<const FoundSector> sectors, const char* container,
                                  const char* path, DiskImage& image,
                                  std::vector<std::int32_t>& placed);

// Prints "unsupported volume '<path>': <container> disk of C x H x S sectors of N bytes" and
// returns kDiskImageError: a disk read correctly whose shape is none of the format table's.
[[nodiscard]] int report_unsupported_shape(const char* container, const char* path,
                                           std::int64_t cylinders, std::int64_t heads,
                                           std::int64_t sectors_per_track,
                                           std::int64_t sector_size);
