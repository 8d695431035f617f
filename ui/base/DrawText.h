#pragma once
// The one way the interface layers put text straight into a draw list, so that a test can see it.
#include <functional>
#include <string_view>

#include "imgui.h"

namespace ui {

// Set by tests: sees every text drawn through DrawText (top left, packed colour, font size, bytes); empty in the
// program.
extern std::function<void(ImVec2 pos, ImU32 col, float size, std::string_view text)> g_textHook;

// Draws text (up to end, or its NUL) with the draw list's font and font size.
void DrawText(ImDrawList* list, ImVec2 pos, ImU32 col, const char* text, const char* end = nullptr);
// Draws text with a font (null: the draw list's) at a size (0: the draw list's), wrapped at wrap pixels when
// wrap > 0.
void DrawText(ImDrawList* list, ImFont* font, float size, ImVec2 pos, ImU32 col, const char* text,
              const char* end = nullptr, float wrap = 0.0f);

}  // namespace ui
