// The officer consoles headless: the ship operations console (its gates, what each control sends, the craft list and
// the hangar, the door, beams, tow load, self destruct and alert panels, the short-range scope), the communications
// and science consoles, hostile records and the heap allocations of a steady frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "tests/support/CountingNew.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/WindowRig.h"
#include "tests/support/WorldFixtures.h"
#include "tests/support/WorldPayload.h"
#include "tests/ui/panels/PressDrag.h"
#include "ui/panels/Consoles.h"
#include "ui/panels/ShipPic.h"
#include "ui/stations/CommandStation.h"
#include "ui/stations/Scope.h"

namespace {

using test::ImGuiHarness;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::uint32_t kOwn = 7;

// The ship pictures' data folder: class 5 has a hull model, no other class has one. The picture cache keeps the
// hull table of its first folder for the run, so every science test uses this one.
const std::string& PicDir() {
  static const std::string dir = [] {
    const std::string d = test::FreshFolder("sciencepics");
    test::WriteBytes(d + "hulls.txt", "5 50\n");
    test::VlmPart box;
    test::AddBox(box, {0, 0, 0}, {5, 4, 20});
    test::WriteBytes(d + "models/50.vlm", test::VlmBytes('2', {-5, -4, -20}, {5, 4, 20}, {box}));
    return d;
  }();
  return dir;
}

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
      if (more) more(s);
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
  // Finds the canvas from a text drawn once at a known place and size ("ALERT STATUS" at (42, 505), size 15).
  bool Fit() {
    const auto t = rig.ui.FindText(fitText);
    if (t.empty()) return false;
    k = t[0].size / fitSize;
    origin = ImVec2(t[0].pos.x - fitX * k, t[0].pos.y - fitY * k);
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
  std::function<void(net::SpaceInfo&)> more;  // after the edits
  const char* fitText = "ALERT STATUS";
  float fitX = 42, fitY = 505, fitSize = 15;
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

// An own-ship word of 0 names no ship, not the contact whose id is 0.
TEST(TakeSpace, OwnShipWordZeroNamesNoContact) {
  const struct {
    std::uint32_t ownShip;
    std::vector<std::uint32_t> ids;
    long long want;  // -1: none
  } cases[] = {
      {0, {5, 0, 6}, -1},
      {0, {}, -1},
      {6, {5, 0, 6}, 6},
      {7, {5, 0, 6}, -1},
  };
  test::WindowRig rig;
  for (const auto& c : cases) {
    ui::g_spaceSeam = [&](net::SpaceInfo& s) {
      s.ownShip = c.ownShip;
      s.contacts.clear();
      for (std::uint32_t id : c.ids) s.contacts.emplace_back().id = id;
    };
    const net::SpaceContact* own = ui::OwnContact(ui::TakeSpace(rig.session));
    EXPECT_EQ(own ? static_cast<long long>(own->id) : -1, c.want) << c.ownShip;
  }
  ui::g_spaceSeam = nullptr;
}

TEST_F(ShipOps, ContactZeroIsNoOwnShip) {
  Other(0, "Zero");
  Other(9, "Kestrel");
  more = [](net::SpaceInfo& s) { s.ownExt = wt::FullShipExt(); };
  const std::string all = rig.ui.Text(draw);
  EXPECT_NE(all.find("Not aboard a ship."), std::string::npos) << all;
  EXPECT_FALSE(Fit());
  EXPECT_EQ(Text("IN BAY"), nullptr);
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

TEST_F(Scope, PressAndDragOnADotPicksItAndMovesNoWindow) {
  Other(9, "Kestrel");
  edits[9] = {40, 0, 0};
  Aboard();
  Reset();
  const ImVec2 dot = PointOf("Kestrel");
  const ImVec2 moved =
      paneltest::PressDrag(rig.ui, At(dot.x, dot.y), ImVec2(60, 80), draw, "Ship Operations###shipops2");
  EXPECT_EQ(moved.x, 0);
  EXPECT_EQ(moved.y, 0);
  EXPECT_EQ(Caption(), "Kestrel");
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

  // The communications and science consoles on the same picture, with hostile records of their own: all-ones
  // words, texts that fill their fields without an end and split characters, format directives everywhere.
  edits[kOwn] = {0, 0, 0};
  more = [](net::SpaceInfo& s) {
    for (auto& c : s.contacts) {
      c.galX = c.id % 2 ? INT32_MIN : INT32_MAX, c.galZ = c.id % 3 ? INT32_MAX : INT32_MIN;
      c.shipClass = 0xFFFFFFFF, c.hasHull = true, c.hull = kNaN, c.transponder = 0xFFFFFFFF;
      c.slotType.fill(0xFFFFFFFF), c.slotHealth.fill(kInf), c.slotState.fill(0xFFFFFFFF);
    }
  };
  wt::Bytes slots(2564, 0xFF);
  std::string odd259;
  while (odd259.size() < 259) odd259 += "%s%n\xe2\x82";
  for (std::size_t k = 0; k < 8; ++k) wt::PutS(slots, 320 * k + 64, odd259.substr(0, 260));
  rig.Record(210, slots);
  rig.Record(238, wt::Bytes(16, 0xFF));
  for (int line = 0; line < 50; ++line) rig.Record(133, wt::Bytes(300, line % 2 ? 0x25 : 0xE2));
  wt::Bytes db(2156, 0x25);
  wt::Put(db, 0, 0xFFFFFFFF);
  rig.Record(222, db);
  rig.Record(292, wt::Bytes(120, 0xE2));
  rig.Record(301, wt::Bytes(48, 0xFF));
  draw = [this] { ui::DrawComms(rig.session, 1.0f, &open); };
  fitText = "COMMNET", fitX = 525, fitY = 8, fitSize = 12.8f;
  Frame();
  Frame();
  ASSERT_TRUE(Fit());
  EXPECT_EQ(TextAt(514, 144), "Intruder Alert");
  for (const auto& [id, label] : std::vector<std::pair<std::string, std::string>>{
           {"cf", "Next"}, {"cf", "Hail"}, {"fs", "Preset 3"}, {"fs", "Store"}, {"cn", "Open"}})
    Press(id, label);
  rig.ui.Click(rig.ui.Find("crow").at(7).Centre().x, rig.ui.Find("crow").at(7).Centre().y, draw);
  Frame();
  rig.TakeRaw();
  rig.TakeSaid();
  ui::GamePanels::DeckProbe probe;
  probe.decks = INT32_MAX, probe.size = 3, probe.ownDeck = -5;
  probe.cellState = [](int, int, int) { return 0xFFFF; };
  probe.crew = [] {
    return std::vector<ui::GamePanels::DeckProbe::Crew>{{-5, kNaN, kInf, 9, "%s%n"}, {0, -kInf, kNaN, -1, ""}};
  };
  draw = [&] { ui::DrawScience(rig.session, 1.0f, &open, PicDir(), probe); };
  fitText = "LIFEFORM SCAN", fitX = 39, fitY = 422, fitSize = 16;
  Frame();
  Frame();
  ASSERT_TRUE(Fit());
  for (const auto& [id, label] : std::vector<std::pair<std::string, std::string>>{
           {"so", "Next"}, {"lr", "Mag+"}, {"in", "Up"}, {"in", "Down"}, {"sn", "Pwr"}})
    Press(id, label);
  EXPECT_NE(Text("Last hand scan: temperature -1 C"), nullptr);
  if (!rig.ui.Find("sub").empty()) {
    rig.ui.Click(rig.ui.Find("sub").at(0).Centre().x, rig.ui.Find("sub").at(0).Centre().y, draw);
    Frame();
  }
  if (!rig.ui.Find("crow").empty()) {
    rig.ui.Click(rig.ui.Find("crow").at(0).Centre().x, rig.ui.Find("crow").at(0).Centre().y, draw);
    Frame();
  }
  Press("so", "Clear");
  rig.TakeRaw();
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

// ---- the communications console ----

namespace {

// Message 210: eight channel slots of 320 bytes, each with its sender (+4), frequency (+56) and text (+64).
struct SlotRec {
  int slot;
  std::uint32_t sender, freq;
  std::string text;
};
wt::Bytes CommsMsg(const std::vector<SlotRec>& slots) {
  wt::Bytes p(2564, 0);
  for (const auto& s : slots) {
    wt::Put(p, 320 * static_cast<std::size_t>(s.slot) + 4, s.sender);
    wt::Put(p, 320 * static_cast<std::size_t>(s.slot) + 56, s.freq);
    wt::PutS(p, 320 * static_cast<std::size_t>(s.slot) + 64, s.text.substr(0, 259));
  }
  return p;
}

// Message 133, a chat line: the speaker's id (0 for the server) and the text.
wt::Bytes ChatMsg(std::uint32_t speaker, const std::string& text) {
  wt::Bytes p(4 + text.size() + 1, 0);
  wt::Put(p, 0, speaker);
  wt::PutS(p, 4, text);
  return p;
}

}  // namespace

class Comms : public ShipOps {
 protected:
  Comms() {
    draw = [this] { ui::DrawComms(rig.session, 1.0f, &open); };
    fitText = "COMMNET", fitX = 525, fitY = 8, fitSize = 12.8f;
  }
  static float RowY(int i) { return 27 + 44.7f * static_cast<float>(i); }
  void Row(int i) {
    const auto rows = rig.ui.Find("crow");
    ASSERT_EQ(rows.size(), 8u);
    rig.ui.Click(rows[static_cast<std::size_t>(i)].Centre().x, rows[static_cast<std::size_t>(i)].Centre().y, draw);
    Frame();
  }
  // Types text in place of what the field held; Enter, or a click on a blank spot of the canvas.
  void Type(const std::string& field, const char* text, bool enter) {
    ASSERT_TRUE(rig.ui.Click(field, draw)) << field;
    rig.ui.SelectAll(draw);
    Frame();
    rig.ui.Press(ImGuiKey_Delete, draw);
    rig.ui.Chars(text);
    Frame();
    if (enter) {
      rig.ui.Press(ImGuiKey_Enter, draw);
    } else {
      ClickAt(100, 264);
    }
  }
  // The console's kept values back to known ones: channel 1, preset 1, empty fields, distress unarmed, and the
  // preset request just sent.
  void Reset() {
    Frame();
    Row(1);
    Press("fs", "Preset 1");
    for (const char* field : {"##mhz", "##who", "##crew", "##sig"}) Type(field, "", false);
    if (StyleOf("SURE?", 140, 350, 222, 386) != kMissing) Press("cf", "Sure?");
    rig.TakeRaw();
    // The clocks of earlier harnesses may be ahead of this one's: step on until a request goes out.
    bool asked = false;
    for (int i = 0; i < 200 && !asked; ++i) {
      rig.ui.Step(50);
      Frame();
      for (const std::string& row : rig.TakeRaw()) asked = asked || row.rfind("238 ", 0) == 0;
    }
    ASSERT_TRUE(asked);
    rig.ui.Step(1.0f / 60);
    if (StyleOf("SURE?", 140, 350, 222, 386) != kMissing) Press("cf", "Sure?");
    rig.TakeRaw();
    rig.TakeSaid();
    rig.TakeBytes();
  }
  // What the console queued, without the preset requests (a long test may pass the next one).
  std::vector<std::string> Sent() {
    std::vector<std::string> rows = rig.TakeRaw();
    std::erase(rows, "238 {7}");
    return rows;
  }
  // The radio records queued (169): their frequency word (52) and ship word (12).
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Sent169(std::vector<std::string>* texts = nullptr) {
    std::vector<net::Session::BytesCmd> q;
    {
      std::lock_guard<std::mutex> lock(rig.session.cmdMutex);
      q.swap(rig.session.rawBytesQueue);
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    for (const auto& c : q) {
      EXPECT_EQ(c.id, 169u);
      if (c.bytes.size() < 320) continue;
      out.emplace_back(wt::Get(c.bytes, 52), wt::Get(c.bytes, 12));
      if (texts) texts->push_back(reinterpret_cast<const char*>(c.bytes.data() + 60));
    }
    return out;
  }
};

TEST_F(Comms, GatesSendNothingNotEvenThePresetRequest) {
  EXPECT_NE(rig.ui.Text(draw).find("Not aboard a ship."), std::string::npos);
  Other(9, "Kestrel");
  EXPECT_NE(rig.ui.Text(draw).find("Not aboard a ship."), std::string::npos) << "no own contact";
  Ship(wt::Bytes(323, 0));
  EXPECT_NE(rig.ui.Text(draw).find("Waiting for the ship's systems."), std::string::npos);
  rig.ui.Step(100);  // past any request of an earlier test in this program
  Frame();
  rig.ui.Step(1.0f / 60);
  rig.ui.Click(500, 300, draw);
  EXPECT_FALSE(Fit());
  EXPECT_TRUE(rig.TakeRaw().empty());
  // With 324 bytes the first frame asks for the stored frequencies.
  Ship(wt::Bytes(324, 0));
  Frame();
  ASSERT_TRUE(Fit());
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"238 {7}"}));
}

TEST_F(Comms, PresetRequestFollowsEveryFourSeconds) {
  Aboard();
  Reset();
  const struct {
    float step;
    bool sent;
  } steps[] = {{1, false}, {2.9f, false}, {0.2f, true}, {0.5f, false}, {3.6f, true}, {4.1f, true}};
  for (const auto& s : steps) {
    rig.ui.Step(s.step);
    Frame();
    EXPECT_EQ(rig.TakeRaw(), s.sent ? std::vector<std::string>{"238 {7}"} : std::vector<std::string>{}) << s.step;
  }
  rig.ui.Step(1.0f / 60);
}

TEST_F(Comms, PresetsFrequenciesAndStore) {
  Aboard();
  Reset();
  // Slot 5 has a frequency of its own and no stored word; slot 6 neither; slot 7 a stored word over its own.
  rig.Record(210, CommsMsg({{5, 0, 1234, ""}, {7, 0, 999, ""}, {1, 0, 1215, ""}}));
  rig.Record(238, wt::WordsMsg({0, 0, 0, 1455}));
  Frame();
  EXPECT_EQ(TextAt(122, 116 + 5), "123.4 MHz");
  EXPECT_EQ(TextAt(122, 152 + 5), "not set");
  EXPECT_EQ(TextAt(122, 188 + 5), "145.5 MHz");
  EXPECT_EQ(TextAt(239, RowY(5) + 3), "Preset 1 - 123.4");
  EXPECT_EQ(TextAt(239, RowY(6) + 3), "Preset 2");
  EXPECT_EQ(TextAt(239, RowY(7) + 3), "Preset 3 - 145.5");
  EXPECT_EQ(TextAt(239, RowY(1) + 3), "Hailing - 121.5");
  EXPECT_EQ(ColAt(239, RowY(0) + 3), Col(0xff7a6b));
  // Preset 2 writes "0.0", which keeps Store disabled.
  Press("fs", "Preset 2");
  EXPECT_EQ(StyleOf("PRESET 2", 5, 140, 110, 190), kLit);
  EXPECT_EQ(StyleOf("STORE", 130, 220, 222, 260), kDisabled);
  Press("fs", "Store");
  EXPECT_TRUE(Sent().empty());
  Type("##mhz", "145.25", true);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"237 {6, 1453}"}));
  // Typed texts: what Store sends, "" for a disabled Store.
  const struct {
    const char* typed;
    const char* row;
  } cases[] = {{"0.0", ""},
               {"-3", ""},
               {"abc", ""},
               {"nan", ""},
               {"inf", ""},
               {"1e300", ""},
               {"429496729.6", ""},
               {"429496729.5", "237 {6, 4294967295}"},
               {"12.3", "237 {6, 123}"},
               {"0.04", "237 {6, 0}"}};
  for (const auto& c : cases) {
    Type("##mhz", c.typed, false);
    EXPECT_EQ(StyleOf("STORE", 130, 220, 222, 260), *c.row ? kLit : kDisabled) << c.typed;
    Press("fs", "Store");
    EXPECT_EQ(Sent(), *c.row ? std::vector<std::string>{c.row} : std::vector<std::string>{}) << c.typed;
  }
  // Preset 1 writes its frequency; Store keeps the text and sends it for preset 1.
  Press("fs", "Preset 1");
  Press("fs", "Store");
  EXPECT_EQ(Sent(), (std::vector<std::string>{"237 {5, 1234}"}));
  Press("fs", "Store");
  EXPECT_EQ(Sent(), (std::vector<std::string>{"237 {5, 1234}"}));
}

