/*
 * Paints the terrain tiles in the eight digital colours, with a fourth index bit that marks the
 * pixels of man-made things and cave mouths. egc_inks() assigns an ink to each role, and
 * make_egc_demo_tiles() passes that table to paint_terrain() once per cell code. The colour names
 * also occur in the EGA source with other values (kGreen is 4 here, 2 there); the unnamed
 * namespaces keep the two sets apart.
 */
#include "demo/egc_tile_art.h"

#include "demo/cell_codes.h"
#include "demo/terrain_art.h"

namespace {

// The digital eight colours by index: bit 0 blue, bit 1 red, bit 2 green. Adding kMarked
// gives the same colour with the pixel marked.
enum Pc98Colour : std::uint8_t {
  kBlack = 0,
  kBlue = 1,
  kRed = 2,
  kMagenta = 3,
  kGreen = 4,
  kCyan = 5,
  kYellow = 6,
  kWhite = 7,
  // Lies above the three colour bits, so it combines with any of them: kYellow 6 becomes 14, and
  // kBlack becomes 8.
  kMarked = 8,
};

// Uses OR, so marking an already marked colour changes nothing. OR works in int, hence the cast
// back to a byte.
constexpr std::uint8_t marked(std::uint8_t colour) {
  return static_cast<std::uint8_t>(colour | kMarked);
}

InkSet egc_inks() {
  // In a dithered ink both colours have to be marked, or every second pixel of the area would lose
  // its mark. For the same reason there are two black outlines: kOutline is unmarked for
  // landscape, kObjectOutline is marked so that a building's edge belongs to the building.
  InkSet inks{};
  auto set = [&](Role role, Ink ink) { inks[static_cast<std::size_t>(role)] = ink; };
  set(kWater, plain(kBlue));
  set(kWave, plain(kCyan));
  set(kWaterShade, dither(kBlue, kBlack));
  set(kShallow, plain(kCyan));
  set(kRipple, plain(kWhite));
  set(kShallowShade, dither(kCyan, kBlue));
  set(kFoam, plain(kWhite));
  set(kGrassGround, plain(kGreen));
  set(kGrassLight, plain(kYellow));
  set(kGrassDark, plain(kBlack));
  set(kForestFloor, dither(kGreen, kBlack));
  set(kTreeMid, plain(kGreen));
  set(kTreeLight, dither(kYellow, kGreen));
  set(kTreeDark, dither(kGreen, kBlack));
  set(kTrunk, plain(kRed));
  set(kHill, plain(kGreen));
  set(kHillLight, plain(kYellow));
  set(kHillDark, dither(kGreen, kBlack));
  set(kRockGround, dither(kRed, kBlack));
  set(kRockGroundDark, plain(kBlack));
  set(kRock, dither(kYellow, kRed));
  set(kRockDark, plain(kRed));
  set(kRockLight, plain(kWhite));
  set(kSnowCap, plain(kWhite));
  set(kSand, plain(kYellow));
  set(kSandDark, plain(kRed));
  set(kSandLight, plain(kWhite));
  set(kMud, dither(kGreen, kBlack));
  set(kPool, plain(kCyan));
  set(kPoolLight, plain(kWhite));
  set(kReed, plain(kYellow));
  set(kReedTop, plain(kRed));
  set(kWall, plain(marked(kWhite)));
  set(kWallShade, dither(marked(kWhite), marked(kCyan)));
  set(kRoof, plain(marked(kRed)));
  set(kRoofDark, dither(marked(kRed), marked(kBlack)));
  set(kDoor, plain(marked(kMagenta)));
  set(kWindow, plain(marked(kBlue)));
  set(kStone, plain(marked(kWhite)));
  set(kStoneDark, dither(marked(kWhite), marked(kBlack)));
  set(kStoneLight, dither(marked(kWhite), marked(kYellow)));
  set(kGate, plain(marked(kBlack)));
  set(kFlag, plain(marked(kRed)));
  set(kPole, plain(marked(kYellow)));
  set(kPlank, dither(marked(kYellow), marked(kRed)));
  set(kPlankDark, dither(marked(kRed), marked(kBlack)));
  set(kRail, plain(marked(kBlack)));
  set(kCobble, dither(marked(kWhite), marked(kBlack)));
  set(kCobbleLight, plain(marked(kWhite)));
  set(kMortar, dither(marked(kYellow), marked(kRed)));
  set(kSnowGround, plain(kWhite));
  set(kSnowShade, plain(kCyan));
  set(kIceGlint, plain(kBlue));
  set(kLavaGround, plain(kRed));
  set(kLavaHot, plain(kYellow));
  set(kLavaCore, plain(kWhite));
  set(kCrust, dither(kBlack, kRed));
  set(kCrustEdge, plain(kBlack));
  set(kPine, plain(kGreen));
  set(kPineDark, dither(kGreen, kBlack));
  set(kPineSnow, plain(kWhite));
  set(kCaveMouth, plain(marked(kBlack)));
  set(kOutline, plain(kBlack));
  set(kObjectOutline, plain(marked(kBlack)));
  return inks;
}

}  // namespace

TileSet make_egc_demo_tiles() {
  TileSet tiles(kEgcDemoTileCount, TileImage(kEgcDemoTileSize));
  const InkSet inks = egc_inks();
  for (int code = 0; code < kCellCodeCount; ++code) {
    // The town is the one code whose slot differs from the shared table; its entry there serves
    // the EGA tiles. The other codes use the same slot in both editions.
    const int tile = code == kTown ? kEgcTownTile : kDemoTileOfCode[code];
    paint_terrain(static_cast<CellCode>(code), tiles[static_cast<std::size_t>(tile)], inks, 0xE6Cu);
  }
  return tiles;
}
