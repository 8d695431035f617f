#include "render/people/Weapon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/people/Gear.h"

namespace {

using render::GearPart;

constexpr float kRad = 0.017453292f;
const float kDarkRgb[3] = {0.07f, 0.07f, 0.08f};
const float kBladeRgb[3] = {0.78f, 0.80f, 0.84f};

Mat4 T(float x, float y, float z) { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}}; }
Mat4 S(float x, float y, float z) { return {{x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}}; }
Mat4 Rx(float deg) {
  const float c = std::cos(deg * kRad), s = std::sin(deg * kRad);
  return {{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}};
}
Mat4 Ry(float deg) {
  const float c = std::cos(deg * kRad), s = std::sin(deg * kRad);
  return {{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}};
}

Vec3 Apply(const Mat4& m, Vec3 p) {
  return {m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12], m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
          m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]};
}
// Centre of the placed unit primitive and its extents (column lengths).
Vec3 Centre(const GearPart& p) { return Apply(p.matrix, {0, 0.5f, 0}); }
Vec3 Extent(const GearPart& p) {
  const float* m = p.matrix.m;
  return {std::hypot(m[0], m[1], m[2]), std::hypot(m[4], m[5], m[6]), std::hypot(m[8], m[9], m[10])};
}

void ExpectMatNear(const Mat4& got, const Mat4& want, float tol) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], want.m[i], tol) << "element " << i;
}
void ExpectVecNear(Vec3 got, Vec3 want, float tol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}
void ExpectRgb(const float* got, const float* want) {
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << "component " << i;
}

std::vector<GearPart> Weapon(int maker, int cls, int tier, float height = 1.78f, const Mat4& at = T(0, 0, 0)) {
  std::vector<GearPart> out;
  render::BuildWeapon(maker, height, cls, tier, 3, at, out);
  return out;
}

render::Skeleton SkeletonOf(float height) {
  render::Skeleton s;
  s.height = s.crownHeight = height;
  return s;
}

// The stock is the only gun part whose centre lies behind -0.3 L.
int Stocks(const std::vector<GearPart>& parts, float L) {
  int n = 0;
  for (const GearPart& p : parts) n += Centre(p).z < -0.3f * L;
  return n;
}

TEST(Weapon, PartsArePlacedAsTheProductWithTheHalfHeightShift) {
  // A Pulse Rifle by the Terran maker, carried on a turned and shifted placement: its grip is pitched by -14.
  const Mat4 at = T(0.3f, -0.2f, 0.1f) * Ry(30) * Rx(-50);
  const std::vector<GearPart> parts = Weapon(0, 2, 0, 1.78f, at);
  ASSERT_GE(parts.size(), 3u);
  const float L = 0.95f, B = 0.085f, Bw = 0.55f * B;
  const GearPart& grip = parts[2];
  const Mat4 want = at * T(0, -0.55f * B, -0.12f * L) * Rx(-14) * S(0.8f * Bw, 0.9f * B, Bw) * T(0, -0.5f, 0);
  ExpectMatNear(grip.matrix, want, 1e-6f);
  // The shift centres the primitive on its position: the unit box's mid-height lands there, its base below it.
  ExpectVecNear(Centre(grip), Apply(at, {0, -0.55f * B, -0.12f * L}), 1e-6f);
  const GearPart& body = parts[0];
  ExpectVecNear(Centre(body), Apply(at, {0, 0, -0.05f * L}), 1e-6f);
  ExpectVecNear(Apply(body.matrix, {0, 0, 0}), Apply(at, {0, -0.5f * B, -0.05f * L}), 1e-6f);
  ExpectVecNear(Apply(body.matrix, {0, 1, 0}), Apply(at, {0, 0.5f * B, -0.05f * L}), 1e-6f);
  for (const GearPart& p : parts) EXPECT_EQ(p.bone, 3);
}

