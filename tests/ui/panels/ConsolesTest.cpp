// What the bridge consoles share: the star list reader, the target list, the distance and cut texts, the skill
// strip and the console frame, and the short range sensors panel on the headless harness with a real session that
// never logs in. The planet table's cache lives for the process, so the planet fixtures use system ids of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/Rename.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "net/Astro.h"
#include "tests/support/CountingNew.h"
#include "tests/support/WindowRig.h"
#include "tests/support/WorldFixtures.h"
#include "tests/support/WorldPayload.h"
#include "tests/ui/panels/PressDrag.h"
#include "ui/panels/Consoles.h"
#include "ui/panels/Helm.h"
#include "ui/panels/Sheet.h"
#include "ui/panels/ShipRecord.h"
#include "ui/panels/SkillNames.h"
#include "ui/panels/Tactical.h"

namespace {

using Rows = std::vector<std::string>;
using ui::GamePanels;
using ui::Tgt;

// Non-finite inputs for the position, shield strength, allocation level and damage cases. Each
// comparison with NaN is false, so code that tests only for too small or too large lets it
// through; the cases built on these two values pin what a console shows or leaves out instead.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Turns 0xRRGGBB into ImGui's packed colour with full alpha, so tests can compare a drawn vertex
// or text colour exactly. ImGui's default packing puts red in the lowest byte: 0x6F88AA becomes
// 0xFFAA886F.
ImU32 Hex(unsigned rgb) { return IM_COL32((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255, 255); }
// Goes through ImGui's own float conversion, so the expected value is rounded exactly as a colour
// converted by ImGui while drawing. 0.95 becomes 0.95 * 255 + 0.5 = 242.75, cut to 242; a
// hand-written 243 would not match.
ImU32 Rgba(float r, float g, float b) { return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, 1)); }

// Writes the text as a list file in a folder of its own and loads it. The call must report success
// even when some lines are skipped: a bad line costs that line, not the whole list.
std::vector<GamePanels::StarSys> Read(const std::string& text) {
  const std::string dir = test::FreshFolder("stars");
  test::WriteBytes(dir + "systems.txt", text);
  std::vector<GamePanels::StarSys> out;
  EXPECT_TRUE(ui::LoadStarList(dir + "systems.txt", out));
  return out;
}

}  // namespace

// The file's three numbers are millionths, and the reader swaps axes: x is minus the third, y the
// second and z the first. For "1000000 -2000000 3000000" that gives (-3, -2, 1). Kept and skipped
// lines are mixed in one file, and the result must be the kept ones in file order.
TEST(StarList, LinesAsTheConsolesReadThem) {
  struct Star {
    std::string line;
    std::uint32_t id;
    double x, y, z;
    std::string spectral, name;
  };
  // The edges of what is accepted: an empty name, trailing blanks kept while the carriage return
  // goes, the largest 32-bit id and the ends of the signed 64-bit range. A class of 40 letters
  // fills 31 characters and its last 9 run on into the name. Id 12 occurs twice and both stars
  // stay, since the reader does not look for duplicates.
  const std::vector<Star> kept = {
      {"12 1000000 -2000000 3000000 G2V Sol Prime", 12, -3, -2, 1, "G2V", core::Rename("Sol Prime")},
      {"7 0 0 0 K1", 7, 0, 0, 0, "K1", ""},
      {"8 0 0 -1 K1 Blank end  \r", 8, 1e-6, 0, 0, "K1", "Blank end  "},
      {"4294967295 0 0 0 G Widest id", 4294967295u, 0, 0, 0, "G", "Widest id"},
      {"15 -9223372036854775808 0 9223372036854775807 G Ends", 15, -9223372036854.775807, 0, -9223372036854.775808, "G",
       "Ends"},
      {"18 0 0 0 " + std::string(40, 'T') + " Long token", 18, 0, 0, 0, std::string(31, 'T'),
       std::string(9, 'T') + " Long token"},
      {"12 0 0 0 O9 Second twelve", 12, 0, 0, 0, "O9", "Second twelve"},
  };
  // Rejected are a hash in front, a negative id, an id of 2^32, a first number of 2^63, too few
  // fields, letters for a number and an empty line. The least 64-bit value is refused as third
  // number because x is its negative, which has no 64-bit form; the same value is accepted in the
  // first column above.
  const std::vector<std::string> skipped = {
      "#5 1000000 2000000 3000000 K1 Hashed",
      "-5 0 0 0 G Negative",
      "4294967296 0 0 0 G Wide id",
      "13 9223372036854775808 0 0 G Wide a",
      "14 0 0 -9223372036854775808 G No negation",
      "16 0 0 0",
      "17 0 0 x G Letters",
      "",
  };
  std::string text;
  // Alternating the two lists puts bad lines between good ones, so a bad line that upset the
  // reading of its successor would show. There are seven kept lines and eight skipped ones, so the
  // loop runs to the larger size and the file ends with the empty line.
  for (std::size_t i = 0; i < std::max(kept.size(), skipped.size()); ++i) {
    if (i < kept.size()) text += kept[i].line + "\n";
    if (i < skipped.size()) text += skipped[i] + "\n";
  }
  const std::vector<GamePanels::StarSys> stars = Read(text);
  ASSERT_EQ(stars.size(), kept.size());
  for (std::size_t i = 0; i < stars.size(); ++i) {
    const Star& c = kept[i];
    EXPECT_EQ(stars[i].id, c.id) << c.line;
    EXPECT_DOUBLE_EQ(stars[i].x, c.x) << c.line;
    EXPECT_DOUBLE_EQ(stars[i].y, c.y) << c.line;
    EXPECT_DOUBLE_EQ(stars[i].z, c.z) << c.line;
    EXPECT_EQ(stars[i].spectral, c.spectral) << c.line;
    EXPECT_EQ(stars[i].name, c.name) << c.line;
  }
}

// The head is 11 characters, so 500 letters fill the line to 511 and the tail starts exactly at
// the cut. A reader that went on from the cut as if a new line began would return a star 22; one
// that lost its place would miss star 23 on the next line.
TEST(StarList, LongLineKeepsItsFirst511CharactersOnce) {
  // The part past character 511 looks like a line of its own and must not become one.
  const std::string head = "21 0 0 0 G ";
  const std::string line = head + std::string(511 - head.size(), 'a') + "22 0 0 0 G Ghost";
  const std::vector<GamePanels::StarSys> stars = Read(line + "\r\n23 0 0 0 K Next\r\n");
  ASSERT_EQ(stars.size(), 2u);
  EXPECT_EQ(stars[0].id, 21u);
  EXPECT_EQ(stars[0].name, std::string(511 - head.size(), 'a'));
  EXPECT_EQ(stars[1].id, 23u);
  EXPECT_EQ(stars[1].name, "Next");
}

// The loaded flag is set by the first call whether or not a file was there, so both a late file
// and a changed file go unnoticed by the same object. A test that needs a list must therefore
// write it before the first call. Ids may repeat in the list, and the lookup returns the first in
// file order.
TEST(StarList, EnsureSystemsReadsOncePerObjectAndSystemByIdFindsTheFirst) {
  const std::string dir = test::FreshFolder("ensure");
  GamePanels late;
  late.dataDir = dir;
  late.EnsureSystems();  // no file yet
  EXPECT_TRUE(late.systemsLoaded);
  test::WriteBytes(dir + "systems.txt", "3 0 0 0 G Alpha\n4 0 0 0 K Beta\n3 0 0 0 M Alpha Two\n");
  late.EnsureSystems();
  EXPECT_TRUE(late.systems.empty()) << "a file missing at the first call is never read";
  EXPECT_EQ(late.SystemById(3), nullptr);

  GamePanels p;
  p.dataDir = dir;
  p.EnsureSystems();
  ASSERT_EQ(p.systems.size(), 3u);
  test::WriteBytes(dir + "systems.txt", "9 0 0 0 G Later\n");
  p.EnsureSystems();
  EXPECT_EQ(p.systems.size(), 3u);
  ASSERT_NE(p.SystemById(3), nullptr);
  // Compares addresses, not names: the lookup hands out a pointer into the object's own vector, so
  // it holds good only while that vector is not changed.
  EXPECT_EQ(p.SystemById(3), &p.systems[0]);
  EXPECT_EQ(p.SystemById(4)->name, "Beta");
  EXPECT_EQ(p.SystemById(9), nullptr);

  std::vector<GamePanels::StarSys> none;
  EXPECT_FALSE(ui::LoadStarList(dir + "missing.txt", none));
  EXPECT_TRUE(none.empty());
}

namespace {

// Planets of systems 591 and 592 (ids of this program only) in one table.
void Planets() {
  // A static initialiser runs once in the process, so each test or fixture that needs the planets
  // can call this in any order and the table is written and loaded a single time. Star 591 gets a
  // planet at 2^24 + 1, the first whole number a float cannot hold.
  static const bool once = [] {
    const std::string dir = test::FreshFolder("planets");
    test::WriteBytes(dir + "planets.bin", test::PlanetsBin({{591, 1, 5, 0, 0, "Far"},
                                                            {591, 2, 2, 0, 0, "Near"},
                                                            {591, 3, 16777217, 0, 0, "Big"},
                                                            {592, 4, 3, 0, 0, "Elsewhere"}}));
    net::AstroInit(dir);
    return true;
  }();
  (void)once;
}

net::SpaceContact Ship(std::uint32_t id, std::uint32_t system, float x, float y, float z, std::string name = "",
                       std::int32_t standing = 0) {
  net::SpaceContact c;
  c.id = id;
  c.system = system;
  c.x = x;
  c.y = y;
  c.z = z;
  c.name = std::move(name);
  c.standing = standing;
  return c;
}

std::vector<std::string> Names(const std::vector<Tgt>& t) {
  std::vector<std::string> out;
  for (const Tgt& x : t) out.push_back(x.name);
  return out;
}

}  // namespace

// The own ship stands at x = 1, so the contact at 1.5 is 0.5 away, Near 1, Raider 3, Far 4 and Big
// about 16.8 million. The list is the planets and contacts of the own system in one ascending
// order; the own ship, the ship and planet of system 592 and the two positions that are not finite
// drop out.
TEST(Targets, PlanetsAndContactsOfTheOwnSystemNearestFirst) {
  Planets();
  net::SpaceInfo space;
  space.ownShip = 1;
  space.contacts = {Ship(1, 591, 1, 0, 0, "Own"),
                    Ship(2, 591, 1.5f, 0, 0, "", -2000),
                    Ship(3, 592, 1, 0, 0.1f, "Other system"),
                    Ship(4, 591, 1, 3, 0, "Raider", 1500),
                    Ship(5, 591, kNaN, 0, 0, "Broken"),
                    Ship(6, 591, 1, kInf, 0, "Endless")};
  const net::SpaceContact* own = ui::OwnContact(space);
  ASSERT_NE(own, nullptr);
  const std::vector<Tgt> t = ui::BuildTgts(space, own);
  // An empty name is replaced by "contact" while the list is built, so the texts drawn later have
  // something to show. The selection works by name, so two nameless ships cannot be told apart by
  // it.
  ASSERT_EQ(Names(t), (std::vector<std::string>{"contact", "Near", "Raider", "Far", "Big"}));
  EXPECT_DOUBLE_EQ(t[0].distance, 0.5);
  EXPECT_EQ(t[0].id, 2u);
  EXPECT_EQ(t[0].standing, -2000);
  EXPECT_FALSE(t[0].planet);
  EXPECT_TRUE(t[1].planet);
  // Planets carry id 0 and the planet flag. The orders that need a contact's id are tested further
  // down to send nothing, or only a course, when the pick is such an entry.
  EXPECT_EQ(t[1].id, 0u);
  EXPECT_DOUBLE_EQ(t[1].dx, 1.0);
  EXPECT_DOUBLE_EQ(t[2].dy, 3.0);
  EXPECT_EQ(t[2].standing, 1500);
  EXPECT_DOUBLE_EQ(t[3].distance, 4.0);
  // Planet coordinates are taken as floats before the difference: 2^24 + 1 becomes 2^24.
  EXPECT_DOUBLE_EQ(t[4].dx, 16777216.0 - 1.0);
}

// Without an own contact there is no system to filter by and no position to measure from, so the
// list is empty. With one, the three planets of 591 and the other ship make four. A nonzero warp
// word empties it again although the system number is still set.
TEST(Targets, NoneWithoutOwnShipOrInHyperspace) {
  Planets();
  net::SpaceInfo space;
  space.ownShip = 1;
  space.contacts = {Ship(1, 591, 0, 0, 0, "Own"), Ship(2, 591, 1, 0, 0, "Near ship")};
  EXPECT_EQ(ui::BuildTgts(space, nullptr).size(), 0u);
  EXPECT_EQ(ui::BuildTgts(space, ui::OwnContact(space)).size(), 4u);
  space.contacts[0].warp = 1;
  EXPECT_TRUE(ui::BuildTgts(space, ui::OwnContact(space)).empty());

  // Zero means no own ship and 7 is an id that no contact has. Both must give null, the value the
  // list builder and the sensors panel accept for "no own contact".
  space.ownShip = 0;
  EXPECT_EQ(ui::OwnContact(space), nullptr);
  space.ownShip = 7;
  EXPECT_EQ(ui::OwnContact(space), nullptr);
}

// From -3e38 to 3e38 is 6e38, beyond the largest float of about 3.4e38, so the difference becomes
// infinite and the ship is dropped. The planets' differences of 3e38 still fit, and their squares
// of 9e76 fit in a double, so each distance that remains is finite.
TEST(Targets, FarPositionsWhoseDifferenceOverflowsAreLeftOut) {
  Planets();
  net::SpaceInfo space;
  space.ownShip = 1;
  space.contacts = {Ship(1, 591, -3e38f, 0, 0, "Own"), Ship(2, 591, 3e38f, 0, 0, "Beyond"),
                    Ship(3, 591, -3e38f, 1, 0, "Beside")};
  // The planets lie at one float distance (3e38) from there, so their order is open.
  const std::vector<Tgt> t = ui::BuildTgts(space, ui::OwnContact(space));
  std::vector<std::string> names = Names(t);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], "Beside");
  // Sorts from the second name on, because the three planets tie and the order of ties is not part
  // of the contract. Beside, one unit away, has to be first before the sort.
  std::sort(names.begin() + 1, names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Beside", "Big", "Far", "Near"}));
  for (const Tgt& x : t) EXPECT_TRUE(std::isfinite(x.distance)) << x.name;
}

// Short distances are in kilometres at 149,600,000 to the unit: 0.005 gives 748000. Then come two
// decimals, and none from 100 up. The form is chosen before rounding, so 99.999 still has decimals
// and reads "100.00 AU" while 100 reads "100 AU".
TEST(ConsoleText, DistAndCut) {
  const struct {
    double au;
    const char* text;
  } dists[] = {{0.005, "748000 km"}, {0.5, "0.50 AU"},      {99.999, "100.00 AU"}, {100, "100 AU"},
               {0, "0 km"},          {0.0066, "987360 km"}, {1234.4, "1234 AU"}};
  for (const auto& d : dists) EXPECT_EQ(ui::Dist(d.au), d.text) << d.au;

  const std::string nine = "Enterpris";
  const std::string e = "abc\xC3\xA9xyz";  // a two-byte character at bytes 3 and 4
  const std::string euro = "ab\xE2\x82\xAC";
  // The limit counts bytes, but a character is kept whole or not at all. With the two-byte
  // character at bytes 3 and 4, a limit of 4 would split it, so the cut falls back to 3; a limit
  // of 5 keeps it. The three-byte sign after "ab" needs the full 5 bytes. A limit beyond the text
  // returns it unchanged.
  const struct {
    std::string text;
    std::size_t n;
    std::string cut;
  } cuts[] = {{nine, 4, "Ente"},     {nine, 20, nine}, {nine, 9, nine}, {nine, 0, ""},   {e, 4, "abc"},
              {e, 5, "abc\xC3\xA9"}, {e, 3, "abc"},    {euro, 3, "ab"}, {euro, 4, "ab"}, {euro, 5, euro}};
  for (const auto& c : cuts) EXPECT_EQ(ui::Cut(c.text, c.n), c.cut) << c.text << " " << c.n;
}

namespace {

// A console window of design size 815 x 700 drawing `panels` inside the frame.
class Console : public testing::Test {
 protected:
  // The selection and the magnification are globals shared by the consoles, so they are set here
  // and again on the way out; otherwise one test's pick would colour the next one's rows. The
  // frame's end is called only when its begin returned true, which is the contract the collapse
  // test checks.
  Console() {
    ui::g_sel.clear();
    ui::g_mag = 1.0f;
    draw = [this] {
      if (frame.Begin("Test Console", 815, 700, scale, &open)) {
        if (panels) panels();
        frame.End(reserveW, reserveH);
      }
    };
  }
  // The sheet places are put back as well, since the skill strip test fills in two of them and
  // later tests expect "--" for values without a place.
  ~Console() override {
    ui::g_sel.clear();
    ui::g_mag = 1.0f;
    ui::g_sheetPlaces = {};
  }

  // Converts a design point to the screen with the origin the frame found during its last drawing,
  // so at least one frame must have run. Scale applies to the offset only, not to the origin.
  ImVec2 At(float x, float y) const {
    return ImVec2(frame.layout.origin.x + scale * x, frame.layout.origin.y + scale * y);
  }
  // The drawn texts equal to text.
  std::vector<test::ImGuiHarness::Drawn> Shown(const std::string& text) const { return rig.ui.FindText(text); }
  // Draws one more frame after the click. The panels show a change of pick or setting from the
  // next frame on, so without it a test would read the picture from before its own click.
  bool Click(const std::string& label) {
    const bool ok = rig.ui.Click(label, draw);
    rig.ui.Frame(draw);
    return ok;
  }

  test::WindowRig rig;
  ui::ConsoleFrame frame;
  float scale = 1.0f;
  bool open = true;
  // The size of the drawing in design units, passed to the frame's end, which makes it the
  // window's content size. Tests that place a second panel lower down raise the height to 435 +
  // 196.
  float reserveW = 322, reserveH = 196;
  std::function<void()> panels;
  std::function<void()> draw;
};

// Compares each axis by itself. With the default of 0.6, a half-pixel shift passes and a whole
// pixel fails.
bool Near(ImVec2 a, ImVec2 b, float d = 0.6f) { return std::fabs(a.x - b.x) <= d && std::fabs(a.y - b.y) <= d; }

}  // namespace

// At scale 1.25 the first size is 815 * 1.25 = 1018.75, cut to 1018, by 875. The drawing reserved
// is 2500 by 1875, larger than the window, so there is something to scroll; the wheel must still
// leave the scroll position at zero, because scrolling would move the drawing away from its
// origin.
TEST_F(Console, FrameSizesOnFirstUseReservesTheDrawingAndNeverScrolls) {
  scale = 1.25f;
  reserveW = 2000;  // larger than the window
  reserveH = 1500;
  rig.ui.Frames(2, draw);
  ImGuiWindow* w = ImGui::FindWindowByName("Test Console");
  ASSERT_NE(w, nullptr);
  EXPECT_FLOAT_EQ(w->Size.x, std::trunc(815 * 1.25f));
  EXPECT_FLOAT_EQ(w->Size.y, std::trunc(700 * 1.25f));
  EXPECT_TRUE(w->Flags & ImGuiWindowFlags_NoScrollbar);
  EXPECT_TRUE(w->Flags & ImGuiWindowFlags_NoScrollWithMouse);
  EXPECT_FLOAT_EQ(w->ContentSize.x, 2000 * 1.25f);
  EXPECT_FLOAT_EQ(w->ContentSize.y, 1500 * 1.25f);
  EXPECT_FLOAT_EQ(frame.layout.origin.x, w->Pos.x + ImGui::GetStyle().WindowPadding.x);
  EXPECT_FLOAT_EQ(frame.layout.origin.y, w->DC.CursorStartPos.y);
  EXPECT_GT(frame.layout.origin.y, w->Pos.y + ImGui::GetStyle().WindowPadding.y) << "below the title bar";
  EXPECT_FLOAT_EQ(frame.layout.scale, 1.25f);

  rig.ui.Mouse(w->Pos.x + 100, w->Pos.y + 200);
  rig.ui.Wheel(-5);
  rig.ui.Frames(2, draw);
  EXPECT_EQ(w->Scroll.y, 0.0f);

  // The user's size stays.
  rig.ui.Frame([&] {
    ImGui::SetWindowSize("Test Console", ImVec2(500, 400));
    draw();
  });
  rig.ui.Frames(2, draw);
  EXPECT_FLOAT_EQ(w->Size.x, 500);
  EXPECT_FLOAT_EQ(w->Size.y, 400);
}

TEST_F(Console, CollapsedFrameEndsAndPopsWithoutDrawing) {
  int drawn = 0;
  panels = [&] { ++drawn; };
  rig.ui.Frame(draw);
  EXPECT_EQ(drawn, 1);
  // Wraps a frame in a check of ImGui's stacks. When the window is collapsed the frame's begin
  // returns false and its end is not called, so begin itself must pop its colours and style
  // variables and end the window. Anything left over would shift the style of each window drawn
  // later in the frame.
  auto collapsed = [&](bool on) {
    return [&, on] {
      const int colours = GImGui->ColorStack.Size, vars = GImGui->StyleVarStack.Size;
      const int windows = GImGui->CurrentWindowStack.Size;
      ImGui::SetNextWindowCollapsed(on);
      draw();
      EXPECT_EQ(GImGui->ColorStack.Size, colours);
      EXPECT_EQ(GImGui->StyleVarStack.Size, vars);
      EXPECT_EQ(GImGui->CurrentWindowStack.Size, windows);
    };
  };
  // Two collapsed frames leave the count at 1, so the panels are not even called; opening it again
  // resumes with the next frame.
  rig.ui.Frames(2, collapsed(true));
  EXPECT_EQ(drawn, 1);
  rig.ui.Frame(collapsed(false));
  EXPECT_EQ(drawn, 2);
}

