// Pure cases of the login painters and the backdrop: colours, picture fits, letter spacing, the seeded sky.
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "tests/support/FakeDevice.h"
#include "tests/support/ImGuiHarness.h"
#include "ui/login/Backdrop.h"
#include "ui/login/LoginScreen.h"
#include "ui/login/Painters.h"

#include "tests/support/CountingNew.h"

namespace {
// Checks the login drawing by reading numbers back: helpers are compared with fixed values, while
// painters run inside an ImGuiHarness frame whose vertices, colours and texture coordinates are
// then read from the draw data. Tests that watch texture use install a FakeDevice first and ask it
// which NativeTexture calls arrived. The backdrop functions take their time as an argument, so a
// moment can be replayed exactly and its expected geometry worked out by hand. The two references
// here reach shared allocation counters, which the last test switches on just around its drawing
// calls.
std::atomic<bool>& g_counting = test::g_countNew;
std::atomic<long>& g_news = test::g_newCount;
}  // namespace

namespace {

using test::ImGuiHarness;

// The key word may stand anywhere in the name and ASCII case is ignored, so "The THERAT" gives
// 0xB58CFF. A name without a known word, the empty one included, gets 0x5AA2FF.
TEST(LoginPainters, FactionColours) {
  struct Case {
    const char* name;
    unsigned colour;
  } cases[] = {
      {"Klinshay Empire", 0xE0534A},
      {"kLiNsHaY", 0xE0534A},
      {"The THERAT", 0xB58CFF},
      {"tikopai", 0x2FD3C2},
      {"Independent", 0xE9B75A},
      {"Rogue Miners", 0xE9B75A},
      {"ROGUE", 0xE9B75A},
      {"", 0x5AA2FF},
      {"Federation", 0x5AA2FF},
      // Bytes of 0x80 and above are left alone: a capital I with a dot is no "i".
      {"\xC4\xB0ndependent", 0x5AA2FF},
      {"Rogue \xC3\x84gypter", 0xE9B75A},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::FacColour(c.name), c.colour) << c.name;
}

// A missing first name turns into "?", while a missing last name adds nothing, so the result may
// be a single letter. ASCII letters are upper-cased; longer sequences are copied whole.
TEST(LoginPainters, InitialsTakeWholeCodePoints) {
  EXPECT_EQ(ui::Initials("ada", "vance"), "AV");
  EXPECT_EQ(ui::Initials("", "vance"), "?V");
  EXPECT_EQ(ui::Initials("Bo", ""), "B");
  EXPECT_EQ(ui::Initials("\xC3\xA9mile", "\xC3\xB8re"), "\xC3\xA9\xC3\xB8") << "no byte is upper-cased";
  EXPECT_EQ(ui::Initials("\xE2\x98\x85star", "x"), "\xE2\x98\x85X");
  EXPECT_EQ(ui::FirstLetter("\xC3"), "\xC3") << "a cut sequence counts as one byte";
  EXPECT_EQ(ui::CodePointLen("\xF0\x9F\x9A\x80", 4), 4u);
  // The second argument is the number of bytes at hand. With 3 of 4 bytes present, or a lead byte
  // followed by a plain letter, the length drops to 1, so a loop stepping by it still advances and
  // does not run past the end.
  EXPECT_EQ(ui::CodePointLen("\xF0\x9F\x9A\x80", 3), 1u);
  EXPECT_EQ(ui::CodePointLen("\xC3x", 2), 1u);
}

TEST(LoginPainters, CoverCutsTheSidesOfAWidePicture) {
  test::FakeDevice dev;
  test::Install use(&dev);
  ImGuiHarness h(800, 600);
  h.Frame([] { ui::Cover(ImGui::GetBackgroundDrawList(), 7, 200, 100, 800, 600); });
  const ImDrawList* dl = h.Data()->CmdLists[0];
  ASSERT_EQ(dl->VtxBuffer.Size, 8);  // black fill, then the picture
  EXPECT_EQ(dl->VtxBuffer[0].col, 0xFF000000u);
  // Vertices 0 to 3 belong to the fill. In the picture's four, v[0] is the top-left and v[2] the
  // bottom-right corner. An aspect of 2 on a 4:3 screen leaves (4/3)/2 = 2/3 of the width visible,
  // so u runs from 0.167 to 0.833.
  const ImDrawVert* v = &dl->VtxBuffer[4];
  EXPECT_NEAR(v[0].uv.x, 0.5f - 1.0f / 3, 1e-5);
  EXPECT_NEAR(v[0].uv.y, 0.0f, 1e-5);
  EXPECT_NEAR(v[2].uv.x, 0.5f + 1.0f / 3, 1e-5);
  EXPECT_NEAR(v[2].uv.y, 1.0f, 1e-5);
  EXPECT_EQ(v[2].pos.x, 800);
  EXPECT_EQ(v[2].pos.y, 600);
  EXPECT_EQ(dev.Last("NativeTexture")->args[0], 7);
  // A tall picture is cut at top and bottom.
  h.Frame([] { ui::Cover(ImGui::GetBackgroundDrawList(), 7, 100, 200, 800, 600); });
  // Fetched again because the second frame rebuilt the vertex buffer. An aspect of 0.5 shows
  // 0.5/(4/3) = 0.375 of the height, so v starts at 0.5 - 0.1875 = 0.3125.
  v = &h.Data()->CmdLists[0]->VtxBuffer[4];
  EXPECT_NEAR(v[0].uv.x, 0.0f, 1e-5);
  EXPECT_NEAR(v[0].uv.y, 0.5f - 0.5f * 0.5f / (4.0f / 3), 1e-5);
}

// Vertices of one draw into a fresh background list.
std::vector<ImDrawVert> Drawn(ImGuiHarness& h, const std::function<void(ImDrawList*)>& draw) {
  h.Frame([&] { draw(ImGui::GetBackgroundDrawList()); });
  const ImDrawList* dl = h.Data()->CmdLists[0];
  // A copy is returned because the next frame refills this buffer, and callers hold two results
  // side by side.
  return std::vector<ImDrawVert>(dl->VtxBuffer.begin(), dl->VtxBuffer.end());
}

// Compares positions alone, to a thousandth of a pixel. Two empty lists count as different, so a
// painter that draws nothing cannot pass against an equally empty expectation.
bool Same(const std::vector<ImDrawVert>& a, const std::vector<ImDrawVert>& b) {
  if (a.size() != b.size() || a.empty()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i].pos.x - b[i].pos.x) > 1e-3f || std::fabs(a[i].pos.y - b[i].pos.y) > 1e-3f) return false;
  return true;
}

