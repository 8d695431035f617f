// The navigation routes window: the own ship's waypoint route as the server last sent it (polled every 4 s while
// the window is drawn aboard), its editing and the autopilot's engage commands.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "imgui.h"
#include "net/Session.h"
#include "ui/windows/ShipSideFrame.h"
#include "ui/windows/Windows.h"

namespace ui {

namespace {

constexpr int kWaypoints = 20;
constexpr std::uint32_t kClearSlot = 0xFFFFFFFFu;

// One waypoint of the route record: five words from 4 + 20 i.
struct Waypoint {
  std::int32_t x = 0, y = 0, z = 0;
  std::uint32_t system = 0;  // below 2: the present system
  bool used = false;
};

std::uint32_t WordOf(const net::World::RouteData& r, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, r.bytes.data() + at, 4);
  return v;
}

Waypoint WaypointOf(const net::World::RouteData& r, int i) {
  const std::size_t b = 4 + 20 * static_cast<std::size_t>(i);
  Waypoint w;
  w.x = static_cast<std::int32_t>(WordOf(r, b));
  w.y = static_cast<std::int32_t>(WordOf(r, b + 4));
  w.z = static_cast<std::int32_t>(WordOf(r, b + 8));
  w.system = WordOf(r, b + 12);
  w.used = WordOf(r, b + 16) != 0;
  return w;
}

}  // namespace

void ShipSide::Routes(net::Session& session, float scale, bool* open) {
  if (!side::Begin("Navigation Routes", open, 700, 520, scale)) return;
  const std::uint32_t ship = side::ShipId(session);
  if (ship == 0) {
    ImGui::TextWrapped("Not aboard a ship.");
    side::End();
    return;
  }
  // One poll time for the whole program; a clock behind it (a new interface context) starts it over.
  static double t0 = 0;
  const double now = ImGui::GetTime();
  if (now - t0 > 4 || now < t0) {
    t0 = now;
    session.Raw(354, {});
  }
  const net::World::RouteData route = session.world.RoutesView();
  const std::int32_t current = static_cast<std::int32_t>(WordOf(route, 0));
  ImGui::TextColored(side::kHeading, "WAYPOINT ROUTE (autopilot follows it system to system)   current: %lld",
                     static_cast<long long>(current) + 1);

  if (ImGui::BeginTable("##wp", 5, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders)) {
    ImGui::TableSetupColumn("#", ImGuiTableColumnFlags_WidthFixed, 30 * scale);
    ImGui::TableSetupColumn("System");
    ImGui::TableSetupColumn("Position");
    ImGui::TableSetupColumn("State");
    ImGui::TableSetupColumn("");
    ImGui::TableHeadersRow();
    for (int i = 0; i < kWaypoints; ++i) {
      const Waypoint w = WaypointOf(route, i);
      if (!w.used) continue;
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::Text("%d", i + 1);
      ImGui::TableNextColumn();
      if (w.system < 2)
        ImGui::TextUnformatted("in-system");
      else
        ImGui::Text("system %u", w.system);
      ImGui::TableNextColumn();
      ImGui::Text("%d %d %d", w.x, w.y, w.z);
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(i < current ? "done" : i == current ? "current" : "pending");
      ImGui::TableNextColumn();
      ImGui::PushID(i);
      if (ImGui::SmallButton("ENGAGE")) session.Raw(191, {4, static_cast<std::uint32_t>(i), 0, 0});
      ImGui::PopID();
    }
    ImGui::EndTable();
  }

  ImGui::SeparatorText("Add / edit a waypoint");
  // Kept within 1 to 20 before it is shown too: an untouched slot of 0 would go out as the clearing slot.
  wpSlot = std::clamp(wpSlot, 1, kWaypoints);
  ImGui::SetNextItemWidth(70 * scale);
  if (ImGui::InputInt("slot", &wpSlot)) wpSlot = std::clamp(wpSlot, 1, kWaypoints);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(110 * scale);
  ImGui::InputInt("system id", &wpSystem);
  ImGui::SameLine();
  if (ImGui::Button("SET WAYPOINT"))
    session.Raw(355, {ship, static_cast<std::uint32_t>(wpSlot - 1), static_cast<std::uint32_t>(wpX),
                      static_cast<std::uint32_t>(wpY), static_cast<std::uint32_t>(wpZ),
                      static_cast<std::uint32_t>(wpSystem), 1});
  ImGui::SetNextItemWidth(90 * scale);
  ImGui::InputInt("x", &wpX);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(90 * scale);
  ImGui::InputInt("y", &wpY);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(90 * scale);
  ImGui::InputInt("z", &wpZ);

  if (ImGui::Button("CLEAR ROUTE")) session.Raw(355, {ship, kClearSlot, 0, 0, 0, 0, 1});
  ImGui::SameLine();
  if (ImGui::Button("ENGAGE FROM 1")) session.Raw(191, {4, 0, 0, 0});
  ImGui::SameLine();
  if (ImGui::Button("Refresh")) session.Raw(354, {});
  side::Output(session, scale, "##rtout", 90);
  side::End();
}

}  // namespace ui
