/*
 * Turns the fixed sector table of an FDD image into sector records, and rewrites one entry when
 * its sector goes from a fill byte to stored data. read_table gives each record the offset of its
 * own table entry; store_fdd_entry relies on it to find the entry again once the sector's data has
 * a place in the file.
 */
#include "container/fdd_container.h"

#include <cstdint>
#include <new>
#include <span>

#include "container/byte_view.h"
#include "container/container_format.h"
#include "container/sector_volume.h"
#include "diskimage/image_memory_exhausted.h"

namespace {

// 0 "VFD1.00", 8 memo, 88 write protect, 8A drive, then at DC the table: 160 x 26 entries of
// 12 bytes: 0 C (FF = unused), 1 H, 2 R, 3 N, 4 fill byte (FF = the data is stored), 5 deleted
// mark, 6 MFM, 7 HD, 8 i32 absolute data offset.
constexpr char kMagic[] = "VFD1.0";
constexpr std::uint64_t kWriteProtectOffset = 0x88;
constexpr std::uint64_t kTableOffset = 0xDC;
constexpr std::uint64_t kEntries = 160 * 26;
constexpr std::uint64_t kEntrySize = kFddEntrySize;
// DC + 4160 x 12 = C3DC, the first byte after the table.
constexpr std::uint64_t kTableEnd = kTableOffset + kEntries * kEntrySize;
constexpr std::uint8_t kUnused = 0xFF;
constexpr std::uint8_t kStored = 0xFF;
constexpr std::uint64_t kFillOffset = 4;
constexpr std::uint64_t kDeletedOffset = 5;
constexpr std::uint64_t kDataOffset = 8;

constexpr const char* kName = "FDD";

int read_table(ByteView file, const char* path, ContainerContents& contents) {
  // This one check covers the header and the whole table, so the loop reads the entries' fields
  // without further checks.
  if (!file.has(0, kTableEnd))
    return report_broken(kName, path, "file ends inside the sector table");
  contents.write_protected = file.u16(kWriteProtectOffset) != 0;
  contents.structure.push_back({0, kTableEnd});
  for (std::uint64_t i = 0; i < kEntries; ++i) {
    const std::uint64_t entry = kTableOffset + i * kEntrySize;
    // Used entries may follow unused ones, so the walk goes on to the table's end.
    if (file.u8(entry) == kUnused) continue;
    FoundSector sector;
    if (read_sector_id(file, entry, kName, path, sector) < 0) return kDiskImageError;
    sector.mark = file.u8(entry + kDeletedOffset) != 0 ? SectorMark::kDeleted : SectorMark::kWhole;
    sector.entry = entry;
    const std::uint8_t fill = file.u8(entry + kFillOffset);
    if (fill != kStored) {
      sector.fill = fill;
    } else {
      // Taken as unsigned: an offset of -1 reads as FFFFFFFF and fails the range check below.
      const std::uint64_t offset = file.u32(entry + kDataOffset);
      const auto size = static_cast<std::uint64_t>(sector_bytes(sector.size_code));
      if (!file.has(offset, size)) {
        return report_broken(kName, path, "sector data past the end of the file");
      }
      sector.offset = offset;
      sector.length = static_cast<std::uint32_t>(size);
    }
    contents.sectors.push_back(sector);
  }
  return 0;
}

// Lowest byte first: C3DC is written as DC C3 00 00.
void put_u32(std::span<std::uint8_t> file, std::uint64_t offset, std::uint32_t value) {
  for (std::uint64_t i = 0; i < 4; ++i) {
    file[static_cast<std::size_t>(offset + i)] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

}  // namespace

ContainerMatch identify_fdd(std::span<const std::uint8_t> file) {
  return ByteView{file}.holds_text(0, kMagic, sizeof kMagic - 1) ? ContainerMatch::kYes
                                                                 : ContainerMatch::kNo;
}

int read_fdd(std::span<const std::uint8_t> file, const char* path, ContainerContents& contents) {
  try {
    return read_table(ByteView{file}, path, contents);
  } catch (const std::bad_alloc&) {
    print_image_memory_exhausted();
    return kDiskImageError;
  }
}

void store_fdd_entry(std::span<std::uint8_t> file, const FoundSector& sector) {
  // A record that still has a fill byte keeps its entry as it is; an entry that would not fit in
  // the file is left alone too.
  if (sector.fill >= 0 || !ByteView{file}.has(sector.entry, kEntrySize)) return;
  file[static_cast<std::size_t>(sector.entry + kFillOffset)] = kStored;
  put_u32(file, sector.entry + kDataOffset, static_cast<std::uint32_t>(sector.offset));
}
