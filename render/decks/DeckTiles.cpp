// Questions about a deck tile's neighbourhood and the recurring pieces of the deck mesher.
#include <cmath>

#include "render/decks/DeckBuild.h"

namespace render::deck {

namespace {

// Answers what lies around a deck tile and emits geometry that recurs: wall trim, the steps of an
// eight-sided dais, and walls and rings along half an ellipse. The questions rest on StateAt,
// WalkableAt and the tile's type. The mesh-writing methods take their place from the object itself
// (current tile, dais centre, ellipse frame), so those and mesh must be set before they are
// called. CurvedWall and CurvedRing both get their points from Ellipse, so pieces with equal
// insets meet exactly.
constexpr float kTrim[3] = {0.2f, 0.21f, 0.24f};
constexpr float kTrim2[3] = {0.15f, 0.155f, 0.175f};
constexpr float kPi = 3.14159265358979f;

}  // namespace

// alongZ is written only when the result is true. A door with both x neighbours closed and a z
// neighbour walkable leads along z, and the reverse leads along x.
bool Tiles::DoorAt(int lv, int tx, int tz, bool* alongZ) const {
  if (StateAt(lv, tx, tz) != 2) return false;
  const bool l = WalkableAt(lv, tx - 1, tz), r = WalkableAt(lv, tx + 1, tz);
  const bool u = WalkableAt(lv, tx, tz - 1), d = WalkableAt(lv, tx, tz + 1);
  if (!l && !r && (u || d)) {
    *alongZ = true;
    return true;
  }
  if ((l || r) && !u && !d) {
    *alongZ = false;
    return true;
  }
  // The surroundings are ambiguous here, for instance walkable on both axes or on none. Only these
  // two types still count as doors, with z preferred.
  const int type = TypeOf(Word(v, lv, tx, tz));
  if (type != 490 && type != 499) return false;
  *alongZ = u || d;
  return true;
}

void Tiles::FacingAt(int lv, int tx, int tz, float* dx, float* dz) const {
  *dx = 0;
  *dz = 1;
  if (!v.deckMode) return;
  static constexpr int kDirs[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
  // Starting at -1 lets the first direction win even with a count of 0. Ties keep the earlier one,
  // so the order is +z, -z, +x, -x.
  int best = -1;
  for (const auto& d : kDirs) {
    int count = 0;
    // Counts clear tiles among the next three without stopping at a gap, unlike the span methods
    // below.
    for (int k = 1; k <= 3; ++k) count += StateAt(lv, tx + d[0] * k, tz + d[1] * k) == 1;
    if (count > best) {
      best = count;
      *dx = static_cast<float>(d[0]);
      *dz = static_cast<float>(d[1]);
    }
  }
}

bool Tiles::LampAt(int lv, int tx, int tz) const {
  if (StateAt(lv, tx, tz) != 1) return false;
  if (tx % 4 == 2 && tz % 4 == 2) return true;
  const bool zClosed = !WalkableAt(lv, tx, tz - 1) && !WalkableAt(lv, tx, tz + 1);
  const bool xClosed = !WalkableAt(lv, tx - 1, tz) && !WalkableAt(lv, tx + 1, tz);
  // Equal flags mean a spot closed on both axes or on neither; only a passage closed on exactly
  // one axis gets the extra lamps, at every third tile along it.
  if (zClosed == xClosed) return false;
  return zClosed ? tx % 3 == 1 : tz % 3 == 1;
}

int Tiles::OpenSpan(int dx, int dz) const {
  if (level < 0 || !v.deckMode) return 1;
  int span = 1;
  // Counts outwards both ways and stops at the first tile that isn't walkable, so the result runs
  // from 1 to 7.
  for (int sign : {1, -1})
    for (int k = 1; k <= 3 && WalkableAt(level, x + sign * dx * k, z + sign * dz * k); ++k) ++span;
  return span;
}

int Tiles::ClearSpan(int tx, int tz, int dx, int dz) const {
  // Same count as OpenSpan, but from a given tile and only over state 1, so tiles of state 2 end
  // it.
  int span = 1;
  for (int sign : {1, -1})
    for (int k = 1; k <= 3 && StateAt(level, tx + sign * dx * k, tz + sign * dz * k) == 1; ++k) ++span;
  return span;
}

bool Tiles::SolidAt(int lv, int tx, int tz) const {
  const int n = v.deckSide;
  // Off the deck counts as solid, and the test must precede the tile lookup.
  if (tx < 0 || tz < 0 || tx >= n || tz >= n) return true;
  const int type = TypeOf(Word(v, lv, tx, tz));
  return type == 0 || type == kWallType;
}

void Tiles::WallTrim(int dx, int dz, bool solidBeyond) {
  const float cx = x + 0.5f, cz = z + 0.5f, fx = static_cast<float>(dx), fz = static_cast<float>(dz);
  // Each piece starts at 0.499, just inside the tile edge at 0.5, so no gap opens between trim and
  // edge.
  mesh->obox(cx, cz, fx, fz, -0.5f, 0.5f, 0.0f, 0.3f, 0.499f, 0.57f, kTrim, 1, 0, -1);
  mesh->obox(cx, cz, fx, fz, -0.5f, 0.5f, 2.22f, 2.46f, 0.499f, 0.59f, kTrim, 1, 0, -1);
  if (!solidBeyond) {
    mesh->obox(cx, cz, fx, fz, -0.5f, 0.5f, 0.96f, 1.04f, 0.499f, 0.6f, kTrim, 1, 0, -1);
    mesh->obox(cx, cz, fx, fz, -0.5f, 0.5f, 1.04f, 1.1f, 0.499f, 0.55f, kTrim, 1, 0, -1);
    return;
  }
  // Pilasters on every second tile along the wall.
  const int along = dz != 0 ? x : z;
  if (along & 1) return;
  const bool right = dz < 0 || (dz == 0 && dx > 0);
  mesh->obox(cx, cz, fx, fz, right ? 0.35f : -0.5f, right ? 0.5f : -0.35f, 0.3f, 2.22f, 0.499f, 0.61f, kTrim2, 1, 0,
             -1);
}

void Tiles::PadStep(float r, float y0, float y1, const float* topColour, float topMaterial) {
  // r is the distance to the flat sides; dividing by cos 22.5° gives the distance to the corners.
  // For r = 2.3 that is about 2.49.
  const float corner = r / 0.9238795f;
  auto at = [&](int k, float y) {
    const float a = (22.5f + 45.0f * k) * kPi / 180;
    return Vec3{daisX + corner * std::cos(a), y, daisZ + corner * std::sin(a)};
  };
  for (int k = 1; k <= 8; ++k) {
    // The side between corners k - 1 and k faces 45° * k, midway between them. The k % 8 joins the
    // last corner to the first.
    const float a = 45.0f * k * kPi / 180;
    mesh->quad(at(k - 1, y0), at(k % 8, y0), at(k - 1, y1), at(k % 8, y1), {std::cos(a), 0, std::sin(a)}, sideColour, 4,
               0);
  }
  const Vec3 centre{daisX, y1, daisZ};
  // The centre is passed twice, so each quad collapses into a triangle and eight of them fill the
  // top.
  for (int k = 1; k <= 8; ++k)
    mesh->quad(at(k - 1, y1), at(k % 8, y1), centre, centre, {0, 1, 0}, topColour, topMaterial, 0);
}

Vec3 Tiles::Ellipse(float angle, float inset) const {
  // w runs across and u along the facing (fx, fz), and the return line turns them into deck axes:
  // facing (0, 1) gives x = w, z = u. The inset shortens both radii.
  const float w = cw + std::cos(angle) * (ra - inset), u = cu + std::sin(angle) * (ru - inset);
  return {w * fz + u * fx, 0, -w * fx + u * fz};
}

void Tiles::CurvedWall(float inset, float y0, float y1, const float* colour, float material) {
  const Vec3 c{cw * fz + cu * fx, 0, -cw * fx + cu * fz};
  // 72 pieces over half a turn, 2.5° of the angle each.
  for (int i = 0; i < 72; ++i) {
    Vec3 a = Ellipse(i * kPi / 72, inset), b = Ellipse((i + 1) * kPi / 72, inset);
    Vec3 n{-(b.z - a.z), 0, b.x - a.x};
    const float len = std::sqrt(n.x * n.x + n.z * n.z);
    if (len > 0) n = {n.x / len, 0, n.z / len};
    // The sign of the perpendicular depends on the direction of travel, so it is turned towards
    // the centre: the wall always faces inwards.
    if (n.x * (c.x - (a.x + b.x) / 2) + n.z * (c.z - (a.z + b.z) / 2) < 0) n = {-n.x, 0, -n.z};
    mesh->Faced({a.x, y0, a.z}, {b.x, y0, b.z}, {a.x, y1, a.z}, {b.x, y1, b.z}, n, colour, material, 0);
  }
}

// Spans the flat strip between two insets at one height; the sign of ny makes it face up or down.
void Tiles::CurvedRing(float insetA, float insetB, float y, const float* colour, float ny) {
  for (int i = 0; i < 72; ++i) {
    const float a0 = i * kPi / 72, a1 = (i + 1) * kPi / 72;
    const Vec3 p0 = Ellipse(a0, insetA), p1 = Ellipse(a1, insetA), p2 = Ellipse(a0, insetB), p3 = Ellipse(a1, insetB);
    mesh->Faced({p0.x, y, p0.z}, {p1.x, y, p1.z}, {p2.x, y, p2.z}, {p3.x, y, p3.z}, {0, ny, 0}, colour, 1, 0);
  }
}

}  // namespace render::deck
