#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <span>
#include <vector>

#include "diskimage/disk_image.h"
#include "diskimage/sector_span.h"

namespace {

constexpr int kFailed = -1;

// Entry `index` of a packed FAT12 table: each three bytes hold two 12-bit entries, the even one
// in the low bits of the little-endian 24-bit value. The caller guarantees the bytes exist.
std::int32_t unpack_fat12(std::span<const std::uint8_t> packed, std::size_t index) {
  const std::size_t pos = index / 2 * 3;
  if (index % 2 == 0) {
    return packed[pos] | ((packed[pos + 1] & 0x0F) << 8);
  }
  return (packed[pos + 1] >> 4) | (packed[pos + 2] << 4);
}

// Copies the first FAT copy, sector by sector, into one contiguous buffer.
bool copy_first_fat(const DiskImage& image, std::vector<std::uint8_t>& copy) {
  const std::size_t sector_size = static_cast<std::size_t>(image.sector_size);
  for (std::int32_t i = 0; i < image.fat_sectors; ++i) {
    const std::span<const std::uint8_t> sector = sector_span(image, image.fat_start + i);
    if (sector.empty()) return false;
    std::copy(
        sector.begin(), sector.end(),
        copy.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(i) * sector_size));
  }
  return true;
}

}  // namespace

int decode_fat(DiskImage& image) {
  if (image.image_data.empty() || image.sectors_per_cluster <= 0 || image.sector_size <= 0 ||
      image.fat_sectors <= 0) {
    return kFailed;
  }
  image.cluster_count = (image.total_sectors - image.data_start) / image.sectors_per_cluster;

  const std::int64_t fat_bytes = static_cast<std::int64_t>(image.fat_sectors) * image.sector_size;
  const std::int64_t entries_needed = static_cast<std::int64_t>(image.cluster_count) + 2;
  if (image.cluster_count < 0 || fat_bytes * 2 / 3 < entries_needed) {
    std::puts("can't calculate FAT size");
    return kFailed;
  }

  std::vector<std::uint8_t> packed;
  try {
    packed.resize(static_cast<std::size_t>(fat_bytes));
    image.fat.assign(static_cast<std::size_t>(entries_needed), 0);
  } catch (const std::bad_alloc&) {
    std::puts("memory exhausted!");
    return kFailed;
  }
  if (!copy_first_fat(image, packed)) return kFailed;

  // The capacity test above keeps every group read here inside the copy; an odd count needs
  // only the first two bytes of the last group.
  for (std::size_t i = 0; i < image.fat.size(); ++i) {
    image.fat[i] = unpack_fat12(packed, i);
  }
  return 0;
}

std::int32_t fat_entry(const DiskImage& image, std::int32_t cluster) {
  if (cluster < 0 || cluster > image.cluster_count + 1 ||
      static_cast<std::size_t>(cluster) >= image.fat.size()) {
    return -1;
  }
  return image.fat[static_cast<std::size_t>(cluster)];
}