// The strip returns the height it used: 28 for its heading and 15 a row, so six rows give 118.
// Callers add this to the strip's top to know how much canvas to reserve.
TEST_F(Console, SkillStripRowsByIndexValueAndEffect) {
  float height = -1;
  std::vector<int> skills;
  panels = [&] { height = ui::SkillStrip(rig.session, frame.layout, 100, 790, skills); };
  rig.ui.Frame(draw);
  EXPECT_FLOAT_EQ(height, 28);
  ASSERT_EQ(rig.ui.Texts().size(), 1u);
  EXPECT_EQ(rig.ui.Texts()[0].text, "OPERATOR SKILLS (RISE BY USING THIS CONSOLE)");

  // Without a sheet every value is "--" and every effect the one of 0.
  skills.assign(ui::kHelmSkills.begin(), ui::kHelmSkills.end());
  skills.push_back(99);
  skills.push_back(-3);
  rig.ui.Frame(draw);
  EXPECT_FLOAT_EQ(height, 28 + 15 * 6);
  // Collects the texts at one column of row i: the strip starts at y = 100, the first row 20 below
  // it and the rest 15 apart. Two texts on the same spot come back joined by a bar, so a value
  // drawn twice fails the comparison.
  auto row = [&](int i, float x) {
    std::string out;
    for (const auto& d : rig.ui.Texts())
      if (Near(d.pos, At(x, 100 + 20 + 15.0f * i))) out += (out.empty() ? "" : "|") + d.text;
    return out;
  };
  const Rows none = {"Astrogation|--|enemy hit chance x1.00",
                     "Starship Combat Tactics|--|beam / torpedo damage x1.00",
                     "Starship Weaponry Technology|--|hit chance x1.00",
                     "Hyperdrive Technology|--|",
                     "Starship Weaponry Technology|--|",
                     "Cooking|--|"};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(row(i, 8) + "|" + row(i, 250) + "|" + row(i, 310), none[static_cast<std::size_t>(i)]) << i;
  EXPECT_EQ(Shown("Astrogation")[0].col, Hex(0x8AA6C8));
  EXPECT_EQ(Shown("--")[0].col, Hex(0xCFE3FF));
  EXPECT_EQ(Shown("enemy hit chance x1.00")[0].col, Hex(0x6F88AA));

  // A sheet whose skill 29 has a known place (12.34 points) and whose skill 36 has none.
  wt::Bytes block(12 + 1304, 0);
  wt::Put(block, 8, 1304);
  wt::Put(block, 12 + 8 * 30, 1234);
  wt::Put(block, 12 + 8 * 38, 5000);
  ui::g_sheetPlaces[ui::kSheetSkill0 + 29] = 8 * 30;
  ui::g_sheetPlaces[ui::kSheetSkill0 + 37] = 8 * 38;
  rig.Record(120, block);
  ASSERT_TRUE(rig.session.world.Stats().valid);
  rig.ui.Frame(draw);
  EXPECT_EQ(row(0, 8) + "|" + row(0, 250) + "|" + row(0, 310), "Astrogation|12.3|enemy hit chance x0.96");
  EXPECT_EQ(row(1, 250) + "|" + row(1, 310), "--|beam / torpedo damage x1.00");
  EXPECT_EQ(row(2, 250) + "|" + row(2, 310), "50.0|hit chance x1.20");
  EXPECT_EQ(row(4, 250), "--") << "an index outside the table has no value";
}

namespace {

// Nine targets T0 .. T8 (T0, T3 and T6 planets), nearest first, their dots at least 9 pixels apart.
constexpr double kNineFar = 13.856406460551018;  // T8's distance
// Already in ascending distance, 5, 6, 7, 8, 9, 9.38, 9.90, 11.09 and 13.86, because the panel is
// handed a list sorted by the target builder. Ships get id 100 + index and planets 0, so T1 is the
// 101 seen in the identify order below.
std::vector<Tgt> Nine() {
  std::vector<Tgt> t;
  const double at[9][3] = {{5, 0, 0},   {0, 6, 0}, {0, 0, 7},   {-8, 0, 0}, {0, -9, 0},
                           {-6, 6, -4}, {7, 7, 0}, {-7, -7, 5}, {8, -8, -8}};
  for (int i = 0; i < 9; ++i) {
    Tgt x;
    x.name = "T" + std::to_string(i);
    x.dx = at[i][0];
    x.dy = at[i][1];
    x.dz = at[i][2];
    x.distance = std::sqrt(x.dx * x.dx + x.dy * x.dy + x.dz * x.dz);
    x.planet = i % 3 == 0;
    x.id = x.planet ? 0 : 100 + i;
    t.push_back(x);
  }
  return t;
}

// The design point of a target's dot: A + (B - A) x (u, v) + (C - A) x f.
ImVec2 Dot(const Tgt& t, double range, float y) {
  // Maps a difference of -range to range onto 0 to 1 and holds anything beyond at the ends. For T8
  // at (8, -8, -8) and a range of 1.1 * 13.856 = 15.24, the unit values are 0.762 for x, 0.762 for
  // minus y and 0.238 for z. The dot then lies at x = 165 + 67.1 + 5.7 = 237.8 and y = 62 + 68.6 -
  // 4.3 = 126.3.
  auto unit = [&](double d) { return static_cast<float>(std::clamp(d / range, -1.0, 1.0) * 0.5 + 0.5); };
  return ImVec2(165 + 88 * unit(t.dx) + 24 * unit(t.dz), y + 62 + 90 * unit(-t.dy) - 18 * unit(t.dz));
}

// Draws the sensors panel inside the console frame with a target list the test sets directly, so
// no session record is needed. The base class calls the panel function each frame and it reads the
// members then, so a changed list, own contact or top edge takes effect with the next frame.
class Sensors : public Console {
 protected:
  Sensors() {
    own.id = 1;
    panels = [this] { ui::Srs(rig.session, frame.layout, scale, top, ownPtr, tgts, &status); };
  }
  // Screen positions of the white dots of the last frame: the means of white vertices within 4 pixels of each
  // other.
  std::vector<ImVec2> WhiteDots() const {
    std::vector<std::vector<ImVec2>> groups;
    for (const ImDrawList* l : rig.ui.Data()->CmdLists)
      for (const ImDrawVert& v : l->VtxBuffer) {
        if (v.col != IM_COL32_WHITE) continue;
        bool placed = false;
        for (auto& g : groups)
          if (Near(g[0], v.pos, 4)) {
            g.push_back(v.pos);
            placed = true;
            break;
          }
        if (!placed) groups.push_back({v.pos});
      }
    std::vector<ImVec2> out;
    for (const auto& g : groups) {
      ImVec2 m(0, 0);
      for (const ImVec2& p : g) m = ImVec2(m.x + p.x / g.size(), m.y + p.y / g.size());
      out.push_back(m);
    }
    return out;
  }
  // Returns the colour of the first text with this name, which is the list row; a picked target's
  // name is drawn a second time beside its dot. Zero means the name was not drawn.
  ImU32 RowColour(const std::string& name) const {
    const auto d = Shown(name);
    return d.empty() ? 0 : d[0].col;
  }

  float top = 0;
  net::SpaceContact own;
  const net::SpaceContact* ownPtr = &own;
  std::vector<Tgt> tgts;
  std::string status;
};

}  // namespace

// Rows start at y = 36 and are 15 high, so eight of them end at 156, where "More ..." takes the
// ninth place. The list is limited but the box is not: T8 has no row and still has its dot. The
// magnification text is 512 times the factor, so factor 1 reads 512.
TEST_F(Sensors, NineTargetsEightRowsMoreAndNineDotsInTheBox) {
  tgts = Nine();
  rig.ui.Frames(2, draw);
  const auto rows = rig.ui.Find("row");
  ASSERT_EQ(rows.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    const std::string name = "T" + std::to_string(i);
    EXPECT_TRUE(Near(rows[static_cast<std::size_t>(i)].min, At(6, 36 + 15.0f * i), 1)) << i;
    ASSERT_EQ(Shown(name).size(), 1u) << name;
    EXPECT_TRUE(Near(Shown(name)[0].pos, At(6, 36 + 15.0f * i))) << name;
    EXPECT_EQ(Shown(name)[0].col, i % 3 == 0 ? Hex(0xCFE3FF) : Rgba(0.95f, 0.95f, 0.95f)) << name;
  }
  EXPECT_TRUE(Shown("T8").empty());
  ASSERT_EQ(Shown("More ...").size(), 1u);
  EXPECT_TRUE(Near(Shown("More ...")[0].pos, At(6, 156)));
  ASSERT_EQ(Shown("Mag : 512").size(), 1u);
  EXPECT_TRUE(Near(Shown("Mag : 512")[0].pos, At(6, 20)));

  const std::vector<ImVec2> dots = WhiteDots();
  ASSERT_EQ(dots.size(), 9u);
  for (const Tgt& t : tgts) {
    // The box reaches 1.1 times the farthest target's distance, so at factor 1 even T8 stays a
    // little inside the faces. Each target needs a dot within one pixel of its computed place.
    const ImVec2 want = Dot(t, 1.1 * kNineFar, 0);
    bool found = false;
    for (const ImVec2& p : dots) found = found || Near(p, At(want.x, want.y), 1.0f);
    EXPECT_TRUE(found) << t.name << " at " << want.x << ", " << want.y;
  }
  // The ninth is picked by its dot (on the press) and shows as picked from the next frame on.
  const ImVec2 ninth = Dot(tgts[8], 1.1 * kNineFar, 0);
  // Moves the mouse and draws a frame before pressing, because ImGui works out which item is
  // hovered while drawing. The pick is made on the press; the name beside the dot is missing in
  // that frame and comes with the next.
  rig.ui.Mouse(At(ninth.x, ninth.y).x, At(ninth.x, ninth.y).y);
  rig.ui.Frame(draw);
  rig.ui.Button(true);
  rig.ui.Frame(draw);
  EXPECT_EQ(ui::g_sel, "T8");
  EXPECT_TRUE(Shown("T8").empty());
  rig.ui.Button(false);
  rig.ui.Frame(draw);
  ASSERT_EQ(Shown("T8").size(), 1u);
  EXPECT_TRUE(Near(Shown("T8")[0].pos, At(ninth.x + 8, ninth.y - 8), 1));
  EXPECT_EQ(Shown("T8")[0].col, IM_COL32_WHITE);
  // Its dot turns gold and larger, with a cross line 8 either side.
  float left = 1e9f, right = -1e9f;
  for (const ImDrawList* l : rig.ui.Data()->CmdLists)
    for (const ImDrawVert& v : l->VtxBuffer)
      if (v.col == Rgba(1.0f, 0.9f, 0.2f) && std::fabs(v.pos.y - At(ninth.x, ninth.y).y) < 4) {
        left = std::min(left, v.pos.x);
        right = std::max(right, v.pos.x);
      }
  EXPECT_NEAR(left, At(ninth.x - 8, 0).x, 1.0f);
  EXPECT_NEAR(right, At(ninth.x + 8, 0).x, 1.0f);
}

// A press on a dot picks it, and dragging on from there leaves the window where it is.
TEST_F(Sensors, PressAndDragOnADotPicksItAndMovesNoWindow) {
  // The ninth target is used because it has no list row, so the pick can only have come from its
  // dot. The helper returns how far the window moved, which must be exactly zero.
  tgts = Nine();
  rig.ui.Frames(2, draw);
  const ImVec2 ninth = Dot(tgts[8], 1.1 * kNineFar, 0);
  const ImVec2 moved = paneltest::PressDrag(rig.ui, At(ninth.x, ninth.y), ImVec2(90, 70), draw, "Test Console");
  EXPECT_EQ(moved.x, 0);
  EXPECT_EQ(moved.y, 0);
  EXPECT_EQ(ui::g_sel, "T8");
}

TEST_F(Sensors, DotsSitOnTheirAxesAndPileOnTheFacesWhenMagnified) {
  struct Case {
    double dx, dy, dz;
    float mag;
    ImVec2 at;  // design point
  };
  // The centre is (165 + 44 + 12, 62 + 45 - 9) = (221, 98). A target at distance 10 gives a range
  // of 11, so 10 along x moves the dot 44 * 10 / 11 = 40 to the right. At factor 2 the range is
  // 5.5 and the dot stops at the face, x = 265. At factor 4 all three axes are held, which puts it
  // on the corner (165, 152).
  const std::vector<Case> cases = {
      {10, 0, 0, 1, {221 + 44 / 1.1f, 98}},
      {0, 10, 0, 1, {221, 98 - 45 / 1.1f}},
      {0, 0, 10, 1, {221 + 12 / 1.1f, 98 - 9 / 1.1f}},
      {-10, 0, 0, 1, {221 - 44 / 1.1f, 98}},
      {10, 0, 0, 2, {265, 98}},
      {-4, -4, -4, 4, {165, 152}},
      {0, 0, 0, 1, {221, 98}},
  };
  // The panel is drawn 435 lower down, so a dot placed from the window's origin instead of the
  // panel's top would miss by that much.
  top = 435;
  reserveH = 435 + 196;
  for (const Case& c : cases) {
    Tgt t;
    t.name = "Dot";
    t.dx = c.dx;
    t.dy = c.dy;
    t.dz = c.dz;
    t.distance = 10;
    tgts = {t};
    ui::g_mag = c.mag;
    rig.ui.Frame(draw);
    const std::vector<ImVec2> dots = WhiteDots();
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_TRUE(Near(dots[0], At(c.at.x, 435 + c.at.y), 0.5f))
        << c.dx << " " << c.dy << " " << c.dz << " mag " << c.mag << ": " << dots[0].x - frame.layout.origin.x << ", "
        << dots[0].y - frame.layout.origin.y - 435;
  }
}

// From no pick the step goes to the first entry, the nearest, and from the last back to the first.
// The button and the Tab key must follow the same order, since both move one shared selection.
TEST_F(Sensors, NextFromNothingPicksTheNearestAndWrapsAndTabDoesTheSame) {
  tgts = Nine();
  rig.ui.Frames(2, draw);
  ASSERT_TRUE(Click("NEXT"));
  EXPECT_EQ(ui::g_sel, "T0");
  ASSERT_TRUE(Click("NEXT"));
  EXPECT_EQ(ui::g_sel, "T1");
  ui::g_sel = "T8";
  ASSERT_TRUE(Click("NEXT"));
  EXPECT_EQ(ui::g_sel, "T0");

  ui::g_sel.clear();
  rig.ui.Press(ImGuiKey_Tab, draw);
  EXPECT_EQ(ui::g_sel, "T0");
  ui::g_sel = "T8";
  rig.ui.Press(ImGuiKey_Tab, draw);
  EXPECT_EQ(ui::g_sel, "T0");
  // A held key fires once.
  rig.ui.Key(ImGuiKey_Tab, true);
  rig.ui.Frames(60, draw);
  rig.ui.Key(ImGuiKey_Tab, false);
  rig.ui.Frame(draw);
  EXPECT_EQ(ui::g_sel, "T1");

  // Another window has the focus: Tab is not the console's.
  auto both = [&] {
    draw();
    ImGui::Begin("Elsewhere");
    ImGui::End();
  };
  rig.ui.Frame(both);
  rig.ui.Frame([&] {
    both();
    ImGui::SetWindowFocus("Elsewhere");
  });
  rig.ui.Press(ImGuiKey_Tab, both);
  EXPECT_EQ(ui::g_sel, "T1");

  // Nothing to pick.
  tgts.clear();
  rig.ui.Frame([&] {
    draw();
    ImGui::SetWindowFocus("Test Console");
  });
  ASSERT_TRUE(Click("NEXT"));
  rig.ui.Press(ImGuiKey_Tab, draw);
  EXPECT_EQ(ui::g_sel, "T1");
}

TEST_F(Sensors, HostileAndNearestPickShipsOnlyAndPurClears) {
  auto make = [](const std::string& name, double d, bool planet, std::int32_t standing) {
    Tgt t;
    t.name = name;
    t.distance = t.dx = d;
    t.planet = planet;
    t.id = planet ? 0 : 50 + static_cast<std::uint32_t>(d);
    t.standing = standing;
    return t;
  };
  // Hostile means a standing below -1000: Trader at exactly -1000 is passed over and Pirate at
  // -1001 is the nearest that counts, before the worse but farther fourth. Rock is nearest of all
  // and has the standing, but is a planet, so neither key takes it.
  tgts = {make("Rock", 1, true, -5000), make("Trader", 2, false, -1000), make("Pirate", 3, false, -1001),
          make("Worse", 4, false, -9000)};
  rig.ui.Frames(2, draw);
  ASSERT_TRUE(Click("HOSTILE"));
  EXPECT_EQ(ui::g_sel, "Pirate");
  ASSERT_TRUE(Click("NEAREST"));
  EXPECT_EQ(ui::g_sel, "Trader");
  ASSERT_TRUE(Click("PUR"));
  EXPECT_EQ(ui::g_sel, "");

  tgts = {make("Rock", 1, true, -5000), make("Trader", 2, false, -1000)};
  ui::g_sel = "Rock";
  rig.ui.Frame(draw);
  ASSERT_TRUE(Click("HOSTILE"));
  EXPECT_EQ(ui::g_sel, "Rock") << "no hostile ship: the pick stays";
  tgts = {make("Rock", 1, true, -5000)};
  ui::g_sel.clear();
  ASSERT_TRUE(Click("NEAREST"));
  ASSERT_TRUE(Click("HOSTILE"));
  EXPECT_EQ(ui::g_sel, "") << "a planet is never picked by either";
}

// ACT sends message 177 with the picked contact's id. A planet has no id to send, and a name that
// is no longer in the list finds no target, so both clicks stay silent instead of sending 0.
TEST_F(Sensors, ActIdentifiesAContactOnlyAndMagnificationStaysInItsRange) {
  tgts = Nine();
  ui::g_sel = "T0";  // a planet
  rig.ui.Frames(2, draw);
  ASSERT_TRUE(Click("ACT"));
  EXPECT_TRUE(rig.TakeRaw().empty());
  ui::g_sel = "T1";
  rig.ui.Frame(draw);
  ASSERT_TRUE(Click("ACT"));
  EXPECT_EQ(rig.TakeRaw(), (Rows{"177 {101}"}));
  ui::g_sel = "Gone";
  rig.ui.Frame(draw);
  ASSERT_TRUE(Click("ACT"));
  EXPECT_TRUE(rig.TakeRaw().empty());

  // Each click doubles the factor: six of them go from 1 to 64, which reads 512 * 64 = 32768, and
  // the seventh changes nothing.
  const std::vector<std::string> up = {"Mag : 1024",  "Mag : 2048",  "Mag : 4096", "Mag : 8192",
                                       "Mag : 16384", "Mag : 32768", "Mag : 32768"};
  for (const std::string& want : up) {
    ASSERT_TRUE(Click("MAG+"));
    EXPECT_EQ(Shown(want).size(), 1u) << want;
  }
  EXPECT_FLOAT_EQ(ui::g_mag, 64);
  ui::g_mag = 1;
  // Halving goes 256, 128, 64, 32 and 16 at a factor of 0.03125. The next half is held at 0.03,
  // and 512 * 0.03 = 15.36 shows as 15. The factor must not reach zero, since the range is divided
  // by it.
  const std::vector<std::string> down = {"Mag : 256", "Mag : 128", "Mag : 64", "Mag : 32",
                                         "Mag : 16",  "Mag : 15",  "Mag : 15"};
  for (const std::string& want : down) {
    ASSERT_TRUE(Click("MAG-"));
    EXPECT_EQ(Shown(want).size(), 1u) << want;
  }
  EXPECT_FLOAT_EQ(ui::g_mag, 0.03f);
}

TEST_F(Sensors, ActIsLitOnlyForAContact) {
  tgts = Nine();
  // Counts vertices of the lit colour inside the key's rectangle. An unlit key must have none at
  // all, so the mouse has to be elsewhere: hovering draws an outline in the kind colour too.
  const auto actFill = [&] {
    // A lit key is filled in its kind colour (kind 0).
    const ImU32 green = Hex(ui::skin::KindHex(0));
    const auto act = rig.ui.Find("ACT");
    int n = 0;
    for (const ImDrawList* l : rig.ui.Data()->CmdLists)
      for (const ImDrawVert& v : l->VtxBuffer)
        if (v.col == green && v.pos.x >= act[0].min.x && v.pos.x <= act[0].max.x && v.pos.y >= act[0].min.y &&
            v.pos.y <= act[0].max.y)
          ++n;
    return n;
  };
  ui::g_sel = "T0";
  rig.ui.Frames(2, draw);
  EXPECT_EQ(actFill(), 0);
  ui::g_sel = "T1";
  rig.ui.Frame(draw);
  EXPECT_GT(actFill(), 0);
}

// The target lies 3 units along x, so the course is a quarter turn: 1.5708 radians, sent as 1571
// thousandths with a pitch of 0. Message 180 with 50 follows only for a ship and only while the
// own speed is under 1. The names show two limits, 17 bytes in the list and 14 beside the dot.
TEST_F(Sensors, CourseOrderTurnsTowardThePickAndClosesOnAStoppedShip) {
  const std::string longName = "Independence Forever";  // 20 bytes
  struct Case {
    const char* what;
    bool planet;
    float speed;
    bool withOwn;
    Rows sent;
  };
  const std::vector<Case> cases = {
      {"planet while stopped", true, 0, true, {"179 {1571, 0, 999}"}},
      {"ship at full speed", false, 1.0f, true, {"179 {1571, 0, 999}"}},
      {"ship while stopped", false, 0.99f, true, {"179 {1571, 0, 999}", "180 {50}"}},
      {"ship without own contact", false, 0, false, {"179 {1571, 0, 999}"}},
  };
  for (const Case& c : cases) {
    Tgt t;
    t.name = longName;
    t.dx = t.distance = 3;
    t.planet = c.planet;
    t.id = c.planet ? 0 : 77;
    tgts = {t};
    own.speed = c.speed;
    ownPtr = c.withOwn ? &own : nullptr;
    status.clear();
    ui::g_sel = longName;
    rig.ui.Frame(draw);
    ASSERT_TRUE(Click("+"));
    EXPECT_EQ(rig.TakeRaw(), c.sent) << c.what;
    EXPECT_EQ(status, "Heading for " + longName) << c.what;
    EXPECT_EQ(Shown("Independence Fore").size(), 1u) << "17 bytes in the list";
    EXPECT_EQ(Shown("Independence F").size(), 1u) << "14 beside the dot";
  }
  // Without a pick the key neither sends nor touches the status line, so the last report stays
  // readable.
  ui::g_sel.clear();
  status = "kept";
  ASSERT_TRUE(Click("+"));
  EXPECT_TRUE(rig.TakeRaw().empty());
  EXPECT_EQ(status, "kept");
}

