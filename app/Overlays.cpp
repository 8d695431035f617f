/*
 * Draws the overlays of the world pass with Dear ImGui and turns classic HUD results into shell
 * changes and session messages. Overlays runs the steps in a fixed order over a single object
 * list, and steps with nothing to show return early. Faced also leaves the fixture type and the
 * deck tile type behind for other code to read. DeckChangeCheck only records the start time of a
 * flash; Flash draws it on the following Overlays calls and sets it back to 0 when it has run out.
 */
#include "app/Overlays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Callbacks.h"
#include "app/KeyMaps.h"
#include "app/Ports.h"
#include "app/Shell.h"
#include "imgui.h"
#include "ui/base/DrawText.h"
#include "ui/panels/ConsoleLook.h"
#include "ui/stations/StationsWindow.h"

namespace app {

namespace {

constexpr std::uint32_t kRightHand = 35;
// Must equal the initial OverlayState::lastDeck, or DeckChangeCheck would take the first deck seen
// for a change.
constexpr int kNoDeck = 9999;
constexpr double kFlashMs = 450;

struct Verb {
  int type;
  const char* verb;
};

constexpr Verb kVerbs[] = {
    {456, "open the teleporter console"},
    {457, "open the teleporter console"},
    {458, "open astrogation"},
    {459, "open ship operations"},
    {483, "open engineering"},
    {484, "open Command Intelligence"},
    {485, "open communications"},
    {486, "take command (bridge)"},
    {487, "open the helm"},
    {488, "open tactical"},
    {489, "open astrogation"},
    {493, "call the turbolift"},
};

bool OnDeck(const Shell& s) { return s.inWorld && s.world.deckMode; }

// The loop does not stop at a match, so a later own object replaces an earlier one. The result
// points into the vector and is null when no object has the flag.
const net::DrawObject* OwnOf(const std::vector<net::DrawObject>& objects) {
  const net::DrawObject* own = nullptr;
  for (const net::DrawObject& o : objects)
    if (o.own) own = &o;
  return own;
}

void Toasts(Shell& s, ImVec2 d) {
  const std::vector<std::string>& toasts = s.worldPanels.toasts;
  if (toasts.empty()) return;
  // The pivot (0.5, 1) fixes the bottom edge, so the window grows upwards as messages are added.
  ImGui::SetNextWindowPos(ImVec2(d.x * 0.5f, d.y - 120 * s.scale), ImGuiCond_Always, ImVec2(0.5f, 1.0f));
  ImGui::SetNextWindowBgAlpha(0.55f);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                 ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoInputs;
  if (ImGui::Begin("##toasts", nullptr, flags))
    for (const std::string& t : toasts) ImGui::TextColored(ImVec4(1.0f, 0.85f, 0.45f, 1.0f), "%s", t.c_str());
  ImGui::End();
}

void Stations(Shell& s) {
  if (!(OnDeck(s) && s.open.stations)) return;
  ui::PushConsoleLook();
  ui::DrawStations(s.session, s.scale, &s.open.stations, &s.over.stationsTab, &s.open.intelligence,
                   &s.open.astrogation);
  ui::PopConsoleLook();
}

// The deck tile type under the avatar for the session, the faced fixture and its use hint.
void Faced(Shell& s, Ports& p, ImVec2 d) {
  // Cleared first, so each early return below leaves no faced fixture.
  s.ctl.facedType = 0;
  if (!s.world.deckMode) {
    s.session.deckType.exchange(0);
    return;
  }
  // The snapshot holds hundredths of a tile: 1250 becomes 12.5.
  const float x = static_cast<float>(s.snap.info.x) / 100, z = static_cast<float>(s.snap.info.z) / 100;
  // On a real deck tiles are centred on whole numbers, so 12.6 falls in tile 13; otherwise it
  // falls in tile 12. floor keeps this right below zero, where a cast would round towards zero.
  const float o = p.RealDeck() ? 0.5f : 0.0f;
  const int tx = static_cast<int>(std::floor(x + o)), tz = static_cast<int>(std::floor(z + o));
  // Published before the outside-view test, so the session's tile type stays current in that view
  // too.
  s.session.deckType.exchange(p.DeckType(s.world.deckLevel, tx, tz));
  if (s.outsideView) return;
  const render::WorldView::DeckFixture fx = p.NearFixture(x, z, 2.1f, true);
  if (fx.type == 0) return;
  // Set for both looks; the classic look skips only the hint.
  s.ctl.facedType = fx.type;
  if (s.classic) return;
  ImGui::SetNextWindowPos(ImVec2(d.x * 0.5f, d.y - 120 * s.scale), ImGuiCond_Always, ImVec2(0.5f, 1.0f));
  ImGui::SetNextWindowBgAlpha(0.55f);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing |
                                 ImGuiWindowFlags_NoInputs;
  if (ImGui::Begin("##usehint", nullptr, flags)) {
    ImGui::TextColored(ImVec4(0.55f, 0.85f, 1.0f, 1.0f), "%s", render::WorldView::FixtureName(fx.type));
    ImGui::SameLine();
    ImGui::Text("-  E to %s", UseVerb(fx.type));
  }
  ImGui::End();
}

// The classic look's box around the combat target; the target is dropped once the objects no longer hold it.
void TargetMarker(Shell& s, Ports& p, const std::vector<net::DrawObject>& objects, ImVec2 d) {
  if (s.ctl.cTarget == 0) return;
  const net::DrawObject* t = nullptr;
  for (const net::DrawObject& o : objects)
    if (o.id == s.ctl.cTarget) t = &o;
  if (!t) {
    // This runs before the view test below, so a vanished target is also dropped while the marker
    // is hidden.
    s.ctl.cTarget = 0;
    return;
  }
  if (s.outsideView || s.starMapOpen) return;
  float fx = 0, fy = 0, hx = 0, hy = 0;
  // Lifts 0 and 2 give the foot and head points; if either cannot be projected, the marker is
  // skipped but the target stays.
  if (!p.ScreenOf(*t, 0, d.x, d.y, &fx, &fy) || !p.ScreenOf(*t, 2.0f, d.x, d.y, &hx, &hy)) return;
  ImDrawList* l = ImGui::GetBackgroundDrawList();
  // Screen y grows downwards, hence foot minus head. A height of 100 gives a width of 50 and
  // corner strokes of 12.5; a height of 30 is held at width 24.
  const float h = fy - hy, w = std::max(h * 0.5f, 24.0f), c = w * 0.25f, cx = (fx + hx) * 0.5f;
  const float left = cx - w * 0.5f, right = cx + w * 0.5f;
  const ImU32 red = IM_COL32(255, 70, 50, 230);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const float x = i == 0 ? left : right, y = j == 0 ? hy : fy;
      const float sx = i == 0 ? c : -c, sy = j == 0 ? c : -c;  // towards the box centre
      l->AddLine(ImVec2(x, y), ImVec2(x + sx, y), red, 2);
      l->AddLine(ImVec2(x, y), ImVec2(x, y + sy), red, 2);
    }
  const char* name = t->name.empty() ? "Target" : t->name.c_str();
  const ImVec2 ts = ImGui::CalcTextSize(name);
  ui::DrawText(l, ImVec2(cx - ts.x * 0.5f, hy - ts.y - 14), IM_COL32(255, 190, 170, 255), name);
  if (t->maxHealth >= 1) {
    const float f = std::clamp(1.0f - static_cast<float>(t->damage) / static_cast<float>(t->maxHealth), 0.0f, 1.0f);
    l->AddRectFilled(ImVec2(cx - 40, hy - 11), ImVec2(cx + 40, hy - 5), IM_COL32(0, 0, 0, 170));
    l->AddRectFilled(ImVec2(cx - 40, hy - 11), ImVec2(cx - 40 + 80 * f, hy - 5), red);
  }
}

void ClassicHudStep(Shell& s, const std::vector<net::DrawObject>& objects) {
  const ui::HudState state = HudStateOf(s, objects);
  if (!s.hud.itemIcon) s.hud.itemIcon = ItemIconFn(s);
  ClassicAction(s, s.hud.Draw(state));
}

// The outline of the own deck in the top right corner, with the own position and the deck number.
void DeckMap(Shell& s, Ports& p, ImVec2 d) {
  const render::WorldView& v = s.world;
  if (s.classic || !OnDeck(s) || s.outsideView || v.holoSegs.empty()) return;
  const float* b = v.holoBounds;
  const float side = std::max(b[2] - b[0], b[3] - b[1]);
  if (!(side > 0) || !std::isfinite(side)) return;  // bounds without extent: nothing to scale by
  const float S = s.scale;
  const ImVec2 lo(d.x - 210 * S - 14 * S, 64 * S), hi(d.x - 14 * S, 274 * S);
  ImDrawList* l = ImGui::GetBackgroundDrawList();
  l->AddRectFilled(lo, hi, IM_COL32(6, 28, 40, 110), 6);
  l->AddRect(lo, hi, IM_COL32(90, 200, 235, 170), 6, 0, 1.5f * S);
  // The box is 210 wide with a margin of 10 on each side. Extents of 38 by 19 at scale 1 give k =
  // 5 and a drawing of 190 by 95, which the origin centres by moving it down 47.5.
  const float k = 190 * S / side;
  const ImVec2 origin(lo.x + 10 * S + (190 * S - (b[2] - b[0]) * k) * 0.5f,
                      74 * S + (190 * S - (b[3] - b[1]) * k) * 0.5f);
  auto at = [&](float x, float z) { return ImVec2(origin.x + (x - b[0]) * k, origin.y + (z - b[1]) * k); };
  for (const render::WorldView::HoloSeg& g : v.holoSegs) {
    if (g.kind == 0)
      l->AddLine(at(g.x0, g.z0), at(g.x1, g.z1), IM_COL32(110, 215, 245, 150), S);
    else
      l->AddLine(at(g.x0, g.z0), at(g.x1, g.z1), IM_COL32(255, 200, 60, 200), 1.6f * S);
  }
  const ImVec2 own = at(v.ownTile[0], v.ownTile[1]);
  l->AddCircleFilled(own, 3.5f * S, IM_COL32(120, 255, 150, 255));
  // The ring repeats every 3 seconds: at 1500 ms and scale 1 its radius is 8.5 and its alpha 100.
  // The remainder is taken before the cast because a large tick count would lose precision as a
  // float.
  const float t = static_cast<float>(p.Ticks() % 3000) / 3000.0f;
  l->AddCircle(own, S * (7 * t + 5), IM_COL32(120, 255, 150, static_cast<int>((1 - t) * 200)), 0, 1.5f * S);
  char text[24];
  // Levels count against the deck numbers: of 10 decks, level 0 shows as DECK 10 and level 9 as
  // DECK 1.
  std::snprintf(text, sizeof text, "DECK %d", v.deckCount - v.deckLevel);
  ui::DrawText(l, ImVec2(lo.x + 8 * S, 256 * S), IM_COL32(120, 215, 245, 200), text);
}

void Flash(Shell& s, Ports& p, ImVec2 d) {
  std::uint64_t& start = s.over.flashStart;
  if (!s.inWorld || start == 0) return;
  const double e = static_cast<double>(p.Ticks() - start) / kFlashMs;
  if (e >= 1 || e < 0) {
    start = 0;
    return;
  }
  // Squared fade: alpha 216 at the start, 54 after 225 ms.
  const int a = static_cast<int>((1 - e) * (1 - e) * 0.85 * 255);
  ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0, 0), d, IM_COL32(150, 215, 255, a));
}

