// The ship operations console headless: its gates, what each control sends, the craft list and the hangar, the
// door, beams, tow load, self destruct and alert panels, the short-range scope, hostile records and the heap
// allocations of a steady frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "tests/support/CountingNew.h"
#include "tests/support/WindowRig.h"
#include "tests/support/WorldPayload.h"
#include "ui/stations/CommandStation.h"
#include "ui/stations/Scope.h"

namespace {

using test::ImGuiHarness;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::uint32_t kOwn = 7;

ImU32 Col(std::uint32_t rgb) { return IM_COL32((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, 255); }

// What the seam changes on a contact of the console's copy.
struct Edit {
  float x = 0, y = 0, z = 0;
  std::uint32_t planet = 0, towedBy = 0, warp = 0;
  bool drop = false;
  float health31 = 100, health32 = 100;
  std::uint32_t state31 = 0, state32 = 0;
};

// The pill label's colour for each style (lit labels depend on the accent).
enum Style { kPlain, kLit, kAlarm, kDisabled, kMissing };

class ShipOps : public testing::Test {
 protected:
  ShipOps() {
    ui::g_spaceSeam = [this](net::SpaceInfo& s) {
      std::erase_if(s.contacts, [this](const net::SpaceContact& c) {
        const auto it = edits.find(c.id);
        return it != edits.end() && it->second.drop;
      });
      for (auto& c : s.contacts) {
        const auto it = edits.find(c.id);
        if (it == edits.end()) continue;
        const Edit& e = it->second;
        c.x = e.x, c.y = e.y, c.z = e.z;
        c.planet = e.planet, c.towedBy = e.towedBy, c.warp = e.warp;
        c.slotHealth[31] = e.health31, c.slotHealth[32] = e.health32;
        c.slotState[31] = e.state31, c.slotState[32] = e.state32;
      }
    };
  }
  ~ShipOps() override { ui::g_spaceSeam = nullptr; }

  void Frame() { rig.ui.Frame(draw); }
  void Ship(const wt::Bytes& ext) { rig.Record(111, wt::OwnShipRecord(kOwn, "Wanderer", 12, 0, ext)); }
  void Other(std::uint32_t id, const std::string& name, std::int32_t standing = 0, std::uint32_t system = 12) {
    rig.Record(171, wt::OtherShip(id, system, name, standing));
  }
  // A craft of the own ship: in the bay, in tow, or both.
  void Craft(std::uint32_t id, const std::string& name, bool bay, bool tow) {
    Other(id, name);
    edits[id].planet = bay ? kOwn : 0;
    edits[id].towedBy = tow ? kOwn : 0;
  }
  // Finds the canvas from "ALERT STATUS" at (42, 505), size 15.
  bool Fit() {
    const auto t = rig.ui.FindText("ALERT STATUS");
    if (t.empty()) return false;
    k = t[0].size / 15;
    origin = ImVec2(t[0].pos.x - 42 * k, t[0].pos.y - 505 * k);
    return true;
  }
  ImVec2 At(float x, float y) const { return ImVec2(origin.x + x * k, origin.y + y * k); }
  ImVec2 Canvas(ImVec2 p) const { return ImVec2((p.x - origin.x) / k, (p.y - origin.y) / k); }
  const ImGuiHarness::Drawn* Text(const std::string& text) {
    for (const auto& t : rig.ui.Texts())
      if (t.text == text) return &t;
    return nullptr;
  }
  std::string TextAt(float x, float y) {
    const ImVec2 p = At(x, y);
    for (const auto& t : rig.ui.Texts())
      if (std::abs(t.pos.x - p.x) < 0.3f && std::abs(t.pos.y - p.y) < 0.3f) return t.text;
    return "<none>";
  }
  ImU32 ColAt(float x, float y) {
    const ImVec2 p = At(x, y);
    for (const auto& t : rig.ui.Texts())
      if (std::abs(t.pos.x - p.x) < 0.3f && std::abs(t.pos.y - p.y) < 0.3f) return t.col;
    return 0;
  }
  // The style of the pill whose (upper-case) label is drawn inside the canvas box.
  Style StyleOf(const std::string& label, float x0, float y0, float x1, float y1) {
    for (const auto& t : rig.ui.Texts()) {
      const ImVec2 p = Canvas(t.pos);
      if (t.text != label || p.x < x0 || p.x > x1 || p.y < y0 || p.y > y1) continue;
      if (t.col == Col(0x8aa0b8)) return kPlain;
      if (t.col == Col(0xffffff)) return kAlarm;
      if (t.col == Col(0x4d6080)) return kDisabled;
      return kLit;
    }
    return kMissing;
  }
  bool Press(const std::string& id, const std::string& label) {
    const bool ok = rig.ui.Click("##pill_" + id + "_" + label, draw);
    Frame();
    return ok;
  }
  void ClickAt(float x, float y) {
    rig.ui.Click(At(x, y).x, At(x, y).y, draw);
    Frame();
  }
  // The largest x, in canvas units, of the vertices of this colour inside the canvas box; -1e9 when none.
  float MaxX(std::uint32_t rgb, float x0, float y0, float x1, float y1) {
    float best = -1e9f;
    const ImDrawData* d = rig.ui.Data();
    for (int i = 0; d && i < d->CmdListsCount; ++i)
      for (const ImDrawVert& v : d->CmdLists[i]->VtxBuffer) {
        const ImVec2 p = Canvas(v.pos);
        if (v.col == Col(rgb) && p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1) best = std::max(best, p.x);
      }
    return best;
  }
  // A ship whose extension has every field the console reads, all empty, and the canvas found.
  void Aboard(const wt::Bytes& ext = wt::FullShipExt()) {
    Ship(ext);
    Frame();
    Frame();
    ASSERT_TRUE(Fit());
  }
  // Puts the console's kept values back to their first ones: no pick, x1, the forward beam, drones forward and
  // the self destruct unarmed.
  void Reset() {
    Frame();
    if (StyleOf("CLEAR", 200, 110, 256, 145) == kPlain) Press("so", "Clear");
    for (int i = 0; i < 20 && !Text("x0.5"); ++i) Press("so", "Mag-");
    Press("so", "Mag+");
    Press("mv", "Fwd");
    Press("dr", "Fwd");
    rig.ui.Step(6);
    Frame();
    rig.ui.Step(1.0f / 60);
    Frame();
    rig.TakeRaw();
  }

  test::WindowRig rig{1400, 900};
  std::map<std::uint32_t, Edit> edits;
  bool open = true;
  std::function<std::string(unsigned)> items = [](unsigned id) -> std::string {
    return id == 500 ? "Graviton Tractor Mk II" : id == 600 ? "Refined Ore of the Outer Belt" : "item";
  };
  ImGuiHarness::Draw draw = [this] { ui::DrawShipOps(rig.session, 1.0f, &open, items); };
  ImVec2 origin;
  float k = 1;
};

TEST_F(ShipOps, GatesDrawTheirTextAndSendNothing) {
  EXPECT_NE(rig.ui.Text(draw).find("Not aboard a ship."), std::string::npos) << "no contacts";
  Other(9, "Kestrel");
  EXPECT_NE(rig.ui.Text(draw).find("Not aboard a ship."), std::string::npos) << "no own contact";
  Ship(wt::Bytes(3467, 0));
  EXPECT_NE(rig.ui.Text(draw).find("Waiting for the ship's systems."), std::string::npos);
  EXPECT_FALSE(Fit());
  rig.ui.Click(700, 450, draw);
  EXPECT_TRUE(rig.TakeRaw().empty());
  Ship(wt::Bytes(3468, 0));
  const std::string all = rig.ui.Text(draw);
  EXPECT_EQ(all.find("Waiting"), std::string::npos);
  ASSERT_TRUE(Fit());
  EXPECT_TRUE(rig.TakeRaw().empty());
}

TEST_F(ShipOps, EachControlQueuesItsRow) {
  wt::Bytes ext = wt::FullShipExt();
  wt::PutSlotWord(ext, 31, 0, 500);
  wt::PutSlotWord(ext, 32, 0, 500);
  wt::PutSlotWord(ext, 32, 13, 9);  // the aft beam holds Kestrel
  wt::PutF(ext, 3420, 12);
  wt::PutF(ext, 3424, 40);
  Other(9, "Kestrel");
  edits[9].x = 50;
  edits[kOwn].state31 = 1;
  Craft(40, "Skiff", true, false);
  Craft(41, "Barge", false, true);
  edits[41].x = 80;
  Aboard(ext);
  Reset();
  EXPECT_EQ(StyleOf("TARG", 230, 260, 309, 310), kDisabled) << "nothing picked";
  Press("tb0", "Targ");
  EXPECT_TRUE(rig.TakeRaw().empty());
  Press("so", "Next");  // picks Kestrel
  const struct {
    const char* id;
    const char* label;
    const char* row;  // empty: sends nothing
  } cases[] = {
      {"door", "Open", "185 {45, 1, 1}"},
      {"hg", "Launch", "196 {40}"},  // the first craft is selected
      {"hg", "Stow", ""},            // it is in the bay
      {"tb0", "Pwr", "185 {31, 1, 0}"},
      {"tb1", "Pwr", "185 {32, 1, 1}"},
      {"tb0", "Targ", "193 {31, 9}"},
      {"tb1", "Release", "193 {32, 0}"},
      {"cg", "Load", "195 {0}"},
      {"cg", "Jettison", "240 {0}"},
      {"dr", "Stbd", ""},
      {"dr", "Launch drone", "248 {1}"},
      {"mv", "Up", ""},  // the forward beam holds nothing
      {"mv", "Aft", ""},
      {"mv", "Up", "194 {32, 9, 0, 1}"},
      {"mv", "Left", "194 {32, 9, 4294967295, 0}"},
      {"mv", "Right", "194 {32, 9, 1, 0}"},
      {"mv", "Down", "194 {32, 9, 0, 4294967295}"},
      {"al", "Green", "190 {0}"},
      {"al", "Yellow alert", "190 {1}"},
      {"al", "Red alert", "190 {2}"},
      {"al", "Intruder", "190 {3}"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Press(c.id, c.label)) << c.id << " " << c.label;
    const std::vector<std::string> want = *c.row ? std::vector<std::string>{c.row} : std::vector<std::string>{};
    EXPECT_EQ(rig.TakeRaw(), want) << c.id << " " << c.label;
  }
  // The towed craft: its row selects it, and only Stow and Release act.
  ClickAt(300, 31 + 32 + 14);
  for (const auto& [label, row] : std::vector<std::pair<std::string, std::string>>{
           {"Launch", ""}, {"Stow", "197 {41}"}, {"Release", "198 {41}"}}) {
    Press("hg", label);
    EXPECT_EQ(rig.TakeRaw(), row.empty() ? std::vector<std::string>{} : std::vector<std::string>{row}) << label;
  }
  EXPECT_EQ(TextAt(543, 198), "Barge");
  // An ordered-open door offers Close.
  wt::Put(ext, 3280, 1);
  Ship(ext);
  Frame();
  Press("door", "Close");
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"185 {45, 1, 0}"}));
  Reset();
}

