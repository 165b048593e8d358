/*
 * Checks the renderer against an independent pixel-by-pixel model, then uses its whole-map drawing
 * as the yardstick for areas and bands. The parameterized tests share one list of tile sizes,
 * pixel sizes and tables, and draw random sheets and maps from fixed seeds, so a failure repeats
 * exactly. Output is filled with a byte that the random sheets never contain, which exposes bytes
 * left unwritten or written out of bounds. Smaller tests use a sheet whose pixels carry their
 * tile's number, so one pixel tells which tile was drawn.
 */
#include "maprender/map_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "testsupport/reference_render.h"

namespace {

// The tables written out once more, so that the renderer's own are checked against them.
constexpr std::array<std::uint8_t, 16> kExpectedDirectoryTable = {0,  1,  2,  3,  4,  6,  7,  9,
                                                                  10, 11, 12, 13, 14, 16, 17, 18};
// Differs from the table above only at index 8, where it has 52 in place of 10.
constexpr std::array<std::uint8_t, 16> kExpectedDiskTable = {0,  1,  2,  3,  4,  6,  7,  9,
                                                             52, 11, 12, 13, 14, 16, 17, 18};

ShapeSet random_sheet(int tile_width, int tile_height, int bytes_per_pixel, unsigned seed) {
  ShapeSet shapes;
  shapes.tile_width = tile_width;
  shapes.tile_height = tile_height;
  shapes.bytes_per_pixel = bytes_per_pixel;
  shapes.bit_count = bytes_per_pixel == 1 ? 8 : bytes_per_pixel * 8;
  // Four tile rows, as every sheet the tools draw from has.
  shapes.pixels.resize(
      static_cast<std::size_t>(16 * tile_width * 4 * tile_height * bytes_per_pixel));
  std::mt19937 random(seed);
  // Values stop at 249, which keeps 0xFF free to mark bytes that no tile has written.
  for (std::uint8_t& b : shapes.pixels)
    b = static_cast<std::uint8_t>(random() % 250);
  return shapes;
}

// A sheet at one byte per pixel whose every pixel holds its tile's number.
ShapeSet numbered_sheet(int tile_width, int tile_height) {
  // Only the size of this sheet matters; the loop replaces every random byte. With 16 x 16 tiles
  // the sheet is 256 pixels wide, so byte 4128 is x = 32, y = 16 and gets 1 x 16 + 2 = 18.
  ShapeSet shapes = random_sheet(tile_width, tile_height, 1, 0);
  const auto sheet_width = static_cast<std::size_t>(16 * tile_width);
  for (std::size_t i = 0; i < shapes.pixels.size(); ++i) {
    const std::size_t x = i % sheet_width;
    const std::size_t y = i / sheet_width;
    shapes.pixels[i] = static_cast<std::uint8_t>(y / static_cast<std::size_t>(tile_height) * 16 +
                                                 x / static_cast<std::size_t>(tile_width));
  }
  return shapes;
}

// Any byte is valid map data, since both of its nibbles index a table of 16 entries.
MapData random_map_file(unsigned seed) {
  MapData file{};
  std::mt19937 random(seed);
  for (std::uint8_t& b : file)
    b = static_cast<std::uint8_t>(random());
  return file;
}

// Sets the canvas up by hand, because make_canvas would zero the pixels and these tests need a
// fill of their own choosing. The palette stays empty; drawing does not use it.
Bitmap canvas_for(const ShapeSet& shapes, std::uint8_t fill) {
  Bitmap canvas;
  canvas.width = shapes.tile_width * 84;
  canvas.height = shapes.tile_height * 78;
  canvas.bit_count = shapes.bit_count;
  canvas.pixels.assign(static_cast<std::size_t>(canvas.width) *
                           static_cast<std::size_t>(canvas.height) *
                           static_cast<std::size_t>(shapes.bytes_per_pixel),
                       fill);
  canvas.data_size = static_cast<std::uint32_t>(canvas.pixels.size());
  return canvas;
}

// Hands the model the very sheet that the renderer draws from, so that any difference comes from
// the drawing.
ReferenceSheet reference_of(const ShapeSet& shapes) {
  return ReferenceSheet{shapes.tile_width, shapes.tile_height, shapes.bytes_per_pixel,
                        shapes.pixels};
}

// table goes to the renderer and expected_table to the model, so the two pointers of a case must
// belong to the same tool.
struct DrawCase {
  const char* what;
  int tile_width;
  int tile_height;
  int bytes_per_pixel;
  const CellToTile* table;
  const std::array<std::uint8_t, 16>* expected_table;
};

void PrintTo(const DrawCase& c, std::ostream* os) {
  *os << c.what;
}

class RenderMapTest : public testing::TestWithParam<DrawCase> {};

// Each continent of a random map, drawn into a canvas full of leftovers, must match the
// pixel-by-pixel model everywhere: every byte written, every tile where the table says.
TEST_P(RenderMapTest, MatchesThePixelByPixelModel) {
  const DrawCase& c = GetParam();
  const ShapeSet shapes = random_sheet(c.tile_width, c.tile_height, c.bytes_per_pixel, 7);
  const MapData file = random_map_file(11);
  // The model reads the file's 2 x 2 layout while the renderer needs consecutive maps, so both
  // forms are kept. A mistake in unpacking would therefore show up here too.
  MapData maps = file;
  testing::internal::CaptureStdout();
  ASSERT_EQ(unpack_map_data(maps), 0);
  testing::internal::GetCapturedStdout();

  Bitmap canvas = canvas_for(shapes, 0xFF);  // the sheet holds no 0xFF
  for (int i = 0; i < 4; ++i) {
    // The canvas is not refilled between continents: the first is drawn over 0xFF, each later one
    // over its predecessor, which it must cover completely.
    render_map(canvas, shapes, continents[static_cast<std::size_t>(i)], continent_map(maps, i),
               *c.table);
    const std::vector<std::uint8_t> expected =
        reference_canvas(file, i, *c.expected_table, reference_of(shapes));
    ASSERT_TRUE(std::ranges::equal(canvas.pixels, expected)) << c.what << ", continent " << i;
  }
}

// The bytes of area cut out of a whole canvas, pixel rows top first.
std::vector<std::uint8_t> cut_area(const Bitmap& canvas, const ShapeSet& shapes,
                                   const CellArea& area) {
  const auto bytes_per_pixel = static_cast<std::size_t>(shapes.bytes_per_pixel);
  // With 16 x 16 tiles at one byte per pixel, the area {5, 6, 7, 3} starts 80 bytes into each
  // canvas row and is 112 bytes wide. Its 48 pixel rows, 96 to 143, give 48 x 112 = 5376 bytes,
  // which is what area_bytes must return.
  const std::size_t stride = static_cast<std::size_t>(canvas.width) * bytes_per_pixel;
  const std::size_t left = static_cast<std::size_t>(area.x * shapes.tile_width) * bytes_per_pixel;
  const std::size_t width =
      static_cast<std::size_t>(area.columns * shapes.tile_width) * bytes_per_pixel;
  std::vector<std::uint8_t> cut;
  for (int y = area.y * shapes.tile_height; y < (area.y + area.rows) * shapes.tile_height; ++y) {
    const auto row = canvas.pixels.begin() +
                     static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * stride + left);
    cut.insert(cut.end(), row, row + static_cast<std::ptrdiff_t>(width));
  }
  return cut;
}

