/*
 * Supplies the benchmarks' inputs from one generated set of demo files. The files, the unpacked
 * maps and the scratch folder are function-local statics, made on first use and shared until exit.
 * The tile sheets are built afresh on each call, so a benchmark may overwrite its own copy.
 */
#include "bench/bench_inputs.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "edition/ega_tiles.h"
#include "edition/egc_tiles.h"
#include "testsupport/temp_dir.h"

const DemoFiles& demo_files() {
  static const DemoFiles files = make_demo_files();
  return files;
}

const MapData& demo_maps() {
  static const MapData maps = [] {
    MapData data{};
    std::copy_n(demo_files().map_file.begin(), data.size(), data.begin());
    if (unpack_map_data(data) < 0) std::puts("bench: the demo MAP.BIN does not unpack");
    return data;
  }();
  return maps;
}

ShapeSet demo_ega_shapes() {
  ShapeSet shapes;
  if (make_tile_sheet(shapes, kEgaTileSize, kEgaSheetSlotRows, 4, kEgaPalette) < 0) return shapes;
  // The fixed-extent spans require the sheet to hold exactly kEgaSheetBytes and the file at least
  // kEgaTileFileBytes.
  decode_ega_tiles(std::span<std::uint8_t, kEgaSheetBytes>(shapes.pixels),
                   std::span<const std::uint8_t, kEgaTileFileBytes>(
                       demo_files().ega_tile_file.data(), kEgaTileFileBytes));
  return shapes;
}

ShapeSet demo_egc_shapes() {
  ShapeSet shapes;
  if (make_tile_sheet(shapes, kEgcTileSize, kEgcSheetSlotRows, 4, kEgcPalette) < 0) return shapes;
  decode_egc_tiles(std::span<std::uint8_t, kEgcSheetBytes>(shapes.pixels),
                   std::span<const std::uint8_t, kEgcFileBytes>(demo_files().egc_tile_file.data(),
                                                                kEgcFileBytes));
  return shapes;
}

ShapeSet pattern_shapes(int tile_size, int bytes_per_pixel) {
  ShapeSet shapes;
  shapes.tile_width = tile_size;
  shapes.tile_height = tile_size;
  shapes.bytes_per_pixel = bytes_per_pixel;
  shapes.bit_count = bytes_per_pixel == 1 ? 8 : bytes_per_pixel * 8;
  const auto side = static_cast<std::size_t>(tile_size);
  shapes.pixels.resize(kSheetTilesAcross * side * 4 * side *
                       static_cast<std::size_t>(bytes_per_pixel));
  // i * 7 alone would repeat every 256 bytes; i / 251 shifts it, so byte 256 holds 1 (1792 + 1,
  // cut to 8 bits) where byte 0 holds 0.
  for (std::size_t i = 0; i < shapes.pixels.size(); ++i)
    shapes.pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return shapes;
}

std::filesystem::path scratch_path(const std::string& name) {
  static const TempDir folder;
  return folder.path() / name;
}
