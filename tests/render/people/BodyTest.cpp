/*
 * Checks the body meshes and skeletons built from a race row, a sex and a detail level, with no
 * graphics device involved. PlanOf restates the expected build order as a list of parts with their
 * counts, and Plan::Offset turns a part name into the index of its first vertex in the built mesh.
 * The tests use those offsets to read zones, joints, ring centres and sizes, or they change one
 * field in a copy of a race row and compare the two bodies. A new part, another order or another
 * segment count therefore has to be entered in PlanOf as well, and the exact counts in kSnap
 * change with it.
 */
#include "render/people/Body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace render::pv;
using render::BodyMesh;
using render::HVert;
using render::RaceDef;

// The parts of a body in build order with their vertex and triangle counts, from the segment-count rules of the
// primitives: a tube has round(along x detail) + 1 rings (at least 3), three more per cap and one more per zone
// change, each of round(around x detail) (at least 6) vertices; an ellipsoid round(rings x detail) + 1 (at least
// 5) rows of round(segs x detail) (at least 6).
struct Part {
  std::string name;
  int verts;
  int tris;
};

// Tube, Ell and Grid append one part per call, so the order of the calls is the vertex layout that
// Offset relies on.
struct Plan {
  // The detail factor: 1 for the low detail and 1.75 for the high one. Tube and Ell apply it
  // themselves, while Grid expects counts that are already scaled.
  float d;
  std::vector<Part> parts;

  // Halves round away from zero: 10 * 1.75 = 17.5 gives 18, and 14 * 1.75 = 24.5 gives 25. With
  // the two factors used here no nominal count falls below its minimum.
  int N(int nominal, int min) const {
    return std::max(min, static_cast<int>(std::lround(static_cast<float>(nominal) * d)));
  }
  // A vertex carries one zone, so a zone change needs a second ring at the same border. Example at
  // factor 1: Tube(8, 10, 2 caps) has 10 + 1 + 6 = 17 rings, so 136 vertices and 16 * 8 * 2 = 256
  // triangles.
  void Tube(const std::string& name, int around, int along, int caps, int changes = 0) {
    const int rows = N(along, 2) + 1 + 3 * caps + changes, m = N(around, 6);
    parts.push_back({name, rows * m, (rows - 1) * m * 2});
  }
  // The columns close on themselves without a doubled seam. Example at factor 1: 4 rings and 8
  // segments give 5 * 8 = 40 vertices and 4 * 8 * 2 = 64 triangles.
  void Ell(const std::string& name, int rings, int segs) {
    const int r = N(rings, 4), c = N(segs, 6);
    parts.push_back({name, (r + 1) * c, r * c * 2});
  }
  // Rows and columns count vertices. The last column joins the first, so a band between two rows
  // has as many quads as there are columns.
  void Grid(const std::string& name, int rows, int cols) {
    parts.push_back({name, rows * cols, (rows - 1) * cols * 2});
  }
  // Sums the vertices of the parts ahead of the first match, so a name must be unique within a
  // plan. An unknown name fails the test but still returns 0, and the test runs on.
  int Offset(const std::string& name) const {
    int o = 0;
    for (const Part& p : parts) {
      if (p.name == name) return o;
      o += p.verts;
    }
    ADD_FAILURE() << "no part " << name;
    return 0;
  }
  // The fallback to the first part needs a plan that is not empty; PlanOf begins with the trunk,
  // so its plans qualify.
  const Part& Get(const std::string& name) const {
    for (const Part& p : parts)
      if (p.name == name) return p;
    ADD_FAILURE() << "no part " << name;
    return parts.front();
  }
  int Verts() const {
    int n = 0;
    for (const Part& p : parts) n += p.verts;
    return n;
  }
  int Tris() const {
    int n = 0;
    for (const Part& p : parts) n += p.tris;
    return n;
  }
};

