#pragma once

#include <cstdint>
#include <span>

// The DOS edition keeps its game files side by side in one data directory.

// Reads exactly buffer.size() bytes of file_name in the data directory (the current directory
// when data_path is null) into buffer; bytes beyond them in the file are ignored. Returns 0,
// or -1 after "error: open '<path>'", "error: read '<path>'" or "error: memory exhausted!".
[[nodiscard]] int read_data_file(const char* data_path, const char* file_name,
                                 std::span<std::uint8_t> buffer);

// The same from the file's bytes in memory, name standing for the path in the messages: the
// first buffer.size() bytes, or "error: read '<name>'" when there are fewer.
[[nodiscard]] int read_data_file(std::span<const std::uint8_t> file, const char* name,
                                 std::span<std::uint8_t> buffer);
