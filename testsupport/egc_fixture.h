#pragma once

#include <cstdint>
#include <span>
#include <vector>

// EGCTILES.BIN test data, built pixel by pixel, independently of the tool's decoder.

// Width and height of the decoded EGC tile sheet: 16 x 10 slots of 32 x 32 pixels.
inline constexpr int kEgcFixtureSheetWidth = 512;
inline constexpr int kEgcFixtureSheetHeight = 320;

// Encodes tiles 0 to 59 of a 512 x 320 sheet of 4-bit indices (one byte per pixel) into the
// 30720 bytes of EGCTILES.BIN: for each tile four planes of 128 bytes (index bits 8, 1, 2, 4),
// 4 bytes per row, leftmost pixel in the most significant bit.
[[nodiscard]] std::vector<std::uint8_t> encode_egc_tiles(std::span<const std::uint8_t> sheet);

// A 512 x 320 sheet whose 60 tile slots hold a pattern using all 16 indices, different in
// every tile and every 8-pixel quarter, and whose other slots are 0.
[[nodiscard]] std::vector<std::uint8_t> make_egc_pattern_sheet();