void HealthStrip(Shell& s, Ports& p, const net::DrawObject* own, ImVec2 d) {
  if (s.classic || !s.inWorld || !own) return;
  const int m = static_cast<std::int32_t>(own->maxHealth), dmg = static_cast<std::int32_t>(own->damage);
  const int stun = static_cast<std::int32_t>(own->stun);
  if (m < 1) return;
  const float S = s.scale, b = d.y - 40 * S, x0 = 16 * S, full = 220 * S;
  ImDrawList* l = ImGui::GetBackgroundDrawList();
  l->AddRectFilled(ImVec2(x0 - 3, b - 18 * S), ImVec2(x0 + full + 3, b + 26 * S), IM_COL32(10, 14, 20, 150), 4);
  const std::string text = HealthText(m, dmg, stun);
  ui::DrawText(l, ImVec2(x0, b - 16 * S), IM_COL32(200, 220, 240, 230), text.c_str());
  l->AddRectFilled(ImVec2(x0, b), ImVec2(x0 + full, b + 9 * S), IM_COL32(40, 20, 20, 220), 2);
  // Damage 50 of 200 gives 0.75, a green bar of 165 of the 220 units.
  const float f = std::clamp(1.0f - static_cast<float>(dmg) / static_cast<float>(m), 0.0f, 1.0f);
  ImU32 col = IM_COL32(70, 210, 110, 255);
  if (!(f > 0.6f)) {
    if (f > 0.3f) {
      col = IM_COL32(230, 190, 60, 255);
    } else {
      // The alpha swings between 85 and 255, about once every 0.94 seconds, so it stays in the
      // range of a colour byte.
      const double pulse = std::sin(static_cast<double>(p.Ticks()) / 150) * 85 + 170;
      col = IM_COL32(230, 60, 50, static_cast<int>(pulse));
    }
  }
  l->AddRectFilled(ImVec2(x0, b), ImVec2(x0 + f * full, b + 9 * S), col, 2);
  // Stun is measured against the maximum health, so a stun equal to it fills the bar.
  const float st = std::clamp(static_cast<float>(stun) / static_cast<float>(m), 0.0f, 1.0f);
  l->AddRectFilled(ImVec2(x0, b + 9 * S + 3), ImVec2(x0 + full, b + 14.4f * S + 3), IM_COL32(20, 20, 40, 200), 2);
  l->AddRectFilled(ImVec2(x0, b + 9 * S + 3), ImVec2(x0 + st * full, b + 14.4f * S + 3), IM_COL32(110, 140, 255, 230),
                   2);
}

}  // namespace

