/*
 * Tests the BMP reader on files built in memory, checking result codes, exact stdout lines, slot
 * contents and the final stream position. Most files come from the project's own writer and are
 * then cut, extended or given a different header; one comes from a separate fixture encoder.
 * read_into is the common path: it captures the output of one read_bitmap call and records
 * everything in a Read. Two parameterized tables follow, one for sizes that pass the header check
 * but cannot be unpacked, one for check_bitmap_header by itself. Message texts are compared whole,
 * so rewording a line in the reader breaks these tests.
 */
#include "bitmap/bitmap_reader.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <span>
#include <sstream>
#include <string>

#include "bitmap/bitmap_writer.h"
#include "testsupport/bmp_fixture.h"

namespace {

using Bytes = ByteBuffer;

// EXPECT_EQ rather than ASSERT_EQ, because a fatal assertion cannot be used in a function that
// returns a value. A refused size is therefore recorded as a failure and the header is still
// returned.
BitmapHeader header_for(std::uint32_t width, std::int32_t height, std::uint16_t bit_count) {
  BitmapHeader header;
  EXPECT_EQ(make_bitmap_header(header, width, height, bit_count), 0);
  return header;
}

// Several callers pass an empty palette for an indexed image; the header's offset still counts the
// palette bytes, so the cut positions computed below hold.
std::string file_of(const BitmapHeader& header, std::span<const PaletteEntry> palette,
                    std::span<const std::uint8_t> pixels) {
  std::ostringstream out(std::ios::binary);
  EXPECT_EQ(write_bitmap(out, header, palette, pixels), 0);
  return out.str();
}

std::string file_of(std::span<const std::uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The 54 header bytes of a record, whatever its fields say.
std::string header_bytes(const BitmapHeader& header) {
  std::ostringstream out(std::ios::binary);
  EXPECT_EQ(write_bitmap_header(out, header), 0);
  return out.str();
}

// Outcome of one read. The slots can be filled before read_into is called, which is how the tests
// on prefilled slots work.
struct Read {
  int result = 0;
  BitmapHeader header;
  PaletteSlot palette;
  PixelSlot pixels;
  std::string output;
  std::streamoff position = 0;
};

// Selects which slot pointers read_bitmap receives; an absent slot is passed as null, not as an
// empty vector.
enum class Slots { kBoth, kNoPalette, kNoPixels };

// Reads a file held in memory into the slots of r, which may be prefilled.
void read_into(Read& r, const std::string& file, Slots slots = Slots::kBoth) {
  std::istringstream in(file, std::ios::binary);
  // The reader reports through stdio, so the capture encloses just this call. It must be closed
  // before any later capture starts.
  testing::internal::CaptureStdout();
  r.result = read_bitmap(in, r.header, slots == Slots::kNoPalette ? nullptr : &r.palette,
                         slots == Slots::kNoPixels ? nullptr : &r.pixels, 0);
  r.output = testing::internal::GetCapturedStdout();
  // A short read leaves the stream failed, and tellg on a failed stream returns -1. Clearing the
  // state first yields the real position after errors too.
  in.clear();
  r.position = in.tellg();
}

Read read_from(const std::string& file, Slots slots = Slots::kBoth) {
  Read r;
  read_into(r, file, slots);
  return r;
}

// Random pixels valid for the bit count, and a random palette with every reserved byte set.
struct Image {
  BitmapHeader header;
  std::vector<PaletteEntry> palette;
  Bytes pixels;
};

Image random_image(std::uint32_t width, std::int32_t height, std::uint16_t bit_count) {
  // The seed depends only on the image's shape, so a failing case produces the same pixels on each
  // run.
  std::mt19937 random(width * 7919u + static_cast<unsigned>(height) * 31u + bit_count);
  Image image{header_for(width, height, bit_count), {}, {}};
  image.palette.resize(static_cast<std::size_t>(palette_entry_count(bit_count)));
  for (PaletteEntry& e : image.palette) {
    // A braced list evaluates its elements from left to right, which keeps the order of the
    // random() calls, and thus the palette, fixed.
    e = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
         static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())};
  }
  image.pixels.resize(width * static_cast<std::size_t>(height) *
                      static_cast<std::size_t>(bytes_per_pixel(bit_count)));
  // Pixels must fit their stored bits to survive a round trip: below 2 at 1 bit, below 16 at 4
  // bits. From 8 bits up each byte of a pixel is stored whole.
  const unsigned limit = bit_count < 8 ? 1u << bit_count : 256u;
  for (std::uint8_t& p : image.pixels)
    p = static_cast<std::uint8_t>(random() % limit);
  return image;
}