TEST_F(Comms, NextNameCheckAndFunctions) {
  Other(9, "Far");
  edits[9] = {30, 0, 0};
  Other(10, "Near");
  edits[10] = {0, 0, -10};
  Other(11, "Middle of the Outer Belt Run");
  edits[11] = {0, 20, 0};
  Other(12, "Elsewhere", 0, 13);
  Aboard();
  Reset();
  EXPECT_EQ(StyleOf("HAIL", 5, 320, 80, 355), kDisabled);
  for (const char* label : {"DOCK", "FOF?", "DEMAND"}) EXPECT_EQ(StyleOf(label, 5, 320, 222, 386), kDisabled);
  EXPECT_EQ(StyleOf("CONTACTS", 5, 320, 222, 386), kPlain);
  // Nearest first, then wrapping; an emptied field starts again at the nearest.
  const char* const kOrder[] = {"Near", "Middle of the Outer Be", "Far", "Near", "Middle of the Outer Be"};
  for (const char* want : kOrder) {
    Press("cf", "Next");
    EXPECT_EQ(TextAt(18, 303), want);
  }
  Press("cf", "Hail");
  Press("cf", "Dock");
  Press("cf", "FOF?");
  Press("cf", "Demand");
  Press("cf", "Contacts");
  EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{"-1 /comms hail #11", "-1 /comms dock #11", "-1 /comms fof #11",
                                                      "-1 /comms demand #11", "-1 /comms contacts"}));
  Type("##who", "", false);
  Press("cf", "Next");
  EXPECT_EQ(TextAt(18, 303), "Near");
  // Texts that name nobody: no name over the field; sent as typed.
  const struct {
    const char* typed;
    bool hail;
  } cases[] = {{"#", true}, {"#99", true}, {"#abc", true}, {"#4294967306", true}, {"Kestrel %s%n", true}, {"", false}};
  for (const auto& c : cases) {
    Type("##who", c.typed, false);
    EXPECT_EQ(TextAt(18, 303), "<none>") << c.typed;
    EXPECT_EQ(StyleOf("HAIL", 5, 320, 80, 355), c.hail ? kLit : kDisabled) << c.typed;
    Press("cf", "Hail");
    EXPECT_EQ(rig.TakeSaid(),
              c.hail ? std::vector<std::string>{std::string("-1 /comms hail ") + c.typed} : std::vector<std::string>{})
        << c.typed;
  }
  // Nobody else in the system: Next is disabled.
  for (std::uint32_t id : {9u, 10u, 11u}) edits[id].drop = true;
  Frame();
  EXPECT_EQ(StyleOf("NEXT", 165, 295, 222, 325), kDisabled);
  Press("cf", "Next");
  EXPECT_EQ(TextAt(18, 303), "<none>");
}

