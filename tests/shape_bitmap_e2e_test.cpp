// Both tools drawing with a shape bitmap: BMP files of every bit count made here or by
// ImageMagick, the output files checked against an independent reference rendering, and the
// ways a shape bitmap can fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "bitmap/palette_entry.h"
#include "testsupport/bmp_fixture.h"
#include "testsupport/fdi_builder.h"
#include "testsupport/file_bytes.h"
#include "testsupport/map_outputs.h"
#include "testsupport/reference_render.h"
#include "testsupport/run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr std::array<std::uint8_t, 16> kDiskCellToTile = {0,  1,  2,  3,  4,  6,  7,  9,
                                                          52, 11, 12, 13, 14, 16, 17, 18};
constexpr std::array<std::uint8_t, 16> kDirectoryCellToTile = {0,  1,  2,  3,  4,  6,  7,  9,
                                                               10, 11, 12, 13, 14, 16, 17, 18};
constexpr std::size_t kMapFileBytes = kMapBinBytes;

const std::array<std::string, 4>& kFiles = kMapOutputFiles;
const std::vector<std::string>& kTitles = kMapTitleLines;

constexpr const char* kShapeName = "shapes.bmp";
constexpr const char* kImageMagick = "/usr/bin/convert";

enum class Tool { kFdmosaic, kDirmosaic };
constexpr std::array<Tool, 2> kTools = {Tool::kFdmosaic, Tool::kDirmosaic};

const char* tool_name(Tool tool) {
  return tool == Tool::kFdmosaic ? "fdmosaic" : "dirmosaic";
}

std::span<const std::uint8_t, 16> cell_to_tile(Tool tool) {
  return tool == Tool::kFdmosaic ? std::span<const std::uint8_t, 16>(kDiskCellToTile)
                                 : std::span<const std::uint8_t, 16>(kDirectoryCellToTile);
}

// A MAP.BIN of random bytes: every cell code turns up in every continent.
const std::vector<std::uint8_t>& map_file() {
  static const std::vector<std::uint8_t> map = [] {
    std::vector<std::uint8_t> bytes(kMapFileBytes);
    std::mt19937 random(5);
    for (std::uint8_t& b : bytes)
      b = static_cast<std::uint8_t>(random());
    return bytes;
  }();
  return map;
}

// Puts MAP.BIN where the tool reads it and no tile file beside it: for fdmosaic into
// OV_Orvane.fdi, for dirmosaic into dir itself.
void put_map(const fs::path& dir, Tool tool) {
  if (tool == Tool::kFdmosaic) {
    FdiBuilder builder(FdiGeometry::k1232Sectors);
    builder.add_file("MAP.BIN", map_file());
    builder.write(dir / "OV_Orvane.fdi");
  } else {
    write_file(dir / "MAP.BIN", map_file());
  }
}

ProgramResult run_tool(Tool tool, const fs::path& dir, const std::vector<std::string>& args) {
  std::vector<std::string> command = tool == Tool::kFdmosaic
                                         ? tool_command("FDMOSAIC_PROGRAM", FDMOSAIC_BUILT_PATH)
                                         : tool_command("DIRMOSAIC_PROGRAM", DIRMOSAIC_BUILT_PATH);
  command.insert(command.end(), args.begin(), args.end());
  return run_program(command, dir, "");
}

void expect_quiet_stderr(const ProgramResult& result) {
  if (!running_under_emulator()) {
    EXPECT_EQ(result.err, "");
  }
}

// Byte offset of the first difference, or the common length when one is a prefix of the other.
std::size_t first_difference(const std::vector<std::uint8_t>& a,
                             const std::vector<std::uint8_t>& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i])
    ++i;
  return i;
}

std::uint32_t le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes.at(at) | bytes.at(at + 1) << 8 | bytes.at(at + 2) << 16 |
                                    bytes.at(at + 3) << 24);
}
unsigned le16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<unsigned>(bytes.at(at) | bytes.at(at + 1) << 8);
}

// A shape bitmap's contents in memory encoding, with its palette (none above 8 bits).
struct ShapeImage {
  int width = 0;
  int height = 0;
  int bit_count = 0;
  std::vector<PaletteEntry> palette;
  std::vector<std::uint8_t> pixels;