struct RoundTripCase {
  std::uint16_t bit_count;
  std::uint32_t width;
  std::int32_t height;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << c.width << " x " << c.height << " at " << c.bit_count << " bits";
}

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

// The headers are compared in their serialized form, which covers each stored field at once. The
// final position must equal file_size: the padding of the last row is consumed and nothing is left
// over. Empty output shows that the written header raises no warning.
TEST_P(RoundTrip, ReadsBackWhatWasWritten) {
  const RoundTripCase& c = GetParam();
  const Image image = random_image(c.width, c.height, c.bit_count);
  const Read r = read_from(file_of(image.header, image.palette, image.pixels));
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(header_bytes(r.header), header_bytes(image.header));
  EXPECT_EQ(r.palette, image.palette);
  EXPECT_TRUE(r.pixels == image.pixels);
  EXPECT_EQ(r.position, static_cast<std::streamoff>(image.header.file_size));
}

// The widths are chosen for their row ends. Width 33 at 1 bit uses one bit of a fifth byte and
// pads to 8, width 5 at 4 bits leaves a lone high nibble, and 3 pixels at 32 bits need no padding.
INSTANTIATE_TEST_SUITE_P(BitCounts, RoundTrip,
                         testing::Values(RoundTripCase{1, 1, 1}, RoundTripCase{1, 10, 3},
                                         RoundTripCase{1, 33, 5}, RoundTripCase{4, 5, 3},
                                         RoundTripCase{4, 16, 2}, RoundTripCase{8, 7, 4},
                                         RoundTripCase{16, 3, 3}, RoundTripCase{24, 5, 2},
                                         RoundTripCase{32, 3, 4}, RoundTripCase{4, 2688, 3}));

// Memory holds one byte per pixel at these bit counts, but the file has room for only 1 or 4 bits
// of it. At 4 bits the low nibble survives: 0x1A comes back as 0x0A and 0xF0 as 0.
TEST(ReadBitmap, KeepsOnlyTheStoredBitsOfEachPixel) {
  struct Case {
    std::uint16_t bit_count;
    Bytes written;
    Bytes read;
  };
  for (const Case& c : {Case{1, {0, 7, 0xFF, 1}, {0, 1, 1, 1}},
                        Case{4, {0x1A, 0xF0, 0x0F, 0x33}, {0x0A, 0x00, 0x0F, 0x03}}}) {
    const Read r = read_from(file_of(header_for(4, 1, c.bit_count), {}, c.written));
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.pixels, c.read);
  }
}

TEST(ReadBitmap, IgnoresFillBitsAndBytes) {
  // Width 10 at 1 bit: two bytes give the pixels; width 5 at 4 bits: three bytes, the low
  // nibble of the third ignored. Every unused bit of the stored rows is set.
  struct Case {
    std::uint16_t bit_count;
    std::uint32_t width;
    Bytes stored_row;
    Bytes pixels;
  };
  // 0xA1 is 10100001 in binary, and the leftmost pixel is the highest bit, which gives the first
  // eight pixels. The next 0xFF supplies the last two, and its other six bits must not show up.
  for (const Case& c : {Case{1, 10, {0xA1, 0xFF, 0xFF, 0xFF}, {1, 0, 1, 0, 0, 0, 0, 1, 1, 1}},
                        Case{4, 5, {0x12, 0x34, 0x5F, 0xFF}, {1, 2, 3, 4, 5}}}) {
    const BitmapHeader header = header_for(c.width, 1, c.bit_count);
    // The file is assembled by hand because the stored row itself is under test. The zeros stand
    // in for the palette, 8 bytes at 1 bit and 64 at 4 bits.
    std::string file = header_bytes(header) + std::string(header.data_offset - 54, '\0');
    file += file_of(c.stored_row);
    const Read r = read_from(file);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.pixels, c.pixels);
  }
}

