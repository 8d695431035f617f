// The command station: its per-frame entry, the small operations the panels share, and its window with the header
// row, the headings and the panels in their order.
#include "ui/stations/CommandStation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>

#include "imgui.h"
#include "imgui_internal.h"
#include "net/SideLink.h"
#include "ui/stations/Canvas.h"
#include "ui/stations/FleetMessages.h"
#include "ui/stations/StationFrame.h"

namespace ui {

namespace {

constexpr double kScopeFor = 30;       // seconds a selection travels with the requests
constexpr double kNoticeFor = 6;       // seconds a notice shows
constexpr std::size_t kAskedMax = 32;  // unanswered "sysinfo" requests kept; past it the oldest is forgotten
const char kDot[] = " \xc2\xb7 ";      // " · "

// A static value, so that functions returning a reference have something lasting to return when
// there is nothing to find.
const net::Json& Null() {
  static const net::Json null;
  return null;
}

// The window's font scale, for the widgets that take the window's font.
void PushFontScale(float f) {
#if IMGUI_VERSION_NUM >= 19200
  // This pushes an entry on the font stack that PopFontScale must remove; the older call below
  // sets a value on the window and has nothing to pop.
  ImGui::PushFont(nullptr, ImGui::GetStyle().FontSizeBase * f);
#else
  ImGui::SetWindowFontScale(f);
#endif
}

void PopFontScale() {
#if IMGUI_VERSION_NUM >= 19200
  ImGui::PopFont();
#endif
}

}  // namespace

// Takes in the newest replies first and draws afterwards, so both windows show the same state. The
// selection scope is published on each frame, and the style pair encloses both windows.
void CommandStation::Draw(net::Session& session, net::SideLink& link, float scale, bool*) {
  link.Latest("state", stateReply, stateSeen);
  link.station.store(true);
  const double now = ImGui::GetTime();
  // The selection itself outlives the scope: with selTime 100 it goes along until just before 130,
  // after which zeros are stored while selId stays.
  const bool scoped = selId != 0 && now - selTime < kScopeFor;
  link.scope.store(scoped ? static_cast<std::uint32_t>(selId) : 0u);
  link.scope_p.store(scoped ? 99 : 0);
  if (link.Latest("op", opReply, replySeq) && opReply.sequence != 0) {
    replyText.clear();
    const net::Json& lines = opReply.json["reply"];
    // Lines are joined only when the reply is a list; otherwise the text stays empty, as it was
    // cleared above.
    if (lines.type == 4)
      for (std::size_t i = 0; i < lines.items.size(); ++i) {
        if (i) replyText += '\n';
        replyText += lines.items[i].str();
      }
  }
  link.Latest("sensors", sensorsReply, sensorsSeen);
  if (link.Latest("sysinfo", sysinfoReply, sysinfoSeen) && sysinfoReply.sequence == 0) {
    // The link started afresh: what was asked of the old one is never answered.
    infoAsked.clear();
    details = net::Json();
    detailsSys = 0;
  }

  canvas::Push();
  // Before the first state reply the windows are still drawn, over the shared null value.
  const net::Json& root = stateReply.sequence != 0 ? stateReply.json : Null();
  Station(session, link, scale, root);
  if (armrestOpen) Armrest(session, link, scale, root);
  // Tested again because the click that set raise_ may have been on the header's pill, which
  // closes the armrest within the same frame.
  if (raise_ && armrestOpen) {
    ImGuiWindow* const station = ImGui::FindWindowByName(kStationTitle);
    ImGuiWindow* const armrest = ImGui::FindWindowByName(kArmrestTitle);
    if (station && armrest) {
      // The order counts: the window raised last ends up on top, which must be the armrest.
      ImGui::BringWindowToDisplayFront(station);
      ImGui::BringWindowToDisplayFront(armrest);
    }
  }
  canvas::Pop();
}

void CommandStation::SetZoom(net::SideLink& link, float ly) {
  lrRange = ly >= 5 ? std::min(ly, 150.0f) : 5.0f;  // NaN too gives the low end
  // Rounded only after limiting, so the result surely fits: 7.6 is stored as 8 while lrRange keeps
  // its fraction.
  lrRangeRounded = static_cast<std::int32_t>(std::lround(lrRange));
  lrPending = true;
  lrChangeTime = ImGui::GetTime();
  link.range.store(lrRangeRounded);
  link.names.store(true);
}

// Picking a star again takes it out and keeps the order of the others. A sixth star leaves the
// route as it is and only sets the notice.
void CommandStation::RouteToggle(int sys) {
  const auto it = std::find(picks.begin(), picks.end(), sys);
  if (it != picks.end()) {
    picks.erase(it);
  } else if (picks.size() < 5) {
    picks.push_back(sys);
  } else {
    notice = "The route is full (5 stars).";
    // Zero marks the notice as not yet timed; Station stamps it when it next draws, so its time on
    // screen starts there.
    noticeTime = 0;
  }
}

// The order to the helm carries the star's name, not its number. While the name is unknown only a
// request goes out; the course is not remembered, so the player has to press again.
void CommandStation::CourseTo(net::SideLink& link, int sys) {
  const auto it = sysNames.find(sys);
  if (it != sysNames.end() && !it->second.empty()) {
    const std::string order = fc::Spliced("set course for ", it->second);
    fc::Send(link, fc::StationOrder("helm", order));
    notice = fc::Spliced("Helm: set course for ", it->second);
  } else {
    AskInfo(link, sys);
    notice = "Asking for the star's name - press SET COURSE again.";
  }
  noticeTime = 0;
}

void CommandStation::AskInfo(net::SideLink& link, std::int32_t sys) {
  infoSys = sys;
  // Dropping the oldest before adding keeps the queue at 32 or fewer. Asking twice for one star
  // queues it twice, in step with the requests sent.
  if (infoAsked.size() >= kAskedMax) infoAsked.pop_front();
  infoAsked.push_back(sys);
  fc::Send(link, fc::SysInfo(sys));
}

// The result refers into st or to the shared null, so it must not be kept longer than the reply it
// came from.
const net::Json& CommandStation::Selected(const net::Json& st) const {
  for (const net::Json& c : st["contacts"].items)
    if (IsSelected(c)) return c;
  return Null();
}

// A choice made here wins over the "sel" mark in the reply, so a new selection shows at once. The
// cast restores ids above 2^31 - 1, which Select stores as negative numbers; this is why the test
// is against zero and not for a positive value.
bool CommandStation::IsSelected(const net::Json& contact) const {
  if (selId != 0) return fc::Id(contact["id"]) == static_cast<std::uint32_t>(selId);
  return contact["sel"].truthy();
}

void CommandStation::Select(net::SideLink& link, std::uint32_t id) {
  selId = static_cast<std::int32_t>(id);
  selTime = ImGui::GetTime();
  // Stored here as well as in Draw, so that the request sent just below need not wait a frame for
  // the new scope.
  link.scope.store(id);
  link.scope_p.store(99);
  fc::Send(link, fc::Station());
}

bool CommandStation::Can(const net::Json& state) { return state["can"].truthy(); }

void CommandStation::Station(net::Session& session, net::SideLink& link, float u, const net::Json& state) {
  using canvas::Text;
  using canvas::TextWidth;
  const ImVec2 d = ImGui::GetIO().DisplaySize;
  // The first size keeps the canvas's proportions and fits the display. At 1920 x 1080 with u = 1
  // the width is min(1400, 1896, 1689) = 1400 and the height 836.4. The 124 is the 44 added to the
  // height plus the 80 kept free below.
  const float w = std::min({1400 * u, d.x - 24 * u, (d.y - 124 * u) / 0.566f});
  const float h = std::min(44 * u + 0.566f * w, d.y - 80 * u);
  ImGui::SetNextWindowSize(ImVec2(w, h), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowPos(ImVec2(12 * u, 56 * u), ImGuiCond_FirstUseEver, ImVec2(0, 0));
  ImGui::SetNextWindowSizeConstraints(ImVec2(560 * u, 400 * u), ImVec2(FLT_MAX, FLT_MAX));
  // While the armrest shows, focus never puts the station over it: a click on the station raises the pair instead.
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
  if (armrestOpen) flags |= ImGuiWindowFlags_NoBringToFrontOnFocus;
  // Cleared before Begin, so a collapsed window does not leave an old request for Draw.
  raise_ = false;
  if (!ImGui::Begin(kStationTitle, nullptr, flags)) {
    // ImGui wants End even when Begin returns false. Nothing has been pushed yet, so leaving here
    // is balanced.
    ImGui::End();
    return;
  }
  // Must be asked between Begin and End, since the hover test concerns the current window.
  raise_ =
      armrestOpen && ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
      ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const canvas::StationFit fit = canvas::FitStation(avail.x, avail.y, u);
  PushFontScale(fit.font);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4 * fit.scale, 2 * fit.scale));
  const canvas::L l{ImGui::GetCursorScreenPos(), fit.scale};
  const double now = ImGui::GetTime();

