#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Little-endian fields read byte by byte from a file held in memory. Every read is bounded: a
// field that does not lie wholly inside the bytes reads as 0, so a reader that forgot a check
// still never reaches outside the buffer; readers check with has() first and report the fault.
struct ByteView {
  std::span<const std::uint8_t> bytes;

  [[nodiscard]] std::uint64_t size() const { return bytes.size(); }
  // True when count bytes from offset lie inside the bytes (64-bit, so no sum overflows).
  [[nodiscard]] bool has(std::uint64_t offset, std::uint64_t count) const;
  [[nodiscard]] std::uint8_t u8(std::uint64_t offset) const;
  [[nodiscard]] std::uint16_t u16(std::uint64_t offset) const;
  [[nodiscard]] std::uint32_t u32(std::uint64_t offset) const;
  // count bytes from offset; empty when they do not lie inside the bytes.
  [[nodiscard]] std::span<const std::uint8_t> span(std::uint64_t offset, std::uint64_t count) const;
  // True when the bytes at offset spell text (without its terminating zero).
  [[nodiscard]] bool holds_text(std::uint64_t offset, const char* text, std::size_t length) const;
};