// A round trip cannot notice a mistake that writer and reader share, such as both storing the top
// row first. Input from another encoder can, since the rows would come back swapped.
TEST(ReadBitmap, ReadsFilesOfAnIndependentEncoderBottomRowFirst) {
  const Bytes pixels{1, 2, 3, 4, 5, 6};  // top row 1 2 3
  const std::vector<PaletteEntry> palette(16, PaletteEntry{1, 2, 3, 4});
  const Read r = read_from(file_of(encode_bmp_fixture(3, 2, 4, palette, pixels)));
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.pixels, pixels);
  EXPECT_EQ(r.palette, palette);
}

// Rows of 9 bytes pad to 12, so the missing data length becomes 24 = 0x18. The check returns 2 for
// its two warnings, yet read_bitmap returns 0, because it treats only negative results as failure.
TEST(ReadBitmap, AcceptsMissingLengthsWithTwoWarnings) {
  BitmapHeader header = header_for(3, 2, 24);
  const Bytes pixels(18, 0x5A);
  std::string file = file_of(header, {}, pixels);
  header.image_size = 0;
  header.file_size = 0;
  file.replace(0, 54, header_bytes(header));
  const Read r = read_from(file);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.output,
            "warning: check_bitmap_header() - data length is 0 ... corrected: 0x18\n"
            "warning: check_bitmap_header() - file length is 0\n");
  EXPECT_EQ(r.header.image_size, 24u);
  EXPECT_EQ(r.pixels, pixels);
}

// The image ends at 54 + 24 = 78 = 0x4E, and the eight extra characters make 86 = 0x56. A file
// length above the expected one is a warning, a smaller one an error.
TEST(ReadBitmap, ReadsAFileLongerThanItsData) {
  BitmapHeader header = header_for(3, 2, 24);
  std::string file = file_of(header, {}, Bytes(18, 1)) + "trailing";
  header.file_size = static_cast<std::uint32_t>(file.size());
  file.replace(0, 54, header_bytes(header));
  const Read r = read_from(file);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.output, "warning: check_bitmap_header() - file length 0x56 > 0x4E\n");
  EXPECT_EQ(r.position, 78);  // trailing bytes are never read
}

// Without a slot the 256 entries are skipped by seeking 1024 bytes forward. Correct pixels show
// that the seek lands exactly on the first row.
TEST(ReadBitmap, SkipsThePaletteWithoutAPaletteSlot) {
  const Image image = random_image(5, 3, 8);
  const Read r = read_from(file_of(image.header, image.palette, image.pixels), Slots::kNoPalette);
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.output, "");
  EXPECT_TRUE(r.palette.empty());
  EXPECT_EQ(r.pixels, image.pixels);
}

// The missing pixel slot is tested before the stream is touched, so the position is still 0 and
// the caller could read the same stream again.
TEST(ReadBitmap, WithoutAPixelSlotReadsAndPrintsNothing) {
  const Image image = random_image(5, 3, 8);
  const Read r = read_from(file_of(image.header, image.palette, image.pixels), Slots::kNoPixels);
  EXPECT_EQ(r.result, -3);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.position, 0);
  EXPECT_TRUE(r.palette.empty());
}

