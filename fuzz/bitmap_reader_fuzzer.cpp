// Fuzz target: any bytes as a BMP file, through read_bitmap into empty slots, filled slots and
// no palette slot, through a header read beforehand, through the shape and mask bitmap
// loaders, and, when the image was read, through convert_bit_count to a 1-bit mask. Every way
// of reading the same bytes must agree with the others.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bitmap/bitmap_header.h"
#include "bitmap/bitmap_reader.h"
#include "bitmap/palette_entry.h"
#include "bitmap/pixel_convert.h"
#include "fuzz/fuzz_support.h"
#include "maprender/shape_bitmap.h"
#include "maprender/shape_set.h"

namespace {

constexpr std::uint8_t kFilledByte = 0xA5;
constexpr PaletteEntry kFilledEntry{1, 2, 3, 4};
constexpr std::array<PaletteEntry, 2> kBlackAndWhite = {PaletteEntry{0, 0, 0, 0},
                                                        PaletteEntry{255, 255, 255, 0}};

struct Read {
  int result = 0;
  BitmapHeader header;
  PaletteSlot palette;
  PixelSlot pixels;
};

Read read_bytes(const std::string& bytes, Read r, bool with_palette) {
  std::istringstream in(bytes, std::ios::binary);
  r.result = read_bitmap(in, r.header, with_palette ? &r.palette : nullptr, &r.pixels, 0);
  return r;
}

// Bytes of the pixel buffer for the header that a successful read leaves.
std::size_t pixel_bytes(const BitmapHeader& header) {
  return std::size_t{header.width} * static_cast<std::size_t>(header.height) *
         static_cast<std::size_t>(bytes_per_pixel(header.bit_count));
}

bool same_prefix(const PixelSlot& a, const PixelSlot& b, std::size_t n) {
  return a.size() >= n && b.size() >= n &&
         std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin());
}

// Filled slots, too large and too small: the image lands in the first bytes, the rest of a
// large slot keeps its bytes, and a small one grows.
void check_filled_slots(const std::string& bytes, const Read& empty) {
  const std::size_t needed = empty.result == 0 ? pixel_bytes(empty.header) : 0;
  for (const std::size_t filled : {needed + 5, std::size_t{3}}) {
    Read r;
    r.pixels.assign(filled, kFilledByte);
    r.palette.assign(filled == 3 ? 1 : 256, kFilledEntry);
    r = read_bytes(bytes, std::move(r), true);
    FUZZ_CHECK(r.result == empty.result);
    if (r.result != 0) continue;
    FUZZ_CHECK(same_prefix(r.pixels, empty.pixels, needed));
    if (r.pixels.size() > needed) {
      FUZZ_CHECK(std::all_of(r.pixels.begin() + static_cast<std::ptrdiff_t>(needed), r.pixels.end(),
                             [](std::uint8_t b) { return b == kFilledByte; }));
    }
    FUZZ_CHECK(std::equal(empty.palette.begin(), empty.palette.end(), r.palette.begin()));
  }
}

// Reading without a palette slot skips the palette and gives the same pixels.
void check_without_palette(const std::string& bytes, const Read& empty) {
  const Read r = read_bytes(bytes, Read{}, false);
  if (empty.result == 0) {
    FUZZ_CHECK(r.result == 0);
    FUZZ_CHECK(same_prefix(r.pixels, empty.pixels, pixel_bytes(empty.header)));
  }
}

// The header read first, then the rest with header_read set: the same result and pixels.
void check_header_read_first(const std::string& bytes, const Read& empty) {
  std::istringstream in(bytes, std::ios::binary);
  Read r;
  if (read_bitmap_header(in, r.header) < 0) {
    FUZZ_CHECK(empty.result == -1);
    return;
  }
  r.result = read_bitmap(in, r.header, &r.palette, &r.pixels, 1);
  FUZZ_CHECK(r.result == empty.result);
  if (r.result == 0) {
    FUZZ_CHECK(r.pixels == empty.pixels);
    FUZZ_CHECK(r.palette == empty.palette);
  }
}

