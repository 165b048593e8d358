#pragma once

#include <cstdint>
#include <span>

#include "container/container_format.h"

// FDD (Virtual98): a fixed table of 160 tracks x 26 sector entries, each with its ID and the
// absolute offset of its data, or a fill byte for a sector whose bytes are all the same.
// The bytes of one entry of the sector table.
inline constexpr std::uint64_t kFddEntrySize = 12;

[[nodiscard]] ContainerMatch identify_fdd(std::span<const std::uint8_t> file);
[[nodiscard]] int read_fdd(std::span<const std::uint8_t> file, const char* path,
                           ContainerContents& contents);

// Marks a sector's table entry as stored (fill byte FF) at the record's data offset.
void store_fdd_entry(std::span<std::uint8_t> file, const FoundSector& sector);
