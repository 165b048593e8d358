// Fuzz target: FDI images of every accepted length whose volume starts with fuzzed bytes (boot
// sector, FAT copies, root directory and the first clusters), opened from a file and then
// searched, read and written through read_image_file, image_file_size, walk_dir_path and
// write_image_file with fuzzed names and paths.
//
// Input: byte 0 picks the geometry and whether the FDI header is there; byte 1 holds the
// letter-case flags and the length of the data to write; then a file name and a directory path,
// each a length byte and that many bytes; the rest overwrites the volume from its first byte.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "diskimage/dir_lookup.h"
#include "diskimage/disk_image.h"
#include "diskimage/image_file.h"
#include "fuzz/disk_image_input.h"
#include "fuzz/fuzz_support.h"

namespace {

// Larger than any file that fits a volume; a stored size beyond it is read into this much.
constexpr std::size_t kLargestBuffer = 0x134000 + 1;

// Reads a file into a buffer of a given size; the result must be 0 or -1.
void read_into(DiskImage& image, const char* name, std::size_t size, int ignore_case) {
  std::vector<std::uint8_t> buffer(std::min(size, kLargestBuffer), 0x5A);
  const int result = read_image_file(image, name, buffer, ignore_case);
  FUZZ_CHECK(result == 0 || result == -1);
}

// write_image_file may change file contents only: everything in front of the data area (the
// FDI header, boot sector, both FAT copies and the root directory) and the decoded FAT stay.
void write_and_check(DiskImage& image, const char* name, std::size_t size, int ignore_case) {
  const auto data_area = static_cast<std::size_t>(sector_offset(image, image.data_start));
  const std::vector<std::uint8_t> front(
      image.image_data.begin(), image.image_data.begin() + static_cast<std::ptrdiff_t>(data_area));
  const std::vector<std::int32_t> fat = image.fat;
  std::vector<std::uint8_t> data(std::min(size, kLargestBuffer));
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<std::uint8_t>(i * 7 + 3);

  const int result = write_image_file(image, name, data, ignore_case);
  FUZZ_CHECK(result == 0 || result == -1);
  FUZZ_CHECK(image.image_data.size() == image.image_length);
  FUZZ_CHECK(std::equal(front.begin(), front.end(), image.image_data.begin()));
  FUZZ_CHECK(image.fat == fat);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  silence_stdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Kept from run to run, so that the image's megabyte is not allocated afresh every time.
  static DiskImageInput input;
  parse_disk_image_input({data, size}, input);
  const std::string& path = scratch_file("disk");
  write_scratch_file(path, input.image);

  DiskImage image;
  // Every accepted length opens, whatever the bytes: nothing inside the volume is checked.
  FUZZ_CHECK(open_disk_image(image, path.c_str(), input.volume_offset) == 0);
  FUZZ_CHECK(image.image_length == input.image.size());

  // The tool's two reads, into its own buffer sizes.
  read_into(image, "MAP.BIN", 13104, 1);
  read_into(image, "EGCTILES.BIN", 30720, 1);

  const char* name = input.name.c_str();
  const std::int64_t file_size = image_file_size(image, name, input.ignore_case_read);
  FUZZ_CHECK(file_size >= -1 && file_size <= 0xFFFFFFFFll);
  if (file_size >= 0) {
    read_into(image, name, static_cast<std::size_t>(file_size), input.ignore_case_read);
  }
  read_into(image, name, input.write_length, input.ignore_case_read);

  std::int32_t cluster = -1;
  std::int32_t budget = -1;
  const int walked =
      walk_dir_path(image, input.path.c_str(), cluster, budget, input.ignore_case_walk);
  FUZZ_CHECK(walked == 0 || walked == -1);
  if (walked == 0) {
    // Search the directory reached, which may be a subdirectory with a fuzzed chain.
    ShortNameKey key{};
    if (make_short_name(key, name) == 0) {
      const std::optional<DirEntry> entry =
          find_dir_entry(image, cluster, budget, key, input.ignore_case_walk);
      if (entry) {
        const auto begin = image.image_data.data();
        FUZZ_CHECK(entry->data() >= begin &&
                   entry->data() + entry->size() <= begin + image.image_data.size());
      }
    }
  }

  const std::size_t write_length = input.write_whole_file && file_size >= 0
                                       ? static_cast<std::size_t>(file_size)
                                       : input.write_length;
  write_and_check(image, name, write_length, input.ignore_case_write);

  free_disk_image(image);
  FUZZ_CHECK(image.image_data.empty() && image.fat.empty() && image.image_length == 0);
  return 0;
}
