#pragma once
// Scripted clicks on interface widgets found by their visible label. Dear
// ImGui reports every item through the test-engine hooks defined here.
#include <string>

#include "ui/base/LabelMatches.h"  // the rule a scripted click names its widget by

namespace ui {

// Requests a click on the widget whose visible label is label; replaces any
// request in progress (one already pressing is released off its widget).
void TestClick(const std::string& label);

// Drives a requested click; called once per frame just before ImGui::NewFrame.
void TestFrame();

}  // namespace ui
