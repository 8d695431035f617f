#pragma once
// The drawing pieces the device window's pages and the repair window share (inside ui/windows only).
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imgui.h"
#include "net/PcdLink.h"
#include "ui/windows/Pcd.h"
#include "ui/windows/PcdMessages.h"

namespace ui::pcd {

// A window's colours, pushed together and popped by their count.
struct StyleCol {
  ImGuiCol idx;
  ImU32 col;
};

// A device window's side of its link: takes the link's open request (true when one came), keeps the link active
// while the window is open and, while it is, copies the link's newer state, and its answer into the status line.
template <class Window>
bool TakeLink(net::PcdLink& link, Window& w, std::string& answer) {
  const bool opened = link.open.exchange(false);
  if (opened) w.open = true;
  link.active = w.open;
  if (!w.open) return opened;
  if (link.Counter() != w.counter) w.counter = link.State(w.state);
  bool ok = true;
  if (link.TakeMsg(answer, ok)) {
    w.status.swap(answer);
    w.statusCol = ok ? kGreen : kCoral;
  }
  return opened;
}

// The HUD font, or the interface's own when it is missing.
ImFont* WindowFont();

struct Column {
  const char* label;
  float weight;  // stretch weight
};

// Text as it stands in a colour, wrapped at the window's right edge.
void T(ImU32 col, std::string_view text);
// Text as it stands in a colour, on one line.
void Line(ImU32 col, std::string_view text);
// A formatted line in a colour (the format is the window's own; server texts go in as arguments).
void LineF(ImU32 col, const char* fmt, ...) IM_FMTARGS(2);
// The window font at `px` pixels for what follows (Begin included); PopFontPx after End.
void PushFontPx(ImFont* font, float px);
void SetFontPx(ImFont* font, float px);  // after Begin
void PopFontPx();
// A table of rows with a selectable first cell spanning the row: a click copies the row's key into sel.
// height 0 fills the rest of the region.
void Table(const char* id, std::span<const Column> cols, const std::vector<PcdWindow::Row>& rows, std::string& sel,
           float height);

}  // namespace ui::pcd