TEST_F(ShipOps, CraftListKeepsItsSelection) {
  for (std::uint32_t id : {20, 21, 22, 23, 24, 30}) Craft(id, "Craft " + std::to_string(id), true, false);
  Craft(31, "", true, true);  // both: counted once, in the bay, named "craft"
  Aboard();
  Reset();
  EXPECT_EQ(TextAt(272, 31 + 6), "Craft 20");
  ClickAt(300, 31 + 5 * 32 + 14);  // the sixth row
  EXPECT_EQ(TextAt(543, 198), "Craft 30");
  EXPECT_EQ(ColAt(272, 31 + 5 * 32 + 6), Col(0xffffff));
  // A craft with a lower id pushes it to the seventh place: it stays selected and the hangar acts on it.
  Craft(25, "Craft 25", true, false);
  Frame();
  EXPECT_EQ(TextAt(272, 31 + 5 * 32 + 6), "Craft 25");
  EXPECT_EQ(TextAt(543, 198), "Craft 30");
  Press("hg", "Launch");
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"196 {30}"}));
  // It leaves the bay: the first remaining craft is selected.
  edits[30].drop = true;
  Frame();
  EXPECT_EQ(TextAt(543, 198), "Craft 20");
  // Only the craft both in the bay and in tow is left: one row, "IN BAY", named "craft".
  for (std::uint32_t id : {20, 21, 22, 23, 24, 25}) edits[id].planet = 0;
  Frame();
  EXPECT_EQ(TextAt(272, 31 + 6), "craft");
  EXPECT_EQ(TextAt(468, 31 + 6), "IN BAY");
  EXPECT_EQ(TextAt(272, 31 + 32 + 6), "<none>");
  // And then none: every hangar pill is disabled.
  edits[31].drop = true;
  Frame();
  EXPECT_NE(Text("No craft aboard or in tow."), nullptr);
  EXPECT_NE(Text("Tow a small craft to bring it aboard."), nullptr);
  for (const char* label : {"Launch", "Stow", "Release"}) {
    std::string up = label;
    std::transform(up.begin(), up.end(), up.begin(), ::toupper);
    EXPECT_EQ(StyleOf(up, 536, 127, 835, 227), kDisabled) << label;
    Press("hg", label);
  }
  EXPECT_TRUE(rig.TakeRaw().empty());
}

