/*
 * Draws text on a draw list after filling in a missing end, font or size, and passes each string
 * to an optional hook first.
 */
#include "ui/panels/DrawText.h"

#include <cstring>

namespace ui {

std::function<void(ImVec2 pos, ImU32 col, float size, std::string_view text)> g_textHook;

void DrawText(ImDrawList* list, ImVec2 pos, ImU32 col, const char* text, const char* end) {
  DrawText(list, nullptr, 0.0f, pos, col, text, end);
}

void DrawText(ImDrawList* list, ImFont* font, float size, ImVec2 pos, ImU32 col, const char* text, const char* end) {
  if (!text) return;
  if (!end) end = text + std::strlen(text);
  if (!font) font = ImGui::GetFont();
  if (size <= 0) size = ImGui::GetFontSize();
  // Called after the defaults are filled in, so the hook gets the final size and exact character
  // range.
  if (g_textHook) g_textHook(pos, col, size, std::string_view(text, static_cast<std::size_t>(end - text)));
  list->AddText(font, size, pos, col, text, end);
}

}  // namespace ui