// The image needs 6 pixel bytes and 16 entries, less than the slots already hold. The unchanged
// data pointer shows that nothing was reallocated, and the tail keeps its old values. A reused
// slot's size therefore says nothing about the image's size; take that from the header.
TEST(ReadBitmap, FillsFilledSlotsInPlaceWithoutClearingThem) {
  const Image image = random_image(3, 2, 4);
  Read r;
  r.pixels.assign(10, 0xEE);
  r.palette.assign(20, PaletteEntry{9, 9, 9, 9});
  const std::uint8_t* buffer = r.pixels.data();
  read_into(r, file_of(image.header, image.palette, image.pixels));
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.pixels.data(), buffer);
  EXPECT_EQ(Bytes(r.pixels.begin(), r.pixels.begin() + 6), image.pixels);
  EXPECT_EQ(Bytes(r.pixels.begin() + 6, r.pixels.end()), Bytes(4, 0xEE));
  ASSERT_EQ(r.palette.size(), 20u);
  EXPECT_EQ(std::vector<PaletteEntry>(r.palette.begin(), r.palette.begin() + 16), image.palette);
  EXPECT_EQ(r.palette[16], (PaletteEntry{9, 9, 9, 9}));
}

// The slots grow to exactly the needed 6 bytes and 256 entries, and the old contents are
// overwritten, so whole vectors can be compared.
TEST(ReadBitmap, GrowsFilledSlotsThatAreTooSmall) {
  const Image image = random_image(3, 2, 8);
  Read r;
  r.pixels.assign(2, 0xEE);
  r.palette.assign(2, PaletteEntry{});
  read_into(r, file_of(image.header, image.palette, image.pixels));
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.pixels, image.pixels);
  EXPECT_EQ(r.palette, image.palette);
}

// The last argument of 1 makes read_bitmap trust the header passed in and start at the palette.
// The stream must stand at byte 54, where read_bitmap_header leaves it.
TEST(ReadBitmap, ContinuesBehindAHeaderReadBeforehand) {
  const Image image = random_image(6, 2, 1);
  std::istringstream in(file_of(image.header, image.palette, image.pixels), std::ios::binary);
  BitmapHeader header;
  ASSERT_EQ(read_bitmap_header(in, header), 0);
  PixelSlot pixels;
  PaletteSlot palette;
  ASSERT_EQ(read_bitmap(in, header, &palette, &pixels, 1), 0);
  EXPECT_EQ(pixels, image.pixels);
  EXPECT_EQ(palette, image.palette);
}

// With header_read set, check_bitmap_header does not run, so read_bitmap has to catch the bad bit
// count with its own size test. Without that, the palette and row sizes would be computed for an
// unsupported format.
TEST(ReadBitmap, RefusesARecordWithAnUnknownBitCountWhenTheHeaderWasReadBefore) {
  BitmapHeader header = header_for(3, 2, 8);
  header.bit_count = 2;
  std::istringstream in(std::string(100, '\0'), std::ios::binary);
  PixelSlot pixels;
  testing::internal::CaptureStdout();
  EXPECT_EQ(read_bitmap(in, header, nullptr, &pixels, 1), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "error: read_bitmap() - illegal image size\n");
  EXPECT_TRUE(pixels.empty());
}

// The closing lines of read_bitmap. Lines printed by check_bitmap_header come before them, so
// expected outputs are built by putting those in front.
const std::string kCantReadHeader = "error: read_bitmap() - can't read bitmap header\n";
const std::string kCantReadPalette = "error: read_bitmap() - can't read palette\n";
const std::string kCantReadData = "error: read_bitmap() - can't read bitmap data\n";

TEST(ReadBitmap, RejectsUnreadableOrRejectedHeaders) {
  const Image image = random_image(3, 2, 8);
  const std::string file = file_of(image.header, image.palette, image.pixels);
  BitmapHeader no_gap = image.header;
  no_gap.data_offset = 54;
  BitmapHeader two_planes = image.header;
  two_planes.planes = 2;
  struct Case {
    const char* what;
    std::string file;
    std::string output;
  };
  // A file of 53 bytes is one short of a header. The plane count is rejected without a line of its
  // own, so that case shows only the reader's closing line, unlike the wrong offset, which prints
  // two.
  for (const Case& c : {
           Case{"empty file", "", kCantReadHeader},
           Case{"53 bytes", file.substr(0, 53), kCantReadHeader},
           Case{"bad magic", "BN" + file.substr(2), kCantReadHeader},
           Case{"offset of 8 bits without palette", header_bytes(no_gap) + file.substr(54),
                "error: check_bitmap_header() - offset size 0x36 != 0x436\n" + kCantReadHeader},
           Case{"two planes", header_bytes(two_planes) + file.substr(54), kCantReadHeader},
       }) {
    SCOPED_TRACE(c.what);
    const Read r = read_from(c.file);
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.output, c.output);
    EXPECT_TRUE(r.pixels.empty());
  }
}

