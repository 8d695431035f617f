// The intelligence and astrogation consoles on the headless harness with a real session that never logs in: the
// long range plot's stars, blips and contacts list, the selected contact and its keys; the star chart's labels,
// views and course lines, the systems search and the course keys; and what a steady frame of each allocates. The
// star list is written as "systems.txt" into each test's data folder; the own ship sits at the galactic origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "tests/support/CountingNew.h"
#include "tests/support/WindowRig.h"
#include "tests/support/WorldFixtures.h"
#include "tests/support/WorldPayload.h"
#include "tests/ui/panels/PressDrag.h"
#include "ui/panels/Consoles.h"
#include "ui/panels/GamePanels.h"

namespace {

using Rows = std::vector<std::string>;
using Drawn = test::ImGuiHarness::Drawn;

constexpr std::uint32_t kOwn = 900, kHome = 77;
constexpr ImU32 kHint = 0xFFAA886F, kValue = 0xFFFFE3CF, kPicked = 0xFFFFC87F;

ImU32 Rgba(float r, float g, float b, float a = 1) { return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, a)); }

// A "systems.txt" line for a star at (x, y, z) light years (the file holds z, y and -x in millionths).
std::string Star(std::uint32_t id, double x, double y, double z, const std::string& name,
                 const std::string& spectral = "G2V") {
  char b[160];
  std::snprintf(b, sizeof b, "%u %lld %lld %lld %s ", id, std::llround(z * 1e6), std::llround(y * 1e6),
                std::llround(-x * 1e6), spectral.c_str());
  return b + name + "\n";
}

// Message 111 for the own ship at galactic (gx, gy, gz) millionths, in a system, with a destination.
wt::Bytes OwnShip(std::int32_t gx = 0, std::int32_t gy = 0, std::int32_t gz = 0, std::uint32_t system = kHome,
                  std::uint32_t warp = 0, std::uint32_t dest = 0) {
  wt::Bytes ext = wt::ShipExt();
  wt::Put(ext, 12, dest);
  wt::Bytes p = wt::OwnShipRecord(kOwn, "Halcyon", system, 0, ext);
  wt::Put(p, 76, static_cast<std::uint32_t>(gx));
  wt::Put(p, 80, static_cast<std::uint32_t>(gy));
  wt::Put(p, 84, static_cast<std::uint32_t>(gz));
  wt::Put(p, 120, warp);
  return p;
}

// Message 171 for another ship at galactic (gx, gy, gz) millionths.
wt::Bytes Ship(std::uint32_t id, const std::string& name, std::int32_t standing, std::uint32_t system,
               std::int32_t gx = 0, std::int32_t gy = 0, std::int32_t gz = 0, std::uint32_t warp = 0) {
  wt::Bytes p = wt::OtherShip(id, system, name, standing);
  wt::Put(p, 8 + 76, static_cast<std::uint32_t>(gx));
  wt::Put(p, 8 + 80, static_cast<std::uint32_t>(gy));
  wt::Put(p, 8 + 84, static_cast<std::uint32_t>(gz));
  wt::Put(p, 8 + 120, warp);
  return p;
}

// Message 176: a ship's detail record with its hull slot at `health` percent.
wt::Bytes Hull(std::uint32_t id, float health) {
  wt::Bytes ext = wt::ShipExt();
  wt::PutShipSlot(ext, 0, 1, 100, 100 - health);
  wt::Bytes p(16, 0);
  wt::Put(p, 0, id);
  wt::Put(p, 8, static_cast<std::uint32_t>(ext.size()));
  p.insert(p.end(), ext.begin(), ext.end());
  return p;
}

bool Near(ImVec2 a, ImVec2 b, float d = 0.6f) { return std::fabs(a.x - b.x) <= d && std::fabs(a.y - b.y) <= d; }

class Charts : public testing::Test {
 protected:
  Charts() : rig(1280, 1000) {
    ui::ResetIntel();
    ui::ResetAstro();
    ui::g_sel.clear();
    ui::g_mag = 1.0f;
    panels.dataDir = test::FreshFolder("charts");
    // Fills without fringes, so their vertices sit where they are drawn.
    ImGui::GetStyle().AntiAliasedLines = false;
    ImGui::GetStyle().AntiAliasedLinesUseTex = false;
    ImGui::GetStyle().AntiAliasedFill = false;
  }
  ~Charts() override {
    ui::ResetIntel();
    ui::ResetAstro();
  }
  void Stars(const std::string& text) { test::WriteBytes(panels.dataDir + "systems.txt", text); }

