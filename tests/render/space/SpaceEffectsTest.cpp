// The effects pass of the space view on the recording device, with hand-filled maps of the ships drawn: which
// quads each combat event, damaged hull, the sun flare and the target ring add, where beams start and end, and
// the one additive draw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "net/WorldTypes.h"
#include "render/space/SpaceEffects.h"
#include "render/space/SpaceMath.h"
#include "render/space/SpaceView.h"
#include "tests/render/space/SpaceReplay.h"
#include "tests/support/FakeDevice.h"

namespace {

using render::SpaceView;
using namespace render::space;

// Runs the effects pass of SpaceView on a recording device and turns the vertex data it uploads
// back into quads. A test places ships by writing the view's own maps, builds a SpaceInfo of
// events and contacts, and calls Fx::Run to get the quads. Many checks index into that list, so
// they depend on the order in which an effect emits its quads as well as on how many there are.
// The last two tests build the view by hand instead, since the device must be told to fail the
// effects program before Init runs.
constexpr double kNow = 5000.0;

// One effect quad, read back from the six vertices of its two triangles. Vertices 0 and 5 are
// opposite corners, so their midpoint is the centre. On a ribbon, 0 and 2 share the starting edge
// and 1 and 5 the far one.
struct Quad {
  Vec3 p[6];
  Vec3 colour;
  float strength = 0;
  int kind = 0;
  Vec3 Mid(int a, int b) const { return Scale(Add(p[a], p[b]), 0.5f); }
  Vec3 Centre() const { return Mid(0, 5); }
};

struct Fx {
  // Members are built in the order they are declared, so the device is already installed when Init
  // runs in this body. The camera sits at z 200 and looks down -z; with the light straight up,
  // light . fwd is 0, too low for a flare.
  Fx() {
    view.Init();
    frame.now = kNow;
    frame.eye = {0, 0, 200};
    frame.fwd = {0, 0, -1};
    frame.right = {1, 0, 0};
    frame.camUp = {0, 1, 0};
    frame.light = {0, 1, 0};  // straight up: no flare unless a test turns the camera to it
  }
  test::FakeDevice dev;
  test::Install in{&dev};
  SpaceView view;
  SpaceView::Frame frame;

