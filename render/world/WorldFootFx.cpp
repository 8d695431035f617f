// Combat on foot: shots (muzzle flash, bolt, impact, sparks, scorch) and the actions people play.
// All effects of a frame go into one vertex list drawn additively with one call.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Log.h"
#include "render/base/Shader.h"
#include "render/world/WorldFootFx.h"
#include "render/world/WorldMath.h"
#include "render/world/WorldView.h"
#include "rhi/Device.h"

namespace render {

namespace {

// Turns shots and played actions into short effects on foot. A shot is stored with its end points,
// colour and steady start time, and starts an action for the shooter and, on a hit, for the
// target. Each frame drops expired shots and works out the others from their age alone, so nothing
// but the start time has to advance. The triangles gather in one list, which is uploaded and drawn
// once after the loop. Actions are kept per object id and simply run out by age.
constexpr const char* kFootFS = R"(#version 330 core
in vec2 vUv;
in vec4 vCol;
in float vKind;
out vec4 oColor;
void main() {
  vec2 p = vUv * 2.0 - 1.0;
  bool streak = vKind < 0.5;
  float r = streak ? abs(p.y) : length(p);
  float a;
  vec3 c = vCol.rgb;
  if (vKind > 1.5) {
    float k = 9.0 * (r - 0.8);
    a = exp(-k * k);
  } else {
    a = exp(-6.0 * r * r);
    if (streak) a *= 1.0 - 0.6 * p.x * p.x;
    c = mix(c, vec3(1.0), exp(-30.0 * r * r));
  }
  oColor = vec4(c * a * vCol.a * 1.6, 1.0);
}
)";

constexpr double kShotLife = 5;
constexpr std::size_t kMaxShots = 64;
// Must not be below the longest ActionLength, 30 s for action 4, or PlayAction would drop an
// action that is still playing.
constexpr double kActionKeep = 30;  // no action plays longer

using wmath::Add;
using wmath::Cross;
using wmath::Dot;
using wmath::Mul;
using wmath::Norm;
using wmath::Sub;

// The spark hash: 0..1023.
std::uint32_t Mix(std::uint32_t x) { return (((x ^ (x >> 13)) * 106337u) >> 8) & 1023u; }
// Both ends are reachable: hash 0 gives 0 and 1023 gives exactly 1.
float MixF(std::uint32_t x) { return static_cast<float>(Mix(x)) / 1023.0f; }

double ActionLength(int action) { return action == 4 ? 30 : action == 3 ? 1.6 : 0.7; }

// Weapon colour and the fast bolt flag.
void WeaponLook(std::uint32_t weapon, Vec3* colour, bool* fast) {
  *fast = false;
  // Only this group sets the fast flag, which shortens flight, flash and streak; an unlisted
  // weapon gets the red colour and the slow bolt.
  if (weapon == 14030 || weapon == 14032 || weapon == 14040) {
    *colour = {1, 0.75f, 0.35f};
    *fast = true;
  } else if (weapon == 14001 || weapon == 14003) {
    *colour = {0.35f, 1, 0.4f};
  } else if (weapon == 14002 || weapon == 14027) {
    *colour = {0.3f, 0.65f, 1};
  } else {
    *colour = {1, 0.25f, 0.12f};
  }
}

// Builds the frame's effect triangles.
struct Geo {
  std::vector<float>& out;
  Vec3 R, U, eye;

