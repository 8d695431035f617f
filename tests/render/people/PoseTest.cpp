/*
 * Checks the pose code by undoing it: a PoseIn goes through ComputeSkin, BoneWorld turns the skin
 * matrices back into joint frames, and Local strips the parent's rotation so that one joint can be
 * compared with a hand-written product of axis rotations. The small matrix helpers are independent
 * of the renderer's own maths, so an error in an axis or an order there is not repeated here. The
 * tests share two skeletons, built once before the first test and only read afterwards.
 */
#include "render/people/Pose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using render::kJoints;
using render::PoseIn;

// 3 x 3 rotations, row-major r[row][col], written out here from the axis conventions (right-handed, y up).
struct R3 {
  float r[3][3];
};

R3 Rx(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}
R3 Ry(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}
R3 Rz(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}
// Column-vector convention: Mul(a, b) applies b first and then a, so swapping the arguments in an
// expectation describes a different pose.
R3 Mul(const R3& a, const R3& b) {
  // Must start at zero, because the loop below adds into it.
  R3 o{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) o.r[i][j] += a.r[i][k] * b.r[k][j];
  return o;
}
R3 RotOf(const Mat4& m) {
  R3 o;
  // Mat4 is column-major, so row i, column j sits at m[j * 4 + i]; this is where the layout
  // changes to the row-major R3.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) o.r[i][j] = m.m[j * 4 + i];
  return o;
}
R3 Transpose(const R3& a) {
  R3 o;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) o.r[i][j] = a.r[j][i];
  return o;
}
// Largest absolute difference between matching elements. For two nearly equal rotations it is
// close to the angle between them in radians, at most, so kTol stands for roughly 2e-5 rad.
float Diff(const R3& a, const R3& b) {
  float d = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) d = std::fmax(d, std::fabs(a.r[i][j] - b.r[i][j]));
  return d;
}

// Transforms a point, not a direction: the translation in elements 12 to 14 is added.
Vec3 Apply(const Mat4& m, Vec3 p) {
  return {m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12], m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
          m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]};
}
Vec3 Origin(const Mat4& m) { return {m.m[12], m.m[13], m.m[14]}; }

class Pose : public testing::Test {
 protected:
  // Runs once for the suite. The first race whose tail flag is 1 is kept as tailRace_, so the tail
  // tests do not depend on the order of the rows.
  static void SetUpTestSuite() {
    terran_ = new render::Skeleton(render::BuildBody(render::kRaces[0], 0, 0).skeleton);
    for (int r = 0; r < 10; ++r)
      if (render::kRaces[r].tail == 1 && tailRace_ < 0) tailRace_ = r;
    // A fatal check, because tailRace_ would still be -1 and would index before the start of
    // kRaces on the next line.
    ASSERT_GE(tailRace_, 0);
    tailed_ = new render::Skeleton(render::BuildBody(render::kRaces[tailRace_], 1, 0).skeleton);
  }
  static void TearDownTestSuite() {
    delete terran_;
    delete tailed_;
  }

  // Wraps the array in a struct so that a whole set of skin matrices can be returned by value.
  struct Skins {
    Mat4 s[kJoints];
  };
  // The default argument *terran_ is evaluated at each call, so it is valid only after
  // SetUpTestSuite. A caller passing another skeleton must pass the matching race index as well.
  static Skins Skin(const PoseIn& p, const render::Skeleton& sk = *terran_, int race = 0) {
    Skins out;
    render::ComputeSkin(sk, render::kRaces[race], p, out.s);
    return out;
  }
  // The local rotation of a joint, recovered from the posed frames of the joint and its parent.
  static R3 Local(const Skins& k, int j, const render::Skeleton& sk = *terran_) {
    const R3 w = RotOf(render::BoneWorld(sk, k.s, j));
    const int p = sk.parent[j];
    // World is parent times local, and the inverse of a rotation is its transpose, so local is the
    // parent's transpose times world. A joint without a parent has its world rotation as its local
    // one.
    return p < 0 ? w : Mul(Transpose(RotOf(render::BoneWorld(sk, k.s, p))), w);
  }
  // Compares whole matrices over all joints, translations included, so a shifted pelvis counts as
  // a difference even when no rotation changed.
  static float MaxDiff(const Skins& a, const Skins& b) {
    float d = 0;
    for (int j = 0; j < kJoints; ++j)
      for (int i = 0; i < 16; ++i) d = std::fmax(d, std::fabs(a.s[j].m[i] - b.s[j].m[i]));
    return d;
  }

