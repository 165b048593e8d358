#include "diskimage/disk_image.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <new>

namespace {

constexpr int kFailed = -1;

// One floppy format, recognised by the size of its volume.
struct VolumeFormat {
  std::int64_t volume_size;
  std::int32_t cylinders;
  std::int32_t heads;
  std::int32_t sectors_per_track;
  std::int32_t sector_size;
  std::int32_t total_sectors;
  std::int32_t fat_start;
  std::int32_t fat_sectors;
  std::int32_t root_dir_start;
  std::int32_t root_dir_entries;
  std::int32_t root_dir_sectors;
  std::int32_t data_start;
  std::int32_t sectors_per_cluster;
};

// Tried in this order: 1232 sectors of 1024 bytes, then 1440 and 1280 sectors of 512 bytes.
constexpr VolumeFormat kVolumeFormats[] = {
    {0x134000, 77, 2, 8, 1024, 1232, 1, 2, 5, 192, 6, 11, 1},
    {0xB4000, 80, 2, 9, 512, 1440, 1, 3, 7, 112, 7, 14, 2},
    {0xA0000, 80, 2, 8, 512, 1280, 1, 2, 5, 112, 7, 12, 2},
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
  image.cylinders = format.cylinders;
  image.heads = format.heads;
  image.sectors_per_track = format.sectors_per_track;
  image.sector_size = format.sector_size;
  image.total_sectors = format.total_sectors;
  image.fat_start = format.fat_start;
  image.fat_sectors = format.fat_sectors;
  image.root_dir_start = format.root_dir_start;
  image.root_dir_entries = format.root_dir_entries;
  image.root_dir_sectors = format.root_dir_sectors;
  image.data_start = format.data_start;
  image.sectors_per_cluster = format.sectors_per_cluster;
}

// Loads the whole file into image_data and sets image_length; prints its own message.
bool load_image_file(DiskImage& image, const char* path) {
  std::ifstream file(path, std::ios::binary);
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
  if (length > longest_supported_length(image.volume_offset)) {
    std::printf("unsupported image '%s'\n", path);
    return false;
  }
  image.image_length = static_cast<std::uint32_t>(length);
  try {
    image.image_data.resize(static_cast<std::size_t>(length));
  } catch (const std::bad_alloc&) {
    std::puts("memory exhausted!");
    return false;
  }
  // An empty file is a failed read too: there is no whole image to read.
  if (length == 0 || !file.read(reinterpret_cast<char*>(image.image_data.data()), length) ||
      file.gcount() != length) {
    std::printf("read error '%s'\n", path);
    return false;
  }
  return true;
}

int fail_open(DiskImage& image) {
  free_disk_image(image);
  return kFailed;
}

}  // namespace

int open_disk_image(DiskImage& image, const char* path, std::int32_t volume_offset) {
  image = DiskImage{};
  image.volume_offset = volume_offset;
  if (!load_image_file(image, path)) return fail_open(image);

  const VolumeFormat* format = find_volume_format(image.image_length, volume_offset);
  if (format == nullptr) {
    std::printf("unsupported image '%s'\n", path);
    return fail_open(image);
  }
  apply_format(image, *format);

  if (decode_fat(image) < 0) {
    std::printf("can't get fat '%s' offset=%08X\n", path, static_cast<unsigned int>(volume_offset));
    return fail_open(image);
  }
  return 0;
}

void free_disk_image(DiskImage& image) {
  // Assigning a fresh record releases both buffers and zeroes every field.
  image = DiskImage{};
}
