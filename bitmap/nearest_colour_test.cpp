/*
 * Runs a table of colours and palettes through nearest_palette_index, one test per row. A row
 * gives its colour as red, green, blue but its palette entries as blue, green, red, reserved, so
 * mind the two orders when adding rows.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bitmap/pixel_convert.h"

namespace {

struct NearestCase {
  const char* what;
  int red, green, blue;
  std::vector<PaletteEntry> palette;  // blue, green, red, reserved
  // Independent of the palette's size, so a row can search only part of its palette.
  int count;
  int index;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's text in place of the
// struct's raw bytes.
void PrintTo(const NearestCase& c, std::ostream* os) {
  *os << c.what;
}

class NearestPaletteIndex : public testing::TestWithParam<NearestCase> {};

TEST_P(NearestPaletteIndex, FindsTheNearestEntryAndTheLowestOnATie) {
  const NearestCase& c = GetParam();
  EXPECT_EQ(nearest_palette_index(c.red, c.green, c.blue, c.palette, c.count), c.index);
}

// Grey 127 lies 3 x 127 x 127 = 48387 from black and 3 x 128 x 128 = 49152 from white; for grey
// 128 the two distances change places.
const std::vector<PaletteEntry> kBlackWhite{{0, 0, 0, 0}, {255, 255, 255, 0}};

// In the swap row, entry 1 matches exactly; entry 0 would win if red and blue were exchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, NearestPaletteIndex,
    testing::Values(
        NearestCase{"grey 128 is nearer white", 128, 128, 128, kBlackWhite, 2, 1},
        NearestCase{"grey 127 is nearer black", 127, 127, 127, kBlackWhite, 2, 0},
        NearestCase{
            "equally far goes to the lower index", 1, 0, 0, {{0, 0, 0, 0}, {0, 0, 2, 0}}, 2, 0},
        NearestCase{"a colour present twice gives the lower index",
                    0,
                    0,
                    255,
                    {{0, 0, 255, 0}, {255, 0, 0, 0}, {255, 0, 0, 0}},
                    3,
                    1},
        NearestCase{
            "channels are not swapped", 10, 20, 30, {{10, 20, 30, 0}, {30, 20, 10, 0}}, 2, 1},
        NearestCase{"reserved takes no part", 0, 0, 0, {{0, 0, 0, 99}}, 1, 0},
        NearestCase{"farthest corner still finds entry 0", 255, 255, 255, {{0, 0, 0, 0}}, 1, 0},
        NearestCase{"a later, nearer entry wins",
                    100,
                    100,
                    100,
                    {{0, 0, 0, 0}, {90, 90, 90, 0}, {99, 99, 99, 0}, {250, 250, 250, 0}},
                    4,
                    2},
        NearestCase{"only count entries are searched", 255, 255, 255, kBlackWhite, 1, 0},
        NearestCase{"count 0 gives 0", 255, 255, 255, kBlackWhite, 0, 0}));

}  // namespace
