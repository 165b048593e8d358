#include "bitmap/pixel_convert.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "bitmap/bitmap_header.h"
#include "bitmap/bitmap_memory_exhaust.h"
#include "bitmap/bitmap_result.h"

namespace {

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
};

// One side of a conversion: its bit count, colour count (0 for direct colour) and palette.
struct Side {
  int bit_count = 0;
  int colours = 0;
  std::span<const PaletteEntry> palette;
};

// Black and white, for a 1-bit side given no palette.
constexpr std::array<PaletteEntry, 2> kDefaultMaskPalette = {PaletteEntry{0, 0, 0, 0},
                                                             PaletteEntry{255, 255, 255, 0}};

// Fills side for a bit count; false for an unsupported bit count or a missing or short
// palette on an indexed side.
bool settle_side(int bit_count, std::span<const PaletteEntry> palette, Side& side) {
  if (!is_supported_bit_count(bit_count)) return false;
  side.bit_count = bit_count;
  side.colours = palette_entry_count(bit_count);
  if (side.colours == 0) return true;
  if (bit_count == 1 && palette.empty()) {
    side.palette = kDefaultMaskPalette;
    return true;
  }
  if (palette.size() < static_cast<std::size_t>(side.colours)) return false;
  side.palette = palette;
  return true;
}

int widen5(unsigned c) {
  return static_cast<int>((c << 3) | (c >> 2));
}

// Palette index of an indexed pixel; one beyond the palette reads as 0.
std::size_t source_index(const Side& side, std::uint8_t pixel) {
  return pixel < side.colours ? pixel : 0;
}

Rgb decode(const Side& side, const std::uint8_t* p) {
  if (side.colours != 0) {
    const PaletteEntry& e = side.palette[source_index(side, p[0])];
    return {e.red, e.green, e.blue};
  }
  if (side.bit_count == 16) {
    const unsigned v = p[0] | (static_cast<unsigned>(p[1]) << 8);
    return {widen5((v >> 10) & 0x1F), widen5((v >> 5) & 0x1F), widen5(v & 0x1F)};
  }
  return {p[2], p[1], p[0]};
}

void encode(const Side& side, Rgb c, std::uint8_t* p) {
  if (side.colours != 0) {
    p[0] = static_cast<std::uint8_t>(
        nearest_palette_index(c.red, c.green, c.blue, side.palette, side.colours));
  } else if (side.bit_count == 16) {
    const int v = ((c.red >> 3) << 10) | ((c.green >> 3) << 5) | (c.blue >> 3);
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
  } else {
    p[0] = static_cast<std::uint8_t>(c.blue);
    p[1] = static_cast<std::uint8_t>(c.green);
    p[2] = static_cast<std::uint8_t>(c.red);
    if (side.bit_count == 32) p[3] = 0;
  }
}

// Indexed to indexed: one palette search per source colour, then a table lookup per pixel.
void convert_indexed(const Side& from, const Side& to, const std::uint8_t* src, std::uint8_t* dst,
                     std::size_t count) {
  std::array<std::uint8_t, 256> map{};
  for (std::size_t i = 0; i < static_cast<std::size_t>(from.colours); ++i) {
    const PaletteEntry& e = from.palette[i];
    map[i] = static_cast<std::uint8_t>(
        nearest_palette_index(e.red, e.green, e.blue, to.palette, to.colours));
  }
  for (std::size_t i = 0; i < count; ++i)
    dst[i] = map[source_index(from, src[i])];
}

}  // namespace

int convert_bit_count(std::int32_t width, std::int32_t height, std::int32_t source_bit_count,
                      std::span<const PaletteEntry> source_palette,
                      std::span<const std::uint8_t> source_pixels, std::int32_t target_bit_count,
                      std::span<const PaletteEntry> target_palette, ByteBuffer* target) {
  if (source_pixels.data() == nullptr || target == nullptr) return kBitmapError;
  if (width < 0 || height < 0) return kBitmapError;
  const auto count = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  const std::int64_t target_bytes = (std::int64_t{target_bit_count} + 7) / 8;
  if (target_bytes < 0 || count * static_cast<std::uint64_t>(target_bytes) > kMaxStoredLength) {
    return kBitmapError;
  }
  if (is_supported_bit_count(source_bit_count) &&
      source_pixels.size() < pixel_buffer_length(static_cast<std::uint64_t>(width),
                                                 static_cast<std::uint64_t>(height),
                                                 source_bit_count)) {
    return kBitmapError;
  }

  const auto target_size =
      static_cast<std::size_t>(count * static_cast<std::uint64_t>(target_bytes));
  if (target->size() < target_size) {
    try {
      target->resize(target_size);
    } catch (const std::bad_alloc&) {
      print_bitmap_memory_exhaust();
      return kBitmapNoMemory;
    }
  }
  std::fill_n(target->begin(), target_size, std::uint8_t{0});

  Side from;
  Side to;
  if (!settle_side(source_bit_count, source_palette, from) ||
      !settle_side(target_bit_count, target_palette, to)) {
    return kBitmapError;
  }

  const std::uint8_t* src = source_pixels.data();
  std::uint8_t* dst = target->data();
  const auto pixel_count = static_cast<std::size_t>(count);
  if (from.colours != 0 && to.colours != 0) {
    convert_indexed(from, to, src, dst, pixel_count);
  } else if (from.bit_count == to.bit_count) {
    // Direct colour to the same bit count: the bytes as they stand, unused bits included.
    if (target_size != 0) std::memcpy(dst, src, target_size);
  } else {
    const auto src_step = static_cast<std::size_t>(bytes_per_pixel(from.bit_count));
    const auto dst_step = static_cast<std::size_t>(bytes_per_pixel(to.bit_count));
    for (std::size_t i = 0; i < pixel_count; ++i) {
      encode(to, decode(from, src + i * src_step), dst + i * dst_step);
    }
  }
  return kBitmapOk;
}

int nearest_palette_index(int red, int green, int blue, std::span<const PaletteEntry> palette,
                          int count) {
  // Larger than any distance between two colours (3 x 255 x 255), so entry 0 always qualifies.
  int best_index = 0;
  int best_distance = 0x30000;
  const int entries = std::min(count, static_cast<int>(std::min<std::size_t>(palette.size(), 256)));
  for (int i = 0; i < entries; ++i) {
    const PaletteEntry& entry = palette[static_cast<std::size_t>(i)];
    const int db = entry.blue - blue;
    const int dg = entry.green - green;
    const int dr = entry.red - red;
    const int distance = db * db + dg * dg + dr * dr;
    if (distance == 0) return i;
    // Only a strictly nearer entry replaces the best, so the lowest index wins a tie.
    if (distance < best_distance) {
      best_index = i;
      best_distance = distance;
    }
  }
  return best_index;
}
