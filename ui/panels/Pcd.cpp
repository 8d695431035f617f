// The personal records device: its sleeve button, the "Personal Records" window with its tab bar, and the Stats and
// Inventory tabs.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imgui.h"
#include "net/Session.h"
#include "ui/panels/GamePanels.h"
#include "ui/panels/Sheet.h"
#include "ui/panels/ShipName.h"
#include "ui/panels/SkillNames.h"

namespace ui {

namespace {

// Inventory groups in display order: a name and an inclusive slot range.
struct Group {
  const char* name;
  std::uint32_t first, last;
};
// The ranges do not overlap, so an item is listed under one heading at most. A slot in none of
// them, such as 36 or 70, is not shown by Inventory.
constexpr Group kGroups[] = {
    {"Hands", 34, 35},        {"Worn", 0, 15},         {"Backpack", 38, 69},
    {"Slung left", 75, 81},   {"Slung right", 83, 89}, {"Shirt pocket", 91, 92},
    {"Pants pocket", 94, 97}, {"Shoes", 99, 100},      {"Jacket", 102, 105},
};

constexpr int kTabs = 8;
// The position of a label is the tab number used by kShopTab and by the switch in Draw, so a
// reordering must change all three. "Coms" is reached through the default case.
constexpr const char* kTabLabels[kTabs] = {"Stats", "Inventory", "Shop", "Space", "Bank", "Missions", "Nearby", "Coms"};
constexpr int kShopTab = 2;

const ImVec4 kSleeveOpen(0.18f, 0.62f, 0.62f, 1.0f);
const ImVec4 kSleeveClosed(0.07f, 0.30f, 0.34f, 0.92f);

// A sheet number as text: the decimal word, or "--" while its place is unknown.
std::string Number(const SheetWord& w) { return w.known ? std::to_string(w.word) : std::string("--"); }

}  // namespace

void GamePanels::Draw(net::Session& session, float uiScale) {
  const net::ShopState shop = session.world.Shop();
  // shopNpc remembers whose shop has already brought up the window. The player can therefore close
  // it while that shop stays open, and only a different npc forces it up again.
  if (shop.open && shop.npc != shopNpc) {
    pcdOpen = true;
    pcdTabRequest = pcdTab = kShopTab;
    shopNpc = shop.npc;
    shopStatus.clear();
  }
  // Forgetting the npc lets the same shop bring up the window the next time it opens.
  if (!shop.open) shopNpc = 0;

  if (!shipNameLoaded) {
    // Set before the read, so a missing file is not tried again each frame. dataDir must be filled
    // by the first Draw, which LoadNames does.
    shipNameLoaded = true;
    const std::string name = ReadShipName(dataDir + "pcd_ship.txt");
    // A name too long for the fixed buffer is cut; the Coms tab edits this same buffer.
    std::snprintf(shipName, sizeof shipName, "%s", name.c_str());
  }

  if (!classic) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(246 * uiScale, display.y - 52 * uiScale));
    ImGui::SetNextWindowBgAlpha(0);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoBackground;
    if (ImGui::Begin("##sleeve", nullptr, flags)) {
      ImGui::PushStyleColor(ImGuiCol_Button, pcdOpen ? kSleeveOpen : kSleeveClosed);
      if (ImGui::Button("PCD  (F9)")) {
        if (pcdOpen) {
          pcdOpen = false;
        } else if (pcdTab >= 0 && pcdTab < kTabs) {
          // The window comes back on the tab that was last shown.
          pcdTabRequest = pcdTab;
          pcdOpen = true;
        }
      }
      ImGui::PopStyleColor();
    }
    ImGui::End();
  }

  // The shop check and the sleeve button come before this return because both must work while the
  // window is closed.
  if (!pcdOpen) return;
  ImGui::SetNextWindowPos(ImVec2(10 * uiScale, 60 * uiScale), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(520 * uiScale, 560 * uiScale), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.9f);
  if (ImGui::Begin("Personal Records", &pcdOpen)) {
    int shown = -1;
    if (ImGui::BeginTabBar("##pcdtabs", ImGuiTabBarFlags_FittingPolicyScroll)) {
      for (int i = 0; i < kTabs; ++i) {
        const ImGuiTabItemFlags f = i == pcdTabRequest ? ImGuiTabItemFlags_SetSelected : 0;
        if (ImGui::BeginTabItem(kTabLabels[i], nullptr, f)) {
          shown = i;
          ImGui::EndTabItem();
        }
      }
      // The bar shows a forced tab from the next frame on; its content comes in this one.
      if (pcdTabRequest >= 0 && pcdTabRequest < kTabs) shown = pcdTabRequest;
      ImGui::EndTabBar();
    }
    // The request lasts for one drawn frame; left standing, it would pull the player back to that
    // tab each time. While the window is collapsed this line is not reached, so the request waits
    // until it is expanded.
    pcdTabRequest = -1;
    // Stays -1 when the bar shows no tab, and then pcdTab keeps its last value.
    if (shown >= 0) {
      pcdTab = shown;
      ImGui::BeginChild("##tabbody", ImVec2(0, 0));
      switch (shown) {
        case 0: Stats(session); break;
        case 1: Inventory(session); break;
        case 2: Shop(session); break;
        case 3: Space(session); break;
        case 4: Bank(session); break;
        case 5: Missions(session); break;
        case 6: Nearby(session); break;
        default: Pcd(session); break;
      }
      ImGui::EndChild();
    }
  }
  ImGui::End();
}

