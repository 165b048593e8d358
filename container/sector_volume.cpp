#include "container/sector_volume.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "container/byte_view.h"
#include "diskimage/disk_image.h"
#include "diskimage/image_memory_exhausted.h"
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

// A set of the values of one ID byte (record numbers, heads), one bit for each of 0 to 255.
struct IdSet {
  std::array<std::uint64_t, 4> bits{};

  void add(std::uint8_t value) {
    const auto at = static_cast<unsigned int>(value);
    bits[at / 64] |= std::uint64_t{1} << (at % 64);
  }
  [[nodiscard]] bool has(int value) const {
    const auto at = static_cast<unsigned int>(value);
    return (bits[at / 64] >> (at % 64) & 1U) != 0;
  }
  // The lowest and highest value held; 256 and -1 for an empty set.
  [[nodiscard]] int lowest() const {
    int value = 0;
    while (value < 256 && !has(value))
      ++value;
    return value;
  }
  [[nodiscard]] int highest() const {
    int value = 255;
    while (value >= 0 && !has(value))
      --value;
    return value;
  }
  friend bool operator<(const IdSet& a, const IdSet& b) { return a.bits < b.bits; }
};

// The set that most keys hold; of sets held equally often, the one the first key holds.
template <typename Key>
IdSet most_common(const std::map<Key, IdSet>& sets) {
  std::map<IdSet, int> counts;
  for (const auto& entry : sets)
    ++counts[entry.second];
  IdSet common;
  int most = 0;
  for (const auto& entry : sets) {
    const int count = counts[entry.second];
    if (count > most) {
      most = count;
      common = entry.second;
    }
  }
  return common;
}

// The values of a set as a list of runs without blanks, "1,3-9"; a long list ends in "...".
std::string id_list(const IdSet& set) {
  constexpr int kMostRuns = 8;
  std::string text;
  int runs = 0;
  for (int value = 0; value < 256; ++value) {
    if (!set.has(value)) continue;
    int last = value;
    while (last < 255 && set.has(last + 1))
      ++last;
    if (runs == kMostRuns) return text + ",...";
    if (runs > 0) text += ',';
    text += std::to_string(value);
    if (last > value) text += '-' + std::to_string(last);
    ++runs;
    value = last;
  }
  return text;
}

// Where the IDs of a disk of one sector size depart from what most of its tracks show: the
// first track, in cylinder and head order, that holds a record number outside the range of
// the records most tracks hold, or whose head lies outside the heads most cylinders have. A
// track that only lacks records is no departure: its sectors are missing ones. Prints the line
// naming the track and returns true; false when the tracks agree.
bool report_odd_track(std::span<const FoundSector> sectors, const char* container,
                      const char* path) {
  std::map<std::pair<int, int>, IdSet> records;  // by cylinder and head
  std::map<int, IdSet> heads;                    // by cylinder
  for (const FoundSector& sector : sectors) {
    records[{sector.cylinder, sector.head}].add(sector.record);
    heads[sector.cylinder].add(sector.head);
  }
  const IdSet usual_records = most_common(records);
  const IdSet usual_heads = most_common(heads);
  const int low_record = usual_records.lowest();
  const int high_record = usual_records.highest();
  for (const auto& [track, found] : records) {
    const auto [cylinder, head] = track;
    if (found.lowest() >= low_record && found.highest() <= high_record &&
        head >= usual_heads.lowest() && head <= usual_heads.highest()) {
      continue;
    }
    std::printf(
        "unsupported volume '%s': %s disk whose track C=%d H=%d holds sectors R=%s where most "
        "tracks hold R=%s\n",
        path, container, cylinder, head, id_list(found).c_str(), id_list(usual_records).c_str());
    return true;
  }
  return false;
}

void report_shape(std::span<const FoundSector> sectors, const IdExtent& extent,
                  const char* container, const char* path) {
  if (sectors.empty()) {
    std::printf("unsupported volume '%s': %s disk holds no sectors\n", path, container);
    return;
  }
  if (extent.mixed_sizes) {
    std::printf("unsupported volume '%s': %s disk with sectors of different sizes\n", path,
                container);
    return;
  }
  // An odd track makes up the extent of the IDs: it is named rather than a disk it made up.
  if (report_odd_track(sectors, container, path)) return;
  if (extent.lowest_record != 1) {
    std::printf("unsupported volume '%s': %s disk whose sectors are numbered from %d\n", path,
                container, extent.lowest_record);
    return;
  }
  (void)report_unsupported_shape(container, path, extent.highest_cylinder + 1,
                                 extent.highest_head + 1, extent.highest_record,
                                 sector_bytes(extent.size_code));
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

int flatten_sectors(std::span<const std::uint8_t> file, std::span<const FoundSector> sectors,
                    const char* container, const char* path, DiskImage& image,
                    std::vector<std::int32_t>& placed) {
  const IdExtent extent = sectors.empty() ? IdExtent{} : measure_ids(sectors);
  const TrackLayout* layout =
      sectors.empty() || extent.mixed_sizes ? nullptr : match_layout(extent);
  if (layout == nullptr) {
    try {
      report_shape(sectors, extent, container, path);
    } catch (const std::bad_alloc&) {
      print_image_memory_exhausted();
    }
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
    placed.assign(total, -1);
  } catch (const std::bad_alloc&) {
    print_image_memory_exhausted();
    free_disk_image(image);
    return kDiskImageError;
  }

  bool all_whole = true;
  for (std::size_t i = 0; i < sectors.size(); ++i) {
    const FoundSector& sector = sectors[i];
    if (sector.cylinder >= layout->cylinders) continue;
    const std::size_t index =
        (static_cast<std::size_t>(sector.cylinder) * static_cast<std::size_t>(layout->heads) +
         sector.head) *
            static_cast<std::size_t>(layout->sectors_per_track) +
        sector.record - 1U;
    if (placed[index] >= 0) continue;  // the first copy counts
    placed[index] = static_cast<std::int32_t>(i);
    const auto into = volume.begin() + static_cast<std::ptrdiff_t>(index * sector_size);
    SectorMark mark = sector.mark;
    if (sector.fill >= 0) {
      std::fill_n(into, sector_size, static_cast<std::uint8_t>(sector.fill));
    } else {
      const std::span<const std::uint8_t> data =
          ByteView{file}.span(sector.offset, std::min<std::uint64_t>(sector.length, sector_size));
      std::copy(data.begin(), data.end(), into);
      if (data.size() < sector_size) mark = SectorMark::kShort;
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
      print_image_memory_exhausted();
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
