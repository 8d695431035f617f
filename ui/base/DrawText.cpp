/*
 * Both overloads ignore null text, report the string to g_textHook when one is set, then pass the
 * same arguments on to ImDrawList::AddText.
 */
#include "ui/base/DrawText.h"

#include <cstring>

#include "imgui_internal.h"

namespace ui {

std::function<void(ImVec2 pos, ImU32 col, float size, std::string_view text)> g_textHook;

namespace {

void Tell(float size, ImVec2 pos, ImU32 col, const char* text, const char* end) {
  if (!end) end = text + std::strlen(text);
  // The view does not own its bytes, so a hook that keeps the text must copy it.
  g_textHook(pos, col, size, std::string_view(text, static_cast<std::size_t>(end - text)));
}

}  // namespace

void DrawText(ImDrawList* list, ImVec2 pos, ImU32 col, const char* text, const char* end) {
  if (!text) return;
  if (g_textHook) Tell(list->_Data->FontSize, pos, col, text, end);
  list->AddText(pos, col, text, end);
}

void DrawText(ImDrawList* list, ImFont* font, float size, ImVec2 pos, ImU32 col, const char* text, const char* end,
              float wrap) {
  if (!text) return;
  // Resolves size 0 first, so the hook receives a real pixel size.
  if (g_textHook) Tell(size > 0 ? size : list->_Data->FontSize, pos, col, text, end);
  list->AddText(font, size, pos, col, text, end, wrap);
}

}  // namespace ui
