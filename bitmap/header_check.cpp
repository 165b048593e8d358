/*
 * Compares the fields of a BMP header with the values that its width, height and bit count imply.
 * The first contradiction returns -1, otherwise the result is the number of warnings, from 0 to 2.
 * The bit count is tested before the offset and stride are computed from it, and the corrected
 * image size must be in place before it is compared. A zero image size is the one field that is
 * changed.
 */
#include <cstdio>

#include "bitmap/bitmap_header.h"
#include "bitmap/bitmap_reader.h"

int check_bitmap_header(BitmapHeader& header) {
  if (header.info_size != kBitmapInfoSize) {
    std::puts("error: check_bitmap_header() - not supported header type - support only Windows V3");
    return -1;
  }
  // This rejection prints nothing, unlike the others.
  if (header.planes != 1) return -1;
  if (header.compression != 0) {
    std::puts("error: check_bitmap_header() - not support compression");
    return -1;
  }
  if (!is_supported_bit_count(header.bit_count)) {
    std::puts("error: check_bitmap_header() - unknown bit count");
    return -1;
  }

  // Expected lengths wrap around in 32 bits; the reader bounds the real sizes afterwards.
  const std::uint32_t offset = expected_data_offset(header.bit_count);
  // At 24 bits, 3 pixels fill 9 bytes, padded to a stride of 12; two rows give 24 bytes, and the
  // offset of 54 makes a file of 78.
  const auto stride = static_cast<std::uint32_t>(
      row_stride(static_cast<std::int32_t>(header.width), header.bit_count));
  const std::uint32_t data_length = stride * static_cast<std::uint32_t>(header.height);
  const std::uint32_t file_length = data_length + offset;

  if (header.data_offset != offset) {
    std::printf("error: check_bitmap_header() - offset size 0x%X != 0x%X\n",
                static_cast<unsigned>(header.data_offset), static_cast<unsigned>(offset));
    return -1;
  }
  int warnings = 0;
  if (header.image_size == 0) {
    std::printf("warning: check_bitmap_header() - data length is 0 ... corrected: 0x%X\n",
                static_cast<unsigned>(data_length));
    // The caller's header keeps this value even if the file length is rejected below.
    header.image_size = data_length;
    ++warnings;
  }
  if (header.image_size != data_length) {
    std::printf("error: check_bitmap_header() - data length 0x%X != 0x%X\n",
                static_cast<unsigned>(header.image_size), static_cast<unsigned>(data_length));
    return -1;
  }
  // Zero has to leave here, or the test for a too short file would reject it.
  if (header.file_size == 0) {
    std::puts("warning: check_bitmap_header() - file length is 0");
    return warnings + 1;
  }
  if (header.file_size > file_length) {
    std::printf("warning: check_bitmap_header() - file length 0x%X > 0x%X\n",
                static_cast<unsigned>(header.file_size), static_cast<unsigned>(file_length));
    // Extra bytes after the pixels are tolerated; a missing byte is an error.
    return warnings + 1;
  }
  if (header.file_size < file_length) {
    std::printf("error: check_bitmap_header() - file length 0x%X < 0x%X\n",
                static_cast<unsigned>(header.file_size), static_cast<unsigned>(file_length));
    return -1;
  }
  return warnings;
}
