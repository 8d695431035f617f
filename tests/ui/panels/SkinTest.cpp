// The skinned console painters on the harness's draw list, and the console look.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "imgui_internal.h"
#include "tests/ui/panels/Canvas.h"
#include "ui/panels/ConsoleLook.h"
#include "ui/panels/Skin.h"

namespace {

using paneltest::Canvas;
using paneltest::Hex;
namespace skin = ui::skin;

// Design units become pixels as origin plus twice the value: design (10, 10) lands at (120, 70),
// and a 60 x 20 key covers 120 x 40 pixels. The pixel positions expected in the tests below rest
// on these numbers.
const skin::Layout kL{ImVec2(100, 50), 2.0f};

// Each channel of 0xRRGGBB times k plus an offset, as the painters mix.
ImU32 Mix(unsigned rgb, float k, float ar, float ag, float ab) {
  // The sum is capped at 1 from above only; the factors and offsets used here are not negative, so
  // no lower bound is needed.
  auto ch = [&](int shift, float add) { return std::min(((rgb >> shift) & 255) / 255.0f * k + add, 1.0f); };
  // Packed by ImGui's own conversion, which rounds to the nearest byte, so the result can be
  // compared exactly with vertex colours.
  return ImGui::ColorConvertFloat4ToU32(ImVec4(ch(16, ar), ch(8, ag), ch(0, ab), 1.0f));
}

TEST(Skin, KindHexPalette) {
  struct Case {
    int kind;
    unsigned hex;
  };
  // Kinds below zero count as 0. From 10 up the last digit decides in these cases: 13 gives the
  // colour of 3, 24 that of 4, and 16 and 19 the shared colour of 5 to 9.
  const std::vector<Case> cases = {{-1, 0x3DDC84}, {-15, 0x3DDC84}, {0, 0x3DDC84},  {1, 0x49B6FF},  {2, 0xFF8A3D},
                                   {3, 0xF3B02B},  {4, 0xE2473A},   {5, 0xB48CFF},  {6, 0xB48CFF},  {9, 0xB48CFF},
                                   {10, 0x3DDC84}, {13, 0xF3B02B},  {16, 0xB48CFF}, {19, 0xB48CFF}, {24, 0xE2473A}};
  for (const Case& c : cases) EXPECT_EQ(skin::KindHex(c.kind), c.hex) << c.kind;
}

TEST(Skin, PanelHexFirstHit) {
  struct Case {
    const char* title;
    unsigned hex;
  };
  // The order of the words tested matters. "Helm Status" and "Deflector Shield Status" both
  // contain "Status" yet do not get the green of "Status: ok". Matching is case-sensitive:
  // "weapon" falls back to the default blue, as do an empty and a null title.
  const std::vector<Case> cases = {
      {"Helm Status", 0xF39A2B},   {"Deflector Shield Status", 0x49B6FF},
      {"Status: ok", 0x3DDC84},    {"Reactor Damage", 0x3DDC84},
      {"Weapon Repair", 0xF39A2B}, {"Weapons", 0xE2473A},
      {"weapon", 0x49B6FF},        {"", 0x49B6FF},
      {nullptr, 0x49B6FF},         {"Crew Pilot", 0xF39A2B},
      {"Power grid", 0x3DDC84},
  };
  for (const Case& c : cases) EXPECT_EQ(skin::PanelHex(c.title), c.hex) << (c.title ? c.title : "null");
}

// One key at design (10, 10), 60 x 20, in a fresh canvas.
struct Key {
  // The painter returned by Draw keeps a pointer to this Key and the bare id and label pointers.
  // The Key must stay where it is, and the strings must live, for as long as that painter runs.
  Canvas c;
  int clicks = 0, clickFrame = -1;
  std::function<void(ImDrawList*)> Draw(const char* id, const char* label, int colour, bool lit, float w = 60) {
    return [=, this](ImDrawList*) {
      // Lcd returns true in the frame that completes a click, so clicks counts frames that
      // reported one and clickFrame keeps the last of them.
      if (skin::Lcd(kL, id, label, 10, 10, w, 20, colour, lit)) {
        ++clicks;
        clickFrame = c.Harness().FrameCount();
      }
    };
  }
  // Pixels of the key.
  float X0() const { return 120; }
  float Y0() const { return 70; }
  // Vertices of a colour near the key's left or right edge (clear of a centred label).
  int Edge(ImU32 col) const {
    // The limits fit the default width of 60 units, 120 pixels: a vertex counts when it is left of
    // pixel 6 or right of pixel 114 of the key. This tells a ring from a label of the same colour.
    int n = 0;
    for (const ImDrawVert& v : c.Of(col))
      if (v.pos.x < X0() + 6 || v.pos.x > X0() + 114) ++n;
    return n;
  }
};

TEST(Skin, LcdOutlineStyleAndHover) {
  Key k;
  auto draw = k.Draw("a", "FIRE", 3, false);
  // Pixel (5, 5) lies outside the key, which spans (120, 70) to (240, 110), so this is the look
  // without hover.
  k.c.HoverRun(5, 5, draw);
  EXPECT_TRUE(k.c.Has(Hex(0x1A2638)));
  EXPECT_TRUE(k.c.Has(Hex(0x2D4260)));
  EXPECT_FALSE(k.c.Has(Hex(0xF3B02B)));
  ASSERT_EQ(k.c.texts.size(), 1u);
  EXPECT_EQ(k.c.texts[0].text, "FIRE");
  // The label is a paler mix of the kind's colour: red is 243 x 0.55 + 0.30 x 255 = 210, green
  // 178, blue 115. That is why the pure 0xF3B02B can be absent above although the key is of that
  // kind.
  EXPECT_EQ(k.c.texts[0].col, Mix(0xF3B02B, 0.55f, 0.30f, 0.32f, 0.36f));

  k.c.HoverRun(k.X0() + 30, k.Y0() + 10, draw);
  EXPECT_TRUE(k.c.Has(Hex(0x22324A)));
  EXPECT_TRUE(k.c.Has(Hex(0xF3B02B)));  // the border in the kind's colour
  EXPECT_FALSE(k.c.Has(Hex(0x2D4260)));
}

TEST(Skin, LcdFilledStyles) {
  {
    Key k;
    // Colour 13 has the hue of kind 3, but from 10 up the key is filled even when it is not lit;
    // being lit adds the ring. Below 10 an unlit key is an outline and a lit one is filled.
    k.c.HoverRun(5, 5, k.Draw("b", "ARM", 13, false));
    EXPECT_TRUE(k.c.Has(Hex(0xF3B02B)));  // an amber pill
    EXPECT_FALSE(k.c.Has(Hex(0xFFFFFF)));
    ASSERT_EQ(k.c.texts.size(), 1u);
    EXPECT_EQ(k.c.texts[0].col, Hex(0x04121F));
  }
  {
    Key k;
    k.c.HoverRun(5, 5, k.Draw("b", "ARM", 13, true));
    EXPECT_TRUE(k.c.Has(Hex(0xF3B02B)));
    EXPECT_TRUE(k.c.Has(Hex(0xFFFFFF)));  // the white ring
    EXPECT_GT(k.Edge(Hex(0xFFFFFF)), 0);
  }
  {
    Key k;
    k.c.HoverRun(5, 5, k.Draw("c", "STOP", 4, true));
    EXPECT_TRUE(k.c.Has(Hex(0xE2473A)));
    ASSERT_EQ(k.c.texts.size(), 1u);
    EXPECT_EQ(k.c.texts[0].col, Hex(0xFFFFFF));
    // White is present here as the label's colour, so a plain Has check could not rule out a ring;
    // looking near the edges can.
    EXPECT_EQ(k.Edge(Hex(0xFFFFFF)), 0);  // no ring: the colour is below 10
  }
  {
    Key k;  // held: 0.8 of the colour
    auto draw = k.Draw("d", "GO", 10, false);
    k.c.HoverRun(k.X0() + 30, k.Y0() + 10, draw);
    // Hovering brightens the fill by 1.12, giving (68, 246, 148) from (61, 220, 132). The press
    // that follows needs the mouse still over the key, where HoverRun left it.
    EXPECT_TRUE(k.c.Has(Mix(0x3DDC84, 1.12f, 0, 0, 0)));
    k.c.Harness().Button(true);
    k.c.Run(draw, 2);
    EXPECT_TRUE(k.c.Has(Mix(0x3DDC84, 0.8f, 0, 0, 0)));
    k.c.Harness().Button(false);
    k.c.Run(draw);
  }
}

TEST(Skin, LcdLabelShrinksToTheKey) {
  Key k;
  const char* wide = "A VERY LONG LABEL THAT NEEDS SHRINKING";
  k.c.Run(k.Draw("e", wide, 0, false), 2);
  ASSERT_EQ(k.c.texts.size(), 1u);
  const float font = ImGui::GetFontSize();
  const float width = ImGui::CalcTextSize(wide).x;
  const float keyW = 120;  // 60 design units at scale 2
  // Precondition of the case: at full font size the label must be wider than the 116 pixels
  // allowed, or nothing would shrink.
  ASSERT_GT(width, keyW - 4);
  // The fit is worked out on the unscaled width and the usual 0.85 is applied on top, so the label
  // ends up 0.85 x 116 = 98.6 pixels wide rather than 116. The centring below uses that painted
  // width.
  EXPECT_NEAR(k.c.texts[0].size, font * 0.85f * (keyW - 4) / width, 1e-4);
  EXPECT_NEAR(k.c.texts[0].pos.x, k.X0() + (keyW - 0.85f * (keyW - 4)) / 2, 1e-3);

  Key s;
  s.c.Run(s.Draw("f", "OK", 0, false), 2);
  ASSERT_EQ(s.c.texts.size(), 1u);
  EXPECT_NEAR(s.c.texts[0].size, font * 0.85f, 1e-5);
  const float ok = ImGui::CalcTextSize("OK").x;
  EXPECT_NEAR(s.c.texts[0].pos.x, s.X0() + (keyW - 0.85f * ok) / 2, 1e-3);
  // 40 is the key's height in pixels, 20 units at scale 2.
  EXPECT_NEAR(s.c.texts[0].pos.y, s.Y0() + (40 - 0.85f * font) / 2, 1e-3);
}

TEST(Skin, LcdClickBelongsToItsFrame) {
  Key k;
  auto draw = k.Draw("g", "HAIL", 1, false);
  k.c.Run(draw, 2);
  // The item key joins the id and the label, so two keys with one id but different labels remain
  // separate items.
  ASSERT_EQ(k.c.Harness().Find("##lcd_g_HAIL").size(), 1u);
  int before = k.c.Harness().FrameCount();
  // Click runs several frames with the painter, and the count of 1 afterwards shows that just one
  // of them reported the click, not the press or the hold as well.
  ASSERT_TRUE(k.c.Harness().Click("##lcd_g_HAIL", k.c.Frame(draw)));
  EXPECT_EQ(k.clicks, 1);
  // The click frame is the one with the button's release, the last but one of Click's frames.
  EXPECT_GT(k.clickFrame, before);
  k.c.Run(draw, 3);
  EXPECT_EQ(k.clicks, 1);

  // The item key is cut to 95 characters.
  Key l;
  // The full key would be 6 + 120 + 2 = 128 characters. The cut keeps "##lcd_" and 89 of the id,
  // so the label no longer takes part, and ids that agree in their first 89 characters would share
  // one item.
  std::string id(120, 'i');
  l.c.Run(l.Draw(id.c_str(), "X", 1, false), 2);
  std::string key = "##lcd_" + id;
  key.resize(95);
  std::vector<std::string> keys;
  for (const auto& it : l.c.Harness().Items())
    if (it.label.rfind("##lcd_", 0) == 0) keys.push_back(it.label);
  EXPECT_EQ(keys, std::vector<std::string>{key});
}

TEST(Skin, PanelBodyTitleAndRule) {
  Canvas c;
  c.Run([](ImDrawList*) { skin::Panel(kL, nullptr, 0, 0, 200, 100); });
  EXPECT_TRUE(c.Has(Hex(0x0A1220)));
  EXPECT_TRUE(c.Has(Hex(0x24507F)));
  EXPECT_TRUE(c.texts.empty());
  EXPECT_FALSE(c.Has(Hex(0x1D3A60)));
  EXPECT_FALSE(c.Has(Hex(0x49B6FF)));  // no tab
  c.Run([](ImDrawList*) { skin::Panel(kL, "", 0, 0, 200, 100); });
  EXPECT_TRUE(c.texts.empty());

  // "Helm Status" takes 0xF39A2B from its title. The tab has that colour unchanged, while the
  // title text is lightened to (248, 194, 128).
  c.Run([](ImDrawList*) { skin::Panel(kL, "Helm Status", 0, 0, 200, 100); });
  ASSERT_EQ(c.texts.size(), 1u);
  EXPECT_EQ(c.texts[0].text, "HELM STATUS");
  EXPECT_EQ(c.texts[0].col, Mix(0xF39A2B, 0.6f, 0.4f, 0.4f, 0.4f));
  EXPECT_NEAR(c.texts[0].size, ImGui::GetFontSize() * 0.95f, 1e-5);
  EXPECT_FLOAT_EQ(c.texts[0].pos.x, 100 + 30 * 2);
  EXPECT_TRUE(c.Has(Hex(0xF39A2B)));  // the tab
  EXPECT_TRUE(c.Has(Hex(0x1D3A60)));  // the rule

  // A narrow panel: the title is fitted into w - 36 and no rule is left.
  c.Run([](ImDrawList*) { skin::Panel(kL, "Deflector Shield Status", 0, 0, 60, 100); });
  ASSERT_EQ(c.texts.size(), 1u);
  EXPECT_EQ(c.texts[0].text, "DEFLECTOR SHIELD STATUS");
  ImFont* font = ImGui::GetFont();
  const float f = c.texts[0].size;
  // Measured at the painted size, since the font itself was reduced: 60 - 36 = 24 units leave 48
  // pixels for the title.
  EXPECT_NEAR(font->CalcTextSizeA(f, FLT_MAX, 0, "DEFLECTOR SHIELD STATUS").x, (60 - 36) * 2, 2.0);
  EXPECT_FALSE(c.Has(Hex(0x1D3A60)));
  EXPECT_TRUE(c.Has(Hex(0x49B6FF)));

  // Only ASCII letters change case; other bytes pass as they are.
  c.Run([](ImDrawList*) {
    // The literal is split because a hex escape takes in each hex digit that follows: unsplit, the
    // "ac" of "acteur" would become part of \xA9.
    skin::Panel(kL,
                "r\xC3\xA9"
                "acteur",
                0, 0, 200, 100);
  });
  ASSERT_EQ(c.texts.size(), 1u);
  EXPECT_EQ(c.texts[0].text,
            "R\xC3\xA9"
            "ACTEUR");
}

TEST(Skin, TextFormatsOutsideTextVerbatim) {
  Canvas c;
  c.Run([](ImDrawList*) {
    // The percent signs arrive as an argument and must come out unchanged; text that is formatted
    // a second time would fail here.
    skin::Text(kL, 5, 6, 0xFF112233u, "%s", "%s%s%n");
    skin::Text(kL, 0, 0, 0xFF000000u, "%d/%d", 3, 4);
    skin::Text(kL, 0, 0, 0xFF000000u, "%s", std::string(400, 'z').c_str());
  });
  ASSERT_EQ(c.texts.size(), 3u);
  EXPECT_EQ(c.texts[0].text, "%s%s%n");
  EXPECT_EQ(c.texts[0].col, 0xFF112233u);
  // 100 + 2 x 5 = 110 across and 50 + 2 x 6 = 62 down: the position follows the layout's scale,
  // the font size does not.
  EXPECT_FLOAT_EQ(c.texts[0].pos.x, 110);
  EXPECT_FLOAT_EQ(c.texts[0].pos.y, 62);
  EXPECT_FLOAT_EQ(c.texts[0].size, ImGui::GetFontSize());  // not scaled
  EXPECT_EQ(c.texts[1].text, "3/4");
  EXPECT_EQ(c.texts[2].text, std::string(255, 'z'));
}

// Texts past the painters' caps (255 bytes of a text, 127 of a title) end at their last whole character.
TEST(Skin, LongTextsAndTitlesAreCutAtAWholeCharacter) {
  const struct {
    const char* what;
    std::string tail;  // after the filler that leaves one byte under the cap
    std::string kept;
  } cases[] = {
      {"plain bytes", "zz", "z"},
      {"a two-byte character across the cap", "\xC3\xA9", ""},
      {"a three-byte character across the cap", "\xE2\x82\xAC", ""},
      {"a four-byte character across the cap", "\xF0\x9F\x9A\x80", ""},
      {"a one-byte character ending at the cap", "a\xC3\xA9", "a"},
  };
  for (const auto& c : cases) {
    // The filler is one byte short of the cap of 255. A two-byte character would end at byte 256
    // and is dropped whole, leaving 254 bytes; "a" ends exactly at 255 and stays, while the
    // character after it goes. The title does the same around 127.
    const std::string text = std::string(254, 'y') + c.tail;
    const std::string title = std::string(126, 'y') + c.tail;
    Canvas canvas;
    canvas.Run([&](ImDrawList*) {
      skin::Text(kL, 0, 0, 0xFF000000u, "%s", text.c_str());
      skin::Panel(kL, title.c_str(), 0, 0, 2000, 100);
    });
    ASSERT_EQ(canvas.texts.size(), 2u) << c.what;
    EXPECT_EQ(canvas.texts[0].text, std::string(254, 'y') + c.kept) << c.what;
    std::string upper = c.kept;
    // Titles are drawn in capitals, so the kept "a" or "z" is raised too; subtracting 32 turns an
    // ASCII small letter into its capital.
    for (char& ch : upper) ch = ch == 'a' || ch == 'z' ? static_cast<char>(ch - 32) : ch;
    EXPECT_EQ(canvas.texts[1].text, std::string(126, 'Y') + upper) << c.what;
  }
}

TEST(Skin, LampOnAndOff) {
  Canvas c;
  c.Run([](ImDrawList*) { skin::Lamp(kL, 10, 10, true, 1); });
  EXPECT_TRUE(c.Has(Hex(0x49B6FF)));
  EXPECT_TRUE(c.Has(IM_COL32(0, 0, 0, 255)));
  c.Run([](ImDrawList*) { skin::Lamp(kL, 10, 10, false, 1); });
  EXPECT_FALSE(c.Has(Hex(0x49B6FF)));
  // An unlit lamp keeps its hue at a fifth of the strength: 0x49B6FF becomes (15, 36, 51).
  EXPECT_TRUE(c.Has(Mix(0x49B6FF, 0.2f, 0, 0, 0)));
}

TEST(Skin, VMeterSegments) {
  struct Case {
    float value;
    int green, amber, red;
  };
  // The meter has 24 segments, from the bottom 15 green, 6 amber and 3 red, and a segment lights
  // only when the value covers it whole: 0.85 x 24 = 20.4 lights 20, so 15 green and 5 amber.
  // Values outside 0 to 1 act as the nearer end.
  const std::vector<Case> cases = {{-1, 0, 0, 0},     {0, 0, 0, 0},     {1.0f / 24, 1, 0, 0}, {0.5f, 12, 0, 0},
                                   {0.85f, 15, 5, 0}, {0.9f, 15, 6, 0}, {1, 15, 6, 3},        {7, 15, 6, 3}};
  Canvas c;
  for (const Case& k : cases) {
    c.Run([&](ImDrawList*) { skin::VMeter(kL, 0, 0, 10, 96, k.value, true); });
    // A lit segment is a plain rectangle of four vertices, hence the division.
    EXPECT_EQ(c.Count(Hex(0x3DDC84)) / 4, k.green) << k.value;
    EXPECT_EQ(c.Count(Hex(0xF3B02B)) / 4, k.amber) << k.value;
    EXPECT_EQ(c.Count(Hex(0xFF4D4D)) / 4, k.red) << k.value;
    EXPECT_TRUE(c.Has(Hex(0x13233A)));
  }
  // Segment 0 of a 96-unit meter at scale 2: one pixel in from its slot, two from the sides.
  c.Run([](ImDrawList*) { skin::VMeter(kL, 0, 0, 10, 96, 0.01f + 1.0f / 24, true); });
  // The value is slightly over 1/24, so one segment is lit. Its slot is 96 / 24 = 4 units, 8
  // pixels, at the meter's foot at y = 242. The inset leaves y from 235 to 241 and x from 102 to
  // 118; vertices 0 and 2 are opposite corners.
  std::vector<ImDrawVert> seg = c.Of(Hex(0x3DDC84));
  ASSERT_EQ(seg.size(), 4u);
  EXPECT_FLOAT_EQ(seg[0].pos.x, 102);
  EXPECT_FLOAT_EQ(seg[0].pos.y, 50 + 192 - 8 + 1);
  EXPECT_FLOAT_EQ(seg[2].pos.x, 118);
  EXPECT_FLOAT_EQ(seg[2].pos.y, 50 + 192 - 1);
  // Unsegmented: one bar, lit only when full.
  c.Run([](ImDrawList*) { skin::VMeter(kL, 0, 0, 10, 96, 0.99f, false); });
  // With a single segment the same whole-segment rule leaves 0.99 dark, and the full bar is green
  // rather than red.
  EXPECT_EQ(c.Count(Hex(0x3DDC84)), 0);
  c.Run([](ImDrawList*) { skin::VMeter(kL, 0, 0, 10, 96, 1, false); });
  EXPECT_EQ(c.Count(Hex(0x3DDC84)), 4);
}

TEST(Skin, RingMarker) {
  // A colour the painter does not use itself, so that the vertices found are the marker's alone.
  const ImU32 marker = IM_COL32(250, 10, 20, 255);
  const float cx = 100 + 2 * 50, cy = 50 + 2 * 40, r = 2 * 30;
  struct Case {
    float angle, dx, dy;
  };
  Canvas c;
  // Angle 0 points up and angles grow clockwise on screen, where y runs down. The marker sits at
  // 0.86 of the radius: with centre (200, 130) and radius 60, angle 0 puts it at (200, 78.4).
  for (const Case& k : std::vector<Case>{{0, 0, -1}, {1.5707963f, 1, 0}, {3.14159265f, 0, 1}}) {
    c.Run([&](ImDrawList*) { skin::Ring(kL, 50, 40, 30, k.angle, marker); });
    ImVec2 m = c.Mean(marker);
    EXPECT_NEAR(m.x, cx + 0.86f * r * k.dx, 0.5) << k.angle;
    EXPECT_NEAR(m.y, cy + 0.86f * r * k.dy, 0.5) << k.angle;
  }
  EXPECT_EQ(c.Count(Hex(0x3DDC84)), 8 * 4);  // eight ticks
  EXPECT_TRUE(c.Has(Hex(0x060E1A)));
  EXPECT_TRUE(c.Has(Hex(0x2C6AA8)));
}

// The console look is in force between the pair and gone after it, open or collapsed; the window body is painted
// in its background colour.
TEST(ConsoleLook, PushesTheLookAndPopsItBalanced) {
  const ImVec4 bg(0.012f, 0.024f, 0.047f, 0.97f);
  struct Case {
    const char* name;
    bool collapsed;
  };
  // One harness serves the three cases, so the window keeps its state between them and the last
  // case opens it again after a collapse.
  test::ImGuiHarness h;
  for (const Case& k : std::vector<Case>{{"open", false}, {"collapsed", true}, {"open again", false}}) {
    int colours = -1, vars = -1;
    bool shown = true, inside = false;
    ImU32 bgPacked = 0;
    // The checks inside run in both frames; the values captured by reference hold what the second
    // frame left.
    h.Frames(2, [&] {
      ImGuiContext& g = *ImGui::GetCurrentContext();
      // This has to be a copy: the push changes the live style in place, and a reference would
      // compare the style with itself after the pop.
      const ImGuiStyle before = ImGui::GetStyle();
      colours = g.ColorStack.Size;
      vars = g.StyleVarStack.Size;
      ui::PushConsoleLook();
      const ImGuiStyle& st = ImGui::GetStyle();
      inside = st.WindowRounding == 2 && st.FrameRounding == 4 && st.Colors[ImGuiCol_WindowBg].x == bg.x &&
               st.Colors[ImGuiCol_WindowBg].w == bg.w && st.Colors[ImGuiCol_Border].y == 0.31f &&
               st.Colors[ImGuiCol_TitleBg].z == 0.3f && st.Colors[ImGuiCol_TitleBgActive].z == 0.5f &&
               st.Colors[ImGuiCol_Button].y == 0.15f && st.Colors[ImGuiCol_Text].y == 0.89f;
      // Read while the look is pushed, since after the pop the same call would give the default
      // background.
      bgPacked = ImGui::GetColorU32(ImGuiCol_WindowBg);
      ImGui::SetNextWindowPos(ImVec2(40, 40));
      ImGui::SetNextWindowSize(ImVec2(300, 200));
      ImGui::SetNextWindowCollapsed(k.collapsed);
      shown = ImGui::Begin("Console##look");
      if (shown) ImGui::Button("Key");
      // ImGui wants End after Begin even when Begin returned false, as it does for the collapsed
      // window.
      ImGui::End();
      ui::PopConsoleLook();
      EXPECT_EQ(g.ColorStack.Size, colours) << k.name;
      EXPECT_EQ(g.StyleVarStack.Size, vars) << k.name;
      EXPECT_EQ(ImGui::GetStyle().WindowRounding, before.WindowRounding) << k.name;
      EXPECT_EQ(ImGui::GetStyle().FrameRounding, before.FrameRounding) << k.name;
      EXPECT_EQ(ImGui::GetColorU32(ImGuiCol_Text), ImGui::ColorConvertFloat4ToU32(before.Colors[ImGuiCol_Text]))
          << k.name;
    });
    EXPECT_TRUE(inside) << k.name;
    EXPECT_EQ(shown, !k.collapsed) << k.name;
    bool painted = false;
    // A collapsed window draws its title bar but no body, so no vertex in the frame's lists may
    // carry the background colour then.
    for (const ImDrawList* list : h.Data()->CmdLists)
      for (const ImDrawVert& v : list->VtxBuffer) painted = painted || v.col == bgPacked;
    EXPECT_EQ(painted, !k.collapsed) << k.name;
  }
}

}  // namespace
