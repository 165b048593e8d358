/*
 * Turns a flat volume, or a disk modelled as tracks of sectors, into the bytes of several floppy
 * image formats. Formats that describe single sectors (D88, NFD, FDD) are built from a FloppyDisk,
 * which disk_from_volume cuts from a volume and the editing functions may then reorder or thin
 * out. DCP, DIM, DIP and FDI copy the volume in whole tracks or in one piece behind a header.
 * Builders start from a zeroed header, patch numbers in at fixed offsets, and append data, so the
 * vector's current size serves as the next file offset.
 */
#include "testsupport/floppy_builders.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores the low 16 bits, low byte first: 0x1234 becomes 34 12. Higher bits are dropped, which
// put32 relies on for its lower half; a position past the end throws std::out_of_range.
void put16(Bytes& bytes, std::size_t pos, std::uint32_t value) {
  bytes.at(pos) = static_cast<std::uint8_t>(value);
  bytes.at(pos + 1) = static_cast<std::uint8_t>(value >> 8);
}

void put32(Bytes& bytes, std::size_t pos, std::uint32_t value) {
  put16(bytes, pos, value);
  put16(bytes, pos + 2, value >> 16);
}

// Overwrites bytes in place without growing the vector or adding a terminator, so the caller must
// have sized the buffer to hold the text at that position.
void put_text(Bytes& bytes, std::size_t pos, std::string_view text) {
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(pos));
}

void append(Bytes& bytes, const Bytes& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
}

// Two slots per cylinder whatever the disk's head count: cylinder 3, head 1 gives 7.
std::size_t track_index(const FloppyTrack& track) {
  return std::size_t{track.cylinder} * 2 + track.head;
}

// Finds the smallest code for which 128 << code reaches the sector size: 512 gives 2 and 1024
// gives 3.
std::uint8_t size_code_of(std::int32_t sector_size) {
  std::uint8_t code = 0;
  while ((128 << code) < sector_size)
    ++code;
  return code;
}

// The bytes a retry copy holds: the sector's with every byte inverted, so that a reader that
// takes a copy for the sector shows.
Bytes retry_copy(const FloppySector& sector) {
  Bytes copy = sector.data;
  for (std::uint8_t& b : copy)
    b = static_cast<std::uint8_t>(~b);
  return copy;
}

}  // namespace

// Walks the volume with records changing fastest, then heads, then cylinders, numbering records
// from 1. With 8 sectors of 1024 bytes a track, cylinder 0, head 1, record 1 starts at byte 8192.
// The volume must hold the layout's full cylinders x heads x sectors.
FloppyDisk disk_from_volume(std::span<const std::uint8_t> volume, const FdiLayout& layout) {
  FloppyDisk disk;
  const auto size = static_cast<std::size_t>(layout.sector_size);
  std::size_t pos = 0;
  for (int c = 0; c < layout.cylinders; ++c) {
    for (int h = 0; h < layout.heads; ++h) {
      FloppyTrack track{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(h), {}};
      for (int r = 1; r <= layout.sectors_per_track; ++r) {
        FloppySector sector;
        sector.cylinder = track.cylinder;
        sector.head = track.head;
        sector.record = static_cast<std::uint8_t>(r);
        sector.size_code = size_code_of(layout.sector_size);
        sector.data.assign(volume.begin() + static_cast<std::ptrdiff_t>(pos),
                           volume.begin() + static_cast<std::ptrdiff_t>(pos + size));
        pos += size;
        track.sectors.push_back(std::move(sector));
      }
      disk.tracks.push_back(std::move(track));
    }
  }
  return disk;
}

// Reorders storage only; sectors keep their record numbers. With 8 sectors and a step of 3, the
// old positions are taken in the order 0, 3, 6, 1, 4, 7, 2, 5.
void interleave_sectors(FloppyDisk& disk, std::size_t step) {
  for (FloppyTrack& track : disk.tracks) {
    const std::size_t n = track.sectors.size();
    // gcd(step, 0) is step, so an emptied track would otherwise be rejected for any step but 1.
    if (n == 0) continue;
    // A common factor would visit some positions twice and lose others: step 2 over 8 sectors
    // gives 0, 2, 4, 6, 0 and so on.
    if (std::gcd(step, n) != 1) throw std::invalid_argument("interleave step not coprime");
    std::vector<FloppySector> order;
    for (std::size_t i = 0; i < n; ++i)
      order.push_back(track.sectors[(i * step) % n]);
    track.sectors = std::move(order);
  }
}

// Changes storage order while cylinder and head numbers stay. Builders that place tracks by
// track_index keep the same slots, but build_fdd numbers its slots in storage order.
void reverse_tracks(FloppyDisk& disk) {
  std::reverse(disk.tracks.begin(), disk.tracks.end());
}

