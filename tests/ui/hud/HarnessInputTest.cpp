// The interface harness's read-out of item states and its wheel, right-click and drag input.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ImGuiHarness.h"

namespace {

TEST(ImGuiHarnessInput, ItemStatesWheelRightClickAndDrag) {
  test::ImGuiHarness h(640, 400);
  bool on = true;
  // Starts at -1, a value the source never sends, so the 7 checked below can only have come
  // through the payload.
  int rightClicks = 0, dropped = -1;
  float wheel = 0;
  auto draw = [&] {
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::SetNextWindowSize(ImVec2(300, 300));
    ImGui::Begin("win", nullptr, ImGuiWindowFlags_NoSavedSettings);
    ImGui::Checkbox("Option", &on);
    ImGui::BeginDisabled();
    ImGui::Button("Off");
    ImGui::EndDisabled();
    ImGui::Button("Menu");
    // IsItemClicked asks about the item submitted last, so this must stay directly after the Menu
    // button.
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) ++rightClicks;
    ImGui::Button("Source");
    if (ImGui::BeginDragDropSource()) {
      const int payload = 7;
      // ImGui copies the bytes here, so the payload may be a local that is gone before the drop.
      ImGui::SetDragDropPayload("n", &payload, sizeof payload);
      ImGui::EndDragDropSource();
    }
    ImGui::Button("Target");
    if (ImGui::BeginDragDropTarget()) {
      if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload("n")) dropped = *static_cast<const int*>(p->Data);
      ImGui::EndDragDropTarget();
    }
    // Adds up the wheel of every frame, so a turn delivered in two frames instead of one would
    // give -4 below.
    wheel += ImGui::GetIO().MouseWheel;
    ImGui::End();
  };
  h.Frames(2, draw);
  ASSERT_EQ(h.Find("Option").size(), 1u);
  EXPECT_TRUE(h.Find("Option")[0].checked);
  EXPECT_TRUE(h.Find("Off")[0].disabled);
  EXPECT_FALSE(h.Find("Menu")[0].disabled);
  EXPECT_NE(h.Find("Menu")[0].id, 0u);

  ASSERT_TRUE(h.Click("Option", draw));
  h.Frame(draw);
  EXPECT_FALSE(on);
  EXPECT_FALSE(h.Find("Option")[0].checked);

  ASSERT_TRUE(h.Click("Menu", draw, 1, 1));
  EXPECT_EQ(rightClicks, 1);
  EXPECT_TRUE(h.Find("Menu")[0].hovered);
  EXPECT_FALSE(h.Find("Option")[0].hovered);
  ASSERT_TRUE(h.ClickId(h.Find("Menu")[0].id, draw, 1, 1));
  EXPECT_EQ(rightClicks, 2);

  ASSERT_TRUE(h.Drag("Source", "Target", draw));
  EXPECT_EQ(dropped, 7);
  // No item is called Nowhere, so Drag reports failure instead of dropping somewhere.
  EXPECT_FALSE(h.Drag("Source", "Nowhere", draw));

  // The turn is only set here and reaches the window in the next frame.
  h.Wheel(-2);
  h.Frame(draw);
  EXPECT_FLOAT_EQ(wheel, -2);
}

}  // namespace