TEST_F(Comms, DistressNeedsASecondPressWithinFiveSeconds) {
  Aboard();
  Reset();
  Press("cf", "Distress");
  EXPECT_TRUE(rig.TakeSaid().empty());
  EXPECT_EQ(StyleOf("SURE?", 140, 350, 222, 386), kAlarm);
  rig.ui.Step(6);
  Frame();
  rig.ui.Step(1.0f / 60);
  Frame();
  EXPECT_EQ(StyleOf("DISTRESS", 140, 350, 222, 386), kAlarm) << "the arming ran out";
  Press("cf", "Distress");
  rig.ui.Step(4);
  Frame();
  rig.ui.Step(1.0f / 60);
  Press("cf", "Sure?");
  EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{"-1 /comms distress"}));
  EXPECT_EQ(StyleOf("DISTRESS", 140, 350, 222, 386), kAlarm);
}

TEST_F(Comms, MonitorRowsCommnetAndSignal) {
  wt::Bytes ext = wt::FullShipExt();
  wt::Put(ext, 304, 3);
  Other(9, "Kestrel");
  Aboard(ext);
  Reset();
  rig.Record(210, CommsMsg({{0, 9, 0, "Mayday, mayday, our engines are failing fast here"},
                            {2, 999, 0, "%s%s%n"},
                            {3, 0, 0, "Dock \xc3\xa9tait open for all ships of the fleet and more"},
                            {1, 0, 0, std::string(70, 'h')}}));
  Frame();
  EXPECT_EQ(TextAt(239, RowY(0) + 22), "Kestrel: Mayday, mayday, our engines are fai");
  EXPECT_EQ(TextAt(239, RowY(2) + 22), "%s%s%n") << "a sender not in the picture";
  EXPECT_EQ(TextAt(239, RowY(3) + 22), "Dock \xc3\xa9tait open for all ships of the fleet ");
  EXPECT_EQ(TextAt(462, RowY(3) + 3), "OPEN");
  EXPECT_EQ(TextAt(462, RowY(1) + 3), "<none>");
  EXPECT_EQ(TextAt(230, 393), "Hailing  " + std::string(60, 'h'));
  // The COMMNET pill: Open on another channel, Close on its own.
  Press("cn", "Open");
  EXPECT_EQ(Sent(), (std::vector<std::string>{"293 {2, 1, 0}"}));
  Row(3);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"189 {3}"}));
  EXPECT_EQ(TextAt(230, 393).substr(0, 17), "Ship to Shore  Do");
  ASSERT_TRUE(Press("cn", "Close"));
  EXPECT_EQ(Sent(), (std::vector<std::string>{"293 {0, 4294967295, 0}"}));
  // A cut that would split a character ends before it: "é" stands at bytes 43 and 44 of a 45-byte text.
  rig.Record(210, CommsMsg({{4, 0, 0, std::string(43, 'x') + "\xc3\xa9"}}));
  Frame();
  EXPECT_EQ(TextAt(239, RowY(4) + 22), std::string(43, 'x'));
  Row(1);
  Sent();
}

