#pragma once

#include <cstdint>

// A small random number generator (SplitMix64) whose output is the same with every compiler
// and standard library, so that the demo data comes out byte-identical everywhere.
struct DemoRandom {
  std::uint64_t state = 0;

  explicit DemoRandom(std::uint64_t seed) : state(seed) {}

  std::uint32_t next() {
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
  }

  // A number from 0 to bound - 1 (bound > 0); the slight bias does not matter here.
  int below(int bound) { return static_cast<int>(next() % static_cast<std::uint32_t>(bound)); }

  // True with a chance of per_mille in 1000.
  bool chance(int per_mille) { return below(1000) < per_mille; }
};

// A fixed hash of a lattice point, for noise that needs no generator state.
inline std::uint32_t hash_point(std::uint32_t seed, int x, int y) {
  std::uint32_t h = seed ^ 0x27D4EB2Fu;
  h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}
