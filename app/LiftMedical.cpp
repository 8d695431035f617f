// The ride sounds, the turbolift window with its deck map and the medical window.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <string>

#include "app/Ports.h"
#include "app/Shell.h"
#include "app/ShellWindows.h"
#include "imgui.h"
#include "ui/base/DrawText.h"
#include "ui/panels/Skin.h"

namespace app {

namespace {

constexpr const char* kTag = "[VL] ";
// Must equal the length of kTag, its closing space included: SickbayLine and MedicalWindow both
// cut this many characters from the front of a tagged line.
constexpr std::size_t kTagLen = 5;
constexpr std::size_t kChatLines = 60;

// The last object of the copy that is the own one.
const net::DrawObject* OwnOf(const std::vector<net::DrawObject>& objects) {
  const net::DrawObject* own = nullptr;
  for (const net::DrawObject& o : objects)
    if (o.own) own = &o;
  return own;
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The tag has to stand at position 0, and one of the words must follow it. The search is
// case-sensitive; "reatment" lacks its first letter, so both "Treatment" and "treatment" match.
bool SickbayLine(const std::string& text) {
  if (text.rfind(kTag, 0) != 0) return false;
  const std::string rest = text.substr(kTagLen);
  for (const char* word : {"Medical", "reatment", "biobed", "first aid"})
    if (rest.find(word) != std::string::npos) return true;
  return false;
}

// The deck map beside the keys: tiles of the shown level merged into runs, the cars on it and the title.
void DeckMap(Shell& s, const ImVec2& origin, float left, float side, int shown, bool moving,
             const std::vector<net::World::LiftCar>* cars, std::uint32_t ridden) {
  const float S = s.scale;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float top = origin.y;
  dl->AddRect(ImVec2(left, top), ImVec2(left + side, top + side), IM_COL32(200, 200, 200, 255), 0, 0, 1);

  const int n = std::max(s.world.deckSide, 0);
  // Keeps each DeckCell answer, so the bounds found here and the runs drawn below rest on the same
  // values.
  std::vector<int> cells(static_cast<std::size_t>(n) * n);
  int minX = INT_MAX, maxX = INT_MIN, minZ = INT_MAX, maxZ = INT_MIN;
  Ports& p = PortsOf(s);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const int v = p.DeckCell(shown, x, z);
      cells[static_cast<std::size_t>(z) * n + x] = v;
      if (v == 0) continue;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minZ = std::min(minZ, z);
      maxZ = std::max(maxZ, z);
    }
  const bool tiles = minX <= maxX;
  if (!tiles) {  // no walkable tile: the cars are placed over the whole deck
    minX = minZ = 0;
    // With n = 0 both ends are 0, which still gives a span of one tile and keeps the division for
    // cell away from zero.
    maxX = maxZ = std::max(n, 1) - 1;
  }
  const int spanX = maxX - minX + 1, spanZ = maxZ - minZ + 1;
  // The longer span sets the tile size, so tiles stay square. With S = 1, side = 260 and a span of
  // 20, a tile is 226 / 20 = 11.3 wide, which leaves 17 free on the left and right; off also
  // subtracts the first used tile, so the occupied part is centred.
  const float cell = (side - 34 * S) / static_cast<float>(std::max(spanX, spanZ));
  const ImVec2 off(left + (side - spanX * cell) * 0.5f - minX * cell,
                   top + 24 * S + ((side - 30 * S) - spanZ * cell) * 0.5f - minZ * cell);
  if (tiles)
    for (int z = minZ; z <= maxZ; ++z)
      for (int x = minX; x <= maxX;) {
        const int v = cells[static_cast<std::size_t>(z) * n + x];
        // Extends the run while the value stays the same: a row 1 1 1 2 0 becomes one rectangle
        // over tiles 0 to 2 and one over tile 3, and the 0 draws nothing. Continuing at x1 visits
        // each tile once.
        int x1 = x + 1;
        while (x1 <= maxX && cells[static_cast<std::size_t>(z) * n + x1] == v) ++x1;
        if (v != 0)
          dl->AddRectFilled(ImVec2(off.x + x * cell, off.y + z * cell),
                            ImVec2(off.x + x1 * cell, off.y + (z + 1) * cell),
                            v == 2 ? IM_COL32(230, 120, 30, 255) : IM_COL32(20, 40, 150, 255));
        x = x1;
      }
  if (cars)
    for (const net::World::LiftCar& c : *cars)
      dl->AddCircleFilled(ImVec2(off.x + (c.x / 100 + 0.5f) * cell, off.y + (c.z / 100 + 0.5f) * cell), 4 * S,
                          c.id == ridden ? IM_COL32(60, 255, 60, 255) : IM_COL32(60, 230, 230, 255));
  char title[32];
  std::snprintf(title, sizeof title, moving ? "Deck %d ..." : "Deck %d", s.world.deckCount - shown);
  ui::DrawText(dl, ImVec2(left + 6 * S, top + 3 * S), IM_COL32(240, 230, 40, 255), title);
}

}  // namespace

// Rounds each car's target to the nearest level, 100 units apart: 149 gives level 1, 150 gives
// level 2. The map orders the levels upwards; within a level the sort by z, then x, keeps the
// order of the keys independent of the order in the input list.
std::map<int, std::vector<net::World::LiftCar>> LiftGroups(const std::vector<net::World::LiftCar>& cars) {
  std::map<int, std::vector<net::World::LiftCar>> out;
  for (const net::World::LiftCar& c : cars) out[(c.target + 50) / 100].push_back(c);
  for (auto& [level, group] : out)
    std::sort(group.begin(), group.end(), [](const net::World::LiftCar& a, const net::World::LiftCar& b) {
      return a.z != b.z ? a.z < b.z : a.x < b.x;
    });
  return out;
}

// Compares the ridden car and its moving flag with the values kept from the previous call and acts
// only on a change. Boarding from 0 opens the window; going straight from one car to another
// neither reopens it nor plays the boarding sound. Outside the world the car counts as 0, so
// leaving the world closes the window too.
void RideTracking(Shell& s) {
  Ports& p = PortsOf(s);
  Controls& c = s.ctl;
  const std::uint32_t r = s.inWorld ? s.session.ownCar.load() : 0;
  if (r != c.rideWas) {
    if (c.rideWas == 0 && r != 0) {
      s.open.lift = true;
      if (!p.PlayWav(3046, 0.8f)) p.Play(1, 0.7f);
    }
    if (r == 0) s.open.lift = false;
    c.rideWas = r;
  }
  const bool v = s.session.carMoving.load();
  if (v != c.mvWas) {
    if (v) {
      p.Play(8, 0.9f);
      p.Loop(16057, 0.8f);
    } else {
      // The loop is ended even when nobody rides any more; the arrival sound needs a car still
      // ridden.
      p.Loop(16057, 0);
      if (r != 0 && !p.PlayWav(16058, 0.9f)) p.Play(1, 0.7f);
    }
    c.mvWas = v;
  }
}

// Draws one row of keys for each level and the deck map beside them. Closing the window clears
// s.open.lift, and since RideTracking sets it just on boarding, it stays closed for the rest of
// that ride.
void TurboliftWindow(Shell& s, bool moving) {
  net::Session& ses = s.session;
  const std::uint32_t r = s.inWorld ? ses.ownCar.load() : 0;
  if (!(r != 0 && s.open.lift && s.inWorld && s.world.deckMode)) return;
  const std::map<int, std::vector<net::World::LiftCar>> groups = LiftGroups(ses.world.Lifts());
  std::size_t n = 1;
  for (const auto& [level, group] : groups) n = std::max(n, group.size());
  const std::size_t g = groups.size();

  const ImVec2 d = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(d.x * 0.5f, d.y * 0.12f), ImGuiCond_Appearing, ImVec2(0.5f, 0));
  if (!ImGui::Begin("Turbolift", &s.open.lift, ImGuiWindowFlags_AlwaysAutoResize)) {
    // Dear ImGui wants End for every Begin, also when Begin returns false.
    ImGui::End();
    return;
  }
  const float S = s.scale;
  const ui::skin::Layout l{ImGui::GetCursorScreenPos(), S};
  int shown = s.world.deckLevel;
  int row = 0;
  for (auto it = groups.rbegin(); it != groups.rend(); ++it, ++row) {
    const int level = it->first;
    char label[16];
    // Decks are numbered from the top while levels count from the bottom: with deckCount 10, level
    // 9 reads "1" and level 0 reads "10". The reverse walk over the groups puts the highest level
    // in the first row.
    std::snprintf(label, sizeof label, "%d", s.world.deckCount - level);
    for (std::size_t i = 0; i < it->second.size(); ++i) {
      const net::World::LiftCar& car = it->second[i];
      char id[16];
      // The keys of a row share one label, so the car's number tells them apart.
      std::snprintf(id, sizeof id, "%u", car.id);
      const bool ridden = car.id == r;
      const bool clicked = ui::skin::Lcd(l, id, label, 38.0f * i, 31.0f * row, 34, 27, ridden ? 0 : 1, ridden);
      // Hovering a key previews its level on the map for this frame; otherwise the map shows the
      // current deck.
      if (ImGui::IsItemHovered()) shown = level;
      // A request goes out only when none is pending (-1) and the car stood still both at the
      // start of the frame and now.
      if (clicked && !ridden && !moving && ses.liftTarget.load() == -1 && !ses.carMoving.load()) {
        ses.liftX.exchange(car.x);
        ses.liftZ.exchange(car.z);
        // Written after both coordinates, so a reader that waits for the target to leave -1 finds
        // the x and z that belong to it.
        ses.liftTarget.exchange(level);
      }
    }
  }
  const float keys = n * 38 * S + 10 * S;
  // The map grows with the rows but not below 260: at S = 1, eight levels need 248 and get 260,
  // nine get 279.
  const float side = std::max(g * 31 * S, 260 * S);
  const auto cars = groups.find(shown);
  DeckMap(s, l.origin, l.origin.x + keys, side, shown, moving, cars == groups.end() ? nullptr : &cars->second, r);
  ImGui::SetCursorScreenPos(l.origin);
  // The map is drawn straight into the draw list, which takes up no layout space; this item
  // reserves it so the auto-sized window fits the keys and the map.
  ImGui::Dummy(ImVec2(side + keys, side));
  ImGui::End();
}