TEST_F(Comms, SystemStatusTransponderAndAlert) {
  const struct {
    std::uint32_t type, state;
    const char* text;
    std::uint32_t rgb;
    Style pill;
    const char* row;
  } arrays[] = {{0, 0, "No comm array fitted", 0x6f88aa, kDisabled, ""},
                {0, 1, "No comm array fitted", 0x3ddc84, kDisabled, ""},
                {77, 0, "Off", 0x6f88aa, kPlain, "185 {36, 1, 1}"},
                {77, 1, "Powered", 0x3ddc84, kLit, "185 {36, 1, 0}"}};
  std::uint32_t transponder = 0;
  std::uint32_t type = 0, state = 0;
  more = [&](net::SpaceInfo& s) {
    for (auto& c : s.contacts)
      if (c.id == kOwn)
        c.slotType[36] = type, c.slotState[36] = state, c.slotHealth[36] = 64, c.transponder = transponder;
  };
  for (const auto& a : arrays) {
    type = a.type, state = a.state;
    Aboard();
    EXPECT_EQ(TextAt(12, 58), a.text) << a.type << "/" << a.state;
    EXPECT_EQ(ColAt(12, 58), Col(a.rgb)) << a.type << "/" << a.state;
    EXPECT_EQ(StyleOf("PWR", 145, 30, 222, 65), a.pill) << a.type << "/" << a.state;
    EXPECT_EQ(Text("64%") != nullptr || Text("64% OFF") != nullptr, a.type != 0);
    Sent();
    Press("cs", "Pwr");
    EXPECT_EQ(Sent(), *a.row ? std::vector<std::string>{a.row} : std::vector<std::string>{});
  }
  // The transponder word's bits light the pills; the pills always send 0.
  for (std::uint32_t bits : {0u, 1u, 2u, 3u}) {
    transponder = bits;
    Frame();
    EXPECT_EQ(StyleOf("PWR", 590, 30, 689, 82), (bits & 1) ? kLit : kPlain) << bits;
    EXPECT_EQ(StyleOf("PWR", 693, 30, 799, 82), (bits & 2) ? kLit : kPlain) << bits;
    Press("fo", "Pwr");
    Press("ec", "Pwr");
    EXPECT_EQ(Sent(), (std::vector<std::string>{"331 {0}", "332 {0}"}));
  }
  // The alert: text and colour by min(alert, 3), unsigned.
  const struct {
    std::uint32_t alert;
    const char* text;
    std::uint32_t rgb;
    const char* lit;
  } alerts[] = {{0, "Condition Green", 0x3ddc84, "CG"}, {1, "General Quarters", 0xf3b02b, "GQ"},
                {2, "Battle Stations", 0xe2473a, "BS"}, {3, "Intruder Alert", 0xb48cff, "IA"},
                {7, "Intruder Alert", 0xb48cff, ""},    {0x80000000u, "Intruder Alert", 0xb48cff, ""}};
  for (const auto& a : alerts) {
    wt::Bytes ext = wt::FullShipExt();
    wt::Put(ext, 64, a.alert);
    Aboard(ext);
    EXPECT_EQ(TextAt(514, 144), a.text) << a.alert;
    EXPECT_EQ(ColAt(514, 144), Col(a.rgb)) << a.alert;
    for (const char* label : {"CG", "GQ", "BS", "IA"}) {
      const Style want = label != std::string(a.lit) ? kPlain : a.alert == 2 ? kAlarm : kLit;
      EXPECT_EQ(StyleOf(label, 505, 110, 799, 142), want) << label << " at alert " << a.alert;
    }
  }
  Sent();
  for (const char* label : {"CG", "GQ", "BS", "IA"}) Press("is", label);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"190 {0}", "190 {1}", "190 {2}", "190 {3}"}));
}

TEST_F(Comms, RepliesShowTheNewestSystemLinesBottomUp) {
  Aboard();
  Reset();
  // Older system lines, then 40 spoken ones: only the newest 40 lines count, so none of the old ones shows.
  for (int i = 0; i < 5; ++i) rig.Record(133, ChatMsg(0, "old line " + std::to_string(i)));
  for (int i = 0; i < 40; ++i) rig.Record(133, ChatMsg(9, "spoken " + std::to_string(i)));
  Frame();
  for (const auto& t : rig.ui.Texts()) {
    EXPECT_EQ(t.text.find("old line"), std::string::npos);
    EXPECT_EQ(t.text.find("spoken"), std::string::npos);
  }
  // Three system lines among spoken ones: the newest at the bottom, older above it.
  rig.Record(133, ChatMsg(0, "first answer"));
  rig.Record(133, ChatMsg(9, "a word"));
  rig.Record(133, ChatMsg(0, "second answer %s%n"));
  rig.Record(133, ChatMsg(0, "third answer"));
  Frame();
  const auto* a = Text("first answer");
  const auto* b = Text("second answer %s%n");
  const auto* c = Text("third answer");
  ASSERT_TRUE(a && b && c);
  EXPECT_LT(a->pos.y, b->pos.y);
  EXPECT_LT(b->pos.y, c->pos.y);
  EXPECT_NEAR(Canvas(c->pos).x, 517, 0.01f);
  EXPECT_LT(Canvas(c->pos).y, 167 + 175);
  EXPECT_GT(Canvas(c->pos).y, 167 + 175 - 20);
  EXPECT_EQ(Text("a word"), nullptr);
  // Many lines: drawing stops once a line starts more than 60 pixels above the box.
  for (int i = 0; i < 30; ++i) rig.Record(133, ChatMsg(0, "line " + std::to_string(i)));
  Frame();
  float top = 1e9f;
  int shown = 0;
  for (int i = 0; i < 30; ++i) {
    const auto* t = Text("line " + std::to_string(i));
    if (!t) continue;
    ++shown;
    top = std::min(top, t->pos.y);
  }
  EXPECT_NE(Text("line 29"), nullptr);
  EXPECT_GE(top, origin.y + 167 * k - 60);
  EXPECT_LT(top, origin.y + 167 * k);
  EXPECT_LT(shown, 30);
  EXPECT_EQ(Text("line 0"), nullptr);
}

