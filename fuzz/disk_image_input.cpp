#include "fuzz/disk_image_input.h"

#include <algorithm>
#include <array>

#include "testsupport/fdi_builder.h"

namespace {

constexpr std::array<FdiGeometry, 3> kGeometries = {
    FdiGeometry::k1232Sectors, FdiGeometry::k1440Sectors, FdiGeometry::k1280Sectors};

// Lengths to read and write, around the sizes that matter: sectors, clusters, the tool's two
// files, and more than a volume holds.
constexpr std::array<std::size_t, 16> kLengths = {
    0, 1, 31, 32, 100, 511, 512, 1023, 1024, 1025, 13103, 13104, 13105, 30720, 65536, 0x134001};

std::vector<std::uint8_t> pattern(std::size_t n, unsigned seed) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) {
    bytes[i] = static_cast<std::uint8_t>((i * 13 + i / 256 + seed * 29) % 256);
  }
  return bytes;
}

// A subdirectory holding a file and another subdirectory first, so that their clusters come
// first in the data area; then the tool's two files, fragmented, and a small one.
FdiBuilder base_builder(FdiGeometry geometry) {
  FdiBuilder builder(geometry);
  const FdiDir subdir = builder.add_subdirectory(kFdiRoot, "SUBDIR");
  const FdiDir deeper = builder.add_subdirectory(subdir, "DEEPER");
  builder.add_file(subdir, "INNER.TXT", pattern(200, 1));
  builder.add_file(deeper, "FILE.BIN", pattern(1500, 2));
  builder.add_volume_label("ORVANE");
  builder.add_file("MAP.BIN", pattern(13104, 3), FdiEntryOptions().with_fragments());
  builder.add_file("EGCTILES.BIN", pattern(30720, 4));
  builder.add_file("small.txt", pattern(100, 5));
  return builder;
}

// The base images, built once per geometry and process.
const std::vector<std::uint8_t>& base_image(std::size_t geometry) {
  static std::array<std::vector<std::uint8_t>, 3> images;
  if (images[geometry].empty()) images[geometry] = base_builder(kGeometries[geometry]).build();
  return images[geometry];
}

// A length byte and that many bytes, from the cursor on.
std::string take_text(std::span<const std::uint8_t>& data, unsigned limit) {
  if (data.empty()) return {};
  const std::size_t length = std::min<std::size_t>(data[0] % limit, data.size() - 1);
  std::string text(data.begin() + 1, data.begin() + 1 + static_cast<std::ptrdiff_t>(length));
  data = data.subspan(1 + length);
  return text;
}

}  // namespace

void parse_disk_image_input(std::span<const std::uint8_t> data, DiskImageInput& input) {
  const std::uint8_t choice = data.empty() ? 0 : data[0];
  const std::uint8_t flags = data.size() < 2 ? 0 : data[1];
  data = data.subspan(std::min<std::size_t>(2, data.size()));
  const std::size_t geometry = choice % 3u;
  const bool bare_volume = choice / 3u % 2u == 1;
  input.ignore_case_read = flags & 1;
  input.ignore_case_walk = flags >> 1 & 1;
  input.ignore_case_write = flags >> 2 & 1;
  input.write_whole_file = (flags & 8) != 0;
  input.write_length = kLengths[flags >> 4];
  input.name = take_text(data, 17);
  input.path = take_text(data, 49);

  const std::vector<std::uint8_t>& base = base_image(geometry);
  const std::size_t volume_start = bare_volume ? 0 : kFdiHeaderBytes;
  input.image.assign(base.begin() + static_cast<std::ptrdiff_t>(bare_volume ? kFdiHeaderBytes : 0),
                     base.end());
  const std::size_t overlay = std::min(data.size(), input.image.size() - volume_start);
  std::copy_n(data.begin(), overlay,
              input.image.begin() + static_cast<std::ptrdiff_t>(volume_start));
  input.volume_offset = static_cast<std::int32_t>(volume_start);
}

std::vector<std::uint8_t> base_volume_front(int geometry, int clusters) {
  const auto g = static_cast<std::size_t>(geometry);
  const FdiLayout layout = fdi_layout(kGeometries[g]);
  const std::size_t length = layout.cluster_offset(2 + clusters);
  const std::vector<std::uint8_t>& base = base_image(g);
  const auto start = base.begin() + static_cast<std::ptrdiff_t>(kFdiHeaderBytes);
  return {start, start + static_cast<std::ptrdiff_t>(length)};
}

std::vector<std::uint8_t> encode_disk_image_input(int geometry, bool bare_volume,
                                                  std::uint8_t flags, const std::string& name,
                                                  const std::string& path,
                                                  std::span<const std::uint8_t> overlay) {
  std::vector<std::uint8_t> bytes;
  // Reserved whole: g++ 12 at -O3 otherwise warns (wrongly) of a write past the first block.
  bytes.reserve(3 + name.size() + path.size() + overlay.size());
  bytes.push_back(static_cast<std::uint8_t>(geometry + (bare_volume ? 3 : 0)));
  bytes.push_back(flags);
  bytes.push_back(static_cast<std::uint8_t>(name.size()));
  bytes.insert(bytes.end(), name.begin(), name.end());
  bytes.push_back(static_cast<std::uint8_t>(path.size()));
  bytes.insert(bytes.end(), path.begin(), path.end());
  bytes.insert(bytes.end(), overlay.begin(), overlay.end());
  return bytes;
}
