// The console canvas and its painters, headless: fits, cut texts, bars, the rotation bar, contact colours, labels
// that keep off each other and pill buttons.
#include "ui/stations/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/ImGuiHarness.h"

namespace {

using namespace ui::canvas;
using test::ImGuiHarness;

// Whether any vertex of the last frame has this packed colour; the largest x of those that do.
bool HasColour(const ImGuiHarness& h, ImU32 col, float* maxX = nullptr) {
  bool found = false;
  // Starting below any screen coordinate lets the first matching vertex win; a caller that passes
  // maxX gets -1e9 back when the colour is absent. All four channels are compared, so the same RGB
  // with another alpha does not count.
  if (maxX) *maxX = -1e9f;
  const ImDrawData* d = h.Data();
  for (int i = 0; d && i < d->CmdListsCount; ++i)
    for (const ImDrawVert& v : d->CmdLists[i]->VtxBuffer)
      if (v.col == col) {
        found = true;
        if (maxX && v.pos.x > *maxX) *maxX = v.pos.x;
      }
  return found;
}

// A window at (0, 0) whose canvas starts at (100, 100) with scale `scale`.
struct Canvas {
  ImGuiHarness h{1280, 800};
  // Read each time a frame is painted, so a test sets it before drawing and every coordinate and
  // text size in L follows.
  float scale = 1.0f;
  void Frame(const std::function<void(const L&)>& paint) {
    h.Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(1200, 700));
      ImGui::Begin("canvas", nullptr, ImGuiWindowFlags_NoDecoration);
      paint(L{ImVec2(100, 100), scale});
      ImGui::End();
    });
  }
  // Harness clicks redraw the frame themselves, so they need a callable rather than one finished
  // frame. The closure copies paint but reaches scale through this: the Canvas must outlive it,
  // and whatever paint captured by reference must too.
  ImGuiHarness::Draw Draw(const std::function<void(const L&)>& paint) {
    return [this, paint] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(1200, 700));
      ImGui::Begin("canvas", nullptr, ImGuiWindowFlags_NoDecoration);
      paint(L{ImVec2(100, 100), scale});
      ImGui::End();
    };
  }
};

// The rows agree with k = min(aw / (1160 u), ah / (650 u)) held to 0.4..3, scale = k u and font =
// 0.72 k held to 0.4..2. For 3480 x 1950 at u 1.5, 3480 / 1740 = 2 gives scale 3 and font 1.44; at
// 99999 k stops at 3 and the font's 2.16 at 2.
TEST(CanvasFit, StationClampsItsScaleAndFontScale) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float aw, ah, u, k, scale, font;
  } cases[] = {
      {1160, 650, 1, 1, 1, 0.72f},     {2320, 1300, 1, 2, 2, 1.44f}, {2320, 650, 1, 1, 1, 0.72f},
      {100, 100, 1, 0.4f, 0.4f, 0.4f}, {99999, 99999, 1, 3, 3, 2},   {1160, 650, 2, 0.5f, 1, 0.4f},
      {3480, 1950, 1.5f, 2, 3, 1.44f}, {0, 0, 1, 0.4f, 0.4f, 0.4f},  {nan, 650, 1, 0.4f, 0.4f, 0.4f},
  };
  for (const auto& c : cases) {
    const StationFit f = FitStation(c.aw, c.ah, c.u);
    EXPECT_FLOAT_EQ(f.k, c.k) << c.aw << " x " << c.ah << " at " << c.u;
    EXPECT_FLOAT_EQ(f.scale, c.scale) << c.aw << " x " << c.ah << " at " << c.u;
    EXPECT_FLOAT_EQ(f.font, c.font) << c.aw << " x " << c.ah << " at " << c.u;
  }
}