TEST(ReadBitmap, ReportsAFileCutInsideThePalette) {
  const Image image = random_image(3, 2, 4);
  const std::string file = file_of(image.header, image.palette, image.pixels);
  for (const Slots slots : {Slots::kBoth, Slots::kNoPalette}) {
    // Sixteen entries take 64 bytes, so the file ends one byte before the palette does. The image
    // is far below the 16 MiB allowance, so the early length test is skipped and the reads
    // themselves run into the end.
    const Read r = read_from(file.substr(0, 54 + 63), slots);
    EXPECT_EQ(r.result, -1);
    // Skipping a palette that is not there leaves nothing to read the rows from.
    EXPECT_EQ(r.output, slots == Slots::kBoth ? kCantReadPalette : kCantReadData);
    EXPECT_EQ(r.pixels, Bytes(6, 0));  // allocated before the palette, kept for the caller
  }
}

TEST(ReadBitmap, KeepsTheRowsReadBeforeTheFileEnds) {
  const Bytes pixels{1, 2, 3, 4, 5, 6, 7, 8, 9};  // rows 1 2 3, 4 5 6, 7 8 9
  const std::string file = file_of(header_for(3, 3, 8), {}, pixels);
  for (const std::size_t rows : {0u, 1u, 2u}) {
    // Pixel data starts at 54 + 1024 = 1078 and each row takes 4 bytes, so the extra 3 bytes leave
    // the next row incomplete. That partial row is dropped. With rows = 1 only 7 8 9 has arrived;
    // being the bottom row, it fills the last three bytes of the buffer and the rest stays 0.
    const Read r = read_from(file.substr(0, 1078 + 4 * rows + 3));
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.output, kCantReadData);
    Bytes expected(9, 0);
    std::copy(pixels.end() - static_cast<std::ptrdiff_t>(3 * rows), pixels.end(),
              expected.end() - static_cast<std::ptrdiff_t>(3 * rows));
    EXPECT_EQ(r.pixels, expected) << rows << " rows";
  }
}

// Found by fuzzing: an 81-byte file whose header claims 0x2000003 x 2 pixels at 24 bits made
// the reader allocate and zero-fill 192 MiB before its first row read failed, and headers of
// the same few bytes could claim up to 4 GiB. A stream that cannot hold such an image is now
// refused with the message its read would have ended with, before anything is allocated.
const std::uint8_t kShortFileOfAHugeImage[] = {
    0x42, 0x4D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00, 0x28, 0x00,
    0x00, 0x00, 0x03, 0x00, 0x00, 0x02, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4E, 0x73, 0x98, 0xBD, 0xE2, 0x08, 0x2D, 0x52, 0x77, 0x00,
    0x00, 0x00, 0x00, 0x25, 0x4A, 0x6F, 0x94, 0xB9, 0xDE, 0x04, 0x29, 0x00, 0x00, 0x00, 0x00};

