#include "maprender/map_writer.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <new>

#include "bitmap/bitmap_header.h"
#include "bitmap/bitmap_writer.h"
#include "bitmap/byte_stream.h"
#include "maprender/maprender_error.h"
#include "platform/host_fs.h"
#include "platform/host_path.h"
#include "platform/memory_exhausted.h"
#include "platform/safe_save.h"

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

int may_replace(const char* file_name, int overwrite, std::istream& answers) {
  if (overwrite != 0 || !path_exists(file_name)) return 1;
  std::printf("'%s' already exists\n", file_name);
  return ask_yes_no("overwrite ?", answers) > 0 ? 1 : 0;
}

namespace {

void print_read_only(const char* file_name) {
  std::printf("error: '%s' is read-only\n", file_name);
}

void print_open_failure(const char* file_name) {
  std::printf("error: open '%s'\n", file_name);
}

void print_write_failure(const char* file_name) {
  std::printf("error: write bitmap '%s'\n", file_name);
}

// Opens the file, cutting it to nothing, and writes it in place; write_contents writes the BMP
// file into the open stream and returns false when it failed.
int write_in_place(const char* file_name,
                   const std::function<bool(std::ostream&)>& write_contents) {
  std::ofstream file(host_path(file_name), std::ios::binary | std::ios::trunc);
  if (!file.is_open()) {
    print_open_failure(file_name);
    return kMaprenderError;
  }
  if (!write_contents(file)) {
    print_write_failure(file_name);
    return kMaprenderError;
  }
  // What the stream still holds reaches the file only now; a full disk shows up here.
  file.flush();
  file.close();
  if (file.fail()) {
    print_write_failure(file_name);
    return kMaprenderError;
  }
  return 0;
}

// Saves the file whole: the old one stays until the new one is complete.
int save_whole(const char* file_name, const std::function<bool(std::ostream&)>& write_contents) {
  switch (save_file(file_name, write_contents)) {
    case SaveResult::kSaved:
      return 0;
    case SaveResult::kReadOnly:
      print_read_only(file_name);
      return kMaprenderError;
    case SaveResult::kOpenFailed:
      print_open_failure(file_name);
      return kMaprenderError;
    case SaveResult::kWriteFailed:
      break;
  }
  print_write_failure(file_name);
  return kMaprenderError;
}

// The header of the canvas's file; "error: create bitmap header" when it has none.
int make_canvas_header(const Bitmap& canvas, BitmapHeader& header) {
  if (make_bitmap_header(header, static_cast<std::uint32_t>(canvas.width), canvas.height,
                         static_cast<std::uint16_t>(canvas.bit_count & 0xFFFF)) < 0) {
    std::printf("error: create bitmap header\n");
    return kMaprenderError;
  }
  return 0;
}

}  // namespace

int refuse_read_only(const char* file_name) {
  if (!is_read_only(file_name)) return 0;
  print_read_only(file_name);
  return kMaprenderError;
}

int write_map_bitmap(const char* file_name, const Bitmap& canvas, int overwrite,
                     std::istream& answers, OutputFile output) {
  BitmapHeader header;
  if (make_canvas_header(canvas, header) < 0) return kMaprenderError;
  // A yes could not be honoured for a read-only file: it is refused before the question.
  if (output == OutputFile::kUserFile && refuse_read_only(file_name) < 0) return kMaprenderError;
  if (may_replace(file_name, overwrite, answers) == 0) return kMaprenderError;
  // Two references: small enough for std::function to hold without allocating.
  const auto write_contents = [&header, &canvas](std::ostream& file) {
    return write_bitmap(file, header, canvas.palette, canvas.pixels) >= 0;
  };
  if (output == OutputFile::kMapOutput) return write_in_place(file_name, write_contents);
  return save_whole(file_name, write_contents);
}

int write_map_bitmap_bands(const char* file_name, const Bitmap& image, std::size_t band_rows,
                           const PixelRowBands& rows, RowEncoding encoding, int overwrite,
                           std::istream& answers) {
  BitmapHeader header;
  if (make_canvas_header(image, header) < 0) return kMaprenderError;
  if (may_replace(file_name, overwrite, answers) == 0) return kMaprenderError;
  return write_in_place(file_name, [&](std::ostream& file) {
    return write_bitmap_bands(file, header, image.palette, band_rows, rows, encoding) >= 0;
  });
}

int encode_map_bitmap(const Bitmap& canvas, ByteBuffer& file) {
  BitmapHeader header;
  if (make_canvas_header(canvas, header) < 0) return kMaprenderError;
  file.clear();
  try {
    file.reserve(header.file_size);
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kMaprenderError;
  }
  ByteWriteStream stream(file);
  if (write_bitmap(stream, header, canvas.palette, canvas.pixels) < 0) {
    print_memory_exhausted();
    return kMaprenderError;
  }
  return 0;
}

int save_bitmap_file(const char* file_name, std::span<const std::uint8_t> file, int overwrite,
                     std::istream& answers) {
  if (refuse_read_only(file_name) < 0) return kMaprenderError;
  if (may_replace(file_name, overwrite, answers) == 0) return kMaprenderError;
  return save_whole(file_name, [file](std::ostream& out) {
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
  });
}
