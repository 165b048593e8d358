#include "edition/file_from_image.h"

#include <cstdio>

#include "container/floppy_container.h"
#include "diskimage/disk_image.h"
#include "diskimage/image_file.h"
#include "edition/edition_error.h"

namespace {

// The programs pass the FDI header's size: the image is then recognised by its content, an FDI
// of that header's length exactly as before. Any other offset opens a bare volume there.
int open_image(DiskImage& image, const char* image_path, std::int32_t volume_offset) {
  if (volume_offset == kFdiHeaderSize) return open_floppy_image(image, image_path);
  return open_disk_image(image, image_path, volume_offset);
}

// Opens the image with open, then reads the file; the image is released on every way out.
template <typename Open>
int open_and_read(const char* image_name, const char* name, std::span<std::uint8_t> buffer,
                  Open open) {
  DiskImage image;
  int result = 0;
  if (open(image) < 0) {
    std::printf("error: read disk image '%s'\n", image_name);
    result = kEditionError;
  } else if (read_image_file(image, name, buffer, 1) < 0) {
    std::printf("error: read disk image '%s/%s'\n", image_name, name);
    result = kEditionError;
  }
  free_disk_image(image);
  return result;
}

}  // namespace

int read_file_from_image(const char* image_path, std::int32_t volume_offset, const char* name,
                         std::span<std::uint8_t> buffer) {
  return open_and_read(image_path, name, buffer, [image_path, volume_offset](DiskImage& image) {
    return open_image(image, image_path, volume_offset);
  });
}

int read_file_from_image(std::span<const std::uint8_t> image_file, const char* image_name,
                         const char* name, std::span<std::uint8_t> buffer) {
  return open_and_read(image_name, name, buffer, [image_file, image_name](DiskImage& image) {
    return open_floppy_image(image, image_file, image_name);
  });
}
