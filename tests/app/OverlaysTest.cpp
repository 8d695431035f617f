// The shell's overlays in the world, headless with the recording ports: the use hint and its verbs, the deck type
// for the session, the classic target marker, the HUD record and the classic HUD's actions, the deck-change check
// and flash, the health strip and the deck map. The session never starts: its queues are read back.
#include "app/Overlays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "app/Shell.h"
#include "app/TestHooks.h"
#include "tests/app/FakePorts.h"
#include "tests/support/ImGuiHarness.h"

namespace {

using test::ImGuiHarness;

using test::FakeSide;

constexpr ImU32 kMarker = IM_COL32(255, 70, 50, 230);
constexpr ImU32 kTargetBarBack = IM_COL32(0, 0, 0, 170);
constexpr ImU32 kStripBack = IM_COL32(10, 14, 20, 150);
constexpr ImU32 kMapPanel = IM_COL32(6, 28, 40, 110);
constexpr ImU32 kWall = IM_COL32(110, 215, 245, 150);
constexpr ImU32 kDoorway = IM_COL32(255, 200, 60, 200);

struct Overlays : ::testing::Test {
  ImGuiHarness ui{1280, 960};
  test::WorldShell w;
  app::Shell& s = *w.s;
  test::FakePorts& p = *w.p;
  FakeSide* side = nullptr;

  void SetUp() override {
    auto fake = std::make_unique<FakeSide>();
    side = fake.get();
    s.keyPorts = std::move(fake);
    s.scale = 1;
    s.classic = false;
    s.world.deckMode = true;
    s.world.deckCount = 5;
    s.world.deckLevel = 2;
    s.snap.info.x = 1050;
    s.snap.info.z = 2070;
    p.ticks = 1000;
    ui.beforeFrame = [] { ui::TestFrame(); };
    ui.Frame();  // builds the fonts
  }
  // A person at (x, z) hundredths with health values (id 1 is the own avatar).
  void Person(std::uint32_t id, int x, int z, const std::string& first, std::uint32_t max = 0, std::uint32_t dmg = 0,
              std::uint32_t stun = 0) {
    wt::Bytes r = wt::PersonRecord(first, "");
    wt::Put(r, 24, static_cast<std::uint32_t>(x));
    wt::Put(r, 32, static_cast<std::uint32_t>(z));
    wt::Put(r, 80, max);
    wt::Put(r, 92, dmg);
    wt::Put(r, 96, stun);
    s.session.world.Record(115, wt::Obj(5, id, r));
  }
  void Pass() {
    ui.Frame([&] { app::Overlays(s); });
  }
  std::string Text() {
    return ui.Text([&] { app::Overlays(s); });
  }
  // Vertices of the last frame in exactly this colour, and their horizontal extent.
  int Coloured(ImU32 col, float* minX = nullptr, float* maxX = nullptr) const {
    int n = 0;
    float lo = FLT_MAX, hi = -FLT_MAX;
    ImDrawData* d = ui.Data();
    for (int i = 0; d && i < d->CmdListsCount; ++i)
      for (const ImDrawVert& v : d->CmdLists[i]->VtxBuffer)
        if (v.col == col) {
          ++n;
          lo = std::min(lo, v.pos.x);
          hi = std::max(hi, v.pos.x);
        }
    if (minX) *minX = lo;
    if (maxX) *maxX = hi;
    return n;
  }
  // The texts drawn this frame that begin with `prefix`.
  std::vector<std::string> TextsFrom(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const ImGuiHarness::Drawn& t : ui.Texts())
      if (t.text.rfind(prefix, 0) == 0) out.push_back(t.text);
    return out;
  }
};

TEST_F(Overlays, UseHintNamesTheFacedFixtureWithItsVerb) {
  struct Case {
    int type;
    const char* name;
    const char* verb;
  };
  const Case cases[] = {
      {501, "Transporter pad", "energize"},  // the pad is not in the verb table
      {490, nullptr, "energize"},            // nor is any other unlisted type
      {456, "Transporter console", "open the teleporter console"},
      {486, nullptr, "take command (bridge)"},
      {493, "Turbolift", "call the turbolift"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    p.fixture = {c.type, 10, 20};
    const std::string text = Text();
    EXPECT_EQ(s.ctl.facedType, c.type);
    const std::string name = c.name ? c.name : render::WorldView::FixtureName(c.type);
    EXPECT_NE(text.find(name), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("-  E to ") + c.verb), std::string::npos) << text;
  }
  // The classic look keeps the faced fixture for the use action but shows no hint.
  s.classic = true;
  p.fixture = {487, 10, 20};
  EXPECT_EQ(Text().find("E to"), std::string::npos);
  EXPECT_EQ(s.ctl.facedType, 487);
  // The outside view faces nothing.
  s.outsideView = true;
  Pass();
  EXPECT_EQ(s.ctl.facedType, 0);
  s.outsideView = false;
  p.fixture = {};
  Pass();
  EXPECT_EQ(s.ctl.facedType, 0);
}