// A pick is stored as a name. The row's colour is decided while the list is drawn, so the frame
// that handles the click still draws the old state and the next one draws the new.
TEST_F(Sensors, RowPickShowsFromTheNextFrameAndTheNearerTwinIsSelected) {
  tgts = Nine();
  rig.ui.Frames(2, draw);
  const auto rows = rig.ui.Find("row");
  ASSERT_EQ(rows.size(), 8u);
  rig.ui.Click(rows[4].Centre().x, rows[4].Centre().y, draw);
  EXPECT_EQ(ui::g_sel, "T4");
  EXPECT_EQ(RowColour("T4"), Rgba(0.95f, 0.95f, 0.95f)) << "the click's own frame still shows the old pick";
  rig.ui.Frame(draw);
  EXPECT_EQ(RowColour("T4"), Rgba(0.4f, 0.5f, 1.0f));

  // Two targets share a name, and the first in the list, which is the nearer, has to stand for
  // both: one row lit, the name beside that dot, and NEXT going on from index 1 to T2. Taking the
  // other twin at index 5 would give T6.
  tgts[1].name = "Twin";
  tgts[5].name = "Twin";
  ui::g_sel = "Twin";
  rig.ui.Frame(draw);
  const auto twins = Shown("Twin");
  ASSERT_EQ(twins.size(), 3u);  // two rows and the name beside the dot
  int selected = 0;
  for (const auto& d : twins)
    if (d.col == Rgba(0.4f, 0.5f, 1.0f)) {
      ++selected;
      EXPECT_TRUE(Near(d.pos, At(6, 36 + 15)));
    }
  EXPECT_EQ(selected, 1);
  const ImVec2 nearer = Dot(tgts[1], 1.1 * kNineFar, 0);
  bool besideNearer = false;
  for (const auto& d : twins) besideNearer = besideNearer || Near(d.pos, At(nearer.x + 8, nearer.y - 8), 1);
  EXPECT_TRUE(besideNearer);
  ASSERT_TRUE(Click("NEXT"));
  EXPECT_EQ(ui::g_sel, "T2");
}

// "hyperspace" needs an own contact with a nonzero warp word; without an own contact the panel
// falls back to "no contacts". The text takes the place of the first row, so there are no rows and
// no dots.
TEST_F(Sensors, EmptyListSaysHyperspaceOrNoContacts) {
  const struct {
    bool withOwn;
    std::uint32_t warp;
    const char* text;
  } cases[] = {{true, 1, "hyperspace"}, {true, 0, "no contacts"}, {false, 0, "no contacts"}};
  for (const auto& c : cases) {
    own.warp = c.warp;
    ownPtr = c.withOwn ? &own : nullptr;
    rig.ui.Frame(draw);
    ASSERT_EQ(Shown(c.text).size(), 1u) << c.text;
    EXPECT_EQ(Shown(c.text)[0].col, Hex(0x6F88AA));
    EXPECT_TRUE(Near(Shown(c.text)[0].pos, At(6, 36)));
    EXPECT_TRUE(rig.ui.Find("row").empty());
    EXPECT_TRUE(WhiteDots().empty());
  }
}

// Both panels draw the same labels in one window, and ImGui identifies an item by a hash of its
// label and the id stack. Equal ids would make one click count for both. Two panels with 8 rows
// and 8 keys each must give 32 different ids; row 10 of the combined list is the second panel's
// third row, T2.
TEST_F(Sensors, TwoPanelsInOneWindowKeepTheirKeysApart) {
  tgts = Nine();
  reserveH = 435 + 196;
  panels = [this] {
    ui::Srs(rig.session, frame.layout, scale, 0, ownPtr, tgts, nullptr);
    ui::Srs(rig.session, frame.layout, scale, 435, ownPtr, tgts, nullptr);
  };
  rig.ui.Frames(2, draw);
  std::set<unsigned> ids;
  for (const char* label : {"row", "NEXT", "HOSTILE", "NEAREST", "PUR", "ACT", "MAG+", "MAG-", "+"})
    for (const auto& item : rig.ui.Find(label)) ids.insert(item.id);
  EXPECT_EQ(ids.size(), 16u + 2 * 8u) << "every row and key has an id of its own";
  const auto next = rig.ui.Find("NEXT");
  ASSERT_EQ(next.size(), 2u);
  EXPECT_TRUE(Near(next[1].min, At(6, 435 + 170), 1));
  rig.ui.Click(next[1].Centre().x, next[1].Centre().y, draw);
  EXPECT_EQ(ui::g_sel, "T0") << "one click, one step";
  const auto rows = rig.ui.Find("row");
  rig.ui.Click(rows[10].Centre().x, rows[10].Centre().y, draw);
  EXPECT_EQ(ui::g_sel, "T2");
}

// Names come from the server, so they have to be drawn as plain text. If one were used as a
// format, "%n" would write to memory and "%s" would read arguments that are not there. The name
// must come out twice, in the row and beside the dot.
TEST_F(Sensors, ServerNamesAreNeverFormats) {
  Tgt t;
  t.name = "%s%s%n";
  t.dx = t.distance = 1;
  tgts = {t};
  ui::g_sel = t.name;
  rig.ui.Frames(2, draw);
  EXPECT_EQ(Shown("%s%s%n").size(), 2u);
}

// Both counts start at 1 for strength 0 and stop at 5, but their steps differ. A second ring comes
// at 21 and a second line at 25; at 99.9 there are already five rings but four lines. Negative
// values and NaN give none. Infinity and 1e30 must be held before any conversion to int, which is
// undefined for values that do not fit.
TEST(TacticalRules, ShieldRingsAndLinesCapAtFullStrength) {
  const struct {
    float v;
    int arcs, lines;
  } cases[] = {{-1, 0, 0}, {-0.0001f, 0, 0}, {kNaN, 0, 0},  {0, 1, 1},   {20, 1, 1},     {20.99f, 1, 1}, {21, 2, 1},
               {24, 2, 1}, {25, 2, 2},       {99.9f, 5, 4}, {100, 5, 5}, {100.5f, 5, 5}, {1e30f, 5, 5},  {kInf, 5, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(ui::ShieldArcs(c.v), c.arcs) << c.v;
    EXPECT_EQ(ui::ShieldLines(c.v), c.lines) << c.v;
  }
  // Tries each id below 2000, so an id wrongly added to a range fails as surely as one left out.
  // Launchers show their loaded count in the weapon cells, and other weapons a condition bar.
  std::set<std::uint32_t> launchers;
  for (std::uint32_t id = 0; id < 2000; ++id)
    if (ui::IsLauncher(id)) launchers.insert(id);
  EXPECT_EQ(launchers, (std::set<std::uint32_t>{923, 924, 925, 926, 927, 928, 929, 1037, 1038, 1039, 1040, 1132, 1133,
                                                1134, 1135, 1221, 1232}));
}

namespace {

// The own ship's id, a system without planets for most tactical tests, so that ships are the only
// targets, and another system for contacts that should be ignored.
constexpr std::uint32_t kOwnId = 100;
constexpr std::uint32_t kTacSystem = 593;  // no planets
constexpr std::uint32_t kAway = 594;

// Message 171: another ship at (x, 0, 0) of a class.
wt::Bytes ShipMsg(std::uint32_t id, const std::string& name, std::int32_t standing, float x,
                  std::uint32_t system = kTacSystem, std::uint32_t cls = 0) {
  // The ship record starts 8 bytes into the message: its class is the word at 4 and its position
  // three floats from 128 on. The helm fixture uses the same place to add y at 132 and z at 136.
  wt::Bytes p = wt::OtherShip(id, system, name, standing);
  wt::Put(p, 8 + 4, cls);
  wt::PutF(p, 8 + 128, x);
  return p;
}

// Message 176: a contact's whole extension.
wt::Bytes ExtMsg(std::uint32_t id, const wt::Bytes& ext) {
  // A 16-byte head with the ship's id at 0 and the length of the extension at 8, followed by the
  // extension itself. The length is taken from the bytes passed in, so shortened extensions stay
  // consistent.
  wt::Bytes p(16, 0);
  wt::Put(p, 0, id);
  wt::Put(p, 8, static_cast<std::uint32_t>(ext.size()));
  p.insert(p.end(), ext.begin(), ext.end());
  return p;
}

// Sets a slot at `health` percent (damage out of 100; exact for multiples of 25).
void Slot(wt::Bytes& ext, int slot, std::uint32_t item, float health, std::uint32_t state = 0,
          std::uint32_t loaded = 0) {
  // Damage is stored, not health, so 75 percent goes in as 25 out of 100. Slots are 64 bytes apart
  // from byte 340 on, and the loaded count is the word at 56 within one. A nonzero state means
  // powered.
  wt::PutShipSlot(ext, slot, item, 100, 100 - health, state);
  wt::Put(ext, 340 + 64 * static_cast<std::size_t>(slot) + 56, loaded);
}

ImU32 Rgbaf(float r, float g, float b, float a) { return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, a)); }

class TacticalConsole : public testing::Test {
 protected:
  // The selection, the magnification and the console's own state outlive a test, so they are set
  // back on both sides. The draw function reads the scale each time, so a test may change it
  // before its first frame.
  TacticalConsole() {
    Planets();
    ui::g_sel.clear();
    ui::g_mag = 1.0f;
    ui::ResetTactical();
    panels.dataDir = test::FreshFolder("tactical");  // no hull table: flat pictures
    // Lines and fills without fringes, so their vertices sit where they are drawn.
    ImGui::GetStyle().AntiAliasedLines = false;
    ImGui::GetStyle().AntiAliasedLinesUseTex = false;
    ImGui::GetStyle().AntiAliasedFill = false;
    draw = [this] { panels.Tactical(rig.session, scale, &open); };
  }
  ~TacticalConsole() override {
    ui::g_sel.clear();
    ui::ResetTactical();
  }

  void Own(const wt::Bytes& ext = wt::ShipExt(), std::uint32_t system = kTacSystem) {
    rig.Record(111, wt::OwnShipRecord(kOwnId, "Own", system, 0, ext));
  }
  void Ship(std::uint32_t id, const std::string& name, std::int32_t standing, float x,
            std::uint32_t system = kTacSystem) {
    rig.Record(171, ShipMsg(id, name, standing, x, system));
  }
  // This console keeps its frame to itself, so the origin is taken from the window: the cursor's
  // start position is where the content begins. The window must have been drawn once, as the
  // lookup returns null before that.
  ImVec2 At(float x, float y) const {
    const ImGuiWindow* w = ImGui::FindWindowByName("Tactical Console");
    return ImVec2(w->DC.CursorStartPos.x + scale * x, w->DC.CursorStartPos.y + scale * y);
  }
  std::vector<test::ImGuiHarness::Drawn> Shown(const std::string& text) const { return rig.ui.FindText(text); }
  // The one text drawn at a design point, "" when none.
  std::string TextAt(float x, float y) const {
    std::string out;
    for (const auto& d : rig.ui.Texts())
      if (Near(d.pos, At(x, y))) out += (out.empty() ? "" : "|") + d.text;
    return out;
  }
  ImU32 ColourAt(float x, float y) const {
    for (const auto& d : rig.ui.Texts())
      if (Near(d.pos, At(x, y))) return d.col;
    return 0;
  }
  bool Click(const std::string& label) {
    const bool ok = rig.ui.Click(label, draw);
    rig.ui.Frame(draw);
    return ok;
  }
  std::vector<ImDrawVert> Vertices(const std::function<bool(const ImDrawVert&)>& keep) const {
    std::vector<ImDrawVert> out;
    for (const ImDrawList* l : rig.ui.Data()->CmdLists)
      for (const ImDrawVert& v : l->VtxBuffer)
        if (keep(v)) out.push_back(v);
    return out;
  }
  // Vertices of a colour inside an item's rectangle: a lit key is filled in its kind's colour.
  int FillIn(const std::string& label, std::uint32_t rgb) const {
    const auto items = rig.ui.Find(label);
    if (items.empty()) return -1;
    const ImVec2 a = items[0].min, b = items[0].max;
    return static_cast<int>(Vertices([&](const ImDrawVert& v) {
                              return v.col == Hex(rgb) && v.pos.x >= a.x && v.pos.x <= b.x && v.pos.y >= a.y &&
                                     v.pos.y <= b.y;
                            }).size());
  }

  // The rings per facing (fwd, stbd, aft, port) and the lines (dorsal, ventral) seen in the drawing.
  std::array<int, 6> ShieldMarks() const {
    std::array<std::set<int>, 6> k;
    const ImVec2 c = At(861, 98);
    for (const ImDrawVert& v : Vertices([](const ImDrawVert&) { return true; })) {
      const float dx = v.pos.x - c.x, dy = v.pos.y - c.y, r = std::hypot(dx, dy);
      const float y = v.pos.y - At(0, 0).y, x = v.pos.x - At(0, 0).x;
      if (y < 172 && r > 50 && r < 72) {
        const float a = std::atan2(dy, dx);
        const int facing = a > -2.3f && a < -0.85f ? 0 : a > -0.72f && a < 0.72f ? 1 : a > 0.85f && a < 2.3f ? 2 : 3;
        k[facing].insert(static_cast<int>(std::lround((r - 52) / 3.5f)));
      } else if (x > 820 && x < 902 && y > 172 && y < 197) {
        k[4].insert(static_cast<int>(std::lround((192 - y) / 3.5f)));
      } else if (x > 820 && x < 902 && y > 222 && y < 246) {
        k[5].insert(static_cast<int>(std::lround((y - 226) / 3.5f)));
      }
    }
    std::array<int, 6> n{};
    for (int i = 0; i < 6; ++i) {
      n[i] = static_cast<int>(k[i].size());
      // The highest index must be one less than the count: rings are filled from the inside out
      // without gaps, which the count alone would not show.
      if (!k[i].empty()) { EXPECT_EQ(*k[i].rbegin(), n[i] - 1) << "rings and lines from the first on, facing " << i; }
    }
    return n;
  }

  test::WindowRig rig;
  ui::GamePanels panels;
  float scale = 1.0f;
  bool open = true;
  std::function<void()> draw;
};

}  // namespace

// Before a ship record has come the console draws one line of ordinary text, no keys and no
// canvas, and sends nothing. The first size is 1015 * 1.25 = 1268.75, cut to 1268, by 706. Once
// aboard, the reserved height is 426 for the strip's top, 28 for its heading and 45 for three
// rows.
TEST_F(TacticalConsole, NotAboardShowsOneLineAndFirstUseSize) {
  scale = 1.25f;
  const std::string text = rig.ui.Text(draw);
  EXPECT_NE(text.find("Not aboard a ship."), std::string::npos) << text;
  rig.ui.Frame(draw);
  EXPECT_TRUE(rig.ui.Find("LOCK ON").empty());
  EXPECT_TRUE(rig.ui.Texts().empty());
  const ImGuiWindow* w = ImGui::FindWindowByName("Tactical Console");
  ASSERT_NE(w, nullptr);
  EXPECT_FLOAT_EQ(w->Size.x, std::trunc(1015 * 1.25f));
  EXPECT_FLOAT_EQ(w->Size.y, std::trunc(565 * 1.25f));
  EXPECT_TRUE(rig.TakeRaw().empty());

  // Aboard: the canvas is 990 wide and reaches the bottom of the three-row skill strip.
  Own();
  rig.ui.Frames(2, draw);
  EXPECT_NEAR(w->ContentSize.x, 990 * 1.25f, 1);
  EXPECT_NEAR(w->ContentSize.y, (426 + 28 + 45) * 1.25f, 1);
  EXPECT_EQ(TextAt(8, 446), "Starship Weaponry Technology");
  EXPECT_EQ(TextAt(8, 461), "Starship Combat Tactics");
  EXPECT_EQ(TextAt(8, 476), "Deflector Shield Technology");
  EXPECT_EQ(TextAt(250, 446), "--");
  EXPECT_EQ(Shown("No target locked.").size(), 1u);
  EXPECT_TRUE(Near(Shown("No target locked.")[0].pos, At(340, 100)));
  EXPECT_EQ(TextAt(340, 118), "No ships in this system.");
  EXPECT_EQ(ColourAt(340, 118), Hex(0x6F88AA));
}

// The walk takes the two ships below -1000 first and then the rest, and wraps to the start after
// the fifth. Faraway is hostile and close, but in another system, so it is no target. Border at
// exactly -1000 reads as neutral, the same limit the HOSTILE key uses.
TEST_F(TacticalConsole, ShipListPutsHostileFirstAndLockOnWalksItWrapping) {
  Own();
  Ship(11, "Raider", -5000, 5);
  Ship(12, "Corsair", -1001, 9);
  Ship(13, "Trader", 0, 1);
  Ship(15, "Border", -1000, 3);
  Ship(16, "Escort", 2000, 4);
  Ship(17, "Faraway", -5000, 2, kAway);
  rig.ui.Frames(2, draw);
  EXPECT_EQ(TextAt(340, 118), "Press LOCK ON, or pick a ship in the sensors.");
  const ImU32 red = Rgba(1.0f, 0.3f, 0.25f), blue = Rgba(0.45f, 0.85f, 1.0f), amber = Rgba(1.0f, 0.8f, 0.4f);
  const struct {
    std::uint32_t id;
    const char* name;
    const char* line;
    ImU32 col;
  } steps[] = {{11, "Raider", "5.00 AU  HOSTILE", red},   {12, "Corsair", "9.00 AU  HOSTILE", red},
               {13, "Trader", "1.00 AU  neutral", amber}, {15, "Border", "3.00 AU  neutral", amber},
               {16, "Escort", "4.00 AU  friendly", blue}, {11, "Raider", "5.00 AU  HOSTILE", red}};
  for (const auto& s : steps) {
    ASSERT_TRUE(Click("LOCK ON"));
    // The lock, then once more from the changed selection in the next frame.
    const std::string id = std::to_string(s.id);
    // One lock is three messages: 288 with the target, 177 to identify it and 316 with the chosen
    // sub-target. They come twice because the key locks at once and also changes the selection,
    // which the next frame then follows.
    EXPECT_EQ(rig.TakeRaw(), (Rows{"288 {" + id + "}", "177 {" + id + "}", "316 {0}", "288 {" + id + "}",
                                   "177 {" + id + "}", "316 {0}"}))
        << s.name;
    EXPECT_EQ(panels.lockedTarget, s.id);
    EXPECT_EQ(ui::g_sel, s.name);
    EXPECT_EQ(TextAt(334, 214), s.name);
    EXPECT_EQ(ColourAt(334, 214), s.col) << s.name;
    EXPECT_EQ(TextAt(334, 230), s.line);
    EXPECT_EQ(ColourAt(334, 230), Hex(0xCFE3FF));
    EXPECT_TRUE(Shown("No target locked.").empty());
  }
}

// The brackets shrink from a half size of 114 to 84 and turn from yellow to red. The harness runs
// 60 frames a second, so 21 frames are 0.35 s: half of the 30 pixels are gone and the half size is
// 99. After 30 more frames the lock is complete and the size stays at 84.
TEST_F(TacticalConsole, LockBracketsCloseInFromYellowToRed) {
  Own();
  Ship(11, "Raider", -5000, 5);
  rig.ui.Frames(2, draw);
  const ImU32 yellow = Rgba(1.0f, 0.9f, 0.2f), red = Rgbaf(1.0f, 0.25f, 0.2f, 1);
  // The bottom-left corner of the brackets: the least x and the largest y of their colour in the scanner's left
  // half below its texts and above the weapons (the line's 1-pixel half width and 0.5-pixel offset around it).
  const auto corner = [&](ImU32 col) {
    ImVec2 m(1e9f, -1e9f);
    for (const ImDrawVert& v : Vertices([&](const ImDrawVert& v) {
           return v.col == col && v.pos.x > At(300, 0).x && v.pos.x < At(520, 0).x && v.pos.y > At(0, 100).y &&
                  v.pos.y < At(0, 250).y;
         })) {
      m.x = std::min(m.x, v.pos.x);
      m.y = std::max(m.y, v.pos.y);
    }
    return m;
  };
  ASSERT_TRUE(Click("LOCK ON"));
  EXPECT_EQ(TextAt(334, 20), "LOCKING...");
  EXPECT_EQ(ColourAt(334, 20), yellow);
  // Half size 114 just after the lock.
  EXPECT_NEAR(corner(yellow).x, At(422 - 114, 0).x - 0.5f, 1.0f);
  EXPECT_NEAR(corner(yellow).y, At(0, 122 + 114).y + 1.5f, 1.0f);
  rig.ui.Frames(21, draw);  // 0.35 s
  EXPECT_NEAR(corner(yellow).x, At(422 - 99, 0).x - 0.5f, 1.0f);
  rig.ui.Frames(30, draw);
  EXPECT_EQ(TextAt(334, 20), "LOCKED");
  EXPECT_EQ(ColourAt(334, 20), red);
  EXPECT_NEAR(corner(red).x, At(422 - 84, 0).x - 0.5f, 1.0f);
  EXPECT_NEAR(corner(red).y, At(0, 122 + 84).y + 1.5f, 1.0f);
  // The target's flat top view in grey at the picture's centre.
  const auto grey = Vertices([](const ImDrawVert& v) { return v.col == Hex(0x96A5AF); });
  // The picture without a hull table is one triangle and one quad, 3 + 4 vertices. The first is
  // the nose, 0.9 of the picture's radius of 80 above its centre at (422, 122).
  ASSERT_EQ(grey.size(), 7u) << "a triangle and a quad";
  EXPECT_TRUE(Near(grey[0].pos, At(422, 122 - 0.9f * 80)));
}

// The list holds Near at 2, Raider at 3, Far and Big, so row 1 is the ship. Selecting it in the
// sensors sends the lock in that very frame, and once only, because the follow-up acts on a change
// of the selection. A planet changes the selection but must not disturb the lock that stands.
TEST_F(TacticalConsole, SensorsPickLocksInTheSameFrameAPlanetPickNothingBreakLockClears) {
  Own(wt::ShipExt(), 591);  // the system of Near (2), Far (5) and Big
  Ship(31, "Raider", -5000, 3, 591);
  rig.ui.Frames(2, draw);
  const auto rows = rig.ui.Find("row");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(TextAt(6, 36 + 15), "Raider");
  rig.ui.Click(rows[1].Centre().x, rows[1].Centre().y, draw);
  EXPECT_EQ(rig.TakeRaw(), (Rows{"288 {31}", "177 {31}", "316 {0}"})) << "in the frame of the pick";
  rig.ui.Frame(draw);
  EXPECT_TRUE(rig.TakeRaw().empty()) << "the selection has not changed since";
  EXPECT_EQ(TextAt(334, 214), "Raider");

  rig.ui.Click(rows[0].Centre().x, rows[0].Centre().y, draw);
  rig.ui.Frame(draw);
  EXPECT_EQ(ui::g_sel, "Near");
  EXPECT_TRUE(rig.TakeRaw().empty());
  EXPECT_EQ(panels.lockedTarget, 31u);
  EXPECT_EQ(TextAt(334, 214), "Raider");

  // Breaking the lock sends 288 with 0 and also clears the selection; were the name left standing,
  // the follow-up could lock the same ship again. A second press has nothing to break and sends
  // nothing.
  ASSERT_TRUE(Click("BREAK LOCK"));
  EXPECT_EQ(rig.TakeRaw(), (Rows{"288 {0}"}));
  EXPECT_EQ(panels.lockedTarget, 0u);
  EXPECT_EQ(ui::g_sel, "");
  EXPECT_EQ(Shown("No target locked.").size(), 1u);
  ASSERT_TRUE(Click("BREAK LOCK"));
  EXPECT_TRUE(rig.TakeRaw().empty()) << "nothing locked";
}

