// Opening the demo floppy image and reading one file out of it, as each of fdmosaic's two
// readers does, against reading the same image file into memory with one read.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_inputs.h"
#include "diskimage/disk_image.h"
#include "diskimage/image_file.h"
#include "edition/egc_tiles.h"
#include "maprender/map_data.h"

namespace {

// The demo image, written once to the scratch folder.
const std::string& demo_image_path() {
  static const std::string path = [] {
    const std::string name = scratch_path(kDemoImageName).string();
    const std::vector<std::uint8_t>& image = demo_files().disk_image;
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    return name;
  }();
  return path;
}

// Argument: 0 reads MAP.BIN (13104 bytes), 1 reads EGCTILES.BIN (30720 bytes).
void BM_open_disk_image_read_file(benchmark::State& state) {
  const bool tiles = state.range(0) != 0;
  const char* name = tiles ? kEgcFileName : "MAP.BIN";
  std::vector<std::uint8_t> buffer(tiles ? kEgcFileBytes : std::size_t{kMapDataBytes});
  const std::string& path = demo_image_path();
  for (auto _ : state) {
    DiskImage image;
    const bool ok = open_disk_image(image, path.c_str(), kFdiHeaderSize) == 0 &&
                    read_image_file(image, name, buffer, 1) == 0;
    free_disk_image(image);
    if (!ok) {
      state.SkipWithError("cannot read the demo image");
      break;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(demo_files().disk_image.size()));
}

// The floor: the image file read whole into a fresh buffer.
void BM_read_image_file_whole(benchmark::State& state) {
  const std::string& path = demo_image_path();
  const std::size_t length = demo_files().disk_image.size();
  for (auto _ : state) {
    std::vector<char> data(length);
    std::ifstream file(path, std::ios::binary);
    file.read(data.data(), static_cast<std::streamsize>(length));
    if (!file) {
      state.SkipWithError("cannot read the demo image");
      break;
    }
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(length));
}

}  // namespace

BENCHMARK(BM_open_disk_image_read_file)
    ->ArgName("egctiles")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_read_image_file_whole)->Unit(benchmark::kMicrosecond)->UseRealTime();