// Matches the numbers held in the sectors themselves, not those of the enclosing track, and
// returns the first hit in storage order. The reference lasts only until the sector or track
// vectors are changed.
FloppySector& find_sector(FloppyDisk& disk, int cylinder, int head, int record) {
  for (FloppyTrack& track : disk.tracks) {
    for (FloppySector& sector : track.sectors) {
      if (sector.cylinder == cylinder && sector.head == head && sector.record == record) {
        return sector;
      }
    }
  }
  throw std::out_of_range("no such sector");
}

// Drops every match and does nothing when there is none. A track that loses its last sector stays
// in the disk with an empty list.
void remove_sector(FloppyDisk& disk, int cylinder, int head, int record) {
  for (FloppyTrack& track : disk.tracks) {
    std::erase_if(track.sectors, [&](const FloppySector& s) {
      return s.cylinder == cylinder && s.head == head && s.record == record;
    });
  }
}

std::vector<std::uint8_t> build_d88(const FloppyDisk& disk, const D88Options& options) {
  // Both sizes are 0x20 bytes plus four per track offset: 0x20 + 160 x 4 = 0x2A0 and 0x20 + 164 x
  // 4 = 0x2B0.
  const std::size_t header = options.old_header ? 0x2A0 : 0x2B0;
  const std::size_t entries = options.old_header ? 160 : 164;
  Bytes file(header, 0);
  put_text(file, 0, "ORVANE TEST");
  file[0x1B] = options.media;
  std::vector<std::uint32_t> offsets(entries, 0);
  for (const FloppyTrack& track : disk.tracks) {
    if (track.sectors.empty()) continue;
    // Taken before the track's first record is appended, so it points at that record. A track
    // number beyond the table throws std::out_of_range.
    offsets.at(track_index(track)) = static_cast<std::uint32_t>(file.size());
    for (const FloppySector& sector : track.sectors) {
      Bytes record(16, 0);
      record[0] = sector.cylinder;
      record[1] = sector.head;
      record[2] = sector.record;
      record[3] = sector.size_code;
      const auto count = static_cast<std::uint32_t>(track.sectors.size());
      // The swapped form makes put16 store the high byte first: a count of 8 becomes 0x0800 and is
      // written as 00 08.
      put16(record, 4, options.big_endian_count ? ((count & 0xFF) << 8) | (count >> 8) : count);
      record[7] = sector.deleted ? 0x10 : 0x00;
      record[8] = sector.status;
      put16(record, 0xE, static_cast<std::uint32_t>(sector.data.size()));
      append(file, record);
      append(file, sector.data);
    }
  }
  const auto size = static_cast<std::uint32_t>(file.size());
  // The total is known only once the last sector is appended, so it and the offset table are
  // filled in afterwards.
  put32(file, 0x1C, size);
  for (std::size_t i = 0; i < entries; ++i) {
    // Zero can mark an unused entry because real offsets start past the header; the option puts
    // the file's length there instead.
    const std::uint32_t offset =
        offsets[i] != 0 || !options.size_in_unused_entries ? offsets[i] : size;
    put32(file, 0x20 + i * 4, offset);
  }
  return file;
}

std::vector<std::uint8_t> build_nfd_r0(const FloppyDisk& disk) {
  constexpr std::size_t kTableEnd = 0x120 + 163 * 26 * 16;
  constexpr std::size_t kHeaderSize = kTableEnd + 16;
  Bytes file(kHeaderSize, 0);
  // The explicit length keeps the trailing zero byte in the view.
  put_text(file, 0, std::string_view("T98FDDIMAGE.R0\0", 15));
  put_text(file, 0x10, "ORVANE TEST");
  put32(file, 0x110, static_cast<std::uint32_t>(kHeaderSize));
  file[0x115] = 2;
  // Every slot starts unused; each track fills the slot of its number (cylinder x 2 + head),
  // its sectors in the order the disk stores them.
  for (std::size_t entry = 0x120; entry < kTableEnd; entry += 16)
    file[entry] = 0xFF;
  std::vector<const FloppyTrack*> by_slot(163, nullptr);
  for (const FloppyTrack& track : disk.tracks) {
    // A 27th sector would land in the next track's slot, whose entries begin 26 x 16 bytes later.
    if (track.sectors.size() > 26) throw std::invalid_argument("NFD r0 holds 26 sectors a track");
    by_slot.at(track_index(track)) = &track;
  }
  for (std::size_t slot = 0; slot < by_slot.size(); ++slot) {
    if (by_slot[slot] == nullptr) continue;
    for (std::size_t i = 0; i < by_slot[slot]->sectors.size(); ++i) {
      const FloppySector& sector = by_slot[slot]->sectors[i];
      // Slot 1, sector 0 lands at 0x120 + 26 x 16 = 0x2C0.
      const std::size_t entry = 0x120 + (slot * 26 + i) * 16;
      file[entry] = sector.cylinder;
      file[entry + 1] = sector.head;
      file[entry + 2] = sector.record;
      file[entry + 3] = sector.size_code;
      file[entry + 4] = 1;  // MFM
      file[entry + 5] = sector.deleted ? 1 : 0;
      file[entry + 6] = sector.status;
    }
  }
  // Data in table order: slot by slot.
  for (const FloppyTrack* track : by_slot) {
    // The table holds no data offsets, so the data must follow slot order even when the disk
    // stores its tracks in another one.
    if (track == nullptr) continue;
    for (const FloppySector& sector : track->sectors)
      append(file, sector.data);
  }
  return file;
}

