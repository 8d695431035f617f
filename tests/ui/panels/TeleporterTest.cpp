// The teleporter console on the headless harness with a real session that never logs in: the targets of the own
// star system and the lock taken from them, the slash commands and the lock and transport words it queues, the
// beam-down point and its fields, the transit bay's states, the log filtered out of the chat and what a steady
// frame allocates. The planet table is read once per process: system 640 holds planet 5, Vesta, 2 AU from the
// centre, and planet 7 without a name 9 AU away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "net/Astro.h"
#include "tests/support/CountingNew.h"
#include "tests/support/WindowRig.h"
#include "tests/support/WorldFixtures.h"
#include "tests/support/WorldPayload.h"
#include "ui/panels/Consoles.h"
#include "ui/panels/GamePanels.h"

namespace {

using Rows = std::vector<std::string>;

// System 642 has no row in the planet table built below, so a ship there has no planets to list.
// 900 is the own ship's id and comes back as the pad's container in the transport words.
constexpr std::uint32_t kSystem = 640, kEmpty = 642, kOwn = 900;
// ImGui packs colours with alpha in the top byte, then blue, green and red: 0xFFAA886F is opaque
// with red 6F, green 88 and blue AA.
constexpr ImU32 kHint = 0xFFAA886F, kValue = 0xFFFFE3CF;

// Takes red in the high byte, the reverse of the packed constants above: Hex(0x8AA6C8) is red 8A,
// green A6, blue C8, fully opaque.
ImU32 Hex(unsigned rgb) { return IM_COL32((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255, 255); }
// Goes through ImGui's own rounding from float to byte, so the result can be compared for exact
// equality with a drawn colour.
ImU32 Rgba(float r, float g, float b, float a = 1) { return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, a)); }

void Planets() {
  // The initialiser of a local static runs on the first call only; later fixtures reuse the loaded
  // table, so a test cannot count on a planet table of its own.
  static const bool once = [] {
    const std::string dir = test::FreshFolder("teleplanets");
    // Each row is system, id, x, y, z and name. The row of system 641 is there to be filtered out:
    // "Elsewhere" must not turn up among the targets of 640.
    test::WriteBytes(
        dir + "planets.bin",
        test::PlanetsBin({{kSystem, 5, 2, 0, 0, "Vesta"}, {kSystem, 7, 0, 9, 0, ""}, {641, 6, 1, 0, 0, "Elsewhere"}}));
    net::AstroInit(dir);
    return true;
  }();
  (void)once;
}

// Message 111 for the own ship at (x, y, z) astronomical units in `system`.
wt::Bytes OwnShip(std::uint32_t system = kSystem, std::uint32_t warp = 0, float x = 0, float y = 0, float z = 0) {
  // Starts from a complete record and overwrites only the fields the console tests vary: the warp
  // word at byte 120 and three floats from byte 128.
  wt::Bytes p = wt::OwnShipRecord(kOwn, "Halcyon", system);
  wt::Put(p, 120, warp);
  wt::PutF(p, 128, x);
  wt::PutF(p, 132, y);
  wt::PutF(p, 136, z);
  return p;
}

// Message 171 for another ship.
wt::Bytes Ship(std::uint32_t id, const std::string& name, float x, float y = 0, float z = 0,
               std::uint32_t system = kSystem, std::uint32_t warp = 0) {
  // The same fields as in the own ship's record, each 8 bytes further on. A ship is placed in
  // system 640 unless the caller says otherwise, even when the own ship is elsewhere.
  wt::Bytes p = wt::OtherShip(id, system, name);
  wt::Put(p, 8 + 120, warp);
  wt::PutF(p, 8 + 128, x);
  wt::PutF(p, 8 + 132, y);
  wt::PutF(p, 8 + 136, z);
  return p;
}

// Message 133: a line of this speaker (0: the server).
wt::Bytes Line(const std::string& text, std::uint32_t speaker = 0) {
  // Four bytes of speaker id, the text, and one more byte that is zero from the start and ends the
  // string.
  wt::Bytes p(4 + text.size() + 1, 0);
  wt::Put(p, 0, speaker);
  wt::PutS(p, 4, text);
  return p;
}

// Runs the console through `draw`, which is handed to the rig for each simulated frame. The
// helpers do not look into the panel: they read the texts, items and vertices of the last drawn
// frame, so a change made by a test shows only after another frame.
class Teleporter : public testing::Test {
 protected:
  Teleporter() : rig(1280, 1100) {
    Planets();
    // The console's state and the ui globals outlive a fixture. They are reset here and again in
    // the destructor, so a lock or a point set in one test does not reach the next.
    ui::ResetTeleporter();
    ui::g_sel.clear();
    ui::g_mag = 1.0f;
    // Reads `scale` and `open` at each call, so a test may change them after construction. It also
    // notes the time of the frame in which beamRequest turns from false to true; a request already
    // pending leaves requestedAt alone, so a test clears the flag before it measures a second one.
    draw = [this] {
      const bool before = panels.beamRequest;
      panels.Teleporter(rig.session, scale, &open);
      if (!before && panels.beamRequest) requestedAt = ImGui::GetTime();
    };
  }
  ~Teleporter() override {
    ui::ResetTeleporter();
    ui::g_sel.clear();
  }

