#pragma once

#include <cstdint>
#include <span>

#include "container/container_file.h"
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

// The same, keeping in file (which is reset first) what writing the volume back needs: the
// file's bytes and where each volume sector lies in them, and whether the file says it is
// write-protected. On failure both records are left closed.
[[nodiscard]] int open_floppy_image(DiskImage& image, ContainerFile& file, const char* path);
[[nodiscard]] int open_floppy_image(DiskImage& image, ContainerFile& file,
                                    std::span<const std::uint8_t> bytes, const char* name);

// Brings file up to date with image's volume after writes into it, as store_changed_sectors
// does: only the data of changed sectors and the table entries of sectors stored anew change.
// An image whose volume lies in its file as it is needs nothing. A file that its new bytes would
// make read as another container (an FDD file grown to the length of an FDI image, say) is
// refused: "can't write '<path>': its new sectors would make it read as another kind of image".
// Nothing changes on a refusal. 0, or kDiskImageError after a line.
[[nodiscard]] int write_back_floppy_image(ContainerFile& file, const DiskImage& image,
                                          const char* path);
