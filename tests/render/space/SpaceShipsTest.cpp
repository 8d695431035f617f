// The ship pass of the space view on the recording device: which ships are drawn, where, with which uniforms,
// their turrets (styles, weapon fit, aim) and their labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "net/WorldTypes.h"
#include "render/space/HullBuild.h"
#include "render/space/SpaceMath.h"
#include "render/space/SpaceShips.h"
#include "render/space/SpaceView.h"
#include "tests/render/space/SpaceReplay.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/WorldFixtures.h"

namespace {

using render::SpaceView;
using namespace render::space;

struct Space {
  Space() { view.Init(); }
  test::FakeDevice dev;
  test::Install in{&dev};
  SpaceView view;

  // Draws once and returns the draws of the frame.
  std::vector<spacetest::DrawSnap> Frame(const net::SpaceInfo& info, double t = 1.0,
                                         std::vector<render::ScreenLabel>* labels = nullptr) {
    dev.ResetCalls();
    view.Draw(800, 600, t, info, labels);
    return spacetest::Replay(dev);
  }
  // The draws of one geometry.
  static int CountGeo(const std::vector<spacetest::DrawSnap>& draws, std::uint32_t geo) {
    int n = 0;
    for (const auto& d : draws) n += d.geometry == geo;
    return n;
  }
};

net::SpaceContact Ship(std::uint32_t id, float x, float y, float z, std::uint32_t shipClass = 548,
                       std::uint32_t system = 5) {
  net::SpaceContact c;
  c.id = id;
  c.system = system;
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

constexpr float kLen548 = 11.7059f;

float Hash(std::uint32_t n) { return static_cast<float>(render::hull::Mix32(n) & 0xFFFFu) / 65535.0f; }

double Steady() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

TEST(SpaceShips, WhichShipsAreDrawn) {
  struct Case {
    const char* what;
    std::uint32_t own;
    bool bridge, fixed, atmosphere;
    std::set<std::uint32_t> drawn;
  };
  const Case cases[] = {
      {"orbit", 1, false, false, false, {1, 2}},
      {"bridge camera", 1, true, false, false, {2}},
      {"fixed camera", 1, false, true, false, {2}},
      {"atmosphere", 1, false, false, true, {1}},
      {"no own contact", 9, false, false, false, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    Space s;
    net::SpaceContact own = Ship(1, 0.5f, 0, 0.5f, 4);  // class 4 has turrets
    if (c.atmosphere) {
      own.planet = 3;
      own.location = 10002;
    }
    s.view.viewscreen = c.bridge;
    s.view.backdrop = c.fixed;
    std::vector<render::ScreenLabel> labels;
    const auto draws =
        s.Frame(Info(c.own, {own, Ship(2, 0.51f, 0, 0.5f), Ship(3, 0.6f, 0, 0.5f, 548, 6)}), 1.0, &labels);
    std::set<std::uint32_t> drawn;
    for (const auto& [id, p] : s.view.shipPositions) drawn.insert(id);
    EXPECT_EQ(drawn, c.drawn) << c.what;
    // Hulls of 548 and the own class 4, plus turrets only where the own ship is drawn.
    int hulls = 0;
    for (const auto& d : draws) hulls += d.geometry == s.view.ShipMesh(548).geo || d.geometry == s.view.ShipMesh(4).geo;
    EXPECT_EQ(hulls, static_cast<int>(c.drawn.size())) << c.what;
    int turrets = 0;
    for (const auto& m : s.view.turretMeshes) turrets += m.geo ? Space::CountGeo(draws, m.geo) : 0;
    EXPECT_EQ(turrets > 0, c.drawn.count(1) > 0) << c.what;
    // Only drawn ships in front of the camera are labelled; the own flag only on the own ship.
    EXPECT_LE(labels.size(), c.drawn.size()) << c.what;
    for (const auto& l : labels) {
      if (l.own) { EXPECT_TRUE(c.own == 1 && c.drawn.count(1) > 0) << c.what; }
    }
    EXPECT_TRUE(s.dev.errors.empty()) << c.what;
  }
}

TEST(SpaceShips, PlacementByLogDistance) {
  Space s;
  const float lo = kLen548, base = 1.2f * lo + 26;
  std::vector<render::ScreenLabel> labels;
  // Own ship at (0.5, 0, 0); 2 at the same point; 3 one unit (1 AU) along +x; 4 at 0.001 along -z.
  s.Frame(Info(1, {Ship(1, 0.5f, 0, 0), Ship(2, 0.5f, 0, 0), Ship(3, 1.5f, 0, 0), Ship(4, 0.5f, 0, -0.001f)}), 1.0,
          &labels);
  EXPECT_EQ(s.view.shipPositions.at(1).x, 0);
  EXPECT_EQ(s.view.shipPositions.at(1).y, 0);

  // Same point: a horizontal direction fixed by the id, at distance base, and the height offset.
  const Vec3 p2 = s.view.shipPositions.at(2);
  EXPECT_NEAR(std::hypot(p2.x, p2.z), base, 1e-3f);
  const Vec3 dir = Normalize({Hash(31 * 2 + 1013) - 0.5f, 0, Hash(31 * 2 + 2026) - 0.5f});
  EXPECT_NEAR(p2.x, dir.x * base, 1e-3f);
  EXPECT_NEAR(p2.y, (Hash(31 * 2 + 3039) - 0.5f) * 14, 1e-4f);
  EXPECT_LE(std::fabs(p2.y), 7);

  // 1 AU: 150 log10(3001) + base, about 521.6 + 1.2 Lo.
  const Vec3 p3 = s.view.shipPositions.at(3);
  EXPECT_NEAR(p3.x, 150 * std::log10(3001.0f) + base, 1e-2f);
  EXPECT_NEAR(p3.z, 0, 1e-4f);
  EXPECT_NEAR(p3.y, (Hash(31 * 3 + 3039) - 0.5f) * 14, 1e-4f);

  const Vec3 p4 = s.view.shipPositions.at(4);
  EXPECT_NEAR(p4.z, -(150 * std::log10(4.0f) + base), 1e-2f);

  // The orbit camera sees the own ship in the middle.
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels[0].text, "our ship");
  EXPECT_TRUE(labels[0].own);
  EXPECT_NEAR(labels[0].distance, s.view.distance, 1e-3f);
  // Looking along +x from the centre: the ship 1 AU away carries its distance; the eye is at the origin.
  s.view.backdrop = true;
  s.view.camFwd[0] = 1;
  s.view.camFwd[2] = 0;
  labels.clear();
  s.Frame(Info(1, {Ship(1, 0.5f, 0, 0), Ship(2, 0.5f, 0, 0), Ship(3, 1.5f, 0, 0), Ship(4, 0.5f, 0, -0.001f)}), 1.0,
          &labels);
  const render::ScreenLabel* far = nullptr;
  for (const auto& l : labels) {
    EXPECT_NE(l.text, "our ship");
    if (l.text == "contact  149600000 km") far = &l;
  }
  ASSERT_NE(far, nullptr);
  EXPECT_FALSE(far->own);
  EXPECT_NEAR(far->distance, Length(p3), 1e-2f);
  EXPECT_NEAR(far->x, 400, 2.0f);
  s.view.camFwd[0] = 0;
  s.view.camFwd[2] = -1;
  labels.clear();
  s.Frame(Info(1, {Ship(1, 0.5f, 0, 0), Ship(4, 0.5f, 0, -0.001f)}), 1.0, &labels);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, "contact  149600 km");
  s.view.backdrop = false;

  // The records of the drawn ships.
  EXPECT_EQ(s.view.shipClasses.at(3), 548u);
  EXPECT_NEAR(s.view.shipLengths.at(3), lo, 1e-4f);
  const Mat4& m3 = s.view.shipMatrices.at(3);
  EXPECT_NEAR(m3.m[12], p3.x, 1e-4f);
  EXPECT_NEAR(m3.m[13], p3.y, 1e-4f);
}

TEST(SpaceShips, ModelMatrixTurnsByHeadingAndBanks) {
  Space s;
  s.Frame(Info(9, {Ship(7, 0, 0, 0)}), 1.0);
  SpaceView::Track& t = s.view.tracks.at(7);
  t.smoothHeading = t.heading = 0.5f;
  t.bank = 0.3f;
  t.lastX = t.lastZ = 0;
  s.Frame(Info(9, {Ship(7, 0, 0, 0)}), 1.0);  // time unchanged: dt 0, nothing moves
  const Mat4& m = s.view.shipMatrices.at(7);
  // The bow (+z) points along the heading; the right side (+x) dips by the bank.
  const Vec3 bow = Point(m, {0, 0, 1});
  EXPECT_NEAR(bow.x, std::sin(0.5f), 1e-5f);
  EXPECT_NEAR(bow.z, std::cos(0.5f), 1e-5f);
  const Vec3 side = Point(m, {1, 0, 0});
  EXPECT_NEAR(side.y, std::sin(0.3f), 1e-5f);
}

TEST(SpaceShips, HullUniforms) {
  struct Case {
    std::int32_t standing;
    float speed;
    bool hullKnown;
    float hull;
    Vec3 accent;
    float engine, damage;
  };
  const Vec3 red{1.0f, 0.18f, 0.12f}, amber{1.0f, 0.7f, 0.25f}, blue{0.25f, 0.75f, 1.0f};
  const Case cases[] = {
      {-2000, 0, true, 100, red, 0.15f, 0},    {-1001, 100, true, 0, red, 1.0f, 1},
      {-1000, 250, true, 150, amber, 1.0f, 0}, {0, 50, true, 30, amber, 0.575f, 0.7f},
      {1000, -100, false, 30, amber, 1.0f, 0}, {1001, 10, true, 99, blue, 0.235f, 0.01f},
      {2000, 0, true, -20, blue, 0.15f, 1},
  };
  for (const Case& c : cases) {
    Space s;
    net::SpaceContact other = Ship(2, 0.01f, 0, 0, 701);
    other.standing = c.standing;
    other.speed = c.speed;
    other.hasHull = c.hullKnown;
    other.hull = c.hull;
    const auto draws = s.Frame(Info(1, {Ship(1, 0, 0, 0), other}));
    const SpaceView::Mesh& m = s.view.ShipMesh(701);
    const spacetest::DrawSnap* hull = nullptr;
    for (const auto& d : draws)
      if (d.geometry == m.geo) hull = &d;
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->count, m.indexCount);
    EXPECT_EQ(hull->u.at("uAccent"), (std::vector<float>{c.accent.x, c.accent.y, c.accent.z})) << c.standing;
    EXPECT_NEAR(hull->u.at("uEngine")[0], c.engine, 1e-5f) << c.speed;
    EXPECT_NEAR(hull->u.at("uDamage")[0], c.damage, 1e-5f) << c.hull;
    EXPECT_NEAR(hull->u.at("uLen")[0], m.length, 1e-6f);
    EXPECT_EQ(hull->u.at("uDeckLv"), (std::vector<float>{m.levelHeight, m.deck0}));
    const Mat4 mvp = s.view.shipMatrices.at(2);
    EXPECT_EQ(hull->u.at("uModel"), std::vector<float>(mvp.m, mvp.m + 16));
  }
}

