// The classic character select, driven through the headless harness, and its helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "tests/support/FakeDevice.h"
#include "tests/ui/login/ClassicScreen.h"
#include "tests/ui/login/LoginFiles.h"

namespace {

using classic::Screen;

ui::LoginView::Char Char(std::uint32_t id, const std::string& first, int race = 0, int sex = 0) {
  ui::LoginView::Char c;
  c.id = id;
  c.first = first;
  c.last = "Vance";
  c.race = race;
  c.sex = sex;
  return c;
}

void AddChars(ui::LoginView& v, int n) {
  v.mode = 2;
  v.chars.clear();
  for (int i = 0; i < n; ++i) v.chars.push_back(Char(static_cast<std::uint32_t>(100 + i), "P" + std::to_string(i)));
}

// A small OVM1 body: vertices (x, y, z, nx, ny, nz) and triangles.
void WriteBody(const std::string& path, const std::vector<float>& v, const std::vector<std::uint16_t>& t,
               float height) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  const std::uint32_t nv = static_cast<std::uint32_t>(v.size() / 6), nt = static_cast<std::uint32_t>(t.size() / 3);
  out.write("OVM1", 4);
  out.write(reinterpret_cast<const char*>(&nv), 4);
  out.write(reinterpret_cast<const char*>(&nt), 4);
  out.write(reinterpret_cast<const char*>(&height), 4);
  out.write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size() * 4));
  out.write(reinterpret_cast<const char*>(t.data()), static_cast<std::streamsize>(t.size() * 2));
}

// Two triangles facing the viewer (normal -z), one at depth 0 and one at depth 3, and one facing away.
const std::vector<float> kVerts = {
    0, 0, 0, 0, 0, -1, 1, 0, 0, 0, 0, -1, 0, 2, 0, 0, 0, -1,  // near
    0, 0, 3, 0, 0, -1, 1, 0, 3, 0, 0, -1, 0, 2, 3, 0, 0, -1,  // far
    0, 0, 1, 0, 0, 1,  1, 0, 1, 0, 0, 1,  0, 2, 1, 0, 0, 1,   // back face
};
const std::vector<std::uint16_t> kTris = {0, 1, 2, 3, 4, 5, 6, 7, 8};

TEST(ClassicSelect, ListWindowKeepsTheSelectionAboveTheBottomRow) {
  const float s = ui::sel::Scale(1280, 800);
  EXPECT_NEAR(s, 2.0f / 3, 1e-6);
  EXPECT_FLOAT_EQ(ui::sel::Scale(1420, 1200), 1);
  EXPECT_FLOAT_EQ(ui::sel::Scale(400, 300), 0.45f);
  struct Case {
    float H, s;
    int n, selected, rows, first;
  };
  const Case cases[] = {
      {800, s, 10, 0, 8, 0},    {800, s, 10, 6, 8, 0}, {800, s, 10, 7, 8, 1},
      {800, s, 10, 9, 8, 3},    {800, s, 3, 2, 8, 0},  {800, s, 7, 6, 8, 0},
      {800, s, 8, 7, 8, 1},     {800, s, 0, 0, 8, 0},  {150, 0.45f, 5, 4, 1, 5},  // never fewer than one row
      {300, 0.45f, 5, 4, 3, 3},
  };
  for (const Case& c : cases) {
    const ui::sel::ListWindow w = ui::sel::Window(c.H, c.s, c.n, c.selected);
    EXPECT_EQ(w.rows, c.rows) << c.n << " " << c.selected;
    EXPECT_EQ(w.first, c.first) << c.n << " " << c.selected;
  }
}

