// The command station's panels: the short-range scope, the contact table with the selection row, TARGET, SHIP
// STATUS, SHIP COMMANDS and OFFICERS (the right column is in RightColumn.cpp, the armrest in Armrest.cpp).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "net/SideLink.h"
#include "ui/base/DrawText.h"
#include "ui/base/Label.h"
#include "ui/stations/Canvas.h"
#include "ui/stations/CommandStation.h"
#include "ui/stations/FleetMessages.h"
#include "ui/stations/StationFrame.h"

namespace ui {

namespace {

using canvas::Col;
using canvas::Text;
using canvas::TextWidth;

const char kDot[] = " \xc2\xb7 ";  // " · "
constexpr double kFlashFor = 0.9;  // seconds a ship command's pill flashes

// A shared object lets the name references below bind to an existing string in both branches of a
// ?:, so no temporary is made and no name is copied.
const std::string& Empty() {
  static const std::string empty;
  return empty;
}

// A position member: a finite number, else 0 (NaN would break the zoom's sort and the plot).
double Coord(const net::Json& v) { return v.type == 2 && std::isfinite(v.num) ? v.num : 0; }

// Converting a double outside float's range is undefined, so the value is clamped first; 1e30 is
// still far inside that range.
float ToFloat(double v) { return static_cast<float>(std::clamp(v, -1e30, 1e30)); }

ImU32 Alpha(std::uint32_t rgb, int a) { return IM_COL32((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, a); }

// The object has the member, whatever its value (null too).
bool Has(const net::Json& j, const char* key) {
  // A plain lookup can't tell a missing member from a null one. ShipStatus needs the difference: a
  // shield without "on" counts as on, one with a false or null "on" as off.
  for (const auto& m : j.members)
    if (m.first == key) return true;
  return false;
}

// canvas::Cut into a buffer: text when it has at most n bytes, else its first n - 1 bytes (backed off to a
// character start) and "~".
template <std::size_t N>
const char* CutTo(const std::string& text, int n, char (&out)[N]) {
  // At most n bytes and the terminator are written, and n is held to N - 2, so the text fits; N >
  // 2 leaves room for at least one byte.
  static_assert(N > 2);
  n = std::clamp(n, 0, static_cast<int>(N) - 2);
  std::size_t k = text.size();
  bool tilde = false;
  if (k > static_cast<std::size_t>(n)) {
    // text[k] is the first byte dropped. While it is a UTF-8 continuation byte the cut would split
    // a character, so k moves back. A 20-byte ASCII name with n = 18 keeps 17 bytes and gets "~",
    // 18 in all.
    k = n > 0 ? static_cast<std::size_t>(n - 1) : 0;
    while (k > 0 && (static_cast<unsigned char>(text[k]) & 0xc0) == 0x80) --k;
    tilde = n > 0;
  }
  std::memcpy(out, text.data(), k);
  if (tilde) out[k++] = '~';
  out[k] = 0;
  return out;
}

// 1500000 gives "1.5 M km" and 420 gives "420 km". A range that is missing or not a number is read
// as 0 and shows "0 km".
void RangeText(const net::Json& contact, char (&out)[32]) {
  const double v = fc::Num(contact["range_km"]);
  if (v >= 1000000)
    std::snprintf(out, sizeof out, "%.1f M km", v / 1000000);
  else
    std::snprintf(out, sizeof out, "%.0f km", v);
}

// The bands use the unrounded value, while the table prints it rounded: a hull of 34.6 reads "35%"
// but is still red.
std::uint32_t HullCol(double h) { return h >= 70 ? 0x3ddc84 : h >= 35 ? 0xf3b02b : 0xff4d4d; }

// Stations and any kind not listed share the final "S".
const char* KindLetter(const std::string& kind) {
  if (kind == "navy") return "N";
  if (kind == "fleet") return "F";
  if (kind == "friend") return "P";
  if (kind == "hostile") return "!!";
  if (kind == "unknown") return "?";
  return "S";
}

// The order names the contact in its text and carries no id, so callers must pass the name of the
// contact they mean. Used by the selection row and by the lock button.
void TargetOrder(net::SideLink& link, const std::string& name) {
  fc::Send(link, fc::StationOrder("tactical", fc::Spliced("target ", name)));
}

struct Cmd {
  const char* code;
  const char* label;
  // Index into kCmdAccent, so it must stay within 0 to 3. Class 1 also gets the red outline and
  // its own flash style in ShipStatus.
  int cls;
};
// The position in this table is the position on screen: entry i goes to column i % 4 and row i /
// 4, so "green" (5) is second in the second row. ShipStatus loops over exactly 20 entries.
constexpr Cmd cmds[20] = {
    {"defend_bridge", "Defend the bridge", 1},
    {"defend_ship", "Defend the ship", 1},
    {"repairs", "Emergency repairs", 3},
    {"red", "Red alert", 1},
    {"yellow", "Yellow alert", 0},
    {"green", "Stand down", 3},
    {"muster", "All hands to stations", 0},
    {"shields_up", "Shields up", 2},
    {"shields_down", "Shields down", 2},
    {"fire", "Fire at will", 1},
    {"disable", "Disable target", 0},
    {"cease", "Cease fire", 2},
    {"all_stop", "All stop", 2},
    {"evasive", "Evasive", 2},
    {"power_shields", "Power to shields", 3},
    {"power_weapons", "Power to weapons", 3},
    {"power_engines", "Power to engines", 3},
    {"balance", "Balance power", 3},
    {"distress", "Distress call", 0},
    {"sweep", "Sensor sweep", 0},
};
constexpr std::uint32_t kCmdAccent[4] = {0xff8a3d, 0xff8a3d, 0x49b6ff, 0x3ddc84};

// The three arrays run in parallel and are indexed by department. These strings are also the keys
// into "officers" and "menus", the department sent with an order and the ids of the popups, so
// they can't be reworded like the captions in lab.
constexpr const char* dp[6] = {"helm", "tactical", "science", "engineering", "ops", "comms"};
constexpr const char* lab[6] = {"HELM", "TACTICAL", "SCIENCE", "ENGINEERING", "SHIP OPS", "COMMS"};
constexpr std::uint32_t col[6] = {0x49b6ff, 0xff7a6b, 0x7fc8ff, 0x3ddc84, 0xffb347, 0xd4bcff};

// The orders about the TARGET contact each department adds to its menu.
struct ContactOrder {
  // Index into dp; Officers compares it with its loop counter.
  int dept;
  const char* label;
  const char* prefix;
};
// Each prefix ends in a blank because the contact's name is appended directly. Engineering (3) and
// ops (4) have no contact orders.
constexpr ContactOrder kContactOrders[] = {
    {0, "Intercept selected contact", "intercept "}, {0, "Move to selected contact", "move to "},
    {1, "Target selected contact", "target "},       {1, "Fire on selected contact", "fire on "},
    {2, "Scan selected contact", "scan "},           {5, "Hail selected contact", "hail "},
};

// The TARGET object: the contact whose id is selId (without the server's "sel"), else the station's "target"
// object; null when neither.
const net::Json* TargetObject(const net::Json& st, std::int32_t selId) {
  // 0 means nothing is selected, and an id that can't be read is also 0, so the test keeps such
  // contacts from matching. The comparison is unsigned because ids use all 32 bits: one above
  // 2147483647 is held in selId as a negative number.
  if (selId != 0)
    for (const net::Json& c : st["contacts"].items)
      if (fc::Id(c["id"]) == static_cast<std::uint32_t>(selId)) return &c;
  // Reached also when the selected contact has left the list. The result points into st and is
  // valid only as long as that object is unchanged.
  const net::Json& t = st["target"];
  return t.type == 5 ? &t : nullptr;
}

}  // namespace

// Mouse input is handled before the contacts are plotted, so a new zoom or rotation shows in the
// same frame. The plotting loop also finds the contact nearest to the pointer, and the click is
// judged after it.
void CommandStation::ShortRange(const StationFrame& f) {
  const canvas::L& l = f.l;
  const float s = l.scale;
  const net::Json& contacts = f.st["contacts"];
  const ImGuiIO& io = ImGui::GetIO();
  ImDrawList* dl = ImGui::GetWindowDrawList();

  char count[64];
  // The cap keeps the cast within int and the number to 8 digits, so the whole text fits the 64
  // bytes.
  std::snprintf(count, sizeof count, "%d contacts \xc2\xb7 wheel = zoom \xc2\xb7 click = select",
                static_cast<int>(std::min<std::size_t>(contacts.items.size(), 99999999)));
  Text(l, 360 - TextWidth(l, 11.6f, count), 30, 0x8aa6c8, 11.6f, count);

  // Lab keeps new labels off the rectangles in this list, and LongRange fills the same one, so
  // each map has to start with it empty.
  canvas::gLab.clear();
  const ImVec2 b0 = l.P(0, 44), b1 = l.P(360, 374);
  dl->AddRectFilled(b0, b1, Col(0x03060c), 6 * s);
  dl->AddRect(b0, b1, Col(0x24507f), 6 * s, 0, 1.5f * s);
  const ImVec2 c((b0.x + b1.x) * 0.5f, (b0.y + b1.y) * 0.5f);
  // Half the shorter side less a margin: at scale 1 the 360 by 330 box gives 165 - 10 = 155
  // pixels.
  const float R = std::min(b1.x - b0.x, b1.y - b0.y) * 0.5f - 10 * s;

  constexpr float kTau = 6.2831853f;
  for (int k = 1; k <= 4; ++k) {
    const float r = R * k / 4;
    for (int i = 0; i < 48; ++i) {
      // 48 dashes start 0.1309 radians apart and each spans 0.06545, half of that, so dashes and
      // gaps are equally long.
      const float a = i * kTau / 48, e = a + 0.06545f;
      dl->AddLine(ImVec2(c.x + r * std::sin(a), c.y - r * std::cos(a)),
                  ImVec2(c.x + r * std::sin(e), c.y - r * std::cos(e)), Col(0x2c6aa8), 1);
    }
  }
  dl->AddLine(ImVec2(c.x, b0.y), ImVec2(c.x, b1.y), Alpha(0x2f6fd6, 110), 1);
  dl->AddLine(ImVec2(b0.x, c.y), ImVec2(b1.x, c.y), Alpha(0x2f6fd6, 110), 1);
  dl->AddTriangleFilled(ImVec2(c.x, c.y - 6 * s), ImVec2(c.x + 5 * s, c.y + 5 * s), ImVec2(c.x - 5 * s, c.y + 5 * s),
                        Col(0xffd34d));

  // Without a selected object the bar gets the direction (0, 1), which is straight up at rotation
  // 0.
  const net::Json& sel = Selected(f.st);
  const bool hasSel = sel.type == 5;
  canvas::TurnBar(l, "srt", 5, 49, srRotation, hasSel, hasSel ? ToFloat(Coord(sel["dx"])) : 0,
                  hasSel ? ToFloat(Coord(sel["dz"])) : 1);

  ImGui::SetCursorScreenPos(b0);
  // Dear ImGui asserts that an invisible button has a size other than zero, hence the minimum of
  // one pixel for a collapsed layout.
  ImGui::InvisibleButton("scope", ImVec2(std::max(b1.x - b0.x, 1.0f), std::max(b1.y - b0.y, 1.0f)));
  const bool hovered = ImGui::IsItemHovered();
  if (hovered) {
    if (io.KeyShift && io.MouseWheel != 0) srRotation += io.MouseWheel < 0 ? -15.0f : 15.0f;
    if (ImGui::IsMouseDown(ImGuiMouseButton_Middle)) srRotation += 0.5f * io.MouseDelta.x;
    // Keeps the angle within -180 to 180 however long it is turned: 190 becomes -170.
    srRotation = std::remainder(srRotation, 360.0f);
  }

  if (srAuto) {
    // The vector is a member so that its storage is reused from frame to frame.
    srDist_.clear();
    for (const net::Json& k : contacts.items) srDist_.push_back(std::hypot(Coord(k["dx"]), Coord(k["dz"])));
    double z = 1;
    if (!srDist_.empty()) {
      std::sort(srDist_.begin(), srDist_.end());
      // The tenth nearest contact, or the farthest when there are fewer, sets the zoom, so one
      // distant contact doesn't shrink the rest into the centre. For r = 2 the zoom is 0.5 / 2.3,
      // which makes the edge 2.3 and puts that contact at 87% of the radius.
      const double r = srDist_[std::min<std::size_t>(srDist_.size(), 10) - 1];
      // With r = 0 every measured contact sits on the own ship; the zoom then stays 1 and nothing
      // is divided by zero.
      if (r > 0) z = std::clamp(0.5 / (r * 1.15), 0.02, 50000.0);
    }
    srZoom = static_cast<float>(z);
  }
  // Comes after the automatic zoom, so the first wheel step starts from the zoom just computed and
  // the view doesn't jump. The limits are those of the automatic zoom.
  if (hovered && !io.KeyShift && io.MouseWheel != 0) {
    srAuto = false;
    srZoom = io.MouseWheel > 0 ? std::min(srZoom * 1.5f, 50000.0f) : std::max(srZoom / 1.5f, 0.02f);
  }
  // Takes effect in the next frame, because the automatic zoom for this one has been dealt with
  // above.
  if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) srAuto = true;