// The smaller of the two ratios wins and 0.3 is the floor: 1680 / 840 = 2 beats 2000 / 550 = 3.6,
// and 100 / 889 = 0.11 rises to 0.3. A NaN width has to end at the floor as well, not pass through
// the comparisons.
TEST(CanvasFit, ConsolesHaveAFloorAndNoCeiling) {
  EXPECT_FLOAT_EQ(FitConsole(840, 550, 840, 550), 1);
  EXPECT_FLOAT_EQ(FitConsole(1680, 2000, 840, 550), 2);
  EXPECT_FLOAT_EQ(FitConsole(8040, 4540, 804, 454), 10);
  EXPECT_FLOAT_EQ(FitConsole(100, 100, 889, 536), 0.3f);
  EXPECT_FLOAT_EQ(FitConsole(std::numeric_limits<float>::quiet_NaN(), 100, 889, 536), 0.3f);
}

// A text longer than n bytes keeps at most n - 1 of them and ends in "~". With "€€" (six bytes)
// and n = 5, four bytes would split the second sign, so three stay and the result is four bytes
// long.
TEST(CanvasCut, CountsBytesAndNeverSplitsACharacter) {
  const struct {
    std::string text;
    int n;
    std::string want;
  } cases[] = {
      {"abcdefghijkl", 12, "abcdefghijkl"},
      {"abcdefghijkl", 10, "abcdefghi~"},
      {"abcdefgh\xc3\xa9xy", 10, "abcdefgh~"},  // the ninth byte starts the "é": it goes whole
      {"abcdefg\xc3\xa9xyz", 10, "abcdefg\xc3\xa9~"},
      {"\xe2\x82\xac\xe2\x82\xac", 5, "\xe2\x82\xac~"},
      {"abc", 1, "~"},
      {"abc", 0, ""},
      {"", 3, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Cut(c.text, c.n), c.want) << c.text << " to " << c.n;
}

// The match is case-sensitive: "Hostile" gets the same default 0xcfe3ff as "station" and the empty
// kind, not the red of "hostile".
TEST(CanvasKinds, ColourByExactKind) {
  const struct {
    const char* kind;
    std::uint32_t rgb;
  } cases[] = {{"navy", 0xb48cff},    {"fleet", 0x3ddc84},   {"friend", 0x49b6ff},  {"hostile", 0xff4d4d},
               {"unknown", 0xffd34d}, {"Hostile", 0xcfe3ff}, {"station", 0xcfe3ff}, {"", 0xcfe3ff}};
  for (const auto& c : cases) EXPECT_EQ(KindCol(c.kind), c.rgb) << c.kind;
}

// The fill is red below 35, amber from 35 and green from 70, while off turns it grey and unknown
// hides value and fill even when off is set too. Values are clamped and NaN reads 0. The track
// starts at pixel 110, so 73 % ends at 110 + 146 = 256.
TEST(CanvasBar, ValueTextAndFill) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double value;
    bool off, unknown;
    const char* text;
    std::uint32_t fill;  // 0: none of the fill colours
    float fullness;      // of the 200-unit track
  } cases[] = {
      {120, false, false, "100%", 0x3ddc84, 1},
      {-5, false, false, "0%", 0, 0},
      {50, true, true, "--", 0, 0},
      {73, true, false, "73% OFF", 0x4d6080, 0.73f},
      {nan, false, false, "0%", 0, 0},
      {34.4, false, false, "34%", 0xff4d4d, 0.344f},
      {35, false, false, "35%", 0xf3b02b, 0.35f},
      {70, false, false, "70%", 0x3ddc84, 0.7f},
  };
  for (const auto& c : cases) {
    Canvas cv;
    cv.Frame([&](const L& l) { Bar(l, 10, 20, 200, 16, c.value, "Hull", c.off, c.unknown); });
    cv.Frame([&](const L& l) { Bar(l, 10, 20, 200, 16, c.value, "Hull", c.off, c.unknown); });
    const auto texts = cv.h.FindText(c.text);
    ASSERT_EQ(texts.size(), 5u) << c.text;  // four shadows and the white text
    EXPECT_EQ(texts.back().col, Col(0xffffff));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(texts[i].col, Col(0x061018));
    EXPECT_FLOAT_EQ(texts.back().size, 12.2f);
    // All four fill colours are looked for in each case, so a bar painted in two of them fails; a
    // fill of 0 equals none of them and thus demands that all are absent.
    for (std::uint32_t f : {0x3ddc84u, 0x4d6080u, 0xf3b02bu, 0xff4d4du}) {
      float maxX = 0;
      const bool has = HasColour(cv.h, Col(f), &maxX);
      EXPECT_EQ(has, f == c.fill) << c.text << " fill " << std::hex << f;
      if (has && f == c.fill) { EXPECT_NEAR(maxX, 110 + 200 * c.fullness, 1.0) << c.text; }
    }
  }
}