  static render::Skeleton* terran_;
  static render::Skeleton* tailed_;
  static int tailRace_;
};
render::Skeleton* Pose::terran_ = nullptr;
render::Skeleton* Pose::tailed_ = nullptr;
int Pose::tailRace_ = -1;

constexpr float kTol = 2e-5f;

TEST_F(Pose, PersonalOffsetComesFromTheSeedHash) {
  EXPECT_NEAR(render::PoseOffset(0), 5.93745f, 1e-4f);
  // The offset is a phase, so it must lie within one turn, 0 to 2 pi, for small and for extreme
  // seeds.
  for (std::uint32_t seed : {1u, 7u, 11021u, 0xffffffffu}) {
    const float off = render::PoseOffset(seed);
    EXPECT_GE(off, 0);
    EXPECT_LE(off, 6.2831855f);
  }
  EXPECT_NE(render::PoseOffset(1), render::PoseOffset(2));
  // Breathing rides on it: a standing chest leans by 0.012 sin(1.6 t + off).
  PoseIn p;
  p.time = 0.7f;
  // The phase is 1.12 + 5.93745 = 7.05745, whose sine is about 0.699, so the chest leans by about
  // 0.0084 rad. The seed is left at its default, which has to give the same offset as
  // PoseOffset(0).
  const float breath = std::sin(1.6f * 0.7f + 5.93745f);
  EXPECT_LT(Diff(Local(Skin(p), 2), Rx(0.012f * breath)), kTol);
}

TEST_F(Pose, SeatedLegsAndConsoleArms) {
  // Kinds 1 and 3 have seated legs, and kinds 2 and 3 have console arms, so kind 3 appears in both
  // loops and must satisfy both sets of angles.
  for (std::uint32_t kind : {1u, 3u}) {
    PoseIn p;
    p.kind = kind;
    p.amount = 0.8f;  // seated legs ignore the walk
    p.phase = 1.1f;
    const Skins k = Skin(p);
    for (int side = 0; side < 2; ++side) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " side " << side);
      // Side 0 is the left and mirrors with s = -1. The sign goes on the z splay only, since
      // bending about x is the same for both legs.
      const float s = side == 0 ? -1.0f : 1.0f;
      const int thigh = side == 0 ? 11 : 14;
      EXPECT_LT(Diff(Local(k, thigh), Mul(Rz(0.07f * s), Rx(-1.52f))), kTol);
      EXPECT_LT(Diff(Local(k, thigh + 1), Rx(1.5f)), kTol);
      EXPECT_LT(Diff(Local(k, thigh + 2), Rx(0.02f)), kTol);
    }
    // The pelvis sinks until the thighs rest at knee height.
    const render::Skeleton& sk = *terran_;
    // The bracket is shin length plus ankle height, which is knee height. With a hip at 0.9, a
    // shin of 0.4 and an ankle of 0.1, the pelvis drops by 0.4.
    const float y0 = -(sk.hipHeight - (sk.joint[12].y - sk.joint[13].y + sk.ankleHeight));
    EXPECT_NEAR(Origin(render::BoneWorld(sk, k.s, 0)).y, sk.joint[0].y + y0, 1e-5f);
  }
  for (std::uint32_t kind : {2u, 3u}) {
    PoseIn p;
    p.kind = kind;
    p.time = 2.5f;
    const Skins k = Skin(p);
    for (int side = 0; side < 2; ++side) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " side " << side);
      const float s = side == 0 ? -1.0f : 1.0f;
      const int upper = side == 0 ? 5 : 8;
      EXPECT_LT(Diff(Local(k, upper), Mul(Rz(-0.1f * s), Rx(-0.55f))), kTol);
      // The 1.7 s term puts the two hands out of step. At this time the left forearm bends by
      // about 1.066 and the right by about 1.023.
      const float typing = 1.05f + 0.05f * std::sin(11 * 2.5f + 1.7f * s + render::PoseOffset(0));
      EXPECT_LT(Diff(Local(k, upper + 1), Rx(-typing)), kTol);
      EXPECT_LT(Diff(Local(k, upper + 2), Mul(Rx(0.35f), Rz(0.2f * s))), kTol);
    }
    // The console head looks down 0.25 more than the same person's head elsewhere.
    PoseIn elsewhere = p;
    // Kind 2 is compared with standing and kind 3 with sitting, so the legs' kind is the same and
    // the remaining head difference comes from the console.
    elsewhere.kind = kind == 2 ? 0 : 1;
    // Gives the turn that follows the ordinary head rotation, so the extra look down must be
    // multiplied on the right.
    const R3 rel = Mul(Transpose(Local(Skin(elsewhere), 4)), Local(k, 4));
    EXPECT_LT(Diff(rel, Rx(0.25f)), kTol) << kind;
  }
}