std::vector<std::uint8_t> build_nfd_r1(const FloppyDisk& disk) {
  std::vector<const FloppyTrack*> by_index(164, nullptr);
  for (const FloppyTrack& track : disk.tracks)
    by_index.at(track_index(track)) = &track;
  // The data start goes into the header before the track headers exist, so their size is summed
  // first: 16 bytes a track and 16 a sector. A single track of 8 sectors gives 0x3C0 + 16 + 128 =
  // 0x450.
  std::size_t header_size = 0x3C0;
  for (const FloppyTrack& track : disk.tracks)
    header_size += 16 + 16 * track.sectors.size();
  Bytes file(0x3C0, 0);
  put_text(file, 0, std::string_view("T98FDDIMAGE.R1\0", 15));
  put32(file, 0x110, static_cast<std::uint32_t>(header_size));
  file[0x115] = 2;
  // Track headers in the order the disk stores its tracks, anywhere before the data.
  for (const FloppyTrack& track : disk.tracks) {
    // The pointer must be stored before the header is appended, while the file's size is still
    // that header's offset.
    put32(file, 0x120 + track_index(track) * 4, static_cast<std::uint32_t>(file.size()));
    Bytes head(16, 0);
    put16(head, 0, static_cast<std::uint32_t>(track.sectors.size()));
    append(file, head);
    for (const FloppySector& sector : track.sectors) {
      Bytes entry(16, 0);
      entry[0] = sector.cylinder;
      entry[1] = sector.head;
      entry[2] = sector.record;
      entry[3] = sector.size_code;
      entry[4] = 1;  // MFM
      entry[5] = sector.deleted ? 1 : 0;
      entry[6] = sector.status;
      entry[0xA] = sector.retries;
      append(file, entry);
    }
  }
  // Data in track-table order, each sector followed by its retry copies.
  for (const FloppyTrack* track : by_index) {
    if (track == nullptr) continue;
    for (const FloppySector& sector : track->sectors) {
      append(file, sector.data);
      // A sector with 2 retries takes three times its size here, which has to agree with the count
      // stored in its entry.
      for (int i = 0; i < sector.retries; ++i)
        append(file, retry_copy(sector));
    }
  }
  return file;
}

std::vector<std::uint8_t> build_fdd(const FloppyDisk& disk) {
  constexpr std::size_t kTableEnd = 0xDC + 160 * 26 * 12;
  Bytes file(kTableEnd + 32, 0);
  put_text(file, 0, "VFD1.00");
  put_text(file, 8, "ORVANE TEST");
  for (std::size_t entry = 0xDC; entry < kTableEnd; entry += 12) {
    file[entry] = 0xFF;
    // Slots that get no sector, and sectors reduced to a fill byte, keep this value in place of a
    // data offset.
    put32(file, entry + 8, 0xFFFFFFFF);
  }
  std::size_t slot = 0;
  Bytes data;
  for (const FloppyTrack& track : disk.tracks) {
    for (std::size_t i = 0; i < track.sectors.size(); ++i) {
      const FloppySector& sector = track.sectors[i];
      const std::size_t entry = 0xDC + (slot * 26 + i) * 12;
      file[entry] = sector.cylinder;
      file[entry + 1] = sector.head;
      file[entry + 2] = sector.record;
      file[entry + 3] = sector.size_code;
      file[entry + 5] = sector.deleted ? 1 : 0;
      file[entry + 6] = 1;
      file[entry + 7] = 1;
      // A sector of one repeated value is stored as that byte alone. 0xFF is excluded because in
      // byte 4 it says that the data is stored, so a sector full of 0xFF is written out whole.
      const bool uniform = !sector.data.empty() && sector.data.front() != 0xFF &&
                           std::all_of(sector.data.begin(), sector.data.end(),
                                       [&](std::uint8_t b) { return b == sector.data.front(); });
      if (uniform) {
        file[entry + 4] = sector.data.front();
      } else {
        file[entry + 4] = 0xFF;
        // The file keeps its header length during the loop while data collects separately, so the
        // sum is the final offset. The first stored sector gets 0xC3FC, and after 1024 bytes the
        // next gets 0xC7FC.
        put32(file, entry + 8, static_cast<std::uint32_t>(file.size() + data.size()));
        append(data, sector.data);
      }
    }
    ++slot;
  }
  append(file, data);
  return file;
}

