#pragma once

#include <cstdint>
#include <span>

// Reads the file name out of the root directory of the disk image at image_path (letter case
// ignored) into the start of buffer. With volume_offset kFdiHeaderSize the image may be of any
// container open_floppy_image recognises; another offset opens a bare volume at that offset. A
// shorter file is read with a warning, the rest of buffer keeping its bytes. The image is opened
// for this call alone. Returns 0, or -1 after "error: read disk image '<image_path>'" or "error:
// read disk image '<image_path>/<name>'".
[[nodiscard]] int read_file_from_image(const char* image_path, std::int32_t volume_offset,
                                       const char* name, std::span<std::uint8_t> buffer);
