// The sky and planet passes of the space frame on the recording device: the sky's uniforms (ground, warp, galaxy
// picture, camera rays), the orbited planet with its atmosphere shell, and the other planets with their labels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "net/Astro.h"
#include "net/WorldTypes.h"
#include "render/space/SpaceMath.h"
#include "render/space/SpaceSky.h"
#include "render/space/SpaceView.h"
#include "tests/render/space/SpaceReplay.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/WorldFixtures.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace {

using render::SpaceView;
using spacetest::DrawSnap;

constexpr float kLen548 = 11.7059f;                                      // the procedural hull of class 548
constexpr float kTan = 0.48305507f;                                      // tan 0.45
// The default direction is not quite a unit vector: 0.889249 + 0.110889 = 1.000138, whose root is
// about 1.00007. At a distance of 1344 * 1.4 = 1881.6 that adds about 0.13, more than the 0.01 the
// distance checks allow, so they multiply by this length.
const float kDefaultLen = std::sqrt(0.943f * 0.943f + 0.333f * 0.333f);  // of the default planet direction

// Appends v with its low byte first, whatever the byte order of the host.
void U32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

// One data folder for the program (the look and planet tables are read once a run): planets.bin of systems 5 and
// 6, planet_look.bin (planet 100 kind 0, 101 kind 4) and the galaxy picture.
const std::string& DataDir() {
  // The lambda runs on the first call and its path is kept for the rest of the run. The process id
  // in the folder name keeps test processes that run at the same time apart.
  static const std::string dir = [] {
    const std::filesystem::path d = std::filesystem::path(testing::TempDir()) / ("sky_" + std::to_string(getpid()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d / "space");
    const std::string base = d.string() + "/";
    // Each row gives system, id, x, y, z and name. Ships from Ship() sit in system 5, so a ship at
    // the origin has 100 and 101 at 1 AU, 104 at 3 AU, and 102 and 103 on its own spot. The stream
    // is a temporary, closed at the end of the statement, so the file is complete before
    // AstroInit.
    std::ofstream(base + "planets.bin", std::ios::binary) << test::PlanetsBin({{5, 100, 1, 0, 0, "Alpha"},
                                                                               {5, 101, 0, 0, 1, "Beta"},
                                                                               {5, 102, 0, 0, 0, "Here"},
                                                                               {5, 103, 0, 0, 0, "Here too"},
                                                                               {5, 104, 0, 0, -3, "Gamma"},
                                                                               {6, 200, 2, 0, 0, "Delta"}});
    std::string lk = "PLK1";
    U32(lk, 0);
    // The record count; it must match the number of pairs in the loop below. Each record takes 8
    // bytes: the id, 0xFF, the kind and two zero bytes.
    U32(lk, 2);
    for (auto [id, kind] : {std::pair{100u, 0}, std::pair{101u, 4}}) {
      U32(lk, id);
      lk += '\xFF';
      lk += static_cast<char>(kind);
      lk += std::string(2, '\0');
    }
    std::ofstream(base + "planet_look.bin", std::ios::binary) << lk;
    // Two by two pixels of four bytes each make 16 bytes, with 8 to a row.
    const std::vector<std::uint8_t> px(16, 120);
    stbi_write_png((base + "space/ORVANE.png").c_str(), 2, 2, 4, px.data(), 8);
    // Comes after the files are written, since the tables are read once a run and a later write
    // would go unnoticed.
    net::AstroInit(base);
    return base;
  }();
  return dir;
}

// Removes the data folder once every test has run.
class RemoveDataDir : public testing::Environment {
  // Builds the path again instead of calling DataDir(), which would create the folder if no test
  // had asked for it. Removing a folder that does not exist is no error.
  void TearDown() override {
    std::filesystem::remove_all(std::filesystem::path(testing::TempDir()) / ("sky_" + std::to_string(getpid())));
  }
};
// Registered during static initialisation, before the tests start. GoogleTest takes ownership and
// deletes the object, so nothing here may free it.
testing::Environment* const g_removeDataDir = testing::AddGlobalTestEnvironment(new RemoveDataDir);

// The system is fixed at 5, which has planets in the data folder. A test that wants no other
// planets drawn has to change it.
net::SpaceContact Ship(std::uint32_t id, float x, float y, float z, std::uint32_t shipClass = 548) {
  net::SpaceContact c;
  c.id = id;
  c.system = 5;
  c.shipClass = shipClass;
  c.x = x;
  c.y = y;
  c.z = z;
  return c;
}

net::SpaceInfo Info(std::uint32_t own, std::vector<net::SpaceContact> contacts) {
  net::SpaceInfo s;
  s.ownShip = own;
  s.contacts = std::move(contacts);
  return s;
}

// Member order matters: the device exists before it is installed and before the view uses it, and
// destruction runs the other way round. The constructor drops the calls made by Init, so a test
// starts with an empty log.
struct Space {
  test::FakeDevice dev;
  test::Install in{&dev};
  SpaceView view;
  Space() {
    EXPECT_TRUE(view.Init());
    view.dataDir = DataDir();
    dev.ResetCalls();
  }
  // Replays the whole log since the last ResetCalls, so two frames without a reset between them
  // add up.
  std::vector<DrawSnap> Draws(std::uint32_t program) const {
    std::vector<DrawSnap> out;
    for (const DrawSnap& d : spacetest::Replay(dev))
      if (d.program == program) out.push_back(d);
    return out;
  }
  // The render state at each draw of a program.
  std::vector<test::State> States(std::uint32_t program) const {
    std::vector<test::State> out;
    for (const auto& d : dev.draws)
      if (d.state.program == program) out.push_back(d.state);
    return out;
  }
};

// Matrices are stored column by column. Column 3 holds the translation, and the length of columns
// 0 to 2 is the scale along that axis.
Vec3 Column(const std::vector<float>& m, int c) { return {m[4 * c], m[4 * c + 1], m[4 * c + 2]}; }

// A failed ASSERT here leaves this helper, not the calling test, which goes on with its next
// check.
void ExpectVec(const std::vector<float>& got, Vec3 want, float tol, const std::string& what) {
  ASSERT_GE(got.size(), 3u) << what;
  EXPECT_NEAR(got[0], want.x, tol) << what;
  EXPECT_NEAR(got[1], want.y, tol) << what;
  EXPECT_NEAR(got[2], want.z, tol) << what;
}

void ExpectVec(Vec3 got, Vec3 want, float tol, const std::string& what) {
  ExpectVec(std::vector<float>{got.x, got.y, got.z}, want, tol, what);
}

TEST(SpaceSky, UniformsInSpace) {
  Space s;
  s.view.Draw(200, 100, 5.0, Info(1, {Ship(1, 0, 0, 0)}), nullptr);
  const auto sky = s.Draws(s.view.skyProgram);
  ASSERT_EQ(sky.size(), 1u);
  // The sky is a plain draw of three vertices with no geometry bound.
  EXPECT_EQ(sky[0].count, 3);
  EXPECT_EQ(sky[0].geometry, 0u);
  const auto st = s.States(s.view.skyProgram);
  EXPECT_FALSE(st[0].depthTest);
  EXPECT_FALSE(st[0].depthWrite);
  EXPECT_FALSE(st[0].blend);
  EXPECT_NE(st[0].textures[4], 0u);  // the galaxy picture
  const auto& u = sky[0].u;
  EXPECT_EQ(u.at("uSpace")[0], 1);
  EXPECT_EQ(u.at("uNight")[0], 1);
  EXPECT_EQ(u.at("uStarDim")[0], 0);
  // The sampler must name the texture unit the picture is bound to, which is unit 4 in the state
  // checked above.
  EXPECT_EQ(u.at("uOrvane")[0], 4);
  EXPECT_EQ(u.at("uOrvaneOn")[0], 1);
  EXPECT_EQ(u.at("uGround")[0], 0);
  // With a length of 11.7059 this is -1.4047 - 0.3 = -1.7047, and the pad radius below is 8.779.
  EXPECT_NEAR(u.at("uGroundY")[0], -0.12f * kLen548 - 0.3f, 1e-4f);
  EXPECT_NEAR(u.at("uPadR")[0], 0.75f * kLen548, 1e-4f);
  EXPECT_EQ(u.at("uWarp")[0], 0);
  ExpectVec(u.at("uWarpDir"), {std::sin(0.350821f), 0, std::cos(0.350821f)}, 1e-5f, "warp direction");
  // The horizontal value is the vertical one times the aspect ratio, here 200 / 100 = 2.
  EXPECT_NEAR(u.at("uTanHalf")[0], kTan * 2, 1e-5f);
  EXPECT_NEAR(u.at("uTanHalf")[1], kTan, 1e-5f);
  // The height of one pixel at unit distance: 2 * 0.48306 / 100, about 0.00966.
  EXPECT_NEAR(u.at("uPix")[0], 2 * kTan / 100, 1e-7f);
  // The orbit camera looks from yaw 2.4, pitch 0.25 at the own ship.
  const Vec3 back{std::cos(0.25f) * std::sin(2.4f), std::sin(0.25f), std::cos(0.25f) * std::cos(2.4f)};
  ExpectVec(u.at("uCamF"), {-back.x, -back.y, -back.z}, 1e-5f, "forward");
  const auto& r = u.at("uCamR");
  const auto& up = u.at("uCamU");
  // A level right vector means that the camera does not roll; the next two checks make up
  // perpendicular to it and pointing upward.
  EXPECT_NEAR(r[1], 0, 1e-6f);
  EXPECT_NEAR(r[0] * up[0] + r[1] * up[1] + r[2] * up[2], 0, 1e-5f);
  EXPECT_GT(up[1], 0);
}

TEST(SpaceSky, GroundUnderTheShip) {
  struct Case {
    const char* what;
    bool own;
    std::uint32_t shipClass, location, planet;
    std::int32_t altitude;
    float ground, groundY, padR;
  };
  // Class 900 is filled in by hand: deck levels 2 apart, deck 0 at -3, 0.02 tiles a unit (taken as 0.05), 20 long.
  const Case cases[] = {
      {"in space", true, 548, 0, 0, 5000, 0, -0.12f * kLen548 - 0.3f - 27.0f, 0.75f * kLen548},
      {"no own ship", false, 0, 0, 0, 0, 0, -0.12f * 30 - 0.3f, 22.5f},
      {"flying low in atmosphere", true, 900, 10003, 100, 2700, 1, -3.3f - 80, 15},
      {"landed", true, 900, 10000, 100, 9000, 1, -3.3f, 15},
      {"below ground level", true, 900, 10008, 100, 1000, 1, -3.3f, 15},
      {"lowest altitude", true, 900, 10003, 100, INT_MIN, 1, -3.3f, 15},
      {"highest altitude", true, 900, 10003, 100, INT_MAX, 1, -3.3f - (2147483647.0f - 2300) * 0.01f / 0.05f, 15},
  };
  for (const Case& c : cases) {
    Space s;
    SpaceView::Mesh m;
    m.length = 20;
    m.levelHeight = 2;
    m.deck0 = -3;
    m.tilesPerUnit = 0.02f;
    // Must be in the cache before the frame is drawn, because the expected -3.3 and 15 come from
    // this mesh.
    s.view.hullCache[900] = m;
    net::SpaceContact own = Ship(1, 0, 0, 0, c.shipClass);
    own.location = c.location;
    own.planet = c.planet;
    own.altitude = c.altitude;
    s.view.Draw(64, 64, 5.0, Info(c.own ? 1 : 0, {own}), nullptr);
    const auto sky = s.Draws(s.view.skyProgram);
    ASSERT_EQ(sky.size(), 1u) << c.what;
    const auto& u = sky[0].u;
    EXPECT_EQ(u.at("uGround")[0], c.ground) << c.what;
    // The tolerance grows with the value: at the highest altitude the result is about -4.3e8,
    // where neighbouring floats lie 32 apart.
    EXPECT_NEAR(u.at("uGroundY")[0], c.groundY, std::fabs(c.groundY) * 1e-6f + 1e-4f) << c.what;
    EXPECT_NEAR(u.at("uPadR")[0], c.padR, 1e-4f) << c.what;
    // In atmosphere: the day sky without stars and galaxy picture.
    EXPECT_EQ(u.at("uSpace")[0], 1 - c.ground) << c.what;
    EXPECT_EQ(u.at("uNight")[0], 1 - c.ground) << c.what;
    EXPECT_EQ(u.at("uOrvaneOn")[0], 1 - c.ground) << c.what;
  }
}

TEST(SpaceSky, WarpAndTheFixedCamera) {
  Space s;
  net::SpaceContact own = Ship(2, 0, 0, 0);
  own.warp = 1;
  s.view.Draw(64, 64, 5.0, Info(2, {own}), nullptr);
  const auto sky = s.Draws(s.view.skyProgram);
  ASSERT_EQ(sky.size(), 1u);
  EXPECT_EQ(sky[0].u.at("uWarp")[0], 1);
  ExpectVec(sky[0].u.at("uWarpDir"), {std::sin(1.322216f), 0, std::cos(1.322216f)}, 1e-5f, "warp direction");

  // Without the reset the sky draw of the first frame would still be found. The second frame keeps
  // the ship in warp, so the fixed camera alone accounts for the missing sky.
  s.dev.ResetCalls();
  s.view.backdrop = true;
  s.view.Draw(64, 64, 5.1, Info(2, {own}), nullptr);
  EXPECT_TRUE(s.Draws(s.view.skyProgram).empty());
}

// Runs Begin and the planet pass by hand instead of Draw, which gives access to the sphere the
// pass adds to the frame.
TEST(SpaceSky, OrbitedPlanetAndItsAtmosphere) {
  Space s;
  net::SpaceContact own = Ship(1, 0, 0, 0);
  own.system = 7;    // no planets: no record places it, no others are drawn
  own.planet = 101;  // kind 4
  SpaceView::Frame f;
  const net::SpaceInfo info50 = Info(1, {own});
  ASSERT_TRUE(s.view.Begin(64, 64, 5.0, info50, &f));
  s.view.OrbitPlanetPass(f);

  // Kind 4 scales the radius by 3.2: 420 * 3.2 = 1344, and the centre lies 1.4 radii away at
  // 1881.6.
  const float rp = 420 * 3.2f, dist = rp * 1.4f;
  const Vec3 dir{0, -0.943f, -0.333f};
  ASSERT_EQ(f.spheres.size(), 1u);
  EXPECT_NEAR(f.spheres[0].radius, rp, 1e-3f);
  EXPECT_NEAR(f.spheres[0].centre.z, dir.z * dist, 1e-2f);
  EXPECT_EQ(s.view.orbitPlanet, 101u);
  // An icosahedron whose faces are split in four six times has 10 * 4^6 + 2 = 40962 vertices and
  // 20 * 4^6 = 81920 triangles. Each vertex takes 44 bytes.
  EXPECT_EQ(s.dev.BufferOf(s.view.planetMesh.vbo)->data.size(), 40962u * 44);

  const auto planet = s.Draws(s.view.planetProgram);
  ASSERT_EQ(planet.size(), 1u);
  EXPECT_EQ(planet[0].count, 81920 * 3);
  EXPECT_EQ(planet[0].geometry, s.view.planetMesh.geo);
  ExpectVec(Column(planet[0].u.at("uModel"), 3), {dir.x * dist, dir.y * dist, dir.z * dist}, 1e-2f, "centre");
  // The mesh is built at the planet radius, the look scales it to rp.
  EXPECT_NEAR(render::space::Length(Column(planet[0].u.at("uModel"), 1)), 3.2f, 1e-5f);
  const float* v0 = reinterpret_cast<const float*>(s.dev.BufferOf(s.view.planetMesh.vbo)->data.data());
  // Relief only raises the surface, by at most 2 percent, so the first vertex lies between 420 and
  // 428.4 from the centre.
  EXPECT_GE(render::space::Length({v0[0], v0[1], v0[2]}), 420.0f);
  EXPECT_LE(render::space::Length({v0[0], v0[1], v0[2]}), 420.0f * 1.02f);
  const float t = 5.0f;
  const Vec3 x = Column(planet[0].u.at("uModel"), 0);
  // At t = 5 the angle is 0.02 and its cosine 0.9998. The tolerance is tight enough to tell this
  // from a planet that does not turn.
  EXPECT_NEAR(x.x / 3.2f, std::cos(0.004f * t), 1e-5f);  // turning slowly about y
  EXPECT_EQ(planet[0].u.at("uHasMap")[0], 0);

  const auto shell = s.Draws(s.view.atmoProgram);
  ASSERT_EQ(shell.size(), 1u);
  EXPECT_EQ(shell[0].count, 81920 * 3);
  EXPECT_EQ(shell[0].geometry, s.view.planetMesh.geo);
  ExpectVec(Column(shell[0].u.at("uModel"), 3), {dir.x * dist, dir.y * dist, dir.z * dist}, 1e-2f, "shell centre");
  // The shell reuses the planet's mesh, 2.5 percent larger: 3.2 * 1.025 = 3.28.
  EXPECT_NEAR(render::space::Length(Column(shell[0].u.at("uModel"), 1)), 3.2f * 1.025f, 1e-5f);
  const auto st = s.States(s.view.atmoProgram);
  // The shell adds its light to what is already drawn and leaves the depth buffer alone.
  // Afterwards blending must be off and depth writes on again, or later draws would inherit the
  // shell's state.
  EXPECT_TRUE(st[0].blend);
  EXPECT_EQ(st[0].blendSrc, rhi::BlendFactor::One);
  EXPECT_EQ(st[0].blendDst, rhi::BlendFactor::One);
  EXPECT_FALSE(st[0].depthWrite);
  EXPECT_FALSE(s.dev.state.blend);
  EXPECT_TRUE(s.dev.state.depthWrite);

  // The next frame draws the same mesh without building it again.
  const int geometries = s.dev.Count("CreateGeometry");
  s.view.Draw(64, 64, 5.1, Info(1, {own}), nullptr);
  EXPECT_EQ(s.dev.Count("CreateGeometry"), geometries);
  // One draw from each frame, as the log was not reset in between.
  EXPECT_EQ(s.Draws(s.view.planetProgram).size(), 2u);
}

// Planets 100 and 101 have positions in system 5, but 1 AU from the ship is too far for them to
// set the direction, so all three cases hang in the default one. The factors on 420 are 1 for kind
// 0, 1.5 for kind 1 and 3.2 for kind 4.
TEST(SpaceSky, OrbitedPlanetDistanceByLook) {
  struct Case {
    std::uint32_t planet;
    float rp, dist;
  };
  const Case cases[] = {
      {100, 420, 420 * 1.87f},   // kind 0
      {999, 630, 630 * 1.4f},    // no look: kind 1
      {101, 1344, 1344 * 1.4f},  // kind 4
  };
  for (const Case& c : cases) {
    Space s;
    net::SpaceContact own = Ship(1, 0, 0, 0);
    own.planet = c.planet;
    SpaceView::Frame f;
    const net::SpaceInfo info50 = Info(1, {own});
    ASSERT_TRUE(s.view.Begin(64, 64, 5.0, info50, &f));
    s.view.OrbitPlanetPass(f);
    ASSERT_EQ(f.spheres.size(), 1u);
    EXPECT_NEAR(f.spheres[0].radius, c.rp, 1e-3f) << c.planet;
    EXPECT_NEAR(render::space::Length(f.spheres[0].centre), c.dist * kDefaultLen, 1e-2f) << c.planet;
  }
  // A small planet keeps 70 units plus the ship's length off its surface.
  Space s;
  // The floor of 70 + 10 + 11.7059 = 91.7 now exceeds 10 * 1.87 = 18.7. At the usual radius of 420
  // the floor would be 501.7, below 785.4, and the factor decides.
  s.view.planetRadius = 10;
  net::SpaceContact own = Ship(1, 0, 0, 0);
  own.planet = 100;
  SpaceView::Frame f;
  const net::SpaceInfo info50 = Info(1, {own});
  ASSERT_TRUE(s.view.Begin(64, 64, 5.0, info50, &f));
  s.view.OrbitPlanetPass(f);
  EXPECT_NEAR(render::space::Length(f.spheres[0].centre), (70 + 10 + kLen548) * kDefaultLen, 1e-3f);
}

// The view keeps the direction from frame to frame, so the steps below build on each other and
// their order and times matter.
TEST(SpaceSky, OrbitDirectionSmoothsAndRestarts) {
  Space s;
  net::SpaceContact own = Ship(1, 2, 0, 0.02f);
  own.system = 6;
  own.planet = 200;  // at (2, 0, 0): 0.02 away, straight along -z
  SpaceView::Frame f;
  const net::SpaceInfo info50 = Info(1, {own});
  ASSERT_TRUE(s.view.Begin(64, 64, 5.0, info50, &f));
  s.view.OrbitPlanetPass(f);
  EXPECT_EQ(s.view.orbitDirValid, 1);
  EXPECT_EQ(s.view.orbitDirPlanet, 200u);
  EXPECT_NEAR(s.view.orbitDir.z, -1, 1e-5f);
  // Planet 200 has no look record and is taken as kind 1: radius 630, distance 630 * 1.4 = 882.
  EXPECT_NEAR(f.spheres[0].centre.z, -630 * 1.4f, 1e-2f);

  // Jumped 0.2 away: the planet no longer places itself, the direction turns toward the default by a25.
  own.z = 0.2f;
  const net::SpaceInfo info51 = Info(1, {own});
  ASSERT_TRUE(s.view.Begin(64, 64, 5.1, info51, &f));
  s.view.OrbitPlanetPass(f);
  // Over 0.1 seconds a is 1 - exp(-0.25), about 0.221. The mix of (0, 0, -1) and the default is
  // then (0, -0.209, -0.852), which normalises to about (0, -0.238, -0.971).
  const float a = 1 - std::exp(-2.5f * 0.1f);
  const Vec3 mixed = render::space::Normalize({0, -0.943f * a, -1 + (1 - 0.333f) * a});
  EXPECT_NEAR(s.view.orbitDir.y, mixed.y, 1e-4f);
  EXPECT_NEAR(s.view.orbitDir.z, mixed.z, 1e-4f);
  EXPECT_NEAR(render::space::Length(s.view.orbitDir), 1, 1e-5f);

  // The fixed camera hangs the planet in its own direction and leaves the stored one alone.
  const Vec3 kept = s.view.orbitDir;
  s.view.backdrop = true;
  const net::SpaceInfo info52 = Info(1, {own});
  ASSERT_TRUE(s.view.Begin(64, 64, 5.2, info52, &f));
  s.view.OrbitPlanetPass(f);
  // The distance factor is 3.2 for this camera, not 1.4: 630 * 3.2 = 2016, which puts the centre
  // at about x 953.6 and y -1695.3.
  EXPECT_NEAR(f.spheres[0].centre.x, 0.4730295f * 630 * 3.2f, 1e-2f);
  EXPECT_NEAR(f.spheres[0].centre.y, -0.8409414f * 630 * 3.2f, 1e-2f);
  EXPECT_EQ(s.view.orbitDir.z, kept.z);
  s.view.backdrop = false;

  // Another planet: a new mesh and the direction starts afresh.
  const std::uint32_t oldGeo = s.view.planetMesh.geo;
  own.planet = 555;
  const net::SpaceInfo info53 = Info(1, {own});
  ASSERT_TRUE(s.view.Begin(64, 64, 5.3, info53, &f));
  s.view.OrbitPlanetPass(f);
  EXPECT_EQ(s.view.orbitPlanet, 555u);
  EXPECT_NE(s.view.planetMesh.geo, oldGeo);
  EXPECT_EQ(s.view.orbitDirPlanet, 555u);
  // The fresh direction is the default exactly as given, neither blended with the old one nor
  // normalised; normalising would give -0.94293 and miss the tolerance.
  EXPECT_NEAR(s.view.orbitDir.y, -0.943f, 1e-6f);
}

// In atmosphere neither planet pass draws, and no mesh is built either: the orbited planet's
// geometry stays 0 and the map of other planets stays empty.
TEST(SpaceSky, NoPlanetsInAtmosphereAndNoneWithoutOwnPlanet) {
  Space s;
  net::SpaceContact own = Ship(1, 0, 0, 0);
  own.planet = 100;
  own.location = 10004;
  s.view.Draw(64, 64, 5.0, Info(1, {own}), nullptr);
  EXPECT_TRUE(s.Draws(s.view.planetProgram).empty());
  EXPECT_TRUE(s.Draws(s.view.atmoProgram).empty());
  EXPECT_EQ(s.view.planetMesh.geo, 0u);
  EXPECT_TRUE(s.view.planetMeshes.empty());
}

TEST(SpaceSky, OtherPlanetsWithLabels) {
  Space s;
  std::vector<render::ScreenLabel> labels;
  s.view.Draw(400, 300, 5.0, Info(1, {Ship(1, 0, 0, 0)}), &labels);
  const auto planets = s.Draws(s.view.planetProgram);
  ASSERT_EQ(planets.size(), 3u);  // 100, 101 and 104; the two at the ship's own position are skipped
  EXPECT_TRUE(s.Draws(s.view.atmoProgram).empty());
  ASSERT_EQ(s.view.planetMeshes.size(), 3u);
  // The other planets use a coarser sphere, split three times: 10 * 4^3 + 2 = 642 vertices and 20
  // * 4^3 = 1280 triangles.
  for (std::uint32_t id : {100u, 101u, 104u})
    EXPECT_EQ(s.dev.BufferOf(s.view.planetMeshes.at(id).vbo)->data.size(), 642u * 44) << id;

  const float base = 1.2f * kLen548 + 60;
  struct Want {
    Vec3 dir;
    double au;
    float size;
    const char* label;
  };
  // Listed in the order in which the planets are drawn, since the loop pairs them by index. The
  // sizes are 6 times the kind's factor: 1 for Alpha, 3.2 for Beta, and 1.5 for Gamma, which has
  // no look record.
  const Want want[] = {{{1, 0, 0}, 1, 6, "Alpha  1.00 AU"},
                       {{0, 0, 1}, 1, 6 * 3.2f, "Beta  1.00 AU"},
                       {{0, 0, -1}, 3, 9, "Gamma  3.00 AU"}};
  std::vector<std::string> seen;
  for (const auto& l : labels)
    if (l.text.find(" AU") != std::string::npos) seen.push_back(l.text);
  int shown = 0;
  for (int i = 0; i < 3; ++i) {
    const Want& w = want[i];
    const auto& m = planets[i].u.at("uModel");
    // Distance is compressed by a logarithm: 1 AU lands at about 718.5 and 3 AU at about 842.3,
    // with base at about 74.0.
    const float r = static_cast<float>(260 * std::log10(300 * w.au + 1)) + base;
    ExpectVec(Column(m, 3), render::space::Scale(w.dir, r), 1e-2f, w.label);
    EXPECT_NEAR(render::space::Length(Column(m, 1)), w.size, 1e-4f) << w.label;
    EXPECT_EQ(planets[i].count, 1280 * 3);
    // The label hangs size + 2 above the centre: model point (0, (size + 2) / size, 0) through uMVP.
    const auto& mvp = planets[i].u.at("uMVP");
    // The matrix already scales by the size, so the height is divided by it: for Alpha (6 + 2) / 6
    // = 1.333.
    const float ay = (w.size + 2) / w.size;
    // Multiplies out uMVP for the point (0, ay, 0, 1): column 1 times ay plus column 3. The z
    // component is not needed.
    const float cx = mvp[4] * ay + mvp[12], cy = mvp[5] * ay + mvp[13], cw = mvp[7] * ay + mvp[15];
    const bool inFront = cw > 0.1f;
    shown += inFront;
    const render::ScreenLabel* l = nullptr;
    for (const auto& one : labels)
      if (one.text == w.label) l = &one;
    if (!inFront) {
      EXPECT_EQ(l, nullptr) << w.label;
      continue;
    }
    ASSERT_NE(l, nullptr) << w.label;
    EXPECT_NEAR(l->x, (cx / cw * 0.5f + 0.5f) * 400, 0.05f) << w.label;
    // Flipped because clip space counts y upward and label positions count it downward from the
    // top.
    EXPECT_NEAR(l->y, (1 - (cy / cw * 0.5f + 0.5f)) * 300, 0.05f) << w.label;
    EXPECT_FALSE(l->own);
    const Vec3 eye{s.view.distance * std::cos(0.25f) * std::sin(2.4f), s.view.distance * std::sin(0.25f),
                   s.view.distance * std::cos(0.25f) * std::cos(2.4f)};
    // The label's distance is measured from the camera's eye, not from the ship at the origin.
    EXPECT_NEAR(l->distance, render::space::Length(render::space::Sub(render::space::Scale(w.dir, r), eye)), 0.05f);
  }
  // Seen from the orbit camera one planet lies ahead and one behind at least.
  EXPECT_GE(shown, 1);
  EXPECT_LT(shown, 3);
  // Also rules out a second label for a planet and labels for the two planets that are skipped.
  EXPECT_EQ(static_cast<int>(seen.size()), shown);

  // Meshes are kept per planet id.
  const int geometries = s.dev.Count("CreateGeometry");
  s.view.Draw(400, 300, 5.1, Info(1, {Ship(1, 0, 0, 0)}), nullptr);
  EXPECT_EQ(s.dev.Count("CreateGeometry"), geometries);
}

TEST(SpaceSky, OtherPlanetsSkipTheOrbitedOneAndHideInWarp) {
  Space s;
  net::SpaceContact own = Ship(1, 0, 0, 0);
  own.planet = 101;
  s.view.Draw(64, 64, 5.0, Info(1, {own}), nullptr);
  EXPECT_EQ(s.Draws(s.view.planetProgram).size(), 3u);  // the orbited one, 100 and 104
  // The orbited planet has its own finer mesh in planetMesh and must not get an entry among the
  // others.
  EXPECT_EQ(s.view.planetMeshes.count(101), 0u);

  s.dev.ResetCalls();
  own.warp = 1;
  s.view.Draw(64, 64, 5.1, Info(1, {own}), nullptr);
  const auto warp = s.Draws(s.view.planetProgram);
  ASSERT_EQ(warp.size(), 1u);  // only the orbited planet
  EXPECT_EQ(warp[0].geometry, s.view.planetMesh.geo);
}

// A label holds at most 95 bytes, and the cut never leaves part of a UTF-8 sequence. The distance
// suffix takes 9 bytes, so a name of 86 just fits and one of 87 loses the final U. After 94
// letters only the first byte of the euro sign would fit, so the whole sign goes; after 93 letters
// a two-byte letter ends exactly at 95 and stays.
TEST(SpaceSky, PlanetLabelText) {
  const std::string a94(94, 'a'), a93(93, 'a');
  struct Case {
    std::string name;
    double au;
    std::string want;
  };
  const Case cases[] = {
      {"Beta", 1.0, "Beta  1.00 AU"},
      {"", 0.004, "  0.00 AU"},
      {std::string(86, 'n'), 2.5, std::string(86, 'n') + "  2.50 AU"},            // 95 bytes fit
      {std::string(87, 'n'), 2.5, std::string(87, 'n') + "  2.50 A"},             // 96 do not
      {a94 + "\xE2\x82\xAC", 1, a94},                                             // a euro sign across the cut
      {a93 + "\xF0\x9F\x9A\x80", 1, a93},                                         // a four-byte sequence across it
      {std::string(93, 'a') + "\xC3\xA9", 1, std::string(93, 'a') + "\xC3\xA9"},  // ends just before the cut
  };
  for (const Case& c : cases) {
    const std::string got = render::space::PlanetLabel(c.name, c.au);
    EXPECT_EQ(got, c.want) << c.name.size();
    EXPECT_LT(got.size(), 96u);
  }
}

}  // namespace
