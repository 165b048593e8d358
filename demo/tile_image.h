#pragma once

#include <cstdint>
#include <vector>

// One square tile of palette indices, one byte per pixel, top row first.
struct TileImage {
  int size = 0;
  std::vector<std::uint8_t> pixels;

  explicit TileImage(int tile_size = 0)
      : size(tile_size), pixels(static_cast<std::size_t>(tile_size * tile_size), 0) {}

  std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y * size + x)]; }
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * size + x)]; }
};

// A whole tile set in tile order; tiles that nothing draws stay index 0.
using TileSet = std::vector<TileImage>;