// The race row decides which optional parts appear, and a part that is left out moves the later
// ones forward. The tail has to stay last, because the tail tests count from the end of the mesh.
Plan PlanOf(const RaceDef& r, bool female, bool high) {
  Plan p{high ? 1.75f : 1.0f, {}};
  // At factor 1 this makes 30 + 1 + 3 + 4 = 38 rings of 24 vertices, 912 in all.
  p.Tube("trunk", 24, 30, 1, 4);  // zones 9, 10 (belt), 8, 11 (collar), 0
  if (female) {
    p.Ell("breast_l", 8, 12);
    p.Ell("breast_r", 8, 12);
  }
  p.Ell("badge", 4, 8);
  p.Ell("buckle", 4, 8);
  for (const char* s : {"_l", "_r"}) {
    p.Tube(std::string("leg") + s, 16, 26, 1, 1);  // trousers, boot leather
    p.Tube(std::string("boot") + s, 14, 10, 2);
    p.Tube(std::string("sole") + s, 14, 10, 2);
  }
  // The race's finger count includes the thumb and is held to 3 to 5, which leaves 2 to 4 fingers
  // besides the thumb.
  const int fingers = std::min(5, std::max(3, r.fingers)) - 1;
  for (const char* s : {"_l", "_r"}) {
    p.Tube(std::string("arm") + s, 14, 26, 1, 2);  // sleeve, cuff, skin
    p.Tube(std::string("palm") + s, 12, 6, 2);
    for (int i = 0; i < fingers; ++i) {
      p.Tube(std::string("finger") + s + std::to_string(i), 8, 12, 2);
      p.Ell(std::string("nail") + s + std::to_string(i), 4, 6);
    }
    p.Tube(std::string("thumb") + s, 7, 6, 2);
    p.Ell(std::string("thumbnail") + s, 4, 6);
  }
  p.Tube("neck", 16, 8, 0);
  if (r.gills)
    for (int i = 0; i < 6; ++i) p.Ell("gill" + std::to_string(i), 4, 8);
  // The grid sizes are cut to whole numbers, not rounded as in N. Both products are whole at
  // either factor: 48 * 1.75 = 84 and 56 * 1.75 = 98.
  p.Grid("head", static_cast<int>(48 * p.d) + 1, static_cast<int>(56 * p.d));
  for (const char* s : {"_l", "_r"}) {
    p.Ell(std::string("eyeball") + s, 10, 14);
    if (r.eyeKind != 2) {
      p.Ell(std::string("iris") + s, 6, 12);
      p.Ell(std::string("pupil") + s, 6, 10);
    }
    p.Tube(std::string("upperlid") + s, 8, 10, 2);
    p.Tube(std::string("lashes") + s, 6, 12, 2);
    p.Tube(std::string("lowerlid") + s, 8, 10, 2);
  }
  // Eyebrows go with the hair kinds that have a cap, which are 1, 2 and 4. A crest or locks
  // without a cap bring none.
  if (r.hairKind == 1 || r.hairKind == 2 || r.hairKind == 4) {
    p.Tube("brow_l", 8, 10, 2);
    p.Tube("brow_r", 8, 10, 2);
  }
  // Kind 2 has slits and a muzzle in place of nostrils, kind 3 has nostrils and a ridge, and a
  // kind above 3 adds no part.
  if (r.noseKind == 2) {
    p.Ell("slit_l", 4, 8);
    p.Ell("slit_r", 4, 8);
    p.Ell("muzzle", 6, 10);
  } else if (r.noseKind <= 3) {
    p.Ell("nostril_l", 4, 8);
    p.Ell("nostril_r", 4, 8);
    if (r.noseKind == 3) p.Tube("ridge", 8, 10, 2);
  }
  for (const char* s : {"_l", "_r"}) {
    const std::string e = std::string("ear") + s;
    // A kind outside 0 to 6 builds no ears, which a later test uses to take them away.
    switch (r.earKind) {
      case 0:
        p.Ell(e + "shell", 8, 12);
        p.Tube(e + "rim", 8, 22, 2);
        p.Ell(e + "lobe", 6, 10);
        p.Ell(e + "concha", 6, 10);
        p.Ell(e + "tragus", 6, 8);
        break;
      case 1: p.Tube(e, 10, 10, 2); break;
      case 2:
      case 3:
      case 6: p.Tube(e, 10, 12, 2); break;
      case 4:
        for (int k = 0; k < 3; ++k) p.Tube(e + std::to_string(k), 8, 10, 2);
        break;
      case 5: p.Ell(e, 4, 8); break;
      default: break;
    }
  }
  // The cap has as many columns as the head grid and half as many bands: 24 against 48.
  const auto cap = [&] { p.Grid("haircap", static_cast<int>(24 * p.d) + 1, static_cast<int>(56 * p.d)); };
  const auto locks = [&](int n) {
    for (int i = 0; i < n; ++i) p.Tube("lock" + std::to_string(i), 8, 12, 2);
  };
  // A body has one hair kind, so the lock numbers can start at 0 in each case without a name
  // appearing twice. Kind 6 and others not listed add nothing.
  switch (r.hairKind) {
    case 1: cap(); break;
    case 2: cap(), locks(9); break;
    case 3: p.Tube("crest", 10, 26, 2); break;
    case 4: cap(), locks(7); break;
    case 5: locks(6); break;
    default: break;
  }
  // Sets 3 and 4 both name their parts "spike", but one body takes a single case. Set 0 and
  // unknown sets add nothing.
  switch (r.hornKind) {
    case 1:
      p.Tube("ridge_l", 8, 10, 2);
      p.Tube("ridge_r", 8, 10, 2);
      break;
    case 2:
      p.Tube("horn_l", 10, 14, 2);
      p.Tube("horn_r", 10, 14, 2);
      break;
    case 3:
      p.Tube("horn_l", 10, 16, 2);
      p.Tube("horn_r", 10, 16, 2);
      for (int k = 0; k < 3; ++k) p.Tube("spike" + std::to_string(k), 8, 8, 2);
      break;
    case 4:
      for (int k = 0; k < 7; ++k) p.Tube("spike" + std::to_string(k), 8, 8, 2);
      break;
    default: break;
  }
  if (r.mandibles) {
    p.Tube("mandible_l", 8, 12, 2);
    p.Tube("mandible_r", 8, 12, 2);
  }
  // The tail has a cap at one end only: 22 + 1 + 3 = 26 rings of 12 vertices at factor 1, which is
  // 312.
  if (r.tail) p.Tube("tail", 12, 22, 1);
  return p;
}

// Compares the bytes, which is stricter than comparing the values: 0 and -0 count as different.
bool SameVerts(const HVert& a, const HVert& b) { return std::memcmp(&a, &b, sizeof(HVert)) == 0; }

// The vertex counts are compared first, because memcmp reads as many bytes as body a holds and
// would run past a shorter b.
bool SameBody(const BodyMesh& a, const BodyMesh& b) {
  return a.verts.size() == b.verts.size() && a.indices == b.indices &&
         std::memcmp(a.verts.data(), b.verts.data(), a.verts.size() * sizeof(HVert)) == 0 &&
         std::memcmp(&a.skeleton, &b.skeleton, sizeof(render::Skeleton)) == 0;
}

// The zone is stored as a float that holds a whole number, so an exact comparison works; each
// match adds 1.
int CountZone(const BodyMesh& b, int zone) {
  int n = 0;
  for (const HVert& v : b.verts) n += v.region == static_cast<float>(zone);
  return n;
}

// The longer body holds the shorter one's vertices in order, with exactly `extra` vertices inserted in one run.
void ExpectOneInsertion(const BodyMesh& shorter, const BodyMesh& longer, int extra) {
  // The assertion has to stop the test here, since the loops below index the longer body by
  // positions taken from the shorter one.
  ASSERT_EQ(longer.verts.size(), shorter.verts.size() + extra);
  std::size_t p = 0;
  while (p < shorter.verts.size() && SameVerts(shorter.verts[p], longer.verts[p])) ++p;
  // The tail end is matched only over vertices the front did not claim, so none is counted twice.
  // Example: ABCD against ABXXCD gives p = 2 and s = 2, together the 4 vertices of the shorter
  // body.
  std::size_t s = 0;
  while (s < shorter.verts.size() - p &&
         SameVerts(shorter.verts[shorter.verts.size() - 1 - s], longer.verts[longer.verts.size() - 1 - s]))
    ++s;
  EXPECT_EQ(p + s, shorter.verts.size()) << "the rest of the body changed";
}

// The average of a run of vertices. Over one evenly spaced ring, or a whole symmetric part, this
// is its centre. The count must not be 0.
Vec3 Mean(const BodyMesh& b, int first, int count) {
  Vec3 m;
  for (int i = 0; i < count; ++i) m = m + b.verts[first + i].pos;
  return m * (1.0f / static_cast<float>(count));
}

