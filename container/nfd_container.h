#pragma once

#include <cstdint>
#include <span>

#include "container/container_format.h"

// NFD (T98-Next), both revisions: a header with a table of sector IDs, then the sectors' data
// in table order from the header size. Revision 0 has one fixed table of 163 tracks x 26
// entries; revision 1 a table of track offsets, each track with its own entries, and retry
// copies of a sector stored after it.
[[nodiscard]] ContainerMatch identify_nfd_r0(std::span<const std::uint8_t> file);
[[nodiscard]] int read_nfd_r0(std::span<const std::uint8_t> file, const char* path,
                              ContainerContents& contents);
[[nodiscard]] ContainerMatch identify_nfd_r1(std::span<const std::uint8_t> file);
[[nodiscard]] int read_nfd_r1(std::span<const std::uint8_t> file, const char* path,
                              ContainerContents& contents);