  // Ten floats, 40 bytes; the attribute offsets and the division by 10 in DrawFootFx depend on
  // this order and count.
  void Vertex(const Vec3& p, float u, float v, const Vec3& c, float a, float shape) {
    out.insert(out.end(), {p.x, p.y, p.z, u, v, c.x, c.y, c.z, a, shape});
  }
  // p0 to p1 runs along v and p0 to p2 along u, so a streak has its length in u and its falloff in
  // v. The middle two corners are shared by both triangles.
  void Quad(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& c, float a, float shape) {
    Vertex(p0, 0, 0, c, a, shape);
    Vertex(p2, 1, 0, c, a, shape);
    Vertex(p1, 0, 1, c, a, shape);
    Vertex(p1, 0, 1, c, a, shape);
    Vertex(p2, 1, 0, c, a, shape);
    Vertex(p3, 1, 1, c, a, shape);
  }
  // A camera-facing square of half-size w; shape 1 glow, 2 ring.
  void Sprite(const Vec3& c, float w, const Vec3& col, float a, float shape) {
    const Vec3 r = Mul(R, w), u = Mul(U, w);
    Quad(Sub(Sub(c, r), u), Add(Sub(c, r), u), Sub(Add(c, r), u), Add(Add(c, r), u), col, a, shape);
  }
  // The ribbon is turned about its own axis to face the eye; width is half the full width.
  void Streak(const Vec3& a, const Vec3& b, float width, const Vec3& col, float alpha) {
    const Vec3 d = Norm(Sub(b, a));
    const Vec3 view = Norm(Sub(eye, Mul(Add(a, b), 0.5f)));
    const Vec3 side = Mul(Norm(Cross(d, view)), width);
    Quad(Sub(a, side), Add(a, side), Sub(b, side), Add(b, side), col, alpha, 0);
  }
};

}  // namespace

std::uint32_t BoltSeed(double start) {
  // Through a 64-bit integer: the product passes 2^32 after about 50 days of uptime.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(start * 997)));
}

// 19 tiles take 0.5 s for a slow bolt, 9 tiles 0.1 s for a fast one; the floor of 0.05 s keeps the
// division by flight time valid at point-blank range.
float FlightTime(float len, bool fast) { return std::max(0.05f, len / (fast ? 90.0f : 38.0f)); }

// Does nothing when the shooter is not among the objects. A missing target leaves both ends at the
// shooter, and the shot then has no length unless extra moves its end.
void WorldView::Shot(u32 shooter, u32 target, int kind, u32 weapon, const int* extra) {
  const net::DrawObject* from = nullptr;
  const net::DrawObject* to = nullptr;
  for (const net::DrawObject& o : objects) {
    if (o.id == shooter) from = &o;
    if (o.id == target) to = &o;
  }
  if (!from) return;
  auto at = [&](const net::DrawObject& o, float lift) {
    const float x = o.x * 0.01f, z = o.z * 0.01f;
    const float g = heights.empty() ? o.height * 0.01f : MeshHeight(o.x / 100, o.z / 100);
    return Vec3{x, g + lift, z};
  };
  ShotFx s;
  s.from = at(*from, 1.3f);
  s.own = from->own ? 1 : 0;
  s.to = s.from;
  if (to) {
    s.to = at(*to, 1.2f);
    // The shooter turns towards the target, with yaw 0 along +z; a face entry is changed only if
    // it exists.
    if (auto f = faces.find(shooter); f != faces.end()) f->second.yaw = std::atan2(to->x - from->x, to->z - from->z);
  }
  // Any non-zero offset marks a miss. The end goes 30% past the target and down near the ground:
  // shooter x 10, target x 20 and extra[0] 50 give 20 + 3 + 0.5 = 23.5.
  if (extra && (extra[0] != 0 || extra[1] != 0 || extra[2] != 0)) {
    s.miss = 1;
    s.to = {s.to.x + 0.3f * (s.to.x - s.from.x) + static_cast<float>(extra[0]) * 0.01f, s.to.y - 1.15f,
            s.to.z + 0.3f * (s.to.z - s.from.z) + static_cast<float>(extra[2]) * 0.01f};
  }
  bool fast = false;
  WeaponLook(weapon, &s.colour, &fast);
  s.fast = fast ? 1 : 0;
  s.start = Steady();
  s.kind = kind;
  shots.push_back(s);
  // The new shot is added first, so at 65 the oldest one goes.
  if (shots.size() > kMaxShots) shots.erase(shots.begin());
  PlayAction(shooter, 2, s.start);
  if (kind != 0 && to && !s.miss) PlayAction(target, 1, s.start + 0.15);
}

// Each id holds one action, a new one replacing the old; a time of 0 or less means now.
void WorldView::PlayAction(u32 id, int action, double t) {
  const double now = Steady();
  if (t <= 0) t = now;
  // Entries no reader can tell from none any more are dropped, so server ids do not pile up.
  for (auto it = actions.begin(); it != actions.end();)
    it = now - it->second.start > kActionKeep ? actions.erase(it) : std::next(it);
  actions[id] = {action, t};
}

