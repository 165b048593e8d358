/*
 * Reads a map file from a disk image into the caller's buffer and unpacks it through that same
 * buffer, stopping with a message and -1 at the first step that fails.
 */
#include "fdmosaic/map_reader.h"

#include <cstdio>

#include "diskimage/disk_image.h"
#include "diskimage/image_file.h"
#include "maprender/map_data.h"

namespace {

// Everything but the release of the image, which the caller does on every exit.
int read_and_unpack(DiskImage& image, const char* image_path, std::int32_t volume_offset,
                    const char* name, std::span<std::uint8_t> buffer) {
  if (open_disk_image(image, image_path, volume_offset) < 0) {
    std::printf("error: read disk image '%s'\n", image_path);
    return -1;
  }
  if (read_image_file(image, name, buffer, 1) < 0) {
    std::printf("error: read disk image '%s/%s'\n", image_path, name);
    return -1;
  }
  // Has to come last, as its input is what the read has just put in the buffer.
  if (unpack_map_data(buffer) < 0) {
    std::printf("error: convert map data\n");
    return -1;
  }
  return 0;
}

}  // namespace

int read_map_from_image(const char* image_path, std::int32_t volume_offset, const char* name,
                        std::span<std::uint8_t> buffer) {
  DiskImage image;
  const int result = read_and_unpack(image, image_path, volume_offset, name, buffer);
  // Runs whatever the result, so the early returns above need no cleanup of their own.
  free_disk_image(image);
  return result;
}