  [[nodiscard]] ReferenceSheet sheet() const {
    return ReferenceSheet{width / 16, height / 4, (bit_count + 7) / 8, pixels};
  }
  [[nodiscard]] std::vector<std::uint8_t> file() const {
    return encode_bmp_fixture(width, height, bit_count, palette, pixels);
  }
};

// Pixels that differ from tile to tile and row to row (a cheap hash, so that large images
// stay quick to make), and a palette whose reserved bytes are not 0.
ShapeImage make_shape_image(int width, int height, int bit_count) {
  ShapeImage image{width, height, bit_count, {}, {}};
  if (bit_count <= 8) {
    for (unsigned i = 0; i < (1u << bit_count); ++i) {
      image.palette.push_back(PaletteEntry{
          static_cast<std::uint8_t>(i * 37 + 1), static_cast<std::uint8_t>(i * 91 + 7),
          static_cast<std::uint8_t>(255 - i * 13), static_cast<std::uint8_t>(i * 5 + 3)});
    }
  }
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                            static_cast<std::size_t>((bit_count + 7) / 8);
  image.pixels.resize(bytes);
  const std::uint32_t mask = bit_count <= 8 ? (1u << bit_count) - 1 : 0xFFu;
  for (std::size_t i = 0; i < bytes; ++i) {
    const auto hash = static_cast<std::uint32_t>((i + 1) * 2654435761u);
    image.pixels[i] = static_cast<std::uint8_t>((hash >> 13) & mask);
  }
  return image;
}