const char* UseVerb(int type) {
  for (const Verb& v : kVerbs)
    if (v.type == type) return v.verb;
  return "energize";
}

// Maximum 100 with damage 30 and no stun gives "HEALTH 70/100   U medical". The buffer fits the
// longest text, 60 characters with three 11-character numbers.
std::string HealthText(int maxHealth, int damage, int stun) {
  char text[96];
  if (stun != 0)
    std::snprintf(text, sizeof text, "HEALTH %d/%d  stun %d   U medical", maxHealth - damage, maxHealth, stun);
  else
    std::snprintf(text, sizeof text, "HEALTH %d/%d   U medical", maxHealth - damage, maxHealth);
  return text;
}

ui::HudState HudStateOf(Shell& s, const std::vector<net::DrawObject>& objects) {
  ui::HudState h{};
  if (const net::DrawObject* own = OwnOf(objects)) {
    h.maxHealth = static_cast<std::int32_t>(own->maxHealth);
    h.damage = static_cast<std::int32_t>(own->damage);
    h.stun = static_cast<std::int32_t>(own->stun);
  }
  h.battle = s.ctl.cMode == 2 || s.ctl.cMode == 3;
  h.mode3 = s.ctl.cMode == 3;
  h.sheet = s.session.world.Stats();
  h.inventory = s.session.world.Inventory();
  h.yaw = s.world.yaw;
  return h;
}

