/*
 * Pushes one shared set of colours and roundings onto Dear ImGui's style stacks and pops exactly
 * as many, so each push needs one matching pop.
 */
#include "ui/panels/ConsoleLook.h"

#include "imgui.h"

namespace ui {

namespace {

struct LookColour {
  ImGuiCol col;
  ImVec4 value;
};

constexpr LookColour kLookColours[] = {
    {ImGuiCol_WindowBg, ImVec4(0.012f, 0.024f, 0.047f, 0.97f)}, {ImGuiCol_Border, ImVec4(0.14f, 0.31f, 0.5f, 1)},
    {ImGuiCol_TitleBg, ImVec4(0.1f, 0.18f, 0.3f, 1)},           {ImGuiCol_TitleBgActive, ImVec4(0.14f, 0.3f, 0.5f, 1)},
    {ImGuiCol_Button, ImVec4(0.1f, 0.15f, 0.22f, 1)},           {ImGuiCol_Text, ImVec4(0.81f, 0.89f, 1.0f, 1)},
};
// Taken from the table, so a row added there is pushed and popped without a further change.
constexpr int kLookColourCount = sizeof kLookColours / sizeof kLookColours[0];
constexpr float kWindowRounding = 2;
constexpr float kFrameRounding = 4;

}  // namespace

void PushConsoleLook() {
  for (const LookColour& c : kLookColours) ImGui::PushStyleColor(c.col, c.value);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, kWindowRounding);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, kFrameRounding);
}

void PopConsoleLook() {
  // Must equal the number of PushStyleVar calls above.
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(kLookColourCount);
}

}  // namespace ui
