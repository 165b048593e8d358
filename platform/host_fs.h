#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What differs between the platforms the tools run on.

// The host's directory separator: '\\' on Windows, '/' elsewhere.
inline constexpr char kDirectorySeparator =
#ifdef _WIN32
    '\\';
#else
    '/';
#endif

// directory, exactly one separator, then name; the directory text is used unchanged.
[[nodiscard]] std::string join_data_path(std::string_view directory, std::string_view name);

// The path of a file in the data directory: no directory (null) means the current one, and
// the name stands alone.
[[nodiscard]] std::string data_file_path(const char* data_directory, std::string_view name);

// True when the file-status query for path succeeds, whatever kind of entry it names.
[[nodiscard]] bool path_exists(const char* path);

// What reading a whole file came to.
enum class HostReadResult {
  kRead,
  kOpenFailed,  // no such file, or it may not be read
  kReadFailed,  // the read itself failed
  kTooLong,     // the file holds more than the caller takes
  kNoMemory,
};

// Reads the whole file at path into bytes (emptied first), refusing a file longer than
// max_bytes before it takes the memory. Prints nothing: the caller words the failure.
[[nodiscard]] HostReadResult read_host_file(const char* path, std::size_t max_bytes,
                                            std::string& bytes);

// True when path names an existing regular file marked read-only:
// - on Windows, its read-only attribute (FILE_ATTRIBUTE_READONLY) is set;
// - elsewhere, its mode grants write permission to nobody: no write bit for its owner, its
//   group or others (what `chmod 444` or `chmod a-w` leaves; `ls -l` shows no w).
// A link is followed to the file it names. A missing file, a directory, a device and a file
// whose status cannot be read are not read-only files. The bits count whoever runs the
// program: root, whom they do not stop from writing, is refused such a file all the same.
[[nodiscard]] bool is_read_only(const char* path);