TEST(Body, CountsFollowThePartsInBuildOrder) {
  // Ten races, two sexes and two detail levels make 40 bodies.
  for (int r = 0; r < 10; ++r)
    for (int sex = 0; sex < 2; ++sex)
      for (int detail = 0; detail < 2; ++detail) {
        const BodyMesh b = render::BuildBody(render::kRaces[r], sex, detail);
        const Plan p = PlanOf(render::kRaces[r], sex == 1, detail == 1);
        SCOPED_TRACE(testing::Message() << render::kRaces[r].key << " sex " << sex << " detail " << detail);
        // A wrong total ends the test at once, because the offsets below would point into other
        // parts or past the end.
        ASSERT_EQ(b.verts.size(), static_cast<std::size_t>(p.Verts()));
        ASSERT_EQ(b.indices.size(), static_cast<std::size_t>(p.Tris()) * 3);
        // Spot checks that the blocks sit where the order puts them.
        const int head = p.Offset("head");
        for (int i = 0; i < p.Get("head").verts; ++i) {
          // The head grid is shared between the neck joint, 3, and the head joint, 4, and lies
          // wholly in the skin zone, 0.
          ASSERT_EQ(b.verts[head + i].bone0, 3);
          ASSERT_EQ(b.verts[head + i].bone1, 4);
          ASSERT_EQ(b.verts[head + i].region, 0);
        }
        const int eye = p.Offset("eyeball_l");
        // An eye of kind 2 is one ball in the iris zone, 4; the others have a white ball in zone 3
        // with iris and pupil on top.
        EXPECT_EQ(b.verts[eye].region, render::kRaces[r].eyeKind == 2 ? 4 : 3);
        EXPECT_EQ(b.verts[p.Offset("badge")].region, 11);
        EXPECT_EQ(b.verts[p.Offset("sole_r")].region, 5);
        EXPECT_EQ(b.verts[p.Offset("thumbnail_r")].region, 6);
        // Joints 8 to 10 are the right arm, so the right thumbnail hangs on its last joint.
        EXPECT_EQ(b.verts[p.Offset("thumbnail_r")].bone0, 10);
      }
}

// The result may depend on the arguments alone. Comparing bytes also shows up a field left unset
// or state carried over from an earlier build.
TEST(Body, TwoBuildsAreIdentical) {
  for (int r : {0, 4, 9}) {
    const BodyMesh a = render::BuildBody(render::kRaces[r], 1, 1);
    const BodyMesh b = render::BuildBody(render::kRaces[r], 1, 1);
    EXPECT_TRUE(SameBody(a, b)) << r;
  }
}

TEST(Body, SexAndDetailArguments) {
  const RaceDef& r = render::kRaces[2];
  // A sex other than 1 builds the male body, a detail above 1 counts as high and one below 0 as
  // low. The last line makes sure that SameBody can tell two bodies apart.
  EXPECT_TRUE(SameBody(render::BuildBody(r, 2, 0), render::BuildBody(r, 0, 0)));
  EXPECT_TRUE(SameBody(render::BuildBody(r, -1, 0), render::BuildBody(r, 0, 0)));
  EXPECT_TRUE(SameBody(render::BuildBody(r, 0, 3), render::BuildBody(r, 0, 1)));
  EXPECT_TRUE(SameBody(render::BuildBody(r, 0, -2), render::BuildBody(r, 0, 0)));
  EXPECT_FALSE(SameBody(render::BuildBody(r, 1, 0), render::BuildBody(r, 0, 0)));
}

TEST(Body, TerranMaleSkeleton) {
  const BodyMesh b = render::BuildBody(render::kRaces[0], 0, 0);
  const render::Skeleton& s = b.skeleton;
  const float h = 1.78f;
  EXPECT_FLOAT_EQ(s.height, h);
  EXPECT_FLOAT_EQ(s.crownHeight, h);
  // The expected heights work out as fractions of 1.78: hip 0.525, neck 0.83 and head base 0.865.
  EXPECT_NEAR(s.hipHeight, 0.9345f, 1e-6f);
  EXPECT_NEAR(s.joint[3].y, 1.4774f, 1e-6f);              // neckY
  EXPECT_NEAR(s.joint[4].y - 0.01f * h, 1.5397f, 1e-6f);  // headBase
  EXPECT_NEAR(s.kneeHeight, 0.50730f, 1e-5f);
  EXPECT_NEAR(s.ankleHeight, 0.0857143f * 0.9345f, 1e-6f);
  EXPECT_NEAR(s.shoulderHeight, 1.45070f, 1e-5f);
  // The left side has negative x, hence the minus signs in this test.
  EXPECT_NEAR(-s.joint[5].x, 0.1869f, 1e-6f);            // SW
  // The left hip joint sits at 0.53 of the half hip width, so dividing by 0.53 gives that width
  // back.
  EXPECT_NEAR(-s.joint[11].x / 0.53f, 0.16732f, 1e-6f);  // HW
  // The wrist must clear both the hip and the shoulder. Here the hip decides: 0.16732 + 0.0712 =
  // 0.23852 against 0.1869 + 0.0356 = 0.2225.
  const float wristX = std::max(0.16732f + 0.04f * h, 0.1869f + 0.02f * h);
  EXPECT_NEAR(-s.joint[7].x, wristX, 1e-6f);
  // The elbow lies 55 percent of the way out from shoulder to wrist: 0.1869 + 0.55 * 0.05162 =
  // 0.2153.
  EXPECT_NEAR(-s.joint[6].x, 0.1869f + 0.55f * (wristX - 0.1869f), 1e-6f);
  EXPECT_NEAR(s.joint[6].y, 1.4507f - 0.186f * h, 1e-5f);
  EXPECT_NEAR(s.joint[7].y, 1.4507f - 0.332f * h, 1e-5f);
  // The right arm and leg joints come three places after the left ones and must mirror them
  // exactly in x.
  for (int j : {5, 6, 7, 11, 12, 13}) {
    EXPECT_EQ(s.joint[j + 3].x, -s.joint[j].x);
    EXPECT_EQ(s.joint[j + 3].y, s.joint[j].y);
    EXPECT_EQ(s.joint[j + 3].z, s.joint[j].z);
  }
  const int parents[20] = {-1, 0, 1, 2, 3, 2, 5, 6, 2, 8, 9, 0, 11, 12, 0, 14, 15, 0, 17, 18};
  // A parent has a lower index than its child, so one pass in index order meets the parents first.
  for (int j = 0; j < 20; ++j) EXPECT_EQ(s.parent[j], parents[j]) << j;
  EXPECT_STREQ(render::kJointNames[0], "pelvis");
  EXPECT_STREQ(render::kJointNames[19], "tail2");
  // A body without a tail still has the three tail joints. They share one point behind the hip, at
  // z = -0.1246 for this height.
  for (int j = 17; j < 20; ++j) {
    EXPECT_EQ(s.joint[j].x, 0);
    EXPECT_EQ(s.joint[j].y, s.hipHeight);
    EXPECT_FLOAT_EQ(s.joint[j].z, -0.07f * h);
  }
}

