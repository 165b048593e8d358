/*
 * Makes all the demo data in memory, then writes it out as a separate step. The packed map and the
 * encoded tiles are kept as buffers, and the disk image is assembled from two of them; the file
 * lists pair names with views of these buffers, and writing walks the lists. The DemoFiles must
 * therefore outlive any list made from it, and its vectors must not change meanwhile.
 */
#include "demo/demo_files.h"

#include <fstream>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "demo/continent_generator.h"
#include "demo/ega_tile_art.h"
#include "demo/egc_tile_art.h"
#include "demo/map_file.h"
#include "demo/planar_encoding.h"
#include "testsupport/fdi_builder.h"

namespace {

// Stores the lowest byte first whatever the machine's byte order: 1232 becomes D0 04 00 00. The
// four bytes from at must already exist, as the vector is not grown.
void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

// The FDI container's header: a reserved word, the drive type (0x90, a 1.2 MB 2HD drive), the
// header and volume sizes, then the geometry: bytes per sector, sectors per track, heads and
// cylinders, all little-endian; the rest of the 4096 bytes stays zero.
std::vector<std::uint8_t> fdi_header(const FdiLayout& layout) {
  std::vector<std::uint8_t> header(kFdiHeaderBytes, 0);
  put32(header, 4, 0x90);
  put32(header, 8, static_cast<std::uint32_t>(kFdiHeaderBytes));
  put32(header, 12, static_cast<std::uint32_t>(layout.volume_size()));
  put32(header, 16, static_cast<std::uint32_t>(layout.sector_size));
  put32(header, 20, static_cast<std::uint32_t>(layout.sectors_per_track));
  put32(header, 24, static_cast<std::uint32_t>(layout.heads));
  put32(header, 28, static_cast<std::uint32_t>(layout.cylinders));
  return header;
}

std::string write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so a write that fails only at that point is caught by
  // the test below, as is a file that could not be opened.
  out.close();
  if (!out) return "can't write '" + path.string() + "'";
  return {};
}

}  // namespace

std::vector<std::uint8_t> make_demo_disk_image(const std::vector<std::uint8_t>& map_file,
                                               const std::vector<std::uint8_t>& egc_tile_file) {
  FdiBuilder builder(FdiGeometry::k1232Sectors);
  builder.add_volume_label("ORVANE DEMO");
  builder.add_file("MAP.BIN", map_file);
  builder.add_file("EGCTILES.BIN", egc_tile_file);
  std::vector<std::uint8_t> image = fdi_header(builder.layout());
  const std::vector<std::uint8_t> volume = builder.build_volume();
  // The volume follows the header directly: 4096 + 1232 * 1024 bytes make the 1265664 of the
  // finished image.
  image.insert(image.end(), volume.begin(), volume.end());
  return image;
}

// The order matters: packing needs the maps, and the disk image needs the packed map and the EGC
// tiles.
DemoFiles make_demo_files() {
  DemoFiles files;
  files.maps = make_demo_maps();
  files.map_file = pack_map_file(files.maps);
  files.ega_tile_file = encode_ega_tile_file(make_ega_demo_tiles());
  files.egc_tile_file = encode_egc_tile_file(make_egc_demo_tiles());
  files.disk_image = make_demo_disk_image(files.map_file, files.egc_tile_file);
  return files;
}

std::vector<DemoFile> demo_image_files(const DemoFiles& files) {
  return {{kDemoImageName, files.disk_image}};
}

// The map is the same buffer that goes into the disk image, so both editions show the same
// continents.
std::vector<DemoFile> demo_data_dir_files(const DemoFiles& files) {
  const std::string folder = std::string(kDemoDataDirName) + "/";
  return {{folder + "MAP.BIN", files.map_file}, {folder + "EGATILES.BIN", files.ega_tile_file}};
}

std::string write_demo_files(const DemoFiles& files, const std::filesystem::path& folder) {
  const std::filesystem::path data = folder / kDemoDataDirName;
  std::error_code error;
  // Making the data folder also makes the missing folders above it, so the disk image has a place
  // to go as well.
  std::filesystem::create_directories(data, error);
  if (error) return "can't make '" + data.string() + "': " + error.message();
  for (const auto& edition : {demo_image_files(files), demo_data_dir_files(files)}) {
    for (const DemoFile& file : edition) {
      const std::string failure =
          write_file(folder / std::filesystem::path(file.path).make_preferred(), file.bytes);
      // The first failure ends the run; files written before it stay on disk.
      if (!failure.empty()) return failure;
    }
  }
  return {};
}
