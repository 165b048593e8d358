#include "container/floppy_container.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <span>

#include "container/container_format.h"
#include "container/d88_container.h"
#include "container/fdd_container.h"
#include "container/flat_container.h"
#include "container/nfd_container.h"
#include "container/sector_volume.h"
#include "container/track_map_container.h"
#include "diskimage/disk_image.h"

namespace {

// Tried in this order after the FDI length rule. Magic strings first, which no other
// container can hold where they stand; then structures checked field by field; sizes alone
// last. An FDI with a 256-byte header is as long as a DIP image, so the FDI header check
// comes before DIP; a D88 disk header and an FDI header cannot both hold (an FDI's first
// field is 0, a D88's smallest track offset is not).
constexpr ContainerFormat kFormats[] = {
    {ImageContainer::kNfd, "NFD r0", identify_nfd_r0, read_nfd_r0},
    {ImageContainer::kNfd, "NFD r1", identify_nfd_r1, read_nfd_r1},
    {ImageContainer::kFdd, "FDD", identify_fdd, read_fdd},
    {ImageContainer::kDim, "DIM", identify_dim, read_dim},
    {ImageContainer::kD88, "D88", identify_d88, read_d88},
    {ImageContainer::kFdi, "FDI", identify_fdi_header, read_fdi_header},
    {ImageContainer::kDip, "DIP", identify_dip, read_dip},
    {ImageContainer::kDcp, "DCP", identify_dcp, read_dcp},
    {ImageContainer::kRaw, "raw", identify_raw, read_raw},
};

// Sectors of the largest volume of the format table (1440), with room to spare.
constexpr std::size_t kUsualSectorCount = 2048;

// The largest file looked at: several 2HD disks in one D88 file fit many times over.
constexpr std::int64_t kLongestImageFile = std::int64_t{64} << 20;

// The length rule of FDI images whose header is not read: 4096 bytes, then a volume.
bool is_fdi_by_length(std::int64_t length) {
  for (const TrackLayout& layout : supported_track_layouts()) {
    if (length == kFdiHeaderSize + layout.volume_size()) return true;
  }
  return false;
}

// The first format that claims the file; failing that, the first that found it damaged, so
// that its reader names the fault.
const ContainerFormat* find_format(std::span<const std::uint8_t> file) {
  const ContainerFormat* damaged = nullptr;
  for (const ContainerFormat& format : kFormats) {
    const ContainerMatch match = format.identify(file);
    if (match == ContainerMatch::kYes) return &format;
    if (match == ContainerMatch::kDamaged && damaged == nullptr) damaged = &format;
  }
  return damaged;
}

int fail(DiskImage& image) {
  free_disk_image(image);
  return kDiskImageError;
}

// The recognition of the file loaded whole into image_data, whichever way it came there.
int open_loaded_image(DiskImage& image, const char* name) {
  if (is_fdi_by_length(image.image_length)) {
    image.volume_offset = kFdiHeaderSize;
    return open_loaded_volume(image, name);
  }

  const std::span<const std::uint8_t> file(image.image_data.data(), image.image_length);
  const ContainerFormat* format = find_format(file);
  if (format == nullptr) {
    std::printf("unsupported image '%s'\n", name);
    return fail(image);
  }
  ContainerContents contents;
  try {
    // Room for a 2HD disk's sectors and then some: a track's worth of pushes never reallocates.
    contents.sectors.reserve(kUsualSectorCount);
  } catch (const std::bad_alloc&) {
    std::puts("memory exhausted!");
    return fail(image);
  }
  if (format->read(file, name, contents) < 0) return fail(image);
  image.container = format->kind;
  if (contents.volume_offset >= 0) {
    image.volume_offset = static_cast<std::int32_t>(contents.volume_offset);
  } else if (flatten_sectors(contents.sectors, format->name, name, image) < 0) {
    return kDiskImageError;
  }
  return open_loaded_volume(image, name);
}

}  // namespace

int open_floppy_image(DiskImage& image, const char* path) {
  image = DiskImage{};
  if (load_image_bytes(image, path, kLongestImageFile) < 0) return kDiskImageError;
  return open_loaded_image(image, path);
}

int open_floppy_image(DiskImage& image, std::span<const std::uint8_t> file, const char* name) {
  image = DiskImage{};
  if (load_image_bytes(image, file, name, kLongestImageFile) < 0) return kDiskImageError;
  return open_loaded_image(image, name);
}
