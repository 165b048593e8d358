#include <cstdio>
#include <fstream>

#include "diskimage/disk_image.h"
#include "diskimage/image_file.h"

int save_disk_image(const DiskImage& image, const char* path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file.is_open()) {
    std::printf("open error '%s'\n", path);
    return -1;
  }
  // The whole image goes out in one request; a closed record has nothing to write, which is
  // reported like any other write that does not deliver the image.
  const bool whole = image.image_length != 0 && image.image_length <= image.image_data.size();
  if (whole) {
    file.write(reinterpret_cast<const char*>(image.image_data.data()),
               static_cast<std::streamsize>(image.image_length));
  }
  file.close();
  if (!whole || file.fail()) {
    std::printf("write error '%s'\n", path);
    return -1;
  }
  return 0;
}