// The selection is a name and the lock an id, and this is where they differ. LOCK ON steps by id
// and reaches ship 43, but writes "Twin" into the selection, and the next frame looks that name up
// and finds 41 first. The lock ends on 41, with both sets of messages sent.
TEST_F(TacticalConsole, FollowUpLocksTheFirstShipOfAName) {
  Own();
  Ship(41, "Twin", -5000, 2);
  Ship(42, "Other", -5000, 3);
  Ship(43, "Twin", -5000, 4);
  rig.ui.Frames(2, draw);
  const struct {
    const char* how;
    Rows sent;
    std::uint32_t locked;
  } steps[] = {
      {"LOCK ON", {"288 {41}", "177 {41}", "316 {0}", "288 {41}", "177 {41}", "316 {0}"}, 41},
      {"LOCK ON", {"288 {42}", "177 {42}", "316 {0}", "288 {42}", "177 {42}", "316 {0}"}, 42},
      // The second Twin names a selection that the follow-up takes back to the first.
      {"LOCK ON", {"288 {43}", "177 {43}", "316 {0}", "288 {41}", "177 {41}", "316 {0}"}, 41},
  };
  for (const auto& s : steps) {
    ASSERT_TRUE(Click(s.how));
    EXPECT_EQ(rig.TakeRaw(), s.sent);
    EXPECT_EQ(panels.lockedTarget, s.locked);
  }
}

TEST_F(TacticalConsole, LockedContactAwayShowsNoLockKeepsTheIdAndComesBack) {
  Own();
  Ship(11, "Raider", -5000, 5);
  rig.ui.Frames(2, draw);
  ASSERT_TRUE(Click("LOCK ON"));
  rig.TakeRaw();
  // While the locked ship is away the console behaves as unlocked: no aim text, and neither FIRE
  // ALL nor BREAK LOCK sends anything. The stored id must survive those clicks, because it is what
  // brings the lock back when the contact returns.
  const auto away = [&](const char* what) {
    rig.ui.Frame(draw);
    EXPECT_EQ(Shown("No target locked.").size(), 1u) << what;
    EXPECT_EQ(TextAt(340, 118), "No ships in this system.") << what;
    EXPECT_EQ(panels.lockedTarget, 11u) << what;
    EXPECT_TRUE(Shown("Aim:").empty()) << what;
    for (const char* key : {"FIRE ALL", "BREAK LOCK"}) ASSERT_TRUE(Click(key)) << key;
    EXPECT_TRUE(rig.TakeRaw().empty()) << what << ": nothing is locked to fire at or to break";
    EXPECT_EQ(panels.lockedTarget, 11u) << what;
  };
  rig.Record(171, ShipMsg(11, "Raider", -5000, 5, kAway));
  away("in another system");
  rig.Record(171, ShipMsg(11, "Raider", -5000, 5));
  rig.ui.Frame(draw);
  EXPECT_EQ(TextAt(334, 214), "Raider") << "back in the own system";
  // Message 172 removes the contact altogether, where the case before only moved it to another
  // system. Both have to look the same on the console.
  rig.Record(172, wt::One(11));
  away("gone");
  rig.Record(171, ShipMsg(11, "Raider", -5000, 5));
  rig.ui.Frames(45, draw);
  EXPECT_EQ(TextAt(334, 214), "Raider");
  EXPECT_EQ(TextAt(334, 20), "LOCKED");
  // The returning contact is not locked anew: the id was kept, so no orders go out and the
  // brackets simply close again.
  EXPECT_TRUE(rig.TakeRaw().empty());
}

TEST_F(TacticalConsole, SubTargetRowsShowTheTargetsSystemsAndPickByRowOrMarker) {
  Own();
  // The target's systems: only fitted slots count (the hull always does).
  wt::Bytes ext = wt::ShipExt();
  Slot(ext, 0, 1, 75);
  Slot(ext, 33, 500, 50);  // bridge (with the unfitted 36) and computer
  Slot(ext, 1, 501, 25);
  Slot(ext, 7, 502, 100);
  Slot(ext, 8, 503, 0);
  for (int s = 23; s <= 28; ++s) Slot(ext, s, 504, 100);
  Slot(ext, 31, 505, 0);
  Slot(ext, 34, 506, 100);
  Slot(ext, 37, 507, 75);
  Ship(11, "Raider", -5000, 5);
  rig.Record(176, ExtMsg(11, ext));
  rig.ui.Frames(2, draw);
  ASSERT_TRUE(Click("LOCK ON"));
  rig.TakeRaw();

  const ImU32 green = Rgba(0.2f, 0.85f, 0.3f), amber = Rgbaf(0.95f, 0.7f, 0.2f, 1), red = Rgbaf(0.95f, 0.25f, 0.2f, 1);
  const ImU32 gold = Rgba(1.0f, 0.9f, 0.2f), grey = Rgbaf(0.35f, 0.35f, 0.35f, 1), cyan = Rgbaf(0.3f, 0.9f, 1.0f, 0.8f);
  // The bar's inner fill colour of a row, 0 when none.
  const auto barOf = [&](int i) {
    const float y = 22 + 17.0f * i;
    for (const ImDrawVert& v : Vertices([&](const ImDrawVert& v) {
           return v.pos.x > At(632, 0).x && v.pos.x < At(682, 0).x && v.pos.y > At(0, y + 4).y &&
                  v.pos.y < At(0, y + 13).y;
         }))
      if (v.col == green || v.col == amber || v.col == red) return v.col;
    return ImU32(0);
  };
  // A marker square's top-left corner (its path runs half a pixel inside).
  const ImVec2 kAt[11] = {{0, 0},          {0, -0.62f},      {-0.30f, 0.70f},  {0, 0.36f},
                          {0.30f, 0.70f},  {0.34f, -0.30f},  {-0.34f, -0.30f}, {0, -0.86f},
                          {0.14f, -0.40f}, {-0.14f, -0.72f}, {0, -0.12f}};
  // Compares the colour without its alpha byte, since markers are drawn partly transparent. A
  // normal marker has a half size of 3 and the chosen one 6 in another colour, so the two tests
  // below cannot mistake one for the other.
  const auto cornerOf = [&](int i, float half, ImU32 rgb, float d) {
    const ImVec2 at = At(422 + kAt[i].x * 80 - half + 0.5f, 122 + kAt[i].y * 80 - half + 0.5f);
    return !Vertices([&](const ImDrawVert& v) {
              return (v.col & 0xFFFFFF) == (rgb & 0xFFFFFF) && Near(v.pos, at, d);
            }).empty();
  };
  const auto markerAt = [&](int i, ImU32 col) { return cornerOf(i, 3, col, 1.2f); };
  const auto chosenAt = [&](int i) { return cornerOf(i, 6, Rgba(1.0f, 0.3f, 0.2f), 1.6f); };
  const struct {
    const char* label;
    ImU32 labelCol;
    const char* value;  // at (686, y), or "none" at (632, y)
    ImU32 bar;
  } rows[] = {
      {"Hull", gold, "75%", green},
      {"Bridge", Hex(0xCFE3FF), "50%", amber},
      {"Fusion engine", grey, "none", 0},
      {"Main reactor", Hex(0xCFE3FF), "25%", red},
      {"Hyperdrive", grey, "none", 0},
      {"Weapons", Hex(0xCFE3FF), "50%", amber},
      {"Shields", Hex(0xCFE3FF), "100%", green},
      {"Tractor beam", Hex(0xCFE3FF), "0%", 0},
      {"Computer", Hex(0xCFE3FF), "75%", green},
      {"Sensors", grey, "none", 0},
      {"Life support", Hex(0xCFE3FF), "75%", green},
  };
  // The grey label marks a row that cannot be chosen, and such a row has no marker either. The
  // hull is chosen at the start, so its label is gold and the centre of the picture carries the
  // larger mark.
  for (int i = 0; i < 11; ++i) {
    const auto& r = rows[i];
    const float y = 22 + 17.0f * i;
    EXPECT_EQ(TextAt(524, y), r.label) << i;
    EXPECT_EQ(ColourAt(524, y), r.labelCol) << r.label;
    const bool none = std::string(r.value) == "none";
    EXPECT_EQ(none ? TextAt(632, y) : TextAt(686, y), r.value) << r.label;
    EXPECT_EQ(barOf(i), r.bar) << r.label;
    // A marker for every clickable row but the hull, which shows the chosen one's instead.
    EXPECT_EQ(markerAt(i, cyan), i != 0 && r.labelCol != grey) << r.label;
  }
  const ImVec2 hull = At(422, 122);
  EXPECT_TRUE(chosenAt(0));
  EXPECT_FALSE(chosenAt(3));
  EXPECT_EQ(Shown("Aim:").size(), 1u);
  EXPECT_EQ(TextAt(476, 384), "Hull");

  const auto subs = rig.ui.Find("sub");
  ASSERT_EQ(subs.size(), 11u);
  EXPECT_TRUE(Near(subs[3].min, At(520, 22 + 17 * 3), 1));
  EXPECT_NEAR(subs[3].max.x - subs[3].min.x, 200, 1);
  // A row without parts does nothing; a row with parts, its marker and the hull's row choose.
  rig.ui.Click(subs[4].Centre().x, subs[4].Centre().y, draw);
  EXPECT_TRUE(rig.TakeRaw().empty());
  rig.ui.Click(subs[3].Centre().x, subs[3].Centre().y, draw);
  EXPECT_EQ(rig.TakeRaw(), (Rows{"316 {3}"}));
  rig.ui.Frame(draw);
  EXPECT_EQ(ColourAt(524, 22 + 17 * 3), gold);
  EXPECT_EQ(TextAt(476, 384), "Main reacto") << "cut to 11";
  EXPECT_FALSE(chosenAt(0)) << "the hull's marker only while it is chosen";
  EXPECT_FALSE(markerAt(0, cyan));
  EXPECT_TRUE(chosenAt(3));
  EXPECT_FALSE(markerAt(3, cyan));
  // The weapons' marker, aimed at 3 pixels off its centre in both directions: the clickable area
  // must cover the whole square, not just its middle.
  const ImVec2 weapons = At(422 + 0.34f * 80, 122 - 0.30f * 80);
  rig.ui.Click(weapons.x + 3, weapons.y + 3, draw);
  EXPECT_EQ(rig.TakeRaw(), (Rows{"316 {5}"}));
  // A press on a marker chooses it too, and dragging on from there leaves the window where it is.
  const ImVec2 reactor = At(422, 122 + 0.36f * 80);
  const ImVec2 moved = paneltest::PressDrag(rig.ui, reactor, ImVec2(-90, 50), draw, "Tactical Console");
  EXPECT_EQ(moved.x, 0);
  EXPECT_EQ(moved.y, 0);
  EXPECT_EQ(rig.TakeRaw(), (Rows{"316 {3}"}));
  rig.ui.Click(hull.x, hull.y, draw);
  EXPECT_TRUE(rig.TakeRaw().empty()) << "the hull's place on the picture is no marker";
  rig.ui.Click(subs[0].Centre().x, subs[0].Centre().y, draw);
  EXPECT_EQ(rig.TakeRaw(), (Rows{"316 {0}"}));

  // A target whose systems have not come: every row may be chosen, none shows a value.
  Ship(12, "Ghost", -5000, 2);
  ASSERT_TRUE(Click("LOCK ON"));
  EXPECT_EQ(panels.lockedTarget, 12u);
  rig.TakeRaw();
  for (int i = 0; i < 11; ++i) {
    const float y = 22 + 17.0f * i;
    EXPECT_NE(ColourAt(524, y), grey) << i;
    EXPECT_EQ(TextAt(632, y) + TextAt(686, y), "") << i;
    EXPECT_EQ(barOf(i), 0u) << i;
  }
  rig.ui.Click(subs[2].Centre().x, subs[2].Centre().y, draw);
  EXPECT_EQ(rig.TakeRaw(), (Rows{"316 {2}"}));
  rig.ui.Frame(draw);
  EXPECT_EQ(TextAt(476, 384), "Fusion engi") << "cut to 11";
  // Every lock-on carries the chosen sub-target.
  ASSERT_TRUE(Click("LOCK ON"));
  EXPECT_EQ(rig.TakeRaw(), (Rows{"288 {11}", "177 {11}", "316 {2}", "288 {11}", "177 {11}", "316 {2}"}));
}

TEST_F(TacticalConsole, AlertKeysSendTheLevelAndLightTheOwnOne) {
  const char* keys[] = {"GREEN", "YELLOW", "RED"};
  const std::uint32_t kinds[] = {0x3DDC84, 0xF3B02B, 0xE2473A};
  // The level in the ship's extension decides which key is lit, not the last key pressed. The
  // click sends 190 with the level, and the next pass brings the record that would answer it.
  for (std::uint32_t level = 0; level < 3; ++level) {
    Own(wt::ShipExt(level));
    rig.ui.Mouse(0, 0);  // a hovered key shows its kind on its outline
    rig.ui.Frame(draw);
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(FillIn(keys[k], kinds[k]) > 0, k == level) << level << keys[k];
    ASSERT_TRUE(Click(keys[level]));
    EXPECT_EQ(rig.TakeRaw(), (Rows{"190 {" + std::to_string(level) + "}"}));
  }
  const auto green = rig.ui.Find("GREEN");
  ASSERT_EQ(green.size(), 1u);
  EXPECT_TRUE(Near(green[0].min, At(70, 216), 1));
  EXPECT_NE(green[0].label.find("##lcd_a_"), std::string::npos);
}

namespace {

// The own extension of the shield tests: slots 23 to 28 fitted at these strengths, the ones marked on powered.
wt::Bytes ShieldExt(const std::array<float, 6>& v, const std::array<std::uint32_t, 6>& on, float hull = 75) {
  // The six generators are slots 23 to 28 in the order forward, starboard, aft, port, dorsal,
  // ventral, the same order the ring counter returns. The hull's strength is set along with them,
  // since an unfitted hull slot still counts.
  wt::Bytes ext = wt::ShipExt();
  Slot(ext, 0, 1, hull);
  for (int i = 0; i < 6; ++i) Slot(ext, 23 + i, 700 + static_cast<std::uint32_t>(i), v[i], on[i]);
  return ext;
}

}  // namespace

TEST_F(TacticalConsole, ShieldStatusRingsPerFacingAndLinesAboveAndBelow) {
  const struct {
    std::array<float, 6> v;
    std::array<std::uint32_t, 6> on;
    std::array<int, 6> drawn;
  } cases[] = {
      {{100, 20, 0, 50, 100, 24}, {1, 0, 0, 0, 0, 0}, {5, 1, 0, 3, 5, 1}},       // the ring at 0 % is invisible
      {{75, 25, 30, 1, 25, 99}, {0, 0, 0, 0, 0, 1}, {4, 2, 2, 0, 2, 4}},         // 1 %: one invisible ring
      {{100, 100, 100, 100, 100, 100}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},  // shields down
  };
  for (const auto& c : cases) {
    Own(ShieldExt(c.v, c.on));
    rig.ui.Frame(draw);
    EXPECT_EQ(ShieldMarks(), c.drawn) << c.v[0] << " " << c.v[1] << " " << c.v[2];
  }
  // The colour follows the strength: full shields in blue-violet, weak ones red.
  Own(ShieldExt({100, 20, 0, 50, 100, 24}, {1, 0, 0, 0, 0, 0}));
  rig.ui.Frame(draw);
  const ImVec2 c = At(861, 98);
  const auto onRing = [&](ImU32 col) {
    return static_cast<int>(Vertices([&](const ImDrawVert& v) {
                              return v.col == col && std::hypot(v.pos.x - c.x, v.pos.y - c.y) > 50;
                            }).size());
  };
  // The colour is mixed from the strength s between 0 and 1: green 0.15 + 0.1s and blue 0.1 +
  // 0.95s, with blue held at 1. At full strength that is (0.85, 0.25, 1.0) and at 20 percent
  // (0.85, 0.17, 0.29).
  EXPECT_GT(onRing(Rgbaf(0.85f, 0.25f, 1.0f, 0.95f)), 0);
  EXPECT_GT(onRing(Rgbaf(0.85f, 0.15f + 0.1f * 0.2f, 0.1f + 0.95f * 0.2f, 0.95f)), 0);
  EXPECT_EQ(TextAt(738, 230), "Hull 75%");
  EXPECT_EQ(ColourAt(738, 230), Hex(0xCFE3FF));
  Own(ShieldExt({100, 20, 0, 50, 100, 24}, {1, 0, 0, 0, 0, 0}, 50));
  rig.ui.Frame(draw);
  EXPECT_EQ(ColourAt(738, 230), Rgba(1.0f, 0.4f, 0.3f));
  // Both own pictures, flat without a hull table: from above and from the side.
  const auto own = Vertices([](const ImDrawVert& v) { return v.col == Hex(0xAAAAAF); });
  // The view from above has seven vertices and the side view four, in that drawing order, so index
  // 7 is the first of the side view. Both start at the nose, which points up in the first and left
  // in the second.
  ASSERT_EQ(own.size(), 7u + 4u);
  EXPECT_TRUE(Near(own[0].pos, At(861, 98 - 0.9f * 50)));
  EXPECT_TRUE(Near(own[7].pos, At(861 - 0.9f * 45, 210 - 0.16f * 45)));
}

// Six weapons fill a page in two columns, 48 apart down the page, so the one in slot 22 is alone
// on the second page. A launcher shows what it has loaded, any other weapon its condition as a
// bar: the bar is 116 wide inside, and 75 percent ends at 246 + 87 = 333. Items without a known
// name read "item".
TEST_F(TacticalConsole, WeaponCellsPagePowerAndFire) {
  panels.itemNames = {{923, "Torpedo tube"}, {500, "Phaser Array Mark Seven"}, {1232, "Mine rack"}};
  // Seven weapons: a launcher in 7 (4 loaded, powered), a named beam in 8 at 75 %, unnamed ones in 9 to 12, and a
  // launcher in 22.
  wt::Bytes ext = wt::ShipExt();
  Slot(ext, 0, 1, 100);
  Slot(ext, 7, 923, 100, 1, 4);
  Slot(ext, 8, 500, 75);
  for (int s = 9; s <= 12; ++s) Slot(ext, s, 600, 50);
  Slot(ext, 22, 1232, 100, 0, 0);
  Own(ext);
  rig.ui.Frames(2, draw);
  EXPECT_EQ(TextAt(11, 277), "Torpedo tube");
  EXPECT_EQ(ColourAt(11, 277), Hex(0xFFB347));
  EXPECT_EQ(TextAt(11, 296), "4 loaded");
  EXPECT_EQ(TextAt(245, 277), "Phaser Array Mark ") << "18 bytes, the name alone";
  EXPECT_EQ(TextAt(245, 296), "");
  EXPECT_EQ(TextAt(11, 277 + 48), "item");
  // The beam's condition bar: 75 % of its inner width.
  float right = 0;
  for (const ImDrawVert& v : Vertices([](const ImDrawVert& v) { return v.col == Hex(0xFFB347); }))
    if (v.pos.y > At(0, 274 + 25).y && v.pos.y < At(0, 274 + 36).y && v.pos.x < At(240 + 130, 0).x)
      right = std::max(right, v.pos.x);
  EXPECT_NEAR(right, At(245 + 1 + 116 * 0.75f, 0).x, 0.6f);
  EXPECT_EQ(TextAt(486, 262), "SALVO");
  EXPECT_EQ(ColourAt(486, 262), Hex(0xE2473A));
  EXPECT_GT(FillIn("w7_PWR", 0x3DDC84), 0) << "powered";
  EXPECT_EQ(FillIn("w8_PWR", 0x3DDC84), 0);
  EXPECT_EQ(FillIn("w7_FIRE", 0xE2473A), 0) << "nothing locked";
  EXPECT_TRUE(Near(rig.ui.Find("w8_PWR")[0].min, At(240 + 132, 274 + 12), 1));
  EXPECT_TRUE(rig.ui.Find("w22_PWR").empty());

  const auto page = rig.ui.Find("wp");
  EXPECT_TRUE(page.empty()) << "the page key goes by its label";
  ASSERT_EQ(rig.ui.Find("PAGE 1/2").size(), 1u);
  EXPECT_TRUE(Near(rig.ui.Find("PAGE 1/2")[0].min, At(476, 332), 1));
  ASSERT_TRUE(Click("PAGE 1/2"));
  EXPECT_EQ(TextAt(11, 277), "Mine rack");
  EXPECT_EQ(TextAt(11, 296), "0 loaded");
  EXPECT_EQ(TextAt(245, 277), "") << "the seventh alone";
  EXPECT_EQ(rig.ui.Find("PWR").size(), 1u);
  ASSERT_TRUE(Click("PAGE 2/2"));
  EXPECT_EQ(TextAt(11, 277), "Torpedo tube");

  // Orders: power toggles; FIRE and FIRE ALL only with a lock.
  const struct {
    const char* key;
    Rows unlocked, locked;
  } orders[] = {
      {"w7_PWR", {"185 {7, 1, 0}"}, {"185 {7, 1, 0}"}},
      {"w8_PWR", {"185 {8, 1, 1}"}, {"185 {8, 1, 1}"}},
      {"w7_FIRE", {}, {"185 {7, 3, 11}"}},
      {"w9_FIRE", {}, {"185 {9, 3, 11}"}},
      {"FIRE ALL", {}, {"185 {7, 4, 11}"}},
  };
  EXPECT_TRUE(Shown("Aim:").empty());
  rig.ui.Frame(draw);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      Ship(11, "Raider", -5000, 5);
      rig.ui.Frame(draw);
      ASSERT_TRUE(Click("LOCK ON"));
      rig.TakeRaw();
      EXPECT_GT(FillIn("w7_FIRE", 0xE2473A), 0) << "locked and powered";
      EXPECT_EQ(FillIn("w8_FIRE", 0xE2473A), 0) << "locked, unpowered";
      EXPECT_EQ(TextAt(476, 368), "Aim:");
    }
    for (const auto& o : orders) {
      ASSERT_TRUE(Click(o.key)) << o.key;
      EXPECT_EQ(rig.TakeRaw(), pass == 0 ? o.unlocked : o.locked) << o.key << " pass " << pass;
    }
  }

  // Six weapons: no page key, and a page kept from before falls back to the first.
  ASSERT_TRUE(Click("PAGE 1/2"));
  Slot(ext, 22, 0, 100);
  Own(ext);
  rig.ui.Frame(draw);
  EXPECT_TRUE(rig.ui.Find("PAGE 1/1").empty());
  EXPECT_TRUE(rig.ui.Find("PAGE 2/2").empty());
  EXPECT_EQ(TextAt(11, 277), "Torpedo tube");
  EXPECT_EQ(rig.ui.Find("PWR").size(), 6u);
}

