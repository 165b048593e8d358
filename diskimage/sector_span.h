#pragma once

#include <cstdint>
#include <span>

#include "diskimage/disk_image.h"

// The bytes of one volume sector inside image_data; empty when the sector does not lie wholly
// inside the loaded file, so a corrupt number can never reach outside the buffer.
[[nodiscard]] std::span<std::uint8_t> sector_span(DiskImage& image, std::int32_t sector);
[[nodiscard]] std::span<const std::uint8_t> sector_span(const DiskImage& image,
                                                        std::int32_t sector);
