#include "diskimage/disk_image.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <span>
#include <vector>

#include "diskimage/image_memory_exhausted.h"
#include "diskimage/sector_marks.h"
#include "platform/host_path.h"

namespace {

// The geometry fields of a record, in the order in which a format lists their values.
constexpr std::int32_t DiskImage::*kGeometryFields[] = {
    &DiskImage::cylinders,        &DiskImage::heads,          &DiskImage::sectors_per_track,
    &DiskImage::sector_size,      &DiskImage::total_sectors,  &DiskImage::fat_start,
    &DiskImage::fat_sectors,      &DiskImage::root_dir_start, &DiskImage::root_dir_entries,
    &DiskImage::root_dir_sectors, &DiskImage::data_start,     &DiskImage::sectors_per_cluster,
};

// One floppy format, recognised by the size of its volume.
struct VolumeFormat {
  std::int64_t volume_size;
  std::array<std::int32_t, std::size(kGeometryFields)> geometry;
};

// Tried in this order: 1232 sectors of 1024 bytes, then 1440 and 1280 sectors of 512 bytes.
constexpr VolumeFormat kVolumeFormats[] = {
    {0x134000, {77, 2, 8, 1024, 1232, 1, 2, 5, 192, 6, 11, 1}},
    {0xB4000, {80, 2, 9, 512, 1440, 1, 3, 7, 112, 7, 14, 2}},
    {0xA0000, {80, 2, 8, 512, 1280, 1, 2, 5, 112, 7, 12, 2}},
};

// The format whose volume, placed at volume_offset, ends exactly at the end of the file. A
// negative offset would place the volume before the buffer and matches nothing.
const VolumeFormat* find_volume_format(std::int64_t length, std::int32_t volume_offset) {
  if (volume_offset < 0) return nullptr;
  for (const VolumeFormat& format : kVolumeFormats) {
    if (length == volume_offset + format.volume_size) return &format;
  }
  return nullptr;
}

// Longest file that any format could match; anything longer is refused before it is loaded.
std::int64_t longest_supported_length(std::int32_t volume_offset) {
  std::int64_t longest = 0;
  for (const VolumeFormat& format : kVolumeFormats) {
    longest = std::max(longest, volume_offset + format.volume_size);
  }
  return longest;
}

void apply_format(DiskImage& image, const VolumeFormat& format) {
  for (std::size_t i = 0; i < format.geometry.size(); ++i) {
    image.*kGeometryFields[i] = format.geometry[i];
  }
}

// The rules on a file's length that come before its bytes are taken, whether from a file or
// from memory: a file longer than max_length is refused unread, and an empty file is a failed
// read, as there is no whole image to read. Prints the line of a refusal.
bool admit_file_length(std::int64_t length, std::int64_t max_length, const char* name) {
  if (length > max_length) {
    std::printf("unsupported image '%s'\n", name);
    return false;
  }
  if (length == 0) {
    std::printf("read error '%s'\n", name);
    return false;
  }
  return true;
}

// Sizes image_data for a file of length bytes (already admitted) and sets image_length.
bool make_room(DiskImage& image, std::int64_t length) {
  image.image_length = static_cast<std::uint32_t>(length);
  try {
    image.image_data.resize(static_cast<std::size_t>(length));
  } catch (const std::bad_alloc&) {
    print_image_memory_exhausted();
    return false;
  }
  return true;
}

// Loads the whole file into image_data and sets image_length; prints its own message.
bool load_image_file(DiskImage& image, const char* path, std::int64_t max_length) {
  std::ifstream file(host_path(path), std::ios::binary);
  if (!file.is_open()) {
    std::printf("open error '%s'\n", path);
    return false;
  }
  if (!file.seekg(0, std::ios::end)) {
    std::printf("seek error '%s' (SEEK_END)\n", path);
    return false;
  }
  const std::streamoff length = file.tellg();
  if (length < 0) {
    std::printf("seek error '%s' (SEEK_END)\n", path);
    return false;
  }
  if (!file.seekg(0, std::ios::beg)) {
    std::printf("seek error '%s' (SEEK_SET)\n", path);
    return false;
  }
  if (!admit_file_length(length, max_length, path) || !make_room(image, length)) return false;
  const auto count = static_cast<std::streamsize>(length);
  if (!file.read(reinterpret_cast<char*>(image.image_data.data()), count) ||
      file.gcount() != count) {
    std::printf("read error '%s'\n", path);
    return false;
  }
  return true;
}

int fail_open(DiskImage& image) {
  free_disk_image(image);
  return kDiskImageError;
}

// open_disk_image around load, which loads the file's bytes (at most the given length) from
// wherever they are.
template <typename Load>
int open_volume_file(DiskImage& image, const char* name, std::int32_t volume_offset, Load load) {
  image = DiskImage{};
  image.volume_offset = volume_offset;
  if (load(longest_supported_length(volume_offset)) < 0) return kDiskImageError;
  return open_loaded_volume(image, name);
}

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

// The bytes of a sector within data, the image's buffer; empty when they would leave it.
template <typename Byte>
std::span<Byte> sector_within(const DiskImage& image, std::span<Byte> data, std::int32_t sector) {
  if (sector < 0 || image.sector_size <= 0) return {};
  const std::int64_t offset = sector_offset(image, sector);
  const std::int64_t end = offset + image.sector_size;
  if (offset < 0 || end > static_cast<std::int64_t>(data.size())) return {};
  if (!admit_sector(image.sector_marks, sector, image.heads, image.sectors_per_track)) return {};
  return data.subspan(static_cast<std::size_t>(offset),
                      static_cast<std::size_t>(image.sector_size));
}

}  // namespace

