#include "bitmap/bitmap_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "testsupport/bmp_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(const std::ostringstream& out) {
  const std::string s = out.str();
  return Bytes(s.begin(), s.end());
}

BitmapHeader header_for(std::uint32_t width, std::int32_t height, std::uint16_t bit_count) {
  BitmapHeader header;
  EXPECT_EQ(make_bitmap_header(header, width, height, bit_count), 0);
  return header;
}

// Writes a whole file into memory; result is write_bitmap's, output what it printed.
struct Written {
  int result = 0;
  Bytes file;
  std::string output;
};

Written write_to_memory(const BitmapHeader& header, std::span<const PaletteEntry> palette,
                        std::span<const std::uint8_t> pixels) {
  std::ostringstream out(std::ios::binary);
  testing::internal::CaptureStdout();
  Written w;
  w.result = write_bitmap(out, header, palette, pixels);
  w.output = testing::internal::GetCapturedStdout();
  w.file = bytes_of(out);
  return w;
}

// Accepts the first limit bytes, then fails every write.
class FailingBuffer : public std::streambuf {
 public:
  explicit FailingBuffer(std::size_t limit) : limit_(limit) {}
  [[nodiscard]] std::size_t accepted() const { return accepted_; }

 protected:
  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    if (accepted_ >= limit_) return traits_type::eof();
    ++accepted_;
    return ch;
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    const std::size_t room = limit_ - accepted_;
    const std::size_t taken = std::min(room, static_cast<std::size_t>(n));
    accepted_ += taken;
    return static_cast<std::streamsize>(taken);
  }

 private:
  std::size_t limit_;
  std::size_t accepted_ = 0;
};

TEST(WriteBitmap, WritesThe3x2FourBitFileByteForByte) {
  const Bytes pixels{1, 2, 3, 4, 5, 6};
  const Written w = write_to_memory(header_for(3, 2, 4), {}, pixels);
  ASSERT_EQ(w.result, 0);
  EXPECT_EQ(w.output, "");

  Bytes expected{'B', 'M', 126, 0, 0, 0, 0, 0, 0, 0, 118, 0, 0, 0,        // file header
                 40,  0,   0,   0, 3, 0, 0, 0, 2, 0, 0,   0, 1, 0, 4, 0,  // size, planes, bits
                 0,   0,   0,   0, 8, 0, 0, 0};                           // compression, data
  expected.resize(54, 0);                                                 // resolutions, colours
  expected.resize(54 + 64, 0);                                            // no palette: zeros
  const Bytes rows{0x45, 0x60, 0x00, 0x00, 0x12, 0x30, 0x00, 0x00};       // bottom row first
  expected.insert(expected.end(), rows.begin(), rows.end());
  EXPECT_EQ(w.file, expected);
}

TEST(WriteBitmap, CopiesTheGivenPaletteWithItsReservedBytes) {
  const std::vector<PaletteEntry> palette{{1, 2, 3, 255}, {4, 5, 6, 7}};
  const Bytes pixels{1, 0, 1, 0, 0, 0, 0, 1, 1, 1};
  const Written w = write_to_memory(header_for(10, 1, 1), palette, pixels);
  ASSERT_EQ(w.result, 0);
  ASSERT_EQ(w.file.size(), 66u);
  EXPECT_EQ(Bytes(w.file.begin() + 54, w.file.end()),
            (Bytes{1, 2, 3, 255, 4, 5, 6, 7, 0xA1, 0xC0, 0x00, 0x00}));
}

