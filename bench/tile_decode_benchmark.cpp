// Decoding the planar tile files into tile sheets: EGATILES.BIN (dirmosaic) and EGCTILES.BIN
// (fdmosaic). Each pass clears the sheet first, as the loaders hand over a zero-filled one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/bench_inputs.h"
#include "edition/ega_tiles.h"
#include "edition/egc_tiles.h"

namespace {

void BM_decode_ega_tiles(benchmark::State& state) {
  const std::vector<std::uint8_t>& file = demo_files().ega_tile_file;
  ShapeSet shapes = demo_ega_shapes();  // the sheet as the loader makes it
  ByteBuffer& sheet = shapes.pixels;
  for (auto _ : state) {
    std::fill(sheet.begin(), sheet.end(), std::uint8_t{0});
    decode_ega_tiles(
        std::span<std::uint8_t, kEgaSheetBytes>(sheet),
        std::span<const std::uint8_t, kEgaTileFileBytes>(file.data(), kEgaTileFileBytes));
    benchmark::DoNotOptimize(sheet.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kEgaTileFileBytes);
  state.SetItemsProcessed(state.iterations() * kEgaTileCount);
}

void BM_decode_egc_tiles(benchmark::State& state) {
  const std::vector<std::uint8_t>& file = demo_files().egc_tile_file;
  ShapeSet shapes = demo_egc_shapes();  // the sheet as the loader makes it
  ByteBuffer& sheet = shapes.pixels;
  for (auto _ : state) {
    std::fill(sheet.begin(), sheet.end(), std::uint8_t{0});
    decode_egc_tiles(std::span<std::uint8_t, kEgcSheetBytes>(sheet),
                     std::span<const std::uint8_t, kEgcFileBytes>(file.data(), kEgcFileBytes));
    benchmark::DoNotOptimize(sheet.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kEgcFileBytes));
  state.SetItemsProcessed(state.iterations() * kEgcTileCount);
}

}  // namespace

BENCHMARK(BM_decode_ega_tiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_decode_egc_tiles)->Unit(benchmark::kMicrosecond);