TEST_F(Overlays, DeckTypeIsTheTileUnderTheAvatarAboardAndZeroElsewhere) {
  p.deckType = 7;
  p.fixture = {483, 10, 20};
  Pass();
  EXPECT_EQ(s.session.deckType.load(), 7);
  EXPECT_EQ(s.ctl.facedType, 483);
  // The tile under (1050, 2070) hundredths on deck level 2; a prebuilt deck model centres tiles half a tile on.
  std::vector<std::string> asked;
  p.deckTypeAt = [&](int level, int x, int z) {
    asked.push_back(std::to_string(level) + " " + std::to_string(x) + " " + std::to_string(z));
    return 9;
  };
  Pass();
  p.realDeck = true;
  Pass();
  EXPECT_EQ(asked, (std::vector<std::string>{"2 10 20", "2 11 21"}));
  EXPECT_EQ(s.session.deckType.load(), 9);
  p.deckTypeAt = nullptr;
  // On the ground in the world.
  s.world.deckMode = false;
  Pass();
  EXPECT_EQ(s.session.deckType.load(), 0);
  EXPECT_EQ(s.ctl.facedType, 0);
  // Outside the world, whatever the view still holds.
  s.world.deckMode = true;
  Pass();
  ASSERT_EQ(s.session.deckType.load(), 7);
  s.inWorld = false;
  Pass();
  EXPECT_EQ(s.session.deckType.load(), 0);
  EXPECT_EQ(s.ctl.facedType, 0);
}

TEST_F(Overlays, TargetMarkerKeepsAtLeast24PixelsAndNamesTheTarget) {
  s.classic = true;
  s.world.deckMode = false;
  Person(1, 5000, 5000, "Own");
  Person(9, 4000, 6000, "");  // no name, no health
  s.ctl.cTarget = 9;
  struct Case {
    float liftPoints;  // screen points per tile of height: the target's distance
    float width;
  };
  for (const Case c : {Case{50, 50}, Case{4, 24}, Case{0.5f, 24}}) {
    SCOPED_TRACE(c.liftPoints);
    p.liftPoints = c.liftPoints;
    Pass();
    float lo = 0, hi = 0;
    ASSERT_GT(Coloured(kMarker, &lo, &hi), 0);
    const float cx = 400;  // object x / 10
    EXPECT_NEAR((lo + hi) * 0.5f, cx, 1.0f);
    EXPECT_GE(hi - lo, c.width + 2);  // the vertical strokes add their thickness and smoothing
    EXPECT_LE(hi - lo, c.width + 5);
    ASSERT_EQ(TextsFrom("Target").size(), 1u);
    EXPECT_EQ(Coloured(kTargetBarBack), 0) << "no bar at maximum health 0";
  }
  EXPECT_EQ(s.ctl.cTarget, 9u);
  // A projection behind the camera draws nothing and keeps the target.
  p.behind.insert(9);
  Pass();
  EXPECT_EQ(Coloured(kMarker), 0);
  EXPECT_EQ(s.ctl.cTarget, 9u);
}

TEST_F(Overlays, TargetBarAndNameOfAHurtTarget) {
  s.classic = true;
  Person(9, 4000, 6000, "Bo", 40, 10);
  s.ctl.cTarget = 9;
  Pass();
  EXPECT_EQ(TextsFrom("Bo").size(), 1u);
  EXPECT_GT(Coloured(kTargetBarBack), 0);
  // The fill: 80 x (1 - 10 / 40) = 60 points from cx - 40; the strokes lie inside cx +- 25.
  float lo = 0, hi = 0;
  ASSERT_GT(Coloured(kMarker, &lo, &hi), 0);
  EXPECT_NEAR(lo, 400 - 40, 1.5f);
  EXPECT_GE(hi, 400 + 26);
  EXPECT_LE(hi, 400 + 28);
}