// Gives 0 both for an unknown id and for an action that has outlasted its length.
int WorldView::ActionOf(u32 id, double t) const {
  const auto it = actions.find(id);
  if (it == actions.end()) return 0;
  return t - it->second.start < ActionLength(it->second.kind) ? it->second.kind : 0;
}

void WorldView::DrawFootFx(const Mat4& vp, const Vec3& eye) {
  if (shots.empty() || !rhi::g) return;
  rhi::Device& d = *rhi::g;
  const double now = Steady();
  if (!footProg) {
    // A program that failed is tried again at most every 10 seconds; the shots are dropped meanwhile.
    if (now - footFailT >= 10) {
      footProg = MakeProgram(kFxVS, kFootFS, "foot combat");
      if (!footProg) footFailT = now;
    }
    if (!footProg) {
      shots.clear();
      return;
    }
  }
  // Created once with room for one quad, 6 vertices of 40 bytes; BufferData below sets the real
  // size each frame.
  if (!footVbo) {
    footVboBytes = 240;
    footVbo = d.CreateBuffer(footVboBytes, nullptr, rhi::Usage::Dynamic);
    const rhi::Attrib attribs[4] = {{0, 3, 0, 0}, {1, 2, 0, 12}, {2, 4, 0, 20}, {3, 1, 0, 36}};
    const rhi::Slot slot{40, 0};
    footGeo = d.CreateGeometry(attribs, 4, &slot, 1);
    d.GeometryBuffer(footGeo, 0, footVbo, 0);
  }

  const float* m = vp.m;
  // The matrix is column-major, so these are its rows: the first two point along camera right and
  // up, the fourth along the view. Norm removes the projection's scale. Geo refers to footVerts,
  // so clearing the list afterwards is fine.
  Geo g{footVerts, Norm({m[0], m[4], m[8]}), Norm({m[1], m[5], m[9]}), eye};
  const Vec3 F = Norm({m[3], m[7], m[11]});
  footVerts.clear();
  shots.erase(std::remove_if(shots.begin(), shots.end(), [&](const ShotFx& s) { return now - s.start > kShotLife; }),
              shots.end());

  for (const ShotFx& s : shots) {
    if (s.kind == 0 || s.start > now) continue;
    const float age = static_cast<float>(now - s.start);
    Vec3 p = s.from;
    const float hx = s.to.x - s.from.x, hz = s.to.z - s.from.z;
    // Moves the muzzle 0.4 tiles towards the target; the test avoids dividing by a near-zero
    // distance when both stand on the same spot.
    if (hx * hx + hz * hz > 0.01f) {
      const float hl = std::sqrt(hx * hx + hz * hz);
      p.x += 0.4f * hx / hl;
      p.z += 0.4f * hz / hl;
    }
    // In first person the player's own shot leaves from low right in front of the eye instead of
    // from the body.
    if (s.own && firstPerson) p = Add(Add(Add(eye, Mul(g.R, 0.16f)), Mul(g.U, -0.14f)), Mul(F, 0.6f));
    const Vec3 span = Sub(s.to, p);
    const float len = std::sqrt(Dot(span, span));
    // Guards the division by len and skips shots that ended up without a target.
    if (len < 0.05f) continue;
    const Vec3 dir = Mul(span, 1 / len);
    // Derived from the start time alone, so each spark keeps its direction and speed from frame to
    // frame.
    const std::uint32_t Y = BoltSeed(s.start) * 2654435761u;
    // Delay before the impact: fixed for other kinds, replaced by the flight time for kind 1.
    float a = 0.25f;
    if (s.kind == 1) {
      const float flight = FlightTime(len, s.fast != 0);
      const float flashT = s.fast ? 0.11f : 0.16f;
      if (age < flashT) {
        const float f = 1 - age / flashT;
        g.Sprite(Add(p, Mul(dir, 0.35f)), 0.28f, s.colour, f, 1);
        // Four spikes a quarter turn apart, each shifted by up to one radian.
        for (std::uint32_t k = 0; k < 4; ++k) {
          const float ang = MixF(Y + 40503u * k) + 1.57f * static_cast<float>(k);
          const Vec3 tip =
              Add(Add(Add(p, Mul(dir, 0.45f)), Mul(g.R, 0.2f * std::cos(ang))), Mul(g.U, 0.2f * std::sin(ang)));
          g.Streak(Add(p, Mul(dir, 0.3f)), tip, 0.03f, s.colour, f);
        }
      }
      if (age < flight) {
        // A slow bolt over 19 tiles at age 0.25 has its head at 9.5 and its tail at 8.3; the clamp
        // keeps the tail from starting behind the muzzle.
        const float P = len * age / flight, Q = std::max(0.0f, P - (s.fast ? 0.5f : 1.2f));
        const Vec3 tail = Add(p, Mul(dir, Q)), head = Add(p, Mul(dir, P));
        g.Streak(tail, head, s.fast ? 0.02f : 0.07f, s.colour, 1);
        g.Streak(tail, head, s.fast ? 0.06f : 0.2f, s.colour, 0.35f);
        g.Sprite(head, s.fast ? 0.08f : 0.16f, s.colour, 0.8f, 1);
      }
      a = flight;
    }
    const float o = age - a;
    if (o >= 0 && o < 0.55f) {
      const float fade = 1 - o / 0.55f;
      const Vec3 col = s.kind == 2 ? Vec3{1, 0.85f, 0.6f} : s.colour;
      const float b = s.kind == 2 ? 0.17f : 0.34f;
      // Sparks leave upwards from the ground on a miss and back towards the shooter on a hit.
      const Vec3 n = s.miss ? Vec3{0, 1, 0} : Mul(dir, -1);
      const Vec3 c = Add(s.to, Mul(n, 0.2f));
      g.Sprite(c, (o + 0.6f) * b, col, fade * fade, 1);
      g.Sprite(c, (3 * o + 0.4f) * b, col, fade * fade * 0.5f, 2);
      for (std::uint32_t j = 0; j < 14; ++j) {
        const std::uint32_t Z = Y + 121509u * j;
        const Vec3 dv = Norm(
            {MixF(Z) - 0.5f + 0.5f * n.x, MixF(Z + 40503u) - 0.5f + 0.5f * n.y, MixF(Z + 81006u) - 0.5f + 0.5f * n.z});
        const float v = MixF(Y + 3645270u + 40503u * j) * 2.2f + 1.2f;
        // Position comes directly from the time since impact, with no stored spark state; the
        // vertical term rises until about 0.14 s, then falls.
        auto at = [&](float t) { return Add(Add(c, Mul(dv, v * t)), {0, 0.8f * t - 2.94f * t * t, 0}); };
        g.Streak(at(std::max(0.0f, o - 0.04f)), at(o), 0.012f, {1, 0.8f, 0.45f}, fade);
      }
    }
    // Only misses scorch the ground. The flat mark lies 0.03 above the end point and fades with
    // the square of the time left: halfway, alpha is 0.125.
    if (s.miss && age > a) {
      const float r = 1 - (age - a) / 5;
      if (r > 0) {
        const float y = s.to.y + 0.03f;
        g.Quad({s.to.x - 0.16f, y, s.to.z - 0.16f}, {s.to.x - 0.16f, y, s.to.z + 0.16f},
               {s.to.x + 0.16f, y, s.to.z - 0.16f}, {s.to.x + 0.16f, y, s.to.z + 0.16f}, {1, 0.3f, 0.08f}, r * r * 0.5f,
               1);
      }
    }
  }
  if (footVerts.empty()) return;
  // Adding gives the same result in any order, so the triangles need no sorting; without depth
  // writes they do not hide one another.
  d.BlendEnable(true);
  d.SetBlendFunc(rhi::BlendFactor::One, rhi::BlendFactor::One);
  d.DepthWrite(false);
  d.CullBack(false);
  d.UseProgram(footProg);
  d.SetMat4(U(footProg, "uVP"), vp.m, 1);
  footVboBytes = footVerts.size() * sizeof(float);
  d.BufferData(footVbo, footVboBytes, footVerts.data(), rhi::Usage::Dynamic);
  d.BindGeometry(footGeo);
  d.Draw(rhi::Topology::Triangles, 0, static_cast<int>(footVerts.size() / 10));
  d.DepthWrite(true);
  d.BlendEnable(false);
}

}  // namespace render
