/*
 * Builds the worn gear of one person for many mixes of race, garb, rank, belt, pack and weapons,
 * and checks the list of placed parts that comes back. A Loadout goes through Gear, which hands it
 * to BuildGear with a cached skeleton; the tests then recognise parts by bone, colour, glow,
 * centre and size. FitOf works out body proportions from the skeleton and the race row, so
 * expected positions scale with the wearer. Many checks also index into the list: garb parts come
 * first and extras follow them, so a part inserted early shifts the indices used here.
 */
#include "render/people/Worn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "render/people/Body.h"
#include "render/people/Gear.h"
#include "render/people/Race.h"

namespace {

using render::GearPart;
using render::Loadout;

constexpr float kRad = 0.017453292f;
const float kDarkRgb[3] = {0.07f, 0.07f, 0.08f};
const float kGoldRgb[3] = {0.9f, 0.74f, 0.28f};
const float kSilverRgb[3] = {0.78f, 0.80f, 0.84f};
const float kCellRgb[3] = {0.25f, 0.85f, 0.95f};
const float kMagazineRgb[3] = {0.16f, 0.15f, 0.14f};

// Builds a body on first use and keeps its skeleton for the rest of the run. The key is unique
// just while sex is 0 or 1: race 1 with sex 0 gives 2, and so would race 0 with sex 2. The
// returned reference survives later insertions because std::map does not move its elements. race
// indexes kRaces unchecked, so it must be a real row.
const render::Skeleton& Skel(int race, int sex = 0) {
  static std::map<int, render::Skeleton> cache;
  auto it = cache.find(race * 2 + sex);
  if (it == cache.end())
    it = cache.emplace(race * 2 + sex, render::BuildBody(render::kRaces[race], sex, 0).skeleton).first;
  return it->second;
}

// The skeleton is the sex 0 one whatever sex is passed, so sex reaches the builder as an argument
// alone and not through different body measurements.
std::vector<GearPart> Gear(int race, const Loadout& l, int sex = 0, std::uint32_t seed = 0) {
  std::vector<GearPart> out;
  render::BuildGear(race, sex, Skel(race), l, seed, out);
  return out;
}

// Matrices are column-major with the translation in elements 12 to 14, and points are column
// vectors. In a product the rightmost factor therefore acts first: shift, then scale, then turn,
// then move.
Mat4 T(float x, float y, float z) { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}}; }
Mat4 S(float x, float y, float z) { return {{x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}}; }
Mat4 Ry(float deg) {
  const float c = std::cos(deg * kRad), s = std::sin(deg * kRad);
  return {{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}};
}
Mat4 Rz(float deg) {
  const float c = std::cos(deg * kRad), s = std::sin(deg * kRad);
  return {{c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

Vec3 Apply(const Mat4& m, Vec3 p) {
  return {m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12], m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
          m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]};
}
// The unit primitive stands on y = 0 and reaches y = 1, so its middle is at y = 0.5 and not at the
// origin.
Vec3 Centre(const GearPart& p) { return Apply(p.matrix, {0, 0.5f, 0}); }
// Column lengths give the size along the part's own axes. A rotation does not change them as long
// as the scale is applied before it, so a box 0.07 wide still reads 0.07 after being turned around
// the belt.
Vec3 Extent(const GearPart& p) {
  const float* m = p.matrix.m;
  return {std::hypot(m[0], m[1], m[2]), std::hypot(m[4], m[5], m[6]), std::hypot(m[8], m[9], m[10])};
}

bool SameRgb(const float* a, const float* b) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(a[i] - b[i]) > 1e-6f) return false;
  return true;
}
bool Near(Vec3 a, Vec3 b, float tol = 1e-5f) {
  return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol && std::fabs(a.z - b.z) < tol;
}
int Count(const std::vector<GearPart>& parts, const std::function<bool(const GearPart&)>& f) {
  int n = 0;
  for (const GearPart& p : parts) n += f(p);
  return n;
}
// Compares floats exactly, because both lists are meant to come from the same arithmetic. The size
// check leaves this helper before a shorter list could be indexed past its end, but it does not
// stop the calling test.
void ExpectSame(const std::vector<GearPart>& a, const std::vector<GearPart>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].bone, b[i].bone) << i;
    EXPECT_EQ(a[i].shape, b[i].shape) << i;
    EXPECT_EQ(a[i].glow, b[i].glow) << i;
    for (int e = 0; e < 16; ++e) EXPECT_EQ(a[i].matrix.m[e], b[i].matrix.m[e]) << i << " " << e;
    for (int c = 0; c < 3; ++c) EXPECT_EQ(a[i].colour[c], b[i].colour[c]) << i;
  }
}

Loadout Uniform(int rank = 0, bool independent = false) {
  Loadout l;
  l.garb = 1;
  l.rank = rank;
  l.independent = independent;
  return l;
}

