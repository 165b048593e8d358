#pragma once

#include <cstdint>
#include <span>

// MAP.BIN of either edition, read and unpacked into the four continent maps.

// PC-98: reads the file name out of the root directory of the disk image at image_path (letter
// case ignored) into buffer and unpacks it as map data; buffer is the size MAP.BIN should have.
// A shorter file is read with a warning, the rest of buffer keeping its bytes. The image is
// loaded for this call alone. Returns 0, or -1 after messages, buffer's content then undefined.
[[nodiscard]] int read_map_from_image(const char* image_path, std::int32_t volume_offset,
                                      const char* name, std::span<std::uint8_t> buffer);

// The same from the image file's bytes in memory, in any container that open_floppy_image
// recognises, image_name standing for its path in the messages.
[[nodiscard]] int read_map_from_image(std::span<const std::uint8_t> image_file,
                                      const char* image_name, const char* name,
                                      std::span<std::uint8_t> buffer);

// DOS: reads exactly buffer.size() bytes of file_name from the data directory (the current
// directory when data_path is null) into buffer and unpacks them as map data; bytes beyond
// them in the file are ignored. Returns 0, or -1 after a message.
[[nodiscard]] int read_map_from_dir(const char* data_path, const char* file_name,
                                    std::span<std::uint8_t> buffer);

// The same from MAP.BIN's bytes in memory, name standing for its path in the messages.
[[nodiscard]] int read_map_from_dir(std::span<const std::uint8_t> file, const char* name,
                                    std::span<std::uint8_t> buffer);
