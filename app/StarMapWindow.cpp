/*
 * Draws the map window, the hints and the labels from state that the shell and the 3D views
 * prepared earlier. StarMapWindow changes the map's centre and selection in place and can send a
 * helm destination through the session. PlaceHints takes the landmark from the world view and the
 * own position from the snapshot. ScreenLabels filters the frame's labels through LabelShown
 * before drawing them. MapAndHints runs the three in order, so a map closed by its own button
 * already counts as closed for the labels of that pass.
 */
#include "app/StarMapWindow.h"

#include <cmath>
#include <cstdio>

#include "app/Shell.h"
#include "ui/base/DrawText.h"

namespace app {

namespace {

// The own ship among the space contacts, or null.
const net::SpaceContact* OwnShip(const net::SpaceInfo& sp) {
  for (const net::SpaceContact& c : sp.contacts)
    if (c.id == sp.ownShip) return &c;
  return nullptr;
}

// Does not check i: callers must pass a valid star index, as both the search and the selection
// test do.
void Focus(render::StarMap& m, int i) {
  m.centre[0] = m.xs[i];
  m.centre[1] = m.ys[i];
  m.centre[2] = m.zs[i];
}

// NoInputs lets the mouse through to whatever lies under the hint, so a hint never blocks dragging
// the view.
constexpr ImGuiWindowFlags kHintFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs;

}  // namespace

// Kind 4 with the name "Market" gives "Market - press G to shop". Kinds without a form of their
// own, such as 3, show the name alone.
std::string NearText(int kind, const std::string& name) {
  const char* form = "%s";
  switch (kind) {
    case 0: return "";
    case 1:
    case 2: form = "%s - press G to bank"; break;
    case 4: form = "%s - press G to shop"; break;
    case 5: form = "%s - press G for assignments"; break;
    default: break;
  }
  // The first call only measures and the second writes, so a name of any length fits. A negative
  // result, meaning an error, leaves the text empty.
  const int n = std::snprintf(nullptr, 0, form, name.c_str());
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  // The extra byte is for the terminating null, which lands on the one the string already keeps
  // after its last character.
  std::snprintf(out.data(), out.size() + 1, form, name.c_str());
  return out;
}

// The distance limit of 40 is waived for the own label and in the wide views. The pointer area
// reaches further down than up: at scale 1 a label at (100, 200) shows for a mouse from 60 to 140
// across and 175 to 330 down.
bool LabelShown(const render::ScreenLabel& l, bool wide, bool pointerOnly, ImVec2 mouse, float s) {
  if (!wide && !(l.distance <= 40 || l.own)) return false;
  if (pointerOnly) {
    if (l.own) return false;
    if (!(std::fabs(mouse.x - l.x) <= 40 * s && mouse.y >= l.y - 25 * s && mouse.y <= l.y + 130 * s)) return false;
  }
  return true;
}

void StarMapWindow(Shell& s) {
  if (!(s.inWorld && s.starMapOpen)) return;
  const float S = s.scale;
  render::StarMap& m = s.starMap;
  ImGui::SetNextWindowPos(ImVec2(16 * S, 60 * S), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(330 * S, 230 * S), ImGuiCond_FirstUseEver);
  // The close button clears starMapOpen through the pointer. Begin returns false when the window
  // is collapsed, and End is due in that case too.
  if (!ImGui::Begin("Star map (M)", &s.starMapOpen)) {
    ImGui::End();
    return;
  }
  ImGui::TextDisabled("%d systems. Drag to turn, wheel to zoom, click a star.", static_cast<int>(m.ids.size()));
  ImGui::SetNextItemWidth(200 * S);
  if (ImGui::InputTextWithHint("##mapfind", "find a system...", s.mapFind, sizeof s.mapFind,
                               ImGuiInputTextFlags_EnterReturnsTrue)) {
    const int i = m.Find(s.mapFind);
    // A search without a match leaves the selection and the centre as they were.
    if (i >= 0) {
      m.sel = i;
      Focus(m, i);
    }
  }
  const net::SpaceInfo& sp = s.session.view.Space();
  const net::SpaceContact* own = OwnShip(sp);
  // Scales the ship's position to the map's units, so 2500000 becomes 2.5. The zeros used without
  // an own ship are never shown, since each use below tests own first.
  const double ox = own ? own->galX / 1e6 : 0, oy = own ? own->galY / 1e6 : 0, oz = own ? own->galZ / 1e6 : 0;
  if (own && ImGui::SmallButton("Centre on our ship")) {
    m.centre[0] = ox;
    m.centre[1] = oy;
    m.centre[2] = oz;
  }
  // The range check protects both the index into ids and the call to Focus.
  if (m.sel >= 0 && m.sel < static_cast<int>(m.ids.size())) {
    ImGui::Separator();
    ImGui::TextUnformatted(m.SelName().c_str());
    ImGui::TextDisabled("star %s", m.SelSpectral().c_str());
    if (own) ImGui::Text("%.2f ly from us", m.SelDist(ox, oy, oz));
    if (ImGui::Button("Centre")) Focus(m, m.sel);
    if (own && s.world.deckMode) {
      ImGui::SameLine();
      if (ImGui::Button("Set as Helm destination")) s.session.Raw(183, {m.ids[m.sel], 0});
    }
  }
  ImGui::End();
}

void PlaceHints(Shell& s) {
  if (!s.inWorld) return;
  std::string name;
  const int kind = s.world.NearLandmark(static_cast<float>(s.snap.info.x), static_cast<float>(s.snap.info.z), &name);
  if (kind != 0) {
    // The pivot of 0.5 centres the hint on this point: in a window 1000 high its middle lies at
    // 780.
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(s.w) * 0.5f, static_cast<float>(s.h) * 0.78f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowBgAlpha(0.65f);
    if (ImGui::Begin("##near", nullptr, kHintFlags)) ImGui::TextUnformatted(NearText(kind, name).c_str());
    ImGui::End();
  }
  const bool aboard = s.world.deckMode;
  if (s.classic || !(s.outsideView || aboard)) return;
  const float W = ImGui::GetIO().DisplaySize.x;
  ImGui::SetNextWindowPos(ImVec2(W * 0.5f, 12 * s.scale), ImGuiCond_Always, ImVec2(0.5f, 0));
  ImGui::SetNextWindowBgAlpha(0.5f);
  if (ImGui::Begin("##viewhint", nullptr, kHintFlags)) {
    // Deck numbers run against the level: with five decks, level 0 is shown as deck 5 and level 4
    // as deck 1.
    if (s.outsideView)
      ImGui::TextUnformatted(
          "Outside view - drag to look, wheel to zoom | V aboard  N helm  T tactical  J engineering  C trade  M map");
    else
      ImGui::Text(
          "Aboard, deck %d | V outside  N helm  T tactical  J engineering  B bridge  C trade  M map  E use  P first "
          "person  U medical",
          s.world.deckCount - s.world.deckLevel);
  }
  ImGui::End();
}

void ScreenLabels(Shell& s) {
  if (!s.inWorld || s.labels.empty()) return;
  // The background list is drawn behind all windows, so labels never cover the interface.
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  const bool wide = s.outsideView || s.starMapOpen;
  const bool pointerOnly = s.classic && !s.starMapOpen;
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  for (const render::ScreenLabel& l : s.labels) {
    if (!LabelShown(l, wide, pointerOnly, mouse, s.scale)) continue;
    const char* t = l.text.c_str();
    const ImVec2 size = ImGui::CalcTextSize(t);
    // The label's point is the middle of the text's bottom edge, so the text stands above it.
    const ImVec2 at(l.x - size.x * 0.5f, l.y - size.y);
    // The dark copy, one pixel down and right, goes first so that the coloured text lies over it.
    ui::DrawText(dl, ImVec2(at.x + 1, at.y + 1), IM_COL32(0, 0, 0, 220), t);
    ui::DrawText(dl, at, l.own ? IM_COL32(255, 210, 90, 255) : IM_COL32(230, 235, 245, 235), t);
  }
}

void MapAndHints(Shell& s) {
  StarMapWindow(s);
  PlaceHints(s);
  ScreenLabels(s);
}

}  // namespace app
