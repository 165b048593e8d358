#pragma once

#include <cstdint>
#include <span>

// Reads the file name out of the root directory of the disk image at image_path (letter case
// ignored) into buffer and unpacks it as map data; buffer is the size MAP.BIN should have. A
// shorter file is read with a warning, the rest of buffer keeping its bytes. The image is
// loaded for this call alone. Returns 0, or -1 after messages, buffer's content then undefined.
[[nodiscard]] int read_map_from_image(const char* image_path, std::int32_t volume_offset,
                                      const char* name, std::span<std::uint8_t> buffer);