TEST_F(Pose, OutOfRangeInputsBehaveAsTheirNeighbours) {
  PoseIn base;
  base.phase = 0.9f;
  base.amount = 0.6f;
  base.time = 3.3f;
  base.seed = 77;
  // A non-zero action time, so that an out-of-range action mistaken for a real one would show up
  // as a changed pose.
  base.actionTime = 0.3f;
  // Changes one field of a fresh copy of base, so the cases below cannot affect each other.
  const auto with = [&](auto change) {
    PoseIn p = base;
    change(p);
    return Skin(p, *tailed_, tailRace_);
  };
  const Skins kind0 = with([](PoseIn&) {});
  // Exact equality is meant: an unknown kind has to give the very same matrices as kind 0, not
  // merely close ones. The larger-than checks further down prove that kind and amount do affect
  // this pose, so the equalities are not empty.
  EXPECT_EQ(MaxDiff(with([](PoseIn& p) { p.kind = 4; }), kind0), 0.0f);
  EXPECT_EQ(MaxDiff(with([](PoseIn& p) { p.kind = 0xffffffffu; }), kind0), 0.0f);
  EXPECT_GT(MaxDiff(with([](PoseIn& p) { p.kind = 2; }), kind0), 0.01f);
  EXPECT_EQ(MaxDiff(with([](PoseIn& p) { p.action = 5; }), kind0), 0.0f);
  EXPECT_EQ(MaxDiff(with([](PoseIn& p) { p.action = -1; }), kind0), 0.0f);
  EXPECT_EQ(MaxDiff(with([](PoseIn& p) { p.amount = 1.5f; }), with([](PoseIn& p) { p.amount = 1; })), 0.0f);
  EXPECT_EQ(MaxDiff(with([](PoseIn& p) { p.amount = -0.5f; }), with([](PoseIn& p) { p.amount = 0; })), 0.0f);
  EXPECT_GT(MaxDiff(with([](PoseIn& p) { p.amount = 1; }), with([](PoseIn& p) { p.amount = 0; })), 0.01f);
}

