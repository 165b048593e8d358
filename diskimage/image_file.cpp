#include "diskimage/image_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <ostream>
#include <span>
#include <vector>

#include "diskimage/dir_lookup.h"
#include "diskimage/disk_image.h"
#include "diskimage/image_memory_exhausted.h"
#include "platform/safe_save.h"

namespace {

// Hands the first byte_count bytes of a cluster chain, sector by sector, to visit(sector bytes,
// position in the file). Only links from 2 to kLastChainLink continue a chain, and the link
// after the last cluster needed is never read. A chain that comes back to a cluster it has
// already passed is broken like one that ends too soon: following it would hand out the same
// clusters again as if they were the rest of the file. Prints its own message on a broken
// chain.
template <typename Visit>
bool walk_file_chain(DiskImage& image, std::int32_t cluster, std::size_t byte_count, Visit visit) {
  std::vector<bool> passed;  // by cluster number, 0 to kLastChainLink
  try {
    passed.assign(kLastChainLink + 1, false);
  } catch (const std::bad_alloc&) {
    print_image_memory_exhausted();
    return false;
  }
  std::size_t done = 0;
  while (done < byte_count) {
    if (cluster < 2 || cluster > kLastChainLink || passed[static_cast<std::size_t>(cluster)]) {
      std::printf("illegal cluster 0x%X\n", static_cast<unsigned int>(cluster));
      return false;
    }
    passed[static_cast<std::size_t>(cluster)] = true;
    const std::int32_t first_sector = cluster_to_sector(image, cluster);
    if (first_sector < 0) {
      std::printf("can't get sector from cluster 0x%X\n", static_cast<unsigned int>(cluster));
      return false;
    }
    for (std::int32_t i = 0; i < image.sectors_per_cluster && done < byte_count; ++i) {
      const std::span<std::uint8_t> sector = sector_span(image, first_sector + i);
      if (sector.empty()) {
        std::printf("can't get sector from cluster 0x%X\n", static_cast<unsigned int>(cluster));
        return false;
      }
      const std::size_t count = std::min(sector.size(), byte_count - done);
      visit(sector.first(count), done);
      done += count;
    }
    cluster = fat_entry(image, cluster);
  }
  return true;
}

}  // namespace

int read_image_file(DiskImage& image, const char* name, std::span<std::uint8_t> buffer,
                    int ignore_case) {
  const std::optional<DirEntry> entry = find_root_file(image, name, ignore_case);
  if (!entry) return kDiskImageError;
  // The stored size is unsigned: a corrupt huge size is refused, never taken as negative.
  const std::uint32_t file_size = dir_entry_size(*entry);
  const auto buffer_size = static_cast<long long>(buffer.size());
  if (file_size > buffer.size()) {
    std::printf("file size error '%s' %u > %lld\n", name, file_size, buffer_size);
    return kDiskImageError;
  }
  if (file_size < buffer.size()) {
    std::printf("file size mismatch '%s' %u != %lld ... ignored\n", name, file_size, buffer_size);
  }
  const bool copied =
      walk_file_chain(image, dir_entry_cluster(*entry), file_size,
                      [buffer](std::span<const std::uint8_t> sector, std::size_t position) {
                        std::copy(sector.begin(), sector.end(),
                                  buffer.begin() + static_cast<std::ptrdiff_t>(position));
                      });
  return copied ? 0 : kDiskImageError;
}

int write_image_file(DiskImage& image, const char* name, std::span<const std::uint8_t> data,
                     int ignore_case) {
  const std::optional<DirEntry> entry = find_root_file(image, name, ignore_case);
  if (!entry) return kDiskImageError;
  const std::uint32_t file_size = dir_entry_size(*entry);
  const auto data_size = static_cast<long long>(data.size());
  if (file_size < data.size()) {
    std::printf("file size error '%s' %u < %lld\n", name, file_size, data_size);
    return kDiskImageError;
  }
  if (file_size > data.size()) {
    std::printf("file size mismatch '%s' %u != %lld ... ignored\n", name, file_size, data_size);
  }
  // Only the file's contents change: its directory entry and the FAT stay as they were.
  const bool written = walk_file_chain(
      image, dir_entry_cluster(*entry), data.size(),
      [data](std::span<std::uint8_t> sector, std::size_t position) {
        const auto from = data.begin() + static_cast<std::ptrdiff_t>(position);
        std::copy(from, from + static_cast<std::ptrdiff_t>(sector.size()), sector.begin());
      });
  return written ? 0 : kDiskImageError;
}

bool can_save_disk_image(const DiskImage& image) {
  return image.container == ImageContainer::kFdi || image.container == ImageContainer::kDip ||
         image.container == ImageContainer::kRaw;
}

int save_disk_image(const DiskImage& image, const char* path) {
  // A container flattened when it was opened lost its sector headers, marks and layout:
  // writing the flat volume over it would destroy what it held.
  if (!can_save_disk_image(image)) {
    std::printf("can't save '%s': %s images are not written back\n", path,
                container_name(image.container));
    return kDiskImageError;
  }
  // A length past the buffer describes no image: it goes out as an empty one, a write error.
  const std::size_t length = image.image_length <= image.image_data.size() ? image.image_length : 0;
  return save_image_bytes(std::span<const std::uint8_t>(image.image_data.data(), length), path);
}

int save_image_bytes(std::span<const std::uint8_t> file, const char* path) {
  // The whole image goes out in one request; an empty file (a closed record's) is no image,
  // which is reported like any other write that does not deliver one.
  const SaveResult result = save_file(path, [file](std::ostream& out) {
    if (file.empty()) return false;
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    return true;
  });
  if (result == SaveResult::kReadOnly) {
    std::printf("read-only file '%s'\n", path);
    return kDiskImageError;
  }
  if (result == SaveResult::kOpenFailed) {
    std::printf("open error '%s'\n", path);
    return kDiskImageError;
  }
  if (result == SaveResult::kWriteFailed) {
    std::printf("write error '%s'\n", path);
    return kDiskImageError;
  }
  return 0;
}