// Two different reasons for an empty panel: an empty extension means the systems are not known
// yet, and an extension with empty slots means there are none. The first also hides the hull value
// and the shields, which would otherwise read as zero.
TEST_F(TacticalConsole, WeaponPanelSaysWhyItIsEmpty) {
  Own(wt::Bytes{});
  rig.ui.Frame(draw);
  EXPECT_EQ(TextAt(14, 284), "Ship systems not received yet.");
  EXPECT_EQ(ColourAt(14, 284), Hex(0x6F88AA));
  EXPECT_EQ(ShieldMarks(), (std::array<int, 6>{})) << "no shield rings or lines";
  EXPECT_EQ(TextAt(738, 230), "") << "no hull";
  Own();
  rig.ui.Frame(draw);
  EXPECT_EQ(TextAt(14, 284), "No weapons fitted.");
  EXPECT_TRUE(rig.ui.Find("PWR").empty()) << "no weapon and no fitted shield";
  ASSERT_EQ(rig.ui.Find("FIRE ALL").size(), 1u);
}

TEST_F(TacticalConsole, ShieldCellsAndAllUpAllDownSwitchOnlyWhatChanges) {
  panels.itemNames = {{700, "Deflector Generator"}};
  // Generators 23, 25 and 28 are on. Slot 26 is then emptied, so its cell stays blank. Item 700
  // has a name, cut to 12 bytes before the facing is added; the others fall back to "item".
  wt::Bytes ext = ShieldExt({100, 50, 25, 0, 75, 100}, {1, 0, 1, 0, 0, 1});
  wt::PutShipSlot(ext, 26, 0, 100, 0, 0);  // the port generator is missing
  Own(ext);
  rig.ui.Frames(2, draw);
  const struct {
    float x, y;
    const char* name;
    const char* value;
  } cells[] = {{571, 274, "Deflector Ge FWD", "100%"}, {571, 314, "item STBD", "50%"},
               {571, 354, "item AFT", "25%"},          {779, 274, "", ""},
               {779, 314, "item DRSL", "75%"},         {779, 354, "item VENT", "100%"}};
  for (const auto& c : cells) {
    EXPECT_EQ(TextAt(c.x + 5, c.y + 1), c.name) << c.x << " " << c.y;
    EXPECT_EQ(TextAt(c.x + 110, c.y + 18), c.value) << c.name;
  }
  EXPECT_TRUE(rig.ui.Find("sh26_PWR").empty());
  EXPECT_TRUE(Near(rig.ui.Find("sh27_PWR")[0].min, At(779 + 156, 314 + 6), 1));
  EXPECT_GT(FillIn("sh23_PWR", 0x3DDC84), 0);
  EXPECT_EQ(FillIn("sh24_PWR", 0x3DDC84), 0);
  EXPECT_GT(FillIn("ALL UP", 0x3DDC84), 0) << "shields raised";
  // ALL UP sends one order for each generator that is off and ALL DOWN one for each that is on, so
  // no order repeats the present state. ALL UP goes by the power state alone, and so the empty
  // slot 26 is among its rows.
  const struct {
    const char* key;
    Rows sent;
  } orders[] = {
      {"ALL UP", {"185 {24, 1, 1}", "185 {26, 1, 1}", "185 {27, 1, 1}"}},
      {"ALL DOWN", {"185 {23, 1, 0}", "185 {25, 1, 0}", "185 {28, 1, 0}"}},
      {"sh23_PWR", {"185 {23, 1, 0}"}},
      {"sh24_PWR", {"185 {24, 1, 1}"}},
  };
  for (const auto& o : orders) {
    ASSERT_TRUE(Click(o.key)) << o.key;
    EXPECT_EQ(rig.TakeRaw(), o.sent) << o.key;
  }
  Own(ShieldExt({100, 100, 100, 100, 100, 100}, {0, 0, 0, 0, 0, 0}));
  rig.ui.Frame(draw);
  EXPECT_EQ(FillIn("ALL UP", 0x3DDC84), 0) << "shields down";
  ASSERT_TRUE(Click("ALL DOWN"));
  EXPECT_TRUE(rig.TakeRaw().empty()) << "nothing to switch off";
}

// Ship names and item names take different paths to the screen, and both are given text that would
// misbehave as a format. The lock name is cut at 26 bytes, the launcher's and generator's names
// pass unchanged, and a ship whose name becomes empty turns into "contact" while it stays locked.
TEST_F(TacticalConsole, ServerTextIsNeverAFormatAndLongNamesAreCut) {
  panels.itemNames = {{923, "%s%n%s"}, {700, "%n%n"}};
  wt::Bytes ext = ShieldExt({100, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0});
  Slot(ext, 7, 923, 100);
  Own(ext);
  const std::string thirty = "Independence Forever Flagship!";  // 30 bytes
  ASSERT_EQ(thirty.size(), 30u);
  Ship(11, "%s%s%n", -5000, 5);
  Ship(12, thirty, -5000, 6);
  rig.ui.Frame(draw);
  ASSERT_TRUE(Click("LOCK ON"));
  EXPECT_EQ(TextAt(334, 214), "%s%s%n");
  EXPECT_EQ(TextAt(11, 277), "%s%n%s");
  EXPECT_EQ(TextAt(576, 275), "%n%n FWD");
  ASSERT_TRUE(Click("LOCK ON"));
  EXPECT_EQ(TextAt(334, 214), thirty.substr(0, 26));
  rig.Record(171, ShipMsg(12, "", -5000, 6));
  rig.ui.Frame(draw);
  EXPECT_EQ(TextAt(334, 214), "contact");
}

TEST_F(TacticalConsole, SteadyFrameAllocatesOnlyTheCopiesItNeeds) {
  panels.itemNames = {{923, "Torpedo tube"}, {500, "Phaser"}, {700, "Deflector"}};
  wt::Bytes ext = ShieldExt({100, 50, 25, 0, 75, 100}, {1, 0, 1, 0, 0, 1});
  Slot(ext, 7, 923, 100, 1, 4);
  Slot(ext, 8, 500, 75);
  Own(ext);
  Ship(11, "Raider", -5000, 5);
  rig.Record(176, ExtMsg(11, ext));
  Ship(12, "Trader", 0, 2);
  // The shared painters the console draws, alone in a window of their own: what they allocate is theirs.
  const net::SpaceInfo seen = rig.session.world.Space();
  const std::vector<Tgt> tgts = ui::BuildTgts(seen, ui::OwnContact(seen));
  bool refOpen = true;
  // Repeats the shared parts with the same titles and skills the console uses. The difference of
  // the two counts is then what the console allocates by itself, without a fixed number for ImGui
  // or the painters that would need changing along with them.
  const auto painters = [&] {
    ui::ConsoleFrame f;
    ImGui::SetNextWindowPos(ImVec2(0, 700), ImGuiCond_FirstUseEver);
    if (!f.Begin("Painters", 1015, 565, 1, &refOpen)) return;
    ui::Srs(rig.session, f.layout, 1, 0, ui::OwnContact(seen), tgts, nullptr);
    for (const char* title :
         {"Alert", "Targeting Scanner", "Deflector Shield Status", "Weapon Control", "Deflector Shield Control"})
      ui::skin::Panel(f.layout, title, 0, 0, 100, 100);
    ui::SkillStrip(rig.session, f.layout, 426, 990, ui::kTacticalSkills);
    f.End(990, 499);
  };
  const auto both = [&] {
    draw();
    painters();
  };
  rig.ui.Frames(2, draw);
  ASSERT_TRUE(Click("LOCK ON"));
  ASSERT_EQ(panels.lockedTarget, 11u);
  // Stops the harness from recording texts and items, which would allocate in each frame. The
  // sixty frames that follow let the draw buffers of both windows grow to their full size, so that
  // growth is not counted.
  rig.ui.Record(false);
  rig.ui.Frames(60, both);
  // Counts the allocations during one call. The counter is set to zero first and the switch is on
  // only around the call, so the test's own allocations between calls stay out.
  const auto count = [&](const std::function<void()>& f) {
    test::g_newCount = 0;
    test::g_countNew = true;
    f();
    test::g_countNew = false;
    return test::g_newCount.load();
  };
  // Both windows in each frame, each counted on its own.
  long tactical = 0, shared = 0;
  const auto counted = [&] {
    tactical = count(draw);
    shared = count(painters);
  };
  rig.ui.Frame(counted);
  const long frame = tactical - shared;
  rig.ui.Frames(2, counted);
  const long steady = tactical - shared;
  // The target list as it grows and the ship list (the space picture is the session's view, not copied again); the
  // short names and item names need no copies of their own.
  const long lists = count([&] {
    const net::SpaceInfo& s = rig.session.view.Space();
    const std::vector<Tgt> t = ui::BuildTgts(s, ui::OwnContact(s));
    std::vector<const Tgt*> ships;
    ships.reserve(t.size());
  });
  EXPECT_EQ(lists, 2 + 1);
  EXPECT_EQ(frame, lists);
  EXPECT_EQ(steady, lists);
  RecordProperty("allocations", static_cast<int>(tactical));
  RecordProperty("painters", static_cast<int>(shared));
  std::printf("steady tactical frame: %ld allocations, %ld of them in the shared painters\n", tactical, shared);
}

// ---- the helm console ----

namespace {

constexpr std::uint32_t kHelmSystem = 592;  // planet Elsewhere 3 AU from the centre
// The hint grey in packed form, the same value as 0x6F88AA passed through the colour helper: the
// bytes are reversed and full alpha is in front.
constexpr ImU32 kHelmHint = 0xFFAA886F;

// The own ship of message 111: the record's words as the helm reads them, with or without its extension.
struct HelmShip {
  std::uint32_t id = kOwnId;
  std::uint32_t system = kHelmSystem;
  std::uint32_t warp = 0;
  std::uint32_t orbit = 0;
  std::int32_t gal[3] = {0, 0, 0};  // millionths of a light year
  float pos[3] = {0, 0, 0};         // AU
  float speed = 0;
  std::array<float, 5> rot{};  // yaw, pitch, roll, course yaw, course pitch
  bool ext = true;
  std::uint32_t dest = 0;
  std::uint32_t fitted[2] = {0, 0};  // slots 2 and 3
  std::uint32_t powered[2] = {0, 0};
  float health[2] = {100, 100};
};

// Builds the whole own-ship message from the struct. The destination is in the extension at 12,
// and slots 2 and 3 are the two engines. In the record the galactic position is at 76, the orbit
// at 92, warp at 120, the position at 128 and the five angles at 156. With ext off the record ends
// without its extension.
wt::Bytes HelmRecord(const HelmShip& s) {
  wt::Bytes ext = wt::ShipExt();
  wt::Put(ext, 12, s.dest);
  for (int i = 0; i < 2; ++i) Slot(ext, 2 + i, s.fitted[i], s.health[i], s.powered[i]);
  wt::Bytes p = wt::OwnShipRecord(s.id, "Own", s.system, s.speed, s.ext ? ext : wt::Bytes{});
  wt::Put(p, 92, s.orbit);
  wt::Put(p, 120, s.warp);
  for (int i = 0; i < 3; ++i) {
    wt::Put(p, 76 + 4 * static_cast<std::size_t>(i), static_cast<std::uint32_t>(s.gal[i]));
    wt::PutF(p, 128 + 4 * static_cast<std::size_t>(i), s.pos[i]);
  }
  for (std::size_t i = 0; i < 5; ++i) wt::PutF(p, 156 + 4 * i, s.rot[i]);
  return p;
}

// The star list: Sol where the ship is, and twenty stars holding "kor" in mixed case, two of them 7 ly away.
struct HelmStar {
  std::uint32_t id;
  double ly;  // along one axis
  int axis;
  const char* name;
};
// Sol is 0.001 ly away, close enough to count as here, and twenty names hold "kor" in different
// cases, so a search finds exactly twenty of the 21. Distances rise in list order except for the
// two at 7, which sit on different axes and tie.
constexpr HelmStar kHelmStars[] = {
    {300, 0.001, 0, "Sol"}, {301, 1, 0, "Kor01"},         {302, 2, 1, "KOR02"},
    {303, 3, 2, "kor03"},   {304, 4, 0, "aKoRb04"},       {305, 5, 0, "Kor Five"},
    {306, 6, 1, "Kor06"},   {307, 7, 0, "Twin kor A"},    {308, 7, 1, "Twin KOR B"},
    {309, 8, 2, "Kor08"},   {310, 9, 0, "Kor09"},         {311, 10, 0, "Kor10"},
    {312, 11, 0, "Kor11"},  {313, 12.34, 2, "Kor Dozen"}, {314, 13, 0, "Kor13"},
    {315, 14, 0, "Kor14"},  {316, 15, 0, "Kor15"},        {317, 16, 0, "Kor16"},
    {318, 17, 0, "Kor17"},  {319, 18, 0, "Kor18"},        {320, 123.46, 1, "Korriban Station Major"}};

// The inverse of the reader: a star at x = 1 is written with -1000000 in the third column, which
// the reader turns back into x = 1. The first line is a comment and the lines end in carriage
// return and line feed, so both are exercised in each helm test.
std::string HelmStarList() {
  std::string text = "# id x y z class name\n";
  for (const HelmStar& s : kHelmStars) {
    long long c[3] = {0, 0, 0};
    c[s.axis] = std::llround(s.ly * 1e6);
    // The file's columns are z, y and -x.
    text += std::to_string(s.id) + " " + std::to_string(c[2]) + " " + std::to_string(c[1]) + " " +
            std::to_string(-c[0]) + " G2V " + s.name + "\r\n";
  }
  return text;
}

class HelmConsole : public testing::Test {
 protected:
  // The folder has a star list but nothing else, so the ship pictures fall back to flat shapes.
  // The list must be written before the first frame, because a console reads it once and keeps the
  // result.
  HelmConsole() {
    Planets();
    ui::g_sel.clear();
    ui::g_mag = 1.0f;
    ui::ResetHelm();
    panels.dataDir = test::FreshFolder("helm");  // no hull table: flat pictures
    test::WriteBytes(panels.dataDir + "systems.txt", HelmStarList());
    ImGui::GetStyle().AntiAliasedLines = false;
    ImGui::GetStyle().AntiAliasedLinesUseTex = false;
    ImGui::GetStyle().AntiAliasedFill = false;
    draw = [this] { panels.Helm(rig.session, scale, &open); };
  }
  ~HelmConsole() override {
    ui::g_sel.clear();
    ui::ResetHelm();
  }

  void Own(const HelmShip& s = {}) { rig.Record(111, HelmRecord(s)); }
  void Ship(std::uint32_t id, const std::string& name, float x, float y = 0, float z = 0,
            std::uint32_t system = kHelmSystem) {
    wt::Bytes p = ShipMsg(id, name, 0, x, system);
    wt::PutF(p, 8 + 132, y);
    wt::PutF(p, 8 + 136, z);
    rig.Record(171, p);
  }
  ImVec2 At(float x, float y) const {
    const ImGuiWindow* w = ImGui::FindWindowByName("Helm Console");
    return ImVec2(w->DC.CursorStartPos.x + scale * x, w->DC.CursorStartPos.y + scale * y);
  }
  std::string TextAt(float x, float y) const {
    std::string out;
    for (const auto& d : rig.ui.Texts())
      if (Near(d.pos, At(x, y))) out += (out.empty() ? "" : "|") + d.text;
    return out;
  }
  ImU32 ColourAt(float x, float y) const {
    for (const auto& d : rig.ui.Texts())
      if (Near(d.pos, At(x, y))) return d.col;
    return 0;
  }
  // The NavComp rows of the last frame, top down.
  Rows NavRows() const {
    Rows out;
    for (int i = 0; i < 9; ++i) {
      const std::string t = TextAt(334, 36 + 15.0f * i);
      if (!t.empty()) out.push_back(t);
    }
    return out;
  }
  int Highlighted() const {
    for (int i = 0; i < 9; ++i)
      if (ColourAt(334, 36 + 15.0f * i) == Rgba(0.4f, 0.5f, 1.0f)) return i;
    return -1;
  }
  // Clicks the first item whose whole label is `label` ("##lcd_ry_<").
  bool ClickLabel(const std::string& label) {
    for (const auto& it : rig.ui.Items())
      if (it.label == label) {
        rig.ui.Click(it.Centre().x, it.Centre().y, draw);
        rig.ui.Frame(draw);
        return true;
      }
    return false;
  }
  bool Click(const std::string& label) {
    const bool ok = rig.ui.Click(label, draw);
    rig.ui.Frame(draw);
    return ok;
  }
  // Whether a key's rectangle holds an outline or fill of this colour (a lit preset has a white outline).
  int Paint(const std::string& label, ImU32 col) const {
    const auto items = rig.ui.Find(label);
    if (items.empty()) return -1;
    const ImVec2 a = items[0].min, b = items[0].max;
    int n = 0;
    for (const ImDrawList* l : rig.ui.Data()->CmdLists)
      for (const ImDrawVert& v : l->VtxBuffer)
        n += v.col == col && v.pos.x >= a.x - 1 && v.pos.x <= b.x + 1 && v.pos.y >= a.y - 1 && v.pos.y <= b.y + 1;
    return n;
  }
  // The lit presets of the engines panel.
  Rows LitPresets() const {
    // A preset is lit when its rectangle holds white vertices. Returning all lit ones lets a test
    // check at once that the right one is lit and the others are not.
    Rows out;
    for (const char* p : {"Full", "3/4", "1/2", "1/4", "Stop", "R1/2", "RFull"})
      if (Paint(p, IM_COL32_WHITE) > 0) out.push_back(p);
    return out;
  }

  test::WindowRig rig;
  ui::GamePanels panels;
  float scale = 1.0f;
  bool open = true;
  std::function<void()> draw;
};

}  // namespace

// The strip starts at 467, its first row 20 below at 487 and the fourth 45 further at 532, so the
// canvas ends at 467 + 28 + 60 = 555. The three dial names are placed by hand around their dials,
// hence the uneven x values.
TEST_F(HelmConsole, NotAboardShowsOneLineThenTheCanvasReachesTheSkillStrip) {
  scale = 1.25f;
  const std::string text = rig.ui.Text(draw);
  EXPECT_NE(text.find("Not aboard a ship (no ship record yet)."), std::string::npos) << text;
  rig.ui.Frame(draw);
  EXPECT_TRUE(rig.ui.Find("NAV").empty());
  EXPECT_TRUE(rig.ui.Texts().empty());
  const ImGuiWindow* w = ImGui::FindWindowByName("Helm Console");
  ASSERT_NE(w, nullptr);
  EXPECT_FLOAT_EQ(w->Size.x, std::trunc(815 * 1.25f));
  EXPECT_FLOAT_EQ(w->Size.y, std::trunc(625 * 1.25f));
  EXPECT_TRUE(rig.TakeRaw().empty());

  Own();
  rig.ui.Frames(2, draw);
  EXPECT_NEAR(w->ContentSize.x, 790 * 1.25f, 1);
  EXPECT_NEAR(w->ContentSize.y, (467 + 28 + 60) * 1.25f, 1);
  EXPECT_EQ(TextAt(8, 487), ui::SkillName(29));
  EXPECT_EQ(TextAt(8, 532), ui::SkillName(33));
  EXPECT_EQ(TextAt(250, 487), "--");
  EXPECT_EQ(TextAt(44, 366), "Yaw");
  EXPECT_EQ(TextAt(148, 366), "Pitch");
  EXPECT_EQ(TextAt(256, 366), "Roll");
  EXPECT_EQ(ColourAt(256, 366), Hex(0x8AA6C8));
}

