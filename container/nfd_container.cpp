#include "container/nfd_container.h"

#include <cstdint>
#include <new>
#include <span>

#include "container/byte_view.h"
#include "container/container_format.h"
#include "container/sector_volume.h"
#include "diskimage/image_memory_exhausted.h"

namespace {

// Common header: 0 magic with its NUL, 10 comment, 110 u32 header size (where the data
// starts), 114 write protect, 115 heads.
constexpr char kMagicR0[] = "T98FDDIMAGE.R0";
constexpr char kMagicR1[] = "T98FDDIMAGE.R1";
constexpr std::uint64_t kHeaderSizeOffset = 0x110;
constexpr std::uint64_t kWriteProtectOffset = 0x114;
constexpr std::uint64_t kTableOffset = 0x120;

// Revision 0: 163 tracks x 26 entries of 16 bytes: 0 C (FF = no sector), 1 H, 2 R, 3 N, 4 MFM,
// 5 deleted mark, 6 status, ST0 to ST2, PDA, reserved. Data in table order, 128 << N each.
constexpr std::uint64_t kR0Entries = 163 * 26;
constexpr std::uint64_t kEntrySize = 16;
constexpr std::uint64_t kR0TableEnd = kTableOffset + kR0Entries * kEntrySize;

// Revision 1: 164 u32 track offsets from 120, the offset of additional data at 3B0. A track:
// u16 sector count, u16 special-entry count, 12 reserved, the sector entries (as revision 0's,
// with the retry count at A), then the special entries (data length u32 at A). Its data: each
// sector's bytes and its retry copies, then the special entries' data.
constexpr std::uint64_t kR1Tracks = 164;
constexpr std::uint64_t kR1HeaderEnd = 0x3C0;
constexpr std::uint64_t kTrackHeaderSize = 16;
constexpr std::uint64_t kRetryOffset = 0xA;
constexpr std::uint64_t kSpecialLengthOffset = 0xA;
constexpr std::uint8_t kNoSector = 0xFF;

constexpr const char* kNameR0 = "NFD r0";
constexpr const char* kNameR1 = "NFD r1";

// The sector of a table entry, with its mark; 0, or kDiskImageError after the line of a
// length code above 7.
int entry_sector(ByteView file, std::uint64_t entry, const char* container, const char* path,
                 FoundSector& sector) {
  if (read_sector_id(file, entry, container, path, sector) < 0) return kDiskImageError;
  sector.mark = controller_mark(file.u8(entry + 6), file.u8(entry + 5) != 0);
  return 0;
}

// The start of data, from the header size field: never assumed to follow the table.
bool data_start(ByteView file, std::uint64_t table_end, std::uint64_t& start) {
  start = file.u32(kHeaderSizeOffset);
  return start >= table_end && start <= file.size();
}

int read_r0(ByteView file, const char* path, ContainerContents& contents) {
  if (!file.has(0, kR0TableEnd)) {
    return report_broken(kNameR0, path, "file ends inside the sector table");
  }
  std::uint64_t position = 0;
  if (!data_start(file, kR0TableEnd, position)) {
    return report_broken(kNameR0, path, "header size field outside the file");
  }
  contents.structure.push_back({0, position});
  for (std::uint64_t i = 0; i < kR0Entries; ++i) {
    const std::uint64_t entry = kTableOffset + i * kEntrySize;
    if (file.u8(entry) == kNoSector) continue;
    FoundSector sector;
    if (entry_sector(file, entry, kNameR0, path, sector) < 0) return kDiskImageError;
    const auto size = static_cast<std::uint64_t>(sector_bytes(sector.size_code));
    if (!file.has(position, size)) {
      return report_broken(kNameR0, path, "sector data past the end of the file");
    }
    sector.offset = position;
    sector.length = static_cast<std::uint32_t>(size);
    contents.sectors.push_back(sector);
    position += size;
  }
  return 0;
}

int read_r1(ByteView file, const char* path, ContainerContents& contents) {
  if (!file.has(0, kR1HeaderEnd)) {
    return report_broken(kNameR1, path, "file ends inside the track table");
  }
  std::uint64_t position = 0;
  if (!data_start(file, kR1HeaderEnd, position)) {
    return report_broken(kNameR1, path, "header size field outside the file");
  }
  contents.structure.push_back({0, kR1HeaderEnd});
  for (std::uint64_t track = 0; track < kR1Tracks; ++track) {
    const std::uint64_t offset = file.u32(kTableOffset + track * 4);
    if (offset == 0) continue;
    const std::uint64_t sector_count = file.has(offset, kTrackHeaderSize) ? file.u16(offset) : 0;
    const std::uint64_t special_count = file.u16(offset + 2);
    const std::uint64_t track_header =
        kTrackHeaderSize + (sector_count + special_count) * kEntrySize;
    if (!file.has(offset, track_header)) {
      return report_broken(kNameR1, path, "track table points past the end of the file");
    }
    contents.structure.push_back({offset, track_header});
    const std::uint64_t entries = offset + kTrackHeaderSize;
    for (std::uint64_t i = 0; i < sector_count; ++i) {
      const std::uint64_t entry = entries + i * kEntrySize;
      FoundSector sector;
      if (entry_sector(file, entry, kNameR1, path, sector) < 0) return kDiskImageError;
      const auto size = static_cast<std::uint64_t>(sector_bytes(sector.size_code));
      // The sector's own bytes, then its retry copies, which a read never takes but a write
      // must bring up to date.
      sector.copies = static_cast<std::uint16_t>(1U + file.u8(entry + kRetryOffset));
      const std::uint64_t stored = size * sector.copies;
      if (!file.has(position, stored)) {
        return report_broken(kNameR1, path, "sector data past the end of the file");
      }
      sector.offset = position;
      sector.length = static_cast<std::uint32_t>(size);
      if (file.u8(entry) != kNoSector) contents.sectors.push_back(sector);
      position += stored;
    }
    for (std::uint64_t i = 0; i < special_count; ++i) {
      const std::uint64_t entry = entries + (sector_count + i) * kEntrySize;
      const std::uint64_t length = file.u32(entry + kSpecialLengthOffset);
      if (!file.has(position, length)) {
        return report_broken(kNameR1, path, "sector data past the end of the file");
      }
      position += length;
    }
  }
  return 0;
}

template <typename Read>
int read_guarded(std::span<const std::uint8_t> bytes, const char* path, ContainerContents& contents,
                 Read read) {
  try {
    contents.write_protected = ByteView{bytes}.u8(kWriteProtectOffset) != 0;
    return read(ByteView{bytes}, path, contents);
  } catch (const std::bad_alloc&) {
    print_image_memory_exhausted();
    return kDiskImageError;
  }
}

}  // namespace

ContainerMatch identify_nfd_r0(std::span<const std::uint8_t> file) {
  return ByteView{file}.holds_text(0, kMagicR0, sizeof kMagicR0) ? ContainerMatch::kYes
                                                                 : ContainerMatch::kNo;
}

int read_nfd_r0(std::span<const std::uint8_t> file, const char* path, ContainerContents& contents) {
  return read_guarded(file, path, contents, read_r0);
}

ContainerMatch identify_nfd_r1(std::span<const std::uint8_t> file) {
  return ByteView{file}.holds_text(0, kMagicR1, sizeof kMagicR1) ? ContainerMatch::kYes
                                                                 : ContainerMatch::kNo;
}

int read_nfd_r1(std::span<const std::uint8_t> file, const char* path, ContainerContents& contents) {
  return read_guarded(file, path, contents, read_r1);
}