TEST(Body, TailJointsFollowTheTail) {
  const RaceDef& kresh = render::kRaces[4];
  const BodyMesh b = render::BuildBody(kresh, 0, 0);
  const render::Skeleton& s = b.skeleton;
  // The race's tail length is a fraction of body height, so it is multiplied by the height before
  // use.
  const float h = kresh.heightMale, TL = kresh.tailLength * h;
  EXPECT_NEAR(s.joint[17].y, s.hipHeight + 0.01f * h, 1e-6f);
  EXPECT_NEAR(s.joint[17].z, -0.075f * h, 1e-6f);
  EXPECT_LT(s.joint[18].z, s.joint[17].z);
  EXPECT_LT(s.joint[19].z, s.joint[18].z);
  // The last joint stays ahead of the tip, which lies a further 0.85 TL back from the root.
  EXPECT_GT(s.joint[19].z, -0.075f * h - 0.85f * TL);
  // The tail tip never sinks below 0.07 h.
  const Plan p = PlanOf(kresh, false, false);
  // The tail is the last part, so the loop can run from its offset to the end of the mesh.
  const int tail = p.Offset("tail");
  for (int i = tail; i < static_cast<int>(b.verts.size()); ++i) {
    EXPECT_EQ(b.verts[i].region, 0);
    // The 0.07 h limit is for the line through the middle of the tail; 0.05 h is taken off to
    // leave room for the thickness around it.
    EXPECT_GT(b.verts[i].pos.y, 0.07f * h - 0.05f * h);
    EXPECT_GE(b.verts[i].bone0, 0);
  }
  // The ring at the tip's end of the spine (before the three cap rings) is centred on the last spine point.
  const Vec3 tip = Mean(b, static_cast<int>(b.verts.size()) - 4 * 12, 12);
  EXPECT_NEAR(tip.y, s.hipHeight + 0.01f * h - 0.75f * TL, 1e-5f);
  EXPECT_NEAR(tip.z, -0.075f * h - 0.85f * TL, 1e-5f);
}

TEST(Body, MeshInvariants) {
  for (int r = 0; r < 10; ++r)
    for (int sex = 0; sex < 2; ++sex)
      for (int detail = 0; detail < 2; ++detail) {
        const BodyMesh b = render::BuildBody(render::kRaces[r], sex, detail);
        SCOPED_TRACE(testing::Message() << render::kRaces[r].key << " sex " << sex << " detail " << detail);
        ASSERT_EQ(b.indices.size() % 3, 0u);
        // An index past the vertex list stops the test, as the mesh could not be drawn with it.
        for (std::uint32_t i : b.indices) ASSERT_LT(i, b.verts.size());
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        // Faulty vertices are counted and reported once per body, instead of giving one failure
        // for each of thousands.
        int bad = 0;
        for (const HVert& v : b.verts) {
          const bool finite = std::isfinite(v.pos.x) && std::isfinite(v.pos.y) && std::isfinite(v.pos.z);
          const bool unit = std::fabs(Length(v.nrm) - 1) < 1e-4f;
          // Zone and joint numbers travel as floats, so a fraction here would mean that something
          // had blended them.
          const bool ints =
              v.region == std::floor(v.region) && v.bone0 == std::floor(v.bone0) && v.bone1 == std::floor(v.bone1);
          const bool ranges = v.region >= 0 && v.region <= 12 && v.bone0 >= 0 && v.bone0 < 20 && v.bone1 >= 0 &&
                              v.bone1 < 20 && v.weight >= 0 && v.weight <= 1 && v.ao >= 0 && v.ao <= 1 && v.tint >= 0 &&
                              v.tint <= 1;
          // The two joints lie on one chain, and one joint carries the whole weight.
          const auto ancestor = [&](int a, int d) {
            // Climbs from d through its parents until the root's parent, -1. A joint counts as its
            // own ancestor, so a vertex on a single joint passes too.
            for (int j = d; j >= 0; j = render::kJointParents[j])
              if (j == a) return true;
            return false;
          };
          const int b0 = static_cast<int>(v.bone0), b1 = static_cast<int>(v.bone1);
          // The range tests come first so that a joint number out of range does not index the
          // parent table; the ranges check has already marked such a vertex.
          const bool chain = b0 < 0 || b1 < 0 || b0 >= 20 || b1 >= 20 || ancestor(b0, b1) || ancestor(b1, b0);
          // The weight is the share of the second joint, so it must be 0 when both joints are the
          // same.
          const bool single = b0 != b1 || v.weight == 0;
          if (!(finite && unit && ints && ranges && chain && single)) ++bad;
          lo = {std::min(lo.x, v.pos.x), std::min(lo.y, v.pos.y), std::min(lo.z, v.pos.z)};
          hi = {std::max(hi.x, v.pos.x), std::max(hi.y, v.pos.y), std::max(hi.z, v.pos.z)};
        }
        EXPECT_EQ(bad, 0);
        const render::Skeleton& s = b.skeleton;
        // The bounds must equal the smallest and largest vertex positions exactly, since both are
        // taken from the same floats.
        EXPECT_EQ(s.boundsMin.x, lo.x);
        EXPECT_EQ(s.boundsMin.y, lo.y);
        EXPECT_EQ(s.boundsMin.z, lo.z);
        EXPECT_EQ(s.boundsMax.x, hi.x);
        EXPECT_EQ(s.boundsMax.y, hi.y);
        EXPECT_EQ(s.boundsMax.z, hi.z);
        EXPECT_EQ(s.crownHeight, s.height);
        EXPECT_GT(lo.y, -1e-3f);  // nothing below the soles
        // Hair, crests and horns may rise above the nominal height. The terran male reaches
        // 1.78674 at height 1.78, well inside the allowance of 0.1068.
        EXPECT_NEAR(hi.y, s.height, 0.06f * s.height);
      }
}