TEST_F(Overlays, ATargetThatLeavesTheListIsClearedThatFrameInTheClassicLookOnly) {
  Person(9, 4000, 6000, "Bo");
  s.ctl.cTarget = 10;  // not in the list
  Pass();
  EXPECT_EQ(s.ctl.cTarget, 10u) << "the regular look draws no marker and keeps the target";
  s.classic = true;
  Pass();
  EXPECT_EQ(s.ctl.cTarget, 0u);
  EXPECT_EQ(Coloured(kMarker), 0);
  s.ctl.cTarget = 9;
  s.starMapOpen = true;  // kept, but not drawn over the star map
  Pass();
  EXPECT_EQ(s.ctl.cTarget, 9u);
  EXPECT_EQ(Coloured(kMarker), 0);
}

TEST_F(Overlays, HudStateTakesTheLastOwnObjectAndTheCombatMode) {
  std::vector<net::DrawObject> objects(3);
  objects[0].own = true;
  objects[0].maxHealth = 10;
  objects[1].maxHealth = 99;  // not own
  objects[2].own = true;
  objects[2].maxHealth = 50;
  objects[2].damage = 60;  // more than the maximum: kept as given
  objects[2].stun = 4;
  s.world.yaw = 1.25f;
  struct Case {
    int mode;
    int battle, mode3;
  };
  for (const Case c : {Case{1, 0, 0}, Case{2, 1, 0}, Case{3, 1, 1}}) {
    SCOPED_TRACE(c.mode);
    s.ctl.cMode = c.mode;
    const ui::HudState h = app::HudStateOf(s, objects);
    EXPECT_EQ(h.maxHealth, 50);
    EXPECT_EQ(h.damage, 60);
    EXPECT_EQ(h.stun, 4);
    EXPECT_EQ(h.battle, c.battle);
    EXPECT_EQ(h.mode3, c.mode3);
    EXPECT_FLOAT_EQ(h.yaw, 1.25f);
  }
  objects.erase(objects.begin());
  objects.back().own = false;
  const ui::HudState none = app::HudStateOf(s, objects);
  EXPECT_EQ(none.maxHealth, 0);
  EXPECT_EQ(none.damage, 0);
  EXPECT_EQ(none.stun, 0);
}

TEST_F(Overlays, ClassicHudResultsTable) {
  // 1: the backpack goes to the side-window program, else the backpack window toggles.
  app::ClassicAction(s, 1);
  EXPECT_EQ(side->side, std::vector<std::string>{"backpack"});
  EXPECT_TRUE(s.regular.backpack);
  side->runs = true;
  app::ClassicAction(s, 1);
  EXPECT_TRUE(s.regular.backpack);
  // 2: the personal records on their first page, closed when already there.
  s.panels.pcdOpen = true;
  s.panels.pcdTab = 3;
  app::ClassicAction(s, 2);
  EXPECT_TRUE(s.panels.pcdOpen);
  EXPECT_EQ(s.panels.pcdTab, 0);
  EXPECT_EQ(s.panels.pcdTabRequest, 0);
  app::ClassicAction(s, 2);
  EXPECT_FALSE(s.panels.pcdOpen);
  // 3 and 5 toggle.
  app::ClassicAction(s, 3);
  EXPECT_TRUE(s.pcdWindow.open);
  app::ClassicAction(s, 5);
  EXPECT_TRUE(s.open.actionList);
  // 6 only aboard, 7 only with a star catalogue.
  s.world.deckMode = false;
  app::ClassicAction(s, 6);
  EXPECT_FALSE(s.bridgeOpen);
  s.world.deckMode = true;
  app::ClassicAction(s, 6);
  EXPECT_TRUE(s.bridgeOpen);
  app::ClassicAction(s, 7);
  EXPECT_FALSE(s.starMapOpen);
  s.starOk = true;
  app::ClassicAction(s, 7);
  EXPECT_TRUE(s.starMapOpen);
  // Nothing of the above sent a command or played a sound; 0 and unknown values do nothing.
  app::ClassicAction(s, 0);
  app::ClassicAction(s, 8);
  app::ClassicAction(s, 16);
  EXPECT_TRUE(w.Queued().empty());
  EXPECT_TRUE(p.sounds.empty());

  // 4: the mode cycle; back at peace the target is dropped.
  s.ctl.cMode = 2;
  s.ctl.cTarget = 9;
  app::ClassicAction(s, 4);
  EXPECT_EQ(s.ctl.cMode, 3);
  EXPECT_EQ(s.ctl.cTarget, 9u);
  app::ClassicAction(s, 4);
  EXPECT_EQ(s.ctl.cMode, 1);
  EXPECT_EQ(s.ctl.cTarget, 0u);
  // 11 to 15: the right hand's weapon setting.
  app::ClassicAction(s, 11);
  app::ClassicAction(s, 15);
  EXPECT_EQ(w.Queued(), (std::vector<std::string>{"134 3 0 0", "134 1 0 0", "117 0 0 0", "153 35 1", "153 35 5"}));
  EXPECT_EQ(p.sounds, (std::vector<std::pair<int, float>>{{1, 0.6f}, {1, 0.6f}, {0, 0.6f}, {0, 0.6f}}));
}

