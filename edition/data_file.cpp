#include "dirmosaic/data_file.h"

#include <cstdio>
#include <fstream>
#include <new>
#include <string>

#include "dirmosaic/dirmosaic_error.h"
#include "platform/host_fs.h"
#include "platform/host_path.h"

int read_data_file(const char* data_path, const char* file_name, std::span<std::uint8_t> buffer) {
  std::string path;
  try {
    path = data_file_path(data_path, file_name);
  } catch (const std::bad_alloc&) {
    std::printf("error: memory exhausted!\n");
    return kDirmosaicError;
  }
  std::ifstream file(host_path(path), std::ios::binary);
  if (!file.is_open()) {
    std::printf("error: open '%s'\n", path.c_str());
    return kDirmosaicError;
  }
  const auto wanted = static_cast<std::streamsize>(buffer.size());
  file.read(reinterpret_cast<char*>(buffer.data()), wanted);
  if (file.gcount() != wanted) {
    std::printf("error: read '%s'\n", path.c_str());
    return kDirmosaicError;
  }
  return 0;
}
