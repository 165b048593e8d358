#include "bitmap/bitmap_reader.h"

#include <array>
#include <cstdio>
#include <new>
#include <optional>

#include "bitmap/bitmap_header.h"
#include "bitmap/bitmap_memory_exhaust.h"
#include "bitmap/bitmap_result.h"
#include "bitmap/le_bytes.h"

namespace {

// Reads n bytes with one read; false when fewer arrived.
bool read_exactly(std::istream& file, std::uint8_t* dst, std::size_t n) {
  const auto wanted = static_cast<std::streamsize>(n);
  file.read(reinterpret_cast<char*>(dst), wanted);
  return file.gcount() == wanted;
}

// Makes a slot hold at least n elements: an empty slot gets a new buffer, a filled one keeps
// its contents and only grows when it is too small. False when memory is exhausted.
template <typename T, typename Allocator>
bool fit_slot(std::vector<T, Allocator>& slot, std::size_t n) {
  if (slot.size() >= n) return true;
  try {
    slot.resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Whether the image can be unpacked: rows must exist and every length must fit in 32 bits.
// Widths beyond the signed 32-bit range are refused too: the header check computes its row
// length from a signed width, so it would have held the file against the wrong lengths.
bool image_size_is_legal(const BitmapHeader& header) {
  if (!is_supported_bit_count(header.bit_count)) return false;
  if (header.width == 0 || header.width > 0x7FFFFFFFu || header.height <= 0) return false;
  const auto height = static_cast<std::uint64_t>(header.height);
  return pixel_buffer_length(header.width, height, header.bit_count) <= kMaxStoredLength &&
         stored_row_length(header.width, header.bit_count) * height <= kMaxStoredLength;
}

// A header of a few bytes can claim an image of gigabytes. Up to this many pixel bytes a
// stream that ends early is read as far as it goes, so that the caller gets the rows before
// the cut; beyond it, the image is refused before its buffer is allocated and zero-filled.
constexpr std::uint64_t kShortStreamPixelAllowance = std::uint64_t{16} << 20;

// Bytes from the stream's position to its end, the position kept; none when the stream cannot
// tell (a pipe, say).
std::optional<std::uint64_t> remaining_bytes(std::istream& file) {
  const std::istream::pos_type here = file.tellg();
  if (here == std::istream::pos_type(-1)) return std::nullopt;
  file.seekg(0, std::ios::end);
  const std::istream::pos_type end = file.tellg();
  file.clear();
  file.seekg(here);
  if (end == std::istream::pos_type(-1) || end < here || !file) return std::nullopt;
  return static_cast<std::uint64_t>(end - here);
}

// Unpacks one stored row into width pixels of the pixel buffer.
void unpack_row(int bit_count, const std::uint8_t* src, std::size_t width, std::uint8_t* dst) {
  if (bit_count == 1) {
    for (std::size_t x = 0; x < width; ++x) {
      dst[x] = static_cast<std::uint8_t>((src[x / 8] >> (7 - x % 8)) & 1);
    }
  } else if (bit_count == 4) {
    const std::size_t whole = width / 2;
    for (std::size_t i = 0; i < whole; ++i) {
      dst[2 * i] = static_cast<std::uint8_t>(src[i] >> 4);
      dst[2 * i + 1] = static_cast<std::uint8_t>(src[i] & 0x0F);
    }
    if (width % 2 != 0) dst[width - 1] = static_cast<std::uint8_t>(src[whole] >> 4);
  } else {
    const std::size_t n = width * static_cast<std::size_t>(bit_count / 8);
    for (std::size_t i = 0; i < n; ++i)
      dst[i] = src[i];
  }
}

}  // namespace

int read_bitmap_palette(std::istream& file, std::span<PaletteEntry> palette, int count) {
  if (count < 1 || count > 256 || static_cast<std::size_t>(count) > palette.size())
    return kBitmapError;
  std::array<std::uint8_t, 1024> bytes{};
  const auto n = static_cast<std::size_t>(count);
  if (!read_exactly(file, bytes.data(), 4 * n)) return kBitmapError;
  for (std::size_t i = 0; i < n; ++i) {
    palette[i] = PaletteEntry{bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]};
  }
  return kBitmapOk;
}

int read_bitmap_header(std::istream& file, BitmapHeader& header) {
  std::array<std::uint8_t, kBitmapFileHeaderSize> bytes{};
  if (!read_exactly(file, bytes.data(), bytes.size())) return kBitmapError;
  if (bytes[0] != 'B' || bytes[1] != 'M') return kBitmapError;
  const std::uint8_t* pos = bytes.data() + 2;
  header.file_size = get_le32(pos, &pos);
  header.reserved1 = static_cast<std::uint16_t>(get_le16(pos, &pos));
  header.reserved2 = static_cast<std::uint16_t>(get_le16(pos, &pos));
  header.data_offset = get_le32(pos, &pos);
  header.info_size = get_le32(pos, &pos);
  header.width = get_le32(pos, &pos);
  header.height = static_cast<std::int32_t>(get_le32(pos, &pos));
  header.planes = static_cast<std::uint16_t>(get_le16(pos, &pos));
  header.bit_count = static_cast<std::uint16_t>(get_le16(pos, &pos));
  header.compression = get_le32(pos, &pos);
  header.image_size = get_le32(pos, &pos);
  header.x_pixels_per_meter = static_cast<std::int32_t>(get_le32(pos, &pos));
  header.y_pixels_per_meter = static_cast<std::int32_t>(get_le32(pos, &pos));
  header.colors_used = get_le32(pos, &pos);
  header.colors_important = get_le32(pos);
  return check_bitmap_header(header);
}

int read_bitmap(std::istream& file, BitmapHeader& header, PaletteSlot* palette, PixelSlot* pixels,
                int header_read) {
  if (pixels == nullptr) return kBitmapNoPixelSlot;
  if (header_read == 0 && read_bitmap_header(file, header) < 0) {
    std::puts("error: read_bitmap() - can't read bitmap header");
    return kBitmapError;
  }
  // The header check leaves sizes that overflow or rows that do not exist to this point.
  if (!image_size_is_legal(header)) {
    std::puts("error: read_bitmap() - illegal image size");
    return kBitmapError;
  }

  const int bit_count = header.bit_count;
  const std::size_t width = header.width;
  const auto height = static_cast<std::size_t>(header.height);
  const std::size_t row_bytes = width * static_cast<std::size_t>(bytes_per_pixel(bit_count));
  const int entries = palette_entry_count(bit_count);
  const auto stride = static_cast<std::size_t>(stored_row_length(header.width, bit_count));

  if (row_bytes * height > kShortStreamPixelAllowance) {
    const std::size_t palette_bytes = 4 * static_cast<std::size_t>(entries);
    const std::optional<std::uint64_t> remaining = remaining_bytes(file);
    if (remaining && *remaining < palette_bytes + stride * height) {
      // The read would end at the palette or in the rows: the same message, no buffer.
      std::puts(palette != nullptr && *remaining < palette_bytes
                    ? "error: read_bitmap() - can't read palette"
                    : "error: read_bitmap() - can't read bitmap data");
      return kBitmapError;
    }
  }

  if (!fit_slot(*pixels, row_bytes * height)) {
    print_bitmap_memory_exhaust();
    return kBitmapNoMemory;
  }

  if (entries != 0) {
    if (palette == nullptr) {
      // A failed move leaves the stream failed, so the first row read reports it.
      file.seekg(4 * entries, std::ios::cur);
    } else {
      if (!fit_slot(*palette, static_cast<std::size_t>(entries))) {
        print_bitmap_memory_exhaust();
        return kBitmapNoMemory;
      }
      if (read_bitmap_palette(file, *palette, entries) != kBitmapOk) {
        std::puts("error: read_bitmap() - can't read palette");
        return kBitmapError;
      }
    }
  }

  std::vector<std::uint8_t> row;
  if (!fit_slot(row, stride)) {
    print_bitmap_memory_exhaust();
    return kBitmapNoMemory;
  }
  for (std::size_t r = height; r-- > 0;) {
    if (!read_exactly(file, row.data(), stride)) {
      std::puts("error: read_bitmap() - can't read bitmap data");
      return kBitmapError;
    }
    unpack_row(bit_count, row.data(), width, pixels->data() + r * row_bytes);
  }
  return kBitmapOk;
}

int check_bitmap_header(BitmapHeader& header) {
  if (header.info_size != kBitmapInfoSize) {
    std::puts("error: check_bitmap_header() - not supported header type - support only Windows V3");
    return kBitmapError;
  }
  if (header.planes != 1) return kBitmapError;
  if (header.compression != 0) {
    std::puts("error: check_bitmap_header() - not support compression");
    return kBitmapError;
  }
  if (!is_supported_bit_count(header.bit_count)) {
    std::puts("error: check_bitmap_header() - unknown bit count");
    return kBitmapError;
  }

  // Expected lengths wrap around in 32 bits; the reader bounds the real sizes afterwards.
  const std::uint32_t offset = expected_data_offset(header.bit_count);
  const auto stride = static_cast<std::uint32_t>(
      row_stride(static_cast<std::int32_t>(header.width), header.bit_count));
  const std::uint32_t data_length = stride * static_cast<std::uint32_t>(header.height);
  const std::uint32_t file_length = data_length + offset;

  if (header.data_offset != offset) {
    std::printf("error: check_bitmap_header() - offset size 0x%X != 0x%X\n",
                static_cast<unsigned>(header.data_offset), static_cast<unsigned>(offset));
    return kBitmapError;
  }
  int warnings = 0;
  if (header.image_size == 0) {
    std::printf("warning: check_bitmap_header() - data length is 0 ... corrected: 0x%X\n",
                static_cast<unsigned>(data_length));
    header.image_size = data_length;
    ++warnings;
  }
  if (header.image_size != data_length) {
    std::printf("error: check_bitmap_header() - data length 0x%X != 0x%X\n",
                static_cast<unsigned>(header.image_size), static_cast<unsigned>(data_length));
    return kBitmapError;
  }
  if (header.file_size == 0) {
    std::puts("warning: check_bitmap_header() - file length is 0");
    return warnings + 1;
  }
  if (header.file_size > file_length) {
    std::printf("warning: check_bitmap_header() - file length 0x%X > 0x%X\n",
                static_cast<unsigned>(header.file_size), static_cast<unsigned>(file_length));
    return warnings + 1;
  }
  if (header.file_size < file_length) {
    std::printf("error: check_bitmap_header() - file length 0x%X < 0x%X\n",
                static_cast<unsigned>(header.file_size), static_cast<unsigned>(file_length));
    return kBitmapError;
  }
  return warnings;
}
