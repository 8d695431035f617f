// Race features on top of the common head: hair shells, locks, the crest, horn sets and mandibles.
#include <algorithm>
#include <cmath>

#include "render/people/BodyParts.h"

namespace render {

using namespace pv;

namespace {

constexpr float kPi = 3.14159265358979f;

// The rows in Hair fill these fields by position, so their order matters. The flat value is the
// ratio of the two radii at the root: 1 gives a round lock and 0.35 a ribbon.
struct LockStyle {
  int n;
  float lo, hi;  // theta range
  float phi;     // latitude of the roots
  float endY;    // height of the tips
  float flat;
  float radius;
};

// Adds n tapering tubes with roots spaced evenly from lo to hi. Dividing by n - 1 means n must be
// at least 2. Nine locks from 1.727876 to 4.55531 stand about 0.353 radians apart.
void Locks(BodyBuild& b, const LockStyle& st) {
  const float h = b.h, Rh = b.Rh;
  for (int i = 0; i < st.n; ++i) {
    const Vec3 P = b.At(st.lo + (st.hi - st.lo) * static_cast<float>(i) / static_cast<float>(st.n - 1), st.phi);
    const Vec3 d = Normalise(P - b.C);
    // The jitter is seeded by the index alone, so a rebuild does not shuffle the locks. It sets
    // the tip depth between about -0.10 and -0.11 of the body height.
    const float jit = static_cast<float>(Hash24(static_cast<std::uint32_t>(31 * i))) / 16777215.0f;
    const float zE = -0.1f * h - 0.01f * h * jit;
    TubeSpec t;
    // The path starts slightly inside the head so that the capped end does not show, then leaves
    // along the outward direction before it drops to the tip.
    t.points = {P - d * (0.02f * Rh),
                P + d * (0.06f * Rh) - Vec3{0, 0.08f * Rh, 0},
                {1.08f * P.x, (P.y + st.endY) / 2, std::min(zE, P.z) - 0.01f * h},
                {1.12f * P.x, st.endY, zE}};
    t.around = 8;
    t.along = 12;
    t.up = d;
    t.power = 2;
    t.capStart = t.capEnd = true;
    const float Rl = st.radius, F = st.flat;
    // The lambda captures copies of the numbers, so it does not depend on st. At the tip the width
    // is down to 35 percent and the thickness to half.
    t.radius = [Rl, F](float tt, float& rx, float& ry) {
      rx = Rl * (1 - 0.65f * tt);
      ry = Rl * F * (1 - 0.5f * tt);
    };
    t.bones = [](float tt, int& b0, int& b1, float& w) {
      b0 = 4;
      b1 = 2;
      // The weight argument is 0 at tt = 0.2 and 1 at tt = 0.9, so the change between bones 4 and
      // 2 is spread along the lock.
      w = Smooth((tt - 0.2f) / 0.7f);
    };
    t.region = [](float, float) { return 2; };
    b.m.Tube(t);
  }
}

// Runs one ridge along the middle of the head, from theta 0 over the top to theta pi. Horn kind 1
// makes it a low bony ridge in zone 6; otherwise it is a taller one in zone 2 with two more points
// trailing off behind.
void Crest(BodyBuild& b) {
  const float Rh = b.Rh;
  const bool bony = b.race.hornKind == 1;
  TubeSpec t;
  t.points = {b.At(0, 0.47f), b.At(0, 0.9f), b.At(0, 1.3f), b.At(kPi, 1.3f), b.At(kPi, 0.9f), b.At(kPi, 0.5f)};
  if (!bony) {
    // Copied by value, because push_back may move the points and leave a reference dangling.
    const Vec3 p = t.points[5];
    t.points.push_back(p + Vec3{0, 0.22f * Rh, -0.4f * Rh});
    t.points.push_back(p + Vec3{0, 0.42f * Rh, -0.82f * Rh});
  }
  t.around = 10;
  t.along = 26;
  t.up = Normalise(t.points[0] - b.C);
  t.power = 2;
  t.capStart = t.capEnd = true;
  const float mSlope = bony ? 0.01f : 0.035f, c = 0.04f * Rh, top = (bony ? 0.2f : 0.3f) * Rh;
  t.radius = [=](float tt, float& rx, float& ry) {
    rx = Rh * (0.05f - mSlope * tt);
    // The height grows from 0.04 Rh to its full value at tt = 0.7. The hairy form then shrinks
    // from 0.75 on to 40 percent, so 0.3 Rh ends as 0.12 Rh.
    const float q = c + (top - c) * Smooth(tt / 0.7f);
    ry = bony ? q : q * (1 - 0.6f * Smooth(4 * (tt - 0.75f)));
  };
  t.bones = [](float, int& b0, int& b1, float& w) {
    b0 = b1 = 4;
    w = 0;
  };
  const int zone = bony ? 6 : 2;
  t.region = [zone](float, float) { return zone; };
  b.m.Tube(t);
}

// The theta ranges of the locks are centred on pi, as in (1.727876 + 4.55531) / 2 = 3.141593,
// which puts them around the back of the head. A kind outside 1 to 5 adds nothing.
void Hair(BodyBuild& b) {
  const float h = b.h, Rh = b.Rh;
  Mesher& m = b.m;
  switch (b.race.hairKind) {
    case 1: HairCap(m, b.head, Rh, 0.56f, 0.3f, -0.55f, 0.05f); break;
    case 2:
      HairCap(m, b.head, Rh, 0.56f, 0.1f, -0.85f, 0.06f);
      Locks(b, {9, 1.727876f, 4.55531f, 0.1f, b.neckY - (b.female ? 0.13f : 0.07f) * h, 0.35f, 0.09f * Rh});
      break;
    case 3: Crest(b); break;
    case 4:
      HairCap(m, b.head, Rh, 0.5f, 0.2f, -0.75f, 0.08f);
      Locks(b, {7, 2.042035f, 4.24115f, 0.25f, b.shoulderY - 0.1f * h, 0.5f, 0.13f * Rh});
      break;
    case 5: Locks(b, {6, 2.261947f, 4.021239f, 0.35f, b.shoulderY - 0.13f * h, 1.0f, 0.1f * Rh}); break;
    default: break;
  }
}

void Horns(BodyBuild& b) {
  const float Rh = b.Rh;
  Mesher& m = b.m;
  switch (b.race.hornKind) {
    case 1: {
      const float Rr = 0.05f * Rh * b.race.brow;
      const int zone = b.race.mandibles ? 6 : 0;
      // The sign mirrors theta, so one set of numbers builds both sides. The same pattern serves
      // the paired horns and the mandibles.
      for (float sd : {-1.0f, 1.0f}) {
        std::vector<Vec3> pts;
        for (int i = 0; i <= 4; ++i) {
          const float f = 0.25f * static_cast<float>(i);
          // As f goes from 0 to 1, theta runs from 0.08 to 0.75, which leaves a gap between the
          // two ridges at the middle.
          pts.push_back(b.PushedUnit(sd * (0.67f * f + 0.08f), 0.2f + 0.05f * f, 0.015f));
        }
        HeadTube(m, pts, {0, 1, 0}, 0.8f * Rr, Rr, 0.5f * Rr, 0.6f * Rr, zone, 8, 10);
      }
      break;
    }
    case 2:
      for (float sd : {-1.0f, 1.0f}) {
        const float theta = 0.5269446f * sd, phi = 0.5823643f;
        const Vec3 P = b.At(theta, phi), N = b.head.N(theta, phi);
        HeadTube(m,
                 {P - N * (0.03f * Rh), P + N * (0.1f * Rh) + b.Off(sd, 0, 0.08f, -0.08f),
                  P + b.Off(sd, 0.1f, 0.34f, -0.5f), P + b.Off(sd, 0.12f, 0.4f, -0.86f)},
                 N, 0.09f * Rh, 0.09f * Rh, 0.008f * Rh, 0.008f * Rh, 6, 10, 14);
      }
      break;
    case 3:
      for (float sd : {-1.0f, 1.0f}) {
        const Vec3 P = b.At(0.7979329f * sd, 0.5235988f);
        HeadTube(m,
                 {P + b.Off(sd, -0.04f, 0, 0), P + b.Off(sd, 0.25f, 0.08f, 0), P + b.Off(sd, 0.45f, 0.34f, 0.05f),
                  P + b.Off(sd, 0.44f, 0.66f, -0.06f)},
                 {0, 0, 1}, 0.12f * Rh, 0.12f * Rh, 0.012f * Rh, 0.012f * Rh, 6, 10, 16);
      }
      for (float phi : {1.0f, 1.25f, 1.5f}) {
        const Vec3 P = b.At(0, phi), d = Normalise(P - b.C);
        HeadTube(m, {P - d * (0.02f * Rh), P + d * (0.1f * Rh), P + d * (0.2f * Rh)}, {1, 0, 0}, 0.05f * Rh, 0.05f * Rh,
                 0.005f * Rh, 0.005f * Rh, 6, 8, 8);
      }
      break;
    case 4:
      // Seven spikes spread over 4.6 radians around theta pi, with k = 3 exactly at the back. Even
      // ones are 0.16 Rh long and odd ones 0.21 Rh, and the added 0.7 tilts them upwards.
      for (int k = 0; k <= 6; ++k) {
        const Vec3 P = b.At(4.6f * static_cast<float>(k) / 6 - 2.3f + kPi, 0.78f);
        const Vec3 d = Normalise(Normalise(P - b.C) + Vec3{0, 0.7f, 0});
        const float Ls = (k % 2 == 0 ? 0.16f : 0.21f) * Rh;
        HeadTube(m, {P - d * (0.02f * Rh), P + d * (0.5f * Ls), P + d * Ls}, {1, 0, 0}, 0.045f * Rh, 0.045f * Rh,
                 0.004f * Rh, 0.004f * Rh, 6, 8, 8);
      }
      break;
    default: break;
  }
}

// Independent of the horn kind, though Horns reads the same flag to choose the zone of the brow
// ridges.
void Mandibles(BodyBuild& b) {
  if (!b.race.mandibles) return;
  const float Rh = b.Rh;
  for (float sd : {-1.0f, 1.0f}) {
    const float theta = 0.6923361f * sd, phi = -0.6187287f;
    const Vec3 P = b.At(theta, phi), N = b.head.N(theta, phi);
    HeadTube(b.m,
             {P - N * (0.02f * Rh), P + N * (0.06f * Rh) + b.Off(sd, 0, -0.1f, 0.06f),
              P + b.Off(sd, -0.16f, -0.28f, 0.2f), P + b.Off(sd, -0.3f, -0.33f, 0.2f)},
             {0, 1, 0}, 0.06f * Rh, 0.06f * Rh, 0.008f * Rh, 0.008f * Rh, 6, 8, 12);
  }
}

}  // namespace

// The three steps just add to the mesh, so the head, its centre and radius and the neck and
// shoulder heights must be set in b before this call.
void BuildFeatures(BodyBuild& b) {
  Hair(b);
  Horns(b);
  Mandibles(b);
}

}  // namespace render