TEST_F(Pose, ActionsFadeBackToTheBasePose) {
  PoseIn base;
  base.phase = 2.0f;
  base.amount = 0.7f;
  base.time = 4.0f;
  base.seed = 5;
  // Built from the same phase, time and seed as the action poses, so walking, breathing and
  // looking around cancel in the comparison.
  const Skins plain = Skin(base);
  const struct {
    // peak is a time at which the action shows clearly, and over is the time from which nothing of
    // it remains; five seconds later it must not have come back.
    int action;
    float peak, over;
  } kCases[] = {{1, 0.08f, 0.58f}, {2, 0.15f, 0.65f}, {3, 0.8f, 1.6f}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.action);
    PoseIn p = base;
    p.action = c.action;
    p.actionTime = c.peak;
    EXPECT_GT(MaxDiff(Skin(p), plain), 0.05f);
    p.actionTime = c.over;
    EXPECT_LT(MaxDiff(Skin(p), plain), 1e-6f);
    p.actionTime = c.over + 5;
    EXPECT_LT(MaxDiff(Skin(p), plain), 1e-6f);
  }
  // At their peaks: flinch folds both forearms, strike raises the right arm, wave lifts it overhead.
  PoseIn p = base;
  p.action = 1;
  p.actionTime = 0.08f;
  Skins k = Skin(p);
  // The base pose is walking, yet the forearm is exactly the flinch angle: at the peak the action
  // replaces the arm's swing completely instead of adding to it.
  EXPECT_LT(Diff(Local(k, 6), Rx(-1.2f)), kTol);
  EXPECT_LT(Diff(Local(k, 9), Rx(-1.2f)), kTol);
  EXPECT_LT(Diff(Local(k, 5), Mul(Rx(-0.6f), Rz(0.4f))), kTol);
  p.action = 2;
  p.actionTime = 0.15f;
  k = Skin(p);
  EXPECT_LT(Diff(Local(k, 8), Mul(Rz(-0.25f), Rx(-1.45f))), kTol);
  EXPECT_LT(Diff(Local(k, 10), Rx(0.1f)), kTol);
  // Unlike the arm, the chest keeps its base rotation, and the strike's lean and twist are
  // multiplied on after it.
  EXPECT_LT(Diff(Local(k, 2), Mul(Mul(Local(plain, 2), Rx(0.12f)), Ry(-0.25f))), kTol);
  p.action = 3;
  p.actionTime = 0.8f;
  k = Skin(p);
  EXPECT_LT(Diff(Local(k, 8), Mul(Rz(-2.6f), Rx(-0.2f))), kTol);
  EXPECT_LT(Diff(Local(k, 10), Rx(0)), kTol);
  // The waving hand is above the head.
  EXPECT_GT(Origin(render::BoneWorld(*terran_, k.s, 10)).y, Origin(render::BoneWorld(*terran_, k.s, 4)).y);
}

TEST_F(Pose, CollapseLiesDownAboutTheBodysOwnAxis) {
  const render::Skeleton& sk = *terran_;
  PoseIn p;
  p.kind = 0;
  p.amount = 1;
  p.phase = 1.5707964f;  // pelvis turned by Ry(0.08)
  p.action = 4;
  p.actionTime = 10;
  const Skins down = Skin(p);
  // y0 of a full stride at this phase is (h / 1.78) 0.03 (|sin| - 0.5); the fall lowers the pelvis by 0.8 hips.
  const float y0 = sk.height / 1.78f * 0.03f * 0.5f;
  EXPECT_NEAR(Origin(render::BoneWorld(sk, down.s, 0)).y, sk.joint[0].y + y0 - 0.8f * sk.hipHeight, 1e-5f);
  // The fall is finished at 0.6 and then holds, so times 0.6 and 10 must match; at 0.3 the body is
  // still on its way down. Actions 1 to 3 return to the base pose instead.
  p.actionTime = 0.6f;
  EXPECT_LT(MaxDiff(Skin(p), down), 1e-6f);
  p.actionTime = 0.3f;
  EXPECT_GT(MaxDiff(Skin(p), down), 0.05f);

  // The fall is multiplied on the left: pelvis = Rx(-1.45) Ry(0.08).
  EXPECT_LT(Diff(Local(down, 0), Mul(Rx(-1.45f), Ry(0.08f))), kTol);
  // So the chest stays over the body's middle line instead of swinging sideways with the turn.
  const Vec3 pelvis = Origin(render::BoneWorld(sk, down.s, 0)), chest = Origin(render::BoneWorld(sk, down.s, 2));
  const float len = sk.joint[2].y - sk.joint[0].y;
  // In the other order, Ry(0.08) Rx(-1.45), an upright spine would end up sin(0.08) sin(1.45),
  // about 0.08 of its length, off to the side, four times this limit.
  EXPECT_LT(std::fabs(chest.x - pelvis.x), 0.02f * len);
  EXPECT_GT(std::fabs(chest.z - pelvis.z), 0.9f * len);  // lying, not upright
}