TEST(WriteBitmap, EightBitsWithoutPaletteWriteAThousandZeroBytes) {
  const Bytes pixels{9, 8, 7};
  const Written w = write_to_memory(header_for(3, 1, 8), {}, pixels);
  ASSERT_EQ(w.result, 0);
  ASSERT_EQ(w.file.size(), 1078u + 4u);
  EXPECT_EQ(w.file[10], 0x36);  // data_offset 1078 = 0x436
  EXPECT_EQ(w.file[11], 0x04);
  EXPECT_TRUE(std::all_of(w.file.begin() + 54, w.file.begin() + 1078,
                          [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(Bytes(w.file.begin() + 1078, w.file.end()), (Bytes{9, 8, 7, 0}));
}

// One-row images: how each bit count stores its pixel bytes and fill.
struct RowCase {
  const char* what;
  std::uint16_t bit_count;
  std::uint32_t width;
  Bytes pixels;
  Bytes stored;
};

void PrintTo(const RowCase& c, std::ostream* os) {
  *os << c.what;
}

class StoredRow : public testing::TestWithParam<RowCase> {};

TEST_P(StoredRow, PacksAndPadsThePixelBytes) {
  const RowCase& c = GetParam();
  const BitmapHeader header = header_for(c.width, 1, c.bit_count);
  const Written w = write_to_memory(header, {}, c.pixels);
  ASSERT_EQ(w.result, 0);
  ASSERT_EQ(w.file.size(), header.file_size);
  EXPECT_EQ(Bytes(w.file.begin() + static_cast<std::ptrdiff_t>(header.data_offset), w.file.end()),
            c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoredRow,
    testing::Values(
        RowCase{"one bit, width 10", 1, 10, {1, 0, 1, 0, 0, 0, 0, 1, 1, 1}, {0xA1, 0xC0, 0, 0}},
        RowCase{"any nonzero byte sets a bit", 1, 3, {7, 0, 0xFF}, {0xA0, 0, 0, 0}},
        RowCase{"one bit, 33 pixels", 1, 33, Bytes(33, 1), {0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0}},
        RowCase{"only the low nibble is stored", 4, 3, {0x1A, 0x2B, 0xFC}, {0xAB, 0xC0, 0, 0}},
        RowCase{"four bits, no fill", 4, 8, {1, 2, 3, 4, 5, 6, 7, 8}, {0x12, 0x34, 0x56, 0x78}},
        RowCase{"eight bits", 8, 5, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 0, 0, 0}},
        RowCase{"sixteen bits", 16, 3, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 0, 0}},
        RowCase{"twenty-four bits",
                24,
                3,
                {1, 2, 3, 4, 5, 6, 7, 8, 9},
                {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}},
        RowCase{"thirty-two bits never fill", 32, 1, {1, 2, 3, 4}, {1, 2, 3, 4}}));

// Both ways of packing 4-bit rows, whichever of them this build's writer takes: the same bytes
// on rows of every length around the vector blocks of 32 pixels, from any byte alignment, with
// high nibbles that must be dropped, and not a byte written past the packed row.
class NibblePackingWay : public testing::TestWithParam<NibblePacking> {};

TEST_P(NibblePackingWay, PacksTwoPixelsToAByteLeftmostHigh) {
  const Bytes pixels{0x1A, 0x2B, 0xFC};
  Bytes packed(3, 0xEE);
  pack_nibbles(GetParam(), pixels, std::span(packed).first(2));
  EXPECT_EQ(packed, (Bytes{0xAB, 0xC0, 0xEE}));
}

TEST_P(NibblePackingWay, PacksEveryLengthAtEveryAlignment) {
  std::mt19937 random(11);
  for (std::size_t offset = 0; offset < 4; ++offset) {
    for (std::size_t count = 0; count <= 100; ++count) {
      Bytes pixels(offset + count);
      for (std::uint8_t& p : pixels)
        p = static_cast<std::uint8_t>(random());
      const std::span<const std::uint8_t> row = std::span(pixels).subspan(offset);
      const std::size_t length = (count + 1) / 2;
      Bytes expected(length + 1, 0xEE);
      for (std::size_t i = 0; i < length; ++i) {
        const unsigned right = 2 * i + 1 < count ? row[2 * i + 1] & 0x0Fu : 0u;
        expected[i] = static_cast<std::uint8_t>(((row[2 * i] & 0x0Fu) << 4) | right);
      }
      Bytes packed(length + 1, 0xEE);
      pack_nibbles(GetParam(), row, std::span(packed).first(length));
      ASSERT_EQ(packed, expected) << count << " pixels from offset " << offset;
    }
  }
}

TEST_P(NibblePackingWay, LeavesATooShortRowAlone) {
  const Bytes pixels(5, 1);
  Bytes packed(2, 0xEE);
  pack_nibbles(GetParam(), pixels, packed);
  EXPECT_EQ(packed, (Bytes{0xEE, 0xEE}));
}

INSTANTIATE_TEST_SUITE_P(Ways, NibblePackingWay,
                         testing::Values(NibblePacking::kPairs, NibblePacking::kVectors),
                         [](const testing::TestParamInfo<NibblePacking>& way) {
                           return way.param == NibblePacking::kPairs ? "Pairs" : "Vectors";
                         });

// Whole files against an independent encoder, including rows longer than the writer's
// staging block and files spanning several blocks.
struct ImageCase {
  std::uint16_t bit_count;
  std::uint32_t width;
  std::int32_t height;
};

void PrintTo(const ImageCase& c, std::ostream* os) {
  *os << c.width << " x " << c.height << " at " << c.bit_count << " bits";
}

class MatchesReferenceEncoder : public testing::TestWithParam<ImageCase> {};

TEST_P(MatchesReferenceEncoder, ByteForByte) {
  const ImageCase& c = GetParam();
  std::mt19937 random(c.width * 131u + c.bit_count);
  const int bpp = bytes_per_pixel(c.bit_count);
  Bytes pixels(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height) *
               static_cast<std::size_t>(bpp));
  const unsigned limit = c.bit_count < 8 ? (1u << c.bit_count) : 256u;
  for (std::uint8_t& p : pixels)
    p = static_cast<std::uint8_t>(random() % limit);
  std::vector<PaletteEntry> palette(static_cast<std::size_t>(palette_entry_count(c.bit_count)));
  for (PaletteEntry& e : palette) {
    e = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
         static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())};
  }
  const BitmapHeader header = header_for(c.width, c.height, c.bit_count);
  const Written w = write_to_memory(header, palette, pixels);
  ASSERT_EQ(w.result, 0);
  EXPECT_EQ(w.file.size(), header.file_size);
  EXPECT_TRUE(w.file == encode_bmp_fixture(static_cast<int>(c.width), c.height, c.bit_count,
                                           palette, pixels));
}

