// The intelligence console: the long range sensor plot of the stars and ships around the own ship, the nearest
// contacts, the selected contact with its standing, system and hull and the IDENTIFY, TARGET and GO TO keys, the
// short range sensors and the operator skills. Rows and texts live in kept buffers: a steady frame allocates only
// the space picture's copy and the target list.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imgui.h"
#include "net/Session.h"
#include "ui/base/DrawText.h"
#include "ui/panels/Consoles.h"
#include "ui/panels/GamePanels.h"

namespace ui {

namespace {

using skin::At;
using skin::Fit;
using skin::Hex;
using skin::Rgba;

// One other contact, distances in light years.
struct C2 {
  // Distance and offsets stay 0 for a contact in the own system, which places it at the centre of
  // the plot and first in the list.
  double distance = 0;
  double dx = 0, dy = 0, dz = 0;
  // Not owned. It points into the SpaceInfo that BuildRows was given and is valid only as long as
  // that object lives.
  const net::SpaceContact* contact = nullptr;
};

// The console's state for the whole run.
struct IntelState {
  // Must equal one of kRanges exactly, because the range keys find the active one with ==. The
  // start value 25 does, and later values are copied from that array.
  float range = 25;       // light years
  std::uint32_t sel = 0;  // selected contact id, 0 none
};
IntelState g_intel;

constexpr ImU32 kHint = 0xFFAA886F, kLabel = 0xFFC8A68A, kValue = 0xFFFFE3CF, kPicked = 0xFFFFC87F;
// Plot radius and centre in unscaled layout units; At and the scale factor turn them into pixels.
constexpr float kR = 190, kCx = 240, kCy = 225;
constexpr float kRanges[5] = {5, 10, 25, 50, 100};
constexpr float kRangeX[5] = {8, 52, 96, 140, 184};
constexpr std::size_t kListRows = 12;
// Both limits are exclusive: a standing of exactly -1000 or 1000 still counts as neutral.
constexpr std::int32_t kHostile = -1000, kFriendly = 1000;
constexpr double kMillionths = 1000000.0;

ImU32 StandingColour(std::int32_t s) {
  return s < kHostile ? Rgba(1.0f, 0.3f, 0.25f) : s > kFriendly ? Rgba(0.45f, 0.85f, 1.0f) : Rgba(1.0f, 0.8f, 0.4f);
}
const char* StandingWord(std::int32_t s) { return s < kHostile ? "HOSTILE" : s > kFriendly ? "friendly" : "neutral"; }

// Returns a reference to the contact's own name or to the static fallback, so the result must not
// outlive the contact.
const std::string& NameOf(const net::SpaceContact& c) {
  static const std::string kNameless = "contact";
  return c.name.empty() ? kNameless : c.name;
}

// A galactic coordinate difference in light years; the difference of two i32 is taken in 64 bits.
double Ly(std::int32_t a, std::int32_t b) {
  // Example: 2500000 against -500000 gives 3 light years.
  return static_cast<double>(static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b)) / kMillionths;
}

// Every contact but the own ship, nearest first (not stable); own-system contacts at distance 0.
void BuildRows(const net::SpaceInfo& space, const net::SpaceContact& own, std::vector<C2>& rows) {
  // Clearing keeps the vector's capacity, so a steady number of contacts needs no new allocation.
  rows.clear();
  for (const net::SpaceContact& c : space.contacts) {
    if (c.id == own.id) continue;
    C2 r;
    r.contact = &c;
    if (c.system != own.system) {
      r.dx = Ly(c.galX, own.galX);
      r.dy = Ly(c.galY, own.galY);
      r.dz = Ly(c.galZ, own.galZ);
      r.distance = std::sqrt(r.dx * r.dx + r.dy * r.dy + r.dz * r.dz);
    }
    rows.push_back(r);
  }
  std::sort(rows.begin(), rows.end(), [](const C2& a, const C2& b) { return a.distance < b.distance; });
}

// Shows the surroundings from above: x goes right and z goes down, while y counts towards the
// distance but not the position. A star offset by 3, 4, 0 is 5 light years away yet is drawn 3 to
// the right of the centre.
void Plot(const GamePanels& panels, const skin::Layout& l, const net::SpaceContact& own, const std::vector<C2>& rows) {
  IntelState& st = g_intel;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float s = l.scale;
  skin::Panel(l, "Long Range Sensors", 0, 0, 480, 430);
  const ImVec2 c = At(l, kCx, kCy);
  const float R = kR * s;
  const ImU32 grid = Rgba(0.1f, 0.3f, 0.5f);
  dl->AddCircleFilled(c, R, Rgba(0.0f, 0.02f, 0.06f), 0);
  for (int k = 1; k <= 4; ++k) dl->AddCircle(c, R * static_cast<float>(k) / 4, grid, 64, 1);
  dl->AddLine(ImVec2(c.x - R, c.y), ImVec2(c.x + R, c.y), grid, 1);
  dl->AddLine(ImVec2(c.x, c.y - R), ImVec2(c.x, c.y + R), grid, 1);
  skin::Text(l, 244, 53, kHint, "%.0f ly", st.range);

  const double range = st.range;
  const double ox = own.galX / kMillionths, oy = own.galY / kMillionths, oz = own.galZ / kMillionths;
  const bool names = st.range <= 50;
  const ImU32 dot = Rgba(0.6f, 0.7f, 1.0f), label = Rgba(0.35f, 0.45f, 0.8f);
  for (const GamePanels::StarSys& star : panels.systems) {
    const double x = star.x - ox, y = star.y - oy, z = star.z - oz;
    // The square root only near the range's edge.
    const double squared = x * x + y * y + z * z;
    // The cheap test on squares drops most far stars. Its small slack lets borderline ones
    // through, and the exact root then decides.
    if (squared > range * range * (1 + 1e-9) || std::sqrt(squared) > range) continue;
    // At range 25, an offset of 12.5 light years lands half a radius from the centre.
    const ImVec2 p(c.x + static_cast<float>(x / range) * R, c.y + static_cast<float>(z / range) * R);
    dl->AddCircleFilled(p, 1.6f * s, dot);
    if (names) {
      const int n = Fit(star.name, 14);
      DrawText(dl, ImVec2(p.x + 3, p.y - 6), label, star.name.c_str(), star.name.c_str() + n);
    }
  }

  const bool picking = PlotArea("plot", ImVec2(c.x - R, c.y - R), ImVec2(c.x + R, c.y + R), true) &&
                       ImGui::IsMouseClicked(ImGuiMouseButton_Left, false);
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  // The highlight uses the selection from before the loop, so a click during it cannot mark two
  // blips in one frame. The plot shows the new pick in the next frame, while List and Selected,
  // which run later, use it at once.
  const std::uint32_t selBefore = st.sel;
  for (const C2& r : rows) {
    if (r.distance > range) continue;
    const ImVec2 p(c.x + static_cast<float>(r.dx / range) * R, c.y + static_cast<float>(r.dz / range) * R);
    const bool isSel = r.contact->id == selBefore;
    const float h = (isSel ? 5.0f : 3.5f) * s;
    dl->AddRectFilled(ImVec2(p.x - h, p.y - h), ImVec2(p.x + h, p.y + h), StandingColour(r.contact->standing));
    if (isSel)
      dl->AddRect(ImVec2(p.x - h - 3, p.y - h - 3), ImVec2(p.x + h + 3, p.y + h + 3), Rgba(1.0f, 0.9f, 0.2f), 0, 0, 1);
    // The last blip within reach wins. Rows are sorted by distance, so among overlapping blips
    // this is the farther one, which is also painted on top.
    if (picking && std::hypot(mouse.x - p.x, mouse.y - p.y) < 9 * s) st.sel = r.contact->id;
  }
  dl->AddTriangleFilled(At(l, kCx, kCy - 6), At(l, kCx - 4, kCy + 4), At(l, kCx + 4, kCy + 4), Rgba(0.4f, 1.0f, 0.5f));

  char key[16];
  for (int i = 0; i < 5; ++i) {
    std::snprintf(key, sizeof key, "%.0f", kRanges[i]);
    // The keys come after the drawing, so a new range takes effect in the plot with the next
    // frame.
    if (skin::Lcd(l, "rg", key, kRangeX[i], 24, 40, 20, 1, st.range == kRanges[i])) st.range = kRanges[i];
  }
  skin::Text(l, 240, 27, kHint, "ly  ships = squares");
}

void List(const skin::Layout& l, const net::SpaceContact& own, const std::vector<C2>& rows) {
  IntelState& st = g_intel;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  skin::Panel(l, "Contacts", 485, 0, 290, 270);
  if (rows.empty()) {
    skin::Text(l, 494, 26, kHint, "No other ships detected.");
    return;
  }
  // Rows are already sorted, so these are the nearest twelve. The last one ends at y = 261, within
  // the panel's 270.
  for (std::size_t i = 0; i < kListRows && i < rows.size(); ++i) {
    const net::SpaceContact& c = *rows[i].contact;
    const float y = 22 + 20 * static_cast<float>(i);
    ImGui::SetCursorScreenPos(At(l, 490, y));
    // All rows use the button name "c"; the contact id keeps them distinct, and a row keeps its
    // identity when the order changes.
    ImGui::PushID(static_cast<int>(c.id));
    if (ImGui::InvisibleButton("c", ImVec2(280 * l.scale, 19 * l.scale))) st.sel = c.id;
    ImGui::PopID();
    if (c.id == st.sel) dl->AddRectFilled(At(l, 490, y), At(l, 770, y + 19), Rgba(0.1f, 0.2f, 0.5f, 0.6f));
    const std::string& name = NameOf(c);
    skin::Text(l, 494, y + 1, StandingColour(c.standing), "%.*s", Fit(name, 18), name.c_str());
    if (c.system == own.system)
      skin::Text(l, 650, y + 1, kValue, "here");
    else
      skin::Text(l, 650, y + 1, kValue, "%.1f ly", rows[i].distance);
  }
}

// Looks up the selection by id in each frame, regardless of the plot range. If the contact is gone
// the hint appears, but st.sel is kept, so the details return if the contact does.
void Selected(GamePanels& panels, net::Session& session, const skin::Layout& l, const std::vector<C2>& rows) {
  IntelState& st = g_intel;
  skin::Panel(l, "Selected contact", 485, 275, 290, 155);
  const net::SpaceContact* c = nullptr;
  for (const C2& r : rows)
    if (st.sel != 0 && r.contact->id == st.sel) {
      c = r.contact;
      break;
    }
  if (!c) {
    skin::Text(l, 492, 300, kHint, "Click a blip or a list row.");
    return;
  }
  const std::string& name = NameOf(*c);
  skin::Text(l, 492, 298, kPicked, "%.*s", Fit(name, 30), name.c_str());
  skin::Text(l, 492, 318, kLabel, "Standing");
  skin::Text(l, 570, 318, StandingColour(c->standing), "%s", StandingWord(c->standing));
  skin::Text(l, 492, 338, kLabel, "System");
  // In warp no system is looked up and "hyperspace" is shown. Otherwise a null result leads to
  // "unknown".
  const GamePanels::StarSys* sys = c->warp != 0 ? nullptr : panels.SystemById(c->system);
  if (c->warp != 0)
    skin::Text(l, 570, 338, kValue, "hyperspace");
  else if (sys)
    skin::Text(l, 570, 338, kValue, "%.*s", Fit(sys->name, 18), sys->name.c_str());
  else
    skin::Text(l, 570, 338, kValue, "unknown");
  if (c->hasHull) {
    skin::Text(l, 492, 358, kLabel, "Hull");
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 a = At(l, 570, 360), b = At(l, 690, 372);
    dl->AddRectFilled(a, b, Hex(0x13233A));
    dl->AddRect(a, b, Hex(0x2D4260), 0, 0, 1);
    // Hull is a percentage: 45 fills 0.45 of the bar, values over 100 fill it and negative ones
    // leave it empty.
    const float f = c->hull > 0 ? std::min(c->hull / 100.0f, 1.0f) : 0.0f;  // NaN too gives an empty bar
    if (f > 0)
      dl->AddRectFilled(ImVec2(a.x + 1, a.y + 1), ImVec2(a.x + 1 + (b.x - a.x - 2) * f, b.y - 1),
                        Rgba(0.9f, 0.4f, 0.3f));
  }
  const std::uint32_t id = c->id, system = c->system;
  if (skin::Lcd(l, "i", "IDENTIFY", 492, 386, 82, 24, 0, false)) session.Raw(177, {id});
  if (skin::Lcd(l, "i", "TARGET", 580, 386, 82, 24, 4, false)) {
    // The target is recorded locally as well as sent to the session, whereas the other two keys
    // only send.
    panels.lockedTarget = id;
    session.Raw(288, {id});
  }
  // Lcd stands first in the condition so that the key is drawn even when system is 0; a press then
  // sends nothing.
  if (skin::Lcd(l, "i", "GO TO", 668, 386, 100, 24, 2, false) && system != 0) session.Raw(183, {system, 0});
}

}  // namespace