TEST(ClassicSelect, TheEighthOfTenScrollsTheListByOne) {
  classic::ResetStory(false);
  Screen s(1280, 800);
  AddChars(s.view, 10);
  s.Frames(2);
  EXPECT_EQ(s.h.Find("##c").size(), 8u);
  for (int i = 0; i < 7; ++i) s.Press(ImGuiKey_DownArrow);
  EXPECT_EQ(s.screen.selected, 7);
  s.Frame1();
  const auto rows = s.h.Find("##c");
  ASSERT_EQ(rows.size(), 8u);
  s.h.Click(rows.front().Centre().x, rows.front().Centre().y, s.Fn());
  EXPECT_EQ(s.screen.selected, 1) << "the top row now shows entry 1";
  s.Press(ImGuiKey_Enter);
  EXPECT_EQ(s.got.enter, 1);
}

TEST(ClassicSelect, LastPlayedTexts) {
  const std::pair<long long, const char*> cases[] = {
      {-5, "Just now"},      {119, "Just now"},        {120, "2 minutes ago"}, {7199, "119 minutes ago"},
      {7200, "2 hours ago"}, {172799, "47 hours ago"}, {172800, "2 days ago"}, {0, "Just now"},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::sel::LastPlayed(c.first), c.second) << c.first;
}

TEST(ClassicSelect, NamesLinesAndFiles) {
  ui::LoginView::Char c = Char(1, "Ada", 4, 1);
  c.rank = "Ensign";
  EXPECT_EQ(ui::sel::InfoLine(c), "Ensign  -  Klinshayan female");
  c.sex = -1;
  EXPECT_EQ(ui::sel::InfoLine(c), "Ensign  -  Klinshayan") << "no sex word";
  c.rank.clear();
  c.sex = 0;
  EXPECT_EQ(ui::sel::InfoLine(c), "Klinshayan male");
  c.race = 5;  // a race without a name
  EXPECT_EQ(ui::sel::InfoLine(c), " male");
  EXPECT_EQ(ui::sel::SubLine(c), "Character");
  c.third = "Third";
  EXPECT_EQ(ui::sel::SubLine(c), "Third");
  c.faction = "Tikopai Union";
  EXPECT_EQ(ui::sel::SubLine(c), "Tikopai Union");
  c.race = 9;
  EXPECT_EQ(ui::sel::SubLine(c), "Zhorun  -  Tikopai Union");

  EXPECT_EQ(ui::sel::Capitals("Terran \xC3\xA9lite, rank 2"), "TERRAN \xC3\xA9LITE, RANK 2") << "UTF-8 left whole";

  struct Files {
    int race, sex;
    const char *body, *portrait;
    int key;
    unsigned colour;
    const char* name;
  };
  const Files files[] = {
      {0, -1, "d/models/terran_m.ovm", "d/portraits/0_m.jpg", 0, 0x7FC8FF, "Terran"},
      {9, 1, "d/models/zhorun_f.ovm", "d/portraits/9_f.jpg", 19, 0xC8B8A8, "Zhorun"},
      {6, 0, "d/models/tokavi_m.ovm", "d/portraits/6_m.jpg", 12, 0xFFD58A, "Tokavi"},
      {14, 1, "d/models/terran_f.ovm", "d/portraits/10_f.jpg", 21, 0x7FC8FF, ""},  // outside 0..10
      {-3, 0, "d/models/terran_m.ovm", "d/portraits/0_m.jpg", 0, 0x7FC8FF, ""},
      {10, 2, "d/models/tikopai_m.ovm", "d/portraits/10_m.jpg", 20, 0x5FF0E0, "Tikopai"},
  };
  for (const Files& f : files) {
    EXPECT_EQ(ui::sel::BodyPath("d/", f.race, f.sex), f.body);
    EXPECT_EQ(ui::sel::PortraitPath("d/", f.race, f.sex), f.portrait);
    EXPECT_EQ(ui::sel::PortraitKey(f.race, f.sex), f.key);
    EXPECT_EQ(ui::sel::HoloColour(f.race), f.colour);
    EXPECT_EQ(ui::RaceName(f.race), f.name);
  }
}