  const double th = srRotation * 0.017453293;
  const float sn = static_cast<float>(std::sin(th)), ct = static_cast<float>(std::cos(th));
  // The mark turns with the plot: at rotation 0 it is at the top, at 90 degrees on the right,
  // where a contact with only a positive dz also lands.
  ui::DrawText(dl, nullptr, 12 * s, ImVec2(c.x + R * sn - 4 * s, c.y - R * ct - 6 * s), Col(0xffb347), "N");

  // The distance at the outer ring, in millions of kilometres as the caption below shows it: zoom
  // 1 gives 0.5, or "500000 km".
  const double E = 0.5 / srZoom;
  const double per = R / E;  // pixels per unit
  dl->PushClipRect(b0, b1, true);
  double best = 1e9;
  std::uint32_t bestId = 0;
  for (const net::Json& k : contacts.items) {
    const double dx = Coord(k["dx"]), dz = Coord(k["dz"]);
    const double px = c.x + per * (dx * ct + dz * sn);
    // Screen y grows downwards, so the rotated dz is subtracted to put positive values at the top.
    const double py = c.y - per * (dz * ct - dx * sn);
    // Tested in double, before the narrowing to float, and phrased so that a NaN is skipped too. A
    // contact outside the box is neither drawn nor clickable.
    if (!(px >= b0.x && px <= b1.x && py >= b0.y && py <= b1.y)) continue;
    const ImVec2 p(static_cast<float>(px), static_cast<float>(py));
    const std::string& kind = fc::Str(k["kind"]);
    const ImU32 kc = Col(canvas::KindCol(kind));
    if (kind == "hostile" || kind == "unknown")
      dl->AddQuadFilled(ImVec2(p.x, p.y - 5 * s), ImVec2(p.x + 5 * s, p.y), ImVec2(p.x, p.y + 5 * s),
                        ImVec2(p.x - 5 * s, p.y), kc);
    else if (kind == "station")
      dl->AddRect(ImVec2(p.x - 5 * s, p.y - 5 * s), ImVec2(p.x + 5 * s, p.y + 5 * s), kc, 0, 0, 2 * s);
    else
      dl->AddCircleFilled(p, 5 * s, kc);
    // The two rings have different radii, so a contact that is both selected and locked shows
    // both.
    if (IsSelected(k)) dl->AddCircle(p, 9 * s, Col(0xffb347), 24, 2 * s);
    if (k["target"].truthy()) dl->AddCircle(p, 12 * s, Col(0xff4d4d), 24, 1);
    char name[24];
    canvas::Lab(dl, s, ImVec2(p.x + 8 * s, p.y - 8 * s), kc, CutTo(fc::Str(k["name"]), 18, name));
    const double d = std::hypot(static_cast<double>(io.MousePos.x) - px, static_cast<double>(io.MousePos.y) - py);
    // With a strict comparison the earlier contact in the list wins when two lie at the same
    // distance.
    if (d < best) {
      best = d;
      bestId = fc::Id(k["id"]);
    }
  }
  dl->PopClipRect();
  // The nearest contact counts only within 18 scaled pixels, and one whose id reads as 0 can't be
  // picked. A click on empty space leaves the selection alone.
  if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left) && bestId != 0 && best < 18 * s) Select(f.link, bestId);

  char edge[32];
  if (E >= 1)
    std::snprintf(edge, sizeof edge, "%.1f M km", E);
  else
    std::snprintf(edge, sizeof edge, "%.0f km", E * 1000000);
  char caption[64];
  std::snprintf(caption, sizeof caption, "edge %s%s", edge, srAuto ? "  AUTO" : "  double click = auto");
  Text(l, 6, 359, 0x6f88aa, 11.6f, caption);
}