TEST_F(ShipOps, DoorBeamsTowLoadAndCargoReadouts) {
  const struct {
    float position;
    const char* word;
    float fill;
  } doors[] = {{0.5f, "OPEN", 626},
               {0.49f, "CLOSED", 624.4f},
               {kNaN, "CLOSED", -1e9f},
               {kInf, "CLOSED", -1e9f},
               {7, "OPEN", 706}};
  for (const auto& d : doors) {
    wt::Bytes ext = wt::FullShipExt();
    wt::PutF(ext, 3232, d.position);
    Aboard(ext);
    EXPECT_EQ(TextAt(640, 36), d.word) << d.position;
    EXPECT_NEAR(MaxX(0xff8a3d, 540, 54, 710, 68), d.fill, 1.0f) << d.position;
  }
  // Beam condition: no fill below 0, the full 150 units above 100; item names are cut and never a format.
  const struct {
    float health;
    std::uint32_t state;
    std::uint32_t rgb;
    float fill;
  } beams[] = {{-5, 1, 0x49b6ff, -1e9f}, {150, 1, 0x49b6ff, 165}, {40, 0, 0x4d6080, 75}, {kNaN, 1, 0x49b6ff, -1e9f}};
  for (const auto& b : beams) {
    wt::Bytes ext = wt::FullShipExt();
    wt::PutSlotWord(ext, 31, 0, 500);
    wt::PutSlotWord(ext, 31, 10, 0xFFFFFFFF);  // aft-facing
    edits[kOwn].health31 = b.health;
    edits[kOwn].state31 = b.state;
    Aboard(ext);
    EXPECT_NEAR(MaxX(b.rgb, 14, 281, 170, 287), b.fill, 1.0f) << b.health;
    EXPECT_EQ(TextAt(15, 264), "Graviton Tract - AFT");
    EXPECT_EQ(TextAt(15, 289), b.state ? "IDLE" : "OFF");
    EXPECT_EQ(TextAt(15, 310 + 14), "No tractor beam fitted");
  }
  edits.clear();
  Aboard();
  Reset();
  EXPECT_EQ(StyleOf("TARG", 230, 260, 309, 360), kMissing) << "no beam, no pill";
  // Tow load: verdict, figures, the capacity fill and the white mark.
  const struct {
    std::uint32_t cap, need;
    const char *verdict, *needText;
    float fill;
    std::uint32_t fillRgb;
    float mark;  // -1e9: none
  } tows[] = {
      {0, 0, "NO LOCK", "--", -1e9f, 0x3ddc84, -1e9f},
      {10, 0, "NO LOCK", "--", 323 + 10 * 307 / 12.0f, 0x3ddc84, -1e9f},
      {5, 10, "TOO HEAVY", "10", 323 + 5 * 307 / 12.0f, 0xff4d4d, 323 + 10 * 307 / 12.0f + 1},
      {20, 10, "CAN TOW", "10", 323 + 20 * 307 / 24.0f, 0x3ddc84, 323 + 10 * 307 / 24.0f + 1},
      {0xFFFFFFFF, 1, "CAN TOW", "1", 323 + 307 / 1.2f, 0x3ddc84, 323 + 307 / 1.2f / 4294967295.0f + 1},
  };
  for (const auto& t : tows) {
    wt::Bytes ext = wt::FullShipExt();
    wt::PutSlotWord(ext, 31, 14, t.need);
    wt::PutSlotWord(ext, 32, 14, t.cap);
    Aboard(ext);
    EXPECT_EQ(TextAt(560, 372), t.verdict) << t.cap << "/" << t.need;
    EXPECT_NE(Text(t.needText), nullptr) << t.cap << "/" << t.need;
    EXPECT_NEAR(MaxX(t.fillRgb, 320, 448, 632, 462), t.fill, 1.0f) << t.cap << "/" << t.need;
    EXPECT_NEAR(MaxX(0xffffff, 320, 445, 632, 465), t.mark, 1.0f) << t.cap << "/" << t.need;
    EXPECT_EQ(Text("white line = target") != nullptr, t.need != 0);
  }
  // Cargo: the name cut to 24 bytes, the amounts, and Jettison only with something aboard.
  wt::Bytes ext = wt::FullShipExt();
  wt::Put(ext, 3464, 600);
  wt::PutF(ext, 3420, 30);
  wt::PutF(ext, 3424, 20);
  Aboard(ext);
  EXPECT_EQ(TextAt(420, 263), "Refined Ore of the Outer");
  EXPECT_NE(Text("30/20"), nullptr);
  EXPECT_NEAR(MaxX(0x49b6ff, 330, 280, 525, 293), 521, 1.0f);
  EXPECT_EQ(StyleOf("JETTISON", 400, 310, 500, 350), kAlarm);
  wt::PutF(ext, 3420, kNaN);
  wt::PutF(ext, 3424, kInf);
  wt::Put(ext, 3464, 0);
  Aboard(ext);
  EXPECT_EQ(TextAt(420, 263), "NO CARGO");
  EXPECT_NE(Text("0/0"), nullptr);
  EXPECT_EQ(StyleOf("JETTISON", 400, 310, 500, 350), kDisabled);
  Press("cg", "Jettison");
  EXPECT_TRUE(rig.TakeRaw().empty());
}

