// The floor point under the pointer and the clipping of keyboard walks against deck walls,
// the bridge, buildings, landmarks and props.
#include <algorithm>
#include <cmath>
#include <vector>

#include "render/world/WorldMath.h"
#include "render/world/WorldView.h"

namespace render {

namespace {

using wmath::Add;
using wmath::Cross;
using wmath::Dot;
using wmath::Mul;
using wmath::Norm;
using wmath::Sub;

// A blocking rectangle of a building, tiles.
struct Rc {
  // The bounds are already widened for the walker's body, so tests compare the bare walk point
  // against them.
  float minX, minZ, maxX, maxZ;
};

// Deck probe offsets around the body centre, tiles.
constexpr float off[5][2] = {{0, 0}, {0.22f, 0}, {-0.22f, 0}, {0, 0.22f}, {0, -0.22f}};

bool Walkable(int type) { return type != 0 && type != 384 && type != 465 && type != 467 && type != 500 && type != 503; }

// Floor, not a plain cast, so -0.3 falls in cell -1 and not in cell 0.
int Cell(float v) {
  // The negated test also catches NaN, whose conversion to int is undefined. The large negative
  // result fails the deck range test and clamps to the edge tile in Pick.
  if (!(v > -1e6f && v < 1e6f)) return -1000000;
  return static_cast<int>(std::floor(v));
}

}  // namespace

float WorldView::GroundScene(float x, float z) const {
  WorldView& self = const_cast<WorldView&>(*this);
  if (deckMode) return padOn && padLevel == deckLevel && !self.RealDeck() ? self.DeckFloorY(x, z) : 0.0f;
  return heights.empty() ? 0.0f : self.MeshHeight(x, z);
}

// Casts a ray through the pixel, marches it to the floor, then lets a nearer landmark take over
// the point. The results are in hundredths of a tile and stay unwritten when it returns false.
bool WorldView::Pick(float mx, float my, int w, int h, int* x, int* y, int* z) const {
  // On a deck the floor is the deck plan; only the ground needs a loaded map.
  if (w <= 0 || h <= 0 || (!deckMode && heights.empty())) return false;
  Vec3 E, A;
  float tanHalf = 0;
  if (g_pickCam.valid) {
    E = g_pickCam.eye;
    A = g_pickCam.target;
    tanHalf = std::tan(g_pickCam.fov / 2);
  } else {
    const float d = distance;
    E = Add(focus, {d * std::cos(tilt) * std::sin(yaw), 1.2f + d * std::sin(tilt), d * std::cos(tilt) * std::cos(yaw)});
    A = Add(focus, {0, 1.2f, 0});
    // This is tan(0.45), half of a 0.9 radian vertical field of view.
    tanHalf = 0.48305506f;
  }
  const Vec3 F = Norm(Sub(A, E));
  // The cross product of F with the world's up axis, so it lies level. It needs a view that is not
  // straight up or down.
  const Vec3 R = Norm({-F.z, 0, F.x});
  const Vec3 Up = Cross(R, F);
  // Maps pixels to -1..1 and then to the view plane: with w = 800, mx = 600 gives 0.5 before
  // scaling. Rows grow downwards, hence the flipped sign in sy.
  const float sx = (2 * mx / static_cast<float>(w) - 1) * tanHalf * (static_cast<float>(w) / static_cast<float>(h));
  const float sy = (1 - 2 * my / static_cast<float>(h)) * tanHalf;
  const Vec3 D = Norm(Add(F, Add(Mul(R, sx), Mul(Up, sy))));

  auto rawTile = [&](float px, float pz) {
    if (heights.empty()) return 0.0f;
    const int tx = std::clamp(Cell(px), 0, mapW - 1), tz = std::clamp(Cell(pz), 0, mapH - 1);
    return static_cast<float>(heights[static_cast<std::size_t>(tz) * mapW + tx]);
  };
  // With a valid pick camera the ray meets the surface GroundScene reports; otherwise each tile is
  // a flat step at its raw height.
  auto floorAt = [&](const Vec3& p) {
    if (g_pickCam.valid) return GroundScene(p.x, p.z);
    if (deckMode) return 0.0f;
    return rawTile(p.x, p.z) * 0.01f;
  };
  float hit = -1;
  // Quarter-tile steps reach just under 400 tiles from the eye; a ray that meets no floor by then
  // picks nothing.
  for (int i = 0; i < 1600; ++i) {
    const float t = static_cast<float>(i) * 0.25f;
    const Vec3 p = Add(E, Mul(D, t));
    if (floorAt(p) > E.y + t * D.y) {
      hit = t;
      break;
    }
  }
  if (hit < 0) return false;
  // The floor is crossed between the last two steps. Twenty halvings shrink that 0.25 bracket to
  // under a millionth of a tile, and hi stays on the floor's side.
  float lo = hit - 0.25f, hi = hit;
  for (int i = 0; i < 20; ++i) {
    const float m = (lo + hi) / 2;
    const Vec3 p = Add(E, Mul(D, m));
    if (floorAt(p) > E.y + m * D.y)
      hi = m;
    else
      lo = m;
  }
  Vec3 P = Add(E, Mul(D, hi));

  if (!deckMode) {
    // Starts at the floor distance, so a landmark hidden behind rising ground cannot win.
    float best = hi;
    const Landmark* chosen = nullptr;
    for (const Landmark& l : landmarks) {
      const float g = heights.empty() ? 0.0f : rawTile(l.x, l.z) * 0.01f;
      const float lo3[3] = {l.minX, g, l.minZ}, hi3[3] = {l.maxX, g + l.height, l.maxZ};
      const float e3[3] = {E.x, E.y, E.z}, d3[3] = {D.x, D.y, D.z};
      float tin = 0, tout = best;
      bool inside = true;
      for (int a = 0; a < 3 && inside; ++a) {
        // A ray parallel to this pair of faces never crosses them, so only the eye's position
        // counts and the division is avoided.
        if (std::fabs(d3[a]) < 0.000001f) {
          if (e3[a] < lo3[a] || e3[a] > hi3[a]) inside = false;
          continue;
        }
        // Entry and exit distances for this axis: eye 10, box 12..14, direction 0.5 give 4 and 8.
        // The box is hit only if the three intervals overlap.
        float t1 = (lo3[a] - e3[a]) / d3[a], t2 = (hi3[a] - e3[a]) / d3[a];
        if (t1 > t2) std::swap(t1, t2);
        tin = std::max(tin, t1);
        tout = std::min(tout, t2);
        if (tin > tout) inside = false;
      }
      if (inside && tin < best) {
        chosen = &l;
        best = tin;
      }
      // A floor point inside a footprint also selects the landmark, but leaves best alone, so a
      // later box hit by the ray can still replace it.
      if (!chosen && l.minX < P.x && P.x < l.maxX && l.minZ < P.z && P.z < l.maxZ) chosen = &l;
    }
    if (chosen) P = {chosen->doorX, P.y, chosen->doorZ};
  }

  const float limX = static_cast<float>(deckMode ? deckSide : mapW);
  const float limZ = static_cast<float>(deckMode ? deckSide : mapH);
  // Written as a negation so that NaN is refused too; the casts below then only see values inside
  // the map.
  if (!(P.x >= 0 && P.z >= 0 && P.x < limX && P.z < limZ)) return false;
  *x = static_cast<int>(P.x * 100);
  *z = static_cast<int>(P.z * 100);
  *y = deckMode ? 0 : static_cast<int>(rawTile(P.x, P.z));
  return true;
}

// Takes and returns hundredths of a tile but works in tiles. The end point is written even when
// the result is false.
bool WorldView::ClipWalk(float fromX, float fromZ, float toX, float toZ, float* x, float* z) const {
  WorldView& self = const_cast<WorldView&>(*this);
  const bool real = deckMode && self.RealDeck();
  constexpr float kRadius = 0.45f;

  std::vector<Rc> rects;
  auto addBuilding = [&](int type, int tx, int tz, int rot) {
    if (std::fabs(static_cast<float>(tx) - fromX / 100) > 80 || std::fabs(static_cast<float>(tz) - fromZ / 100) > 80)
      return;
    const auto it = shapes.find(type);
    if (it == shapes.end()) return;
    // Rounds degrees to the nearest quarter turn: 100 gives 1, and 360 gives 4, which wraps to 0.
    const int q = ((rot + 45) / 90) & 3;
    for (const Box& b : it->second.walls) {
      float cx = b.x, cz = b.z, sx = b.sx, sz = b.sz;
      // Odd quarter turns swap the two sizes as well, which keeps the rectangle aligned with the
      // axes.
      if (q == 1) {
        cx = -b.z;
        cz = b.x;
        sx = b.sz;
        sz = b.sx;
      } else if (q == 2) {
        cx = -b.x;
        cz = -b.z;
      } else if (q == 3) {
        cx = b.z;
        cz = -b.x;
        sx = b.sz;
        sz = b.sx;
      }
      const float px = static_cast<float>(tx) + 0.5f + cx, pz = static_cast<float>(tz) + 0.5f + cz;
      rects.push_back({px - sx / 2 - 0.2f, pz - sz / 2 - 0.2f, px + sx / 2 + 0.2f, pz + sz / 2 + 0.2f});
    }
  };
  if (!deckMode && !planet && !heights.empty()) {
    for (const MapObj& o : mapObjects)
      if (o.type >= 30000) addBuilding(o.type - 28588, o.x, o.z, 2 * o.rot);
    // For these objects walkTime is passed on as the rotation in degrees.
    for (const net::DrawObject& o : objects)
      if (o.kind == 6 && o.model >= 414)
        addBuilding(static_cast<int>(o.model), static_cast<int>(o.x / 100), static_cast<int>(o.z / 100),
                    static_cast<int>(o.walkTime));
  }

  struct Pt2 {
    float x, z;
  };
  // On a real deck, cells are centred on whole coordinates, so 3.6 belongs to cell 4 rather than
  // 3.
  const float shift = real ? 0.5f : 0.0f;
  auto probeOk = [&](const Pt2& p, const Pt2& s) {
    for (const auto& o : off) {
      const int cx = Cell(p.x + o[0] + shift), cz = Cell(p.z + o[1] + shift);
      const bool on = cx >= 0 && cz >= 0 && cx < deckSide && cz < deckSide && deckLevel >= 0 && deckLevel < deckCount;
      if (on && Walkable(DeckType(deckLevel, cx, cz))) continue;
      // A blocked cell is tolerated if the same probe was in it at the start, so a walker standing
      // there can still move.
      if (cx == Cell(s.x + o[0] + shift) && cz == Cell(s.z + o[1] + shift)) continue;
      return false;
    }
    return true;
  };
  auto landmarkIn = [&](const Landmark& l, const Pt2& p) {
    return l.minX - kRadius < p.x && p.x < l.maxX + kRadius && l.minZ - kRadius < p.z && p.z < l.maxZ + kRadius;
  };
  auto rcIn = [](const Rc& r, const Pt2& p) { return r.minX < p.x && p.x < r.maxX && r.minZ < p.z && p.z < r.maxZ; };
  auto propIn = [&](const Prop& q, const Pt2& p) {
    const float dx = p.x - q.x, dz = p.z - q.z, r = q.radius + kRadius;
    return dx * dx + dz * dz < r * r;
  };
  // Blockers refuse entry only: one that already holds the start point s does not stop the walk,
  // or the walker could never leave it.
  auto passes = [&](const Pt2& p, const Pt2& s) {
    // The curved bridge's wall zone: not entered, only left.
    if (deckMode && !real && BridgeOutside(p.x, p.z, 0.22f) && !BridgeOutside(s.x, s.z, 0.22f)) return false;
    if (deckMode) return probeOk(p, s);
    for (const Landmark& l : landmarks)
      if (landmarkIn(l, p) && !landmarkIn(l, s)) return false;
    for (const Rc& r : rects)
      if (rcIn(r, p) && !rcIn(r, s)) return false;
    for (const Prop& q : props)
      if (q.radius > 0 && propIn(q, p) && !propIn(q, s)) return false;
    return true;
  };
  auto walkLine = [&](const Pt2& s, const Pt2& t, float* reached) {
    const float len = std::hypot(t.x - s.x, t.z - s.z);
    // Steps are at most 0.1 tile for walks up to the cap, which bounds the loop count. At least
    // one step keeps the division below valid for a zero-length walk.
    const int n = std::max(1, static_cast<int>(std::ceil(std::min(len, 1e5f) / 0.1f)));
    Pt2 c = s;
    for (int i = 1; i <= n; ++i) {
      const float k = static_cast<float>(i) / static_cast<float>(n);
      const Pt2 p{s.x + (t.x - s.x) * k, s.z + (t.z - s.z) * k};
      if (!passes(p, s)) break;
      c = p;
    }
    *reached = std::hypot(c.x - s.x, c.z - s.z);
    return c;
  };

  const Pt2 S{fromX / 100, fromZ / 100}, T{toX / 100, toZ / 100};
  const float d = std::hypot(T.x - S.x, T.z - S.z);
  float r = 0;
  Pt2 C = walkLine(S, T, &r);
  const bool blockers = deckMode || !rects.empty() || !landmarks.empty() || !props.empty();
  // When the straight walk covers less than half the way, tries sliding along x or z alone. The
  // longer slide wins, x on a tie, and only if it beats the straight walk.
  if (blockers && r < d / 2) {
    float r1 = 0, r2 = 0;
    const Pt2 c1 = walkLine(S, {T.x, S.z}, &r1);
    const Pt2 c2 = walkLine(S, {S.x, T.z}, &r2);
    if (r1 > r && r1 >= r2) {
      C = c1;
      r = r1;
    } else if (r2 > r) {
      C = c2;
      r = r2;
    }
  }
  *x = C.x * 100;
  *z = C.z * 100;
  // Moves of 0.2 tile or less count as blocked.
  return r > 0.2f;
}

}  // namespace render