TEST_F(Pose, StandingStillStillBreathesAndLooksAround) {
  PoseIn a, b;
  a.time = 1.0f;
  b.time = 3.0f;
  const Skins ka = Skin(a), kb = Skin(b);
  // These joints must differ between the two times although the walk amount is zero.
  for (int j : {5, 8, 2, 3, 4}) EXPECT_GT(Diff(Local(ka, j), Local(kb, j)), 1e-4f) << j;
  // The walk terms vanish: thighs only splay, shins keep their rest bend, the pelvis stays at rest height.
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? -1.0f : 1.0f;
    const int thigh = side == 0 ? 11 : 14;
    EXPECT_LT(Diff(Local(ka, thigh), Rz(0.015f * s)), kTol);
    EXPECT_LT(Diff(Local(ka, thigh + 1), Rx(0.03f)), kTol);
    // The foot turns back 0.9 of the shin's bend, here -0.027 rad against 0.03.
    EXPECT_LT(Diff(Local(ka, thigh + 2), Rx(-0.9f * 0.03f)), kTol);
  }
  EXPECT_NEAR(Origin(render::BoneWorld(*terran_, ka.s, 0)).y, terran_->joint[0].y, 1e-6f);
  EXPECT_LT(Diff(Local(ka, 0), Rx(0)), kTol);
  // Walking people do not look around.
  a.amount = b.amount = 0.5f;
  // With an amount of 0.5, joint 3 is the identity at both times, so the earlier difference
  // belongs to standing still.
  EXPECT_LT(Diff(Local(Skin(a), 3), Local(Skin(b), 3)), kTol);
  EXPECT_LT(Diff(Local(Skin(a), 3), Rx(0)), kTol);
}

TEST_F(Pose, WalkSwingsOppositeLimbs) {
  PoseIn p;
  p.amount = 1;
  p.phase = 1.5707964f;  // right leg forward, left arm forward
  const Skins k = Skin(p);
  const render::Skeleton& sk = *terran_;
  const float footL = Origin(render::BoneWorld(sk, k.s, 13)).z, footR = Origin(render::BoneWorld(sk, k.s, 16)).z;
  const float handL = Origin(render::BoneWorld(sk, k.s, 7)).z, handR = Origin(render::BoneWorld(sk, k.s, 10)).z;
  // Positive z is forward, so the leading foot has the larger z.
  EXPECT_GT(footR, footL + 0.2f);
  EXPECT_GT(handL, handR + 0.1f);
}