TEST(SpaceShips, TurretStyleFromTheWeaponFit) {
  struct Case {
    int kind, state;
    bool fitted;
    int style;
  };
  const Case cases[] = {
      {0, 0, false, 0}, {1, 0, false, 1}, {2, 0, false, 2},  // no fit: the mount's own kind
      {0, 0, true, -1}, {1, 0, true, -1},                    // reported empty: hidden
      {0, 1, true, 0},  {1, 1, true, 1},  {2, 1, true, 0},   // laser
      {0, 2, true, 2},  {1, 7, true, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(TurretStyle(c.kind, c.state, c.fitted), c.style) << c.kind << " " << c.state;
}

TEST(SpaceShips, TurretAimClamps) {
  struct Case {
    Vec3 local;
    float facing, yaw, pitch;
  };
  const Case cases[] = {
      {{0, 0, 10}, 1, 0, 0},           {{10, 0, 0}, 1, 1.570796f, 0},
      {{0, 10, 0.001f}, 1, 0, 1.3f},    // straight above a dorsal turret
      {{0, -10, 1}, 1, 0, -0.05f},      // below it
      {{0, -10, 0.001f}, -1, 0, 1.3f},  // below an underside turret
      {{0, 1, 1}, 1, 0, 0.785398f},
  };
  for (const Case& c : cases) {
    float yaw = 9, pitch = 9;
    TurretAim(c.local, c.facing, &yaw, &pitch);
    EXPECT_NEAR(yaw, c.yaw, 1e-4f) << c.local.x << "," << c.local.y << "," << c.local.z;
    EXPECT_NEAR(pitch, c.pitch, 1e-4f) << c.local.x << "," << c.local.y << "," << c.local.z;
  }
}

// The turret draws of a frame, in order, with the model matrix each was drawn with.
std::vector<std::pair<int, Mat4>> Turrets(const Space& s, const std::vector<spacetest::DrawSnap>& draws) {
  std::vector<std::pair<int, Mat4>> out;
  for (const auto& d : draws)
    for (int style = 0; style < 3; ++style)
      if (s.view.turretMeshes[style].geo != 0 && d.geometry == s.view.turretMeshes[style].geo) {
        Mat4 m;
        const std::vector<float>& v = d.u.at("uModel");
        std::copy(v.begin(), v.end(), m.m);
        out.push_back({style, m});
      }
  return out;
}

std::vector<const render::HullMount*> WeaponMounts(const SpaceView::Mesh& m) {
  std::vector<const render::HullMount*> out;
  for (const auto& mt : m.mounts)
    if (mt.kind < 3) out.push_back(&mt);
  return out;
}

TEST(SpaceShips, TurretMeshesAndWeaponFit) {
  Space s;
  const SpaceView::Mesh& m = s.view.ShipMesh(4);
  const auto mounts = WeaponMounts(m);
  ASSERT_GE(mounts.size(), 3u);
  auto draws = s.Frame(Info(1, {Ship(1, 0, 0, 0, 4)}));
  ASSERT_TRUE(s.view.turretsBuilt);
  // The three styles: twin barrels of 2 x 4 rings of 8, six rings of 10, four rings of 10; open base, capped muzzle.
  const int vertices[3] = {2 * (4 * 8 + 8 + 1), 6 * 10 + 10 + 1, 4 * 10 + 10 + 1};
  for (int style = 0; style < 3; ++style) {
    const auto* buf = s.dev.BufferOf(s.view.turretMeshes[style].vbo);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(buf->data.size(), static_cast<std::size_t>(vertices[style]) * 44) << style;
    EXPECT_GT(s.view.turretMeshes[style].indexCount, 0);
  }
  auto turrets = Turrets(s, draws);
  ASSERT_EQ(turrets.size(), mounts.size());
  for (std::size_t i = 0; i < mounts.size(); ++i) EXPECT_EQ(turrets[i].first, mounts[i]->kind);
  // After the turrets the hull's matrices are back.
  const Mat4& hm = s.view.shipMatrices.at(1);
  EXPECT_EQ(*s.dev.Uniform(s.view.shipProgram, "uModel"), std::vector<float>(hm.m, hm.m + 16));

  // The slot of the first mount reported empty, the second as a laser, the third as another weapon.
  const int slot0 = mounts[0]->slot, slot1 = mounts[1]->slot, slot2 = mounts[2]->slot;
  if (slot0 == slot1 || slot0 == slot2 || slot1 == slot2) GTEST_SKIP() << "mounts share slots";
  s.view.weaponFit = {{slot0, 0}, {slot1, 1}, {slot2, 2}};
  turrets = Turrets(s, s.Frame(Info(1, {Ship(1, 0, 0, 0, 4)}), 2.0));
  std::vector<int> want;
  for (const auto* mt : mounts) {
    if (mt->slot == slot0) continue;
    want.push_back(mt->slot == slot1 ? (mt->kind == 1 ? 1 : 0) : mt->slot == slot2 ? 2 : mt->kind);
  }
  std::vector<int> got;
  for (const auto& t : turrets) got.push_back(t.first);
  EXPECT_EQ(got, want);
  // The fit belongs to the own ship only.
  s.view.weaponFit = {{slot0, 0}};
  turrets = Turrets(s, s.Frame(Info(9, {Ship(2, 0, 0, 0, 4)}), 3.0));
  EXPECT_EQ(turrets.size(), mounts.size());
}

// Barrel direction and base of a turret matrix.
Vec3 Barrel(const Mat4& mt) { return Normalize(Sub(Point(mt, {0, 0, 1}), Point(mt, {0, 0, 0}))); }

TEST(SpaceShips, TurretsRestOrAimAtTheirTarget) {
  Space s;
  const SpaceView::Mesh& m = s.view.ShipMesh(4);
  const auto mounts = WeaponMounts(m);
  ASSERT_FALSE(mounts.empty());
  // Own ship 1 (class 4) and a target 2 above and ahead.
  const net::SpaceInfo info = Info(1, {Ship(1, 0, 0, 0, 4), Ship(2, 0.002f, 0.0015f, 0.001f)});

  // No target: rest pose, barrel along the ship's bow raised by 0.1 toward its up (or down when underneath).
  auto turrets = Turrets(s, s.Frame(info, 1.0));
  ASSERT_EQ(turrets.size(), mounts.size());
  const Mat4& ship = s.view.shipMatrices.at(1);
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    const Mat4& mt = turrets[i].second;
    const Vec3 base = Point(mt, {0, 0, 0}), want = Point(ship, mounts[i]->pos);
    EXPECT_NEAR(base.x, want.x, 1e-4f);
    EXPECT_NEAR(base.y, want.y, 1e-4f);
    EXPECT_NEAR(Length(Sub(Point(mt, {0, 0, 1}), base)), mounts[i]->size, 1e-4f);
    const Vec3 b = Barrel(mt);
    EXPECT_NEAR(b.y, mounts[i]->facing * std::sin(0.1f), 1e-4f) << i;
    const Vec3 bow = Normalize(Sub(Point(ship, {0, 0, 1}), Point(ship, {0, 0, 0})));
    EXPECT_NEAR(b.x * bow.x + b.z * bow.z, std::cos(0.1f), 1e-4f);
  }

  // Own target: each dorsal barrel points at the target where it was drawn.
  s.view.highlight = 2;
  turrets = Turrets(s, s.Frame(info, 1.0));
  const Vec3 t = s.view.shipPositions.at(2);
  int dorsal = 0;
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    if (mounts[i]->facing < 0) continue;
    const Vec3 want = Normalize(Sub(t, Point(ship, mounts[i]->pos)));
    const Vec3 b = Barrel(turrets[i].second);
    EXPECT_GT(Dot(b, want), 0.9999f) << i;
    ++dorsal;
  }
  EXPECT_GT(dorsal, 0);

  // A target never drawn leaves the turrets at rest; so does the ship itself.
  for (std::uint32_t target : {77u, 1u}) {
    s.view.highlight = target;
    turrets = Turrets(s, s.Frame(info, 1.0));
    for (std::size_t i = 0; i < mounts.size(); ++i)
      EXPECT_NEAR(Barrel(turrets[i].second).y, mounts[i]->facing * std::sin(0.1f), 1e-4f) << target;
  }
}

