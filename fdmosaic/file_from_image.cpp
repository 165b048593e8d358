#include "fdmosaic/file_from_image.h"

#include <cstdio>

#include "container/floppy_container.h"
#include "diskimage/disk_image.h"
#include "diskimage/image_file.h"
#include "fdmosaic/fdmosaic_error.h"

namespace {

// The programs pass the FDI header's size: the image is then recognised by its content, an FDI
// of that header's length exactly as before. Any other offset opens a bare volume there.
int open_image(DiskImage& image, const char* image_path, std::int32_t volume_offset) {
  if (volume_offset == kFdiHeaderSize) return open_floppy_image(image, image_path);
  return open_disk_image(image, image_path, volume_offset);
}

// Everything but the release of the image, which the caller does on every exit.
int open_and_read(DiskImage& image, const char* image_path, std::int32_t volume_offset,
                  const char* name, std::span<std::uint8_t> buffer) {
  if (open_image(image, image_path, volume_offset) < 0) {
    std::printf("error: read disk image '%s'\n", image_path);
    return kFdmosaicError;
  }
  if (read_image_file(image, name, buffer, 1) < 0) {
    std::printf("error: read disk image '%s/%s'\n", image_path, name);
    return kFdmosaicError;
  }
  return 0;
}

}  // namespace

int read_file_from_image(const char* image_path, std::int32_t volume_offset, const char* name,
                         std::span<std::uint8_t> buffer) {
  DiskImage image;
  const int result = open_and_read(image, image_path, volume_offset, name, buffer);
  free_disk_image(image);
  return result;
}
