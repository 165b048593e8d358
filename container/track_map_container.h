#pragma once

#include <cstdint>
#include <span>

#include "container/container_format.h"

// Containers of whole tracks in cylinder and head order, with a map of the tracks present:
// DCP/DCU (a media byte, the map, then the present tracks from A2) and DIM (a media byte, the
// map, "DIFC HEADER" at AB, then the present tracks from 100). An omitted track holds no
// sectors. Neither stores sector IDs: the sectors of a track are numbered from 1.
[[nodiscard]] ContainerMatch identify_dcp(std::span<const std::uint8_t> file);
[[nodiscard]] int read_dcp(std::span<const std::uint8_t> file, const char* path,
                           ContainerContents& contents);
[[nodiscard]] ContainerMatch identify_dim(std::span<const std::uint8_t> file);
[[nodiscard]] int read_dim(std::span<const std::uint8_t> file, const char* path,
                           ContainerContents& contents);