  ImVec2 At(float x, float y) const {
    const ImGuiWindow* w = ImGui::FindWindowByName(title);
    return ImVec2(w->DC.CursorStartPos.x + scale * x, w->DC.CursorStartPos.y + scale * y);
  }
  // Where the plot puts an offset of (u, v) light years at the range.
  ImVec2 Plot(double u, double v, double range) const {
    const ImVec2 c = At(240, 225);
    return ImVec2(c.x + static_cast<float>(u / range) * 190 * scale, c.y + static_cast<float>(v / range) * 190 * scale);
  }
  void Frame() { rig.ui.Frame(draw); }
  bool Click(const std::string& label) {
    const bool ok = rig.ui.Click(label, draw);
    Frame();
    return ok;
  }
  void ClickAt(ImVec2 p) {
    rig.ui.Click(p.x, p.y, draw);
    Frame();
  }
  // Every text of the last frame drawn at a design point, joined by "|".
  std::string TextAt(float x, float y) const {
    std::string out;
    for (const Drawn& d : rig.ui.Texts())
      if (Near(d.pos, At(x, y))) out += (out.empty() ? "" : "|") + d.text;
    return out;
  }
  ImU32 ColourAt(float x, float y) const {
    for (const Drawn& d : rig.ui.Texts())
      if (Near(d.pos, At(x, y))) return d.col;
    return 0;
  }
  bool Shown(const std::string& text) const { return !rig.ui.FindText(text).empty(); }
  // Vertices of the last frame in a colour inside a box of half-size h around p.
  int VertsNear(ImVec2 p, float h, ImU32 col) const {
    int n = 0;
    for (const ImDrawList* l : rig.ui.Data()->CmdLists)
      for (const ImDrawVert& v : l->VtxBuffer)
        n += v.col == col && std::fabs(v.pos.x - p.x) <= h && std::fabs(v.pos.y - p.y) <= h;
    return n;
  }
  // The farthest vertex of a colour from the chart's centre.
  float Reach(ImU32 col) const {
    const ImVec2 c = At(240, 225);
    float far = -1;
    for (const ImDrawList* l : rig.ui.Data()->CmdLists)
      for (const ImDrawVert& v : l->VtxBuffer)
        if (v.col == col) far = std::max(far, std::hypot(v.pos.x - c.x, v.pos.y - c.y));
    return far;
  }

  test::WindowRig rig;
  ui::GamePanels panels;
  bool open = true;
  float scale = 1.0f;
  const char* title = "";
  std::function<void()> draw;
};

// ---- the intelligence console ----

class Intel : public Charts {
 protected:
  Intel() {
    title = "Command Intelligence";
    draw = [this] { panels.Intel(rig.session, scale, &open); };
  }
  // The contacts list's rows: name and distance texts, top down.
  Rows List() const {
    Rows out;
    for (int i = 0; i < 13; ++i) {
      const std::string name = TextAt(494, 23 + 20.0f * i);
      if (!name.empty()) out.push_back(name + " " + TextAt(650, 23 + 20.0f * i));
    }
    return out;
  }
  void Range(const char* label) { ASSERT_TRUE(Click(label)) << label; }
};

TEST_F(Intel, NotAboardOrClosedShowsNothingElse) {
  const std::string text = rig.ui.Text(draw);
  EXPECT_NE(text.find("Not aboard a ship."), std::string::npos) << text;
  EXPECT_TRUE(rig.ui.Texts().empty()) << "no panel without the own ship";
  rig.Record(111, OwnShip());
  Frame();
  EXPECT_TRUE(Shown("LONG RANGE SENSORS"));
  EXPECT_EQ(TextAt(494, 26), "No other ships detected.");
  EXPECT_EQ(TextAt(492, 300), "Click a blip or a list row.");
  // The shell calls the console on every deck pass: a cleared flag draws no window at all.
  open = false;
  rig.ui.Frames(2, draw);
  const ImGuiWindow* w = ImGui::FindWindowByName(title);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->Active);
  EXPECT_TRUE(rig.ui.Texts().empty());
  EXPECT_TRUE(rig.TakeRaw().empty());
}

TEST_F(Intel, StarNamesUpTo50LightYearsAndDotsWithinTheRange) {
  // A star 4 ly out along x, one 30 ly out along z (above 25), one 60 ly away (only at 100), and a long name.
  Stars(Star(1, 4, 0, 0, "Vega Prime") + Star(2, 0, 0, 30, "Far Harbour") + Star(3, 0, 60, 0, "Deep Beyond") +
        Star(4, 0, 0, -3, "A name longer than fourteen"));
  rig.Record(111, OwnShip());
  Frame();
  const ImU32 name = Rgba(0.35f, 0.45f, 0.8f), dot = Rgba(0.6f, 0.7f, 1.0f);
  struct Case {
    const char* range;
    double ly;
    Rows names;
  };
  const Case cases[] = {
      {"25", 25, {"Vega Prime", "A name longer "}},
      {"50", 50, {"Vega Prime", "Far Harbour", "A name longer "}},
      {"100", 100, {}},
      {"5", 5, {"Vega Prime", "A name longer "}},
  };
  for (const Case& c : cases) {
    Range(c.range);
    Rows seen;
    for (const Drawn& d : rig.ui.Texts())
      if (d.col == name) seen.push_back(d.text);
    EXPECT_EQ(seen, c.names) << c.range;
    EXPECT_EQ(TextAt(244, 53), std::string(c.range) + " ly");
    // The first star's name sits 3 pixels right of and 6 above its dot; dots show within the range only.
    const ImVec2 p = Plot(4, 0, c.ly);
    if (!c.names.empty()) {
      for (const Drawn& d : rig.ui.FindText("Vega Prime"))
        EXPECT_TRUE(Near(d.pos, ImVec2(p.x + 3, p.y - 6))) << c.range;
    }
    EXPECT_GT(VertsNear(p, 2, dot), 0) << c.range;
    EXPECT_EQ(VertsNear(Plot(0, 30, c.ly), 2, dot) > 0, c.ly >= 50) << c.range;
    EXPECT_EQ(VertsNear(Plot(0, 0, c.ly), 2, dot) > 0, c.ly >= 100) << "the star 60 ly above, at " << c.range;
  }
}