void ClassicAction(Shell& s, int r) {
  Ports& p = PortsOf(s);
  switch (r) {
    case 1:
      // The panel flag here is toggled only when the side command reports false.
      if (!KeyPortsOf(s).SideCommand("backpack")) s.regular.backpack = !s.regular.backpack;
      break;
    case 2: {
      ui::GamePanels& g = s.panels;
      // Closes only when tab 0 is already showing; open on another tab, it switches to tab 0
      // instead.
      if (!g.pcdOpen || g.pcdTab != 0) {
        g.pcdOpen = true;
        g.pcdTab = 0;
        g.pcdTabRequest = 0;
      } else {
        g.pcdOpen = false;
      }
      break;
    }
    case 3: s.pcdWindow.open = !s.pcdWindow.open; break;
    case 4: {
      Controls& c = s.ctl;
      // Cycles 1, 2, 3 and back to 1, since 3 % 3 + 1 is 1; the new mode is what goes out in
      // message 134.
      c.cMode = c.cMode % 3 + 1;
      s.session.Raw(134, {static_cast<std::uint32_t>(c.cMode), 0, 0});
      if (c.cMode == 1) {
        s.session.Raw(117, {0, 0, 0});
        c.cTarget = 0;
      }
      p.Play(1, 0.6f);
      break;
    }
    case 5: s.open.actionList = !s.open.actionList; break;
    case 6:
      if (OnDeck(s)) s.bridgeOpen = !s.bridgeOpen;
      break;
    case 7:
      if (s.starOk) s.starMapOpen = !s.starMapOpen;
      break;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      // Results 11 to 15 send 1 to 5 as the second value.
      s.session.Raw(153, {kRightHand, static_cast<std::uint32_t>(r - 10)});
      p.Play(0, 0.6f);
      break;
    default: break;
  }
}

void Overlays(Shell& s) {
  if (!s.inWorld) {
    s.ctl.facedType = 0;
    s.session.deckType.exchange(0);
    return;
  }
  Ports& p = PortsOf(s);
  const ImVec2 d = ImGui::GetIO().DisplaySize;
  const std::vector<net::DrawObject>& objects = s.session.view.Objects();
  Toasts(s, d);
  Stations(s);
  Faced(s, p, d);
  if (s.classic) {
    TargetMarker(s, p, objects, d);
    ClassicHudStep(s, objects);
  }
  DeckMap(s, p, d);
  Flash(s, p, d);
  HealthStrip(s, p, OwnOf(objects), d);
}

void DeckChangeCheck(Shell& s) {
  // Returning here keeps lastDeck, so coming back to deck mode on another level still counts as a
  // change.
  if (!s.world.deckMode) return;
  const int level = s.world.deckLevel;
  OverlayState& o = s.over;
  if (s.inWorld && level != o.lastDeck && o.lastDeck != kNoDeck) {
    Ports& p = PortsOf(s);
    if (s.session.ownCar.load() == 0) p.Play(8, 0.5f);
    // 0 means no flash, so a clock reading of 0 is stored as 1.
    o.flashStart = std::max<std::uint64_t>(p.Ticks(), 1);
  }
  // Stored outside the world too, so a level already seen before entering does not start a flash.
  o.lastDeck = level;
}

}  // namespace app
