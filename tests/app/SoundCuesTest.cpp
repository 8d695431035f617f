// The frame's sound cues over scripted space pictures on a stepped clock, headless with the recording ports: the
// silent first pass, red alert and the alarm layer, thrust, hull, hyperspace, combat events, beams, doors, the
// ambience scene, the interface click and the pacing of the space pass. No sound bank: what was asked of the mixer
// is read back from the ports.
#include "app/SoundCues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "app/Shell.h"
#include "tests/app/FakePorts.h"
#include "tests/support/ImGuiHarness.h"
#include "tests/support/WorldPayload.h"

namespace {

using Calls = std::vector<std::pair<int, float>>;

constexpr std::uint32_t kOwn = 7, kOther = 40;

struct ShipState {
  std::uint32_t alert = 0;  // 2 red
  float speed = 0;          // percent
  float hull = 100;         // percent
  std::uint32_t warp = 0;
  float yaw = 0, pitch = 0;
};

// The own-ship message 111: the record head, then the extension with the alert word and the hull slot.
wt::Bytes OwnShip(const ShipState& st) {
  wt::Bytes p(1144, 0);
  wt::Put(p, 0, kOwn);
  wt::Put(p, 120, st.warp);
  wt::PutF(p, 156, st.yaw);
  wt::PutF(p, 160, st.pitch);
  wt::PutF(p, 184, st.speed);
  wt::Bytes e(2196, 0);
  wt::Put(e, 64, st.alert);
  wt::Put(e, 340, 1);
  wt::PutF(e, 352, 100);            // rating
  wt::PutF(e, 388, 100 - st.hull);  // damage
  p.insert(p.end(), e.begin(), e.end());
  return p;
}

// One combat row of message 199.
wt::Bytes Combat(std::uint32_t kind, std::uint32_t source, std::uint32_t target) {
  wt::Bytes p(44, 0);
  wt::Put(p, 12, kind);
  wt::Put(p, 16, source);
  wt::Put(p, 20, target);
  return p;
}

struct SoundCues : ::testing::Test {
  test::ImGuiHarness ui{1000, 800};
  test::WorldShell w;
  app::Shell& s = *w.s;
  test::FakePorts& p = *w.p;
  net::World& world = s.session.world;

