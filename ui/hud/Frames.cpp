// The skin's style and the older look's title strips over the windows.
#include <cstring>
#include <string_view>

#include "imgui.h"
#include "imgui_internal.h"
#include "ui/base/DrawText.h"
#include "ui/hud/Frames.h"

namespace ui {

namespace {

ImVec4 Col(int r, int g, int b) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

// The shown part of a window name: up to any "##", without a last " (" part of at most 13 characters.
std::string_view Title(const char* name) {
  std::string_view t(name);
  const std::size_t hash = t.find("##");
  if (hash != std::string_view::npos) t = t.substr(0, hash);
  // Works on the name already cut at "##": "Shop (12)##3" becomes "Shop (12)", whose last part has
  // 5 characters, then "Shop". The limit of 13 counts the blank and the bracket, and a name that
  // starts with " (" is kept whole.
  const std::size_t open = t.rfind(" (");
  if (open != std::string_view::npos && open > 0 && t.size() - open <= 13) t = t.substr(0, open);
  return t;
}

bool Framed(const ImGuiWindow* w) {
  // The context's list also holds windows that are no longer submitted, so activity has to be
  // tested.
  if (!(w->Active || w->WasActive) || w->Hidden) return false;
  if (w->Flags &
      (ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_Popup))
    return false;
  // "Debug##Default" is the library's own fallback window.
  return std::strncmp(w->Name, "##", 2) != 0 && std::strcmp(w->Name, "Debug##Default") != 0;
}

}  // namespace

// Assigns only the fields below; every other size and colour keeps the value the style already
// had.
void RegularStyle(ImGuiStyle& s) {
  s.WindowRounding = 0;
  s.WindowBorderSize = 2;
  s.ChildRounding = 0;
  s.ChildBorderSize = 1;
  s.PopupRounding = 0;
  s.FrameRounding = 0;
  s.FrameBorderSize = 1;
  s.ScrollbarRounding = 0;
  s.GrabRounding = 0;
  s.TabRounding = 0;
  s.WindowMenuButtonPosition = ImGuiDir_None;
  ImVec4* c = s.Colors;
  c[ImGuiCol_Text] = Col(80, 255, 80);
  c[ImGuiCol_TextDisabled] = Col(240, 230, 40);
  c[ImGuiCol_WindowBg] = Col(0, 0, 0);
  c[ImGuiCol_ChildBg] = Col(0, 0, 0);
  c[ImGuiCol_PopupBg] = Col(0, 0, 0);
  c[ImGuiCol_Border] = Col(150, 186, 206);
  c[ImGuiCol_FrameBg] = Col(16, 16, 18);
  c[ImGuiCol_FrameBgHovered] = Col(34, 34, 38);
  c[ImGuiCol_FrameBgActive] = Col(44, 44, 50);
  // All three states share one colour; DrawFrames is what tells the focused window from the rest.
  c[ImGuiCol_TitleBg] = c[ImGuiCol_TitleBgActive] = c[ImGuiCol_TitleBgCollapsed] = Col(170, 195, 220);
  c[ImGuiCol_ScrollbarBg] = Col(88, 88, 90);
  c[ImGuiCol_ScrollbarGrab] = Col(168, 168, 170);
  c[ImGuiCol_ScrollbarGrabHovered] = Col(200, 200, 204);
  c[ImGuiCol_Button] = Col(72, 72, 74);
  c[ImGuiCol_ButtonHovered] = Col(112, 112, 116);
  c[ImGuiCol_ButtonActive] = Col(40, 150, 40);
  c[ImGuiCol_Header] = Col(60, 60, 62);
  c[ImGuiCol_HeaderHovered] = Col(88, 88, 92);
  c[ImGuiCol_HeaderActive] = Col(40, 120, 40);
  c[ImGuiCol_Separator] = Col(150, 150, 150);
  c[ImGuiCol_Tab] = Col(72, 72, 74);
  c[ImGuiCol_TabHovered] = Col(112, 112, 116);
  c[ImGuiCol_TabSelected] = Col(30, 130, 30);
  c[ImGuiCol_TableHeaderBg] = Col(40, 40, 42);
}

// Appends to each window's own draw list, so a strip covers that window's title bar yet stays
// below windows in front. It must run after the windows are submitted and before ImGui::Render.
void DrawFrames() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  // Focus may sit in a child window; going to its root lights the strip of the window that
  // contains it.
  const ImGuiWindow* focused = g.NavWindow ? g.NavWindow->RootWindow : nullptr;
  ImFont* font = ImGui::GetFont();
  const float F = ImGui::GetFontSize();
  for (ImGuiWindow* w : g.Windows) {
    if (!Framed(w)) continue;
    const ImVec2 P = w->Pos;
    const ImRect bar = w->TitleBarRect();
    const float D = bar.GetHeight(), right = P.x + w->SizeFull.x;
    const bool on = w == focused;
    ImDrawList* l = w->DrawList;
    // False replaces the current clip rectangle instead of cutting with it, so the title bar can
    // be painted.
    l->PushClipRect(P, ImVec2(P.x + w->Size.x, P.y + w->Size.y), false);

    const ImU32 top = on ? IM_COL32(196, 214, 234, 255) : IM_COL32(214, 222, 232, 255);
    const ImU32 bottom = on ? IM_COL32(154, 182, 212, 255) : IM_COL32(190, 200, 212, 255);
    l->AddRectFilledMultiColor(P, ImVec2(right, P.y + D), top, top, bottom, bottom);
    l->AddRectFilled(P, ImVec2(right, P.y + 1), IM_COL32(238, 246, 252, 255));
    l->AddRectFilled(ImVec2(P.x, P.y + D - 1), ImVec2(right, P.y + D), IM_COL32(60, 80, 100, 255));

    // Half the bar's height, starting a quarter down, centres the emblem: a bar of 20 gives a
    // square from 5 to 15.
    const float h = D / 2;
    const ImVec2 e(P.x + 5, P.y + D / 4);
    l->AddRectFilled(e, ImVec2(e.x + h, e.y + h), IM_COL32(0, 0, 0, 255));
    l->AddEllipseFilled(ImVec2(e.x + h / 2, e.y + h / 2), ImVec2(0.42f * h, 0.2f * h), IM_COL32(60, 150, 220, 255));

    const std::string_view t = Title(w->Name);
    // The end pointer is needed because the view may stop in the middle of the window's name.
    DrawText(l, font, 0.95f * F, ImVec2(P.x + 5 + h + 6, P.y + (D - 0.95f * F) / 2),
             on ? IM_COL32(16, 20, 26, 255) : IM_COL32(110, 120, 130, 255), t.data(), t.data() + t.size());

    // This block only paints the button and its hover colour; it does not react to a click. With a
    // bar of 20 the box is 27 wide and runs from 1 to 15.6 below the window's top.
    if (w->HasCloseButton) {
      const ImVec2 a(right - 4 - 1.35f * D, P.y + 1), b(right - 4, P.y + 0.78f * D);
      const bool over = ImGui::IsMouseHoveringRect(a, b, false);
      const ImU32 lit = over ? IM_COL32(250, 150, 130, 255) : IM_COL32(226, 140, 124, 255);
      const ImU32 dark = IM_COL32(180, 44, 28, 255);
      l->AddRectFilledMultiColor(a, b, lit, lit, dark, dark);
      l->AddRect(a, b, IM_COL32(90, 30, 24, 255));
      const ImVec2 c((a.x + b.x) / 2, (a.y + b.y) / 2);
      const float r = 0.16f * D;
      l->AddLine(ImVec2(c.x - r, c.y - r), ImVec2(c.x + r, c.y + r), IM_COL32_WHITE, 2.2f);
      l->AddLine(ImVec2(c.x - r, c.y + r), ImVec2(c.x + r, c.y - r), IM_COL32_WHITE, 2.2f);
    }
    l->PopClipRect();
  }
}

}  // namespace ui
