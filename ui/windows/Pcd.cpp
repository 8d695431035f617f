// The personal command device window: the link's open request, state copies and answers, the hand-drawn frame with
// its title bar, heading, tabs and status line, and the pieces its pages share.
#include "ui/windows/Pcd.h"

#include <algorithm>
#include <cfloat>
#include <cstdarg>

#include "imgui.h"
#include "net/PcdLink.h"
#include "ui/base/DrawText.h"
#include "ui/base/Label.h"
#include "ui/login/LoginScreen.h"
#include "ui/windows/PcdDraw.h"
#include "ui/windows/PcdMessages.h"

namespace ui {

namespace pcd {

// Wraps at the right edge of the window or child it is called in, since a wrap position of 0 means
// that edge. The text goes in by its two ends, so it needs no terminating zero and a % in it
// prints as it is.
void T(ImU32 col, std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, col);
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

// Unlike T it sets no wrap position of its own, so a long text stays on one line and is cut off at
// the edge.
void Line(ImU32 col, std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, col);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
}

// Here fmt is read as a printf format: text that may hold a % belongs in an argument for %s, or in
// Line.
void LineF(ImU32 col, const char* fmt, ...) {
  ImGui::PushStyleColor(ImGuiCol_Text, col);
  va_list args;
  va_start(args, fmt);
  ImGui::TextV(fmt, args);
  va_end(args);
  ImGui::PopStyleColor();
}

ImFont* WindowFont() {
  ImFont* font = LoginScreen::HudFont();
  return font ? font : ImGui::GetFont();
}

// Newer Dear ImGui takes the pixel size along with the font. Older ones take the font alone, so
// there the size comes from SetFontPx once the window has begun. Each call needs its PopFontPx.
void PushFontPx(ImFont* font, float px) {
#if IMGUI_VERSION_NUM >= 19200
  ImGui::PushFont(font, px);
#else
  (void)px;
  ImGui::PushFont(font);
#endif
}

// The scale belongs to the current window, so this has to follow Begin. A font made at 38 pixels
// and asked for 19 gets the scale 0.5; the test on FontSize keeps the division from zero.
void SetFontPx(ImFont* font, float px) {
#if IMGUI_VERSION_NUM >= 19200
  (void)font;
  (void)px;
#else
  if (font && font->FontSize > 0) ImGui::SetWindowFontScale(px / font->FontSize);
#endif
}

void PopFontPx() { ImGui::PopFont(); }

// The selection is held as a row's key, not its index, so it stays with its row when the list is
// reordered; rows sharing a key light up together. A row without cells takes up a line but cannot
// be selected.
void Table(const char* id, std::span<const Column> cols, const std::vector<PcdWindow::Row>& rows, std::string& sel,
           float height) {
  const int n = static_cast<int>(cols.size());
  // EndTable may only be called when BeginTable returned true, hence the early return.
  if (!ImGui::BeginTable(id, n, ImGuiTableFlags_Resizable | ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_ScrollY,
                         ImVec2(0, height)))
    return;
  for (const Column& c : cols) ImGui::TableSetupColumn(c.label, ImGuiTableColumnFlags_WidthStretch, c.weight);
  // Keeps the header row in place while the rows scroll; it has to be set before the first row is
  // begun.
  ImGui::TableSetupScrollFreeze(0, 1);
  ImGui::TableHeadersRow();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const PcdWindow::Row& r = rows[i];
    // The index keeps rows with the same text apart, which would otherwise share one widget id.
    ImGui::PushID(static_cast<int>(i));
    ImGui::TableNextRow();
    if (!r.cells.empty()) {
      ImGui::TableSetColumnIndex(0);
      const std::string& first = r.cells[0];
      if (ImGui::Selectable(Label(first.empty() ? std::string_view(" ") : std::string_view(first), "row"), r.key == sel,
                            ImGuiSelectableFlags_SpanAllColumns))
        sel = r.key;
      // Cell 0 is already drawn as the selectable, so the loop starts at 1. With 5 cells and 3
      // columns only cells 1 and 2 follow; with fewer cells than columns the rest stay blank.
      const std::size_t shown = std::min(r.cells.size(), cols.size());
      for (std::size_t c = 1; c < shown; ++c) {
        ImGui::TableSetColumnIndex(static_cast<int>(c));
        ImGui::TextUnformatted(r.cells[c].data(), r.cells[c].data() + r.cells[c].size());
      }
    }
    ImGui::PopID();
  }
  ImGui::EndTable();
}

}  // namespace pcd