// The arrows step by 15 degrees and wrap at 180: 175 + 15 = 190 becomes -170, and -170 - 15 = -185
// becomes 175 again.
TEST(CanvasTurnBar, StepsWrapAndTurnTheTargetUp) {
  Canvas cv;
  float rotation = 175;
  bool target = true;
  float dx = 1, dz = 0;
  // The state is captured by reference: TurnBar writes rotation back into the local, and a later
  // change to target, dx or dz is seen by the next frame.
  const auto draw = cv.Draw([&](const L& l) { TurnBar(l, "sr", 0, 49, rotation, target, dx, dz); });
  cv.h.Frame(draw);
  ASSERT_TRUE(cv.h.Click(">", draw));
  EXPECT_FLOAT_EQ(rotation, -170);
  ASSERT_TRUE(cv.h.Click("<", draw));
  EXPECT_FLOAT_EQ(rotation, 175);
  ASSERT_TRUE(cv.h.Click("Tgt up", draw));
  EXPECT_NEAR(rotation, -90, 1e-3);  // a target due east turns a quarter to the left
  ASSERT_TRUE(cv.h.Click("N up", draw));
  EXPECT_FLOAT_EQ(rotation, 0);
  dx = -1;
  dz = -1;
  target = false;
  ASSERT_TRUE(cv.h.Click("Tgt up", draw));
  EXPECT_FLOAT_EQ(rotation, 0) << "without a target the button is disabled";
  // No button is pressed here: drawing the bar is enough to bring a rotation from outside back
  // into range, 725 - 2 * 360 = 5.
  rotation = 725;
  cv.h.Frame(draw);
  EXPECT_FLOAT_EQ(rotation, 5);
}

TEST(CanvasLab, TouchingIsFreeOverlappingIsSkipped) {
  Canvas cv;
  std::vector<bool> drawn;
  std::size_t reserved = 0;
  cv.Frame([&](const L&) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // gLab is shared by everything drawn on a canvas, so it is emptied first; labels left in it
    // could block the ones placed below.
    gLab.clear();
    drawn.push_back(Lab(dl, 1, ImVec2(100, 100), Col(0xffffff), "AB"));
    // A copy, since the calls that follow add to gLab and could move its elements.
    const Rect a = gLab.back();
    drawn.push_back(Lab(dl, 1, ImVec2(a.x1, a.y0), Col(0xffffff), "CD"));                // touches on the right
    drawn.push_back(Lab(dl, 1, ImVec2(a.x0, a.y1), Col(0xffffff), "EF"));                // touches below
    drawn.push_back(Lab(dl, 1, ImVec2(a.x1 - 0.5f, a.y1 - 0.5f), Col(0xffffff), "GH"));  // overlaps by half a pixel
    reserved = gLab.size();
  });
  EXPECT_EQ(drawn, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(reserved, 3u) << "a skipped label reserves nothing";
  EXPECT_TRUE(cv.h.FindText("GH").empty());
  ASSERT_EQ(cv.h.FindText("AB").size(), 1u);
  EXPECT_FLOAT_EQ(cv.h.FindText("AB")[0].size, 11);
  gLab.clear();
}