// Proportions shared with the builder.
struct Fit {
  // Lengths are in the skeleton's units. s is the height relative to 1.78, rx and rz are the half
  // axes of the belt ellipse, and beltY and neckRise are heights measured from the hips and from
  // joint 2.
  float h, s, chestD, shW, hipW, rx, rz, beltY, neckRise;
};
Fit FitOf(int race) {
  const render::Skeleton& k = Skel(race);
  const render::RaceDef& rd = render::kRaces[race];
  Fit f;
  f.h = k.height;
  f.s = f.h / 1.78f;
  // Bulk counts for a tenth, so a race with bulk 1.5 becomes 1.05 times as deep and wide and not
  // 1.5 times.
  const float B = 0.1f * rd.bulk + 0.9f;
  f.chestD = 0.086f * f.h * B;
  f.shW = 0.1f * f.h * rd.shoulders * B;
  f.hipW = 0.094f * f.h * rd.hips;
  // The belt runs between waist and hips, so its half width is half the sum of the waist term and
  // hipW, plus a small clearance. Bulk widens the waist term but not the hip term.
  f.rx = 0.5f * (0.077f * f.h * rd.waist * B + f.hipW) + 0.012f * f.s;
  f.rz = 0.085f * f.h + 0.01f * f.s;
  // The belt lies 9% of the way up from the hips to joint 3.
  f.beltY = 0.09f * (k.joint[3].y - k.hipHeight);
  f.neckRise = k.joint[3].y - k.joint[2].y;
  return f;
}

// Pouch kinds on the belt, told apart by their main piece.
struct Pouches {
  int cell = 0, magazine = 0, plain = 0, flaps = 0;
};
// Counts by size on bone 0, which works at any angle around the waist because Extent ignores
// rotation. The sizes scale with s, so race must be the one the parts were built for, or nothing
// matches.
Pouches PouchesOf(const std::vector<GearPart>& parts, int race) {
  const float s = FitOf(race).s;
  Pouches p;
  for (const GearPart& g : parts) {
    if (g.bone != 0) continue;
    const Vec3 e = Extent(g);
    if (Near(e, {0.035f * s, 0.075f * s, 0.03f * s})) ++p.cell;
    if (Near(e, {0.045f * s, 0.085f * s, 0.03f * s}) && SameRgb(g.colour, kMagazineRgb)) ++p.magazine;
    if (Near(e, {0.07f * s, 0.07f * s, 0.04f * s})) ++p.plain;
    // The flap is slightly wider and deeper than a plain pouch and very flat. It is counted apart
    // from the three kinds so that a test can compare the number of flaps with the number of
    // pouches.
    if (Near(e, {0.072f * s, 0.012f * s, 0.042f * s})) ++p.flaps;
  }
  return p;
}

TEST(Worn, PlainServiceUniformIsTheCollarAndThePatch) {
  const std::vector<GearPart> g = Gear(0, Uniform());
  ASSERT_EQ(g.size(), 2u);
  const Fit f = FitOf(0);
  const render::ServiceStyle& row = render::kSt[0];
  EXPECT_EQ(g[0].bone, 2);
  EXPECT_TRUE(SameRgb(g[0].colour, row.color[0]));
  // Bone 2 parts are placed relative to joint 2, so the collar's height is the rise to joint 3
  // less 0.01 of the body height.
  EXPECT_TRUE(Near(Centre(g[0]), {0, f.neckRise - 0.01f * f.h, 0}));
  EXPECT_TRUE(Near(Extent(g[0]), {0.085f * f.h, 0.025f * f.h, 0.08f * f.h}));
  EXPECT_EQ(g[1].bone, 5);
  EXPECT_TRUE(SameRgb(g[1].colour, row.color[4]));
  EXPECT_FLOAT_EQ(g[1].glow, 0.25f);
  EXPECT_TRUE(Near(Centre(g[1]), {-0.036f * f.h, -0.035f * f.h, 0}));
}

// Each row pairs a race with the cut its style row must hold. The guard on code[0] makes a changed
// style table fail there, instead of as a puzzling part count. Cut 3, for example, gives five
// parts: a first piece, two pads, the plate and the patch.
TEST(Worn, UniformCutsFollowTheServiceStyle) {
  struct Case {
    int race, cut;
    std::size_t parts;  // with the service patch
  };
  const Case kCases[] = {{0, 0, 2}, {3, 1, 2}, {1, 2, 3}, {4, 3, 5}, {6, 4, 4}, {9, 4, 4}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.race);
    ASSERT_EQ(render::kSt[c.race].code[0], c.cut);
    const std::vector<GearPart> g = Gear(c.race, Uniform());
    ASSERT_EQ(g.size(), c.parts);
    const Fit f = FitOf(c.race);
    if (c.cut == 1) {  // high collar
      EXPECT_TRUE(Near(Extent(g[0]), {0.11f * f.h, 0.055f * f.h, 0.1f * f.h}));
    }
    if (c.cut == 2) {  // mantle and its glowing trim
      EXPECT_TRUE(Near(Extent(g[0]), {2.3f * f.shW, 0.05f * f.h, 2.1f * f.chestD}));
      EXPECT_FLOAT_EQ(g[1].glow, 0.15f);
    }
    if (c.cut == 3) {  // pads on both upper arms, rolled outwards, and a sphere plate
      EXPECT_EQ(g[1].bone, 5);
      EXPECT_EQ(g[2].bone, 8);
      // The half-height shift comes first, so the pad is scaled and rolled about its own middle.
      // Placed after the scale, the same shift would move it by half a unit instead of half its
      // thickness.
      const Mat4 want =
          T(-0.012f * f.h, -0.02f * f.h, 0) * Rz(-18) * S(0.075f * f.h, 0.03f * f.h, 0.08f * f.h) * T(0, -0.5f, 0);
      for (int e = 0; e < 16; ++e) EXPECT_NEAR(g[1].matrix.m[e], want.m[e], 1e-6f) << e;
      EXPECT_NE(g[3].shape, 0);
    }
    if (c.cut == 4) {
      EXPECT_TRUE(SameRgb(g[1].colour, kDarkRgb));
      EXPECT_TRUE(SameRgb(g[2].colour, kDarkRgb));
    }
  }
}

