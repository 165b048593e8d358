#pragma once

#include <array>
#include <cstdint>

// The character of one demo continent: where its land lies and what grows on it.
enum class Climate { kTemperate, kWoodland, kVolcanic, kFrozen };

// An elliptic mass of land, in cells.
struct LandBlob {
  int cx = 0;
  int cy = 0;
  int rx = 1;
  int ry = 1;
};

struct ContinentTheme {
  std::uint32_t seed = 0;
  Climate climate = Climate::kTemperate;
  std::array<LandBlob, 5> blobs{};
  int blob_count = 0;
  int hill_height = 0;      // height above sea level where hills begin
  int mountain_height = 0;  // and mountains
  int rivers = 0;
  int towns = 0;
  int caves = 0;
};

// The four demo continents, in the order of the tools' continent table: a temperate land,
// a forest land, a desert with volcanoes and a frozen land.
extern const std::array<ContinentTheme, 4> kDemoThemes;