  // Stands in for the ships having been drawn, since the pass takes positions, lengths and
  // matrices from these maps. The matrix only translates, so a mount at (1, 0, 0) on a ship at p
  // ends up at p + (1, 0, 0).
  void Place(std::uint32_t id, Vec3 p, float len = 20) {
    view.shipPositions[id] = p;
    view.shipLengths[id] = len;
    view.shipMatrices[id] = Translate(p);
  }
  // Runs the pass and returns the quads it drew (none when it drew nothing).
  std::vector<Quad> Run(const net::SpaceInfo& info) {
    // Forgets the calls of Init and of earlier runs, so that the Draw count below belongs to this
    // pass alone.
    dev.ResetCalls();
    view.EffectsPass(frame, info);
    std::vector<Quad> out;
    // Without this return, a second Run on the same view could read quads left in the buffer by
    // the first, as in the target ring test.
    if (dev.Count("Draw") == 0) return out;
    const auto& bytes = dev.BufferOf(view.fxBuffer)->data;
    const float* f = reinterpret_cast<const float*>(bytes.data());
    const std::size_t floats = bytes.size() / sizeof(float);
    EXPECT_EQ(floats % (6 * kFxFloats), 0u);
    // The third argument of Draw is the vertex count: one quad is 6 * kFxFloats floats and must be
    // drawn as 6 vertices.
    EXPECT_EQ(dev.Last("Draw")->args[2], static_cast<double>(floats / kFxFloats));
    for (std::size_t q = 0; q + 6 * kFxFloats <= floats; q += 6 * kFxFloats) {
      Quad quad;
      // The step of 10 floats a vertex has to agree with kFxFloats; floats 3 and 4 are not looked
      // at here.
      for (int i = 0; i < 6; ++i) quad.p[i] = {f[q + i * 10], f[q + i * 10 + 1], f[q + i * 10 + 2]};
      // Colour, strength and kind are read from the first vertex only, which stands for the whole
      // quad.
      quad.colour = {f[q + 5], f[q + 6], f[q + 7]};
      quad.strength = f[q + 8];
      quad.kind = static_cast<int>(f[q + 9]);
      out.push_back(quad);
    }
    return out;
  }
};

// Makes an event that is `age` seconds old at kNow; a negative age puts it in the future. The
// first extra value is the hit flag and the second the weapon slot, where 0 matches no mount in
// these tests.
net::CombatEvent Event(std::uint32_t kind, double age, std::uint32_t source, std::uint32_t target, bool hit = true,
                       std::uint32_t slot = 0) {
  net::CombatEvent e;
  e.time = kNow - age;
  e.kind = kind;
  e.source = source;
  e.target = target;
  e.extra = {hit ? 1u : 0u, slot, 0};
  return e;
}

net::SpaceInfo Events(std::vector<net::CombatEvent> events) {
  net::SpaceInfo s;
  s.events = std::move(events);
  return s;
}

bool Near(Vec3 a, Vec3 b, float eps = 1e-3f) { return Length(Sub(a, b)) < eps; }

// Pins the quad count of each event kind on both sides of its time limits. The difference between
// 6 and 4 for a beam is the two impact glows, and a torpedo in flight is 1 + 2 + 12 + 1 = 16.
TEST(SpaceEffects, QuadsOfEachEvent) {
  struct Case {
    const char* what;
    std::uint32_t kind;
    double age;
    bool sourceDrawn, targetDrawn, hit;
    std::size_t quads;
  };
  const Case cases[] = {
      {"hit beam", 1, 0.1, true, true, true, 6},
      {"missed beam: no impact glows", 1, 0.1, true, true, false, 4},
      {"beam at 0.5 s", 1, 0.5, true, true, true, 0},
      {"beam from a source never drawn", 1, 0.1, false, true, true, 0},
      {"shield flash", 2, 0.1, true, true, true, 3},
      {"shield flash without a source", 2, 0.1, false, true, true, 3},
      {"shield flash at 0.7 s", 2, 0.7, true, true, true, 0},
      {"torpedo in flight: tail, two glows, 12 trail puffs, target glow", 20, 0.2, true, true, true, 16},
      {"torpedo impact", 20, 0.5, true, true, true, 13},
      {"torpedo without a source: impact at once", 20, 0.1, false, true, true, 13},
      {"explosion at 0.1 s", 23, 0.1, true, true, true, 44},
      {"explosion at 3.4 s: glow, ring, debris", 23, 3.4, true, true, true, 42},
      {"explosion older than 3.5 s", 23, 3.6, true, true, true, 0},
      {"explosion in the future", 23, -0.1, true, true, true, 0},
      {"target never drawn", 23, 0.1, true, false, true, 0},
      {"unknown kind", 7, 0.1, true, true, true, 0},
  };
  for (const Case& c : cases) {
    // A new fixture for each case, so no ship or recorded shot carries over from the case before.
    Fx fx;
    if (c.sourceDrawn) fx.Place(1, {-60, 0, 0});
    if (c.targetDrawn) fx.Place(2, {60, 0, 0});
    const auto quads = fx.Run(Events({Event(c.kind, c.age, 1, 2, c.hit)}));
    EXPECT_EQ(quads.size(), c.quads) << c.what;
    // An empty list must skip the draw call altogether, not issue one with zero vertices.
    EXPECT_EQ(fx.dev.Count("Draw"), c.quads ? 1 : 0) << c.what;
    EXPECT_TRUE(fx.dev.errors.empty()) << c.what;
  }
}

// A miss still draws a full beam, but its far end is moved sideways by 0.9 of the target's length,
// here from (100, 0, 0) to (100, 0, 18).
TEST(SpaceEffects, BeamEndsOnTheTargetOrBesideIt) {
  for (bool hit : {true, false}) {
    Fx fx;
    fx.Place(1, {0, 0, 0});
    fx.Place(2, {100, 0, 0}, 20);
    const auto quads = fx.Run(Events({Event(1, 0.1, 1, 2, hit)}));
    ASSERT_GE(quads.size(), 2u);
    // The ribbon's ends are the midpoints of its first and last edge.
    const Vec3 start = quads[1].Mid(0, 2), end = quads[1].Mid(1, 5);
    EXPECT_TRUE(Near(start, {0, 0, 0})) << hit;
    const Vec3 want = hit ? Vec3{100, 0, 0} : Vec3{100, 0, 18};  // 0.9 x 20 at right angles to the shot
    EXPECT_TRUE(Near(end, want)) << hit << " " << end.x << " " << end.y << " " << end.z;
    EXPECT_EQ(quads[1].kind, kFxBeam);
    EXPECT_NEAR(quads[1].strength, 0.8f, 1e-5f);  // 1 - 2 x age
    // The pass also leaves a record for each shooter: lastShots maps the source id to the target
    // id and the frame time, for a miss as well as a hit.
    ASSERT_EQ(fx.view.lastShots.count(1), 1u);
    EXPECT_EQ(fx.view.lastShots[1].first, 2u);
    EXPECT_DOUBLE_EQ(fx.view.lastShots[1].second, kNow);
  }
}

// The limit is strict: -1001 gives the red beam, while -1000 still gives the blue one, as do
// neutral and friendly standings.
TEST(SpaceEffects, BeamColourByTheSourceStanding) {
  for (int standing : {-1001, -1000, 0, 2000}) {
    Fx fx;
    fx.Place(1, {0, 0, 0});
    fx.Place(2, {100, 0, 0});
    net::SpaceInfo info = Events({Event(1, 0.1, 1, 2)});
    net::SpaceContact c;
    c.id = 1;
    c.standing = standing;
    info.contacts = {c};
    const auto quads = fx.Run(info);
    ASSERT_FALSE(quads.empty());
    const Vec3 want = standing < -1000 ? Vec3{1.0f, 0.28f, 0.18f} : Vec3{0.35f, 0.85f, 1.0f};
    EXPECT_TRUE(Near(quads[0].colour, want, 1e-6f)) << standing;
  }
}

// A source hull with four weapon mounts (one facing away from the target) and a shield emitter.
struct Mounted : Fx {
  // Each mount lists its position first and ends with its kind and its weapon slot. Kind 3 is the
  // shield emitter, and kind 2 is what a torpedo starts from.
  Mounted() {
    SpaceView::Mesh m;
    m.length = 20;
    m.mounts = {
        {{1, 0, 0}, 1, 1, 0, 7},   {{0, 1, 0}, 1, 1, 1, 8},     {{0, 0, 1}, 1, 1, 0, 9},
        {{-1, 0, 0}, 1, 1, 2, 10}, {{2, 0.5f, 0}, 1, 1, 3, 23},  // the shield emitter faces best, never fires
    };
    // The pass reaches the mounts in two steps, from ship id to class in shipClasses and from
    // class to mesh in hullCache, so both entries are needed.
    view.hullCache[77] = m;
    Place(1, {0, 0, 0});
    view.shipClasses[1] = 77;
    Place(2, {100, 0, 0});
  }
  // Returns the middle of the ribbon's starting edge. Quad 1 is the one measured, as in the beam
  // test above.
  Vec3 BeamStart(const net::CombatEvent& e) {
    const auto quads = Run(Events({e}));
    EXPECT_GE(quads.size(), 2u);
    return quads.size() >= 2 ? quads[1].Mid(0, 2) : Vec3{};
  }
};

// A slot that matches a mount wins over facing: slot 10 sits at (-1, 0, 0), pointing away from the
// target at +x, and still fires.
TEST(SpaceEffects, BeamLeavesTheMountOfItsWeaponSlot) {
  Mounted fx;
  EXPECT_TRUE(Near(fx.BeamStart(Event(1, 0.1, 1, 2, true, 8)), {0, 1, 0}));
  EXPECT_TRUE(Near(fx.BeamStart(Event(1, 0.1, 1, 2, true, 10)), {-1, 0, 0})) << "even facing away";
}

TEST(SpaceEffects, BeamsWithoutSlotTakeTurnsAmongTheThreeBestFacingMounts) {
  Mounted fx;
  std::set<std::string> starts;
  // Times whose x 7 counts 34999, 35000, 35001 (mod 3: 1, 2, 0), and a slot no mount has.
  for (double ticks : {34999.5, 35000.5, 35001.5, 35002.5}) {
    // The fourth event asks for slot 40, which no mount has, so it must fall back to the same
    // turns; 35002 mod 3 is 1, like the first event.
    net::CombatEvent e = Event(1, 0.1, 1, 2, true, ticks == 35002.5 ? 40 : 0);
    // The half in each tick value keeps time x 7 well away from a whole number, so rounding in the
    // division cannot change the count.
    e.time = ticks / 7;
    // The frame time moves with the event to keep its age at 0.1 s; against kNow the beam would
    // have another age or lie in the future.
    fx.frame.now = e.time + 0.1;
    const Vec3 s = fx.BeamStart(e);
    char buf[64];
    // Adding 0.0f turns a negative zero into a plain one, which would otherwise print as "-0.00"
    // and count as a different start.
    std::snprintf(buf, sizeof buf, "%.2f %.2f %.2f", s.x + 0.0f, s.y + 0.0f, s.z + 0.0f);
    starts.insert(buf);
  }
  // +x faces the target best, then +y and +z (equal scores keep the mounts' order); -x never fires.
  EXPECT_EQ(starts, (std::set<std::string>{"1.00 0.00 0.00", "0.00 1.00 0.00", "0.00 0.00 1.00"}));
}

// The only mount is a shield emitter at (3, 0, 0). If it were used the beam would start at x 8;
// the expected start is the ship's centre at x 5.
TEST(SpaceEffects, SourceWithoutWeaponMountsFiresFromItsCentre) {
  Fx fx;
  SpaceView::Mesh m;
  m.mounts = {{{3, 0, 0}, 1, 1, 3, 23}};
  fx.view.hullCache[78] = m;
  fx.Place(1, {5, 0, 0});
  fx.view.shipClasses[1] = 78;
  fx.Place(2, {100, 0, 0});
  const auto quads = fx.Run(Events({Event(1, 0.1, 1, 2)}));
  ASSERT_GE(quads.size(), 2u);
  EXPECT_TRUE(Near(quads[1].Mid(0, 2), {5, 0, 0}));
}

TEST(SpaceEffects, TorpedoLeavesItsLauncher) {
  Mounted fx;
  // At age 0 the torpedo has not moved yet, so the near end of its tail, the first quad, still
  // lies on the launcher.
  const auto quads = fx.Run(Events({Event(20, 0.0, 1, 2)}));
  ASSERT_FALSE(quads.empty());
  EXPECT_TRUE(Near(quads[0].Mid(0, 2), {-1, 0, 0})) << "the first kind-2 mount";
}

TEST(SpaceEffects, ExplosionSizeFromTheTargetLength) {
  struct Case {
    bool lengthKnown;
    float len, flash;
  };
  for (const Case& c : {Case{false, 0, 20}, Case{true, 100, 80}, Case{true, 12, 24}}) {
    Fx fx;
    // The position is written directly instead of through Place, because Place would also store a
    // length and the first case needs it to be unknown.
    fx.view.shipPositions[2] = {0, 0, 0};
    if (c.lengthKnown) fx.view.shipLengths[2] = c.len;
    const auto quads = fx.Run(Events({Event(23, 0.1, 0, 2)}));
    ASSERT_EQ(quads.size(), 44u);
    // The flash: a white glow of half-size 2 Z, with Z the length (10 when unknown) but at most 40.
    EXPECT_TRUE(Near(quads[1].colour, {1, 1, 1}));
    // The distance from centre to corner is the half-size times the square root of 2. For length
    // 100 the size is capped at 40, giving a half-size of 80.
    EXPECT_NEAR(Length(Sub(quads[1].p[0], quads[1].Centre())), c.flash * std::sqrt(2.0f), 1e-3f);
  }
}

// The seed is the event time in whole milliseconds modulo 2^32: 60 days are 5184000000 ms, and
// less 4294967296 that leaves 889032704. Converting such a large double straight to a 32-bit
// integer would be undefined, as it would for NaN, which must give 0.
TEST(SpaceEffects, EventSeedKeepsTheLow32BitsOfTheMilliseconds) {
  EXPECT_EQ(EventSeed(1.5), 1500u);
  EXPECT_EQ(EventSeed(2592000.0), 2592000000u);    // 30 days: past 2^31
  EXPECT_EQ(EventSeed(5184000.0), 889032704u);     // 60 days: past 2^32
  EXPECT_EQ(EventSeed(5184000.0009), 889032704u);  // truncated
  EXPECT_EQ(EventSeed(std::nan("")), 0u);
  // An explosion stamped 60 days into the clock draws like any other.
  Fx fx;
  fx.frame.now = 5184000.1;
  fx.view.shipPositions[2] = {0, 0, 0};
  net::CombatEvent e = Event(23, 0, 0, 2);
  e.time = 5184000.0;
  EXPECT_EQ(fx.Run(Events({e})).size(), 44u);
}

// Values outside 0 to 100 count as the nearer end, and NaN gives the same 7 as hull 0. A full hull
// still yields 1, so whether a ship burns at all is decided apart from this count; the next test
// shows none at 75.
TEST(SpaceEffects, FireCountTakesTheHullWithin0To100) {
  struct Case {
    float hull;
    int fires;
  };
  for (const Case& c : {Case{74, 2}, Case{50, 4}, Case{0, 7}, Case{-1e9f, 7}, Case{100, 1}, Case{1e9f, 1}})
    EXPECT_EQ(FireCount(c.hull), c.fires) << c.hull;
  EXPECT_EQ(FireCount(std::nanf("")), 7);
}

// Burning needs a known hull value below 75, a ship that was drawn and the same system as the own
// ship. Flames, smoke and sparks are told apart by kind and exact colour, so changing a colour in
// the pass makes these counts drop to zero.
TEST(SpaceEffects, DamagedHullsBurn) {
  struct Case {
    const char* what;
    bool hasHull;
    float hull;
    std::uint32_t system;
    bool drawn;
    int flames;
    bool sparks;
  };
  const Case cases[] = {
      {"hull 74", true, 74, 5, true, 2, false},         {"hull 0", true, 0, 5, true, 7, true},
      {"hull -1e9", true, -1e9f, 5, true, 7, true},     {"hull 75", true, 75, 5, true, 0, false},
      {"hull not known", false, 10, 5, true, 0, false}, {"never drawn", true, 10, 5, false, 0, false},
      {"another system", true, 10, 6, true, 0, false},
  };
  for (const Case& c : cases) {
    // Spark bursts come and go; over a few seconds a hull below 50 shows some.
    bool sparks = false;
    // -1 marks that no step has been counted yet; from the second step on, the number of flames
    // must equal that of the step before.
    int flames = -1;
    for (int step = 0; step < 40; ++step) {
      Fx fx;
      fx.frame.t = 0.1f * step;
      net::SpaceContact own, other;
      own.id = 1;
      own.system = 5;
      other.id = 9;
      other.system = c.system;
      other.hasHull = c.hasHull;
      other.hull = c.hull;
      net::SpaceInfo info;
      info.ownShip = 1;
      info.contacts = {own, other};
      // Points into the vector of info, so it is set only after the contacts are in place;
      // changing the list later could leave it dangling.
      fx.frame.own = &info.contacts[0];
      if (c.drawn) fx.Place(9, {40, 0, 0}, 30);
      int n = 0, smoke = 0;
      for (const Quad& q : fx.Run(info)) {
        if (q.kind == kFxFireball && Near(q.colour, {1.0f, 0.5f, 0.15f}, 1e-6f)) ++n;
        if (q.kind == kFxFireball && Near(q.colour, {0.3f, 0.22f, 0.18f}, 1e-6f)) ++smoke;
        if (q.kind == kFxGlow && Near(q.colour, {1.0f, 0.85f, 0.5f}, 1e-6f)) sparks = true;
      }
      // Every flame brings seven smoke puffs at every moment, so hull 0 with 7 flames gives 49.
      EXPECT_EQ(smoke, 7 * n) << c.what;
      if (flames >= 0) { EXPECT_EQ(n, flames) << c.what; }
      flames = n;
    }
    EXPECT_EQ(flames, c.flames) << c.what;
    EXPECT_EQ(sparks, c.sparks) << c.what;
  }
}

// The flare is all or nothing in quads: eight at a cosine of 0.25, none at 0.19, and none in
// atmosphere or warp even with the sun dead ahead.
TEST(SpaceEffects, SunFlareOnlyFacingTheSun) {
  struct Case {
    const char* what;
    float cosine;  // L . F
    bool atmosphere, warp;
    std::size_t quads;
  };
  const Case cases[] = {
      {"sun ahead: glare, glare, streak, five ghosts", 1.0f, false, false, 8},
      {"sun at L.F 0.25", 0.25f, false, false, 8},
      {"sun at L.F 0.19", 0.19f, false, false, 0},
      {"in atmosphere", 1.0f, true, false, 0},
      {"in warp", 1.0f, false, true, 0},
  };
  for (const Case& c : cases) {
    Fx fx;
    // Completes a unit vector, so that its dot product with the view direction (0, 0, -1) is
    // exactly the cosine of the case.
    const float s = std::sqrt(1 - c.cosine * c.cosine);
    fx.frame.light = {s, 0, -c.cosine};
    fx.frame.atmosphere = c.atmosphere;
    net::SpaceContact own;
    own.id = 1;
    own.warp = c.warp ? 1 : 0;
    net::SpaceInfo info;
    info.ownShip = 1;
    info.contacts = {own};
    fx.frame.own = &info.contacts[0];
    fx.view.post.sunShaft = 1;
    fx.view.flareVis = 1;
    EXPECT_EQ(fx.Run(info).size(), c.quads) << c.what;
  }
}

// The eye is at (0, 0, 200) and the sun along -z, so the sun line is the z axis below 200. A hull
// of length 20 only 3 units off that line does not cover it, so far less than half its length
// counts as its width.
TEST(SpaceEffects, FlareFadesBehindAPlanetOrAHull) {
  struct Case {
    const char* what;
    bool planet;
    Vec3 ship;
    float shipLen;
    bool listed;
    bool hidden;
  };
  const Case cases[] = {
      {"clear sky", false, {50, 0, 0}, 20, true, false},
      {"a planet on the sun line", true, {50, 0, 0}, 20, true, true},
      {"a hull on the sun line", false, {0, 0, 100}, 20, true, true},
      {"a hull beside the sun line", false, {3, 0, 100}, 20, true, false},
      {"a hull no longer listed", false, {0, 0, 100}, 20, false, false},
      {"a hull behind the eye", false, {0, 0, 300}, 20, true, false},
  };
  for (const Case& c : cases) {
    Fx fx;
    fx.frame.light = {0, 0, -1};
    fx.frame.dt = 0.1f;
    fx.view.post.sunShaft = 1;
    fx.view.flareVis = 1;
    if (c.planet) fx.frame.spheres.push_back({{0, 0, -500}, 100});
    fx.Place(3, c.ship, c.shipLen);
    net::SpaceInfo info;
    if (c.listed) {
      net::SpaceContact ship;
      ship.id = 3;
      info.contacts = {ship};
    }
    fx.Run(info);
    // Over 0.1 s the visibility moves 1 - e^-0.9 of the way.
    EXPECT_NEAR(fx.view.flareVis, c.hidden ? std::exp(-0.9f) : 1.0f, 1e-5f) << c.what;
  }
}

// The ring needs no event or contact, only the highlighted id and a ship drawn under it; an id
// without a position draws nothing.
TEST(SpaceEffects, TargetRingOnTheOwnTarget) {
  Fx fx;
  fx.Place(4, {10, 0, 0}, 30);
  fx.view.highlight = 4;
  auto quads = fx.Run({});
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].kind, kFxRing);
  EXPECT_TRUE(Near(quads[0].Centre(), {10, 0, 0}));
  EXPECT_NEAR(std::fabs(quads[0].p[0].x - 10), 27.0f, 1e-4f);  // 0.9 x 30
  EXPECT_NEAR(quads[0].strength, 0.35f, 1e-6f);
  fx.view.highlight = 5;  // never drawn
  EXPECT_TRUE(fx.Run({}).empty());
}