// The bucketed list answers exactly as a look at every rectangle would: random labels and markers on a small
// plane (many touching edges), far off ones, inverted, huge, infinite and NaN ones, through growth and clears.
TEST(CanvasLab, BucketsAnswerAsTheWholeListWould) {
  // The plain answer to compare with. Strict comparisons make touching edges free, and a
  // comparison with NaN is false, so a rectangle with a NaN edge overlaps nothing, whichever side
  // of the test it is on.
  const auto overlaps = [](const std::vector<Rect>& all, const Rect& a) {
    for (const Rect& b : all)
      if (a.x0 < b.x1 && a.x1 > b.x0 && a.y0 < b.y1 && a.y1 > b.y0) return true;
    return false;
  };
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // Shapes that are hard to sort into buckets. Near 3e9 neighbouring floats lie 256 apart, so 3e9f
  // + 11 rounds back to 3e9f and the last rectangle has no height.
  const Rect odd[] = {{-inf, 0, inf, 5},
                      {0, -inf, 4, inf},
                      {inf, inf, inf, inf},
                      {nan, 0, 10, 10},
                      {1e30f, 1e30f, 1e30f + 1e24f, 1e30f + 1e24f},
                      {50, 50, 10, 10},
                      {-1e9f, -5, 1e9f, 5},
                      {3e9f, 3e9f, 3e9f + 400, 3e9f + 11}};
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same rectangles on
  // each run, so the round and index in a failure message can be replayed.
  std::uint32_t seed = 7;
  const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  // Coordinates on a grid of quarter pixels, so that edges often touch exactly.
  const auto coord = [&](int span) { return static_cast<float>(static_cast<int>(next() % (span * 4)) - span * 2) / 4; };
  LabList list;
  std::vector<Rect> all;
  int hits = 0, misses = 0;
  for (int round = 0; round < 3; ++round) {
    list.clear();
    all.clear();
    EXPECT_TRUE(list.empty());
    // The span sets how crowded the plane is: corners fall within 100, 1000 and 25 units of the
    // origin. The same list object serves all three rounds, so anything that clear() leaves behind
    // shows up in the next one.
    const int span = round == 0 ? 200 : round == 1 ? 2000 : 50;
    for (int i = 0; i < 3000; ++i) {
      Rect r;
      if (i % 97 == 0) {
        r = odd[(i / 97) % 8];
      } else {
        r.x0 = coord(span);
        r.y0 = coord(span);
        r.x1 = r.x0 + static_cast<float>(next() % 240) / 4;  // up to 60 wide
        r.y1 = r.y0 + static_cast<float>(next() % 48) / 4;   // up to 12 high
      }
      const bool want = overlaps(all, r);
      // Stops at the first difference: from there on the two lists could hold different
      // rectangles, and later mismatches would say nothing.
      ASSERT_EQ(list.Overlaps(r), want) << "round " << round << " rect " << i << ": " << r.x0 << "," << r.y0 << " "
                                        << r.x1 << "," << r.y1;
      (want ? hits : misses)++;
      // Labels go in only where they are free, markers always (as the map does).
      if (!want || i % 3 == 0) {
        list.push_back(r);
        all.push_back(r);
      }
    }
    ASSERT_EQ(list.size(), all.size());
    // Compared as bytes because a NaN edge is not equal to itself; this also checks that the order
    // of insertion is kept.
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(std::memcmp(&list[i], &all[i], sizeof(Rect)), 0);
  }
  // Both answers have to occur often, or the comparison above would prove little.
  EXPECT_GT(hits, 1000);
  EXPECT_GT(misses, 1000);
}