// Any area of a map drawn alone holds the bytes that the whole map's drawing has there, and
// writes nothing past its own bytes.
TEST_P(RenderMapTest, AnAreaAloneMatchesTheWholeMapThere) {
  const DrawCase& c = GetParam();
  const ShapeSet shapes = random_sheet(c.tile_width, c.tile_height, c.bytes_per_pixel, 3);
  // Used without unpacking, because random bytes serve equally well as four consecutive maps and
  // both drawings read the same ones.
  const MapData maps = random_map_file(5);
  Bitmap canvas = canvas_for(shapes, 0xFF);
  const CellArea areas[] = {
      {0, 0, 1, 1},   {83, 0, 1, 1},  {0, 77, 1, 1}, {83, 77, 1, 1},  // the corners
      {41, 39, 1, 1}, {0, 10, 84, 1}, {7, 0, 1, 78}, {5, 6, 7, 3},    // a row, a column
      {1, 2, 2, 2},   {0, 0, 84, 78},                                 // odd start, whole
  };
  for (int i = 0; i < 4; ++i) {
    render_map(canvas, shapes, continents[static_cast<std::size_t>(i)], continent_map(maps, i),
               *c.table);
    for (const CellArea& area : areas) {
      SCOPED_TRACE(testing::Message() << c.what << ", continent " << i << ", area " << area.x << ","
                                      << area.y << " " << area.columns << "x" << area.rows);
      // render_map_area requires this, so a bad entry in the list stops the test before anything
      // is drawn.
      ASSERT_TRUE(area_in_map(area));
      const std::size_t size = area_bytes(shapes, area);
      // The 16 extra bytes are a guard: they must still be 0xFF after the drawing.
      std::vector<std::uint8_t> pixels(size + 16, 0xFF);
      render_map_area(pixels, shapes, continent_map(maps, i), *c.table, area);
      // The guard is copied out before the resize below drops it, leaving exactly the area's bytes
      // to compare.
      const std::vector<std::uint8_t> tail(pixels.begin() + static_cast<std::ptrdiff_t>(size),
                                           pixels.end());
      pixels.resize(size);
      ASSERT_EQ(pixels, cut_area(canvas, shapes, area));
      ASSERT_EQ(tail, std::vector<std::uint8_t>(16, 0xFF));
    }
  }
}

