// What a run of either tool cannot avoid, with none of its drawing: its input files read whole
// into fresh buffers as the tool reads them, and four output files of its size written from one
// zero-filled block of the size that the BMP writer stages, large buffers from the same memory
// as the tool's. The tools hold no whole canvas since they draw each map in bands, so the floor
// holds none either.
// The end-to-end script times it beside the tool to show how much of a run is this floor on the
// machine at hand.
//
// usage: mosaic_io_floor fdmosaic|dirmosaic
// Run in the folder where the tool would run (OV_Orvane.fdi, or data/ with MAP.BIN and
// EGATILES.BIN); writes the continents' four file names there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <span>
#include <vector>

#include "maprender/map_data.h"
#include "platform/large_buffer.h"

namespace {

struct Floor {
  std::span<const char* const> inputs;  // read in this order, each into a buffer of its own
  std::size_t file_bytes;               // header, palette and rows of one 4-bit continent file
};

// The BMP writer's block: each file is written in writes of this size.
constexpr std::size_t kBlockBytes = 128 * 1024;

// fdmosaic loads the whole image twice: for the tiles, then for the map.
constexpr const char* kDiskInputs[] = {"OV_Orvane.fdi", "OV_Orvane.fdi"};
constexpr const char* kDirectoryInputs[] = {"data/EGATILES.BIN", "data/MAP.BIN"};

// Reads a whole file into a new zero-filled buffer; the size, or -1.
long long load(const char* path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return -1;
  ByteBuffer data(static_cast<std::size_t>(file.tellg()));
  file.seekg(0);
  file.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return file ? static_cast<long long>(data.size()) : -1;
}

int run(const Floor& floor) {
  for (const char* input : floor.inputs) {
    if (load(input) < 0) {
      std::printf("error: read '%s'\n", input);
      return 1;
    }
  }
  std::vector<char> block(kBlockBytes, 0);
  for (const Continent& continent : continents) {
    std::ofstream file(continent.file_name, std::ios::binary | std::ios::trunc);
    for (std::size_t done = 0; done < floor.file_bytes; done += kBlockBytes) {
      file.write(block.data(),
                 static_cast<std::streamsize>(std::min(kBlockBytes, floor.file_bytes - done)));
    }
    file.close();
    if (file.fail()) {
      std::printf("error: write '%s'\n", continent.file_name);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "fdmosaic") == 0)
    return run({kDiskInputs, 118 + std::size_t{1344} * 2496});
  if (argc == 2 && std::strcmp(argv[1], "dirmosaic") == 0)
    return run({kDirectoryInputs, 118 + std::size_t{672} * 1248});
  std::printf("usage: mosaic_io_floor fdmosaic|dirmosaic\n");
  return 1;
}
