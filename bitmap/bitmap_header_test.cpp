/*
 * Pins the size arithmetic of BMP headers with literal numbers, so a changed formula cannot agree
 * with itself. A parameterized table covers row_stride alone. The MakeBitmapHeader tests then
 * check how stride, palette size and height combine into the offset, data length and file length,
 * and where 32 bits end. The last test holds the supported bit counts and their palette sizes.
 */
#include "bitmap/bitmap_header.h"

#include <gtest/gtest.h>

namespace {

struct StrideCase {
  std::int32_t width;
  std::int32_t bit_count;
  int stride;
};

void PrintTo(const StrideCase& c, std::ostream* os) {
  *os << "width " << c.width << " at " << c.bit_count << " bits";
}

class RowStride : public testing::TestWithParam<StrideCase> {};

TEST_P(RowStride, PadsTheStoredRowToFourBytes) {
  EXPECT_EQ(row_stride(GetParam().width, GetParam().bit_count), GetParam().stride);
}

// Width 33 at 1 bit packs into 5 bytes and is padded to 8, while 32 fits 4 exactly. Width 0 is a
// valid stride of 0, distinct from the -1 of an unsupported bit count.
INSTANTIATE_TEST_SUITE_P(Table, RowStride,
                         testing::Values(StrideCase{1, 1, 4}, StrideCase{33, 1, 8},
                                         StrideCase{32, 1, 4}, StrideCase{10, 1, 4},
                                         StrideCase{5, 4, 4}, StrideCase{9, 4, 8},
                                         StrideCase{8, 4, 4}, StrideCase{5, 8, 8},
                                         StrideCase{3, 16, 8}, StrideCase{3, 24, 12},
                                         StrideCase{4, 24, 12}, StrideCase{3, 32, 12},
                                         StrideCase{0, 24, 0}, StrideCase{3, 2, -1},
                                         StrideCase{3, 0, -1}, StrideCase{3, 12, -1}));

// Three 4-bit pixels take 2 bytes, padded to 4, so two rows give 8. The offset is 54 + 16 * 4 =
// 118 and the file 118 + 8 = 126.
TEST(MakeBitmapHeader, FillsEveryFieldForA3x2FourBitImage) {
  BitmapHeader header;
  header.colors_used = 99;  // stale values are overwritten
  ASSERT_EQ(make_bitmap_header(header, 3, 2, 4), 0);
  EXPECT_EQ(header.file_size, 126u);
  EXPECT_EQ(header.reserved1, 0);
  EXPECT_EQ(header.reserved2, 0);
  EXPECT_EQ(header.data_offset, 118u);
  EXPECT_EQ(header.info_size, 40u);
  EXPECT_EQ(header.width, 3u);
  EXPECT_EQ(header.height, 2);
  EXPECT_EQ(header.planes, 1);
  EXPECT_EQ(header.bit_count, 4);
  EXPECT_EQ(header.compression, 0u);
  EXPECT_EQ(header.image_size, 8u);
  EXPECT_EQ(header.x_pixels_per_meter, 0);
  EXPECT_EQ(header.y_pixels_per_meter, 0);
  EXPECT_EQ(header.colors_used, 0u);
  EXPECT_EQ(header.colors_important, 0u);
}

TEST(MakeBitmapHeader, PlacesThePixelDataBehindThePaletteOfEachBitCount) {
  struct Case {
    std::uint16_t bit_count;
    std::uint32_t data_offset;
    std::uint32_t image_size;  // for 5 x 3 pixels
  };
  for (const Case c : {Case{1, 62, 12}, Case{4, 118, 12}, Case{8, 1078, 24}, Case{16, 54, 36},
                       Case{24, 54, 48}, Case{32, 54, 60}}) {
    SCOPED_TRACE(c.bit_count);
    BitmapHeader header;
    ASSERT_EQ(make_bitmap_header(header, 5, 3, c.bit_count), 0);
    EXPECT_EQ(header.data_offset, c.data_offset);
    EXPECT_EQ(expected_data_offset(c.bit_count), c.data_offset);
    EXPECT_EQ(header.image_size, c.image_size);
    EXPECT_EQ(header.file_size, c.data_offset + c.image_size);
  }
}

TEST(MakeBitmapHeader, RefusesWhatCannotBeStored) {
  struct Case {
    const char* what;
    std::uint32_t width;
    std::int32_t height;
    std::uint16_t bit_count;
    int result;
  };
  // At 8 bits the offset is 1078 = 0x436. A row of 0xFFFFFC00 bytes fits 32 bits, but adding 0x436
  // passes them; 0xFFFFF000 + 0x436 = 0xFFFFF436 still fits. Height 0 is accepted here, although
  // read_bitmap refuses such an image.
  for (const Case c : {
           Case{"bit count 2", 3, 2, 2, -1},
           Case{"bit count 0", 3, 2, 0, -1},
           Case{"top-down height", 3, -2, 8, -1},
           Case{"empty image", 3, 0, 8, 0},
           Case{"data length beyond 32 bits", 0x10000, 0x10000, 8, -1},
           Case{"one row longer than 32 bits", 0xFFFFFFFF, 1, 32, -1},
           Case{"data fits, file does not", 0xFFFFFC00, 1, 8, -1},
           Case{"largest file", 0xFFFFF000, 1, 8, 0},
       }) {
    SCOPED_TRACE(c.what);
    BitmapHeader header;
    EXPECT_EQ(make_bitmap_header(header, c.width, c.height, c.bit_count), c.result);
  }
}

TEST(BitCounts, SupportsExactlySixBitCounts) {
  // The range runs past both ends of the supported set, so neighbours such as 0, 31 and 33 are
  // covered.
  for (int bit_count = -1; bit_count <= 40; ++bit_count) {
    const bool known = bit_count == 1 || bit_count == 4 || bit_count == 8 || bit_count == 16 ||
                       bit_count == 24 || bit_count == 32;
    EXPECT_EQ(is_supported_bit_count(bit_count), known) << bit_count;
  }
  EXPECT_EQ(palette_entry_count(1), 2);
  EXPECT_EQ(palette_entry_count(4), 16);
  EXPECT_EQ(palette_entry_count(8), 256);
  EXPECT_EQ(palette_entry_count(16), 0);
  EXPECT_EQ(palette_entry_count(24), 0);
  EXPECT_EQ(palette_entry_count(32), 0);
}

}  // namespace