void CommandStation::ContactsAndTarget(const StationFrame& f) {
  const canvas::L& l = f.l;
  const float s = l.scale;
  const net::Json& contacts = f.st["contacts"];
  ImDrawList* dl = ImGui::GetWindowDrawList();

  // The selected contact, the locked target and the TARGET object of this frame.
  const net::Json& sel = Selected(f.st);
  // 0 when nothing is selected; the buttons below test for it.
  const std::uint32_t sid = fc::Id(sel["id"]);
  const std::string& sname = fc::Str(sel["name"]);
  // The loop runs to the end, so the last flagged contact wins. Only when the list has none does
  // the station's own target object count, and then only if it is marked as target or locked.
  const net::Json* locked = nullptr;
  for (const net::Json& c : contacts.items)
    if (c["target"].truthy()) locked = &c;
  if (!locked) {
    const net::Json& t = f.st["target"];
    if (t.type == 5 && (t["target"].truthy() || t["locked"].truthy())) locked = &t;
  }
  const std::uint32_t tid = locked ? fc::Id((*locked)["id"]) : 0;
  const std::string& tname = locked ? fc::Str((*locked)["name"]) : Empty();
  // This can differ from sel: once the selected contact is off the list, it may be the station's
  // target object.
  const net::Json* T = TargetObject(f.st, selId);
  const std::string& tname2 = T ? fc::Str((*T)["name"]) : Empty();

  // The contact table.
  dl->AddRectFilled(l.P(0, 380), l.P(360, 584), Col(0x13233a), 5 * s);
  Text(l, 36, 383, 0x8aa6c8, 11.6f, "Contact");
  Text(l, 210, 383, 0x8aa6c8, 11.6f, "Range");
  Text(l, 316, 383, 0x8aa6c8, 11.6f, "Hull");
  // Nine rows of 20 starting at 396 end at 576, inside the panel that ends at 584.
  const std::size_t rows = std::min<std::size_t>(contacts.items.size(), 9);
  for (std::size_t k = 0; k < rows; ++k) {
    const net::Json& c = contacts.items[k];
    const float y = 396 + 20.0f * k;
    const std::uint32_t id = fc::Id(c["id"]);
    ImGui::SetCursorScreenPos(l.P(2, y));
    // The row's place and its contact together: two rows never share an id, and a press follows its contact.
    ImGui::PushID(static_cast<int>(k));
    // Dropping the top bit keeps the value within int. Two ids that differ only there still make
    // separate buttons, thanks to the row index pushed first.
    ImGui::PushID(static_cast<int>((id ^ 0x5555u) & 0x7fffffffu));
    const bool clicked = ImGui::InvisibleButton("crow", ImVec2(std::max(356 * s, 1.0f), std::max(20 * s, 1.0f)));
    ImGui::PopID();
    ImGui::PopID();
    if (IsSelected(c)) dl->AddRectFilled(l.P(2, y), l.P(358, y + 20), Col(0x3a2410), 3 * s);
    const std::string& kind = fc::Str(c["kind"]);
    const std::uint32_t kc = canvas::KindCol(kind);
    Text(l, 8, y + 3, kc, 12.8f, KindLetter(kind));
    char name[28];
    Text(l, 36, y + 3, kc, 12.8f, CutTo(fc::Str(c["name"]), 22, name));
    char range[32];
    RangeText(c, range);
    Text(l, 210, y + 3, 0xcfe3ff, 12.8f, range);
    const net::Json& hull = c["hull"];
    // A hull that isn't a number leaves the cell blank, so unknown isn't mistaken for 0%.
    if (hull.type == 2) {
      char h[12];
      std::snprintf(h, sizeof h, "%.0f%%", hull.num);
      Text(l, 316, y + 3, HullCol(hull.num), 12.8f, h);
    }
    // sid and sname were read at the top, so the buttons below still act on the selection this
    // frame began with.
    if (clicked) Select(f.link, id);
  }

  // The selection row.
  const bool can = Can(f.state);
  const int style = can && sid != 0 ? 0 : 3;
  if (canvas::Pill(l, "sr", "Target", 0, 588, 66, 24, style, 0xff8a3d, 11) && sid != 0) TargetOrder(f.link, sname);
  if (canvas::Pill(l, "sr", "Swap sel/lock", 70, 588, 112, 24, can && (sid != 0 || tid != 0) ? 0 : 3, 0xff8a3d, 11)) {
    // With contact 12 selected and 7 locked, tactical is told to target 12 and 7 becomes the
    // selection. With only one of them set, it is copied to the other role: a selection gets
    // locked, or a lock gets selected. When both are the same contact only a message appears.
    if (sid != 0 && tid != 0 && sid != tid) {
      TargetOrder(f.link, sname);
      Select(f.link, tid);
    } else if (sid != 0 && tid == 0) {
      TargetOrder(f.link, sname);
    } else if (sid != 0 && sid == tid) {
      replyText = "The selected contact is already the locked target.";
    } else if (tid != 0) {
      Select(f.link, tid);
    }
  }
  if (canvas::Pill(l, "sr", "Dock", 186, 588, 56, 24, style, 0xff8a3d, 11) && sel.type == 5) {
    if (fc::Str(sel["kind"]) == "station") {
      const net::Json& dock = sel["dock"];
      // Three cases: a present but false "dock" refuses with a message, a true one uses the fixed
      // starbase wording, and a missing or null one sends the order with the station's name. The
      // id travels as "sel" in both orders.
      if (dock.type != 0 && !dock.truthy()) {
        replyText = sname + " has no docking port ready for a ship.";
      } else {
        const std::string order = dock.type != 0 ? "dock with the starbase" : fc::Spliced("dock with ", sname);
        fc::Send(f.link, fc::StationOrder("helm", order, sid));
        // Shown at once in the reply area that Officers draws, without waiting for an answer from
        // the link.
        replyText = "Helm: dock with " + sname;
      }
    } else {
      replyText = sname + " is not a station. Pick a starbase, space station or shipyard.";
    }
  }
  if (tid == 0) {
    Text(l, 248, 594, 0x6f88aa, 12.2f, "no target locked");
  } else {
    char name[24], text[32];
    // The name is cut to 18 bytes, so with "lock: " and the terminator the text takes at most 25
    // of the 32.
    std::snprintf(text, sizeof text, "lock: %s", CutTo(tname, 18, name));
    Text(l, 248, 594, 0xff4d4d, 12.2f, text);
  }

  // TARGET.
  canvas::Box(l, 376, 44, 440, 92, 0x0c0f1a, 0x7a2a33, 6);
  bool hostile = false, isLocked = false;
  if (T) {
    const net::Json& t = *T;
    const std::string& kind = fc::Str(t["kind"]);
    hostile = kind == "hostile";
    isLocked = t["target"].truthy() || t["locked"].truthy();
    Text(l, 386, 50, canvas::KindCol(kind), 18, tname2.c_str(), tname2.c_str() + tname2.size());

    char up[64];
    canvas::Upper(CutTo(kind, 60, up), up, sizeof up);
    // A member string filled by assign and append keeps its capacity, so steady frames don't
    // allocate.
    detail_.assign(up);
    const std::string& cls = fc::Str(t["cls"]);
    if (!cls.empty()) detail_.append(kDot).append(cls);
    char range[32];
    RangeText(t, range);
    detail_.append(" \xc2\xb7 range ").append(range);
    char part[32];  // room for any int
    if (t["bearing"].type == 2) {
      std::snprintf(part, sizeof part, " \xc2\xb7 bearing %d\xc2\xb0", net::JsonInt<int>(t["bearing"]));
      detail_.append(part);
    }
    const std::string& who = fc::Str(t["who"]);
    if (!who.empty()) detail_.append(" \xc2\xb7 captain ").append(who);
    if (t["weapons"].type == 2) {
      std::snprintf(part, sizeof part, " \xc2\xb7 %d weapon mounts", net::JsonInt<int>(t["weapons"]));
      detail_.append(part);
    }
    detail_.append(isLocked ? " \xc2\xb7 LOCKED" : " \xc2\xb7 not locked");
    char line[96];
    Text(l, 386, 74, 0x8aa6c8, 12.2f, CutTo(detail_, 90, line));

    const net::Json& hull = t["hull"];
    const std::vector<net::Json>& shields = t["shields"].items;
    const std::size_t n = shields.size() + (hull.type == 2 ? 1 : 0);
    // n is unsigned, so n - 1 would wrap at zero. The bars share 420 units with gaps of 4: hull
    // and four shields give (420 - 16) / 5 = 80.8 each.
    if (n > 0) {
      const float w = (420 - 4.0f * (n - 1)) / n;
      float x = 386;
      if (hull.type == 2) {
        canvas::Bar(l, x, 106, w, 20, hull.num, "HULL", false, false);
        x += w + 4;
      }
      // The hull bar is left out when its value isn't a number, but each shield keeps its place in
      // the row and is flagged as having no value.
      for (const net::Json& sh : shields) {
        const net::Json& pct = sh["pct"];
        canvas::Bar(l, x, 106, w, 20, pct.num, fc::Str(sh["f"]).c_str(), false, pct.type != 2);
        x += w + 4;
      }
    }
  } else {
    Text(l, 386, 52, 0xcfe3ff, 16, "no contact selected");
    Text(l, 386, 78, 0x8aa6c8, 12.2f,
         "click a contact on the scope - LOCK TARGET sends it to Tactical, ADD TO FLEET to Fleet Command");
  }
  // Only a hostile contact can be locked from here. When it is locked already, the style and
  // caption change, but a press still sends the order.
  const int lockStyle = !hostile ? 3 : isLocked ? 2 : 0;
  if (canvas::Pill(l, "t", isLocked ? "Locked" : "Lock target", 376, 142, 107, 24, lockStyle, 0xff8a3d, 11) && hostile)
    TargetOrder(f.link, tname2);
  // The state's "can" flag changes only the look; a press needs just a TARGET object. The request
  // has an empty body and so doesn't say which ship is meant.
  const int addStyle = !T ? 3 : f.state["sel"]["can"].truthy() ? 1 : 0;
  if (canvas::Pill(l, "t", "Add to fleet", 487, 142, 107, 24, addStyle, 0x49b6ff, 11) && T)
    fc::Send(f.link, fc::AddShip());
  if (canvas::Pill(l, "t", "Scan", 598, 142, 107, 24, T ? 0 : 3, 0xff8a3d, 11) && T)
    fc::Send(f.link, fc::StationOrder("science", fc::Spliced("scan ", tname2)));
  if (canvas::Pill(l, "t", "Hail", 709, 142, 107, 24, T ? 0 : 3, 0xff8a3d, 11) && T)
    fc::Send(f.link, fc::StationOrder("comms", fc::Spliced("hail ", tname2)));
}