// A copy of a row with one shape choice changed adds or removes exactly that part.
TEST(Body, ShapeChoicesAddOrRemoveTheirParts) {
  // The base is the low detail male, so the counts in this test are those at factor 1.
  const RaceDef terran = render::kRaces[0];
  const BodyMesh base = render::BuildBody(terran, 0, 0);
  const Plan plan = PlanOf(terran, false, false);

  RaceDef gills = terran;
  gills.gills = 1;
  const BodyMesh withGills = render::BuildBody(gills, 0, 0);
  // Six gills of 5 rows by 8 vertices.
  ExpectOneInsertion(base, withGills, 6 * 40);
  // The gills are built between neck and head, so in the changed body they begin where the head
  // began in the base.
  const int neckEnd = plan.Offset("head");
  for (int i = 0; i < 240; ++i) {
    EXPECT_EQ(withGills.verts[neckEnd + i].region, 1);
    EXPECT_EQ(withGills.verts[neckEnd + i].bone0, 3);
  }

  RaceDef noEars = terran;
  // Kind 7 matches no ear shape. The base body is therefore the longer one here, and the arguments
  // swap places.
  noEars.earKind = 7;
  const int ears = 2 * (108 + 232 + 70 + 70 + 56);
  ExpectOneInsertion(render::BuildBody(noEars, 0, 0), base, ears);

  RaceDef ridge = terran;
  ridge.noseKind = 3;
  // The nose ridge has 17 rings of 8 vertices.
  ExpectOneInsertion(base, render::BuildBody(ridge, 0, 0), 136);

  RaceDef mandibles = terran;
  mandibles.mandibles = 1;
  const BodyMesh withMandibles = render::BuildBody(mandibles, 0, 0);
  // One mandible has 12 + 1 + 6 = 19 rings of 8 vertices, and all of them are in the horn zone, 6.
  ExpectOneInsertion(base, withMandibles, 2 * 152);
  EXPECT_EQ(CountZone(withMandibles, 6), CountZone(base, 6) + 2 * 152);

  RaceDef tail = terran;
  tail.tail = 1;
  tail.tailLength = 0.5f;
  const BodyMesh withTail = render::BuildBody(tail, 0, 0);
  ASSERT_EQ(withTail.verts.size(), base.verts.size() + 312);
  // The tail comes last, so the vertices ahead of it must stay byte for byte the same even though
  // the tail joints move.
  for (std::size_t i = 0; i < base.verts.size(); ++i) ASSERT_TRUE(SameVerts(base.verts[i], withTail.verts[i])) << i;

  // Whole eyeballs in the iris colour: no white, iris or pupil parts.
  RaceDef dark = terran;
  dark.eyeKind = 2;
  const BodyMesh darkEyes = render::BuildBody(dark, 0, 0);
  // Per eye the iris (7 * 12 = 84) and the pupil (7 * 10 = 70) disappear.
  EXPECT_EQ(darkEyes.verts.size(), base.verts.size() - 2 * (84 + 70));
  EXPECT_EQ(CountZone(darkEyes, 3), 0);
  // The eyeball keeps its 11 * 14 = 154 vertices and changes from zone 3 to zone 4.
  EXPECT_EQ(CountZone(darkEyes, 4), 2 * 154);

  // No hair: neither the shell nor the eyebrows, and nothing else in the hair zone.
  RaceDef bald = terran;
  bald.hairKind = 6;
  const BodyMesh noHair = render::BuildBody(bald, 0, 0);
  // The cap has 25 * 56 = 1400 vertices and each eyebrow 136. The same sum is the base's whole
  // hair zone, so nothing else uses that zone.
  EXPECT_EQ(noHair.verts.size(), base.verts.size() - 1400 - 2 * 136);
  EXPECT_EQ(CountZone(noHair, 2), 0);
  EXPECT_EQ(CountZone(base, 2), 1400 + 2 * 136);

  // Brow ridges are skin, or horn where the mouth has mandibles; an unknown horn set builds nothing.
  RaceDef ridges = terran;
  ridges.hornKind = 1;
  const BodyMesh skinRidges = render::BuildBody(ridges, 0, 0);
  ExpectOneInsertion(base, skinRidges, 2 * 136);
  EXPECT_EQ(CountZone(skinRidges, 6), CountZone(base, 6));
  ridges.mandibles = 1;
  // Here the ridges' 2 * 136 vertices count as horn along with the mandibles' 2 * 152, while
  // without mandibles the ridges added nothing to zone 6.
  EXPECT_EQ(CountZone(render::BuildBody(ridges, 0, 0), 6), CountZone(base, 6) + 2 * 136 + 2 * 152);

  const RaceDef kresh = render::kRaces[4];
  RaceDef hornless = kresh;
  hornless.hornKind = 5;
  // One horn has 14 + 1 + 6 = 21 rings of 10 vertices.
  ExpectOneInsertion(render::BuildBody(hornless, 0, 0), render::BuildBody(kresh, 0, 0), 2 * 210);
}

TEST(Body, CrestIsBoneWithBrowRidgesElseHair) {
  const RaceDef tharessi = render::kRaces[3];  // crest, horn set 1
  const BodyMesh bony = render::BuildBody(tharessi, 0, 0);
  // Zone 6 also holds the nails: five per hand, each 5 * 6 = 30 vertices. The crest has 26 + 1 + 6
  // = 33 rings of 10.
  const int nails = 2 * 5 * 30, crest = 33 * 10;
  EXPECT_EQ(CountZone(bony, 6), nails + crest);
  EXPECT_EQ(CountZone(bony, 2), 0);

  RaceDef hairy = tharessi;
  hairy.hornKind = 0;
  const BodyMesh hair = render::BuildBody(hairy, 0, 0);
  EXPECT_EQ(CountZone(hair, 6), nails);
  EXPECT_EQ(CountZone(hair, 2), crest);
  // The hair crest sweeps up and back past the skull.
  const Plan p = PlanOf(hairy, false, false);
  float hairBack = 0, boneBack = 0;
  for (int i = 0; i < crest; ++i) {
    // One plan serves both bodies, because the brow ridges are built after the crest and do not
    // move its offset.
    hairBack = std::min(hairBack, hair.verts[p.Offset("crest") + i].pos.z);
    boneBack = std::min(boneBack, bony.verts[p.Offset("crest") + i].pos.z);
  }
  // Back is negative z, and the hair crest must reach further by more than 0.015 of the body
  // height.
  EXPECT_LT(hairBack, boneBack - 0.5f * bony.skeleton.height * 0.03f);

  // For this race zone 2 holds the crest and nothing more, so it has no eyebrows.
  EXPECT_EQ(CountZone(render::BuildBody(render::kRaces[7], 0, 0), 2), crest);  // Vael: hair crest
}

struct Hand {
  // Four slots fit the largest hand, since the thumb is not measured. Slots beyond the finger
  // count stay 0.
  float width, radius[4], length[4];
  int fingers;
};

// The left hand's palm width and each finger's base radius and length, read off the built rings.
Hand MeasureHand(const RaceDef& r) {
  const BodyMesh b = render::BuildBody(r, 0, 0);
  // The plan must use the same row, sex and detail as the mesh, or the offsets would point into
  // other parts.
  const Plan p = PlanOf(r, false, false);
  Hand h{};
  // Three cap rings come first, then seven palm rings numbered 0 to 6. Ring 4 is the one at t = 4
  // / 6.
  const int palm = p.Offset("palm_l"), ring = palm + (3 + 4) * 12;  // t = 2/3: the full width
  // Vertex 3 of 12 is a quarter turn round the ring. Its distance from the centre is the half
  // width, which is what this field holds.
  h.width = Length(b.verts[ring + 3].pos - Mean(b, ring, 12));
  h.fingers = std::min(5, std::max(3, r.fingers)) - 1;
  for (int i = 0; i < h.fingers; ++i) {
    const int f = p.Offset("finger_l" + std::to_string(i));
    // A finger has 3 cap rings, 13 spine rings and 3 more cap rings, each of 8 vertices, so the
    // spine runs from ring 3 to ring 15.
    const Vec3 base = Mean(b, f + 3 * 8, 8), tip = Mean(b, f + 15 * 8, 8);
    h.radius[i] = Length(b.verts[f + 3 * 8].pos - base);
    // The fingers hang straight down in the built pose, so the drop in y is their length.
    h.length[i] = base.y - tip.y;
  }
  return h;
}

