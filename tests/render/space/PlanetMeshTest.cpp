// Planet meshes: the icosphere, the seeds drawn from the planet id, the vertices from the procedural planet and
// the mesh record the space view fills (on the recording device).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gen/Planet.h"
#include "render/space/PlanetLook.h"
#include "render/space/SpaceView.h"
#include "tests/render/LogLines.h"
#include "tests/support/FakeDevice.h"

namespace {

using render::planet::BuildMesh;
using render::planet::Icosphere;

float Len(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

TEST(PlanetMesh, IcosphereCounts) {
  // Each level splits a triangle into four, giving 20 * 4^n triangles and 10 * 4^n + 2 vertices;
  // level 3 has 1280 and 642. A negative level counts as 0.
  const std::pair<int, std::pair<std::size_t, std::size_t>> table[] = {
      {-1, {12, 20}}, {0, {12, 20}}, {1, {42, 80}}, {3, {642, 1280}}, {6, {40962, 81920}}};
  for (const auto& [n, want] : table) {
    std::vector<Vec3> v;
    std::vector<std::uint32_t> t;
    Icosphere(n, &v, &t);
    EXPECT_EQ(v.size(), want.first) << n;
    EXPECT_EQ(t.size(), want.second * 3) << n;
    for (const Vec3& p : v) ASSERT_NEAR(Len(p), 1.0f, 1e-5f) << n;
  }
}

// Each edge split once: the surface stays closed, every directed edge occurs once and every face points outward.
TEST(PlanetMesh, IcosphereIsClosedAndWoundOutward) {
  std::vector<Vec3> v;
  std::vector<std::uint32_t> t;
  Icosphere(3, &v, &t);
  // Edges are counted with their direction. Where two outward faces meet, they run along the
  // shared edge in opposite directions, so a and b must occur once as (a, b) and once as (b, a). A
  // hole would leave an edge without its opposite, and a flipped face would repeat a direction.
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
  for (std::size_t i = 0; i < t.size(); i += 3) {
    const std::uint32_t a = t[i], b = t[i + 1], c = t[i + 2];
    ++directed[{a, b}];
    ++directed[{b, c}];
    ++directed[{c, a}];
    const Vec3 pa = v[a], pb = v[b], pc = v[c];
    const Vec3 e1{pb.x - pa.x, pb.y - pa.y, pb.z - pa.z}, e2{pc.x - pa.x, pc.y - pa.y, pc.z - pa.z};
    const Vec3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    // The face normal is dotted with the sum of the corners, which points from the sphere's centre
    // through the face. A positive result means the face is wound outward.
    ASSERT_GT(n.x * (pa.x + pb.x + pc.x) + n.y * (pa.y + pb.y + pc.y) + n.z * (pa.z + pb.z + pc.z), 0) << i / 3;
  }
  EXPECT_EQ(directed.size(), t.size());  // 3 per triangle, none twice
  for (const auto& [e, count] : directed) {
    EXPECT_EQ(count, 1);
    EXPECT_EQ(directed.count({e.second, e.first}), 1u) << e.first << "-" << e.second;
  }
}

// The first triangle (0, 11, 5) asks for its midpoints in the order 0-11, 11-5, 5-0 and becomes four.
TEST(PlanetMesh, MidpointOrder) {
  std::vector<Vec3> v;
  std::vector<std::uint32_t> t;
  Icosphere(1, &v, &t);
  // Scaling the sum to length 1 puts the midpoint back on the sphere, so halving it first isn't
  // needed.
  const auto mid = [&](int a, int b) {
    const Vec3 s{v[a].x + v[b].x, v[a].y + v[b].y, v[a].z + v[b].z};
    const float l = Len(s);
    return Vec3{s.x / l, s.y / l, s.z / l};
  };
  // The icosahedron uses vertices 0 to 11, so the first new midpoint is 12.
  const std::pair<int, Vec3> want[] = {{12, mid(0, 11)}, {13, mid(11, 5)}, {14, mid(5, 0)}};
  for (const auto& [i, p] : want) {
    EXPECT_FLOAT_EQ(v[i].x, p.x) << i;
    EXPECT_FLOAT_EQ(v[i].y, p.y) << i;
    EXPECT_FLOAT_EQ(v[i].z, p.z) << i;
  }
  // Each corner keeps a triangle with its two nearest midpoints, in corner order, and the middle
  // triangle comes last. All four keep the parent's winding.
  const std::vector<std::uint32_t> first(t.begin(), t.begin() + 12);
  EXPECT_EQ(first, (std::vector<std::uint32_t>{0, 12, 14, 11, 13, 12, 5, 14, 13, 12, 13, 14}));
  // The second triangle (0, 5, 1) reuses the midpoint of 5-0 for 0-5 and adds 5-1 and 1-0.
  const std::vector<std::uint32_t> second(t.begin() + 12, t.begin() + 24);
  EXPECT_EQ(second, (std::vector<std::uint32_t>{0, 14, 16, 5, 15, 14, 1, 16, 15, 14, 15, 16}));
  // The 30 edges add one midpoint each, 12 + 30 = 42. Without reuse across neighbouring triangles
  // there would be 60 new ones.
  EXPECT_EQ(v.size(), 42u);
}

// Seeds worked out by hand from lowbias32: Mix32(1) = 0x688990c0, Mix32(2) = 0xd1132181,
// Mix32(3070) & 0xffff and Mix32(3101) & 0xffff give the sea levels.
TEST(PlanetMesh, SeedsFromTheId) {
  struct Case {
    std::uint32_t id;
    std::uint32_t seed;
    float sea;
  };
  // For id 1, 0x688990c0 is 1753845952; its remainder by 100000 is 45952, and adding 1 gives seed
  // 45953. Id 40018742 is the exception and takes the passed seed and sea level unchanged.
  const Case cases[] = {{1, 45953, 0.54338f}, {2, 91906, 0.50248f}, {40018742, 77, 0.61f}};
  for (const Case& c : cases) {
    std::uint32_t seed = 0;
    float sea = 0;
    render::planet::SeedOf(c.id, 77, 0.61f, &seed, &sea);
    EXPECT_EQ(seed, c.seed) << c.id;
    EXPECT_NEAR(sea, c.sea, 1e-5f) << c.id;
  }
  // Id 40018741 sits right beside the exception and must still be drawn. The passed 0.61 lies
  // above the drawn range, so a sea level handed through by mistake would fail here.
  for (std::uint32_t id : {0u, 3u, 40018741u, 0xFFFFFFFFu}) {
    std::uint32_t seed = 0;
    float sea = 0;
    render::planet::SeedOf(id, 77, 0.61f, &seed, &sea);
    EXPECT_GE(seed, 1u) << id;
    EXPECT_LE(seed, 100000u) << id;
    EXPECT_GE(sea, 0.45f) << id;
    EXPECT_LE(sea, 0.60f) << id;
  }
}

TEST(PlanetMesh, VerticesFollowTheGenerator) {
  const std::uint32_t seed = 45953;
  const float sea = 0.54338f, radius = 420;
  std::vector<float> vt;
  std::vector<std::uint32_t> idx;
  BuildMesh(seed, sea, 2, radius, &vt, &idx);
  ASSERT_EQ(vt.size(), 162u * 11);
  EXPECT_EQ(idx.size(), 320u * 3);

  gen::PlanetParams pp;
  pp.seed = seed;
  pp.seaLevel = sea;
  const gen::Planet gp(pp);
  int seaCount = 0;
  for (std::size_t i = 0; i < vt.size() / 11; ++i) {
    const float* p = &vt[i * 11];
    const Vec3 n{p[3], p[4], p[5]};
    ASSERT_NEAR(Len(n), 1.0f, 1e-5f);
    // Turns the normal back into the generator's coordinates, with y as the polar axis. atan2
    // gives -pi to pi, so negative longitudes move up by a full turn to land in 0 to 2 pi.
    float lon = std::atan2(n.z, n.x);
    if (lon < 0) lon += 6.2831855f;
    const gen::Sample s = gp.At(lon, std::asin(n.y));
    float rgb[3];
    gp.Color(s, 0, rgb);
    const bool water = s.height < sea;
    seaCount += water;
    // Water stays at the radius, and land rises by 2 % of its height above the sea. A height of 1
    // here gives 420 * (1 + 0.02 * 0.45662), about 423.84.
    const float r = radius * (water ? 1.0f : 1.0f + 0.02f * (s.height - sea));
    EXPECT_NEAR(Len({p[0], p[1], p[2]}), r, 1e-3f) << i;
    // The stored normal is the direction from the centre, so it doesn't follow the slope of the
    // raised land.
    EXPECT_NEAR(p[0] / r, n.x, 1e-5f) << i;  // raised along the normal
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(p[6 + k], rgb[k]) << i;
    EXPECT_EQ(p[9], water ? 1.0f : 0.0f) << i;
    EXPECT_EQ(p[10], 0.0f);
  }
  // The generator's planet has both sea and land at this resolution.
  EXPECT_GT(seaCount, 0);
  EXPECT_LT(seaCount, 162);
}

TEST(PlanetMesh, RaiseAtTheSeaLevel) {
  struct Case {
    float height, sea;
    bool water;
    float factor;
  };
  const Case cases[] = {
      {0.5f, 0.5f, false, 1.0f},        // exactly at sea level: land raised by nothing
      {0.49999997f, 0.5f, true, 1.0f},  // just below
      {0.75f, 0.5f, false, 1.005f},     // 2 % of the height above
      {1.0f, 0.45f, false, 1.011f},    {0.0f, 0.45f, true, 1.0f},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected value, so a flag that Raise leaves unwritten fails
    // the test.
    bool water = !c.water;
    EXPECT_FLOAT_EQ(render::planet::Raise(c.height, c.sea, &water), c.factor) << c.height;
    EXPECT_EQ(water, c.water) << c.height;
  }
}

// The member order matters: the device is installed before the view is constructed, and on
// destruction the view goes first, while the device still exists.
struct Space {
  test::FakeDevice dev;
  test::Install in{&dev};
  render::SpaceView view;
};

TEST(PlanetMesh, BuildPlanetIntoReplacesTheRecord) {
  Space s;
  // Planet 1 must ignore this seed and draw its own, 45953; the rebuild with id 40018742 uses it.
  s.view.planetSeed = 77;
  render::SpaceView::Mesh m;
  s.view.BuildPlanetInto(1, 3, 1.0f, m);
  ASSERT_NE(m.geo, 0u);
  EXPECT_EQ(m.indexCount, 1280 * 3);
  const auto* geo = s.dev.GeometryOf(m.geo);
  ASSERT_NE(geo, nullptr);
  ASSERT_EQ(geo->attribs.size(), 4u);
  const int comps[4] = {3, 3, 3, 2}, offsets[4] = {0, 12, 24, 36};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(geo->attribs[i].location, i);
    EXPECT_EQ(geo->attribs[i].components, comps[i]);
    EXPECT_EQ(geo->attribs[i].offset, static_cast<std::uint32_t>(offsets[i]));
  }
  ASSERT_EQ(geo->slots.size(), 1u);
  EXPECT_EQ(geo->slots[0].stride, 44);
  EXPECT_EQ(geo->slots[0].perInstance, 0);
  EXPECT_EQ(geo->buffers[0], m.vbo);
  EXPECT_EQ(geo->index, m.ibo);
  EXPECT_EQ(s.dev.BufferOf(m.vbo)->data.size(), 642u * 44);
  EXPECT_EQ(s.dev.BufferOf(m.vbo)->usage, rhi::Usage::Static);
  EXPECT_EQ(s.dev.BufferOf(m.ibo)->data.size(), 1280u * 12);
  EXPECT_EQ(logcheck::LogCount("Space view: planet 0x1 drawn from seed 45953 (642 vertices)"), 1);

  // A rebuild frees the old objects; the ground planet's id takes the view's seed.
  const render::SpaceView::Mesh old = m;
  s.view.BuildPlanetInto(40018742, 0, 2.0f, m);
  EXPECT_FALSE(s.dev.GeometryOf(old.geo)->alive);
  EXPECT_FALSE(s.dev.BufferOf(old.vbo)->alive);
  EXPECT_FALSE(s.dev.BufferOf(old.ibo)->alive);
  EXPECT_NE(m.geo, old.geo);
  EXPECT_EQ(m.indexCount, 60);
  EXPECT_EQ(logcheck::LogCount("Space view: planet 0x262a336 drawn from seed 77 (12 vertices)"), 1);
  EXPECT_TRUE(s.dev.errors.empty());
}

TEST(PlanetMesh, BuildPlanetFillsTheOrbitedPlanet) {
  Space s;
  s.view.planetRadius = 300;
  s.view.BuildPlanet(2);
  EXPECT_EQ(s.view.orbitPlanet, 2u);
  EXPECT_EQ(s.view.planetMesh.indexCount, 81920 * 3);
  const auto& data = s.dev.BufferOf(s.view.planetMesh.vbo)->data;
  ASSERT_EQ(data.size(), 40962u * 44);
  // Only the first vertex is measured. Whether it is sea or land, the 2 % rise keeps it between
  // 300 and 306.
  const float* p = reinterpret_cast<const float*>(data.data());
  EXPECT_GE(Len({p[0], p[1], p[2]}), 300.0f);
  EXPECT_LE(Len({p[0], p[1], p[2]}), 300.0f * 1.02f);
  EXPECT_EQ(logcheck::LogCount("Space view: planet 0x2 drawn from seed 91906 (40962 vertices)"), 1);
}

}  // namespace