TEST_F(HelmConsole, CourseKeysSendTheirOrdersAndReport) {
  constexpr float kPi = 3.14159265f, kTwoPi = 6.2831853f;
  const struct {
    std::array<float, 5> rot;  // yaw, pitch, roll, course yaw, course pitch
    const char* key;
    Rows sent;
    const char* status;
  } cases[] = {
      {{1.0f, 0, 0, 0, 0}, "##lcd_r_RVS", {"179 {4142, 0, 999}"}, "Coming about"},
      {{0.999f - kPi, 0, 0, 0, 0}, "##lcd_r_RVS", {"179 {1000, 0, 999}"}, "Coming about"},
      {{0, -0.999f, 0, 0, 0}, "##lcd_r_RVS", {"179 {3142, 1000, 999}"}, "Coming about"},
      {{0, 1.0f, 0, 0, 0}, "##lcd_r_RVS", {"179 {3142, 4294966296, 999}"}, "Coming about"},
      {{0, 1.0f + kTwoPi, 0, 0, 0}, "##lcd_r_RVS", {"179 {3142, 4294966296, 999}"}, "Coming about"},
      {{0, -1.5f, 0, 0, 0}, "##lcd_r_RVS", {"179 {3142, 1400, 999}"}, "Coming about"},
      {{0, 0, 0, 0.1f, 0}, "##lcd_ry_<", {"179 {6121, 0, 999}"}, ""},
      {{0, 0, 0, 0.1f, 0.3f}, "##lcd_ry_>", {"179 {362, 300, 999}"}, ""},
      {{0, 0, 0, 0.737f, 0}, "##lcd_ry_>", {"179 {1000, 0, 999}"}, ""},
      {{0, 0, 0, 2.0f, 0.2f}, "##lcd_rp_<", {"179 {2000, 4294967234, 999}"}, ""},
      {{0, 0, 0, 2.0f, 1.3f}, "##lcd_rp_>", {"179 {2000, 1400, 999}"}, ""},
      {{0, 0, 0, 2.0f, 0.7372f}, "##lcd_rp_>", {"179 {2000, 1000, 999}"}, ""},
      {{0.999f, 0.5f, 0, 0, 0}, "##lcd_r_TRM", {"179 {1000, 0, 0}"}, "Trimmed level"},
      {{-0.5f, 0, 0, 0, 0}, "##lcd_r_TRM", {"179 {5783, 0, 0}"}, "Trimmed level"},
      {{}, "##lcd_r_AUTO", {"192 {0}"}, ""},
      {{}, "##lcd_r_DOCK1", {"184 {0, 39, 0, 0}"}, "DOCK 1: hail, fly in and dock (port airlock)"},
      {{}, "##lcd_r_DOCK2", {"184 {0, 40, 0, 0}"}, "DOCK 2: hail, fly in and dock (starboard airlock)"},
      {{}, "##lcd_r_INT", {}, "INT: pick a contact first"},
      {{}, "##lcd_r_RDY", {}, ""},
  };
  // The status is cleared before each key, so an empty expectation means the key writes no report.
  // The reversal, the trim and the docking keys do report; the arrows do not.
  for (const auto& c : cases) {
    HelmShip s;
    s.rot = c.rot;
    Own(s);
    panels.helmStatus.clear();
    rig.ui.Frame(draw);
    ASSERT_TRUE(ClickLabel(c.key)) << c.key;
    EXPECT_EQ(rig.TakeRaw(), c.sent) << c.key << " " << c.rot[0] << " " << c.rot[1] << " " << c.rot[3] << " "
                                     << c.rot[4];
    EXPECT_EQ(panels.helmStatus, c.status) << c.key;
  }
  // Without a destination the Eta row shows the last report, cut to 34 bytes, in the hint colour.
  EXPECT_EQ(TextAt(430, 362), "");
  ASSERT_TRUE(ClickLabel("##lcd_r_DOCK2"));
  rig.TakeRaw();
  EXPECT_EQ(TextAt(430, 362), std::string("DOCK 2: hail, fly in and dock (starboard airlock)").substr(0, 34));
  EXPECT_EQ(ColourAt(430, 362), kHelmHint);
}

TEST_F(HelmConsole, DialsTurnTheCourseFromWhereTheyAreClicked) {
  HelmShip s;
  s.rot = {0, 0, 0, 1.0f, 0.25f};
  Own(s);
  rig.ui.Frame(draw);
  const struct {
    float cx, dx, dy;  // dial centre x, click offset from the centre in pixels (y down)
    Rows sent;
  } cases[] = {
      {62, 30, 0, {"179 {1571, 250, 999}"}},           // right of the yaw dial: 90 degrees, the course pitch kept
      {62, 0, -30, {"179 {0, 250, 999}"}},             // straight up: north
      {62, -30, 0, {"179 {4712, 250, 999}"}},          // left: 270 degrees
      {62, 6, 6, {}},                                  // within 10 pixels of the centre
      {168, 30, 0, {"179 {1000, 0, 999}"}},            // right of the pitch dial: level, the course yaw kept
      {168, 30, -30, {"179 {1000, 785, 999}"}},        // up and right: climb 45 degrees
      {168, 1, -30, {"179 {1000, 1400, 999}"}},        // just right of straight up: the steepest climb
      {168, 0, -30, {}},                               // straight up is on neither half
      {168, 30, 30, {"179 {1000, 4294966511, 999}"}},  // down and right: dive 45 degrees
      {168, -30, 0, {}},                               // the left half
      {274, 30, 0, {}},                                // the roll dial only shows
  };
  for (const auto& c : cases) {
    const ImVec2 centre = At(c.cx, 312);
    rig.ui.Click(centre.x + c.dx, centre.y + c.dy, draw);
    EXPECT_EQ(rig.TakeRaw(), c.sent) << c.cx << " " << c.dx << " " << c.dy;
  }
}

TEST_F(HelmConsole, ThrottlePresetsAndMeterClicksSetAndLightTheSetting) {
  Own();
  rig.ui.Frame(draw);
  EXPECT_EQ(LitPresets(), Rows{"Stop"});
  // Reverse settings are negative and travel as unsigned words: -20 becomes 4294967276 and -40
  // becomes 4294967256. The lit preset follows the setting kept by the panel, since the record
  // still reports an actual speed of 0.
  const struct {
    const char* preset;
    const char* row;
  } presets[] = {{"Full", "180 {100}"}, {"3/4", "180 {75}"},          {"1/2", "180 {50}"},          {"1/4", "180 {25}"},
                 {"Stop", "180 {0}"},   {"R1/2", "180 {4294967276}"}, {"RFull", "180 {4294967256}"}};
  for (const auto& p : presets) {
    ASSERT_TRUE(Click(p.preset));
    EXPECT_EQ(rig.TakeRaw(), Rows{p.row}) << p.preset;
    EXPECT_EQ(LitPresets(), Rows{p.preset});
  }
  EXPECT_EQ(TextAt(430, 339), "set -40%  actual 0%");

  const auto meter = rig.ui.Find("thr");
  ASSERT_EQ(meter.size(), 1u);
  const float top = At(0, 144).y, height = 228 * scale, x = At(745, 0).x;
  const struct {
    float y;
    int setting;
  } clicks[] = {{top, 100},
                {top + height - 0.5f, 0},
                {top + height / 2, 50},
                {top + 0.05f * height, 95},
                {top + 0.26f * height, 75}};
  for (const auto& c : clicks) {
    rig.ui.Click(x, c.y, draw);
    rig.ui.Frame(draw);
    EXPECT_EQ(rig.TakeRaw(), Rows{"180 {" + std::to_string(c.setting) + "}"}) << c.y - top;
    EXPECT_EQ(panels.throttleSet, c.setting);
  }
  EXPECT_EQ(LitPresets(), Rows{"3/4"});
}

TEST_F(HelmConsole, CourseAndInterceptOnTheSensorsPickAndCrewPilotOrders) {
  Own();
  // Straight ahead and one radian down, so the yaw is 0 and the pitch -1. The course to a target
  // sends pitch as a full turn less one radian, 6.283 - 1 = 5.283, where the arrow keys send
  // negative pitches as wrapped integers.
  Ship(11, "Raider", 0, -std::sin(1.0f), std::cos(1.0f));  // 1 rad below the ship, straight ahead
  rig.ui.Frame(draw);
  EXPECT_EQ(TextAt(80, 424), "pick one in the sensors");
  EXPECT_EQ(ColourAt(80, 424), kHelmHint);
  // Without a pick CRS, FOLLOW and ENGAGE do nothing; BREAK OFF always goes.
  for (const char* key : {"CRS", "FOLLOW", "ENGAGE", "BREAK OFF"}) ASSERT_TRUE(Click(key));
  EXPECT_TRUE(rig.TakeRaw().empty());
  EXPECT_EQ(rig.TakeSaid(), Rows{"-1 /breakoff"});

  // The crew pilot's orders name a contact by its id, which a planet does not have, so a planet
  // counts as no pick there. BREAK OFF needs no target and goes out each time.
  ui::g_sel = "Elsewhere";  // the system's planet
  rig.ui.Frame(draw);
  EXPECT_EQ(TextAt(80, 424), "pick one in the sensors");
  for (const char* key : {"FOLLOW", "ENGAGE", "BREAK OFF"}) ASSERT_TRUE(Click(key));
  EXPECT_EQ(rig.TakeSaid(), Rows{"-1 /breakoff"});

  ui::g_sel = "Raider";
  rig.ui.Frame(draw);
  EXPECT_EQ(TextAt(80, 424), "Raider");
  EXPECT_EQ(ColourAt(80, 424), Hex(0xCFE3FF));
  for (const char* key : {"FOLLOW", "ENGAGE"}) ASSERT_TRUE(Click(key));
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /follow #11", "-1 /engage #11"}));
  ASSERT_TRUE(Click("CRS"));
  EXPECT_EQ(rig.TakeRaw(), Rows{"179 {0, 5283, 999}"});
  EXPECT_EQ(panels.helmStatus, "Course set for Raider");
  EXPECT_EQ(TextAt(430, 362), "Course set for Raider");
  // INT is the course order plus half throttle, but the second part only for a ship and only from
  // a standstill. The throttle order also moves the panel's own setting, which is why the 1/2
  // preset lights up without an answer from the server.
  ASSERT_TRUE(Click("INT"));
  EXPECT_EQ(rig.TakeRaw(), (Rows{"179 {0, 5283, 999}", "180 {50}"}));
  EXPECT_EQ(panels.helmStatus, "Intercept: Raider");
  EXPECT_EQ(LitPresets(), Rows{"1/2"});

  // Under way, INT turns only; on a planet it never opens the throttle.
  HelmShip moving;
  moving.speed = 30;
  Own(moving);
  panels.throttleSet = 0;
  rig.ui.Frame(draw);
  ASSERT_TRUE(Click("INT"));
  EXPECT_EQ(rig.TakeRaw(), Rows{"179 {0, 5283, 999}"});
  Own();
  ui::g_sel = "Elsewhere";
  rig.ui.Frame(draw);
  ASSERT_TRUE(Click("INT"));
  EXPECT_EQ(rig.TakeRaw(), Rows{"179 {1571, 0, 999}"});
  EXPECT_EQ(panels.helmStatus, "Intercept: Elsewhere");
  EXPECT_EQ(panels.throttleSet, 0);

  // Names are cut at 24 bytes and never read as formats.
  Ship(11, "%s%s%n and a long tail of it", 0, 1);
  ui::g_sel = "%s%s%n and a long tail of it";
  rig.ui.Frame(draw);
  EXPECT_EQ(TextAt(80, 424), "%s%s%n and a long tail o");
}

// Nine systems to a page make 9 + 9 + 3 of the 21, and paging stops at both ends. Distances are
// rounded to a tenth and then shown with four digits: 12.34 reads "12.30ly" and 123.46 reads
// "123.5ly". Sol at 0.001 rounds to zero and reads "here". Names are cut to 11 bytes.
TEST_F(HelmConsole, NavCompPagesKeypadAndDistances) {
  Own();
  rig.ui.Frame(draw);
  EXPECT_EQ(TextAt(334, 20), "NavComp OFF:");
  EXPECT_EQ(TextAt(334, 176), "page 1/3  21 systems");
  const Rows first = NavRows();
  ASSERT_EQ(first.size(), 9u);
  EXPECT_EQ(first[0], "1 Sol here");
  EXPECT_EQ(first[1], "2 Kor01 1.000ly");
  EXPECT_EQ(first[5], "6 Kor Five 5.000ly");
  // The twins 7 ly away come in either order.
  EXPECT_TRUE((first[7] == "8 Twin kor A 7.000ly" && first[8] == "9 Twin KOR B 7.000ly") ||
              (first[7] == "8 Twin KOR B 7.000ly" && first[8] == "9 Twin kor A 7.000ly"))
      << first[7] << " / " << first[8];

  ASSERT_TRUE(Click("v"));
  EXPECT_EQ(TextAt(334, 176), "page 2/3  21 systems");
  // Keys 1 to 9 pick a row of the page in view: key 5 on page two is the fourteenth system, Kor
  // Dozen. NAV sends 183 with the star's id. The pick belongs to the star, so on page three
  // nothing is highlighted.
  ASSERT_TRUE(Click("5"));
  EXPECT_EQ(Highlighted(), 4);
  EXPECT_EQ(NavRows()[4], "5 Kor Dozen 12.30ly");
  EXPECT_EQ(TextAt(334, 20), "NavComp ON:");
  ASSERT_TRUE(Click("NAV"));
  EXPECT_EQ(rig.TakeRaw(), Rows{"183 {313, 0}"});
  EXPECT_EQ(panels.helmStatus, "Destination sent: Kor Dozen");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Click("v"));
  EXPECT_EQ(TextAt(334, 176), "page 3/3  21 systems");
  EXPECT_EQ(NavRows(), (Rows{"1 Kor17 17.00ly", "2 Kor18 18.00ly", "3 Korriban St 123.5ly"}));
  EXPECT_EQ(Highlighted(), -1);
  ASSERT_TRUE(Click("5"));  // beyond the three rows
  ASSERT_TRUE(Click("A"));  // the recall goes back to the second page
  EXPECT_EQ(TextAt(334, 176), "page 2/3  21 systems");
  EXPECT_EQ(Highlighted(), 4);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Click("^"));
  EXPECT_EQ(TextAt(334, 176), "page 1/3  21 systems");
  ASSERT_TRUE(Click("0"));
  EXPECT_EQ(Highlighted(), -1);
  EXPECT_EQ(TextAt(334, 20), "NavComp OFF:");

  // A row click picks; the list follows the own galactic position.
  const auto rows = rig.ui.Find("n");
  ASSERT_EQ(rows.size(), 9u);
  rig.ui.Click(rows[2].Centre().x, rows[2].Centre().y, draw);
  rig.ui.Frame(draw);
  EXPECT_EQ(Highlighted(), 2);
  // Ten million millionths are 10 light years along x, exactly where Kor10 lies. The list is
  // sorted again from the new position, so Kor10 moves up to the first row.
  HelmShip away;
  away.gal[0] = 10000000;
  Own(away);
  rig.ui.Frame(draw);
  EXPECT_EQ(TextAt(430, 224), "10.00x 0.00y 0.00z");
  EXPECT_EQ(NavRows()[0], "1 Kor10 here");
  EXPECT_EQ(NavRows()[1].substr(0, 8), "2 Kor09 ");
}

// The letter keys recall sent destinations, the latest under A. After Kor01, Kor01 and Sol, A
// holds Sol and both B and C hold Kor01, because repeats are stored. D is still empty and leaves
// the pick alone.
TEST_F(HelmConsole, SearchFindsTheSameStarsInAnyCaseAndRecallSkipsHiddenOnes) {
  Own();
  rig.ui.Frame(draw);
  ASSERT_TRUE(Click("2"));  // Kor01
  ASSERT_TRUE(Click("NAV"));
  ASSERT_TRUE(Click("NAV"));
  ASSERT_TRUE(Click("1"));  // Sol
  ASSERT_TRUE(Click("NAV"));
  EXPECT_EQ(rig.TakeRaw(), (Rows{"183 {301, 0}", "183 {301, 0}", "183 {300, 0}"}));
  ASSERT_TRUE(Click("C"));  // the same star twice: the second and third entries
  EXPECT_EQ(Highlighted(), 1);
  ASSERT_TRUE(Click("A"));
  EXPECT_EQ(Highlighted(), 0);
  ASSERT_TRUE(Click("D"));  // empty
  EXPECT_EQ(Highlighted(), 0);

  ASSERT_TRUE(Click("MODE"));
  EXPECT_EQ(TextAt(334, 20), "NavComp SEARCH:");
  EXPECT_EQ(TextAt(334, 176), "");
  ASSERT_EQ(rig.ui.Find("##hf").size(), 1u);
  // Sets the filter and gathers the rows of all three pages, 9 + 9 + 2 = 20, then pages back to
  // the first. Each result can then be compared whole, including the order of the two stars at
  // equal distance.
  const auto search = [&](const char* text) {
    std::snprintf(panels.starSearch, sizeof panels.starSearch, "%s", text);
    rig.ui.Frame(draw);
    Rows all = NavRows();
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(Click("v"));
      for (const auto& r : NavRows()) all.push_back(r);
    }
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Click("^"));
    return all;
  };
  const Rows lower = search("kor"), upper = search("KOR");
  ASSERT_EQ(lower.size(), 20u);
  EXPECT_EQ(upper, lower);
  const auto twinAt = std::find_if(lower.begin(), lower.end(),
                                   [](const std::string& r) { return r.find("Twin") != std::string::npos; });
  ASSERT_NE(twinAt, lower.end());
  EXPECT_EQ(lower.back(), "2 Korriban St 123.5ly");
  // The filter holds with the search mode off too; "A" recalls Sol, which it hides.
  ASSERT_TRUE(Click("."));
  EXPECT_EQ(TextAt(334, 176), "page 1/3  20 systems");
  ASSERT_TRUE(Click("0"));
  ASSERT_TRUE(Click("A"));
  EXPECT_EQ(Highlighted(), -1);
  ASSERT_TRUE(Click("B"));  // Kor01, first in the filtered list
  EXPECT_EQ(Highlighted(), 0);
  ASSERT_TRUE(Click("-"));
  EXPECT_STREQ(panels.starSearch, "");
  EXPECT_EQ(TextAt(334, 176), "page 1/3  21 systems");
  std::snprintf(panels.starSearch, sizeof panels.starSearch, "twin");
  rig.ui.Frame(draw);
  EXPECT_EQ(TextAt(334, 176), "page 1/1  2 systems");
  ASSERT_TRUE(Click("BK"));
  EXPECT_STREQ(panels.starSearch, "");
  EXPECT_EQ(Highlighted(), -1);

  // Typing into the field starts over on the first page without a pick.
  ASSERT_TRUE(Click("MODE"));
  ASSERT_TRUE(Click("v"));
  ASSERT_TRUE(Click("3"));
  const auto field = rig.ui.Find("##hf");
  ASSERT_EQ(field.size(), 1u);
  rig.ui.Click(field[0].Centre().x, field[0].Centre().y, draw);
  rig.ui.Chars("KoR1");
  rig.ui.Frames(2, draw);
  EXPECT_STREQ(panels.starSearch, "KoR1");
  EXPECT_EQ(Highlighted(), -1);
  EXPECT_EQ(NavRows()[0], "1 Kor10 10.00ly");
  EXPECT_EQ(TextAt(334, 176), "");
  ASSERT_TRUE(Click("SP"));
  EXPECT_EQ(rig.TakeRaw(), Rows{"183 {0, 0}"});
  EXPECT_EQ(panels.helmStatus, "Destination cleared");
}

TEST_F(HelmConsole, StatusRowsAndHyperDriveFollowTheShip) {
  const struct {
    const char* what;
    HelmShip ship;
    const char* system;
    const char* destination;
    const char* hyper;
    const char* eta;
    const char* nav;
    Rows pwr;
  } cases[] = {
      {"in a known system",
       [] {
         HelmShip s;
         s.system = 313;
         return s;
       }(),
       "Kor Dozen",
       "---",
       "no dest",
       "",
       "NavComp OFF:",
       {"181 {1}"}},
      {"in orbit in deep space",
       [] {
         HelmShip s;
         s.orbit = 4;
         return s;
       }(),
       "deep space (orbit)",
       "---",
       "no dest",
       "",
       "NavComp OFF:",
       {"181 {1}"}},
      {"with a destination",
       [] {
         HelmShip s;
         s.dest = 320;
         s.gal[1] = 100000000;
         return s;
       }(),
       "deep space",
       "Korriban Station Major",
       "Korriban Station Major",
       "23.46 ly to go",
       "NavComp ON:",
       {"181 {1}"}},
      {"in hyperspace",
       [] {
         HelmShip s;
         s.dest = 320;
         s.warp = 1;
         s.system = 313;
         return s;
       }(),
       "HYPERSPACE",
       "Korriban Station Major",
       "ENGAGED",
       "Trimmed level",
       "NavComp ON:",
       {"181 {0}"}},
      {"with an unknown destination",
       [] {
         HelmShip s;
         s.dest = 999;
         return s;
       }(),
       "deep space",
       "---",
       "no dest",
       "Trimmed level",
       "NavComp OFF:",
       {"181 {1}"}},
  };
  // An empty expected Eta means there is nothing to report, so the status is cleared for those
  // cases. The row shows the distance only with a known destination outside hyperspace, here
  // 123.46 - 100 = 23.46, and otherwise the last report. A destination that is not in the star
  // list counts as none.
  for (const auto& c : cases) {
    Own(c.ship);
    panels.helmStatus = "Trimmed level";
    if (std::string(c.eta).empty()) panels.helmStatus.clear();
    rig.ui.Frame(draw);
    EXPECT_EQ(TextAt(430, 247), c.system) << c.what;
    EXPECT_EQ(TextAt(430, 270), c.destination) << c.what;
    EXPECT_EQ(TextAt(664, 24), c.hyper) << c.what;
    EXPECT_EQ(TextAt(430, 362), c.eta) << c.what;
    EXPECT_EQ(TextAt(334, 20), c.nav) << c.what;
    EXPECT_EQ(Paint("##lcd_hd_RDY", Hex(ui::skin::KindHex(0))) > 0, c.ship.dest == 320) << c.what;
    ASSERT_TRUE(Click("PWR"));
    EXPECT_EQ(rig.TakeRaw(), c.pwr) << c.what;
  }
  EXPECT_EQ(TextAt(334, 224), "Position");
  EXPECT_EQ(TextAt(334, 362), "Eta");

  // The heading is shown in whole degrees from 0 to 359: -0.5 radians is -28.6, so 331. The pitch
  // of 0.25 is 14. The speed of 42 is the ship's own figure; the value in c stays zero, since it
  // comes from position samples and the ship has not moved.
  HelmShip s;
  s.rot = {-0.5f, 0.25f, 0, 0, 0};
  s.speed = 42;
  Own(s);
  panels.throttleSet = 75;
  rig.ui.Frame(draw);
  EXPECT_EQ(TextAt(430, 293), "331 d 14");
  EXPECT_EQ(TextAt(430, 339), "set 75%  actual 42%");
  EXPECT_EQ(TextAt(430, 316), "0.000000c");
}

