// Writes the seed corpora of the fuzz targets, made from the project's own fixture builders:
//   make_fuzz_seeds DIR
// creates DIR/bitmap_reader_fuzzer, DIR/disk_image_fuzzer, DIR/floppy_container_fuzzer,
// DIR/map_render_fuzzer, DIR/sheet_import_fuzzer and DIR/tiled_map_fuzzer with a few small
// inputs each.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "bitmap/palette_entry.h"
#include "fuzz/disk_image_input.h"
#include "testsupport/bmp_fixture.h"
#include "testsupport/fdi_builder.h"
#include "testsupport/file_bytes.h"
#include "testsupport/floppy_builders.h"
#include "testsupport/tiled_fixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void put_le32(Bytes& bytes, std::size_t pos, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[pos + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

Bytes bmp(int width, int height, int bit_count) {
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                            static_cast<std::size_t>((bit_count + 7) / 8);
  Bytes pixels(count);
  const unsigned mask = bit_count < 8 ? (1u << bit_count) - 1 : 255u;
  for (std::size_t i = 0; i < count; ++i)
    pixels[i] = static_cast<std::uint8_t>((i * 37 + i / 7) & mask);
  std::vector<PaletteEntry> palette;
  if (bit_count <= 8) {
    for (unsigned i = 0; i < (1u << bit_count); ++i) {
      palette.push_back(PaletteEntry{static_cast<std::uint8_t>(i * 16),
                                     static_cast<std::uint8_t>(255 - i),
                                     static_cast<std::uint8_t>(i * 5), 0});
    }
  }
  return encode_bmp_fixture(width, height, bit_count, palette, pixels);
}

// BMP files of every bit count: shape bitmaps of 16 x 4 tiles of 2 x 1 pixels, odd sizes that
// need fill bits and bytes, missing lengths and trailing bytes.
std::vector<Bytes> bitmap_seeds() {
  std::vector<Bytes> seeds;
  for (const int bit_count : {1, 4, 8, 16, 24, 32}) {
    seeds.push_back(bmp(32, 4, bit_count));
    seeds.push_back(bmp(5, 3, bit_count));
  }
  Bytes no_lengths = bmp(3, 2, 24);
  put_le32(no_lengths, 2, 0);   // file_size
  put_le32(no_lengths, 34, 0);  // image_size
  seeds.push_back(no_lengths);
  Bytes trailing = bmp(16, 4, 4);
  trailing.resize(trailing.size() + 9, 0xEE);
  put_le32(trailing, 2, static_cast<std::uint32_t>(trailing.size()));
  seeds.push_back(trailing);
  return seeds;
}

// The front of each geometry's volume, unchanged, with the tool's names and a path into the
// subdirectories; and short inputs that change nothing but the boot sector.
std::vector<Bytes> disk_image_seeds() {
  std::vector<Bytes> seeds;
  for (int geometry = 0; geometry < 3; ++geometry) {
    const Bytes front = base_volume_front(geometry, 3);
    // Read and write 13104 bytes, letter case ignored everywhere.
    seeds.push_back(
        encode_disk_image_input(geometry, false, 0xB7, "MAP.BIN", "SUBDIR/DEEPER", front));
    // The whole stored size, exact letter case, a bare volume.
    seeds.push_back(encode_disk_image_input(geometry, true, 0x08, "small.txt", "/SUBDIR//", front));
    seeds.push_back(
        encode_disk_image_input(geometry, false, 0x4F, "INNER.TXT", "subdir", Bytes(64, 0)));
  }
  return seeds;
}

// One small file of each container that holds sector IDs or a track map: only cylinder 0 of a
// volume with MAP.BIN (boot sector, FAT, root directory and the file's first clusters), so
// that the image opens and its reads run into missing sectors. Marked, interleaved and
// reordered sectors, retry copies, filled sectors (one of them MAP.BIN's, so that writing it
// back stores it anew), and a D88 file of two disks. DIP, FDI and raw images are known by
// their size alone, a whole volume: disk_image_fuzzer covers those.
std::vector<Bytes> floppy_container_seeds() {
  std::vector<Bytes> seeds;
  for (const FdiGeometry geometry : {FdiGeometry::k1232Sectors, FdiGeometry::k1280Sectors}) {
    FdiBuilder builder(geometry);
    Bytes map(13104);
    for (std::size_t i = 0; i < map.size(); ++i)
      map[i] = static_cast<std::uint8_t>(i * 13 + 5);
    builder.add_file("MAP.BIN", map);
    const Bytes volume = builder.build_volume();
    FloppyDisk disk = disk_from_volume(volume, builder.layout());
    disk.tracks.resize(2);
    interleave_sectors(disk, 3);
    reverse_tracks(disk);
    disk.tracks[0].sectors[1].status = 0xB0;
    disk.tracks[1].sectors[2].deleted = true;
    disk.tracks[1].sectors[3].retries = 1;
    const Bytes d88 = build_d88(disk);
    seeds.push_back(d88);
    if (geometry == FdiGeometry::k1232Sectors) {
      Bytes two = d88;
      two.insert(two.end(), d88.begin(), d88.end());
      seeds.push_back(two);
      seeds.push_back(build_nfd_r0(disk));
      seeds.push_back(build_nfd_r1(disk));
      std::vector<std::size_t> omitted;
      for (std::size_t t = 2; t < 154; ++t)
        omitted.push_back(t);
      seeds.push_back(build_dcp(volume, builder.layout(), omitted));
      seeds.push_back(build_dim(volume, omitted));
    }
    seeds.push_back(build_fdd(disk));
    // C=0 H=1 R=8 lies in MAP.BIN in both geometries.
    FloppyDisk filled = disk;
    FloppySector& in_map = find_sector(filled, 0, 1, 8);
    std::fill(in_map.data.begin(), in_map.data.end(), std::uint8_t{0x11});
    seeds.push_back(build_fdd(filled));
  }
  return seeds;
}