void CommandStation::ShipStatus(const StationFrame& f) {
  const canvas::L& l = f.l;
  const float s = l.scale;
  const net::Json& ro = f.ro;
  ImDrawList* dl = ImGui::GetWindowDrawList();

  // SHIP STATUS.
  dl->AddRectFilled(l.P(376, 190), l.P(816, 298), Col(0x13233a), 5 * s);
  const net::Json& hull = ro["hull"];
  canvas::Bar(l, 382, 196, 428, 20, hull.num, "HULL", false, hull.type != 2);
  // y is the top of the next free row. Without shields the weapons move up to 220 instead of
  // leaving a gap.
  float y = 220;
  const std::vector<net::Json>& shields = ro["shields"].items;
  if (!shields.empty()) {
    const std::size_t n = shields.size();
    const float w = (428 - 4.0f * (n - 1)) / n;
    float x = 382;
    for (const net::Json& sh : shields) {
      const net::Json& pct = sh["pct"];
      canvas::Bar(l, x, y, w, 20, pct.num, fc::Str(sh["f"]).c_str(), Has(sh, "on") && !sh["on"].truthy(),
                  pct.type != 2);
      x += w + 4;
    }
    y = 244;
  }
  const std::vector<net::Json>& weapons = ro["weapons"].items;
  // At most five weapons are drawn, so with the power bar the row holds six: (428 - 20) / 6 = 68
  // units each.
  const std::size_t nw = std::min<std::size_t>(weapons.size(), 5);
  const bool power = ro["power"].type == 2;
  const std::size_t m = nw + (power ? 1 : 0);
  if (m > 0) {
    const float w = (428 - 4.0f * (m - 1)) / m;
    float x = 382;
    for (std::size_t i = 0; i < nw; ++i) {
      const net::Json& wp = weapons[i];
      const std::string& kind = fc::Str(wp["kind"]);
      const char* label = kind == "missile" ? "MSL" : kind == "beam" ? "BEAM" : "WPN";
      const net::Json& pct = wp["pct"];
      // A weapon without a numeric charge is drawn as 0, unlike a shield, which is flagged as
      // having no value.
      canvas::Bar(l, x, y, w, 20, pct.type == 2 ? pct.num : 0, label, Has(wp, "on") && !wp["on"].truthy(), false);
      x += w + 4;
    }
    if (power) canvas::Bar(l, x, y, w, 20, ro["power"].num, "POWER", false, false);
    y += 24;
  }
  status_.assign("sensors ").append(fc::Str(ro["sensors"]));
  if (Has(ro, "sensors_on") && !ro["sensors_on"].truthy()) status_.append(" (off)");
  if (ro["where"].type == 3) status_.append(kDot).append(ro["where"].s);
  // In hyperspace the speed is left out even when the reply has one.
  if (ro["hyper"].truthy()) {
    status_.append(" \xc2\xb7 in hyperspace");
  } else if (ro["speed"].type == 2) {
    char speed[24];
    std::snprintf(speed, sizeof speed, " \xc2\xb7 speed %.1f", ro["speed"].num);
    status_.append(speed);
  }
  Text(l, 382, y, 0x8aa6c8, 12.2f, status_.c_str(), status_.c_str() + status_.size());

  // SHIP COMMANDS.
  Text(l, 486, 303, 0x8aa6c8, 11.6f, "one press = the whole bridge acts");
  const bool can = Can(f.state);
  for (int i = 0; i < 20; ++i) {
    const Cmd& c = cmds[i];
    // Command 5 is in column 1, row 1: x = 376 + 111 = 487 and y = 318 + 26 = 344.
    const float x = 376 + 111.0f * (i % 4), cy = 318 + 26.0f * (i / 4);
    // The flash follows the local press, not an answer, and ends early if commands stop being
    // allowed.
    const bool flashing = can && lastCmd == c.code && f.now - lastCmdTime < kFlashFor;
    const int style = !can ? 3 : flashing ? (c.cls == 1 ? 2 : 1) : 0;
    if (canvas::Pill(l, "sc", c.label, x, cy, 107, 22, style, kCmdAccent[c.cls], 10) && can) {
      fc::Send(f.link, fc::ShipCmd(c.code));
      lastCmd = c.code;
      lastCmdTime = f.now;
    }
    // The outline marks class 1 commands at rest; it is dropped during the flash and while
    // commands aren't allowed.
    if (can && !flashing && c.cls == 1)
      dl->AddRect(l.P(x, cy), l.P(x + 107, cy + 22), Alpha(0xe2473a, 200), 11 * s, 0, 1.5f * s);
  }
}

