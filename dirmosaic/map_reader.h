#pragma once

#include <cstdint>
#include <span>

// Reads exactly buffer.size() bytes of file_name from the data directory (the current
// directory when data_path is null) into buffer and unpacks them as map data; bytes beyond
// them in the file are ignored. Returns 0, or -1 after a message.
[[nodiscard]] int read_map_from_dir(const char* data_path, const char* file_name,
                                    std::span<std::uint8_t> buffer);
