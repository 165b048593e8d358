/*
 * Splits values into bytes and joins them again by shifting, handing back the position after each
 * field so that calls chain along a record; the caller provides the 4 or 2 bytes at the position.
 */
#include "bitmap/le_bytes.h"

std::uint8_t* put_le32(std::uint8_t* pos, std::uint32_t value) {
  pos[0] = static_cast<std::uint8_t>(value & 0xFFu);
  pos[1] = static_cast<std::uint8_t>((value >> 8) & 0xFFu);
  pos[2] = static_cast<std::uint8_t>((value >> 16) & 0xFFu);
  pos[3] = static_cast<std::uint8_t>((value >> 24) & 0xFFu);
  return pos + 4;
}

// The upper half of value is dropped silently: 0xFFFFABCD stores CD AB.
std::uint8_t* put_le16(std::uint8_t* pos, std::uint32_t value) {
  pos[0] = static_cast<std::uint8_t>(value & 0xFFu);
  pos[1] = static_cast<std::uint8_t>((value >> 8) & 0xFFu);
  return pos + 2;
}

std::uint32_t get_le32(const std::uint8_t* cursor, const std::uint8_t** next) {
  // Bytes are widened to unsigned first; promoted to int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  const std::uint32_t value =
      static_cast<std::uint32_t>(cursor[0]) | (static_cast<std::uint32_t>(cursor[1]) << 8) |
      (static_cast<std::uint32_t>(cursor[2]) << 16) | (static_cast<std::uint32_t>(cursor[3]) << 24);
  if (next != nullptr) *next = cursor + 4;
  return value;
}

std::uint32_t get_le16(const std::uint8_t* cursor, const std::uint8_t** next) {
  const std::uint32_t value =
      static_cast<std::uint32_t>(cursor[0]) | (static_cast<std::uint32_t>(cursor[1]) << 8);
  if (next != nullptr) *next = cursor + 2;
  return value;
}