void GamePanels::Stats(net::Session& session) {
  const ui::Sheet sheet = SheetOf(session.world.Stats());
  if (!sheet.valid) {
    ImGui::TextUnformatted("No stats received yet.");
    return;
  }
  ImGui::Text("XP %s   Physical %s   Mental %s", Number(sheet.experience).c_str(), Number(sheet.physicalPool).c_str(),
              Number(sheet.mentalPool).c_str());
  ImGui::Text("Prestige %s / %s", Number(sheet.prestige).c_str(), Number(sheet.prestigeLimit).c_str());
  ImGui::Separator();
  if (ImGui::BeginTable("skills", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY, ImVec2(0, 320))) {
    // The skill words and kSkills share one index, so the names must stay in the order of the
    // sheet.
    for (int i = 0; i < kSheetSkills; ++i) {
      const SheetWord& v = sheet.skills[static_cast<std::size_t>(i)];
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(kSkills[i]);
      ImGui::TableNextColumn();
      // Skill words count hundredths: 1234 is shown as 12.3.
      if (v.known)
        ImGui::Text("%.1f", v.word / 100.0);
      else
        ImGui::TextUnformatted("--");
    }
    ImGui::EndTable();
  }
}

void GamePanels::Inventory(net::Session& session) {
  const std::vector<net::InvSlot> rows = session.world.Inventory();
  if (rows.empty()) {
    ImGui::TextUnformatted("Inventory empty (or not received yet).");
    return;
  }
  for (const Group& g : kGroups) {
    // A first pass over the rows, so that a group without items gets no heading.
    bool any = false;
    for (const net::InvSlot& r : rows) any = any || (r.slot >= g.first && r.slot <= g.last);
    if (!any) continue;
    ImGui::SeparatorText(g.name);
    for (const net::InvSlot& r : rows) {
      if (r.slot < g.first || r.slot > g.last) continue;
      const SlotWords w = SlotOf(r);
      const float h = 1.25f * ImGui::GetTextLineHeight();
      const ImVec2 at = ImGui::GetCursorScreenPos();
      DrawItem(ImGui::GetWindowDrawList(), at.x, at.y - 0.1f * h, h, r.item, w.colour);
      // Drawing through the draw list does not move the layout, so a blank of the icon's width is
      // reserved here. Its height is 0.8 x 1.25 = 1 text line, which keeps the rows tight while
      // the icon sticks out by a tenth of its height above and below.
      ImGui::Dummy(ImVec2(h, 0.8f * h));
      ImGui::SameLine();
      const std::string name = Item(r.item);
      // Credits show their count even at 0 or 1; other items show it from 2 up.
      if (r.item == net::kCredits || w.count >= 2)
        ImGui::Text("[%d] %s  x %u", static_cast<int>(r.slot), name.c_str(), w.count);
      else
        ImGui::Text("[%d] %s", static_cast<int>(r.slot), name.c_str());
    }
  }
}

}  // namespace ui
