// The field window: approach and landing requests, and the objects near the player (vehicles, corpses, items and on
// request people), nearest first, with the commands for the one picked.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "imgui.h"
#include "net/Session.h"
#include "ui/base/Label.h"
#include "ui/windows/ShipSideFrame.h"
#include "ui/windows/Windows.h"

namespace ui {

namespace {

constexpr std::uint32_t kPerson = 5;
// Limits the rows drawn, not the rows collected. As the list is sorted first, these are the 60
// nearest.
constexpr std::size_t kDrawn = 60;

// A copy of what the window needs from a draw object, with its distance added, so that sorting
// does not touch the view's own list. The position stays in world units, 100 to a tile.
struct NearRow {
  std::uint32_t id = 0, kind = 0, model = 0;
  float x = 0, height = 0, z = 0;
  std::string name;
  float distance = 0;  // tiles
};

// A position as a walk order's int: clamped into the range, then truncated.
int ToInt(float v) {
  // A NaN passes through clamp unchanged, and casting it to int is undefined.
  if (std::isnan(v)) return 0;
  // The limits are compared as doubles because a float cannot hold INT_MAX: it rounds up to
  // 2147483648, which no longer fits an int. Truncation goes toward zero, so -12.7 gives -12.
  return static_cast<int>(
      std::clamp(static_cast<double>(v), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Distance is measured on the ground plane alone; height is carried along but does not count.
std::vector<NearRow> Rows(const std::vector<net::DrawObject>& objects, int ownX, int ownZ, float radius, bool people) {
  std::vector<NearRow> rows;
  for (const net::DrawObject& o : objects) {
    if (o.own || (o.kind == kPerson && !people)) continue;
    const double dx = static_cast<double>(o.x) - ownX, dz = static_cast<double>(o.z) - ownZ;
    // Offsets of 300 and 400 make 500 units, or 5 tiles.
    const double d = std::sqrt(dx * dx + dz * dz) / 100;  // hundredths of a tile
    // Written as a negation so that a NaN distance is dropped too. One let through would break the
    // ordering std::sort relies on.
    if (!(d <= radius)) continue;
    rows.push_back(NearRow{o.id, o.kind, o.model, o.x, o.height, o.z, o.name, static_cast<float>(d)});
  }
  std::sort(rows.begin(), rows.end(), [](const NearRow& a, const NearRow& b) { return a.distance < b.distance; });
  return rows;
}

}  // namespace

void ShipSide::Field(net::Session& session, float scale, bool* open) {
  if (!side::Begin("Landing / Vehicles / Corpses  (Alt+V)", open, 560, 430, scale)) return;
  ImGui::SeparatorText("Landing");
  if (ImGui::Button("REQUEST APPROACH")) session.Raw(206, {0});
  ImGui::SameLine();
  if (ImGui::Button("LAND / TAKE OFF")) session.Raw(144, {0, 0});
  ImGui::SameLine();
  ImGui::TextDisabled("%s", "0xce / 0x90 - the server answers in the chat window");

  ImGui::SeparatorText("Nearby objects");
  const net::WorldInfo spot = session.Get().info;
  ImGui::SetNextItemWidth(140 * scale);
  ImGui::SliderFloat("radius (tiles)", &nearbyRadius, 2, 30, "%.3f");
  ImGui::SameLine();
  ImGui::Checkbox("people", &showPeople);
  const std::vector<NearRow> rows = Rows(session.view.Objects(), spot.x, spot.z, nearbyRadius, showPeople);

  bool selectionDrawn = false;
  // The negative height leaves 64 scaled pixels under the list for the buttons and the note.
  ImGui::BeginChild("##fieldrows", ImVec2(0, -64 * scale), ImGuiChildFlags_Borders);
  if (rows.empty()) ImGui::TextDisabled("%s", "Nothing within that radius.");
  for (std::size_t i = 0; i < rows.size() && i < kDrawn; ++i) {
    const NearRow& r = rows[i];
    const std::string name = r.name.empty() ? "object type " + std::to_string(r.model) : r.name;
    ImGui::PushID(static_cast<int>(i));
    // The selection is held by object id, not by row, so it stays on its object when the order
    // changes as things move.
    if (ImGui::Selectable(LabelF("near", "%s   kind %u   %.1f tiles", name.c_str(), r.kind, r.distance),
                          r.id == nearbySel))
      nearbySel = r.id;
    ImGui::PopID();
    // Tested after the click, so a row picked in this frame already counts as drawn.
    if (r.id == nearbySel) selectionDrawn = true;
  }
  ImGui::EndChild();
  // A selection lasts only while its row is drawn. If the object leaves the radius, is filtered
  // out or falls to 61st place, the commands below are disabled instead of acting on something no
  // longer listed.
  if (!selectionDrawn) nearbySel = 0;

  const std::uint32_t sel = nearbySel;
  ImGui::BeginDisabled(sel == 0);
  // BOARD and LEAVE are one message; the second word is 1 to board and 0 to leave.
  if (ImGui::Button("BOARD")) session.Raw(132, {sel, 1, 0});
  ImGui::SameLine();
  if (ImGui::Button("LEAVE")) session.Raw(132, {sel, 0, 0});
  ImGui::SameLine();
  if (ImGui::Button("SEARCH / BUTCHER")) session.Raw(221, {sel});
  ImGui::SameLine();
  if (ImGui::Button("USE")) session.Raw(118, {sel});
  ImGui::SameLine();
  if (ImGui::Button("EXAMINE")) session.Raw(129, {sel});
  ImGui::SameLine();
  // The position is looked up in this frame's rows, so the walk goes to where the object is now,
  // not where it was when picked.
  if (ImGui::Button("GO TO"))
    for (const NearRow& r : rows)
      if (r.id == sel) session.WalkTo(ToInt(r.x), ToInt(r.height), ToInt(r.z), true, 0);
  ImGui::EndDisabled();
  ImGui::TextDisabled("%s",
                      "Pick the object first. Payload layouts for BOARD / LEAVE / SEARCH are from the server handlers, "
                      "not yet seen live.");
  side::End();
}

}  // namespace ui
