// Measures render_map against plain memcpy of a canvas of the same size. Not a test: run it
// by hand on a Release build, e.g. build/release/maprender/maprender_render_benchmark.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "maprender/canvas.h"
#include "maprender/map_data.h"
#include "maprender/map_renderer.h"

namespace {

// Returns the shortest of 20 rounds, not the mean, because interruptions by other work only ever
// lengthen a round.
template <typename Work>
double best_milliseconds(Work work) {
  double best = 1e30;
  for (int round = 0; round < 20; ++round) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  return best;
}

// Prints one result line, or none when make_canvas fails; main goes on to the next size either
// way.
void measure(int tile_size, int bytes_per_pixel) {
  ShapeSet shapes;
  shapes.tile_width = tile_size;
  shapes.tile_height = tile_size;
  shapes.bytes_per_pixel = bytes_per_pixel;
  // One byte per pixel counts as 4 bits; otherwise 3 bytes give 24 and 4 give 32.
  shapes.bit_count = bytes_per_pixel == 1 ? 4 : bytes_per_pixel * 8;
  // A sheet of 16 x 4 tiles: 32-pixel tiles at 3 bytes take 512 * 128 * 3 = 196608 bytes.
  shapes.pixels.resize(static_cast<std::size_t>(16 * tile_size * 4 * tile_size * bytes_per_pixel));
  // The fixed seed repeats the same shapes and maps on every run, so timings stay comparable.
  std::mt19937 random(1);
  for (std::uint8_t& b : shapes.pixels)
    b = static_cast<std::uint8_t>(random());
  MapData maps{};
  for (std::uint8_t& b : maps)
    b = static_cast<std::uint8_t>(random());

  Bitmap canvas;
  if (make_canvas(canvas, shapes) < 0) return;
  std::vector<std::uint8_t> copy_source(canvas.pixels.size(), 1);

  const double render = best_milliseconds([&] {
    render_map(canvas, shapes, continents[0], continent_map(maps, 0), kDirectoryCellToTile);
  });
  // Overwrites the rendered canvas, which nothing reads afterwards.
  const double copy = best_milliseconds(
      [&] { std::memcpy(canvas.pixels.data(), copy_source.data(), canvas.pixels.size()); });
  std::printf(
      "%2d x %2d tiles, %d byte(s) per pixel, %8u canvas bytes: render_map %.3f ms, "
      "memcpy %.3f ms (%.2fx)\n",
      tile_size, tile_size, bytes_per_pixel, canvas.data_size, render, copy, render / copy);
}

}  // namespace

int main() {
  measure(16, 1);
  measure(32, 1);
  measure(32, 3);
  measure(16, 4);
  return 0;
}