  // A design point of the console: from the window's content origin, below its title bar.
  ImVec2 At(float x, float y) const { return ImVec2(origin.x + scale * x, origin.y + scale * y); }
  // Besides drawing, this refreshes `origin`, on which At and all position checks rest. Passing
  // `draw` straight to the rig keeps the old origin, so at least one Frame must come before the
  // first position check.
  void Frame() {
    rig.ui.Frame([this] {
      draw();
      ImGuiWindow* w = ImGui::FindWindowByName("Teleporter Console");
      if (w) origin = ImVec2(w->DC.CursorStartPos.x, w->DC.CursorStartPos.y);
    });
  }
  // The additional frame draws what the click has changed, so that the caller's checks see the new
  // state rather than the frame of the click.
  bool Click(const std::string& label) {
    const bool ok = rig.ui.Click(label, draw);
    rig.ui.Frame(draw);
    return ok;
  }
  // Types into an integer field (its text part) and presses Enter.
  void Type(const std::string& label, const char* text) {
    const auto f = rig.ui.Find(label);
    ASSERT_FALSE(f.empty()) << label;
    rig.ui.Click(f[0].min.x + 6, f[0].Centre().y, draw);
    rig.ui.SelectAll(draw);
    rig.ui.Chars(text);
    rig.ui.Frame(draw);
    rig.ui.Press(ImGuiKey_Enter, draw);
    rig.ui.Frame(draw);
  }
  // The drawn texts equal to text.
  std::vector<test::ImGuiHarness::Drawn> Shown(const std::string& text) const { return rig.ui.FindText(text); }
  // Takes design units and scales them through At. The position may be off by up to 0.6 pixels,
  // which absorbs rounding to whole pixels, while text and colour must match exactly.
  bool ShownAt(const std::string& text, float x, float y, ImU32 col) const {
    for (const auto& d : Shown(text))
      if (std::fabs(d.pos.x - At(x, y).x) < 0.6f && std::fabs(d.pos.y - At(x, y).y) < 0.6f && d.col == col) return true;
    return false;
  }
  // The texts drawn at design x = 9 in the targets panel's rows, top down.
  Rows TargetRows() const {
    Rows out;
    for (int i = 0; i < 12; ++i)
      for (const auto& d : rig.ui.Texts())
        if (std::fabs(d.pos.x - At(9, 0).x) < 0.6f && std::fabs(d.pos.y - At(0, 43 + 20.0f * i).y) < 0.6f)
          out.push_back(d.text);
    return out;
  }
  // The text of row i at design x.
  std::string RowText(int i, float x) const {
    for (const auto& d : rig.ui.Texts())
      if (std::fabs(d.pos.x - At(x, 0).x) < 0.6f && std::fabs(d.pos.y - At(0, 43 + 20.0f * i).y) < 0.6f) return d.text;
    return "";
  }
  // The texts of the last frame in the log panel's lines, top down.
  Rows LogTexts() const {
    Rows out;
    for (const auto& d : rig.ui.Texts())
      if (std::fabs(d.pos.x - At(8, 0).x) < 0.6f && d.pos.y > At(0, 280).y && d.pos.y < At(0, 420).y)
        out.push_back(d.text);
    return out;
  }
  // Vertices of the last frame filled in a key's kind colour inside its rectangle: the key is lit.
  bool Lit(const std::string& label, int kind) const {
    const auto key = rig.ui.Find(label);
    if (key.empty()) return false;
    const ImU32 c = Hex(ui::skin::KindHex(kind));
    for (const ImDrawList* l : rig.ui.Data()->CmdLists)
      for (const ImDrawVert& v : l->VtxBuffer)
        if (v.col == c && v.pos.x >= key[0].min.x && v.pos.x <= key[0].max.x && v.pos.y >= key[0].min.y &&
            v.pos.y <= key[0].max.y)
          return true;
    return false;
  }
  // The colour of a key's label.
  ImU32 LabelColour(const std::string& label) const {
    const auto d = Shown(label);
    return d.empty() ? 0 : d[0].col;
  }
  // Clicks the targets row showing `name`.
  bool Pick(const std::string& name) {
    const auto rows = rig.ui.Find("t");
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (RowText(static_cast<int>(i), 9) == name) {
        rig.ui.Click(rows[i].Centre().x, rows[i].Centre().y, draw);
        rig.ui.Frame(draw);
        Frame();
        return true;
      }
    return false;
  }
  // The own ship 900 alone with planet 5 (2 AU away) and the ship Drifter (31, 0.5 AU).
  void Basic() {
    rig.Record(111, OwnShip());
    rig.Record(171, Ship(31, "Drifter", 0.5f));
    Frame();
    Frame();
  }

  test::WindowRig rig;
  ui::GamePanels panels;
  bool open = true;
  float scale = 1.0f;
  ImVec2 origin;
  double requestedAt = -1;
  test::ImGuiHarness::Draw draw;
};

}  // namespace

TEST_F(Teleporter, WithoutTheOwnShipOnlyTheNoteShows) {
  const std::string text = rig.ui.Text(draw);
  EXPECT_NE(text.find("Not aboard a ship."), std::string::npos) << text;
  EXPECT_TRUE(rig.ui.Texts().empty()) << "no panel drawn";
  // One own-ship record is enough to replace the note with the panels in the very next frame; no
  // login takes part.
  rig.Record(111, OwnShip());
  Frame();
  EXPECT_EQ(Shown("TRANSPORTER TARGETS").size(), 1u);
}

