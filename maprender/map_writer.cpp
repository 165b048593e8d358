#include "maprender/map_writer.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>

#include "bitmap/bitmap_header.h"
#include "bitmap/bitmap_writer.h"
#include "platform/host_fs.h"

namespace {

// The output files are several megabytes; a large stream buffer keeps the writes few.
constexpr std::size_t kOutputBufferBytes = 64 * 1024;

}  // namespace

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

int write_map_bitmap(const char* file_name, const Bitmap& canvas, int overwrite,
                     std::istream& answers) {
  BitmapHeader header;
  if (make_bitmap_header(header, static_cast<std::uint32_t>(canvas.width), canvas.height,
                         static_cast<std::uint16_t>(canvas.bit_count & 0xFFFF)) < 0) {
    std::printf("error: create bitmap header\n");
    return -1;
  }
  if (overwrite == 0 && path_exists(file_name)) {
    std::printf("'%s' already exists\n", file_name);
    if (ask_yes_no("overwrite ?", answers) <= 0) return -1;
  }

  // The buffer is declared first so that it outlives the stream that writes through it.
  std::array<char, kOutputBufferBytes> buffer;
  std::ofstream file;
  file.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  file.open(file_name, std::ios::binary | std::ios::trunc);
  if (!file.is_open()) {
    std::printf("error: open '%s'\n", file_name);
    return -1;
  }
  if (write_bitmap(file, header, canvas.palette, canvas.pixels) < 0) {
    std::printf("error: write bitmap '%s'\n", file_name);
    return -1;
  }
  // Buffered data reaches the file only now; a full disk shows up here.
  file.flush();
  file.close();
  if (file.fail()) {
    std::printf("error: write bitmap '%s'\n", file_name);
    return -1;
  }
  return 0;
}
