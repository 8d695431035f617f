// The command station's right column: the long-range sensor map with its radius buttons, the course row, COURSE TO,
// FLEET MISSIONS, the notice and the system details.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>

#include "imgui.h"
#include "net/SideLink.h"
#include "ui/base/DrawText.h"
#include "ui/stations/Canvas.h"
#include "ui/stations/CommandStation.h"
#include "ui/stations/FleetMessages.h"
#include "ui/stations/Fmt.h"
#include "ui/stations/SensorReply.h"
#include "ui/stations/StationFrame.h"

namespace ui {

namespace {

using canvas::Col;
using canvas::Text;
using canvas::TextWidth;

constexpr double kPi = 3.14159265358979;
constexpr double kRadiusDelay = 0.4;  // seconds from the last radius change to its "sensors" request
constexpr int kRadii[5] = {10, 20, 40, 80, 150};
// Byte limits for fmt::Cut. Both stay under the 62 that a 64-byte line buffer allows, so the
// buffer never shortens the text further.
constexpr std::size_t kRouteCut = 54, kRowCut = 58;

// Serves as the reply until one has arrived, so the code below can look up members without a
// separate path.
const net::Json& Null() {
  static const net::Json null;
  return null;
}

ImU32 Alpha(std::uint32_t rgb, int a) { return IM_COL32((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, a); }

float Px(double v) { return static_cast<float>(std::clamp(v, -1e30, 1e30)); }

// The size is capped before the cast so that it can't overflow an int.
int Count(const net::Json& list) { return static_cast<int>(std::min<std::size_t>(list.items.size(), INT_MAX)); }

// 19.6 gives 20. The clamp comes before lround and the cast, as a huge radius would not fit an
// int; infinities and NaN give 0.
int Rounded(float ly) { return std::isfinite(ly) ? static_cast<int>(std::lround(std::clamp(ly, -1e6f, 1e6f))) : 0; }

// The places StarLabel tries, in order: x = a·s + b·w, y = c·s from the star's point (w the name's width).
constexpr struct {
  // With s = 1 and a name 40 wide, the second entry (-7, -1, -7) starts the text at -47, so it
  // ends 7 pixels left of the star.
  float a, b, c;
} kTries[8] = {{7, 0, -7},  {-7, -1, -7}, {0, -0.5f, -18}, {0, -0.5f, 6},
               {5, 0, -18}, {5, 0, 6},    {-5, -1, -18},   {-5, -1, 6}};

// What the map's labels need of the frame.
struct Plot {
  ImDrawList* dl;
  float s;
  const lr::StarTable& stars;
  std::int32_t here;

  // A star's name beside it where it overlaps no earlier label; the current system is never labelled here.
  void StarLabel(std::int32_t id, const std::string& name, std::uint32_t rgb) const {
    if (id == here) return;
    // The point's px and py are set by the star loop in LongRange, so labels can be placed only
    // after that loop has run in the same frame.
    const lr::StarPoint* p = stars.Get(id);
    if (!p) return;
    const float size = std::max(11 * s, 10.0f);
    const float w = ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0, name.c_str()).x;
    // Lab returns false where the label would overlap, and the next place is tried. If all eight
    // fail, the name isn't drawn.
    for (const auto& t : kTries)
      if (canvas::Lab(dl, s, ImVec2(p->px + t.a * s + t.b * w, p->py + t.c * s), Col(rgb), name.c_str())) return;
  }
};

// A fleet mission to the picked systems; with none picked a patrol or survey goes to the system k.
void MissionOrder(net::SideLink& link, const char* kind, const std::vector<std::int32_t>& picks, std::int32_t k) {
  std::vector<int> systems(picks.begin(), picks.end());
  const std::string_view kd(kind);
  // With no picks and system 12 given, a route is sent for [12] but a raid with an empty list. A
  // system of 0 adds nothing.
  if (systems.empty() && (kd == "route" || kd == "survey") && k != 0) systems.push_back(k);
  fc::Send(link, fc::CMission(kind, systems));
}

constexpr struct {
  const char* label;
  float x, y, w;
  const char* kind;
} kMissions[7] = {
    {"Patrol route", 832, 520, 79, "route"},
    {"Raid colonies", 915, 520, 79, "raidcol"},
    {"Raid ships", 998, 520, 79, "raidship"},
    {"Raid auto", 1081, 520, 79, "hunt"},
    {"Survey picked", 832, 545, 106.67f, "survey"},
    {"Survey auto", 942.67f, 545, 106.67f, "explore"},
    {"Patrol auto", 1053.33f, 545, 106.67f, "patrolspace"},
};

}  // namespace

// The order of the steps matters: names are cached before they are drawn, input changes radius and
// rotation before the stars are projected, and markers and labels use the star positions from that
// projection. Labels drawn earlier take the room from later ones.
void CommandStation::LongRange(const StationFrame& f) {
  const canvas::L& l = f.l;
  const float s = l.scale;
  const ImGuiIO& io = ImGui::GetIO();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // A sequence of 0 means that no sensor reply has come yet.
  const net::Json& sj = sensorsReply.sequence != 0 ? sensorsReply.json : Null();

  char counts[64];
  std::snprintf(counts, sizeof counts, "%d hostile systems \xc2\xb7 %d fleet ships", Count(sj["hostile"]),
                Count(sj["fleet"]));
  Text(l, 1160 - TextWidth(l, 11.6f, counts), 30, 0x8aa6c8, 11.6f, counts);

  const ImVec2 b0 = l.P(832, 44), b1 = l.P(1160, 374);
  dl->AddRectFilled(b0, b1, Col(0x03060c), 6 * s);
  dl->AddRect(b0, b1, Col(0x24507f), 6 * s, 0, 1.5f * s);
  canvas::gLab.clear();

  // The name cache: the reply's labels, then the name in the newest system details.
  const net::Json& labels = sj["labels"];
  if (labels.type == 5)
    for (const auto& [key, v] : labels.members) {
      // Runs in each frame with the current reply. A label that isn't text empties the cached name
      // but keeps the entry, so readers have to expect empty names.
      std::int32_t id = 0;
      if (!lr::LabelId(key, id)) continue;
      std::string& name = sysNames[id];
      if (v.type == 3)
        name = v.s;
      else
        name.clear();
    }
  // Each reply must be handled just once; otherwise every frame would take another entry off
  // infoAsked and match it with the wrong system.
  if (sysinfoReply.sequence != 0 && sysinfoReply.sequence != infoSeq) {
    infoSeq = sysinfoReply.sequence;
    std::int32_t sys = 0;
    if (!infoAsked.empty()) {
      // The system is taken from the queue, not from the reply, so requests must be queued in the
      // order in which their answers come back.
      sys = infoAsked.front();
      infoAsked.pop_front();
    }
    const net::Json& name = sysinfoReply.json["name"];
    if (sys != 0 && sysinfoReply.json["ok"].truthy() && name.type == 3 && !name.s.empty()) sysNames[sys] = name.s;
    // The box shows the system asked about last; a later answer about another one only names it.
    if (sys == infoSys) {
      details = sysinfoReply.json;
      detailsSys = sys;
    }
  }

  // Each press of a radius button restarts the wait, so a quick series ends in one request with
  // the last radius.
  if (lrPending && f.now - lrChangeTime > kRadiusDelay) {
    lrPending = false;
    fc::Send(f.link, fc::Sensors(Rounded(lrRange)));
  }

  // Range rings every step light years up to the radius's integer part.
  const ImVec2 c((b0.x + b1.x) * 0.5f, (b0.y + b1.y) * 0.5f);
  const float R = std::min(b1.x - b0.x, b1.y - b0.y) * 0.5f - 12 * s;
  // Keeps the number of rings small: a radius of 40 gets rings at 10, 20, 30 and 40, and 150 gets
  // them at 50, 100 and 150.
  const int step = lrRange <= 10 ? 2 : lrRange <= 25 ? 5 : lrRange <= 50 ? 10 : lrRange <= 100 ? 25 : 50;
  const int top = static_cast<int>(std::clamp(lrRange, 0.0f, 1e6f));
  // A radius below the step, such as 1, draws no ring, so a zero radius never reaches the
  // division.
  for (int d = step; d <= top; d += step) {
    const float r = R * static_cast<float>(d) / lrRange;
    for (int i = 0; i < 48; ++i) {
      const float a = static_cast<float>(i * 2 * kPi / 48), e = a + 0.06545f;
      dl->AddLine(ImVec2(c.x + r * std::sin(a), c.y - r * std::cos(a)),
                  ImVec2(c.x + r * std::sin(e), c.y - r * std::cos(e)), Col(0x2c6aa8), 1);
    }
    char t[12];
    std::snprintf(t, sizeof t, "%d", d);
    canvas::Lab(dl, s, ImVec2(c.x + 3 * s, c.y - r - 2 * s), Col(0x2c6aa8), t);
  }

  const net::Json& starList = sj["stars"];
  if (starList.type != 4 || starList.items.empty()) {
    // The table is rebuilt from null as well, because CourseAndMissions reads it too and would
    // otherwise work on earlier stars.
    lrStars_.Build(Null());
    canvas::Lab(dl, s, ImVec2(b0.x + 12 * s, b0.y + 12 * s), Col(0x6f88aa), "Scanning ...");
  } else {
    lrStars_.Build(starList);
    const Plot plot{dl, s, lrStars_, lr::SysId(sj["here"])};

    // Rotation: the bar (its target is the course target, else the selected system) and the box's own input.
    const std::int32_t k = courseTarget != 0 ? courseTarget : selSys;
    const lr::StarPoint* kp = k != 0 ? lrStars_.Get(k) : nullptr;
    canvas::TurnBar(l, "lrt", 837, 49, lrRotation, kp != nullptr, kp ? Px(kp->x) : 0, kp ? Px(kp->z) : 1);
    ImGui::SetCursorScreenPos(b0);
    ImGui::InvisibleButton("lr", ImVec2(std::max(b1.x - b0.x, 1.0f), std::max(b1.y - b0.y, 1.0f)));
    const bool hovered = ImGui::IsItemHovered();
    if (hovered) {
      if (io.KeyShift) {
        if (io.MouseWheel != 0) lrRotation += io.MouseWheel < 0 ? -15.0f : 15.0f;
      } else if (io.MouseWheel > 0) {
        // The wheel changes the radius, not a zoom factor: one step up takes 40 light years to
        // about 30.8 and so enlarges the map.
        SetZoom(f.link, lrRange / 1.3f);
      } else if (io.MouseWheel < 0) {
        SetZoom(f.link, lrRange * 1.3f);
      }
      if (ImGui::IsMouseDown(ImGuiMouseButton_Middle)) lrRotation += 0.5f * io.MouseDelta.x;
      lrRotation = std::remainder(lrRotation, 360.0f);
    }

    dl->PushClipRect(b0, b1, true);
    const std::string& hereName = sj["here_name"].str();
    // Placed before the other names inside the map so that it gets its room first.
    canvas::Lab(dl, s, ImVec2(c.x + 10 * s, c.y - 6 * s), Col(0x3ddc84), hereName.empty() ? "here" : hereName.c_str());

    // Stars, and the one nearest to the pointer.
    const double th = lrRotation * kPi / 180, ct = std::cos(th), sn = std::sin(th);
    // Pixels per light year, taken after the wheel was handled so that stars, fleet and markers
    // share the new radius.
    const double per = R / lrRange;
    double best = 1e9;
    std::int32_t bestId = 0;
    for (lr::StarPoint& p : lrStars_.stars) {
      const double px = c.x + per * (p.x * ct + p.z * sn), py = c.y - per * (p.z * ct - p.x * sn);
      // Stored in the table itself, where the markers, the route and the labels find it through
      // Get.
      p.px = Px(px);
      p.py = Px(py);
      dl->AddCircleFilled(ImVec2(p.px, p.py), 1.6f * s, Col(0x6f88aa));
      const double d = std::hypot(static_cast<double>(io.MousePos.x) - px, static_cast<double>(io.MousePos.y) - py);
      if (d < best) {
        best = d;
        bestId = p.id;
      }
    }
    const bool nearStar = hovered && best < 16 * s;
    if (nearStar && bestId != 0) {
      const bool left = ImGui::IsMouseClicked(ImGuiMouseButton_Left);
      // A right click or Ctrl with a left click changes the mission picks; a plain left click
      // selects the system. The latter also clears coursePick, so COURSE TO no longer shows an
      // entry that isn't the selection.
      if (ImGui::IsMouseClicked(ImGuiMouseButton_Right) || (left && io.KeyCtrl)) {
        RouteToggle(bestId);
      } else if (left) {
        selSys = bestId;
        coursePick = 0;
        AskInfo(f.link, bestId);
      }
    }

    // Markers: hostile diamonds (with their count from 2 on), navy squares, player circles.
    for (const net::Json& h : sj["hostile"].items) {
      const lr::StarPoint* p = lrStars_.Get(lr::SysId(h["sys"]));
      if (!p) continue;
      const int n = net::JsonInt<int>(h["n"]);
      // The size grows with the count up to six: 3 gives 4 + 3.6 = 7.6 and anything from 6 on
      // gives 11.2. A negative count is drawn like 0.
      const float D = (4 + 1.2f * static_cast<float>(std::clamp(n, 0, 6))) * s;
      dl->AddQuad(ImVec2(p->px, p->py - D), ImVec2(p->px + D, p->py), ImVec2(p->px, p->py + D),
                  ImVec2(p->px - D, p->py), Col(0xff4d4d), 2 * s);
      if (n >= 2) {
        char t[12];
        std::snprintf(t, sizeof t, "%d", n);
        canvas::Lab(dl, s, ImVec2(p->px + D + 2, p->py + 6 * s), Col(0xff4d4d), t);
      }
    }
    for (const net::Json& v : sj["navy"].items)
      if (const lr::StarPoint* p = lrStars_.Get(lr::SysId(v["sys"])))
        dl->AddRect(ImVec2(p->px - 4 * s, p->py - 4 * s), ImVec2(p->px + 4 * s, p->py + 4 * s),
                    Col(v["own"].truthy() ? 0x3ddc84 : 0x49b6ff), 0, 0, 1);
    for (const net::Json& v : sj["players"].items)
      if (const lr::StarPoint* p = lrStars_.Get(lr::SysId(v["sys"])))
        dl->AddCircle(ImVec2(p->px, p->py), 5 * s, Col(0xb48cff), 16, 1);

    // The own fleet: a triangle with its name and a line to where it goes.
    for (const net::Json& v : sj["fleet"].items) {
      // Ships have coordinates of their own and can be between stars, so they go through the same
      // rotation as the stars instead of a table lookup.
      const double x = lr::Coord(v["x"]), z = lr::Coord(v["z"]);
      const ImVec2 q(Px(c.x + per * (x * ct + z * sn)), Px(c.y - per * (z * ct - x * sn)));
      const net::Json& dest = v["dest"];
      if (dest.type == 2)
        if (const lr::StarPoint* p = lrStars_.Get(lr::SysId(dest)))
          dl->AddLine(q, ImVec2(p->px, p->py), Alpha(0xffb347, 160), 1);
      dl->AddTriangleFilled(ImVec2(q.x, q.y - 7 * s), ImVec2(q.x + 6 * s, q.y + 5 * s),
                            ImVec2(q.x - 6 * s, q.y + 5 * s), Col(0xffb347));
      canvas::Lab(dl, s, ImVec2(q.x + 8 * s, q.y + 6 * s), Col(0xffb347), v["name"].str().c_str());
    }
    dl->AddCircle(c, 8 * s, Col(0x3ddc84), 16, 2 * s);

    // The fleet-mission route, numbered in pick order, and the selected system's ring.
    const lr::StarPoint* prev = nullptr;
    for (std::size_t i = 0; i < picks.size(); ++i) {
      const lr::StarPoint* p = lrStars_.Get(picks[i]);
      if (p) {
        if (prev) dl->AddLine(ImVec2(prev->px, prev->py), ImVec2(p->px, p->py), Alpha(0xf3b02b, 180), 1.5f * s);
        dl->AddCircleFilled(ImVec2(p->px, p->py), 7 * s, Col(0xf3b02b));
        char t[12];
        std::snprintf(t, sizeof t, "%d", static_cast<int>(i + 1));
        ui::DrawText(dl, nullptr, 11 * s, ImVec2(p->px - 3 * s, p->py - 6 * s), Col(0x2a1200), t);
      }
      // Set even when the pick isn't on the map, which interrupts the line: with the second of
      // three picks missing, no line joins the first to the third, and they keep the numbers 1 and
      // 3.
      prev = p;
    }
    const lr::StarPoint* selP = selSys != 0 ? lrStars_.Get(selSys) : nullptr;
    if (selP) dl->AddCircle(ImVec2(selP->px, selP->py), 9 * s, Col(0xffb347), 24, 2 * s);

    // Names: the hovered and the selected star first, then the markers' room, then the reply's names in its order.
    std::int32_t hoverId = 0;
    if (nearStar) {
      const auto it = sysNames.find(bestId);
      if (it != sysNames.end()) {
        plot.StarLabel(bestId, it->second, 0xffb347);
        // Set only when a cached name was found; without one, the passes below may still label the
        // star.
        hoverId = bestId;
      }
    }
    if (selSys != 0 && selSys != hoverId) {  // a hovered selected star has its label already
      const auto it = sysNames.find(selSys);
      if (it != sysNames.end()) plot.StarLabel(selSys, it->second, 0xffb347);
    }
    // Nothing is drawn here: the rectangles only mark the room as taken for the labels that
    // follow. The hovered and selected names are already placed and aren't affected.
    for (const char* list : {"hostile", "navy", "players"})
      for (const net::Json& v : sj[list].items)
        if (const lr::StarPoint* p = lrStars_.Get(lr::SysId(v["sys"])))
          canvas::gLab.push_back(canvas::Rect{p->px - 4 * s, p->py - 3 * s, p->px + 4 * s, p->py + 3 * s});
    if (labels.type == 5)
      for (const auto& [key, v] : labels.members) {
        std::int32_t id = 0;
        if (!lr::LabelId(key, id) || id == hoverId || id == selSys) continue;
        const std::string& name = v.str();
        // Beyond 12 light years names that look like catalogue entries are left out, which leaves
        // the room to proper names.
        if (lrRange <= 12 || !lr::CatalogueLike(name)) plot.StarLabel(id, name, 0x8aa6c8);
      }

    // The course target: a dashed ring and its name in the corner.
    if (courseTarget != 0) {
      const lr::StarPoint* p = lrStars_.Get(courseTarget);
      if (p) {
        for (int i = 0; i < 8; ++i) {
          // Eight dashes start 45 degrees apart and each covers 22.5, so gaps and dashes are
          // equal.
          const float a = static_cast<float>(i * kPi / 4);
          dl->PathArcTo(ImVec2(p->px, p->py), 12 * s, a, a + static_cast<float>(kPi / 8), 4);
          dl->PathStroke(Col(0xff4d4d), 0, 2 * s);
        }
        canvas::Lab(dl, s, ImVec2(p->px + 14 * s, p->py + 2 * s), Col(0xff4d4d), "TARGET");
      }
      lrText_.assign("target ");
      const auto it = sysNames.find(courseTarget);
      if (it != sysNames.end() && !it->second.empty()) {
        lrText_.append(it->second);
      } else {
        char id[24];
        std::snprintf(id, sizeof id, "system %d", static_cast<int>(courseTarget));
        lrText_.append(id);
      }
      // The course target can lie outside the stars of this reply; the ring is then missing and
      // the corner text says why.
      if (!p) lrText_.append("  - zoom out");
      canvas::Lab(dl, s, ImVec2(b0.x + 8 * s, b0.y + 6 * s), Col(0xff4d4d), lrText_.c_str());
    }
    dl->PopClipRect();

    char caption[64];  // room for any counts
    std::snprintf(caption, sizeof caption, "%d stars within %d ly - click a star",
                  static_cast<int>(std::min<std::size_t>(lrStars_.stars.size(), INT_MAX)), top);
    Text(l, 838, 361, 0x6f88aa, 11.6f, caption);
  }

  // The radius buttons.
  for (int i = 0; i < 5; ++i) {
    const int v = kRadii[i];
    char label[16];
    std::snprintf(label, sizeof label, "%d ly", v);
    // The comparison is with the rounded radius, so one of 19.8 reached with the wheel still
    // highlights "20 ly".
    if (canvas::Pill(l, "lr", label, 832 + 66.4f * i, 380, 62.4f, 22, Rounded(lrRange) == v ? 1 : 0, 0x49b6ff, 10)) {
      // The map rescales at once, while the request waits for kRadiusDelay in LongRange.
      lrRange = static_cast<float>(v);
      lrRangeRounded = v;
      lrPending = true;
      lrChangeTime = f.now;
      f.link.range.store(v);
      f.link.names.store(true);
    }
  }
}

void CommandStation::CourseAndMissions(const StationFrame& f) {
  const canvas::L& l = f.l;
  const float s = l.scale;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const bool can = Can(f.state);
  const net::Json& sj = sensorsReply.sequence != 0 ? sensorsReply.json : Null();
  // Rebuilt on each call, so pointers to its entries, such as picked below, must not be kept for a
  // later frame.
  lr::CourseList(lrStars_, lr::SysId(sj["here"]), sysNames, course_);
  // A function rather than a value, because the buttons below can change both systems and later
  // uses must see the change. With target 12 and selection 5 it gives 12.
  const auto K = [&] { return courseTarget != 0 ? courseTarget : selSys; };

  // The course row.
  if (canvas::Pill(l, "lt", "Target", 832, 408, 79, 24,
                   !can || selSys == 0      ? 3
                   : selSys == courseTarget ? 1
                                            : 0,
                   0xff4d4d, 11))
    courseTarget = selSys;
  if (canvas::Pill(l, "lt", "Swap sel/tgt", 915, 408, 79, 24, !can || (selSys == 0 && courseTarget == 0) ? 3 : 0,
                   0xff8a3d, 10)) {
    // With only one of the two set, it moves to the other role: target 12 and no selection become
    // selection 12 and no target.
    std::swap(selSys, courseTarget);
    coursePick = 0;
    if (selSys != 0) AskInfo(f.link, selSys);
  }
  if (canvas::Pill(l, "lt", "Set course", 998, 408, 79, 24, !can || K() == 0 ? 3 : 0, 0xff8a3d, 11))
    CourseTo(f.link, K());
  if (canvas::Pill(l, "lt", "Engage", 1081, 408, 79, 24, can ? 0 : 3, 0x3ddc84, 11)) {
    fc::Send(f.link, fc::StationOrder("helm", "engage"));
    notice = "Helm: engage";
    noticeTime = 0;
  }

  // COURSE TO: the named systems in range, nearest first; an entry is known by its system id.
  const lr::E* picked = nullptr;
  // The pick is kept as an id because the list is rebuilt. When it is no longer listed, the
  // preview falls back to the prompt, but GO still uses the id.
  for (const lr::E& e : course_)
    if (e.id == coursePick) {
      picked = &e;
      break;
    }
  char preview[80] = "COURSE TO ...";
  if (picked) {
    char name[32];
    fmt::Format(preview, "%s   %.1f ly", fmt::Cut(*picked->name, 24, name), picked->dist);
  }
  ImGui::SetCursorScreenPos(l.P(832, 436));
  ImGui::SetNextItemWidth(190 * s);
  if (ImGui::BeginCombo("##courseto", preview)) {
    for (const lr::E& e : course_) {
      char label[112];
      fmt::Format(label, "%s   %.1f ly", e.name->c_str(), e.dist);
      // Systems may share a name and distance text; the id keeps their entries apart.
      ImGui::PushID(e.id);
      if (ImGui::Selectable(label, e.id == coursePick)) {
        // Choosing an entry only selects the system and asks for its details; the course is set by
        // GO.
        coursePick = selSys = e.id;
        AskInfo(f.link, e.id);
      }
      ImGui::PopID();
    }
    if (course_.empty()) ImGui::TextDisabled("no named systems in range yet");
    ImGui::EndCombo();
  }
  if (canvas::Pill(l, "lt", "GO", 1028, 436, 40, 22, !can || coursePick == 0 ? 3 : 0, 0x3ddc84, 11)) {
    courseTarget = coursePick;
    CourseTo(f.link, coursePick);
  }
  if (canvas::Pill(l, "lt", "Astrogation", 1072, 436, 88, 22, 0, 0xff8a3d, 10)) openAstro = true;

  // FLEET MISSIONS: the picks, the route buttons and the missions.
  Text(l, 940, 463, 0x8aa6c8, 11.6f, "right-click stars to pick, 5 at most");
  if (picks.empty()) {
    Text(l, 832, 479, 0x6f88aa, 12.2f, "none picked: raids hunt on their own");
  } else {
    route_.clear();
    // Stops once the text is longer than what will be shown. Names are added up to one byte past
    // the limit, so fmt::Cut still sees that the text is too long and adds "~"; it also removes a
    // character split by that append.
    for (std::size_t i = 0; i < picks.size() && route_.size() <= kRouteCut; ++i) {
      if (i) route_.append(" > ");
      const auto it = sysNames.find(picks[i]);
      if (it != sysNames.end() && !it->second.empty()) {
        route_.append(it->second, 0, kRouteCut + 1);
      } else {
        char id[16];
        std::snprintf(id, sizeof id, "#%d", static_cast<int>(picks[i]));
        route_.append(id);
      }
    }
    char line[64];
    Text(l, 832, 479, 0xf3b02b, 12.2f, fmt::Cut(route_, static_cast<int>(kRouteCut), line));
  }
  const std::int32_t k = K();
  if (canvas::Pill(l, "fm", "+ Add target", 832, 495, 106.67f, 22, k != 0 ? 0 : 3, 0xff8a3d, 10) &&
      std::find(picks.begin(), picks.end(), k) == picks.end())
    RouteToggle(k);
  // The second test is needed because pop_back on an empty vector is undefined.
  if (canvas::Pill(l, "fm", "Undo", 942.67f, 495, 106.67f, 22, picks.empty() ? 3 : 0, 0xff8a3d, 10) && !picks.empty())
    picks.pop_back();
  if (canvas::Pill(l, "fm", "Clear", 1053.33f, 495, 106.67f, 22, picks.empty() ? 3 : 0, 0xff8a3d, 10)) picks.clear();
  for (const auto& m : kMissions)
    if (canvas::Pill(l, "fm", m.label, m.x, m.y, m.w, 22, can ? 0 : 3, 0xff8a3d, 10))
      MissionOrder(f.link, m.kind, picks, K());

  // The notice and the details of the newest system asked about.
  float top = 571;
  if (!notice.empty()) {
    char line[64];
    Text(l, 832, 571, 0xf3b02b, 12.2f, fmt::Cut(notice, 56, line));
    // A notice pushes the details box down by 16 units and so costs it room for rows.
    top = 587;
  }
  dl->AddRectFilled(l.P(832, top), l.P(1160, 644), Col(0x13233a), 5 * s);
  const net::Json& info = details;
  // After a new system is asked about, the old details no longer match infoSys, and the hint shows
  // until the right answer arrives.
  if (detailsSys == infoSys && info["ok"].truthy()) {
    char title[96];
    fmt::Format(title, "%s  (%s, %.1f ly)", info["name"].str().c_str(), info["spectral"].str().c_str(),
                info["dist"].type == 2 ? info["dist"].num : 0.0);
    Text(l, 838, top + 4, 0xffb347, 13.4f, title);
    float y = top + 20;
    for (const char* key : lr::kDetailKeys) {
      const net::Json& v = info[key];
      if (v.type == 0) continue;
      // Rows are 13 high, so one starting at 628 ends at 641, inside the box that ends at 644.
      // Without a notice the rows start at 591, 604 and 617, three in all; with one there is room
      // for two.
      if (y > 628) break;
      lr::DetailRow(key, v, kRowCut, row_);
      char line[64];
      Text(l, 838, y, 0xcfe3ff, 12.2f, fmt::Cut(row_, static_cast<int>(kRowCut), line));
      y += 13;
    }
  } else {
    Text(l, 838, top + 4, 0x6f88aa, 12.2f, "click a star for details");
  }
}

}  // namespace ui
