#include "maprender/map_writer.h"

#include <cstdint>
#include <cstdio>
#include <fstream>

#include "bitmap/bitmap_header.h"
#include "bitmap/bitmap_writer.h"
#include "maprender/maprender_error.h"
#include "platform/host_fs.h"

int ask_yes_no(const char* question, std::istream& answers) {
  std::printf("%s (Y or N): ", question);
  std::fflush(stdout);
  for (;;) {
    const std::istream::int_type c = answers.get();
    if (c == std::istream::traits_type::eof()) {
      // No answer will come: finish the question's line and take it as a no.
      std::printf("\n");
      return 0;
    }
    if (c == 'Y' || c == 'y') return 1;
    if (c == 'N' || c == 'n') return 0;
  }
}

namespace {

// Writes the header, palette and pixels into the opened file and closes it; prints the
// message of a failed write.
int write_opened_file(std::ofstream& file, const char* file_name, const BitmapHeader& header,
                      const Bitmap& canvas) {
  if (write_bitmap(file, header, canvas.palette, canvas.pixels) < 0) {
    std::printf("error: write bitmap '%s'\n", file_name);
    return kMaprenderError;
  }
  // What the stream still holds reaches the file only now; a full disk shows up here.
  file.flush();
  file.close();
  if (file.fail()) {
    std::printf("error: write bitmap '%s'\n", file_name);
    return kMaprenderError;
  }
  return 0;
}

}  // namespace

int write_map_bitmap(const char* file_name, const Bitmap& canvas, int overwrite,
                     std::istream& answers, IncompleteFile incomplete) {
  BitmapHeader header;
  if (make_bitmap_header(header, static_cast<std::uint32_t>(canvas.width), canvas.height,
                         static_cast<std::uint16_t>(canvas.bit_count & 0xFFFF)) < 0) {
    std::printf("error: create bitmap header\n");
    return kMaprenderError;
  }
  if (overwrite == 0 && path_exists(file_name)) {
    std::printf("'%s' already exists\n", file_name);
    if (ask_yes_no("overwrite ?", answers) <= 0) return kMaprenderError;
  }

  std::ofstream file(file_name, std::ios::binary | std::ios::trunc);
  if (!file.is_open()) {
    std::printf("error: open '%s'\n", file_name);
    return kMaprenderError;
  }
  if (write_opened_file(file, file_name, header, canvas) == 0) return 0;

  // The file was created or cut to nothing by this call, and is incomplete.
  if (incomplete == IncompleteFile::kRemove) {
    file.close();
    if (std::remove(file_name) != 0) {
      std::printf("warning: can't remove incomplete '%s'\n", file_name);
    }
  }
  return kMaprenderError;
}
