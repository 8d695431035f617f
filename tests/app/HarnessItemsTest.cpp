// Linked with the shell, whose test-engine hooks take the place of the harness's own, the harness still sees every
// item, and the shell's scripted clicks find them too.
#include <gtest/gtest.h>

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

// A request that replaces one still pressing its button: the first click does not land, the button is not left
// held, and the new click and later ones do land.
TEST(HarnessWithShell, ARequestReplacingAPressedClickReleasesItsButton) {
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
  ui::TestClick("Second");
  h.Frames(16, draw);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(ImGui::GetIO().MouseDown[0]);
  ui::TestClick("First");
  h.Frames(16, draw);
  EXPECT_EQ(first, 1);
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
