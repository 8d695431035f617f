// The older-look engineering window: the engineering console's orders with the standard widgets, the installed
// systems, the component catalogue, the damage report, the refit time and the fuel gauges.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "imgui.h"
#include "net/Session.h"
#include "ui/panels/GamePanels.h"
#include "ui/panels/ShipRecord.h"

namespace ui {

// Each frame redraws the window from the ship record, so an order shows its effect only once the
// record changes. Slider and mode orders go out as Raw messages, repair orders as spoken lines.
// What lasts between frames is the slider values in sysSetting and the chosen catalogue family.
void GamePanels::EngineeringClassic(net::Session& session, float scale, bool* open) {
  static const auto& gn = kGeneratorNames;
  static const auto& an = kCategoryNames;
  static const auto& slotName = kSlotNames;
  static const auto& sys = kRepairSlots;
  static const std::array<const char*, 18> fams = {
      "all",   "reactor",    "engine", "aux",    "shields", "computer",   "sensors", "tractor", "life",
      "comms", "teleporter", "laser",  "plasma", "torpedo", "hyperdrive", "shroud",  "fuel",    "schematic"};
  static int famSel = 0;
  const ImVec4 hot(1, 0.5f, 0.3f, 1);

  ImGui::SetNextWindowSize(ImVec2(440 * scale, 560 * scale), ImGuiCond_FirstUseEver);
  // ImGui needs End after Begin even when Begin returns false, so each early return below calls it
  // too.
  if (!ImGui::Begin("Engineering (J)", open, 0)) {
    ImGui::End();
    return;
  }
  const net::SpaceInfo& space = session.view.Space();
  const std::span<const std::uint8_t> rec(space.ownExt);
  if (!ShipArrived(rec)) {
    ImGui::TextWrapped("Not aboard a ship, or the ship's systems have not arrived yet.");
    ImGui::End();
    return;
  }
  const int m = AllocMode(rec);

  ImGui::TextUnformatted("Power allocation:");
  static const char* const kModes[3] = {"AUTO", "MANUAL", "ALERT"};
  for (int k = 0; k < 3; ++k) {
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Button, k == m ? ImVec4(0.15f, 0.5f, 0.6f, 1) : ImVec4(0.15f, 0.18f, 0.24f, 1));
    // The button index is both the mode number compared with m and the value sent: 0 AUTO, 1
    // MANUAL, 2 ALERT.
    if (ImGui::Button(kModes[k], ImVec2(80 * scale, 0))) session.Raw(186, {static_cast<std::uint32_t>(k)});
    ImGui::PopStyleColor();
  }

  ImGui::SeparatorText("Generators (output %)");
  for (int i = 1; i <= 5; ++i) {
    if (SlotItem(rec, i) == 0) continue;
    const int v = RoundPercent(SlotFloat(rec, i, kSlotScale));
    int& set = sysSetting[i];
    // A negative entry means the slider has no value yet, so it starts from the record.
    if (set < 0) set = v;
    ImGui::PushID(i);
    ImGui::SetNextItemWidth(200 * scale);
    ImGui::SliderInt(gn[static_cast<std::size_t>(i - 1)], &set, 0, 100, "%d%%", ImGuiSliderFlags_AlwaysClamp);
    // The order goes out once, on release: dragging from 40 to 75 sends a single 75. While the
    // slider is held, the record must not overwrite it; when idle it follows the record again, so
    // outside changes show up.
    if (ImGui::IsItemDeactivatedAfterEdit())
      session.Raw(185, {static_cast<std::uint32_t>(i), 2, static_cast<std::uint32_t>(std::clamp(set, 0, 100)), 0});
    else if (!ImGui::IsItemActive())
      set = v;
    const float damage = SlotFloat(rec, i, kSlotDamage);
    if (damage > 0.5f) {
      ImGui::SameLine();
      ImGui::TextColored(hot, "dmg %.0f%%", damage);
    }
    ImGui::PopID();
  }

