#pragma once
// Scripted clicks on interface widgets found by their visible label. Dear
// ImGui reports every item through the test-engine hooks defined here.
#include <string>

#include "ui/base/LabelMatches.h"  // the rule a scripted click names its widget by

namespace ui {

// Requests a click on the widget whose visible label is label; replaces a
// request still searching. A click under way finishes first, then the latest
// request made meanwhile runs.
void TestClick(const std::string& label);

// True while a requested click moves, presses or releases the pointer: the
// script holds its later entries until it is done.
bool TestClickPressing();

// Drives a requested click; called once per frame just before ImGui::NewFrame.
void TestFrame();

}  // namespace ui
