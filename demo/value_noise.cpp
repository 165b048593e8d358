/*
 * Blends hashed lattice values into smooth noise, then sums four such layers whose weights halve
 * along with their periods.
 */
#include "demo/value_noise.h"

#include "demo/prng.h"

namespace {

int lattice_value(std::uint32_t seed, int x, int y) {
  return static_cast<int>(hash_point(seed, x, y) & 1023u);
}

// 3t^2 - 2t^3 with t in 1024ths.
int smooth_step(int t) {
  // Dividing between the products keeps them small; t = 512 gives 256 * 2048 / 1024 = 512.
  return t * t / 1024 * (3 * 1024 - 2 * t) / 1024;
}

int mix(int a, int b, int t) {
  return a + (b - a) * t / 1024;
}

}  // namespace

int value_noise(std::uint32_t seed, int x, int y, int period) {
  const int ix = x / period;
  const int iy = y / period;
  // The offset within the cell, scaled to 1024ths; this relies on x not being negative.
  const int fx = smooth_step((x - ix * period) * 1024 / period);
  const int fy = smooth_step((y - iy * period) * 1024 / period);
  const int top = mix(lattice_value(seed, ix, iy), lattice_value(seed, ix + 1, iy), fx);
  const int bottom = mix(lattice_value(seed, ix, iy + 1), lattice_value(seed, ix + 1, iy + 1), fx);
  return mix(top, bottom, fy);
}

int fractal_noise(std::uint32_t seed, int x, int y) {
  const int sum = 8 * value_noise(seed, x, y, 24) + 4 * value_noise(seed + 1, x, y, 12) +
                  2 * value_noise(seed + 2, x, y, 6) + value_noise(seed + 3, x, y, 3);
  // The weights 8 + 4 + 2 + 1 add up to 15, so the average stays within 0 to 1023.
  return sum / 15;
}