TEST_F(Teleporter, WindowAndPanelsScaleWithTheInterface) {
  scale = 1.5f;
  // At 1.5 the window is 1432 pixels high and would not fit the fixture's screen of 1100.
  rig.ui.Size(1600, 1600);
  Basic();
  ImGuiWindow* w = ImGui::FindWindowByName("Teleporter Console");
  ASSERT_NE(w, nullptr);
  // ImGui keeps window sizes in whole pixels: 625 * 1.5 = 937.5 becomes 937, and 955 * 1.5 =
  // 1432.5 becomes 1432. The content size below is not cut: 900 * 1.5 = 1350.
  EXPECT_FLOAT_EQ(w->Size.x, std::trunc(625 * 1.5f));
  EXPECT_FLOAT_EQ(w->Size.y, std::trunc(955 * 1.5f));
  EXPECT_FLOAT_EQ(w->ContentSize.x, 600 * 1.5f);
  EXPECT_FLOAT_EQ(w->ContentSize.y, (842 + 28 + 15 * 2) * 1.5f) << "down to the skill strip's end";
  // Positions and sizes are in design units, so the same table would serve at another scale. A
  // height of -1 leaves the height unchecked.
  const struct {
    const char* label;
    float x, y, w, h;
  } items[] = {{"STATUS", 352, 50, 112, 28},
               {"ENERGIZE", 352, 194, 236, 50},
               {"bdmap", 10, 668, 154, 77},
               {"ENERGIZE: BEAM DOWN", 304, 742, 284, 30},
               {"BEAM UP FROM POINT", 304, 778, 284, 30},
               {"SPACEPORT", 500, 668, 88, 18},
               {"##tp", 352, 160, 160, -1},
               {"t", 5, 42, 330, 19}};
  for (const auto& it : items) {
    const auto f = rig.ui.Find(it.label);
    ASSERT_FALSE(f.empty()) << it.label;
    EXPECT_NEAR(f[0].min.x, At(it.x, 0).x, 0.6f) << it.label;
    EXPECT_NEAR(f[0].min.y, At(0, it.y).y, 0.6f) << it.label;
    EXPECT_NEAR(f[0].max.x - f[0].min.x, it.w * scale, 0.6f) << it.label;
    if (it.h > 0) { EXPECT_NEAR(f[0].max.y - f[0].min.y, it.h * scale, 0.6f) << it.label; }
  }
  EXPECT_TRUE(ShownAt("Drifter", 9, 43, Rgba(0.95f, 0.95f, 0.95f)));
  EXPECT_TRUE(ShownAt("Teleporter Technology", 8, 862, Hex(0x8AA6C8)));
  EXPECT_TRUE(ShownAt("Electronics Technology", 8, 877, Hex(0x8AA6C8)));
}

TEST_F(Teleporter, ElevenTargetsListTheTenNearestAndAClickedRowLocks) {
  rig.Record(111, OwnShip());
  const struct {
    std::uint32_t id;
    std::string name;
    float x;
  } ships[] = {{21, "Close Call", 0.004f}, {22, "", 0.5f},           {23, "Independence of the Far Reach", 1.0f},
               {24, "Ship Four", 1.5f},    {25, "Ship Five", 2.5f},  {26, "Ship Six", 3.0f},
               {27, "Ship Seven", 4.0f},   {28, "Ship Eight", 5.0f}, {29, "Ship Nine", 6.0f},
               {30, "Ship Ten", 7.0f}};
  // The ships lie along y while Vesta lies along x, so the expected order comes out only if the
  // distance uses more than one axis. Vesta at 2 AU then falls between Ship Four at 1.5 and Ship
  // Five at 2.5.
  for (const auto& s : ships) rig.Record(171, Ship(s.id, s.name, 0, s.x));
  rig.Record(171, Ship(40, "Other system", 0.1f, 0, 0, 641));
  Frame();
  Frame();
  // Twelve targets are in the system: ten ships and two planets. Ship Ten at 7 AU and the nameless
  // planet at 9 AU are the two that drop out.
  EXPECT_EQ(rig.ui.Find("t").size(), 10u);
  EXPECT_EQ(TargetRows(), (Rows{"Close Call", "contact", "Independence of the Fa", "Ship Four", "Vesta", "Ship Five",
                                "Ship Six", "Ship Seven", "Ship Eight", "Ship Nine"}));
  EXPECT_TRUE(Shown("Ship Ten").empty()) << "the eleventh";
  EXPECT_TRUE(Shown("Other system").empty() && Shown("Elsewhere").empty());
  // Short distances are given in kilometres: 0.004 AU times 149.6 million km is 598400 km. Vesta's
  // 2 AU stay in astronomical units.
  EXPECT_EQ(RowText(0, 190) + "|" + RowText(0, 250), "ship|598400 km");
  EXPECT_EQ(RowText(4, 190) + "|" + RowText(4, 250), "planet|2.00 AU");
  EXPECT_TRUE(ShownAt("Vesta", 9, 43 + 80, kValue));
  EXPECT_TRUE(ShownAt("Ship Four", 9, 43 + 60, Rgba(0.95f, 0.95f, 0.95f)));
  EXPECT_TRUE(ShownAt("planet", 190, 43 + 80, kHint));
  EXPECT_TRUE(ShownAt("2.00 AU", 250, 43 + 80, kValue));
  EXPECT_TRUE(ShownAt("none", 410, 24, kValue));
  EXPECT_TRUE(ShownAt("pick one above", 230, 668, kValue));
  EXPECT_FALSE(Lit("LOCK TARGET", 3));
  ASSERT_TRUE(Click("LOCK TARGET"));
  EXPECT_TRUE(rig.TakeSaid().empty()) << "nothing to lock yet";

  // The row shows the first 22 bytes of the name. The two labels below cut it at 16 and 20, yet
  // the command must carry the whole name, so the lock has to keep more than what is drawn.
  ASSERT_TRUE(Pick("Independence of the Fa"));
  EXPECT_TRUE(Lit("LOCK TARGET", 3));
  EXPECT_TRUE(ShownAt("Independence of ", 410, 24, kValue)) << "16 bytes beside Locked:";
  EXPECT_TRUE(ShownAt("Independence of the ", 230, 668, kValue)) << "20 bytes beside Target:";
  EXPECT_EQ(TargetRows().size(), 10u);
  // The locked row is lit.
  int lit = 0;
  // Looks for the highlight's fill near row 2, whose rectangle starts at y = 82. A filled
  // rectangle has four corners, hence at least four vertices.
  for (const ImDrawList* l : rig.ui.Data()->CmdLists)
    for (const ImDrawVert& v : l->VtxBuffer)
      if (v.col == Rgba(0.1f, 0.2f, 0.5f, 0.6f) && std::fabs(v.pos.y - At(0, 43 + 40 - 1).y) < 20) ++lit;
  EXPECT_GE(lit, 4);
  ASSERT_TRUE(Click("LOCK TARGET"));
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /tr lock Independence of the Far Reach"}));
  ASSERT_TRUE(Click("LOCK POINT"));
  EXPECT_EQ(rig.TakeRaw(), (Rows{"212 {23, 0, 0, 0}"}));
}

