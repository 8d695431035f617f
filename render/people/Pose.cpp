// Procedural poses: walk cycle, seated and console poses, breathing, short actions, idle look and tail sway, composed
// down the joint tree into skin matrices.
#include "render/people/Pose.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

constexpr float kPi = 3.1415927f;

// A rotation-only matrix (the translation column is filled in by the composition).
Mat4 Identity() { return Mat4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

Mat4 Rx(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return Mat4{{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}};
}

Mat4 Ry(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return Mat4{{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}};
}

Mat4 Rz(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return Mat4{{c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

// The product of two rotations (3 x 3 part only; both have no translation).
Mat4 Rot(const Mat4& a, const Mat4& b) {
  Mat4 r = Identity();
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 3; ++i) {
      float v = a.m[i] * b.m[c * 4];
      v += a.m[4 + i] * b.m[c * 4 + 1];
      v += a.m[8 + i] * b.m[c * 4 + 2];
      r.m[c * 4 + i] = v;
    }
  return r;
}

// m x T(p): the translation column becomes m's rotation applied to p plus m's own translation.
Mat4 TimesTranslate(const Mat4& m, Vec3 p) {
  Mat4 r = m;
  for (int i = 0; i < 3; ++i) {
    float v = m.m[i] * p.x;
    v += m.m[4 + i] * p.y;
    v += m.m[8 + i] * p.z;
    r.m[12 + i] = v + m.m[12 + i];
  }
  return r;
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace

float PoseOffset(std::uint32_t seed) {
  std::uint32_t x = seed * 7u + 3u;
  x = (x ^ (x >> 16)) * 0x7feb352du;
  x = (x ^ (x >> 15)) * 0x846ca68bu;
  const std::uint32_t h = (x & 0xffffffu) ^ (x >> 16);
  return 2 * kPi * static_cast<float>(h) / 16777215.0f;
}

void ComputeSkin(const Skeleton& skel, const RaceDef& race, const PoseIn& pose, Mat4 out[kJoints]) {
  const std::uint32_t kind = pose.kind <= 3 ? pose.kind : 0;
  const bool seated = kind == 1 || kind == 3, console = kind == 2 || kind == 3;
  const float a = Clamp01(pose.amount);
  const float t = pose.time, ph = pose.phase, sp = std::sin(ph);
  const float off = PoseOffset(pose.seed);
  const float breath = std::sin(1.6f * t + off);

  Mat4 L[kJoints];
  for (Mat4& m : L) m = Identity();
  float y0 = 0;

  // Legs: joints thigh, shin, foot from 11 (left) and 14 (right).
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? -1.0f : 1.0f;
    const int j = side == 0 ? 11 : 14;
    if (seated) {
      L[j] = Rot(Rz(0.07f * s), Rx(-1.52f));
      L[j + 1] = Rx(1.5f);
      L[j + 2] = Rx(0.02f);
    } else {
      const float w = 0.5f * a * s * sp;
      const float sl = std::sin(side == 0 ? ph + kPi : ph);
      const float k = 0.03f + 0.8f * a * std::max(sl, 0.0f);
      L[j] = Rot(Rz(0.015f * s), Rx(-w));
      L[j + 1] = Rx(k);
      L[j + 2] = Rx(-0.9f * (k - w) - 0.25f * a * std::min(sl, 0.0f));
    }
  }

  // Arms: upper arm, forearm, hand from 5 (left) and 8 (right).
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? -1.0f : 1.0f;
    const int j = side == 0 ? 5 : 8;
    if (console) {
      L[j] = Rot(Rz(-0.1f * s), Rx(-0.55f));
      L[j + 1] = Rx(-(1.05f + 0.05f * std::sin(11 * t + 1.7f * s + off)));
      L[j + 2] = Rot(Rx(0.35f), Rz(0.2f * s));
    } else if (kind == 1) {
      L[j] = Rot(Rz(-0.05f * s), Rx(-0.3f));
      L[j + 1] = Rx(-1.05f);
      L[j + 2] = Rx(0.2f);
    } else {
      const float b = -0.45f * a * s * sp + 0.02f * breath;
      L[j] = Rot(Rz(0.03f * s), Rx(-b));
      L[j + 1] = Rx(-(0.14f + 0.35f * a * (0.5f + 0.5f * std::max(b, 0.0f))));
      L[j + 2] = Rx(0.05f);
    }
  }

  // Trunk and the vertical root offset.
  if (seated) {
    L[1] = Rx(kind == 1 ? -0.05f : 0.08f);
    y0 = -(skel.hipHeight - (skel.joint[12].y - skel.joint[13].y + skel.ankleHeight));
  } else {
    L[0] = Ry(0.08f * a * sp);
    L[1] = Rot(Ry(-0.06f * a * sp), Rx(0.04f * a + (kind == 2 ? 0.1f : 0.0f)));
    y0 = (skel.height / 1.78f) * 0.03f * a * (std::fabs(sp) - 0.5f);
  }
  L[2] = Rot(Ry(-0.06f * a * sp), Rx(0.012f * breath));

  // Actions. One that has faded out (e at 0) leaves the pose as it is, so the person is back at the base pose
  // rather than holding the joints it sets at their zero rotation.
  const float at = pose.actionTime;
  switch (pose.action) {
    case 1: {
      const float e = at < 0.08f ? at / 0.08f : std::max(0.0f, 1.16f - 2 * at);  // 1 - 2 (at - 0.08), 0 at 0.58
      if (e > 0) {
        L[1] = Rot(L[1], Rx(-0.28f * e));
        L[5] = Rot(Rx(-0.6f * e), Rz(0.4f * e));
        L[8] = Rot(Rx(-0.6f * e), Rz(-0.4f * e));
        L[6] = L[9] = Rx(-1.2f * e);
      }
      break;
    }
    case 2: {
      const float e = at < 0.15f ? at / 0.15f : std::max(0.0f, 1.3f - 2 * at);  // 1 - 2 (at - 0.15), 0 at 0.65
      if (e > 0) {
        L[8] = Rot(Rz(-0.25f * e), Rx(-1.45f * e));
        L[9] = Rx(-0.25f * e);
        L[10] = Rx(0.1f);
        L[2] = Rot(Rot(L[2], Rx(0.12f * e)), Ry(-0.25f * e));
      }
      break;
    }
    case 3: {
      const float e = std::clamp(4 * (1.6f - at), 0.0f, 1.0f) * std::min(4 * at, 1.0f);
      if (e > 0) {
        L[8] = Rot(Rz(-2.6f * e), Rx(-0.2f));
        L[9] = Rot(Rx(-0.5f * e), Rz(0.5f * e * std::sin(12 * at)));
        L[10] = Identity();
      }
      break;
    }
    case 4: {
      const float r = std::min(at / 0.6f, 1.0f);
      y0 -= 0.8f * skel.hipHeight * r;
      L[0] = Rot(Rx(-1.45f * r), L[0]);
      break;
    }
    default: break;
  }

  // Neck and head.
  const float f = a > 0.1f ? 0.0f : 0.18f * std::sin(0.31f * t + off) * std::sin(0.13f * t + 2 * off);
  L[3] = Ry(0.4f * f);
  L[4] = Rot(Ry(0.6f * f), Rx(0.03f * std::sin(0.23f * t + off) + (console ? 0.25f : 0.0f)));

  if (race.tail == 1) {
    const float tp = t * (1.5f * a + 1.3f) + off, m = 0.22f * (0.8f * a + 0.6f);
    L[17] = Rot(Ry(m * std::sin(tp)), Rx(seated ? 0.7f : 0.06f * a));
    L[18] = Rot(Ry(1.2f * m * std::sin(tp - 0.8f)), Rx(seated ? 0.35f : -0.03f));
    L[19] = Ry(1.4f * m * std::sin(tp - 1.6f));
  }

  ComposeSkin(skel, L, y0, out);
}

void ComposeSkin(const Skeleton& skel, const Mat4 local[kJoints], float y0, Mat4 out[kJoints]) {
  Mat4 W[kJoints];
  for (int j = 0; j < kJoints; ++j) {
    const Vec3 r = skel.joint[j];
    const int p = skel.parent[j];
    Mat4 m = local[j];
    if (p < 0 || p >= j) {  // a root, or a parent that does not precede its child: composed like the root
      m.m[12] = r.x;
      m.m[13] = r.y + y0;
      m.m[14] = r.z;
      W[j] = m;
    } else {
      const Vec3 q = skel.joint[p];
      m.m[12] = r.x - q.x;
      m.m[13] = r.y - q.y;
      m.m[14] = r.z - q.z;
      W[j] = W[p] * m;
    }
    out[j] = TimesTranslate(W[j], Vec3{-r.x, -r.y, -r.z});
  }
}

Mat4 BoneWorld(const Skeleton& skel, const Mat4* skins, int joint) {
  joint = std::clamp(joint, 0, kJoints - 1);
  return TimesTranslate(skins[joint], skel.joint[joint]);
}

}  // namespace render
