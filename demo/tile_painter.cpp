/*
 * Turns shapes measured in 128ths of the tile side into palette indices. Fills, speckles, shapes
 * and curves end in plot, which clips to the tile and picks the ink. Later calls paint over
 * earlier ones, so their order decides what shows.
 */
#include "demo/tile_painter.h"

#include <cstdint>
#include <vector>

namespace {

// A pixel's centre lies half a pixel in; doubling numerator and denominator keeps that in
// integers. Pixel 3 of 16 gives 7 * 128 / 32 = 28.
int centre_units(int pixel, int size) {
  return (2 * pixel + 1) * TilePainter::kUnits / (2 * size);
}

}  // namespace

void TilePainter::plot(int x, int y, Role role) {
  if (role == kNoRole || x < 0 || y < 0 || x >= tile_.size || y >= tile_.size) return;
  const Ink ink = inks_[static_cast<std::size_t>(role)];
  tile_.at(x, y) = ((x + y) % 2 == 0) ? ink.a : ink.b;
}

void TilePainter::plot_at(int u, int v, Role role) {
  // Division truncates toward zero, so without this test u = -3 would land in column 0 instead of
  // outside the tile.
  if (u < 0 || v < 0) return;
  plot(u * tile_.size / kUnits, v * tile_.size / kUnits, role);
}

void TilePainter::fill(Role role) {
  for (int y = 0; y < tile_.size; ++y) {
    for (int x = 0; x < tile_.size; ++x)
      plot(x, y, role);
  }
}

void TilePainter::speckle(Role role, int per_mille) {
  for (int y = 0; y < tile_.size; ++y) {
    for (int x = 0; x < tile_.size; ++x) {
      if (random_.chance(per_mille)) plot(x, y, role);
    }
  }
}

void TilePainter::shape(const std::function<bool(int u, int v)>& inside, Role role, Role outline) {
  const int n = tile_.size;
  // The mask is complete before painting starts, because the outline test looks at neighbours to
  // the right and below.
  std::vector<bool> mask(static_cast<std::size_t>(n * n), false);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      mask[static_cast<std::size_t>(y * n + x)] = inside(centre_units(x, n), centre_units(y, n));
    }
  }
  auto in_mask = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < n && y < n && mask[static_cast<std::size_t>(y * n + x)];
  };
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      if (in_mask(x, y)) {
        plot(x, y, role);
      } else if (outline != kNoRole && (in_mask(x - 1, y) || in_mask(x + 1, y) ||
                                        in_mask(x, y - 1) || in_mask(x, y + 1))) {
        plot(x, y, outline);
      }
    }
  }
}

void TilePainter::curve(int u0, int u1, const std::function<int(int u)>& v_of_u, Role role) {
  const int n = tile_.size;
  for (int x = 0; x < n; ++x) {
    const int u = centre_units(x, n);
    if (u < u0 || u > u1) continue;
    const int v = v_of_u(u);
    if (v >= 0) plot(x, v * n / kUnits, role);
  }
}

void TilePainter::crest(int cu, int v, int w, int h, Role role) {
  // A parabola, so w must not be 0. With w = 16 and h = 8, the middle is at v - 8, 8 units aside
  // gives v - 6, and the ends reach v.
  curve(
      cu - w, cu + w, [=](int u) { return v - h + (u - cu) * (u - cu) * h / (w * w); }, role);
}

bool in_ellipse(int u, int v, int cu, int cv, int ru, int rv) {
  const auto du = static_cast<std::int64_t>(u - cu);
  const auto dv = static_cast<std::int64_t>(v - cv);
  const auto a = static_cast<std::int64_t>(ru);
  const auto b = static_cast<std::int64_t>(rv);
  // The ellipse equation multiplied through by both squared radii, which avoids division; the
  // fourth-power products are why it uses 64 bits.
  return du * du * b * b + dv * dv * a * a <= a * a * b * b;
}

bool in_rect(int u, int v, int u0, int v0, int u1, int v1) {
  return u >= u0 && u < u1 && v >= v0 && v < v1;
}

bool in_triangle(int u, int v, int au, int av, int bv, int bu0, int bu1) {
  // A flat triangle is rejected here, before its height becomes a divisor.
  if (v < av || v > bv || bv == av) return false;
  // The triangle's width grows linearly from the apex to the base.
  const int left = au + (bu0 - au) * (v - av) / (bv - av);
  const int right = au + (bu1 - au) * (v - av) / (bv - av);
  return u >= left && u <= right;
}