TEST_F(ShipOps, LocksAndHeldNames) {
  wt::Bytes ext = wt::FullShipExt();
  wt::PutSlotWord(ext, 31, 0, 500);
  wt::PutSlotWord(ext, 31, 13, 9);
  wt::PutSlotWord(ext, 32, 0, 500);
  wt::PutSlotWord(ext, 32, 13, 4000000000u);  // not in the picture
  Other(9, "Kestrel of the Far Reaches %n%s");
  Aboard(ext);
  Reset();
  EXPECT_EQ(TextAt(15, 289), "LOCKED: Kestrel of the Far");
  EXPECT_EQ(TextAt(15, 289 + 49), "LOCKED: #4000000000");
  EXPECT_EQ(TextAt(12, 468), "Kestrel of the F");
  Press("mv", "Aft");
  EXPECT_EQ(TextAt(12, 468), "#4000000000");
  Press("mv", "Down");
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"194 {32, 4000000000, 0, 4294967295}"}));
  Reset();
}

TEST_F(ShipOps, SelfDestructRunsOnTheInterfaceClock) {
  Aboard();
  Reset();
  EXPECT_NE(Text("Two presses start the count."), nullptr);
  Press("sd", "Initiate");
  EXPECT_NE(Text("Press again within 5 seconds."), nullptr);
  EXPECT_NE(Text("Two more call it off."), nullptr);
  rig.ui.Step(6);
  Frame();
  rig.ui.Step(1.0f / 60);
  Frame();
  EXPECT_EQ(StyleOf("INITIATE", 641, 369, 839, 491), kAlarm) << "waiting re-arms";
  Press("sd", "Initiate");
  EXPECT_TRUE(rig.TakeRaw().empty());
  Press("sd", "Press again");
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"334 {0}"}));
  ASSERT_TRUE(Press("sd", "Initiate")) << "a third press arms again";
  EXPECT_TRUE(rig.TakeRaw().empty());
  EXPECT_NE(Text("PRESS AGAIN"), nullptr);
  Reset();
}