TEST(SpaceShips, UndersideTurretAimsDownward) {
  Space s;
  // A ship of class 4 as the target's attacker: its last shot at the own ship, which sits below it.
  const net::SpaceInfo info = Info(1, {Ship(1, 0, 0, 0, 548), Ship(2, 0.002f, 0.003f, 0, 4)});
  const SpaceView::Mesh& m = s.view.ShipMesh(4);
  const auto mounts = WeaponMounts(m);
  int under = 0, over = 0;
  for (const auto* mt : mounts) (mt->facing < 0 ? under : over) += 1;
  ASSERT_GT(under, 0);
  ASSERT_GT(over, 0);
  s.Frame(info, 1.0);
  s.view.lastShots[2] = {1, Steady() - 1};
  auto turrets = Turrets(s, s.Frame(info, 1.0));
  ASSERT_EQ(turrets.size(), mounts.size());
  const Vec3 t = s.view.shipPositions.at(1);
  const Mat4& ship = s.view.shipMatrices.at(2);
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    const Vec3 want = Normalize(Sub(t, Point(ship, mounts[i]->pos)));
    const Vec3 b = Barrel(turrets[i].second);
    if (mounts[i]->facing < 0) {
      EXPECT_LT(b.y, -0.05f) << i;  // underneath: the barrel dips toward the target below
      EXPECT_GT(Dot(b, want), 0.9999f) << i;
    } else {
      EXPECT_NEAR(b.y, std::sin(-0.05f), 1e-3f) << i;  // dorsal: clamped at -0.05
    }
  }
  // A shot 6 seconds old or older: back at rest.
  s.view.lastShots[2] = {1, Steady() - 6.5};
  turrets = Turrets(s, s.Frame(info, 1.0));
  for (std::size_t i = 0; i < mounts.size(); ++i)
    EXPECT_NEAR(Barrel(turrets[i].second).y, mounts[i]->facing * std::sin(0.1f), 1e-4f);
}