TEST(LoginPainters, TxtCentresLetterSpacedText) {
  ImGuiHarness h(800, 600);
  h.Io().Fonts->AddFontDefault();
  // The directory does not exist, yet gSegoe has to be set afterwards, since the measurements
  // below go through it.
  ui::LoginScreen::AddFonts(h.Io(), "/nonexistent/", 1);
  ASSERT_NE(ui::gSegoe, nullptr);
  h.Frame();
  ImFont* f = ui::gSegoe;
  // Txt scales the nominal size by 1.25, so 16 becomes 20 pixels, and it lifts the text by 0.12 of
  // that, here from y = 100 to 97.6.
  const float px = 16 * 1.25f;
  auto w = [&](const char* c, int n) { return f->CalcTextSizeA(px, FLT_MAX, 0, c, c + n).x; };
  // Three letters have two gaps of 2 between them. Counting a gap after the last letter would
  // shift the centred text left by one pixel.
  const float width = w("A", 1) + w("B", 1) + w("C", 1) + 2 * 2;
  auto got = Drawn(h, [](ImDrawList* dl) { ui::Txt(dl, false, 16, 300, 100, 0xFFFFFFFF, "ABC", 1, 2); });
  auto want = Drawn(h, [&](ImDrawList* dl) {
    float x = 300 - width / 2;
    const float y = 100 - 0.12f * px;
    for (const char* c : {"A", "B", "C"}) {
      dl->AddText(f, px, ImVec2(x, y), 0xFFFFFFFF, c);
      x += w(c, 1) + 2;
    }
  });
  EXPECT_TRUE(Same(got, want));
  // Right alignment without spacing: one text ending at x.
  got = Drawn(h, [](ImDrawList* dl) { ui::Txt(dl, true, 16, 300, 100, 0xFFFFFFFF, "ABC", 2, 0); });
  want = Drawn(h, [&](ImDrawList* dl) {
    const float tw = ui::gSegoeB->CalcTextSizeA(px, FLT_MAX, 0, "ABC").x;
    dl->AddText(ui::gSegoeB, px, ImVec2(300 - tw, 100 - 0.12f * px), 0xFFFFFFFF, "ABC");
  });
  EXPECT_TRUE(Same(got, want));
  // Letters of two bytes are spaced as letters, not as bytes.
  got = Drawn(h, [](ImDrawList* dl) { ui::Txt(dl, false, 16, 300, 100, 0xFFFFFFFF, "\xC3\x84\xC3\x96", 0, 3); });
  want = Drawn(h, [&](ImDrawList* dl) {
    const float y = 100 - 0.12f * px;
    dl->AddText(f, px, ImVec2(300, y), 0xFFFFFFFF, "\xC3\x84");
    // The second letter starts one full glyph width plus 3 after the first. Spacing by bytes would
    // split the sequences and misplace it.
    dl->AddText(f, px, ImVec2(300 + w("\xC3\x84", 2) + 3, y), 0xFFFFFFFF, "\xC3\x96");
  });
  EXPECT_TRUE(Same(got, want));
}

