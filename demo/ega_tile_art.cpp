/*
 * Paints the terrain tiles in the sixteen-colour palette. make_ega_demo_tiles() gets a table from
 * ega_inks() that turns each colour role into one or two palette indices, then has paint_terrain()
 * draw one tile for each cell code. The shapes come from the shared painter, so the ink table,
 * tile size, seed and tile placement are what set this edition's pictures apart from the PC-98
 * ones.
 */
#include "demo/ega_tile_art.h"

#include "demo/cell_codes.h"
#include "demo/terrain_art.h"

namespace {

// The standard EGA colours by index.
enum EgaColour : std::uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  // From here on each index is the colour eight places earlier with bit 3 set: kRed 4 becomes
  // kLightRed 12, kBrown 6 becomes kYellow 14.
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

InkSet ega_inks() {
  // A zeroed ink is plain index 0, so a role missing from the table would silently paint black. A
  // new role therefore needs a line here and in the PC-98 table.
  InkSet inks{};
  // The role is the array index, so kNoRole (-1) must not be passed: the cast would make it a huge
  // offset.
  auto set = [&](Role role, Ink ink) { inks[static_cast<std::size_t>(role)] = ink; };
  set(kWater, plain(kBlue));
  set(kWave, plain(kLightBlue));
  set(kWaterShade, dither(kBlue, kBlack));
  set(kShallow, plain(kCyan));
  set(kRipple, plain(kLightCyan));
  set(kShallowShade, dither(kCyan, kLightBlue));
  set(kFoam, plain(kWhite));
  set(kGrassGround, plain(kGreen));
  set(kGrassLight, plain(kLightGreen));
  set(kGrassDark, dither(kBlack, kGreen));
  set(kForestFloor, dither(kGreen, kBlack));
  set(kTreeMid, plain(kLightGreen));
  set(kTreeLight, dither(kLightGreen, kYellow));
  set(kTreeDark, plain(kGreen));
  set(kTrunk, plain(kBrown));
  set(kHill, plain(kLightGreen));
  set(kHillLight, plain(kYellow));
  set(kHillDark, dither(kLightGreen, kGreen));
  set(kRockGround, plain(kBrown));
  set(kRockGroundDark, plain(kDarkGrey));
  set(kRock, plain(kLightGrey));
  set(kRockDark, plain(kDarkGrey));
  set(kRockLight, plain(kWhite));
  set(kSnowCap, plain(kWhite));
  set(kSand, plain(kYellow));
  set(kSandDark, plain(kBrown));
  set(kSandLight, plain(kWhite));
  set(kMud, dither(kGreen, kBrown));
  set(kPool, plain(kCyan));
  set(kPoolLight, plain(kLightCyan));
  set(kReed, plain(kLightGreen));
  set(kReedTop, plain(kBrown));
  set(kWall, plain(kWhite));
  set(kWallShade, plain(kLightGrey));
  set(kRoof, plain(kLightRed));
  set(kRoofDark, plain(kRed));
  set(kDoor, plain(kBrown));
  set(kWindow, plain(kLightBlue));
  set(kStone, plain(kLightGrey));
  set(kStoneDark, plain(kDarkGrey));
  set(kStoneLight, plain(kWhite));
  set(kGate, plain(kBlack));
  set(kFlag, plain(kLightRed));
  set(kPole, plain(kBrown));
  set(kPlank, plain(kBrown));
  set(kPlankDark, dither(kBrown, kBlack));
  set(kRail, plain(kBlack));
  set(kCobble, plain(kDarkGrey));
  set(kCobbleLight, plain(kLightGrey));
  set(kMortar, plain(kBrown));
  set(kSnowGround, plain(kWhite));
  set(kSnowShade, plain(kLightCyan));
  set(kIceGlint, plain(kLightBlue));
  set(kLavaGround, plain(kRed));
  set(kLavaHot, plain(kLightRed));
  set(kLavaCore, plain(kYellow));
  set(kCrust, plain(kBlack));
  set(kCrustEdge, plain(kDarkGrey));
  set(kPine, plain(kGreen));
  set(kPineDark, dither(kGreen, kBlack));
  set(kPineSnow, plain(kWhite));
  set(kCaveMouth, plain(kBlack));
  set(kOutline, plain(kBlack));
  set(kObjectOutline, plain(kBlack));
  return inks;
}

}  // namespace

TileSet make_ega_demo_tiles() {
  TileSet tiles(kEgaDemoTileCount, TileImage(kEgaDemoTileSize));
  const InkSet inks = ega_inks();
  for (int code = 0; code < kCellCodeCount; ++code) {
    // The fixed seed keeps the tile the same on every run. Slots that no cell code maps to stay as
    // they were constructed.
    paint_terrain(static_cast<CellCode>(code), tiles[kDemoTileOfCode[code]], inks, 0xE6Au);
  }
  return tiles;
}