  // A notice set with time 0 is stamped on its first frame and removed once more than 6 seconds
  // have passed. Setting another one meanwhile starts the time afresh.
  if (!notice.empty()) {
    if (noticeTime == 0) {
      noticeTime = now;
    } else if (now - noticeTime > kNoticeFor) {
      notice.clear();
      noticeTime = 0;
    }
  }

  const net::Json& st = state["station"];
  const net::Json& ro = st["readouts"];

  // The header row.
  canvas::Elbow(l, 0, 0, 880, "Command Station", 0xf39a2b, 0xffb347);
  // Draw tests armrestOpen after this method returns, so a click takes effect in the same frame.
  if (canvas::Pill(l, "fc", "Fleet command", 890, 0, 124, 20, armrestOpen ? 1 : 0, 0xff8a3d, 11))
    armrestOpen = !armrestOpen;
  head_ = st["ship"].str();
  // Readouts that are not strings are left out together with their separator.
  if (ro["system"].type == 3) head_.append(kDot).append(ro["system"].s);
  if (ro["sensors"].type == 3) head_.append(kDot).append("sensors ").append(ro["sensors"].s);
  const float m = TextWidth(l, 13.4f, head_.c_str(), head_.c_str() + head_.size());
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Covers the rule that Elbow drew across the row, with 8 units of margin on each side of the
  // text, so this must come after Elbow and before Text.
  dl->AddRectFilled(l.P(212, 2), l.P(228 + m, 19), canvas::Col(0x0a1220));
  Text(l, 220, 2, 0x8aa6c8, 13.4f, head_.c_str(), head_.c_str() + head_.size());

