#include "bitmap/bitmap_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "bitmap/bitmap_result.h"
#include "bitmap/le_bytes.h"

namespace {

// Rows are staged in a block of this size on the stack and written a block at a time, which
// keeps the number of stream calls low without any heap memory. Every block that reaches a
// file costs a system call and the file system's work per call: writing a 2688 x 2496
// continent's file in 128 KiB blocks takes about a fifth less processor time than in 32 KiB.
constexpr std::size_t kStageSize = 128 * 1024;

std::streamsize as_streamsize(std::size_t n) {
  return static_cast<std::streamsize>(n);
}

// Collects bytes into blocks and writes each block with one write. After the first failed
// write nothing more is written.
class BlockWriter {
 public:
  explicit BlockWriter(std::ostream& out) : out_(out) {}

  // Bytes that the current block still has room for.
  [[nodiscard]] std::size_t room() const { return stage_.size() - used_; }

  // Returns room for n bytes (at most kStageSize) at the end of the current block.
  std::uint8_t* reserve(std::size_t n) {
    if (used_ + n > stage_.size()) flush();
    std::uint8_t* room = stage_.data() + used_;
    used_ += n;
    return room;
  }

  void flush() {
    if (used_ != 0 && ok_) {
      out_.write(reinterpret_cast<const char*>(stage_.data()), as_streamsize(used_));
      ok_ = out_.good();
    }
    used_ = 0;
  }

  [[nodiscard]] bool ok() const { return ok_; }

 private:
  std::ostream& out_;
  std::array<std::uint8_t, kStageSize> stage_;
  std::size_t used_ = 0;
  bool ok_ = true;
};

// Eight pixels, one per byte, as one byte with pixel 0 in the most significant bit.
std::uint8_t pack_8_pixels(const std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t x = 0;
    std::memcpy(&x, p, 8);  // pixel k in byte k
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    // Bit 0 of byte k is set when pixel k is nonzero; adding 0x7F to 7 bits never carries.
    const std::uint64_t flags = ((((x & kLow7) + kLow7) | x) >> 7) & 0x0101010101010101u;
    // Moves bit 8k to bit 63 - k; no two products meet, so nothing carries.
    return static_cast<std::uint8_t>((flags * 0x8040201008040201u) >> 56);
  } else {
    unsigned byte = 0;
    for (unsigned k = 0; k < 8; ++k)
      byte |= unsigned{p[k] != 0} << (7 - k);
    return static_cast<std::uint8_t>(byte);
  }
}

// count pixels, one per byte, into (count + 7) / 8 bytes, the leftmost pixel in the most
// significant bit; any nonzero byte is a set pixel.
void pack_1bit(const std::uint8_t* src, std::size_t count, std::uint8_t* dst) {
  const std::size_t whole = count / 8;
  for (std::size_t i = 0; i < whole; ++i)
    dst[i] = pack_8_pixels(src + 8 * i);
  const std::size_t rest = count % 8;
  if (rest != 0) {
    unsigned byte = 0;
    for (std::size_t k = 0; k < rest; ++k) {
      if (src[8 * whole + k] != 0) byte |= 0x80u >> k;
    }
    dst[whole] = static_cast<std::uint8_t>(byte);
  }
}

// count pixels, one per byte, into (count + 1) / 2 bytes, the leftmost pixel in the high
// nibble; only the low nibble of each pixel byte is kept. g++ and clang vectorise this loop
// for x86 and ARM by themselves.
void pack_nibble_pairs(const std::uint8_t* src, std::size_t count, std::uint8_t* dst) {
  const std::size_t whole = count / 2;
  for (std::size_t i = 0; i < whole; ++i) {
    dst[i] = static_cast<std::uint8_t>((src[2 * i] << 4) | (src[2 * i + 1] & 0x0F));
  }
  if (count % 2 != 0) dst[whole] = static_cast<std::uint8_t>(src[count - 1] << 4);
}