// All effects share one buffer and one draw, here 54 quads or 324 vertices. Adding colours gives
// the same sum in any order, so the quads need no sorting by depth.
TEST(SpaceEffects, EverythingInOneAdditiveDraw) {
  Fx fx;
  fx.Place(1, {-60, 0, 0});
  fx.Place(2, {60, 0, 0});
  fx.view.highlight = 2;
  const auto quads = fx.Run(Events({Event(1, 0.1, 1, 2), Event(2, 0.1, 1, 2), Event(23, 0.1, 1, 2)}));
  EXPECT_EQ(quads.size(), 6u + 3u + 44u + 1u);
  ASSERT_EQ(fx.dev.draws.size(), 1u);
  const test::State& at = fx.dev.draws[0].state;
  EXPECT_EQ(at.program, fx.view.fxProgram);
  EXPECT_EQ(at.geometry, fx.view.fxGeo);
  EXPECT_TRUE(at.blend);
  EXPECT_EQ(at.blendSrc, rhi::BlendFactor::One);
  EXPECT_EQ(at.blendDst, rhi::BlendFactor::One);
  EXPECT_FALSE(at.depthWrite);
  // The pass must put back depth writing and blending, or whatever is drawn next would inherit its
  // state.
  EXPECT_TRUE(fx.dev.state.depthWrite);
  EXPECT_FALSE(fx.dev.state.blend);
  EXPECT_EQ(fx.dev.BufferOf(fx.view.fxBuffer)->usage, rhi::Usage::Dynamic);
}

