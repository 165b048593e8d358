#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a container records about the sectors of a volume flattened out of it. A sector can be
// absent, stored shorter than its size, or present with a mark that the disk controller set
// when the disk was read (deleted data, a CRC error, no data). Nothing of this matters until
// a read reaches the sector: an unformatted track that the volume never uses is no fault.
enum class SectorMark : std::uint8_t {
  kWhole,
  kMissing,
  kShort,
  kDeleted,
  kIdCrcError,
  kDataCrcError,
  kNoData,
  kErrorStatus,  // any other non-zero controller status
};

struct SectorMarks {
  std::vector<SectorMark> marks;  // by volume sector; empty when every sector is whole
  std::string image_path;         // named in the messages
  // Damaged sectors already reported, so that each is reported once per opened image.
  mutable std::vector<bool> reported;
};

// What a mark means, as the messages say it: "deleted data", "ID CRC error", "missing", ...
[[nodiscard]] const char* sector_mark_text(SectorMark mark);

// Whether a read may use volume sector `sector` (counted from the boot sector; heads and
// sectors_per_track name it by cylinder, head and sector). A missing or short sector prints
// its line and is refused; a damaged one prints its warning the first time and is used.
[[nodiscard]] bool admit_sector(const SectorMarks& marks, std::int32_t sector, std::int32_t heads,
                                std::int32_t sectors_per_track);
