#pragma once

#include <array>
#include <cstdint>

// The colours a terrain design is painted with, named by what they show. Each edition maps
// them onto its own palette.
enum Role : int {
  kNoRole = -1,
  kWater,
  kWave,
  kWaterShade,
  kShallow,
  kRipple,
  kShallowShade,
  kFoam,
  kGrassGround,
  kGrassLight,
  kGrassDark,
  kForestFloor,
  kTreeMid,
  kTreeLight,
  kTreeDark,
  kTrunk,
  kHill,
  kHillLight,
  kHillDark,
  kRockGround,
  kRockGroundDark,
  kRock,
  kRockDark,
  kRockLight,
  kSnowCap,
  kSand,
  kSandDark,
  kSandLight,
  kMud,
  kPool,
  kPoolLight,
  kReed,
  kReedTop,
  kWall,
  kWallShade,
  kRoof,
  kRoofDark,
  kDoor,
  kWindow,
  kStone,
  kStoneDark,
  kStoneLight,
  kGate,
  kFlag,
  kPole,
  kPlank,
  kPlankDark,
  kRail,
  kCobble,
  kCobbleLight,
  kMortar,
  kSnowGround,
  kSnowShade,
  kIceGlint,
  kLavaGround,
  kLavaHot,
  kLavaCore,
  kCrust,
  kCrustEdge,
  kPine,
  kPineDark,
  kPineSnow,
  kCaveMouth,
  kOutline,
  kObjectOutline,
  kRoleCount
};

// Two palette indices laid as a checkerboard (a where x + y is even); a plain colour when
// both are the same. Dithering stands in for colours that a small palette lacks.
struct Ink {
  std::uint8_t a = 0;
  std::uint8_t b = 0;
};

inline constexpr Ink plain(std::uint8_t index) {
  return Ink{index, index};
}
inline constexpr Ink dither(std::uint8_t a, std::uint8_t b) {
  return Ink{a, b};
}

using InkSet = std::array<Ink, kRoleCount>;
