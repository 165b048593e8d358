#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "diskimage/disk_image.h"

// A 32-byte directory entry, in place inside an open image's image_data; valid while the
// image stays open, and writing through it changes the image in memory.
//   0 name (8 + 3, space-filled, no dot; 0xE5 as first byte stored as 0x05)
//  11 attributes   22 time   24 date   26 first cluster   28 size
using DirEntry = std::span<std::uint8_t, 32>;

inline constexpr std::uint8_t kAttributeDirectory = 0x10;

// The 11 bytes compared with an entry's name, then a zero byte.
using ShortNameKey = std::array<char, 12>;

[[nodiscard]] std::uint32_t load_le16(const std::uint8_t* pos);
[[nodiscard]] std::uint32_t load_le32(const std::uint8_t* pos);

[[nodiscard]] std::int32_t dir_entry_cluster(DirEntry entry);
[[nodiscard]] std::uint32_t dir_entry_size(DirEntry entry);

// Fills key from a file name in 8.3 form; 0, or -1 when characters are left over (the key is
// filled in either case). Letters keep their case.
[[nodiscard]] int make_short_name(ShortNameKey& key, const char* name);

// The first entry whose name matches key, examining at most budget entries of the root
// directory (start_cluster below 2) or of a subdirectory's cluster chain. With ignore_case
// nonzero A-Z and a-z compare equal. No result when nothing matched.
[[nodiscard]] std::optional<DirEntry> find_dir_entry(DiskImage& image, std::int32_t start_cluster,
                                                     std::int32_t budget, const ShortNameKey& key,
                                                     int ignore_case);