// An image of the case's size with random pixels in its bit count's range, its palette and
// header, and the reference encoder's file of it.
struct RandomImage {
  Bytes pixels;
  std::vector<PaletteEntry> palette;
  BitmapHeader header;
  Bytes file;
};

RandomImage random_image(const ImageCase& c, unsigned seed) {
  std::mt19937 random(seed);
  RandomImage image;
  image.pixels.resize(static_cast<std::size_t>(c.width) *
                      static_cast<std::size_t>(bytes_per_pixel(c.bit_count)) *
                      static_cast<std::size_t>(c.height));
  const unsigned limit = c.bit_count < 8 ? (1u << c.bit_count) : 256u;
  for (std::uint8_t& p : image.pixels)
    p = static_cast<std::uint8_t>(random() % limit);
  image.palette.assign(static_cast<std::size_t>(palette_entry_count(c.bit_count)),
                       PaletteEntry{1, 2, 3, 4});
  image.header = header_for(c.width, c.height, c.bit_count);
  image.file = encode_bmp_fixture(static_cast<int>(c.width), c.height, c.bit_count, image.palette,
                                  image.pixels);
  return image;
}

// The same files from rows handed over in bands of any size: bottom band first, each band right
// above the one before, every row once, only the top band shorter; and the bytes of a band are
// not read after the next is asked for (each call scribbles over the one buffer first).
TEST_P(MatchesReferenceEncoder, InBandsOfAnySize) {
  const ImageCase& c = GetParam();
  const RandomImage image = random_image(c, c.width * 17u + c.bit_count);
  const Bytes& pixels = image.pixels;
  const std::vector<PaletteEntry>& palette = image.palette;
  const BitmapHeader& header = image.header;
  const Bytes& expected = image.file;
  const auto row_bytes =
      static_cast<std::size_t>(c.width) * static_cast<std::size_t>(bytes_per_pixel(c.bit_count));
  const auto height = static_cast<std::size_t>(c.height);

  for (const std::size_t band_rows :
       {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
        std::max<std::size_t>(height, 1), height + 3}) {
    SCOPED_TRACE(testing::Message() << "bands of " << band_rows);
    Bytes band;
    std::size_t next_end = height;  // the row after the next band's last
    bool in_order = true;
    const PixelRowBands bands = [&](std::size_t first, std::size_t count) {
      in_order = in_order && first + count == next_end && count >= 1 &&
                 (count == band_rows || (first == 0 && count < band_rows));
      next_end = first;
      band.assign(band_rows * row_bytes + 5, 0xEE);
      std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(first * row_bytes),
                  count * row_bytes, band.begin());
      return std::span<const std::uint8_t>(band).first(count * row_bytes);
    };
    std::ostringstream out(std::ios::binary);
    ASSERT_EQ(write_bitmap_bands(out, header, palette, band_rows, bands), 0);
    EXPECT_TRUE(in_order);
    EXPECT_EQ(next_end, 0u);
    EXPECT_TRUE(bytes_of(out) == expected);
  }
}

