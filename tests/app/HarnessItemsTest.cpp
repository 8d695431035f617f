// Linked with the shell, whose test-engine hooks take the place of the harness's own, the harness still sees every
// item, and the shell's scripted clicks find them too.
#include <gtest/gtest.h>

#include "app/ScriptRun.h"
#include "app/TestHooks.h"
#include "tests/support/ImGuiHarness.h"

namespace {

TEST(HarnessWithShell, SeesItemsThroughTheProgramsHooks) {
  test::ImGuiHarness h(640, 400);
  int clicks = 0;
  auto draw = [&] {
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::Begin("win", nullptr, ImGuiWindowFlags_NoSavedSettings);
    if (ImGui::Button("Press me")) ++clicks;
    ImGui::End();
  };
  h.Frames(2, draw);
  ASSERT_EQ(h.Find("Press me").size(), 1u);
  ASSERT_TRUE(h.Click("Press me", draw));
  EXPECT_EQ(clicks, 1);

  // The shell's driver clicks the same button by its label.
  h.beforeFrame = [] { ui::TestFrame(); };
  ui::TestClick("Press me");
  h.Frames(16, draw);
  EXPECT_EQ(clicks, 2);
}

// A request made while a click presses its button waits for it: both land, in order, the button is not left held,
// and of several requests made meanwhile the latest follows. A request still searching is replaced.
TEST(HarnessWithShell, ARequestDuringAPressedClickFollowsItsRelease) {
  test::ImGuiHarness h(640, 400);
  int first = 0, second = 0;
  auto draw = [&] {
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::Begin("win", nullptr, ImGuiWindowFlags_NoSavedSettings);
    if (ImGui::Button("First")) ++first;
    if (ImGui::Button("Second")) ++second;
    ImGui::End();
  };
  h.beforeFrame = [] { ui::TestFrame(); };
  h.Frames(2, draw);
  ui::TestClick("First");
  h.Frames(5, draw);  // found, then pressed in its 4th frame
  ASSERT_TRUE(ImGui::GetIO().MouseDown[0]) << "the first click is pressing";
  ui::TestClick("First");
  ui::TestClick("Second");
  h.Frames(4, draw);
  EXPECT_EQ(first, 1) << "the pressed click was released on its button";
  EXPECT_EQ(second, 0);
  h.Frames(16, draw);
  EXPECT_EQ(first, 1) << "the request it replaced never ran";
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(ImGui::GetIO().MouseDown[0]);
  ui::TestClick("Nothing");
  h.Frames(3, draw);
  ui::TestClick("First");  // replaces the search for a button that is not there
  h.Frames(16, draw);
  EXPECT_EQ(first, 2);
}

// Script entries that fall due while a scripted click presses wait for its release.
TEST(HarnessWithShell, ScriptHoldsItsEntriesWhileAClickPresses) {
  test::ImGuiHarness h(640, 400);
  int first = 0, second = 0;
  auto draw = [&] {
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::Begin("win", nullptr, ImGuiWindowFlags_NoSavedSettings);
    if (ImGui::Button("First")) ++first;
    if (ImGui::Button("Second")) ++second;
    ImGui::End();
  };
  h.beforeFrame = [] { ui::TestFrame(); };
  h.Frames(2, draw);
  app::ScriptTargets t;
  std::string script = "0:@First,1:@Second";
  app::RunScript(script, 0, t);
  h.Frames(5, draw);
  ASSERT_TRUE(ui::TestClickPressing());
  app::RunScript(script, 2, t);
  EXPECT_EQ(script, "1:@Second") << "held while First presses";
  h.Frames(8, draw);
  EXPECT_EQ(first, 1);
  EXPECT_FALSE(ui::TestClickPressing());
  app::RunScript(script, 2, t);
  EXPECT_TRUE(script.empty());
  h.Frames(16, draw);
  EXPECT_EQ(second, 1);
}

// The platform backend feeds the display's pointer (here resting in the middle) every frame while the window has
// the keyboard focus, before the scripted click's driver runs; and a window that fits itself to a new page moves
// its buttons for a frame or two. The click still lands on the button far from the middle, where it came to rest.
TEST(HarnessWithShell, ClickLandsFarFromTheDisplaysPointerOnAButtonThatCameToRest) {
  test::ImGuiHarness h(640, 400);
  int far = 0, middle = 0, frame = 0, moveUntil = 0;
  auto draw = [&] {
    ++frame;
    ImGui::SetNextWindowPos(ImVec2(frame < moveUntil ? 20.0f * (moveUntil - frame) : 0.0f, 0));
    ImGui::SetNextWindowSize(ImVec2(640, 400));
    ImGui::Begin("win", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoDecoration);
    ImGui::SetCursorPos(ImVec2(280, 180));
    if (ImGui::Button("Middle", ImVec2(80, 40))) ++middle;
    ImGui::SetCursorPos(ImVec2(520, 340));
    if (ImGui::Button("Far", ImVec2(80, 30))) ++far;
    ImGui::End();
  };
  h.beforeFrame = [] {
    ImGui::GetIO().AddMousePosEvent(320, 200);
    ui::TestFrame();
  };
  h.Frames(2, draw);
  moveUntil = frame + 4;  // a new page: the window moves for three more frames
  ui::TestClick("Far");
  h.Frames(20, draw);
  EXPECT_EQ(far, 1);
  EXPECT_EQ(middle, 0);
}

}  // namespace
