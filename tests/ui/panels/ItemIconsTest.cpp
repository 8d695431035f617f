// Vector item icons and ship component icons on the harness's draw list, and DrawItem without an atlas.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Log.h"
#include "tests/support/FakeDevice.h"
#include "tests/ui/panels/Canvas.h"
#include "tests/ui/panels/PanelFiles.h"
#include "ui/panels/GamePanels.h"

namespace {

using paneltest::Canvas;
using paneltest::Rgb;
using ui::GamePanels;

const ImU32 kInk = Rgb(180, 200, 220);
const ImU32 kItemBg = Rgb(22, 26, 34);
const ImU32 kCompBg = Rgb(18, 26, 38);
const ImU32 kDark = Rgb(70, 110, 130);
const ImU32 kPip = Rgb(255, 210, 120);

// Works on positions alone. LineThicknessHasAFloor feeds it corners 0 and 3 of a line's quad to
// read back the thickness that was drawn.
float Dist(const ImDrawVert& a, const ImDrawVert& b) { return std::hypot(a.pos.x - b.pos.x, a.pos.y - b.pos.y); }

// The vertices of one frame's drawing, for comparing two drawings.
std::vector<std::pair<ImVec2, ImU32>> Dump(const Canvas& c) {
  // Position and colour are enough to tell two icons apart; texture coordinates are left out.
  // Drawing order is kept, because Same compares index by index.
  std::vector<std::pair<ImVec2, ImU32>> out;
  for (const ImDrawVert& v : c.List()->VtxBuffer) out.push_back({v.pos, v.col});
  return out;
}

bool Same(const std::vector<std::pair<ImVec2, ImU32>>& a, const std::vector<std::pair<ImVec2, ImU32>>& b) {
  // The sizes are compared first, so the loop can index b by a's length. The floats are compared
  // exactly: two drawings count as the same only if the same arithmetic ran on the same arguments.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].first.x != b[i].first.x || a[i].first.y != b[i].first.y || a[i].second != b[i].second) return false;
  return true;
}

TEST(ItemIcons, WithoutAtlasItemsGetTheirFamilyIcon) {
  // The folder gets an empty icons directory but no icon table and no picture, so DrawItem has to
  // fall back to the vector icons.
  std::string dir = paneltest::Folder("noatlas");
  paneltest::Write(dir + "item_names.txt", "7\tApple\n");
  paneltest::Write(dir + "items.txt", "7\tfood\tApple\n19001\tore\tCredits\n");
  test::FakeDevice dev;
  test::Install use(&dev);
  GamePanels p;
  p.LoadNames(dir);
  Canvas c;

  // The tint word is above 255, which would colour an atlas cell. The food glyph must keep its own
  // colours here.
  c.Run([&](ImDrawList* l) { p.DrawItem(l, 10, 10, 40, 7, 0xFF000000u); });
  EXPECT_TRUE(c.Has(Rgb(200, 70, 60)));  // the food glyph
  EXPECT_TRUE(c.Has(kItemBg));

  // items.txt gives id 19001 the family "ore", so this only passes if the credits id is decided
  // before the family is looked up.
  c.Run([&](ImDrawList* l) { p.DrawItem(l, 10, 10, 40, 19001, 0); });
  EXPECT_TRUE(c.Has(Rgb(230, 180, 60)));  // credits, whatever items.txt says
  EXPECT_FALSE(c.Has(Rgb(110, 95, 85)));  // not ore

  // Id 12345 is in neither table, so its family is the empty string. The drawing is kept before
  // the canvas runs again and then compared with ItemIcon called with "".
  c.Run([&](ImDrawList* l) { p.DrawItem(l, 10, 10, 40, 12345, 0); });
  auto unknown = Dump(c);
  c.Run([&](ImDrawList* l) { GamePanels::ItemIcon(l, 10, 10, 40, "", 0); });
  EXPECT_TRUE(Same(unknown, Dump(c)));  // no family: the default square

  // Three different items were drawn by now, and none may have led to a texture or to a log line
  // about one: a folder without an atlas is a normal case.
  EXPECT_EQ(dev.Count("CreateTexture"), 0);
  for (const std::string& line : core::LogTail(200)) EXPECT_EQ(line.find("Texture"), std::string::npos) << line;
}

TEST(ItemIcons, FamilyWordsPickTheirGlyphs) {
  struct Case {
    const char* family;
    ImU32 col;  // a colour only that glyph uses
  };
  // The test relies on a colour standing for one glyph. "ship" and "starbase" share theirs, so for
  // these two it cannot tell one from the other.
  const std::vector<Case> cases = {
      {"ore", Rgb(110, 95, 85)},
      {"credits", Rgb(230, 180, 60)},
      {"crystal", Rgb(80, 170, 230)},
      {"material", Rgb(170, 175, 185)},
      {"antimatter", Rgb(200, 120, 255)},
      {"food", Rgb(200, 70, 60)},
      {"electronics", Rgb(30, 90, 60)},
      {"medicine", Rgb(210, 60, 60)},
      {"weapon", Rgb(255, 120, 90)},
      {"cargo", Rgb(140, 100, 60)},
      {"deed", Rgb(190, 40, 40)},
      {"document", Rgb(225, 215, 185)},
      {"chemical", Rgb(110, 220, 160, 200)},
      {"ship", Rgb(150, 170, 200)},
      {"starbase", Rgb(150, 170, 200)},
      {"deck", Rgb(120, 200, 255)},
      {"nature", Rgb(70, 160, 80)},
  };
  Canvas c;
  for (const Case& k : cases) {
    c.Run([&](ImDrawList* l) { GamePanels::ItemIcon(l, 20, 20, 64, k.family, 0); });
    EXPECT_TRUE(c.Has(k.col)) << k.family;
    EXPECT_TRUE(c.Has(kItemBg)) << k.family;
  }
  // The deed's test colour is its seal. This run makes sure that "document" does not draw it as
  // well, or the two papers would look alike.
  c.Run([&](ImDrawList* l) { GamePanels::ItemIcon(l, 20, 20, 64, "document", 0); });
  EXPECT_FALSE(c.Has(Rgb(190, 40, 40)));  // the seal is the deed's only

  c.Run([&](ImDrawList* l) { GamePanels::ItemIcon(l, 20, 20, 64, "zzz", 0); });
  auto plain = Dump(c);
  // Family words are matched exactly: a capital letter or a trailing blank already gives the plain
  // square, the same drawing as for an unknown word.
  for (const char* word : {"Food", "", "ORE", "food "}) {
    c.Run([&](ImDrawList* l) { GamePanels::ItemIcon(l, 20, 20, 64, word, 0); });
    EXPECT_TRUE(Same(plain, Dump(c))) << '"' << word << '"';
  }
}

TEST(ItemIcons, ComponentFamiliesGoToTheComponentIcon) {
  Canvas c;
  // The time is not 0 on purpose. The reactor turns with time, so the comparison below would fail
  // if ItemIcon dropped the time on its way to ComponentIcon. Grade and damage must arrive there
  // as 0.
  c.Run([](ImDrawList* l) { GamePanels::ItemIcon(l, 5, 5, 50, "reactor", 1.25); });
  auto viaItem = Dump(c);
  EXPECT_TRUE(c.Has(kCompBg));
  EXPECT_FALSE(c.Has(kItemBg));
  c.Run([](ImDrawList* l) { GamePanels::ComponentIcon(l, 5, 5, 50, "reactor", 0, 0, 1.25); });
  EXPECT_TRUE(Same(viaItem, Dump(c)));
}

TEST(ItemIcons, LineThicknessHasAFloor) {
  // One line in a colour of its own: the food stem, the shroud's bar. Without anti-aliasing a line is a quad whose
  // first and last corners lie one thickness apart.
  struct Case {
    bool component;
    float size, thickness;
  };
  // Thickness is 0.06 of the size: 6 at size 100. At size 10 that would be 0.6, and the floor
  // takes over, 1.2 for an item and 1.5 for a component.
  for (const Case& k : std::vector<Case>{{false, 10, 1.2f}, {false, 100, 6}, {true, 10, 1.5f}, {true, 100, 6}}) {
    Canvas c;
    c.Run([&](ImDrawList* l) {
      if (k.component)
        GamePanels::ComponentIcon(l, 0, 0, k.size, "shroud", 1, 0, 0);
      else
        GamePanels::ItemIcon(l, 0, 0, k.size, "food", 0);
    });
    // Four vertices of this colour mean exactly one line was drawn in it, so v[0] and v[3] belong
    // to the same quad.
    std::vector<ImDrawVert> v = c.Of(k.component ? kDark : Rgb(120, 80, 40));
    ASSERT_EQ(v.size(), 4u);
    // Dear ImGui normalises with the processor's approximate reciprocal square root (relative error up to about
    // 4e-4, and it differs between makers of processors).
    EXPECT_NEAR(Dist(v[0], v[3]), k.thickness, 1e-3 * k.thickness) << k.size;
  }
}

TEST(ComponentIcons, DamageColoursLineAndFrame) {
  struct Case {
    float damage;
    ImU32 line, frame;
  };
  // The upper limits belong to the lower band: 5 still counts as undamaged and 50 as the middle
  // band. The line has three colours, the frame two, which change only above 50.
  const std::vector<Case> cases = {
      {0, Rgb(110, 220, 240), Rgb(60, 120, 150)},   {5, Rgb(110, 220, 240), Rgb(60, 120, 150)},
      {5.5f, Rgb(240, 200, 90), Rgb(60, 120, 150)}, {50, Rgb(240, 200, 90), Rgb(60, 120, 150)},
      {50.5f, Rgb(240, 110, 80), Rgb(150, 60, 50)}, {100, Rgb(240, 110, 80), Rgb(150, 60, 50)},
  };
  Canvas c;
  for (const Case& k : cases) {
    c.Run([&](ImDrawList* l) { GamePanels::ComponentIcon(l, 0, 0, 60, "reactor", 1, k.damage, 0); });
    EXPECT_TRUE(c.Has(k.line)) << k.damage;
    EXPECT_TRUE(c.Has(k.frame)) << k.damage;
  }
}

TEST(ComponentIcons, GradePips) {
  struct Case {
    int grade, pips;
    const char* text;
  };
  // With s = 100 the fractions turn into pixels: pip i is looked for around x = 116 + 12 i, y =
  // 138, with a tolerance of 3.6.
  const float x = 100, y = 50, s = 100;
  Canvas c;
  // Grades below 1 show one pip. Above 5 the pips stop at five and the number itself is written,
  // as for grade 9.
  for (const Case& k : std::vector<Case>{{-3, 1, ""}, {0, 1, ""}, {1, 1, ""}, {3, 3, ""}, {5, 5, ""}, {9, 5, "9"}}) {
    c.Run([&](ImDrawList* l) { GamePanels::ComponentIcon(l, x, y, s, "zzz", k.grade, 0, 0); });
    int lit = 0;
    // Looks at six places although five is the most that may be lit, so one pip too many is
    // counted too.
    for (int i = 0; i < 6; ++i)
      if (c.Near(kPip, x + 0.16f * s + i * 0.12f * s, y + 0.88f * s, 0.036f * s)) ++lit;
    EXPECT_EQ(lit, k.pips) << k.grade;
    if (*k.text) {
      ASSERT_EQ(c.texts.size(), 1u);
      EXPECT_EQ(c.texts[0].text, k.text);
      EXPECT_EQ(c.texts[0].col, kPip);
      EXPECT_FLOAT_EQ(c.texts[0].pos.x, x + 0.66f * s);
      EXPECT_FLOAT_EQ(c.texts[0].pos.y, y + 0.70f * s);
    } else {
      EXPECT_TRUE(c.texts.empty()) << k.grade;
    }
  }
}

TEST(ComponentIcons, ReactorSpokeAndRippleAtTimeZero) {
  // r is 38, so the first spoke starts 23.56 right of the centre, at x = 74.06 with the half
  // pixel. Its two corners lie 3 above and 3 below y = 50.5, half the thickness t each way.
  const float s = 100, r = 0.38f * s, cx = 50, cy = 50, t = 6;
  const ImU32 line = Rgb(110, 220, 240);
  Canvas c;
  c.Run([&](ImDrawList* l) { GamePanels::ComponentIcon(l, 0, 0, s, "reactor", 1, 0, 0); });
  // The first spoke starts at 0.62 r to the right; the lines sit half a pixel in.
  EXPECT_TRUE(c.Near(line, cx + 0.62f * r + 0.5f, cy + 0.5f - t / 2, 0.05f));
  EXPECT_TRUE(c.Near(line, cx + 0.62f * r + 0.5f, cy + 0.5f + t / 2, 0.05f));
  // No spoke starts opposite the first one. The circle searched is 0.2 r = 7.6 wide in radius, so
  // a slightly turned spoke would be noticed too.
  EXPECT_FALSE(c.Near(line, cx - 0.62f * r + 0.5f, cy + 0.5f, 0.2f * r));
  // A quarter turn later (0.8 rad/s) the first spoke points down.
  c.Run([&](ImDrawList* l) { GamePanels::ComponentIcon(l, 0, 0, s, "reactor", 1, 0, 1.57079633 / 0.8); });
  // Screen y grows downwards, so a growing angle turns the spoke clockwise. It now starts at y =
  // 74.06, and its corners lie 3 to the side.
  EXPECT_TRUE(c.Near(line, cx + 0.5f + t / 2, cy + 0.62f * r + 0.5f, 0.05f));

  // Sensors at time 0: ripples k = 1 and 2 (alphas 146 and 73); k = 0 has radius 0 and draws nothing.
  c.Run([&](ImDrawList* l) { GamePanels::ComponentIcon(l, 0, 0, s, "sensors", 1, 0, 0); });
  // The alphas fit 220 scaled by 2/3 and by 1/3, cut to whole numbers: 146.7 gives 146 and 73.3
  // gives 73.
  EXPECT_TRUE(c.Has(Rgb(110, 220, 240, 146)));
  EXPECT_TRUE(c.Has(Rgb(110, 220, 240, 73)));
  EXPECT_FALSE(c.Has(Rgb(110, 220, 240, 220)));
}

TEST(ComponentIcons, UnknownWordsGetThePlainSquare) {
  Canvas c;
  // Grade, damage and time are set away from their defaults and stay the same in the runs below,
  // so any difference can come only from the word.
  c.Run([](ImDrawList* l) { GamePanels::ComponentIcon(l, 0, 0, 40, "no such family", 2, 10, 3); });
  auto plain = Dump(c);
  EXPECT_TRUE(c.Has(kDark));
  for (const char* word : {"Aux", "shield", "Reactor", ""}) {
    c.Run([&](ImDrawList* l) { GamePanels::ComponentIcon(l, 0, 0, 40, word, 2, 10, 3); });
    EXPECT_TRUE(Same(plain, Dump(c))) << word;
  }
  // The exact spellings must differ from the plain square. Without this the comparisons above
  // would also pass if no word were known at all.
  for (const char* word : {"aux", "shields"}) {
    c.Run([&](ImDrawList* l) { GamePanels::ComponentIcon(l, 0, 0, 40, word, 2, 10, 3); });
    EXPECT_FALSE(Same(plain, Dump(c))) << word;
  }
}

}  // namespace
