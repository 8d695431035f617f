// The story crawl: file format, timeline, layout, stars, and the skip through the classic screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "tests/ui/login/ClassicScreen.h"
#include "tests/ui/login/LoginFiles.h"
#include "ui/login/StoryText.h"

namespace {

TEST(StoryText, ParsesTitleAndParagraphs) {
  const std::string plain = "The Orvane Wars\n\n  Long ago,\tthe stars\nwere quiet.  \n\n\n\tThen came war.\n";
  const lc::Text p = lc::ParseText(plain);
  EXPECT_EQ(p.title, "The Orvane Wars");
  ASSERT_EQ(p.paragraphs.size(), 2u);
  EXPECT_EQ(p.paragraphs[0], "Long ago,\tthe stars were quiet.");
  EXPECT_EQ(p.paragraphs[1], "Then came war.");

  // A byte-order mark and Windows line ends change nothing.
  std::string bom = "\xEF\xBB\xBF";
  for (char c : plain) bom += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const lc::Text q = lc::ParseText(bom);
  EXPECT_EQ(q.title, p.title);
  EXPECT_EQ(q.paragraphs, p.paragraphs);

  struct Case {
    const char* data;
    const char* title;
    std::vector<std::string> paras;
  };
  const Case cases[] = {
      {"T\n\n\nA b\nc\n\nD", "T", {"A b c", "D"}},  // the seven-line example
      {"T\nfirst\nsecond\n\nnext", "T", {"first second", "next"}},
      {"Title only\n\n\n", "Title only", {}},
      {"", "", {}},
      {"\xEF\xBB", "\xEF\xBB", {}},  // two bytes: no mark looked for
      {"\n\n  \t\nT\r\nx", "T", {"x"}},
  };
  for (const Case& c : cases) {
    const lc::Text t = lc::ParseText(c.data);
    EXPECT_EQ(t.title, c.title) << c.data;
    EXPECT_EQ(t.paragraphs, c.paras) << c.data;
  }
}

TEST(StoryText, TimelineAtItsMilestones) {
  auto S = [](double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
  };
  const double o521 = S(0.21 / 1.31), o571 = S(0.71 / 1.31);
  struct Case {
    double t, skip;
    double fadeIn, introAlpha, introScale;
    bool visible;
    double scroll;  // with no text: 1290.24 units in 73.42 s from 5.71 s
    double fadeOut, flash, crawlAlpha;
  };
  const double sc = 1290.24 / 73.42;
  const Case cases[] = {
      {0, -1, 0, 0, 1, false, -5.71 * sc, 0, 0, 1},
      {0.4, -1, 0.5, 0.028, 1, false, -5.31 * sc, 0, 0, 1},
      {5.21, -1, 1, 1 - o521, 1 - 0.85 * o521, true, -0.5 * sc, 0, 0, 1},
      {5.71, -1, 1, 1 - o571, 1 - 0.85 * o571, true, 0, 0, 0, 1},
      {79.13, -1, 1, 0, 0.15, true, 1290.24, 0, 0, 1},
      {86.01, -1, 1, 0, 0.15, false, 80.3 * sc, 0, 0.55, 0},
      {87.01, -1, 1, 0, 0.15, false, 81.3 * sc, 1, 0, 0},
      {0.9, 0.5, 1, 0.5 * S(0.6), 1, false, -4.81 * sc, 0.5, 0, 0.5},
      {1.3, 0.5, 1, 0, 1, false, -4.41 * sc, 1, 0, 0},
      {86.01, 0.5, 1, 0, 0.15, false, 80.3 * sc, 1, 0, 0},  // no flash after a skip
      {87.01, 90, 1, 0, 0.15, false, 81.3 * sc, 1, 0, 0},   // a skip after the end counts as none
      {86.26, -1, 1, 0, 0.15, false, 80.55 * sc, S(0.25), 0.55 * 0.25, 0},
  };
  for (const Case& c : cases) {
    const lc::Moment m = lc::Eval(c.t, 0, 1024, c.skip);
    SCOPED_TRACE(testing::Message() << "t=" << c.t << " skip=" << c.skip);
    EXPECT_NEAR(m.fadeIn, c.fadeIn, 1e-5);
    EXPECT_NEAR(m.introAlpha, c.introAlpha, 1e-5);
    EXPECT_NEAR(m.introScale, c.introScale, 1e-5);
    EXPECT_EQ(m.visible, c.visible);
    EXPECT_NEAR(m.scroll, c.scroll, 1e-6);
    EXPECT_NEAR(m.fadeOut, c.fadeOut, 1e-5);
    EXPECT_NEAR(m.flash, c.flash, 1e-5);
    EXPECT_NEAR(m.crawlAlpha, c.crawlAlpha, 1e-5);
  }
  // The text's height lengthens the scroll; the receding text is half faded two seconds after the scroll ends.
  EXPECT_NEAR(lc::Eval(79.13, 500, 1024, -1).scroll, 1790.24, 1e-6);
  EXPECT_NEAR(lc::Eval(81.13, 0, 1024, -1).crawlAlpha, 0.5, 1e-5);
}

// Each character is 10 units wide and a space 5.
float Stub(const std::string& w) { return 10.0f * static_cast<float>(w.size()) * (w == " " ? 0.5f : 1.0f); }

TEST(StoryText, LayoutFillsJustifiesAndCentres) {
  // 49 words of 19 letters (190 units): five fit in a line (5 x 190 + 4 x 5 = 970), the sixth would not.
  std::string longPara;
  const std::string word(19, 'w');
  for (int i = 0; i < 11; ++i) longPara += (i ? "   " : "") + word;  // runs of spaces give no empty words
  lc::Text text{"T", {"short one", longPara, "a"}};
  std::vector<lc::Line> lines;
  const float th = lc::Layout(text, Stub, lines);
  ASSERT_EQ(lines.size(), 5u);
  // A one-line paragraph is centred: (980 - (5 + 80)) / 2 + 22.
  ASSERT_EQ(lines[0].words.size(), 2u);
  EXPECT_FLOAT_EQ(lines[0].words[0].x, 469.5f);
  EXPECT_FLOAT_EQ(lines[0].words[1].x, 469.5f + 50 + 5);
  EXPECT_FLOAT_EQ(lines[0].y, 0);
  // Full lines are justified to the right edge, the last line is left-aligned.
  ASSERT_EQ(lines[1].words.size(), 5u);
  ASSERT_EQ(lines[2].words.size(), 5u);
  ASSERT_EQ(lines[3].words.size(), 1u);
  const float gap = (980 - 950) / 4.0f;
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(lines[1].words[i].x, 22 + i * (190 + gap));
  EXPECT_FLOAT_EQ(lines[1].words[4].x + 190, 1002);
  EXPECT_FLOAT_EQ(lines[3].words[0].x, 22);
  EXPECT_FLOAT_EQ(lines[1].y, 60.72f + 39.1f);
  EXPECT_FLOAT_EQ(lines[3].y, 3 * 60.72f + 39.1f);
  EXPECT_FLOAT_EQ(lines[4].y, 4 * 60.72f + 2 * 39.1f);
  EXPECT_FLOAT_EQ(th, 5 * 60.72f + 2 * 39.1f);

  // A word wider than the text stands alone and runs past the margin.
  lc::Text wide{"T", {"ab " + std::string(120, 'x') + " cd"}};
  lc::Layout(wide, Stub, lines);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].words[0].text.size(), 120u);
  EXPECT_FLOAT_EQ(lines[1].words[0].x, 22);
}

