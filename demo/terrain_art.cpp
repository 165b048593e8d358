/*
 * Draws one picture for each terrain in a coordinate space of 128 x 128 units, independent of the
 * tile's pixel size. paint_terrain() sets up a TilePainter and hands it to the routine for the
 * cell code. Colours are given as roles, which the edition's ink set resolves, so one design
 * serves both palettes. Later strokes cover earlier ones: each routine lays the ground first, then
 * goes from far to near, and within an object from body to shade to highlight.
 */
#include "demo/terrain_art.h"

#include "demo/tile_painter.h"

namespace {

void paint_ocean(TilePainter& p) {
  p.fill(kWater);
  p.speckle(kWaterShade, 40);
  const int waves[][2] = {{22, 28}, {86, 18}, {58, 62}, {108, 84}, {26, 100}, {74, 118}};
  for (const auto& w : waves) {
    p.crest(w[0], w[1], 14, 7, kWave);
    // The 7 matches the crest's height argument, putting the foam at its top; change both
    // together.
    p.plot_at(w[0], w[1] - 7, kFoam);
  }
}

void paint_shallows(TilePainter& p) {
  p.fill(kShallow);
  p.speckle(kShallowShade, 70);
  const int ripples[][2] = {{20, 22}, {78, 14}, {50, 52}, {104, 70}, {18, 88}, {70, 104}};
  for (const auto& r : ripples) {
    p.curve(
        r[0] - 14, r[0] + 14, [&](int) { return r[1]; }, kRipple);
    p.plot_at(r[0] + 4, r[1] - p.pixel_units(), kFoam);
  }
}

// Serves as the grass terrain and as the ground under hills, towns and castles. It fills the whole
// tile, so it must run before anything else is drawn.
void grass_ground(TilePainter& p) {
  p.fill(kGrassGround);
  p.speckle(kGrassLight, 60);
  const int tufts[][2] = {{16, 20}, {72, 12}, {44, 52}, {104, 44}, {20, 92}, {86, 84}, {56, 112}};
  // The tufts are spaced by pixel_units() instead of fixed units, so the three dots of a small V
  // keep their pattern at either tile size.
  const int px = p.pixel_units();
  for (const auto& t : tufts) {
    p.plot_at(t[0], t[1], kGrassDark);
    p.plot_at(t[0] + 2 * px, t[1], kGrassDark);
    p.plot_at(t[0] + px, t[1] + px, kGrassDark);
  }
}

// The trunk starts at the crown's centre and is painted first, so the crown hides its upper part.
// With r = 24 the crown reaches 20 units below the centre and the trunk 36, leaving 16 in view.
void paint_tree(TilePainter& p, int cu, int cv, int r) {
  p.shape([&](int u, int v) { return in_rect(u, v, cu - r / 4, cv, cu + r / 4, cv + r + r / 2); },
          kTrunk, kOutline);
  p.shape([&](int u, int v) { return in_ellipse(u, v, cu, cv, r, r * 5 / 6); }, kTreeMid, kOutline);
  p.shape(
      [&](int u, int v) {
        // The crown minus a copy of itself moved up and left leaves a crescent on the lower right,
        // as if light came from the upper left.
        return in_ellipse(u, v, cu, cv, r, r * 5 / 6) &&
               !in_ellipse(u, v, cu - r / 4, cv - r / 4, r, r * 5 / 6);
      },
      kTreeDark);
  p.shape([&](int u, int v) { return in_ellipse(u, v, cu - r / 3, cv - r / 3, r / 3, r / 4); },
          kTreeLight);
}

void paint_forest(TilePainter& p) {
  p.fill(kForestFloor);
  paint_tree(p, 32, 26, 24);
  paint_tree(p, 94, 20, 24);
  paint_tree(p, 64, 60, 26);
  paint_tree(p, 24, 90, 22);
  paint_tree(p, 102, 88, 24);
}

void paint_hill(TilePainter& p, int cu, int cv, int ru, int rv) {
  // Only the upper half of the ellipse is drawn, so cv is the foot of the hill and not its middle.
  p.shape([&](int u, int v) { return in_ellipse(u, v, cu, cv, ru, rv) && v <= cv; }, kHill,
          kOutline);
  p.shape(
      [&](int u, int v) {
        // The same subtraction as for trees, moved only sideways. For ru = 38 the copy shifts by
        // 12, so the dark band is 12 units wide at the foot.
        return in_ellipse(u, v, cu, cv, ru, rv) && v <= cv &&
               !in_ellipse(u, v, cu - ru / 3, cv, ru, rv);
      },
      kHillDark);
  p.crest(cu - ru / 4, cv - rv / 2, ru / 3, rv / 5, kHillLight);
}

void paint_hills(TilePainter& p) {
  grass_ground(p);
  // The hill standing highest on the tile is the farthest, so it goes first and the next one
  // overlaps its left side.
  paint_hill(p, 96, 50, 30, 30);
  paint_hill(p, 40, 72, 38, 40);
  paint_hill(p, 90, 118, 34, 34);
}

// The summit is (au, av) and the base runs from bu0 to bu1 at height bv, which must be greater
// than av.
void paint_peak(TilePainter& p, int au, int av, int bv, int bu0, int bu1, int snow_to) {
  p.shape([&](int u, int v) { return in_triangle(u, v, au, av, bv, bu0, bu1); }, kRock, kOutline);
  // The right face lies in shadow.
  p.shape(
      [&](int u, int v) {
        // The shadow begins a third of the way from the summit's vertical line to the right edge.
        // For the large peak at v = 65 the edge is at 50 + 57 * 50 / 114 = 75 and the shadow
        // starts past 50 + 8 = 58.
        return in_triangle(u, v, au, av, bv, bu0, bu1) &&
               u > au + (v - av) * (bu1 - au) / (3 * (bv - av));
      },
      kRockDark);
  p.shape(
      [&](int u, int v) {
        // Makes the snow line jagged in steps of 10 units. With snow_to = 32, columns 40 to 49
        // have snow above 32 and columns 50 to 59 above 38.
        const int ragged = ((u / 10) % 2) * 6;
        return in_triangle(u, v, au, av, bv, bu0, bu1) && v < snow_to + ragged;
      },
      kSnowCap);
  p.curve(
      bu0 + 8, au - 6, [&](int u) { return av + (au - u) * (bv - av) / (au - bu0) - 10; },
      kRockLight);
}

void paint_mountains(TilePainter& p) {
  p.fill(kRockGround);
  p.speckle(kRockGroundDark, 120);
  // The smaller peak goes first, so the larger one covers its left foot.
  paint_peak(p, 98, 36, 118, 64, 126, 54);
  paint_peak(p, 50, 8, 122, 2, 100, 32);
}

void paint_desert(TilePainter& p) {
  p.fill(kSand);
  p.speckle(kSandDark, 60);
  p.speckle(kSandLight, 50);
  const int dunes[][2] = {{34, 36}, {96, 60}, {40, 96}, {104, 116}};
  for (const auto& d : dunes) {
    p.crest(d[0], d[1], 26, 10, kSandDark);
    // The lighter crest is smaller and sits up and to the left of the dark one, which stays
    // visible as the dune's shaded side.
    p.crest(d[0] - 2, d[1] - 5, 18, 7, kSandLight);
  }
}

void paint_swamp(TilePainter& p) {
  p.fill(kMud);
  const int pools[][4] = {{38, 34, 28, 14}, {96, 70, 26, 13}, {34, 100, 22, 11}};
  for (const auto& w : pools) {
    // Pools come before the reeds, so that reeds at the water's edge stand in front.
    p.shape([&](int u, int v) { return in_ellipse(u, v, w[0], w[1], w[2], w[3]); }, kPool);
    p.curve(
        w[0] - w[2] / 2, w[0], [&](int) { return w[1] - w[3] / 3; }, kPoolLight);
  }
  const int reeds[][2] = {{78, 26},  {88, 30},  {100, 24},  {14, 62},
                          {66, 104}, {76, 110}, {112, 100}, {58, 60}};
  const int px = p.pixel_units();
  for (const auto& r : reeds) {
    for (int k = 0; k < 3; ++k)
      p.plot_at(r[0], r[1] + k * px, kReed);
    p.plot_at(r[0], r[1] - px, kReedTop);
  }
}

void paint_house(TilePainter& p, int u0, int u1, int roof_top, int eaves, int floor) {
  const int mid = (u0 + u1) / 2;
  // The walls are 4 units narrower than the roof on each side, which gives the roof its overhang.
  p.shape([&](int u, int v) { return in_rect(u, v, u0 + 4, eaves, u1 - 4, floor); }, kWall,
          kObjectOutline);
  p.shape([&](int u, int v) { return in_rect(u, v, mid + 8, eaves, u1 - 4, floor); }, kWallShade);
  p.shape([&](int u, int v) { return in_triangle(u, v, mid, roof_top, eaves, u0, u1); }, kRoof,
          kObjectOutline);
  p.shape([&](int u, int v) { return in_triangle(u, v, mid, roof_top, eaves, u0, u1) && u > mid; },
          kRoofDark);
  // This is half the door's width. In the first house, 52 units wide, it is 8 and the door spans
  // 24 to 40. The window ends at 24 as well, so a narrower house would have the two overlap.
  const int door_w = (u1 - u0) / 6;
  p.shape(
      [&](int u, int v) {
        return in_rect(u, v, mid - door_w, floor - (floor - eaves) * 3 / 5, mid + door_w, floor);
      },
      kDoor);
  p.shape([&](int u, int v) { return in_rect(u, v, u0 + 10, eaves + 6, u0 + 18, eaves + 14); },
          kWindow);
}

void paint_town(TilePainter& p) {
  grass_ground(p);
  paint_house(p, 6, 58, 10, 34, 62);
  paint_house(p, 66, 122, 22, 46, 76);
  // The lowest house is the nearest and is painted last, over the feet of the others.
  paint_house(p, 30, 94, 66, 92, 124);
}

void paint_castle(TilePainter& p) {
  grass_ground(p);
  auto battlements = [](int u, int v, int u0, int u1, int top) {
    // Teeth and gaps are 8 units wide: from u0 = 24 the first tooth covers 24 to 31 and the gap 32
    // to 39. The test u >= u0 is needed because division rounds toward zero, so columns just left
    // of u0 would count as a tooth too.
    return v >= top && v < top + 10 && ((u - u0) / 8) % 2 == 0 && u >= u0 && u < u1;
  };
  // Curtain wall, towers and keep.
  p.shape([&](int u,
              int v) { return in_rect(u, v, 24, 56, 104, 124) || battlements(u, v, 24, 104, 46); },
          kStone, kObjectOutline);
  // The towers overlap the ends of the curtain wall, so they follow it.
  for (const int t : {6, 94}) {
    p.shape(
        [&](int u, int v) {
          return in_rect(u, v, t, 34, t + 28, 124) || battlements(u, v, t, t + 28, 24);
        },
        kStone, kObjectOutline);
    p.shape([&](int u, int v) { return in_rect(u, v, t + 18, 34, t + 28, 124); }, kStoneDark);
    p.shape([&](int u, int v) { return in_rect(u, v, t + 10, 56, t + 16, 72); }, kGate);
  }
  p.shape(
      [&](int u, int v) { return in_rect(u, v, 44, 20, 84, 56) || battlements(u, v, 44, 84, 10); },
      kStoneLight, kObjectOutline);
  p.shape([&](int u, int v) { return in_rect(u, v, 72, 20, 84, 56); }, kStoneDark);
  // Gate and flag.
  p.shape(
      [&](int u, int v) {
        // The arch's radius of 14 is half the doorway's width (50 to 78), so the curve meets the
        // sides without a step.
        return (in_ellipse(u, v, 64, 98, 14, 14) && v <= 98) || in_rect(u, v, 50, 98, 78, 124);
      },
      kGate);
  // The pole's foot lies inside the keep's third tooth, which spans 60 to 67 and begins at height
  // 10.
  p.shape([&](int u, int v) { return in_rect(u, v, 62, 0, 66, 12); }, kPole);
  p.shape([&](int u, int v) { return in_rect(u, v, 66, 0, 88, 10); }, kFlag);
  p.shape([&](int u, int v) { return in_rect(u, v, 56, 30, 62, 42); }, kGate);
}

void paint_bridge(TilePainter& p) {
  // The same water as in paint_shallows(), so the river appears to run on under the bridge.
  p.fill(kShallow);
  p.speckle(kShallowShade, 70);
  p.curve(
      8, 36, [](int) { return 18; }, kRipple);
  p.curve(
      80, 112, [](int) { return 110; }, kRipple);
  p.shape([](int u, int v) { return in_rect(u, v, 0, 88, 128, 98); }, kShallowShade);
  // Deck, shadow and rails span the full width, so neighbouring bridge tiles join up.
  p.shape([](int u, int v) { return in_rect(u, v, 0, 40, 128, 88); }, kPlank);
  // The spacing of 16 divides 128, so the seams continue evenly into the next tile: 124 here, then
  // 12 there, again 16 apart.
  for (int u = 12; u < 128; u += 16) {
    p.shape([&](int uu, int v) { return uu >= u && uu < u + 4 && v >= 46 && v < 82; }, kPlankDark);
  }
  // Painted last to cover the deck's long edges and the top of the shadow.
  p.shape(
      [](int u, int v) { return in_rect(u, v, 0, 36, 128, 44) || in_rect(u, v, 0, 82, 128, 90); },
      kRail);
}

void paint_road(TilePainter& p) {
  // A beaten track with scattered flat stones.
  p.fill(kMortar);
  const int stones[][4] = {{14, 12, 12, 9},  {58, 20, 14, 10}, {104, 10, 12, 9},  {34, 52, 13, 9},
                           {86, 58, 15, 10}, {12, 92, 11, 9},  {60, 100, 14, 10}, {108, 98, 12, 9}};
  for (const auto& s : stones) {
    p.shape([&](int u, int v) { return in_ellipse(u, v, s[0], s[1], s[2], s[3]); }, kCobble);
    p.shape(
        [&](int u, int v) {
          // Here the copy moves down and right, so the crescent left over is the lit upper left
          // edge.
          return in_ellipse(u, v, s[0], s[1], s[2], s[3]) &&
                 !in_ellipse(u, v, s[0] + 4, s[1] + 3, s[2], s[3]);
        },
        kCobbleLight);
  }
}

void paint_snow(TilePainter& p) {
  p.fill(kSnowGround);
  p.speckle(kSnowShade, 50);
  const int drifts[][2] = {{30, 30}, {92, 52}, {36, 94}, {100, 112}};
  for (const auto& d : drifts)
    p.crest(d[0], d[1], 24, 8, kSnowShade);
  const int glints[][2] = {{70, 20}, {14, 62}, {64, 76}, {116, 88}};
  for (const auto& g : glints)
    p.plot_at(g[0], g[1], kIceGlint);
}

void paint_lava(TilePainter& p) {
  p.fill(kLavaGround);
  const int crusts[][4] = {
      {28, 26, 24, 16}, {98, 44, 26, 18}, {44, 92, 30, 18}, {112, 112, 18, 12}};
  for (const auto& c : crusts) {
    p.shape([&](int u, int v) { return in_ellipse(u, v, c[0], c[1], c[2], c[3]); }, kCrust,
            kCrustEdge);
  }
  // A zigzag with a period of 32 units that falls by 8 and rises again: 62 at u = 0, 70 at u = 16
  // and 62 at u = 127. It ends at the height where it began, so the cracks of neighbouring tiles
  // meet. The core line is the same curve 4 units lower.
  p.curve(
      0, 127, [](int u) { return 62 + ((u / 16) % 2 == 0 ? (u % 16) : 16 - u % 16) / 2; },
      kLavaHot);
  p.curve(
      0, 127, [](int u) { return 66 + ((u / 16) % 2 == 0 ? (u % 16) : 16 - u % 16) / 2; },
      kLavaCore);
  // Comes after the crusts and cracks, not straight after the fill as in the other tiles.
  p.speckle(kLavaHot, 40);
}

void paint_pine(TilePainter& p, int cu, int top, int bottom, int half) {
  const int mid = (top + bottom) / 2;
  p.shape([&](int u, int v) { return in_rect(u, v, cu - 4, bottom - 6, cu + 4, bottom + 10); },
          kTrunk, kOutline);
  // Two overlapping triangles form the tree, the upper one two thirds as wide. For the first pine
  // mid is 30, so they cover 4 to 34 and 16 to 56. Shade and snow reuse this test and so stay
  // within the outline.
  auto tiers = [&](int u, int v) {
    return in_triangle(u, v, cu, top, mid + 4, cu - half * 2 / 3, cu + half * 2 / 3) ||
           in_triangle(u, v, cu, mid - 14, bottom, cu - half, cu + half);
  };
  p.shape(tiers, kPine, kOutline);
  p.shape([&](int u, int v) { return tiers(u, v) && u > cu + 2; }, kPineDark);
  p.shape(
      [&](int u, int v) { return tiers(u, v) && (v < top + 10 || (v >= mid - 14 && v < mid - 6)); },
      kPineSnow);
}

void paint_pines(TilePainter& p) {
  p.fill(kSnowGround);
  p.speckle(kSnowShade, 60);
  paint_pine(p, 30, 4, 56, 24);
  paint_pine(p, 94, 14, 70, 26);
  paint_pine(p, 56, 62, 114, 26);
}

void paint_cave(TilePainter& p) {
  p.fill(kRockGround);
  p.speckle(kRockGroundDark, 120);
  // Mound and mouth are upper halves of ellipses around the same point (64, 118), so both stand on
  // one ground line.
  p.shape([](int u, int v) { return in_ellipse(u, v, 64, 118, 60, 92) && v <= 118; }, kRock,
          kOutline);
  p.shape(
      [](int u, int v) {
        return in_ellipse(u, v, 64, 118, 60, 92) && v <= 118 && !in_ellipse(u, v, 44, 118, 60, 92);
      },
      kRockDark);
  p.crest(50, 44, 22, 8, kRockLight);
  // The mouth uses the object outline, not the mound's, so that with the PC-98 inks its edge is
  // marked like its inside.
  p.shape([](int u, int v) { return in_ellipse(u, v, 64, 118, 24, 44) && v <= 118; }, kCaveMouth,
          kObjectOutline);
}

}  // namespace