TEST_F(ShipOps, AlertStripTextAndPills) {
  const struct {
    std::uint32_t alert;
    const char* text;
    std::uint32_t rgb;
    const char* lit;  // the pill lit or alarmed, "" for none
  } cases[] = {{0, "CONDITION GREEN", 0x3ddc84, "GREEN"},   {1, "CONDITION YELLOW", 0xf3b02b, "YELLOW ALERT"},
               {2, "CONDITION RED", 0xe2473a, "RED ALERT"}, {3, "INTRUDER ALERT", 0xb48cff, "INTRUDER"},
               {5, "CONDITION GREEN", 0xb48cff, ""},        {0xFFFFFFFF, "CONDITION GREEN", 0xb48cff, ""}};
  for (const auto& c : cases) {
    wt::Bytes ext = wt::FullShipExt();
    wt::Put(ext, 64, c.alert);
    Aboard(ext);
    EXPECT_EQ(TextAt(42, 526), c.text) << c.alert;
    EXPECT_EQ(ColAt(42, 526), Col(c.rgb)) << c.alert;
    EXPECT_NEAR(MaxX(c.rgb, 4, 498, 34, 548), 33, 1.0f) << "the strip, alert " << c.alert;
    for (const char* label : {"GREEN", "YELLOW ALERT", "RED ALERT", "INTRUDER"}) {
      const Style want = label != std::string(c.lit) ? kPlain : c.alert == 2 ? kAlarm : kLit;
      EXPECT_EQ(StyleOf(label, 170, 499, 839, 547), want) << label << " at alert " << c.alert;
    }
  }
  EXPECT_TRUE(rig.TakeRaw().empty());
}

