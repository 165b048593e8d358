#pragma once

#include <cstdint>
#include <span>

// The PC-98 edition keeps its game files in the FAT12 volume of a floppy disk image.

// Reads the file name out of the root directory of the disk image at image_path (letter case
// ignored) into the start of buffer. With volume_offset kFdiHeaderSize the image may be of any
// container open_floppy_image recognises; another offset opens a bare volume at that offset. A
// shorter file is read with a warning, the rest of buffer keeping its bytes. The image is opened
// for this call alone. Returns 0, or -1 after "error: read disk image '<image_path>'" or "error:
// read disk image '<image_path>/<name>'".
[[nodiscard]] int read_file_from_image(const char* image_path, std::int32_t volume_offset,
                                       const char* name, std::span<std::uint8_t> buffer);

// The same from the image file's bytes in memory, in any container open_floppy_image
// recognises, image_name standing for its path in the messages.
[[nodiscard]] int read_file_from_image(std::span<const std::uint8_t> image_file,
                                       const char* image_name, const char* name,
                                       std::span<std::uint8_t> buffer);