TEST(Body, FourFingeredHandsHaveThreeLongerThickerFingers) {
  // Both rows start as the same race and differ in the finger count alone, so the ratios below
  // come from that change.
  RaceDef five = render::kRaces[0], four = five;
  four.fingers = 4;
  const Hand a = MeasureHand(five), b = MeasureHand(four);
  ASSERT_EQ(a.fingers, 4);
  ASSERT_EQ(b.fingers, 3);
  const float h = five.heightMale;
  EXPECT_NEAR(a.width, 0.022f * h, 1e-5f);
  EXPECT_NEAR(b.width / a.width, 1.1f, 1e-4f);
  EXPECT_NEAR(a.radius[0], 0.0052f * h, 1e-6f);
  EXPECT_NEAR(b.radius[0] / a.radius[0], 1.22f, 1e-4f);
  // The rearmost finger (at -0.72 W) loses a further 0.08 of the base length.
  EXPECT_NEAR(a.length[0], 0.046f * h * (1 - 0.18f * 0.72f - 0.08f), 1e-5f);
  // The first and last of four fingers sit equally far from the middle, so their ratio isolates
  // the extra 0.08: 0.7904 / 0.8704 = 0.908.
  EXPECT_NEAR(a.length[0] / a.length[3], (1 - 0.1296f - 0.08f) / (1 - 0.1296f), 1e-4f);
  EXPECT_NEAR(b.length[0] / a.length[0], 1.12f, 1e-4f);
  // At z 0 there is no loss for distance, which leaves the base length times the 1.12 for three
  // fingers.
  EXPECT_NEAR(b.length[1], 0.046f * h * 1.12f, 1e-5f);  // the middle one of three sits at z 0

  RaceDef two = five, nine = five, three = five;
  two.fingers = 2;
  nine.fingers = 9;
  three.fingers = 3;
  // Counts outside 3 to 5 build the same body as the nearest limit, down to the byte.
  EXPECT_TRUE(SameBody(render::BuildBody(two, 0, 0), render::BuildBody(three, 0, 0)));
  EXPECT_TRUE(SameBody(render::BuildBody(nine, 0, 0), render::BuildBody(five, 0, 0)));
  EXPECT_EQ(MeasureHand(three).fingers, 2);
}

TEST(Body, FemaleFactors) {
  const RaceDef& r = render::kRaces[0];
  const BodyMesh m = render::BuildBody(r, 0, 0), f = render::BuildBody(r, 1, 0);
  const float hm = r.heightMale, hf = r.heightFemale;
  // Joint positions are divided by body height first, because the two sexes differ in height and
  // only the proportion is under test.
  EXPECT_NEAR(-f.skeleton.joint[5].x / hf, 0.9f * -m.skeleton.joint[5].x / hm, 1e-6f);     // shoulders
  EXPECT_NEAR(-f.skeleton.joint[11].x / hf, 1.09f * -m.skeleton.joint[11].x / hm, 1e-6f);  // hips
  const Plan p = PlanOf(r, true, false);
  // Breasts at +-0.046 h, in the tunic zone, on the chest joint.
  const Vec3 left = Mean(f, p.Offset("breast_l"), p.Get("breast_l").verts);
  EXPECT_NEAR(left.x, -0.046f * hf, 1e-5f);
  EXPECT_EQ(f.verts[p.Offset("breast_r")].region, 8);
  EXPECT_EQ(f.verts[p.Offset("breast_r")].bone0, 2);
}

TEST(Body, HeadGridSizes) {
  const RaceDef& r = render::kRaces[0];
  for (int detail : {0, 1}) {
    const Plan p = PlanOf(r, false, detail == 1);
    // Low detail has 48 + 1 rows of 56, high detail 84 + 1 rows of 98.
    EXPECT_EQ(p.Get("head").verts, detail ? 85 * 98 : 49 * 56);
    EXPECT_EQ(p.Get("haircap").verts, detail ? 43 * 98 : 25 * 56);
    const BodyMesh b = render::BuildBody(r, 0, detail);
    // The head grid starts at the neck's bottom (phi -pi/2) and its weight reaches the head above sin phi -0.6.
    const int head = p.Offset("head");
    const int cols = detail ? 98 : 56;
    // The first vertex of the head grid lies in the bottom row and still has 0.4 of its weight on
    // the head joint; the last one, at the top, follows the head fully.
    EXPECT_FLOAT_EQ(b.verts[head].weight, 0.4f);
    EXPECT_FLOAT_EQ(b.verts[head + p.Get("head").verts - 1].weight, 1.0f);
    // One row back from the end of the head grid is the start of its top row, which lies at full
    // body height.
    EXPECT_NEAR(b.verts[head + p.Get("head").verts - cols].pos.y, b.skeleton.height, 1e-5f);  // the crown
    // The hair cap covers the crown above the scalp.
    EXPECT_GT(b.verts[p.Offset("haircap") + p.Get("haircap").verts - 1].pos.y, b.skeleton.height);
  }
}

// Vertex and triangle counts are exact; bounds and joints within a tolerance for the last bits of libm.
struct Snap {
  int verts, tris;
  float lo[3], hi[3];
  // The left wrist is joint 7 and the left foot joint 13. For joint 19 only y and z are kept, in
  // that order.
  float hand[3], foot[3], tail2[2];
};