// ---- the scope ----

class Scope : public ShipOps {
 protected:
  // Where the contact's label puts its point, in canvas units, or (-1e9, -1e9) when it is not drawn.
  ImVec2 PointOf(const std::string& name) {
    for (const auto& t : rig.ui.Texts()) {
      const ImVec2 p = Canvas(t.pos);
      const bool caption = std::abs(p.x - 10) < 0.01f && std::abs(p.y - 210) < 0.01f;
      if (t.text == name && !caption && p.x < 256 && p.y > 5 && p.y < 227) return ImVec2(p.x - 6, p.y + 6);
    }
    return ImVec2(-1e9f, -1e9f);
  }
  float FromCentre(const std::string& name) {
    const ImVec2 p = PointOf(name);
    return std::hypot(p.x - 109, p.y - 128);
  }
  std::string Caption() { return TextAt(10, 210); }
};

TEST_F(Scope, PlacesContactsByTheFarthestDistance) {
  const struct {
    std::vector<std::pair<std::string, Edit>> contacts;
    std::vector<std::pair<std::string, ImVec2>> points;
  } cases[] = {
      {{{"Level", {100, 0, 0}}}, {{"Level", {109 + 87.619f, 128}}}},
      {{{"South", {0, 0, -100}}}, {{"South", {109, 128 + 92 / 1.05f}}}},
      {{{"Level", {100, 0, 0}}, {"Above", {0, 100, 50}}},
       {{"Level", {109 + 92 * 100 / (1.05f * 111.803f), 128}}, {"Above", {109, 128 - 92 * 50 / (1.05f * 111.803f)}}}},
      {{{"Here", {0, 0, 0}}}, {{"Here", {109, 128}}}},
  };
  std::uint32_t id = 100;
  for (const auto& c : cases) {
    edits.clear();
    for (const auto& [name, e] : c.contacts) {
      Other(++id, name);
      edits[id] = e;
    }
    for (std::uint32_t old = 100; old < id - c.contacts.size() + 1; ++old) edits[old].drop = true;
    Aboard();
    Reset();
    for (const auto& [name, want] : c.points) {
      const ImVec2 p = PointOf(name);
      EXPECT_NEAR(p.x, want.x, 0.05f) << name;
      EXPECT_NEAR(p.y, want.y, 0.05f) << name;
    }
    EXPECT_EQ(Caption(), "<none>");
  }
}