// The table pins the rank steps: bars up to rank 3, stripes numbering rank - 3 from 4 to 9, then
// stars numbering rank - 9 but stopping at five. Rank 13 has four stars, 14 has five, and 15 still
// has five.
TEST(Worn, ServiceRankInsignia) {
  struct Case {
    int rank;
    int bars, stripes, stars, pips, band;  // bars and stripes and stars per arm
  };
  const Case kCases[] = {
      {0, 0, 0, 0, 0, 0},  {1, 1, 0, 0, 0, 0},  {3, 3, 0, 0, 0, 0},  {4, 0, 1, 0, 1, 0},
      {5, 0, 2, 0, 1, 0},  {6, 0, 3, 0, 2, 0},  {9, 0, 6, 0, 3, 0},  {10, 0, 0, 1, 1, 1},
      {13, 0, 0, 4, 1, 1}, {14, 0, 0, 5, 1, 1}, {15, 0, 0, 5, 1, 1},
  };
  const Fit f = FitOf(0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.rank);
    const std::vector<GearPart> g = Gear(0, Uniform(c.rank));
    for (int arm : {5, 8}) {
      const float side = arm == 5 ? -1.0f : 1.0f;
      // The x offset belongs to the test: side is -1 for bone 5 and +1 for bone 8, so a bar has to
      // lie on the outer side of its own arm to be counted.
      EXPECT_EQ(Count(g,
                      [&](const GearPart& p) {
                        return p.bone == arm && SameRgb(p.colour, kSilverRgb) && p.glow == 0 &&
                               std::fabs(Centre(p).x - side * 0.034f * f.h) < 1e-5f;
                      }),
                c.bars);
      // The two rank terms cancel from 4 to 9, leaving just the stripes: rank 5 expects 2 + 1 - 1
      // = 2. From rank 10 the second term is gone, so one gold part per arm remains beside the
      // stars: 0 + 1 - 0 = 1.
      EXPECT_EQ(Count(g, [&](const GearPart& p) { return p.bone == arm && SameRgb(p.colour, kGoldRgb); }),
                c.stripes + (c.rank >= 4 ? 1 : 0) - (c.rank >= 4 && c.rank <= 9 ? 1 : 0));
      EXPECT_EQ(Count(g, [&](const GearPart& p) { return p.bone == arm && p.glow == 0.3f; }), c.stars);
    }
    EXPECT_EQ(Count(g, [&](const GearPart& p) { return p.bone == 2 && SameRgb(p.colour, kGoldRgb); }), c.pips);
    EXPECT_EQ(Count(g, [&](const GearPart& p) { return p.bone == 2 && p.glow == 0.35f; }), c.band);
    // The service patch comes last, whatever the rank.
    EXPECT_FLOAT_EQ(g.back().glow, 0.25f);
    EXPECT_EQ(g.back().bone, 5);
  }
  // Stars are turned 45 degrees about y.
  const std::vector<GearPart> g = Gear(0, Uniform(12));
  for (const GearPart& p : g)
    if (p.glow == 0.3f) {
      const Vec3 c = Centre(p);
      // The star's own centre is fed back as the translation, so this checks its turn and size but
      // not where it sits on the arm.
      const Mat4 want = T(c.x, c.y, c.z) * Ry(45) * S(0.01f * f.h, 0.005f * f.h, 0.01f * f.h) * T(0, -0.5f, 0);
      for (int e = 0; e < 16; ++e) EXPECT_NEAR(p.matrix.m[e], want.m[e], 1e-6f);
    }
}