// Every bit count, tile sizes from 1 to 8, and short and long map patterns.
std::vector<Bytes> map_render_seeds() {
  std::vector<Bytes> seeds;
  for (std::uint8_t b = 0; b < 6; ++b) {
    Bytes seed = {b, static_cast<std::uint8_t>(b + 1), static_cast<std::uint8_t>(7 - b),
                  static_cast<std::uint8_t>(b * 33)};
    const std::size_t map_bytes = b % 2 == 0 ? 42 : 300;
    for (std::size_t i = 0; i < map_bytes; ++i)
      seed.push_back(static_cast<std::uint8_t>(i * 17 + b));
    seeds.push_back(seed);
  }
  return seeds;
}

// Sheets of each edition's size, behind the byte that picks the edition and nearest: in the
// edition's palette at 4 bits (the PC-98 palette's halves told apart and alike), at 24 bits,
// with a pixel of another colour, and of the other edition's size.
std::vector<Bytes> sheet_import_seeds() {
  std::vector<Bytes> seeds;
  for (const int flag_bits : {0, 1, 2, 3}) {
    const auto flags = static_cast<std::uint8_t>(flag_bits);
    const bool dos = (flags & 1) != 0;
    const int width = dos ? 256 : 512;
    const int height = dos ? 64 : 128;
    std::vector<PaletteEntry> palette;
    for (unsigned i = 0; i < 16; ++i) {
      const auto on = static_cast<std::uint8_t>(dos ? ((i & 8) != 0 ? 0xFF : 0xAA) : 0xFF);
      const auto off = static_cast<std::uint8_t>(dos && (i & 8) != 0 ? 0x55 : 0);
      palette.push_back(PaletteEntry{(i & 1) != 0 ? on : off, (i & (dos ? 2 : 4)) != 0 ? on : off,
                                     (i & (dos ? 4 : 2)) != 0 ? on : off,
                                     static_cast<std::uint8_t>(!dos && (i & 8) != 0 ? 0xFF : 0)});
    }
    Bytes pixels(static_cast<std::size_t>(width * height));
    for (std::size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 97) & 15);
    Bytes rgb;
    for (const std::uint8_t index : pixels) {
      const PaletteEntry& c = palette[index];
      rgb.insert(rgb.end(), {c.blue, c.green, c.red});
    }
    const auto with_flags = [flags](Bytes file) {
      file.insert(file.begin(), flags);
      return file;
    };
    seeds.push_back(with_flags(encode_bmp_fixture(width, height, 4, palette, pixels)));
    seeds.push_back(with_flags(encode_bmp_fixture(width, height, 24, {}, rgb)));
    rgb[3 * 33] = 0x12;
    seeds.push_back(with_flags(encode_bmp_fixture(width, height, 24, {}, rgb)));
    if (!dos) {
      for (PaletteEntry& entry : palette)
        entry.reserved = 0;
      seeds.push_back(with_flags(encode_bmp_fixture(width, height, 4, palette, pixels)));
    }
    seeds.push_back(with_flags(bmp(dos ? 512 : 256, dos ? 128 : 64, 8)));
  }
  return seeds;
}

// Tiled maps of each edition with an embedded tileset (the fuzzer has no tileset file beside
// it): as an array, as Base64, and with a cell of each kind that is refused.
std::vector<Bytes> tiled_map_seeds() {
  std::vector<Bytes> seeds;
  const auto as_bytes = [](const nlohmann::json& value) {
    const std::string text = value.dump();
    return Bytes(text.begin(), text.end());
  };
  for (const int tile_size : {16, 32}) {
    std::vector<std::uint32_t> numbers(kTiledCellCount, 1);
    for (std::size_t i = 0; i < numbers.size(); i += 7)
      numbers[i] = 3;
    nlohmann::json m = tiled_map_fixture(tile_size, numbers);
    nlohmann::json tileset = tiled_tileset_fixture(tile_size);
    tileset["firstgid"] = 1;
    m["tilesets"] = nlohmann::json::array({tileset});
    seeds.push_back(as_bytes(m));
    nlohmann::json base64 = m;
    base64["layers"][0]["encoding"] = "base64";
    base64["layers"][0]["data"] = tiled_base64(numbers);
    seeds.push_back(as_bytes(base64));
    for (const std::uint32_t wrong : {0u, 0x80000001u, 6u}) {
      nlohmann::json refused = m;
      refused["layers"][0]["data"][100] = wrong;
      seeds.push_back(as_bytes(refused));
    }
  }
  return seeds;
}

void write_corpus(const fs::path& dir, const std::vector<Bytes>& seeds) {
  fs::create_directories(dir);
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    write_file(dir / ("seed-" + std::to_string(i)), seeds[i]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::puts("usage: make_fuzz_seeds DIR");
    return 1;
  }
  try {
    const fs::path dir = argv[1];
    write_corpus(dir / "bitmap_reader_fuzzer", bitmap_seeds());
    write_corpus(dir / "disk_image_fuzzer", disk_image_seeds());
    write_corpus(dir / "floppy_container_fuzzer", floppy_container_seeds());
    write_corpus(dir / "map_render_fuzzer", map_render_seeds());
    write_corpus(dir / "sheet_import_fuzzer", sheet_import_seeds());
    write_corpus(dir / "tiled_map_fuzzer", tiled_map_seeds());
  } catch (const std::exception& e) {
    std::printf("make_fuzz_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