  ImGui::SeparatorText(m == 1 ? "Allocation (manual)" : "Allocation (set by AUTO / ALERT; switch to MANUAL to change)");
  for (const int c : kAllocCategories) {
    const int a = RoundPercent(AllocLevel(rec, c) * 100);
    // Entries 1 to 5 belong to the generators, so the categories start at 6. The array has 15
    // entries, which limits c to 8.
    int& set = sysSetting[6 + c];
    // Outside manual mode the slider mirrors the record every frame. In manual mode it keeps the
    // player's last value once it has one.
    if (m != 1 || set < 0) set = a;
    ImGui::PushID(100 + c);
    ImGui::SetNextItemWidth(200 * scale);
    ImGui::BeginDisabled(m != 1);
    ImGui::SliderInt(an[static_cast<std::size_t>(c)], &set, 0, 100, "%d%%", ImGuiSliderFlags_AlwaysClamp);
    // Must be read before another widget is submitted, because the query concerns the last item.
    const bool released = ImGui::IsItemDeactivatedAfterEdit();
    ImGui::EndDisabled();
    if (released)
      session.Raw(187, {static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(std::clamp(set, 0, 100))});
    ImGui::PopID();
  }

  const double now = ImGui::GetTime();
  const ImGuiTableFlags tableFlags = ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY;
  // The table is begun only under an open header, and EndTable may run only when BeginTable
  // returned true.
  if (ImGui::CollapsingHeader("Installed systems", ImGuiTreeNodeFlags_DefaultOpen) &&
      ImGui::BeginTable("sysicons", 2, tableFlags, ImVec2(0, 200 * scale))) {
    ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, 34 * scale + 6);
    ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthStretch);
    for (int s = 1; s <= 47; ++s) {
      const std::uint32_t item = SlotItem(rec, s);
      // A slot without a name stays hidden even when something is fitted in it.
      if (item == 0 || slotName[static_cast<std::size_t>(s)][0] == '\0') continue;
      const auto it = comps.find(item);
      // A part missing from the catalogue is still listed, with an empty family and grade 1 for
      // the icon and its name from Item.
      const Comp* comp = it != comps.end() ? &it->second : nullptr;
      const float p = std::clamp(DamagePercent(rec, s), 0.0f, 100.0f);
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      const ImVec2 at = ImGui::GetCursorScreenPos();
      ComponentIcon(ImGui::GetWindowDrawList(), at.x, at.y, 34 * scale, comp ? comp->family : std::string(),
                    comp ? comp->grade : 1, p, now);
      // The icon is painted straight onto the draw list and takes up no layout space, so this
      // reserves its square and gives the row its height.
      ImGui::Dummy(ImVec2(34 * scale, 34 * scale));
      ImGui::TableSetColumnIndex(1);
      ImGui::TextUnformatted(comp ? comp->name.c_str() : Item(item).c_str());
      ImGui::TextDisabled("%s   efficiency %.0f%%%s", slotName[static_cast<std::size_t>(s)],
                          SlotFloat(rec, s, kSlotEfficiency), "");
      if (p > 0.5f) {
        ImGui::SameLine();
        ImGui::TextColored(hot, "  damage %.0f%%", p);
      }
    }
    ImGui::EndTable();
  }

  if (ImGui::CollapsingHeader("Component catalogue (all starship systems)")) {
    famSel = std::clamp(famSel, 0, static_cast<int>(fams.size()) - 1);
    ImGui::SetNextItemWidth(160 * scale);
    ImGui::Combo("Family", &famSel, fams.data(), static_cast<int>(fams.size()));
    if (ImGui::BeginTable("cat", 2, tableFlags, ImVec2(0, 220 * scale))) {
      ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, 28 * scale + 6);
      ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthStretch);
      for (const auto& [id, comp] : comps) {
        if (comp.family == "port" || comp.family == "empty") continue;
        // Family 0 is "all" and turns the filter off; other entries must match the component's
        // family word exactly.
        if (famSel != 0 && comp.family != fams[static_cast<std::size_t>(famSel)]) continue;
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ComponentIcon(ImGui::GetWindowDrawList(), at.x, at.y, 28 * scale, comp.family, comp.grade, 0, now);
        ImGui::Dummy(ImVec2(28 * scale, 28 * scale));
        ImGui::TableSetColumnIndex(1);
        ImGui::TextUnformatted(comp.name.c_str());
        ImGui::TextDisabled("%s, grade %d", comp.family.c_str(), comp.grade);
      }
      ImGui::EndTable();
    }
  }

  ImGui::SeparatorText("Damage report");
  int n = 0;
  // BeginTable can return false when the table is clipped. The loop still runs then, so that n is
  // right for the choice between the repair button and the "nominal" line.
  const bool table = ImGui::BeginTable("dmg", 3, tableFlags, ImVec2(0, 150 * scale));
  if (table) {
    ImGui::TableSetupColumn("System");
    ImGui::TableSetupColumn("Damage");
    ImGui::TableSetupColumn("");
    ImGui::TableHeadersRow();
  }
  for (const RepairSlot& r : sys) {
    // Slot 0 is reported without the check for a fitted item; other slots need one.
    if (r.slot != 0 && SlotItem(rec, r.slot) == 0) continue;
    const float p = DamagePercent(rec, r.slot);
    if (p < 0.5f) continue;
    ++n;
    if (!table) continue;
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::TextUnformatted(r.name);
    ImGui::TableSetColumnIndex(1);
    ImGui::TextColored(p > 60 ? ImVec4(1, 0.3f, 0.25f, 1) : ImVec4(1, 0.7f, 0.3f, 1), "%.0f%%", p);
    ImGui::TableSetColumnIndex(2);
    // All these buttons share one label, so the slot number tells them apart for ImGui.
    ImGui::PushID(r.slot);
    if (ImGui::SmallButton("Repair")) session.Say(std::string("Repair the ") + r.name + ", engineering", -1);
    ImGui::PopID();
  }
  if (table) ImGui::EndTable();
  if (n > 0) {
    if (ImGui::Button("Repair all (damage control)")) session.Say("/repair all", -1);
  } else {
    ImGui::TextDisabled("All systems nominal.");
  }

  const std::int32_t t = RefitTime(rec);
  // For example, 3725 seconds gives 1h 2m 5s: 3725 / 3600 is 1, 62 % 60 is 2 and 3725 % 60 is 5.
  if (t > 0) ImGui::Text("Estimated refit time: %dh %dm %ds", t / 3600, (t / 60) % 60, t % 60);

  ImGui::SeparatorText("Fuel");
  const struct {
    int slot;
    const char* name;
  } tanks[] = {{46, "Tritium"}, {47, "AntiTritium"}};
  for (const auto& tank : tanks) {
    const float held = SlotFloat(rec, tank.slot, kSlotHeld), cap = SlotFloat(rec, tank.slot, kSlotScale);
    // An absent tank or one with no capacity shows as empty instead of dividing by zero.
    const float f = cap > 0 ? held / cap : 0.0f;
    char text[64];
    // Bounded: two values near the float limit would run past 64 bytes.
    std::snprintf(text, sizeof text, "%s %.0f / %.0f kg", tank.name, held / 100, cap / 100);
    // The ratio of two record values can be infinite or not a number, and clamp would let the
    // latter through, so it is tested first. A width of -FLT_MIN stretches the bar to the right
    // edge.
    ImGui::ProgressBar(std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f, ImVec2(-FLT_MIN, 0), text);
  }
  ImGui::TextDisabled("Repair orders go to your engineering crew; refuel while docked or landed.");
  ImGui::End();
}

}  // namespace ui
