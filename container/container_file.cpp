#include "container/container_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <span>
#include <vector>

#include "container/byte_view.h"
#include "container/container_format.h"
#include "container/sector_volume.h"
#include "diskimage/disk_image.h"
#include "diskimage/image_memory_exhausted.h"
#include "diskimage/sector_marks.h"

namespace {

constexpr const char* kShared = "shares its bytes with other parts of the file";

bool all_equal(std::span<const std::uint8_t> bytes, std::uint8_t value) {
  return std::all_of(bytes.begin(), bytes.end(), [value](std::uint8_t b) { return b == value; });
}

// Whether now, a volume sector's bytes, are what the file holds for it, as the flat volume was
// made: nothing for a missing sector, the fill byte, or the stored bytes with zeros after a
// short copy.
bool holds(const ContainerFile& file, std::int32_t index, std::span<const std::uint8_t> now) {
  if (index < 0) return all_equal(now, 0);
  const FoundSector& sector = file.contents.sectors[static_cast<std::size_t>(index)];
  if (sector.fill >= 0) return all_equal(now, static_cast<std::uint8_t>(sector.fill));
  const std::span<const std::uint8_t> stored =
      ByteView{file.bytes}.span(sector.offset, std::min<std::uint64_t>(sector.length, now.size()));
  return std::equal(stored.begin(), stored.end(), now.begin()) &&
         all_equal(now.subspan(stored.size()), 0);
}

// The bytes a sector's data takes in the file, all its copies together.
std::uint64_t stored_bytes(const FoundSector& sector) {
  return sector.fill >= 0 ? 0 : std::uint64_t{sector.length} * sector.copies;
}

// For every sector record, whether some byte of its data is also read as structure or as the
// data of another record: writing there would change what the file says besides that sector.
// Sorted by where they begin, a region overlaps another exactly when it begins before the
// furthest end of those before it, or the next one begins before its own end.
std::vector<bool> find_shared_sectors(const ContainerContents& contents) {
  struct Region {
    std::uint64_t begin;
    std::uint64_t end;
    std::int64_t sector;  // -1: structure
  };
  std::vector<Region> regions;
  regions.reserve(contents.structure.size() + contents.sectors.size());
  for (const FileRegion& region : contents.structure) {
    if (region.length > 0) regions.push_back({region.offset, region.offset + region.length, -1});
  }
  for (std::size_t i = 0; i < contents.sectors.size(); ++i) {
    const FoundSector& sector = contents.sectors[i];
    const std::uint64_t length = stored_bytes(sector);
    if (length > 0) {
      regions.push_back({sector.offset, sector.offset + length, static_cast<std::int64_t>(i)});
    }
  }
  std::sort(regions.begin(), regions.end(),
            [](const Region& a, const Region& b) { return a.begin < b.begin; });
  std::vector<bool> shared(contents.sectors.size(), false);
  std::uint64_t reach = 0;
  for (std::size_t k = 0; k < regions.size(); ++k) {
    const Region& region = regions[k];
    const bool overlaps = (k > 0 && region.begin < reach) ||
                          (k + 1 < regions.size() && regions[k + 1].begin < region.end);
    if (overlaps && region.sector >= 0) shared[static_cast<std::size_t>(region.sector)] = true;
    reach = std::max(reach, region.end);
  }
  return shared;
}

// Whether some sector's data covers a byte of the table entry of owner.
bool entry_shared(const ContainerContents& contents, const FoundSector& owner,
                  std::uint64_t entry_size) {
  for (const FoundSector& sector : contents.sectors) {
    const std::uint64_t length = stored_bytes(sector);
    if (length > 0 && sector.offset < owner.entry + entry_size &&
        owner.entry < sector.offset + length) {
      return true;
    }
  }
  return false;
}

struct Refusal {
  std::int32_t volume_sector;
  const char* why;
};

void report_refusal(const DiskImage& image, const char* path, const Refusal& refusal) {
  const std::int32_t per_cylinder = image.heads * image.sectors_per_track;
  const std::int32_t s = refusal.volume_sector;
  std::printf("can't write sector '%s' C=%d H=%d R=%d (%s)\n", path, s / per_cylinder,
              s / image.sectors_per_track % image.heads, s % image.sectors_per_track + 1,
              refusal.why);
}

// Why a changed volume sector cannot be written, or nullptr.
const char* refusal_of(const ContainerFile& file, const DiskImage& image, std::int32_t s,
                       std::int32_t index, const std::vector<bool>& shared) {
  const std::vector<SectorMark>& marks = image.sector_marks.marks;
  const SectorMark mark = marks.empty() ? SectorMark::kWhole : marks[static_cast<std::size_t>(s)];
  if (mark != SectorMark::kWhole) return sector_mark_text(mark);
  if (index < 0) return sector_mark_text(SectorMark::kMissing);
  const FoundSector& sector = file.contents.sectors[static_cast<std::size_t>(index)];
  if (sector.fill < 0) return shared[static_cast<std::size_t>(index)] ? kShared : nullptr;
  // A filled sector is stored through its table entry.
  if (file.format == nullptr || file.format->store_entry == nullptr ||
      entry_shared(file.contents, sector, file.format->entry_size)) {
    return kShared;
  }
  return nullptr;
}

// Stores the new bytes of one volume sector into written, updating its record.
void store_sector(const ContainerFile& file, std::span<const std::uint8_t> now, FoundSector& sector,
                  ByteBuffer& written) {
  if (sector.fill < 0) {
    for (std::uint32_t copy = 0; copy < sector.copies; ++copy) {
      const auto at =
          static_cast<std::ptrdiff_t>(sector.offset + std::uint64_t{copy} * sector.length);
      std::copy_n(now.begin(), sector.length, written.begin() + at);
    }
    return;
  }
  // Held as a fill byte, it has no place of its own yet: it goes at the end of the file.
  sector.fill = -1;
  sector.offset = written.size();
  sector.length = static_cast<std::uint32_t>(now.size());
  written.insert(written.end(), now.begin(), now.end());
  file.format->store_entry(written, sector);
}

int store_sectors(const ContainerFile& file, const DiskImage& image, const char* path,
                  ByteBuffer& written, std::vector<FoundSector>& sectors) {
  const auto sector_size = static_cast<std::size_t>(image.sector_size);
  const std::span<const std::uint8_t> volume(image.image_data.data(), image.image_length);
  const std::size_t total = std::min(file.placed.size(), volume.size() / sector_size);
  std::vector<std::int32_t> changed;
  for (std::size_t s = 0; s < total; ++s) {
    if (!holds(file, file.placed[s], volume.subspan(s * sector_size, sector_size))) {
      changed.push_back(static_cast<std::int32_t>(s));
    }
  }
  if (changed.empty()) return 0;

  const std::vector<bool> shared = find_shared_sectors(file.contents);
  bool refused = false;
  for (const std::int32_t s : changed) {
    const std::int32_t index = file.placed[static_cast<std::size_t>(s)];
    if (const char* why = refusal_of(file, image, s, index, shared)) {
      report_refusal(image, path, {s, why});
      refused = true;
    }
  }
  if (refused) return kDiskImageError;

  written.reserve(file.bytes.size() + changed.size() * sector_size);
  written.assign(file.bytes.begin(), file.bytes.end());
  sectors = file.contents.sectors;
  for (const std::int32_t s : changed) {
    const auto index = static_cast<std::size_t>(file.placed[static_cast<std::size_t>(s)]);
    store_sector(file, volume.subspan(static_cast<std::size_t>(s) * sector_size, sector_size),
                 sectors[index], written);
  }
  return static_cast<int>(changed.size());
}

}  // namespace

std::span<const std::uint8_t> container_file_bytes(const ContainerFile& file,
                                                   const DiskImage& image) {
  if (file.format == nullptr) {
    return std::span<const std::uint8_t>(image.image_data.data(), image.image_length);
  }
  return file.bytes;
}

int store_changed_sectors(const ContainerFile& file, const DiskImage& image, const char* path,
                          ByteBuffer& written, std::vector<FoundSector>& sectors) {
  if (image.sector_size <= 0 || image.heads <= 0 || image.sectors_per_track <= 0) return 0;
  try {
    return store_sectors(file, image, path, written, sectors);
  } catch (const std::bad_alloc&) {
    print_image_memory_exhausted();
    written.clear();
    return kDiskImageError;
  }
}
