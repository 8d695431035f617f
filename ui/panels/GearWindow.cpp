// The gear window: outfit, rank insignia and carried weapons of the own avatar, the armory of designed weapons and
// the stats of the server's items; the choices are kept in the gear file.
#include <algorithm>
#include <cstdio>
#include <string>

#include "imgui.h"
#include "net/Session.h"
#include "render/people/Gear.h"
#include "ui/panels/GamePanels.h"
#include "ui/panels/GearJobs.h"

namespace ui {

namespace {

// A weapon class's tier picker: "(none)" and the five tiers of the service's maker.
void WeaponPicker(const char* label, int cls, std::int32_t& tier, std::int32_t maker, int style) {
  // The closed combo names the weapon by its stored maker, or by the service style while the maker
  // is negative; the open list uses the style throughout. Only the tier is written back, since
  // maker is passed by value.
  const std::string preview = tier < 0 ? "(none)" : render::WeaponName(maker < 0 ? style : maker, cls, tier);
  if (!ImGui::BeginCombo(label, preview.c_str())) return;
  if (ImGui::Selectable("(none)", tier < 0)) tier = -1;
  for (int t = 0; t <= 4; ++t) {
    // The row number keeps the ImGui ids apart even if two weapons share a name.
    ImGui::PushID(t);
    if (ImGui::Selectable(render::WeaponName(style, cls, t).c_str(), tier == t)) tier = t;
    ImGui::PopID();
  }
  ImGui::EndCombo();
}

void WrappedDisabled(const char* text) {
  // ImGui's TextDisabled does not wrap, so the disabled colour is pushed around TextWrapped; the
  // pop must match it, or later text stays grey.
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  ImGui::TextWrapped("%s", text);
  ImGui::PopStyleColor();
}

// The own row's rank title against the faction's sixteen rank names (the last equal one wins).
void RankFromFaction(net::Session& session, render::Loadout& loadout) {
  const net::World::FacRec rec = session.world.Faction(0);
  const net::World::FacMembers members = session.world.FactionMembers();
  const net::u32 own = session.world.OwnId();
  // Without a valid faction record the rank and the independent flag stay as they are.
  if (!rec.valid) return;
  for (const net::World::FacMember& m : members.rows) {
    if (m.id != own) continue;
    for (int i = 0; i < 16; ++i)
      if (!rec.shorts[i].empty() && m.name == rec.shorts[i]) loadout.rank = i;
  }
  // Leaving out the first letter matches both "Independent" and "independent". The flag is only
  // set here and not cleared, and this runs even when no member row matched.
  if (rec.name.find("ndependent") != std::string::npos) loadout.independent = true;
}

void Wear(net::Session& session, render::Loadout& l, int race, int style, bool& autoRank) {
  // The radio buttons work on an int copy, which goes back into the loadout's 8-bit field after
  // the third one.
  int garb = l.garb;
  if (ImGui::RadioButton("Civilian clothes", garb == 0)) garb = 0;
  ImGui::SameLine();
  if (ImGui::RadioButton("Uniform", garb == 1)) garb = 1;
  ImGui::SameLine();
  if (ImGui::RadioButton("EVA suit", garb == 2)) garb = 2;
  l.garb = static_cast<std::uint8_t>(garb);
  ImGui::Checkbox("Independent ship uniform", &l.independent);
  ImGui::TextDisabled("Service: %s", render::Style(style).service);
  // This reads the garb just chosen, so the matching options appear in the same frame as the
  // click.
  if (l.garb == 0) {
    ImGui::SliderInt("Clothing style", &l.civ, 0, 2, "%d", ImGuiSliderFlags_AlwaysClamp);
    ImGui::TextDisabled("Cut follows your culture (%s).", render::Style(race).service);
  }
  if (l.garb == 1) {
    ImGui::Checkbox("Rank from my faction record", &autoRank);
    // Looked up before the slider is drawn, so the disabled slider and the insignia line below
    // already show the rank found in this frame. It runs only while this tab is drawn with the
    // uniform chosen.
    if (autoRank) RankFromFaction(session, l);
    ImGui::BeginDisabled(autoRank);
    ImGui::SliderInt("Rank", &l.rank, 0, 15, "%d", ImGuiSliderFlags_AlwaysClamp);
    ImGui::EndDisabled();
    ImGui::Text("Insignia: %s", render::RankTitle(l.independent, l.rank));
    WrappedDisabled(l.independent ? "Standard issue: ship coverall and patch. Specialists to chiefs: chest bars, "
                                    "chief's armband. Officers: long coat. Captain: gold sash."
                                  : "Enlisted: sleeve chevrons. Officers: shoulder boards with bars and collar pips. "
                                    "Flag officers: gold boards, stars, collar band.");
  }
  ImGui::SeparatorText("Carry");
  ImGui::Checkbox("Carry what is really in my inventory", &l.fromInventory);
  WrappedDisabled(
      "On: weapons, personal shield and backpack follow your items (the server's pistols, rifles, blades). Weapons "
      "in your hands are drawn in your hands.");
  // While the inventory decides, the controls down to EndDisabled are greyed but still show the
  // loadout's values.
  ImGui::BeginDisabled(l.fromInventory);
  ImGui::Checkbox("Utility belt", &l.belt);
  ImGui::SameLine();
  ImGui::Checkbox("Backpack", &l.backpack);
  ImGui::Checkbox("Personal shield generator", &l.shield);
  if (l.shield) {
    ImGui::SameLine();
    // shieldOn is not among the numbers GearText writes, so the gear file does not carry this
    // choice.
    ImGui::Checkbox("Shield on", &l.shieldOn);
  }
  WeaponPicker("Large (across the back)", 2, l.large, l.makerLarge, style);
  WeaponPicker("Medium (thigh / hip)", 1, l.medium, l.makerMedium, style);
  WeaponPicker("Small (belt holster)", 0, l.small, l.makerSmall, style);
  ImGui::EndDisabled();
  float kg = 0;
  int damage = 0;
  // Ordered so that the index equals the weapon class: 0 small, 1 medium, 2 large.
  const std::int32_t tiers[3] = {l.small, l.medium, l.large};
  for (int cls = 0; cls < 3; ++cls) {
    if (tiers[cls] < 0) continue;
    const render::WeaponStats& st = render::DesignStats(cls, tiers[cls]);
    kg += st.kg;
    // Weights add up over the carried weapons, while damage keeps the best single one: weapons of
    // 2 kg with damage 5 and 4 kg with damage 9 show 6.0 kg and 9.
    damage = std::max(damage, st.damage);
  }
  if (kg > 0) ImGui::Text("Carried weapons: %.1f kg, best damage %d", kg, damage);
  if (l.shield) ImGui::TextDisabled("Personal shield: absorbs 4 beam damage per hit while it has charge.");
  WrappedDisabled("Power cells and magazines for the chosen weapons ride in the belt pouches.");
  WrappedDisabled("Shown on your avatar only (client side). Real items still come from your hands and inventory.");
}

void Armory(int style, int& sty, const char* const cls[3]) {
  // A negative sty means no maker has been picked yet; it then takes the avatar's style once and
  // no longer follows it when the outfit changes.
  if (sty < 0) sty = style;
  if (ImGui::BeginCombo("Maker", render::Style(sty).maker)) {
    for (int i = 0; i <= 10; ++i) {
      ImGui::PushID(i);
      if (ImGui::Selectable(render::Style(i).maker, sty == i)) sty = i;
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  ImGui::TextDisabled("%s", render::Style(sty).service);
  for (int c = 2; c >= 0; --c) {
    ImGui::SeparatorText(cls[c]);
    // EndTable may only be called after a BeginTable that returned true, so a clipped table is
    // skipped whole.
    if (!ImGui::BeginTable(cls[c], 6, ImGuiTableFlags_Resizable | ImGuiTableFlags_RowBg)) continue;
    for (const char* h : {"Weapon", "Dmg", "Range", "Ammo", "kg", "Notes"}) ImGui::TableSetupColumn(h);
    ImGui::TableHeadersRow();
    for (int t = 0; t <= 4; ++t) {
      const render::WeaponStats& st = render::DesignStats(c, t);
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(render::WeaponName(sty, c, t).c_str());
      // IsItemHovered asks about the item drawn last, so this must directly follow the weapon's
      // name.
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", render::Weapon(c, t).description);
      ImGui::TableNextColumn();
      ImGui::Text("%d%s", st.damage, st.stunOnly ? " stun" : "");
      ImGui::TableNextColumn();
      // Ranges are stored in hundredths of a metre and the division drops the rest, so 2550 shows
      // as "25 m"; a range of 0 marks a melee weapon.
      if (st.range == 0)
        ImGui::TextUnformatted("melee");
      else
        ImGui::Text("%d m", st.range / 100);
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(st.ammo);
      ImGui::TableNextColumn();
      ImGui::Text("%.1f", st.kg);
      ImGui::TableNextColumn();
      // A design without a server item has its note in orange instead of grey.
      if (st.item != 0)
        ImGui::TextDisabled("%s", st.note);
      else
        ImGui::TextColored(ImVec4(1.0f, 0.75f, 0.3f, 1.0f), "%s", st.note);
    }
    ImGui::EndTable();
  }
  ImGui::SeparatorText("Power");
  ImGui::TextDisabled("A power cell holds 100 charge. Shots per cell by weapon setting 1..5: %d / %d / %d / %d / %d.",
                      render::ShotsPerCell(1), render::ShotsPerCell(2), render::ShotsPerCell(3),
                      render::ShotsPerCell(4), render::ShotsPerCell(5));
  // The text is a printf format, so each percent sign to be shown is doubled.
  ImGui::TextDisabled(
      "Hit chance: 70%% base, +0.5%% per Marksmanship / melee point above 25, attributes and range modify it "
      "(5..95%%).");
}

void ItemStats(const GamePanels& p, const char* const kinds[12]) {
  const ImGuiTableFlags flags = ImGuiTableFlags_ScrollY | ImGuiTableFlags_Resizable | ImGuiTableFlags_RowBg;
  // The table scrolls within the height left in the tab, which keeps its scrolling apart from the
  // window's.
  if (!ImGui::BeginTable("istats", 7, flags, ImVec2(0, ImGui::GetContentRegionAvail().y))) return;
  for (const char* h : {"Item", "Kind", "Dmg", "Range", "Uses", "kg", "Protection"}) ImGui::TableSetupColumn(h);
  ImGui::TableHeadersRow();
  const std::vector<render::ItemStats>& all = render::ServerItemStats();
  // One pass over the list per kind groups the rows in the order of kinds; an item whose kind is
  // not listed there gets no row.
  for (int k = 0; k < 12; ++k)
    for (const render::ItemStats& r : all) {
      // The conversion to std::string compares the characters; two bare char pointers would
      // compare addresses.
      if (std::string(r.kind) != kinds[k]) continue;
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(p.Item(r.type).c_str());
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s (type %u)", r.name, r.type);
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(r.kind);
      ImGui::TableNextColumn();
      if (r.damage != 0) ImGui::Text("%d", r.damage);
      ImGui::TableNextColumn();
      // A zero range reads "melee" only for items that do damage; for the rest the cell stays
      // empty.
      if (r.range != 0)
        ImGui::Text("%d m", r.range / 100);
      else if (r.damage != 0)
        ImGui::TextUnformatted("melee");
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(r.uses);
      ImGui::TableNextColumn();
      ImGui::Text("%.2g", r.kg);
      ImGui::TableNextColumn();
      // Armour takes precedence: an item with both values shows the armour alone.
      if (r.armour != 0)
        ImGui::Text("armour %d", r.armour);
      else if (r.absorbs != 0)
        ImGui::Text("absorbs %d", r.absorbs);
    }
  ImGui::EndTable();
}

}  // namespace

void GamePanels::GearWindow(net::Session& session, float uiScale, bool* open, render::Loadout& loadout, int race,
                            const std::string& path) {
  if (!open || !*open) return;
  // These statics last for the run and are not saved: the rank choice starts switched on, and sty
  // at -1 lets Armory take the avatar's style first.
  static bool autoRank = true;
  static int sty = -1;
  // Indexed by weapon class, so the order must stay small, medium, large.
  static const char* const cls[3] = {"Small arms (belt)", "Medium (thigh / hip)",
                                     "Large (two-handed, across the back)"};
  static const char* const kinds[12] = {"pistol", "rifle",  "bow",    "melee",    "power cell", "magazine",
                                        "ammo",   "shield", "helmet", "clothing", "EVA suit",   "container"};
  ImGui::SetNextWindowSize(ImVec2(470 * uiScale, 560 * uiScale), ImGuiCond_FirstUseEver);
  // ImGui wants End after every Begin, even one that returned false for a collapsed window.
  if (!ImGui::Begin("Gear, uniform and armory (Ctrl+G)", open)) {
    ImGui::End();
    return;
  }
  // The tabs edit the loadout in place, so this copy is what the save test at the end compares
  // with.
  const render::Loadout before = loadout;
  race = std::clamp(race, 0, 9);
  // Taken before the tabs run, so a change of outfit shows its new service style from the next
  // frame.
  const int style = render::StyleOf(race, loadout);
  if (ImGui::BeginTabBar("gear")) {
    if (ImGui::BeginTabItem("Wear")) {
      Wear(session, loadout, race, style, autoRank);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Armory")) {
      Armory(style, sty, cls);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Item stats")) {
      ItemStats(*this, kinds);
      ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
  }
  // Saving happens only in a frame that changed something, so an idle window does not touch the
  // file. Changes made by the rank lookup count as well as clicks.
  if (loadout.Key() != before.Key() || loadout.fromInventory != before.fromInventory) WriteGear(path, loadout);
  ImGui::End();
}

}  // namespace ui
