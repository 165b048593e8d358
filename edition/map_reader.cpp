/*
 * Reads MAP.BIN from a disk image or a data directory, on the host or in memory, and passes each
 * result through one shared unpacking step.
 */
#include "edition/map_reader.h"

#include <cstdio>

#include "edition/data_file.h"
#include "edition/edition_error.h"
#include "edition/file_from_image.h"
#include "maprender/map_data.h"

namespace {

// The bytes read, whichever edition they came from, become the four maps.
int unpack(int read_result, std::span<std::uint8_t> buffer) {
  // A failed read adds no line here, and buffer is not unpacked.
  if (read_result < 0) return kEditionError;
  if (unpack_map_data(buffer) < 0) {
    // Follows whatever unpack_map_data printed itself, as with a buffer of the wrong size.
    std::printf("error: convert map data\n");
    return kEditionError;
  }
  return 0;
}

}  // namespace

int read_map_from_image(const char* image_path, std::int32_t volume_offset, const char* name,
                        std::span<std::uint8_t> buffer) {
  // The read is an argument, so it has finished before unpack looks at buffer.
  return unpack(read_file_from_image(image_path, volume_offset, name, buffer), buffer);
}

int read_map_from_image(std::span<const std::uint8_t> image_file, const char* image_name,
                        const char* name, std::span<std::uint8_t> buffer) {
  return unpack(read_file_from_image(image_file, image_name, name, buffer), buffer);
}

int read_map_from_dir(const char* data_path, const char* file_name,
                      std::span<std::uint8_t> buffer) {
  return unpack(read_data_file(data_path, file_name, buffer), buffer);
}

int read_map_from_dir(std::span<const std::uint8_t> file, const char* name,
                      std::span<std::uint8_t> buffer) {
  return unpack(read_data_file(file, name, buffer), buffer);
}