// Rows handed over already stored, as the file holds them without their fill, are copied as
// they are: the same file again, in bands of any size, wide rows that take several blocks
// included.
TEST_P(MatchesReferenceEncoder, FromStoredRowsInBands) {
  const ImageCase& c = GetParam();
  const RandomImage image = random_image(c, c.width * 29u + c.bit_count);
  const auto height = static_cast<std::size_t>(c.height);
  // The stored rows, top first, taken from the reference file itself.
  const std::size_t data = (static_cast<std::size_t>(c.width) * c.bit_count + 7) / 8;
  const std::size_t stride = (data + 3) / 4 * 4;
  Bytes stored;
  for (std::size_t r = 0; r < height; ++r) {
    const auto from =
        static_cast<std::ptrdiff_t>(image.header.data_offset + (height - 1 - r) * stride);
    stored.insert(stored.end(), image.file.begin() + from,
                  image.file.begin() + from + static_cast<std::ptrdiff_t>(data));
  }

  for (const std::size_t band_rows : {std::size_t{1}, std::size_t{3}, height + 1}) {
    SCOPED_TRACE(testing::Message() << "bands of " << band_rows);
    Bytes band;
    const PixelRowBands bands = [&](std::size_t first, std::size_t count) {
      band.assign(stored.begin() + static_cast<std::ptrdiff_t>(first * data),
                  stored.begin() + static_cast<std::ptrdiff_t>((first + count) * data));
      return std::span<const std::uint8_t>(band);
    };
    std::ostringstream out(std::ios::binary);
    ASSERT_EQ(write_bitmap_bands(out, image.header, image.palette, band_rows, bands,
                                 RowEncoding::kStored),
              0);
    EXPECT_TRUE(bytes_of(out) == image.file);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MatchesReferenceEncoder,
    testing::Values(ImageCase{1, 1, 3}, ImageCase{1, 9, 4}, ImageCase{1, 31, 2},
                    ImageCase{1, 1100001, 2}, ImageCase{4, 1, 3}, ImageCase{4, 7, 5},
                    ImageCase{4, 2688, 200}, ImageCase{4, 270001, 2}, ImageCase{8, 5, 3},
                    ImageCase{8, 140001, 2}, ImageCase{16, 3, 3}, ImageCase{16, 70000, 2},
                    ImageCase{24, 5, 4}, ImageCase{24, 47001, 2}, ImageCase{32, 3, 2},
                    ImageCase{32, 35000, 3}, ImageCase{8, 3, 0}));

TEST(WriteBitmap, RefusesBeforeWritingAnything) {
  const Bytes pixels(64, 1);
  const std::vector<PaletteEntry> short_palette(15);
  BitmapHeader two_bits = header_for(3, 2, 4);
  two_bits.bit_count = 2;
  BitmapHeader top_down = header_for(3, 2, 8);
  top_down.height = -2;
  BitmapHeader huge = header_for(3, 2, 8);
  huge.width = 0x10000;
  huge.height = 0x10000;

  struct Case {
    const char* what;
    BitmapHeader header;
    std::span<const PaletteEntry> palette;
    std::span<const std::uint8_t> pixels;
  };
  for (const Case& c : {
           Case{"bit count 2", two_bits, {}, pixels},
           Case{"negative height", top_down, {}, pixels},
           Case{"data beyond 32 bits", huge, {}, pixels},
           Case{"pixel buffer too short", header_for(8, 8, 8), {}, std::span(pixels).first(63)},
           Case{"palette too short", header_for(3, 2, 4), short_palette, pixels},
       }) {
    SCOPED_TRACE(c.what);
    const Written w = write_to_memory(c.header, c.palette, c.pixels);
    EXPECT_EQ(w.result, -1);
    EXPECT_TRUE(w.file.empty());
    EXPECT_EQ(w.output, "");
  }
}

// Bands of no rows are refused before anything is written; a band shorter than its rows fails
// the rows' part of the file, and no band is asked for after it.
TEST(WriteBitmapBands, RefusesNoRowsAndFailsOnAShortBand) {
  const BitmapHeader header = header_for(4, 6, 8);
  const Bytes rows(4 * 6, 9);
  const PixelRowBands whole = [&](std::size_t first, std::size_t count) {
    return std::span<const std::uint8_t>(rows).subspan(first * 4, count * 4);
  };
  std::ostringstream none(std::ios::binary);
  testing::internal::CaptureStdout();
  EXPECT_EQ(write_bitmap_bands(none, header, {}, 0, whole), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(none.str().empty());

  std::size_t calls = 0;
  const PixelRowBands short_top = [&](std::size_t first, std::size_t count) {
    ++calls;
    const std::span<const std::uint8_t> band = whole(first, count);
    return first == 0 ? band.first(band.size() - 1) : band;
  };
  std::ostringstream cut(std::ios::binary);
  testing::internal::CaptureStdout();
  EXPECT_EQ(write_bitmap_bands(cut, header, {}, 4, short_top), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "error: write_bitmap() - can't write bitmap data\n");
  EXPECT_EQ(calls, 2u);
}

TEST(WriteBitmapPalette, RefusesCountsOutsideOneTo256) {
  const std::vector<PaletteEntry> palette(257);
  for (const int count : {0, -1, 257}) {
    std::ostringstream out(std::ios::binary);
    EXPECT_EQ(write_bitmap_palette(out, palette, count), -1) << count;
    EXPECT_TRUE(out.str().empty());
  }
  std::ostringstream out(std::ios::binary);
  EXPECT_EQ(write_bitmap_palette(out, palette, 256), 0);
  EXPECT_EQ(out.str().size(), 1024u);
}

// A stream that stops accepting bytes at some point of the file.
struct FailureCase {
  const char* what;
  std::uint16_t bit_count;
  bool with_palette;
  std::size_t limit;
  const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.what;
}

class WriteFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(WriteFailure, PrintsWhereTheFileWasCutAndFails) {
  const FailureCase& c = GetParam();
  const BitmapHeader header = header_for(3, 2, c.bit_count);
  const Bytes pixels(3 * 2 * 4, 1);
  const std::vector<PaletteEntry> palette(c.with_palette ? 256 : 0);
  FailingBuffer buffer(c.limit);
  std::ostream out(&buffer);
  testing::internal::CaptureStdout();
  const int result = write_bitmap(out, header, palette, pixels);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.message) + "\n");
  EXPECT_EQ(result, -1);
  EXPECT_LE(buffer.accepted(), c.limit);
}

constexpr const char* kHeaderMessage = "error: write_bitmap() - can't write bitmap header";
constexpr const char* kPaletteMessage = "error: write_bitmap() - can't write palette";
constexpr const char* kDataMessage = "error: write_bitmap() - can't write bitmap data";

INSTANTIATE_TEST_SUITE_P(
    Stages, WriteFailure,
    testing::Values(FailureCase{"nothing accepted", 4, true, 0, kHeaderMessage},
                    FailureCase{"header cut", 24, false, 53, kHeaderMessage},
                    FailureCase{"palette cut", 4, true, 54 + 63, kPaletteMessage},
                    FailureCase{"zero palette cut", 8, false, 54 + 1000, kPaletteMessage},
                    FailureCase{"first row cut", 4, true, 118 + 1, kDataMessage},
                    FailureCase{"last fill byte cut", 4, false, 125, kDataMessage},
                    FailureCase{"direct colour rows cut", 24, false, 54 + 12, kDataMessage}));

}  // namespace
