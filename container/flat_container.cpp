/*
 * Recognises images whose volume lies unbroken in the file, by header arithmetic or by file
 * length, and reports where it begins. A successful reader sets volume_offset and adds no sector
 * records; an offset of 0 or more makes the opener use the file's data in place instead of
 * flattening sectors. read_dip and read_raw check nothing, so they rely on the matching identify
 * call having accepted the file first.
 */
#include "container/flat_container.h"

#include <cstdint>
#include <span>

#include "container/byte_view.h"
#include "container/container_format.h"
#include "container/sector_volume.h"
#include "diskimage/disk_image.h"

namespace {

// FDI header, eight u32: 0 zero, 4 drive type, 8 header size, C data size, 10 sector size,
// 14 sectors per track, 18 surfaces, 1C cylinders. The data follows the header.
struct FdiHeader {
  // Both sizes are 64 bits wide so that their sum, compared with the file's size, cannot wrap as
  // two u32 could.
  std::uint64_t header_size = 0;
  std::uint64_t data_size = 0;
  std::uint32_t sector_size = 0;
  std::uint32_t sectors_per_track = 0;
  std::uint32_t surfaces = 0;
  std::uint32_t cylinders = 0;
};
constexpr std::uint64_t kFdiFieldsSize = 0x20;

// Accepts the powers of two from 128 to 16384.
bool is_sector_size(std::uint32_t size) {
  for (std::uint32_t n = 128; n <= 16384; n *= 2) {
    if (size == n) return true;
  }
  return false;
}

// True when the fields describe exactly this file: the header is followed by the data of
// the geometry it gives and nothing else.
bool read_fdi_fields(ByteView file, FdiHeader& header) {
  if (!file.has(0, kFdiFieldsSize) || file.u32(0) != 0) return false;
  header.header_size = file.u32(8);
  header.data_size = file.u32(0xC);
  header.sector_size = file.u32(0x10);
  header.sectors_per_track = file.u32(0x14);
  header.surfaces = file.u32(0x18);
  header.cylinders = file.u32(0x1C);
  // The limits also keep the product below small: at most 16384 x 255 x 2 x 255 bytes, about 2.1
  // billion.
  if (header.header_size < kFdiFieldsSize || !is_sector_size(header.sector_size) ||
      header.sectors_per_track == 0 || header.sectors_per_track > 255 || header.surfaces == 0 ||
      header.surfaces > 2 || header.cylinders == 0 || header.cylinders > 255) {
    return false;
  }
  // For 1024-byte sectors, 8 per track, 2 surfaces and 77 cylinders this is 1261568; with a
  // 256-byte header the file must then be 1261824 bytes long.
  const std::uint64_t geometry_bytes = static_cast<std::uint64_t>(header.sector_size) *
                                       header.sectors_per_track * header.surfaces *
                                       header.cylinders;
  return header.data_size == geometry_bytes && header.header_size + header.data_size == file.size();
}

// DIP: 256 bytes of header, then a 2HD volume of 77 x 2 x 8 sectors of 1024 bytes.
constexpr std::uint64_t kDipHeaderSize = 0x100;
constexpr std::uint64_t kDipVolumeSize = 0x134000;

}  // namespace

ContainerMatch identify_fdi_header(std::span<const std::uint8_t> file) {
  FdiHeader header;
  return read_fdi_fields(ByteView{file}, header) ? ContainerMatch::kYes : ContainerMatch::kNo;
}

int read_fdi_header(std::span<const std::uint8_t> file, const char* path,
                    ContainerContents& contents) {
  FdiHeader header;
  if (!read_fdi_fields(ByteView{file}, header)) return kDiskImageError;
  // Fields that agree with each other may still give a shape outside the layout table. All four
  // are compared, since different shapes can have the same total size.
  for (const TrackLayout& layout : supported_track_layouts()) {
    if (header.cylinders == static_cast<std::uint32_t>(layout.cylinders) &&
        header.surfaces == static_cast<std::uint32_t>(layout.heads) &&
        header.sectors_per_track == static_cast<std::uint32_t>(layout.sectors_per_track) &&
        header.sector_size == static_cast<std::uint32_t>(layout.sector_size)) {
      contents.volume_offset = static_cast<std::int64_t>(header.header_size);
      return 0;
    }
  }
  return report_unsupported_shape("FDI", path, header.cylinders, header.surfaces,
                                  header.sectors_per_track, header.sector_size);
}

ContainerMatch identify_dip(std::span<const std::uint8_t> file) {
  return file.size() == kDipHeaderSize + kDipVolumeSize ? ContainerMatch::kYes
                                                        : ContainerMatch::kNo;
}

int read_dip(std::span<const std::uint8_t>, const char*, ContainerContents& contents) {
  contents.volume_offset = static_cast<std::int64_t>(kDipHeaderSize);
  return 0;
}

ContainerMatch identify_raw(std::span<const std::uint8_t> file) {
  for (const TrackLayout& layout : supported_track_layouts()) {
    if (static_cast<std::int64_t>(file.size()) == layout.volume_size()) return ContainerMatch::kYes;
  }
  return ContainerMatch::kNo;
}

int read_raw(std::span<const std::uint8_t>, const char*, ContainerContents& contents) {
  // Set even though it is 0: the default of -1 would have the sectors flattened, and none were
  // read.
  contents.volume_offset = 0;
  return 0;
}
