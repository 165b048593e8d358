#include "maprender/draw_continents.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "maprender/map_writer.h"
#include "testsupport/file_bytes.h"
#include "testsupport/scoped_work_dir.h"
#include "testsupport/temp_dir.h"

namespace {

// Shape sets of every bit count, sized so that the bands fall everywhere: inside a tile row,
// on its edges, one pixel row a band where a row is longer than a band's bytes.
struct SetCase {
  const char* what;
  int bit_count;
  int tile_width;
  int tile_height;
};

void PrintTo(const SetCase& c, std::ostream* os) {
  *os << c.what;
}

ShapeSet random_set(const SetCase& c, unsigned seed) {
  ShapeSet shapes;
  shapes.tile_width = c.tile_width;
  shapes.tile_height = c.tile_height;
  shapes.bit_count = c.bit_count;
  shapes.bytes_per_pixel = (c.bit_count + 7) / 8;
  shapes.pixels.resize(
      static_cast<std::size_t>(16 * c.tile_width * 4 * c.tile_height * shapes.bytes_per_pixel));
  std::mt19937 random(seed);
  const unsigned limit = c.bit_count < 8 ? (1u << c.bit_count) : 256u;
  for (std::uint8_t& b : shapes.pixels)
    b = static_cast<std::uint8_t>(random() % limit);
  if (c.bit_count <= 8) {
    shapes.palette.resize(std::size_t{1} << c.bit_count);
    for (PaletteEntry& e : shapes.palette)
      e = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
           static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())};
  }
  return shapes;
}

class DrawContinentsTest : public testing::TestWithParam<SetCase> {};

// The four files drawn band by band hold the bytes of the whole canvas's drawing and encoding,
// and the run prints only the four titles. The bands are drawn as the map tools draw them, from
// the set packed where it can be (4-bit tiles of even width), the whole canvas from the set as
// loaded.
TEST_P(DrawContinentsTest, WritesTheFilesOfTheWholeCanvas) {
  const SetCase& c = GetParam();
  const ShapeSet shapes = random_set(c, 3);
  ShapeSet drawn = shapes;
  pack_tile_pixels(drawn);
  EXPECT_EQ(drawn.packed, c.bit_count == 4 && c.tile_width % 2 == 0);
  MapData maps{};
  std::mt19937 random(7);
  for (std::uint8_t& b : maps)
    b = static_cast<std::uint8_t>(random());

  const TempDir dir;
  BandedCanvas banded;
  std::istringstream no_answers;
  testing::internal::CaptureStdout();
  int result = make_banded_canvas(banded, drawn);
  {
    const ScopedWorkDir in(dir.path());
    if (result == 0) result = draw_continents(banded, drawn, maps, kDiskCellToTile, 1, no_answers);
  }
  const std::string output = testing::internal::GetCapturedStdout();
  ASSERT_EQ(result, 0) << output;
  EXPECT_EQ(output,
            "[Lands of Maelis]\n[Lands of the Thornreach]\n[Lands of the Umbervale]\n"
            "[Lands of Skarrowmere]\n");

  Bitmap canvas;
  ASSERT_EQ(make_canvas(canvas, shapes), 0);
  for (std::size_t i = 0; i < continents.size(); ++i) {
    SCOPED_TRACE(continents[i].file_name);
    render_map(canvas, shapes, continents[i], continent_map(maps, static_cast<int>(i)),
               kDiskCellToTile);
    ByteBuffer expected;
    ASSERT_EQ(encode_map_bitmap(canvas, expected), 0);
    const std::vector<std::uint8_t> written = read_file(dir.path() / continents[i].file_name);
    ASSERT_TRUE(std::ranges::equal(written, expected));
  }
}

INSTANTIATE_TEST_SUITE_P(BitCounts, DrawContinentsTest,
                         testing::Values(SetCase{"1 bit, 5 x 3 tiles", 1, 5, 3},
                                         SetCase{"4 bits, the EGC tiles' size", 4, 32, 32},
                                         SetCase{"4 bits, the EGA tiles' size", 4, 16, 16},
                                         SetCase{"4 bits, 2 x 3 tiles, many rows a band", 4, 2, 3},
                                         SetCase{"4 bits, 7 x 5 tiles, left unpacked", 4, 7, 5},
                                         SetCase{"8 bits, 7 x 5 tiles, rows of an odd length", 8, 7,
                                                 5},
                                         SetCase{"16 bits, 5 x 2 tiles", 16, 5, 2},
                                         SetCase{"24 bits, 16 x 13 tiles", 24, 16, 13},
                                         SetCase{"32 bits, rows of 10752 bytes", 32, 32, 3}),
                         [](const testing::TestParamInfo<SetCase>& param_info) {
                           return "Bits" + std::to_string(param_info.param.bit_count) + "Tiles" +
                                  std::to_string(param_info.param.tile_width) + "x" +
                                  std::to_string(param_info.param.tile_height);
                         });

}  // namespace
