#include "shapesheet/sheet_file.h"

#include <cstdint>
#include <cstdio>
#include <fstream>

#include "bitmap/bitmap_header.h"
#include "bitmap/bitmap_writer.h"
#include "maprender/map_writer.h"
#include "platform/host_fs.h"

namespace {

// Writes the opened file in full; prints the map writer's messages when that fails.
int write_opened_file(std::ofstream& file, const char* path, const BitmapHeader& header,
                      const Bitmap& sheet) {
  if (write_bitmap(file, header, sheet.palette, sheet.pixels) < 0) {
    std::printf("error: write bitmap '%s'\n", path);
    return -1;
  }
  // Buffered data reaches the file only now; a full disk shows up here.
  file.flush();
  file.close();
  if (file.fail()) {
    std::printf("error: write bitmap '%s'\n", path);
    return -1;
  }
  return 0;
}

}  // namespace

int write_sheet_bitmap(const char* path, const Bitmap& sheet, int overwrite,
                       std::istream& answers) {
  BitmapHeader header;
  if (make_bitmap_header(header, static_cast<std::uint32_t>(sheet.width), sheet.height,
                         static_cast<std::uint16_t>(sheet.bit_count & 0xFFFF)) < 0) {
    std::printf("error: create bitmap header\n");
    return -1;
  }
  if (overwrite == 0 && path_exists(path)) {
    std::printf("'%s' already exists\n", path);
    if (ask_yes_no("overwrite ?", answers) <= 0) return -1;
  }

  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file.is_open()) {
    std::printf("error: open '%s'\n", path);
    return -1;
  }
  if (write_opened_file(file, path, header, sheet) == 0) return 0;

  // The file is this run's now, created or cut to nothing, and incomplete.
  file.close();
  if (std::remove(path) != 0) std::printf("warning: can't remove incomplete '%s'\n", path);
  return -1;
}