void MedicalWindow(Shell& s, const std::vector<net::DrawObject>& objects) {
  if (!(s.inWorld && s.open.medical)) return;
  const float S = s.scale;
  ImGui::SetNextWindowSize(ImVec2(440 * S, 380 * S), ImGuiCond_FirstUseEver);
  if (!ImGui::Begin("Medical (U)", &s.open.medical)) {
    ImGui::End();
    return;
  }
  net::Session& ses = s.session;
  Ports& p = PortsOf(s);
  const net::DrawObject* own = OwnOf(objects);
  // A maximum of at least 1 also keeps the divisions by m valid. With 50 damage out of 200 the bar
  // stands at 0.75.
  if (own && own->maxHealth >= 1) {
    const float m = static_cast<float>(own->maxHealth);
    ImGui::Text("Health %d / %d", static_cast<int>(own->maxHealth - own->damage), static_cast<int>(own->maxHealth));
    ImGui::ProgressBar(Clamp01(1 - own->damage / m), ImVec2(-FLT_MIN, 0), "");
    ImGui::Text("Stun %d", static_cast<int>(own->stun));
    ImGui::ProgressBar(Clamp01(own->stun / m), ImVec2(-FLT_MIN, 0), "");
  }
  if (ImGui::Button("Status")) ses.Say("/sickbay", -1);
  ImGui::SameLine();
  if (ImGui::Button("Treat me (biobed / first aid)")) {
    ses.Say("/sickbay treat", -1);
    p.Play(1, 0.7f);
  }
  ImGui::SameLine();
  if (ImGui::Button("Stop")) ses.Say("/sickbay stop", -1);
  ImGui::TextDisabled("Wounds only heal with treatment: a ship's sickbay is fastest; medical crew aboard speed it up.");

  ImGui::SeparatorText("People near you who need help");
  int rows = 0;
  if (own)
    for (const net::DrawObject& o : objects) {
      if (&o == own || o.own || o.kind != 5 || o.maxHealth < 1 || (o.damage < 1 && o.stun < 1)) continue;
      const float dx = (o.x - own->x) / 100, dz = (o.z - own->z) / 100;
      // Compares squares, so 144 means 12 tiles: offsets of 9 and 7 give 130 and are listed, 9 and
      // 8 give 145 and are not.
      if (dx * dx + dz * dz > 144) continue;
      ++rows;
      // The button labels repeat in each row; the object's id keeps their ImGui ids distinct.
      ImGui::PushID(static_cast<int>(o.id));
      ImGui::Text("%s  %d/%d", o.name.empty() ? "someone" : o.name.c_str(), static_cast<int>(o.maxHealth - o.damage),
                  static_cast<int>(o.maxHealth));
      ImGui::SameLine();
      if (ImGui::SmallButton("Treat")) {
        ses.Raw(214, {o.id, 0, 0, 0});
        p.Play(1, 0.6f);
      }
      ImGui::SameLine();
      if (ImGui::SmallButton("Surgery")) {
        ses.Raw(214, {o.id, 1, 0, 0});
        p.Play(1, 0.6f);
      }
      ImGui::PopID();
    }
  if (rows == 0) ImGui::TextDisabled("Nobody nearby is hurt.");

  const std::vector<net::ChatLine> chat = ses.world.ChatTail(kChatLines);
  ImGui::SeparatorText("Sickbay");
  int shown = 0;
  // Walks from the back of the tail and stops after three matching lines.
  for (auto it = chat.rbegin(); it != chat.rend() && shown < 3; ++it) {
    if (!SickbayLine(it->text)) continue;
    ++shown;
    // The offset stays inside the text because SickbayLine has matched the tag. Passing the line
    // through "%s" keeps percent signs in chat from being read as a format.
    ImGui::TextWrapped("%s", it->text.c_str() + kTagLen);
  }
  ImGui::End();
}

void ShellWindows(Shell& s) {
  const bool moving = s.session.carMoving.load();  // the car's flag at the start of the frame
  // Runs before the world check, so the ride sounds and the window flag are also settled in the
  // frame after the world is left.
  RideTracking(s);
  if (!s.inWorld) return;
  TurboliftWindow(s, moving);
  const std::vector<net::DrawObject>& objects = s.session.view.Objects();
  MedicalWindow(s, objects);
  CombatWindow(s, objects);
  if (s.bridgeOpen && s.world.deckMode) BridgeWindow(s, s.session.view.Space());
}

}  // namespace app
