/*
 * Assembles a standing person from tubes and ellipsoids laid around a fixed set of joints.
 * BuildBody scales the race's proportions to the body height, places the rest joints, and then
 * lays trunk, legs, arms and neck along them. Each tube gets its radius and bone weights, and
 * where needed its region and shade, from small functions of the position along it. The head parts
 * work through a BodyBuild that refers to the same Mesher, so they add to the same mesh. The tail
 * moves its three joints from their placeholder spot, and the bounds are taken last, once all
 * vertices exist.
 */
#include "render/people/Body.h"

#include <algorithm>
#include <cmath>

#include "render/people/BodyParts.h"

namespace render {

using namespace pv;

const char* const kJointNames[kJoints] = {"pelvis",  "spine",  "chest",  "neck",   "head",    "uarm_l", "larm_l",
                                          "hand_l",  "uarm_r", "larm_r", "hand_r", "thigh_l", "shin_l", "foot_l",
                                          "thigh_r", "shin_r", "foot_r", "tail0",  "tail1",   "tail2"};
// Every parent has a lower index than its child, so one forward pass can compose the whole chain.
// Both arms hang from the chest (2), the thighs and the tail from the pelvis (0).
const int kJointParents[kJoints] = {-1, 0, 1, 2, 3, 2, 5, 6, 2, 8, 9, 0, 11, 12, 0, 14, 15, 0, 17, 18};

namespace {

using BoneFn = std::function<void(float, int&, int&, float&)>;

// Ties a whole tube to one joint. Both bones are set to it, so the weight makes no difference and
// 0 will do.
BoneFn Fixed(int j) {
  return [j](float, int& b0, int& b1, float& w) {
    b0 = b1 = j;
    w = 0;
  };
}

// The weight is the share of the second bone, rising from 0 at t0 to 1 at t1. The two ends must
// differ, as their difference is the divisor.
BoneFn Blend(int j0, int j1, float t0, float t1) {
  return [=](float t, int& b0, int& b1, float& w) {
    b0 = j0;
    b1 = j1;
    w = Smooth((t - t0) / (t1 - t0));
  };
}

void SetBones(int& b0, int& b1, float& w, int j0, int j1, float weight) {
  b0 = j0;
  b1 = j1;
  w = weight;
}

// A column of a key table: its value at the key or below the first, smoothly between keys, the last above.
template <int N>
float Keyed(const float (&keys)[N], const float (&values)[N], float u) {
  // Keys must rise strictly, or the division between two equal keys fails. N is deduced from both
  // arrays, so tables of different length don't compile.
  if (u <= keys[0]) return values[0];
  for (int k = 1; k < N; ++k)
    if (u <= keys[k]) return Lerp(values[k - 1], values[k], Smooth((u - keys[k - 1]) / (keys[k] - keys[k - 1])));
  return values[N - 1];
}

}  // namespace

HeadShape HeadFor(const RaceDef& race, bool female, float h, float headBase) {
  HeadShape s;
  // The head fills the space from headBase up to h exactly, so its centre plus ry is the body
  // height. Width and depth are fractions of ry and grow with it.
  s.ry = (h - headBase) / 2;
  s.centre = {0, headBase + s.ry, 0.012f * h};
  s.rx = 0.66f * s.ry * (female ? 0.97f : 1.0f);
  s.rz = 0.86f * s.ry;
  s.jaw = race.jaw * (female ? 0.92f : 1.05f);
  s.skull = race.skullLength;
  s.eyeSpacing = 0.4f * race.eyeSpacing;
  s.eyeSize = race.eyeSize * (female ? 1.05f : 1.0f);
  s.brow = race.brow * (female ? 0.6f : 1.0f);
  s.cheeks = race.cheeks * (female ? 1.1f : 1.0f);
  s.mouth = race.mouth;
  // Kind 2 has no nose at all, while kind 1 halves its size and widens it to 1.35.
  s.nose = race.noseKind == 2 ? 0.0f : race.nose * (race.noseKind == 1 ? 0.5f : 1.0f) * (female ? 0.85f : 1.0f);
  s.noseWidth = race.noseKind == 1 ? 1.35f : 1.0f;
  s.lips = female ? 1.22f : 1.0f;
  // A snout needs both a tail and pattern 3; either alone leaves it at 0.
  s.snout = race.tail && race.pattern == 3 ? 1.0f : 0.0f;
  return s;
}

void BodyBuild::Angles(float x, float y, float& theta, float& phi) const {
  // Solves y = sin(phi) and x = sin(theta) cos(phi) for the angles. For x 0.3 and y 0.6, cos(phi)
  // is 0.8 and theta is asin(0.375), about 0.384. The clamps keep asin from returning NaN and the
  // floor of 0.05 avoids dividing by nearly zero at the poles. Theta stays within a quarter turn
  // of 0, so only that half of the head can be reached.
  phi = std::asin(std::clamp(y, -0.999f, 0.999f));
  theta = std::asin(std::clamp(x / std::max(std::cos(phi), 0.05f), -1.0f, 1.0f));
}

Vec3 BodyBuild::AtUnit(float x, float y) const {
  float theta, phi;
  Angles(x, y, theta, phi);
  return head.Eval(theta, phi);
}

Vec3 BodyBuild::PushedUnit(float x, float y, float k) const {
  float theta, phi;
  Angles(x, y, theta, phi);
  // The push is measured in head half-heights, so the same k looks alike on small and large heads.
  return head.Eval(theta, phi) + head.N(theta, phi) * (k * Rh);
}

BodyMesh BuildBody(const RaceDef& race, int sex, int detail) {
  BodyMesh out;
  Skeleton& sk = out.skeleton;
  Mesher m{out.verts, out.indices, detail > 0 ? 1.75f : 1.0f};
  const bool female = sex == 1;
  const float h = female ? race.heightFemale : race.heightMale;

  // Proportions.
  const float fBulk = female ? 0.88f : 1.0f, fShoulder = female ? 0.9f : 1.0f, fHip = female ? 1.09f : 1.0f;
  const float fWaist = female ? 0.86f : 1.0f, fThigh = female ? 1.07f : 1.0f;
  // Limb radii use the square root of the bulk, so their cross-section grows in step with it.
  // Trunk and neck use the much weaker fat: a bulk of 1.5 gives 1.22 for rootB but only 1.05 for
  // fat.
  const float B = race.bulk * fBulk, rootB = std::sqrt(B), fat = 0.9f + 0.1f * B;
  const float L = 0.525f * race.legs;
  // Legs, trunk, neck and head are added up in relative units and scaled so that they fill h. With
  // all factors at 1 the sum is 1 and s equals h. With legs at 1.2 it is 1.105, so the hips rise
  // to about 0.57 h while the person stays as tall.
  const float s = h / (L + 0.305f + 0.035f * race.neckLength + 0.135f * race.headSize);
  const float hipY = s * L, neckY = s * (L + 0.305f), headBase = s * (L + 0.305f + 0.035f * race.neckLength);
  const float T = neckY - hipY;
  const float kneeY = 0.5428572f * hipY, ankleY = 0.0857143f * hipY;
  const float spineY = hipY + 0.33f * T, chestY = hipY + 0.66f * T, shoulderY = hipY + 0.9508196f * T;
  const float SW = 0.105f * h * race.shoulders * fShoulder, HW = 0.094f * h * race.hips * fHip, hipX = 0.53f * HW;
  // The wrist hangs outside both the hips and the shoulders, whichever reach farther, so wide hips
  // push the hands outward. The elbow lies 55 percent of the way from shoulder to wrist.
  const float wristX = std::max(HW + 0.04f * h, SW + 0.02f * h), elbowX = SW + 0.55f * (wristX - SW);
  const float elbowY = shoulderY - 0.186f * h * race.arms, wristY = elbowY - 0.146f * h * race.arms;
  const float WW = 0.077f * h * race.waist * fWaist * fat, CW = 0.1f * h * race.shoulders * fShoulder * fat;
  const float BX = female ? 0.012f * h : 0.004f * h * B;

  // Rest skeleton.
  Vec3* j = sk.joint;
  // In the rest pose y points up, z to the front and the left side has negative x.
  j[0] = {0, hipY, 0};
  j[1] = {0, spineY, -0.005f * h};
  j[2] = {0, chestY, -0.004f * h};
  j[3] = {0, neckY, -0.006f * h};
  j[4] = {0, headBase + 0.01f * h, -0.004f * h};
  j[5] = {-SW, shoulderY, -0.008f * h};
  j[6] = {-elbowX, elbowY, -0.012f * h};
  j[7] = {-wristX, wristY, 0.004f * h};
  j[11] = {-hipX, hipY, 0};
  j[12] = {-0.92f * hipX, kneeY, 0.006f * h};
  j[13] = {-0.88f * hipX, ankleY, -0.006f * h};
  // The right-hand joints sit three places after the left ones, so mirroring x fills 8 to 10 and
  // 14 to 16.
  for (int k : {5, 6, 7, 11, 12, 13}) j[k + 3] = {-j[k].x, j[k].y, j[k].z};
  // Tail joints exist for every race to keep the joint count fixed. Without a tail they stay
  // together behind the pelvis; with one they are placed again below.
  for (int k = 17; k < 20; ++k) j[k] = {0, hipY, -0.07f * h};
  for (int k = 0; k < kJoints; ++k) sk.parent[k] = kJointParents[k];
  sk.height = sk.crownHeight = h;
  sk.hipHeight = hipY;
  sk.kneeHeight = kneeY;
  sk.ankleHeight = ankleY;
  sk.shoulderHeight = shoulderY;
  // Inverted limits make the first vertex replace them in the final loop.
  sk.boundsMin = {1e9f, 1e9f, 1e9f};
  sk.boundsMax = {-1e9f, -1e9f, -1e9f};

  // Trunk, from the crotch (u -0.3) to the base of the neck (u 1.04).
  const float kU[10] = {-0.3f, -0.16f, 0, 0.16f, 0.32f, 0.56f, 0.74f, 0.88f, 0.96f, 1.04f};
  const float kRx[10] = {0.3f * HW,  0.8f * HW, HW,         (HW + WW) / 2, WW,
                         0.95f * CW, CW,        0.98f * CW, 0.74f * SW,    0.04f * h * fat};
  const float kRy[10] = {0.04f * h,
                         0.075f * h,
                         0.09f * h,
                         0.08f * h,
                         0.07f * h * fat,
                         fat * (0.08f * h + 0.4f * BX),
                         fat * (0.086f * h + BX),
                         0.07f * h * fat,
                         0.055f * h,
                         0.038f * h};
  const float kZ[10] = {0, -0.006f * h, -0.004f * h, 0, 0.002f * h, 0.004f * h, 0.006f * h, 0, -0.004f * h, 0.002f * h};
  {
    TubeSpec t;
    for (int i = 0; i <= 8; ++i) {
      // The same mapping from tube position to u, 1.34 tt - 0.3, is repeated in every function of
      // this tube; changing the range means changing all of them.
      const float u = static_cast<float>(i) * 0.125f * 1.34f - 0.3f;
      t.points.push_back({0, hipY + u * T, Keyed(kU, kZ, u)});
    }
    t.around = 24;
    t.along = 30;
    t.up = {0, 0, 1};
    t.power = 2.5f;
    t.capStart = true;
    // The tables and h are captured by reference, so the tube has to be meshed inside this
    // function while they still exist.
    t.radius = [&](float tt, float& rx, float& ry) {
      const float u = 1.34f * tt - 0.3f;
      // Two raised bands, the belt around u 0.1 to 0.17 and the collar around 0.96 to 1.0. Their
      // edges lie close to the limits in the region function, so the ridge and its region move
      // together.
      const float band = h * (0.003f * Smooth((u - 0.095f) / 0.005f) * (1 - Smooth((u - 0.17f) / 0.005f)) +
                              0.005f * Smooth((u - 0.955f) / 0.01f) * (1 - Smooth((u - 0.995f) / 0.01f)));
      rx = Keyed(kU, kRx, u) + band;
      ry = Keyed(kU, kRy, u) + band;
    };
    // Each blend ends on the bone with which the next range starts, so the weights run smoothly up
    // the spine. The last piece is shared half and half by chest and neck.
    t.bones = [](float tt, int& b0, int& b1, float& w) {
      const float u = 1.34f * tt - 0.3f;
      if (u < 0.15f)
        SetBones(b0, b1, w, 0, 0, 0);
      else if (u < 0.45f)
        SetBones(b0, b1, w, 0, 1, Smooth((u - 0.15f) / 0.3f));
      else if (u < 0.75f)
        SetBones(b0, b1, w, 1, 2, Smooth((u - 0.45f) / 0.3f));
      else if (u < 0.98f)
        SetBones(b0, b1, w, 2, 2, 0);
      else
        SetBones(b0, b1, w, 2, 3, 0.5f);
    };
    // The test for u above 1 has to come before the one for 0.965, which would otherwise catch it.
    // At tt 0.33, u is 0.142 and falls in the belt.
    t.region = [](float tt, float) {
      const float u = 1.34f * tt - 0.3f;
      if (u < 0.1f) return 9;
      if (u < 0.17f) return 10;
      if (u > 1) return 0;
      if (u > 0.965f) return 11;
      return 8;
    };
    // Darkens the sides under the arms, strongest at u 0.86, where the shade drops to 0.72. The
    // sixth power keeps this off front and back. A second term fades in below u -0.1 toward the
    // crotch.
    t.shade = [](float tt, float a) {
      const float u = 1.34f * tt - 0.3f;
      const float arm = (u - 0.86f) / 0.06f;
      return 1 - 0.28f * std::exp(-arm * arm) * std::pow(std::fabs(std::cos(a)), 6.0f) -
             0.22f * Smooth((u + 0.1f) / -0.2f);
    };
    m.Tube(t);
  }

  // Breasts, chest badge and belt buckle on the front of the trunk.
  const float D = Keyed(kU, kRy, 0.74f) + Keyed(kU, kZ, 0.74f);
  const float D2 = Keyed(kU, kRy, 0.135f) + Keyed(kU, kZ, 0.135f);
  if (female)
    for (float side : {-1.0f, 1.0f})
      m.Ellipsoid({0.046f * h * side, hipY + 0.7f * T, D - 0.03f * h}, {0.04f * h, 0, 0}, {0, 0.036f * h, 0},
                  {0, 0, 0.034f * h}, 8, 2, 8, 12, 1.0f);
  m.Ellipsoid({-0.05f * h, hipY + 0.8f * T, D - 0.004f * h}, {0.011f * h, 0, 0}, {0, 0.008f * h, 0}, {0, 0, 0.004f * h},
              11, 2, 4, 8, 1.0f);
  m.Ellipsoid({0, hipY + 0.135f * T, D2 + 0.003f * h}, {0.02f * h, 0, 0}, {0, 0.014f * h, 0}, {0, 0, 0.004f * h}, 11, 0,
              4, 8, 1.0f);

  // Legs, each followed by its boot and sole.
  const float bootTop = ankleY + 0.1f * h;
  for (int side = -1; side <= 1; side += 2) {
    const float sd = static_cast<float>(side);
    const int jh = side < 0 ? 11 : 14, jk = jh + 1, ja = jh + 2;
    const Vec3 H = j[jh], K = j[jk], A = j[ja];
    // The leg starts a little above the hip joint, inside the trunk, which hides the open upper
    // end.
    const Vec3 top = H + Vec3{0, 0.04f * h, 0};
    {
      TubeSpec t;
      t.points = {
          top, Mid(H, K) + Vec3{0, 0, 0.004f * h}, K, {(K.x + A.x) / 2, K.y + 0.45f * (A.y - K.y), -0.006f * h}, A};
      t.around = 16;
      t.along = 26;
      t.up = {0, 0, 1};
      t.power = 2;
      t.capEnd = true;
      const float thigh = 0.062f * h * rootB * fThigh, knee = 0.04f * h * rootB, calf = 0.044f * h * rootB;
      const float ankle = 0.024f * h * rootB;
      const float kT[6] = {0, 0.25f, 0.5f, 0.62f, 0.82f, 1.0f};
      const float kX[6] = {1.05f * thigh, 0.86f * thigh, knee, 0.95f * calf, 1.3f * ankle, ankle};
      const float kY[6] = {1.08f * thigh, 0.9f * thigh, 1.04f * knee, 1.08f * calf, 1.35f * ankle, 1.1f * ankle};
      // A coarse centre line that serves only to find the height at a tube position. It is
      // captured by reference and must outlive the Tube call below.
      const std::vector<Vec3> guide = {top, K, A};
      t.radius = [=, &guide](float tt, float& rx, float& ry) {
        rx = Keyed(kT, kX, tt);
        ry = Keyed(kT, kY, tt);
        // Below the boot top the leg grows by 0.006 h on each axis, forming the shaft of the boot.
        if (CatmullRom(guide, tt).y < bootTop) {
          rx += 0.006f * h;
          ry += 0.006f * h;
        }
      };
      // The knee is the third of five points, at tt 0.5, and the blend from 0.44 to 0.56 is
      // centred on it. At the ankle the foot's share reaches one half, which is where the boot's
      // own weights begin, so the two bend together.
      t.bones = [jh, jk, ja](float tt, int& b0, int& b1, float& w) {
        if (tt < 0.44f)
          SetBones(b0, b1, w, jh, jh, 0);
        else if (tt < 0.56f)
          SetBones(b0, b1, w, jh, jk, Smooth((tt - 0.44f) / 0.12f));
        else if (tt < 0.94f)
          SetBones(b0, b1, w, jk, jk, 0);
        else
          SetBones(b0, b1, w, jk, ja, 0.5f * Smooth((tt - 0.94f) / 0.06f));
      };
      const float y0 = H.y + 0.04f * h, y1 = A.y;
      t.region = [=](float tt, float) { return bootTop > Lerp(y0, y1, tt) ? 10 : 9; };
      // Multiplying by the side picks the inner half of each leg. The darkening is strongest at
      // the top and gone by tt 0.15.
      t.shade = [sd](float tt, float a) {
        return 1 - 0.3f * std::max(-sd * std::cos(a), 0.0f) * Smooth((tt - 0.15f) / -0.15f);
      };
      m.Tube(t);
    }
    TubeSpec boot;
    boot.points = {{A.x, 0.033f * h, A.z - 0.035f * h},
                   {A.x, 0.03f * h, A.z + 0.03f * h},
                   {A.x + 0.006f * h * sd, 0.0225f * h, A.z + 0.115f * h}};
    boot.around = 14;
    boot.along = 10;
    boot.up = {0, 1, 0};
    boot.power = 2.8f;
    boot.capStart = boot.capEnd = true;
    // The boot widens toward the ball of the foot and its height shrinks toward the toe. Over the
    // last 15 percent the width is drawn in by up to a fifth to round the tip.
    boot.radius = [h](float tt, float& rx, float& ry) {
      rx = h * (0.03f + 0.003f * Smooth(tt / 0.7f));
      if (tt > 0.85f) rx *= 1 - 0.2f * (tt - 0.85f) / 0.15f;
      ry = 0.03f * h * Lerp(1.08f, 0.72f, tt);
    };
    boot.bones = [jk, ja](float tt, int& b0, int& b1, float& w) {
      SetBones(b0, b1, w, jk, ja, 0.5f + 0.5f * Smooth(tt / 0.35f));
    };
    boot.region = [](float, float) { return 10; };
    m.Tube(boot);

    // Copying the boot keeps its bones and segment counts, so the sole bends with it. The centre
    // height and the half thickness are both 0.0065 h, which puts the underside exactly on the
    // ground.
    TubeSpec sole = boot;
    for (Vec3& p : sole.points) p.y = 0.0065f * h;
    sole.radius = [h](float tt, float& rx, float& ry) {
      rx = h * (0.032f + 0.003f * Smooth(tt / 0.7f));
      if (tt > 0.85f) rx *= 1 - 0.18f * (tt - 0.85f) / 0.15f;
      ry = 0.0065f * h;
    };
    sole.region = [](float, float) { return 5; };
    sole.shade = [](float, float) { return 0.8f; };
    m.Tube(sole);
  }

  // Arms with palms, fingers, thumbs and nails.
  const int fingers = std::clamp(race.fingers, 3, 5);
  const bool few = fingers < 5;
  for (int side = -1; side <= 1; side += 2) {
    const float sd = static_cast<float>(side);
    const int js = side < 0 ? 5 : 8, je = js + 1, jw = js + 2;
    const Vec3 S = j[js], E = j[je], W = j[jw];
    {
      TubeSpec t;
      // The first point lies inward of the shoulder and slightly above it, burying the start of
      // the arm in the trunk.
      t.points = {S + Vec3{-0.035f * h * sd, 0.012f * h, 0}, S, Mid(S, E), E, Mid(E, W) + Vec3{0, 0, 0.003f * h}, W};
      t.around = 14;
      t.along = 26;
      t.up = {0, 0, 1};
      t.power = 2;
      t.capStart = true;
      const float a = 0.039f * h * rootB, b = 0.036f * h * rootB, c = 0.028f * h * rootB, d = 0.032f * h * rootB;
      const float e = 0.02f * h * rootB;
      const float kT[6] = {0, 0.2f, 0.4f, 0.6f, 0.7f, 1.0f};
      const float kX[6] = {0.9f * a, a, b, c, d, e};
      const float kY[6] = {0.95f * a, 1.02f * a, 1.05f * b, 1.05f * c, 1.08f * d, 1.25f * e};
      t.radius = [=](float tt, float& rx, float& ry) {
        rx = Keyed(kT, kX, tt);
        ry = Keyed(kT, kY, tt);
        if (tt < 0.47f) {
          rx += 0.003f * h;
          ry += 0.003f * h;
        }
      };
      // The arm takes over from the chest in its first 22 percent. The elbow is the fourth of six
      // points, at tt 0.6, and the blend from 0.54 to 0.66 surrounds it. The wrist ends at one
      // half, where the palm begins.
      t.bones = [js, je, jw](float tt, int& b0, int& b1, float& w) {
        if (tt < 0.22f)
          SetBones(b0, b1, w, 2, js, Smooth(tt / 0.22f));
        else if (tt < 0.54f)
          SetBones(b0, b1, w, js, js, 0);
        else if (tt < 0.66f)
          SetBones(b0, b1, w, js, je, Smooth((tt - 0.54f) / 0.12f));
        else if (tt < 0.95f)
          SetBones(b0, b1, w, je, je, 0);
        else
          SetBones(b0, b1, w, je, jw, 0.5f);
      };
      t.region = [](float tt, float) { return tt < 0.44f ? 8 : (tt < 0.47f ? 11 : 0); };
      t.shade = [sd](float tt, float a) {
        return 1 - 0.25f * std::max(-sd * std::cos(a), 0.0f) * Smooth((tt - 0.35f) / -0.2f);
      };
      m.Tube(t);
    }

    // Palm.
    const float Wd = 0.022f * h * rootB * (few ? 1.1f : 1.0f);
    const float Lp = 0.054f * h * race.arms;
    const Vec3 PE{W.x - 0.004f * h * sd, W.y - Lp, W.z + 0.003f * h};
    {
      TubeSpec t;
      t.points = {{W.x, W.y + 0.004f * h, W.z}, {W.x - 0.002f * h * sd, W.y - Lp / 2, W.z + 0.002f * h}, PE};
      t.around = 12;
      t.along = 6;
      t.up = {0, 0, 1};
      t.power = 3;
      t.capStart = t.capEnd = true;
      // The palm is thin from side to side and broad from front to back, since the hand hangs with
      // its flat side toward the body.
      t.radius = [=](float tt, float& rx, float& ry) {
        rx = (0.011f + 0.002f * tt) * h * rootB;
        ry = Wd * (0.85f + 0.15f * Smooth(2 * tt));
      };
      t.bones = [je, jw](float tt, int& b0, int& b1, float& w) {
        SetBones(b0, b1, w, je, jw, 0.5f + 0.5f * Smooth(tt / 0.3f));
      };
      m.Tube(t);
    }

    // Fingers, each followed by its nail.
    const int n = fingers - 1;
    const float r = 0.0052f * h * rootB * (few ? 1.22f : 1.0f);
    const float yb = W.y - Lp + 0.004f * h;
    for (int i = 0; i < n; ++i) {
      // Spreads the fingers evenly over -0.72 to 0.72 of Wd. Four of them sit at -0.72, -0.24,
      // 0.24 and 0.72; the inner two reach 0.957 of the base length, the outer ones 0.87, and the
      // first loses another 0.08.
      const float zi = (1.44f * static_cast<float>(i) / static_cast<float>(n - 1) - 0.72f) * Wd;
      const float Lf =
          0.046f * h * race.arms * (1 - 0.18f * std::fabs(zi / Wd) - (i == 0 ? 0.08f : 0.0f)) * (few ? 1.12f : 1.0f);
      const Vec3 F0{PE.x, yb, PE.z + zi};
      // The three segments take 45, 30 and 25 percent of the length, each leaning farther toward
      // the body, which gives the relaxed curl.
      const Vec3 F1{F0.x - 0.002f * h * sd, F0.y - 0.45f * Lf, F0.z + 0.001f * h};
      const Vec3 F2{F1.x - 0.005f * h * sd, F1.y - 0.3f * Lf, F1.z + 0.001f * h};
      const Vec3 F3{F2.x - 0.007f * h * sd, F2.y - 0.25f * Lf, F2.z + 0.001f * h};
      TubeSpec t;
      t.points = {F0, F1, F2, F3};
      t.around = 8;
      t.along = 12;
      t.up = {0, 0, 1};
      t.power = 2;
      t.capStart = t.capEnd = true;
      t.radius = [r](float tt, float& rx, float& ry) {
        // Small swellings at 0.45 and 0.75 mark the knuckles, matching the ends of the first two
        // segments.
        const float a = (tt - 0.45f) / 0.06f, b = (tt - 0.75f) / 0.05f;
        const float k = 0.1f * (std::exp(-a * a) + std::exp(-b * b));
        rx = r * (1 - 0.2f * tt + k);
        ry = r * (1 - 0.16f * tt + k);
      };
      t.bones = Fixed(jw);
      m.Tube(t);
      const Vec3 d = Normalise(F3 - F2);
      // The nail is set back from the fingertip and moved to the outer side, away from the body.
      // It follows the direction of the last segment.
      m.Ellipsoid(F3 - d * (0.006f * h) + Vec3{0.62f * r * sd, 0, 0}, {0.22f * r * sd, 0, 0}, d * (0.0075f * h),
                  Normalise(Cross(d, {1, 0, 0})) * (0.72f * r), 6, jw, 4, 6, 1.0f);
    }

    // Thumb and its nail.
    const Vec3 T0{W.x - 0.006f * h * sd, W.y - 0.3f * Lp, W.z + 0.8f * Wd};
    const Vec3 T1 = T0 + Vec3{-0.008f * h * sd, -0.018f * h, 0.01f * h};
    const Vec3 T2 = T0 + Vec3{-0.014f * h * sd, -0.036f * h, 0.012f * h};
    const float R = 0.0062f * h * rootB;
    {
      TubeSpec t;
      t.points = {T0, T1, T2};
      t.around = 7;
      t.along = 6;
      t.up = {1, 0, 0};
      t.power = 2;
      t.capStart = t.capEnd = true;
      t.radius = [R](float tt, float& rx, float& ry) { rx = ry = (1 - 0.2f * tt) * R; };
      t.bones = Fixed(jw);
      m.Tube(t);
    }
    const Vec3 d = Normalise(T2 - T1);
    // A unit vector pointing outward and forward, the side of the thumb that carries the nail. It
    // must keep length 1, because the offset and thickness are scaled from it.
    const Vec3 mm{0.6f * sd, 0, 0.8f};
    m.Ellipsoid(T2 - d * (0.006f * h) + mm * (0.62f * R), mm * (0.22f * R), d * (0.008f * h),
                Normalise(Cross(mm, d)) * (0.72f * R), 6, jw, 4, 6, 1.0f);
  }

  // Neck.
  const float Rn = 0.036f * h * fShoulder * fat;
  {
    TubeSpec t;
    // Both ends run into the neighbouring shapes, 0.02 h down into the trunk and 0.05 h up into
    // the head, so no gap shows.
    t.points = {
        {0, neckY - 0.02f * h, -0.004f * h}, {0, (neckY + headBase) / 2, 0}, {0, headBase + 0.05f * h, 0.004f * h}};
    t.around = 16;
    t.along = 8;
    t.up = {0, 0, 1};
    t.power = 2;
    t.radius = [Rn](float tt, float& rx, float& ry) {
      rx = Rn * (1.1f - 0.15f * tt);
      ry = Rn * (1.05f - 0.05f * tt);
    };
    t.bones = Blend(3, 4, 0.4f, 1.0f);
    t.shade = [](float tt, float) { return 1 - 0.3f * Smooth(2 * (tt - 0.5f)); };
    m.Tube(t);
  }

  HeadShape head = HeadFor(race, female, h, headBase);
  // The values are matched to the members of BodyBuild by position, so reordering that struct
  // silently shifts the floats here.
  BodyBuild b{race, female, h, m, head, head.ry, head.centre, neckY, headBase, shoulderY, Rn};
  BuildGills(b);
  BuildHead(b);
  BuildFeatures(b);

  // Tail.
  if (race.tail) {
    const float TL = race.tailLength * h, y0 = hipY + 0.01f * h, z0 = -0.075f * h;
    TubeSpec t;
    // The tail falls backward in a curve. The drop of its tip is limited to hipY - 0.06 h, which
    // leaves the end of the centre line at least 0.07 h above the ground however long the tail is.
    t.points = {{0, y0, z0},
                {0, y0 - 0.22f * TL, z0 - 0.28f * TL},
                {0, y0 - 0.48f * TL, z0 - 0.55f * TL},
                {0, y0 - std::min(hipY - 0.06f * h, 0.75f * TL), z0 - 0.85f * TL}};
    // The joints are sampled from the tail's own curve at 0, 0.33 and 0.66, the same positions at
    // which the weights below change bones.
    j[17] = t.points[0];
    j[18] = CatmullRom(t.points, 0.33f);
    j[19] = CatmullRom(t.points, 0.66f);
    t.around = 12;
    t.along = 22;
    t.up = {0, 1, 0};
    t.power = 2;
    t.capEnd = true;
    const float Rt = 0.048f * h * rootB;
    t.radius = [Rt](float tt, float& rx, float& ry) {
      rx = Rt * (1 - 0.88f * std::pow(tt, 0.9f));
      ry = 1.05f * rx;
    };
    // Each blend finishes right at the next joint, over the last 0.08 before it. The root starts
    // on the pelvis so that the tail stays attached when the hips move.
    t.bones = [](float tt, int& b0, int& b1, float& w) {
      if (tt < 0.1f)
        SetBones(b0, b1, w, 0, 17, Smooth(tt / 0.1f));
      else if (tt < 0.33f)
        SetBones(b0, b1, w, 17, 18, Smooth((tt - 0.25f) / 0.08f));
      else if (tt < 0.66f)
        SetBones(b0, b1, w, 18, 19, Smooth((tt - 0.58f) / 0.08f));
      else
        SetBones(b0, b1, w, 19, 19, 0);
    };
    m.Tube(t);
  }

  // Measured over the finished mesh, tail and head features included, so the bounds can reach
  // beyond the nominal height, which stays h.
  for (const HVert& v : out.verts) {
    sk.boundsMin = {std::min(sk.boundsMin.x, v.pos.x), std::min(sk.boundsMin.y, v.pos.y),
                    std::min(sk.boundsMin.z, v.pos.z)};
    sk.boundsMax = {std::max(sk.boundsMax.x, v.pos.x), std::max(sk.boundsMax.y, v.pos.y),
                    std::max(sk.boundsMax.z, v.pos.z)};
  }
  return out;
}

}  // namespace render
