#include "container/floppy_container.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "container/container_file.h"
#include "container/container_format.h"
#include "container/d88_container.h"
#include "container/fdd_container.h"
#include "container/flat_container.h"
#include "container/nfd_container.h"
#include "container/sector_volume.h"
#include "container/track_map_container.h"
#include "diskimage/disk_image.h"
#include "diskimage/image_memory_exhausted.h"

namespace {

// Tried in this order after the FDI length rule. Magic strings first, which no other
// container can hold where they stand; then structures checked field by field; sizes alone
// last. An FDI with a 256-byte header is as long as a DIP image, so the FDI header check
// comes before DIP; a D88 disk header and an FDI header cannot both hold (an FDI's first
// field is 0, a D88's smallest track offset is not).
constexpr ContainerFormat kFormats[] = {
    {ImageContainer::kNfd, "NFD r0", identify_nfd_r0, read_nfd_r0},
    {ImageContainer::kNfd, "NFD r1", identify_nfd_r1, read_nfd_r1},
    {ImageContainer::kFdd, "FDD", identify_fdd, read_fdd, store_fdd_entry, kFddEntrySize},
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

int fail(DiskImage& image, ContainerFile& file) {
  free_disk_image(image);
  file = ContainerFile{};
  return kDiskImageError;
}

// The recognition of the file loaded whole into image_data, whichever way it came there. A
// container of sectors keeps the file's bytes in file and has the flat volume made from them.
int open_loaded_image(DiskImage& image, ContainerFile& file, const char* name) {
  if (is_fdi_by_length(image.image_length)) {
    image.volume_offset = kFdiHeaderSize;
    return open_loaded_volume(image, name);
  }

  const std::span<const std::uint8_t> bytes(image.image_data.data(), image.image_length);
  const ContainerFormat* format = find_format(bytes);
  if (format == nullptr) {
    std::printf("unsupported image '%s'\n", name);
    return fail(image, file);
  }
  ContainerContents& contents = file.contents;
  try {
    // Room for a 2HD disk's sectors and their IDs and then some: a track's worth of pushes
    // never reallocates.
    contents.sectors.reserve(kUsualSectorCount);
    contents.structure.reserve(kUsualSectorCount);
  } catch (const std::bad_alloc&) {
    print_image_memory_exhausted();
    return fail(image, file);
  }
  if (format->read(bytes, name, contents) < 0) return fail(image, file);
  image.container = format->kind;
  if (contents.volume_offset >= 0) {
    image.volume_offset = static_cast<std::int32_t>(contents.volume_offset);
    file = ContainerFile{};  // the image's data is the file itself: nothing more to keep
  } else {
    // The file moves, its buffer with it, so the records' offsets still find their bytes.
    file.bytes = std::move(image.image_data);
    file.format = format;
    if (flatten_sectors(file.bytes, contents.sectors, format->name, name, image, file.placed) < 0) {
      return fail(image, file);
    }
  }
  if (open_loaded_volume(image, name) < 0) return fail(image, file);
  return 0;
}

}  // namespace

int open_floppy_image(DiskImage& image, const char* path) {
  ContainerFile file;
  return open_floppy_image(image, file, path);
}

int open_floppy_image(DiskImage& image, std::span<const std::uint8_t> bytes, const char* name) {
  ContainerFile file;
  return open_floppy_image(image, file, bytes, name);
}

int open_floppy_image(DiskImage& image, ContainerFile& file, const char* path) {
  image = DiskImage{};
  file = ContainerFile{};
  if (load_image_bytes(image, path, kLongestImageFile) < 0) return kDiskImageError;
  return open_loaded_image(image, file, path);
}

int open_floppy_image(DiskImage& image, ContainerFile& file, std::span<const std::uint8_t> bytes,
                      const char* name) {
  image = DiskImage{};
  file = ContainerFile{};
  if (load_image_bytes(image, bytes, name, kLongestImageFile) < 0) return kDiskImageError;
  return open_loaded_image(image, file, name);
}

int write_back_floppy_image(ContainerFile& file, const DiskImage& image, const char* path) {
  if (file.format == nullptr) return 0;
  ByteBuffer written;
  std::vector<FoundSector> sectors;
  const int changed = store_changed_sectors(file, image, path, written, sectors);
  if (changed <= 0) return changed;
  // The new bytes must lead the next opening to the same container, which then reads the
  // same structure: only data changed, so it finds the sectors where they were.
  if (is_fdi_by_length(static_cast<std::int64_t>(written.size())) ||
      find_format(written) != file.format) {
    std::printf("can't write '%s': its new sectors would make it read as another kind of image\n",
                path);
    return kDiskImageError;
  }
  file.bytes = std::move(written);
  file.contents.sectors = std::move(sectors);
  return 0;
}
