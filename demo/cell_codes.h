#pragma once

#include <cstdint>

// What each 4-bit cell code of a demo map means. The tile art of both editions draws the same
// terrain for a code; the tools pick the tile through their cell-to-tile tables.
enum CellCode : std::uint8_t {
  kOcean = 0,
  kShallows = 1,  // coastal shallows and rivers
  kGrass = 2,
  kForest = 3,
  kHills = 4,
  kMountains = 5,
  kDesert = 6,
  kSwamp = 7,
  kTown = 8,
  kCastle = 9,
  kBridge = 10,
  kRoad = 11,
  kSnow = 12,
  kLava = 13,
  kPines = 14,
  kCave = 15,
};

inline constexpr int kCellCodeCount = 16;

// The tiles that the tools draw for cell codes 0 to 15, cell code 8 aside: the town is tile
// 10 in the DOS edition's set and tile 52 in the PC-98 edition's.
inline constexpr std::uint8_t kDemoTileOfCode[kCellCodeCount] = {0,  1,  2,  3,  4,  6,  7,  9,
                                                                 10, 11, 12, 13, 14, 16, 17, 18};
inline constexpr std::uint8_t kEgcTownTile = 52;