TEST(ReadBitmap, RefusesAShortFileOfAHugeImageBeforeAllocating) {
  const std::string huge_24_bit(std::begin(kShortFileOfAHugeImage),
                                std::end(kShortFileOfAHugeImage));
  // 5000 x 5000 at 8 bits, cut inside its palette.
  const std::string huge_8_bit = header_bytes(header_for(5000, 5000, 8)) + std::string(100, '\x11');

  struct Case {
    const char* what;
    std::string file;
    Slots slots;
    std::string output;
  };
  const std::string warnings =
      "warning: check_bitmap_header() - data length is 0 ... corrected: 0xC000018\n"
      "warning: check_bitmap_header() - file length is 0\n";
  // Which message appears depends on the palette slot: a caller without one never reads the
  // palette, so a file cut there is reported as missing data.
  for (const Case& c :
       {Case{"rows missing", huge_24_bit, Slots::kBoth, warnings + kCantReadData},
        Case{"palette cut", huge_8_bit, Slots::kBoth, kCantReadPalette},
        Case{"palette cut, no palette slot", huge_8_bit, Slots::kNoPalette, kCantReadData}}) {
    SCOPED_TRACE(c.what);
    const Read r = read_from(c.file, c.slots);
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.output, c.output);
    EXPECT_TRUE(r.pixels.empty());
    EXPECT_TRUE(r.palette.empty());
    // Measuring the rest of the stream seeks to its end, so this also shows that the position is
    // put back afterwards.
    EXPECT_EQ(r.position, 54);  // nothing read behind the header
  }
}

// Headers that pass the check but describe no rows, or sizes beyond 32 bits.
struct SizeCase {
  const char* what;
  std::uint16_t bit_count;
  std::uint32_t width;
  std::int32_t height;
  // Only the data length line; the test appends the file length warning and the final error, which
  // are the same for each case.
  std::string warnings;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.what;
}

class IllegalImageSize : public testing::TestWithParam<SizeCase> {};

TEST_P(IllegalImageSize, IsRefusedBeforeAnythingIsAllocated) {
  const SizeCase& c = GetParam();
  // Starting from a valid 1 x 1 header keeps the offset, planes and bit count correct, so the
  // check passes and the refusal can come only from the size test in read_bitmap.
  BitmapHeader header = header_for(1, 1, c.bit_count);
  header.width = c.width;
  header.height = c.height;
  header.image_size = 0;  // corrected to whatever the check computes
  header.file_size = 0;
  const Read r = read_from(header_bytes(header) + std::string(2000, '\0'));
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.output, c.warnings + "warning: check_bitmap_header() - file length is 0\n" +
                          "error: read_bitmap() - illegal image size\n");
  EXPECT_TRUE(r.pixels.empty());
  EXPECT_TRUE(r.palette.empty());
}

const std::string kZeroLength =
    "warning: check_bitmap_header() - data length is 0 ... corrected: 0x0\n";

// The check computes in 32 bits and may wrap; read_bitmap repeats the sums in 64. Width 0x10000
// times height 0x10001 is 0x100010000, which the check sees as 0x10000. The last two cases need
// separate limits: a 1-pixel row at 24 bits is 3 bytes in memory but 4 in the file, and at 1 bit a
// pixel takes a whole byte in memory but an eighth of one in the file.
INSTANTIATE_TEST_SUITE_P(
    Refusals, IllegalImageSize,
    testing::Values(
        SizeCase{"width 0", 24, 0, 2, kZeroLength}, SizeCase{"height 0", 8, 3, 0, kZeroLength},
        SizeCase{"top-down rows", 24, 3, -2,
                 "warning: check_bitmap_header() - data length is 0 ... corrected: 0xFFFFFFE8\n"},
        SizeCase{"width beyond 31 bits", 8, 0x80000000, 1,
                 "warning: check_bitmap_header() - data length is 0 ... corrected: 0x80000000\n"},
        SizeCase{"one 32-bit row beyond 32 bits", 32, 0x40000000, 1, kZeroLength},
        SizeCase{"data length wraps to a small one", 8, 0x10000, 0x10001,
                 "warning: check_bitmap_header() - data length is 0 ... corrected: 0x10000\n"},
        SizeCase{"pixel buffer fits, data does not", 24, 1, 0x40000000, kZeroLength},
        SizeCase{"data fits, pixel buffer does not", 1, 0x10000, 0x10000,
                 "warning: check_bitmap_header() - data length is 0 ... corrected: "
                 "0x20000000\n"}));