TEST_F(Pose, TailSwaysOnlyOnTailedRaces) {
  PoseIn p;
  p.time = 2.0f;
  p.seed = 9;
  const Skins tailed = Skin(p, *tailed_, tailRace_);
  for (int j = 17; j < 20; ++j) EXPECT_GT(Diff(Local(tailed, j, *tailed_), Rx(0)), 1e-3f) << j;
  p.kind = 1;
  // Sitting adds a 0.35 bend, and the sway of joint 18 has amplitude 1.2 x 0.22 x 0.6 = 0.1584
  // with a phase 0.8 behind the personal offset.
  EXPECT_LT(Diff(Local(Skin(p, *tailed_, tailRace_), 18, *tailed_),
                 Mul(Ry(1.2f * 0.22f * 0.6f * std::sin(2.0f * 1.3f + render::PoseOffset(9) - 0.8f)), Rx(0.35f))),
            kTol);
  // Without the flag the tail joints keep the identity and follow the pelvis.
  p.kind = 0;
  // A copy with the flag cleared, posed on the same tailed skeleton: the race row alone decides
  // whether the tail moves.
  render::RaceDef row = render::kRaces[tailRace_];
  row.tail = 0;
  Skins plain;
  render::ComputeSkin(*tailed_, row, p, plain.s);
  for (int j = 17; j < 20; ++j) {
    EXPECT_LT(Diff(Local(plain, j, *tailed_), Rx(0)), kTol) << j;
    // A joint with an identity local rotation has the same skin matrix as its parent, so the whole
    // tail chain ends up equal to the pelvis.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(plain.s[j].m[i], plain.s[0].m[i], 1e-6f) << j;
  }
}

TEST_F(Pose, CompositionOfIdentityKeepsTheRestPose) {
  const render::Skeleton& sk = *terran_;
  Mat4 local[kJoints], out[kJoints];
  for (Mat4& m : local) m = Mat4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  render::ComposeSkin(sk, local, 0, out);
  const Vec3 pts[] = {{0.1f, 1.2f, 0.05f}, {-0.3f, 0.4f, -0.1f}, {0, 0, 0}};
  for (int j = 0; j < kJoints; ++j)
    for (const Vec3& q : pts) {
      // A skin matrix maps rest-space points to posed ones, so without rotation or lift any point
      // must come back unchanged, wherever the joint's pivot lies.
      const Vec3 r = Apply(out[j], q);
      EXPECT_NEAR(r.x, q.x, 1e-5f);
      EXPECT_NEAR(r.y, q.y, 1e-5f);
      EXPECT_NEAR(r.z, q.z, 1e-5f);
    }
  // A quarter turn of the right elbow about x carries the wrist around the elbow; y0 lifts everything.
  local[9] = Mat4{{1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}};
  render::ComposeSkin(sk, local, 0.25f, out);
  const Vec3 e = sk.joint[9], w = sk.joint[10];
  const Vec3 got = Apply(out[10], w);
  EXPECT_NEAR(got.x, w.x, 1e-5f);
  EXPECT_NEAR(got.y, e.y - (w.z - e.z) + 0.25f, 1e-5f);
  EXPECT_NEAR(got.z, e.z + (w.y - e.y), 1e-5f);
  // Joint 4 is not below the elbow in the chain, so only the lift reaches it.
  EXPECT_NEAR(Apply(out[4], sk.joint[4]).y, sk.joint[4].y + 0.25f, 1e-5f);
}

TEST_F(Pose, BoneWorldClampsTheJoint) {
  PoseIn p;
  p.amount = 0.5f;
  p.phase = 0.4f;
  const Skins k = Skin(p);
  // Indices past the end use the last joint, 19, and negative ones use joint 0; 7 shows that a
  // valid index passes through.
  const struct { int asked, used; } kCases[] = {{25, 19}, {20, 19}, {-3, 0}, {-1000000, 0}, {7, 7}};
  for (const auto& c : kCases) {
    const Mat4 got = render::BoneWorld(*terran_, k.s, c.asked), want = render::BoneWorld(*terran_, k.s, c.used);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(got.m[i], want.m[i]) << c.asked;
  }
  // The frame's origin is where the joint's rest pivot went.
  const Vec3 o = Origin(render::BoneWorld(*terran_, k.s, 9));
  const Vec3 moved = Apply(k.s[9], terran_->joint[9]);
  EXPECT_NEAR(o.x, moved.x, 1e-6f);
  EXPECT_NEAR(o.y, moved.y, 1e-6f);
  EXPECT_NEAR(o.z, moved.z, 1e-6f);
}

}  // namespace
