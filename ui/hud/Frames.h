#pragma once
// The skin's window style and the older look's title strips.
struct ImGuiStyle;

namespace ui {

// The skin's sizes and colours, written over the style in both looks.
void RegularStyle(ImGuiStyle& style);
// The older look's title strips over the visible top-level windows of this frame.
void DrawFrames();

}  // namespace ui