TEST(SpaceShips, StoredModelReplacesHullAndTurrets) {
  const std::string dir = test::FreshFolder("space-stored");
  test::VlmPart part;
  part.rgba = {0.5f, 0.5f, 0.5f, 1};
  test::AddBox(part, {0, 0, 0}, {1, 1, 1});
  test::WriteBytes(dir + "hulls.txt", "4 3\n");
  test::WriteBytes(dir + "models/3.vlm", test::VlmBytes('2', {-1, -1, -4}, {1, 1, 4}, {part}));
  Space s;
  s.view.dataDir = dir;
  const SpaceView::Mesh& m = s.view.ShipMesh(4);
  ASSERT_NE(m.model, nullptr);
  ASSERT_FALSE(m.mounts.empty());
  net::SpaceContact other = Ship(2, 0.001f, 0, 0, 4);
  other.hasHull = true;
  other.hull = 40;
  s.view.fxProgram = 0;  // no fires on the damaged hull: the ship pass is the last to draw
  auto draws = s.Frame(Info(1, {Ship(1, 0, 0, 0), other}));
  std::erase_if(draws, [&](const auto& d) { return d.program == s.view.skyProgram; });
  // The own hull, then the stored model's one part with the hull program and the ship's damage; no turrets.
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].program, s.view.shipProgram);
  EXPECT_EQ(draws[1].program, s.view.hullProgram);
  EXPECT_EQ(draws[1].geometry, m.model->parts[0].geo);
  EXPECT_NEAR(draws[1].u.at("uDamage")[0], 0.6f, 1e-5f);
  EXPECT_FALSE(s.view.turretsBuilt);
  EXPECT_EQ(*s.dev.Uniform(s.view.hullProgram, "uLightDir"), *s.dev.Uniform(s.view.shipProgram, "uLightDir"));
  EXPECT_EQ(s.dev.state.program, s.view.shipProgram) << "the ship program is back for the next ship";
}

