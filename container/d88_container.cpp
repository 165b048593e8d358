#include "container/d88_container.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <span>

#include "container/byte_view.h"
#include "container/container_format.h"
#include "container/sector_volume.h"
#include "diskimage/image_memory_exhausted.h"

namespace {

// Disk header: 0 name (17 bytes, NUL-terminated), 1A write protect, 1B media, 1C u32 disk size
// with this header, 20 u32 track offsets (index cylinder x 2 + head; 0 = no track) from the
// start of the disk. Older tools wrote 160 offsets and a 2A0-byte header, newer ones 164 and
// 2B0: the first track begins where the header ends, which tells them apart.
constexpr std::uint64_t kNameLength = 0x11;
constexpr std::uint64_t kWriteProtectOffset = 0x1A;
constexpr std::uint8_t kWriteProtected = 0x10;
constexpr std::uint64_t kMediaOffset = 0x1B;
constexpr std::uint64_t kDiskSizeOffset = 0x1C;
constexpr std::uint64_t kTrackTableOffset = 0x20;
constexpr std::uint64_t kOldHeaderSize = 0x2A0;
constexpr std::uint64_t kHeaderSize = 0x2B0;
constexpr std::uint64_t kOldTrackCount = 160;
constexpr std::uint64_t kTrackCount = 164;

// Sector record: 0 C, 1 H, 2 R, 3 N, 4 u16 sectors in this track, 6 density, 7 deleted mark
// (10 = deleted), 8 status, E u16 length of the data that follows.
constexpr std::uint64_t kRecordHeaderSize = 16;
constexpr std::uint64_t kRecordCountOffset = 4;
constexpr std::uint64_t kRecordDeletedOffset = 7;
constexpr std::uint64_t kRecordStatusOffset = 8;
constexpr std::uint64_t kRecordLengthOffset = 0xE;
constexpr std::uint8_t kDeletedMark = 0x10;

// A track count above this is taken for one written big-endian.
constexpr std::uint32_t kMostSectorsPerTrack = 255;

constexpr const char* kName = "D88";

struct DiskHeader {
  std::uint64_t base = 0;  // where the disk begins in the file
  std::uint64_t size = 0;  // its size field
  std::uint64_t track_count = 0;
  std::uint64_t header_size = 0;
};

// The checks that tell a D88 disk header from other bytes: a NUL-terminated name, a known
// media byte, and a first track that begins right after a header of either size.
bool looks_like_disk(ByteView file, std::uint64_t base, DiskHeader& disk) {
  if (!file.has(base, kOldHeaderSize)) return false;
  bool terminated = false;
  for (std::uint64_t i = 0; i < kNameLength && !terminated; ++i) {
    terminated = file.u8(base + i) == 0;
  }
  const std::uint8_t media = file.u8(base + kMediaOffset);
  if (!terminated || (media & 0x0F) != 0 || media > 0x40) return false;
  std::uint64_t first = 0;
  for (std::uint64_t i = 0; i < kOldTrackCount; ++i) {
    const std::uint64_t offset = file.u32(base + kTrackTableOffset + i * 4);
    if (offset != 0 && (first == 0 || offset < first)) first = offset;
  }
  if (first == kOldHeaderSize) {
    disk.track_count = kOldTrackCount;
    disk.header_size = kOldHeaderSize;
  } else if (first == kHeaderSize || first == 0) {
    disk.track_count = kTrackCount;
    disk.header_size = kHeaderSize;
    for (std::uint64_t i = kOldTrackCount; i < kTrackCount; ++i) {
      const std::uint64_t offset = file.u32(base + kTrackTableOffset + i * 4);
      if (offset != 0 && (first == 0 || offset < first)) first = offset;
    }
    if (first != kHeaderSize) return false;
  } else {
    return false;
  }
  disk.base = base;
  disk.size = file.u32(base + kDiskSizeOffset);
  return true;
}

std::uint64_t track_offset(ByteView file, const DiskHeader& disk, std::uint64_t track) {
  return file.u32(disk.base + kTrackTableOffset + track * 4);
}

// What is wrong with the header of the disk at base, or nullptr.
const char* header_fault(ByteView file, std::uint64_t base, DiskHeader& disk) {
  if (!looks_like_disk(file, base, disk) || disk.size < disk.header_size ||
      !file.has(base, disk.size)) {
    return "disk size field does not match the file";
  }
  return nullptr;
}

// What is wrong with the track table of a disk, or nullptr. Some tools write the disk size
// into unused trailing entries: an offset equal to the size is no track.
const char* track_table_fault(ByteView file, const DiskHeader& disk) {
  for (std::uint64_t track = 0; track < disk.track_count; ++track) {
    const std::uint64_t offset = track_offset(file, disk, track);
    if (offset != 0 && offset != disk.size && (offset < disk.header_size || offset > disk.size)) {
      return "track offset outside the disk";
    }
  }
  return nullptr;
}

// Walks the disks of the file one after another, first by their size fields alone (each is
// at least a header long, so the walk ends), then through their track tables. The number of
// disks, or 0 with the fault.
std::uint64_t count_disks(ByteView file, DiskHeader& first, const char*& fault) {
  std::uint64_t count = 0;
  for (std::uint64_t base = 0; base < file.size(); ++count) {
    DiskHeader disk;
    fault = header_fault(file, base, disk);
    if (fault != nullptr) return 0;
    if (count == 0) first = disk;
    base += disk.size;
  }
  for (std::uint64_t base = 0; base < file.size();) {
    DiskHeader disk;
    (void)header_fault(file, base, disk);
    fault = track_table_fault(file, disk);
    if (fault != nullptr) return 0;
    base += disk.size;
  }
  return count;
}

// The sectors-in-track count of a track's first record. Some tools write it big-endian.
std::uint32_t track_sector_count(ByteView file, std::uint64_t record) {
  const std::uint16_t count = file.u16(record + kRecordCountOffset);
  if (count != 0 && count <= kMostSectorsPerTrack) return count;
  const auto swapped = static_cast<std::uint16_t>((count >> 8) | (count << 8));
  if (swapped != 0 && swapped <= kMostSectorsPerTrack) return swapped;
  return 0;
}

// Reads the records of one track. Its end is where its own count of records ends, never the
// start of another track: tracks may be stored in any order.
int read_track(ByteView disk, std::uint64_t offset, const char* path, ContainerContents& contents) {
  if (!disk.has(offset, kRecordHeaderSize)) {
    return report_broken(kName, path, "sector record past the end of the disk");
  }
  const std::uint32_t count = track_sector_count(disk, offset);
  if (count == 0) return report_broken(kName, path, "sector count out of range");
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!disk.has(offset, kRecordHeaderSize)) {
      return report_broken(kName, path, "sector record past the end of the disk");
    }
    const std::uint16_t length = disk.u16(offset + kRecordLengthOffset);
    if (!disk.has(offset + kRecordHeaderSize, length)) {
      return report_broken(kName, path, "sector record past the end of the disk");
    }
    FoundSector sector;
    if (read_sector_id(disk, offset, kName, path, sector) < 0) return kDiskImageError;
    sector.mark = controller_mark(disk.u8(offset + kRecordStatusOffset),
                                  disk.u8(offset + kRecordDeletedOffset) == kDeletedMark);
    // Data longer than the length code says is the code's bytes and something after them.
    sector.offset = offset + kRecordHeaderSize;
    sector.length =
        std::min<std::uint32_t>(length, static_cast<std::uint32_t>(sector_bytes(sector.size_code)));
    contents.sectors.push_back(sector);
    contents.structure.push_back({offset, kRecordHeaderSize});
    offset += kRecordHeaderSize + length;
  }
  return 0;
}

}  // namespace