// One key serves both engines. If any fitted engine is on, it switches off those that are on; if
// none is, it switches on each fitted one. With one of two on, the only order is therefore slot 2
// off. Without the detail record the key sends nothing, although the light is on.
TEST_F(HelmConsole, EnginePowerWaitsForTheDetailRecordAndSwitchesFittedEngines) {
  const struct {
    const char* what;
    HelmShip ship;
    bool ready;
    Rows sent;
  } cases[] = {
      {"no detail record",
       [] {
         HelmShip s;
         s.ext = false;
         return s;
       }(),
       true,
       {}},
      {"no engines",
       [] {
         HelmShip s;
         s.health[0] = s.health[1] = 0;
         return s;
       }(),
       false,
       {}},
      {"one engine off",
       [] {
         HelmShip s;
         s.fitted[0] = 510;
         return s;
       }(),
       true,
       {"185 {2, 1, 1}"}},
      {"two engines off",
       [] {
         HelmShip s;
         s.fitted[0] = s.fitted[1] = 510;
         return s;
       }(),
       true,
       {"185 {2, 1, 1}", "185 {3, 1, 1}"}},
      {"one of two on",
       [] {
         HelmShip s;
         s.fitted[0] = s.fitted[1] = 510;
         s.powered[0] = 1;
         s.health[0] = 0;
         return s;
       }(),
       true,
       {"185 {2, 1, 0}"}},
      {"the second fitted and on",
       [] {
         HelmShip s;
         s.fitted[1] = 510;
         s.powered[1] = 1;
         return s;
       }(),
       true,
       {"185 {3, 1, 0}"}},
  };
  for (const auto& c : cases) {
    Own(c.ship);
    rig.ui.Frame(draw);
    EXPECT_EQ(Paint("##lcd_fe_RDY", Hex(ui::skin::KindHex(0))) > 0, c.ready) << c.what;
    EXPECT_EQ(Paint("##lcd_r_RDY", Hex(ui::skin::KindHex(0))) > 0, c.ready) << c.what;
    ASSERT_TRUE(ClickLabel("##lcd_fe_PWR"));
    EXPECT_EQ(rig.TakeRaw(), c.sent) << c.what;
  }
  // The detail record coming on its own after the ship's record.
  HelmShip bare;
  bare.id = kOwnId + 1;  // a ship never seen with a detail record
  bare.ext = false;
  Own(bare);
  rig.ui.Frame(draw);
  ASSERT_TRUE(ClickLabel("##lcd_fe_PWR"));
  EXPECT_TRUE(rig.TakeRaw().empty());
  wt::Bytes ext = wt::ShipExt();
  Slot(ext, 3, 510, 50);
  rig.Record(176, ExtMsg(bare.id, ext));
  rig.ui.Frame(draw);
  ASSERT_TRUE(ClickLabel("##lcd_fe_PWR"));
  EXPECT_EQ(rig.TakeRaw(), Rows{"185 {3, 1, 1}"});
}

TEST_F(HelmConsole, SpeedFromSamplesRestartsAfterAPause) {
  rig.ui.Step(1.0f);
  HelmShip s;
  // Moves the ship, draws one frame and returns the speed text. The step set before a call is the
  // time that passes in that frame, so it decides how the console takes the new sample.
  const auto at = [&](float x) {
    s.pos[0] = x;
    Own(s);
    rig.ui.Frame(draw);
    return TextAt(430, 316);
  };
  at(0);  // the first sample only records the position
  // 0.002 AU a second: 299,200 km/s, half of it on the first estimate.
  const auto c = [](float from, float to) {
    return (static_cast<double>(to) - static_cast<double>(from)) * 149600000.0 / 299792.458;
  };
  const double first = c(0, 0.002f) / 2, second = first / 2 + c(0.5f, 0.502f) / 2;
  char half[32], three[32];
  std::snprintf(half, sizeof half, "%.6fc", first);
  std::snprintf(three, sizeof three, "%.6fc", second);
  EXPECT_EQ(at(0.002f), half);
  // Four seconds without a sample is a pause: the jump from 0.002 to 0.5 would read as a huge
  // speed, so it only sets a new starting point. The next sample is measured from 0.5. A sample
  // after 0.25 s is skipped, and warp sets the speed to zero.
  rig.ui.Step(4.0f);
  EXPECT_EQ(at(0.5f), half) << "the first sample after the pause keeps the estimate";
  rig.ui.Step(1.0f);
  EXPECT_EQ(at(0.502f), three);
  rig.ui.Step(0.25f);
  EXPECT_EQ(at(0.9f), three) << "within 0.4 s of the last sample";
  s.warp = 1;
  rig.ui.Step(1.0f);
  EXPECT_EQ(at(0.95f), "0.000000c");
}

// Without a star list the page text still reads 1/1 and not 1/0, and each key must cope with an
// empty list. The ship's system and destination are ids nobody can name now, so they fall back to
// "deep space" and "---".
TEST_F(HelmConsole, NoStarListLeavesAnEmptyNavCompAndFlatDials) {
  panels.dataDir = test::FreshFolder("helmnodata");
  HelmShip s;
  s.system = 313;
  s.dest = 313;
  Own(s);
  rig.ui.Frame(draw);
  EXPECT_EQ(TextAt(334, 176), "page 1/1  0 systems");
  EXPECT_TRUE(NavRows().empty());
  EXPECT_EQ(TextAt(430, 247), "deep space");
  EXPECT_EQ(TextAt(430, 270), "---");
  for (const char* key : {"1", "9", "NAV", "A"}) ASSERT_TRUE(Click(key));
  EXPECT_TRUE(rig.TakeRaw().empty());
  // The three pictures are flat silhouettes in the tint.
  int tinted = 0;
  for (const ImDrawList* l : rig.ui.Data()->CmdLists)
    for (const ImDrawVert& v : l->VtxBuffer) tinted += v.col == Hex(0x4FD0FF);
  EXPECT_GE(tinted, 3 * 4);
}

// One name is a trap for format functions and the other starts with an accented capital. The star
// names pass through the list row, the System, Destination and HyperDrive texts, the ship's
// through the crew pilot line, and each must print them unchanged.
TEST_F(HelmConsole, StarAndShipNamesAreNeverFormats) {
  test::WriteBytes(panels.dataDir + "systems.txt", "1 0 0 0 G2V %s%s%n\r\n2 1000000 0 0 K1 \xC3\x89toile %n\r\n");
  HelmShip s;
  s.system = 1;
  s.dest = 2;
  Own(s);
  Ship(11, "%s%s%n", 1, 0, 0, 1);
  ui::g_sel = "%s%s%n";
  rig.ui.Frame(draw);
  EXPECT_EQ(NavRows(), (Rows{"1 %s%s%n here", "2 \xC3\x89toile %n 1.000ly"}));
  EXPECT_EQ(TextAt(430, 247), "%s%s%n");
  EXPECT_EQ(TextAt(430, 270), "\xC3\x89toile %n");
  EXPECT_EQ(TextAt(664, 24), "\xC3\x89toile %n");
  EXPECT_EQ(TextAt(80, 424), "%s%s%n");
  // Lower-casing changes ASCII letters only: the accented capital stays as it is.
  std::snprintf(panels.starSearch, sizeof panels.starSearch, "\xC3\x89TOILE");
  rig.ui.Frame(draw);
  EXPECT_EQ(NavRows(), Rows{"1 \xC3\x89toile %n 1.000ly"});
  std::snprintf(panels.starSearch, sizeof panels.starSearch, "\xC3\xA9toile");
  rig.ui.Frame(draw);
  EXPECT_TRUE(NavRows().empty());
}

TEST_F(HelmConsole, SteadyFrameAllocatesOnlyTheCopiesItNeeds) {
  HelmShip s;
  s.dest = 320;  // "Korriban Station Major": its Destination row is a copy longer than a short string
  s.fitted[0] = 510;
  s.powered[0] = 1;
  s.rot = {0.3f, 0.1f, 0.2f, 1.0f, 0.2f};
  Own(s);
  Ship(11, "Raider", 1);
  Ship(12, "Trader", 2);
  ui::g_sel = "Raider";
  const net::SpaceInfo seen = rig.session.world.Space();
  const std::vector<Tgt> tgts = ui::BuildTgts(seen, ui::OwnContact(seen));
  bool refOpen = true;
  // The shared painters the console draws, alone in a window of their own: what they allocate is theirs.
  const auto painters = [&] {
    ui::ConsoleFrame f;
    ImGui::SetNextWindowPos(ImVec2(0, 700), ImGuiCond_FirstUseEver);
    if (!f.Begin("Painters", 815, 625, 1, &refOpen)) return;
    ui::Srs(rig.session, f.layout, 1, 0, ui::OwnContact(seen), tgts, &panels.helmStatus);
    for (const char* title : {"NavComp", "HyperDrive", "Fusion Engines", "RCS Control", "Helm Status", "Crew Pilot"})
      ui::skin::Panel(f.layout, title, 0, 0, 100, 100);
    ui::SkillStrip(rig.session, f.layout, 467, 790, ui::kHelmSkills);
    f.End(790, 555);
  };
  const auto both = [&] {
    draw();
    painters();
  };
  rig.ui.Frames(2, draw);
  ASSERT_TRUE(Click("3"));
  rig.ui.Record(false);
  rig.ui.Frames(60, both);
  const auto count = [&](const std::function<void()>& f) {
    test::g_newCount = 0;
    test::g_countNew = true;
    f();
    test::g_countNew = false;
    return test::g_newCount.load();
  };
  long helm = 0, shared = 0;
  const auto counted = [&] {
    helm = count(draw);
    shared = count(painters);
  };
  rig.ui.Frame(counted);
  const long frame = helm - shared;
  rig.ui.Frames(2, counted);
  const long steady = helm - shared;
  // The target list as it grows, the NavComp list and the destination name's copy (the space picture is the
  // session's view, not copied again).
  const long lists = count([&] {
    // Repeats the unavoidable work: the target list, one reserve for the whole star list and the
    // destination name. "Korriban Station Major" has 22 characters, too long for the short-string
    // buffer of the common libraries, so its copy costs an allocation that the tactical console's
    // short names do not.
    const net::SpaceInfo& sp = rig.session.view.Space();
    const std::vector<Tgt> t = ui::BuildTgts(sp, ui::OwnContact(sp));
    std::vector<std::pair<double, const GamePanels::StarSys*>> nav;
    nav.reserve(panels.systems.size());
    const std::string name = ui::Cut(panels.systems.back().name, 24);
  });
  EXPECT_EQ(frame, lists);
  EXPECT_EQ(steady, lists);
  RecordProperty("allocations", static_cast<int>(helm));
  RecordProperty("painters", static_cast<int>(shared));
  std::printf("steady helm frame: %ld allocations, %ld of them in the shared painters, %ld in the lists and copies\n",
              helm, shared, lists);
}

// ---- the ship system slots ----

TEST(ShipSlots, NamesAndTables) {
  // Slots 7 to 22 are numbered as weapons 1 to 16, so slot 22 is "Weapon 16". Numbers without a
  // system, below zero or past the last slot give an empty name; the least int is included because
  // negating or subtracting from it would overflow.
  const std::vector<std::pair<int, std::string>> names = {{0, "Hull"},
                                                          {1, "Main reactor"},
                                                          {7, "Weapon 1"},
                                                          {22, "Weapon 16"},
                                                          {23, "Fwd shield"},
                                                          {38, "Shroud"},
                                                          {39, ""},
                                                          {45, ""},
                                                          {46, "Tritium tank"},
                                                          {47, "Antimatter tank"},
                                                          {48, ""},
                                                          {-1, ""},
                                                          {std::numeric_limits<int>::min(), ""}};
  for (const auto& [slot, name] : names) EXPECT_EQ(ui::SlotName(slot), name) << slot;
  std::set<int> listed;
  // A slot may occur once only in the repair list, and weapons and slots above 37 do not belong
  // there. The damage report walks this list, so a double entry would give one system two rows.
  for (const ui::RepairSlot& r : ui::kRepairSlots) {
    EXPECT_TRUE(listed.insert(r.slot).second) << r.slot;
    EXPECT_FALSE((r.slot >= 7 && r.slot <= 22) || r.slot == 38 || r.slot > 37) << r.slot;
  }
  EXPECT_EQ(listed.size(), 22u);
  for (int c : ui::kAllocCategories) EXPECT_STRNE(ui::kCategoryNames[static_cast<std::size_t>(c)], "") << c;
}

TEST(ShipSlots, RecordReadsAndDamagePercentage) {
  // 340 bytes of head and 48 slots of 64 bytes make 3412, and the record counts as arrived only at
  // that size. One byte less must be refused as a whole, so that the console does not show half a
  // ship.
  wt::Bytes short3411(3411, 0), whole = wt::SystemRecord(4);
  EXPECT_FALSE(ui::ShipArrived(short3411));
  ASSERT_EQ(whole.size(), 3412u);
  EXPECT_TRUE(ui::ShipArrived(whole));
  EXPECT_EQ(ui::AllocMode(whole), 1) << "mode 4 reads as MANUAL";
  wt::PutSlotFloat(whole, 47, 12, 77);  // the last field of the record
  EXPECT_FLOAT_EQ(ui::SlotFloat(whole, 47, ui::kSlotDamage), 77);
  EXPECT_FLOAT_EQ(ui::SlotFloat(short3411, 47, ui::kSlotDamage), 0) << "a field cut by the end reads 0";
  // A word at 3409 would need byte 3412, one past the end, so it reads 0. For the second offset,
  // adding 4 wraps round to 2 and would pass a simple end check; the bound has to be tested
  // without that addition.
  EXPECT_EQ(ui::RecU32(whole, 3409), 0u);
  EXPECT_EQ(ui::RecU32(whole, std::numeric_limits<std::size_t>::max() - 1), 0u);
  EXPECT_EQ(ui::SlotItem(whole, -1), 0u);
  EXPECT_EQ(ui::SlotItem(whole, 48), 0u);

  wt::PutF(whole, 28, kNaN);  // Life support
  wt::PutF(whole, 32, kInf);  // Shields
  wt::PutF(whole, 36, 0.425f);
  EXPECT_EQ(ui::AllocLevel(whole, 1), 0) << "NaN level";
  EXPECT_EQ(ui::AllocLevel(whole, 2), 0) << "infinite level";
  EXPECT_EQ(ui::RoundPercent(ui::AllocLevel(whole, 3) * 100), 43);
  wt::Put(whole, 144, static_cast<std::uint32_t>(-20));
  EXPECT_EQ(ui::RefitTime(whole), -20);

  const struct {
    int slot;
    float scale, damage, percent;
  } cases[] = {
      {1, 250, 30, 30},           // generators always count over 100
      {0, 400, 100, 25},          // hull over its capacity
      {35, 0, 12, 12},            // no capacity: over 100
      {6, -5, 12, 12},            // a negative capacity too
      {2, 40, 150, 150},          // engines over 100
      {37, 100, 150, 150},        // not clamped here
      {33, 1e-30f, 3e38f, 1e9f},  // held, not infinite
      {34, 1e-30f, -3e38f, -1e9f},
  };
  for (const auto& c : cases) {
    wt::Bytes b = wt::SystemRecord();
    wt::PutSlotFloat(b, c.slot, 3, c.scale);
    wt::PutSlotFloat(b, c.slot, 12, c.damage);
    EXPECT_FLOAT_EQ(ui::DamagePercent(b, c.slot), c.percent) << c.slot;
  }
  wt::Bytes nan = wt::SystemRecord();
  wt::PutSlotFloat(nan, 0, 12, kNaN);
  EXPECT_EQ(ui::DamagePercent(nan, 0), 0);

  // Rounds halves up and holds the result to 0 to 100, with NaN as 0. The limits have to come
  // before the conversion to int, since converting an infinite float is undefined.
  const std::vector<std::pair<float, int>> rounded = {{2.5f, 3},  {49.5f, 50}, {49.4f, 49}, {-3, 0},
                                                      {150, 100}, {kNaN, 0},   {kInf, 100}, {-kInf, 0}};
  for (const auto& [v, r] : rounded) EXPECT_EQ(ui::RoundPercent(v), r) << v;
}

// ---- the engineering console ----

namespace {

// Fits slot `slot` with item `item`, its word at 12 (output, capacity or damage scale) and its damage.
void Fit(wt::Bytes& b, int slot, std::uint32_t item, float scale, float damage = 0, float efficiency = 100) {
  wt::PutSlotWord(b, slot, 0, item);
  wt::PutSlotFloat(b, slot, 3, scale);
  wt::PutSlotFloat(b, slot, 4, efficiency);
  wt::PutSlotFloat(b, slot, 12, damage);
}

// The window is tall enough for the whole console, so no key is clipped and each can be clicked.
// The deck probe is passed by the draw function each frame; left empty, it gives a console without
// a ship view.
class Engineering : public testing::Test {
 protected:
  Engineering() {
    draw = [this] { panels.Engineering(rig.session, scale, &open, probe); };
  }
  void Ship(const wt::Bytes& ext) { rig.Record(111, wt::OwnShipRecord(7, "Wanderer", 12, 0, ext)); }
  void Frames(int n = 2) { rig.ui.Frames(n, draw); }
  bool Click(const std::string& label) {
    const bool ok = rig.ui.Click(label, draw);
    rig.ui.Frame(draw);
    return ok;
  }
  bool ClickItem(const test::ImGuiHarness::Item& item) {
    const bool ok = rig.ui.ClickId(item.id, draw);
    rig.ui.Frame(draw);
    return ok;
  }
  // The layout's origin, from "Allocation mode" at (8, 26).
  ImVec2 At(float x, float y) const {
    const auto t = rig.ui.FindText("Allocation mode");
    if (t.empty()) return ImVec2(-1e6f, -1e6f);
    return ImVec2(t[0].pos.x + scale * (x - 8), t[0].pos.y + scale * (y - 26));
  }
  bool Shows(const std::string& text) const { return !rig.ui.FindText(text).empty(); }
  // The first drawn text starting with `head`, or "".
  std::string Starting(const std::string& head) const {
    for (const auto& t : rig.ui.Texts())
      if (t.text.rfind(head, 0) == 0) return t.text;
    return "";
  }
  int Vertices(ImU32 col, ImVec2 near, float d) const {
    int n = 0;
    for (const ImDrawList* l : rig.ui.Data()->CmdLists)
      for (const ImDrawVert& v : l->VtxBuffer)
        if (v.col == col && std::fabs(v.pos.x - near.x) <= d && std::fabs(v.pos.y - near.y) <= d) ++n;
    return n;
  }

  test::WindowRig rig{1280, 1400};
  GamePanels panels;
  GamePanels::DeckProbe probe;
  bool open = true;
  float scale = 1.0f;
  std::function<void()> draw;
};

}  // namespace

// The console waits for a full record of 3412 bytes. With 3411 it still shows the waiting line,
// and with a whole but undamaged one it reports all systems nominal and offers no key to repair
// everything.
TEST_F(Engineering, WaitsForTheWholeRecord) {
  Frames();
  EXPECT_NE(rig.ui.Text(draw).find("Not aboard a ship, or the ship's systems have not arrived yet."),
            std::string::npos);
  Ship(wt::Bytes(3411, 0));
  Frames();
  EXPECT_FALSE(Shows("POWER MANAGEMENT"));
  Ship(wt::SystemRecord());
  Frames();
  EXPECT_TRUE(Shows("POWER MANAGEMENT"));
  EXPECT_TRUE(Shows("All systems nominal."));
  EXPECT_TRUE(rig.ui.Find("REPAIR ALL (damage control)").empty());
}