// clang-format off
const Snap kSnap[40] = {
    {12942, 24504, {-0.27910f, 0.00021f, -0.16654f}, {0.27910f, 1.78674f, 0.23646f}, {-0.23852f, 0.85974f, 0.00712f}, {-0.07804f, 0.08010f, -0.01068f}, {0.93450f, -0.12460f}},  // terran male low
    {36854, 71268, {-0.27920f, 0.00002f, -0.16681f}, {0.27881f, 1.78676f, 0.23646f}, {-0.23852f, 0.85974f, 0.00712f}, {-0.07804f, 0.08010f, -0.01068f}, {0.93450f, -0.12460f}},  // terran male high
    {13158, 24888, {-0.26568f, 0.00019f, -0.15438f}, {0.26568f, 1.65625f, 0.21919f}, {-0.23506f, 0.79695f, 0.00660f}, {-0.07885f, 0.07425f, -0.00990f}, {0.86625f, -0.11550f}},  // terran female low
    {37484, 72444, {-0.26568f, 0.00002f, -0.15463f}, {0.26544f, 1.65626f, 0.21919f}, {-0.23506f, 0.79695f, 0.00660f}, {-0.07885f, 0.07425f, -0.00990f}, {0.86625f, -0.11550f}},  // terran female high
    {13618, 25864, {-0.28469f, 0.00023f, -0.25143f}, {0.28469f, 1.97122f, 0.26038f}, {-0.24790f, 0.91978f, 0.00784f}, {-0.07906f, 0.09128f, -0.01176f}, {1.06489f, -0.13720f}},  // ilvari male low
    {38272, 74120, {-0.28471f, 0.00002f, -0.25132f}, {0.28432f, 1.97165f, 0.26038f}, {-0.24790f, 0.91978f, 0.00784f}, {-0.07906f, 0.09128f, -0.01176f}, {1.06489f, -0.13720f}},  // ilvari male high
    {13834, 26248, {-0.28063f, 0.00022f, -0.23830f}, {0.28063f, 1.87065f, 0.24709f}, {-0.24973f, 0.87285f, 0.00744f}, {-0.08177f, 0.08662f, -0.01116f}, {1.01056f, -0.13020f}},  // ilvari female low
    {38902, 75296, {-0.28063f, 0.00002f, -0.23808f}, {0.28038f, 1.87105f, 0.24709f}, {-0.24973f, 0.87285f, 0.00744f}, {-0.08177f, 0.08662f, -0.01116f}, {1.01056f, -0.13020f}},  // ilvari female high
    {10960, 20720, {-0.26216f, 0.00020f, -0.16095f}, {0.26216f, 1.72000f, 0.22849f}, {-0.22725f, 0.80049f, 0.00688f}, {-0.07390f, 0.07557f, -0.01032f}, {0.88170f, -0.12040f}},  // seluun male low
    {30850, 59580, {-0.26221f, 0.00002f, -0.16121f}, {0.26185f, 1.72000f, 0.22849f}, {-0.22725f, 0.80049f, 0.00688f}, {-0.07390f, 0.07557f, -0.01032f}, {0.88170f, -0.12040f}},  // seluun male high
    {11176, 21104, {-0.26546f, 0.00020f, -0.15720f}, {0.26546f, 1.68000f, 0.22318f}, {-0.23589f, 0.78187f, 0.00672f}, {-0.07868f, 0.07382f, -0.01008f}, {0.86120f, -0.11760f}},  // seluun female low
    {31480, 60756, {-0.26546f, 0.00002f, -0.15746f}, {0.26523f, 1.68000f, 0.22318f}, {-0.23589f, 0.78187f, 0.00672f}, {-0.07868f, 0.07382f, -0.01008f}, {0.86120f, -0.11760f}},  // seluun female high
    {11276, 21400, {-0.29929f, 0.00022f, -0.17590f}, {0.29929f, 1.90655f, 0.24975f}, {-0.25192f, 0.89288f, 0.00752f}, {-0.08242f, 0.08445f, -0.01128f}, {0.98528f, -0.13160f}},  // tharessi male low
    {31726, 61412, {-0.29930f, 0.00002f, -0.17618f}, {0.29885f, 1.90734f, 0.24975f}, {-0.25192f, 0.89288f, 0.00752f}, {-0.08242f, 0.08445f, -0.01128f}, {0.98528f, -0.13160f}},  // tharessi male high
    {11492, 21784, {-0.29074f, 0.00021f, -0.16841f}, {0.29074f, 1.82542f, 0.23912f}, {-0.25643f, 0.85489f, 0.00720f}, {-0.08602f, 0.08086f, -0.01080f}, {0.94335f, -0.12600f}},  // tharessi female low
    {32356, 62588, {-0.29074f, 0.00002f, -0.16869f}, {0.29048f, 1.82617f, 0.23912f}, {-0.25643f, 0.85489f, 0.00720f}, {-0.08602f, 0.08086f, -0.01080f}, {0.94335f, -0.12600f}},  // tharessi female high
    {10716, 20328, {-0.33492f, 0.00022f, -1.05435f}, {0.33492f, 1.92208f, 0.25506f}, {-0.27629f, 0.91459f, 0.00768f}, {-0.08838f, 0.08444f, -0.01152f}, {0.50309f, -0.71880f}},  // kresh male low
    {30357, 58760, {-0.33492f, 0.00002f, -1.05434f}, {0.33435f, 1.92208f, 0.25506f}, {-0.27629f, 0.91459f, 0.00768f}, {-0.08838f, 0.08444f, -0.01152f}, {0.50309f, -0.71880f}},  // kresh male high
    {10932, 20712, {-0.31377f, 0.00021f, -1.00966f}, {0.31377f, 1.84199f, 0.24444f}, {-0.27155f, 0.87648f, 0.00736f}, {-0.09233f, 0.08092f, -0.01104f}, {0.48213f, -0.68885f}},  // kresh female low
    {30987, 59936, {-0.31383f, 0.00002f, -1.00965f}, {0.31343f, 1.84199f, 0.24444f}, {-0.27155f, 0.87648f, 0.00736f}, {-0.09233f, 0.08092f, -0.01104f}, {0.48213f, -0.68885f}},  // kresh female high
    {13786, 26232, {-0.38975f, 0.00024f, -0.25914f}, {0.38975f, 2.10907f, 0.27632f}, {-0.32115f, 0.97773f, 0.00832f}, {-0.10031f, 0.09193f, -0.01248f}, {1.07255f, -0.14560f}},  // vorrak male low
    {38586, 74804, {-0.38972f, 0.00002f, -0.25863f}, {0.38906f, 2.10907f, 0.27632f}, {-0.32115f, 0.97773f, 0.00832f}, {-0.10031f, 0.09193f, -0.01248f}, {1.07255f, -0.14560f}},  // vorrak male high
    {14002, 26616, {-0.35392f, 0.00023f, -0.24668f}, {0.35392f, 2.00767f, 0.26303f}, {-0.30236f, 0.93072f, 0.00792f}, {-0.10408f, 0.08751f, -0.01188f}, {1.02098f, -0.13860f}},  // vorrak female low
    {39216, 75980, {-0.35403f, 0.00002f, -0.24619f}, {0.35354f, 2.00767f, 0.26303f}, {-0.30236f, 0.93072f, 0.00792f}, {-0.10408f, 0.08751f, -0.01188f}, {1.02098f, -0.13860f}},  // vorrak female high
    {12562, 23872, {-0.22917f, 0.00018f, -0.66480f}, {0.22917f, 1.59040f, 0.20192f}, {-0.20082f, 0.67838f, 0.00608f}, {-0.06531f, 0.06471f, -0.00912f}, {0.46711f, -0.46149f}},  // tokavi male low
    {35647, 69080, {-0.22916f, 0.00001f, -0.66480f}, {0.22886f, 1.59040f, 0.20192f}, {-0.20082f, 0.67838f, 0.00608f}, {-0.06531f, 0.06471f, -0.00912f}, {0.46711f, -0.46149f}},  // tokavi male high
    {12778, 24256, {-0.22995f, 0.00017f, -0.63808f}, {0.22995f, 1.52762f, 0.19395f}, {-0.20500f, 0.65160f, 0.00584f}, {-0.06837f, 0.06216f, -0.00876f}, {0.44867f, -0.44327f}},  // tokavi female low
    {36277, 70256, {-0.22995f, 0.00001f, -0.63807f}, {0.22976f, 1.52762f, 0.19395f}, {-0.20500f, 0.65160f, 0.00584f}, {-0.06837f, 0.06216f, -0.00876f}, {0.44867f, -0.44327f}},  // tokavi female high
    {10600, 20184, {-0.27464f, 0.00021f, -0.18805f}, {0.27464f, 1.86468f, 0.24444f}, {-0.23791f, 0.88129f, 0.00736f}, {-0.07664f, 0.08422f, -0.01104f}, {0.98253f, -0.12880f}},  // vael male low
    {29848, 57896, {-0.27470f, 0.00002f, -0.18815f}, {0.27433f, 1.86545f, 0.24444f}, {-0.23791f, 0.88129f, 0.00736f}, {-0.07664f, 0.08422f, -0.01104f}, {0.98253f, -0.12880f}},  // vael male high
    {10816, 20568, {-0.27492f, 0.00021f, -0.18192f}, {0.27492f, 1.80388f, 0.23646f}, {-0.24446f, 0.85256f, 0.00712f}, {-0.08081f, 0.08147f, -0.01068f}, {0.95049f, -0.12460f}},  // vael female low
    {30478, 59072, {-0.27493f, 0.00002f, -0.18202f}, {0.27469f, 1.80462f, 0.23646f}, {-0.24446f, 0.85256f, 0.00712f}, {-0.08081f, 0.08147f, -0.01068f}, {0.95049f, -0.12460f}},  // vael female high
    {11514, 21816, {-0.32118f, 0.00023f, -0.18150f}, {0.32118f, 1.94191f, 0.25772f}, {-0.26694f, 0.93211f, 0.00776f}, {-0.08505f, 0.08836f, -0.01164f}, {1.03083f, -0.13580f}},  // quorradian male low
    {32130, 62116, {-0.32121f, 0.00002f, -0.18180f}, {0.32066f, 1.94191f, 0.25772f}, {-0.26694f, 0.93211f, 0.00776f}, {-0.08505f, 0.08836f, -0.01164f}, {1.03083f, -0.13580f}},  // quorradian male high
    {11730, 22200, {-0.30382f, 0.00022f, -0.17402f}, {0.30382f, 1.86183f, 0.24709f}, {-0.26498f, 0.89368f, 0.00744f}, {-0.08888f, 0.08471f, -0.01116f}, {0.98832f, -0.13020f}},  // quorradian female low
    {32760, 63292, {-0.30384f, 0.00002f, -0.17430f}, {0.30345f, 1.86183f, 0.24709f}, {-0.26498f, 0.89368f, 0.00744f}, {-0.08888f, 0.08471f, -0.01116f}, {0.98832f, -0.13020f}},  // quorradian female high
    {11476, 21816, {-0.26692f, 0.00020f, -0.51013f}, {0.26692f, 1.74281f, 0.23115f}, {-0.22498f, 0.78926f, 0.00696f}, {-0.07247f, 0.07803f, -0.01044f}, {0.72122f, -0.36728f}},  // zhorun male low
    {32105, 62204, {-0.26692f, 0.00002f, -0.51012f}, {0.26651f, 1.74281f, 0.23115f}, {-0.22498f, 0.78926f, 0.00696f}, {-0.07247f, 0.07803f, -0.01044f}, {0.72122f, -0.36728f}},  // zhorun male high
    {11692, 22200, {-0.26435f, 0.00020f, -0.49780f}, {0.26435f, 1.70274f, 0.22584f}, {-0.23347f, 0.77112f, 0.00680f}, {-0.07718f, 0.07623f, -0.01020f}, {0.70464f, -0.35883f}},  // zhorun female low
    {32735, 63380, {-0.26435f, 0.00002f, -0.49780f}, {0.26412f, 1.70274f, 0.22584f}, {-0.23347f, 0.77112f, 0.00680f}, {-0.07718f, 0.07623f, -0.01020f}, {0.70464f, -0.35883f}},  // zhorun female high
};
// clang-format on

