#pragma once
// Client settings that every interface layer reads; the settings window publishes them.

namespace ui {

extern float g_uiScale;  // published ui_scale
extern int g_chatLines;  // published chat_lines

}  // namespace ui
