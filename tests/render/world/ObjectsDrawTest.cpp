// Objects in the scene pass on the recording fake device: which path each object takes, model
// scales, icons, primitives and labels; model drawing with cut-away, doors and signs; the map
// models of a prebuilt deck with their doors; and the people rules that need no device.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/people/Gear.h"
#include "render/people/Weapon.h"
#include "render/world/WorldRules.h"
#include "render/world/WorldView.h"
#include "tests/render/LogLines.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/WorldFixtures.h"

namespace {

using logcheck::LogCount;
using render::WorldView;

constexpr float kPi = 3.14159265358979f;

struct Draw : testing::Test {
  test::FakeDevice dev;
  test::Install in{&dev};
  WorldView v;
  render::FrameLight fl;
  std::string root = test::FreshFolder("objects-draw");
  double t = 500;
  void SetUp() override {
    v.hourSwitch = [] { return static_cast<const char*>(nullptr); };
    v.steadyClock = [this] { return t; };
    v.gfx.classic = false;
    v.gfx.newPeople = false;  // the person path has a test of its own
    ASSERT_TRUE(v.Init());
    v.dataRoot = root;
    fl.shadowsOn = 0;
    dev.ResetCalls();
  }
  // A model file of one box part (or the given parts) with these bounds, mapped from object type.
  void Model(std::uint32_t type, std::array<float, 3> min, std::array<float, 3> max,
             std::vector<test::VlmPart> parts = {}) {
    if (parts.empty()) {
      test::VlmPart p;
      test::AddBox(p, {0, 0, 0}, {0.5f, 0.5f, 0.5f});
      parts.push_back(p);
    }
    test::WriteBytes(root + "models/" + std::to_string(type) + ".vlm", test::VlmBytes('2', min, max, parts));
    v.meshMap[type] = type;
  }
  WorldView::Pass Pass(bool shadow, std::vector<render::ScreenLabel>* labels = nullptr) const {
    WorldView::Pass p;
    p.shadow = shadow;
    p.vp = Mat4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    p.labelVP = p.vp;
    p.light = &fl;
    p.labels = labels;
    p.width = 320;
    p.height = 200;
    return p;
  }
  void Run(bool shadow = false, std::vector<render::ScreenLabel>* labels = nullptr) {
    dev.ResetCalls();
    const WorldView::Pass p = Pass(shadow, labels);
    dev.UseProgram(shadow ? v.progShadow : v.progObject);  // as the scene pass binds it
    v.DrawObjects(p);
  }
  static net::DrawObject Obj(std::uint32_t id, std::uint32_t kind, std::uint32_t model, float x = 1000,
                             float z = 1000) {
    net::DrawObject o;
    o.id = id;
    o.kind = kind;
    o.model = model;
    o.x = x;
    o.z = z;
    return o;
  }
  int DrawsOf(std::uint32_t geo) const {
    int n = 0;
    for (const test::FakeDevice::DrawRecord& d : dev.draws) n += d.state.geometry == geo;
    return n;
  }
  // The values set for a uniform of a program, in order.
  std::vector<std::vector<float>> Sets(std::uint32_t prog, const std::string& name) const {
    std::vector<std::vector<float>> out;
    const test::FakeDevice::Program* p = dev.ProgramOf(prog);
    const auto it = p->locations.find(name);
    if (it == p->locations.end()) return out;
    std::uint32_t current = 0;
    for (const test::Call& c : dev.calls) {
      if (c.op == "UseProgram") current = static_cast<std::uint32_t>(c.args[0]);
      if (current == prog &&
          (c.op == "SetMat4" || c.op == "SetVec4" || c.op == "SetVec3" || c.op == "SetFloat" || c.op == "SetInt") &&
          static_cast<int>(c.args[0]) == it->second) {
        if (c.op == "SetFloat" || c.op == "SetInt")
          out.push_back({static_cast<float>(c.args[1])});
        else
          out.push_back(c.floats);
      }
    }
    return out;
  }
};

// Which path each object takes: nothing, the plain sphere or box, or a model.
TEST_F(Draw, PathOfEachObject) {
  Model(11150, {-0.5f, 0, -0.5f}, {0.5f, 2, 0.5f});
  const struct {
    const char* what;
    net::DrawObject o;
    bool deck, fresh, fp;
    int spheres, boxes, models;
  } cases[] = {
      {"own avatar, no model",
       [] {
         auto o = Obj(1, 5, 11001);
         o.own = true;
         return o;
       }(),
       false, false, false, 2, 0, 0},
      {"item, no model", Obj(2, 1, 777), false, false, false, 0, 1, 0},
      {"structure on the ground", Obj(3, 6, 500), false, false, false, 0, 0, 0},
      {"creature with a model", Obj(4, 5, 11150), false, false, false, 1, 0, 1},
      {"fresh planet hides others", Obj(5, 1, 777), false, true, false, 0, 0, 0},
      {"fresh planet keeps the own",
       [] {
         auto o = Obj(1, 5, 11001);
         o.own = true;
         return o;
       }(),
       false, true, false, 2, 0, 0},
      {"fresh planet: a deck shows everyone", Obj(5, 1, 777), true, true, false, 0, 1, 0},
      {"deck, another level",
       [] {
         auto o = Obj(6, 1, 777);
         o.deck = 1;
         return o;
       }(),
       true, false, false, 0, 0, 0},
      {"deck, another map",
       [] {
         auto o = Obj(6, 1, 777);
         o.map = 9;
         return o;
       }(),
       true, false, false, 0, 0, 0},
      {"Turbolift on a deck",
       [] {
         auto o = Obj(7, 1, 777);
         o.name = "Turbolift";
         return o;
       }(),
       true, false, false, 0, 0, 0},
      {"Turbolift on the ground",
       [] {
         auto o = Obj(7, 1, 777);
         o.name = "Turbolift";
         return o;
       }(),
       false, false, false, 0, 1, 0},
      {"structure on a deck", Obj(3, 6, 500), true, false, false, 0, 1, 0},
      {"first person: own body never",
       [] {
         auto o = Obj(1, 5, 11001);
         o.own = true;
         return o;
       }(),
       true, false, true, 0, 0, 0},
      {"first person: person inside the camera", Obj(8, 5, 11001, 1030, 1000), true, false, true, 0, 0, 0},
      {"first person: person 0.6 off", Obj(8, 5, 11001, 1060, 1000), true, false, true, 2, 0, 0},
      {"no first person: person 0.3 off", Obj(8, 5, 11001, 1030, 1000), true, false, false, 2, 0, 0},
  };
  const std::uint32_t modelGeo = [&] {
    const render::Model* m = v.ModelFor(11150);
    return m ? m->parts[0].geo : 0u;
  }();
  ASSERT_NE(modelGeo, 0u);
  for (const auto& c : cases) {
    v.deckMode = c.deck;
    v.freshPlanet = c.fresh;
    v.firstPerson = c.fp;
    v.heights.clear();
    v.mapW = v.mapH = 0;
    v.ownPos = {10, 0, 10};
    v.objects = {c.o};
    Run();
    EXPECT_EQ(DrawsOf(v.sphereGeo), c.spheres) << c.what;
    EXPECT_EQ(DrawsOf(v.boxGeo), c.boxes) << c.what;
    EXPECT_EQ(DrawsOf(modelGeo), c.models) << c.what;
  }
}

TEST_F(Draw, BeamInHidesForOnePointOneSeconds) {
  v.objects = {Obj(9, 5, 11003)};
  v.beamTimes[9] = t - 1.0;
  Run();
  EXPECT_EQ(DrawsOf(v.sphereGeo), 1);  // the contact shadow only
  v.beamTimes[9] = t - 1.2;
  Run();
  EXPECT_EQ(DrawsOf(v.sphereGeo), 2);
}

TEST_F(Draw, PrimitivesSizesColoursAndShadows) {
  net::DrawObject own = Obj(1, 5, 11001);
  own.own = true;
  v.objects = {own, Obj(2, 1, 777, 2000, 2000)};
  Run();
  const std::vector<std::vector<float>> models = Sets(v.progObject, "uModel");
  ASSERT_EQ(models.size(), 3u);  // contact shadow, golden sphere, item box
  EXPECT_FLOAT_EQ(models[0][0], 0.95f);
  EXPECT_FLOAT_EQ(models[0][5], 0.04f);
  EXPECT_FLOAT_EQ(models[1][0], 0.7f);
  EXPECT_FLOAT_EQ(models[1][5], 1.8f);
  EXPECT_FLOAT_EQ(models[2][0], 0.28f);
  EXPECT_FLOAT_EQ(models[2][5], 1.2f * 0.28f);
  const std::vector<std::vector<float>> colours = Sets(v.progObject, "uColor");
  ASSERT_EQ(colours.size(), 3u);
  EXPECT_EQ(colours[1], (std::vector<float>{1.0f, 0.8f, 0.2f}));
  EXPECT_EQ(colours[2], (std::vector<float>{0.85f, 0.55f, 0.25f}));
  const std::vector<std::vector<float>> glows = Sets(v.progObject, "uGlow");
  ASSERT_EQ(glows.size(), 3u);
  EXPECT_FLOAT_EQ(glows[1][0], 0.35f);
  EXPECT_FLOAT_EQ(glows[2][0], 0);
  // No contact shadow with shadows on or in the older look; the shadow pass draws depth of both.
  fl.shadowsOn = 1;
  Run();
  EXPECT_EQ(DrawsOf(v.sphereGeo), 1);
  Run(true);
  EXPECT_EQ(DrawsOf(v.sphereGeo) + DrawsOf(v.boxGeo), 2);
  for (const test::FakeDevice::DrawRecord& d : dev.draws) EXPECT_EQ(d.state.program, v.progShadow);
}

TEST_F(Draw, ModelScales) {
  const struct {
    std::uint32_t kind, model;
    std::array<float, 3> min, max;
    float sx, sy;  // first and second column lengths of the model matrix
  } cases[] = {
      {1, 21001, {-10, 0, -1}, {10, 1, 1}, 0.4f, 0.4f},               // thing 20 wide -> 8
      {1, 21002, {0, 0, 0}, {0.1f, 0.05f, 0.05f}, 3.0f, 3.0f},        // 0.1 -> 0.3
      {2, 21003, {0, 0, 0}, {0, 0, 0}, 1.0f, 1.0f},                   // size 0 keeps 1
      {2, 21004, {0, 0, 0}, {0.25f, 0.1f, 0.1f}, 1.2f, 1.2f},         // 0.25 -> 0.3
      {1, 21005, {0, 0, 0}, {8, 1, 1}, 1.0f, 1.0f},                   // 8 stays
      {5, 11150, {-1, 0, -1}, {1, 12, 1}, 0.6f, 0.6f},                // creature 12 tall
      {5, 11151, {-1, 0, -1}, {1, 30, 1}, 0.3f, 0.3f},                // 30 tall
      {5, 11152, {-0.2f, 0, -1.5f}, {0.2f, 0.5f, 1.5f}, 0.6f, 0.6f},  // flat along z: 1.8 / 3
  };
  for (const auto& c : cases) {
    Model(c.model, c.min, c.max);
    v.objects = {Obj(3, c.kind, c.model)};
    Run();
    const std::vector<std::vector<float>> m = Sets(v.progWorldTex, "uModel");
    ASSERT_EQ(m.size(), 1u) << c.model;
    EXPECT_NEAR(std::hypot(m[0][0], m[0][1], m[0][2]), c.sx, 1e-4f) << c.model;
    EXPECT_NEAR(std::hypot(m[0][4], m[0][5], m[0][6]), c.sy, 1e-4f) << c.model;
  }
  // The flat creature stands on its z extent: its model z axis points up.
  const std::vector<std::vector<float>> m = Sets(v.progWorldTex, "uModel");
  EXPECT_NEAR(m[0][9], 0.6f, 1e-5f);
  EXPECT_NEAR(m[0][13], 1.5f * 0.6f, 1e-5f);  // height offset -s * min.z
}

TEST_F(Draw, CreaturePostureLineAtMostEveryTenSeconds) {
  Model(11160, {-1, 0, -1}, {1, 2, 1});
  net::DrawObject c = Obj(42, 5, 11160);
  c.firstWord = 20;
  v.objects = {c};
  Run();
  Run();
  EXPECT_EQ(LogCount("Creature 42 type 11160 posture 0x14 (lying)"), 1);
  v.objects[0].firstWord = 3;
  t += 2;
  Run();
  EXPECT_EQ(LogCount("Creature 42"), 1);
  EXPECT_EQ(v.postureSaid[42].word, 3);
  v.objects[0].firstWord = 30;
  t += 9;
  Run();
  EXPECT_EQ(LogCount("Creature 42 type 11160 posture 0x1e (lying)"), 1);
  // A lying creature is laid on its side: model x runs up.
  const std::vector<std::vector<float>> m = Sets(v.progWorldTex, "uModel");
  ASSERT_FALSE(m.empty());
  EXPECT_NEAR(m.back()[1], 0.6f, 1e-5f);
}

TEST_F(Draw, ItemIconCellAndFallbacks) {
  v.gfx.classic = true;
  test::WriteBytes(root + "icons/icons.txt", "20 20 0\n21 7 0\n23 304 0\n24 5 0\n24 -1 0\nbad line\n22 9 0\n");
  ASSERT_TRUE(test::WritePng(root + "icons/icons.png", 64, 76));
  v.objects = {Obj(2, 1, 20), Obj(3, 2, 22), Obj(4, 1, 23), Obj(5, 1, 24)};
  Run();
  EXPECT_EQ(DrawsOf(v.iconGeo), 1);
  EXPECT_EQ(DrawsOf(v.boxGeo), 3);  // 22 comes after the bad line; 23 and 24 name cells off the atlas
  EXPECT_EQ(v.iconCell.count(21), 1u);
  const test::FakeDevice::Buffer* b = dev.BufferOf(v.iconVbo);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->data.size(), 44 * sizeof(float));
  const float* f = reinterpret_cast<const float*>(b->data.data());
  EXPECT_FLOAT_EQ(f[9], 4.004f / 16);   // column 4
  EXPECT_FLOAT_EQ(f[10], 1.996f / 19);  // bottom of row 1
  EXPECT_FLOAT_EQ(f[20], 4.996f / 16);
  EXPECT_FLOAT_EQ(f[32], 1.004f / 19);    // top
  EXPECT_FLOAT_EQ(f[23], 0.02f + 0.44f);  // third corner's height
  // Shadow pass: an item with an icon casts nothing.
  Run(true);
  EXPECT_EQ(DrawsOf(v.iconGeo) + DrawsOf(v.boxGeo), 3);
  const render::IconRect r = render::IconCell(20);
  EXPECT_FLOAT_EQ(r.uL, 4.004f / 16);
  EXPECT_FLOAT_EQ(r.vT, 1.004f / 19);
}