// Bars build up at ranks 4, 8 and 11, while the armband of ranks 8 and 10 gives way to two tails
// at 11. Races 0 and 4 must give the same counts and row 10 colours, since an independent wearer
// does not use the race's own style row.
TEST(Worn, IndependentRankInsignia) {
  struct Case {
    int rank;
    int bars, goldBars, armbands, tails, sashes;
  };
  const Case kCases[] = {{0, 0, 0, 0, 0, 0},  {3, 0, 0, 0, 0, 0},  {4, 1, 0, 0, 0, 0},  {7, 1, 0, 0, 0, 0},
                         {8, 2, 0, 1, 0, 0},  {10, 2, 0, 1, 0, 0}, {11, 3, 0, 0, 2, 0}, {12, 3, 0, 0, 2, 0},
                         {13, 3, 1, 0, 2, 0}, {14, 3, 1, 0, 2, 0}, {15, 3, 1, 0, 2, 1}};
  const render::ServiceStyle& row = render::kSt[10];
  for (int race : {0, 4}) {
    const Fit f = FitOf(race);
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << "race " << race << " rank " << c.rank);
      const std::vector<GearPart> g = Gear(race, Uniform(c.rank, true));
      // The sum leaves no room for unlisted parts: rank 15 must have 2 + 3 + 1 + 0 + 2 + 1 = 9.
      // Here the patch is second and the insignia follow it, whereas a service uniform ends with
      // its patch.
      ASSERT_EQ(g.size(), 2u + c.bars + c.goldBars + c.armbands + c.tails + c.sashes);
      // Row 10's plain collar, then the ship patch.
      EXPECT_TRUE(SameRgb(g[0].colour, row.color[0]));
      EXPECT_TRUE(Near(Extent(g[0]), {0.085f * f.h, 0.025f * f.h, 0.08f * f.h}));
      EXPECT_EQ(g[1].bone, 5);
      EXPECT_FLOAT_EQ(g[1].glow, 0.2f);
      EXPECT_TRUE(SameRgb(g[1].colour, row.color[4]));
      EXPECT_EQ(Count(g, [&](const GearPart& p) { return p.bone == 2 && SameRgb(p.colour, row.color[3]); }), c.bars);
      // The glow test keeps a glowing gold part on the same bone from being taken for a gold bar.
      EXPECT_EQ(Count(g, [&](const GearPart& p) { return p.bone == 2 && SameRgb(p.colour, kGoldRgb) && p.glow == 0; }),
                c.goldBars);
      EXPECT_EQ(Count(g, [&](const GearPart& p) { return p.bone == 8; }), c.armbands);
      EXPECT_EQ(Count(g, [&](const GearPart& p) { return p.bone == 0; }), c.tails);
      EXPECT_EQ(Count(g, [&](const GearPart& p) { return p.glow == 0.15f; }), c.sashes);
    }
  }
}

TEST(Worn, CivilianClothesTakeTheirColoursFromTheVariant) {
  // civ picks the main colour 5 + civ and the second 5 + (civ + 1) mod 3; Terran lapels show the second one.
  const render::ServiceStyle& row = render::kSt[0];
  // Variant 2 is the one that wraps: its main colour is 5 + 2 = 7 and its second is 5 + 3 mod 3 =
  // 5.
  const int kMain[] = {5, 6, 7}, kSecond[] = {6, 7, 5};
  for (int civ = 0; civ < 3; ++civ) {
    Loadout l;
    l.garb = 0;
    l.civ = civ;
    const std::vector<GearPart> g = Gear(0, l);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_TRUE(SameRgb(g[0].colour, row.color[kMain[civ]])) << civ;
    EXPECT_TRUE(SameRgb(g[1].colour, row.color[kSecond[civ]])) << civ;
    EXPECT_TRUE(SameRgb(g[2].colour, row.color[kSecond[civ]])) << civ;
    EXPECT_LT(Centre(g[1]).x, 0);
    EXPECT_GT(Centre(g[2]).x, 0);
  }
}

// Several cuts have three parts, so the number of parts on bone 0 helps to tell them apart: cuts 1
// and 4 place two there, the others none.
TEST(Worn, CivilianCutsFollowTheStyleRow) {
  struct Case {
    int race, cut;
    std::size_t parts;
    int pelvisParts;
  };
  const Case kCases[] = {{0, 0, 3, 0}, {1, 1, 3, 2}, {2, 2, 3, 0}, {4, 3, 3, 0}, {7, 4, 3, 2}, {9, 5, 2, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.race);
    ASSERT_EQ(render::kSt[c.race].code[1], c.cut);
    Loadout l;
    l.garb = 0;
    const std::vector<GearPart> g = Gear(c.race, l);
    EXPECT_EQ(g.size(), c.parts);
    EXPECT_EQ(Count(g, [](const GearPart& p) { return p.bone == 0; }), c.pelvisParts);
  }
}

TEST(Worn, IndependentCivilianTakesRowTensCutAndColours) {
  Loadout l;
  l.garb = 0;
  l.independent = true;
  l.civ = 1;
  // Row 4 alone would give crossed straps; row 10 gives lapels in its own colours.
  const std::vector<GearPart> g = Gear(4, l);
  ASSERT_EQ(g.size(), 3u);
  const render::ServiceStyle& row = render::kSt[10];
  EXPECT_TRUE(SameRgb(g[0].colour, row.color[6]));
  EXPECT_TRUE(SameRgb(g[1].colour, row.color[7]));
  EXPECT_TRUE(SameRgb(g[2].colour, row.color[7]));
  // The count of three cannot show which cut was used, because race 4's own cut also has three
  // parts. A piece away from the centre line points to lapels.
  EXPECT_NE(Centre(g[1]).x, 0);
}

