// The older look's chat box: the outlined chat column with the game date and the one-line input strip.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "ui/base/DrawText.h"
#include "ui/base/Published.h"
#include "ui/hud/ClassicHud.h"

namespace ui {

// Replaces the system clock for the game date and the age of lines when it is not 0.
std::int64_t g_chatClock = 0;

namespace {

constexpr std::int64_t kDateStart = 1790812800;  // January 1, 2228
constexpr const char* kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// Gregorian rule: 2228 and 2400 are leap years, 2300 is not.
bool Leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Text in four black copies around the position, then in its colour.
void Outlined(ImDrawList* l, ImFont* font, float size, float k, ImVec2 p, ImU32 col, const char* text, float wrap = 0) {
  // At least one pixel, so the outline does not vanish at small scales.
  const float e = std::max(k, 1.0f);
  const ImU32 shade = IM_COL32(0, 0, 0, 215);
  for (const ImVec2 d : {ImVec2(-e, -e), ImVec2(e, -e), ImVec2(-e, e), ImVec2(e, e)})
    DrawText(l, font, size, ImVec2(p.x + d.x, p.y + d.y), shade, text, nullptr, wrap);
  DrawText(l, font, size, p, col, text, nullptr, wrap);
}

}  // namespace

void GameDate(std::int64_t now, char* out, int size) {
  // Four game days to a day; the count cannot go below the first day.
  const double days = std::clamp((static_cast<double>(now) - static_cast<double>(kDateStart)) * 4 / 86400, 0.0, 1e15);
  // One game day is 21600 real seconds. The upper clamp keeps this conversion within the integer's
  // range, and a time before the start gives January 1, 2228.
  std::int64_t d = static_cast<std::int64_t>(days);
  // Whole 400-year cycles are taken out first, so the year loop below runs fewer than 400 times
  // however far the clock is. The leap pattern repeats after each cycle, so it may start at any
  // year.
  std::int64_t year = 2228 + 400 * (d / 146097);  // 400 Gregorian years are 146097 days
  d %= 146097;
  while (d >= (Leap(year) ? 366 : 365)) d -= Leap(year++) ? 366 : 365;
  // Built after the year is settled, as February depends on it. Day count 400 leaves 34 after leap
  // year 2228, then 3 after January, which prints as "February 4, 2229".
  const int lengths[12] = {31, Leap(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0;
  while (d >= lengths[month]) d -= lengths[month++];
  std::snprintf(out, static_cast<std::size_t>(size), "%s %d, %lld", kMonths[month], static_cast<int>(d) + 1,
                static_cast<long long>(year));
}

// Feeds one character in from outside the text field. The first call opens the strip with an empty
// line on channel ch; later calls only append, and their ch is ignored. A c of 0 opens the strip
// without typing anything.
void ClassicHud::Type(char c, int ch) {
  if (!typing) {
    typing = focus = true;
    line[0] = 0;
    channel = ch;
  }
  const std::size_t n = std::strlen(line);
  // One byte is held back for the terminator; characters beyond that are dropped.
  if (c != 0 && n < sizeof line - 1) {
    line[n] = c;
    line[n + 1] = 0;
  }
}

int ClassicHud::SayCallback(ImGuiInputTextCallbackData* data) {
  ClassicHud& h = *static_cast<ClassicHud*>(data->UserData);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackHistory) {
    if (h.history.empty()) return 0;
    const int size = static_cast<int>(h.history.size());
    if (data->EventKey == ImGuiKey_UpArrow) {
      // Up from -1 goes to the newest entry and stops at the oldest; Down past the newest gives -1
      // and an empty line.
      h.historyPos = (h.historyPos == -1 ? size : std::max(h.historyPos, 1)) - 1;
    } else if (data->EventKey == ImGuiKey_DownArrow && h.historyPos >= 0) {
      h.historyPos = h.historyPos + 1 >= size ? -1 : h.historyPos + 1;
    }
    data->DeleteChars(0, data->BufTextLen);
    if (h.historyPos >= 0) data->InsertChars(0, h.history[static_cast<std::size_t>(h.historyPos)].c_str());
  } else if (h.focus) {
    // The frame the strip takes the focus: continue after what was typed.
    data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
  }
  return 0;
}

void ClassicHud::Chat(const std::vector<net::ChatLine>& lines, const ChatSend& send) {
  const ImGuiIO& io = ImGui::GetIO();
  const float W = io.DisplaySize.x, H = io.DisplaySize.y;
  // The layout is drawn for a height of 960: at 1080 with a user scale of 1, k is 1.125 and the
  // text 20.25 pixels. Below a height of 720 the factor stays at 0.75.
  const float k = std::max(H / 960.0f, 0.75f) * g_uiScale, f = 18 * k;
  ImFont* ft = Font();
  ImDrawList* l = ImGui::GetBackgroundDrawList();
  const std::int64_t now = g_chatClock != 0 ? g_chatClock : static_cast<std::int64_t>(std::time(nullptr));

  // Opening keys: not while a field takes the typing or a modal popup (a server message's Enter) the keys.
  if (!io.WantTextInput && !ImGui::GetTopMostPopupModal()) {
    if (ImGui::IsKeyPressed(ImGuiKey_Enter, false) || ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, false)) {
      // Enter first goes to useFixture, if one is set; when that returns true the key is spent and
      // the strip stays closed.
      if (!useFixture || !useFixture()) {
        typing = focus = true;
        // Channel 0 means none was chosen and is sent as -1 below.
        channel = 0;
      }
    } else if (ImGui::IsKeyPressed(ImGuiKey_Slash, false)) {
      typing = focus = true;
      std::snprintf(line, sizeof line, "/");
    }
  }

  // Older lines come back with the wheel while typing.
  if (typing) {
    // scroll counts lines, not pixels, three for each notch, and does not go below the newest
    // line.
    if (!io.WantCaptureMouse && io.MouseWheel != 0) scroll = std::max(0.0f, scroll + 3 * io.MouseWheel);
  } else {
    scroll = 0;
  }

  const float x = 6 * k, wrap = std::min(760 * k, 0.62f * W);
  // Top of the lowest text row. While typing it moves up to clear the input strip; otherwise the
  // date takes this row and the column starts one above.
  float y = H - 5 * k - f - (typing ? 30 * k : 0);
  if (!typing) {
    char date[48];
    GameDate(now, date, sizeof date);
    Outlined(l, ft, f, k, ImVec2(x, y), IM_COL32(40, 190, 235, 255), date);
    y -= f;
  }

  // The column, newest line at the bottom, each long line growing upwards.
  static std::string text;  // kept between frames: a steady frame reuses its room
  // Typing shows at least 16 lines, even if the setting asks for fewer.
  const int limit = typing ? std::max(g_chatLines, 16) : g_chatLines;
  const int skip = static_cast<int>(std::floor(scroll));
  int shown = 0, skipped = 0;
  for (auto it = lines.rbegin(); it != lines.rend() && shown < limit; ++it) {
    const net::ChatLine& c = *it;
    // Ends the walk rather than skipping, since lines further back arrived earlier. While typing,
    // age does not matter.
    if (!typing && c.time < now - 45) break;  // the line's time is the server's: no subtraction from it
    if (skipped < skip) {
      ++skipped;
      continue;
    }
    text.clear();
    // A channel line reads "[Global] Bram Kettle said : ..."; a line without a speaker is its text
    // alone.
    if (c.kind == 1 && !c.channel.empty()) text.append("[").append(c.channel).append("] ");
    if (!c.speaker.empty()) text.append(c.speaker).append(c.kind == 3 ? " tells you : " : " said : ");
    text.append(c.text);
    ImU32 col = c.own ? IM_COL32(255, 255, 255, 255) : IM_COL32(20, 235, 235, 255);
    // The kind is tested after ownership and wins: the player's own channel line is yellow, not
    // white.
    if (c.kind == 1) col = IM_COL32(250, 240, 60, 255);
    if (c.kind == 3) col = IM_COL32(255, 140, 220, 255);
    const ImVec2 size = ft->CalcTextSizeA(f, FLT_MAX, wrap, text.c_str(), text.c_str() + text.size());
    // y is the top of a block's last row, so a block of three rows first rises by two more. The
    // step after drawing then moves to the row above it.
    y -= size.y - f;
    Outlined(l, ft, f, k, ImVec2(x, y), col, text.c_str(), wrap);
    y -= f;
    ++shown;
  }

  // When not typing, everything is on the background list and no window exists that could take the
  // mouse.
  if (!typing) return;
  ImGui::SetNextWindowPos(ImVec2(0, H - 32 * k));
  ImGui::SetNextWindowSize(ImVec2(wrap, 32 * k));
  ImGui::SetNextWindowBgAlpha(0.85f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(2, 2));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_NoSavedSettings;
  if (ImGui::Begin("##say", nullptr, flags)) {
    // Asked again each frame until the field is active, because the focus may arrive a frame
    // later.
    if (focus) ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(-1);
    const bool entered = ImGui::InputText(
        "##sayin", line, sizeof line,
        ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackHistory | ImGuiInputTextFlags_CallbackAlways,
        &ClassicHud::SayCallback, this);
    const bool active = ImGui::IsItemActive();
    if (active) focus = false;
    if (entered) {
      std::string t = line;
      while (!t.empty() && t.back() == ' ') t.pop_back();
      if (!t.empty()) {
        // Commands go out on -1 even if the strip was opened for a channel.
        const int ch = (t[0] == '!' || t[0] == '/') ? -1 : (channel != 0 ? channel : -1);
        send(t, ch);
        history.push_back(t);
      }
    }
    // Losing the keyboard, as by a click elsewhere, closes the strip and drops the text. The focus
    // test protects the opening frames, when the field is not active yet.
    if (entered || ImGui::IsKeyPressed(ImGuiKey_Escape, false) || (!active && !focus)) {
      typing = false;
      line[0] = 0;
      historyPos = -1;
    }
  }
  ImGui::End();
  ImGui::PopStyleVar(2);
}

}  // namespace ui
