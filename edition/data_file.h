#pragma once

#include <cstdint>
#include <span>

// Reads exactly buffer.size() bytes of file_name in the data directory (the current directory
// when data_path is null) into buffer; bytes beyond them in the file are ignored. Returns 0,
// or -1 after "error: open '<path>'", "error: read '<path>'" or "error: memory exhausted!".
[[nodiscard]] int read_data_file(const char* data_path, const char* file_name,
                                 std::span<std::uint8_t> buffer);
