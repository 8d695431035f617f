// A held Escape or Enter acts once on the login screens: the arrows of the lists repeat, the keys that cancel,
// confirm or skip take a fresh press.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/FakeDevice.h"
#include "tests/ui/login/ClassicScreen.h"

namespace {

void AddChars(ui::LoginView& v, int n) {
  v.mode = 2;
  for (int i = 0; i < n; ++i) {
    ui::LoginView::Char c;
    c.id = static_cast<std::uint32_t>(100 + i);
    c.first = "P" + std::to_string(i);
    c.last = "Vance";
    v.chars.push_back(c);
  }
}

bool Cancel(const ui::LoginAction& a) { return a.cancel; }
bool Enter(const ui::LoginAction& a) { return a.enter >= 0; }

TEST(HeldKey, EscapeAndEnterActOnceAndTheArrowsRepeat) {
  const struct {
    const char* what;
    bool classic;
    std::function<void(classic::Screen&)> setup;  // before the key goes down
    ImGuiKey key;
    std::function<bool(const ui::LoginAction&)> action;  // null: the selection moves
    int times;
  } cases[] = {
      {"busy box Escape", false, [](classic::Screen& s) { s.view.mode = 1; }, ImGuiKey_Escape, Cancel, 1},
      {"list Enter", false, [](classic::Screen& s) { AddChars(s.view, 3); }, ImGuiKey_Enter, Enter, 1},
      {"list Down", false, [](classic::Screen& s) { AddChars(s.view, 30); }, ImGuiKey_DownArrow, nullptr, 16},
      {"classic connecting Escape", true, [](classic::Screen& s) { s.view.mode = 1; }, ImGuiKey_Escape, Cancel, 1},
      {"classic loading picture Escape", true,
       [](classic::Screen& s) {
         s.view.mode = 1;
         s.view.entering = true;
         s.screen.loadingTex = 77;
       },
       ImGuiKey_Escape, Cancel, 1},
      {"classic list Enter", true, [](classic::Screen& s) { AddChars(s.view, 3); }, ImGuiKey_KeypadEnter, Enter, 1},
      {"classic list Down", true, [](classic::Screen& s) { AddChars(s.view, 30); }, ImGuiKey_DownArrow, nullptr, 16},
  };
  test::FakeDevice dev;
  test::Install use(&dev);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    classic::ResetStory(false);
    classic::Screen s;
    s.screen.classic = c.classic;
    s.view.busyCaption = "Cancel";
    c.setup(s);
    int times = 0;
    const test::ImGuiHarness::Draw draw = [&] {
      const ui::LoginAction a = s.screen.Draw(s.view, s.server, sizeof s.server, s.account, sizeof s.account,
                                              s.password, sizeof s.password, &s.remember, 1.0f, s.t);
      s.t += 1.0 / 60;
      if (c.action && c.action(a)) ++times;
    };
    s.h.Frames(2, draw);
    if (c.action) s.h.Click(1200, 40, draw);  // focus nothing in particular (the arrows need the list's)
    const int before = s.screen.selected;
    s.h.Key(c.key, true);
    s.h.Frames(60, draw);  // a second
    s.h.Key(c.key, false);
    s.h.Frame(draw);
    if (!c.action) times = s.screen.selected - before;
    EXPECT_EQ(times, c.times);
  }
}

TEST(HeldKey, APressBeforeTheDeleteQuestionOrTheCrawlIsNotTheirs) {
  // Escape already held when the question opens leaves it open.
  classic::ResetStory(false);
  {
    classic::Screen s;
    AddChars(s.view, 3);
    s.Frames(2);
    s.h.Key(ImGuiKey_Escape, true);
    ASSERT_TRUE(s.Click("DELETE"));
    s.Frames(60);
    EXPECT_TRUE(classic::Shown("##del"));
    s.h.Key(ImGuiKey_Escape, false);
    s.Frame1();
    s.Press(ImGuiKey_Escape);
    s.Frame1();
    EXPECT_FALSE(classic::Shown("##del")) << "a fresh press dismisses it";
  }
  // Enter held since before the crawl could be skipped does not skip it; a fresh press does.
  classic::ResetStory(true);
  {
    classic::Screen s;
    s.h.Key(ImGuiKey_Enter, true);
    s.Frames(60);
    EXPECT_EQ(ui::gStorySkip, -1);
    s.h.Key(ImGuiKey_Enter, false);
    s.Frame1();
    s.Press(ImGuiKey_Enter);
    EXPECT_GT(ui::gStorySkip, 0.3);
  }
  classic::ResetStory(false);
}

}  // namespace