void ResetIntel() { g_intel = IntelState{}; }

// A null open means there is no close flag and the console is shown. After a successful Begin,
// each path must finish the frame, through Close on the early exit or End at the bottom.
void GamePanels::Intel(net::Session& session, float scale, bool* open) {
  if (open && !*open) return;
  EnsureSystems();
  ConsoleFrame frame;
  if (!frame.Begin("Command Intelligence", 805, 805, scale, open)) return;
  // The rows built below point into this object, so it has to stay alive until they are cleared at
  // the end.
  const net::SpaceInfo& space = session.view.Space();
  const net::SpaceContact* own = OwnContact(space);
  if (!own) {
    ImGui::TextWrapped("Not aboard a ship.");
    frame.Close();
    return;
  }
  // Static to keep its capacity between frames; the contents are valid for one frame only.
  static std::vector<C2> rows;
  BuildRows(space, *own, rows);
  const skin::Layout& l = frame.layout;
  Plot(*this, l, *own, rows);
  List(l, *own, rows);
  Selected(*this, session, l, rows);
  const std::vector<Tgt> tgts = BuildTgts(space, own);
  Srs(session, l, scale, 435, own, tgts, nullptr);
  // The strip's returned height is added to its top at 646 to give the content height passed to
  // End.
  const float strip = SkillStrip(session, l, 646, 780, kIntelSkills);
  frame.End(780, 646 + strip);
  rows.clear();  // its pointers lead into this frame's copy
}

}  // namespace ui
