// Writes the demo floppy image's volume as a D88 file, its tracks interleaved and stored in
// reverse order as real D88 files may hold them, for the benchmark of mapedit import into a
// D88 image beside the FDI image of the same volume (bench/mapedit.sh).
//   make_demo_d88 OUT.d88
#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

#include "demo/demo_files.h"
#include "testsupport/fdi_builder.h"
#include "testsupport/file_bytes.h"
#include "testsupport/floppy_builders.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::puts("usage: make_demo_d88 OUT.d88");
    return 1;
  }
  try {
    const std::vector<std::uint8_t> fdi = make_demo_files().disk_image;
    const std::vector<std::uint8_t> volume(fdi.begin() + kFdiHeaderBytes, fdi.end());
    FloppyDisk disk = disk_from_volume(volume, fdi_layout(FdiGeometry::k1232Sectors));
    interleave_sectors(disk, 3);
    reverse_tracks(disk);
    write_file(argv[1], build_d88(disk));
  } catch (const std::exception& error) {
    std::printf("error: %s\n", error.what());
    return 1;
  }
  return 0;
}