TEST_F(Overlays, ClassicPassSetsTheItemIconPainterOnce) {
  s.classic = true;
  ASSERT_FALSE(s.hud.itemIcon);
  Pass();
  EXPECT_TRUE(s.hud.itemIcon);
  bool mine = false;
  s.hud.itemIcon = [&](ImDrawList*, float, float, float, unsigned) { mine = true; };
  Pass();
  s.hud.itemIcon(nullptr, 0, 0, 0, 0);
  EXPECT_TRUE(mine) << "a painter already set is kept";
}

TEST_F(Overlays, FirstDeckIsSilentALiftRideFlashesWithoutTheSound) {
  app::DeckChangeCheck(s);  // the first deck seen
  EXPECT_TRUE(p.sounds.empty());
  EXPECT_EQ(s.over.flashStart, 0u);
  EXPECT_EQ(s.over.lastDeck, 2);
  app::DeckChangeCheck(s);  // the same deck
  EXPECT_EQ(s.over.flashStart, 0u);

  // Walking to another deck (a ladder): the sound and the flash.
  s.world.deckLevel = 3;
  p.ticks = 5000;
  app::DeckChangeCheck(s);
  EXPECT_EQ(p.sounds, (std::vector<std::pair<int, float>>{{8, 0.5f}}));
  EXPECT_EQ(s.over.flashStart, 5000u);

  // Riding a lift car: the flash alone.
  s.session.ownCar = 77;
  s.world.deckLevel = 1;
  p.ticks = 9000;
  app::DeckChangeCheck(s);
  EXPECT_EQ(p.sounds.size(), 1u);
  EXPECT_EQ(s.over.flashStart, 9000u);

  // Off the deck the last level stays; back aboard on the same level nothing happens.
  s.session.ownCar = 0;
  s.world.deckMode = false;
  s.world.deckLevel = 4;
  app::DeckChangeCheck(s);
  EXPECT_EQ(s.over.lastDeck, 1);
  s.world.deckMode = true;
  s.world.deckLevel = 1;
  s.over.flashStart = 0;
  app::DeckChangeCheck(s);
  EXPECT_EQ(s.over.flashStart, 0u);
  EXPECT_EQ(p.sounds.size(), 1u);
}

TEST_F(Overlays, FlashFadesOverFourHundredFiftyMilliseconds) {
  s.over.flashStart = 1000;
  p.ticks = 1000;
  Pass();
  EXPECT_GT(Coloured(IM_COL32(150, 215, 255, 216)), 0);  // (1 - 0)^2 x 0.85 x 255
  p.ticks = 1225;
  Pass();
  EXPECT_GT(Coloured(IM_COL32(150, 215, 255, 54)), 0);  // (1 - 0.5)^2 x 0.85 x 255
  EXPECT_EQ(s.over.flashStart, 1000u);
  p.ticks = 1450;
  Pass();
  EXPECT_EQ(s.over.flashStart, 0u);
  EXPECT_EQ(Coloured(IM_COL32(150, 215, 255, 0)), 0);
}