TEST(CanvasPill, DisabledNeverClicksAndOnlyPlainOutlinesOnHover) {
  Canvas cv;
  int clicks[4] = {};
  int style = 0;
  const auto draw = cv.Draw([&](const L& l) {
    if (Pill(l, "t", "Go", 0, 0, 80, 24, style, 0xff8a3d, 11)) ++clicks[style];
  });
  // The loop variable is the captured style itself, so it picks the pill's look and the counter
  // that a click raises. Style 3 is the disabled one: the click lands on it and its counter stays
  // 0.
  for (style = 0; style < 4; ++style) {
    cv.h.Frame(draw);
    ASSERT_TRUE(cv.h.Click("Go", draw)) << style;
    cv.h.Frame(draw);  // the pointer still over the pill
    EXPECT_EQ(HasColour(cv.h, Col(0x49b6ff)), style == 0) << "hover outline, style " << style;
    EXPECT_EQ(HasColour(cv.h, Col(0x2d4260)), false) << "no resting outline while hovered, style " << style;
  }
  EXPECT_EQ(clicks[0], 1);
  EXPECT_EQ(clicks[1], 1);
  EXPECT_EQ(clicks[2], 1);
  EXPECT_EQ(clicks[3], 0);
  // Off the pill, style 0 has its resting outline and style 1 none.
  cv.h.Mouse(-100, -100);
  style = 0;
  cv.h.Frame(draw);
  EXPECT_TRUE(HasColour(cv.h, Col(0x2d4260)));
  style = 1;
  cv.h.Frame(draw);
  EXPECT_FALSE(HasColour(cv.h, Col(0x2d4260)));
  const auto lit = cv.h.FindText("GO");
  ASSERT_EQ(lit.size(), 1u);
  EXPECT_EQ(lit[0].col, Col(0x2a1200)) << "dark text on the orange accent";
}

// The room is the width less 10: 40 leaves 30 and the label shrinks to fit, while 11, 10.5 and 5
// leave one unit or less and the label keeps its nominal size.
TEST(CanvasPill, LabelShrinksToTheRoomUnlessThereIsNone) {
  Canvas cv;
  const struct {
    float w;
    bool shrunk;
  } cases[] = {{400, false}, {40, true}, {11, false}, {10.5f, false}, {5, false}};
  // The smaller of 13 and 12.8, so 12.8 at this requested size of 11.
  const float nominal = std::min(11.0f + 2, 0.6f * 11 + 6.2f);
  for (const auto& c : cases) {
    cv.Frame([&](const L& l) { Pill(l, "w", "Release everything", 0, 0, c.w, 20, 0, 0xff8a3d, 11); });
    const auto t = cv.h.FindText("RELEASE EVERYTHING");
    ASSERT_EQ(t.size(), 1u) << c.w;
    if (c.shrunk) {
      EXPECT_LT(t[0].size, nominal) << c.w;
      // Scaled by the room over the width at the nominal size.
      const float m = ImGui::GetFont()->CalcTextSizeA(nominal, 1e9f, 0, "RELEASE EVERYTHING").x;
      EXPECT_NEAR(t[0].size, nominal * (c.w - 10) / m, 1e-3f) << "fits the room of " << c.w;
    } else {
      EXPECT_FLOAT_EQ(t[0].size, nominal) << c.w;
    }
  }
}

TEST(CanvasElbow, UpperCasesAsciiOnlyAndStartsTheRuleAfterTheLabel) {
  Canvas cv;
  cv.scale = 2;
  cv.Frame([&](const L& l) {
    // The label is split into two literals because a hex escape takes every hex digit after it:
    // "\x9fe" would be read as one escape. The expected text below is split for the same reason.
    Elbow(l, 0, 0, 500,
          "Stra\xc3\x9f"
          "e caf\xc3\xa9",
          0xf39a2b, 0xffb347);
  });
  const auto t = cv.h.FindText(
      "STRA\xc3\x9f"
      "E CAF\xc3\xa9");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_FLOAT_EQ(t[0].size, 32);
  EXPECT_FLOAT_EQ(t[0].pos.x, 100 + 34 * 2);
  float maxX = 0;
  EXPECT_TRUE(HasColour(cv.h, Col(0x1d3a60), &maxX));
  EXPECT_NEAR(maxX, 100 + 500 * 2, 0.5f);
}

