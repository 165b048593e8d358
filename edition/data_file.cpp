#include "edition/data_file.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <new>
#include <string>

#include "edition/edition_error.h"
#include "platform/host_fs.h"
#include "platform/host_path.h"
#include "platform/memory_exhausted.h"

namespace {

// A file shorter than the bytes wanted cannot be read, whether it is on disk or in memory.
int check_whole(std::size_t got, std::size_t wanted, const char* name) {
  if (got != wanted) {
    std::printf("error: read '%s'\n", name);
    return kEditionError;
  }
  return 0;
}

}  // namespace

int read_data_file(const char* data_path, const char* file_name, std::span<std::uint8_t> buffer) {
  std::string path;
  try {
    path = data_file_path(data_path, file_name);
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kEditionError;
  }
  std::ifstream file(host_path(path), std::ios::binary);
  if (!file.is_open()) {
    std::printf("error: open '%s'\n", path.c_str());
    return kEditionError;
  }
  file.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
  return check_whole(static_cast<std::size_t>(file.gcount()), buffer.size(), path.c_str());
}

int read_data_file(std::span<const std::uint8_t> file, const char* name,
                   std::span<std::uint8_t> buffer) {
  // As from a file: what there is arrives, and a short file is still a failure.
  const std::size_t got = std::min(file.size(), buffer.size());
  std::copy_n(file.begin(), got, buffer.begin());
  return check_whole(got, buffer.size(), name);
}
