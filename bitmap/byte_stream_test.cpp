#include "bitmap/byte_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap/bitmap_header.h"
#include "bitmap/bitmap_reader.h"
#include "bitmap/bitmap_writer.h"
#include "testsupport/bmp_fixture.h"
#include "testsupport/random_bytes.h"

namespace {

// The reader asks where the file ends and skips palette entries by seeking: both must work on
// bytes as on a file, and a seek outside the bytes must fail without moving.
TEST(ByteReadStream, ReadsAndSeeksAsAFile) {
  const std::vector<std::uint8_t> bytes = random_bytes(100, 1);
  ByteReadStream stream(bytes);
  char first[10];
  ASSERT_TRUE(stream.read(first, sizeof first));
  EXPECT_EQ(static_cast<std::uint8_t>(first[9]), bytes[9]);
  EXPECT_EQ(stream.tellg(), 10);
  stream.seekg(0, std::ios::end);
  EXPECT_EQ(stream.tellg(), 100);
  stream.seekg(-30, std::ios::cur);
  EXPECT_EQ(stream.get(), bytes[70]);
  stream.seekg(5, std::ios::beg);
  EXPECT_EQ(stream.get(), bytes[5]);

  stream.seekg(101, std::ios::beg);
  EXPECT_TRUE(stream.fail());
  stream.clear();
  EXPECT_EQ(stream.tellg(), 6);
  stream.seekg(-7, std::ios::cur);
  EXPECT_TRUE(stream.fail());
  stream.clear();

  // Reading past the end gives what there is and fails, as a short file does.
  stream.seekg(95);
  char rest[10];
  stream.read(rest, sizeof rest);
  EXPECT_EQ(stream.gcount(), 5);
  EXPECT_TRUE(stream.eof());
}

// A BMP file written into memory is the file that a stream over a file receives, and reads
// back from memory as from the file.
TEST(ByteStreams, CarryABitmapThereAndBack) {
  for (const int bit_count : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bit_count);
    const int width = 13;
    const int height = 5;
    const int pixel_bytes = bit_count <= 8 ? 1 : bit_count / 8;
    std::vector<std::uint8_t> pixels = random_bytes(
        static_cast<std::size_t>(width * height * pixel_bytes), static_cast<unsigned>(bit_count));
    if (bit_count <= 8) {
      for (std::uint8_t& p : pixels)
        p = static_cast<std::uint8_t>(p & ((1 << bit_count) - 1));
    }
    std::vector<PaletteEntry> palette;
    if (bit_count <= 8) {
      for (int i = 0; i < (1 << bit_count); ++i) {
        const auto v = static_cast<std::uint8_t>(i * 7);
        palette.push_back(PaletteEntry{v, static_cast<std::uint8_t>(255 - v), v, 0});
      }
    }
    BitmapHeader header;
    ASSERT_EQ(make_bitmap_header(header, width, height, static_cast<std::uint16_t>(bit_count)), 0);
    ByteBuffer file;
    ByteWriteStream out(file);
    ASSERT_EQ(write_bitmap(out, header, palette, pixels), 0);
    const std::vector<std::uint8_t> expected =
        encode_bmp_fixture(width, height, bit_count, palette, pixels);
    ASSERT_EQ(std::vector<std::uint8_t>(file.begin(), file.end()), expected);

    ByteReadStream in(file);
    BitmapHeader read_header;
    PaletteSlot read_palette;
    PixelSlot read_pixels;
    ASSERT_EQ(read_bitmap(in, read_header, &read_palette, &read_pixels, 0), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(read_pixels.begin(), read_pixels.end()), pixels);
    EXPECT_EQ(read_palette.size(), palette.size());
  }
}

}  // namespace
