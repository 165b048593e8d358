/*
 * Pins down the return value, the exact standard output and the corrected image size of
 * check_bitmap_header(). A table of cases feeds one parameterized test, which builds a valid
 * header, applies the case's change and captures what the check prints. A separate test covers the
 * expected data offset for the other bit counts. Because the text is compared whole, a changed
 * word, a missing newline or an additional message fails a case.
 */
#include <gtest/gtest.h>

#include <string>

#include "bitmap/bitmap_header.h"
#include "bitmap/bitmap_reader.h"

namespace {

// Each case starts from the header of a 3 x 2 image at 24 bits (rows of 12 bytes, data
// length 24 = 0x18, file length 78 = 0x4E) and breaks one or two fields.
struct CheckCase {
  const char* what;
  // Applied to a fresh header; the lambdas in the table capture nothing, so they convert to this
  // plain pointer.
  void (*change)(BitmapHeader&);
  // The number of warnings, or -1 for a rejected header.
  int result;
  // Everything the check prints, in order; empty means that it must stay silent.
  std::string output;
  // Compared only when the header is accepted. The default suits both an untouched length and one
  // corrected from 0, since both end at 24.
  std::uint32_t image_size_after = 24;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the description for a
// failing case instead of the raw bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.what;
}

class CheckBitmapHeader : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckBitmapHeader, RejectsOrWarnsWithExactLines) {
  const CheckCase& c = GetParam();
  BitmapHeader header;
  ASSERT_EQ(make_bitmap_header(header, 3, 2, 24), 0);
  c.change(header);
  // Capturing starts after the header is built, so that only output of the check is compared.
  testing::internal::CaptureStdout();
  const int result = check_bitmap_header(header);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
  EXPECT_EQ(result, c.result);
  // A rejected header's image size is left out of the comparison: the case with length 25 keeps
  // its wrong value.
  if (result >= 0) {
    EXPECT_EQ(header.image_size, c.image_size_after);
  }
}

// These are std::string objects so that a case expecting two lines can join them with +.
const std::string kHeaderType =
    "error: check_bitmap_header() - not supported header type - support only Windows V3\n";
const std::string kCompression = "error: check_bitmap_header() - not support compression\n";
const std::string kBitCount = "error: check_bitmap_header() - unknown bit count\n";
const std::string kCorrected =
    "warning: check_bitmap_header() - data length is 0 ... corrected: 0x18\n";
const std::string kFileLengthZero = "warning: check_bitmap_header() - file length is 0\n";

// Lengths are tried one byte to either side of the right value: the data length must match exactly
// or be 0, while a file length may be too large but not too small.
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
                    // All three fields are wrong, but planes is tested first and fails without a
                    // message, so empty output shows that the later tests were not reached.
                    h.planes = 2;
                    h.compression = 1;
                    h.bit_count = 2;
                  },
                  -1, ""},
        CheckCase{"8 bits without palette gap",
                  [](BitmapHeader& h) {
                    // At 8 bits a palette of 256 entries of 4 bytes follows the 54 header bytes:
                    // 54 + 1024 = 1078 = 0x436. The image size still belongs to 24 bits, but the
                    // offset is tested first.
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
                    // Each zero counts as one warning, and the data length is reported first.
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
                    h.image_size = 0;
                    h.file_size = 0x100;
                  },
                  2, kCorrected + "warning: check_bitmap_header() - file length 0x100 > 0x4E\n"},
        CheckCase{"file length too small", [](BitmapHeader& h) { h.file_size = 0x4D; }, -1,
                  "error: check_bitmap_header() - file length 0x4D < 0x4E\n"},
        CheckCase{"data length 0 and file length too small",
                  [](BitmapHeader& h) {
                    // The correction is printed before the file length is found too small, yet the
                    // result is -1 and not a warning count.
                    h.image_size = 0;
                    h.file_size = 0x10;
                  },
                  -1, kCorrected + "error: check_bitmap_header() - file length 0x10 < 0x4E\n"},
        CheckCase{"unused fields are not tested",
                  [](BitmapHeader& h) {
                    // None of these values takes part in the check, so even a negative resolution
                    // gives neither a message nor a warning.
                    h.reserved1 = 1;
                    h.reserved2 = 2;
                    h.x_pixels_per_meter = -3;
                    h.y_pixels_per_meter = 4;
                    h.colors_used = 5;
                    h.colors_important = 6;
                  },
                  0, ""}));

// The offset is 54 plus 4 bytes for each palette entry: 2 entries give 62 = 0x3E, 16 give 118 =
// 0x76 and 256 give 1078 = 0x436. At 16 and 32 bits there is no palette, which leaves 54 = 0x36.
// The table above covers 24 bits.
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
    // No bit count expects 0, so this always fails at the offset test, and the message reveals the
    // expected value.
    header.data_offset = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(check_bitmap_header(header), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
  }
}

}  // namespace