TEST(SpaceShips, LabelTexts) {
  struct Case {
    std::string name;
    bool own;
    double km;
    std::string want;
  };
  const std::string a126(126, 'a');
  const Case cases[] = {
      {"", true, 0, "our ship"},
      {"Halcyon", true, 5, "Halcyon"},
      {"", false, 149600000.4, "contact  149600000 km"},
      {"Vega", false, 1495.6, "Vega  1496 km"},
      {a126 + "b", true, 0, a126 + "b"},   // 127 bytes fit
      {a126 + "\xC3\xA9", true, 0, a126},  // a two-byte letter would be cut: dropped whole
      {a126 + "bc", true, 0, a126 + "b"},
      {std::string(125, 'a') + "\xE2\x82\xAC", true, 0, std::string(125, 'a')},  // three bytes
      {std::string(124, 'a') + "\xE2\x82\xAC", true, 0, std::string(124, 'a') + "\xE2\x82\xAC"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShipLabel(c.name, c.own, c.km), c.want) << c.name.size();
  // A long name of two-byte letters: the distance is cut away, never half a letter.
  std::string wide;
  for (int i = 0; i < 80; ++i) wide += "\xC3\xA9";
  const std::string l = ShipLabel(wide, false, 12);
  EXPECT_LE(l.size(), 127u);
  EXPECT_EQ(l.size() % 2, 0u);
  EXPECT_EQ(l, wide.substr(0, 126));
}

TEST(SpaceShips, LabelPlacement) {
  Space s;
  std::vector<render::ScreenLabel> labels;
  s.view.distance = 40;
  s.Frame(Info(1, {Ship(1, 0, 0, 0)}), 1.0, &labels);
  ASSERT_EQ(labels.size(), 1u);
  // The own ship at the centre; its anchor 0.25 L + 1 above it appears above the centre.
  EXPECT_NEAR(labels[0].x, 400, 1.0f);
  EXPECT_LT(labels[0].y, 300);
  EXPECT_NEAR(labels[0].distance, 40, 1e-3f);
  // Named ships without an own contact are labelled by name only.
  labels.clear();
  net::SpaceContact named = Ship(5, 0.3f, 0, 0);
  named.name = "Kestrel";
  s.Frame(Info(0, {named}), 2.0, &labels);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, "Kestrel");
  EXPECT_FALSE(labels[0].own);
  // Behind the camera: no label.
  labels.clear();
  s.view.backdrop = true;
  s.view.camFwd[0] = 1;
  s.view.camFwd[2] = 0;
  s.Frame(Info(1, {Ship(1, 0, 0, 0), Ship(2, -0.01f, 0, 0), Ship(3, 0.01f, 0, 0)}), 3.0, &labels);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text.substr(0, 7), "contact");
  EXPECT_GT(labels[0].x, 0);
}

}  // namespace
