#pragma once

#include <cstdint>

#include "diskimage/dir_lookup.h"
#include "diskimage/disk_image.h"

// Size of a root-directory file; -1 after a message.
[[nodiscard]] std::int64_t image_file_size(DiskImage& image, const char* name,
                                           int ignore_case);

// Follows a "/"-separated path of directories from the root, printing a DEBUG line for each
// component. cluster and budget receive what find_dir_entry needs to search the last directory
// reached (0 and root_dir_entries for the root). path may be null. 0, or -1 after a message.
[[nodiscard]] int walk_dir_path(DiskImage& image, const char* path, std::int32_t& cluster,
                                std::int32_t& budget, int ignore_case);

// "%04d-%02d-%02d", "%02d:%02d:%02d" and the attribute letters "rhsvda" (or "-"), each with
// its terminating zero, into buffers of at least 11, 9 and 7 bytes.
void format_dir_date(char* text, DirEntry entry);
void format_dir_time(char* text, DirEntry entry);
void format_dir_attributes(char* text, DirEntry entry);
