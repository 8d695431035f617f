/*
 * Turns combat events, hull damage, the sun and the selected target into glowing quads.
 * EffectsPass gathers vertices from EmitFacing, EmitBeam and EmitQuad in one vector and draws them
 * with a single call, the effect kind travelling in each vertex. It reads the positions, lengths,
 * matrices and classes that the ship pass stores, so that pass has to run first, and it writes
 * lastShots for the turrets to aim by. Random-looking shapes come from hashes of event times, ship
 * ids and indices, so an effect keeps its shape from frame to frame without stored particles.
 */
#include "render/space/SpaceEffects.h"

#include <algorithm>
#include <cmath>

#include "net/WorldTypes.h"
#include "render/base/Shader.h"
#include "render/space/HullBuild.h"
#include "render/space/SpaceMath.h"
#include "render/space/SpaceView.h"
#include "rhi/Device.h"

namespace render {

namespace space {

void EmitQuad(std::vector<float>& out, Vec3 p00, Vec3 p01, Vec3 p10, Vec3 p11, Vec3 colour, float strength,
              float kind) {
  auto vertex = [&](Vec3 p, float u, float v) {
    // The order of these ten floats is the vertex layout, so a change here has to be matched in
    // kFxFloats, the vertex attributes and the shader.
    const float f[kFxFloats] = {p.x, p.y, p.z, u, v, colour.x, colour.y, colour.z, strength, kind};
    out.insert(out.end(), f, f + kFxFloats);
  };
  vertex(p00, 0, 0);
  vertex(p10, 1, 0);
  vertex(p01, 0, 1);
  vertex(p01, 0, 1);
  vertex(p10, 1, 0);
  vertex(p11, 1, 1);
}

void EmitFacing(std::vector<float>& out, Vec3 c, float s, Vec3 right, Vec3 up, Vec3 colour, float strength,
                float kind) {
  const Vec3 r = Scale(right, s), u = Scale(up, s);
  // The corners put u along right and v along up, which makes the quad 2s wide and 2s high.
  EmitQuad(out, Sub(Sub(c, r), u), Add(Sub(c, r), u), Sub(Add(c, r), u), Add(Add(c, r), u), colour, strength, kind);
}

void EmitBeam(std::vector<float>& out, Vec3 a, Vec3 b, float w, Vec3 eye, Vec3 colour, float strength) {
  const Vec3 d = Normalize(Sub(b, a));
  const Vec3 m = Normalize(Sub(eye, Scale(Add(a, b), 0.5f)));
  // The ribbon widens at right angles to both its axis and the line to the eye. If the eye lies on
  // the axis, or a equals b, the cross product is zero, Normalize passes it through and the quad
  // collapses to no area.
  const Vec3 side = Scale(Normalize(Cross(d, m)), w);
  EmitQuad(out, Sub(a, side), Add(a, side), Sub(b, side), Add(b, side), colour, strength, kFxBeam);
}

bool ByFacing(const FacingMount& a, const FacingMount& b) { return a.score > b.score; }

std::uint32_t EventSeed(double time) {
  const double ms = time * 1000.0;
  // Converting a double outside the 64-bit range is undefined, so such times give seed 0. The
  // negated test also catches a NaN, which fails both comparisons.
  if (!(ms > -9.0e18 && ms < 9.0e18)) return 0;
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(ms)));
}

int MountTurn(double time, int candidates) {
  // Picks among at most the three best. At time 10 with five candidates it gives 70 mod 3 = 1, the
  // second best. The event time is fixed, so a beam keeps its mount while it is shown.
  const int n = std::min(candidates, 3);
  if (n <= 0) return 0;
  const double turns = time * 7.0;
  // The upper bound lies just below 2^64, keeping the cast defined; a NaN or negative time takes
  // the first mount.
  if (!(turns >= 0 && turns < 1.8e19)) return 0;
  return static_cast<int>(static_cast<std::uint64_t>(turns) % static_cast<std::uint64_t>(n));
}

