// Fuzz target: MAP.BIN bytes through unpack_map_data, then continents one after the other
// through render_map with either tool's tile table, for shape sets of every bit count and of
// tile widths up to 32 and heights up to 4 pixels; the canvas is compared with a naive reference
// drawing and goes through the BMP writer and reader, which must give it back unchanged.
//
// Input: byte 0 picks the bit count, bytes 1 and 2 the tile width and height (and byte 2 also
// the tile table and the last continent drawn), byte 3 the spare pixel rows below the sheet's
// last tile row, the length handed to unpack_map_data and the sheet's pattern; the rest is
// MAP.BIN, repeated to fill 13104 bytes.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <sstream>
#include <vector>

#include "bitmap/bitmap_header.h"
#include "bitmap/bitmap_reader.h"
#include "bitmap/bitmap_writer.h"
#include "bitmap/palette_entry.h"
#include "fuzz/fuzz_support.h"
#include "maprender/canvas.h"
#include "maprender/map_data.h"
#include "maprender/map_renderer.h"
#include "maprender/shape_set.h"
#include "testsupport/reference_render.h"

namespace {

constexpr std::array<int, 6> kBitCounts = {1, 4, 8, 16, 24, 32};
// Tile widths: small ones, and those whose rows the renderer copies in fixed-size blocks (16 or
// 32 bytes, the editions' tiles at one byte per pixel).
constexpr std::array<int, 8> kTileWidths = {1, 2, 3, 4, 5, 8, 16, 32};
constexpr std::size_t kGuard = 16;
constexpr std::uint8_t kGuardByte = 0xC3;

// The length handed to unpack_map_data: mostly the right one, sometimes one off or none.
std::size_t map_length(unsigned choice) {
  constexpr std::array<std::size_t, 8> kLengths = {13104, 13104, 13104, 13104,
                                                   13104, 13103, 13105, 0};
  return kLengths[choice % kLengths.size()];
}

// A sheet of 16 x 4 tiles and spare rows whose bytes differ from tile to tile, with pixel
// values the bit count can hold.
ShapeSet make_shapes(int bit_count, int tile_width, int tile_height, int spare_rows,
                     unsigned seed) {
  ShapeSet shapes;
  shapes.tile_width = tile_width;
  shapes.tile_height = tile_height;
  shapes.columns = kSheetTilesAcross;
  shapes.rows = 4;
  shapes.bit_count = bit_count;
  shapes.bytes_per_pixel = bytes_per_pixel(bit_count);
  const std::size_t size = static_cast<std::size_t>(kSheetTilesAcross * tile_width) *
                           static_cast<std::size_t>(4 * tile_height + spare_rows) *
                           static_cast<std::size_t>(shapes.bytes_per_pixel);
  const unsigned mask = bit_count == 1 ? 1u : bit_count == 4 ? 15u : 255u;
  shapes.pixels.resize(size);
  for (std::size_t i = 0; i < size; ++i) {
    const auto h = static_cast<unsigned>((i + seed) * 2654435761u >> 13);
    shapes.pixels[i] = static_cast<std::uint8_t>(h & mask);
  }
  if (bit_count <= 8) {
    shapes.palette.resize(std::size_t{1} << bit_count);
    for (std::size_t i = 0; i < shapes.palette.size(); ++i) {
      shapes.palette[i] = PaletteEntry{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(~i),
                                       static_cast<std::uint8_t>(i * 3), 0};
    }
  }
  return shapes;
}

// Unpacks a copy of raw with guard bytes around it: a wrong length fails and leaves every byte
// as it was, the right one succeeds and writes only inside the buffer.
bool unpack_checked(const std::vector<std::uint8_t>& raw, std::size_t length, MapData& maps) {
  std::vector<std::uint8_t> buffer(kGuard + length + kGuard, kGuardByte);
  std::copy_n(raw.begin(), std::min(length, raw.size()),
              buffer.begin() + static_cast<std::ptrdiff_t>(kGuard));
  const std::vector<std::uint8_t> before = buffer;
  const int result = unpack_map_data(std::span<std::uint8_t>(buffer).subspan(kGuard, length));
  const auto guard_intact = [&] {
    return std::all_of(buffer.begin(), buffer.begin() + kGuard,
                       [](std::uint8_t b) { return b == kGuardByte; }) &&
           std::all_of(buffer.end() - kGuard, buffer.end(),
                       [](std::uint8_t b) { return b == kGuardByte; });
  };
  if (length != maps.size()) {
    FUZZ_CHECK(result == -1);
    FUZZ_CHECK(buffer == before);
    return false;
  }
  FUZZ_CHECK(result == 0);
  FUZZ_CHECK(guard_intact());
  std::copy_n(buffer.begin() + kGuard, maps.size(), maps.begin());
  return true;
}

// The canvas through write_bitmap and read_bitmap: the same pixels and palette come back.
void check_round_trip(const Bitmap& canvas) {
  BitmapHeader header;
  FUZZ_CHECK(make_bitmap_header(header, static_cast<std::uint32_t>(canvas.width), canvas.height,
                                static_cast<std::uint16_t>(canvas.bit_count)) == 0);
  std::ostringstream out(std::ios::binary);
  FUZZ_CHECK(write_bitmap(out, header, canvas.palette, canvas.pixels) == 0);
  const std::string file = out.str();
  FUZZ_CHECK(file.size() == header.file_size);

  std::istringstream in(file, std::ios::binary);
  BitmapHeader read_header;
  PaletteSlot palette;
  PixelSlot pixels;
  FUZZ_CHECK(read_bitmap(in, read_header, &palette, &pixels, 0) == 0);
  FUZZ_CHECK(pixels == canvas.pixels);
  FUZZ_CHECK(
      std::equal(palette.begin(), palette.end(), canvas.palette.begin(), canvas.palette.end()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  silence_stdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return -1;
  const int bit_count = kBitCounts[data[0] % kBitCounts.size()];
  const int tile_width = kTileWidths[data[1] % kTileWidths.size()];
  const int tile_height = 1 + data[2] % 4;
  const int spare_rows = data[3] % 4;
  const std::size_t length = map_length(data[3] / 4u % 8u);
  const unsigned seed = data[3] / 32u;

  // MAP.BIN as read: the input's bytes over and over, or zeros when there are none.
  const std::span<const std::uint8_t> map_bytes(data + 4, size - 4);
  std::vector<std::uint8_t> raw(kMapDataBytes, 0);
  for (std::size_t i = 0; i < raw.size() && !map_bytes.empty(); ++i)
    raw[i] = map_bytes[i % map_bytes.size()];

  MapData maps{};
  if (!unpack_checked(raw, length, maps)) return 0;

  const ShapeSet shapes = make_shapes(bit_count, tile_width, tile_height, spare_rows, seed);
  Bitmap canvas;
  FUZZ_CHECK(make_canvas(canvas, shapes) == 0);
  FUZZ_CHECK(canvas.width == tile_width * kMapColumns && canvas.height == tile_height * kMapRows);
  FUZZ_CHECK(canvas.data_size == canvas.pixels.size());

  // The naive reference is slow, so one continent is compared, picked by the input among those
  // drawn over an earlier one: nothing of the earlier drawing may be left.
  const CellToTile& table = data[2] / 8 % 2 == 0 ? kDiskCellToTile : kDirectoryCellToTile;
  const int checked = 1 + data[2] / 16 % (kContinentCount - 1);
  for (int i = 0; i <= checked; ++i) {
    render_map(canvas, shapes, continents[static_cast<std::size_t>(i)], continent_map(maps, i),
               table);
  }
  const ReferenceSheet sheet{tile_width, tile_height, shapes.bytes_per_pixel, shapes.pixels};
  FUZZ_CHECK(std::ranges::equal(canvas.pixels, reference_canvas(raw, checked, table, sheet)));
  check_round_trip(canvas);
  return 0;
}