namespace {

using namespace pcd;

constexpr ImU32 kBar = 0xFF3A2313;
constexpr ImU32 kEdge = 0xFF7F5024;
constexpr ImU32 kWhite = 0xFFFFFFFF;
// The position is the page number that Draw switches on, and the text doubles as the tab button's
// id, so the names must differ.
constexpr const char* kTabs[] = {"COMMS", "FLEET", "SHIPYARD", "MARKET", "MISSIONS", "DEFENSE"};
// Has to match the number of entries in kTabs, which the tab loop indexes up to it.
constexpr int kPages = 6;

constexpr StyleCol kStyle[] = {
    {ImGuiCol_WindowBg, 0xFF20120A},      {ImGuiCol_ChildBg, 0xFF20120A},      {ImGuiCol_Border, 0xFF7F5024},
    {ImGuiCol_Text, 0xFFFFE3CF},          {ImGuiCol_FrameBg, 0xFF1D1006},      {ImGuiCol_Button, 0xFF3A2313},
    {ImGuiCol_ButtonHovered, 0xFF4F3624}, {ImGuiCol_ButtonActive, 0xFF7F5024}, {ImGuiCol_Header, 0xFF4F3624},
    {ImGuiCol_HeaderHovered, 0xFF4F3624}, {ImGuiCol_HeaderActive, 0xFF7F5024}, {ImGuiCol_TableHeaderBg, 0xFF3A2313},
    {ImGuiCol_CheckMark, 0xFFFFB649},
};
// Must equal the number of PushStyleVar calls in Draw, which pops this many at the end.
constexpr int kStyleVars = 7;

// The tab lit for a page value: pages outside 0 .. 4 show DEFENSE.
int TabOf(int page) { return page >= 0 && page < kPages - 1 ? page : kPages - 1; }

}  // namespace

void PcdWindow::Act(net::PcdLink& link, const std::string& body, const char* waiting) {
  link.Act(body);
  status.assign(waiting);
  statusCol = kDim;
}

// For requests turned down on this side: only the status line changes and nothing goes to the
// link.
void PcdWindow::Refuse(const char* text) {
  status.assign(text);
  statusCol = kAmber;
}

void PcdWindow::AppendNum(std::string& out, double x, const char* unit) {
  Num(x, num_);
  out += num_;
  out += unit;
}

void PcdWindow::FleetOrder(net::PcdLink& link, const std::string& text) {
  Act(link, FleetBody(text, selShip), kOrdering);
}

// The selected platform is looked up in the current state first, because it may have gone since it
// was picked; if so, nothing is sent. The search overwrites line_, so extra must not refer to that
// string.
void PcdWindow::PlatformAction(net::PcdLink& link, const char* action, const std::string& extra) {
  const net::Json& stations = state["defense"]["stations"];
  bool known = false;
  // An empty selection names no platform, even one without an id.
  for (std::size_t i = 0; !selPlatform.empty() && i < stations.items.size(); ++i) {
    const net::Json& st = stations.items[i];
    IdText(st["id"], line_);
    if (line_ == selPlatform) {
      known = true;
      break;
    }
  }
  if (!known) {
    Refuse(kNoPlatform);
    return;
  }
  Act(link, PlatformBody(action, selPlatform, wholeGroup, extra), kSignalling);
}