// The first entries are pinned to exact values, so a changed seed, or random values drawn in
// another order, shows up here even though the sky would still look plausible.
TEST(LoginBackdrop, SeededTables) {
  const ui::Star& s = ui::Stars()[0];
  EXPECT_NEAR(s.x, 0.837406, 1e-6);
  EXPECT_NEAR(s.y, 0.110465, 1e-6);
  EXPECT_NEAR(s.b, 0.825962, 1e-6);
  EXPECT_NEAR(s.phase, 1.751469, 1e-5);
  const ui::Sparkle& p = ui::Sparkles()[0];
  EXPECT_NEAR(p.x, 0.597572, 1e-6);
  EXPECT_NEAR(p.y, 0.100549, 1e-6);
  EXPECT_NEAR(p.phase, 5.584540, 1e-5);
  EXPECT_NEAR(p.rate, 2.175677, 1e-6);
  EXPECT_NEAR(p.size, 1.642355, 1e-6);
  for (int i = 0; i < ui::kStarCount; ++i) {
    const ui::Star& st = ui::Stars()[i];
    ASSERT_TRUE(st.x >= 0 && st.x <= 1 && st.b >= 0.2f && st.b <= 1.0f && st.phase <= 6.28f) << i;
  }
}

TEST(LoginBackdrop, GalaxyZoomAndDrift) {
  // Same aspect as the screen: 1/1.07 of each side at t = 0, centred at (0.5, 0.5 + 0.4 (1 - fv)).
  ui::UvRect r = ui::GalaxyView(1600, 900, 1920, 1080, 0);
  // The zoom of 1.07 leaves 0.9346 of each side visible. The centre in v moves down to 0.5 + 0.4 x
  // 0.0654 = 0.526, which puts the lower edge near 0.994, still inside the picture.
  EXPECT_NEAR(r.u1 - r.u0, 1 / 1.07f, 1e-5);
  EXPECT_NEAR(r.v1 - r.v0, 1 / 1.07f, 1e-5);
  EXPECT_NEAR((r.u0 + r.u1) / 2, 0.5f, 1e-6);
  EXPECT_NEAR((r.v0 + r.v1) / 2, 0.5f + 0.4f * (1 - 1 / 1.07f), 1e-6);
  // A wider picture shows a part of its width only.
  r = ui::GalaxyView(800, 800, 2000, 1000, 0);
  // A 2:1 picture on a square screen can show half its width before the zoom, so 0.5/1.07 = 0.467
  // is left.
  EXPECT_NEAR(r.u1 - r.u0, 0.5f / 1.07f, 1e-5);
  EXPECT_NEAR(r.v1 - r.v0, 1 / 1.07f, 1e-5);
  // Later it drifts, and stays inside the picture.
  for (double t : {10.0, 100.0, 1000.0, 12345.0}) {
    r = ui::GalaxyView(1280, 800, 1920, 1080, t);
    EXPECT_GE(r.u0, 0);
    EXPECT_LE(r.u1, 1);
    EXPECT_GE(r.v0, 0);
    EXPECT_LE(r.v1, 1);
  }
}