// The same packing 32 pixels at a time in the compilers' 128-bit vectors, for WebAssembly,
// where clang leaves the loop above byte by byte: with SIMD128, each block is two loads, two
// shuffles, a shift, a mask, an or and a store.
using Vector16 = std::uint8_t __attribute__((vector_size(16)));

void pack_nibble_vectors(const std::uint8_t* src, std::size_t count, std::uint8_t* dst) {
  const std::size_t blocks = count / 32;
  for (std::size_t i = 0; i < blocks; ++i) {
    Vector16 first;
    Vector16 second;
    std::memcpy(&first, src + 32 * i, 16);
    std::memcpy(&second, src + 32 * i + 16, 16);
    const Vector16 left = __builtin_shufflevector(first, second, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18,
                                                  20, 22, 24, 26, 28, 30);
    const Vector16 right = __builtin_shufflevector(first, second, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19,
                                                   21, 23, 25, 27, 29, 31);
    const Vector16 packed = (left << 4) | (right & 0x0F);
    std::memcpy(dst + 16 * i, &packed, 16);
  }
  pack_nibble_pairs(src + 32 * blocks, count - 32 * blocks, dst + 16 * blocks);
}

// The packing that write_bitmap uses in this build.
#if defined(__wasm_simd128__)
constexpr NibblePacking kNibblePacking = NibblePacking::kVectors;
#else
constexpr NibblePacking kNibblePacking = NibblePacking::kPairs;
#endif

void pack_4bit(NibblePacking way, const std::uint8_t* src, std::size_t count, std::uint8_t* dst) {
  if (way == NibblePacking::kVectors) {
    pack_nibble_vectors(src, count, dst);
  } else {
    pack_nibble_pairs(src, count, dst);
  }
}

// Packs count pixels of a row into their stored bytes.
void pack_pixels(int bit_count, const std::uint8_t* src, std::size_t count, std::uint8_t* dst) {
  if (bit_count == 1) {
    pack_1bit(src, count, dst);
  } else if (bit_count == 4) {
    pack_4bit(kNibblePacking, src, count, dst);
  } else if (count != 0) {
    std::memcpy(dst, src, count * static_cast<std::size_t>(bit_count / 8));
  }
}

std::size_t packed_length(int bit_count, std::size_t count) {
  return (count * static_cast<std::size_t>(bit_count) + 7) / 8;
}

// Puts count pixels of a row, in the encoding given, into their stored bytes.
void store_pixels(RowEncoding encoding, int bit_count, const std::uint8_t* src, std::size_t count,
                  std::uint8_t* dst) {
  if (encoding == RowEncoding::kStored) {
    std::memcpy(dst, src, packed_length(bit_count, count));
  } else {
    pack_pixels(bit_count, src, count, dst);
  }
}

// Stages one stored row (data and zero fill) too long for a single block, in pieces of whole
// bytes, so that the pieces pack exactly as the row would in one go. Such rows go through the
// block like any other: writing them straight from the pixels saves the copy but was no faster
// into a real file (35 MiB of 24-bit rows of 144000 bytes: 58 to 86 ms staged, 100 to 104 ms
// straight).
void stage_wide_row(BlockWriter& out, RowEncoding encoding, int bit_count, const std::uint8_t* src,
                    std::size_t width, std::size_t stride) {
  const std::size_t per_piece = kStageSize * 8 / static_cast<std::size_t>(bit_count);
  const auto pixel_bytes = static_cast<std::size_t>(bytes_per_pixel(bit_count));
  for (std::size_t x = 0; x < width && out.ok(); x += per_piece) {
    const std::size_t n = std::min(per_piece, width - x);
    // A piece starts on a whole byte in either encoding.
    const std::size_t from =
        encoding == RowEncoding::kStored ? packed_length(bit_count, x) : x * pixel_bytes;
    store_pixels(encoding, bit_count, src + from, n, out.reserve(packed_length(bit_count, n)));
  }
  const std::size_t fill = stride - packed_length(bit_count, width);
  if (fill != 0) std::fill_n(out.reserve(fill), fill, std::uint8_t{0});
}

