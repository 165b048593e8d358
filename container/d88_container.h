#pragma once

#include <cstdint>
#include <span>

#include "container/container_format.h"

// D88 (also .d98, .88d, .d68, .d77): a disk header with the disk's size and a table of track
// offsets, then tracks as runs of sector records, each a 16-byte ID header and its data. One
// file may hold several disks one after another; the first is read.
[[nodiscard]] ContainerMatch identify_d88(std::span<const std::uint8_t> file);
[[nodiscard]] int read_d88(std::span<const std::uint8_t> file, const char* path,
                           ContainerContents& contents);