TEST(Worn, EvaSuitPartsByRace) {
  // 5 head and chest, 10 limbs, 3 tail rings for tailed races, 4 pack, 14 band, buckle, 2 per plain pouch.
  const std::size_t kParts[10] = {42, 36, 42, 44, 45, 42, 45, 36, 42, 47};
  for (int race = 0; race < 10; ++race) {
    SCOPED_TRACE(race);
    Loadout l;
    l.garb = 2;
    l.rank = 15;  // no insignia in the suit
    const std::vector<GearPart> g = Gear(race, l);
    EXPECT_EQ(g.size(), kParts[race]);
    const render::ServiceStyle& row = render::kSt[race];
    const Fit f = FitOf(race);
    // No collar or patch: nothing in the tunic or accent colour, nothing on the upper arms but the pads.
    EXPECT_EQ(Count(g, [&](const GearPart& p) { return SameRgb(p.colour, row.color[0]); }), 0);
    EXPECT_EQ(Count(g, [&](const GearPart& p) { return SameRgb(p.colour, row.color[4]); }), 0);
    EXPECT_EQ(Count(g, [](const GearPart& p) { return p.bone == 5 || p.bone == 8; }), 2);
    // The belt comes with the suit, in the suit's trim.
    EXPECT_EQ(Count(g,
                    [&](const GearPart& p) {
                      return p.bone == 0 && SameRgb(p.colour, row.color[9]) &&
                             std::fabs(Extent(p).y - 0.045f * f.s) < 1e-6f;
                    }),
              14);
    // The helmet sits on the head joint, taller for horns and tall heads.
    const render::Skeleton& k = Skel(race);
    const render::RaceDef& rd = render::kRaces[race];
    // Row 3 takes both factors and rows 4 to 9 one of them. They raise the helmet's height alone;
    // its width follows body height and head size.
    const float kTall[10] = {1, 1, 1, 1.15f * 1.15f, 1.15f, 1.15f, 1.15f, 1.15f, 1.15f, 1.15f};
    EXPECT_EQ(g[0].bone, 4);
    EXPECT_NEAR(Extent(g[0]).y, 1.25f * (k.crownHeight - k.joint[4].y) * kTall[race], 1e-5f);
    EXPECT_NEAR(Extent(g[0]).x, 0.135f * 1.15f * f.h * rd.headSize, 1e-5f);
    EXPECT_NE(g[0].shape, 0);
  }
  // Rank and belt do not change the suit.
  Loadout a, b;
  a.garb = b.garb = 2;
  b.rank = 7;
  b.belt = true;
  // The suit brings its own belt and shows no rank, so setting either must leave the list
  // identical, order included.
  ExpectSame(Gear(0, a), Gear(0, b));
}

TEST(Worn, PouchesOnTheHipsAreLeftOut) {
  struct Case {
    int count, kept;
  };
  const Case kCases[] = {{0, 0}, {2, 0}, {3, 1}, {4, 4}, {5, 5}, {6, 4}};
  for (const Case& c : kCases) {
    float a[render::kMaxPouches];
    ASSERT_EQ(render::BeltPouchAngles(c.count, a), c.kept) << c.count;
    // Angles are in degrees from the front, with 180 at the back. A sine of 0.93 is reached about
    // 68 degrees from front or back, so pouches nearer to the sides than that are dropped. Just
    // the first kept entries of the array are read.
    for (int i = 0; i < c.kept; ++i) EXPECT_LE(std::fabs(std::sin(a[i] * kRad)), 0.93f);
  }
  float a[render::kMaxPouches];
  ASSERT_EQ(render::BeltPouchAngles(3, a), 1);
  EXPECT_FLOAT_EQ(a[0], 180);  // the middle one, at the back
  // Rows 1 and 7 carry 3, rows 5 and 6 carry 6 pouches.
  const int kKept[10] = {4, 1, 4, 5, 4, 4, 4, 1, 4, 5};
  for (int race = 0; race < 10; ++race) {
    Loadout l = Uniform();
    l.belt = true;
    const Pouches p = PouchesOf(Gear(race, l), race);
    EXPECT_EQ(p.plain, kKept[race]) << race;
    EXPECT_EQ(p.flaps, kKept[race]) << race;
  }
}

// A slot of -1 is empty. Ammunition fills the kept pouches and plain ones take the rest: the Pulse
// Rifle alone gives 3 cells + 1 plain = 4. With the Needler the demand is 3 + 2 = 5 in four
// pouches, so one magazine pouch goes. Two magazine weapons together still get two magazine
// pouches, not four.
TEST(Worn, AmmunitionPouchesFollowTheCarriedWeapons) {
  struct Case {
    int race, large, medium, small;
    int cell, magazine, plain;
  };
  const Case kCases[] = {
      {0, 0, -1, -1, 3, 0, 1},  // Pulse Rifle
      {0, -1, -1, 2, 0, 2, 2},  // Needler
      {0, 0, -1, 2, 3, 1, 0},   // both: the magazines are dropped for want of room
      {0, -1, -1, 4, 0, 0, 4},  // the knife takes no ammunition
      {0, -1, 4, -1, 3, 0, 1},  // the powered sword runs on cells
      {3, 2, 0, -1, 3, 2, 0},   // five pouches: Rail Rifle and Pulse Carbine
      {3, 2, 1, -1, 0, 2, 3},   // Rail Rifle and Machine Pistol
      {1, 0, -1, -1, 1, 0, 0},  // a single pouch
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.race << ": " << c.large << " " << c.medium << " " << c.small);
    Loadout l = Uniform();
    l.belt = true;
    l.large = c.large;
    l.medium = c.medium;
    l.small = c.small;
    const std::vector<GearPart> g = Gear(c.race, l);
    const Pouches p = PouchesOf(g, c.race);
    EXPECT_EQ(p.cell, c.cell);
    EXPECT_EQ(p.magazine, c.magazine);
    EXPECT_EQ(p.plain, c.plain);
    EXPECT_EQ(p.flaps, c.cell + c.magazine + c.plain);
    // This runs over the whole list, carried weapons included, so it relies on their own parts not
    // having this same colour and glow.
    EXPECT_EQ(Count(g, [](const GearPart& p) { return SameRgb(p.colour, kCellRgb) && p.glow == 0.8f; }), c.cell);
  }
}

