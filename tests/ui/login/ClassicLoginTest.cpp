// The classic sign-in box, driven through the headless harness.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/FakeDevice.h"
#include "tests/ui/login/ClassicScreen.h"

namespace {

using classic::Screen;

TEST(ClassicLogin, BoxSizeAndCornerFollowTheUnit) {
  struct Case {
    float W, H, scale, w, h;
  };
  // The box is 480 by 290 units, and the unit k is the larger of H / 1200 and the display scale.
  // At 1280x800 the height gives 0.67, so 1.5 wins and the box is 720 by 435; at 1280x600 the
  // height's 0.5 beats 0.25, giving 240 by 145.
  const Case cases[] = {
      {1920, 1200, 1, 480, 290},
      {1920, 2400, 1, 960, 580},    // k = H / 1200
      {1280, 800, 1.5f, 720, 435},  // k = the display scale when larger
      {1280, 600, 0.25f, 240, 145},
  };
  for (const Case& c : cases) {
    classic::ResetStory(false);
    Screen s(c.W, c.H);
    s.scale = c.scale;
    s.Frames(2);
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " scale " << c.scale);
    ImGuiWindow* w = classic::WindowNamed("##ovwlogin");
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->Size.x, c.w, 0.01);
    EXPECT_NEAR(w->Size.y, c.h, 0.01);
    EXPECT_NEAR(c.W - (w->Pos.x + w->Size.x), 0.03f * c.W, 1) << "the window snaps to whole pixels";
    // The box's face, the first thing in the window's list, lies exactly on the unit grid.
    ImDrawList* dl = w->DrawList;
    ASSERT_GE(dl->VtxBuffer.Size, 4);
    // Takes the extremes of the first four vertices, so the order of the corners does not matter.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = 0; i < 4; ++i) {
      x0 = std::min(x0, dl->VtxBuffer[i].pos.x);
      y0 = std::min(y0, dl->VtxBuffer[i].pos.y);
      x1 = std::max(x1, dl->VtxBuffer[i].pos.x);
      y1 = std::max(y1, dl->VtxBuffer[i].pos.y);
    }
    EXPECT_NEAR(x1 - x0, c.w, 0.01);
    EXPECT_NEAR(y1 - y0, c.h, 0.01);
    EXPECT_NEAR(c.W - x1, 0.03f * c.W, 0.01);
    // The bottom margin is also 3% of the width, not of the height: 57.6 pixels on both 1920-wide
    // screens.
    EXPECT_NEAR(c.H - y1, 0.03f * c.W, 0.01);
  }
}

TEST(ClassicLogin, OkNeedsAnAccount) {
  classic::ResetStory(false);
  Screen s;
  s.account[0] = 0;
  s.Frames(2);
  ASSERT_TRUE(s.Has("##user") && s.Has("##server") && s.Has("##pass") && s.Has("Remember me"));
  s.Press(ImGuiKey_Enter);  // in the focused, empty account field
  // Click succeeds as long as the button is there, even greyed out; only got.login tells whether
  // it acted.
  ASSERT_TRUE(s.Click("OK"));
  EXPECT_FALSE(s.got.login) << "OK greyed and Enter ignored without an account";
  ASSERT_TRUE(s.Click("##user"));
  s.h.Chars("pilot");
  s.Frame1();
  EXPECT_STREQ(s.account, "pilot");
  s.Press(ImGuiKey_Enter);
  EXPECT_TRUE(s.got.login);
  // Clears the login that Enter left behind, so the next one can only come from the button.
  s.got = {};
  ASSERT_TRUE(s.Click("OK"));
  EXPECT_TRUE(s.got.login);
}

TEST(ClassicLogin, FocusGoesToThePasswordWhenTheAccountIsKnown) {
  classic::ResetStory(false);
  Screen s;
  s.Frames(2);
  // Typed without a click first, so the text goes to whichever field took the focus by itself.
  s.h.Chars("secret");
  s.Frame1();
  EXPECT_STREQ(s.password, "secret");
  EXPECT_STREQ(s.account, "pilot");
}

TEST(ClassicLogin, ButtonsAndEscape) {
  classic::ResetStory(false);
  Screen s;
  s.Frames(2);
  s.Press(ImGuiKey_Escape);
  EXPECT_FALSE(s.got.cancel || s.got.quit) << "Escape does nothing in the sign-in box";
  ASSERT_TRUE(s.Click("OPTIONS"));
  EXPECT_TRUE(s.got.settings);
  ASSERT_TRUE(s.Click("CANCEL"));
  EXPECT_TRUE(s.got.quit) << "the sign-in box's CANCEL ends the program";
  EXPECT_FALSE(s.got.cancel || s.got.login);

  s.got = {};
  // Mode 1 shows the busy box, without input fields. Here Escape works, and CANCEL reports cancel
  // instead of quit.
  s.view.mode = 1;
  s.Frames(2);
  EXPECT_FALSE(s.Has("##user"));
  s.Press(ImGuiKey_Escape);
  EXPECT_TRUE(s.got.cancel);
  s.got = {};
  ASSERT_TRUE(s.Click("CANCEL"));
  EXPECT_TRUE(s.got.cancel);
  EXPECT_FALSE(s.got.quit);
}

// The busy lamp's outer disc: the widest extent of the lamp-grey vertices.
float LampRadius(test::ImGuiHarness& h) {
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < h.Data()->CmdListsCount; ++i)
    for (const ImDrawVert& v : h.Data()->CmdLists[i]->VtxBuffer)
      if ((v.col & 0xFFFFFF) == 0x5A5C58) {
        lo = std::min(lo, v.pos.x);
        hi = std::max(hi, v.pos.x);
      }
  // Half the horizontal extent is the radius. With no matching vertex the start values give a huge
  // negative number, which fails the size check.
  return (hi - lo) / 2;
}

TEST(ClassicLogin, BusyLampPulsesEachHalfSecond) {
  classic::ResetStory(false);
  Screen s(1920, 1200);
  s.view.mode = 1;
  s.Frames(2);
  // 10.2 lies in the first half of its second and 10.7 in the second half, so the two frames catch
  // the lamp large and small: about 11 and 0.85 * 11 = 9.35 pixels.
  s.t = 10.2;
  s.Frame1();
  const float big = LampRadius(s.h);
  s.t = 10.7;
  s.Frame1();
  const float small = LampRadius(s.h);
  EXPECT_NEAR(big, 11, 0.8);
  EXPECT_NEAR(small / big, 0.85, 0.03);
}

TEST(ClassicLogin, EnteringShowsTheLoadingPicture) {
  test::FakeDevice dev;
  test::Install use(&dev);
  classic::ResetStory(false);
  Screen s;
  s.view.mode = 1;
  s.view.entering = true;
  s.Frames(2);
  EXPECT_TRUE(classic::Shown("##ovwlogin")) << "no loading picture: the busy box";
  // Any non-zero handle will do; 77 is recognised again as the first argument of the NativeTexture
  // call.
  s.screen.loadingTex = 77;
  s.Frames(2);
  EXPECT_FALSE(classic::Shown("##ovwlogin"));
  ASSERT_NE(dev.Last("NativeTexture"), nullptr);
  EXPECT_EQ(dev.Last("NativeTexture")->args[0], 77u);
  // The box is gone by now, but Escape must still cancel while the picture is up.
  s.Press(ImGuiKey_Escape);
  EXPECT_TRUE(s.got.cancel);
}

}  // namespace
