#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// A BMP file described field by field, so that a test can break any one field: each
// optional holds a value stored in place of the one that belongs to the image.
struct BmpRecipe {
  std::uint32_t width = 16;
  std::int32_t height = 4;
  std::uint16_t bit_count = 8;
  std::array<char, 2> magic = {'B', 'M'};
  std::optional<std::uint32_t> file_size = std::nullopt;
  std::optional<std::uint32_t> data_offset = std::nullopt;
  std::uint32_t info_size = 40;
  std::uint16_t planes = 1;
  std::optional<std::uint16_t> stored_bit_count = std::nullopt;
  std::uint32_t compression = 0;
  std::optional<std::uint32_t> image_size = std::nullopt;
  std::size_t keep = SIZE_MAX;  // the file is cut after this many bytes
};

// The file: header, palette, then the rows (a pattern of indices), cut at `keep`. Lengths are
// computed in 32 bits, as a writer of such a file would have stored them.
std::vector<std::uint8_t> bmp_from_recipe(const BmpRecipe& recipe);
