// The economy window: a shipyard's starship construction console, a colony's administration and the galactic
// marketplace's commodity tree. The pump polls the shipyard or the colony for the tab shown; the market is asked
// for by its buttons.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "imgui.h"
#include "net/Session.h"
#include "ui/base/Label.h"
#include "ui/windows/ShipSideFrame.h"
#include "ui/windows/Windows.h"

namespace ui {

namespace {

using side::kHeading;

constexpr ImVec4 kGain(0.3f, 0.9f, 0.5f, 1.0f);
constexpr ImVec4 kLoss(1.0f, 0.5f, 0.4f, 1.0f);

// The yard's status word is an index into this table, so the order of the entries is their
// meaning: a name put in the middle would rename the states after it. Named shows the last entry,
// "SENDING COMMAND", for a number past 13 as well.
constexpr const char* kYardState[] = {"IDLE",         "DELETE TEMPLATE",      "DELETING TEMPLATE", "CREATE TEMPLATE",
                                      "SCANNING",     "WAIT TEMPLATE DEPART", "READY CONSTRUCT",   "NAME SHIP",
                                      "CONSTRUCTING", "WAIT MATERIALS",       "CONSTRUCTED",       "LAUNCH",
                                      "ABORT",        "SENDING COMMAND"};
// Indexed by the message word. Entry 0 is blank, so a yard with nothing to report shows only its
// state.
constexpr const char* kYardMsg[] = {"",
                                    "CONSTRUCTION READY",
                                    "ERROR TARGET",
                                    "ERROR NO TEMPLATE",
                                    "INSUFFICIENT METAL",
                                    "INSUFFICIENT TRYCENE",
                                    "INSUFFICIENT ELECTRONICS",
                                    "SCANNING TEMPLATE",
                                    "WAIT ON DOCK CLEAR",
                                    "CONSTRUCTING",
                                    "CONSTRUCTION COMPLETE",
                                    "TEMPLATE ERROR"};
constexpr const char* kGov[] = {"Anarchy", "Democracy", "Dictatorship"};
// The position here ties a good to its data: good i has its stock at value 13 + i, its monthly
// change at 22 + i, the sign at 31 + i and bit i in both trade masks. Metals, entry 6, reads
// values 19, 28 and 37 and bit 6.
constexpr const char* kGoods[] = {"Trycene",     "Antitritium", "Tritium",  "Pharmaceuticals", "Foodstuffs",
                                  "Electronics", "Metals",      "Clothing", "Manufactured"};
constexpr const char* kIndicators[] = {"Contentment", "Economy", "Health", "Culture", "Security", "Technology"};
constexpr std::uint32_t kItemRow = 5;  // market rows of other kinds are groups

// The array's length is deduced, so each table carries its own bound. An index past the end gives
// the last name instead of a read outside the array: 7 into kGov shows "Dictatorship".
template <std::size_t N>
const char* Named(const char* const (&names)[N], std::uint32_t i) {
  return names[std::min<std::uint32_t>(i, N - 1)];
}

// A bar's fill: 0 to 1, NaN empty.
float Fill(double v) { return std::isnan(v) ? 0.0f : static_cast<float>(std::clamp(v, 0.0, 1.0)); }

// A percent entry x 10 as a word: rounded, saturated to the int range (NaN 0), negatives in two's complement.
std::uint32_t Tenths(float percent) {
  // 12.5 percent becomes 125, and -1 becomes -10, sent as 0xFFFFFFF6.
  const double v = std::round(static_cast<double>(percent) * 10);
  // NaN has to leave before the clamp, which would pass it through to an integer cast with no
  // defined result.
  if (std::isnan(v)) return 0;
  // The step through a signed int matters: a negative double cast straight to unsigned is
  // undefined, while signed to unsigned wraps in a defined way. A double holds both limits
  // exactly.
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// A group's bit in the market's expanded mask; none for an index past the mask.
std::uint32_t GroupBit(std::uint32_t index) { return index < 32 ? 1u << index : 0; }

// The text goes in as an argument, so a percent sign in it is not read as a format.
void Dim(const char* text) { ImGui::TextDisabled("%s", text); }

void ConstructionTab(ShipSide& w, net::Session& session, std::uint32_t ship, float scale) {
  // Pump reads this number to choose its poll: 0 asks the shipyard, 1 the colony. It is set only
  // while the tab is drawn, so the last tab shown keeps its value.
  w.economyTab = 0;
  // A ship id of 0 leaves the earlier target in place, so the buttons below and the pump go on
  // addressing the last ship known.
  if (ship != 0) w.yardTarget = ship;
  const net::World::Shipyard y = session.world.ShipyardView();
  if (y.valid) {
    // Words by payload offset: 4 class, 28 status, 32 message, 36 scan, 40 build, 44 total, 48-56 required and
    // 60-68 delivered metal, electronics and trycene.
    const auto& v = y.words;
    // A total of 0 is replaced by 1000 so that the bars never divide by zero. Being a double, it
    // also keeps the fraction: a scan of 250 with no total fills a quarter of the bar.
    const double total = v[9] ? v[9] : 1000;
    // The index is not the payload offset over four: from v[5] on, word k lies at offset 8 + 4k,
    // so v[5] is at 28 and v[9] at 44, while v[0] is at 4.
    ImGui::TextColored(kHeading, "STATUS: %s   %s", Named(kYardState, v[5]), Named(kYardMsg, v[6]));
    ImGui::Text("Template class: %u", v[0]);
    ImGui::TextUnformatted("Scan");
    ImGui::SameLine(80 * scale);
    ImGui::ProgressBar(Fill(v[7] / total), ImVec2(300 * scale, 0));
    ImGui::TextUnformatted("Build");
    ImGui::SameLine(80 * scale);
    ImGui::ProgressBar(Fill(v[8] / total), ImVec2(300 * scale, 0));
    // This order follows the payload's words and is not the order of kGoods.
    const char* materials[] = {"Metal", "Electronics", "Trycene"};
    // Delivered stands before required: electronics, i = 1, prints v[14] / v[11].
    for (int i = 0; i < 3; ++i) ImGui::Text("%s  %u / %u", materials[i], v[13 + i], v[10 + i]);
  } else {
    Dim("No answer: stand on the Starship Construction Console of a shipyard / SpaceDock.");
  }
  // Message 322 carries the action in its first word: 1 polls, 3 initializes, 4 aborts. The
  // buttons stay usable without a valid record, since Poll is a way to ask for one.
  if (ImGui::Button("INITIALIZE")) session.Raw(322, {3, w.yardTarget, 0});
  ImGui::SameLine();
  if (ImGui::Button("ABORT")) session.Raw(322, {4, w.yardTarget, 0});
  ImGui::SameLine();
  if (ImGui::Button("Poll")) session.Raw(322, {1, w.yardTarget, 0});
  side::Cmd(session, "Yards", "/shipbuild yards");
  ImGui::SameLine();
  side::Cmd(session, "Deliver materials", "/shipbuild deliver");
  ImGui::SameLine();
  side::Cmd(session, "Buy materials", "/shipbuild buy");
  ImGui::SameLine();
  side::Cmd(session, "Launch", "/shipbuild launch");
  Dim("Choose a programme: say \"build <class>\" at the console, or /shipbuild program <class>.");
}

void OwnerActions(ShipSide& w, net::Session& session, float scale) {
  ImGui::SeparatorText("Owner actions (0xfb)");
  ImGui::SetNextItemWidth(200 * scale);
  // One buffer serves both buttons after it; the operation number, 1 or 2, decides whether the
  // text is sent as the name or as the leader's title.
  ImGui::InputText("##ct", w.colonyText, sizeof w.colonyText);
  ImGui::SameLine();
  if (ImGui::Button("Name")) session.ColonyOp(1, 0, w.colonyText);
  ImGui::SameLine();
  if (ImGui::Button("Leader title")) session.ColonyOp(2, 0, w.colonyText);
  ImGui::SetNextItemWidth(80 * scale);
  ImGui::InputFloat("tax %", &w.tax, 0, 0, "%.1f");
  ImGui::SameLine();
  if (ImGui::Button("Set tax")) session.ColonyOp(4, Tenths(w.tax), "");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(80 * scale);
  // Shown in whole percent but sent in tenths like the tax: 15 goes out as 150.
  ImGui::InputFloat("import %", &w.importRate, 0, 0, "%.0f");
  ImGui::SameLine();
  if (ImGui::Button("Set import rate")) session.ColonyOp(5, Tenths(w.importRate), "");
  ImGui::SetNextItemWidth(100 * scale);
  ImGui::InputInt("credits", &w.colonyCredits, 0, 100);
  ImGui::SameLine();
  // An amount below 1 is sent as 0; cast directly, -5 would become 4294967291.
  if (ImGui::Button("Withdraw"))
    session.ColonyOp(10, w.colonyCredits < 1 ? 0 : static_cast<std::uint32_t>(w.colonyCredits), "");
  ImGui::SameLine();
  if (ImGui::Button("Deposit (hands)")) session.ColonyOp(9, 0, "");
}

void ColonyTab(ShipSide& w, net::Session& session, float scale) {
  w.economyTab = 1;
  const net::World::Colony c = session.world.ColonyView();
  if (c.valid) {
    // Words: 3 owner, 4 government, 5 immigration, 6 and 7 the import and export masks. Values: 0 population,
    // 4 treasury, 5 tax, 6 import rate, 7-12 the indicators, 13-21 stock, 22-30 per month, 31-39 its sign.
    const std::uint32_t own = session.world.OwnId();
    const auto& v = c.values;
    ImGui::TextColored(kHeading, "%s   (%s)   governed by %s %s", c.texts[0].c_str(), c.texts[1].c_str(),
                       c.texts[2].c_str(), c.texts[3].c_str());
    ImGui::Text("Government %s   Immigration %s   Population %.0f   Treasury %.0f   Tax %.1f%%   Import rate %.0f%%",
                Named(kGov, c.words[4]), c.words[5] ? "OPEN" : "CLOSED", v[0], v[4], v[5], v[6]);
    for (int i = 0; i < 6; ++i) {
      ImGui::Text("%-12s", kIndicators[i]);
      ImGui::SameLine(110 * scale);
      // The indicators are on a scale of 0 to 100 and the bar wants 0 to 1, so 73 fills 0.73 of
      // it.
      ImGui::ProgressBar(Fill(v[7 + i] / 100.0), ImVec2(240 * scale, 0));
    }
    // EndTable belongs inside this branch: ImGui allows it only after BeginTable has returned
    // true.
    if (ImGui::BeginTable("##goods", 5, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders)) {
      for (const char* head : {"Good", "Stock", "Per month", "Import", "Export"}) ImGui::TableSetupColumn(head);
      ImGui::TableHeadersRow();
      for (int i = 0; i < 9; ++i) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(kGoods[i]);
        ImGui::TableNextColumn();
        ImGui::Text("%.0f", v[13 + i]);
        ImGui::TableNextColumn();
        // The direction comes from its own value, not from the sign of the amount. An amount of
        // 12.5 with a zero flag prints as "-12.5" in the loss colour.
        const bool gain = v[31 + i] != 0;
        ImGui::TextColored(gain ? kGain : kLoss, "%s%.1f", gain ? "+" : "-", v[22 + i]);
        ImGui::TableNextColumn();
        ImGui::TextUnformatted((c.words[6] >> i) & 1 ? "yes" : "-");
        ImGui::TableNextColumn();
        ImGui::TextUnformatted((c.words[7] >> i) & 1 ? "yes" : "-");
      }
      ImGui::EndTable();
    }
    // The owner's controls appear only when the colony's owner word equals the player's own id.
    if (c.words[3] == own) OwnerActions(w, session, scale);
  } else {
    Dim("NO COLONY DATA (stand on a Colonial Administration tile or use /colony).");
  }
  side::Cmd(session, "/colony info", "/colony info");
  ImGui::SameLine();
  side::Cmd(session, "Facilities", "/colony facilities");
  ImGui::SameLine();
  side::Cmd(session, "List", "/colony list");
}

void MarketTab(ShipSide& w, net::Session& session, float scale) {
  // With 2 here the pump sends neither poll, though its times still move on.
  w.economyTab = 2;
  const net::World::Market m = session.world.MarketView();
  if (ImGui::Button("Refresh")) session.Raw(338, {0, w.marketOpen, 0});
  ImGui::SameLine();
  if (ImGui::Button("Expand all")) {
    // The mask is stored before it is sent, so a later Refresh asks for the same groups again.
    w.marketOpen = 0xFFFF;
    session.Raw(338, {0, w.marketOpen, 0});
  }
  ImGui::SameLine();
  if (ImGui::Button("Collapse")) {
    w.marketOpen = 0;
    session.Raw(338, {0, w.marketOpen, 0});
  }
  if (!m.valid) Dim("Press Refresh (needs the Commodities terminal in range on the server).");
  for (std::size_t i = 0; i < m.rows.size(); ++i) {
    const net::World::MarketRow& r = m.rows[i];
    // The row alone moves right: an indent pushed and popped in floats would lose the base of later rows after a
    // huge depth.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + static_cast<float>(r.w16) * 14 * scale);
    // Rows can share a name, so the row number keeps their ImGui ids apart.
    ImGui::PushID(static_cast<int>(i));
    if (r.kind == kItemRow) {
      ImGui::Text("%u %s | %u cr | %s", r.w32, r.name.c_str(), r.w36, r.text.c_str());
    } else {
      // The mark follows the mask in the market record, not the one last requested, so it changes
      // when the record does and not at the click.
      const bool expanded = (m.w4 & GroupBit(r.w4)) != 0;
      const std::string label = (expanded ? "[-] " : "[+] ") + r.name + " (" + std::to_string(r.w8) + ")";
      if (ImGui::Selectable(Label(label, "group"))) {
        // The exclusive or flips one group and leaves the others: from mask 5, group 1 gives 7 and
        // group 2 gives 1. For an index of 32 or more the bit is 0, and the click just repeats the
        // shown mask.
        w.marketOpen = m.w4 ^ GroupBit(r.w4);
        session.Raw(338, {0, w.marketOpen, 0});
      }
    }
    ImGui::PopID();
  }
}

}  // namespace

void ShipSide::Economy(net::Session& session, float scale, bool* open) {
  // When this is false side::Begin has already ended the window, so calling side::End here would
  // unbalance ImGui's stack.
  if (!side::Begin("Shipyard / Colony / Market", open, 800, 560, scale)) return;
  const std::uint32_t ship = side::ShipId(session);
  if (ImGui::BeginTabBar("##eco")) {
    if (ImGui::BeginTabItem("Starship construction")) {
      ConstructionTab(*this, session, ship, scale);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Colonial administration")) {
      ColonyTab(*this, session, scale);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Galactic marketplace")) {
      MarketTab(*this, session, scale);
      ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
  }
  // Drawn outside the tab bar, so answers to the slash commands can be read under whichever tab is
  // open.
  side::Output(session, scale, "##ecout", 80);
  side::End();
}

}  // namespace ui
