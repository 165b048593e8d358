// Fuzz target: any bytes as a floppy image file, opened through the container layer (D88, NFD
// r0 and r1, FDD, DCP, DIM, DIP, FDI, raw), then the tool's two files read out of the volume.
// Cut, looping and overlapping containers must end in a message, never outside a buffer, and
// the same bytes opened from memory give the same record.
//
// Input: the image file itself.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "container/floppy_container.h"
#include "diskimage/disk_image.h"
#include "diskimage/image_file.h"
#include "fuzz/fuzz_support.h"

namespace {

void read_into(DiskImage& image, const char* name, std::size_t size) {
  std::vector<std::uint8_t> buffer(size, 0x5A);
  const int result = read_image_file(image, name, buffer, 1);
  FUZZ_CHECK(result == 0 || result == -1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  silence_stdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = scratch_file("floppy");
  write_scratch_file(path, {data, size});

  DiskImage image;
  const int opened = open_floppy_image(image, path.c_str());
  FUZZ_CHECK(opened == 0 || opened == -1);
  {
    // The same bytes from memory open to the same record.
    DiskImage from_memory;
    FUZZ_CHECK(open_floppy_image(from_memory, {data, size}, path.c_str()) == opened);
    FUZZ_CHECK(from_memory.image_data == image.image_data &&
               from_memory.volume_offset == image.volume_offset &&
               from_memory.container == image.container && from_memory.fat == image.fat &&
               from_memory.sector_marks.marks == image.sector_marks.marks);
  }
  if (opened == 0) {
    // The volume is one of the format table's, and lies wholly inside the buffer.
    FUZZ_CHECK(image.image_data.size() == image.image_length);
    FUZZ_CHECK(image.volume_offset >= 0);
    FUZZ_CHECK(static_cast<std::int64_t>(image.total_sectors) * image.sector_size +
                   image.volume_offset ==
               static_cast<std::int64_t>(image.image_length));
    FUZZ_CHECK(image.sector_marks.marks.empty() ||
               image.sector_marks.marks.size() == static_cast<std::size_t>(image.total_sectors));
    read_into(image, "MAP.BIN", 13104);
    read_into(image, "EGCTILES.BIN", 30720);
  } else {
    FUZZ_CHECK(image.image_data.empty() && image.image_length == 0);
  }
  free_disk_image(image);
  return 0;
}
