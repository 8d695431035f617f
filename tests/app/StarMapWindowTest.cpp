// The star map window, the place hints and the screen labels, headless: the search runs on Enter only, the own
// ship's lines and the helm destination, the landmark and view hints, and which labels are drawn where.
#include "app/StarMapWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Shell.h"
#include "tests/app/FakePorts.h"
#include "tests/support/ImGuiHarness.h"

namespace {

using test::ImGuiHarness;

// The tests drive app::MapAndHints against a shell filled by hand, with no server and no window.
// SetUp loads three star systems and opens the map; a test then changes the shell's state, draws
// frames through the ImGui harness, and checks the text drawn, the star map's selection and
// centre, or the messages queued for sending. State set between two draws shows in the next one,
// since each helper draws with the same call.
struct StarMapWindow : ::testing::Test {
  ImGuiHarness ui{1280, 960};
  test::WorldShell w;
  // Refers into w, so w has to be declared, and thereby built, before it.
  app::Shell& s = *w.s;

  void SetUp() override {
    s.scale = 1;
    s.classic = false;
    s.w = 1280;
    s.h = 960;
    render::StarMap& m = s.starMap;
    // "Solaris" stands before "Sol" on purpose: both contain "sol", so a search that took the
    // first match would pick the wrong one.
    const char* names[] = {"Solaris", "Sol", "Vega"};
    const double at[3][3] = {{1, 2, 3}, {0, 0, 0}, {-4, 5, 25}};
    for (int i = 0; i < 3; ++i) {
      // The arrays run in parallel: index i is one system in all of them. The selection is such an
      // index, while the ids start at 100 so that the two can't be mistaken for each other.
      m.ids.push_back(100 + i);
      m.names.push_back(names[i]);
      m.classes.push_back(i == 2 ? "A0V" : "G2V");
      m.xs.push_back(at[i][0]);
      m.ys.push_back(at[i][1]);
      m.zs.push_back(at[i][2]);
    }
    s.starMapOpen = true;
    ui.Frame();  // builds the fonts
  }
  // The own ship as a space contact at these galactic millionths of a light year.
  void OwnShip(int x, int y, int z) {
    wt::Bytes own(1144, 0);
    wt::Put(own, 0, 7);
    // Negative coordinates pass through the unsigned cast with their bits unchanged, so -4000000
    // arrives as the same 32-bit pattern.
    wt::Put(own, 76, static_cast<std::uint32_t>(x));
    wt::Put(own, 80, static_cast<std::uint32_t>(y));
    wt::Put(own, 84, static_cast<std::uint32_t>(z));
    s.session.world.Record(111, own);
  }
  void Draw() { app::MapAndHints(s); }
  void Pass() {
    ui.Frame([&] { Draw(); });
  }
  std::string Text() {
    return ui.Text([&] { Draw(); });
  }
  bool Click(const std::string& label) {
    return ui.Click(label, [&] { Draw(); });
  }
  // Clicks into the search field and types text.
  void Type(const char* text) {
    // Draws once first, so that the harness's item list holds the search field when its id is
    // looked up.
    Pass();
    unsigned id = 0;
    for (const auto& it : ui.Items())
      if (it.label == "##mapfind") id = it.id;
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(ui.ClickId(id, [&] { Draw(); }));
    ui.Chars(text);
    Pass();
    Pass();
  }
};

TEST_F(StarMapWindow, SearchRunsOnEnterOnly) {
  EXPECT_NE(Text().find("3 systems. Drag to turn, wheel to zoom, click a star."), std::string::npos);
  // Capitals and only part of the name: the match on "Vega" below shows that case and completeness
  // don't matter.
  Type("VEG");
  EXPECT_EQ(s.starMap.sel, -1) << "no search without Enter";
  EXPECT_EQ(s.starMap.centre[2], 0);
  ui.Press(ImGuiKey_Enter, [&] { Draw(); });
  Pass();
  EXPECT_EQ(s.starMap.sel, 2);
  EXPECT_EQ(s.starMap.centre[0], -4);
  EXPECT_EQ(s.starMap.centre[1], 5);
  EXPECT_EQ(s.starMap.centre[2], 25);
  const std::string t = Text();
  EXPECT_NE(t.find("Vega"), std::string::npos);
  EXPECT_NE(t.find("star A0V"), std::string::npos);
  EXPECT_EQ(t.find("ly from us"), std::string::npos) << "no own ship";
  EXPECT_EQ(t.find("Centre on our ship"), std::string::npos);
  // The button needs both an own ship and being aboard; here only the second holds.
  s.world.deckMode = true;
  EXPECT_EQ(Text().find("Set as Helm destination"), std::string::npos) << "aboard, but no own ship";
  s.world.deckMode = false;

  // A query without a match changes nothing; "sol" finds the shorter name.
  Type("x");
  ui.Press(ImGuiKey_Enter, [&] { Draw(); });
  EXPECT_EQ(s.starMap.sel, 2);
  EXPECT_EQ(s.starMap.centre[2], 25);
  // Empties the field's buffer, or the characters typed before would stay in front of "sol".
  std::memset(s.mapFind, 0, sizeof s.mapFind);
  Type("sol");
  ui.Press(ImGuiKey_Enter, [&] { Draw(); });
  EXPECT_EQ(s.starMap.sel, 1);
  EXPECT_EQ(s.starMap.centre[2], 0);
}

TEST_F(StarMapWindow, OwnShipLinesAndTheHelmDestinationAboard) {
  // In light years this is (-4, 1, 22). Vega lies at (-4, 5, 25), so the differences are 0, 4 and
  // 3 and the distance is 5.00.
  OwnShip(-4000000, 1000000, 22000000);
  s.starMap.sel = 2;
  std::string t = Text();
  EXPECT_NE(t.find("5.00 ly from us"), std::string::npos) << t;
  EXPECT_EQ(t.find("Set as Helm destination"), std::string::npos) << "not aboard";
  ASSERT_TRUE(Click("Centre on our ship"));
  EXPECT_EQ(s.starMap.centre[0], -4);
  EXPECT_EQ(s.starMap.centre[1], 1);
  EXPECT_EQ(s.starMap.centre[2], 22);
  // Back from the ship to the selected star: the centre's second coordinate goes from 1 to 5.
  ASSERT_TRUE(Click("Centre"));
  EXPECT_EQ(s.starMap.centre[1], 5);
  EXPECT_TRUE(w.Queued().empty());

  s.world.deckMode = true;
  Pass();
  ASSERT_TRUE(Click("Set as Helm destination"));
  // 102 is the system's id, not its index 2 in the arrays.
  EXPECT_EQ(w.Queued(), std::vector<std::string>{"183 102 0"});
}

TEST_F(StarMapWindow, ClosedOrOutsideTheWorldShowsNothing) {
  s.starMapOpen = false;
  EXPECT_EQ(Text().find("systems."), std::string::npos);
  // Opened again so that the next check depends on inWorld alone.
  s.starMapOpen = true;
  s.inWorld = false;
  EXPECT_EQ(Text().find("systems."), std::string::npos);
}

// Kind 0 gives no text even with a name; a kind without an action, known or not (42), gives the
// bare name.
TEST(NearText, TextByLandmarkKind) {
  const std::pair<int, const char*> cases[] = {
      {0, ""},
      {1, "Dock - press G to bank"},
      {2, "Dock - press G to bank"},
      {3, "Dock"},
      {4, "Dock - press G to shop"},
      {5, "Dock - press G for assignments"},
      {6, "Dock"},
      {42, "Dock"},
  };
  for (const auto& [kind, want] : cases) EXPECT_EQ(app::NearText(kind, "Dock"), want) << kind;
}

TEST_F(StarMapWindow, LandmarkAndViewHints) {
  s.starMapOpen = false;
  render::WorldView::Landmark l;
  l.name = "First Bank";
  l.kind = 1;
  l.x = 10;
  l.z = 10;
  l.radius = 2;
  s.world.landmarks.push_back(l);
  // The position counts in hundredths of the landmark's units: 1100, 1000 is the point (11, 10),
  // one unit from the centre and within the radius of 2.
  s.snap.info.x = 1100;
  s.snap.info.z = 1000;
  EXPECT_NE(Text().find("First Bank - press G to bank"), std::string::npos);
  s.world.landmarks[0].kind = 3;
  std::string t = Text();
  EXPECT_NE(t.find("First Bank"), std::string::npos);
  EXPECT_EQ(t.find("press G"), std::string::npos);
  EXPECT_EQ(t.find("Aboard"), std::string::npos) << "on the ground";

  s.world.deckMode = true;
  s.world.deckCount = 5;
  // Levels count from zero, so level 2 reads "deck 3".
  s.world.deckLevel = 2;
  t = Text();
  EXPECT_NE(t.find("Aboard, deck 3 | V outside  N helm"), std::string::npos);
  EXPECT_EQ(t.find("First Bank"), std::string::npos) << "no landmarks aboard";
  s.outsideView = true;
  EXPECT_NE(Text().find("Outside view - drag to look, wheel to zoom | V aboard"), std::string::npos);
  s.classic = true;
  EXPECT_EQ(Text().find("Outside view"), std::string::npos) << "the regular look only";
}

TEST(LabelShown, DistanceOwnAndPointer) {
  auto label = [](float d, bool own) {
    render::ScreenLabel l;
    l.x = 500;
    l.y = 300;
    l.distance = d;
    l.own = own;
    return l;
  };
  // 500 to the left of the label's point and 300 above it, well outside the pointer box.
  const ImVec2 far(0, 0);
  struct Case {
    const char* what;
    render::ScreenLabel l;
    bool wide, pointerOnly;
    ImVec2 mouse;
    bool want;
  } cases[] = {
      {"at 40", label(40, false), false, false, far, true},
      {"at 40.5", label(40.5f, false), false, false, far, false},
      {"own at 40.5", label(40.5f, true), false, false, far, true},
      {"wide view at 500", label(500, false), true, false, far, true},
      {"classic: far from the pointer", label(1, false), false, true, far, false},
      {"classic: near the pointer", label(1, false), false, true, ImVec2(540, 275), true},
      {"classic: 41 to the side", label(1, false), false, true, ImVec2(459, 300), false},
      {"classic: 26 above", label(1, false), false, true, ImVec2(500, 274), false},
      {"classic: 130 below", label(1, false), false, true, ImVec2(500, 430), true},
      {"classic: 131 below", label(1, false), false, true, ImVec2(500, 431), false},
      {"classic: never the own", label(1, true), false, true, ImVec2(500, 300), false},
  };
  for (const Case& c : cases) EXPECT_EQ(app::LabelShown(c.l, c.wide, c.pointerOnly, c.mouse, 1), c.want) << c.what;
  // The pointer box grows with the display scale.
  EXPECT_TRUE(app::LabelShown(label(1, false), false, true, ImVec2(579, 300), 2));
}

TEST_F(StarMapWindow, LabelsAreDrawnCentredAboveTheirPointWithAShadow) {
  s.starMapOpen = false;
  render::ScreenLabel near, far, own;
  near.x = 400;
  near.y = 200;
  near.text = "Ayla Voss";
  near.distance = 12;
  // Takes over the position as well, so the three labels differ only in text, distance and
  // ownership. At 60 "Far Away" is past the limit of 40; "Me" at 80 is too, but the own label
  // ignores it.
  far = near;
  far.text = "Far Away";
  far.distance = 60;
  own = near;
  own.text = "Me";
  own.own = true;
  own.distance = 80;
  s.labels = {near, far, own};
  Pass();
  const auto texts = ui.FindText("Ayla Voss");
  // Each label is drawn twice, the shadow first so that the text lies on top of it.
  ASSERT_EQ(texts.size(), 2u);
  const ImVec2 size = ImGui::CalcTextSize("Ayla Voss");
  EXPECT_EQ(texts[0].col, IM_COL32(0, 0, 0, 220));
  EXPECT_FLOAT_EQ(texts[1].pos.x, 400 - size.x * 0.5f);
  // The label's bottom edge rests on the point's y, and half its width lies on either side of x.
  EXPECT_FLOAT_EQ(texts[1].pos.y, 200 - size.y);
  EXPECT_FLOAT_EQ(texts[0].pos.x, texts[1].pos.x + 1);
  EXPECT_FLOAT_EQ(texts[0].pos.y, texts[1].pos.y + 1);
  EXPECT_EQ(texts[1].col, IM_COL32(230, 235, 245, 235));
  EXPECT_TRUE(ui.FindText("Far Away").empty());
  const auto me = ui.FindText("Me");
  ASSERT_EQ(me.size(), 2u);
  EXPECT_EQ(me[1].col, IM_COL32(255, 210, 90, 255));

  // The star map shows every label, the classic look then too.
  s.classic = true;
  s.starMapOpen = true;
  Pass();
  EXPECT_EQ(ui.FindText("Far Away").size(), 2u);
  EXPECT_EQ(ui.FindText("Me").size(), 2u);
}

}  // namespace
