#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "container/container_format.h"
#include "container/sector_volume.h"
#include "diskimage/disk_image.h"
#include "platform/large_buffer.h"

// A floppy image file kept as its container holds the volume, beside the flat volume opened out
// of it: changed sectors go back into the very places they came from, and every other byte of
// the file (sector IDs, marks, other disks in it, its comment) stays as it was.
struct ContainerFile {
  // The container's row; nullptr when the volume lies in the file as it is (FDI, DIP, raw), so
  // that the image's own data is the file.
  const ContainerFormat* format = nullptr;
  ByteBuffer bytes;            // the file as read, or as written back since
  ContainerContents contents;  // every sector the file holds, and the regions read to find them
  std::vector<std::int32_t> placed;  // by volume sector: its index in contents.sectors, or -1
};

// The image file as it now stands: the container's bytes, or the image's data when the volume
// lies in the file as it is.
[[nodiscard]] std::span<const std::uint8_t> container_file_bytes(const ContainerFile& file,
                                                                 const DiskImage& image);

// Makes, in written, the file with every sector of image's flat volume whose bytes differ from
// what the file holds stored back: over its data and every retry copy of it; a sector held as a
// fill byte is stored in full, appended to the end of the file, its table entry pointing there.
// sectors receives the file's sector records as they then stand. A changed sector that is
// marked (a controller mark, missing, short), or whose bytes (its data, or the table entry it
// changes) the file also reads as a header, an ID or another sector's data, is refused, each
// with the line "can't write sector '<path>' C=c H=h R=r (<why>)". Returns the number of
// sectors changed (none: written and sectors are left alone), or kDiskImageError after the
// lines.
[[nodiscard]] int store_changed_sectors(const ContainerFile& file, const DiskImage& image,
                                        const char* path, ByteBuffer& written,
                                        std::vector<FoundSector>& sectors);
