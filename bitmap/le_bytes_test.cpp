/*
 * Checks byte order and position handling of the little-endian helpers against literal bytes,
 * storing and loading separately.
 */
#include "bitmap/le_bytes.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(LeBytes, StoresLeastSignificantByteFirstAndAdvances) {
  // One byte longer than both fields together, so a 16-bit store that wrote too much would change
  // the final zero.
  std::array<std::uint8_t, 7> bytes{};
  std::uint8_t* pos = put_le32(bytes.data(), 0x12345678u);
  EXPECT_EQ(pos, bytes.data() + 4);
  pos = put_le16(pos, 0xFFFFABCDu);  // only the low two bytes are stored
  EXPECT_EQ(pos, bytes.data() + 6);
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 7>{0x78, 0x56, 0x34, 0x12, 0xCD, 0xAB, 0x00}));
}

TEST(LeBytes, LoadsWhatWasStoredAndReportsTheNextPosition) {
  const std::array<std::uint8_t, 6> bytes{0xFE, 0xDC, 0xBA, 0x98, 0x01, 0x80};
  const std::uint8_t* next = nullptr;
  EXPECT_EQ(get_le32(bytes.data(), &next), 0x98BADCFEu);
  EXPECT_EQ(next, bytes.data() + 4);
  // The same variable serves as input and output: its value is copied into cursor before it is
  // overwritten.
  EXPECT_EQ(get_le16(next, &next), 0x8001u);
  EXPECT_EQ(next, bytes.data() + 6);
  EXPECT_EQ(get_le16(bytes.data()), 0xDCFEu);  // no next position wanted
}

}  // namespace
