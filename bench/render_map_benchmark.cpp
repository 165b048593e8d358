// render_map for one continent against a plain memcpy of a canvas of the same size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_inputs.h"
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

}  // namespace

BENCHMARK(BM_render_map)->Apply(set_shape_arguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_memcpy_canvas)->Apply(set_shape_arguments)->Unit(benchmark::kMicrosecond);
