#pragma once
// A press on a window's plot, a drag and the release on the headless harness, for the tests of plots that must keep
// their window where it is.
#include "imgui.h"
#include "imgui_internal.h"
#include "tests/support/ImGuiHarness.h"

namespace paneltest {

// Presses the left button at p (after a frame with the mouse there), drags by d over three frames and lets go
// there; how far the window `title` moved (1e9 both ways when it is gone).
inline ImVec2 PressDrag(test::ImGuiHarness& ui, ImVec2 p, ImVec2 d, const test::ImGuiHarness::Draw& draw,
                        const char* title) {
  const ImGuiWindow* w = ImGui::FindWindowByName(title);
  if (!w) return ImVec2(1e9f, 1e9f);
  const ImVec2 before = w->Pos;
  ui.Mouse(p.x, p.y);
  ui.Frame(draw);
  ui.Button(true);
  ui.Frame(draw);
  for (int i = 1; i <= 3; ++i) {
    ui.Mouse(p.x + d.x * static_cast<float>(i) / 3, p.y + d.y * static_cast<float>(i) / 3);
    ui.Frame(draw);
  }
  ui.Button(false);
  ui.Frame(draw);
  w = ImGui::FindWindowByName(title);
  return w ? ImVec2(w->Pos.x - before.x, w->Pos.y - before.y) : ImVec2(1e9f, 1e9f);
}

}  // namespace paneltest
