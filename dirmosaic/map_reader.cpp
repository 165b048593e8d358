/*
 * Reads a map file into the caller's buffer and unpacks it there in place, stopping at the first
 * step that fails.
 */
#include "dirmosaic/map_reader.h"

#include <cstdio>

#include "dirmosaic/data_file.h"
#include "dirmosaic/dirmosaic_error.h"
#include "maprender/map_data.h"

int read_map_from_dir(const char* data_path, const char* file_name,
                      std::span<std::uint8_t> buffer) {
  if (read_data_file(data_path, file_name, buffer) < 0) return kDirmosaicError;
  if (unpack_map_data(buffer) < 0) {
    std::printf("error: convert map data\n");
    return kDirmosaicError;
  }
  return 0;
}
