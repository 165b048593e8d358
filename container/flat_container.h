#pragma once

#include <cstdint>
#include <span>

#include "container/container_format.h"

// Containers that hold the volume as it is, sectors in cylinder, head, sector order, behind a
// header: an FDI image recognised by its header fields (any header size), a DIP image (a
// 256-byte header and a 2HD volume) and a raw volume (no header, one of the volume sizes).
[[nodiscard]] ContainerMatch identify_fdi_header(std::span<const std::uint8_t> file);
[[nodiscard]] int read_fdi_header(std::span<const std::uint8_t> file, const char* path,
                                  ContainerContents& contents);
[[nodiscard]] ContainerMatch identify_dip(std::span<const std::uint8_t> file);
[[nodiscard]] int read_dip(std::span<const std::uint8_t> file, const char* path,
                           ContainerContents& contents);
[[nodiscard]] ContainerMatch identify_raw(std::span<const std::uint8_t> file);
[[nodiscard]] int read_raw(std::span<const std::uint8_t> file, const char* path,
                           ContainerContents& contents);