TEST_F(Intel, BlipsUpToTheRangeAndTheNearestTwelveListed) {
  rig.Record(111, OwnShip());
  // Two ships in the own system (their galactic positions do not count), one exactly 25 ly out, one a little
  // farther, and nine more at 1 to 9 ly: thirteen others, the farthest one left out of the list.
  rig.Record(171, Ship(11, "Dock One", 0, kHome, 5000000));
  rig.Record(171, Ship(12, "Dock Two", 0, kHome, -7000000));
  rig.Record(171, Ship(13, "Edge", 0, 5, 0, 0, 25000000));
  rig.Record(171, Ship(14, "Beyond", -5000, 6, 0, 0, 25000001));
  for (std::uint32_t i = 1; i <= 9; ++i)
    rig.Record(171, Ship(20 + i, "Ship " + std::to_string(i), 0, 100 + i, static_cast<std::int32_t>(i * 1000000)));
  Frame();
  const Rows rows = List();
  ASSERT_EQ(rows.size(), 12u);
  Rows first(rows.begin(), rows.begin() + 2);
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (Rows{"Dock One here", "Dock Two here"})) << "either may come first";
  EXPECT_EQ(rows[2], "Ship 1 1.0 ly");
  EXPECT_EQ(rows[11], "Edge 25.0 ly");
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "Beyond 25.0 ly"), 0);

  const ImU32 neutral = Rgba(1.0f, 0.8f, 0.4f), hostile = Rgba(1.0f, 0.3f, 0.25f);
  EXPECT_EQ(VertsNear(Plot(0, 25, 25), 3.6f, neutral), 4) << "the contact at the range";
  EXPECT_EQ(VertsNear(At(240, 225), 195, hostile), 0) << "the one beyond it";
  EXPECT_EQ(VertsNear(At(240, 225), 3.6f, neutral), 8) << "both own-system ships under the own ship";
  Range("50");
  EXPECT_EQ(VertsNear(Plot(0, 25.000001, 50), 3.6f, hostile), 4);
}

TEST_F(Intel, ListRowAndBlipSelectAlike) {
  rig.Record(111, OwnShip());
  rig.Record(171, Ship(31, "Raven", 0, 5, 10000000));
  rig.Record(171, Ship(32, "Osprey", 0, 6, 0, 0, -20000000));
  Frame();
  const ImU32 neutral = Rgba(1.0f, 0.8f, 0.4f), gold = Rgba(1.0f, 0.9f, 0.2f), band = Rgba(0.1f, 0.2f, 0.5f, 0.6f);
  const auto rowOf = [&](const std::string& name) {
    for (int i = 0; i < 2; ++i)
      if (TextAt(494, 23 + 20.0f * i) == name) return i;
    return -1;
  };
  struct Case {
    const char* name;
    double u, v;
    bool byRow;
  };
  for (const Case& c : {Case{"Raven", 10, 0, true}, Case{"Osprey", 0, -20, false}, Case{"Raven", 10, 0, false},
                        Case{"Osprey", 0, -20, true}}) {
    const ImVec2 p = Plot(c.u, c.v, 25);
    if (c.byRow) {
      const auto rows = rig.ui.Find("c");
      ASSERT_EQ(rows.size(), 2u);
      ClickAt(rows[static_cast<std::size_t>(rowOf(c.name))].Centre());
    } else {
      ClickAt(ImVec2(p.x + 6, p.y + 4));  // within 9 units of the blip
    }
    const int row = rowOf(c.name);
    ASSERT_GE(row, 0);
    EXPECT_EQ(TextAt(492, 298), c.name) << c.byRow;
    EXPECT_EQ(ColourAt(492, 298), kPicked);
    EXPECT_GT(VertsNear(At(490, 22 + 20.0f * row), 1, band), 0) << c.name << " highlighted";
    EXPECT_EQ(VertsNear(p, 5.1f, neutral), 4) << c.name << " enlarged";
    EXPECT_GT(VertsNear(p, 8.6f, gold), 0) << c.name << " outlined";
    const ImVec2 other = c.u != 0 ? Plot(0, -20, 25) : Plot(10, 0, 25);
    EXPECT_EQ(VertsNear(other, 3.6f, neutral), 4) << "the other stays small";
    EXPECT_EQ(VertsNear(other, 9, gold), 0);
  }
  // A click away from every blip keeps the selection.
  ClickAt(Plot(-15, 15, 25));
  EXPECT_EQ(TextAt(492, 298), "Osprey");
}

