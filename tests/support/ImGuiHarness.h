#pragma once
// A headless Dear ImGui context for interface tests: no window and no GPU. The font atlas is built in memory (its
// texture requests are answered with made-up ids), input is queued and seen by the next frame, and the last frame's
// draw lists and item rectangles stay readable. One harness at a time per process.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "imgui.h"

namespace test {

class ImGuiHarness {
 public:
  // An item of the last frame: its id, full label (with any "##" part), rectangle and state.
  struct Item {
    unsigned id = 0;
    std::string label;
    ImVec2 min, max;
    bool disabled = false, checked = false, hovered = false;
    ImVec2 Centre() const { return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f); }
  };
  // A text of the last frame drawn straight into a draw list through ui::DrawText: bytes, top left, packed colour,
  // font size.
  struct Drawn {
    std::string text;
    ImVec2 pos;
    ImU32 col = 0;
    float size = 0;
  };
  using Draw = std::function<void()>;

  // A fresh context without an ini file, display w x h, a time step of `step` seconds per frame. Add fonts to
  // Io().Fonts before the first frame.
  explicit ImGuiHarness(float w = 1280, float h = 800, float step = 1.0f / 60);
  ~ImGuiHarness();
  ImGuiHarness(const ImGuiHarness&) = delete;
  ImGuiHarness& operator=(const ImGuiHarness&) = delete;

  ImGuiIO& Io();
  void Size(float w, float h);
  void Step(float seconds);

  // Input for the next frame.
  void Mouse(float x, float y);
  void Button(bool down, int button = 0);
  void Key(ImGuiKey key, bool down);  // also ImGuiMod_Ctrl, ImGuiMod_Shift ...
  void Chars(const char* utf8);
  // Wheel turns for the next frame (positive: up / left).
  void Wheel(float dy, float dx = 0);
  // Whether items and drawn texts are recorded (recording allocates; switch it off to count allocations).
  void Record(bool on);

  // One frame: NewFrame, draw, Render.
  void Frame(const Draw& draw = {});
  void Frames(int n, const Draw& draw = {});
  // Moves the mouse to (x, y) and clicks `button` (0 left, 1 right) `clicks` times, a frame per step (2: a double
  // click).
  void Click(float x, float y, const Draw& draw, int clicks = 1, int button = 0);
  // Clicks the middle of the first item of the last frame called `label` (see Find); false when there is none.
  bool Click(const std::string& label, const Draw& draw, int clicks = 1, int button = 0);
  // The same for the item with this id.
  bool ClickId(unsigned id, const Draw& draw, int clicks = 1, int button = 0);
  // Presses on the middle of item `from`, moves over a few frames onto `to` and releases there; false when either
  // is missing.
  bool Drag(const std::string& from, const std::string& to, const Draw& draw);
  // The key down for a frame, then up for a frame.
  void Press(ImGuiKey key, const Draw& draw);
  // Ctrl+A held for a frame (all of the focused field's text selected), then let go for the next frame.
  void SelectAll(const Draw& draw);

  // One frame with Dear ImGui's text log on: the text the frame rendered, a combo's shown item in braces.
  std::string Text(const Draw& draw = {});
  // Runs before every NewFrame (the shell's scripted-click driver ui::TestFrame, for one).
  std::function<void()> beforeFrame;

  int FrameCount() const { return frames_; }
  // The last frame's draw data (null before the first frame).
  ImDrawData* Data() const;
  // Vertices of every draw list of the last frame.
  int Vertices() const;
  // Items of the last frame in the order they were submitted, and those whose label names `label` by the rule of
  // scripted clicks (ui::LabelMatches: cut at "###" / "##", or a "##lcd_" / "##pill_" label ending in "_" + label).
  const std::vector<Item>& Items() const { return items_; }
  std::vector<Item> Find(const std::string& label) const;
  // Texts the last frame drew through ui::DrawText, in order, and those equal to `text`.
  const std::vector<Drawn>& Texts() const { return texts_; }
  std::vector<Drawn> FindText(const std::string& text) const;

  // Used by the test-engine hooks.
  static ImGuiHarness* Current();
  void OnItemAdd(unsigned id, const ImVec2& min, const ImVec2& max, bool disabled);
  void OnItemInfo(unsigned id, const char* label, int statusFlags);
  void OnText(ImVec2 pos, ImU32 col, float size, std::string_view text);

 private:
  void Textures();

  ImGuiContext* ctx_ = nullptr;
  int frames_ = 0;
  unsigned long long nextTex_ = 1;
  std::vector<Item> items_, building_;
  std::vector<Drawn> texts_, drawing_;
  std::map<unsigned, Item> rects_;  // rectangles of the frame being built, by item id
};

}  // namespace test