int FireCount(float hull) {
  const float h = hull > 0 ? std::min(hull, 100.0f) : 0.0f;  // also a NaN
  // The cast drops the fraction: hull 70 gives 1.8, so 2 fires, and hull 0 gives 7.
  return static_cast<int>((1 - h / 100) * 6) + 1;
}

namespace {

// The low 16 bits of the hash mapped to 0..1, both ends included.
float Hf(std::uint32_t n) { return static_cast<float>(hull::Mix32(n) & 0xFFFFu) / 65535.0f; }
float Fract(float x) { return x - std::floor(x); }

// A hashed direction of seed K (not normalised): (h(K + 1013) - 0.5, h(K + 2026) - 0.5, h(K + 3039) - 0.5).
Vec3 Jitter(std::uint32_t k) { return {Hf(k + 1013u) - 0.5f, Hf(k + 2026u) - 0.5f, Hf(k + 3039u) - 0.5f}; }

// The flare's ghosts along the line from the sun through the screen centre: offset, size.
constexpr float gp[5][2] = {{0.45f, 0.03f}, {-0.3f, 0.05f}, {-0.6f, 0.022f}, {-1.0f, 0.08f}, {-1.35f, 0.04f}};

}  // namespace

}  // namespace space

using namespace space;

void SpaceView::EffectsPass(const Frame& f, const net::SpaceInfo& space) {
  // Returning here also leaves flareVis and lastShots as they were.
  if (!fxProgram || !rhi::g) return;
  std::vector<float> v;
  const Vec3 R = f.right, Up = f.camUp;
  auto glow = [&](Vec3 c, float s, Vec3 col, float a) { EmitFacing(v, c, s, R, Up, col, a, kFxGlow); };
  auto ring = [&](Vec3 c, float s, Vec3 col, float a) { EmitFacing(v, c, s, R, Up, col, a, kFxRing); };
  auto fireball = [&](Vec3 c, float s, Vec3 col, float a) { EmitFacing(v, c, s, R, Up, col, a, kFxFireball); };
  auto beam = [&](Vec3 a, Vec3 b, float w, Vec3 col, float s) { EmitBeam(v, a, b, w, f.eye, col, s); };
  const double now = f.now;

  // Combat events of the last 3.5 seconds.
  for (const net::CombatEvent& e : space.events) {
    // The age is taken in double before it narrows to float, so a large clock value does not
    // coarsen the animation.
    const double ageD = now - e.time;
    if (ageD < 0 || ageD > 3.5) continue;
    const float age = static_cast<float>(ageD);
    auto target = shipPositions.find(e.target);
    if (target == shipPositions.end()) continue;
    const Vec3 T = target->second;
    auto source = shipPositions.find(e.source);
    const bool hasS = source != shipPositions.end();
    Vec3 S = hasS ? source->second : Vec3{};
    auto lenIt = shipLengths.find(e.target);
    const float len = lenIt != shipLengths.end() ? lenIt->second : 10.0f;
    // The first two further words of the event row: the hit flag and the firing weapon's slot.
    const bool hit = e.extra[0] != 0;
    const int slot = static_cast<int>(e.extra[1]);

    if (e.kind == 1) {
      // A beam needs both ends, so an event whose source has no stored position draws nothing.
      if (age >= 0.5f || !hasS) continue;
      Vec3 colour{0.35f, 0.85f, 1.0f};
      for (const net::SpaceContact& c : space.contacts)
        if (c.id == e.source) {
          if (c.standing < -1000) colour = {1.0f, 0.28f, 0.18f};
          break;
        }
      Vec3 E = T;
      // A miss ends 0.9 ship lengths to the side, horizontally and at right angles to the shot.
      // From the origin to a 10 long target at (0, 0, 100) the beam ends at (-9, 0, 100).
      if (!hit) E = Add(T, Scale(Normalize({-(T.z - S.z), 0, T.x - S.x}), 0.9f * len));
      // Stamped with the current time on each frame the beam shows, so the six seconds DrawTurrets
      // allows run from the last such frame and not from the event.
      lastShots[e.source] = {e.target, now};
      auto cls = shipClasses.find(e.source);
      auto mat = shipMatrices.find(e.source);
      if (cls != shipClasses.end() && mat != shipMatrices.end()) {
        const Mesh& m = ShipMesh(cls->second);
        const Vec3 aim = Normalize(Sub(E, S));
        std::vector<FacingMount> candidates;
        int chosen = -1;
        for (const HullMount& mount : m.mounts) {
          if (mount.kind >= 3) continue;
          const Vec3 W = Point(mat->second, mount.pos);
          const Vec3 o = Sub(W, S);
          const float ol = Length(o);
          // The score is the cosine between the mount's offset from the ship's centre and the aim,
          // so mounts on the side toward the target score highest. A mount at the centre has no
          // direction and scores 0.
          candidates.push_back({ol > 1e-4f ? Dot(Scale(o, 1 / ol), aim) : 0.0f, W});
          // Slot 0 stands for no slot, and a mount that matches the event's slot beats the ranking
          // below.
          if (slot != 0 && slot == mount.slot) chosen = static_cast<int>(candidates.size()) - 1;
        }
        if (!candidates.empty()) {
          if (chosen >= 0) {
            S = candidates[chosen].pos;
          } else {
            // The stable sort keeps equally scored mounts in mesh order, so the pick does not jump
            // between them.
            std::stable_sort(candidates.begin(), candidates.end(), ByFacing);
            S = candidates[MountTurn(e.time, static_cast<int>(candidates.size()))].pos;
          }
        }
      }
      const float a = 1 - 2 * age;
      // Width grows with distance to keep long beams visible: 0.38 at length 100.
      const float w = Length(Sub(E, S)) * 0.002f + 0.18f;
      // A wide faint ribbon lies under a narrow bright one whose width flickers.
      beam(S, E, 4.5f * w, colour, 0.16f * a);
      beam(S, E, w * (0.85f + 0.15f * std::sin(90 * age)), colour, a);
      glow(S, 1.6f, colour, a);
      glow(S, 4.5f, colour, 0.3f * a);
      if (hit) {
        glow(E, 2.6f, {1.0f, 0.9f, 0.7f}, a);
        glow(E, 7, colour, 0.35f * a);
      }
    } else if (e.kind == 2) {
      if (age >= 0.7f) continue;
      // The ripple sits on the side the shot came from, or faces the camera when the source is
      // unknown.
      const Vec3 d = Normalize(hasS ? Sub(S, T) : Sub(f.eye, T));
      const float q = 1 - age / 0.7f;
      const Vec3 C = Add(T, Scale(d, 0.5f * len));
      const float s = len * (0.45f * (1 - q) + 0.2f);
      // The cross product with the y axis shrinks to nothing as d nears vertical, so a fixed axis
      // takes over there.
      const Vec3 a1 = std::fabs(d.y) < 0.95f ? Normalize(Cross(d, {0, 1, 0})) : Vec3{1, 0, 0};
      const Vec3 a2 = Cross(a1, d);
      const Vec3 s1 = Scale(a1, s), s2 = Scale(a2, s);
      EmitQuad(v, Sub(Sub(C, s1), s2), Add(Sub(C, s1), s2), Sub(Add(C, s1), s2), Add(Add(C, s1), s2),
               {0.35f, 0.65f, 1.0f}, q, kFxRipple);
      ring(T, 0.75f * len, {0.4f, 0.7f, 1.0f}, 0.45f * q);
      glow(T, 0.15f * len, {1.0f, 0.9f, 0.7f}, q);
    } else if (e.kind == 20) {
      if (age >= 1.0f) continue;
      if (hasS && age < 0.35f) {
        Vec3 L0 = S;
        auto cls = shipClasses.find(e.source);
        auto mat = shipMatrices.find(e.source);
        if (cls != shipClasses.end() && mat != shipMatrices.end()) {
          for (const HullMount& mount : ShipMesh(cls->second).mounts)
            if (mount.kind == 2) {
              // The projectile starts at the first mount of kind 2, or at the ship's centre if
              // there is none.
              L0 = Point(mat->second, mount.pos);
              break;
            }
        }
        // p is the fraction of the path flown in 0.35 s, and the streak trails up to a quarter of
        // the path behind.
        const float p = age / 0.35f, p0 = std::max(p - 0.25f, 0.0f);
        auto at = [&](float x) { return Add(L0, Scale(Sub(T, L0), x)); };
        beam(at(p0), at(p), 0.25f, {1.0f, 0.75f, 0.35f}, 1);
        glow(at(p), 1.4f, {1.0f, 0.85f, 0.5f}, 1);
        glow(at(p), 4, {1.0f, 0.5f, 0.2f}, 0.3f);
        // Puffs lie 4.5% of the path apart, growing and fading backwards, and stop at the launch
        // point: at p = 0.1 there are two, at 0.055 and 0.01.
        for (int k = 1; k <= 13 && p - 0.045f * k >= 0; ++k)
          fireball(at(p - 0.045f * k), 0.5f + 0.09f * k, {0.9f, 0.45f, 0.2f}, 0.28f * (1 - k / 14.0f));
      } else {
        const std::uint32_t seed = EventSeed(e.time);
        for (std::uint32_t j = 0; j < 12; ++j) {
          // Added offsets such as 1013 and 4052 draw separate hashes from one K, so direction and
          // speed vary independently.
          const std::uint32_t K = 31u * hull::Mix32(77u * j + seed);
          const Vec3 dir = Normalize(Jitter(K));
          const float dist = len * ((age - 0.3f) * (Hf(K + 4052u) + 0.4f) + 0.1f);
          glow(Add(T, Scale(dir, dist)), 0.5f, {1.0f, 0.8f, 0.4f}, 1 - age);
        }
      }
      glow(T, len * (0.5f * age + 0.25f), {1.0f, 0.65f, 0.3f}, 1 - age);
    } else if (e.kind == 23) {
      const float Z = std::min(len, 40.0f);
      // This effect fills the whole 3.5 second event window, so it needs no age test of its own.
      const float q = 1 - age / 3.5f;
      const std::uint32_t e0 = EventSeed(e.time);
      glow(T, Z * (1.2f * age + 0.6f), {1.0f, 0.55f, 0.22f}, q * q);
      if (age < 0.35f) glow(T, 2 * Z, {1, 1, 1}, 1 - age / 0.35f);
      ring(T, Z * (3 * age + 0.5f), {1.0f, 0.75f, 0.45f}, 0.6f * q);
      for (std::uint32_t i = 0; i < 7; ++i) {
        // Bursts start 0.12 s apart and live 1.4 s each, so the seventh runs from 0.72 to 2.12 s.
        const float b = age - 0.12f * static_cast<float>(i);
        if (b < 0 || b > 1.4f) continue;
        const std::uint32_t K = 31u * hull::Mix32(e0 + 131u * i);
        fireball(Add(T, Scale(Jitter(K), 0.9f * Z)), Z * (0.45f * b + 0.15f), {1.0f, 0.45f, 0.12f},
                 0.8f * (1 - b / 1.4f));
      }
      for (std::uint32_t j = 0; j < 40; ++j) {
        const std::uint32_t K = 31u * hull::Mix32(e0 + 5u + 37u * j);
        const Vec3 dir = Normalize(Jitter(K));
        const float speed = Z * (1.1f * Hf(K + 4052u) + 0.3f);
        const Vec3 head = Add(T, Scale(dir, age * speed));
        // The streak covers 0.06 s of travel, so faster debris draws longer lines.
        const Vec3 tail = Sub(head, Scale(dir, 0.06f * speed));
        beam(tail, head, 0.25f * Hf(K + 5065u) + 0.12f, {1.0f, 0.6f, 0.25f}, q * (0.6f * Hf(K + 6078u) + 0.4f));
      }
    }
  }

  // Fires, smoke and sparks on damaged hulls, on the ships the ship pass drew.
  const bool ownHidden = viewscreen || backdrop;
  for (const net::SpaceContact& c : space.contacts) {
    // Written as a negated comparison so that a NaN hull is skipped too.
    if (!c.hasHull || !(c.hull < 75)) continue;
    const bool own = f.own && c.id == f.own->id;
    if (f.own && !own && c.system != f.own->system) continue;
    if (own && ownHidden) continue;
    if (f.atmosphere && !own) continue;
    auto mat = shipMatrices.find(c.id);
    if (mat == shipMatrices.end()) continue;
    const Mat4& M = mat->second;
    auto lenIt = shipLengths.find(c.id);
    const float Ls = lenIt != shipLengths.end() ? lenIt->second : 10.0f;
    // The model's +z axis in world space. It has unit length because the model matrix only rotates
    // and moves, and the smoke drifts against it.
    const Vec3 aft{M.m[8], M.m[9], M.m[10]};
    const int fires = FireCount(c.hull);
    for (int fi = 0; fi < fires; ++fi) {
      // Seeded by ship and fire index without the time, so fires stay put on the hull and further
      // damage adds new ones without moving the old.
      const std::uint32_t hf = hull::Mix32(13u * c.id + 911u * static_cast<std::uint32_t>(fi));
      const std::uint32_t K = 31u * hf;
      const Vec3 o{Ls * 0.22f * (Hf(K + 1013u) - 0.5f), Ls * 0.1f * (Hf(K + 2026u) - 0.2f),
                   Ls * 0.7f * (Hf(K + 3039u) - 0.5f)};
      const Vec3 F = Point(M, o);
      fireball(F, (0.7f + 0.3f * std::sin(2.1f * fi + 13 * f.t)) * 0.035f * Ls, {1.0f, 0.5f, 0.15f}, 0.9f);
      for (int j = 0; j < 7; ++j) {
        // Seven puffs share a two second cycle at even phases. Strength reaches zero as p nears 1,
        // which hides the jump back to the fire.
        const float p = Fract(j / 7.0f + 0.5f * f.t + Hf(K + 4052u));
        const float r = p * Ls;
        const Vec3 centre = Add(Sub(F, Scale(aft, 0.35f * r)), {0, 0.03f * r, 0});
        fireball(centre, Ls * (0.06f * p + 0.015f), {0.3f, 0.22f, 0.18f}, 0.14f * (1 - p));
      }
      if (c.hull < 50) {
        const float rate = Hf(K + 5065u) + 0.8f;
        const float x = Hf(K + 6078u) + rate * f.t;
        const float q = Fract(x);
        // Sparks fly in the first 35% of each cycle. The cycle number goes into the seed below, so
        // every burst scatters differently: x = 12.2 is burst 12 at q = 0.2.
        if (q < 0.35f) {
          const std::uint32_t whole = static_cast<std::uint32_t>(static_cast<std::int64_t>(x));
          for (std::uint32_t k = 0; k < 6; ++k) {
            const std::uint32_t K2 = 31u * hull::Mix32(k + 17u * whole + hf);
            const Vec3 off{Hf(K2 + 1013u) - 0.5f, Hf(K2 + 2026u) - 0.1f, Hf(K2 + 3039u) - 0.5f};
            glow(Add(F, Scale(off, q * 0.4f * Ls)), 0.002f * Ls + 0.16f, {1.0f, 0.85f, 0.5f}, 1 - q / 0.35f);
          }
        }
      }
    }
  }

  // Sun glare and lens flare, fading in and out as planets and hulls cross the sun.
  if (!f.atmosphere && !(f.own && f.own->warp != 0)) {
    const Vec3 L = f.light, F = f.fwd;
    auto hides = [&](Vec3 centre, float radius) {
      const Vec3 d = Sub(centre, f.eye);
      const float tau = Dot(d, L);
      // Tests the ray from the eye toward the sun against a sphere. With L of unit length, the
      // squared miss distance is |d|^2 - tau^2: for d = (3, 0, 100) and L = (0, 0, 1) it is 9, so
      // radius 4 hides the sun and radius 2 does not. A centre behind the eye never counts.
      return tau > 0 && Dot(d, d) - tau * tau < radius * radius;
    };
    bool occluded = false;
    for (const Sphere& s : f.spheres) occluded = occluded || hides(s.centre, s.radius);
    for (const net::SpaceContact& c : space.contacts) {
      if (occluded) break;
      if (ownHidden && f.own && c.id == f.own->id) continue;
      auto pos = shipPositions.find(c.id);
      if (pos == shipPositions.end()) continue;
      auto lenIt = shipLengths.find(c.id);
      // A hull counts as a sphere of 0.12 of its length, much narrower than the ship is long.
      occluded = hides(pos->second, 0.12f * (lenIt != shipLengths.end() ? lenIt->second : 10.0f));
    }
    const float c = Dot(L, F);
    const float want = c >= 0.2f && !occluded ? 1.0f : 0.0f;
    // Exponential easing does not depend on the frame rate: 0.1 s closes 59% of the gap, in one
    // step or in two.
    flareVis += (want - flareVis) * (1 - std::exp(-9 * f.dt));
    const float I = std::clamp(post.sunShaft, 0.0f, 1.0f) * flareVis;
    // The bound on c also keeps the division by c below from growing past a factor of 5.
    if (c > 0.2f && I > 0.01f) {
      const Vec3 P = Add(f.eye, Scale(L, 30000));
      glow(P, 3000, {1.0f, 0.85f, 0.6f}, 0.22f * I);
      glow(P, 9000, {1.0f, 0.65f, 0.35f}, 0.05f * I);
      const Vec3 sr = Scale(R, 12600), su = Scale(Up, 180);
      EmitQuad(v, Sub(Sub(P, sr), su), Add(Sub(P, sr), su), Sub(Add(P, sr), su), Add(Add(P, sr), su),
               {0.45f, 0.6f, 1.0f}, 0.18f * I, kFxGlow);
      // L / c reaches the plane one unit ahead of the eye, so g is the sun's offset from the view
      // centre in that plane. A ghost at -0.6 therefore lands on the far side of the centre, at
      // 0.6 of the sun's offset.
      const Vec3 g = Sub(Scale(L, 1 / c), F);
      for (int i = 0; i < 5; ++i) {
        const Vec3 centre = Add(f.eye, Scale(Add(F, Scale(g, gp[i][0])), 2));
        if (i % 2 == 0)
          glow(centre, 2 * gp[i][1], {1.0f, 0.6f, 0.3f}, 0.035f * I);
        else
          ring(centre, 2 * gp[i][1], {0.4f, 0.7f, 1.0f}, 0.035f * I);
      }
    }
  }

  // A pulsing ring on the own ship's target.
  if (highlight != 0) {
    auto pos = shipPositions.find(highlight);
    if (pos != shipPositions.end()) {
      auto lenIt = shipLengths.find(highlight);
      ring(pos->second, 0.9f * (lenIt != shipLengths.end() ? lenIt->second : 10.0f), {1.0f, 0.55f, 0.15f},
           0.35f + 0.15f * std::sin(4 * f.t));
    }
  }

  if (v.empty()) return;
  rhi::Device& d = *rhi::g;
  d.BlendEnable(true);
  // Colours are summed, so the quads need no sorting; with depth writes off they cannot hide one
  // another either. Both states are put back after the draw.
  d.SetBlendFunc(rhi::BlendFactor::One, rhi::BlendFactor::One);
  d.DepthWrite(false);
  d.UseProgram(fxProgram);
  d.SetMat4(U(fxProgram, "uVP"), f.viewProj.m, 1);
  d.BufferData(fxBuffer, v.size() * sizeof(float), v.data(), rhi::Usage::Dynamic);
  d.BindGeometry(fxGeo);
  d.Draw(rhi::Topology::Triangles, 0, static_cast<int>(v.size() / kFxFloats));
  d.DepthWrite(true);
  d.BlendEnable(false);
}

}  // namespace render