void put_le32(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

// A shape bitmap whose pixels are all 0, stretched from a file of one row, so that a large
// one costs no more than its bytes.
std::vector<std::uint8_t> blank_file(int width, int height, int bit_count) {
  const ShapeImage row = make_shape_image(width, 1, bit_count);
  const std::vector<std::uint8_t> zeros(row.pixels.size(), 0);
  std::vector<std::uint8_t> bytes = encode_bmp_fixture(width, 1, bit_count, row.palette, zeros);
  const std::size_t data_offset = le32(bytes, 10);
  const std::size_t data_size = (bytes.size() - data_offset) * static_cast<std::size_t>(height);
  bytes.resize(data_offset + data_size, 0);
  put_le32(bytes, 2, bytes.size());
  put_le32(bytes, 22, static_cast<std::size_t>(height));
  put_le32(bytes, 34, data_size);
  return bytes;
}

// The four files expected from a tool drawing with a shape image.
std::array<std::vector<std::uint8_t>, 4> expected_files(Tool tool, const ShapeImage& image) {
  std::array<std::vector<std::uint8_t>, 4> files;
  for (int i = 0; i < 4; ++i) {
    files[static_cast<std::size_t>(i)] = reference_map_bmp(
        map_file(), i, cell_to_tile(tool), image.sheet(), image.bit_count, image.palette);
  }
  return files;
}

// What the test does to the encoded shape bitmap before a run.
enum class Damage {
  kNone,
  kMissing,      // not written
  kRowsCut,      // the last stored row one byte short
  kBitCount2,    // a bit count the reader does not know
  kZeroLengths,  // image_size and file_size 0: the reader warns twice and goes on
};

std::vector<std::uint8_t> damaged(std::vector<std::uint8_t> bytes, Damage damage) {
  switch (damage) {
    case Damage::kRowsCut:
      bytes.pop_back();
      break;
    case Damage::kBitCount2:
      bytes[28] = 2;
      break;
    case Damage::kZeroLengths:
      for (std::size_t at : {std::size_t{2}, std::size_t{34}}) {
        for (std::size_t i = 0; i < 4; ++i)
          bytes[at + i] = 0;
      }
      break;
    case Damage::kNone:
    case Damage::kMissing:
      break;
  }
  return bytes;
}

struct RunCase {
  const char* name;
  int width;
  int height;
  int bit_count;
  Damage damage = Damage::kNone;
  // The whole standard output when the run fails; the lines before the titles when it succeeds.
  std::vector<std::string> lines = {};
  int status = 0;
  bool blank = false;  // all pixels 0, for images too large to make pixel by pixel
};

void PrintTo(const RunCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<std::string> read_fails(std::vector<std::string> causes) {
  causes.insert(causes.end(),
                {"error: read 'shapes.bmp'", "error: read shape bitmap 'shapes.bmp'"});
  return causes;
}

std::vector<std::string> refused(const std::string& cause) {
  return {cause, "error: read shape bitmap 'shapes.bmp'"};
}

class ShapeBitmapRunTest : public testing::TestWithParam<RunCase> {};

// Each case runs both tools with the same shape bitmap and MAP.BIN, without any tile file.
TEST_P(ShapeBitmapRunTest, DrawsWithTheShapeBitmapOrFails) {
  const RunCase& c = GetParam();
  const ShapeImage image =
      c.blank ? ShapeImage{} : make_shape_image(c.width, c.height, c.bit_count);
  const std::vector<std::uint8_t> file =
      c.blank ? blank_file(c.width, c.height, c.bit_count) : damaged(image.file(), c.damage);
  for (const Tool tool : kTools) {
    SCOPED_TRACE(tool_name(tool));
    const TempDir work;
    put_map(work.path(), tool);
    if (c.damage != Damage::kMissing) write_file(work.path() / kShapeName, file);

    const ProgramResult result = run_tool(tool, work.path(), {"--shape", kShapeName});

    EXPECT_EQ(result.exit_status, c.status);
    std::vector<std::string> lines = c.lines;
    if (c.status == 0) lines.insert(lines.end(), kTitles.begin(), kTitles.end());
    EXPECT_EQ(split_lines(result.out), lines);
    expect_quiet_stderr(result);

    if (c.status != 0) {
      for (const std::string& name : kFiles)
        EXPECT_FALSE(fs::exists(work.path() / name)) << name;
      continue;
    }
    const std::array<std::vector<std::uint8_t>, 4> expected = expected_files(tool, image);
    for (std::size_t i = 0; i < kFiles.size(); ++i) {
      SCOPED_TRACE(kFiles[i]);
      const std::vector<std::uint8_t> actual = read_file(work.path() / kFiles[i]);
      // The shape bitmap's bit count, and its palette just behind the 54 header bytes.
      ASSERT_GE(actual.size(), 54u);
      EXPECT_EQ(le16(actual, 28), static_cast<unsigned>(c.bit_count));
      EXPECT_EQ(le32(actual, 10), 54u + 4u * image.palette.size());
      EXPECT_EQ(actual.size(), expected[i].size());
      EXPECT_EQ(first_difference(actual, expected[i]), expected[i].size());
    }
  }
}

const RunCase kRunCases[] = {
    // Every bit count, with tiles of various sizes; up to 3 rows below the tiles are ignored.
    {"OneBit", 80, 14, 1},
    {"FourBits", 64, 16, 4},
    {"EightBits", 48, 11, 8},
    {"SixteenBits", 32, 12, 16},
    {"TwentyFourBits", 48, 13, 24},
    {"ThirtyTwoBits", 32, 8, 32},

    // The reader's warnings are printed and the run goes on.
    {"ReaderWarnings",
     32,
     8,
     24,
     Damage::kZeroLengths,
     {"warning: check_bitmap_header() - data length is 0 ... corrected: 0x300",
      "warning: check_bitmap_header() - file length is 0"}},

    // Failures: the loader's cause, then the tool's line; nothing is written.
    {"MissingFile", 32, 8, 8, Damage::kMissing, refused("error: open 'shapes.bmp'"), 1},
    {"RowsCut", 32, 8, 4, Damage::kRowsCut,
     read_fails({"error: read_bitmap() - can't read bitmap data"}), 1},
    {"UnknownBitCount", 32, 8, 8, Damage::kBitCount2,
     read_fails({"error: check_bitmap_header() - unknown bit count",
                 "error: read_bitmap() - can't read bitmap header"}),
     1},
    {"FifteenWideIsTooSmall", 15, 8, 24, Damage::kNone, refused("error: shape bitmap is too small"),
     1},
    {"ThreeHighIsTooSmall", 32, 3, 8, Damage::kNone, refused("error: shape bitmap is too small"),
     1},
    {"WidthNotSixteenTiles", 40, 8, 8, Damage::kNone, refused("error: illegal shape bitmap size"),
     1},
    // Tiles of 1024 x 641: 86016 x 49998 canvas pixels, more than 32 bits can count.
    {"CanvasPixelsBeyond32Bits",
     16384,
     2564,
     1,
     Damage::kNone,
     {"error: memory exhausted!"},
     1,
     true},
    // Tiles of 512 x 427 at 3 bytes: fewer than 2^32 pixels, but more bytes.
    {"CanvasBytesBeyond32Bits",
     8192,
     1708,
     24,
     Damage::kNone,
     {"error: memory exhausted!"},
     1,
     true},
};

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeBitmapRunTest, testing::ValuesIn(kRunCases),
                         [](const testing::TestParamInfo<RunCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// One shape bitmap, both tools: the files differ exactly where cell code 8 is drawn, with
// tile 52 by fdmosaic and tile 10 by dirmosaic.
TEST(ShapeBitmapBothTools, DifferOnlyWhereCellCode8IsDrawn) {
  constexpr int kTile = 2;
  ShapeImage image = make_shape_image(16 * kTile, 4 * kTile, 8);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const std::size_t x = i % static_cast<std::size_t>(image.width) / kTile;
    const std::size_t y = i / static_cast<std::size_t>(image.width) / kTile;
    const std::size_t tile = y * 16 + x;
    if (tile == 10 || tile == 52) image.pixels[i] = static_cast<std::uint8_t>(tile);
  }

  std::array<std::array<std::vector<std::uint8_t>, 4>, 2> outputs;
  for (std::size_t t = 0; t < kTools.size(); ++t) {
    const TempDir work;
    put_map(work.path(), kTools[t]);
    write_file(work.path() / kShapeName, image.file());
    const ProgramResult result = run_tool(kTools[t], work.path(), {"-s", kShapeName});
    ASSERT_EQ(result.exit_status, 0) << tool_name(kTools[t]) << "\n" << result.out;
    for (std::size_t i = 0; i < kFiles.size(); ++i)
      outputs[t][i] = read_file(work.path() / kFiles[i]);
  }

  // A sheet whose tile t is filled with t, drawn through no table, gives each pixel's code.
  std::vector<std::uint8_t> numbered(static_cast<std::size_t>(16 * kTile * kTile));
  for (std::size_t i = 0; i < numbered.size(); ++i)
    numbered[i] = static_cast<std::uint8_t>(i % (16 * kTile) / kTile);
  constexpr std::array<std::uint8_t, 16> kIdentity = {0, 1, 2,  3,  4,  5,  6,  7,
                                                      8, 9, 10, 11, 12, 13, 14, 15};
  const int width = 84 * kTile;
  const int height = 78 * kTile;
  const std::size_t stride = static_cast<std::size_t>((width + 3) / 4 * 4);
  const std::size_t data_offset = 54 + 4 * 256;
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(kFiles[static_cast<std::size_t>(c)]);
    const std::vector<std::uint8_t>& fd = outputs[0][static_cast<std::size_t>(c)];
    const std::vector<std::uint8_t>& dir = outputs[1][static_cast<std::size_t>(c)];
    ASSERT_EQ(fd.size(), data_offset + stride * static_cast<std::size_t>(height));
    ASSERT_EQ(dir.size(), fd.size());
    EXPECT_TRUE(std::equal(fd.begin(), fd.begin() + data_offset, dir.begin()));
    const std::vector<std::uint8_t> codes =
        reference_canvas(map_file(), c, kIdentity, ReferenceSheet{kTile, kTile, 1, numbered});
    int code8_pixels = 0;
    int mismatches = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::size_t at = data_offset + static_cast<std::size_t>(height - 1 - y) * stride +
                               static_cast<std::size_t>(x);
        const std::uint8_t code = codes[static_cast<std::size_t>(y * width + x)];
        const bool as_expected = code == 8 ? fd[at] == 52 && dir[at] == 10 : fd[at] == dir[at];
        code8_pixels += code == 8;
        mismatches += !as_expected;
      }
    }
    EXPECT_GT(code8_pixels, 0);
    EXPECT_EQ(mismatches, 0);
  }
}