TEST_F(Scope, MagnificationHidesButNextStillSteps) {
  Other(8, "Far", -5000);
  edits[8] = {100, 0, 0};
  Other(9, "Near", 5000);
  edits[9] = {30, 0, 0};
  Other(10, "Elsewhere", 0, 13);
  Aboard();
  Reset();
  EXPECT_EQ(Caption(), "<none>");
  Press("so", "Mag+");
  EXPECT_NE(Text("x2"), nullptr);
  EXPECT_LT(PointOf("Far").x, -1e8f) << "beyond the ring at x2";
  EXPECT_NEAR(FromCentre("Near"), 92 * 30 / 52.5f, 0.05f);
  const ImVec2 far = At(109 + 92 * 100 / 52.5f, 128);
  rig.ui.Click(far.x, far.y, draw);
  Frame();
  EXPECT_EQ(Caption(), "<none>") << "a hidden point cannot be clicked";
  const char* const kSteps[] = {"Near", "Far", "Near"};
  for (const char* want : kSteps) {
    Press("so", "Next");
    EXPECT_EQ(Caption(), want);
  }
  EXPECT_EQ(StyleOf("CLEAR", 200, 110, 256, 145), kPlain);
  Press("so", "Clear");
  EXPECT_EQ(Caption(), "<none>");
  EXPECT_EQ(StyleOf("CLEAR", 200, 110, 256, 145), kDisabled);
  Press("so", "Mag-");
  // Colours by standing; a click picks the nearest point within 9 units.
  EXPECT_EQ(rig.ui.FindText("Far").at(0).col, Col(0xff4d4d));
  EXPECT_EQ(rig.ui.FindText("Near").at(0).col, Col(0x3ddc84));
  const ImVec2 near = PointOf("Near");
  ClickAt(near.x + 5, near.y + 5);
  EXPECT_EQ(Caption(), "Near");
  ClickAt(near.x + 9, near.y + 6);
  EXPECT_EQ(Caption(), "Near") << "a click past 9 units changes nothing";
  Press("so", "Clear");
  for (int i = 0; i < 14; ++i) Press("so", "Mag+");
  EXPECT_NE(Text("x4096"), nullptr);
  for (int i = 0; i < 15; ++i) Press("so", "Mag-");
  EXPECT_NE(Text("x0.5"), nullptr);
  Reset();
}

TEST_F(Scope, PickCheckAndCaptions) {
  Other(9, "Kestrel");
  edits[9] = {40, 0, 0};
  Other(11, "");
  edits[11] = {60, 0, 0};
  Aboard();
  Reset();
  Press("so", "Next");
  EXPECT_EQ(Caption(), "Kestrel");
  // Into the own bay: off the scope, but the pick stays and "Targ" still aims at it.
  edits[9].planet = kOwn;
  Frame();
  EXPECT_LT(PointOf("Kestrel").x, -1e8f);
  EXPECT_EQ(Caption(), "Kestrel");
  EXPECT_EQ(TextAt(272, 31 + 6), "Kestrel");
  Press("so", "Next");  // not in the list: the first entry
  EXPECT_EQ(Caption(), "#11");
  Press("so", "Next");
  EXPECT_EQ(Caption(), "#11") << "a list of one wraps onto itself";
  // Gone: the pick is cleared.
  edits[11].drop = true;
  Frame();
  Frame();
  EXPECT_EQ(Caption(), "No contacts");
  // Another star system clears it too.
  edits[11].drop = false;
  Frame();
  Press("so", "Next");
  EXPECT_EQ(Caption(), "#11");
  Other(11, "", 0, 13);
  Frame();
  Frame();
  EXPECT_EQ(Caption(), "No contacts");
  // In hyperspace nothing is listed.
  Other(11, "");
  edits[kOwn].warp = 1;
  Frame();
  EXPECT_EQ(Caption(), "Hyperspace");
  EXPECT_EQ(TextAt(272, 31 + 6), "Kestrel") << "the bay still shows its craft";
}

