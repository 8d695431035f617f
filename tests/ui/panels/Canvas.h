#pragma once
// A full-screen, undecorated window on the headless harness whose draw list the icon and painter tests read: its
// vertices by colour, and the texts drawn through ui::DrawText.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/ImGuiHarness.h"
#include "ui/panels/DrawText.h"

namespace paneltest {

struct Shown {
  ImVec2 pos;
  ImU32 col;
  float size;
  std::string text;
};

inline ImU32 Rgb(int r, int g, int b, int a = 255) { return IM_COL32(r, g, b, a); }
// 0xRRGGBB, opaque, packed.
inline ImU32 Hex(unsigned rgb) { return IM_COL32((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255, 255); }

class Canvas {
 public:
  explicit Canvas(float w = 800, float h = 600) : h_(w, h) {
    ui::g_textHook = [this](ImVec2 pos, ImU32 col, float size, std::string_view text) {
      texts.push_back({pos, col, size, std::string(text)});
    };
  }
  ~Canvas() { ui::g_textHook = nullptr; }

  // Frames of `draw` inside the canvas window, without anti-aliasing (one quad per line, no fringes).
  void Run(const std::function<void(ImDrawList*)>& draw, int frames = 1) {
    h_.Frames(frames, [&] { Body(draw); });
  }
  // Moves the mouse there, then runs `frames` frames.
  void HoverRun(float x, float y, const std::function<void(ImDrawList*)>& draw, int frames = 2) {
    h_.Mouse(x, y);
    Run(draw, frames);
  }
  test::ImGuiHarness& Harness() { return h_; }
  std::function<void()> Frame(const std::function<void(ImDrawList*)>& draw) {
    return [this, draw] { Body(draw); };
  }

  // Vertices of the last frame of a colour.
  std::vector<ImDrawVert> Of(ImU32 col) const {
    std::vector<ImDrawVert> out;
    for (const ImDrawVert& v : list_->VtxBuffer)
      if (v.col == col) out.push_back(v);
    return out;
  }
  int Count(ImU32 col) const { return static_cast<int>(Of(col).size()); }
  bool Has(ImU32 col) const { return Count(col) > 0; }
  // A vertex of the colour within d pixels of (x, y).
  bool Near(ImU32 col, float x, float y, float d) const {
    for (const ImDrawVert& v : Of(col))
      if (std::hypot(v.pos.x - x, v.pos.y - y) <= d) return true;
    return false;
  }
  ImVec2 Mean(ImU32 col) const {
    ImVec2 m(0, 0);
    std::vector<ImDrawVert> vs = Of(col);
    for (const ImDrawVert& v : vs) m = ImVec2(m.x + v.pos.x, m.y + v.pos.y);
    if (!vs.empty()) m = ImVec2(m.x / vs.size(), m.y / vs.size());
    return m;
  }
  // Distinct colours of the last frame, in order of first use.
  std::vector<ImU32> Colours() const {
    std::vector<ImU32> out;
    for (const ImDrawVert& v : list_->VtxBuffer)
      if (std::find(out.begin(), out.end(), v.col) == out.end()) out.push_back(v.col);
    return out;
  }
  const ImDrawList* List() const { return list_; }

  std::vector<Shown> texts;  // of the last frame

 private:
  void Body(const std::function<void(ImDrawList*)>& draw) {
    texts.clear();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("canvas", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings);
    list_ = ImGui::GetWindowDrawList();
    list_->Flags &=
        ~(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex | ImDrawListFlags_AntiAliasedFill);
    if (draw) draw(list_);
    ImGui::End();
  }

  test::ImGuiHarness h_;
  ImDrawList* list_ = nullptr;
};

}  // namespace paneltest