  void SetUp() override {
    s.world.deckMode = true;
    p.ticks = 1000;
  }
  void Ship(const ShipState& st) { world.Record(111, OwnShip(st)); }
  void Gone() { world.Record(172, wt::One(kOwn)); }
  // One interface frame at ticks t with the cues at its end.
  void At(std::uint64_t t) {
    p.ticks = t;
    ui.Frame([&] { app::SoundCues(s); });
  }
  // A space pass at t on its own (no pacing).
  void Pass(std::uint64_t t) { app::SpacePass(s, t); }
  // Whether the space pass of t ran (it writes its time).
  bool Ran(std::uint64_t t) const { return s.cues.spaceT == t; }
  int Wavs(int id) const {
    int n = 0;
    for (const auto& c : p.wavs) n += c.first == id;
    return n;
  }
  bool Alarm() {
    std::lock_guard<std::mutex> lock(s.mixer.mutex);
    return s.mixer.alarm;
  }
  bool WarpLayer() {
    std::lock_guard<std::mutex> lock(s.mixer.mutex);
    return s.mixer.warp;
  }
  int Scene() {
    std::lock_guard<std::mutex> lock(s.mixer.mutex);
    return s.mixer.scene;
  }
  void Clear() {
    p.sounds.clear();
    p.wavs.clear();
    p.loops.clear();
  }
};

TEST_F(SoundCues, FirstPassIsSilentButFeedsTheWorldView) {
  // Red alert, hyperspace, moving, a weak hull and an explosion of the own ship, all already there at start.
  Ship({.alert = 2, .speed = 50, .hull = 10, .warp = 3, .yaw = 1.25f, .pitch = -0.5f});
  world.Record(199, Combat(23, kOwn, kOther));
  At(1000);
  ASSERT_TRUE(Ran(1000));
  EXPECT_TRUE(p.sounds.empty());
  EXPECT_TRUE(p.wavs.empty());
  EXPECT_TRUE(s.world.redAlert);
  EXPECT_TRUE(s.world.atWarp);
  EXPECT_FLOAT_EQ(s.world.shipYaw, 1.25f);
  EXPECT_FLOAT_EQ(s.world.shipPitch, -0.5f);
  EXPECT_TRUE(WarpLayer()) << "the hyperspace already seen keeps the warp layer";
  EXPECT_TRUE(s.battle.active) << "the battle effects are fed the own ship in the deck view";
  // Aboard in the deck view: the bridge hum and the engine at t x 0.06 + 0.015.
  ASSERT_EQ(p.loops.size(), 2u);
  EXPECT_EQ(p.loops[0], (std::pair<int, float>{16010, 3.0f}));
  EXPECT_EQ(p.loops[1].first, 16062);
  EXPECT_FLOAT_EQ(p.loops[1].second, 0.5f * 0.06f + 0.015f);

  // Nothing changed: the old explosion is not replayed, red alert, hyperspace and thrust stay quiet; only the weak
  // hull, which the silent pass does not record, warns now.
  At(1200);
  ASSERT_TRUE(Ran(1200));
  EXPECT_TRUE(p.sounds.empty());
  EXPECT_EQ(p.wavs, (Calls{{3053, 0.9f}}));
}

TEST_F(SoundCues, AShipRedAtStartGetsNoAlarmLayerWithoutAKlaxon) {
  Ship({.alert = 2});
  for (std::uint64_t t = 7000; t < 14000; t += 500) {  // 6.5 to 14 s after the ticks' start
    Pass(t);
    EXPECT_FALSE(Alarm()) << "at " << t;
  }
  EXPECT_TRUE(p.wavs.empty());
  EXPECT_TRUE(s.world.redAlert);
}

TEST_F(SoundCues, WithoutTheOwnShipTheViewIsCalmAndTheLoopsStop) {
  s.outsideView = true;
  Ship({.warp = 1, .yaw = 0.75f});
  Pass(1000);
  EXPECT_TRUE(s.world.atWarp);
  p.loops.clear();
  Gone();
  Pass(1200);
  EXPECT_FALSE(s.world.redAlert);
  EXPECT_FALSE(s.world.atWarp);
  EXPECT_FLOAT_EQ(s.world.shipYaw, 0.75f) << "the heading stays";
  EXPECT_EQ(p.loops, (Calls{{16010, 0}, {16062, 0}}));
  EXPECT_FALSE(s.battle.active);
}

TEST_F(SoundCues, OutsideTheDeckViewTheEngineIsLouderAndTheHumOff) {
  s.starMapOpen = true;
  Ship({.speed = -200});  // |speed| counts and is capped at full
  Pass(1000);
  ASSERT_EQ(p.loops.size(), 2u);
  EXPECT_EQ(p.loops[0], (std::pair<int, float>{16010, 0}));
  EXPECT_FLOAT_EQ(p.loops[1].second, 1.0f * 0.18f + 0.03f);
}

TEST_F(SoundCues, RedAlertSoundsOncePerRiseAndTheAlarmLayerRunsItsWindow) {
  Ship({});
  Pass(1000);  // arms
  Ship({.alert = 2});
  Pass(2000);
  EXPECT_EQ(p.wavs, (Calls{{3051, 0.9f}}));
  Pass(2200);
  EXPECT_EQ(Wavs(3051), 1) << "still red: no second klaxon";

  // Down and raised again within 14 s of the first: a second klaxon, and the layer's window starts over from it.
  Ship({.alert = 1});
  Pass(3000);
  EXPECT_FALSE(Alarm());
  Ship({.alert = 2});
  Pass(4000);
  EXPECT_EQ(Wavs(3051), 2);
  const std::pair<std::uint64_t, bool> window[] = {
      {4000 + 6500, false}, {4000 + 6501, true}, {4000 + 13999, true}, {4000 + 14000, false}};
  for (const auto& [t, on] : window) {
    Pass(t);
    EXPECT_EQ(Alarm(), on) << "at " << t - 4000 << " ms after the second klaxon";
  }
  EXPECT_EQ(Wavs(3051), 2);

  // Losing the own ship ends red alert: the next red is a new rise.
  Ship({.alert = 2});
  Pass(19000);
  Gone();
  Pass(20000);
  EXPECT_FALSE(s.world.redAlert);
  Ship({.alert = 2});
  Pass(20200);
  EXPECT_EQ(Wavs(3051), 3);
}

TEST_F(SoundCues, HullWarnsOnceWhenItFallsBelowAQuarter) {
  const float hulls[] = {100, 30, 20, 10, 24, 30, 20};
  const int warned[] = {0, 0, 1, 1, 1, 1, 2};
  std::uint64_t t = 1000;
  for (int i = 0; i < 7; ++i, t += 200) {
    Ship({.hull = hulls[i]});
    Pass(t);
    EXPECT_EQ(Wavs(3053), warned[i]) << "hull " << hulls[i];
  }
  EXPECT_FLOAT_EQ(p.wavs.back().second, 0.9f);
}

TEST_F(SoundCues, ThrustStartsAndStops) {
  const float speeds[] = {40, 0, 0, 10, 60, 0};
  const Calls heard[] = {{}, {{3110, 0.6f}}, {}, {{3109, 0.6f}}, {}, {{3110, 0.6f}}};
  std::uint64_t t = 1000;
  for (int i = 0; i < 6; ++i, t += 200) {
    p.wavs.clear();
    Ship({.speed = speeds[i]});
    Pass(t);
    EXPECT_EQ(p.wavs, heard[i]) << "speed " << speeds[i] << " at pass " << i;
  }
}

TEST_F(SoundCues, HyperspaceEntryAndExit) {
  Ship({});
  Pass(1000);
  Ship({.warp = 2});
  Pass(1200);
  EXPECT_EQ(p.sounds, (Calls{{7, 0.9f}}));
  EXPECT_TRUE(WarpLayer());
  Pass(1400);
  EXPECT_EQ(p.sounds.size(), 1u) << "entry once";
  Ship({});
  Pass(1600);
  EXPECT_EQ(p.wavs, (Calls{{16059, 0.8f}}));
  EXPECT_FALSE(WarpLayer());
}

TEST_F(SoundCues, LeavingHyperspaceWithoutTheOwnShipPlaysNothingAndClearsTheFlag) {
  Ship({});
  Pass(1000);
  Ship({.warp = 2});
  Pass(1200);
  ASSERT_TRUE(s.cues.hyperSeen);
  Clear();
  Gone();
  Pass(1400);
  EXPECT_FALSE(s.cues.hyperSeen);
  EXPECT_FALSE(WarpLayer());
  Ship({});  // back, out of hyperspace: the exit is not sounded late
  Pass(1600);
  EXPECT_TRUE(p.sounds.empty());
  EXPECT_TRUE(p.wavs.empty());
}

TEST_F(SoundCues, CombatEventsByKindAndInvolvement) {
  struct Case {
    std::uint32_t kind, source, target;
    bool wavOk;
    Calls sounds, wavs;
    float shake;
  };
  const Case cases[] = {
      {23, kOwn, kOther, true, {}, {{16063, 0.9f}}, 0},
      {23, kOther, kOwn, false, {{6, 1.0f}}, {{16063, 0.9f}}, 0},
      {23, kOther, 41, true, {}, {{16063, 0.5f}}, 0},
      {23, kOther, 41, false, {{6, 0.6f}}, {{16063, 0.5f}}, 0},
      {20, kOther, kOwn, true, {{5, 1.0f}}, {}, 0.9f},
      {20, kOwn, kOther, true, {{5, 1.0f}}, {}, 0},
      {20, kOther, 41, true, {{5, 0.35f}}, {}, 0},
      {1, kOwn, kOther, true, {{4, 1.0f}}, {}, 0},
      {1, kOther, 41, true, {{4, 0.35f}}, {}, 0},
      {2, kOther, kOwn, true, {{6, 0.35f}}, {}, 0.55f},
      {2, kOwn, kOther, true, {}, {}, 0},
      {7, kOther, kOwn, true, {}, {}, 0},
  };
  Ship({});
  Pass(1000);
  std::uint64_t t = 1200;
  for (const Case& c : cases) {
    Clear();
    s.world.hitShake = 0;
    p.wavOk = c.wavOk;
    world.Record(199, Combat(c.kind, c.source, c.target));
    Pass(t += 200);
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " from " << c.source << " to " << c.target);
    EXPECT_EQ(p.sounds, c.sounds);
    EXPECT_EQ(p.wavs, c.wavs);
    EXPECT_FLOAT_EQ(s.world.hitShake, c.shake);
  }
}

