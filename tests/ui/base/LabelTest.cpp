// Labels for server text: every name shows whole, one item per row, under an id that the text does not choose.
#include "ui/base/Label.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "imgui.h"
#include "tests/support/ImGuiHarness.h"
#include "tests/ui/base/Shown.h"

namespace {

TEST(Label, NamesWithHashMarksShowWholeOneRowEach) {
  // The names try the marks Dear ImGui treats specially, a repeated name, printf directives and a
  // long text.
  const std::vector<std::string> names = {
      "Ann##Smith", "###x", "###x", "##", "Bo#", "#", "%s%s%n", std::string(200, 'n') + "##tail",
  };
  int clicked = -1;
  const test::ImGuiHarness::Draw draw = [&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1200, 600));
    ImGui::Begin("rows", nullptr, ImGuiWindowFlags_NoSavedSettings);
    for (std::size_t i = 0; i < names.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(ui::Label(names[i], "row"))) clicked = static_cast<int>(i);
      ImGui::PopID();
    }
    ImGui::End();
  };
  test::ImGuiHarness h;
  h.Frame(draw);
  // The added line break lets the last row match the same "\n" + name + "\n" pattern as the
  // others.
  const std::string text = test::Plain(h.Text(draw)) + "\n";
  std::size_t at = 0;
  for (const std::string& n : names) {
    const std::size_t line = text.find("\n" + n + "\n", at);
    ASSERT_NE(line, std::string::npos) << n << " in\n" << text;
    // This is the line break after the name, which also opens the next row's pattern. Moving on
    // makes the two "###x" names need two separate rows.
    at = line + n.size() + 1;
  }
  std::set<unsigned> ids;
  for (const auto& it : h.Items())
    if (it.label.size() >= 6 && it.label.compare(it.label.size() - 6, 6, "###row") == 0) ids.insert(it.id);
  EXPECT_EQ(ids.size(), names.size()) << "one id per row, whatever the text";

  // Each row is clicked as itself; a name without '#' is found by its text.
  const auto rows = h.Find("%s%s%n");
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_TRUE(h.ClickId(rows[0].id, draw));
  EXPECT_EQ(clicked, 6);
  unsigned second = 0;
  for (const auto& it : h.Items())
    if (it.id != 0 && it.label == "#\r#\r#\rx###row") second = it.id;  // the last of the two "###x"
  ASSERT_NE(second, 0u);
  ASSERT_TRUE(h.ClickId(second, draw));
  EXPECT_EQ(clicked, 2);
}

TEST(Label, PrintfPiecesHaveNoCapAndTextsAloneNoId) {
  // 300 letters go well past a small fixed buffer, so a cap would show as a shortened label.
  const std::string name = std::string(300, 'a') + "##b";
  const std::string label = ui::LabelF("r", "%s  (%u)", name.c_str(), 7u);
  EXPECT_EQ(label, std::string(300, 'a') + "#\r#\rb  (7)###r");
  EXPECT_EQ(std::string(ui::LabelF("r", "%s", "")), "###r");
  EXPECT_EQ(std::string(ui::Label("", "x")), "###x");
  EXPECT_EQ(std::string(ui::Whole("a##b#")), "a#\r#\rb#\r") << "no id, no \"##\" left";
}

}  // namespace