TEST(ReadBitmapPalette, ReadsCountEntriesInOneRead) {
  const std::string bytes = file_of(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9});
  std::vector<PaletteEntry> palette(3);
  std::istringstream in(bytes, std::ios::binary);
  // Two entries use 8 of the 9 bytes and the third entry stays untouched. The single byte left
  // cannot fill another entry, so the next call fails.
  ASSERT_EQ(read_bitmap_palette(in, palette, 2), 0);
  EXPECT_EQ(palette, (std::vector<PaletteEntry>{{1, 2, 3, 4}, {5, 6, 7, 8}, {}}));
  EXPECT_EQ(read_bitmap_palette(in, palette, 1), -1);  // one byte left

  for (const int count : {0, -1, 257, 4}) {  // 4 exceeds the palette given
    // 2048 bytes would satisfy even 257 entries, so each refusal comes from the count and not from
    // a short read.
    std::istringstream full(std::string(2048, '\1'), std::ios::binary);
    EXPECT_EQ(read_bitmap_palette(full, palette, count), -1) << count;
  }
}

// Each case starts from the header of a 3 x 2 image at 24 bits (rows of 12 bytes, data
// length 24 = 0x18, file length 78 = 0x4E) and breaks one or two fields.
struct CheckCase {
  const char* what;
  // A plain function pointer is enough, since lambdas without captures convert to it. It edits a
  // valid header in place.
  void (*change)(BitmapHeader&);
  int result;
  std::string output;
  // Compared only when the header is accepted. No case overrides the default, because an accepted
  // header ends at 24 whether the length was given or corrected.
  std::uint32_t image_size_after = 24;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.what;
}

class CheckBitmapHeader : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckBitmapHeader, RejectsOrWarnsWithExactLines) {
  const CheckCase& c = GetParam();
  BitmapHeader header;
  ASSERT_EQ(make_bitmap_header(header, 3, 2, 24), 0);
  c.change(header);
  testing::internal::CaptureStdout();
  const int result = check_bitmap_header(header);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
  EXPECT_EQ(result, c.result);
  if (result >= 0) {
    EXPECT_EQ(header.image_size, c.image_size_after);
  }
}

const std::string kHeaderType =
    "error: check_bitmap_header() - not supported header type - support only Windows V3\n";
const std::string kCompression = "error: check_bitmap_header() - not support compression\n";
const std::string kBitCount = "error: check_bitmap_header() - unknown bit count\n";
const std::string kCorrected =
    "warning: check_bitmap_header() - data length is 0 ... corrected: 0x18\n";
const std::string kFileLengthZero = "warning: check_bitmap_header() - file length is 0\n";