// Where each tool looks for its other data when the tiles come from a shape bitmap.
TEST(ShapeBitmapSources, FdmosaicStillNeedsTheImageForTheMap) {
  const TempDir work;
  write_file(work.path() / kShapeName, make_shape_image(32, 8, 8).file());
  struct Run {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  };
  const Run runs[] = {
      // The tiles load, then opening the image for MAP.BIN fails.
      {{"--shape", kShapeName},
       {"open error 'OV_Orvane.fdi'", "error: read disk image 'OV_Orvane.fdi'",
        "error: read image file 'OV_Orvane.fdi'"}},
      {{"-d", "other.fdi", "-s", kShapeName},
       {"open error 'other.fdi'", "error: read disk image 'other.fdi'",
        "error: read image file 'other.fdi'"}},
      // A shape bitmap that fails stops the run before the image is looked at.
      {{"--shape", "gone.bmp"}, {"error: open 'gone.bmp'", "error: read shape bitmap 'gone.bmp'"}},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.args[1]);
    const ProgramResult result = run_tool(Tool::kFdmosaic, work.path(), run.args);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(split_lines(result.out), run.lines);
    expect_quiet_stderr(result);
    EXPECT_FALSE(fs::exists(work.path() / kFiles[0]));
  }
}

TEST(ShapeBitmapSources, DirmosaicNeedsNoTileFileAndTakesTheShapePathAsGiven) {
  const TempDir work;
  const ShapeImage image = make_shape_image(48, 12, 4);
  write_file(work.path() / kShapeName, image.file());
  fs::create_directory(work.path() / "data");
  write_file(work.path() / "data" / "MAP.BIN", map_file());

  // The shape path is not joined with the data path; the data directory has no EGATILES.BIN.
  const ProgramResult result = run_tool(Tool::kDirmosaic, work.path(), {"data", "-s", kShapeName});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(split_lines(result.out), kTitles);
  expect_quiet_stderr(result);
  const std::array<std::vector<std::uint8_t>, 4> expected = expected_files(Tool::kDirmosaic, image);
  for (std::size_t i = 0; i < kFiles.size(); ++i) {
    EXPECT_EQ(read_file(work.path() / kFiles[i]), expected[i]) << kFiles[i];
  }
}