TEST(Weapon, HeldItemsGoToTheirHands) {
  struct Case {
    std::uint32_t left, right;
    std::size_t parts;
    int bone;
  };
  const Case kCases[] = {
      {0, 14034, 3, 10},      // knife in the right hand: handle, guard, blade
      {14004, 0, 4, 7},       // laser sword (Vibro Blade by row 10) in the left hand
      {14035, 0, 0, -1},      // the shield is not a weapon
      {0, 0, 0, -1},          // empty hands
      {99999, 17035, 0, -1},  // unknown item, a magazine
      {14003, 14034, 7 + 3, -1},
  };
  const render::Skeleton skel = SkeletonOf(1.78f);
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.left << " / " << c.right);
    std::vector<GearPart> out(5);  // cleared first
    render::BuildHeld(skel, c.left, c.right, out);
    ASSERT_EQ(out.size(), c.parts);
    if (c.bone >= 0) {
      for (const GearPart& p : out) EXPECT_EQ(p.bone, c.bone);
    }
  }
  std::vector<GearPart> both;
  render::BuildHeld(skel, 14003, 14034, both);
  for (std::size_t i = 0; i < both.size(); ++i) EXPECT_EQ(both[i].bone, i < 7 ? 7 : 10) << i;
}

TEST(Weapon, HeldKnifeSitsAtTheGripWithItsBladeForward) {
  for (float h : {1.78f, 1.5f, 2.1f}) {
    SCOPED_TRACE(h);
    std::vector<GearPart> out;
    render::BuildHeld(SkeletonOf(h), 0, 14034, out);
    ASSERT_EQ(out.size(), 3u);
    const float L = 0.27f * h / 1.78f;  // maker row 10 has no length factor
    const GearPart& handle = out[0];
    const GearPart& blade = out[2];
    ExpectRgb(handle.colour, kDarkRgb);
    ExpectRgb(blade.colour, kBladeRgb);
    EXPECT_FLOAT_EQ(blade.glow, 0.05f);
    EXPECT_NEAR(Extent(blade).z, 0.55f * 0.27f * h / 1.78f, 1e-6f);
    // The grip origin is (0, -0.045 h, 0.01 h + 0.12 L) from the wrist; the handle lies 0.36 L behind it.
    ExpectVecNear(Centre(handle), {0, -0.045f * h, 0.01f * h + 0.12f * L - 0.36f * L}, 1e-6f);
    ExpectVecNear(Centre(blade), {0, -0.045f * h, 0.01f * h + 0.12f * L + 0.12f * L}, 1e-6f);
  }
}

TEST(Weapon, HeldLaserSwordIsTheVibroBladeOfRowTen) {
  std::vector<GearPart> out;
  render::BuildHeld(SkeletonOf(1.78f), 14004, 0, out);
  ASSERT_EQ(out.size(), 4u);
  const render::ServiceStyle& row = render::kSt[10];
  ExpectRgb(out[1].colour, row.color[11]);  // guard in the maker's metal
  ExpectRgb(out[3].colour, row.color[4]);   // glowing edge in its accent
  EXPECT_FLOAT_EQ(out[3].glow, 0.7f);
  EXPECT_NEAR(Extent(out[2]).z, 0.68f * 0.72f, 1e-6f);
  EXPECT_NEAR(Extent(out[3]).z, 0.6f * 0.72f, 1e-6f);
}

TEST(Weapon, GunPartCountsFollowDesignAndMaker) {
  struct Case {
    int maker, cls, tier;
    std::size_t parts;
    int stocks;
  };
  const Case kCases[] = {
      {9, 2, 0, 10, 1},                   // Pulse Rifle: body barrel grip stock cell stripe scope, 3 ridges
      {9, 2, 1, 13, 1},                   // Plasma Repeater: 6 and 4 rings and 3 ridges
      {0, 2, 0, 7, 1},  {1, 2, 0, 8, 1},  // a front fin for rows 1, 2, 7
      {0, 2, 2, 7, 1},                    // Rail Rifle: magazine and scope
      {0, 2, 3, 9, 1},                    // Beam Lance: 3 discs, no scope
      {0, 2, 4, 7, 1},                    // Breacher Shotgun: pump grip
      {0, 1, 0, 6, 1},                    // Pulse Carbine
      {0, 1, 1, 5, 0},  {9, 1, 1, 8, 0},  // Machine Pistol: never a stock
      {0, 1, 2, 9, 1},                    // Arc Thrower: 3 coils
      {0, 1, 3, 7, 1},                    // Grenade Launcher: drum
      {0, 0, 0, 5, 0},  {7, 0, 2, 6, 0},   {9, 0, 3, 8, 0},
      {4, 0, 4, 3, 0},  {5, 1, 4, 4, 0},    // knife and Vibro Blade ignore the maker's marks
      {-3, 7, 9, 7, 1}, {-3, -1, 9, 3, 0},  // out of range: maker 0, Breacher Shotgun and knife
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "maker " << c.maker << " class " << c.cls << " tier " << c.tier);
    const std::vector<GearPart> parts = Weapon(c.maker, c.cls, c.tier);
    EXPECT_EQ(parts.size(), c.parts);
    const int cls = std::min(std::max(c.cls, 0), 2), tier = std::min(std::max(c.tier, 0), 4);
    if (render::Weapon(cls, tier).ammo != render::Ammo::None && !(cls == 1 && tier == 4)) {
      EXPECT_EQ(Stocks(parts, render::Weapon(cls, tier).length * 1.12f), c.stocks);
    }
  }
}