// The capacity counts the terminator. "abé" is four bytes and fits in 5; with 4 there is room for
// three, which would end inside the "é", so the result is "AB".
TEST(CanvasUpper, CutsAtTheLastWholeCharacter) {
  const struct {
    const char* what;
    std::string text;
    std::size_t capacity;
    std::string want;
  } cases[] = {
      {"fits", "ab\xc3\xa9", 5, "AB\xc3\xa9"},
      {"plain bytes", "abc", 3, "AB"},
      {"a two-byte character across the cap", "ab\xc3\xa9", 4, "AB"},
      {"a three-byte character across the cap", "a\xe2\x82\xac", 4, "A"},
      {"a four-byte character across the cap", "a\xf0\x9f\x9a\x80", 5, "A"},
      {"room for the terminator only", "abc", 1, ""},
  };
  for (const auto& c : cases) {
    char out[16];
    // Without this filler a missing terminator could hide behind a byte that happens to be zero;
    // now it would show as extra x characters.
    std::memset(out, 'x', sizeof out);
    Upper(c.text.c_str(), out, c.capacity);
    EXPECT_EQ(std::string(out), c.want) << c.what;
  }
  // A pill's label upper-cased into its 128 bytes.
  Canvas cv;
  // 126 + 2 = 128 bytes and a terminator do not fit in 128, so the whole "é" goes and the 126
  // letters stay.
  const std::string label = std::string(126, 'w') + "\xc3\xa9";
  cv.Frame([&](const L& l) { Pill(l, "p", label.c_str(), 0, 0, 400, 20, 0, 0xff8a3d, 11); });
  EXPECT_EQ(cv.h.FindText(std::string(126, 'W')).size(), 1u);
}

TEST(CanvasTxtF, FormatsIntoItsBufferAtTheEffectiveSize) {
  Canvas cv;
  const std::string longName(400, 'x');
  cv.Frame([&](const L& l) {
    TxtF(l, 0, 0, 0xcfe3ff, 10, "%d contacts", 3);
    TxtF(l, 0, 20, 0xcfe3ff, 14, "%s", longName.c_str());
  });
  ASSERT_EQ(cv.h.FindText("3 contacts").size(), 1u);
  EXPECT_FLOAT_EQ(cv.h.FindText("3 contacts")[0].size, 12.2f);
  // The 400 characters are cut to 255, which with the terminator fill 256 bytes.
  EXPECT_EQ(cv.h.FindText(std::string(255, 'x')).size(), 1u);
}

TEST(CanvasEdit, EnterReportsTheTypedText) {
  Canvas cv;
  char buf[8] = "";
  bool entered = false;
  // The flag is gathered with |= because a harness call may draw more than one frame and Enter
  // need not be reported in the last of them.
  const auto draw =
      cv.Draw([&](const L& l) { entered |= Edit(l, "##say", "type here", buf, sizeof buf, 0, 0, 200, 22); });
  cv.h.Frame(draw);
  ASSERT_FALSE(cv.h.Items().empty());
  // The field is the one widget painted, so the last item recorded is taken as the field; a click
  // on its centre gives it the keyboard before any characters are sent.
  cv.h.Click(cv.h.Items().back().Centre().x, cv.h.Items().back().Centre().y, draw);
  cv.h.Chars("hello world");
  cv.h.Frame(draw);
  EXPECT_STREQ(buf, "hello w") << "capped at the buffer";
  EXPECT_FALSE(entered);
  cv.h.Press(ImGuiKey_Enter, draw);
  EXPECT_TRUE(entered);
}

}  // namespace
