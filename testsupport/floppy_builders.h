#pragma once

// Builds floppy image containers for tests from a flat volume (FdiBuilder::build_volume(), or
// a volume made by mformat): D88, NFD r0 and r1, FDD, DCP, DIM, DIP, FDI with any header
// size. A volume becomes a FloppyDisk of tracks and sectors with their IDs; a test reorders,
// removes or marks sectors and tracks there before the disk is written in a container.
//
//   FloppyDisk disk = disk_from_volume(volume, fdi_layout(FdiGeometry::k1232Sectors));
//   interleave_sectors(disk, 3);
//   disk.tracks[5].sectors[2].status = 0xB0;  // data CRC error
//   std::vector<std::uint8_t> d88 = build_d88(disk);

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "testsupport/fdi_builder.h"

struct FloppySector {
  std::uint8_t cylinder = 0;
  std::uint8_t head = 0;
  std::uint8_t record = 1;
  std::uint8_t size_code = 3;  // 128 << size_code bytes
  std::uint8_t status = 0;     // controller status: 0x10 deleted, 0xA0/0xB0 CRC, 0xF0 no data
  bool deleted = false;        // deleted-data address mark
  std::uint8_t retries = 0;    // NFD r1: copies stored after the sector (each of other bytes)
  std::vector<std::uint8_t> data;
};

struct FloppyTrack {
  std::uint8_t cylinder = 0;
  std::uint8_t head = 0;
  std::vector<FloppySector> sectors;  // in the order the container stores them
};

struct FloppyDisk {
  std::vector<FloppyTrack> tracks;  // in the order the container stores them
};

// The disk of a flat volume: tracks in cylinder, head order, sectors 1 to sectors_per_track.
[[nodiscard]] FloppyDisk disk_from_volume(std::span<const std::uint8_t> volume,
                                          const FdiLayout& layout);

// Stores each track's sectors in interleaved order: 1, 1 + step, ... (step coprime with the
// sector count), and reverses the order of the tracks in the file.
void interleave_sectors(FloppyDisk& disk, std::size_t step);
void reverse_tracks(FloppyDisk& disk);

// The sector with this ID; throws std::out_of_range when there is none.
[[nodiscard]] FloppySector& find_sector(FloppyDisk& disk, int cylinder, int head, int record);
void remove_sector(FloppyDisk& disk, int cylinder, int head, int record);

struct D88Options {
  bool old_header = false;              // 2A0-byte header with 160 track offsets
  bool big_endian_count = false;        // the sectors-in-track count written big-endian
  std::uint8_t media = 0x20;            // 2HD
  bool size_in_unused_entries = false;  // unused track offsets hold the disk size
};
[[nodiscard]] std::vector<std::uint8_t> build_d88(const FloppyDisk& disk,
                                                  const D88Options& options = {});

// Each track in the table slot of its number, its sectors in the order the disk stores them.
[[nodiscard]] std::vector<std::uint8_t> build_nfd_r0(const FloppyDisk& disk);
// Data in track-table order (cylinder x 2 + head); retry copies follow their sector.
[[nodiscard]] std::vector<std::uint8_t> build_nfd_r1(const FloppyDisk& disk);
// A sector whose bytes are all equal is stored as a fill byte, the others as data.
[[nodiscard]] std::vector<std::uint8_t> build_fdd(const FloppyDisk& disk);

// DCP media 01 (2HD), 04 or 05 (2DD) and DIM type 0 (2HD) from a flat volume of that layout;
// the tracks listed (cylinder x 2 + head) are omitted from the file.
[[nodiscard]] std::vector<std::uint8_t> build_dcp(std::span<const std::uint8_t> volume,
                                                  const FdiLayout& layout,
                                                  const std::vector<std::size_t>& omitted = {});
[[nodiscard]] std::vector<std::uint8_t> build_dim(std::span<const std::uint8_t> volume,
                                                  const std::vector<std::size_t>& omitted = {});
[[nodiscard]] std::vector<std::uint8_t> build_dip(std::span<const std::uint8_t> volume);
// An FDI whose header (of header_size bytes, at least 32) describes the volume's layout.
[[nodiscard]] std::vector<std::uint8_t> build_fdi_with_header(std::span<const std::uint8_t> volume,
                                                              const FdiLayout& layout,
                                                              std::size_t header_size);
