// Writes the inputs of the web page's tests, all made here from the project's own builders:
//   make_web_fixtures DIR
// DIR/demo/        the demo data: OV_Orvane.fdi and data/ (MAP.BIN, EGATILES.BIN)
// DIR/containers/  the demo image's volume in every floppy container the tools read
// DIR/shapes/      shape bitmaps of 16 x 4 tiles at every bit count, and one of odd tiles
// DIR/hostile/     files cut short or changed, by what they stand in for: disk/ (a disk
//                  image), map/ (MAP.BIN), tiles/ (EGATILES.BIN), shapes/ (a shape bitmap)
// DIR/large/       a shape bitmap whose maps need more memory than the page's module has
// The page's tests hand each file to the module and to the native program and compare.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "bitmap/palette_entry.h"
#include "demo/demo_files.h"
#include "testsupport/bmp_fixture.h"
#include "testsupport/fdi_builder.h"
#include "testsupport/file_bytes.h"
#include "testsupport/floppy_builders.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A fixed sequence, so that every run writes the same files.
class Numbers {
 public:
  std::uint32_t next(std::uint32_t below) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % below;
  }

 private:
  std::uint32_t state_ = 0x5EED;
};

Bytes cut(const Bytes& bytes, std::size_t length) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

// count bytes changed at random places in [from, to).
Bytes mutated(const Bytes& bytes, std::size_t from, std::size_t to, int count, Numbers& numbers) {
  Bytes out = bytes;
  for (int i = 0; i < count; ++i) {
    const std::size_t at = from + numbers.next(static_cast<std::uint32_t>(to - from));
    out[at] = static_cast<std::uint8_t>(out[at] ^ (1u + numbers.next(255)));
  }
  return out;
}

