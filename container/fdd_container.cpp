#include "container/fdd_container.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <span>

#include "container/byte_view.h"
#include "container/container_format.h"
#include "container/sector_volume.h"

namespace {

// 0 "VFD1.00", 8 memo, 88 write protect, 8A drive, then at DC the table: 160 x 26 entries of
// 12 bytes: 0 C (FF = unused), 1 H, 2 R, 3 N, 4 fill byte (FF = the data is stored), 5 deleted
// mark, 6 MFM, 7 HD, 8 i32 absolute data offset.
constexpr char kMagic[] = "VFD1.0";
constexpr std::uint64_t kTableOffset = 0xDC;
constexpr std::uint64_t kEntries = 160 * 26;
constexpr std::uint64_t kEntrySize = 12;
constexpr std::uint64_t kTableEnd = kTableOffset + kEntries * kEntrySize;
constexpr std::uint8_t kUnused = 0xFF;
constexpr std::uint8_t kStored = 0xFF;

constexpr const char* kName = "FDD";

int read_table(ByteView file, const char* path, ContainerContents& contents) {
  if (!file.has(0, kTableEnd))
    return report_broken(kName, path, "file ends inside the sector table");
  for (std::uint64_t i = 0; i < kEntries; ++i) {
    const std::uint64_t entry = kTableOffset + i * kEntrySize;
    if (file.u8(entry) == kUnused) continue;
    FoundSector sector;
    if (read_sector_id(file, entry, kName, path, sector) < 0) return kDiskImageError;
    sector.mark = file.u8(entry + 5) != 0 ? SectorMark::kDeleted : SectorMark::kWhole;
    const std::uint8_t fill = file.u8(entry + 4);
    if (fill != kStored) {
      sector.fill = fill;
    } else {
      const std::uint64_t offset = file.u32(entry + 8);
      const auto size = static_cast<std::uint64_t>(sector_bytes(sector.size_code));
      if (!file.has(offset, size)) {
        return report_broken(kName, path, "sector data past the end of the file");
      }
      sector.data = file.span(offset, size);
    }
    contents.sectors.push_back(sector);
  }
  return 0;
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
    std::puts("memory exhausted!");
    return kDiskImageError;
  }
}
