#include "demo/planar_encoding.h"

namespace {

// Eight pixels of one row as one plane byte: bit 7 for the leftmost pixel.
std::uint8_t plane_byte(const TileImage& tile, int x0, int y, unsigned value) {
  unsigned byte = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if ((tile.at(x0 + bit, y) & value) != 0) byte |= 0x80u >> bit;
  }
  return static_cast<std::uint8_t>(byte);
}

}  // namespace

std::vector<std::uint8_t> encode_ega_tile_file(const TileSet& tiles) {
  constexpr unsigned kPlaneValue[4] = {1, 2, 4, 8};
  std::vector<std::uint8_t> file;
  file.reserve(kEgaTileFileBytes);
  for (const TileImage& tile : tiles) {
    for (int y = 0; y < tile.size; ++y) {
      for (const unsigned value : kPlaneValue) {
        for (int x0 = 0; x0 < tile.size; x0 += 8)
          file.push_back(plane_byte(tile, x0, y, value));
      }
    }
  }
  return file;
}

std::vector<std::uint8_t> encode_egc_tile_file(const TileSet& tiles) {
  constexpr unsigned kPlaneValue[4] = {8, 1, 2, 4};
  std::vector<std::uint8_t> file;
  file.reserve(kEgcTileFileBytes);
  for (const TileImage& tile : tiles) {
    for (const unsigned value : kPlaneValue) {
      for (int y = 0; y < tile.size; ++y) {
        for (int x0 = 0; x0 < tile.size; x0 += 8)
          file.push_back(plane_byte(tile, x0, y, value));
      }
    }
  }
  return file;
}