TEST_F(Comms, TransmitOnTheCrewAndTheSelectedChannel) {
  Aboard();
  Reset();
  rig.Record(210, CommsMsg({{4, 0, 4000, ""}, {1, 0, 1215, ""}, {6, 0, 1500, ""}}));
  rig.Record(238, wt::WordsMsg({0, 0, 0, 0}));
  Frame();
  EXPECT_EQ(StyleOf("TRANSMIT", 705, 345, 799, 386), kDisabled);
  Press("is", "Transmit");
  EXPECT_TRUE(Sent169().empty());
  Type("##crew", "All hands to stations", false);
  EXPECT_EQ(StyleOf("TRANSMIT", 705, 345, 799, 386), kLit);
  Press("is", "Transmit");
  std::vector<std::string> texts;
  EXPECT_EQ(Sent169(&texts), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{4000, kOwn}}));
  EXPECT_EQ(texts, (std::vector<std::string>{"All hands to stations"}));
  EXPECT_EQ(StyleOf("TRANSMIT", 705, 345, 799, 386), kDisabled) << "the field is emptied";
  // A stored word for channel 4 wins over its slot's frequency.
  rig.Record(238, wt::WordsMsg({4100, 0, 0, 0}));
  Type("##crew", "Again", true);
  EXPECT_EQ(Sent169(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{4100, kOwn}}));
  // The channel line goes out on the selected channel, by Enter or by its pill.
  Type("##sig", "Hello out there", true);
  Row(6);
  Sent();
  Type("##sig", "On six", false);
  Press("sg", "Transmit");
  texts.clear();
  EXPECT_EQ(Sent169(&texts), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1215, kOwn}, {1500, kOwn}}));
  EXPECT_EQ(texts, (std::vector<std::string>{"Hello out there", "On six"}));
  Press("sg", "Transmit");
  EXPECT_TRUE(Sent169().empty());
  Row(1);
  Sent();
}

TEST_F(Comms, SteadyFrameAllocatesNoMoreThanItsCopies) {
  Ship(wt::FullShipExt());
  for (std::uint32_t id = 20; id < 40; ++id) Other(id, "A contact with a name too long for a short string");
  std::vector<SlotRec> slots;
  for (int i = 0; i < 8; ++i) slots.push_back({i, 20u + static_cast<std::uint32_t>(i), 1000, std::string(200, 'm')});
  rig.Record(210, CommsMsg(slots));
  for (int i = 0; i < 50; ++i) rig.Record(133, ChatMsg(i % 3 ? 0 : 9, "A chat line too long for a short string"));
  ui::g_spaceSeam = nullptr;
  rig.ui.Record(false);
  rig.ui.Frames(4, draw);
  test::g_newCount = 0;
  test::g_countNew = true;
  {
    const auto space = rig.session.world.Space();
    const auto comms = rig.session.world.Comms();
    const auto chat = rig.session.world.ChatTail(40);
  }
  test::g_countNew = false;
  const long copy = test::g_newCount.load();
  test::g_newCount = 0;
  test::g_countNew = true;
  Frame();
  test::g_countNew = false;
  EXPECT_LE(test::g_newCount.load(), copy);
  EXPECT_GT(copy, 20);
  rig.ui.Record(true);
}

// ---- the science console ----

namespace {

const std::string k30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";

}  // namespace

class Science : public ShipOps {
 protected:
  Science() {
    draw = [this] { ui::DrawScience(rig.session, 1.0f, &open, PicDir(), probe); };
    fitText = "LIFEFORM SCAN", fitX = 39, fitY = 422, fitSize = 16;
  }
  static float RowY(int k) { return 256 + 19.5f * static_cast<float>(k); }
  void Row(int k) {
    const auto rows = rig.ui.Find("crow");
    ASSERT_GT(rows.size(), static_cast<std::size_t>(k));
    rig.ui.Click(rows[static_cast<std::size_t>(k)].Centre().x, rows[static_cast<std::size_t>(k)].Centre().y, draw);
    Frame();
  }
  // The white value text of sub-target row j's bar ("--", "80%").
  std::string BarValue(int j) {
    const float y = 28 + 23.4f * static_cast<float>(j);
    std::string out = "<none>";
    for (const auto& t : rig.ui.Texts()) {
      const ImVec2 p = Canvas(t.pos);
      if (t.col == Col(0xffffff) && p.x > 480 && p.x < 567 && p.y > y && p.y < y + 20) out = t.text;
    }
    return out;
  }
  // No pick, both magnifications at x1, no search text and no kept entry, the internal scan on deck index 0.
  void Reset() {
    Frame();
    if (StyleOf("CLEAR", 200, 110, 256, 145) == kPlain) Press("so", "Clear");
    for (int i = 0; i < 20 && !Text("x0.5"); ++i) Press("so", "Mag-");
    Press("so", "Mag+");
    for (int i = 0; i < 12; ++i) Press("lr", "Mag-");
    Press("ci", "Discoveries");
    const ui::GamePanels::DeckProbe kept = probe;
    probe = {};
    probe.decks = 1, probe.size = 1;
    probe.cellState = [](int, int, int) { return 0; };
    Frame();
    probe = kept;
    Frame();
    rig.TakeRaw();
    rig.TakeSaid();
    rig.TakeBytes();
  }
  void Type(const std::string& field, const char* text, bool enter) {
    ASSERT_TRUE(rig.ui.Click(field, draw)) << field;
    rig.ui.SelectAll(draw);
    Frame();
    rig.ui.Press(ImGuiKey_Delete, draw);
    rig.ui.Chars(text);
    Frame();
    if (enter) {
      rig.ui.Press(ImGuiKey_Enter, draw);
    } else {
      ClickAt(420, 300);
    }
  }
  ui::GamePanels::DeckProbe probe;
};

TEST_F(Science, OnlyTheAboardGate) {
  EXPECT_NE(rig.ui.Text(draw).find("Not aboard a ship."), std::string::npos);
  Other(9, "Kestrel");
  EXPECT_NE(rig.ui.Text(draw).find("Not aboard a ship."), std::string::npos) << "no own contact";
  EXPECT_FALSE(Fit());
  rig.ui.Click(500, 300, draw);
  EXPECT_TRUE(rig.TakeRaw().empty());
  // A short extension draws the canvas; the sensors read passive.
  Ship(wt::Bytes(2643, 0xff));
  Frame();
  ASSERT_TRUE(Fit());
  EXPECT_EQ(StyleOf("PSV", 760, 250, 830, 297), kLit);
  EXPECT_EQ(StyleOf("ACT", 820, 250, 884, 297), kPlain);
  EXPECT_NE(Text("NO DATA"), nullptr);
  EXPECT_NE(Text("No deck plan."), nullptr);
}

