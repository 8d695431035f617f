/*
 * Turns a path of grid cells into straight legs and tests straight lines against the cell codes of
 * one level. Smooth stretches each leg as far as Clear allows, and Clear samples three parallel
 * lanes along it. ClipLine works apart from them, stepping along a line and returning the last
 * point that passed.
 */
#include "nav/Smooth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace nav {

namespace {

constexpr float kMaxLeg = 4000;
constexpr float kClearRadius = 30;
constexpr float kClearStep = 25;
constexpr float kClipStep = 10;
constexpr float kProbe = 22;

// Code 6 passes here but fails ClipCode, while 2, 3 and 5 do the opposite, so the two tests can
// disagree about the same line.
bool ClearCode(uint8_t c) { return c == 1 || c == 6 || c == 8; }
bool ClipCode(uint8_t c) { return c == 1 || c == 2 || c == 3 || c == 5 || c == 8; }

bool Finite(Spot s) { return std::isfinite(s.x) && std::isfinite(s.z); }

}  // namespace

bool Clear(const Grid& grid, int level, Spot a, Spot b, float radius) {
  if (!Finite(a) || !Finite(b) || !std::isfinite(radius)) return false;
  const float dx = b.x - a.x, dz = b.z - a.z;
  const float len = std::hypot(dx, dz);
  if (len < 1) return true;
  // Rounding up keeps samples at most 25 apart: a length of 110 gives m = 5 and a spacing of 22.
  const int64_t m = std::max<int64_t>(1, int64_t(std::ceil(double(len) / kClearStep)));
  const float ox = radius * (-dz / len), oz = radius * (dx / len);
  auto sampleClear = [&](int64_t i) {
    const float t = float(double(i) / double(m));
    const float px = a.x + dx * t, pz = a.z + dz * t;
    const float lanes[3][2] = {{px - ox, pz - oz}, {px, pz}, {px + ox, pz + oz}};
    for (const auto& l : lanes)
      if (!ClearCode(grid.At(level, CellOf(l[0]), CellOf(l[1])))) return false;
    return true;
  };
  // Both ends first: a corridor that leaves the grid fails at once however long it is.
  if (!sampleClear(0) || !sampleClear(m)) return false;
  for (int64_t i = 1; i < m; ++i)
    if (!sampleClear(i)) return false;
  return true;
}

Spot ClipLine(const Grid& grid, int level, Spot a, Spot b) {
  if (!Finite(a) || !Finite(b)) return a;
  const float dx = b.x - a.x, dz = b.z - a.z;
  const float len = std::hypot(dx, dz);
  if (len < 1) return a;
  const double m = std::max(1.0, std::ceil(double(len) / kClipStep));
  const Pt s = CellOf(a);
  auto ok = [&](float x, float z) {
    Pt c{CellOf(x), CellOf(z)};
    // The start cell passes whatever its code, so a line can lead out of a blocked cell.
    return c == s || ClipCode(grid.At(level, c.x, c.z));
  };
  auto probe = [&](float x, float z) {
    return ok(x, z) && ok(x + kProbe, z) && ok(x - kProbe, z) && ok(x, z + kProbe) && ok(x, z - kProbe);
  };
  Spot last = a;
  // Every probe outside the grid fails, so the walk ends within the grid's extent.
  for (double i = 1; i <= m; ++i) {
    const float t = float(i / m);
    Spot q{a.x + dx * t, a.z + dz * t};
    if (!probe(q.x, q.z)) return last;
    last = q;
  }
  return last;
}

std::vector<Spot> Smooth(const Grid& grid, int level, Spot from, const std::vector<Pt>& path, Spot to) {
  const size_t n = path.size();
  if (n == 0) return {};
  if (n == 1) return {to};
  auto pt = [&](size_t k) { return k == n - 1 ? to : Spot{100.0f * float(path[k].x), 100.0f * float(path[k].z)}; };
  std::vector<Spot> legs;
  Spot c = from;
  size_t a = 0;
  while (a != n - 1) {
    size_t next = a + 1;
    for (size_t k = a + 2; k <= n - 1; ++k) {
      Spot p = pt(k);
      // The first failure ends the search, even if a later cell would be clear again. The step to
      // path[a + 1] is taken untested, so the outer loop always advances. With five cells where k
      // = 4 fails from the start, the legs end at cells 3 and 4.
      if (!(std::hypot(p.x - c.x, p.z - c.z) <= kMaxLeg) || !Clear(grid, level, c, p, kClearRadius)) break;
      next = k;
    }
    c = pt(next);
    legs.push_back(c);
    a = next;
  }
  return legs;
}

}  // namespace nav
