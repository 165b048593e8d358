#include "container/sector_volume.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "diskimage/disk_image.h"
#include "diskimage/sector_marks.h"

namespace {

// The extent of the IDs found: every sector's length code and the highest cylinder, head and
// record number, with the lowest record number.
struct IdExtent {
  bool mixed_sizes = false;
  std::uint8_t size_code = 0;
  int highest_cylinder = 0;
  int highest_head = 0;
  int lowest_record = 255;
  int highest_record = 0;
};

IdExtent measure_ids(std::span<const FoundSector> sectors) {
  IdExtent extent;
  extent.size_code = sectors.front().size_code;
  for (const FoundSector& sector : sectors) {
    extent.mixed_sizes = extent.mixed_sizes || sector.size_code != extent.size_code;
    extent.highest_cylinder = std::max<int>(extent.highest_cylinder, sector.cylinder);
    extent.highest_head = std::max<int>(extent.highest_head, sector.head);
    extent.lowest_record = std::min<int>(extent.lowest_record, sector.record);
    extent.highest_record = std::max<int>(extent.highest_record, sector.record);
  }
  return extent;
}

// The row whose sectors the IDs fill: same size, records 1 to sectors_per_track, both heads.
// Cylinders past the row's hold nothing the volume uses, and missing ones are missing
// sectors, so the cylinder count does not choose.
const TrackLayout* match_layout(const IdExtent& extent) {
  for (const TrackLayout& layout : supported_track_layouts()) {
    if (sector_bytes(extent.size_code) == layout.sector_size && extent.lowest_record == 1 &&
        extent.highest_record == layout.sectors_per_track &&
        extent.highest_head + 1 == layout.heads) {
      return &layout;
    }
  }
  return nullptr;
}

bool report_shape(std::span<const FoundSector> sectors, const IdExtent& extent,
                  const char* container, const char* path) {
  if (sectors.empty()) {
    std::printf("unsupported volume '%s': %s disk holds no sectors\n", path, container);
  } else if (extent.mixed_sizes) {
    std::printf("unsupported volume '%s': %s disk with sectors of different sizes\n", path,
                container);
  } else if (extent.lowest_record != 1) {
    std::printf("unsupported volume '%s': %s disk whose sectors are numbered from %d\n", path,
                container, extent.lowest_record);
  } else {
    (void)report_unsupported_shape(container, path, extent.highest_cylinder + 1,
                                   extent.highest_head + 1, extent.highest_record,
                                   sector_bytes(extent.size_code));
  }
  return false;
}

}  // namespace

int report_unsupported_shape(const char* container, const char* path, std::int64_t cylinders,
                             std::int64_t heads, std::int64_t sectors_per_track,
                             std::int64_t sector_size) {
  std::printf("unsupported volume '%s': %s disk of %lld x %lld x %lld sectors of %lld bytes\n",
              path, container, static_cast<long long>(cylinders), static_cast<long long>(heads),
              static_cast<long long>(sectors_per_track), static_cast<long long>(sector_size));
  return kDiskImageError;
}

SectorMark controller_mark(std::uint8_t status, bool deleted) {
  switch (status) {
    case 0x00:
      return deleted ? SectorMark::kDeleted : SectorMark::kWhole;
    case 0x10:
      return SectorMark::kDeleted;
    case 0xA0:
      return SectorMark::kIdCrcError;
    case 0xB0:
      return SectorMark::kDataCrcError;
    case 0xE0:
    case 0xF0:
      return SectorMark::kNoData;
    default:
      return SectorMark::kErrorStatus;
  }
}

int flatten_sectors(std::span<const FoundSector> sectors, const char* container, const char* path,
                    DiskImage& image) {
  const IdExtent extent = sectors.empty() ? IdExtent{} : measure_ids(sectors);
  const TrackLayout* layout =
      sectors.empty() || extent.mixed_sizes ? nullptr : match_layout(extent);
  if (layout == nullptr) {
    report_shape(sectors, extent, container, path);
    free_disk_image(image);
    return kDiskImageError;
  }

  const auto sector_size = static_cast<std::size_t>(layout->sector_size);
  const auto total =
      static_cast<std::size_t>(layout->cylinders * layout->heads * layout->sectors_per_track);
  ByteBuffer volume;
  SectorMarks marks;
  try {
    volume.assign(total * sector_size, 0);
    marks.marks.assign(total, SectorMark::kMissing);
    marks.image_path = path;
  } catch (const std::bad_alloc&) {
    std::puts("memory exhausted!");
    free_disk_image(image);
    return kDiskImageError;
  }

  bool all_whole = true;
  for (const FoundSector& sector : sectors) {
    if (sector.cylinder >= layout->cylinders) continue;
    const std::size_t index =
        (static_cast<std::size_t>(sector.cylinder) * static_cast<std::size_t>(layout->heads) +
         sector.head) *
            static_cast<std::size_t>(layout->sectors_per_track) +
        sector.record - 1U;
    if (marks.marks[index] != SectorMark::kMissing) continue;  // the first copy counts
    const auto into = volume.begin() + static_cast<std::ptrdiff_t>(index * sector_size);
    SectorMark mark = sector.mark;
    if (sector.fill >= 0) {
      std::fill_n(into, sector_size, static_cast<std::uint8_t>(sector.fill));
    } else {
      std::copy_n(sector.data.begin(), std::min(sector.data.size(), sector_size), into);
      if (sector.data.size() < sector_size) mark = SectorMark::kShort;
    }
    marks.marks[index] = mark;
  }
  for (const SectorMark mark : marks.marks)
    all_whole = all_whole && mark == SectorMark::kWhole;

  // A volume of whole sectors needs no marks: every read then goes as from an FDI image.
  if (all_whole) {
    marks = SectorMarks{};
  } else {
    try {
      marks.reported.assign(total, false);
    } catch (const std::bad_alloc&) {
      std::puts("memory exhausted!");
      free_disk_image(image);
      return kDiskImageError;
    }
  }
  image.image_data = std::move(volume);
  image.image_length = static_cast<std::uint32_t>(total * sector_size);
  image.volume_offset = 0;
  image.sector_marks = std::move(marks);
  return 0;
}