TEST_F(Intel, StandingWordsAndColoursAtTheirEdges) {
  Stars(Star(5, 3, 0, 0, "Proxima Harbour of the Long Reach"));
  rig.Record(111, OwnShip());
  struct Case {
    std::int32_t standing;
    const char* word;
    ImU32 col;
  };
  const Case cases[] = {{-1000, "neutral", Rgba(1.0f, 0.8f, 0.4f)},
                        {-1001, "HOSTILE", Rgba(1.0f, 0.3f, 0.25f)},
                        {1000, "neutral", Rgba(1.0f, 0.8f, 0.4f)},
                        {1001, "friendly", Rgba(0.45f, 0.85f, 1.0f)},
                        {std::numeric_limits<std::int32_t>::min(), "HOSTILE", Rgba(1.0f, 0.3f, 0.25f)}};
  for (const Case& c : cases) {
    rig.Record(171, Ship(41, "Marten", c.standing, 5, 3000000));
    Frame();
    if (TextAt(492, 298).empty()) ClickAt(rig.ui.Find("c").at(0).Centre());
    EXPECT_EQ(TextAt(570, 318), c.word) << c.standing;
    EXPECT_EQ(ColourAt(570, 318), c.col) << c.standing;
    EXPECT_EQ(ColourAt(494, 23), c.col) << c.standing;
    EXPECT_EQ(VertsNear(Plot(3, 0, 25), 5.1f, c.col), 4) << c.standing;
  }
  EXPECT_EQ(TextAt(570, 338), "Proxima Harbour of") << "the system name cut to 18";
}

TEST_F(Intel, SystemHullAndTheKeysOfTheSelectedContact) {
  Stars(Star(5, 3, 0, 0, "Tau Ceti"));
  rig.Record(111, OwnShip());
  rig.Record(171, Ship(41, "", 0, 5, 3000000));
  Frame();
  ClickAt(rig.ui.Find("c").at(0).Centre());
  EXPECT_EQ(TextAt(492, 298), "contact");
  EXPECT_EQ(TextAt(570, 338), "Tau Ceti");
  EXPECT_EQ(TextAt(492, 358), "") << "no hull before the detail record";

  // The keys: IDENTIFY, TARGET (also the tactical lock), GO TO with the contact's system.
  ASSERT_TRUE(Click("IDENTIFY"));
  ASSERT_TRUE(Click("TARGET"));
  EXPECT_EQ(panels.lockedTarget, 41u);
  ASSERT_TRUE(Click("GO TO"));
  EXPECT_EQ(rig.TakeRaw(), (Rows{"177 {41}", "288 {41}", "183 {5, 0}"}));

  // In hyperspace the system reads so even though it is known; a system missing from the list is unknown, and GO TO
  // for system 0 sends nothing.
  rig.Record(171, Ship(41, "", 0, 5, 3000000, 0, 0, 1));
  Frame();
  EXPECT_EQ(TextAt(570, 338), "hyperspace");
  rig.Record(171, Ship(41, "", 0, 0, 3000000));
  Frame();
  EXPECT_EQ(TextAt(570, 338), "unknown");
  ASSERT_TRUE(Click("GO TO"));
  EXPECT_TRUE(rig.TakeRaw().empty());

  // The hull bar fills its inner width by the hull percentage.
  rig.Record(176, Hull(41, 50));
  Frame();
  EXPECT_EQ(TextAt(492, 358), "Hull");
  const ImU32 fill = Rgba(0.9f, 0.4f, 0.3f);
  const float mid = At(570, 360).x + 1 + (120 - 2) * 0.5f;
  EXPECT_GT(VertsNear(ImVec2(mid, At(0, 366).y), 6.5f, fill), 0);
  EXPECT_EQ(VertsNear(ImVec2(mid + 8, At(0, 366).y), 6.5f, fill), 0) << "filled to half";
}

TEST_F(Intel, RangeAndSelectionSurviveAReopen) {
  rig.Record(111, OwnShip());
  rig.Record(171, Ship(51, "Heron", 0, 5, 30000000));
  Frame();
  Range("50");
  ClickAt(rig.ui.Find("c").at(0).Centre());
  ASSERT_EQ(TextAt(492, 298), "Heron");
  open = false;
  rig.ui.Frames(3, draw);
  open = true;
  rig.ui.Frames(2, draw);
  EXPECT_EQ(TextAt(244, 53), "50 ly");
  EXPECT_EQ(TextAt(492, 298), "Heron");
}

TEST_F(Intel, FarCoordinatesAndServerNamesAreTakenAsTheyAre) {
  // Galactic differences beyond the i32 range are taken in 64 bits; names are never formats.
  Stars(Star(7, 1, 0, 0, "%s%s%n"));
  rig.Record(111, OwnShip(std::numeric_limits<std::int32_t>::min()));
  rig.Record(171, Ship(61, "%s%s%n", 0, 5, std::numeric_limits<std::int32_t>::max()));
  Frame();
  EXPECT_EQ(List(), (Rows{"%s%s%n 4295.0 ly"}));
  rig.Record(111, OwnShip(0, 0, 0, kHome));
  Frame();
  EXPECT_EQ(rig.ui.FindText("%s%s%n").size(), 2u) << "the list row and the star's name";
}