TEST(LoginBackdrop, ShootingStarEveryElevenSeconds) {
  ImVec2 a, b;
  float bright = 0;
  for (double t : {0.0, 0.5, 1.09, 11.0, 11.5, 12.09, 1100.3})
    EXPECT_TRUE(ui::ShootingStar(1280, 800, t, &a, &bright)) << t;
  // Time is taken within periods of 11 s and the star lives for the first 1.1 s of each: 12.09 is
  // 1.09 s in and visible, 12.15 is 1.15 s in and gone.
  for (double t : {1.1, 1.5, 5.0, 10.99, 12.15, 21.0}) EXPECT_FALSE(ui::ShootingStar(1280, 800, t, &a, &bright)) << t;
  // Within a period the head flies (-0.32 W, 0.16 H) over 1.1 s; the same moment gives the same point.
  ASSERT_TRUE(ui::ShootingStar(1280, 800, 22.0, &a, &bright));
  EXPECT_NEAR(bright, 0, 1e-3);
  ASSERT_TRUE(ui::ShootingStar(1280, 800, 22.55, &b, &bright));
  EXPECT_NEAR(bright, 200, 1e-2);
  // 22.55 is 0.55 s into the flight, half of 1.1, hence the factor 0.5: 204.8 pixels to the left
  // and 64 down. Brightness peaks at 200 there, after starting from 0.
  EXPECT_NEAR(b.x - a.x, -0.32f * 1280 * 0.5f, 0.05f);
  EXPECT_NEAR(b.y - a.y, 0.16f * 800 * 0.5f, 0.05f);
  ImVec2 again;
  // The brightness pointer may be null when just the position is wanted.
  ASSERT_TRUE(ui::ShootingStar(1280, 800, 22.0, &again, nullptr));
  EXPECT_EQ(again.x, a.x);
  EXPECT_EQ(again.y, a.y);
  // Start points: state n + 0xC0FFEE, second and third xorshift values.
  std::uint32_t x = 2 + 0xC0FFEEu;
  // Time 22 lies in period n = 2, which seeds the generator. The low 24 bits of each state are
  // scaled to 0..1; v[0] is drawn but unused, so skipping it would move both coordinates.
  float v[3];
  for (float& f : v) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    f = static_cast<float>(x & 0xFFFFFF) / 16777215.0f;
  }
  // The start therefore lies between 0.15 and 0.85 of the width, and between 0.05 and 0.40 of the
  // height.
  EXPECT_NEAR(a.x, (0.15f + 0.7f * v[1]) * 1280, 1e-2);
  EXPECT_NEAR(a.y, (0.05f + 0.35f * v[2]) * 800, 1e-2);
  ImVec2 other;
  ASSERT_TRUE(ui::ShootingStar(1280, 800, 33.0, &other, nullptr));
  EXPECT_NE(other.x, a.x) << "another period, another path";
}