TEST(StoryText, StarsFromTheSeededGenerator) {
  const std::vector<lc::Star> st = lc::Stars();
  ASSERT_EQ(st.size(), 700u);
  EXPECT_NEAR(st[0].x, 0.0204027, 1e-6);
  EXPECT_NEAR(st[0].y, 0.0165478, 1e-6);
  EXPECT_NEAR(st[0].weight, 0.1602408, 1e-6);
  for (const lc::Star& s : st) {
    ASSERT_GE(s.x, 0);
    ASSERT_LT(s.x, 1);
    ASSERT_GE(s.weight, 0);
    ASSERT_LT(s.weight, 1);
  }
  EXPECT_NE(st[1].x, st[0].x);
}

TEST(StoryFile, BeginStoryReadsTheDataFolder) {
  classic::ResetStory(false);
  const std::string root = loginfiles::Folder("crawl");
  ui::LoginScreen::BeginStory(root);
  EXPECT_FALSE(ui::gStory) << "no file";
  std::filesystem::create_directories(root + "login");
  std::ofstream(root + "login/crawl.txt", std::ios::binary) << "\xEF\xBB\xBFTitle\r\n\r\nOne\r\ntwo\r\n";
  ui::LoginScreen::BeginStory(root);
  EXPECT_TRUE(ui::gStory);
  EXPECT_EQ(ui::gStoryText.title, "Title");
  EXPECT_EQ(ui::gStoryText.paragraphs, std::vector<std::string>{"One two"});
  double since = 5, skip = 5;
  EXPECT_FALSE(ui::LoginScreen::Story(&since, &skip)) << "the clock starts at the first classic frame";
  std::ofstream(root + "login/crawl.txt", std::ios::binary) << "Only a title\n";
  ui::LoginScreen::BeginStory(root);
  EXPECT_FALSE(ui::gStory);
  EXPECT_EQ(ui::gStoryText.title, "Only a title");
}