// ---- the astrogation console ----

class Astro : public Charts {
 protected:
  Astro() {
    title = "Astrogation";
    draw = [this] { panels.Astro(rig.session, scale, &open, wantNull ? nullptr : &wantMap); };
  }
  // The chart's labels of the last frame (texts in the two label colours), in drawing order.
  Rows Labels() const {
    Rows out;
    for (const Drawn& d : rig.ui.Texts())
      if (d.col == Rgba(1.0f, 1.0f, 0.7f) || d.col == Rgba(0.35f, 0.75f, 0.75f)) out.push_back(d.text);
    return out;
  }
  // The systems list's rows: name, class and distance.
  Rows List() const {
    Rows out;
    for (int i = 0; i < 10; ++i) {
      const std::string name = TextAt(494, 52 + 21.0f * i);
      if (!name.empty()) out.push_back(name + " " + TextAt(640, 52 + 21.0f * i) + " " + TextAt(690, 52 + 21.0f * i));
    }
    return out;
  }
  void Range(const char* label) { ASSERT_TRUE(Click(label)) << label; }
  void Search(const char* text) {
    const test::ImGuiHarness::Item* f = nullptr;
    for (const auto& item : rig.ui.Items())
      if (item.label == "##af") f = &item;
    ASSERT_NE(f, nullptr);
    rig.ui.Click(f->Centre().x, f->Centre().y, draw);
    rig.ui.SelectAll(draw);
    rig.ui.Key(ImGuiKey_Delete, true);
    Frame();
    rig.ui.Key(ImGuiKey_Delete, false);
    rig.ui.Chars(text);
    rig.ui.Frames(2, draw);
  }
  void Pick(const std::string& name) {
    const auto rows = rig.ui.Find("s");
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (TextAt(494, 52 + 21.0f * static_cast<float>(i)) == name) {
        ClickAt(rows[i].Centre());
        Frame();
        return;
      }
    ADD_FAILURE() << "no row " << name;
  }

  bool wantMap = false, wantNull = false;
};

TEST_F(Astro, LabelsByRangeAndTheDesignationRule) {
  // Within 10 ly: the proper names in a column right of the ship, the designations in one to the left, 4 ly
  // apart so that no two labels meet at 50 ly or less.
  struct Named {
    const char* name;
    bool designation;
  };
  const Named names[] = {{"Vega Prime", false}, {"Gl 5", true}, {"Gl5", false},  {"X 123", true},
                         {"Gl12", false},       {"NN 3", true}, {"nn 3", false}, {"GJ 1002", true}};
  std::string file;
  double proper = -7.5, designation = -6;
  for (std::uint32_t id = 1; id <= 8; ++id) {
    const Named& n = names[id - 1];
    file += n.designation ? Star(id, -6, 0, designation, n.name) : Star(id, 1, 0, proper, n.name);
    (n.designation ? designation : proper) += 4;
  }
  Stars(file);
  rig.Record(111, OwnShip());
  Frame();
  rig.ui.Mouse(5, 5);  // away from every star
  struct Case {
    const char* range;
    bool proper, designations;
  };
  for (const Case& c :
       {Case{"100", false, false}, Case{"50", true, false}, Case{"25", true, false}, Case{"10", true, true}}) {
    Range(c.range);
    Rows want;
    for (const Named& n : names)
      if (n.designation ? c.designations : c.proper) want.push_back(n.name);
    Rows got = Labels();
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.range;
  }
  // At 100 the pointer's star and the selected one still get theirs.
  Range("100");
  const ImVec2 p = Plot(1, -7.5, 100);
  rig.ui.Mouse(p.x + 3, p.y);
  rig.ui.Frames(2, draw);
  EXPECT_EQ(Labels(), (Rows{"Vega Prime"}));
}

TEST_F(Astro, OverlappingNamesKeepTheEarlierAndForcedOnesAllShow) {
  // Alpha and Beta 0.1 ly apart: their labels overlap at any range; Gamma and Delta likewise.
  Stars(Star(1, 5, 0, 5, "Alpha Station") + Star(2, 5.1, 0, 5, "Beta Station") + Star(3, -5, 0, -5, "Gamma Reach") +
        Star(4, -5.1, 0, -5, "Delta Reach"));
  rig.Record(111, OwnShip(0, 0, 0, kHome, 0, 4));
  Frame();
  rig.ui.Mouse(5, 5);
  Frame();
  // Delta is the destination, forced; Gamma is then dropped as it is not.
  EXPECT_EQ(Labels(), (Rows{"Delta Reach", "Alpha Station"}));
  Pick("Gamma Reach");
  EXPECT_EQ(Labels(), (Rows{"Gamma Reach", "Delta Reach", "Alpha Station"})) << "forced over forced";
  // Labels stand 5 pixels right of and 6 above the dot.
  const ImVec2 a = Plot(5, 5, 25);
  EXPECT_TRUE(Near(rig.ui.FindText("Alpha Station").at(0).pos, ImVec2(a.x + 5, a.y - 6)));
}

