#pragma once
// Typing into a slider as the player does: Ctrl+click turns it into a text field.
#include "tests/support/ImGuiHarness.h"

namespace paneltest {

// Ctrl+clicks the slider called `label`, types `value` over its text and presses Enter; false when there is no
// such slider.
inline bool TypeIntoSlider(test::ImGuiHarness& ui, const std::string& label, const char* value,
                           const test::ImGuiHarness::Draw& draw) {
  ui.Key(ImGuiMod_Ctrl, true);
  const bool found = ui.Click(label, draw);
  ui.Key(ImGuiMod_Ctrl, false);
  if (!found) return false;
  ui.Frame(draw);
  ui.SelectAll(draw);
  ui.Chars(value);
  ui.Frame(draw);
  ui.Press(ImGuiKey_Enter, draw);
  ui.Frame(draw);
  return true;
}

}  // namespace paneltest
