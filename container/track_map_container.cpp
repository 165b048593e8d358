#include "container/track_map_container.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <span>

#include "container/byte_view.h"
#include "container/container_format.h"
#include "container/sector_volume.h"
#include "diskimage/image_memory_exhausted.h"

namespace {

// The tracks of one media type: cylinders x 2 heads, each of sectors_per_track sectors of
// 128 << size_code bytes.
struct MediaShape {
  std::uint8_t media;
  std::uint8_t cylinders;
  std::uint8_t sectors_per_track;
  std::uint8_t size_code;
  [[nodiscard]] std::uint64_t track_bytes() const {
    return static_cast<std::uint64_t>(sectors_per_track) *
           static_cast<std::uint64_t>(sector_bytes(size_code));
  }
};

// DCP/DCU: 0 media, 1 to A0 one byte per track (1 present, 0 omitted), A1 all-tracks flag,
// tracks from A2.
constexpr MediaShape kDcpMedia[] = {
    {0x01, 77, 8, 3},   // 2HD, 8 x 1024
    {0x02, 80, 15, 2},  // 2HD, 15 x 512
    {0x03, 80, 18, 2},  // 1.44 MB
    {0x04, 80, 8, 2},   // 2DD, 8 x 512
    {0x05, 80, 9, 2},   // 2DD, 9 x 512
};
constexpr std::uint64_t kDcpMapOffset = 1;
constexpr std::uint64_t kDcpMapEntries = 0xA0;
constexpr std::uint64_t kDcpAllTracksOffset = 0xA1;
constexpr std::uint64_t kDcpDataOffset = 0xA2;

// DIM: 0 media, 1 to AA one byte per track, "DIFC HEADER" at AB, tracks from 100.
constexpr MediaShape kDimMedia[] = {
    {0x00, 77, 8, 3},  // 2HD, 8 x 1024
};
constexpr std::uint64_t kDimMapOffset = 1;
constexpr std::uint64_t kDimMapEntries = 0xAA;
constexpr char kDimMagic[] = "DIFC HEADER";
constexpr std::uint64_t kDimMagicOffset = 0xAB;
constexpr std::uint64_t kDimDataOffset = 0x100;

constexpr const char* kDcpName = "DCP";
constexpr const char* kDimName = "DIM";

template <std::size_t N>
const MediaShape* find_media(const MediaShape (&table)[N], std::uint8_t media) {
  for (const MediaShape& shape : table) {
    if (shape.media == media) return &shape;
  }
  return nullptr;
}

std::uint64_t count_present(ByteView file, std::uint64_t map, std::uint64_t entries) {
  std::uint64_t present = 0;
  for (std::uint64_t i = 0; i < entries; ++i)
    present += file.u8(map + i) != 0 ? 1U : 0U;
  return present;
}

// The sectors of the present tracks, stored one after another from data in map order; all
// tracks when all_present. Tracks past the shape's cylinders take room but give no sectors.
void add_tracks(ByteView file, const MediaShape& shape, std::uint64_t map, std::uint64_t entries,
                bool all_present, std::uint64_t data, ContainerContents& contents) {
  contents.structure.push_back({0, data});
  const auto size = static_cast<std::uint64_t>(sector_bytes(shape.size_code));
  for (std::uint64_t track = 0; track < entries; ++track) {
    if (!all_present && file.u8(map + track) == 0) continue;
    for (std::uint64_t r = 0; r < shape.sectors_per_track && track < shape.cylinders * 2U; ++r) {
      FoundSector sector;
      sector.cylinder = static_cast<std::uint8_t>(track / 2);
      sector.head = static_cast<std::uint8_t>(track % 2);
      sector.record = static_cast<std::uint8_t>(r + 1);
      sector.size_code = shape.size_code;
      sector.offset = data + r * size;
      sector.length = static_cast<std::uint32_t>(size);
      contents.sectors.push_back(sector);
    }
    data += shape.track_bytes();
  }
}

// DCP tracks in the file: those of the map, or every track of the media when the all-tracks
// flag is set and the file holds them all. 0 when the file's size fits neither.
struct DcpLayout {
  const MediaShape* shape = nullptr;
  bool all_present = false;
};

bool dcp_header(ByteView file, DcpLayout& layout) {
  if (!file.has(0, kDcpDataOffset)) return false;
  layout.shape = find_media(kDcpMedia, file.u8(0));
  if (layout.shape == nullptr || file.u8(kDcpAllTracksOffset) > 1) return false;
  for (std::uint64_t i = 0; i < kDcpMapEntries; ++i) {
    if (file.u8(kDcpMapOffset + i) > 1) return false;
  }
  return true;
}

bool dcp_size_fits(ByteView file, DcpLayout& layout) {
  const std::uint64_t data = file.size() - kDcpDataOffset;
  const std::uint64_t track = layout.shape->track_bytes();
  if (data == count_present(file, kDcpMapOffset, kDcpMapEntries) * track) return true;
  layout.all_present = file.u8(kDcpAllTracksOffset) == 1 &&
                       data == static_cast<std::uint64_t>(layout.shape->cylinders) * 2U * track;
  return layout.all_present;
}

template <typename Read>
int read_guarded(Read read) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    print_image_memory_exhausted();
    return kDiskImageError;
  }
}

}  // namespace

ContainerMatch identify_dcp(std::span<const std::uint8_t> bytes) {
  const ByteView file{bytes};
  DcpLayout layout;
  if (!dcp_header(file, layout)) return ContainerMatch::kNo;
  return dcp_size_fits(file, layout) ? ContainerMatch::kYes : ContainerMatch::kDamaged;
}

int read_dcp(std::span<const std::uint8_t> bytes, const char* path, ContainerContents& contents) {
  const ByteView file{bytes};
  DcpLayout layout;
  if (!dcp_header(file, layout) || !dcp_size_fits(file, layout)) {
    return report_broken(kDcpName, path, "file size does not match the track map");
  }
  return read_guarded([&] {
    const std::uint64_t entries =
        layout.all_present ? layout.shape->cylinders * 2U : kDcpMapEntries;
    add_tracks(file, *layout.shape, kDcpMapOffset, entries, layout.all_present, kDcpDataOffset,
               contents);
    return 0;
  });
}

ContainerMatch identify_dim(std::span<const std::uint8_t> bytes) {
  return ByteView{bytes}.holds_text(kDimMagicOffset, kDimMagic, sizeof kDimMagic - 1)
             ? ContainerMatch::kYes
             : ContainerMatch::kNo;
}

int read_dim(std::span<const std::uint8_t> bytes, const char* path, ContainerContents& contents) {
  const ByteView file{bytes};
  const MediaShape* shape = find_media(kDimMedia, file.u8(0));
  if (shape == nullptr) {
    std::printf("unsupported volume '%s': DIM disk of media type %u\n", path,
                static_cast<unsigned int>(file.u8(0)));
    return kDiskImageError;
  }
  const std::uint64_t present = count_present(file, kDimMapOffset, kDimMapEntries);
  if (!file.has(0, kDimDataOffset) ||
      file.size() - kDimDataOffset != present * shape->track_bytes()) {
    return report_broken(kDimName, path, "file size does not match the track map");
  }
  return read_guarded([&] {
    add_tracks(file, *shape, kDimMapOffset, kDimMapEntries, false, kDimDataOffset, contents);
    return 0;
  });
}