TEST_F(Astro, SideViewPutsLargerYAboveTheCentre) {
  Stars(Star(1, 0, 10, 4, "Upper") + Star(2, 0, -10, -4, "Lower"));
  rig.Record(111, OwnShip());
  Frame();
  const ImU32 dot = Rgba(0.5f, 0.9f, 0.9f);
  // From above: (x, z), so Upper (z 4) lies below the centre.
  EXPECT_GT(VertsNear(Plot(0, 4, 25), 2.1f, dot), 0);
  EXPECT_GT(VertsNear(Plot(0, -4, 25), 2.1f, dot), 0);
  ASSERT_TRUE(Click("TOP"));
  EXPECT_TRUE(Shown("SIDE"));
  EXPECT_GT(VertsNear(Plot(0, -10, 25), 2.1f, dot), 0);
  EXPECT_GT(VertsNear(Plot(0, 10, 25), 2.1f, dot), 0);
  const Drawn upper = rig.ui.FindText("Upper").at(0);
  EXPECT_LT(upper.pos.y, At(240, 225).y) << "larger y above";
  EXPECT_TRUE(Near(upper.pos, ImVec2(Plot(0, -10, 25).x + 5, Plot(0, -10, 25).y - 6)));
}

TEST_F(Astro, SelectionAndDestinationBeyondTheRangeDrawOnlyTheirLines) {
  Stars(Star(1, 60, 0, 0, "Far East") + Star(2, 0, 0, -80, "Far North") + Star(3, 3, 0, 0, "Nearby"));
  rig.Record(111, OwnShip(0, 0, 0, kHome, 0, 2));
  Frame();
  Pick("Far East");
  const ImU32 selLine = Rgba(1.0f, 0.9f, 0.2f, 0.7f), destLine = Rgba(1.0f, 0.6f, 0.15f, 0.9f);
  const float R = 190 * scale;
  EXPECT_NEAR(Reach(selLine), R, 1.5f);
  EXPECT_NEAR(Reach(destLine), R, 1.5f);
  EXPECT_GT(VertsNear(ImVec2(At(240, 225).x + R, At(240, 225).y), 1.5f, selLine), 0) << "to the east rim";
  EXPECT_GT(VertsNear(ImVec2(At(240, 225).x, At(240, 225).y - R), 1.5f, destLine), 0) << "to the north rim";
  EXPECT_EQ(VertsNear(At(240, 225), 200, Rgba(1.0f, 0.6f, 0.15f)), 0) << "no destination dot";
  EXPECT_EQ(VertsNear(At(240, 225), 200, Rgba(1.0f, 0.9f, 0.2f)), 0) << "no selected dot";
  EXPECT_EQ(TextAt(540, 388), "Far North");
  // Inside the range the line ends at the star, which gets the larger dot.
  Pick("Nearby");
  EXPECT_NEAR(Reach(selLine), 3.0f / 25 * R, 1.5f);
  EXPECT_GT(VertsNear(Plot(3, 0, 25), 4.1f, Rgba(1.0f, 0.9f, 0.2f)), 0);
}

TEST_F(Astro, SearchIgnoresCaseAndListsTheNineNearest) {
  std::string file;
  for (std::uint32_t i = 1; i <= 12; ++i)
    file += Star(i, i, 0, 0, "Ring " + std::to_string(i), "K" + std::to_string(i));
  file += Star(20, 0, 0, 0, "Home Port", "M4Ve-long") + Star(21, 0.5, 0, 0, "\xC3\x85ngstr\xC3\xB6m Rest");
  Stars(file);
  rig.Record(111, OwnShip());
  Frame();
  Rows all = List();
  ASSERT_EQ(all.size(), 9u);
  EXPECT_EQ(all[0], "Home Port M4Ve- here");
  EXPECT_EQ(all[1], "\xC3\x85ngstr\xC3\xB6m Rest G2V 0.5 ly");
  EXPECT_EQ(all[8], "Ring 7 K7 7.0 ly");
  struct Case {
    const char* query;
    Rows names;
  };
  const Case cases[] = {
      {"RING 1", {"Ring 1 K1 1.0 ly", "Ring 10 K10 10.0 ly", "Ring 11 K11 11.0 ly", "Ring 12 K12 12.0 ly"}},
      {"ring 1", {"Ring 1 K1 1.0 ly", "Ring 10 K10 10.0 ly", "Ring 11 K11 11.0 ly", "Ring 12 K12 12.0 ly"}},
      {"\xC3\x85NG", {"\xC3\x85ngstr\xC3\xB6m Rest G2V 0.5 ly"}},  // only ASCII letters change
      {"\xC3\xA5ng", {}},
      {"nowhere", {}},
  };
  for (const Case& c : cases) {
    Search(c.query);
    EXPECT_EQ(List(), c.names) << c.query;
  }
  Search("R");
  EXPECT_EQ(List().size(), 9u);
}

