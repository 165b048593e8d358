#pragma once

#include <cstdint>

// Little-endian fields of BMP files, stored and loaded byte by byte whatever the host's order.

// Stores the low 4 (2) bytes of value at pos, least significant first; returns pos + 4 (+ 2).
std::uint8_t* put_le32(std::uint8_t* pos, std::uint32_t value);
std::uint8_t* put_le16(std::uint8_t* pos, std::uint32_t value);

// Returns the little-endian value at cursor; when next is given, stores cursor + 4 (+ 2) there.
std::uint32_t get_le32(const std::uint8_t* cursor, const std::uint8_t** next = nullptr);
std::uint32_t get_le16(const std::uint8_t* cursor, const std::uint8_t** next = nullptr);
