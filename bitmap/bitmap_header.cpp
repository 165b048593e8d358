#include "bitmap/bitmap_header.h"

#include "bitmap/image_size.h"

bool is_supported_bit_count(int bit_count) {
  switch (bit_count) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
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
  return static_cast<std::uint32_t>(kBitmapFileHeaderSize + 4 * palette_entry_count(bit_count));
}

int make_bitmap_header(BitmapHeader& header, std::uint32_t width, std::int32_t height,
                       std::uint16_t bit_count) {
  if (!is_supported_bit_count(bit_count) || height < 0) return -1;
  const std::uint64_t data_length =
      stored_row_length(width, bit_count) * static_cast<std::uint64_t>(height);
  const std::uint64_t file_length = data_length + expected_data_offset(bit_count);
  if (file_length > kMaxStoredLength) return -1;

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
  header.image_size = static_cast<std::uint32_t>(data_length);
  header.file_size = static_cast<std::uint32_t>(file_length);
  return 0;
}

int row_stride(std::int32_t width, std::int32_t bit_count) {
  // Signed arithmetic truncating toward zero, done in 64 bits so that no width overflows.
  const std::int64_t w = width;
  std::int64_t stride = 0;
  switch (bit_count) {
    case 1:
      stride = ((w + 7) / 8 + 3) & ~std::int64_t{3};
      break;
    case 4:
      stride = ((w + 1) / 2 + 3) & ~std::int64_t{3};
      break;
    case 8:
    case 16:
    case 24:
      stride = (w * (bit_count / 8) + 3) & ~std::int64_t{3};
      break;
    case 32:
      stride = 4 * w;
      break;
    default:
      return -1;
  }
  return static_cast<int>(stride);
}