TEST(Worn, ShieldGeneratorHangsOnTheBelt) {
  Loadout l = Uniform();
  l.shield = true;
  l.shieldOn = true;
  EXPECT_EQ(Gear(0, l).size(), 2u);  // no belt, no suit: no shield
  l.belt = true;
  Loadout plain = l;
  plain.shield = false;
  const std::vector<GearPart> on = Gear(0, l), none = Gear(0, plain);
  // The generator's box and emitter are the last two parts here, which is why the size of the list
  // without a shield is the index of the box and that size plus one the emitter.
  ASSERT_EQ(on.size(), none.size() + 2);
  const GearPart& emitter = on[none.size() + 1];
  EXPECT_NE(emitter.shape, 0);
  EXPECT_FLOAT_EQ(emitter.glow, 1.2f);
  EXPECT_TRUE(SameRgb(emitter.colour, render::kSt[0].color[4]));
  l.shieldOn = false;
  EXPECT_FLOAT_EQ(Gear(0, l)[none.size() + 1].glow, 0.25f);
  // The generator sits on the front right of the belt.
  const Fit f = FitOf(0);
  const Vec3 box = Centre(on[none.size()]);
  // The angle is measured from the front towards +x, so sine goes with x and cosine with z. The
  // factor 1.04 puts the box just outside the belt ellipse.
  EXPECT_NEAR(box.x, 1.04f * f.rx * std::sin(35 * kRad), 1e-5f);
  EXPECT_NEAR(box.z, 1.04f * f.rz * std::cos(35 * kRad), 1e-5f);
}

TEST(Worn, BeltBandClosesAroundTheWaist) {
  Loadout l = Uniform();
  l.belt = true;
  const std::vector<GearPart> g = Gear(0, l);
  const Fit f = FitOf(0);
  // The 14 band segments follow the garb; each one's ends touch the ellipse and meet their neighbours.
  ASSERT_GE(g.size(), 2u + 15);
  for (int k = 0; k < 14; ++k) {
    const GearPart& p = g[2 + k];
    EXPECT_EQ(p.bone, 0);
    const float a0 = 2 * 3.14159265f * k / 14, a1 = 2 * 3.14159265f * (k + 1) / 14;
    const Vec3 p0{f.rx * std::sin(a0), 0, f.rz * std::cos(a0)}, p1{f.rx * std::sin(a1), 0, f.rz * std::cos(a1)};
    const float len = std::hypot(p1.x - p0.x, p1.z - p0.z);
    // The box's x axis runs along the chord, 8% longer than it.
    const Vec3 c = Centre(p);
    // The box spans -0.5 to 0.5 along its own x axis and is 1.08 chords long, so the chord's ends
    // lie at 0.5 / 1.08, about 0.463. The surplus makes neighbouring segments overlap at the
    // corners.
    const Vec3 end = Apply(p.matrix, {0.5f / 1.08f, 0.5f, 0});
    const Vec3 other = Apply(p.matrix, {-0.5f / 1.08f, 0.5f, 0});
    // Either direction along the chord is accepted, since a box looks the same turned half round.
    // The height is blanked out here and checked on the centre below.
    const bool forward = Near({end.x, 0, end.z}, p1, 1e-5f) && Near({other.x, 0, other.z}, p0, 1e-5f);
    const bool backward = Near({end.x, 0, end.z}, p0, 1e-5f) && Near({other.x, 0, other.z}, p1, 1e-5f);
    EXPECT_TRUE(forward || backward) << k;
    EXPECT_NEAR(Extent(p).x, 1.08f * len, 1e-6f);
    EXPECT_NEAR(c.y, f.beltY - 0.012f * f.s, 1e-6f);
  }
  // The buckle in front.
  EXPECT_NEAR(Centre(g[16]).z, 1.02f * f.rz, 1e-6f);
  EXPECT_NEAR(Centre(g[16]).x, 0, 1e-6f);
}

