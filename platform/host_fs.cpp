/*
 * Builds paths as plain text, and queries or reads the files they name. The functions that touch
 * the disk pass their text through host_path and turn std::bad_alloc into an ordinary result, so
 * callers handle one kind of failure. The two path builders do not catch it.
 */
#include "platform/host_fs.h"

#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>

#include "platform/host_path.h"

#ifdef _WIN32
#include <windows.h>
#endif

std::string join_data_path(std::string_view directory, std::string_view name) {
  std::string path;
  path.reserve(directory.size() + 1 + name.size());
  path.append(directory);
  path.push_back(kDirectorySeparator);
  path.append(name);
  return path;
}

std::string data_file_path(const char* data_directory, std::string_view name) {
  // Null and empty differ: an empty directory still gets a separator in front of the name.
  if (data_directory == nullptr) return std::string(name);
  return join_data_path(data_directory, name);
}

bool path_exists(const char* path) {
  try {
    std::error_code error;
    // The error_code overload reports file system errors without throwing, but it can still run
    // out of memory, hence the catch.
    const std::filesystem::file_status status = std::filesystem::status(host_path(path), error);
    if (error) return false;
    return status.type() != std::filesystem::file_type::not_found &&
           status.type() != std::filesystem::file_type::none;
  } catch (const std::bad_alloc&) {
    return false;  // the path text could not be copied: treat as a failed query
  }
}

bool is_read_only(const char* path) {
  try {
    const std::filesystem::path target = host_path(path);
    if (target.empty()) return false;
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(target.c_str());
    // Comparing the masked bits with the read-only bit alone also demands that the directory and
    // device bits are clear: a read-only directory gives 0x11, not 0x1.
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY |
                          FILE_ATTRIBUTE_DEVICE)) == FILE_ATTRIBUTE_READONLY;
#else
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(target, error);
    if (error || status.type() != std::filesystem::file_type::regular) return false;
    constexpr auto kAnyWrite = std::filesystem::perms::owner_write |
                               std::filesystem::perms::group_write |
                               std::filesystem::perms::others_write;
    // Mode 0444 leaves no write bit and counts as read-only; 0464 leaves the group's bit and does
    // not.
    return (status.permissions() & kAnyWrite) == std::filesystem::perms::none;
#endif
  } catch (const std::bad_alloc&) {
    return false;  // the path text could not be copied: the save itself then fails to open
  }
}

HostReadResult read_host_file(const char* path, std::size_t max_bytes, std::string& bytes) {
  try {
    std::ifstream file(host_path(path), std::ios::binary);
    if (!file.is_open()) return HostReadResult::kOpenFailed;
    // Emptied only once the file is open, so kOpenFailed leaves the caller's old contents in
    // place.
    bytes.clear();
    char block[65536];
    while (file) {
      file.read(block, sizeof block);
      // The last, short read sets the fail bit but its bytes still count: 70000 bytes arrive as
      // 65536 and then 4464.
      const auto got = static_cast<std::size_t>(file.gcount());
      // A file far larger than any the caller takes is refused before it can take the memory.
      if (got > max_bytes - bytes.size()) return HostReadResult::kTooLong;
      bytes.append(block, got);
    }
    // Reaching the end of the file sets the fail bit too, so only bad() tells a real read error.
    return file.bad() ? HostReadResult::kReadFailed : HostReadResult::kRead;
  } catch (const std::bad_alloc&) {
    return HostReadResult::kNoMemory;
  }
}