TEST_F(Astro, AStarIdListedTwiceGivesTwoRows) {
  Stars(Star(5, 1, 0, 0, "Twin A") + Star(5, 2, 0, 0, "Twin B") + Star(6, 3, 0, 0, "Other"));
  rig.Record(111, OwnShip());
  Frame();
  EXPECT_EQ(List(), (Rows{"Twin A G2V 1.0 ly", "Twin B G2V 2.0 ly", "Other G2V 3.0 ly"}));
  const auto rows = rig.ui.Find("s");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NE(rows[0].id, rows[1].id) << "a row's id comes from its place in the list";
  EXPECT_NE(rows[1].id, rows[2].id);
  Pick("Other");
  EXPECT_EQ(TextAt(492, 272), "Other");
}

TEST_F(Astro, CourseKeysSendTheirCommands) {
  Stars(Star(8, 3, 4, 0, "Kepler Gate", "F5IV"));
  rig.Record(111, OwnShip());
  Frame();
  EXPECT_EQ(TextAt(492, 276), "Pick a star on the chart or in the list.");
  EXPECT_EQ(TextAt(540, 388), "none");
  EXPECT_TRUE(rig.ui.Find("SET DESTINATION").empty());
  // A click shows from the next frame.
  const auto rows = rig.ui.Find("s");
  ASSERT_EQ(rows.size(), 1u);
  rig.ui.Click(rows[0].Centre().x, rows[0].Centre().y, draw);
  EXPECT_EQ(TextAt(492, 276), "Pick a star on the chart or in the list.") << "the frame of the click";
  Frame();
  EXPECT_EQ(TextAt(492, 272), "Kepler Gate");
  EXPECT_EQ(ColourAt(492, 272), kPicked);
  EXPECT_EQ(TextAt(560, 292), "F5IV");
  EXPECT_EQ(TextAt(560, 312), "5.00 ly");
  EXPECT_EQ(TextAt(560, 332), "3.0 4.0 0.0");
  EXPECT_EQ(ColourAt(560, 332), kValue);

  ASSERT_TRUE(Click("SET DESTINATION"));
  EXPECT_EQ(panels.helmStatus, "Destination sent: Kepler Gate");
  ASSERT_TRUE(Click("HYPERDRIVE ON"));
  ASSERT_TRUE(Click("AUTOPILOT"));
  EXPECT_EQ(rig.TakeRaw(), (Rows{"183 {8, 0}", "181 {1}", "192 {0}"}));
  // In hyperspace the key is lit and turns it off; the destination shows by name.
  rig.Record(111, OwnShip(0, 0, 0, kHome, 1, 8));
  Frame();
  EXPECT_TRUE(rig.ui.Find("HYPERDRIVE ON").empty());
  ASSERT_TRUE(Click("HYPERDRIVE OFF"));
  EXPECT_EQ(rig.TakeRaw(), (Rows{"181 {0}"}));
  EXPECT_EQ(TextAt(540, 388), "Kepler Gate");
  // 3D MAP sets the flag, and with none given does nothing.
  ASSERT_TRUE(Click("3D MAP"));
  EXPECT_TRUE(wantMap);
  wantNull = true;
  ASSERT_TRUE(Click("3D MAP"));
  EXPECT_TRUE(rig.TakeRaw().empty());
}

TEST_F(Astro, WithoutAStarListTheKeysStillWork) {
  rig.Record(111, OwnShip(0, 0, 0, kHome, 0, 8));
  Frame();
  EXPECT_TRUE(rig.ui.Find("s").empty());
  EXPECT_TRUE(Labels().empty());
  EXPECT_EQ(TextAt(492, 276), "Pick a star on the chart or in the list.");
  EXPECT_EQ(TextAt(540, 388), "none") << "a destination not in the list";
  ASSERT_TRUE(Click("HYPERDRIVE ON"));
  ASSERT_TRUE(Click("AUTOPILOT"));
  ASSERT_TRUE(Click("3D MAP"));
  EXPECT_TRUE(wantMap);
  EXPECT_EQ(rig.TakeRaw(), (Rows{"181 {1}", "192 {0}"}));
  open = false;
  rig.ui.Frames(2, draw);
  EXPECT_FALSE(ImGui::FindWindowByName(title)->Active);
}

// ---- what a steady frame allocates ----