// Losing the effects program must cost only the effects: the rest of the view still draws, and no
// vertex data is uploaded. When it is present, the last draw is the 6 vertices of the target ring.
TEST(SpaceEffects, DrawRunsThePassAfterTheShipsUnlessTheProgramIsMissing) {
  for (bool fxFails : {false, true}) {
    test::FakeDevice dev;
    if (fxFails) dev.failPrograms.insert("space fx");
    test::Install in{&dev};
    SpaceView view;
    view.Init();
    net::SpaceInfo info;
    info.ownShip = 1;
    net::SpaceContact own, foe;
    own.id = 1;
    own.system = foe.system = 5;
    foe.id = 2;
    foe.x = 0.001f;
    foe.standing = -2000;
    info.contacts = {own, foe};
    info.events = {Event(1, 0, 2, 1)};
    info.events[0].time = -1e9;  // far in the past: only the ring on the target draws
    view.highlight = 2;
    view.Draw(640, 480, 1.0, info, nullptr);
    const auto draws = spacetest::Replay(dev);
    ASSERT_FALSE(draws.empty());
    if (fxFails) {
      for (const auto& d : draws) EXPECT_NE(d.geometry, view.fxGeo);
      EXPECT_EQ(dev.Count("BufferData"), 0);
    } else {
      EXPECT_EQ(draws.back().program, view.fxProgram);
      EXPECT_EQ(draws.back().count, 6);
    }
  }
}

// With both ships placed and a fresh beam event, a working pass would record a shot here. Without
// the program it has to stop before touching lastShots, not just before drawing.
TEST(SpaceEffects, NoProgramNoShotsRecorded) {
  test::FakeDevice dev;
  dev.failPrograms.insert("space fx");
  test::Install in{&dev};
  SpaceView view;
  view.Init();
  SpaceView::Frame f;
  f.now = kNow;
  view.shipPositions[1] = {0, 0, 0};
  view.shipPositions[2] = {50, 0, 0};
  view.EffectsPass(f, Events({Event(1, 0.1, 1, 2)}));
  EXPECT_TRUE(view.lastShots.empty());
  EXPECT_EQ(dev.Count("Draw"), 0);
}

}  // namespace
