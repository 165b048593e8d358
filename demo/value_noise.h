#pragma once

#include <cstdint>

// Smooth integer value noise: 0 to 1023, interpolated between hashed lattice points spaced
// period cells apart. Integer arithmetic only, so every platform gets the same numbers.
[[nodiscard]] int value_noise(std::uint32_t seed, int x, int y, int period);

// Four octaves of value noise (periods 24, 12, 6 and 3), 0 to 1023.
[[nodiscard]] int fractal_noise(std::uint32_t seed, int x, int y);