TEST_F(Science, EachNewPickSendsTheTargetQueries) {
  Other(9, "Alpha");
  edits[9] = {0.001f, 0, 0};
  Other(10, "Beta");
  edits[10] = {0.002f, 0, 0};
  Aboard();
  Reset();
  const std::vector<std::string> alpha = {"267 {9}", "292 {9, 0, 0, 0}", "288 {9}"};
  const std::vector<std::string> beta = {"267 {10}", "292 {10, 0, 0, 0}", "288 {10}"};
  const struct {
    int row;
    std::vector<std::string> sent;
  } picks[] = {{0, alpha}, {0, {}}, {1, beta}, {0, alpha}};
  for (const auto& p : picks) {
    Row(p.row);
    Frame();
    EXPECT_EQ(rig.TakeRaw(), p.sent) << "row " << p.row;
  }
  EXPECT_EQ(TextAt(274, 34), "Alpha");
  Press("so", "Clear");
  Frame();
  EXPECT_TRUE(rig.TakeRaw().empty()) << "no pick sends nothing";
  EXPECT_NE(Text("NO DATA"), nullptr);
  // A pick whose contact has gone shows no data; the scope lets go of it.
  Row(1);
  rig.TakeRaw();
  edits[10].drop = true;
  Frame();
  EXPECT_NE(Text("NO DATA"), nullptr);
  Reset();
}

TEST_F(Science, ContactRowsCutsAndDistances) {
  // Twelve contacts 0.001 to 0.012 AU away, the nearest with a 30-byte name, the second without one; one more in
  // another system with the long name.
  for (std::uint32_t i = 0; i < 12; ++i) {
    const std::uint32_t id = 20 + i;
    Other(id, i == 0 ? k30 : i == 1 ? "" : "Ship " + std::to_string(i), i == 2 ? 5000 : i == 3 ? -5000 : 0);
    edits[id] = {0.001f * static_cast<float>(i + 1), 0, 0};
  }
  Other(40, k30, 0, 13);
  more = [](net::SpaceInfo& s) {
    for (auto& c : s.contacts)
      if (c.id == 40) c.galX = 1000;
  };
  Aboard();
  Reset();
  EXPECT_EQ(TextAt(14, RowY(0) + 1), k30.substr(0, 23));
  EXPECT_EQ(TextAt(14, RowY(1) + 1), "contact");
  EXPECT_EQ(ColAt(14, RowY(2) + 1), Col(0x3ddc84));
  EXPECT_EQ(ColAt(14, RowY(3) + 1), Col(0xff4d4d));
  EXPECT_EQ(ColAt(14, RowY(4) + 1), Col(0xffd34d));
  EXPECT_EQ(TextAt(14, RowY(7) + 1), "Ship 7");
  EXPECT_EQ(TextAt(14, RowY(8) + 1), "<none>") << "eight rows at most";
  EXPECT_EQ(rig.ui.Find("crow").size(), 8u);
  EXPECT_EQ(TextAt(176, RowY(0) + 1), "149600 km");
  EXPECT_EQ(TextAt(176, RowY(4) + 1), "748000 km");
  EXPECT_EQ(TextAt(176, RowY(6) + 1), "0.007 AU");
  EXPECT_EQ(TextAt(176, RowY(7) + 1), "0.008 AU");
  // The long name on the long-range plot: 14 bytes, at the plot's right (1000 / 1050 of the radius).
  EXPECT_EQ(TextAt(703 + 118 * 1000 / 1050.0f + 6, 127 - 6), k30.substr(0, 14));
  EXPECT_EQ(Text("No long range contacts"), nullptr);
  // Picked: 22 bytes in the targeting scan, with its distance and the scan text the world keeps.
  rig.Record(292, [] {
    wt::Bytes p(120, 0);
    wt::PutS(p, 0, "Hull breach on deck 3 %s%n");
    return p;
  }());
  Row(0);
  EXPECT_EQ(TextAt(274, 34), k30.substr(0, 22));
  EXPECT_EQ(TextAt(274, 232), "149600 km");
  EXPECT_EQ(TextAt(274, 248), "Hull breach on deck 3 %s%n");
  Reset();
}

TEST_F(Science, LongRangePlotMagnificationAndHyperspace) {
  Other(9, "Near");
  edits[9] = {0.01f, 0, 0};
  Other(40, "Yonder", 0, 13);
  std::uint32_t warp = 0;
  more = [&](net::SpaceInfo& s) {
    for (auto& c : s.contacts) {
      if (c.id == kOwn) c.galX = -2000000000, c.warp = warp;
      if (c.id == 40) c.galX = 2000000000;  // 4e9 to the east: the difference needs 64 bits
    }
  };
  Aboard();
  Reset();
  EXPECT_EQ(TextAt(703 + 118 / 1.05f + 6, 127 - 6), "Yonder");
  EXPECT_EQ(TextAt(14, RowY(0) + 1), "Near");
  Press("lr", "Mag+");
  EXPECT_EQ(TextAt(843, 92), "x2");
  EXPECT_EQ(Text("Yonder"), nullptr) << "beyond the plot at x2";
  for (int i = 0; i < 10; ++i) Press("lr", "Mag+");
  EXPECT_EQ(TextAt(843, 92), "x1024");
  for (int i = 0; i < 11; ++i) Press("lr", "Mag-");
  EXPECT_EQ(TextAt(843, 92), "x1");
  Press("lr", "Mag-");
  EXPECT_EQ(TextAt(843, 92), "x1");
  // In hyperspace the list is empty and the plot shows every other contact.
  warp = 1;
  Frame();
  EXPECT_EQ(TextAt(14, 262), "Hyperspace");
  EXPECT_NE(Text("Near"), nullptr);
  EXPECT_NE(Text("Yonder"), nullptr);
  // Nobody else at all.
  warp = 0;
  edits[9].drop = true;
  edits[40].drop = true;
  Frame();
  EXPECT_EQ(TextAt(14, 262), "No contacts");
  EXPECT_EQ(TextAt(586, 208), "No long range contacts");
}