// Mode 1 and the unknown mode 4 count as manual and get a pair of keys for each of the seven
// categories; the others show the levels without keys. With no generator fitted, these are the
// only plus and minus keys on the console.
TEST_F(Engineering, ModeKeysAndManualAllocation) {
  const struct {
    std::uint32_t mode;
    const char* title;
    std::size_t keys;
  } cases[] = {{0, "ALLOCATION (SET BY AUTO / ALERT)", 0},
               {1, "ALLOCATION (MANUAL)", 7},
               {2, "ALLOCATION (SET BY AUTO / ALERT)", 0},
               {4, "ALLOCATION (MANUAL)", 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    wt::Bytes b = wt::SystemRecord(c.mode);
    wt::PutF(b, 32, 0.95f);  // Shields
    wt::PutF(b, 56, 0.04f);  // Hyperdrive
    Ship(b);
    Frames();
    EXPECT_TRUE(Shows(c.title));
    EXPECT_EQ(rig.ui.Find("+").size(), c.keys) << "no generator is fitted";
    EXPECT_TRUE(Shows("95%"));
    EXPECT_TRUE(Shows("4%"));
    if (c.keys == 0) continue;
    const auto plus = rig.ui.Find("+"), minus = rig.ui.Find("-");
    ASSERT_EQ(plus.size(), 7u);
    ASSERT_EQ(minus.size(), 7u);
    // A step is ten points, held to 0 and 100: 95 goes to 100 or 85, and 4 to 0 or 14. The ship's
    // record is not updated in between, so each click starts again from the same level.
    ClickItem(plus[1]);  // Shields at 95
    ClickItem(minus[1]);
    ClickItem(minus[6]);  // Hyperdrive at 4
    ClickItem(plus[6]);
    EXPECT_EQ(rig.TakeRaw(), (Rows{"187 {2, 100}", "187 {2, 85}", "187 {8, 0}", "187 {8, 14}"}));
  }
  for (const auto& [label, row] : std::vector<std::pair<std::string, std::string>>{
           {"AUTO", "186 {0}"}, {"MANUAL", "186 {1}"}, {"ALERT", "186 {2}"}}) {
    EXPECT_TRUE(Click(label));
    EXPECT_EQ(rig.TakeRaw(), Rows{row});
  }
}

TEST_F(Engineering, GeneratorKeysStepByTenWithinTheRangeEachForItsSlot) {
  wt::Bytes b = wt::SystemRecord();
  Fit(b, 1, 501, 95);
  Fit(b, 2, 502, 5);
  // An output of 42.5 is rounded to 43 first and stepped from there, so the keys send 53 and 33,
  // ten either side of the number the user sees. The NaN in slot 4 counts as 0, and its keys give
  // 10 and 0.
  Fit(b, 3, 503, 42.5f, 30);
  Fit(b, 4, 504, kNaN);
  Ship(b);
  Frames();
  const auto plus = rig.ui.Find("+"), minus = rig.ui.Find("-");
  ASSERT_EQ(plus.size(), 4u) << "slot 5 is empty";
  ASSERT_EQ(minus.size(), 4u);
  // The generators share one pair of labels. Were the ids equal too, a click on one key would act
  // on another slot; the eight ids and the order of the messages check this from both sides.
  std::set<unsigned> ids;
  for (const auto& i : plus) ids.insert(i.id);
  for (const auto& i : minus) ids.insert(i.id);
  EXPECT_EQ(ids.size(), 8u) << "each generator's keys have ids of their own";
  EXPECT_TRUE(Shows("n/a"));
  EXPECT_TRUE(Shows("43%"));
  EXPECT_TRUE(Shows("30%dmg"));
  EXPECT_TRUE(Shows("0%")) << "a NaN output reads 0";
  for (std::size_t i = 0; i < 4; ++i) {
    ClickItem(plus[i]);
    ClickItem(minus[i]);
  }
  EXPECT_EQ(rig.TakeRaw(), (Rows{"185 {1, 2, 100, 0}", "185 {1, 2, 85, 0}", "185 {2, 2, 15, 0}", "185 {2, 2, 0, 0}",
                                 "185 {3, 2, 53, 0}", "185 {3, 2, 33, 0}", "185 {4, 2, 10, 0}", "185 {4, 2, 0, 0}"}));
}

TEST_F(Engineering, DamageReportRowsRepairOrdersAndRepairAll) {
  // Eight systems qualify: the hull, slots 1 and 6, and 25 to 29. The limit is half a percent: 1
  // out of 200 just counts and 0.4 out of 100 does not. A slot without an item is passed over
  // whatever its damage says, the hull excepted. Seven rows fit, so the eighth waits until another
  // is repaired.
  wt::Bytes b = wt::SystemRecord();
  wt::PutSlotFloat(b, 0, 3, 100);
  wt::PutSlotFloat(b, 0, 12, 150);  // hull: no item needed
  Fit(b, 1, 501, 100, 70);
  Fit(b, 6, 506, 200, 1);           // 0.5 %: shown
  Fit(b, 7, 507, 100, 90);          // a weapon: not in the list
  Fit(b, 23, 523, 100, 0.4f);       // below 0.5 %: skipped
  wt::PutSlotFloat(b, 24, 12, 50);  // no item: skipped
  for (int s : {25, 26, 27, 28, 29}) Fit(b, s, 500 + static_cast<std::uint32_t>(s), 100, 20);
  Ship(b);
  Frames();
  const auto repair = rig.ui.Find("REPAIR");
  ASSERT_EQ(repair.size(), 7u) << "eight damaged systems, seven rows";
  EXPECT_EQ(rig.ui.Find("REPAIR ALL (damage control)").size(), 1u);
  EXPECT_FALSE(Shows("All systems nominal."));
  EXPECT_TRUE(Shows("150%")) << "not clamped in the report";
  EXPECT_TRUE(Shows("hyperdrive")) << "0.5 % is damaged";
  EXPECT_FALSE(Shows("teleporter system one")) << "the eighth gets no row";
  const auto hull = rig.ui.FindText("hull");
  ASSERT_EQ(hull.size(), 1u);
  EXPECT_TRUE(Near(hull[0].pos, At(10, 275), 1));
  // The hull's bar is full: its fill spans the frame less a pixel each side, in the failing red.
  EXPECT_GT(Vertices(Rgba(0.95f, 0.25f, 0.2f), At(519, 288), 1.5f), 0);
  EXPECT_GT(Vertices(Rgba(0.95f, 0.7f, 0.2f), At(301, 324), 1.5f), 0) << "the 0.5 % row's fill";
  // Repairs are asked for in the chat, with the system's name in the sentence, and not sent as raw
  // orders. Row 2 is the hyperdrive, since the list follows slot order and only damaged systems
  // get a row.
  ClickItem(repair[0]);
  ClickItem(repair[2]);
  EXPECT_TRUE(Click("REPAIR ALL (damage control)"));
  EXPECT_EQ(rig.TakeSaid(),
            (Rows{"-1 Repair the hull, engineering", "-1 Repair the hyperdrive, engineering", "-1 /repair all"}));
  EXPECT_TRUE(rig.TakeRaw().empty());
}

namespace {

// A ship of `decks` decks of size x size cells: cell state 2 on a ring of deck d's cells (rows 2 to 5, columns 1 to
// 6), 1 inside it, 0 elsewhere; the starboard engine's two tile codes 407 and 422 on deck 13, sensors (419) and an
// empty weapon hardpoint (385) on deck 5.
struct Stub {
  int decks = 14, size = 8, own = 5;
  int stateCalls = 0;
  std::vector<GamePanels::DeckProbe::Crew> crew;
  // The callbacks hold a pointer to this object, so it must outlive the probe. They read the
  // counter and the crew at the time of the call, while the deck count, size and own deck are
  // copied and need a fresh probe after a change.
  GamePanels::DeckProbe Probe() {
    GamePanels::DeckProbe p;
    p.decks = decks;
    p.size = size;
    p.ownDeck = own;
    p.cellState = [this](int, int x, int z) {
      ++stateCalls;
      if (x < 1 || x > 6 || z < 2 || z > 5) return 0;
      return x == 1 || x == 6 || z == 2 || z == 5 ? 2 : 1;
    };
    p.tileType = [](int deck, int x, int z) -> std::uint32_t {
      if (deck == 13 && z == 3 && x == 2) return 407;
      if (deck == 13 && z == 4 && x == 5) return 422;
      if (deck == 5 && z == 3 && x == 3) return 419;
      if (deck == 5 && z == 4 && x == 4) return 385;
      return 100;
    };
    p.crew = [this] { return crew; };
    return p;
  }
};

}  // namespace

TEST_F(Engineering, ShipViewDeckKeysCellsMarkersAndInspector) {
  Stub stub;
  stub.crew = {{5, 3.5f, 3.5f, 0, "Me"}, {5, 4.0f, 2.5f, 1, "%s%s%n"}, {13, 2, 2, 2, "Deckhand"}};
  probe = stub.Probe();
  wt::Bytes b = wt::SystemRecord();
  Fit(b, 2, 502, 100, 30);    // an engine: damage over 100, 30 %: orange
  Fit(b, 35, 535, 100, 150);  // sensors over their 100: 150 %
  panels.comps[535] = {"sensors", "Long range sensor array of the seventh kind", 3};
  Ship(b);
  Frames();
  // Finding the box that holds the ship visits each cell of each deck once, 14 * 64 = 896. After
  // that a frame asks only for the 6 * 4 = 24 cells of the deck in view. A rise here means that
  // the walk is repeated each frame.
  EXPECT_EQ(stub.stateCalls, 14 * 8 * 8 + 2 * 24) << "the box walk once, then the shown deck's box each frame";

  // Twelve keys, key 1 the top deck; the own deck (5) is shown first.
  const std::vector<std::string> keys = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
  for (const auto& k : keys) EXPECT_EQ(rig.ui.Find(k).size(), 1u) << k;
  EXPECT_TRUE(rig.ui.Find("13").empty());
  EXPECT_TRUE(Shows("Deck 9 (you are here)"));
  EXPECT_TRUE(Shows("2 systems on this deck, 1 damaged"));
  EXPECT_TRUE(Shows("2 aboard here"));
  EXPECT_TRUE(Shows("Hover or click a system to inspect it."));

  // The box is columns 1 to 6 and rows 2 to 5: S = min(375 / 6, 360 / 4) = 62.5, B = (722, 54 + 55).
  const float s = 62.5f, bx = 722, bz = 109;
  const auto cell = [&](float x, float z) { return At(bx + (x - 1) * s, bz + (z - 2) * s); };
  EXPECT_GT(Vertices(Rgba(0.22f, 0.5f, 0.55f), cell(1, 2), 1), 0) << "a ring cell";
  EXPECT_GT(Vertices(Rgba(0.07f, 0.2f, 0.24f), cell(2, 3), 1), 0) << "an inner cell";
  EXPECT_GT(Vertices(Rgba(0.95f, 0.2f, 0.15f), cell(3.5f, 3.5f), 0.9f * s + 1), 0) << "sensors failing: red";
  EXPECT_GT(Vertices(Rgba(0.35f, 0.38f, 0.42f), cell(4.5f, 4.5f), 0.9f * s + 1), 0) << "the empty hardpoint";

  // Hovering the sensors inspects them, clamped to 100 %; the name is cut to 34 bytes.
  rig.ui.Mouse(cell(3.5f, 3.5f).x, cell(3.5f, 3.5f).y);
  Frames(2);
  EXPECT_TRUE(Shows("Long range sensor array of the sev"));
  EXPECT_TRUE(Shows("Sensors  eff 100%  dmg 100%"));
  EXPECT_EQ(rig.ui.Find("REPAIR").size(), 2u) << "the report's two rows; the inspector's key waits for a click";
  EXPECT_NE(rig.ui.Text(draw).find("Me"), std::string::npos) << "the player's dot is under the mouse";
  rig.ui.Mouse(cell(4, 2.5f).x, cell(4, 2.5f).y);
  EXPECT_NE(rig.ui.Text(draw).find("%s%s%n"), std::string::npos) << "a name is text, not a format";

  // Key 1 shows deck 13: the engine's two markers; a click on one selects slot 2 and frames both.
  EXPECT_TRUE(Click("1"));
  EXPECT_TRUE(Shows("Deck 1"));
  EXPECT_TRUE(Shows("2 systems on this deck, 2 damaged"));
  EXPECT_TRUE(Shows("1 aboard here"));
  rig.ui.Click(cell(5.5f, 4.5f).x, cell(5.5f, 4.5f).y, draw);
  rig.ui.Mouse(5, 5);
  Frames(2);
  EXPECT_TRUE(Shows("installed part"));
  EXPECT_TRUE(Shows("Stbd engine  eff 100%  dmg 30%"));
  const float e = std::max(3.5f, 0.9f * s);
  for (const ImVec2 c : {cell(2.5f, 3.5f), cell(5.5f, 4.5f)})
    EXPECT_GT(Vertices(IM_COL32_WHITE, ImVec2(c.x - e - 3, c.y - e - 3), 2.5f), 0) << "framed";
  const auto repair = rig.ui.Find("REPAIR");
  ASSERT_EQ(repair.size(), 3u);
  ClickItem(repair[2]);
  EXPECT_EQ(rig.TakeSaid(), Rows{"-1 Repair the Stbd engine, engineering"});

  // The box is walked again only for another deck count or size.
  stub.stateCalls = 0;
  Frames(1);
  EXPECT_EQ(stub.stateCalls, 24);
  // A new deck count makes the console walk all cells again, 3 * 64 = 192, and draw 24. The deck
  // shown before, 13, no longer exists, so the view goes back to the own deck: 3 - 1 = "Deck 2".
  stub.decks = 3;
  stub.own = 1;
  probe = stub.Probe();
  Frames(1);
  EXPECT_EQ(stub.stateCalls, 24 + 3 * 8 * 8 + 24);
  EXPECT_TRUE(Shows("Deck 2 (you are here)")) << "deck 13 is gone: back to the own deck";
}

TEST_F(Engineering, PressAndDragOnAMarkerSelectsItAndMovesNoWindow) {
  Stub stub;
  probe = stub.Probe();
  wt::Bytes b = wt::SystemRecord();
  Fit(b, 2, 502, 100, 30);
  Ship(b);
  Frames();
  EXPECT_TRUE(Click("1"));  // deck 13: the starboard engine
  // The centre of cell (5, 4), which is 4.5 cells right of and 2.5 below the box's corner at (722,
  // 109), each cell being 62.5 wide.
  const ImVec2 m = At(722 + 4.5f * 62.5f, 109 + 2.5f * 62.5f);
  const ImVec2 moved = paneltest::PressDrag(rig.ui, m, ImVec2(-80, 60), draw, "Engineering Console");
  EXPECT_EQ(moved.x, 0);
  EXPECT_EQ(moved.y, 0);
  rig.ui.Mouse(5, 5);
  Frames(2);
  EXPECT_TRUE(Shows("Stbd engine  eff 100%  dmg 30%")) << "selected";
}

namespace {

// Clicks the close box at the right end of a window's title bar.
void ClickClose(test::WindowRig& rig, const char* name, const std::function<void()>& draw) {
  // ImGui draws the close box at the right end of the title bar, one font size wide and set in by
  // the frame padding, so its centre is half a font size further in. The box is not found by a
  // label here, so its place is worked out.
  ImGuiWindow* w = ImGui::FindWindowByName(name);
  ASSERT_NE(w, nullptr) << name;
  const ImRect bar = w->TitleBarRect();
  const float size = ImGui::GetCurrentContext()->FontSize;
  const ImGuiStyle& st = ImGui::GetStyle();
  rig.ui.Click(bar.Max.x - st.FramePadding.x - size * 0.5f, bar.Min.y + st.FramePadding.y + size * 0.5f, draw);
}

}  // namespace

// The choice of the classic view lasts while that window is open. Closing it through its own close
// box also clears the choice, so opening the console again shows the skinned one.
TEST_F(Engineering, ClassicViewUntilTheWindowIsClosed) {
  Ship(wt::SystemRecord());
  Frames();
  EXPECT_TRUE(Click("CLASSIC VIEW"));
  Frames();
  EXPECT_FALSE(Shows("POWER MANAGEMENT"));
  EXPECT_NE(rig.ui.Text(draw).find("Power allocation:"), std::string::npos);
  ClickClose(rig, "Engineering (J)", draw);
  EXPECT_FALSE(open);
  open = true;
  Frames();
  EXPECT_TRUE(Shows("POWER MANAGEMENT")) << "the next opening is the skinned console";
  EXPECT_TRUE(rig.TakeRaw().empty());
}

namespace {

// Runs the older window by itself, without the switch in front of it. Position and size are set
// after the window has been drawn and count from the next frame, so a test should draw two frames
// before it clicks anything.
class Classic : public Engineering {
 protected:
  Classic() {
    draw = [this] {
      panels.EngineeringClassic(rig.session, scale, &open);
      // Room for every part at once from the next frame (the window starts at 440 x 560).
      ImGui::SetWindowPos("Engineering (J)", ImVec2(10, 10));
      ImGui::SetWindowSize("Engineering (J)", ImVec2(1200, 1380));
    };
  }
  // Ctrl-clicks the slider called `label` and types `value` into it.
  void Type(const std::string& label, const char* value) {
    rig.ui.Key(ImGuiMod_Ctrl, true);
    EXPECT_TRUE(rig.ui.Click(label, draw)) << label;
    rig.ui.Key(ImGuiMod_Ctrl, false);
    rig.ui.Frame(draw);
    rig.ui.SelectAll(draw);
    rig.ui.Chars(value);
    rig.ui.Frame(draw);
    rig.ui.Press(ImGuiKey_Enter, draw);
  }
  std::string Log() { return rig.ui.Text(draw); }
};

}  // namespace

// The slider keeps a working value that is sent once when the edit ends and then taken from the
// ship again. That is why it jumps back to 50 until a record with 70 arrives: the display shows
// what the ship does, not what was asked for.
TEST_F(Classic, GeneratorSliderSendsOnceOnReleaseThenFollowsTheShip) {
  wt::Bytes b = wt::SystemRecord();
  Fit(b, 1, 501, 50);
  Fit(b, 3, 503, 80, 30);
  Ship(b);
  Frames();
  EXPECT_EQ(rig.ui.Find("Main reactor").size(), 1u);
  EXPECT_TRUE(rig.ui.Find("Stbd fusion engine").empty()) << "no slider for an empty generator";
  EXPECT_EQ(panels.sysSetting[3], 80);
  EXPECT_NE(Log().find("dmg 30%"), std::string::npos);
  Type("Main reactor", "70");
  EXPECT_EQ(rig.TakeRaw(), Rows{"185 {1, 2, 70, 0}"});
  Frames();
  EXPECT_EQ(panels.sysSetting[1], 50) << "the ship's value until it reports the new output";
  EXPECT_TRUE(rig.TakeRaw().empty()) << "sent once";
  Fit(b, 1, 501, 70);
  Ship(b);
  Frames();
  EXPECT_EQ(panels.sysSetting[1], 70);
  EXPECT_TRUE(rig.TakeRaw().empty());
}

// Settings for the categories follow those of the generators in one array, Shields at index 8.
// Outside manual mode they copy the ship's levels each frame. Manual mode stops the copying, so
// the slider keeps 40 although the new record says 60, and the user's 75 is not overwritten by the
// next record.
TEST_F(Classic, AllocationSlidersFollowTheShipExceptInManual) {
  wt::Bytes b = wt::SystemRecord(0);
  wt::PutF(b, 32, 0.4f);  // Shields
  Ship(b);
  Frames();
  EXPECT_NE(Log().find("Allocation (set by AUTO / ALERT; switch to MANUAL to change)"), std::string::npos);
  ASSERT_EQ(rig.ui.Find("Shields").size(), 1u);
  EXPECT_TRUE(rig.ui.Find("Shields")[0].disabled);
  EXPECT_EQ(panels.sysSetting[8], 40);

  wt::Put(b, 68, 1);
  wt::PutF(b, 32, 0.6f);
  Ship(b);
  Frames();
  EXPECT_NE(Log().find("Allocation (manual)"), std::string::npos);
  EXPECT_FALSE(rig.ui.Find("Shields")[0].disabled);
  EXPECT_EQ(panels.sysSetting[8], 40) << "MANUAL starts from the levels last shown";
  Type("Shields", "75");
  EXPECT_EQ(rig.TakeRaw(), Rows{"187 {2, 75}"});
  Frames();
  EXPECT_EQ(panels.sysSetting[8], 75) << "the user's value";

  wt::Put(b, 68, 0);
  Ship(b);
  Frames();
  EXPECT_EQ(panels.sysSetting[8], 60) << "AUTO shows the ship's levels again";
  for (const auto& [label, row] : std::vector<std::pair<std::string, std::string>>{
           {"AUTO", "186 {0}"}, {"MANUAL", "186 {1}"}, {"ALERT", "186 {2}"}}) {
    EXPECT_TRUE(rig.ui.Click(label, draw));
    EXPECT_EQ(rig.TakeRaw(), Rows{row});
  }
}

TEST_F(Classic, InstalledSystemsCatalogueDamageRefitAndFuel) {
  panels.comps[10] = {"laser", "Pulse laser", 2};
  panels.comps[11] = {"lasers", "Laser bank", 1};
  panels.comps[12] = {"port", "Docking port", 1};
  panels.comps[13] = {"empty", "Nothing", 1};
  panels.comps[14] = {"reactor", "%s%s%n", 3};
  // One record for several cases: an item with no component entry, which shows its number, a slot
  // that has no name and is left out, and sensors with 150 percent damage. The refit time of 3725
  // s reads 1h 2m 5s. Fuel is stored in hundredths, so 500 reads 5 kg.
  wt::Bytes b = wt::SystemRecord();
  Fit(b, 1, 14, 100, 0, 87);
  Fit(b, 7, 99, 100);            // no component entry
  Fit(b, 40, 10, 100);           // a slot without a name: not listed
  Fit(b, 35, 10, 100, 150, 60);  // sensors
  wt::Put(b, 144, 3725);
  wt::PutSlotFloat(b, 46, 2, 3e38f);
  wt::PutSlotFloat(b, 46, 3, 3e38f);
  wt::PutSlotFloat(b, 47, 2, 500);
  wt::PutSlotFloat(b, 47, 3, 0);
  Ship(b);
  Frames();
  std::string log = Log();
  for (const char* shown :
       {"%s%s%n", "Main reactor   efficiency 87%", "item (99)", "Sensors   efficiency 60%", "  damage 100%", "sensors",
        "150%", "Estimated refit time: 1h 2m 5s", "AntiTritium 5 / 0 kg"})
    EXPECT_NE(log.find(shown), std::string::npos) << shown;
  EXPECT_EQ(log.find("laser, grade 2"), std::string::npos) << "the catalogue starts closed";
  char full[200];
  // The largest fuel values give 37 digits each, which together with the words is more than the
  // line's 64-byte buffer holds. The text must be cut to 63 characters and a terminator, not
  // written past the end; the test looks for the first 63 and for the absence of the 64th.
  const double huge = static_cast<double>(3e38f / 100);
  std::snprintf(full, sizeof full, "Tritium %.0f / %.0f kg", huge, huge);
  ASSERT_GT(std::strlen(full), 63u);
  EXPECT_NE(log.find(std::string(full, 63)), std::string::npos);
  EXPECT_EQ(log.find(std::string(full, 64)), std::string::npos) << "cut to its 64-byte buffer";

  EXPECT_TRUE(rig.ui.Click("Repair", draw));
  EXPECT_TRUE(rig.ui.Click("Repair all (damage control)", draw));
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 Repair the sensors, engineering", "-1 /repair all"}));

  EXPECT_TRUE(rig.ui.Click("Component catalogue (all starship systems)", draw));
  log = Log();
  // The catalogue lists components by family and leaves out those of the families "port" and
  // "empty". Choosing "laser" must hide "lasers", which a comparison of beginnings would let
  // through.
  for (const char* shown : {"Pulse laser", "laser, grade 2", "Laser bank", "reactor, grade 3"})
    EXPECT_NE(log.find(shown), std::string::npos) << shown;
  for (const char* hidden : {"Docking port", "Nothing"}) EXPECT_EQ(log.find(hidden), std::string::npos) << hidden;
  // The family combo sits under the catalogue's header (combos report no label).
  const auto header = rig.ui.Find("Component catalogue (all starship systems)");
  ASSERT_EQ(header.size(), 1u);
  // The combo's centre is worked out from the layout: the header's lower edge, the spacing between
  // items and half the height of a framed item.
  const float combo = header[0].max.y + ImGui::GetStyle().ItemSpacing.y + ImGui::GetFrameHeight() * 0.5f;
  rig.ui.Click(header[0].min.x + 60, combo, draw);
  Frames(1);
  ASSERT_FALSE(rig.ui.Find("all").empty()) << "the list is open";
  rig.ui.Mouse(rig.ui.Find("all")[0].Centre().x, rig.ui.Find("all")[0].Centre().y + 40);
  rig.ui.Wheel(-5);  // "laser" is the twelfth word
  Frames(2);
  EXPECT_TRUE(rig.ui.Click("laser", draw));
  log = Log();
  EXPECT_NE(log.find("laser, grade 2"), std::string::npos);
  EXPECT_EQ(log.find("Laser bank"), std::string::npos) << "the family word matches whole";
  EXPECT_EQ(log.find("reactor, grade 3"), std::string::npos);
}

// The same limits as for the skinned console, since both read the same record. A refit time of
// zero has no line at all, so a healthy ship shows neither times nor repair keys.
TEST_F(Classic, WaitsForTheWholeRecordAndNoNominalRowsWithoutDamage) {
  Ship(wt::Bytes(3411, 0));
  Frames();
  EXPECT_NE(Log().find("Not aboard a ship, or the ship's systems have not arrived yet."), std::string::npos);
  Ship(wt::SystemRecord());
  Frames();
  const std::string log = Log();
  EXPECT_NE(log.find("All systems nominal."), std::string::npos);
  EXPECT_EQ(log.find("Estimated refit time"), std::string::npos);
  EXPECT_TRUE(rig.ui.Find("Repair all (damage control)").empty());
}