// Writes the rows bottom-up; false when a write failed. The rows come in bands of band_rows,
// bottom band first: bands(first, count) gives rows first to first + count - 1. Rows that fit a
// block are staged as many to a block as fit, whatever band they come from, and within a block
// packed in the order in which they lie in memory, each landing at its place in the file's
// bottom-up order. That makes one forward sweep over each block's pixels, which the processor's
// prefetching follows; read row by row backwards, pixels that are no longer in the cache stall
// at the start of every row.
template <typename Bands>
bool write_rows(std::ostream& file, int bit_count, std::size_t width, std::size_t height,
                std::size_t stride, std::size_t band_rows, const Bands& bands,
                RowEncoding encoding) {
  BlockWriter out(file);
  const std::size_t data = packed_length(bit_count, width);
  const std::size_t row_bytes = encoding == RowEncoding::kStored
                                    ? data
                                    : width * static_cast<std::size_t>(bytes_per_pixel(bit_count));
  for (std::size_t band_end = height; band_end > 0 && out.ok();) {
    const std::size_t band_first = band_end - std::min(band_rows, band_end);
    const std::span<const std::uint8_t> band = bands(band_first, band_end - band_first);
    if (band.size() < (band_end - band_first) * row_bytes) return false;
    // Row r of the image, for r from band_first to band_end - 1.
    const auto row = [&](std::size_t r) { return band.data() + (r - band_first) * row_bytes; };
    if (stride > kStageSize) {
      for (std::size_t r = band_end; r-- > band_first && out.ok();)
        stage_wide_row(out, encoding, bit_count, row(r), width, stride);
    } else {
      // Rows first to end - 1 fill what the block has room for; row end - 1 comes first in the
      // file.
      for (std::size_t end = band_end; end > band_first && out.ok();) {
        if (out.room() < stride) out.flush();
        const std::size_t first = end - std::min(out.room() / stride, end - band_first);
        std::uint8_t* block = out.reserve((end - first) * stride);
        for (std::size_t r = first; r < end; ++r) {
          std::uint8_t* dst = block + (end - 1 - r) * stride;
          store_pixels(encoding, bit_count, row(r), width, dst);
          std::fill(dst + data, dst + stride, std::uint8_t{0});
        }
        end = first;
      }
    }
    band_end = band_first;
  }
  out.flush();
  return out.ok();
}

// Writes count entries of four zero bytes, one write each.
bool write_empty_palette(std::ostream& file, int count) {
  const char zeros[4] = {0, 0, 0, 0};
  for (int i = 0; i < count; ++i) {
    file.write(zeros, 4);
    if (!file.good()) return false;
  }
  return true;
}

}  // namespace

void pack_nibbles(NibblePacking way, std::span<const std::uint8_t> pixels,
                  std::span<std::uint8_t> packed) {
  if (packed.size() >= (pixels.size() + 1) / 2)
    pack_4bit(way, pixels.data(), pixels.size(), packed.data());
}

int write_bitmap_header(std::ostream& file, const BitmapHeader& header) {
  std::array<std::uint8_t, kBitmapFileHeaderSize> bytes{};
  bytes[0] = 'B';
  bytes[1] = 'M';
  std::uint8_t* pos = bytes.data() + 2;
  pos = put_le32(pos, header.file_size);
  pos = put_le16(pos, header.reserved1);
  pos = put_le16(pos, header.reserved2);
  pos = put_le32(pos, header.data_offset);
  pos = put_le32(pos, header.info_size);
  pos = put_le32(pos, header.width);
  pos = put_le32(pos, static_cast<std::uint32_t>(header.height));
  pos = put_le16(pos, header.planes);
  pos = put_le16(pos, header.bit_count);
  pos = put_le32(pos, header.compression);
  pos = put_le32(pos, header.image_size);
  pos = put_le32(pos, static_cast<std::uint32_t>(header.x_pixels_per_meter));
  pos = put_le32(pos, static_cast<std::uint32_t>(header.y_pixels_per_meter));
  pos = put_le32(pos, header.colors_used);
  put_le32(pos, header.colors_important);
  file.write(reinterpret_cast<const char*>(bytes.data()), as_streamsize(bytes.size()));
  return file.good() ? kBitmapOk : kBitmapError;
}

