#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// size bytes of a fixed pseudo-random sequence: the same seed gives the same bytes on every
// platform, so that a fixture made from them is the same wherever the test runs.
[[nodiscard]] std::vector<std::uint8_t> random_bytes(std::size_t size, unsigned seed);
