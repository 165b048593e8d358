#pragma once

#include <cstdint>
#include <span>

#include "diskimage/disk_image.h"

// Floppy images as users have them, recognised by their content whatever their name: FDI,
// D88, NFD r0 and r1, FDD, DCP/DCU, DIM, DIP and raw volumes. The volume inside comes out as
// a DiskImage that every operation of the disk image module reads as it reads an FDI image.
//
// Recognised in this order (where sizes could collide, the order decides):
//  1. a file of 4096 bytes plus a volume size: an FDI image whose header is not read, exactly
//     as open_disk_image with offset 4096 opens it;
//  2. by magic: NFD r0, NFD r1, FDD, DIM;
//  3. by structure: D88 (the first disk of the file), FDI by its header fields;
//  4. by size alone: DIP, DCP/DCU, raw volumes.
// Anything else is an unsupported image.

// Loads the image at path and recognises its container and volume. A sector that the
// container lacks is an error only when a read reaches it. The record must be closed.
// Returns 0, or kDiskImageError after messages, leaving the record closed.
[[nodiscard]] int open_floppy_image(DiskImage& image, const char* path);

// The same from the file's bytes in memory (copied into the record, so file must not lie in
// its buffer), with name where the messages show the path: the same bytes give the same lines
// and the same record, including the refusals of an empty file and of one over 64 MiB.
[[nodiscard]] int open_floppy_image(DiskImage& image, std::span<const std::uint8_t> file,
                                    const char* name);