TEST(ClassicSelect, HologramProjectionCullAndOrder) {
  ui::PreviewBody b;
  b.verts = kVerts;
  b.parts.assign(9, 0);
  b.tris = kTris;
  b.height = 2;
  std::vector<ui::sel::HoloVert> pv;
  ui::sel::Project(b, 0, 100, 500, 10, pv);
  ASSERT_EQ(pv.size(), 9u);
  EXPECT_FLOAT_EQ(pv[1].x, 110);  // depth 0: no perspective
  EXPECT_FLOAT_EQ(pv[2].y, 480);
  const float p = 1 / (3 * 0.12f / 2 + 1);
  EXPECT_NEAR(pv[4].x, 100 + 10 * p, 1e-4);
  EXPECT_NEAR(pv[5].y, 500 - 20 * p, 1e-4);
  EXPECT_FLOAT_EQ(pv[4].d, 3);
  EXPECT_FLOAT_EQ(pv[6].f, 1);
  std::vector<std::pair<float, int>> vis;
  ui::sel::Visible(b, pv, vis);
  ASSERT_EQ(vis.size(), 2u) << "the back face is culled";
  EXPECT_EQ(vis[0].second, 3) << "the far triangle first";
  EXPECT_EQ(vis[1].second, 0);

  // A quarter turn: depth comes from -x, screen x from z.
  ui::sel::Project(b, 1.5707964f, 100, 500, 10, pv);
  EXPECT_NEAR(pv[1].d, -1, 1e-6);
  EXPECT_NEAR(pv[3].x, 130, 1e-4);
  // Half a turn: only the former back face is seen.
  ui::sel::Project(b, 3.1415927f, 100, 500, 10, pv);
  ui::sel::Visible(b, pv, vis);
  ASSERT_EQ(vis.size(), 1u);
  EXPECT_EQ(vis[0].second, 6);

  struct Spin {
    float in, out;
  };
  const Spin spins[] = {{1, 1}, {-0.5f, 6.2831853f - 0.5f}, {7, 7 - 6.2831853f}, {NAN, 0}, {INFINITY, 0}, {0, 0}};
  for (const Spin& sp : spins) EXPECT_NEAR(ui::sel::WrapSpin(sp.in), sp.out, 1e-5) << sp.in;
}

TEST(ClassicSelect, HologramPortraitsAndDetailsOnTheFixture) {
  test::FakeDevice dev;
  test::Install use(&dev);
  const std::string root = loginfiles::Folder("select");
  WriteBody(root + "login/models/terran_m.ovm", kVerts, kTris, 2);
  WriteBody(root + "login/models/terran_f.ovm", kVerts, kTris, 0);  // height 0: a bad body
  ASSERT_TRUE(loginfiles::WriteJpg(root + "login/portraits/0_m.jpg", 8, 10, 200, 10, 10));
  classic::ResetStory(false);
  Screen s(1280, 800);
  s.screen.dir = root + "login/";
  s.view.mode = 2;
  s.view.chars = {Char(7, "Ada", 8, -1), Char(8, "Bo", 0, 1)};
  s.screen.heroSpin = 6.28f;
  s.Frames(3);
  EXPECT_EQ(s.h.Find("##hero").size(), 1u);
  EXPECT_GE(s.screen.heroSpin, 0);
  EXPECT_LT(s.screen.heroSpin, 6.2832f) << "the turn stays within one revolution";
  // Ada (race 8, no sex): terran male body, race 8 has no portrait so race 0's male picture stands in; Bo (female)
  // has neither picture: the failure is cached, not retried.
  EXPECT_EQ(dev.Count("CreateTexture"), 1);
  // Hologram triangles: two visible, in the race's colour scaled by the shade (alpha 235).
  int holo = 0;
  for (const ImDrawVert& v : s.h.Data()->CmdLists[0]->VtxBuffer)
    if ((v.col >> 24) == 235) ++holo;
  EXPECT_EQ(holo, 6);

  s.Press(ImGuiKey_DownArrow);  // Bo: the female body is bad, no hologram but still the page
  s.Frame1();
  EXPECT_EQ(s.screen.selected, 1);
  EXPECT_TRUE(s.h.Find("##hero").empty());
  EXPECT_EQ(dev.Count("CreateTexture"), 1);
  // The bad body is read once: a good file later changes nothing this run.
  WriteBody(root + "login/models/terran_f.ovm", kVerts, kTris, 2);
  s.Frames(2);
  EXPECT_TRUE(s.h.Find("##hero").empty());
}

