// The device's Shop, Space and Bank tabs.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "imgui.h"
#include "net/Session.h"
#include "ui/panels/GamePanels.h"
#include "ui/panels/Sheet.h"

namespace ui {

namespace {

// Compared with shop.word4: this value picks the assignment list in Shop, any other the table of
// goods.
constexpr std::uint32_t kAssignmentGiver = 1006;
constexpr double kKmPerAu = 149600000.0;
// The account number is this minus the own id, so id 1000 gives 82969967.
constexpr std::uint32_t kAccountBase = 82970967;

// Bank currencies: label and the item that holds the currency; the code sent is the index + 1.
constexpr int kCurrencies = 4;
constexpr const char* names[kCurrencies] = {"Credits", "Talons", "Work units", "Benn"};
// Runs parallel to names: index 1 is Talons, item 19002, code 2. A new currency needs an entry in
// both at the same index.
constexpr std::uint32_t kCur[kCurrencies] = {19001, 19002, 19003, 19021};

// The item in a slot, 0 when the slot is empty.
std::uint32_t ItemIn(const std::vector<net::InvSlot>& rows, std::uint32_t slot) {
  // The first match wins. Callers test the result against 0, so 0 can't serve as an item number.
  for (const net::InvSlot& r : rows)
    if (r.slot == slot) return r.item;
  return 0;
}

}  // namespace

void GamePanels::Shop(net::Session& session) {
  // A local copy, so closing the shop further down does not change the rows being drawn.
  const net::ShopState shop = session.world.Shop();
  if (!shop.open) {
    ImGui::TextUnformatted("Talk to a vendor (say \"buy\" near one) to open a shop.");
    return;
  }
  ImGui::Text("NPC %u   profession %u", shop.npc, shop.word4);
  const std::vector<net::InvSlot> inv = session.world.Inventory();

  if (shop.word4 == kAssignmentGiver) {
    ImGui::SeparatorText("Available assignments");
    if (!shop.rowsArrived) ImGui::TextUnformatted("Waiting for the list...");
    // Slot 34 is the left hand, 35 the right. The right is used only when the left alone is taken;
    // with both taken hand is 34, but Accept is disabled.
    const bool left = ItemIn(inv, 34) != 0, right = ItemIn(inv, 35) != 0;
    const std::uint32_t hand = left && !right ? 35 : 34;
    const bool full = left && right;
    if (shop.rowsArrived && shop.rows.empty()) ImGui::TextUnformatted("No assignments on offer right now.");
    for (const net::ShopRow& row : shop.rows) {
      // Every row has a button with the same label; the slot in the ID stack keeps them apart.
      ImGui::PushID(static_cast<int>(row.slot));
      std::string heading;
      const MissionInfo* last = nullptr;
      // The lookup key is the reward in row.w36, so several missions can match. Titles A and B
      // then give the heading "A / B", while the detail line takes its text and credits from the
      // last match.
      const auto [from, to] = missions.equal_range(row.w36);
      for (auto it = from; it != to; ++it) {
        if (!heading.empty()) heading += " / ";
        heading += it->second.title;
        last = &it->second;
      }
      if (!last) heading = "Assignment (reward " + std::to_string(row.w36) + " XP)";
      ImGui::TextWrapped("%s", heading.c_str());
      if (last && !last->text.empty()) {
        const std::string credits = last->number ? ", " + std::to_string(last->number) + " credits" : std::string();
        ImGui::TextDisabled("%s  -  %u XP%s", last->text.c_str(), row.w36, credits.c_str());
      }
      ImGui::BeginDisabled(full);
      if (ImGui::Button("Accept")) {
        session.Raw(161, {0, row.slot, hand, 0});
        shopStatus = "Accepted: " + heading;
      }
      ImGui::EndDisabled();
      if (full) {
        ImGui::SameLine();
        ImGui::TextDisabled("(free a hand first)");
      }
      ImGui::Separator();
      ImGui::PopID();
    }
    if (ImGui::Button("Close")) session.world.CloseShop();
    if (!shopStatus.empty()) ImGui::TextDisabled("%s", shopStatus.c_str());
    return;
  }

  // Summed in 64 bits: server counts that wrap 32 bits must not make a price look affordable.
  std::uint64_t credits = 0;
  // Picks the hand slot sent with a purchase. It becomes 35 when credits lie in slot 35 and no
  // earlier credits row has a lower slot; otherwise it stays 34. Credits in slots 12 then 35 give
  // 34, in 35 then 40 give 35. The result depends on the order of inv.
  bool lower = false;
  std::uint32_t hand = 34;
  for (const net::InvSlot& r : inv) {
    if (r.item != net::kCredits) continue;
    if (r.slot == 35 && !lower) hand = 35;
    if (r.slot < 35) lower = true;
    credits += SlotOf(r).count;
  }
  ImGui::Text("Credits: %llu (hands, backpack and pockets)", static_cast<unsigned long long>(credits));
  if (ImGui::Button("Close shop")) {
    session.world.CloseShop();
    return;
  }
  ImGui::Separator();
  if (!shop.rowsArrived) {
    ImGui::TextUnformatted("Waiting for the item list...");
    return;
  }
  const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY;
  // EndTable may be called only when BeginTable returned true, hence its place inside the block.
  if (ImGui::BeginTable("shop", 4, flags, ImVec2(0, 260))) {
    ImGui::TableSetupColumn("Item");
    ImGui::TableSetupColumn("In stock");
    ImGui::TableSetupColumn("Price");
    ImGui::TableSetupColumn("");
    ImGui::TableHeadersRow();
    for (const net::ShopRow& row : shop.rows) {
      ImGui::PushID(static_cast<int>(row.slot));
      const std::string name = Item(row.item);
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(name.c_str());
      ImGui::TableNextColumn();
      // w32 is the stock plus one: 5 shows 4, and 1 and 0 both show 0. The test keeps 0 - 1 from
      // wrapping to 4294967295.
      ImGui::Text("%u", row.w32 > 0 ? row.w32 - 1 : 0u);
      ImGui::TableNextColumn();
      ImGui::Text("%u", row.w36);
      ImGui::TableNextColumn();
      // Under 2 means a shown stock of 0. BeginDisabled also keeps the button from reporting a
      // click.
      ImGui::BeginDisabled(credits < row.w36 || row.w32 < 2);
      if (ImGui::SmallButton("Buy")) {
        session.Raw(158, {0, row.slot, hand, 1});
        shopStatus = "Bought 1 x " + name;
      }
      ImGui::EndDisabled();
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  if (ImGui::Button("Sell item in left hand")) {
    session.Raw(160, {0, 34, 0, 0});
    shopStatus = "Sell request sent (left hand)";
  }
  ImGui::SameLine();
  if (ImGui::Button("Sell item in right hand")) {
    session.Raw(160, {0, 35, 0, 0});
    shopStatus = "Sell request sent (right hand)";
  }
  if (!shopStatus.empty()) ImGui::TextDisabled("%s", shopStatus.c_str());
}

void GamePanels::Space(net::Session& session) {
  const net::SpaceInfo& space = session.view.Space();
  ImGui::Text("Contacts %zu   (added %u, removed %u, patches %u)", space.contacts.size(),
              static_cast<unsigned>(space.appeared), static_cast<unsigned>(space.gone),
              static_cast<unsigned>(space.patched));
  ImGui::TextDisabled("Press V aboard a ship for the outside view.");
  // Points into space.contacts, so it is good only while this call runs. An id of 0 means no own
  // ship and is not searched for.
  const net::SpaceContact* own = nullptr;
  if (space.ownShip != 0)
    for (const net::SpaceContact& c : space.contacts)
      if (c.id == space.ownShip) own = &c;
  const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY;
  if (ImGui::BeginTable("contacts", 5, flags, ImVec2(0, 170))) {
    ImGui::TableSetupColumn("Name");
    ImGui::TableSetupColumn("Class");
    ImGui::TableSetupColumn("Standing");
    ImGui::TableSetupColumn("Distance");
    ImGui::TableSetupColumn("Throttle");
    ImGui::TableHeadersRow();
    for (const net::SpaceContact& c : space.contacts) {
      const bool ours = own && c.id == own->id;
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::Text("%s%s", c.name.empty() ? "?" : c.name.c_str(), ours ? " (ours)" : "");
      ImGui::TableNextColumn();
      ImGui::Text("%u", c.shipClass);
      ImGui::TableNextColumn();
      // Both limits are exclusive: -1000 and 1000 are still neutral.
      ImGui::TextUnformatted(c.standing < -1000 ? "HOSTILE" : c.standing > 1000 ? "friendly" : "neutral");
      ImGui::TableNextColumn();
      if (own && !ours) {
        // Differences of 0.003, 0.004 and 0 give 0.005, shown as 748000 km.
        const double dx = double(c.x) - own->x, dy = double(c.y) - own->y, dz = double(c.z) - own->z;
        ImGui::Text("%.0f km", std::sqrt(dx * dx + dy * dy + dz * dz) * kKmPerAu);
      } else {
        ImGui::TextDisabled("-");
      }
      ImGui::TableNextColumn();
      ImGui::Text("%.0f", c.speed);
    }
    ImGui::EndTable();
  }
  ImGui::SeparatorText("Helm (works only while you are on a ship's helm)");
  // AlwaysClamp holds typed values to the range too.
  ImGui::SliderInt("Throttle", &helmThrottle, -40, 110, "%d", ImGuiSliderFlags_AlwaysClamp);
  ImGui::SameLine();
  // The cast keeps the bits of a negative value: -40 goes out as 4294967256.
  if (ImGui::Button("Set##thr")) session.Raw(180, {static_cast<std::uint32_t>(helmThrottle)});
  ImGui::InputInt("Yaw mrad (999 = keep)", &helmYaw, 1, 100);
  ImGui::InputInt("Pitch mrad", &helmPitch, 1, 100);
  ImGui::InputInt("Roll mrad", &helmRoll, 1, 100);
  // All three angles go out together, so changing one resends the others as they stand.
  if (ImGui::Button("Set course"))
    session.Raw(179, {static_cast<std::uint32_t>(helmYaw), static_cast<std::uint32_t>(helmPitch),
                      static_cast<std::uint32_t>(helmRoll)});
  ImGui::InputInt("Destination id", &helmDest, 1, 100);
  ImGui::InputInt("Destination param", &helmDestParam, 1, 100);
  if (ImGui::Button("Set destination"))
    session.Raw(183, {static_cast<std::uint32_t>(helmDest), static_cast<std::uint32_t>(helmDestParam)});
  if (ImGui::Button("Hyperdrive ON")) session.Raw(181, {1});
  ImGui::SameLine();
  if (ImGui::Button("Hyperdrive OFF")) session.Raw(181, {0});
}

void GamePanels::Bank(net::Session& session) {
  const std::uint32_t ownId = session.world.OwnId();
  ImGui::Text("Account number: %u", ownId != 0 ? kAccountBase - ownId : 0u);
  ImGui::TextDisabled("(others use this number to transfer money to you)");
  // bankCurrency outlives the frame and indexes names and kCur below, so it is checked first.
  if (bankCurrency < 0 || bankCurrency >= kCurrencies) bankCurrency = 0;
  ImGui::Combo("Currency", &bankCurrency, names, kCurrencies);
  // Read after the combo, so a new choice takes effect in the same frame.
  const int cur = bankCurrency;
  const std::uint32_t code = static_cast<std::uint32_t>(cur) + 1, item = kCur[cur];
  const std::int32_t balance = static_cast<std::int32_t>(session.world.Balance(nullptr));
  // bankAsked limits the automatic request to one; without it a request would go out on each
  // frame.
  if (!bankAsked) {
    session.Raw(146, {code, 0, 0});
    bankAsked = true;
  }
  ImGui::Text("Balance: %d", balance);
  ImGui::SameLine();
  if (ImGui::SmallButton("Refresh")) session.Raw(146, {code, 0, 0});

  const std::vector<net::InvSlot> inv = session.world.Inventory();
  const std::uint32_t in34 = ItemIn(inv, 34), in35 = ItemIn(inv, 35);
  ImGui::SeparatorText("Deposit");
  ImGui::TextWrapped("Put the money in a hand, then deposit: the whole stack goes in.");
  // The right hand wins when both hold the currency; 0 means neither does and disables the button.
  const std::uint32_t deposit = in35 == item ? 35 : in34 == item ? 34 : 0;
  ImGui::BeginDisabled(deposit == 0);
  if (ImGui::Button("Deposit the stack in my hand")) {
    session.Raw(147, {code, deposit, 0});
    bankStatus = "Deposit sent";
  }
  ImGui::EndDisabled();
  if (deposit == 0) ImGui::TextDisabled("No %s in a hand.", names[cur]);

  ImGui::SeparatorText("Withdraw");
  ImGui::InputInt("Amount", &bankAmount, 1, 100);
  if (bankAmount < 0) bankAmount = 0;
  // The left hand is preferred. A hand will do when empty or already holding this currency: for
  // Credits, Talons in the left and nothing in the right give 35. 0 means neither will do.
  const std::uint32_t receive = in34 == 0 || in34 == item ? 34 : in35 == 0 || in35 == item ? 35 : 0;
  ImGui::BeginDisabled(receive == 0 || bankAmount < 1);
  if (ImGui::Button("Withdraw")) {
    session.Raw(148, {code, static_cast<std::uint32_t>(bankAmount), receive});
    bankStatus = "Withdraw sent";
  }
  ImGui::EndDisabled();
  if (receive == 0) ImGui::TextDisabled("Both hands are full.");

  ImGui::SeparatorText("Transfer");
  ImGui::InputInt("To account", &bankTo, 1, 100);
  ImGui::InputInt("Transfer amount", &bankTransfer, 1, 100);
  // Both must be at least 1, which also keeps the unsigned casts from turning a negative entry
  // into a huge number.
  ImGui::BeginDisabled(bankTo < 1 || bankTransfer < 1);
  if (ImGui::Button("Transfer")) {
    session.Raw(319, {code, static_cast<std::uint32_t>(bankTo), static_cast<std::uint32_t>(bankTransfer)});
    bankStatus = "Transfer sent";
  }
  ImGui::EndDisabled();
  if (!bankStatus.empty()) ImGui::TextDisabled("%s", bankStatus.c_str());
}

}  // namespace ui