// A 0.1 s frame step: frame i (from 1) runs at crawl time (i - 1) / 10.
TEST(StoryCrawl, EarlyClickIsIgnoredLaterClickSkipsAndTheBoxFollows) {
  classic::ResetStory(true);
  classic::Screen s(1280, 800, 0.05f);
  s.Frames(5);  // t = 0 .. 0.2
  EXPECT_FALSE(classic::Shown("##ovwlogin")) << "the crawl covers the screen";
  EXPECT_FALSE(s.Has("##user"));
  double since = 0, skip = 0;
  ASSERT_TRUE(ui::LoginScreen::Story(&since, &skip));
  EXPECT_NEAR(since, 0.2, 1e-3);
  EXPECT_EQ(skip, -1);
  s.h.Mouse(600, 400);
  s.h.Button(true);
  s.Frame1();  // t = 0.25
  s.h.Button(false);
  s.Frame1();  // 0.3: still not skippable
  EXPECT_EQ(ui::gStorySkip, -1);
  s.Frames(4);  // 0.35 .. 0.5
  s.h.Button(true);
  s.Frame1();  // 0.55
  s.h.Button(false);
  EXPECT_NEAR(ui::gStorySkip, 0.55, 1e-3);
  s.Frames(7);  // to 0.9: fade-out below 0.5
  EXPECT_FALSE(classic::Shown("##ovwlogin"));
  s.Frames(2);  // 1.0
  EXPECT_TRUE(classic::Shown("##ovwlogin"));
  EXPECT_TRUE(s.Has("##user"));
  ASSERT_TRUE(ui::LoginScreen::Story(&since, &skip)) << "stays true once started";
  EXPECT_NEAR(skip, 0.55, 1e-3);
}

TEST(StoryCrawl, SpaceSkipsWithoutTypingAndBusyCountsAsSkip) {
  {
    classic::ResetStory(true);
    classic::Screen s(1280, 800, 0.1f);
    s.account[0] = 0;
    s.Frames(4);
    s.h.Key(ImGuiKey_Space, true);
    s.h.Chars(" ");
    s.Frame1();  // t = 0.4
    s.h.Key(ImGuiKey_Space, false);
    EXPECT_NEAR(ui::gStorySkip, 0.4, 1e-3);
    s.Frames(12);
    EXPECT_TRUE(classic::Shown("##ovwlogin"));
    EXPECT_STREQ(s.account, "") << "the key went to the crawl, not a field";
    EXPECT_STREQ(s.password, "");
  }
  {
    classic::ResetStory(true);
    classic::Screen s(1280, 800, 0.125f);
    s.view.mode = 1;
    s.Frames(3);  // t = 0 .. 0.25: too early
    EXPECT_EQ(ui::gStorySkip, -1);
    s.Frame1();  // 0.375
    EXPECT_DOUBLE_EQ(ui::gStorySkip, 0.375);
    s.Frames(8);
    EXPECT_TRUE(classic::Shown("##ovwlogin"));
    EXPECT_TRUE(s.Has("CANCEL"));
  }
}

// A start offset longer than the program has run leaves the clock value below 0; the crawl still runs on.
TEST(StoryCrawl, StartOffsetBeyondTheUptimeKeepsTheClockRunning) {
  classic::ResetStory(true);
  setenv("OVCRAWL", "20", 1);
  classic::Screen s(1280, 800, 0.25f);
  s.Frames(3);
  unsetenv("OVCRAWL");
  double since = 0, skip = 0;
  ASSERT_TRUE(ui::LoginScreen::Story(&since, &skip));
  EXPECT_NEAR(since, 20.5, 1e-4);
  s.Frames(4);
  ASSERT_TRUE(ui::LoginScreen::Story(&since, &skip));
  EXPECT_NEAR(since, 21.5, 1e-4);
}

TEST(StoryCrawl, DrawsStarsTitleAndRecedingText) {
  classic::ResetStory(true);
  classic::Screen s(1280, 800, 0.5f);
  s.Frames(2);
  const int starsOnly = s.h.Vertices();
  EXPECT_GE(starsOnly, 700 * 4);
  s.Frames(4);  // t = 2: the title is up
  EXPECT_GT(s.h.Vertices(), starsOnly);
  s.Frames(29);  // t = 17: text on the page, in perspective
  ImDrawList* bg = s.h.Data()->CmdLists[0];
  int gold = 0;
  float minY = 1e9f;
  for (const ImDrawVert& v : bg->VtxBuffer)
    if ((v.col & 0xFFFFFFu) == 0x50D2FFu && (v.col >> 24) > 0) {
      ++gold;
      minY = std::min(minY, v.pos.y);
      EXPECT_GE(v.pos.y, 0.06f * 800 - 1);
    }
  EXPECT_GT(gold, 0);
  EXPECT_LT(minY, 800);
  EXPECT_FALSE(classic::Shown("##ovwlogin"));
}

}  // namespace