TEST_F(Teleporter, LockFollowsTheNameAndKeepsItsLastMatch) {
  rig.Record(111, OwnShip());
  rig.Record(171, Ship(31, "Drifter", 0.5f));
  rig.Record(171, Ship(32, "", 0.7f));
  rig.Record(171, Ship(33, "Rogue\x01One\x1f", 0.9f));
  Frame();
  // The nameless planet is 9 AU away and therefore the last row. An empty lock name equals its
  // empty name, so without a special case it would count as locked before anything was picked.
  Frame();
  // Nothing picked yet: the planet without a name is no match for the empty lock name.
  EXPECT_EQ(TargetRows().back(), "");
  EXPECT_TRUE(ShownAt("Planet: pick a point", 170, 782, kHint));
  EXPECT_TRUE(ShownAt("Lock a target first", 170, 798, kHint));
  EXPECT_FALSE(Lit("LOCK POINT", 3));
  ASSERT_TRUE(Click("LOCK POINT"));
  EXPECT_TRUE(rig.TakeRaw().empty());

  struct Step {
    std::string row;
    const char* help;
    const char* said;  // LOCK TARGET
    const char* raw;   // LOCK POINT
  };
  // The order matters: each step starts from the lock the previous one left. "contact" comes right
  // after Drifter, so its LOCK POINT still sends 31 although LOCK TARGET already says the new
  // word.
  const Step steps[] = {
      {"Vesta", "Planet: pick a point", "-1 /tr lock Vesta", "212 {5, 0, 0, 0}"},
      {"Drifter", "Ship: its pads", "-1 /tr lock Drifter", "212 {31, 0, 0, 0}"},
      // A nameless ship is listed but never matches: the last lock stays.
      {"contact", "Ship: its pads", "-1 /tr lock contact", "212 {31, 0, 0, 0}"},
      {"Vesta", "Planet: pick a point", "-1 /tr lock Vesta", "212 {5, 0, 0, 0}"},
      // Control bytes of a server name are blanked in the command; the lock matches the name as it is.
      {"Rogue\x01One\x1f", "Ship: its pads", "-1 /tr lock Rogue One ", "212 {33, 0, 0, 0}"},
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(Pick(s.row)) << s.row;
    EXPECT_TRUE(ShownAt(s.help, 170, 782, kHint)) << s.row;
    EXPECT_TRUE(ShownAt("Set a delay, energize,", 170, 798, kHint)) << s.row;
    EXPECT_TRUE(ShownAt("then step onto the platform.", 170, 814, kHint)) << s.row;
    EXPECT_TRUE(Lit("LOCK POINT", 3)) << s.row;
    ASSERT_TRUE(Click("LOCK TARGET"));
    EXPECT_EQ(rig.TakeSaid(), (Rows{s.said})) << s.row;
    ASSERT_TRUE(Click("LOCK POINT"));
    EXPECT_EQ(rig.TakeRaw(), (Rows{s.raw})) << s.row;
  }

  // A ship named like the planet wins over it; once that ship has left, the planet of the name matches.
  ASSERT_TRUE(Pick("Drifter"));
  rig.Record(171, Ship(34, "Vesta", 0.2f));
  Frame();
  ASSERT_TRUE(Pick("Vesta"));
  ASSERT_TRUE(Click("LOCK POINT"));
  EXPECT_EQ(rig.TakeRaw(), (Rows{"212 {34, 0, 0, 0}"}));
  EXPECT_TRUE(ShownAt("Ship: its pads", 170, 782, kHint));
  // Message 172 removes ship 34. Nothing is picked again, so the id must be looked up from the
  // kept name in each frame: the same lock now yields planet 5.
  rig.Record(172, wt::One(34));
  Frame();
  ASSERT_TRUE(Click("LOCK POINT"));
  EXPECT_EQ(rig.TakeRaw(), (Rows{"212 {5, 0, 0, 0}"})) << "the planet of the name matches alone";
}

TEST_F(Teleporter, EmptyTargetsSayWhy) {
  const struct {
    std::uint32_t system, warp;
    const char* text;
  } cases[] = {{kSystem, 1, "In hyperspace: no transporter lock possible."},
               {kEmpty, 0, "Nothing in range."},
               {kEmpty, 2, "In hyperspace: no transporter lock possible."}};
  for (const auto& c : cases) {
    rig.Record(111, OwnShip(c.system, c.warp));
    rig.Record(171, Ship(31, "Drifter", 0.5f));
    Frame();
    Frame();
    EXPECT_TRUE(ShownAt(c.text, 9, 44, kHint)) << c.text << " " << c.system;
    EXPECT_TRUE(rig.ui.Find("t").empty()) << c.system;
    EXPECT_TRUE(Shown("Vesta").empty() && Shown("Drifter").empty()) << c.system;
  }
  rig.Record(111, OwnShip());
  Frame();
  EXPECT_TRUE(Shown("Nothing in range.").empty());
  // Drifter, Vesta and the planet without a name: leaving hyperspace restores the list with no
  // further message.
  EXPECT_EQ(rig.ui.Find("t").size(), 3u);
}