// The cases follow the order of the checks: header type, planes, compression, bit count, offset,
// data length, file length. The first error ends the check, while warnings add up and become the
// result. Reordering the checks changes which line a header with several faults prints.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckBitmapHeader,
    testing::Values(
        CheckCase{"as written", [](BitmapHeader&) {}, 0, ""},
        CheckCase{"V4 info header", [](BitmapHeader& h) { h.info_size = 108; }, -1, kHeaderType},
        CheckCase{"V5 info header", [](BitmapHeader& h) { h.info_size = 124; }, -1, kHeaderType},
        CheckCase{"two planes, silently", [](BitmapHeader& h) { h.planes = 2; }, -1, ""},
        CheckCase{"no planes", [](BitmapHeader& h) { h.planes = 0; }, -1, ""},
        CheckCase{"run-length compression", [](BitmapHeader& h) { h.compression = 1; }, -1,
                  kCompression},
        CheckCase{"bit count 2", [](BitmapHeader& h) { h.bit_count = 2; }, -1, kBitCount},
        CheckCase{"bit count 0", [](BitmapHeader& h) { h.bit_count = 0; }, -1, kBitCount},
        CheckCase{"first failure ends the check",
                  [](BitmapHeader& h) {
                    // Planes are tested before compression and bit count, and fail without a
                    // message, so neither of the other two lines may appear.
                    h.planes = 2;
                    h.compression = 1;
                    h.bit_count = 2;
                  },
                  -1, ""},
        CheckCase{"8 bits without palette gap",
                  [](BitmapHeader& h) {
                    // 8 bits need 54 + 1024 = 1078 = 0x436. The data length no longer matches
                    // either, but the offset is compared first and is the only thing reported.
                    h.bit_count = 8;
                    h.data_offset = 54;
                  },
                  -1, "error: check_bitmap_header() - offset size 0x36 != 0x436\n"},
        CheckCase{"24 bits behind a palette", [](BitmapHeader& h) { h.data_offset = 62; }, -1,
                  "error: check_bitmap_header() - offset size 0x3E != 0x36\n"},
        CheckCase{"data length 0", [](BitmapHeader& h) { h.image_size = 0; }, 1, kCorrected},
        CheckCase{"data length too large", [](BitmapHeader& h) { h.image_size = 25; }, -1,
                  "error: check_bitmap_header() - data length 0x19 != 0x18\n"},
        CheckCase{"data length too small", [](BitmapHeader& h) { h.image_size = 23; }, -1,
                  "error: check_bitmap_header() - data length 0x17 != 0x18\n"},
        CheckCase{"file length 0", [](BitmapHeader& h) { h.file_size = 0; }, 1, kFileLengthZero},
        CheckCase{"data and file length 0",
                  [](BitmapHeader& h) {
                    h.image_size = 0;
                    h.file_size = 0;
                  },
                  2, kCorrected + kFileLengthZero},
        CheckCase{"file length too large", [](BitmapHeader& h) { h.file_size = 0x4F; }, 1,
                  "warning: check_bitmap_header() - file length 0x4F > 0x4E\n"},
        CheckCase{"file length far too large", [](BitmapHeader& h) { h.file_size = 0xABCDEF12; }, 1,
                  "warning: check_bitmap_header() - file length 0xABCDEF12 > 0x4E\n"},
        CheckCase{"data length 0 and file length too large",
                  [](BitmapHeader& h) {
                    // One warning for the corrected data length and one for the file length make
                    // the result 2.
                    h.image_size = 0;
                    h.file_size = 0x100;
                  },
                  2, kCorrected + "warning: check_bitmap_header() - file length 0x100 > 0x4E\n"},
        CheckCase{"file length too small", [](BitmapHeader& h) { h.file_size = 0x4D; }, -1,
                  "error: check_bitmap_header() - file length 0x4D < 0x4E\n"},
        CheckCase{"data length 0 and file length too small",
                  [](BitmapHeader& h) {
                    // The correction happens before the file length is compared, so its warning is
                    // printed even though the header is then rejected.
                    h.image_size = 0;
                    h.file_size = 0x10;
                  },
                  -1, kCorrected + "error: check_bitmap_header() - file length 0x10 < 0x4E\n"},
        CheckCase{"unused fields are not tested",
                  [](BitmapHeader& h) {
                    h.reserved1 = 1;
                    h.reserved2 = 2;
                    h.x_pixels_per_meter = -3;
                    h.y_pixels_per_meter = 4;
                    h.colors_used = 5;
                    h.colors_important = 6;
                  },
                  0, ""}));

// The offsets are 54 plus 4 bytes per palette entry: 62 = 0x3E for two entries, 118 = 0x76 for
// sixteen, 1078 = 0x436 for 256. Unlike the two length fields, an offset of 0 is not taken as
// missing but rejected.
TEST(CheckBitmapHeader, ExpectsTheOffsetOfEachBitCount) {
  struct Case {
    std::uint16_t bit_count;
    const char* message;
  };
  for (const Case c : {
           Case{1, "error: check_bitmap_header() - offset size 0x0 != 0x3E\n"},
           Case{4, "error: check_bitmap_header() - offset size 0x0 != 0x76\n"},
           Case{8, "error: check_bitmap_header() - offset size 0x0 != 0x436\n"},
           Case{16, "error: check_bitmap_header() - offset size 0x0 != 0x36\n"},
           Case{32, "error: check_bitmap_header() - offset size 0x0 != 0x36\n"},
       }) {
    BitmapHeader header;
    ASSERT_EQ(make_bitmap_header(header, 3, 2, c.bit_count), 0);
    header.data_offset = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(check_bitmap_header(header), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
  }
}

}  // namespace