  // A missing or non-numeric alert counts as 0, and values other than 1 and 2 also show the green
  // banner.
  const double alert = ro["alert"].type == 2 ? ro["alert"].num : 0;
  const char* banner = alert == 2 ? "RED ALERT" : alert == 1 ? "YELLOW ALERT" : "CONDITION GREEN";
  const std::uint32_t back = alert == 2 ? 0xff4d4d : alert == 1 ? 0xf3b02b : 0x3ddc84;
  const float bm = TextWidth(l, 12.8f, banner);
  // Aligned to the right edge: a banner 100 units wide gets a patch from 1044 to 1160 and its text
  // from 1052 to 1152.
  dl->AddRectFilled(l.P(1144 - bm, 2), l.P(1160, 18), canvas::Col(back), 3 * l.scale);
  Text(l, 1152 - bm, 4, alert == 2 ? 0xffffff : 0x04210f, 12.8f, banner);

  // The section headings; the panels add their captions beside them.
  static const struct {
    const char* text;
    float x, y;
    std::uint32_t rgb;
  } kHeadings[] = {
      {"SHORT RANGE SENSORS", 0, 28, 0x7fc8ff},  {"TARGET", 376, 28, 0xff7a6b},
      {"LONG RANGE SENSORS", 832, 28, 0x7fc8ff}, {"SHIP STATUS", 376, 174, 0x7fc8ff},
      {"SHIP COMMANDS", 376, 302, 0xffb347},     {"OFFICERS", 376, 452, 0xffb347},
      {"FLEET MISSIONS", 832, 462, 0xffb347},
  };
  for (const auto& hd : kHeadings) Text(l, hd.x, hd.y, hd.rgb, 13.4f, hd.text);

  // The panels; the order matters for the label list, which each map empties before its labels.
  const StationFrame f{l, session, link, u, now, state, st, ro};
  ShortRange(f);
  ContactsAndTarget(f);
  ShipStatus(f);
  Officers(f);
  LongRange(f);
  CourseAndMissions(f);

  Text(l, 0, 634, 0x6f88aa, 11.6f, "Leave the Captain's chair to put the station away");
  // The painters move the cursor about and draw without claiming space, so the whole canvas is
  // claimed here as one item from its origin.
  ImGui::SetCursorScreenPos(l.origin);
  ImGui::Dummy(ImVec2(1160 * l.scale, 650 * l.scale));
  // Undone inside the window, in the reverse order of the pushes, before End.
  ImGui::PopStyleVar();
  PopFontScale();
  ImGui::End();
}

}  // namespace ui