// The link is served before the test of open, so it is handled even while the window is closed.
// All pushes come after that early return and are undone at the end whether or not the window is
// shown.
void PcdWindow::Draw(net::PcdLink& link, float s) {
  // 1 to 3: the link.
  TakeLink(link, *this, answer_);
  // Cleared first, so that a closed or collapsed window never keeps an old focus.
  focused = false;
  if (!open) return;

  // 4: the window.
  ImFont* font = WindowFont();
  const ImVec2 disp = ImGui::GetIO().DisplaySize;
  // At scale 1 a 1280 x 720 display gives 800 x 500, placed at x = 240; a 640 x 480 one gives 620
  // x 420 at x = 10.
  const ImVec2 first(std::min(disp.x - 20, 800 * s), std::min(disp.y - 60, 500 * s));
  ImGui::SetNextWindowSize(first, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowPos(ImVec2((disp.x - first.x) / 2, 70 * s), ImGuiCond_FirstUseEver, ImVec2(0, 0));
  ImGui::SetNextWindowSizeConstraints(ImVec2(560 * s, 340 * s), ImVec2(FLT_MAX, FLT_MAX));
  // Colours, padding and border have to be pushed before Begin, which reads them for the window
  // itself.
  for (const StyleCol& c : kStyle) ImGui::PushStyleColor(c.idx, c.col);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 2.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(14 * s, 7 * s));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8 * s, 8 * s));
  PushFontPx(font, 19 * s);
  const bool shown = ImGui::Begin("##pcd", nullptr,
                                  ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar |
                                      ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse);
  SetFontPx(font, 19 * s);
  if (shown) {
    focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    // 5: Escape, unless a field or button holds the input.
    if (focused && !ImGui::IsAnyItemActive() && ImGui::IsKeyPressed(ImGuiKey_Escape, false)) open = false;

    // 6 and 7: the title bar and its close box.
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    const float x = pos.x, y = pos.y, w = size.x, h = size.y;
    dl->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + 40 * s), kBar);
    dl->AddLine(ImVec2(x, y + 40 * s), ImVec2(x + w, y + 40 * s), kEdge, 2 * s);
    DrawText(dl, font, 25 * s, ImVec2(x + 8 * s, y + 7 * s), kOrange, "PERSONAL COMMAND DEVICE");
    ImGui::SetCursorScreenPos(ImVec2(x + w - 40 * s, y));
    if (ImGui::InvisibleButton("x", ImVec2(38 * s, 38 * s))) open = false;
    // Asks about the last item, so it must directly follow the close button.
    const ImU32 cross = ImGui::IsItemHovered() ? kOrange : kWhite;
    const ImVec2 c(x + w - 20 * s, y + 20 * s);
    dl->AddLine(ImVec2(c.x - 8 * s, c.y - 8 * s), ImVec2(c.x + 8 * s, c.y + 8 * s), cross, 2.5f * s);
    dl->AddLine(ImVec2(c.x - 8 * s, c.y + 8 * s), ImVec2(c.x + 8 * s, c.y - 8 * s), cross, 2.5f * s);

    // 8: the heading.
    const bool pcd = state["pcd"].truthy();
    const std::string& sys = state["sys"]["name"].str();
    if (pcd) {
      // line_ is shared scratch space, so the heading is drawn before a page can overwrite it.
      line_.assign("PERSONAL COMMAND DEVICE  -  ");
      line_ += sys;
      line_ += "  (";
      line_ += state["worn"].str();
      line_ += ')';
    } else if (!sys.empty()) {
      line_.assign("PCD  -  ");
      line_ += sys;
    } else {
      line_.assign("PCD");
    }
    DrawText(dl, font, 28 * s, ImVec2(x + 15 * s, y + 54 * s), kSky, line_.data(), line_.data() + line_.size());

    // 9: the tabs.
    float tx = x + 9 * s;
    const float ty = y + 100 * s;
    for (int i = 0; i < kPages; ++i) {
      // The 22 leaves 11 on either side of the name, matching the text offset below.
      const float tw = font->CalcTextSizeA(19 * s, FLT_MAX, 0.0f, kTabs[i]).x + 22 * s;
      ImGui::SetCursorScreenPos(ImVec2(tx, ty));
      // The page changes before lit is worked out, so the clicked tab lights in the same frame.
      if (ImGui::InvisibleButton(kTabs[i], ImVec2(tw, 37 * s))) page = i;
      const bool lit = TabOf(page) == i;
      const bool hovered = ImGui::IsItemHovered();
      dl->AddRectFilled(ImVec2(tx, ty), ImVec2(tx + tw, ty + 37 * s), lit ? kEdge : kBar);
      dl->AddRect(ImVec2(tx, ty), ImVec2(tx + tw, ty + 37 * s), kFrame, 0.0f, 0, 1.0f);
      DrawText(dl, font, 19 * s, ImVec2(tx + 11 * s, ty + 9 * s), lit || hovered ? kText : kLabel, kTabs[i]);
      tx += tw;
    }

    // 10 and 11: the page frame and the page.
    const ImVec2 f0(x + 9 * s, y + 137 * s), f1(x + w - 9 * s, y + h - 40 * s);
    dl->AddRect(f0, f1, kFrame, 0.0f, 0, 1.0f);
    ImGui::SetCursorScreenPos(ImVec2(f0.x + 13 * s, f0.y + 12 * s));
    // Takes the 13 and 12 margins off both sides. At least 1 remains, because BeginChild reads
    // zero or less as a size relative to the space left.
    const ImVec2 area(std::max(f1.x - f0.x - 26 * s, 1.0f), std::max(f1.y - f0.y - 24 * s, 1.0f));
    if (ImGui::BeginChild("##page", area)) {
      const float frame = ImGui::GetFrameHeightWithSpacing();
      const float height = ImGui::GetContentRegionAvail().y;
      if (!pcd) {
        const std::string& msg = state["msg"].str();
        T(kAmber, msg.empty() ? std::string_view("Reaching the PCD network...") : std::string_view(msg));
      } else {
        // The cases follow the order of kTabs, and default catches the same values that TabOf
        // shows as DEFENSE.
        switch (page) {
          case 0: Comms(link, s); break;
          case 1: Fleet(link, s, frame, height); break;
          case 2: Shipyard(link, s, frame, height); break;
          case 3: Market(link, s, frame, height); break;
          case 4: Missions(link, s, frame, height); break;
          default: Defense(link, s, frame, height); break;
        }
      }
    }
    // Needed whatever BeginChild returned, unlike EndTable.
    ImGui::EndChild();

    // 12: the status line.
    if (!status.empty())
      DrawText(dl, font, 19 * s, ImVec2(x + 15 * s, y + h - 31 * s), statusCol, status.data(),
               status.data() + status.size());
  }
  // 13.
  ImGui::End();
  PopFontPx();
  ImGui::PopStyleVar(kStyleVars);
  ImGui::PopStyleColor(static_cast<int>(std::size(kStyle)));
}

}  // namespace ui
