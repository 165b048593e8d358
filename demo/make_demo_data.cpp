// Writes the demo game data into the folder named on the command line:
//   OV_Orvane.fdi        the PC-98 edition's floppy image (MAP.BIN, EGCTILES.BIN)
//   data/MAP.BIN         the DOS edition's data directory
//   data/EGATILES.BIN
// The output is the same on every run and every platform.

#include <array>
#include <cstdio>
#include <exception>
#include <string>

#include "demo/cell_codes.h"
#include "demo/demo_files.h"

namespace {

// Every cell code should appear on some continent, so the demo shows every tile.
bool every_code_used(const DemoMaps& maps) {
  std::array<bool, kCellCodeCount> used{};
  for (const ContinentGrid& grid : maps) {
    for (const std::uint8_t code : grid.cells)
      used[code] = true;
  }
  for (int code = 0; code < kCellCodeCount; ++code) {
    if (!used[static_cast<std::size_t>(code)]) {
      std::printf("error: no continent uses cell code %d\n", code);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: make_demo_data FOLDER\n");
    return 1;
  }
  try {
    const DemoFiles files = make_demo_files();
    if (!every_code_used(files.maps)) return 1;
    const std::string failure = write_demo_files(files, argv[1]);
    if (!failure.empty()) {
      std::printf("error: %s\n", failure.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::printf("error: %s\n", e.what());
    return 1;
  }
  std::printf("demo data written to '%s'\n", argv[1]);
  return 0;
}