// A map drawn in bands of pixel rows of any size, starting and ending anywhere inside a map
// row, holds the bytes of the whole map's drawing, and no band writes past its own rows.
TEST_P(RenderMapTest, RowsInBandsOfAnySizeMatchTheWholeMap) {
  const DrawCase& c = GetParam();
  const ShapeSet shapes = random_sheet(c.tile_width, c.tile_height, c.bytes_per_pixel, 9);
  const MapData maps = random_map_file(13);
  Bitmap canvas = canvas_for(shapes, 0xFF);
  const auto height = static_cast<std::size_t>(canvas.height);
  // Bytes in one canvas row, found from the canvas so that it holds for every pixel size.
  const std::size_t row_bytes = canvas.pixels.size() / height;
  const auto tile_height = static_cast<std::size_t>(c.tile_height);
  for (int i = 0; i < 4; ++i) {
    render_map(canvas, shapes, continents[static_cast<std::size_t>(i)], continent_map(maps, i),
               *c.table);
    // For tiles 16 rows high these are bands of 1, 3, 16, 17, 31 and 1248 rows. Bands of
    // tile_height + 1 start one pixel row further into a map row each time, at 0, 17, 34 and so
    // on, and the last size draws the map in one call.
    for (const std::size_t band_rows : {std::size_t{1}, std::size_t{3}, tile_height,
                                        tile_height + 1, 2 * tile_height - 1, height}) {
      SCOPED_TRACE(testing::Message()
                   << c.what << ", continent " << i << ", bands of " << band_rows);
      std::vector<std::uint8_t> drawn;
      std::vector<std::uint8_t> band(band_rows * row_bytes + 16);
      for (std::size_t first = 0; first < height; first += band_rows) {
        // The last band is cut to what is left: at 1248 rows, bands of 17 leave 7 rows after 73
        // full ones.
        const std::size_t count = std::min(band_rows, height - first);
        // Refilled for every band, since a short last band would otherwise find the previous
        // band's pixels past its end and fail the check.
        std::fill(band.begin(), band.end(), std::uint8_t{0xFF});
        render_map_rows(band, shapes, continent_map(maps, i), *c.table, first, count);
        const auto end = band.begin() + static_cast<std::ptrdiff_t>(count * row_bytes);
        ASSERT_TRUE(std::all_of(end, band.end(), [](std::uint8_t b) { return b == 0xFF; }))
            << "written past the rows from " << first;
        // Only the rows asked for are kept, so the joined bands must equal the canvas in length as
        // well as content.
        drawn.insert(drawn.end(), band.begin(), end);
      }
      ASSERT_TRUE(std::ranges::equal(drawn, canvas.pixels));
    }
  }
}

// The tile rows are 16, 32, 48, 9, 10, 32 and 1 bytes long, so both the fixed-length copies and
// the general one are exercised.
INSTANTIATE_TEST_SUITE_P(
    Sheets, RenderMapTest,
    testing::Values(
        DrawCase{"EGA tiles", 16, 16, 1, &kDirectoryCellToTile, &kExpectedDirectoryTable},
        DrawCase{"EGC tiles", 32, 32, 1, &kDiskCellToTile, &kExpectedDiskTable},
        DrawCase{"24-bit tiles", 16, 16, 3, &kDirectoryCellToTile, &kExpectedDirectoryTable},
        DrawCase{"odd 24-bit tiles", 3, 5, 3, &kDiskCellToTile, &kExpectedDiskTable},
        DrawCase{"16-bit tiles", 5, 2, 2, &kDirectoryCellToTile, &kExpectedDirectoryTable},
        DrawCase{"32-bit tiles", 8, 8, 4, &kDiskCellToTile, &kExpectedDiskTable},
        DrawCase{"one-pixel tiles", 1, 1, 1, &kDirectoryCellToTile, &kExpectedDirectoryTable}));

// Holds only for canvases of one byte per pixel, where the pixel index is also the byte index.
std::uint8_t canvas_pixel(const Bitmap& canvas, int x, int y) {
  return canvas.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.width) +
                       static_cast<std::size_t>(x)];
}

