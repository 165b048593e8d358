/*
 * Translates between data clusters, volume sectors, cylinder/head/sector addresses and byte
 * positions in the loaded image. The CHS functions add only track arithmetic and hand the cluster
 * part to cluster_to_sector and sector_to_cluster. Both sector_span overloads take their range
 * from locate_sector, which checks what sector_offset computes against the buffer; sector_offset
 * itself checks nothing.
 */
#include <cstdint>
#include <limits>
#include <span>

#include "diskimage/disk_image.h"
#include "diskimage/sector_span.h"

namespace {

// Byte range of a sector inside image_data, or false when it would leave the buffer.
bool locate_sector(const DiskImage& image, std::int32_t sector, std::size_t& begin) {
  if (sector < 0 || image.sector_size <= 0) return false;
  // Offset and end stay in 64 bits, so a huge sector number fails the bounds test below instead of
  // wrapping round to a small offset that passes it.
  const std::int64_t offset = sector_offset(image, sector);
  const std::int64_t end = offset + image.sector_size;
  if (offset < 0 || end > static_cast<std::int64_t>(image.image_data.size())) return false;
  begin = static_cast<std::size_t>(offset);
  return true;
}

}  // namespace

std::int32_t cluster_to_sector(const DiskImage& image, std::int32_t cluster) {
  // Data clusters are numbered from 2, so the last one is cluster_count + 1: with a count of 100,
  // clusters 2 to 101 are accepted and 102 gives -1.
  if (cluster < 2 || cluster > image.cluster_count + 1) return -1;
  return image.data_start + (cluster - 2) * image.sectors_per_cluster;
}

std::int32_t sector_to_cluster(const DiskImage& image, std::int32_t sector,
                               std::int32_t* index_in_cluster) {
  // A closed record has no clusters; dividing by its zero would be undefined.
  if (image.sectors_per_cluster <= 0) {
    if (index_in_cluster != nullptr) *index_in_cluster = 0;
    return -1;
  }
  // With data_start 11 and 2 sectors per cluster, sector 14 is 3 sectors into the data area: index
  // 1 in cluster 3.
  const std::int64_t relative = static_cast<std::int64_t>(sector) - image.data_start;
  if (index_in_cluster != nullptr) {
    *index_in_cluster = static_cast<std::int32_t>(relative % image.sectors_per_cluster);
  }
  return static_cast<std::int32_t>(relative / image.sectors_per_cluster + 2);
}

void cluster_to_chs(const DiskImage& image, std::int32_t cluster, std::int32_t& cylinder,
                    std::int32_t& head, std::int32_t& sector) {
  const std::int32_t per_cylinder = image.sectors_per_track * image.heads;
  std::int32_t s = cluster_to_sector(image, cluster);
  if (per_cylinder <= 0 || s < 0) {
    // No data cluster: sector 0 is a number no real cluster yields.
    cylinder = 0;
    head = 0;
    sector = 0;
    return;
  }
  // With 8 sectors per track and 2 heads, sector 29 is cylinder 1 with 13 left over, then head 1,
  // then sector 13 - 8 + 1 = 6. Cylinders and heads count from 0, sectors from 1.
  cylinder = s / per_cylinder;
  s -= cylinder * per_cylinder;
  head = s / image.sectors_per_track;
  sector = s - head * image.sectors_per_track + 1;
}

std::int32_t chs_to_cluster(const DiskImage& image, std::int32_t cylinder, std::int32_t head,
                            std::int32_t sector, std::int32_t* index_in_cluster) {
  const std::int64_t linear =
      (static_cast<std::int64_t>(cylinder) * image.heads + head) * image.sectors_per_track +
      sector - 1;
  // The sum is made in 64 bits and tested here because sector_to_cluster takes a 32-bit sector;
  // the cast below would otherwise change the number.
  if (linear < std::numeric_limits<std::int32_t>::min() ||
      linear > std::numeric_limits<std::int32_t>::max()) {
    if (index_in_cluster != nullptr) *index_in_cluster = 0;
    return -1;
  }
  return sector_to_cluster(image, static_cast<std::int32_t>(linear), index_in_cluster);
}

std::int64_t sector_offset(const DiskImage& image, std::int32_t sector) {
  return static_cast<std::int64_t>(image.volume_offset) +
         static_cast<std::int64_t>(sector) * image.sector_size;
}

std::span<std::uint8_t> sector_span(DiskImage& image, std::int32_t sector) {
  std::size_t begin = 0;
  if (!locate_sector(image, sector, begin)) return {};
  return std::span<std::uint8_t>(image.image_data)
      .subspan(begin, static_cast<std::size_t>(image.sector_size));
}

std::span<const std::uint8_t> sector_span(const DiskImage& image, std::int32_t sector) {
  std::size_t begin = 0;
  if (!locate_sector(image, sector, begin)) return {};
  return std::span<const std::uint8_t>(image.image_data)
      .subspan(begin, static_cast<std::size_t>(image.sector_size));
}