TEST_F(SoundCues, CombatEventsPlayOnceAndTheShakeOnlyRises) {
  Ship({});
  world.Record(199, Combat(1, kOwn, kOther));  // before arming: counted, never played
  Pass(1000);
  wt::Bytes two = Combat(20, kOther, kOwn);
  const wt::Bytes second = Combat(2, kOther, kOwn);
  two.insert(two.end(), second.begin(), second.end());
  world.Record(199, two);
  Pass(1200);
  EXPECT_EQ(p.sounds, (Calls{{5, 1.0f}, {6, 0.35f}}));
  EXPECT_FLOAT_EQ(s.world.hitShake, 0.9f) << "the weaker hit keeps the stronger shake";
  EXPECT_EQ(s.cues.lastEvent, 3u);
  Pass(1400);
  EXPECT_EQ(p.sounds.size(), 2u);

  // Without the own ship nobody is involved and a projectile is silent.
  Gone();
  Clear();
  world.Record(199, Combat(2, kOther, kOwn));
  world.Record(199, Combat(20, kOther, kOwn));
  Pass(1600);
  EXPECT_EQ(p.sounds, (Calls{{5, 0.35f}}));
}

TEST_F(SoundCues, BeamsAndDoorsOfTheDeckView) {
  s.world.beamCount = 3;
  s.world.doorSounds = {14.0f, 0.0f, 13.9f, 2.0f};
  At(1000);
  EXPECT_EQ(s.world.beamCount, 0);
  EXPECT_TRUE(s.world.doorSounds.empty());
  ASSERT_EQ(p.sounds.size(), 6u);
  EXPECT_EQ((Calls{p.sounds.begin(), p.sounds.begin() + 3}), (Calls{{9, 0.4f}, {9, 0.4f}, {9, 0.8f}}));
  EXPECT_EQ(p.sounds[3], (std::pair<int, float>{3, 1.0f}));
  EXPECT_EQ(p.sounds[4].first, 3);
  EXPECT_FLOAT_EQ(p.sounds[4].second, 1.2f / (0.35f * 13.9f + 0.6f));
  EXPECT_FLOAT_EQ(p.sounds[5].second, 1.2f / (0.35f * 2 + 0.6f));

  p.sounds.clear();
  s.world.beamCount = 1;
  At(1100);
  EXPECT_EQ(p.sounds, (Calls{{9, 0.8f}})) << "a lone beam is the last one";

  // Outside the world neither is taken.
  p.sounds.clear();
  s.inWorld = false;
  s.world.beamCount = 2;
  s.world.doorSounds = {1.0f};
  At(1200);
  EXPECT_TRUE(p.sounds.empty());
  EXPECT_EQ(s.world.beamCount, 2);
}