TEST(ClassicSelect, EmptyListHasOnlyTheCreateEntry) {
  classic::ResetStory(false);
  Screen s(1280, 800);
  AddChars(s.view, 0);
  s.Frames(2);
  EXPECT_EQ(s.h.Find("##c").size(), 1u);
  EXPECT_TRUE(s.h.Find("##hero").empty());
  ASSERT_TRUE(s.Click("DELETE"));
  s.Frame1();
  EXPECT_FALSE(classic::Shown("##del"));
  ASSERT_TRUE(s.Click("ENTER WORLD"));
  s.Press(ImGuiKey_Enter);
  EXPECT_EQ(s.got.enter, -1);
  EXPECT_FALSE(s.got.create);
  ASSERT_TRUE(s.Click("##c"));
  EXPECT_TRUE(s.got.create);
  s.got = {};
  ASSERT_TRUE(s.Click("NEW CHARACTER"));
  EXPECT_TRUE(s.got.create);
  ASSERT_TRUE(s.Click("BACK"));
  EXPECT_TRUE(s.got.logOut);
}

TEST(ClassicSelect, DeletePopup) {
  classic::ResetStory(false);
  Screen s(1280, 800);
  AddChars(s.view, 3);
  s.Frames(2);
  s.Press(ImGuiKey_DownArrow);
  s.Press(ImGuiKey_DownArrow);
  ASSERT_EQ(s.screen.selected, 2);

  // Escape and "No" dismiss it with nothing sent and the selection kept.
  ASSERT_TRUE(s.Click("DELETE"));
  s.Frame1();
  EXPECT_TRUE(classic::Shown("##del"));
  s.Press(ImGuiKey_DownArrow);
  EXPECT_EQ(s.screen.selected, 2) << "no list keys while the question is open";
  s.Press(ImGuiKey_Escape);
  s.Frame1();
  EXPECT_FALSE(classic::Shown("##del"));
  ASSERT_TRUE(s.Click("DELETE"));
  s.Frame1();
  ASSERT_TRUE(s.Click("No"));
  s.Frame1();
  EXPECT_FALSE(classic::Shown("##del"));
  EXPECT_EQ(s.got.deleteId, 0);
  EXPECT_EQ(s.screen.selected, 2);

  ASSERT_TRUE(s.Click("DELETE"));
  s.Frame1();
  ASSERT_TRUE(s.Click("Yes, delete"));
  s.Frame1();
  EXPECT_EQ(s.got.deleteId, 102);
  EXPECT_EQ(s.screen.selected, 0);
  EXPECT_FALSE(classic::Shown("##del"));
}

TEST(ClassicSelect, EnteringThePageSelectsTheFirstCharacter) {
  classic::ResetStory(false);
  Screen s(1280, 800);
  s.screen.lastMode = 0;
  s.screen.selected = 2;
  AddChars(s.view, 4);
  s.Frame1();
  EXPECT_EQ(s.screen.selected, 0);
  s.screen.selected = 9;
  s.Frame1();
  EXPECT_EQ(s.screen.selected, 3) << "clamped into the list";
  const auto rows = s.h.Find("##c");
  ASSERT_GE(rows.size(), 2u);
  s.h.Click(rows[1].Centre().x, rows[1].Centre().y, s.Fn(), 2);
  EXPECT_EQ(s.got.enter, 1) << "a double click enters";
}

}  // namespace