TEST_F(Overlays, HealthStripTextAndBarColours) {
  struct Case {
    std::uint32_t max, dmg, stun;
    const char* text;
    ImU32 fill;
  };
  p.ticks = 0;  // the low-health pulse: sin(0) x 85 + 170
  const Case cases[] = {
      {50, 10, 0, "HEALTH 40/50   U medical", IM_COL32(70, 210, 110, 255)},
      {50, 30, 5, "HEALTH 20/50  stun 5   U medical", IM_COL32(230, 190, 60, 255)},
      {50, 40, 0, "HEALTH 10/50   U medical", IM_COL32(230, 60, 50, 170)},
      {50, 80, 0, "HEALTH -30/50   U medical", IM_COL32(230, 60, 50, 170)},
  };
  s.world.deckMode = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Person(1, 5000, 5000, "Own", c.max, c.dmg, c.stun);
    Pass();
    EXPECT_EQ(TextsFrom("HEALTH "), std::vector<std::string>{c.text});
    EXPECT_GT(Coloured(kStripBack), 0);
    EXPECT_GT(Coloured(c.fill), 0);
  }
  // The stun bar: 25 / 50 of 220 points from x 16.
  Person(1, 5000, 5000, "Own", 50, 0, 25);
  Pass();
  float lo = 0, hi = 0;
  ASSERT_GT(Coloured(IM_COL32(110, 140, 255, 230), &lo, &hi), 0);
  EXPECT_NEAR(lo, 16, 1.0f);
  EXPECT_NEAR(hi, 16 + 110, 1.0f);
  // Maximum health 0, or the classic look: no strip.
  Person(1, 5000, 5000, "Own", 0, 0, 3);
  Pass();
  EXPECT_TRUE(TextsFrom("HEALTH").empty());
  EXPECT_EQ(Coloured(kStripBack), 0);
  Person(1, 5000, 5000, "Own", 50, 0, 0);
  s.classic = true;
  Pass();
  EXPECT_TRUE(TextsFrom("HEALTH").empty());
}

TEST_F(Overlays, DeckMapDrawsTheOutlineAndHidesWithoutOne) {
  render::WorldView& v = s.world;
  const float bounds[4] = {2, 4, 12, 9};
  std::copy(bounds, bounds + 4, v.holoBounds);
  v.holoSegs = {{2, 4, 12, 4, 0}, {2, 4, 2, 9, 0}, {6, 9, 7, 9, 1}};
  v.ownTile[0] = 7;
  v.ownTile[1] = 6.5f;
  Pass();
  float lo = 0, hi = 0;
  ASSERT_GT(Coloured(kMapPanel, &lo, &hi), 0);
  EXPECT_NEAR(lo, 1280 - 224, 1.0f);
  EXPECT_NEAR(hi, 1280 - 14, 1.0f);
  // k = 190 / 10: the wall from x 2 to 12 spans 190 points from the panel's left + 10.
  ASSERT_GT(Coloured(kWall, &lo, &hi), 0);
  EXPECT_NEAR(lo, 1280 - 224 + 10, 2.5f);
  EXPECT_NEAR(hi, 1280 - 224 + 200, 1.5f);
  EXPECT_GT(Coloured(kDoorway), 0);
  EXPECT_GT(Coloured(IM_COL32(120, 255, 150, 255)), 0);  // the own dot
  EXPECT_EQ(TextsFrom("DECK"), std::vector<std::string>{"DECK 3"});

  // An outline whose bounds have no extent, or no outline: no map.
  const float flat[4] = {5, 5, 5, 5};
  std::copy(flat, flat + 4, v.holoBounds);
  v.holoSegs = {{5, 5, 5, 5, 0}};
  Pass();
  EXPECT_EQ(Coloured(kMapPanel), 0);
  EXPECT_TRUE(TextsFrom("DECK").empty());
  std::copy(bounds, bounds + 4, v.holoBounds);
  v.holoSegs.clear();
  Pass();
  EXPECT_EQ(Coloured(kMapPanel), 0);
  // Nor in the outside view or the classic look.
  v.holoSegs = {{2, 4, 12, 4, 0}};
  s.outsideView = true;
  Pass();
  EXPECT_EQ(Coloured(kMapPanel), 0);
  s.outsideView = false;
  s.classic = true;
  Pass();
  EXPECT_EQ(Coloured(kMapPanel), 0);
}

TEST_F(Overlays, ToastsOldestFirst) {
  s.worldPanels.toasts = {"first toast", "second toast"};
  const std::string text = Text();
  const std::size_t a = text.find("first toast"), b = text.find("second toast");
  ASSERT_NE(a, std::string::npos) << text;
  ASSERT_NE(b, std::string::npos) << text;
  EXPECT_LT(a, b);
  s.inWorld = false;
  EXPECT_EQ(Text().find("toast"), std::string::npos);
}

}  // namespace