ContainerMatch identify_d88(std::span<const std::uint8_t> bytes) {
  const ByteView file{bytes};
  DiskHeader first;
  if (!looks_like_disk(file, 0, first)) return ContainerMatch::kNo;
  const char* fault = nullptr;
  return count_disks(file, first, fault) > 0 ? ContainerMatch::kYes : ContainerMatch::kDamaged;
}

int read_d88(std::span<const std::uint8_t> bytes, const char* path, ContainerContents& contents) {
  const ByteView file{bytes};
  DiskHeader disk;
  const char* fault = nullptr;
  const std::uint64_t disks = count_disks(file, disk, fault);
  if (disks == 0) return report_broken(kName, path, fault);
  if (disks > 1) {
    std::printf("several disks in '%s' (%llu) ... the first one read\n", path,
                static_cast<unsigned long long>(disks));
  }
  // The first disk begins the file, so offsets within it are offsets within the file.
  const ByteView first{file.span(disk.base, disk.size)};
  contents.write_protected = first.u8(kWriteProtectOffset) == kWriteProtected;
  try {
    contents.structure.push_back({disk.base, disk.header_size});
    for (std::uint64_t track = 0; track < disk.track_count; ++track) {
      const std::uint64_t offset = track_offset(file, disk, track);
      if (offset == 0 || offset == disk.size) continue;
      if (read_track(first, offset, path, contents) < 0) return kDiskImageError;
    }
  } catch (const std::bad_alloc&) {
    print_image_memory_exhausted();
    return kDiskImageError;
  }
  return 0;
}