TEST_F(Scope, TheNearerLabelWins) {
  Other(8, "Farther");
  edits[8] = {100.6f, 0, 0.4f};
  Other(9, "Nearer");
  edits[9] = {100, 0, 0};
  Other(10, "Far away");
  edits[10] = {-100, 0, 10};
  Aboard();
  EXPECT_NE(Text("Nearer"), nullptr);
  EXPECT_EQ(Text("Farther"), nullptr);
  EXPECT_NE(Text("Far away"), nullptr);
}

TEST_F(ShipOps, HostileRecordsDrawOneFrame) {
  wt::Bytes ext(3468, 0xFF);
  Ship(ext);
  // Enough contacts whose distances are no numbers for the sort to take its long path.
  std::vector<std::uint32_t> ids = {8u, 9u, 10u, 0xFFFFFFFFu};
  for (std::uint32_t id = 100; id < 140; ++id) ids.push_back(id);
  for (std::uint32_t id : ids) Other(id, "%n%s%n\xe2\x82", id == 9 ? INT32_MIN : INT32_MAX);
  const float odd[] = {kNaN, kInf, -kInf, 3e38f, 5};
  int i = 0;
  for (std::uint32_t id : ids) {
    edits[id] = {odd[i % 5], odd[(i + 1) % 5], odd[(i + 2) % 5]};
    edits[id].planet = id == 10 ? kOwn : 0xFFFFFFFF;
    edits[id].towedBy = kOwn;
    ++i;
  }
  edits[kOwn] = {0, 0, 0};
  edits[kOwn].health31 = kNaN;
  edits[kOwn].health32 = kInf;
  edits[kOwn].state31 = 0xFFFFFFFF;
  Frame();
  Frame();
  ASSERT_TRUE(Fit());
  for (const char* label : {"Next", "Mag+", "Mag-"}) Press("so", label);
  Press("mv", "Up");
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"194 {31, 4294967295, 0, 1}"}));
  EXPECT_EQ(TextAt(42, 526), "CONDITION GREEN");
  EXPECT_EQ(TextAt(640, 36), "CLOSED") << "an all-ones float is a NaN";
  edits[kOwn].x = kNaN, edits[kOwn].z = kInf;  // and an own ship that is nowhere
  Frame();
  Press("so", "Next");
  Reset();
}

TEST_F(ShipOps, SteadyFrameAllocatesNoMoreThanItsCopy) {
  wt::Bytes ext = wt::FullShipExt();
  wt::PutSlotWord(ext, 31, 0, 500);
  wt::PutSlotWord(ext, 31, 13, 9);
  wt::Put(ext, 3464, 600);
  Ship(ext);
  for (std::uint32_t id = 20; id < 40; ++id) Other(id, "A contact with a name too long for a short string");
  ui::g_spaceSeam = nullptr;
  rig.ui.Record(false);
  rig.ui.Frames(4, draw);
  test::g_newCount = 0;
  test::g_countNew = true;
  { const auto space = rig.session.world.Space(); }
  for (unsigned item : {500u, 600u}) items(item);  // the names it asks for are strings of their own
  test::g_countNew = false;
  const long copy = test::g_newCount.load();
  test::g_newCount = 0;
  test::g_countNew = true;
  Frame();
  test::g_countNew = false;
  EXPECT_LE(test::g_newCount.load(), copy);
  EXPECT_GT(copy, 20);
}

}  // namespace
