// The map tools' job in memory, as the web page's module runs it: the game data's bytes
// already in memory, then the tiles, the canvas, the maps and the four continents drawn into
// BMP files in memory. The native figure beside the module's (bench/web_page.js), for the
// page's target of at most 3 times the native time in the same shape of process.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <fcntl.h>
#include <array>
#include <cstdint>
#include <cstdio>

#include "bench/bench_inputs.h"
#include "edition/edition.h"
#include "maprender/canvas.h"
#include "maprender/draw_continents.h"
#include "maprender/map_data.h"
#include "maprender/shape_set.h"
#include "platform/large_buffer.h"

namespace {

// Standard output sent to /dev/null while it lives: the job prints each continent's title,
// as the module prints it to the page.
class QuietOutput {
 public:
  QuietOutput() {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~QuietOutput() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  QuietOutput(const QuietOutput&) = delete;
  QuietOutput& operator=(const QuietOutput&) = delete;

 private:
  int saved_ = -1;
};

int run_job(const EditionBytes& data) {
  ShapeSet shapes;
  if (load_map_tiles(data, {}, nullptr, shapes) < 0) return -1;
  Bitmap canvas;
  if (make_canvas(canvas, shapes) < 0) return -1;
  MapData maps{};
  if (read_edition_map(data, maps) < 0) return -1;
  std::array<ByteBuffer, kContinentCount> files;
  if (draw_continent_bitmaps(canvas, shapes, maps, *edition_traits(data.edition).cell_to_tile,
                             files) < 0) {
    return -1;
  }
  benchmark::DoNotOptimize(files[3].data());
  return 0;
}

// Argument: 0 for the PC-98 edition (the demo image), 1 for the DOS edition (its two files).
void BM_in_memory_job(benchmark::State& state) {
  const DemoFiles& demo = demo_files();
  EditionBytes data;
  if (state.range(0) == 0) {
    data.edition = GameEdition::kPc98;
    data.disk_image = demo.disk_image;
    data.disk_image_name = kDemoImageName;
  } else {
    data.edition = GameEdition::kDos;
    data.map_file = demo.map_file;
    data.map_file_name = "data/MAP.BIN";
    data.tiles_file = demo.ega_tile_file;
    data.tiles_file_name = "data/EGATILES.BIN";
  }
  const QuietOutput quiet;
  for (auto _ : state) {
    if (run_job(data) < 0) {
      state.SkipWithError("the job failed");
      break;
    }
  }
}

}  // namespace

BENCHMARK(BM_in_memory_job)
    ->ArgName("dos")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