TEST_F(Draw, NoIconTableLeavesBoxes) {
  v.gfx.classic = true;
  v.objects = {Obj(2, 1, 20)};
  Run();
  EXPECT_EQ(DrawsOf(v.boxGeo), 1);
  EXPECT_EQ(v.iconTex, 0u);
}

TEST_F(Draw, LabelsOnlyInFrontOfTheCamera) {
  net::DrawObject p = Obj(5, 5, 11003);
  p.name = "Ada Vance";
  net::DrawObject nameless = Obj(6, 5, 11003);
  v.objects = {p, nameless};
  std::vector<render::ScreenLabel> labels;
  Run(false, &labels);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, "Ada Vance");
  EXPECT_FALSE(labels[0].own);
  labels.clear();
  dev.ResetCalls();
  WorldView::Pass pass = Pass(false, &labels);
  pass.labelVP.m[15] = 0.1f;  // clip w 0.1 for a point at the origin plane
  for (net::DrawObject& o : v.objects) o.x = o.z = 0;
  v.DrawObjects(pass);
  EXPECT_TRUE(labels.empty());
  Run(true, &labels);
  EXPECT_TRUE(labels.empty());
}

TEST_F(Draw, OlderLookThingsAndLiftCars) {
  v.gfx.classic = true;
  v.deckMode = true;
  v.mapId = 500;
  v.deckLevel = 3;
  v.ownPos = {10, 3, 10};
  Model(9005, {-1, -2, -1}, {1, 2, 1});
  const std::uint32_t geo = v.ModelFor(9005)->parts[0].geo;
  net::DrawObject car = Obj(70, 5, 9005);
  car.map = 500;
  car.height = 251;  // level trunc(2.51 + 0.5) = 3
  v.objects = {car};
  Run();
  EXPECT_EQ(DrawsOf(geo), 1);
  const std::vector<std::vector<float>> m = Sets(v.progWorldTex, "uModel");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_FLOAT_EQ(m[0][0], 0.5f);
  EXPECT_FLOAT_EQ(m[0][13], 1.0f);  // raised by half its depth below the origin
  v.deckLevel = 2;
  Run();
  EXPECT_EQ(DrawsOf(geo), 0);
  // Beyond 60 tiles it drops to the filters and the model path.
  v.deckLevel = 3;
  v.ownPos = {80, 0, 10};
  car.deck = 3;
  v.objects = {car};
  Run();
  EXPECT_EQ(DrawsOf(geo), 1);
  EXPECT_TRUE(Sets(v.progWorldTex, "uModel").size() == 1u);
}