void paint_terrain(CellCode code, TileImage& tile, const InkSet& inks, std::uint32_t seed) {
  // With codes below 16, each terrain and edition gets its own seed: 0xE6A gives 0xE6A0 to 0xE6AF,
  // and 0xE6C gives 0xE6C0 to 0xE6CF.
  TilePainter p(tile, inks, seed * 16u + code);
  // There is no default case, so a compiler can warn when a new cell code has no picture.
  switch (code) {
    case kOcean:
      paint_ocean(p);
      break;
    case kShallows:
      paint_shallows(p);
      break;
    case kGrass:
      grass_ground(p);
      break;
    case kForest:
      paint_forest(p);
      break;
    case kHills:
      paint_hills(p);
      break;
    case kMountains:
      paint_mountains(p);
      break;
    case kDesert:
      paint_desert(p);
      break;
    case kSwamp:
      paint_swamp(p);
      break;
    case kTown:
      paint_town(p);
      break;
    case kCastle:
      paint_castle(p);
      break;
    case kBridge:
      paint_bridge(p);
      break;
    case kRoad:
      paint_road(p);
      break;
    case kSnow:
      paint_snow(p);
      break;
    case kLava:
      paint_lava(p);
      break;
    case kPines:
      paint_pines(p);
      break;
    case kCave:
      paint_cave(p);
      break;
  }
}