void put32(Bytes& bytes, std::size_t pos, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    bytes[pos + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void put16(Bytes& bytes, std::size_t pos, std::uint16_t value) {
  bytes[pos] = static_cast<std::uint8_t>(value);
  bytes[pos + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A shape bitmap of 16 x 4 tiles of tile x tile pixels in a pattern of all its colours.
Bytes shape_bitmap(int tile, int bit_count) {
  const int width = 16 * tile;
  const int height = 4 * tile;
  const int bytes_per_pixel = bit_count <= 8 ? 1 : bit_count / 8;
  Bytes pixels(static_cast<std::size_t>(width * height * bytes_per_pixel));
  const unsigned mask = bit_count < 8 ? (1u << bit_count) - 1 : 255u;
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 13) & mask);
  std::vector<PaletteEntry> palette;
  if (bit_count <= 8) {
    for (unsigned i = 0; i < (1u << bit_count); ++i) {
      palette.push_back(PaletteEntry{static_cast<std::uint8_t>(i * 37),
                                     static_cast<std::uint8_t>(255 - i * 11),
                                     static_cast<std::uint8_t>(i * 5 + 40), 0});
    }
  }
  return encode_bmp_fixture(width, height, bit_count, palette, pixels);
}

void write(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  write_file(path, bytes);
}

void write_containers(const fs::path& dir, const Bytes& fdi) {
  const FdiLayout layout = fdi_layout(FdiGeometry::k1232Sectors);
  const Bytes volume(fdi.begin() + static_cast<std::ptrdiff_t>(kFdiHeaderBytes), fdi.end());
  const FloppyDisk disk = disk_from_volume(volume, layout);
  FloppyDisk shuffled = disk;
  interleave_sectors(shuffled, 3);
  reverse_tracks(shuffled);
  FloppyDisk retries = disk;
  for (FloppyTrack& track : retries.tracks)
    track.sectors[3].retries = 1;
  FloppyDisk deleted = disk;
  find_sector(deleted, 0, 0, 6).deleted = true;  // the root directory's first sector

  write(dir / "game.d88", build_d88(disk));
  write(dir / "shuffled.d98", build_d88(shuffled));
  write(dir / "OLD.88D", build_d88(shuffled, {.old_header = true, .big_endian_count = true}));
  write(dir / "game.nfd", build_nfd_r0(shuffled));
  write(dir / "game1.nfd", build_nfd_r1(shuffled));
  write(dir / "retry.nfd", build_nfd_r1(retries));
  write(dir / "game.fdd", build_fdd(shuffled));
  write(dir / "game.dcp", build_dcp(volume, layout));
  write(dir / "omitted.dcu", build_dcp(volume, layout, {150, 151, 152, 153}));
  write(dir / "game.dim", build_dim(volume));
  write(dir / "game.dip", build_dip(volume));
  write(dir / "header256.fdi", build_fdi_with_header(volume, layout, 256));
  write(dir / "game.hdm", volume);
  write(dir / "deleted.d88", build_d88(deleted));
  Bytes protected_d88 = build_d88(disk);
  protected_d88[0x1A] = 0x10;  // the header's write-protect flag: read, but never written
  write(dir / "protected.d88", protected_d88);
}

void write_hostile(const fs::path& dir, const DemoFiles& demo) {
  Numbers numbers;
  const Bytes& fdi = demo.disk_image;
  const std::size_t volume = kFdiHeaderBytes;
  // Disk images: cut at the edges of the header and the volume's first sectors, and changed
  // in the boot sector, the FATs and the root directory (the map and tiles are data to draw).
  for (const std::size_t length :
       {std::size_t{0}, std::size_t{1}, volume, volume + 1024, fdi.size() / 2, fdi.size() - 1}) {
    write(dir / "disk" / ("cut-" + std::to_string(length) + ".fdi"), cut(fdi, length));
  }
  // The volume's boot sector fields, the start of the first FAT, and the root directory's
  // entries of MAP.BIN and EGCTILES.BIN (sectors of 1024 bytes: FAT at 1, directory at 5).
  const std::size_t regions[] = {volume, volume + 1024, volume + 5 * 1024};
  for (int i = 0; i < 24; ++i) {
    const std::size_t from = regions[i % 3];
    write(dir / "disk" / ("changed-" + std::to_string(i) + ".fdi"),
          mutated(fdi, from, from + 64, 1 + i % 4, numbers));
  }
  const Bytes d88 = build_d88(
      disk_from_volume(Bytes(fdi.begin() + static_cast<std::ptrdiff_t>(volume), fdi.end()),
                       fdi_layout(FdiGeometry::k1232Sectors)));
  write(dir / "disk" / "cut.d88", cut(d88, d88.size() / 2));
  Bytes lies = d88;
  put32(lies, 0x1C, 0x100000);
  write(dir / "disk" / "lies.d88", lies);
  for (int i = 0; i < 8; ++i) {
    write(dir / "disk" / ("changed-" + std::to_string(i) + ".d88"),
          mutated(d88, 0, 0x2B0 + 16 * 300, 1 + i % 4, numbers));
  }
  write(dir / "disk" / "empty.hdm", Bytes(1261568, 0));

  // The DOS edition's files: short, one byte short, longer, and changed.
  write(dir / "map" / "MAP.BIN", cut(demo.map_file, 13103));
  write(dir / "map" / "empty" / "MAP.BIN", Bytes{});
  Bytes longer_map = demo.map_file;
  longer_map.resize(longer_map.size() + 100, 0xEE);
  write(dir / "map" / "longer" / "MAP.BIN", longer_map);
  write(dir / "map" / "changed" / "MAP.BIN",
        mutated(demo.map_file, 0, demo.map_file.size(), 200, numbers));
  write(dir / "tiles" / "EGATILES.BIN", cut(demo.ega_tile_file, 6655));
  write(dir / "tiles" / "empty" / "EGATILES.BIN", Bytes{});
  write(dir / "tiles" / "changed" / "EGATILES.BIN",
        mutated(demo.ega_tile_file, 0, demo.ega_tile_file.size(), 300, numbers));

  // Shape bitmaps: cut, and with header fields that lie.
  const Bytes shape = shape_bitmap(4, 8);
  write(dir / "shapes" / "cut-10.bmp", cut(shape, 10));
  write(dir / "shapes" / "cut-54.bmp", cut(shape, 54));
  write(dir / "shapes" / "cut-half.bmp", cut(shape, shape.size() / 2));
  // Header fields that lie: [name, offset, value] (the bit count is 16 bits, the rest 32).
  struct HeaderLie {
    const char* name;
    std::size_t offset;
    std::uint32_t value;
  };
  const HeaderLie header_lies[] = {
      {"bits-3.bmp", 28, 3},
      {"compressed.bmp", 30, 1},
      {"zero-width.bmp", 18, 0},
      {"wide.bmp", 18, 0x7FFFFFF0},
      {"top-down.bmp", 22, static_cast<std::uint32_t>(-16)},
      {"not-16-by-4.bmp", 18, 60},
  };
  for (const HeaderLie& lie : header_lies) {
    Bytes bytes = shape;
    if (lie.offset == 28) {
      put16(bytes, lie.offset, static_cast<std::uint16_t>(lie.value));
    } else {
      put32(bytes, lie.offset, lie.value);
    }
    write(dir / "shapes" / lie.name, bytes);
  }
  for (int i = 0; i < 8; ++i) {
    write(dir / "shapes" / ("changed-" + std::to_string(i) + ".bmp"),
          mutated(shape, 0, 54 + 1024, 1 + i % 3, numbers));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::puts("usage: make_web_fixtures DIR");
    return 1;
  }
  try {
    const fs::path dir = argv[1];
    const DemoFiles demo = make_demo_files();
    const std::string failed = write_demo_files(demo, dir / "demo");
    if (!failed.empty()) {
      std::printf("make_web_fixtures: %s\n", failed.c_str());
      return 1;
    }
    write_containers(dir / "containers", demo.disk_image);
    for (const int bit_count : {1, 4, 8, 16, 24, 32}) {
      write(dir / "shapes" / ("tiles-" + std::to_string(bit_count) + ".bmp"),
            shape_bitmap(bit_count == 8 ? 32 : 8, bit_count));
    }
    // Tiles of 7 pixels: maps 588 pixels wide, whose rows end in part of a block of the
    // writer's packing and of the page's conversion to RGBA.
    write(dir / "shapes" / "tiles-4-odd.bmp", shape_bitmap(7, 4));
    write_hostile(dir / "hostile", demo);
    // 16 x 4 tiles of 512 x 512 pixels at one bit: a 2 MiB file, maps of 43008 x 39936 pixels.
    write(dir / "large" / "large-tiles.bmp", shape_bitmap(512, 1));
  } catch (const std::exception& e) {
    std::printf("make_web_fixtures: %s\n", e.what());
    return 1;
  }
  return 0;
}
