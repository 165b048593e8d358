#pragma once

#include <cstdint>
#include <span>

#include "diskimage/disk_image.h"

// Copies a root-directory file to the start of buffer along its cluster chain. A file smaller
// than the buffer is copied with a warning; the rest of the buffer keeps its bytes. 0, or
// kDiskImageError after a message.
[[nodiscard]] int read_image_file(DiskImage& image, const char* name,
                                  std::span<std::uint8_t> buffer, int ignore_case);

// Overwrites the first data.size() bytes of an existing root-directory file inside the image
// in memory; never changes the FAT or the directory entry. 0, or kDiskImageError after a message.
[[nodiscard]] int write_image_file(DiskImage& image, const char* name,
                                   std::span<const std::uint8_t> data, int ignore_case);

// True for the images whose file holds the volume as it is (FDI with any header size, DIP,
// raw), which save_disk_image can write back; false for the containers flattened when opened.
[[nodiscard]] bool can_save_disk_image(const DiskImage& image);

// Writes the whole image file, header included, to path through a temporary file beside it,
// so a failure leaves the old file as it was. Refuses an image of a container it cannot write
// back (see can_save_disk_image) and a read-only file ("read-only file '<path>'"). 0, or
// kDiskImageError after a message.
[[nodiscard]] int save_disk_image(const DiskImage& image, const char* path);

// Writes file, the bytes of a whole image file, to path as save_disk_image writes an image,
// with its lines: through a temporary file, a read-only file refused, an empty one a write
// error. 0, or kDiskImageError after a message.
[[nodiscard]] int save_image_bytes(std::span<const std::uint8_t> file, const char* path);