TEST_F(Teleporter, ControlsSayTheirCommandsOnTheLocalChannel) {
  Basic();
  // LOCK takes its name from the text field and LOCK TARGET from the picked row. Both are still
  // empty, and no command with an empty name may go out.
  for (const char* key : {"LOCK", "LOCK TARGET"}) {
    ASSERT_TRUE(Click(key)) << key;
    EXPECT_TRUE(rig.TakeSaid().empty()) << key << " with nothing to lock";
  }
  const struct {
    const char* key;
    const char* said;
  } keys[] = {{"STATUS", "-1 /tr status"},
              {"ROOMS", "-1 /tr rooms"},
              {"LOCK STARBASE", "-1 /tr lock starbase"},
              {"LOCK PLANET", "-1 /tr lock planet"},
              {"ENERGIZE", "-1 /tr energize"}};
  for (const auto& k : keys) {
    ASSERT_TRUE(Click(k.key)) << k.key;
    EXPECT_EQ(rig.TakeSaid(), (Rows{k.said})) << k.key;
  }
  // ENERGIZE is the last key of the table, so the flag is checked right after it. These keys speak
  // chat commands only, which is why no raw words may be queued.
  EXPECT_TRUE(panels.beamRequest) << "ENERGIZE asks the shell for the effect";
  EXPECT_TRUE(rig.TakeRaw().empty());

  ASSERT_TRUE(rig.ui.Click("##tp", draw));
  rig.ui.Chars("Bo Rix");
  rig.ui.Frame(draw);
  ASSERT_TRUE(Click("LOCK"));
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /tr lock Bo Rix"}));
  // The field holds 47 bytes.
  ASSERT_TRUE(rig.ui.Click("##tp", draw));
  // The field still holds "Bo Rix" and the new characters go behind it: 6 bytes plus 41 of the 60
  // x make 47, and the rest is dropped.
  rig.ui.Chars(std::string(60, 'x').c_str());
  rig.ui.Frame(draw);
  ASSERT_TRUE(Click("LOCK"));
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /tr lock Bo Rix" + std::string(47 - 6, 'x')}));
}

TEST_F(Teleporter, BeamDownAndUpQueueTheLockAndTheTransport) {
  Basic();
  // The pad is the ship's end of the transport. It is set to values whose hundredths are all
  // different, 350, 750 and deck 2 as 200, so that swapped words would be noticed.
  panels.beamPadX = 3.5f;
  panels.beamPadZ = 7.5f;
  panels.beamDeck = 2;
  ASSERT_TRUE(Pick("Vesta"));
  Type("X", "640");
  Type("Z", "320");
  EXPECT_TRUE(ShownAt("640, 320", 230, 690, kValue));
  EXPECT_TRUE(rig.TakeRaw().empty());

  ASSERT_TRUE(Click("LOCK POINT"));
  // The point goes out in hundredths, 640 as 64000 and 320 as 32000, after the id of the locked
  // planet. Locking alone starts neither the effect nor the countdown.
  EXPECT_EQ(rig.TakeRaw(), (Rows{"212 {5, 64000, 32000, 0}"}));
  EXPECT_FALSE(panels.beamRequest);
  EXPECT_EQ(panels.beamTime, 0);

  // The lock is sent again ahead of the transport. After a zero and the delay in milliseconds,
  // message 213 has two groups of five words, source and destination: x, height, z, the id of the
  // ship or planet, and a zero. Here the pad on ship 900 comes first and the point on planet 5
  // second.
  ASSERT_TRUE(Click("ENERGIZE: BEAM DOWN"));
  EXPECT_EQ(rig.TakeRaw(),
            (Rows{"212 {5, 64000, 32000, 0}", "213 {0, 8000, 350, 200, 750, 900, 0, 64000, 0, 32000, 5, 0}"}));
  EXPECT_TRUE(panels.beamRequest);
  // The moment of transport is the 8 s delay plus 3 s after the request. With a delay of zero,
  // further down, the 3 s remain.
  EXPECT_DOUBLE_EQ(panels.beamTime, requestedAt + 11);
  EXPECT_TRUE(rig.TakeSaid().empty());
  rig.ui.Frame(draw);
  // ImGui's clock moves only when a frame begins, so the time read here is the one the frame just
  // drawn used, and the formatted text can match it exactly.
  const double left = panels.beamTime - ImGui::GetTime();
  char want[32];
  std::snprintf(want, sizeof want, "Transport in %.1f s", left);
  EXPECT_GT(left, 10.8);
  EXPECT_TRUE(ShownAt(want, 10, 822, Rgba(0.5f, 0.9f, 1.0f))) << want;

  panels.beamRequest = false;
  panels.beamTime = 0;
  // Beam up sends the same two groups in the opposite order. Flag and time were cleared first, so
  // that anything set by this key would show.
  ASSERT_TRUE(Click("BEAM UP FROM POINT"));
  EXPECT_EQ(rig.TakeRaw(),
            (Rows{"212 {5, 64000, 32000, 0}", "213 {0, 8000, 64000, 0, 32000, 5, 0, 350, 200, 750, 900, 0}"}));
  EXPECT_FALSE(panels.beamRequest) << "beam up arms nothing";
  EXPECT_EQ(panels.beamTime, 0);
  bool counting = false;
  for (const auto& d : rig.ui.Texts()) counting = counting || d.text.rfind("Transport in", 0) == 0;
  EXPECT_FALSE(counting);

  // The delay goes in milliseconds; a countdown past its moment is not shown.
  const auto slider = rig.ui.Find("s");
  ASSERT_EQ(slider.size(), 1u);
  // One pixel inside the left edge puts the slider at its lower end, a delay of 0.
  rig.ui.Click(slider[0].min.x + 1, slider[0].Centre().y, draw);
  rig.ui.Frame(draw);
  ASSERT_TRUE(Click("ENERGIZE: BEAM DOWN"));
  const Rows raw = rig.TakeRaw();
  ASSERT_EQ(raw.size(), 2u);
  EXPECT_EQ(raw[1], "213 {0, 0, 350, 200, 750, 900, 0, 64000, 0, 32000, 5, 0}");
  EXPECT_DOUBLE_EQ(panels.beamTime, requestedAt + 3);
  panels.beamTime = ImGui::GetTime() - 0.5;
  rig.ui.Frame(draw);
  counting = false;
  for (const auto& d : rig.ui.Texts()) counting = counting || d.text.rfind("Transport in", 0) == 0;
  EXPECT_FALSE(counting);

  // A delay typed into the slider stays within 0 to 15 s.
  rig.ui.Key(ImGuiMod_Ctrl, true);
  rig.ui.Click(slider[0].Centre().x, slider[0].Centre().y, draw);
  rig.ui.Key(ImGuiMod_Ctrl, false);
  rig.ui.Frame(draw);
  rig.ui.SelectAll(draw);
  rig.ui.Chars("99");
  rig.ui.Frame(draw);
  rig.ui.Press(ImGuiKey_Enter, draw);
  rig.ui.Frame(draw);
  ASSERT_TRUE(Click("BEAM UP FROM POINT"));
  const Rows up = rig.TakeRaw();
  ASSERT_EQ(up.size(), 2u);
  EXPECT_EQ(up[1], "213 {0, 15000, 64000, 0, 32000, 5, 0, 350, 200, 750, 900, 0}");
}

