#include "fdmosaic/map_reader.h"

#include <cstdio>

#include "fdmosaic/fdmosaic_error.h"
#include "fdmosaic/file_from_image.h"
#include "maprender/map_data.h"

int read_map_from_image(const char* image_path, std::int32_t volume_offset, const char* name,
                        std::span<std::uint8_t> buffer) {
  if (read_file_from_image(image_path, volume_offset, name, buffer) < 0) {
    return kFdmosaicError;
  }
  if (unpack_map_data(buffer) < 0) {
    std::printf("error: convert map data\n");
    return kFdmosaicError;
  }
  return 0;
}