TEST(Worn, BackpackByStyle) {
  struct Case {
    int race, style;
    std::size_t parts;
  };
  const Case kCases[] = {{0, 0, 7}, {1, 1, 7}, {4, 2, 9}, {6, 3, 5}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.race);
    ASSERT_EQ(render::kSt[c.race].code[3], c.style);
    Loadout l = Uniform();
    const std::size_t garb = Gear(c.race, l).size();
    l.backpack = true;
    const std::vector<GearPart> g = Gear(c.race, l);
    ASSERT_EQ(g.size(), garb + c.parts);
    for (std::size_t i = garb; i < g.size(); ++i) EXPECT_EQ(g[i].bone, 2);
    EXPECT_TRUE(SameRgb(g[garb].colour, render::kSt[c.race].color[1]));
    EXPECT_LT(Centre(g[garb]).z, 0);  // on the back
  }
  // In the suit the pack moves back over the life-support pack and takes the suit's trim.
  Loadout u = Uniform(), s;
  u.backpack = s.backpack = true;
  s.garb = 2;
  const std::vector<GearPart> worn = Gear(0, u), suit = Gear(0, s);
  const GearPart& a = worn[2];
  // Style 0 has seven parts and closes the list, so the seventh from the end is the pack's first
  // part. In the plain uniform that same part is at index 2, after collar and patch.
  const GearPart& b = suit[suit.size() - 7];
  const Fit f = FitOf(0);
  EXPECT_NEAR(Centre(b).z - Centre(a).z, -0.11f * f.h, 1e-5f);
  EXPECT_TRUE(SameRgb(b.colour, render::kSt[0].color[9]));
}

// Guns come with a sling or holster and blades do not, which decides both counts and indices.
// Collar and patch are cut off before counting, because the collar is on bone 2 and would add to
// the chest total.
TEST(Worn, CarriedWeapons) {
  struct Case {
    int large, medium, small;
    std::size_t parts;  // after the collar and the patch
    int chest, thigh, pelvis;
  };
  const Case kCases[] = {
      {0, -1, -1, 2 + 7, 9, 0, 0},  // sling and Pulse Rifle across the back
      {-1, 0, -1, 1 + 6, 0, 7, 0},  // thigh holster and Pulse Carbine
      {-1, 4, -1, 4, 0, 0, 4},      // the powered sword at the belt, no holster
      {-1, -1, 0, 1 + 5, 0, 0, 6},  // belt holster and Sidearm Laser
      {-1, -1, 4, 3, 0, 0, 3},      // the knife at the belt, no holster
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.large << " " << c.medium << " " << c.small);
    Loadout l = Uniform();
    l.large = c.large;
    l.medium = c.medium;
    l.small = c.small;
    const std::vector<GearPart> g = Gear(0, l);
    ASSERT_EQ(g.size(), 2 + c.parts);
    const std::vector<GearPart> w(g.begin() + 2, g.end());
    EXPECT_EQ(Count(w, [](const GearPart& p) { return p.bone == 2; }), c.chest);
    EXPECT_EQ(Count(w, [](const GearPart& p) { return p.bone == 14; }), c.thigh);
    EXPECT_EQ(Count(w, [](const GearPart& p) { return p.bone == 0; }), c.pelvis);
  }
  const Fit f = FitOf(0);
  // Thigh weapon muzzle down: the body's length axis points along -y.
  Loadout l = Uniform();
  l.medium = 0;
  const std::vector<GearPart> thigh = Gear(0, l);
  // Index 2 is the holster and 3 the gun's body. Its third column is the length axis, scaled by
  // the body's length, so it is normalised before the direction is compared.
  const float* m = thigh[3].matrix.m;
  const float len = std::hypot(m[8], m[9], m[10]);
  EXPECT_NEAR(m[9] / len, -1, 1e-5f);
  // Sidearm on the left hip, knife on the right front.
  l = Uniform();
  l.small = 0;
  // Index 3 again skips the holster, while the knife below starts at index 2 because it has none.
  EXPECT_LT(Centre(Gear(0, l)[3]).x, -f.rx);
  l.small = 4;
  EXPECT_GT(Centre(Gear(0, l)[2]).x, 0);
}

// The seven parts at the end are the rifle. The first row is the reference, so the 0.03 subtracted
// below must stay equal to its d. Suit and pack together move the rifle back by 0.24 of the
// height, less than the 0.14 + 0.12 they would add up to separately.
TEST(Worn, LargeWeaponStandsOffTheBackForSuitAndPack) {
  struct Case {
    int garb;
    bool backpack;
    float d;
  };
  const Case kCases[] = {{1, false, 0.03f}, {2, false, 0.17f}, {1, true, 0.15f}, {2, true, 0.27f}};
  const Fit f = FitOf(0);
  std::vector<GearPart> base;
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.garb << " " << c.backpack);
    Loadout l = Uniform();
    l.garb = c.garb;
    l.backpack = c.backpack;
    l.large = 0;
    std::vector<GearPart> g = Gear(0, l);
    const std::vector<GearPart> w(g.end() - 7, g.end());
    EXPECT_EQ(Count(w, [](const GearPart& p) { return p.bone == 2; }), 7);
    if (base.empty()) {
      base = w;
      continue;
    }
    for (std::size_t i = 0; i < w.size(); ++i) {
      const Vec3 a = Centre(base[i]), b = Centre(w[i]);
      EXPECT_NEAR(b.x, a.x, 1e-5f);
      EXPECT_NEAR(b.y, a.y, 1e-5f);
      EXPECT_NEAR(b.z - a.z, -(c.d - 0.03f) * f.h, 1e-5f);
    }
  }
}

