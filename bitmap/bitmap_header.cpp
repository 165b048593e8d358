/*
 * Computes the row lengths, offsets and sizes of BMP files and fills headers from them. Stored
 * lengths all go through row_length, whose -1 for an unsupported bit count doubles as the support
 * test. The unsigned length functions turn that -1 into 0, and make_bitmap_header turns it into an
 * error.
 */
#include "bitmap/bitmap_header.h"

#include "bitmap/bitmap_result.h"

namespace {

// The stored row length in signed 64-bit arithmetic: the packed pixel bytes, divided with
// truncation toward zero, rounded up to a multiple of 4. Every 32-bit width, signed or
// unsigned, fits without overflow. -1 for an unsupported bit count.
std::int64_t row_length(std::int64_t width, int bit_count) {
  std::int64_t packed = 0;
  switch (bit_count) {
    case 1:
      packed = (width + 7) / 8;
      break;
    case 4:
      packed = (width + 1) / 2;
      break;
    case 8:
    case 16:
    case 24:
    case 32:
      packed = width * (bit_count / 8);
      break;
    default:
      return -1;
  }
  // Adding 3 and clearing the low two bits rounds up: 5 pixels at 24 bits pack to 15 bytes and are
  // stored as 16.
  return (packed + 3) & ~std::int64_t{3};
}

}  // namespace

// The bit counts that have a row length are the supported ones.
bool is_supported_bit_count(int bit_count) {
  // Width 0 gives length 0 for a supported count, so only the -1 fails the test.
  return row_length(0, bit_count) >= 0;
}

int palette_entry_count(int bit_count) {
  switch (bit_count) {
    case 1:
      return 2;
    case 4:
      return 16;
    case 8:
      return 256;
    default:
      return 0;
  }
}

std::uint32_t expected_data_offset(int bit_count) {
  // A palette entry takes 4 bytes, so 4-bit pixels start 64 bytes after the headers.
  return static_cast<std::uint32_t>(kBitmapFileHeaderSize + 4 * palette_entry_count(bit_count));
}

std::uint64_t stored_row_length(std::uint32_t width, int bit_count) {
  const std::int64_t length = row_length(width, bit_count);
  return length < 0 ? 0 : static_cast<std::uint64_t>(length);
}

std::uint64_t stored_file_length(std::uint32_t width, std::uint32_t height, int bit_count) {
  if (!is_supported_bit_count(bit_count)) return 0;
  return expected_data_offset(bit_count) + stored_row_length(width, bit_count) * height;
}

// Counts no row padding, unlike stored_file_length.
std::uint64_t pixel_buffer_length(std::uint64_t width, std::uint64_t height, int bit_count) {
  return width * height * static_cast<std::uint64_t>(bytes_per_pixel(bit_count));
}

// Passes the -1 for an unsupported bit count on to the caller.
int row_stride(std::int32_t width, std::int32_t bit_count) {
  return static_cast<int>(row_length(width, bit_count));
}

int make_bitmap_header(BitmapHeader& header, std::uint32_t width, std::int32_t height,
                       std::uint16_t bit_count) {
  if (!is_supported_bit_count(bit_count) || height < 0) return kBitmapError;
  const auto rows = static_cast<std::uint32_t>(height);
  const std::uint64_t file_length = stored_file_length(width, rows, bit_count);
  // Compared in 64 bits, before the length is narrowed to the header's 32-bit field; a rejected
  // header is left unchanged.
  if (file_length > kMaxStoredLength) return kBitmapError;

  header.reserved1 = 0;
  header.reserved2 = 0;
  header.info_size = kBitmapInfoSize;
  header.width = width;
  header.height = height;
  header.planes = 1;
  header.bit_count = bit_count;
  header.compression = 0;
  header.x_pixels_per_meter = 0;
  header.y_pixels_per_meter = 0;
  header.colors_used = 0;
  header.colors_important = 0;
  header.data_offset = expected_data_offset(bit_count);
  header.file_size = static_cast<std::uint32_t>(file_length);
  // Row padding is included: 5 x 2 pixels at 24 bits give 32.
  header.image_size = header.file_size - header.data_offset;
  return kBitmapOk;
}
