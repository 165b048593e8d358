// Recognising the demo floppy image's container and flattening its volume, per opening, as
// each of fdmosaic's two readers does: the FDI of the length rule, a raw dump, and containers
// whose sectors are found by their IDs (interleaved, tracks in reverse order) or by track.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_inputs.h"
#include "container/floppy_container.h"
#include "diskimage/disk_image.h"
#include "testsupport/fdi_builder.h"
#include "testsupport/floppy_builders.h"

namespace {

enum Container : int { kFdi, kRaw, kD88, kNfdR0, kNfdR1, kFdd, kDcp };

std::vector<std::uint8_t> demo_in(int container) {
  const std::vector<std::uint8_t>& fdi = demo_files().disk_image;
  const std::vector<std::uint8_t> volume(fdi.begin() + 4096, fdi.end());
  const FdiLayout layout = fdi_layout(FdiGeometry::k1232Sectors);
  FloppyDisk disk = disk_from_volume(volume, layout);
  interleave_sectors(disk, 3);
  reverse_tracks(disk);
  switch (container) {
    case kRaw:
      return volume;
    case kD88:
      return build_d88(disk);
    case kNfdR0:
      return build_nfd_r0(disk);
    case kNfdR1:
      return build_nfd_r1(disk);
    case kFdd:
      return build_fdd(disk);
    case kDcp:
      return build_dcp(volume, layout);
    default:
      return fdi;
  }
}

// Argument: the container, written once to the scratch folder.
void BM_open_floppy_image(benchmark::State& state) {
  const int container = static_cast<int>(state.range(0));
  const std::vector<std::uint8_t> bytes = demo_in(container);
  const std::string path = scratch_path("demo-" + std::to_string(container) + ".img").string();
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  for (auto _ : state) {
    DiskImage image;
    const bool ok = open_floppy_image(image, path.c_str()) == 0;
    benchmark::DoNotOptimize(image.fat.data());
    free_disk_image(image);
    if (!ok) {
      state.SkipWithError("cannot open the demo image");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

}  // namespace

BENCHMARK(BM_open_floppy_image)
    ->ArgName("container")
    ->DenseRange(kFdi, kDcp)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
