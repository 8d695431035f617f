// The head grid and the parts of the face: eyes, lids and lashes, eyebrows, nose parts and ears.
#include <algorithm>
#include <cmath>

#include "render/people/BodyParts.h"

namespace render {

using namespace pv;

namespace {

constexpr float kPi = 3.14159265358979f;

// Builds one eye; side is -1 or 1. All parts are laid out in a local frame (d outward, s sideways,
// u up) and scaled by R, so a change of eyeSize resizes ball, lids and lashes together.
void Eye(BodyBuild& b, float side) {
  const HeadShape& hd = b.head;
  const RaceDef& race = b.race;
  Mesher& m = b.m;
  const float R = race.eyeSize * 0.142f * hd.rx * (b.female ? 1.05f : 1.0f);
  // 0.9998 is cos(phi), so cos(phi) * sin(theta) comes out as side * eyeSpacing. The clamp keeps
  // asin from returning NaN when the spacing is too wide.
  const float theta = std::asin(std::clamp(side * hd.eyeSpacing / 0.9998f, -1.0f, 1.0f)), phi = 0.02000133f;
  const Vec3 P = hd.Eval(theta, phi), N = hd.N(theta, phi);
  const Vec3 d = Normalise(N * 0.15f + Vec3{0, 0, 0.85f});
  // Swapping d.x and d.z with one sign flipped gives a level vector at right angles to d. For d =
  // (0, 0, 1) this yields s = (1, 0, 0) and u = (0, 1, 0).
  const Vec3 s = Normalise({d.z, 0, -d.x});
  const Vec3 u = Cross(d, s);
  // The centre sinks 0.58 R below the skin, which leaves 0.42 R of the ball standing out along N.
  const Vec3 Ce = P - N * (0.58f * R);

  // For eyeKind 2 the whole ball takes region 4, and the inner discs below are skipped.
  b.Ellipsoid(Ce, s * R, u * R, d * R, race.eyeKind == 2 ? 4 : 3, 10, 14, 1.0f);
  if (race.eyeKind != 2) {
    const float Ri = (race.eyeKind == 3 ? 0.7f : 0.47f) * R;
    // Centre 0.9 R plus half depth 0.18 R puts the front at 1.08 R, so the disc shows outside the
    // ball of radius R.
    b.Ellipsoid(Ce + d * (0.9f * R), s * Ri, u * Ri, d * (0.18f * R), 4, 6, 12, 1.0f);
    // Kind 1 gives an upright slit, five times as tall as wide; the other kinds get equal factors
    // and so a circle.
    const float p = race.eyeKind == 1 ? 0.16f : 0.42f, q = race.eyeKind == 1 ? 0.8f : 0.42f;
    b.Ellipsoid(Ce + d * (0.99f * R), s * (p * Ri), u * (q * Ri), d * (0.08f * R), 5, 6, 10, 1.0f);
  }

  // Sweeps a skin tube across the ball through five points at angles -1.15 to 1.15. v and w set
  // how far up and forward the middle lies, while the ends meet at 0.94 R to either side whatever
  // their values.
  const auto lid = [&](float v, float w, float r) {
    std::vector<Vec3> arc;
    for (int i = 0; i <= 4; ++i) {
      const float a = -1.15f + 0.575f * static_cast<float>(i);
      arc.push_back(Ce + s * (1.03f * R * std::sin(a)) + u * (v * R * std::cos(a)) + d * (w * R * std::cos(a)));
    }
    HeadTube(m, arc, u, r, 0.8f * r, r, 0.8f * r, 0, 8, 10);
  };
  lid(0.62f, 0.74f, 0.17f * R);

  // The lash line follows the upper lid but further out: its middle lies about 1.08 R from the
  // centre, against 0.97 R for the lid. The angles run from -1.05 to 1.15, so it is not symmetric.
  TubeSpec lash;
  for (int k = 0; k <= 6; ++k) {
    const float a = -1.05f + 2.2f * static_cast<float>(k) / 6;
    lash.points.push_back(Ce + s * (1.02f * R * std::sin(a)) + u * (0.54f * R * std::cos(a)) +
                          d * (0.94f * R * std::cos(a)));
  }
  lash.around = 6;
  lash.along = 12;
  lash.up = u;
  lash.power = 2;
  lash.capStart = lash.capEnd = true;
  const float Tl = (b.female ? 0.075f : 0.055f) * R;
  lash.radius = [Tl](float t, float& rx, float& ry) {
    // Clamping t keeps the ends at about an eighth of the full radius instead of shrinking to
    // zero.
    rx = Tl * std::sin(3.14159f * std::clamp(t, 0.04f, 0.96f));
    ry = 0.45f * rx;
  };
  // Both indices name bone 4, so the weight has no effect and the lashes move rigidly with that
  // bone.
  lash.bones = [](float, int& b0, int& b1, float& w) {
    b0 = b1 = 4;
    w = 0;
  };
  lash.region = [](float, float) { return 5; };
  m.Tube(lash);

  lid(-0.7f, 0.66f, 0.11f * R);
}

void Brow(BodyBuild& b, float side) {
  TubeSpec t;
  for (int i = 0; i <= 5; ++i) {
    const float f = static_cast<float>(i) / 5;
    t.points.push_back(
        b.PushedUnit(side * (0.52f * f + 0.1f), 0.205f + 0.035f * std::sin(0.9f * kPi * f) - 0.02f * f, 0.016f));
  }
  t.around = 8;
  t.along = 10;
  t.up = {0, 1, 0};
  t.power = 2;
  t.capStart = t.capEnd = true;
  const float Rh = b.Rh, Rb = (b.female ? 0.016f : 0.024f) * Rh;
  t.radius = [=](float tt, float& rx, float& ry) {
    rx = 0.01f * Rh;
    ry = (1 - 0.55f * tt) * Rb;
  };
  t.bones = [](float, int& b0, int& b1, float& w) {
    b0 = b1 = 4;
    w = 0;
  };
  t.region = [](float, float) { return 2; };
  b.m.Tube(t);
}

// Kind 2 gets two slits and a low mound and returns early. Kinds 0, 1 and 3 share the nostrils,
// 1.3 times wider for kind 1, and kind 3 adds a ridge. Other kinds add nothing.
void NoseParts(BodyBuild& b) {
  const HeadShape& hd = b.head;
  const float Rh = b.Rh;
  const int kind = b.race.noseKind;
  if (kind == 2) {
    for (float theta : {-0.07774953f, 0.07774953f}) {
      const float phi = -0.2630222f;
      const Vec3 N = hd.N(theta, phi);
      const Vec3 P = hd.Eval(theta, phi) + N * (0.004f * Rh);
      b.Ellipsoid(P, {0.016f * Rh, 0, 0}, {0, 0.05f * Rh, 0}, N * (0.01f * Rh), 5, 4, 8, 1.0f);
    }
    b.Ellipsoid(hd.Eval(0, -0.1809865f), {0.1f * Rh, 0, 0}, {0, 0.12f * Rh, 0}, {0, 0, 0.035f * Rh}, 0, 6, 10, 1.0f);
    return;
  }
  if (kind != 0 && kind != 1 && kind != 3) return;
  const float f = kind == 1 ? 1.3f : 1.0f;
  for (float side : {-1.0f, 1.0f}) {
    // 0.9523523 is the cosine of -0.3099384, the same correction as for the eyes, so the sideways
    // offset is 0.06, or 0.078 for kind 1.
    const Vec3 P = hd.Eval(std::asin(std::clamp(0.06f * side * f / 0.9523523f, -1.0f, 1.0f)), -0.3099384f);
    b.Ellipsoid(P + Vec3{0, -0.01f * Rh, -0.03f * Rh}, {0.024f * Rh * f, 0, 0}, {0, 0.008f * Rh, 0}, {0, 0, 0.03f * Rh},
                5, 4, 8, 0.6f);
  }
  if (kind == 3) {
    std::vector<Vec3> ridge;
    for (int i = 0; i <= 4; ++i) ridge.push_back(b.PushedUnit(0, 0.08f + 0.135f * static_cast<float>(i), 0.012f));
    HeadTube(b.m, ridge, {0, 0, 1}, 0.035f * Rh, 0.022f * Rh, 0.02f * Rh, 0.012f * Rh, 0, 8, 10);
  }
}

// Adds one ear; sd is -1 or 1 and mirrors it. P lies almost exactly at the side of the head, and
// an unlisted earKind leaves the head without ears.
void Ear(BodyBuild& b, float sd) {
  const float Rh = b.Rh;
  Mesher& m = b.m;
  const auto off = [&](float x, float y, float z) { return b.Off(sd, x, y, z); };
  const Vec3 P = b.At(sd * 0.485f * kPi, -0.02f);
  switch (b.race.earKind) {
    case 0: {
      const Vec3 Ce = P + off(0.025f, 0.03f, -0.05f);
      b.Ellipsoid(Ce, {0.028f * Rh * sd, 0, 0}, {0, 0.25f * Rh, 0}, {0, 0, -0.135f * Rh}, 0, 8, 12, 0.8f);
      TubeSpec rim;
      for (int k = 0; k <= 10; ++k) {
        // Angle 0 is the top of the ear. The rim starts slightly ahead of it at -0.55, passes over
        // the back and stops near the bottom at 2.75, leaving the front open.
        const float a = 3.3f * static_cast<float>(k) / 10 - 0.55f;
        rim.points.push_back(
            {Ce.x + 0.03f * Rh * sd, Ce.y + 0.25f * Rh * std::cos(a), Ce.z - 0.135f * Rh * std::sin(a) - 0.01f * Rh});
      }
      rim.around = 8;
      rim.along = 22;
      rim.up = {sd, 0, 0};
      rim.power = 2;
      rim.capStart = rim.capEnd = true;
      rim.radius = [Rh](float t, float& rx, float& ry) {
        rx = ry = 0.026f * Rh * (0.7f + 0.3f * std::sin(3.14159f * t));
      };
      rim.bones = [](float, int& b0, int& b1, float& w) {
        b0 = b1 = 4;
        w = 0;
      };
      m.Tube(rim);
      b.Ellipsoid(Ce + off(0.01f, -0.22f, -0.03f), {0.032f * Rh * sd, 0, 0}, {0, 0.065f * Rh, 0}, {0, 0, -0.06f * Rh},
                  0, 6, 10, 1.0f);
      b.Ellipsoid(Ce + off(0.022f, -0.03f, -0.02f), {0.012f * Rh * sd, 0, 0}, {0, 0.1f * Rh, 0}, {0, 0, -0.06f * Rh}, 0,
                  6, 10, 0.45f);
      b.Ellipsoid(Ce + off(0.018f, -0.06f, 0.085f), {0.025f * Rh * sd, 0, 0}, {0, 0.04f * Rh, 0}, {0, 0, -0.03f * Rh},
                  0, 6, 8, 1.0f);
      break;
    }
    case 1:
      HeadTube(m, {P, P + off(0.06f, 0.2f, -0.1f), P + off(0.11f, 0.46f, -0.2f)}, {0, 0, 1}, 0.045f * Rh, 0.15f * Rh,
               0.01f * Rh, 0.012f * Rh, 0, 10, 10);
      break;
    case 2:
      HeadTube(m, {P, P + off(0.07f, 0.1f, -0.25f), P + off(0.14f, 0.2f, -0.62f)}, {0, 1, 0}, 0.04f * Rh, 0.15f * Rh,
               0.008f * Rh, 0.01f * Rh, 0, 10, 12);
      break;
    case 3:
      HeadTube(m, {P + off(0, -0.16f, 0), P + off(0.03f, 0.12f, -0.2f), P + off(0.07f, 0.42f, -0.46f)}, {0, 0, 1},
               0.03f * Rh, 0.2f * Rh, 0.006f * Rh, 0.02f * Rh, 1, 10, 12);
      break;
    case 4:
      for (float phi : {-0.45f, -0.15f, 0.15f}) {
        // 1.820796 is a quarter turn plus 0.25, so the three spikes sit just behind the side of
        // the head.
        const Vec3 Q = b.At(sd * 1.820796f, phi);
        HeadTube(m, {Q, Q + off(0.07f, 0.02f, -0.14f), Q + off(0.14f, -0.02f, -0.32f)}, {0, 1, 0}, 0.016f * Rh,
                 0.09f * Rh, 0.006f * Rh, 0.03f * Rh, 2, 8, 10);
      }
      break;
    case 5:
      b.Ellipsoid(P + off(0, 0, -0.03f), {0.012f * Rh * sd, 0, 0}, {0, 0.05f * Rh, 0}, {0, 0, 0.04f * Rh}, 5, 4, 8,
                  1.0f);
      break;
    case 6: {
      const Vec3 Q = b.At(sd * 0.42f * kPi, 0.62f);
      HeadTube(m, {Q, Q + off(0.12f, 0.5f, -0.06f), Q + off(0.2f, 1.0f, -0.12f)}, {0, 0, 1}, 0.05f * Rh, 0.24f * Rh,
               0.01f * Rh, 0.02f * Rh, 0, 10, 12);
      break;
    }
    default: break;
  }
}

}  // namespace

// Places three thin marks on each side of the neck, at 35, 53 and 71 percent of the way from neckY
// to headBase, so they follow the neck's length.
void BuildGills(BodyBuild& b) {
  if (!b.race.gills) return;
  const float h = b.h;
  for (float side : {-1.0f, 1.0f})
    for (float f : {0.35f, 0.53f, 0.71f})
      b.m.Ellipsoid({0.98f * b.Rn * side, b.neckY + f * (b.headBase - b.neckY), -0.004f * h}, {0.003f * h, 0, 0},
                    {0, 0.003f * h, 0}, {0, 0, 0.018f * h}, 1, 3, 4, 8, 1.0f);
}

// Lays the skin grid first, then adds the separate face parts on top. Grid steps grow with
// m.detail and are graded towards the face.
void BuildHead(BodyBuild& b) {
  Mesher& m = b.m;
  const std::vector<float> phis = GradedSteps(static_cast<int>(48 * m.detail), -kPi / 2, kPi / 2, -0.85f, 0.35f, 2.8f);
  std::vector<float> thetas = GradedSteps(static_cast<int>(56 * m.detail), -kPi, kPi, -1.0f, 1.0f, 2.2f);
  thetas.pop_back();  // the last repeats the first
  const int rows = static_cast<int>(phis.size()), cols = static_cast<int>(thetas.size());
  std::vector<GV> g;
  g.reserve(static_cast<std::size_t>(rows) * cols);
  for (float phi : phis) {
    // w is the share of bone 4, the rest going to bone 3. It is 0.4 at the lowest point, and the
    // argument reaches 1 at sin(phi) = -0.6, so the blend is confined to the underside.
    const float w = 0.4f + 0.6f * Smooth((std::sin(phi) + 1) / 0.4f);
    for (float theta : thetas) {
      GV v;
      v.pos = b.head.Eval(theta, phi, &v.ao, &v.tint);
      v.region = 0;
      v.bone0 = 3;
      v.bone1 = 4;
      v.weight = w;
      g.push_back(v);
    }
  }
  // Vertices were pushed row by row with theta innermost, which is the order rows and cols
  // describe. The true closes each row, which is why the repeated last theta had to go.
  m.Grid(rows, cols, true, g, std::vector<Vec3>(rows, b.C));

  Eye(b, -1);
  Eye(b, 1);
  const int hair = b.race.hairKind;
  if (hair == 1 || hair == 2 || hair == 4) {
    Brow(b, -1);
    Brow(b, 1);
  }
  NoseParts(b);
  Ear(b, -1);
  Ear(b, 1);
}

}  // namespace render