TEST_F(SoundCues, DoorVolumeIsClampedAndSilentFromFourteenTiles) {
  const std::pair<float, float> cases[] = {{0, 1},  {1, 1}, {5, 1.2f / 2.35f}, {13.99f, 1.2f / (0.35f * 13.99f + 0.6f)},
                                           {14, 0}, {40, 0}};
  for (const auto& [d, v] : cases) EXPECT_FLOAT_EQ(app::DoorVolume(d), v) << "at " << d << " tiles";
}

TEST_F(SoundCues, AmbienceSceneInTheFourCases) {
  struct Case {
    bool inWorld, outside, starMap, deck;
    int scene;
  };
  const Case cases[] = {
      {false, true, true, true, 1}, {true, false, false, false, 2}, {true, false, false, true, 3},
      {true, true, false, true, 4}, {true, false, true, false, 4},
  };
  std::uint64_t t = 1000;
  for (const Case& c : cases) {
    s.inWorld = c.inWorld;
    s.outsideView = c.outside;
    s.starMapOpen = c.starMap;
    s.world.deckMode = c.deck;
    At(t += 10);
    EXPECT_EQ(Scene(), c.scene) << c.inWorld << c.outside << c.starMap << c.deck;
  }
}

TEST_F(SoundCues, ClickOnAHoveredItemClicks) {
  auto draw = [&] {
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::Begin("cues", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::Button("Press me");
    ImGui::End();
    app::SoundCues(s);
  };
  ui.Frame(draw);
  ui.Click(600, 600, draw);
  EXPECT_TRUE(p.sounds.empty()) << "a click on nothing";
  ASSERT_TRUE(ui.Click("Press me", draw));
  EXPECT_EQ(p.sounds, (Calls{{0, 0.6f}}));
}

TEST_F(SoundCues, SpacePassesNeverCloserThan151Ms) {
  Ship({});
  const std::pair<std::uint64_t, bool> frames[] = {{1000, true},  {1100, false}, {1150, false}, {1151, true},
                                                   {1301, false}, {1302, true},  {1303, false}, {5000, true}};
  for (const auto& [t, runs] : frames) {
    const std::uint64_t before = s.cues.spaceT;
    At(t);
    EXPECT_EQ(s.cues.spaceT != before, runs) << "frame at " << t;
  }
  // Not in the world: no pass at all.
  s.inWorld = false;
  At(9000);
  EXPECT_EQ(s.cues.spaceT, 5000u);
}

}  // namespace