// To 1 bit into an empty and into a filled slot: every pixel becomes 0 or 1, the same in both.
void check_mask_conversion(const Read& image) {
  const auto width = static_cast<std::int32_t>(image.header.width);
  const std::int32_t height = image.header.height;
  ByteBuffer mask;
  const int result = convert_bit_count(width, height, image.header.bit_count, image.palette,
                                       image.pixels, 1, kBlackAndWhite, &mask);
  FUZZ_CHECK(result == 0);
  const std::size_t count = std::size_t{image.header.width} * static_cast<std::size_t>(height);
  FUZZ_CHECK(mask.size() == count);
  FUZZ_CHECK(std::all_of(mask.begin(), mask.end(), [](std::uint8_t b) { return b <= 1; }));

  ByteBuffer filled(count + 3, kFilledByte);
  FUZZ_CHECK(convert_bit_count(width, height, image.header.bit_count, image.palette, image.pixels,
                               1, kBlackAndWhite, &filled) == 0);
  FUZZ_CHECK(std::equal(mask.begin(), mask.end(), filled.begin()));
}

// The loaders read the same bytes from a file, as the tools do, and succeed exactly when the
// image was readable and has the size they need.
void check_loaders(const std::uint8_t* data, std::size_t size, const Read& empty) {
  const std::string& path = scratch_file("bitmap");
  write_scratch_file(path, {data, size});
  const std::uint32_t width = empty.header.width;
  const auto height = static_cast<std::uint32_t>(empty.header.height);

  ShapeSet shapes;
  const int shape_result = load_shape_bitmap(path.c_str(), shapes, kSheetTilesAcross, 4);
  const bool shape_fits =
      width >= kSheetTilesAcross && width % kSheetTilesAcross == 0 && height >= 4;
  FUZZ_CHECK(shape_result == (empty.result == 0 && shape_fits ? 0 : -1));
  if (shape_result == 0) {
    FUZZ_CHECK(shapes.tile_width == static_cast<std::int32_t>(width / kSheetTilesAcross));
    FUZZ_CHECK(shapes.tile_height == static_cast<std::int32_t>(height / 4));
    FUZZ_CHECK(shapes.pixels == empty.pixels);
    FUZZ_CHECK(shapes.palette == empty.palette);
  }

  // A tile grid taken from the input's last byte, and the tile size that makes the mask's size
  // check pass whenever the image divides evenly into it.
  const std::uint8_t last = size > 0 ? data[size - 1] : 0;
  const std::uint32_t columns = 1u + last % 16u;
  const std::uint32_t rows = 1u + last / 16u % 4u;
  const auto tile_width = static_cast<std::int32_t>(width / columns);
  const auto tile_height = static_cast<std::int32_t>(height / rows);
  ShapeSet mask;
  const int mask_result =
      load_mask_bitmap(path.c_str(), mask, tile_width, tile_height, columns, rows);
  const bool mask_fits = width % columns == 0 && height % rows == 0;
  FUZZ_CHECK(mask_result == (empty.result == 0 && mask_fits ? 0 : -1));
  if (mask_result == 0) {
    FUZZ_CHECK(mask.bit_count == 1 && mask.palette.size() == 2);
    FUZZ_CHECK(mask.pixels.size() == std::size_t{width} * height);
    FUZZ_CHECK(
        std::all_of(mask.pixels.begin(), mask.pixels.end(), [](std::uint8_t b) { return b <= 1; }));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  silence_stdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const Read empty = read_bytes(bytes, Read{}, true);
  FUZZ_CHECK(empty.result == 0 || empty.result == -1 || empty.result == -2);
  if (empty.result == 0) {
    FUZZ_CHECK(empty.pixels.size() == pixel_bytes(empty.header));
    FUZZ_CHECK(empty.palette.size() ==
               static_cast<std::size_t>(palette_entry_count(empty.header.bit_count)));
  }
  check_filled_slots(bytes, empty);
  check_without_palette(bytes, empty);
  check_header_read_first(bytes, empty);
  if (empty.result == 0) check_mask_conversion(empty);
  check_loaders(data, size, empty);
  return 0;
}