TEST_F(Science, SubTargetRowsWaitForTheDetailFlag) {
  Other(9, "Kestrel");
  edits[9] = {0.001f, 0, 0};
  bool detail = false;
  more = [&](net::SpaceInfo& s) {
    for (auto& c : s.contacts) {
      if (c.id != 9) continue;
      c.hasHull = detail, c.hull = 80;
      c.slotType.fill(0);
      c.slotType[33] = 1, c.slotHealth[33] = 50;  // the bridge: 33 fitted, 36 not
      c.slotType[36] = 0, c.slotHealth[36] = 100;
      c.slotType[35] = 1, c.slotHealth[35] = 40;
      c.slotType[7] = 1, c.slotHealth[7] = 10;  // two of sixteen weapons
      c.slotType[22] = 1, c.slotHealth[22] = 20;
    }
  };
  Aboard();
  Reset();
  Row(0);
  rig.TakeRaw();
  for (int j = 0; j < 11; ++j) EXPECT_EQ(BarValue(j), "--") << "row " << j << " before the detail flag";
  detail = true;
  Frame();
  const char* const kWant[11] = {"80%", "50%", "--", "--", "--", "15%", "--", "--", "50%", "40%", "--"};
  for (int j = 0; j < 11; ++j) EXPECT_EQ(BarValue(j), kWant[j]) << "row " << j;
  const auto subs = rig.ui.Find("sub");
  ASSERT_EQ(subs.size(), 11u);
  rig.ui.Click(subs[3].Centre().x, subs[3].Centre().y, draw);
  rig.ui.Click(subs[10].Centre().x, subs[10].Centre().y, draw);
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"316 {3}", "316 {10}"}));
  Reset();
}

TEST_F(Science, ShipPictureThroughTheDevicesNativeHandle) {
  Other(9, "Kestrel");
  edits[9] = {0.001f, 0, 0};
  std::uint32_t cls = 5;
  more = [&](net::SpaceInfo& s) {
    for (auto& c : s.contacts)
      if (c.id == 9) c.shipClass = cls;
  };
  Aboard();
  Reset();
  Row(0);
  const auto images = [&] {
    rig.device.calls.clear();
    Frame();
    int native = 0;
    for (const test::Call& call : rig.device.calls) native += call.op == "NativeTexture";
    return native;
  };
  EXPECT_EQ(images(), 1);
  const std::uint32_t tex = ui::ShipPic(PicDir(), 5, 0);
  ASSERT_NE(tex, 0u);
  int drawn = 0;
  const ImDrawData* d = rig.ui.Data();
  for (int i = 0; d && i < d->CmdListsCount; ++i)
    for (const ImDrawCmd& cmd : d->CmdLists[i]->CmdBuffer) drawn += cmd.GetTexID() == static_cast<ImTextureID>(tex);
  EXPECT_EQ(drawn, 1);
  cls = 6;  // no model for it: no picture
  EXPECT_EQ(images(), 0);
  Reset();
}

TEST_F(Science, SensorsLifeformScanAndHandScan) {
  const struct {
    std::size_t size;
    std::uint32_t mode;
    bool active;
  } modes[] = {{wt::kFullShipExt, 0, false},
               {wt::kFullShipExt, 1, true},
               {wt::kFullShipExt, 0xFFFFFFFF, true},
               {2643, 1, false}};
  for (const auto& m : modes) {
    wt::Bytes ext(m.size, 0);
    if (m.size >= 2644)
      wt::Put(ext, 2640, m.mode);
    else
      std::fill(ext.begin() + 2640, ext.end(), 0x01);
    Aboard(ext);
    EXPECT_EQ(StyleOf("PSV", 760, 250, 830, 297), m.active ? kPlain : kLit) << m.size << "/" << m.mode;
    EXPECT_EQ(StyleOf("ACT", 820, 250, 884, 297), m.active ? kLit : kPlain) << m.size << "/" << m.mode;
  }
  std::uint32_t power = 0;
  more = [&](net::SpaceInfo& s) {
    for (auto& c : s.contacts)
      if (c.id == kOwn) c.slotState[35] = power, c.slotType[35] = 3, c.slotHealth[35] = 90;
  };
  Aboard();
  Reset();
  EXPECT_NE(Text("90% OFF"), nullptr);
  Press("sn", "Pwr");
  power = 1;
  Frame();
  EXPECT_NE(Text("90%"), nullptr);
  EXPECT_EQ(StyleOf("PWR", 705, 250, 766, 297), kLit);
  Press("sn", "Pwr");
  Press("sn", "Psv");
  Press("sn", "Act");
  EXPECT_EQ(rig.TakeRaw(),
            (std::vector<std::string>{"185 {35, 1, 1}", "185 {35, 1, 0}", "185 {35, 2, 0}", "185 {35, 2, 1}"}));
  // The lifeform scan counts the crew callback's entries; the hand scan shows once it came.
  EXPECT_EQ(TextAt(14, 446), "0 on this deck, 0 in range");
  EXPECT_EQ(TextAt(14, 466), "No hand scan yet.");
  probe.ownDeck = 1;
  probe.crew = [] {
    return std::vector<ui::GamePanels::DeckProbe::Crew>{{1, 2, 3, 0, "Ada"}, {0, 1, 1, 2, "Bo"}, {1, 4, 4, 1, "Cy"}};
  };
  wt::Bytes hand(48, 0);
  wt::Put(hand, 16, 3);
  wt::Put(hand, 20, 2);
  wt::Put(hand, 32, 5);
  wt::Put(hand, 36, static_cast<std::uint32_t>(-4));
  rig.Record(301, hand);
  Frame();
  EXPECT_EQ(TextAt(14, 446), "2 on this deck, 3 in range");
  EXPECT_EQ(TextAt(14, 466), "Last hand scan: temperature -4 C");
  EXPECT_EQ(TextAt(14, 481), "infection 3   fever 2   fatigue 5");
  Press("lf", "Scan planet");
  Press("lf", "Sample");
  EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{"-1 /scan", "-1 /sample"}));
}

TEST_F(Science, DatabaseSearchRecordAndEntry) {
  Aboard();
  Reset();
  const auto taken = [&] {
    std::vector<net::Session::BytesCmd> q;
    {
      std::lock_guard<std::mutex> lock(rig.session.cmdMutex);
      q.swap(rig.session.rawBytesQueue);
    }
    return q;
  };
  EXPECT_EQ(StyleOf("SEARCH", 490, 320, 571, 350), kDisabled);
  // 70 typed bytes: the field keeps 59, the record carries 48 at byte 8.
  const std::string typed(70, 'q');
  Type("##db", typed.c_str(), true);
  auto q = taken();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].id, 222u);
  wt::Bytes want(64, 0);
  std::fill(want.begin() + 8, want.begin() + 56, 'q');
  EXPECT_EQ(q[0].bytes, want);
  // A cut never splits a character: 47 bytes and a two-byte one go out as the 47.
  const std::string wide = std::string(47, 'w') + "\xc3\xa9";
  Type("##db", wide.c_str(), false);
  Press("ci", "Search");
  q = taken();
  ASSERT_EQ(q.size(), 1u);
  std::fill(want.begin() + 8, want.begin() + 56, 0);
  std::fill(want.begin() + 8, want.begin() + 55, 'w');
  EXPECT_EQ(q[0].bytes, want);
  // An entry that was found shows while there is a search text; the box falls back to the system lines.
  rig.Record(133, ChatMsg(0, "Research is under way"));
  rig.Record(222, wt::DatabaseMsg(true, 1, "Spice %s", "A rare compound found on desert worlds."));
  Frame();
  EXPECT_EQ(TextAt(273, 358), "Spice %s");
  EXPECT_EQ(TextAt(273, 376), "A rare compound found on desert worlds.");
  Press("ci", "Discoveries");
  EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{"-1 /discoveries"}));
  EXPECT_EQ(Text("Spice %s"), nullptr) << "the text was emptied and the entry let go";
  EXPECT_NE(Text("Research is under way"), nullptr);
  // Enter with an empty text sends nothing but keeps the entry shown.
  Type("##db", "", true);
  EXPECT_TRUE(taken().empty());
  EXPECT_EQ(TextAt(273, 358), "Spice %s");
  Frame();
  EXPECT_EQ(TextAt(273, 358), "Spice %s");
  // Not found: the system lines again.
  rig.Record(222, wt::DatabaseMsg(false, 0, "Nothing", ""));
  Frame();
  EXPECT_EQ(Text("Nothing"), nullptr);
  EXPECT_NE(Text("Research is under way"), nullptr);
  for (const char* label : {"Compounds", "Research"}) Press("ci", label);
  EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{"-1 /compounds", "-1 /research"}));
}