TEST(Weapon, StockTakesTheAccentOnlyForRowNine) {
  const std::vector<GearPart> nine = Weapon(9, 2, 0);
  ASSERT_EQ(nine.size(), 10u);
  ExpectRgb(nine[3].colour, render::kSt[9].color[4]);
  EXPECT_NEAR(Centre(nine[3]).z, -0.42f * 0.95f, 1e-6f);
  const std::vector<GearPart> zero = Weapon(0, 2, 0);
  ExpectRgb(zero[3].colour, kDarkRgb);
}

TEST(Weapon, NoClassZeroGunHasAStock) {
  for (int maker = 0; maker <= 10; ++maker)
    for (int tier = 0; tier <= 3; ++tier) {
      const std::vector<GearPart> parts = Weapon(maker, 0, tier);
      EXPECT_EQ(Stocks(parts, 1.12f * render::Weapon(0, tier).length), 0) << maker << " " << tier;
    }
}

TEST(Weapon, RepeaterRingsAreThinWhateverTheMaker) {
  for (int maker = 0; maker <= 10; ++maker) {
    SCOPED_TRACE(maker);
    for (float h : {1.78f, 2.2f}) {
      const std::vector<GearPart> parts = Weapon(maker, 2, 1, h);
      int rings = 0;
      for (const GearPart& p : parts)
        if (p.shape == 0 && std::fabs(Extent(p).z - 0.012f * h / 1.78f) < 1e-6f) ++rings;
      EXPECT_EQ(rings, 4);
    }
  }
}

TEST(Weapon, DoublingTheHeightDoublesEveryPositionAndSize) {
  for (int maker = 0; maker <= 10; ++maker)
    for (int cls = 0; cls <= 2; ++cls)
      for (int tier = 0; tier <= 4; ++tier) {
        SCOPED_TRACE(testing::Message() << maker << " " << cls << " " << tier);
        const std::vector<GearPart> a = Weapon(maker, cls, tier, 1.6f), b = Weapon(maker, cls, tier, 3.2f);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
          for (int e = 0; e < 15; ++e)
            if (e % 4 != 3) {
              EXPECT_NEAR(b[i].matrix.m[e], 2 * a[i].matrix.m[e], 1e-6f) << "part " << i << " e " << e;
            }
      }
  const std::uint32_t kItems[] = {14003, 14034, 14004, 14032, 14047};
  for (std::uint32_t item : kItems) {
    std::vector<GearPart> a, b;
    render::BuildHeld(SkeletonOf(1.7f), item, item, a);
    render::BuildHeld(SkeletonOf(3.4f), item, item, b);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
      for (int e = 0; e < 15; ++e)
        if (e % 4 != 3) { EXPECT_NEAR(b[i].matrix.m[e], 2 * a[i].matrix.m[e], 1e-6f) << item << " part " << i; }
  }
}

TEST(Weapon, AppendsWithoutClearing) {
  std::vector<GearPart> out(2);
  render::BuildWeapon(0, 1.78f, 0, 4, 7, T(0, 0, 0), out);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0].bone, 0);
  EXPECT_EQ(out[2].bone, 7);
}

}  // namespace