std::vector<std::uint8_t> build_dcp(std::span<const std::uint8_t> volume, const FdiLayout& layout,
                                    const std::vector<std::size_t>& omitted) {
  std::uint8_t media = 0x01;
  // 1024-byte sectors keep 0x01; 512-byte ones give 0x04 at 8 sectors a track and 0x05 otherwise.
  if (layout.sector_size == 512) media = layout.sectors_per_track == 8 ? 0x04 : 0x05;
  Bytes file(0xA2, 0);
  file[0] = media;
  const std::size_t tracks = static_cast<std::size_t>(layout.cylinders) * 2;
  const std::size_t track_bytes = static_cast<std::size_t>(layout.sectors_per_track) *
                                  static_cast<std::size_t>(layout.sector_size);
  for (std::size_t t = 0; t < tracks; ++t) {
    // Omitted numbers count cylinder x 2 + head. Such a track leaves its flag at 0 and adds no
    // bytes, so later tracks move up in the file.
    if (std::find(omitted.begin(), omitted.end(), t) != omitted.end()) continue;
    file[1 + t] = 1;
    file.insert(file.end(), volume.begin() + static_cast<std::ptrdiff_t>(t * track_bytes),
                volume.begin() + static_cast<std::ptrdiff_t>((t + 1) * track_bytes));
  }
  // Sits just past the 160 track flags at 1 to 0xA0, and is 1 only when the omitted list is empty.
  file[0xA1] = omitted.empty() ? 1 : 0;
  return file;
}

std::vector<std::uint8_t> build_dim(std::span<const std::uint8_t> volume,
                                    const std::vector<std::size_t>& omitted) {
  Bytes file(0x100, 0);
  file[0] = 0x00;  // 2HD, 8 x 1024
  put_text(file, 0xAB, "DIFC HEADER");
  // The geometry is fixed here, so the volume must hold 154 x 8192 = 1261568 bytes unless its last
  // tracks are omitted.
  constexpr std::size_t kTrackBytes = 8 * 1024;
  for (std::size_t t = 0; t < 154; ++t) {
    if (std::find(omitted.begin(), omitted.end(), t) != omitted.end()) continue;
    file[1 + t] = 1;
  }
  for (std::size_t t = 0; t < 154; ++t) {
    // The flags set above decide which tracks are copied, so table and data agree.
    if (file[1 + t] == 0) continue;
    file.insert(file.end(), volume.begin() + static_cast<std::ptrdiff_t>(t * kTrackBytes),
                volume.begin() + static_cast<std::ptrdiff_t>((t + 1) * kTrackBytes));
  }
  return file;
}

std::vector<std::uint8_t> build_dip(std::span<const std::uint8_t> volume) {
  Bytes file(0x100, 0);
  // Bytes whose meaning nobody documented: a reader must not depend on them.
  for (std::size_t i = 0; i < file.size(); ++i)
    file[i] = static_cast<std::uint8_t>(i * 5 + 1);
  file.insert(file.end(), volume.begin(), volume.end());
  return file;
}

// The header size must be at least 0x20, since the last field ends there and a shorter header
// makes put32 throw. The size is also recorded at offset 8, which tells a reader where the volume
// begins.
std::vector<std::uint8_t> build_fdi_with_header(std::span<const std::uint8_t> volume,
                                                const FdiLayout& layout, std::size_t header_size) {
  Bytes file(header_size, 0);
  put32(file, 4, layout.sector_size == 1024 ? 0x90 : 0x10);
  put32(file, 8, static_cast<std::uint32_t>(header_size));
  put32(file, 0xC, static_cast<std::uint32_t>(volume.size()));
  put32(file, 0x10, static_cast<std::uint32_t>(layout.sector_size));
  put32(file, 0x14, static_cast<std::uint32_t>(layout.sectors_per_track));
  put32(file, 0x18, static_cast<std::uint32_t>(layout.heads));
  put32(file, 0x1C, static_cast<std::uint32_t>(layout.cylinders));
  file.insert(file.end(), volume.begin(), volume.end());
  return file;
}
