#pragma once
// Scripted clicks on interface widgets found by their visible label. Dear
// ImGui reports every item through the test-engine hooks defined here.
#include <string>

namespace ui {

// Requests a click on the widget whose visible label is label; replaces any
// request in progress.
void TestClick(const std::string& label);

// Drives a requested click; called once per frame just before ImGui::NewFrame.
void TestFrame();

// Whether a recorded label names the widget asked for: the label cut at
// "###" and then "##" (unless the marker stands at the start) equals want,
// or a "##lcd_" / "##pill_" label ends in "_" + want.
bool LabelMatches(const std::string& label, const std::string& want);

}  // namespace ui
