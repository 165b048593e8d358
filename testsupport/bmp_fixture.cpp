/*
 * Appends a BMP file to a byte vector strictly front to back. Sizes are worked out first, because
 * the header stores the file length and data offset ahead of the bytes they describe; the palette
 * and rows follow. The append helpers write little-endian whatever the host's byte order. Nothing
 * checks the arguments, so pixels must cover the whole image.
 */
#include "testsupport/bmp_fixture.h"

namespace {

void append_u16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value % 256));
  out.push_back(static_cast<std::uint8_t>(value / 256 % 256));
}

void append_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<std::uint8_t>(value % 256));
    value /= 256;
  }
}

}  // namespace

std::vector<std::uint8_t> encode_bmp_fixture(int width, int height, int bit_count,
                                             std::span<const PaletteEntry> palette,
                                             std::span<const std::uint8_t> pixels) {
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t h = static_cast<std::size_t>(height);
  const std::size_t bits = static_cast<std::size_t>(bit_count);
  // Bytes per pixel in pixels, not in the file: 1 bit rounds up to 1 byte, 24 bits give 3.
  const std::size_t pixel_bytes = (bits + 7) / 8;
  const std::size_t palette_entries = bits <= 8 ? (std::size_t{1} << bits) : 0;
  const std::size_t row_bits = w * bits;
  const std::size_t row_data = (row_bits + 7) / 8;
  // Rounds up to a multiple of 4: 5 pixels of 4 bits are 20 bits, so 3 bytes of data and a stride
  // of 4.
  const std::size_t stride = (row_data + 3) / 4 * 4;
  const std::size_t offset = 14 + 40 + 4 * palette_entries;
  const std::size_t image_size = stride * h;

  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  append_u32(out, static_cast<std::uint32_t>(offset + image_size));
  append_u16(out, 0);
  append_u16(out, 0);
  append_u32(out, static_cast<std::uint32_t>(offset));
  append_u32(out, 40);
  append_u32(out, static_cast<std::uint32_t>(width));
  append_u32(out, static_cast<std::uint32_t>(height));
  append_u16(out, 1);
  append_u16(out, static_cast<unsigned>(bit_count));
  append_u32(out, 0);
  append_u32(out, static_cast<std::uint32_t>(image_size));
  for (int i = 0; i < 4; ++i)
    append_u32(out, 0);

  for (std::size_t i = 0; i < palette_entries; ++i) {
    PaletteEntry entry{};
    if (i < palette.size()) entry = palette[i];
    out.push_back(entry.blue);
    out.push_back(entry.green);
    out.push_back(entry.red);
    out.push_back(entry.reserved);
  }

  // Testing before the decrement keeps the unsigned y from wrapping, and a height of 0 writes no
  // rows.
  for (std::size_t y = h; y-- > 0;) {
    std::vector<std::uint8_t> row(stride, 0);
    const std::uint8_t* src = pixels.data() + y * w * pixel_bytes;
    if (bits < 8) {
      const unsigned mask = (1u << bits) - 1;
      for (std::size_t x = 0; x < w; ++x) {
        const std::size_t bit_pos = x * bits;
        // The leftmost pixel takes the top bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0.
        const std::size_t shift = 8 - bits - bit_pos % 8;
        row[bit_pos / 8] = static_cast<std::uint8_t>(row[bit_pos / 8] | (src[x] & mask) << shift);
      }
    } else {
      for (std::size_t i = 0; i < w * pixel_bytes; ++i)
        row[i] = src[i];
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}