TEST_F(Draw, PersonPathBodiesStationsGearAndHeldItems) {
  v.gfx.newPeople = true;
  ASSERT_NE(v.humans.colorProg, 0u);
  std::vector<std::pair<std::uint32_t, bool>> asked;
  v.heldFn = [&](std::uint32_t id, bool own, std::uint32_t* a, std::uint32_t* b) {
    asked.push_back({id, own});
    *a = 0;
    *b = id == 13 ? 14001u : 0u;
    return true;
  };
  // A second person whose seed gives the same default gear as person 11.
  const render::Loadout g11 = render::OthersGear(render::PersonSeed(11), false);
  std::uint32_t twin = 12;
  while (render::OthersGear(render::PersonSeed(twin), false).Key() != g11.Key()) ++twin;
  net::DrawObject a = Obj(11, 5, 11003, 1000, 1000), b = Obj(twin, 5, 11003, 1400, 1000),
                  c = Obj(13, 5, 11006, 1800, 1000);
  a.name = "Ada";
  v.objects = {a, b, c};
  std::vector<render::ScreenLabel> labels;
  Run(false, &labels);
  // Three bodies through the people program; two gear sets (same race, sex and choices share one).
  int bodies = 0;
  for (const test::FakeDevice::DrawRecord& d : dev.draws) bodies += d.state.program == v.progPeople;
  EXPECT_EQ(bodies, 3);
  EXPECT_EQ(v.gearCache.size(), 2u);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[1], (std::pair<std::uint32_t, bool>{twin, false}));
  // The held weapon of the third person adds its parts on the object program.
  auto objectDraws = [&] {
    int n = 0;
    for (const test::FakeDevice::DrawRecord& d : dev.draws) n += d.state.program == v.progObject;
    return n;
  };
  const int withWeapon = objectDraws();
  std::vector<render::GearPart> held;
  render::BuildHeld(v.humans.Skel(2, 1), 0, 14001, held);
  ASSERT_FALSE(held.empty());
  std::vector<render::ScreenLabel> again;
  v.heldFn = nullptr;
  Run(false, &again);
  EXPECT_EQ(withWeapon - objectDraws(), static_cast<int>(held.size()));
  // The label sits at the body's height.
  ASSERT_EQ(labels.size(), 1u);
  const float top = v.humans.Skel(1, 0).height;
  EXPECT_NEAR(labels[0].y, 200 * (1 - (top * 0.5f + 0.5f)), 1e-3f);
  // A standing person 0.4 tiles from a helm console on a generated deck stands 0.62 off its centre.
  v.deckMode = true;
  v.deckFixtures = {{488, 10, 10, 0, 1}};
  v.objects = {Obj(11, 5, 11003, 1040, 1000)};
  Run();
  const std::vector<std::vector<float>> m = Sets(v.progPeople, "uModel");
  ASSERT_FALSE(m.empty());
  EXPECT_NEAR(m.back()[12], 10, 1e-5f);
  EXPECT_NEAR(m.back()[14], 10.62f, 1e-5f);
  // The shadow pass draws the body with its depth program and leaves the shadow program current.
  Run(true);
  int depth = 0;
  for (const test::FakeDevice::DrawRecord& d : dev.draws) depth += d.state.program == v.progPeopleShadow;
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(dev.state.program, v.progShadow);
}

