// render_map for one continent against a plain memcpy of a canvas of the same size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_inputs.h"
#include "bench/null_stream.h"
#include "bitmap/bitmap_header.h"
#include "bitmap/bitmap_writer.h"
#include "maprender/canvas.h"
#include "maprender/map_renderer.h"

namespace {

// Arguments: tile size in pixels, bytes per pixel.
void set_shape_arguments(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"tile", "bytes_per_pixel"});
  for (const int tile : {16, 32}) {
    for (const int bytes : {1, 3, 4})
      bench->Args({tile, bytes});
  }
}

// The pattern sheet of the benchmark's arguments and its canvas; false, with the benchmark
// marked as failed, when there is no canvas.
bool make_pattern_canvas(benchmark::State& state, ShapeSet& shapes, Bitmap& canvas) {
  shapes = pattern_shapes(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (make_canvas(canvas, shapes) < 0) {
    state.SkipWithError("no canvas");
    return false;
  }
  return true;
}

void BM_render_map(benchmark::State& state) {
  ShapeSet shapes;
  Bitmap canvas;
  if (!make_pattern_canvas(state, shapes, canvas)) return;
  const auto map = continent_map(demo_maps(), 0);
  for (auto _ : state) {
    render_map(canvas, shapes, continents[0], map, kDiskCellToTile);
    benchmark::DoNotOptimize(canvas.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(canvas.pixels.size()));
}

// The floor: every canvas byte copied once from another buffer of the same size.
void BM_memcpy_canvas(benchmark::State& state) {
  ShapeSet shapes;
  Bitmap canvas;
  if (!make_pattern_canvas(state, shapes, canvas)) return;
  const std::vector<std::uint8_t> source(canvas.pixels.size(), 1);
  for (auto _ : state) {
    std::memcpy(canvas.pixels.data(), source.data(), source.size());
    benchmark::DoNotOptimize(canvas.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(canvas.pixels.size()));
}

// A 4-bit continent as the map tools draw and write it, band by band into a file that keeps
// nothing: the sheet as loaded, its rows packed by the writer (packed 0), or the sheet packed
// once and its rows copied (packed 1). Arguments: tile size, packed.
void BM_draw_4bit_bands(benchmark::State& state) {
  ShapeSet shapes = pattern_shapes(static_cast<int>(state.range(0)), 1);
  shapes.bit_count = 4;
  for (std::uint8_t& pixel : shapes.pixels)
    pixel &= 0x0F;
  shapes.palette.resize(16);
  if (state.range(1) != 0) pack_tile_pixels(shapes);
  BandedCanvas canvas;
  BitmapHeader header;
  if (make_banded_canvas(canvas, shapes) < 0 ||
      make_bitmap_header(header, static_cast<std::uint32_t>(canvas.image.width),
                         canvas.image.height, 4) < 0) {
    state.SkipWithError("no canvas");
    return;
  }
  const auto map = continent_map(demo_maps(), 0);
  const std::size_t row_bytes = canvas.band.size() / static_cast<std::size_t>(canvas.band_rows);
  const PixelRowBands rows = [&](std::size_t first, std::size_t count) {
    render_map_rows(canvas.band, shapes, map, kDiskCellToTile, first, count);
    return std::span<const std::uint8_t>(canvas.band.data(), count * row_bytes);
  };
  NullStream out;
  for (auto _ : state) {
    if (write_bitmap_bands(out, header, shapes.palette, static_cast<std::size_t>(canvas.band_rows),
                           rows, canvas.encoding) < 0) {
      state.SkipWithError("write failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(header.image_size));
}

}  // namespace

BENCHMARK(BM_draw_4bit_bands)
    ->ArgNames({"tile", "packed"})
    ->ArgsProduct({{16, 32}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_render_map)->Apply(set_shape_arguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_memcpy_canvas)->Apply(set_shape_arguments)->Unit(benchmark::kMicrosecond);