TEST(LoginBackdrop, ShootingStarIsDrawnOnlyInItsSecond) {
  ImGuiHarness h(1280, 800);
  // The trail is the only thing drawn in 0xFFE1D2.
  auto trail = [&](double t) {
    // Texture 0 selects the starfield. The colour search below masks off the alpha byte, so a
    // faded part of the trail is found too.
    h.Frame([&] { ui::Backdrop(ImGui::GetBackgroundDrawList(), 0, 0, 0, 1280, 800, t, 1); });
    for (const ImDrawVert& v : h.Data()->CmdLists[0]->VtxBuffer)
      if ((v.col & 0xFFFFFF) == 0xFFE1D2) return true;
    return false;
  };
  EXPECT_TRUE(trail(0.55));
  // 77.3 is 0.3 s into period 7, while 77 + 6 is long after that star has ended.
  EXPECT_TRUE(trail(11 * 7 + 0.3));
  EXPECT_FALSE(trail(1.2));
  EXPECT_FALSE(trail(11 * 7 + 6));
}

TEST(LoginBackdrop, StarfieldFallbackAndPicture) {
  test::FakeDevice dev;
  test::Install use(&dev);
  ImGuiHarness h(1280, 800);
  h.Frame([] { ui::Backdrop(ImGui::GetBackgroundDrawList(), 0, 0, 0, 1280, 800, 5, 1); });
  const ImDrawList* dl = h.Data()->CmdLists[0];
  EXPECT_EQ(dl->VtxBuffer[0].col, 0xFF100604u) << "gradient top-left";
  EXPECT_EQ(dev.Count("NativeTexture"), 0);
  const int starfield = dl->VtxBuffer.Size;
  EXPECT_GT(starfield, 900 * 6);
  // A picture too small to use falls back as well.
  h.Frame([] { ui::Backdrop(ImGui::GetBackgroundDrawList(), 3, 0, 10, 1280, 800, 5, 1); });
  EXPECT_EQ(dev.Count("NativeTexture"), 0);
  h.Frame([] { ui::Backdrop(ImGui::GetBackgroundDrawList(), 3, 64, 32, 1280, 800, 5, 1); });
  EXPECT_EQ(dev.Count("NativeTexture"), 1);
  // The picture replaces the many small star shapes, so the list must shrink to less than half.
  EXPECT_LT(h.Data()->CmdLists[0]->VtxBuffer.Size, starfield / 2);
  // The shade bands close the list: the bottom band ends in 0xAA060000.
  const ImDrawList* last = h.Data()->CmdLists[0];
  // A four-corner gradient writes top-left, top-right, bottom-right, bottom-left, so the second
  // vertex from the end is the bottom-right corner.
  EXPECT_EQ(last->VtxBuffer[last->VtxBuffer.Size - 2].col, 0xAA060000u);
}

TEST(LoginBackdrop, NoAllocationAfterTheFirstFrame) {
  ImGuiHarness h(1280, 800);
  h.Io().Fonts->AddFontDefault();
  ui::LoginScreen::AddFonts(h.Io(), "/nonexistent/", 1);
  auto draw = [&](double t) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    ui::Backdrop(dl, 0, 0, 0, 1280, 800, t, 1);
    ui::DrawStarfield(dl, 1280, 800, t);
    ui::Title(dl, 1280, 800, t, 1, 1, true);
    ui::Title(dl, 1280, 800, t, 1, 0.7f, false);
  };
  // Warm-up frames let buffers reach their size before counting starts. At 0.5 s the shooting star
  // is in flight, so its trail is part of that size.
  h.Frames(2, [&] { draw(0.5); });
  long news = 0;
  for (double t : {0.3, 1.0, 5.0, 11.4, 50.0, 1234.5}) {
    h.Frame([&] {
      // Counting covers the drawing alone; allocations by the harness or by gtest would otherwise
      // spoil the sum. The times include moments with a shooting star (0.3, 1.0, 11.4) and
      // without.
      g_news = 0;
      g_counting = true;
      draw(t);
      g_counting = false;
      news += g_news;
    });
  }
  EXPECT_EQ(news, 0);
}

}  // namespace
