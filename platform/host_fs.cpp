#include "platform/host_fs.h"

#include <filesystem>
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
