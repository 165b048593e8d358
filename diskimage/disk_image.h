#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "diskimage/sector_marks.h"
#include "platform/large_buffer.h"

// The file format a volume was read from. An FDI, DIP or raw image holds the volume as it lies
// in the file, so saving the image's data writes it back; the others were flattened from
// sectors found by their IDs or by their track, and only the layer that read them can put
// sectors back into their files.
enum class ImageContainer : std::uint8_t { kFdi, kRaw, kD88, kNfd, kFdd, kDcp, kDim, kDip };

// The container's name as messages show it: "FDI", "D88", "NFD", ...
[[nodiscard]] const char* container_name(ImageContainer container);

// An FDI disk image loaded whole into memory, with the geometry of the FAT12 volume inside it
// (recognised by the file's length) and its decoded FAT. Sector numbers count from the
// volume's boot sector. A record with every field zero and no buffers is closed.
struct DiskImage {
  std::int32_t volume_offset = 0;  // byte position of volume sector 0 in the image file
  std::uint32_t image_length = 0;
  ByteBuffer image_data;  // the whole file, header included
  std::int32_t cluster_count = 0;
  std::vector<std::int32_t> fat;  // cluster_count + 2 entries, 0 to 4095
  std::int32_t cylinders = 0;
  std::int32_t heads = 0;
  std::int32_t sectors_per_track = 0;
  std::int32_t sector_size = 0;
  std::int32_t total_sectors = 0;
  std::int32_t fat_start = 0;
  std::int32_t fat_sectors = 0;
  std::int32_t root_dir_start = 0;
  std::int32_t root_dir_entries = 0;
  std::int32_t root_dir_sectors = 0;
  std::int32_t data_start = 0;
  std::int32_t sectors_per_cluster = 0;
  ImageContainer container = ImageContainer::kFdi;
  SectorMarks sector_marks;  // empty unless a sector of the volume is missing or damaged
};

// The one failure value of the disk image's operations and of the numbers they look up.
inline constexpr int kDiskImageError = -1;

// The FDI header in front of the volume.
inline constexpr std::int32_t kFdiHeaderSize = 4096;

// Chains are followed only to links from 2 to 0xFEF; any other value ends them.
inline constexpr std::int32_t kLastChainLink = 0xFEF;

// Loads the image file at path, recognises its geometry from its length and decodes its FAT.
// The record must be closed. Returns 0, or kDiskImageError after messages, leaving the record
// closed.
[[nodiscard]] int open_disk_image(DiskImage& image, const char* path, std::int32_t volume_offset);

// The same from the file's bytes in memory (copied into the record, so file must not lie in
// its buffer), with name where the messages show the path: the same bytes give the same lines
// and the same record.
[[nodiscard]] int open_disk_image(DiskImage& image, std::span<const std::uint8_t> file,
                                  const char* name, std::int32_t volume_offset);

// The two steps of open_disk_image, for readers of other containers. load_image_bytes loads
// the whole file into image_data (from the file at path, or a copy of file's bytes), refusing
// a file longer than max_length as an unsupported image before reading it, and an empty one as
// a read error. open_loaded_volume recognises the geometry of the volume at volume_offset from
// the length of image_data and decodes its FAT. Each returns 0, or kDiskImageError after
// messages, leaving the record closed.
[[nodiscard]] int load_image_bytes(DiskImage& image, const char* path, std::int64_t max_length);
[[nodiscard]] int load_image_bytes(DiskImage& image, std::span<const std::uint8_t> file,
                                   const char* name, std::int64_t max_length);
[[nodiscard]] int open_loaded_volume(DiskImage& image, const char* path);

// The cylinders, heads, sectors per track and sector size of one row of the format table.
struct TrackLayout {
  std::int32_t cylinders;
  std::int32_t heads;
  std::int32_t sectors_per_track;
  std::int32_t sector_size;
  [[nodiscard]] std::int64_t volume_size() const {
    return static_cast<std::int64_t>(cylinders) * heads * sectors_per_track * sector_size;
  }
};

// The layouts of the format table, in its order.
[[nodiscard]] std::span<const TrackLayout> supported_track_layouts();

// Releases the buffers and closes the record; harmless on a closed record.
void free_disk_image(DiskImage& image);

// Derives cluster_count and builds fat from the first FAT copy. 0, or kDiskImageError.
[[nodiscard]] int decode_fat(DiskImage& image);

// First sector of a data cluster (2 to cluster_count + 1); kDiskImageError for every other
// value.
[[nodiscard]] std::int32_t cluster_to_sector(const DiskImage& image, std::int32_t cluster);

// Cluster holding a sector; index_in_cluster, when given, receives the sector's index in it.
// No range test.
[[nodiscard]] std::int32_t sector_to_cluster(const DiskImage& image, std::int32_t sector,
                                             std::int32_t* index_in_cluster = nullptr);

// Cylinder, head and sector (from 1) of a cluster's first sector; 0, 0, 0 for a non-cluster.
void cluster_to_chs(const DiskImage& image, std::int32_t cluster, std::int32_t& cylinder,
                    std::int32_t& head, std::int32_t& sector);

[[nodiscard]] std::int32_t chs_to_cluster(const DiskImage& image, std::int32_t cylinder,
                                          std::int32_t head, std::int32_t sector,
                                          std::int32_t* index_in_cluster = nullptr);

// Byte offset of a sector inside image_data. No range test.
[[nodiscard]] std::int64_t sector_offset(const DiskImage& image, std::int32_t sector);

// FAT entry of a cluster (0 to cluster_count + 1); kDiskImageError for every other value.
[[nodiscard]] std::int32_t fat_entry(const DiskImage& image, std::int32_t cluster);

// The bytes of one volume sector inside image_data; empty when the sector does not lie wholly
// inside the loaded file, so a corrupt number can never reach outside the buffer, and empty
// after a message when the container lacks the sector (see sector_marks.h).
[[nodiscard]] std::span<std::uint8_t> sector_span(DiskImage& image, std::int32_t sector);
[[nodiscard]] std::span<const std::uint8_t> sector_span(const DiskImage& image,
                                                        std::int32_t sector);
