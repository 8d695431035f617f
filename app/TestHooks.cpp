#include "app/TestHooks.h"

#include <map>

#include "core/Log.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "ui/base/LabelMatches.h"

namespace ui {

namespace {

std::map<ImGuiID, ImRect> g_rect;        // item rectangles of the previous frame
std::map<ImGuiID, ImRect> g_before;      // item rectangles of the frame before that
std::map<ImGuiID, std::string> g_label;  // item labels of the previous frame
std::string g_want;                      // label to click, empty for none
std::string g_next;                      // label asked for while g_want's click was under way
int g_phase = 0;                         // 0 searching, else frames of the click
int g_wait = 0;                          // frames searched without a match
ImVec2 g_at;                             // where the click presses

}  // namespace

void TestClick(const std::string& label) {
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  if (ctx) ctx->TestEngineHookItems = true;
  // A click under way finishes first (on slow frames a later request would otherwise cut it off before its
  // release); the latest request made meanwhile follows it. A request still searching is replaced.
  if (!g_want.empty() && g_phase != 0) {
    g_next = label;
    return;
  }
  g_want = label;
  g_phase = 0;
  g_wait = 0;
}

bool TestClickPressing() { return !g_want.empty() && g_phase != 0; }

void TestFrame() {
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  if (!ctx || !ctx->TestEngineHookItems) return;
  ImGuiIO& io = ImGui::GetIO();
  if (!g_want.empty()) {
    if (g_phase != 0) {
      ++g_phase;
      // The platform backend feeds the display's pointer every frame while the window has the keyboard focus:
      // the scripted position comes after it in each frame of the click, so the press lands where it says.
      if (g_phase < 11) io.AddMousePosEvent(g_at.x, g_at.y);
      if (g_phase == 4) io.AddMouseButtonEvent(0, true);
      if (g_phase == 7) io.AddMouseButtonEvent(0, false);
      if (g_phase >= 11) {
        io.AddMousePosEvent(-9999, -9999);
        g_want.swap(g_next);
        g_next.clear();
        g_phase = 0;
        g_wait = 0;
      }
    } else {
      bool found = false;
      for (const auto& [id, label] : g_label) {
        if (!LabelMatches(label, g_want)) continue;
        auto r = g_rect.find(id);
        ImRect rect = r != g_rect.end() ? r->second : ImRect();
        // A widget that moved since the frame before (a window fitting itself to a new page) is not clicked yet:
        // the press would land where it was.
        auto b = g_before.find(id);
        if (b == g_before.end() || b->second.Min.x != rect.Min.x || b->second.Min.y != rect.Min.y ||
            b->second.Max.x != rect.Max.x || b->second.Max.y != rect.Max.y) {
          if (g_wait++ < 120) {
            found = true;
            break;
          }
        }
        ImVec2 c = rect.GetCenter();
        io.AddMousePosEvent(c.x, c.y);
        g_at = c;
        bool off = c.x < 0 || c.y < 0 || c.x > io.DisplaySize.x || c.y > io.DisplaySize.y;
        core::Log("TESTCLICK %s at %.0f,%.0f%s", g_want.c_str(), c.x, c.y, off ? " OFF SCREEN" : "");
        g_phase = 1;
        found = true;
        break;
      }
      if (!found && g_wait++ >= 120) {
        core::Log("TESTCLICK %s: no such button", g_want.c_str());
        g_want.clear();
      }
    }
  }
  g_before.swap(g_rect);
  g_rect.clear();
  g_label.clear();
}

}  // namespace ui

// A test's interface harness linked into the program sees every item too; the program itself has none.
__attribute__((weak)) void TestItemAdd(ImGuiID id, const ImRect& bb, const ImGuiLastItemData* item);
__attribute__((weak)) void TestItemInfo(ImGuiID id, const char* label, ImGuiItemStatusFlags flags);

// Dear ImGui is built with its test-engine hooks on; these are the program's.
void ImGuiTestEngineHook_ItemAdd(ImGuiContext*, ImGuiID id, const ImRect& bb, const ImGuiLastItemData* item) {
  ui::g_rect[id] = bb;
  if (TestItemAdd) TestItemAdd(id, bb, item);
}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext*, ImGuiID id, const char* label, ImGuiItemStatusFlags flags) {
  if (label) ui::g_label[id] = label;
  if (TestItemInfo) TestItemInfo(id, label, flags);
}

void ImGuiTestEngineHook_Log(ImGuiContext*, const char*, ...) {}

const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID) { return ""; }