TEST_F(Teleporter, PadWordsAreTruncatedHundredthsWithinThe32BitRange) {
  Basic();
  ASSERT_TRUE(Pick("Vesta"));
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Values are multiplied by 100, cut towards zero and sent as unsigned words. -3.999 gives -399,
  // which is 4294967296 - 399 = 4294966897. NaN becomes 0, and anything too large stops at the
  // ends of the signed range, -2147483648 going out as 2147483648. Deck 30000000 times 100 exceeds
  // 32 bits, so it has to be limited as well.
  const struct {
    float x, z;
    int deck;
    const char* words;  // source x, height, z of the beam down
  } cases[] = {
      {0.015f, -0.015f, 0, "1, 0, 4294967295"},
      {-3.999f, 12.345f, 1, "4294966897, 100, 1234"},
      {kNaN, -kNaN, 3, "0, 300, 0"},
      {1e30f, -1e30f, 0, "2147483647, 0, 2147483648"},
      {kInf, -kInf, 0, "2147483647, 0, 2147483648"},
      {0, 0, 30000000, "0, 2147483647, 0"},
      {0, 0, -30000000, "0, 2147483648, 0"},
  };
  for (const auto& c : cases) {
    panels.beamPadX = c.x;
    panels.beamPadZ = c.z;
    panels.beamDeck = c.deck;
    ASSERT_TRUE(Click("ENERGIZE: BEAM DOWN"));
    const Rows raw = rig.TakeRaw();
    ASSERT_EQ(raw.size(), 2u) << c.words;
    // Behind the pad's words come ship 900 and a zero, then the untouched point 0, 0 on planet 5.
    // The delay is the default 8 s.
    EXPECT_EQ(raw[1], std::string("213 {0, 8000, ") + c.words + ", 900, 0, 0, 0, 0, 5, 0}");
  }
}

