/*
 * Reads bounded fields from bytes in memory. Each access asks has first and narrows the 64-bit
 * offset to size_t only after it passes, so the narrowing cannot lose bits.
 */
#include "container/byte_view.h"

#include <cstddef>
#include <cstdint>
#include <span>

bool ByteView::has(std::uint64_t offset, std::uint64_t count) const {
  // The first test keeps the subtraction from wrapping. With 10 bytes, offset 10 with count 0
  // passes; offset 8 with count 3 fails.
  return offset <= bytes.size() && count <= bytes.size() - offset;
}

std::uint8_t ByteView::u8(std::uint64_t offset) const {
  return has(offset, 1) ? bytes[static_cast<std::size_t>(offset)] : std::uint8_t{0};
}

std::uint16_t ByteView::u16(std::uint64_t offset) const {
  if (!has(offset, 2)) return 0;
  const auto at = static_cast<std::size_t>(offset);
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t ByteView::u32(std::uint64_t offset) const {
  if (!has(offset, 4)) return 0;
  const auto at = static_cast<std::size_t>(offset);
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

std::span<const std::uint8_t> ByteView::span(std::uint64_t offset, std::uint64_t count) const {
  // A valid count of 0 also gives an empty span, so only has tells the two apart.
  if (!has(offset, count)) return {};
  return bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
}

bool ByteView::holds_text(std::uint64_t offset, const char* text, std::size_t length) const {
  if (!has(offset, length)) return false;
  for (std::size_t i = 0; i < length; ++i) {
    // Where char is signed, a text byte of 0x80 or more would be negative and never match without
    // the cast.
    if (bytes[static_cast<std::size_t>(offset) + i] != static_cast<std::uint8_t>(text[i])) {
      return false;
    }
  }
  return true;
}
