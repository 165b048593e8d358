/*
 * Fills a buffer from a seeded std::mt19937, whose output the C++ standard fixes.
 */
#include "testsupport/random_bytes.h"

#include <random>

std::vector<std::uint8_t> random_bytes(std::size_t size, unsigned seed) {
  std::vector<std::uint8_t> bytes(size);
  std::mt19937 random(seed);
  for (std::uint8_t& b : bytes)
    b = static_cast<std::uint8_t>(random());
  return bytes;
}