int write_bitmap_palette(std::ostream& file, std::span<const PaletteEntry> palette, int count) {
  if (count < 1 || count > 256 || static_cast<std::size_t>(count) > palette.size())
    return kBitmapError;
  std::array<std::uint8_t, 1024> bytes{};
  std::size_t pos = 0;
  for (const PaletteEntry& entry : palette.first(static_cast<std::size_t>(count))) {
    bytes[pos++] = entry.blue;
    bytes[pos++] = entry.green;
    bytes[pos++] = entry.red;
    bytes[pos++] = entry.reserved;
  }
  file.write(reinterpret_cast<const char*>(bytes.data()), as_streamsize(pos));
  return file.good() ? kBitmapOk : kBitmapError;
}

namespace {

// Checks what write_bitmap_bands is asked for, then writes the header, the palette and the rows
// that bands hands over, with a message for each failed part.
template <typename Bands>
int write_whole_file(std::ostream& file, const BitmapHeader& header,
                     std::span<const PaletteEntry> palette, std::uint64_t pixel_bytes,
                     std::size_t band_rows, const Bands& bands, RowEncoding encoding) {
  const int bit_count = header.bit_count;
  if (!is_supported_bit_count(bit_count) || header.height < 0 || band_rows == 0)
    return kBitmapError;

  // Refuse, before anything is written, what cannot be stored or would read past the buffers.
  const int entries = palette_entry_count(bit_count);
  const auto height = static_cast<std::uint64_t>(header.height);
  if (stored_file_length(header.width, static_cast<std::uint32_t>(height), bit_count) >
      kMaxStoredLength) {
    return kBitmapError;
  }
  if (pixel_bytes < pixel_buffer_length(header.width, height, bit_count)) return kBitmapError;
  if (!palette.empty() && palette.size() < static_cast<std::size_t>(entries)) return kBitmapError;

  if (write_bitmap_header(file, header) != kBitmapOk) {
    std::puts("error: write_bitmap() - can't write bitmap header");
    return kBitmapError;
  }
  if (entries != 0) {
    const bool written = palette.empty()
                             ? write_empty_palette(file, entries)
                             : write_bitmap_palette(file, palette, entries) == kBitmapOk;
    if (!written) {
      std::puts("error: write_bitmap() - can't write palette");
      return kBitmapError;
    }
  }
  if (!write_rows(file, bit_count, header.width, static_cast<std::size_t>(height),
                  static_cast<std::size_t>(stored_row_length(header.width, bit_count)), band_rows,
                  bands, encoding)) {
    std::puts("error: write_bitmap() - can't write bitmap data");
    return kBitmapError;
  }
  return kBitmapOk;
}

}  // namespace

int write_bitmap(std::ostream& file, const BitmapHeader& header,
                 std::span<const PaletteEntry> palette, std::span<const std::uint8_t> pixels) {
  // The whole image is one band.
  const auto whole = [pixels](std::size_t, std::size_t) { return pixels; };
  const auto height = static_cast<std::size_t>(header.height < 0 ? 0 : header.height);
  return write_whole_file(file, header, palette, pixels.size(), std::max<std::size_t>(height, 1),
                          whole, RowEncoding::kMemory);
}

int write_bitmap_bands(std::ostream& file, const BitmapHeader& header,
                       std::span<const PaletteEntry> palette, std::size_t band_rows,
                       const PixelRowBands& rows, RowEncoding encoding) {
  // The bands are checked as they come; what they will hold is the whole image.
  return write_whole_file(file, header, palette, std::numeric_limits<std::uint64_t>::max(),
                          band_rows, rows, encoding);
}