const char* container_name(ImageContainer container) {
  switch (container) {
    case ImageContainer::kFdi:
      return "FDI";
    case ImageContainer::kRaw:
      return "raw";
    case ImageContainer::kD88:
      return "D88";
    case ImageContainer::kNfd:
      return "NFD";
    case ImageContainer::kFdd:
      return "FDD";
    case ImageContainer::kDcp:
      return "DCP";
    case ImageContainer::kDim:
      return "DIM";
    case ImageContainer::kDip:
      return "DIP";
  }
  return "unknown";
}

int open_disk_image(DiskImage& image, const char* path, std::int32_t volume_offset) {
  return open_volume_file(image, path, volume_offset, [&](std::int64_t max_length) {
    return load_image_bytes(image, path, max_length);
  });
}

int open_disk_image(DiskImage& image, std::span<const std::uint8_t> file, const char* name,
                    std::int32_t volume_offset) {
  return open_volume_file(image, name, volume_offset, [&](std::int64_t max_length) {
    return load_image_bytes(image, file, name, max_length);
  });
}

int load_image_bytes(DiskImage& image, const char* path, std::int64_t max_length) {
  if (!load_image_file(image, path, max_length)) return fail_open(image);
  return 0;
}

int load_image_bytes(DiskImage& image, std::span<const std::uint8_t> file, const char* name,
                     std::int64_t max_length) {
  const auto length = static_cast<std::int64_t>(file.size());
  if (!admit_file_length(length, max_length, name) || !make_room(image, length)) {
    return fail_open(image);
  }
  std::copy(file.begin(), file.end(), image.image_data.begin());
  return 0;
}

int open_loaded_volume(DiskImage& image, const char* path) {
  const VolumeFormat* format = find_volume_format(image.image_length, image.volume_offset);
  if (format == nullptr) {
    std::printf("unsupported image '%s'\n", path);
    return fail_open(image);
  }
  apply_format(image, *format);

  if (decode_fat(image) < 0) {
    std::printf("can't get fat '%s' offset=%08X\n", path,
                static_cast<unsigned int>(image.volume_offset));
    return fail_open(image);
  }
  return 0;
}

std::span<const TrackLayout> supported_track_layouts() {
  static constexpr auto kLayouts = [] {
    std::array<TrackLayout, std::size(kVolumeFormats)> layouts{};
    for (std::size_t i = 0; i < layouts.size(); ++i) {
      const auto& g = kVolumeFormats[i].geometry;
      layouts[i] = TrackLayout{g[0], g[1], g[2], g[3]};
    }
    return layouts;
  }();
  return kLayouts;
}

void free_disk_image(DiskImage& image) {
  // Assigning a fresh record releases both buffers and zeroes every field.
  image = DiskImage{};
}

int decode_fat(DiskImage& image) {
  if (image.image_data.empty() || image.sectors_per_cluster <= 0 || image.sector_size <= 0 ||
      image.fat_sectors <= 0) {
    return kDiskImageError;
  }
  image.cluster_count = (image.total_sectors - image.data_start) / image.sectors_per_cluster;

  const std::int64_t fat_bytes = static_cast<std::int64_t>(image.fat_sectors) * image.sector_size;
  const std::int64_t entries_needed = static_cast<std::int64_t>(image.cluster_count) + 2;
  if (image.cluster_count < 0 || fat_bytes * 2 / 3 < entries_needed) {
    std::puts("can't calculate FAT size");
    return kDiskImageError;
  }

  std::vector<std::uint8_t> packed;
  try {
    packed.resize(static_cast<std::size_t>(fat_bytes));
    image.fat.assign(static_cast<std::size_t>(entries_needed), 0);
  } catch (const std::bad_alloc&) {
    print_image_memory_exhausted();
    return kDiskImageError;
  }
  if (!copy_first_fat(image, packed)) return kDiskImageError;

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
    return kDiskImageError;
  }
  return image.fat[static_cast<std::size_t>(cluster)];
}

std::int32_t cluster_to_sector(const DiskImage& image, std::int32_t cluster) {
  if (cluster < 2 || cluster > image.cluster_count + 1) return kDiskImageError;
  return image.data_start + (cluster - 2) * image.sectors_per_cluster;
}

std::int32_t sector_to_cluster(const DiskImage& image, std::int32_t sector,
                               std::int32_t* index_in_cluster) {
  // A closed record has no clusters; dividing by its zero would be undefined.
  if (image.sectors_per_cluster <= 0) {
    if (index_in_cluster != nullptr) *index_in_cluster = 0;
    return kDiskImageError;
  }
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
  if (linear < std::numeric_limits<std::int32_t>::min() ||
      linear > std::numeric_limits<std::int32_t>::max()) {
    if (index_in_cluster != nullptr) *index_in_cluster = 0;
    return kDiskImageError;
  }
  return sector_to_cluster(image, static_cast<std::int32_t>(linear), index_in_cluster);
}

std::int64_t sector_offset(const DiskImage& image, std::int32_t sector) {
  return static_cast<std::int64_t>(image.volume_offset) +
         static_cast<std::int64_t>(sector) * image.sector_size;
}

std::span<std::uint8_t> sector_span(DiskImage& image, std::int32_t sector) {
  return sector_within(image, std::span<std::uint8_t>(image.image_data), sector);
}

std::span<const std::uint8_t> sector_span(const DiskImage& image, std::int32_t sector) {
  return sector_within(image, std::span<const std::uint8_t>(image.image_data), sector);
}
