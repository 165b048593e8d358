#pragma once

#include <cstdint>
#include <functional>

#include "demo/ink.h"
#include "demo/prng.h"
#include "demo/tile_image.h"

// Paints a tile from resolution-free shapes. Positions are in 128ths of the tile side, so one
// design serves 16- and 32-pixel tiles; a pixel is inside a shape when its centre is.
class TilePainter {
 public:
  static constexpr int kUnits = 128;

  TilePainter(TileImage& tile, const InkSet& inks, std::uint32_t seed)
      : tile_(tile), inks_(inks), random_(seed) {}

  int size() const { return tile_.size; }
  // One pixel, in units.
  int pixel_units() const { return kUnits / tile_.size; }

  void fill(Role role);
  // Sets about per_mille in 1000 of the pixels to role.
  void speckle(Role role, int per_mille);
  void plot(int x, int y, Role role);     // pixel coordinates
  void plot_at(int u, int v, Role role);  // the pixel under a point

  // Fills the pixels whose centres lie inside, then rings the shape with outline (4-neighbours
  // outside it), unless outline is kNoRole.
  void shape(const std::function<bool(int u, int v)>& inside, Role role, Role outline = kNoRole);

  // A line one pixel thick along v = curve(u) for u from u0 to u1, one pixel per column.
  void curve(int u0, int u1, const std::function<int(int u)>& v_of_u, Role role);
  // A crest (an arch) of half width w and height h whose ends stand at (cu - w, v) and
  // (cu + w, v).
  void crest(int cu, int v, int w, int h, Role role);

  DemoRandom& random() { return random_; }

 private:
  TileImage& tile_;
  const InkSet& inks_;
  DemoRandom random_;
};

// Shape tests, in units.
bool in_ellipse(int u, int v, int cu, int cv, int ru, int rv);
bool in_rect(int u, int v, int u0, int v0, int u1, int v1);  // u0 <= u < u1, v0 <= v < v1
// A triangle with its apex at (au, av) and its base on v = bv from bu0 to bu1.
bool in_triangle(int u, int v, int au, int av, int bv, int bu0, int bu1);