TEST(Worn, WeaponMakerIsTheSlotsOrTheWearersStyle) {
  // The top stripe shows the maker's accent.
  struct Case {
    int race;
    bool independent;
    int maker, want;
  };
  // Maker -1 falls back to the wearer's style, which is row 10 for an independent whatever the
  // race. A maker set on the slot wins over the race, as in the last row.
  const Case kCases[] = {{0, false, -1, 0}, {4, false, -1, 4}, {4, true, -1, 10}, {0, false, 9, 9}};
  for (const Case& c : kCases) {
    Loadout l = Uniform(0, c.independent);
    l.large = 0;
    l.makerLarge = c.maker;
    const std::vector<GearPart> g = Gear(c.race, l);
    EXPECT_EQ(Count(g,
                    [&](const GearPart& p) {
                      // The service patch has the same glow and can have the same accent colour,
                      // so the bone is what keeps it out: the patch is on bone 5, the slung weapon
                      // on bone 2.
                      return p.glow == 0.25f && SameRgb(p.colour, render::kSt[c.want].color[4]) && p.bone == 2;
                    }),
              1)
        << c.race << " " << c.maker;
  }
}

TEST(Worn, SexAndSeedNeverChangeTheResult) {
  Loadout full;
  full.garb = 1;
  full.rank = 12;
  full.belt = full.backpack = full.shield = full.shieldOn = true;
  full.large = 1;
  full.medium = 3;
  full.small = 2;
  Loadout suit = full;
  suit.garb = 2;
  Loadout civ = full;
  civ.garb = 0;
  civ.civ = 2;
  for (const Loadout& l : {full, suit, civ})
    for (int race : {0, 4, 9}) {
      std::vector<GearPart> a, b;
      // Both calls get the same skeleton, so a difference could come just from the sex or seed
      // argument.
      render::BuildGear(race, 0, Skel(race), l, 0, a);
      render::BuildGear(race, 1, Skel(race), l, 0xdeadbeef, b);
      ExpectSame(a, b);
    }
}

// Values are brought into range in different ways. Ranks stop at 0 and 15, high tiers stop at 4,
// and negative tiers and makers become -1, meaning an empty slot or the wearer's style. The
// civilian variant wraps instead: 7 becomes 1 and -1 becomes 2. The keys must agree as well as the
// parts.
TEST(Worn, OutOfRangeLoadoutsLookLikeTheirInRangeCounterparts) {
  struct Case {
    const char* what;
    std::function<void(Loadout&)> wild, tame;
  };
  const Case kCases[] = {
      {"rank 99", [](Loadout& l) { l.rank = 99; }, [](Loadout& l) { l.rank = 15; }},
      {"independent rank 99", [](Loadout& l) { l.independent = true, l.rank = 99; },
       [](Loadout& l) { l.independent = true, l.rank = 15; }},
      {"rank -4", [](Loadout& l) { l.rank = -4; }, [](Loadout& l) { l.rank = 0; }},
      {"tiers 7", [](Loadout& l) { l.large = l.medium = l.small = 7; },
       [](Loadout& l) { l.large = l.medium = l.small = 4; }},
      {"tiers -9", [](Loadout& l) { l.large = l.medium = l.small = -9; },
       [](Loadout& l) { l.large = l.medium = l.small = -1; }},
      {"civ -1", [](Loadout& l) { l.garb = 0, l.civ = -1; }, [](Loadout& l) { l.garb = 0, l.civ = 2; }},
      {"civ 7", [](Loadout& l) { l.garb = 0, l.civ = 7; }, [](Loadout& l) { l.garb = 0, l.civ = 1; }},
      {"garb 5", [](Loadout& l) { l.garb = 5; }, [](Loadout& l) { l.garb = 1; }},
      {"makers 42", [](Loadout& l) { l.makerLarge = l.makerMedium = l.makerSmall = 42; },
       [](Loadout& l) { l.makerLarge = l.makerMedium = l.makerSmall = 10; }},
      {"makers -7", [](Loadout& l) { l.makerLarge = l.makerMedium = l.makerSmall = -7; },
       [](Loadout& l) { l.makerLarge = l.makerMedium = l.makerSmall = -1; }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Loadout wild = Uniform(), tame = Uniform();
    for (Loadout* l : {&wild, &tame}) {
      l->belt = true;
      l->large = 0;
      l->medium = 1;
      l->small = 2;
    }
    // The edits run after the shared defaults, so they can override the belt and weapon values set
    // in the loop.
    c.wild(wild);
    c.tame(tame);
    EXPECT_EQ(wild.Key(), tame.Key());
    ExpectSame(Gear(3, wild), Gear(3, tame));
  }
  // A race index past the table is its last row, not the first.
  Loadout u = Uniform(9);
  u.belt = true;
  std::vector<GearPart> a, b;
  // BuildGear is called directly because Gear would look up Skel(42) and read past the race table.
  // Both calls use race 9's skeleton, leaving the race index as the one difference.
  render::BuildGear(42, 0, Skel(9), u, 0, a);
  render::BuildGear(9, 0, Skel(9), u, 0, b);
  ExpectSame(a, b);
  // The civilian variant -1 is the third, not a colour outside the civilian ones.
  Loadout l;
  l.garb = 0;
  l.civ = -1;
  // A plain C++ remainder would leave -1 negative and pick colour 5 - 1 = 4, the accent used for
  // patches. Wrapping to 2 picks 5 + 2 = 7.
  EXPECT_TRUE(SameRgb(Gear(0, l)[0].colour, render::kSt[0].color[7]));
}

}  // namespace
