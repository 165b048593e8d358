/*
 * Decides from a sector's mark whether its data may be used. Missing and short sectors are refused
 * with a message on each call; other damage is admitted with a warning, which the reported flags
 * hold to one per sector.
 */
#include "diskimage/sector_marks.h"

#include <cstdint>
#include <cstdio>

const char* sector_mark_text(SectorMark mark) {
  switch (mark) {
    case SectorMark::kWhole:
      return "whole";
    case SectorMark::kMissing:
      return "missing";
    case SectorMark::kShort:
      return "short";
    case SectorMark::kDeleted:
      return "deleted data";
    case SectorMark::kIdCrcError:
      return "ID CRC error";
    case SectorMark::kDataCrcError:
      return "data CRC error";
    case SectorMark::kNoData:
      return "no data";
    // Shares the final return with values outside the enumerators.
    case SectorMark::kErrorStatus:
      break;
  }
  return "error status";
}

bool admit_sector(const SectorMarks& marks, std::int32_t sector, std::int32_t heads,
                  std::int32_t sectors_per_track) {
  // Sectors without a mark are admitted, as is a geometry that would divide by zero below.
  if (sector < 0 || static_cast<std::size_t>(sector) >= marks.marks.size() || heads <= 0 ||
      sectors_per_track <= 0) {
    return true;
  }
  const auto index = static_cast<std::size_t>(sector);
  const SectorMark mark = marks.marks[index];
  if (mark == SectorMark::kWhole) return true;
  // With 2 heads and 8 sectors per track, sector 27 gives C=1 H=1 R=4.
  const int cylinder = sector / (heads * sectors_per_track);
  const int head = sector / sectors_per_track % heads;
  const int record = sector % sectors_per_track + 1;
  const char* path = marks.image_path.c_str();
  if (mark == SectorMark::kMissing) {
    std::printf("missing sector '%s' C=%d H=%d R=%d\n", path, cylinder, head, record);
    return false;
  }
  if (mark == SectorMark::kShort) {
    std::printf("short sector '%s' C=%d H=%d R=%d\n", path, cylinder, head, record);
    return false;
  }
  // If the sizes differ, the flags are left alone and the warning repeats on every call.
  const bool tracked = marks.reported.size() == marks.marks.size();
  if (!tracked || !marks.reported[index]) {
    if (tracked) marks.reported[index] = true;
    std::printf("damaged sector '%s' C=%d H=%d R=%d (%s) ... used\n", path, cylinder, head, record,
                sector_mark_text(mark));
  }
  return true;
}
