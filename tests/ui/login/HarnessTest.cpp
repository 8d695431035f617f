// The headless interface harness itself: frames, input, items and the in-memory atlas.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ImGuiHarness.h"

namespace {

TEST(ImGuiHarness, ClicksKeysAndTextReachTheWidgets) {
  test::ImGuiHarness h(640, 400);
  int clicks = 0;
  bool pressed = false;
  char text[32] = "";
  auto draw = [&] {
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::Begin("win", nullptr, ImGuiWindowFlags_NoSavedSettings);
    if (ImGui::Button("Press me##b")) ++clicks;
    ImGui::InputText("##field", text, sizeof text);
    if (ImGui::IsKeyPressed(ImGuiKey_F5, false)) pressed = true;
    ImGui::End();
  };
  h.Frames(2, draw);  // a new window lays out on its first frame
  ASSERT_EQ(h.Find("Press me").size(), 1u);
  ASSERT_EQ(h.Find("##field").size(), 1u);
  EXPECT_GT(h.Find("Press me")[0].max.x, h.Find("Press me")[0].min.x);

  ASSERT_TRUE(h.Click("Press me", draw));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(h.Click("No such button", draw));

  ASSERT_TRUE(h.Click("##field", draw));
  h.Chars("h\xC3\xA9llo");
  h.Frames(3, draw);
  EXPECT_STREQ(text, "h\xC3\xA9llo");

  h.Press(ImGuiKey_F5, draw);
  EXPECT_TRUE(pressed);
  EXPECT_GT(h.Vertices(), 0);
  EXPECT_GE(h.FrameCount(), 8);
}

TEST(ImGuiHarness, AtlasIsBuiltInMemoryAndTimeSteps) {
  test::ImGuiHarness h(320, 200, 0.25f);
  h.Frame([] { ImGui::Text("atlas"); });
  ImGuiIO& io = h.Io();
  ASSERT_GT(io.Fonts->Fonts.Size, 0);
  EXPECT_FLOAT_EQ(io.DeltaTime, 0.25f);
  double t0 = ImGui::GetTime();
  h.Frames(4);
  EXPECT_DOUBLE_EQ(ImGui::GetTime() - t0, 1.0);
  h.Size(800, 600);
  h.Frame();
  EXPECT_EQ(ImGui::GetIO().DisplaySize.x, 800);
  ASSERT_NE(h.Data(), nullptr);
  EXPECT_EQ(h.Data()->DisplaySize.y, 600);
}

}  // namespace