// A deck model with a plain part, a door part and a deck sign, for DrawModel and the map models.
struct Doors : Draw {
  std::uint32_t plainGeo = 0, doorGeo = 0, signGeo = 0;
  void SetUp() override {
    Draw::SetUp();
    test::VlmPart plain, door, sign;
    test::AddBox(plain, {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    plain.rgba = {211 / 255.0f + 0.001f, 211 / 255.0f + 0.001f, 211 / 255.0f + 0.001f, 1};
    door.name = "door_panel";
    test::AddBox(door, {0, 0, 0}, {0.5f, 1, 0.1f});
    sign.name = "deckx";
    test::AddBox(sign, {0, 1, 0}, {0.2f, 0.2f, 0.05f});
    test::WriteBytes(root + "models/15001.vlm", test::VlmBytes('2', {-1, 0, -1}, {1, 2, 1}, {plain, door, sign}));
    test::WriteBytes(root + "models/15066.vlm", test::VlmBytes('2', {-1, 0, -1}, {1, 2, 1}, {plain, door, sign}));
    const render::Model* m = v.ModelById(15001);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->parts.size(), 3u);
    ASSERT_TRUE(m->parts[1].door);
    ASSERT_TRUE(m->parts[2].deck);
    plainGeo = m->parts[0].geo;
    doorGeo = m->parts[1].geo;
    signGeo = m->parts[2].geo;
    v.deckMode = true;
    v.mapId = 600;
    v.deckCount = 1;
    v.deckSide = v.atlasWidth = v.atlasHeight = 16;
    v.deckCells.assign(256, 1);
    v.deckCells[5 * 16 + 5] = 498;
    v.mapModels[600].fixtures = {{0, 5, 5, 15001, 0}};
    v.animStep = 0.26f;
    v.ownPos = {5, 0, 6.5f};
  }
  void Frame(bool shadow = false) {
    dev.ResetCalls();
    const WorldView::Pass p = Pass(shadow);
    v.modelPass = &p;
    dev.UseProgram(shadow ? v.progShadow : v.progWorldTex);
    v.DrawMapModels(p);
    v.modelPass = nullptr;
  }
  float Open() { return v.doorOpen[5ull << 20 | 5]; }
};

TEST_F(Doors, OpenForTheOwnAvatarInAboutFourFrames) {
  Frame();
  EXPECT_FLOAT_EQ(Open(), 0.26f);
  EXPECT_EQ(DrawsOf(doorGeo), 1);
  Frame();
  Frame();
  EXPECT_EQ(DrawsOf(doorGeo), 1);  // 0.78: eased 0.91
  Frame();
  EXPECT_FLOAT_EQ(Open(), 1);
  EXPECT_EQ(DrawsOf(doorGeo), 0);  // hidden once more than 0.97 open
  EXPECT_EQ(DrawsOf(signGeo), 0);
  EXPECT_EQ(DrawsOf(plainGeo), 1);
  // Shadow passes draw every part closed and do not move the door.
  Frame(true);
  EXPECT_EQ(DrawsOf(doorGeo), 1);
  EXPECT_FLOAT_EQ(Open(), 1);
  // Walking away closes it again.
  v.ownPos = {5, 0, 8};
  Frame();
  EXPECT_FLOAT_EQ(Open(), 0.74f);
}

TEST_F(Doors, PeopleOnTheLevelOpenItAndTheDoorSlides) {
  v.ownPos = {40, 0, 40};
  net::DrawObject p = Obj(5, 5, 11003, 500, 500 + 150);  // 1.5 tiles: squared 2.25
  v.objects = {p};
  Frame();
  EXPECT_FLOAT_EQ(Open(), 0.26f);
  // The door part's matrix slides -0.95 x open along x.
  const std::vector<std::vector<float>> m = Sets(v.progWorldTex, "uModel");
  ASSERT_GE(m.size(), 4u);
  const float open = 0.26f * 0.26f * (3 - 2 * 0.26f);
  EXPECT_NEAR(m[1][12] - m[0][12], -0.95f * open * 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(m[2][12], m[0][12]);  // set back after the part
  v.objects[0].z = 500 + 170;           // 1.7 tiles: too far
  Frame();
  EXPECT_FLOAT_EQ(Open(), 0);
  v.objects[0].z = 500 + 150;
  v.objects[0].deck = 1;  // another level
  Frame();
  EXPECT_FLOAT_EQ(Open(), 0);
  // Off the door cell nothing opens.
  v.objects[0].deck = 0;
  v.deckCells[5 * 16 + 5] = 1;
  Frame();
  EXPECT_FLOAT_EQ(Open(), 0);
}

TEST_F(Doors, LiftDoorWaitsForTheCarAndALevelStand) {
  v.mapModels[600].fixtures = {{0, 5, 5, 15066, 0}};
  net::DrawObject car = Obj(70, 5, 9003, 500, 520);
  car.height = 2;
  v.objects = {car};
  v.ownPos = {5, 0, 6};
  v.ownRise = 0.005f;
  Frame();
  EXPECT_FLOAT_EQ(Open(), 0.26f);
  v.ownRise = 0.01f;
  Frame();
  EXPECT_FLOAT_EQ(Open(), 0);
  v.ownRise = 0;
  v.objects[0].height = 4;  // the car stands 4 hundredths off the level
  Frame();
  EXPECT_FLOAT_EQ(Open(), 0);
}

TEST_F(Doors, FarModelsAndTheNoFxSwitch) {
  v.mapModels[600].fixtures = {{0, 5, 5, 15001, 0}, {0, 80, 5, 15001, 0}, {1, 5, 5, 15001, 0}};
  Frame();
  EXPECT_EQ(DrawsOf(plainGeo), 1);
  setenv("OVNOFX", "15001", 1);
  v.noFx = -1;
  Frame();
  unsetenv("OVNOFX");
  EXPECT_EQ(DrawsOf(plainGeo), 0);
  EXPECT_EQ(v.noFx, 15001);
}

TEST_F(Doors, SignNumbersSubstitutesAndCutModes) {
  const struct { int count, level, number; } signs[] = {{5, 0, 5}, {20, 0, 16}, {20, 19, 1}};
  for (const auto& s : signs) {
    v.deckSignTex.clear();
    v.deckCount = s.count;
    v.deckLevel = s.level;
    v.mapModels[600].fixtures = {{s.level, 5, 5, 15001, 0}};
    v.ownPos = {30, 0, 30};  // the door stays shut, so the sign is drawn
    Frame();
    ASSERT_EQ(v.deckSignTex.size(), 1u);
    EXPECT_EQ(v.deckSignTex.begin()->first, s.number) << s.count << " " << s.level;
  }
  // Older look: the untextured grey part takes grey_steel on map 553, not on 554.
  ASSERT_TRUE(test::WritePng(root + "textures/grey_steel.png", 4, 4));
  v.gfx.classic = true;
  v.deckCount = 1;
  v.deckLevel = 0;
  v.mapModels[553].fixtures = {{0, 5, 5, 15001, 0}};
  v.mapModels[554].fixtures = {{0, 5, 5, 15001, 0}};
  auto plainTexture = [&] {
    for (const test::FakeDevice::DrawRecord& d : dev.draws)
      if (d.state.geometry == plainGeo) return d.state.textures[0];
    return 0u;
  };
  v.mapId = 553;
  Frame();
  ASSERT_NE(v.deckTex[0], 0u);
  EXPECT_EQ(plainTexture(), v.deckTex[0]);
  v.mapId = 554;
  Frame();
  EXPECT_EQ(plainTexture(), 0u);
  // Cut modes: 2 on a deck, on the ground in the older look 2 inside the model's bounds (setting the inside flag),
  // 0 outside; 0 for models that are not deck models.
  const render::Model* m = v.ModelById(15001);
  const WorldView::Pass p = Pass(false);
  auto cutMode = [&](bool deckModel) {
    dev.ResetCalls();
    v.modelPass = &p;
    dev.UseProgram(v.progWorldTex);
    v.DrawModel(m, Mat4{{0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 10, 0, 10, 1}}, deckModel, 0);
    v.modelPass = nullptr;
    const std::vector<std::vector<float>> c = Sets(v.progWorldTex, "uCutF");
    EXPECT_EQ(c.back(), (std::vector<float>{0, 0, 0, 0}));
    return c.front()[3];
  };
  EXPECT_FLOAT_EQ(cutMode(true), 2);
  v.deckMode = false;
  v.ownPos = {10.1f, 0, 10.2f};
  v.insideFlag = false;
  EXPECT_FLOAT_EQ(cutMode(true), 2);
  EXPECT_TRUE(v.insideFlag);
  v.ownPos = {10.6f, 0, 10};
  v.insideFlag = false;
  EXPECT_FLOAT_EQ(cutMode(true), 0);
  EXPECT_FALSE(v.insideFlag);
  EXPECT_FLOAT_EQ(cutMode(false), 0);
}

TEST(DoorCell, NoCellOnPlansWithoutAWholeDeck) {
  WorldView v;
  v.deckCells.assign(64, 498);
  const struct {
    int side, width, level, x, z, type;
  } cases[] = {{8, 8, 0, 3, 3, 498}, {0, 8, 0, 3, 3, -1}, {8, 4, 0, 3, 3, -1},
               {8, 8, 1, 3, 3, -1},  {8, 8, 0, 8, 7, -1}, {8, 8, -1, 0, 0, -1}};
  for (const auto& c : cases) {
    v.deckSide = c.side;
    v.atlasWidth = c.width;
    EXPECT_EQ(render::DoorCellType(v, c.level, c.x, c.z), c.type) << c.side << " " << c.width << " " << c.level;
  }
}

TEST(PeopleRules, StationsPutPeopleAtTheirConsoles) {
  const std::vector<WorldView::DeckFixture> fx = {{488, 10, 10, 0, 1}, {486, 20, 20, 1, 0}, {300, 30, 30, 0, 1}};
  const struct {
    float x, z;
    bool real;
    std::uint32_t kind;
    float px, pz, facing;
  } cases[] = {
      {10.4f, 10, false, 2, 10, 10.62f, std::atan2(-0.0f, -1.0f)},  // helm: 0.62 along its facing, turned to it
      {10.6f, 10, false, 0, 10.6f, 10, 0.3f},                       // 0.6 away: stays
      {20.2f, 20, false, 1, 20, 20, std::atan2(1.0f, 0.0f)},        // captain's chair
      {9.7f, 9.6f, true, 2, 9.5f, 9.5f, std::atan2(-0.0f, -1.0f)},  // prebuilt deck: fixtures 0.5 off
      {30, 30, false, 0, 30, 30, 0.3f},                             // not a station type
  };
  for (const auto& c : cases) {
    const render::Placed p = render::AtStation(fx, c.real, {c.x, c.z, 0.3f, 0, 0});
    EXPECT_EQ(p.kind, c.kind) << c.x;
    EXPECT_NEAR(p.x, c.px, 1e-5f) << c.x;
    EXPECT_NEAR(p.z, c.pz, 1e-5f) << c.x;
    EXPECT_NEAR(p.facing, c.facing, 1e-5f) << c.x;
  }
}

TEST(PeopleRules, SeatsBenchesAndChairs) {
  std::map<int, WorldView::Seat> seats = {{100, {0.79f, 0.52f, 2}}, {101, {1.5f, 0.52f, 1}}};
  auto seatOf = [&](int m) -> const WorldView::Seat* {
    const auto it = seats.find(m);
    return it == seats.end() ? nullptr : &it->second;
  };
  const std::vector<WorldView::MapModels::F> bench = {{0, 10, 10, 100, 0}};
  render::Placed p = render::OnSeat(bench, 0, seatOf, {10.7f, 10.1f, 1.0f, 2, 0});
  EXPECT_EQ(p.kind, 1u);
  EXPECT_NEAR(p.x, 10.45f, 1e-5f);  // at most 0.45 along the bench
  EXPECT_NEAR(p.z, 10.2f, 1e-5f);   // back (0.52 - 0.12) / 2
  EXPECT_NEAR(p.facing, 0, 1e-6f);
  EXPECT_NEAR(p.lift, 0, 1e-6f);
  // Too far along, another level, or no seat: not taken (a console pose becomes standing).
  p = render::OnSeat(bench, 0, seatOf, {10.8f, 10.1f, 1.0f, 2, 0});
  EXPECT_EQ(p.kind, 0u);
  EXPECT_FLOAT_EQ(p.x, 10.8f);
  EXPECT_EQ(render::OnSeat(bench, 1, seatOf, {10, 10, 1, 0, 0}).kind, 0u);
  // A chair of kind 1 keeps the person's own facing; the lift is clamped to 0.2.
  const std::vector<WorldView::MapModels::F> chair = {{0, 10, 10, 101, 90}};
  p = render::OnSeat(chair, 0, seatOf, {10.1f, 10.1f, 1.0f, 0, 0});
  EXPECT_EQ(p.kind, 1u);
  EXPECT_FLOAT_EQ(p.facing, 1.0f);
  EXPECT_FLOAT_EQ(p.lift, 0.2f);
  EXPECT_NEAR(p.x, 10 + 0.2f * std::sin(-kPi / 2), 1e-5f);
}

TEST(PeopleRules, SeedsGearKeysSuitsAndActions) {
  EXPECT_EQ(render::PersonSeed(1), 0x9E3779B1u ^ (0x9E3779B1u >> 13));
  const std::uint32_t h = render::PersonSeed(12345);
  const render::Loadout deck = render::OthersGear(h, true), ground = render::OthersGear(h, false);
  EXPECT_EQ(deck.garb, 1);
  EXPECT_EQ(ground.garb, 0);
  EXPECT_EQ(deck.rank, static_cast<int>((h >> 12) % 7));
  EXPECT_EQ(deck.civ, static_cast<int>((h >> 9) % 3));
  EXPECT_TRUE(deck.belt);
  EXPECT_EQ(deck.large, -1);
  // Same choices share a key; race and sex keep their own entries beside the full 64-bit loadout key.
  EXPECT_EQ(render::GearKey(deck, 3, 1), render::GearKey(render::OthersGear(h, true), 3, 1));
  EXPECT_NE(render::GearKey(deck, 3, 1), render::GearKey(deck, 3, 0));
  EXPECT_NE(render::GearKey(deck, 3, 1), render::GearKey(deck, 4, 1));
  EXPECT_EQ(render::GearKey(deck, 3, 1).first, deck.Key());
  // Space suit: skin, hair and lips take the suit colour, the mark 0.85 of it, horn the suit trim.
  float pal[13][3] = {};
  render::Loadout suit = deck;
  render::SuitColours(pal, 2, suit);
  EXPECT_FLOAT_EQ(pal[0][0], 0);
  suit.garb = 2;
  render::SuitColours(pal, 2, suit);
  const render::ServiceStyle& y = render::Style(render::StyleOf(2, suit));
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(pal[0][i], y.color[8][i]);
    EXPECT_FLOAT_EQ(pal[2][i], y.color[8][i]);
    EXPECT_FLOAT_EQ(pal[7][i], y.color[8][i]);
    EXPECT_FLOAT_EQ(pal[1][i], 0.85f * y.color[8][i]);
    EXPECT_FLOAT_EQ(pal[6][i], y.color[9][i]);
  }
  const struct {
    int kind;
    double elapsed;
    int shown;
  } acts[] = {{4, 29.9, 4}, {4, 30, 0}, {3, 1.5, 3}, {3, 1.6, 0}, {1, 0.69, 1}, {2, 0.7, 0}};
  for (const auto& a : acts) EXPECT_EQ(render::ActionShown(a.kind, a.elapsed), a.shown) << a.kind << " " << a.elapsed;
  // Recoil on the steady clock: 0.05 at the start, gone after 0.35 s.
  std::map<std::uint32_t, WorldView::ActFx> actions = {{7, {1, 100.0}}};
  EXPECT_FLOAT_EQ(render::Recoil(actions, 7, 100.0), 0.05f);
  EXPECT_NEAR(render::Recoil(actions, 7, 100.175), 0.025f, 1e-6f);
  EXPECT_FLOAT_EQ(render::Recoil(actions, 7, 100.4), 0);
  EXPECT_FLOAT_EQ(render::Recoil(actions, 8, 100.0), 0);
}

TEST(PeopleRules, HumanoidTest) {
  const struct {
    std::uint32_t model;
    bool own, humanoid;
  } cases[] = {{11001, false, true},  {11099, false, true}, {11100, false, false}, {11113, false, true},
               {11114, false, false}, {11114, true, true},  {11117, false, true},  {11125, false, true},
               {11285, false, false}, {11286, false, true}};
  for (const auto& c : cases) {
    net::DrawObject o;
    o.kind = 5;
    o.model = c.model;
    o.own = c.own;
    EXPECT_EQ(render::Humanoid(o), c.humanoid) << c.model;
  }
}

}  // namespace