TEST_F(Science, SteadyFrameAllocatesNoMoreThanItsCopies) {
  for (std::uint32_t id = 20; id < 40; ++id) {
    Other(id, "A contact with a name too long for a short string", 0, id < 30 ? 12 : 13);
    edits[id] = {0.001f * static_cast<float>(id), 0, 0};
  }
  more = [](net::SpaceInfo& s) {
    for (auto& c : s.contacts) c.shipClass = 5, c.hasHull = true;
  };
  probe.decks = 3, probe.size = 8, probe.ownDeck = 0;
  probe.cellState = [](int, int x, int z) { return (x + z) % 3 != 0 ? 1 : 0; };
  probe.crew = [] {
    return std::vector<ui::GamePanels::DeckProbe::Crew>{{0, 2, 2, 0, "A crew member with a long enough name"},
                                                        {0, 4, 4, 2, "Another crew member with a long name"}};
  };
  Aboard();
  Reset();
  Row(0);
  rig.Record(292, wt::Bytes(120, 'a'));
  rig.Record(222, wt::DatabaseMsg(false, 0, "A title too long for a short string", std::string(300, 't')));
  for (int i = 0; i < 10; ++i)
    rig.Record(133, ChatMsg(0, "A system line too long for a short string " + std::to_string(i)));
  ui::g_spaceSeam = nullptr;
  rig.ui.Record(false);
  rig.ui.Frames(4, draw);
  test::g_newCount = 0;
  test::g_countNew = true;
  {
    const auto space = rig.session.world.Space();
    const auto text = rig.session.world.ScienceTextView();
    [[maybe_unused]] const auto hand = rig.session.world.HandScanView();
    const auto db = rig.session.world.Database();
    const auto chat = rig.session.world.ChatTail(40);
    const auto crew = probe.crew();
  }
  test::g_countNew = false;
  const long copy = test::g_newCount.load();
  test::g_newCount = 0;
  test::g_countNew = true;
  Frame();
  test::g_countNew = false;
  EXPECT_LE(test::g_newCount.load(), copy);
  EXPECT_GT(copy, 20);
  rig.ui.Record(true);
  Reset();
}

TEST_F(Science, InternalScanDecksPlanAndCellCache) {
  int calls = 0;
  probe.decks = 5, probe.size = 4, probe.ownDeck = 0;
  // Floor at x 1 and 2 on every deck: a plan 2 tiles by 4, turned, 73 units a tile, its top left at (585, 341).
  probe.cellState = [&](int, int x, int) {
    ++calls;
    return x == 1 || x == 2 ? 1 : 0;
  };
  probe.crew = [] {
    return std::vector<ui::GamePanels::DeckProbe::Crew>{{0, 1.5f, 2, 0, "Ada"}, {0, 2, 0, 2, "Bo"}, {3, 1, 1, 1, "Cy"}};
  };
  Aboard();
  Reset();
  EXPECT_EQ(TextAt(586, 507), "Deck 5 of 5  (you are here)");
  EXPECT_EQ(StyleOf("DOWN", 825, 500, 884, 530), kDisabled);
  EXPECT_EQ(StyleOf("UP", 770, 500, 828, 530), kPlain);
  // Ada at x 1.5, z 2: the dot at (585 + 2.5 x 73, 341 + 1 x 73), 3.2 units across.
  EXPECT_NEAR(MaxX(0xffffff, 760, 405, 780, 425), 585 + 2.5f * 73 + 3.2f, 0.6f);
  EXPECT_NEAR(MaxX(0x3ddc84, 578, 304, 884, 500), 585 + 0.5f * 73 + 3.2f, 0.6f) << "Bo";
  EXPECT_NEAR(MaxX(0x1d4a78, 578, 304, 884, 500), 585 + 4 * 73, 0.2f) << "the plan";
  const char* const kUp[] = {"Deck 4 of 5", "Deck 3 of 5", "Deck 2 of 5", "Deck 1 of 5", "Deck 1 of 5"};
  for (const char* want : kUp) {
    Press("in", "Up");
    EXPECT_EQ(TextAt(586, 507), want);
  }
  EXPECT_EQ(StyleOf("UP", 770, 500, 828, 530), kDisabled);
  EXPECT_EQ(StyleOf("DOWN", 825, 500, 884, 530), kPlain);
  Press("in", "Down");
  EXPECT_EQ(TextAt(586, 507), "Deck 2 of 5");
  EXPECT_NEAR(MaxX(0xffd34d, 578, 304, 884, 500), 585 + 1.5f * 73 + 3.2f, 0.6f) << "Cy, on index 3";
  EXPECT_LT(MaxX(0xffffff, 578, 304, 884, 500), -1e8f) << "Ada is on index 0";
  // A smaller ship: the view is out of range and jumps to the own deck.
  probe.decks = 3;
  Frame();
  EXPECT_EQ(TextAt(586, 507), "Deck 3 of 3  (you are here)");
  // The cells: size² calls when collected, then none until 601 frames have passed or the view changes.
  probe.size = 6;
  calls = 0;
  Frame();
  EXPECT_EQ(calls, 36);
  calls = 0;
  rig.ui.Frames(600, draw);
  EXPECT_EQ(calls, 0);
  rig.ui.Frames(1, draw);
  EXPECT_EQ(calls, 36) << "the 601st frame";
  calls = 0;
  Frame();
  EXPECT_EQ(calls, 0);
  Press("in", "Up");
  EXPECT_EQ(calls, 36);
  Press("in", "Down");
  // No plan: no deck count, no size or no callback.
  for (int i = 0; i < 3; ++i) {
    ui::GamePanels::DeckProbe none = probe;
    if (i == 0) none.decks = 0;
    if (i == 1) none.size = 0;
    if (i == 2) none.cellState = nullptr;
    std::swap(probe, none);
    Frame();
    EXPECT_EQ(TextAt(586, 332), "No deck plan.") << i;
    EXPECT_EQ(Text("Deck 3 of 3  (you are here)"), nullptr) << i;
    std::swap(probe, none);
  }
}
