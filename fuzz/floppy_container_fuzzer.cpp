// Fuzz target: any bytes as a floppy image file, opened through the container layer (D88, NFD
// r0 and r1, FDD, DCP, DIM, DIP, FDI, raw), then the tool's two files read out of the volume,
// MAP.BIN written with new contents and the volume written back into the file. Cut, looping
// and overlapping containers must end in a message, never outside a buffer; the same bytes
// opened from memory give the same record; and a file written back opens again to the very
// volume that was written, or the write-back was refused.
//
// Input: the image file itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "container/container_file.h"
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

// The volume inside an opened image.
std::span<const std::uint8_t> volume_of(const DiskImage& image) {
  return std::span<const std::uint8_t>(image.image_data)
      .subspan(static_cast<std::size_t>(image.volume_offset));
}

// New contents for MAP.BIN, from the input itself: one repeated byte (which an FDD file may
// hold as a fill byte) or the input's own bytes, so that some sectors change and some stay.
std::vector<std::uint8_t> new_map(std::span<const std::uint8_t> input) {
  std::vector<std::uint8_t> map(13104, input.empty() ? 0 : input.back());
  if (!input.empty() && input.back() % 2 == 1) {
    for (std::size_t i = 0; i < map.size(); ++i)
      map[i] = static_cast<std::uint8_t>(input[i % input.size()] ^ (i / 1024));
  }
  return map;
}

// Writes MAP.BIN into the volume (a broken chain may stop it part way, the sectors before the
// break written) and the volume back into the file; what is written back opens again to the
// same volume, with the same marks.
void write_back(DiskImage& image, ContainerFile& file, std::span<const std::uint8_t> input) {
  const int written = write_image_file(image, "MAP.BIN", new_map(input), 1);
  FUZZ_CHECK(written == 0 || written == -1);
  const std::span<const std::uint8_t> held = container_file_bytes(file, image);
  const std::vector<std::uint8_t> before(held.begin(), held.end());
  const int stored = write_back_floppy_image(file, image, "floppy");
  FUZZ_CHECK(stored == 0 || stored == -1);
  const std::span<const std::uint8_t> after = container_file_bytes(file, image);
  if (stored < 0) {
    // Refused: the file stays as it was.
    FUZZ_CHECK(std::equal(after.begin(), after.end(), before.begin(), before.end()));
    return;
  }
  const std::vector<std::uint8_t> copy(after.begin(), after.end());
  DiskImage again;
  FUZZ_CHECK(open_floppy_image(again, copy, "again") == 0);
  FUZZ_CHECK(again.container == image.container && again.volume_offset == image.volume_offset);
  const std::span<const std::uint8_t> read_back = volume_of(again);
  const std::span<const std::uint8_t> volume = volume_of(image);
  FUZZ_CHECK(std::equal(read_back.begin(), read_back.end(), volume.begin(), volume.end()));
  FUZZ_CHECK(again.sector_marks.marks == image.sector_marks.marks);
  free_disk_image(again);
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
  ContainerFile file;
  const int opened = open_floppy_image(image, file, path.c_str());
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
    write_back(image, file, {data, size});
  } else {
    FUZZ_CHECK(image.image_data.empty() && image.image_length == 0);
  }
  free_disk_image(image);
  return 0;
}