TEST(RenderMap, CellCodeEightDrawsEachToolsOwnTile) {
  const ShapeSet shapes = numbered_sheet(16, 16);
  MapData maps{};
  // Code 5 draws tile 6 in both tables, so the first cell must not change between the two
  // drawings.
  maps[0] = 0x58;  // cell (0, 0) code 5, cell (1, 0) code 8
  Bitmap canvas = canvas_for(shapes, 0);

  render_map(canvas, shapes, continents[0], continent_map(maps, 0), kDirectoryCellToTile);
  EXPECT_EQ(canvas_pixel(canvas, 0, 0), 6);
  // Cell (1, 0) covers x from 16 to 31 and y from 0 to 15, so these two pixels are its first and
  // last.
  EXPECT_EQ(canvas_pixel(canvas, 16, 0), 10);
  EXPECT_EQ(canvas_pixel(canvas, 31, 15), 10);

  // Drawn over the first result, so the tile 10 pixels have to be replaced by tile 52.
  render_map(canvas, shapes, continents[0], continent_map(maps, 0), kDiskCellToTile);
  EXPECT_EQ(canvas_pixel(canvas, 0, 0), 6);
  EXPECT_EQ(canvas_pixel(canvas, 16, 0), 52);
  EXPECT_EQ(canvas_pixel(canvas, 31, 15), 52);
  EXPECT_EQ(canvas_pixel(canvas, 32, 0), 0);  // the zero cells around draw tile 0
}

TEST(RenderMap, CellCodeFifteenDrawsTileEighteen) {
  const ShapeSet shapes = numbered_sheet(16, 16);
  MapData maps{};
  // The high nibble is cell (0, 0) with code 15, the last entry of the table; its neighbour keeps
  // code 0.
  maps[0] = 0xF0;
  Bitmap canvas = canvas_for(shapes, 0);
  render_map(canvas, shapes, continents[0], continent_map(maps, 0), kDirectoryCellToTile);
  EXPECT_EQ(canvas_pixel(canvas, 0, 0), 18);
  EXPECT_EQ(canvas_pixel(canvas, 15, 15), 18);
  EXPECT_EQ(canvas_pixel(canvas, 16, 0), 0);
}

// The last cell of a 16 x 16 canvas at one byte per pixel starts at byte 1657136 and ends at
// 1677311, the last byte of the canvas.
TEST(RenderMap, LastCellEndsAtTheLastCanvasByte) {
  ShapeSet shapes = numbered_sheet(16, 16);
  // Tile 18 (tile row 1, column 2) gets distinct corners.
  const std::size_t tile18 = 16 * 256 + 2 * 16;
  // The tile begins at 16 x 256 + 32 = 4128. Marking its first and last pixels shows that the copy
  // is neither shifted nor cut short, which equal pixels could not show.
  shapes.pixels[tile18] = 200;
  shapes.pixels[tile18 + 15 * 256 + 15] = 201;
  MapData maps{};
  maps[3275] = 0x0F;  // cell (82, 77) code 0, cell (83, 77) code 15
  // 0xEE occurs nowhere in this sheet, so an unwritten byte cannot pass for a drawn one.
  Bitmap canvas = canvas_for(shapes, 0xEE);
  render_map(canvas, shapes, continents[0], continent_map(maps, 0), kDirectoryCellToTile);
  ASSERT_EQ(canvas.pixels.size(), 1677312u);
  // The cell's top left pixel is in canvas row 77 x 16 = 1232 at x = 83 x 16 = 1328, and 1232 x
  // 1344 + 1328 = 1657136.
  EXPECT_EQ(canvas.pixels[1657136], 200);
  EXPECT_EQ(canvas.pixels[1657135], 0);  // last pixel of the row's cell 82, tile 0
  EXPECT_EQ(canvas.pixels[1677311], 201);
  EXPECT_EQ(canvas.pixels[1677310], 18);
}

TEST(AreaInMap, TakesOnlyAreasOfCellsInsideTheMap) {
  // Besides empty, negative and outside areas, {1, 0, 84, 1} starts inside but ends one column too
  // far, and the width of 2147483647 from x = 2 would overflow if the two were added.
  const struct {
    CellArea area;
    bool inside;
  } cases[] = {
      {{0, 0, 84, 78}, true}, {{83, 77, 1, 1}, true}, {{0, 0, 0, 1}, false},
      {{0, 0, 1, 0}, false},  {{-1, 0, 1, 1}, false}, {{0, -1, 1, 1}, false},
      {{84, 0, 1, 1}, false}, {{0, 78, 1, 1}, false}, {{1, 0, 84, 1}, false},
      {{0, 1, 1, 78}, false}, {{0, 0, -5, 1}, false}, {{2, 3, 2147483647, 1}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(area_in_map(c.area), c.inside)
        << c.area.x << "," << c.area.y << " " << c.area.columns << "x" << c.area.rows;
  }
}

}  // namespace
