#include "platform/host_fs.h"

#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>

#include "platform/host_path.h"

std::string join_data_path(std::string_view directory, std::string_view name) {
  std::string path;
  path.reserve(directory.size() + 1 + name.size());
  path.append(directory);
  path.push_back(kDirectorySeparator);
  path.append(name);
  return path;
}

std::string data_file_path(const char* data_directory, std::string_view name) {
  if (data_directory == nullptr) return std::string(name);
  return join_data_path(data_directory, name);
}

bool path_exists(const char* path) {
  try {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(host_path(path), error);
    if (error) return false;
    return status.type() != std::filesystem::file_type::not_found &&
           status.type() != std::filesystem::file_type::none;
  } catch (const std::bad_alloc&) {
    return false;  // the path text could not be copied: treat as a failed query
  }
}

HostReadResult read_host_file(const char* path, std::size_t max_bytes, std::string& bytes) {
  try {
    std::ifstream file(host_path(path), std::ios::binary);
    if (!file.is_open()) return HostReadResult::kOpenFailed;
    bytes.clear();
    char block[65536];
    while (file) {
      file.read(block, sizeof block);
      const auto got = static_cast<std::size_t>(file.gcount());
      // A file far larger than any the caller takes is refused before it can take the memory.
      if (got > max_bytes - bytes.size()) return HostReadResult::kTooLong;
      bytes.append(block, got);
    }
    return file.bad() ? HostReadResult::kReadFailed : HostReadResult::kRead;
  } catch (const std::bad_alloc&) {
    return HostReadResult::kNoMemory;
  }
}