// A press on a blip or a star selects it, and dragging on from there leaves the console where it is.
TEST_F(Charts, PressAndDragOnThePlotSelectsAndMovesNoWindow) {
  Stars(Star(8, 10, 0, 0, "Kepler Gate"));
  rig.Record(111, OwnShip());
  rig.Record(171, Ship(31, "Raven", 0, 5, 0, 0, -10000000));
  bool intelOpen = true, astroOpen = true;
  const struct {
    const char* title;
    std::function<void()> draw;
    ImVec2 at;  // light years from the own ship
    ImVec2 line;
    const char* shown;
  } cases[] = {
      {"Command Intelligence", [&] { panels.Intel(rig.session, scale, &intelOpen); }, {0, -10}, {492, 298}, "Raven"},
      {"Astrogation",
       [&] { panels.Astro(rig.session, scale, &astroOpen, nullptr); },
       {10, 0},
       {492, 272},
       "Kepler Gate"},
  };
  for (const auto& c : cases) {
    title = c.title;
    draw = c.draw;
    intelOpen = std::string(c.title) == "Command Intelligence";
    astroOpen = !intelOpen;
    rig.ui.Frames(2, draw);
    const ImVec2 p = Plot(c.at.x, c.at.y, 25);
    const ImVec2 moved = paneltest::PressDrag(rig.ui, p, ImVec2(70, 90), draw, c.title);
    EXPECT_EQ(moved.x, 0) << c.title;
    EXPECT_EQ(moved.y, 0) << c.title;
    EXPECT_EQ(TextAt(c.line.x, c.line.y), c.shown) << c.title;
  }
}

TEST_F(Charts, SteadyFramesAllocateOnlyTheSpaceCopyAndTheTargetList) {
  // Stars and contacts with names too long for the short-string buffer, a selection and a destination.
  std::string file;
  for (std::uint32_t i = 1; i <= 300; ++i)
    file += Star(i, (i % 20) - 10.0, (i % 7) - 3.0, (i / 20.0) - 7, "A star system called number " + std::to_string(i));
  Stars(file);
  rig.Record(111, OwnShip(0, 0, 0, kHome, 0, 5));
  for (std::uint32_t i = 0; i < 20; ++i)
    rig.Record(171, Ship(100 + i, "A contact with a long name " + std::to_string(i), 0, i % 3 ? 40 + i : kHome,
                         static_cast<std::int32_t>(i * 900000)));
  bool intelOpen = true, astroOpen = true, refOpen = true;
  const auto intel = [&] { panels.Intel(rig.session, 1, &intelOpen); };
  const auto astro = [&] { panels.Astro(rig.session, 1, &astroOpen, nullptr); };
  const net::SpaceInfo seen = rig.session.world.Space();
  const std::vector<ui::Tgt> tgts = ui::BuildTgts(seen, ui::OwnContact(seen));
  // The shared painters a console draws, alone in a window of their own: what they allocate is theirs.
  const auto painters = [&](std::initializer_list<const char*> panelTitles, std::span<const int> skills) {
    ui::ConsoleFrame f;
    if (!f.Begin("Painters", 805, 805, 1, &refOpen)) return;
    ui::Srs(rig.session, f.layout, 1, 435, ui::OwnContact(seen), tgts, nullptr);
    for (const char* t : panelTitles) ui::skin::Panel(f.layout, t, 0, 0, 100, 100);
    ui::SkillStrip(rig.session, f.layout, 646, 780, skills);
    f.End(780, 700);
  };
  const auto intelShared = [&] { painters({"Long Range Sensors", "Contacts", "Selected contact"}, ui::kIntelSkills); };
  const auto astroShared = [&] { painters({"Astrogation Chart", "Systems", "Course"}, ui::kAstroSkills); };
  // A contact and a star selected, each console alone on the screen for its click.
  title = "Command Intelligence";
  draw = intel;
  rig.ui.Frames(2, draw);
  ClickAt(rig.ui.Find("c").at(0).Centre());
  ASSERT_FALSE(TextAt(492, 298).empty());
  intelOpen = false;
  title = "Astrogation";
  draw = astro;
  rig.ui.Frames(2, draw);
  ClickAt(rig.ui.Find("s").at(0).Centre());
  ASSERT_FALSE(TextAt(492, 272).empty());
  intelOpen = true;
  const auto all = [&] {
    intel();
    astro();
    intelShared();
    astroShared();
  };
  rig.ui.Record(false);
  rig.ui.Frames(30, all);
  const auto count = [&](const std::function<void()>& f) {
    test::g_newCount = 0;
    test::g_countNew = true;
    f();
    test::g_countNew = false;
    return test::g_newCount.load();
  };
  long i = 0, a = 0, iShared = 0, aShared = 0;
  rig.ui.Frame([&] {
    i = count(intel);
    a = count(astro);
    iShared = count(intelShared);
    aShared = count(astroShared);
  });
  const long lists = count([&] {
    const net::SpaceInfo s = rig.session.world.Space();
    const std::vector<ui::Tgt> t = ui::BuildTgts(s, ui::OwnContact(s));
  });
  rig.ui.Record(true);
  EXPECT_GT(lists, 20) << "the copy holds every contact's long name";
  EXPECT_LE(i - iShared, lists);
  EXPECT_LE(a - aShared, lists);
  RecordProperty("intel", static_cast<int>(i));
  RecordProperty("astro", static_cast<int>(a));
  std::printf(
      "steady frames: intelligence %ld allocations (%ld in the shared painters), astrogation %ld (%ld); the space "
      "copy and target list %ld\n",
      i, iShared, a, aShared, lists);
}

}  // namespace