TEST_F(Teleporter, PointFieldsMapAndSpaceport) {
  Basic();
  EXPECT_TRUE(ShownAt("spaceport", 230, 690, kValue));
  EXPECT_TRUE(ShownAt("spaceport", 50, 699.5f, kHint));
  EXPECT_TRUE(ShownAt("Surface 1280 x 640", 10, 751, kHint));
  // The entries build on each other, because a field keeps its value while the other is typed.
  // 2000 is held at 1279, the last column of the surface. -5 becomes 0, and with Z still 0 the
  // point is 0, 0, which is shown as the spaceport. 700 is held at 639.
  const struct {
    const char* field;
    const char* typed;
    const char* point;
  } typed[] = {
      {"X", "2000", "1279, 0"}, {"X", "-5", "spaceport"},
      {"Z", "700", "0, 639"},   {"X", "20", "20, 639"},
      {"Z", "20", "21, 20"},    {"Z", "4294967317", "21, 0"},
      {"X", "20", "20, 0"},     {"X", "99999999999999999999", "spaceport"},
  };
  for (const auto& t : typed) {
    Type(t.field, t.typed);
    EXPECT_TRUE(ShownAt(t.point, 230, 690, kValue)) << t.field << " " << t.typed << " -> " << t.point;
  }

  // A press on the map's top-left corner is the point (1, 1), not the spaceport; a drag follows the pointer within
  // the surface.
  const auto map = rig.ui.Find("bdmap");
  ASSERT_EQ(map.size(), 1u);
  EXPECT_NEAR(map[0].min.x, At(10, 0).x, 0.6f);
  EXPECT_NEAR(map[0].min.y, At(0, 668).y, 0.6f);
  EXPECT_NEAR(map[0].max.x - map[0].min.x, 154, 0.6f);
  EXPECT_NEAR(map[0].max.y - map[0].min.y, 77, 0.6f);
  // The pointer rests on the map for one frame before the button goes down, so that ImGui already
  // knows the map as hovered when the press arrives.
  rig.ui.Mouse(map[0].min.x, map[0].min.y);
  rig.ui.Frame(draw);
  rig.ui.Button(true);
  Frame();
  EXPECT_TRUE(ShownAt("1, 1", 230, 690, kValue));
  EXPECT_TRUE(Shown("spaceport").empty());
  // The map shows 1280 by 640 points on 154 by 77 pixels. Pixel 77 gives 77 / 154 * 1280 = 640 and
  // pixel 38 gives 38 / 77 * 640 = 315.8, cut to 315. Outside the map the point stops at 1 and at
  // 1279 or 639; the lower end is 1 because 0, 0 is kept for the spaceport.
  const struct {
    float u, v;  // from the map's top-left corner, whole pixels (the interface floors the pointer)
    const char* point;
  } drags[] = {{77, 38, "640, 315"}, {500, -300, "1279, 1"}, {-40, 76, "1, 631"}, {154, 77, "1279, 639"}};
  for (const auto& d : drags) {
    rig.ui.Mouse(map[0].min.x + d.u, map[0].min.y + d.v);
    Frame();
    EXPECT_TRUE(ShownAt(d.point, 230, 690, kValue)) << d.point;
  }
  rig.ui.Button(false);
  rig.ui.Frame(draw);
  rig.ui.Mouse(map[0].min.x + 77, map[0].min.y + 38.5f);
  Frame();
  EXPECT_TRUE(ShownAt("1279, 639", 230, 690, kValue)) << "only a held press moves the point";
  // The cross sits on the point: lines 8 pixels to each side.
  float left = 1e9f, right = -1e9f;
  for (const ImDrawList* l : rig.ui.Data()->CmdLists)
    for (const ImDrawVert& v : l->VtxBuffer)
      if (v.col == Rgba(1.0f, 0.8f, 0.2f)) {
        left = std::min(left, v.pos.x);
        right = std::max(right, v.pos.x);
      }
  EXPECT_NEAR(left, map[0].max.x - 8, 1.5f);
  EXPECT_NEAR(right, map[0].max.x + 8, 1.5f);

  ASSERT_TRUE(Click("SPACEPORT"));
  Frame();
  EXPECT_TRUE(ShownAt("spaceport", 230, 690, kValue));
  EXPECT_TRUE(ShownAt("spaceport", 50, 699.5f, kHint));
}

TEST_F(Teleporter, TransitBayStatesDecideWhatTheTransportKeysDo) {
  Basic();
  ASSERT_TRUE(Pick("Drifter"));
  panels.beamDeckShown = 3;
  // The expected label colours are sampled from keys that are on the console anyway, so the test
  // needs no copy of the skin's values. Zero would mean a sample key was not drawn and would make
  // the comparisons below meaningless.
  const ImU32 green = LabelColour("PUR"), orange = LabelColour("+"), red = LabelColour("HOSTILE");
  ASSERT_NE(green, 0u);
  ASSERT_NE(orange, 0u);
  ASSERT_NE(red, 0u);
  // Standing at the console is required only where a transit bay exists: a ship without one may
  // transport from anywhere. The middle case, a bay with nobody at the console, is the one that
  // blocks.
  const struct {
    bool room, atConsole;
    const char* bigKey;
    const char* status;
    ImU32 statusCol;
    bool allowed;
  } cases[] = {
      {false, false, "ENERGIZE", "No transporter room on this ship", kHint, true},
      {true, false, "GO TO TRANSIT BAY", "Transit Bay: deck 3, stand at the console", Rgba(1.0f, 0.6f, 0.3f), false},
      {true, true, "ENERGIZE", "At the console. Shields down, in range", kValue, true},
  };
  for (const auto& c : cases) {
    panels.beamRoom = c.room;
    panels.beamAtConsole = c.atConsole;
    Frame();
    EXPECT_TRUE(ShownAt(c.status, 352, 248, c.statusCol)) << c.status;
    EXPECT_FALSE(rig.ui.Find(c.bigKey).empty()) << c.bigKey;
    // The big key is one key with two labels, so the other label must be gone. Find goes by the
    // whole label: "ENERGIZE: BEAM DOWN" stays on the console and does not count as "ENERGIZE".
    EXPECT_EQ(rig.ui.Find(c.allowed ? "GO TO TRANSIT BAY" : "ENERGIZE").empty(), true) << c.status;
    EXPECT_EQ(LabelColour(c.bigKey), c.allowed ? green : red) << c.status;
    EXPECT_EQ(LabelColour("ENERGIZE: BEAM DOWN"), c.allowed ? green : red) << c.status;
    EXPECT_EQ(LabelColour("BEAM UP FROM POINT"), c.allowed ? orange : red) << c.status;
    EXPECT_TRUE(ShownAt(c.allowed ? "Set a delay, energize," : "Go to the Transit Bay console", 170, 798, kHint))
        << c.status;
    EXPECT_EQ(Shown("then step onto the platform.").size(), c.allowed ? 1u : 0u) << c.status;

    // Cleared before each key, so that a request left by one key cannot pass for the work of the
    // next.
    panels.beamRequest = false;
    ASSERT_TRUE(Click(c.bigKey));
    EXPECT_EQ(rig.TakeSaid(), c.allowed ? Rows{"-1 /tr energize"} : Rows{}) << c.status;
    EXPECT_EQ(panels.beamRequest, c.allowed) << c.status;
    panels.beamRequest = false;
    ASSERT_TRUE(Click("ENERGIZE: BEAM DOWN"));
    // Two messages are a lock and a transport. A blocked key must queue neither, not even the
    // lock.
    EXPECT_EQ(rig.TakeRaw().size(), c.allowed ? 2u : 0u) << c.status;
    EXPECT_EQ(panels.beamRequest, c.allowed) << c.status;
    panels.beamRequest = false;
    panels.beamTime = 0;
    ASSERT_TRUE(Click("BEAM UP FROM POINT"));
    EXPECT_EQ(rig.TakeRaw().size(), c.allowed ? 2u : 0u) << c.status;
    ASSERT_TRUE(Click("LOCK POINT"));
    EXPECT_EQ(rig.TakeRaw(), (Rows{"212 {31, 0, 0, 0}"})) << "a lock needs no console";
  }
}