TEST(Body, SnapshotOfAllForty) {
  for (int r = 0; r < 10; ++r)
    for (int sex = 0; sex < 2; ++sex)
      for (int detail = 0; detail < 2; ++detail) {
        // The table runs by race, then sex, then detail. Race 4, female, high detail is row 4 * 4
        // + 2 + 1 = 19.
        const Snap& s = kSnap[r * 4 + sex * 2 + detail];
        const BodyMesh b = render::BuildBody(render::kRaces[r], sex, detail);
        SCOPED_TRACE(testing::Message() << render::kRaces[r].key << " sex " << sex << " detail " << detail);
        EXPECT_EQ(static_cast<int>(b.verts.size()), s.verts);
        EXPECT_EQ(static_cast<int>(b.indices.size() / 3), s.tris);
        const render::Skeleton& k = b.skeleton;
        // The table is written with five decimals, so this tolerance is wider than its rounding
        // and still catches a shift of a fraction of a thousandth.
        const float tol = 2e-4f;
        EXPECT_NEAR(k.boundsMin.x, s.lo[0], tol);
        EXPECT_NEAR(k.boundsMin.y, s.lo[1], tol);
        EXPECT_NEAR(k.boundsMin.z, s.lo[2], tol);
        EXPECT_NEAR(k.boundsMax.x, s.hi[0], tol);
        EXPECT_NEAR(k.boundsMax.y, s.hi[1], tol);
        EXPECT_NEAR(k.boundsMax.z, s.hi[2], tol);
        for (int i = 0; i < 3; ++i) {
          // Reads x, y and z as three floats in a row, which depends on Vec3 holding them in that
          // order without gaps.
          EXPECT_NEAR((&k.joint[7].x)[i], s.hand[i], tol);
          EXPECT_NEAR((&k.joint[13].x)[i], s.foot[i], tol);
        }
        EXPECT_NEAR(k.joint[19].y, s.tail2[0], tol);
        EXPECT_NEAR(k.joint[19].z, s.tail2[1], tol);
      }
}

}  // namespace
