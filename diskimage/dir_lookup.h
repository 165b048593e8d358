#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "diskimage/disk_image.h"

// The layout of a 32-byte directory entry:
//   0 name (8 + 3, space-filled, no dot; 0xE5 as first byte stored as 0x05)
//  11 attributes   22 time   24 date   26 first cluster   28 size
inline constexpr std::size_t kDirEntrySize = 32;
inline constexpr std::size_t kDirEntryNameOffset = 0;
inline constexpr std::size_t kDirEntryAttributesOffset = 11;
inline constexpr std::size_t kDirEntryTimeOffset = 22;
inline constexpr std::size_t kDirEntryDateOffset = 24;
inline constexpr std::size_t kDirEntryClusterOffset = 26;
inline constexpr std::size_t kDirEntrySizeOffset = 28;
inline constexpr std::size_t kShortNameBaseLength = 8;  // the name before the extension
inline constexpr std::size_t kShortNameLength = 11;     // name and extension
inline constexpr std::size_t kDirEntryExtensionOffset = kDirEntryNameOffset + kShortNameBaseLength;

// A directory entry, in place inside an open image's image_data; valid while the image stays
// open, and writing through it changes the image in memory.
using DirEntry = std::span<std::uint8_t, kDirEntrySize>;

inline constexpr std::uint8_t kAttributeDirectory = 0x10;

// The 11 bytes compared with an entry's name, then a zero byte.
using ShortNameKey = std::array<char, kShortNameLength + 1>;

[[nodiscard]] std::int32_t dir_entry_cluster(DirEntry entry);
[[nodiscard]] std::uint32_t dir_entry_size(DirEntry entry);

// Fills key from a file name in 8.3 form; 0, or kDiskImageError when characters are left
// over (the key is filled in either case). Letters keep their case.
[[nodiscard]] int make_short_name(ShortNameKey& key, const char* name);

// The first entry whose name matches key, examining at most budget entries of the root
// directory (start_cluster below 2) or of a subdirectory's cluster chain. With ignore_case
// nonzero A-Z and a-z compare equal. No result when nothing matched.
[[nodiscard]] std::optional<DirEntry> find_dir_entry(DiskImage& image, std::int32_t start_cluster,
                                                     std::int32_t budget, const ShortNameKey& key,
                                                     int ignore_case);

// The root-directory entry of a file named in 8.3 form. Prints "illegal filename" or
// "can't find" with the name when there is none.
[[nodiscard]] std::optional<DirEntry> find_root_file(DiskImage& image, const char* name,
                                                     int ignore_case);

// Size of a root-directory file; kDiskImageError after a message.
[[nodiscard]] std::int64_t image_file_size(DiskImage& image, const char* name, int ignore_case);

// Follows a "/"-separated path of directories from the root, printing a DEBUG line for each
// component. cluster and budget receive what find_dir_entry needs to search the last directory
// reached (0 and root_dir_entries for the root). path may be null. 0, or kDiskImageError after
// a message.
[[nodiscard]] int walk_dir_path(DiskImage& image, const char* path, std::int32_t& cluster,
                                std::int32_t& budget, int ignore_case);

// "%04d-%02d-%02d", "%02d:%02d:%02d" and the attribute letters "rhsvda" (or "-"), each with
// its terminating zero, into buffers of at least 11, 9 and 7 bytes.
void format_dir_date(char* text, DirEntry entry);
void format_dir_time(char* text, DirEntry entry);
void format_dir_attributes(char* text, DirEntry entry);
