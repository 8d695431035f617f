// The crafting window (the schematics held in the hands, the crafting skills and the languages) and the trade and
// drop window (the hands as the player's offer, dropping, the people close enough to trade with and a trade under
// way).
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "imgui.h"
#include "net/Session.h"
#include "ui/panels/GamePanels.h"
#include "ui/panels/Sheet.h"

namespace ui {

namespace {

constexpr std::uint32_t kRightHand = 34, kLeftHand = 35;
constexpr std::uint32_t kPerson = 5;
// TradeDrop lists people up to this distance, measured in the ground plane.
constexpr double kTradeReach = 6.0;  // tiles

const ImVec4 kCompleted(0.5f, 1.0f, 0.5f, 1.0f);

// Any state from 2 up reads "done", in step with the w24 >= 2 test that enables CREATE in Craft.
const char* StateWord(std::uint32_t state) { return state == 0 ? "needs" : state == 1 ? "step" : "done"; }

struct Skill {
  const char* label;
  // Sent as the first value of message 216.
  std::uint32_t skill;
};
constexpr Skill kSkillActions[] = {
    {"Cook", 0}, {"Harvest (sonic pick)", 21}, {"Survival", 22}, {"Science", 11}, {"Tracking", 25},
};
// The position in this table is added to kFirstLanguage to form the number sent, so the order
// matters: index 1, "Language 16", sends 15 + 1 = 16.
constexpr const char* kLanguages[] = {"Standard", "Language 16", "Language 17", "Language 18", "Language 19"};
constexpr std::uint32_t kFirstLanguage = 15;

// The slot of this hand in an inventory copy, or null when it holds nothing.
const net::InvSlot* Hand(const std::vector<net::InvSlot>& inventory, std::uint32_t hand) {
  // A slot with item 0 counts as empty. The result points into the vector passed in, so that
  // vector has to outlive it.
  for (const net::InvSlot& s : inventory)
    if (s.slot == hand && s.item != 0) return &s;
  return nullptr;
}

const char* HandLabel(std::uint32_t hand) { return hand == kRightHand ? "Right hand" : "Left hand"; }

// "Right hand: name x5"; the count only from 2.
void HandLine(const GamePanels& panels, std::uint32_t hand, const net::InvSlot& s) {
  const std::uint32_t count = SlotOf(s).count;
  // A count of 0 or 1 adds nothing, and 5 adds " x5".
  const std::string more = count >= 2 ? " x" + std::to_string(count) : std::string();
  ImGui::Text("%s: %s%s", HandLabel(hand), panels.Item(s.item).c_str(), more.c_str());
}

}  // namespace

void GamePanels::Craft(net::Session& session, float uiScale, bool* open) {
  ImGui::SetNextWindowSize(ImVec2(480 * uiScale, 560 * uiScale), ImGuiCond_FirstUseEver);
  if (!ImGui::Begin("Crafting (F)", open)) {
    ImGui::End();
    return;
  }

  ImGui::SeparatorText("Schematic in your hands");
  bool any = false;
  for (const std::uint32_t hand : {kRightHand, kLeftHand}) {
    const net::World::Schematic s = session.world.HandSchematic(hand);
    if (!s.present) continue;
    any = true;
    const bool right = hand == kRightHand;
    // The component is taken from the hand that does not hold this schematic, so its slot number
    // goes out with Apply.
    const std::uint32_t other = right ? kLeftHand : kRightHand;
    // Both hands can hold a schematic at once; the hand's id keeps their equally named buttons
    // apart.
    ImGui::PushID(static_cast<int>(hand));
    ImGui::Text("%s hand: %s", right ? "Right" : "Left", Item(s.item).c_str());
    if (s.w180 != 0)
      ImGui::Text("Makes: %s", Item(s.w180).c_str());
    else
      ImGui::TextDisabled("Blank schematic (no product set).");
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextDisabled("Hold the needed component or tool in your %s hand, then press Apply on its row.",
                        right ? "left" : "right");
    ImGui::PopTextWrapPos();
    // Starts false for a schematic without rows, so a blank one can't enable CREATE. After that a
    // single unfinished row is enough to block it: states 2, 2, 1 leave the button disabled.
    bool allDone = !s.rows.empty();
    for (const net::World::SchRow& r : s.rows) {
      allDone = allDone && r.w24 >= 2;
      ImGui::PushID(static_cast<int>(r.row));
      // A row with an item shows how many of it are needed; a row without one is a work step and
      // shows its number instead.
      if (r.w4 != 0)
        ImGui::Text("[%s] %u x %s", StateWord(r.w24), r.w32, Item(r.w4).c_str());
      else
        ImGui::Text("[%s] step %u", StateWord(r.w24), r.w36);
      if (r.w24 < 2) {
        ImGui::SameLine();
        // The button sends a request and leaves the row as it is; the state shown comes from
        // session.world on a later frame.
        if (ImGui::SmallButton("Apply")) session.Raw(128, {s.w132, 0, r.row, other});
      }
      ImGui::PopID();
    }
    ImGui::BeginDisabled(!allDone);
    // The same message as Apply with zeros for row and hand. Apply's last value is 34 or 35, so
    // the two differ even for row 0.
    if (ImGui::Button("CREATE")) session.Raw(128, {s.w132, 0, 0, 0});
    ImGui::EndDisabled();
    if (!s.rows.empty() && !allDone) {
      ImGui::SameLine();
      ImGui::TextDisabled("all rows must be done");
    }
    ImGui::Separator();
    ImGui::PopID();
  }
  if (!any)
    ImGui::TextDisabled("No schematic in a hand. Buy a blank one, or hold a schematic from your inventory (F3).");

  ImGui::SeparatorText("Crafting skills");
  if (ImGui::Button("Fabrication")) session.Raw(341, {});
  ImGui::SameLine();
  if (ImGui::Button("Reverse engineer")) session.Raw(127, {});
  ImGui::SameLine();
  if (ImGui::Button("Hand smelter")) session.Raw(218, {});
  for (std::size_t i = 0; i < std::size(kSkillActions); ++i) {
    if (i) ImGui::SameLine();
    if (ImGui::Button(kSkillActions[i].label)) session.Raw(216, {kSkillActions[i].skill, 0, 0});
  }

  ImGui::SeparatorText("Speak a language (skill 1.00+)");
  for (std::uint32_t i = 0; i < std::size(kLanguages); ++i) {
    if (i) ImGui::SameLine();
    if (ImGui::SmallButton(kLanguages[i])) session.Raw(164, {kFirstLanguage + i});
  }
  ImGui::End();
}

void GamePanels::TradeDrop(net::Session& session, float uiScale, bool* open) {
  // Unlike Craft, this window needs a non-null open and draws nothing while it is false.
  if (!open || !*open) return;
  ImGui::SetNextWindowSize(ImVec2(440 * uiScale, 500 * uiScale), ImGuiCond_FirstUseEver);
  if (!ImGui::Begin("Trade and drop (L)", open)) {
    ImGui::End();
    return;
  }

  const net::World::TradeState trade = session.world.Trade();
  // A local copy that lives to the end of the method, which keeps the pointers returned by Hand
  // valid.
  const std::vector<net::InvSlot> inventory = session.world.Inventory();

  ImGui::SeparatorText("Your hands (this is your offer)");
  bool held = false;
  for (const std::uint32_t hand : {kRightHand, kLeftHand}) {
    const net::InvSlot* s = Hand(inventory, hand);
    if (!s) continue;
    held = true;
    ImGui::PushID(static_cast<int>(hand));
    HandLine(*this, hand, *s);
    // Dropping is offered only outside a trade, because during one the hands are the offer.
    if (!trade.open) {
      ImGui::SameLine();
      if (ImGui::SmallButton("Drop")) session.Raw(124, {s->word, hand, 0});
    }
    ImGui::PopID();
  }
  if (!held) ImGui::TextDisabled("Hands empty.");

  ImGui::SeparatorText("Trade");
  if (trade.open) {
    ImGui::PushTextWrapPos(0.0f);
    ImGui::Text("Trading with %u. Put what you offer in your hands, then OK. Both players must press OK.",
                trade.partner);
    ImGui::PopTextWrapPos();
    ImGui::SeparatorText("Partner's hands (their offer)");
    // Id 0 would read the own inventory.
    const std::vector<net::InvSlot> theirs =
        trade.partner != 0 ? session.world.InventoryOf(trade.partner) : std::vector<net::InvSlot>();
    // An empty list covers both a partner id of 0 and a partner without known items. A list with
    // items but none in either hand gets the other message below.
    if (theirs.empty()) {
      ImGui::TextDisabled("Partner's items are not visible to this client.");
    } else {
      bool some = false;
      for (const std::uint32_t hand : {kRightHand, kLeftHand}) {
        const net::InvSlot* s = Hand(theirs, hand);
        if (!s) continue;
        some = true;
        HandLine(*this, hand, *s);
      }
      if (!some) ImGui::TextDisabled("Partner's hands are empty.");
    }
    if (ImGui::Button("OK (swap hands)")) session.Raw(151, {trade.partner});
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) session.Raw(152, {trade.partner});
  } else {
    // Results other than 1 and 2 show no line about an earlier trade.
    if (trade.result == 2)
      ImGui::TextDisabled("Last trade cancelled.");
    else if (trade.result == 1)
      ImGui::TextColored(kCompleted, "Last trade completed.");
    ImGui::TextDisabled("Walk within about 3 tiles of a player, then press Trade.");
    const net::WorldInfo me = session.Get().info;
    bool anyone = false;
    for (const net::DrawObject& o : session.view.Objects()) {
      // Leaves out things that are not people, the own figure and people without a name.
      if (o.kind != kPerson || o.own || o.name.empty()) continue;
      const double dx = static_cast<double>(o.x) - me.x, dz = static_cast<double>(o.z) - me.z;
      // Positions are in hundredths of a tile and height is ignored: offsets of 300 and 400 give
      // 500 / 100 = 5 tiles, which is within reach.
      const double d = std::sqrt(dx * dx + dz * dz) / 100;
      // Written as a negated comparison so that a NaN distance is skipped too.
      if (!(d <= kTradeReach)) continue;
      anyone = true;
      // The object's id keeps the Trade buttons apart when two people have the same name.
      ImGui::PushID(static_cast<int>(o.id));
      ImGui::Text("%s (%.1f tiles)", o.name.c_str(), d);
      ImGui::SameLine();
      if (ImGui::SmallButton("Trade")) session.Raw(150, {o.id});
      ImGui::PopID();
    }
    if (!anyone) ImGui::TextDisabled("Nobody close enough.");
  }
  ImGui::End();
}

}  // namespace ui
