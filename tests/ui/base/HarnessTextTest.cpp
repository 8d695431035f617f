// The interface harness finds items by the label they show and reads out the texts drawn straight into a draw list.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "imgui.h"
#include "tests/support/ImGuiHarness.h"
#include "ui/base/DrawText.h"

namespace {

// One button with this full label in a fixed window; counts its presses.
struct OneButton {
  std::string label;
  int presses = 0;
  void operator()() {
    ImGui::SetNextWindowPos(ImVec2(20, 20));
    ImGui::SetNextWindowSize(ImVec2(300, 200));
    ImGui::Begin("win", nullptr, ImGuiWindowFlags_NoSavedSettings);
    if (ImGui::Button(label.c_str(), ImVec2(140, 30))) ++presses;
    ImGui::End();
  }
};

TEST(ImGuiHarnessLabels, FoundAndClickedByVisibleText) {
  struct Case {
    const char* label;
    const char* want;
    bool found;
  };
  const Case cases[] = {
      {"##lcd_Engage", "Engage", true},         // a display's text after its marker
      {"##pill_Warp 2", "Warp 2", true},        // a pill's text may hold blanks
      {"##lcd_fire_Phasers", "Phasers", true},  // the text after the last "_" part
      {"##lcd_Engage", "##lcd_Engage", true},   // the full label names it too
      {"##lcd_Engage", "gage", false},          // only whole parts after "_"
      {"##lcd_Engage", "lcd_Engage", false},    // the marker is not the shown text
      {"##box_Engage", "Engage", false},        // other hidden labels show nothing
      {"Send###chatsend", "Send", true},        // "###" cut
      {"Send##2", "Send", true},                // "##" cut
      {"Sender", "Send", false},
  };
  for (const Case& c : cases) {
    test::ImGuiHarness h(640, 400);
    OneButton b{c.label};
    auto draw = [&] { b(); };
    h.Frames(2, draw);
    const auto found = h.Find(c.want);
    ASSERT_EQ(found.size(), c.found ? 1u : 0u) << c.label << " / " << c.want;
    EXPECT_EQ(h.Click(c.want, draw), c.found) << c.label;
    EXPECT_EQ(b.presses, c.found ? 1 : 0) << c.label << " / " << c.want;
    if (c.found) { EXPECT_EQ(found[0].label, c.label); }
  }
}

// A window whose draw list gets `draw`, anti-aliasing off so vertex buffers compare exactly.
void InWindow(const std::function<void(ImDrawList*)>& draw) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(640, 400));
  ImGui::Begin("canvas", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
  ImDrawList* l = ImGui::GetWindowDrawList();
  l->Flags &= ~(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill);
  draw(l);
  ImGui::End();
}

std::vector<ImDrawVert> Verts(test::ImGuiHarness& h) {
  std::vector<ImDrawVert> out;
  for (const ImDrawList* l : h.Data()->CmdLists) out.insert(out.end(), l->VtxBuffer.begin(), l->VtxBuffer.end());
  return out;
}

TEST(ImGuiHarnessTexts, DrawnTextsListedWithPositionColourAndSize) {
  test::ImGuiHarness h(640, 400);
  const char* kHail = "Hail the ship";
  ImFont* font = nullptr;
  float base = 0;
  h.Frame([&] {
    font = ImGui::GetFont();
    base = ImGui::GetFontSize();
  });
  auto viaHelper = [&](ImDrawList* l) {
    ui::DrawText(l, ImVec2(30, 40), IM_COL32(255, 200, 0, 255), kHail);
    ui::DrawText(l, font, 26, ImVec2(50.5f, 90), IM_COL32(10, 20, 30, 128), kHail, kHail + 4);
    ui::DrawText(l, font, 13, ImVec2(10, 200), IM_COL32(0, 255, 0, 255), "one two three four", nullptr, 40);
  };
  auto direct = [&](ImDrawList* l) {
    l->AddText(ImVec2(30, 40), IM_COL32(255, 200, 0, 255), kHail);
    l->AddText(font, 26, ImVec2(50.5f, 90), IM_COL32(10, 20, 30, 128), kHail, kHail + 4);
    l->AddText(font, 13, ImVec2(10, 200), IM_COL32(0, 255, 0, 255), "one two three four", nullptr, 40);
  };

  h.Frames(2, [&] { InWindow(direct); });
  const std::vector<ImDrawVert> want = Verts(h);
  EXPECT_TRUE(h.Texts().empty());  // a plain AddText is not seen
  h.Frame([&] { InWindow(viaHelper); });
  const std::vector<ImDrawVert> got = Verts(h);

  // The helper draws exactly what AddText with the same arguments draws.
  ASSERT_EQ(got.size(), want.size());
  ASSERT_GT(got.size(), 0u);
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].pos.x, want[i].pos.x) << i;
    EXPECT_EQ(got[i].pos.y, want[i].pos.y) << i;
    EXPECT_EQ(got[i].col, want[i].col) << i;
  }

  struct Row {
    const char* text;
    float x, y;
    ImU32 col;
    float size;
  };
  const Row rows[] = {
      {"Hail the ship", 30, 40, IM_COL32(255, 200, 0, 255), base},
      {"Hail", 50.5f, 90, IM_COL32(10, 20, 30, 128), 26},
      {"one two three four", 10, 200, IM_COL32(0, 255, 0, 255), 13},
  };
  ASSERT_EQ(h.Texts().size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const test::ImGuiHarness::Drawn& d = h.Texts()[i];
    EXPECT_EQ(d.text, rows[i].text) << i;
    EXPECT_EQ(d.pos.x, rows[i].x) << i;
    EXPECT_EQ(d.pos.y, rows[i].y) << i;
    EXPECT_EQ(d.col, rows[i].col) << i;
    EXPECT_EQ(d.size, rows[i].size) << i;
  }
  ASSERT_EQ(h.FindText("Hail").size(), 1u);
  EXPECT_EQ(h.FindText("Hail")[0].col, IM_COL32(10, 20, 30, 128));

  // The read-out is of the last frame only, and off while recording is off.
  h.Frame([&] { InWindow([](ImDrawList*) {}); });
  EXPECT_TRUE(h.Texts().empty());
  h.Record(false);
  h.Frame([&] { InWindow(viaHelper); });
  EXPECT_TRUE(h.Texts().empty());
  h.Record(true);
  h.Frame([&] { InWindow(viaHelper); });
  EXPECT_EQ(h.Texts().size(), std::size(rows));
}

}  // namespace
