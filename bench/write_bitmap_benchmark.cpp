// write_bitmap of whole continent canvases at 4 bits, into a stream that discards and into a
// real file, against writing the same number of bytes in one block.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench/bench_inputs.h"
#include "bench/null_stream.h"
#include "bitmap/bitmap_header.h"
#include "bitmap/bitmap_writer.h"
#include "maprender/canvas.h"
#include "maprender/map_renderer.h"
#include "maprender/map_writer.h"

namespace {

// A drawn continent and the header of its file. Argument: the tile size, 32 (fdmosaic's
// 2688 x 2496 canvas) or 16 (dirmosaic's 1344 x 1248).
struct DrawnCanvas {
  ShapeSet shapes;
  Bitmap canvas;
  BitmapHeader header;
  bool ok = false;
};

DrawnCanvas draw_continent(std::int64_t tile_size) {
  DrawnCanvas drawn;
  drawn.shapes = tile_size == 32 ? demo_egc_shapes() : demo_ega_shapes();
  if (make_canvas(drawn.canvas, drawn.shapes) < 0) return drawn;
  render_map(drawn.canvas, drawn.shapes, continents[0], continent_map(demo_maps(), 0),
             tile_size == 32 ? kDiskCellToTile : kDirectoryCellToTile);
  drawn.ok = make_bitmap_header(drawn.header, static_cast<std::uint32_t>(drawn.canvas.width),
                                drawn.canvas.height, 4) == 0;
  return drawn;
}

void set_canvas_arguments(benchmark::internal::Benchmark* bench) {
  bench->ArgName("tile")->Arg(32)->Arg(16);
}

void set_file_bytes(benchmark::State& state, const BitmapHeader& header) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(header.file_size));
}

void BM_write_bitmap_null(benchmark::State& state) {
  const DrawnCanvas drawn = draw_continent(state.range(0));
  if (!drawn.ok) {
    state.SkipWithError("no canvas");
    return;
  }
  NullStream out;
  for (auto _ : state) {
    if (write_bitmap(out, drawn.header, drawn.canvas.palette, drawn.canvas.pixels) != 0) {
      state.SkipWithError("write_bitmap failed");
      break;
    }
  }
  set_file_bytes(state, drawn.header);
}

// The output writer's whole path: open (cutting the previous file), write_bitmap, close.
void BM_write_bitmap_file(benchmark::State& state) {
  const DrawnCanvas drawn = draw_continent(state.range(0));
  if (!drawn.ok) {
    state.SkipWithError("no canvas");
    return;
  }
  const std::string path = scratch_path("write_bitmap.bmp").string();
  for (auto _ : state) {
    if (write_map_bitmap(path.c_str(), drawn.canvas, 1, std::cin) != 0) {
      state.SkipWithError("write_map_bitmap failed");
      break;
    }
  }
  set_file_bytes(state, drawn.header);
}

void BM_write_block_null(benchmark::State& state) {
  const DrawnCanvas drawn = draw_continent(state.range(0));
  const std::vector<char> block(drawn.header.file_size, 1);
  NullStream out;
  for (auto _ : state) {
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  set_file_bytes(state, drawn.header);
}

// The file floor: the same number of bytes, opened, written in one block and closed.
void BM_write_block_file(benchmark::State& state) {
  const DrawnCanvas drawn = draw_continent(state.range(0));
  const std::vector<char> block(drawn.header.file_size, 1);
  const std::string path = scratch_path("write_block.bmp").string();
  for (auto _ : state) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(block.data(), static_cast<std::streamsize>(block.size()));
    file.close();
    if (file.fail()) {
      state.SkipWithError("block write failed");
      break;
    }
  }
  set_file_bytes(state, drawn.header);
}

// An image whose rows are longer than the writer's staging block, which no map reaches:
// 24-bit rows of 48000 pixels (144000 bytes) or 8-bit rows of 160000, 35 MiB or so either way.
struct WideImage {
  BitmapHeader header;
  std::vector<std::uint8_t> pixels;
  bool ok = false;
};

WideImage wide_image(std::int64_t bit_count) {
  WideImage image;
  const std::uint32_t width = bit_count == 24 ? 48000 : 160000;
  const std::int32_t height = bit_count == 24 ? 256 : 224;
  image.ok =
      make_bitmap_header(image.header, width, height, static_cast<std::uint16_t>(bit_count)) == 0;
  image.pixels.assign(std::size_t{width} * static_cast<std::size_t>(height) *
                          static_cast<std::size_t>(bit_count / 8),
                      7);
  return image;
}

void set_wide_arguments(benchmark::internal::Benchmark* bench) {
  bench->ArgName("bits")->Arg(24)->Arg(8);
}

void BM_write_bitmap_wide_null(benchmark::State& state) {
  const WideImage image = wide_image(state.range(0));
  if (!image.ok) {
    state.SkipWithError("no header");
    return;
  }
  NullStream out;
  for (auto _ : state) {
    if (write_bitmap(out, image.header, {}, image.pixels) != 0) {
      state.SkipWithError("write_bitmap failed");
      break;
    }
  }
  set_file_bytes(state, image.header);
}

// Open (cutting the previous file), write_bitmap, close.
void BM_write_bitmap_wide_file(benchmark::State& state) {
  const WideImage image = wide_image(state.range(0));
  if (!image.ok) {
    state.SkipWithError("no header");
    return;
  }
  const std::string path = scratch_path("write_wide.bmp").string();
  for (auto _ : state) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const int written = write_bitmap(file, image.header, {}, image.pixels);
    file.close();
    if (written != 0 || file.fail()) {
      state.SkipWithError("write_bitmap failed");
      break;
    }
  }
  set_file_bytes(state, image.header);
}

}  // namespace

BENCHMARK(BM_write_bitmap_wide_null)->Apply(set_wide_arguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_write_bitmap_wide_file)
    ->Apply(set_wide_arguments)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_write_bitmap_null)->Apply(set_canvas_arguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_write_block_null)->Apply(set_canvas_arguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_write_bitmap_file)
    ->Apply(set_canvas_arguments)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_write_block_file)
    ->Apply(set_canvas_arguments)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
