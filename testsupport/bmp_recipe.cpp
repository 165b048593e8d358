/*
 * Turns a recipe into BMP bytes: sizes are derived from width, height and bit count, then each
 * optional field stores its override or the derived value. An override changes only the stored
 * field, never where the palette and rows are placed.
 */
#include "testsupport/bmp_recipe.h"

#include <algorithm>
#include <cstddef>

namespace {

void put(std::vector<std::uint8_t>& bytes, std::size_t pos, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i)
    bytes[pos + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> bmp_from_recipe(const BmpRecipe& s) {
  const std::uint32_t entries = s.bit_count <= 8 ? 1u << s.bit_count : 0u;
  const std::uint32_t offset = 54 + 4 * entries;
  const std::uint32_t stride = (s.width * s.bit_count + 31) / 32 * 4;
  const std::uint32_t image_size = stride * static_cast<std::uint32_t>(s.height);
  // The row count as a magnitude, widened before the negation so that the lowest 32-bit height
  // works too: -4 gives 4 rows.
  const std::uint64_t rows = s.height < 0 ? 0u - static_cast<std::uint64_t>(s.height)
                                          : static_cast<std::uint64_t>(s.height);
  const std::uint64_t length = offset + std::uint64_t{stride} * rows;
  // At least as long as header and palette, even for a smaller keep, because the writes below are
  // not bounds-checked; the surplus is cut at the end.
  std::vector<std::uint8_t> bytes(
      std::max<std::size_t>(offset,
                            static_cast<std::size_t>(std::min<std::uint64_t>(length, s.keep))),
      0);
  bytes[0] = static_cast<std::uint8_t>(s.magic[0]);
  bytes[1] = static_cast<std::uint8_t>(s.magic[1]);
  put(bytes, 2, s.file_size.value_or(offset + image_size), 4);
  put(bytes, 10, s.data_offset.value_or(offset), 4);
  put(bytes, 14, s.info_size, 4);
  put(bytes, 18, s.width, 4);
  put(bytes, 22, static_cast<std::uint32_t>(s.height), 4);
  put(bytes, 26, s.planes, 2);
  put(bytes, 28, s.stored_bit_count.value_or(s.bit_count), 2);
  put(bytes, 30, s.compression, 4);
  put(bytes, 34, s.image_size.value_or(image_size), 4);
  for (std::uint32_t i = 0; i < entries; ++i)
    put(bytes, 54 + 4 * i, i * 0x010203u, 4);
  for (std::size_t i = offset; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 % 251);
  if (s.keep < bytes.size()) bytes.resize(s.keep);
  return bytes;
}