TEST_F(Teleporter, LogShowsTheNewestSixServerLinesAboutTheTransporter) {
  // Gives the session an own player id, so that lines from 4242 below are the player's own and
  // those from 77 another player's.
  rig.session.world.SetOwnId(4242);
  Basic();
  EXPECT_TRUE(ShownAt("No transporter messages yet. Press STATUS.", 8, 290, kHint));
  // Ten matching server lines, then 120 newer lines none of which belongs in the log: the ten lie outside the newest
  // 120.
  for (int i = 0; i < 10; ++i) rig.Record(133, Line("Old transporter line " + std::to_string(i)));
  Frame();
  EXPECT_EQ(LogTexts(), (Rows{"Old transporter line 4", "Old transporter line 5", "Old transporter line 6",
                              "Old transporter line 7", "Old transporter line 8", "Old transporter line 9"}));
  // Three lines a round make 120, exactly the stretch of chat that is searched. All of them
  // contain transporter words, but two have a player as speaker, and the server's are either in
  // capitals or start with a channel tag.
  for (int i = 0; i < 40; ++i) {
    rig.Record(133, Line("Transporter locked by a player", 77));
    rig.Record(133, Line("My beam is ready", 4242));
    rig.Record(133, Line(i % 2 ? "LOCK BEAM SHIELDS DOWN" : "[Global] Bo: energizing now"));
  }
  Frame();
  EXPECT_EQ(LogTexts(), (Rows{"No transporter messages yet. Press STATUS."}));

  const std::string longLine = "Transporter: " + std::string(80, 'q');
  // All eight belong in the log, so the first two fall out. The line with percent signs must
  // appear as it is, which fails if the text is used as a format. The long line has 93 bytes and
  // is cut to 74.
  const Rows server = {"Transporter room: deck 2",
                       "Energizing in 8 seconds",
                       "Target locked: Vesta",
                       "Low tritium reserve",
                       "%s%s%n beam",
                       "Shields must be down",
                       longLine,
                       "Out of range"};
  for (const std::string& s : server) {
    rig.Record(133, Line(s));
    // The same text from a player follows each server line: a filter going by words alone would
    // show every line twice.
    rig.Record(133, Line(s, 77));
    rig.Record(133, Line("Chatter without the words"));
  }
  Frame();
  const Rows want = {"Target locked: Vesta", "Low tritium reserve",  "%s%s%n beam",
                     "Shields must be down", longLine.substr(0, 74), "Out of range"};
  EXPECT_EQ(LogTexts(), want);
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_TRUE(ShownAt(want[i], 8, 288 + 22.0f * i, kValue)) << i << " " << want[i];
}

TEST_F(Teleporter, SteadyFrameAllocatesNoMoreThanItsCopies) {
  rig.Record(111, OwnShip());
  // Twelve ships and the own ship make the 13 contacts checked below. More targets than rows and
  // more chat than the 120 lines read put the full load on the frame.
  for (std::uint32_t i = 0; i < 12; ++i) rig.Record(171, Ship(50 + i, "Ship " + std::to_string(i), 0.1f * i + 0.1f));
  // Both texts are too long for the buffer inside a std::string, so copying a line costs at least
  // one allocation.
  for (int i = 0; i < 130; ++i)
    rig.Record(133, Line(i % 3 ? "A transporter line long enough to leave the short-string buffer " + std::to_string(i)
                               : "Someone says something long enough",
                         i % 3 == 1 ? 77 : 0));
  const net::SpaceInfo probe = rig.session.world.Space();
  ASSERT_EQ(probe.contacts.size(), 13u);
  Frame();
  ASSERT_TRUE(Pick("Ship 0"));
  Type("X", "300");
  // A moment well ahead keeps the countdown on screen, so that its formatting is part of the
  // measured frame.
  panels.beamTime = ImGui::GetTime() + 100;
  // The first frames let ImGui's buffers grow to their final size. Recording is then switched off,
  // since the harness would otherwise allocate for the texts it collects, and five more frames
  // settle that state.
  rig.ui.Frames(5, draw);
  rig.ui.Record(false);
  rig.ui.Frames(5, draw);
  // Counts only while f runs inside the frame; what ImGui and the harness allocate before and
  // after it is left out.
  const auto count = [&](const std::function<void()>& f) {
    long n = 0;
    rig.ui.Frame([&] {
      test::g_newCount = 0;
      test::g_countNew = true;
      f();
      test::g_countNew = false;
      n = test::g_newCount.load();
    });
    return n;
  };
  const long window = count(draw);
  // This is the budget: one copy of the space data, one of the last 120 chat lines, and the target
  // list built from them. Staying within it means that drawing adds no allocations beyond that
  // amount.
  const long copies = count([&] {
    const net::SpaceInfo space = rig.session.world.Space();
    (void)rig.session.world.ChatTail(120);
    (void)ui::BuildTgts(space, ui::OwnContact(space));
  });
  rig.ui.Record(true);
  EXPECT_GT(copies, 120) << "the chat copy alone allocates its lines";
  EXPECT_LE(window, copies);
}
