#include "dirmosaic/map_reader.h"

#include <cstdio>
#include <fstream>
#include <new>
#include <string>

#include "platform/host_fs.h"
#include "maprender/map_data.h"

int read_map_from_dir(const char* data_path, const char* file_name,
                      std::span<std::uint8_t> buffer) {
  std::string path;
  try {
    path = data_path != nullptr ? join_data_path(data_path, file_name) : std::string(file_name);
  } catch (const std::bad_alloc&) {
    std::printf("error: memory exhausted!\n");
    return -1;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) {
    std::printf("error: open '%s'\n", path.c_str());
    return -1;
  }
  const auto wanted = static_cast<std::streamsize>(buffer.size());
  file.read(reinterpret_cast<char*>(buffer.data()), wanted);
  if (file.gcount() != wanted) {
    std::printf("error: read '%s'\n", path.c_str());
    return -1;
  }
  file.close();
  if (unpack_map_data(buffer) < 0) {
    std::printf("error: convert map data\n");
    return -1;
  }
  return 0;
}