void CommandStation::Officers(const StationFrame& f) {
  const canvas::L& l = f.l;
  const float s = l.scale;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const net::Json* T = TargetObject(f.st, selId);
  const std::string& tname2 = T ? fc::Str((*T)["name"]) : Empty();

  Text(l, 446, 453, 0x8aa6c8, 11.6f, "every station answers from the chair");
  for (int i = 0; i < 6; ++i) {
    // Two columns of three: officer 3 is in column 1, row 1, at x = 598 and y = 496.
    const float x = 376 + 222.0f * (i % 2), y = 468 + 28.0f * (i / 2);
    ImGui::SetCursorScreenPos(l.P(x, y));
    ImGui::PushStyleColor(ImGuiCol_Button, Col(col[i]));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, Alpha(col[i], 220));
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.016f, 0.07f, 0.12f, 1.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 10 * s);
    char label[32];
    // Dear ImGui doesn't display what follows "##" but makes it part of the button's id.
    std::snprintf(label, sizeof label, "%s##off%d", lab[i], i);
    // OpenPopup and the BeginPopup below must use the same string at the same level of the id
    // stack, or the menu never opens. A PushID around just one of them would break that.
    if (ImGui::Button(label, ImVec2(104 * s, 22 * s))) ImGui::OpenPopup(dp[i]);
    // Undone right after the button so that its colours don't reach the popup. The counts must
    // match the pushes above: one variable and three colours.
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(3);

    const net::Json& o = f.st["officers"][dp[i]];
    char who[24];
    if (o.type == 5) {
      const bool on = o["on"].truthy();
      officer_.assign(fc::Str(o["name"]));
      if (!on) officer_.append(" (off duty)");
      Text(l, x + 110, y + 5, on ? 0xcfe3ff : 0x6f88aa, 12.2f, CutTo(officer_, 20, who));
    } else {
      Text(l, x + 110, y + 5, 0x6f88aa, 12.2f, "nobody");
    }

    ImGui::PushStyleColor(ImGuiCol_PopupBg, ImVec4(0.075f, 0.137f, 0.227f, 0.98f));
    if (ImGui::BeginPopup(dp[i])) {
      const std::vector<net::Json>& menu = f.st["menus"][dp[i]].items;
      for (std::size_t j = 0; j < menu.size(); ++j) {
        const net::Json& e = menu[j];
        // An entry must be an array of a caption and a non-empty order text; others are skipped.
        // The check stands before PushID so that skipping leaves the id stack balanced.
        if (e.type != 4 || e.items.size() < 2 || e.items[1].type != 3 || e.items[1].s.empty()) continue;
        // The entry's place is its identity: two entries with one label stay apart.
        ImGui::PushID(static_cast<int>(j));
        if (ImGui::MenuItem(Label(fc::Str(e.items[0]), "order")))
          fc::Send(f.link, fc::StationOrder(dp[i], e.items[1].s));
        ImGui::PopID();
      }
      // The contact orders depend on the TARGET object and name it in their text. The line about
      // no known orders appears only when there is neither a target nor a menu.
      if (T) {
        ImGui::Separator();
        for (const ContactOrder& c : kContactOrders)
          if (c.dept == i && ImGui::MenuItem(c.label))
            fc::Send(f.link, fc::StationOrder(dp[i], fc::Spliced(c.prefix, tname2)));
      } else if (menu.empty()) {
        ImGui::TextDisabled("no orders known yet");
      }
      ImGui::EndPopup();
    }
    // Outside the if, because the colour was pushed whether or not the popup is open.
    ImGui::PopStyleColor();
  }

  // The officers' replies.
  const ImVec2 r0 = l.P(376, 552), r1 = l.P(816, 644);
  dl->AddRectFilled(r0, r1, Col(0x13233a), 5 * s);
  // The reply wraps at 428 units but may have any number of lines; the clip keeps a long one
  // inside the panel.
  dl->PushClipRect(r0, r1, true);
  if (replyText.empty())
    Text(l, 382, 556, 0x6f88aa, 12.2f, "officer replies appear here");
  else
    ui::DrawText(dl, nullptr, 12.2f * s, l.P(382, 556), Col(0xcfe3ff), replyText.c_str(),
                 replyText.c_str() + replyText.size(), 428 * s);
  dl->PopClipRect();
}

}  // namespace ui