// Shape bitmaps written by ImageMagick, and the tools' output decoded by it again.

bool have_imagemagick() {
  if (!fs::exists(kImageMagick)) return false;
  const ProgramResult version = run_program({kImageMagick, "-version"}, fs::current_path(), "");
  return version.exit_status == 0 && version.out.find("ImageMagick") != std::string::npos;
}

// The image's pixels as ImageMagick decodes them: red, green, blue bytes, top row first.
std::vector<std::uint8_t> decode_rgb(const fs::path& dir, const std::string& file) {
  const ProgramResult result = run_program({kImageMagick, file, "-depth", "8", "rgb:-"}, dir, "");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  return {result.out.begin(), result.out.end()};
}

struct MagickCase {
  const char* name;
  const char* size;                       // of the generated picture
  std::vector<std::string> options;       // how ImageMagick is told to store it
  int bit_count;                          // what it writes
  std::vector<std::string> failure = {};  // the tools' lines when they refuse the file
};

void PrintTo(const MagickCase& c, std::ostream* os) {
  *os << c.name;
}

class ImageMagickShapeTest : public testing::TestWithParam<MagickCase> {};

TEST_P(ImageMagickShapeTest, DrawsTheColoursImageMagickStored) {
  const MagickCase& c = GetParam();
  if (!have_imagemagick()) GTEST_SKIP() << "ImageMagick is not installed at " << kImageMagick;
  const TempDir work;

  // A linear and a radial gradient added and swirled: hundreds of colours, changing across
  // every tile.
  const ProgramResult made =
      run_program({kImageMagick, "-size", c.size, "gradient:red-blue", "(", "-size", c.size,
                   "radial-gradient:lime-black", ")", "-compose", "plus", "-composite", "-swirl",
                   "90", "picture.png"},
                  work.path(), "");
  ASSERT_EQ(made.exit_status, 0) << made.err;
  std::vector<std::string> store = {kImageMagick, "picture.png"};
  store.insert(store.end(), c.options.begin(), c.options.end());
  store.insert(store.end(), {"-compress", "None", std::string("BMP3:") + kShapeName});
  const ProgramResult stored = run_program(store, work.path(), "");
  ASSERT_EQ(stored.exit_status, 0) << stored.err;

  const std::vector<std::uint8_t> shape = read_file(work.path() / kShapeName);
  ASSERT_GE(shape.size(), 54u);
  EXPECT_EQ(le16(shape, 28), static_cast<unsigned>(c.bit_count));
  const int width = static_cast<int>(le32(shape, 18));
  const int height = static_cast<int>(le32(shape, 22));
  const std::vector<std::uint8_t> shape_rgb = decode_rgb(work.path(), kShapeName);
  ASSERT_EQ(shape_rgb.size(), static_cast<std::size_t>(width * height * 3));

  for (const Tool tool : kTools) {
    SCOPED_TRACE(tool_name(tool));
    const TempDir run_dir;
    put_map(run_dir.path(), tool);
    fs::copy_file(work.path() / kShapeName, run_dir.path() / kShapeName);
    const ProgramResult result = run_tool(tool, run_dir.path(), {"--shape", kShapeName});
    expect_quiet_stderr(result);
    if (!c.failure.empty()) {
      EXPECT_EQ(result.exit_status, 1);
      EXPECT_EQ(split_lines(result.out), c.failure);
      continue;
    }
    // The tools accept only Windows V3 headers without compression.
    EXPECT_EQ(le32(shape, 14), 40u);
    EXPECT_EQ(le32(shape, 30), 0u);
    ASSERT_EQ(result.exit_status, 0) << result.out;
    EXPECT_EQ(split_lines(result.out), kTitles);

    const ReferenceSheet sheet{width / 16, height / 4, 3, shape_rgb};
    for (std::size_t i = 0; i < kFiles.size(); ++i) {
      SCOPED_TRACE(kFiles[i]);
      const std::vector<std::uint8_t> output = read_file(run_dir.path() / kFiles[i]);
      ASSERT_GE(output.size(), 54u);
      EXPECT_EQ(le16(output, 28), static_cast<unsigned>(c.bit_count));
      const std::vector<std::uint8_t> expected =
          reference_canvas(map_file(), static_cast<int>(i), cell_to_tile(tool), sheet);
      const std::vector<std::uint8_t> actual = decode_rgb(run_dir.path(), kFiles[i]);
      EXPECT_EQ(actual.size(), expected.size());
      EXPECT_EQ(first_difference(actual, expected), expected.size());
    }
  }
}

const MagickCase kMagickCases[] = {
    {"TrueColor", "64x16", {"-type", "TrueColor"}, 24},
    {"TrueColorWithAlpha", "64x16", {"-alpha", "set", "-define", "bmp3:alpha=true"}, 32},
    {"Palette256", "64x16", {"-colors", "256", "-type", "Palette"}, 8},
    {"Palette16", "64x19", {"-colors", "16", "-type", "Palette"}, 4},
    {"Monochrome", "80x12", {"-monochrome"}, 1},
    // ImageMagick stores 16-bit pixels only with bit field masks, which the tools refuse.
    {"Rgb555BitFields",
     "64x16",
     {"-define", "bmp:subtype=RGB555"},
     16,
     {"error: check_bitmap_header() - not support compression",
      "error: read_bitmap() - can't read bitmap header", "error: read 'shapes.bmp'",
      "error: read shape bitmap 'shapes.bmp'"}},
};

INSTANTIATE_TEST_SUITE_P(Depths, ImageMagickShapeTest, testing::ValuesIn(kMagickCases),
                         [](const testing::TestParamInfo<MagickCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
