// The skinned engineering console: allocation mode, generator outputs, allocation levels, the damage report and
// the deck-by-deck ship view; its "CLASSIC VIEW" key switches to EngineeringClassic until the window is closed.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "imgui.h"
#include "net/Session.h"
#include "ui/panels/Consoles.h"
#include "ui/panels/ShipRecord.h"

namespace ui {

namespace {

using skin::At;
using skin::Hex;
using skin::Rgba;

// Clamps before the conversion, so a negative percentage becomes 0 instead of wrapping to a huge
// unsigned value.
std::uint32_t U(int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 100)); }

}  // namespace

// Draws the console from the ship record, then the ship view from the probe's callbacks, and sends
// orders through the session. The static variables hold the view choices between frames and are
// shared by every GamePanels object.
void GamePanels::Engineering(net::Session& session, float scale, bool* open, const DeckProbe& probe) {
  // This local hides the class member of the same name; only the local decides which engineering
  // window is drawn.
  static bool classic = false;
  static int viewLevel = -1, selSys = -1, bbKey = -1;
  static int bx0 = 0, bx1 = 0, bz0 = 0, bz1 = 0;
  static const auto& gn = kGeneratorShort;
  static const auto& an = kCategoryShort;
  static const auto& sys = kRepairSlots;
  // Deck tile codes 385 to 424 and the slot each holds (-1 none).
  static const std::array<int, 40> kTileSlots = [] {
    std::array<int, 40> t{};
    // Codes 385 to 406 map in order to slots 7 to 28.
    for (int c = 385; c <= 406; ++c) t[static_cast<std::size_t>(c - 385)] = c - 378;
    const int rest[] = {2, 3, 6, 29, 30, 1, 4, 5, 33, 34, 31, 32, 35, 36, 37, 2, 3, 38};  // 407 to 424
    // Index 22 is code 407, so the 18 values fill the table exactly up to code 424. Slots 2 and 3
    // occur twice, so two tile codes can show the same system.
    for (std::size_t i = 0; i < std::size(rest); ++i) t[22 + i] = rest[i];
    return t;
  }();
  const auto slotOfTile = [](std::uint32_t code) { return code >= 385 && code <= 424 ? kTileSlots[code - 385] : -1; };

  if (classic) {
    EngineeringClassic(session, scale, open);
    // Closing the classic window resets the choice, so the next opening shows the skinned console.
    if (open && !*open) classic = false;
    return;
  }

  ConsoleFrame frame;
  if (!frame.Begin("Engineering Console", 1125, 630, scale, open)) return;
  const net::SpaceInfo& space = session.view.Space();
  const std::span<const std::uint8_t> rec(space.ownExt);
  if (!ShipArrived(rec)) {
    ImGui::TextWrapped("Not aboard a ship, or the ship's systems have not arrived yet.");
    frame.Close();
    return;
  }
  const skin::Layout& l = frame.layout;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const int m = AllocMode(rec);

  skin::Panel(l, "Power Management", 0, 0, 710, 52);
  skin::Text(l, 8, 26, Hex(0x8AA6C8), "Allocation mode");
  if (skin::Lcd(l, "m", "AUTO", 130, 22, 80, 24, 0, m == 0)) session.Raw(186, {0});
  if (skin::Lcd(l, "m", "MANUAL", 216, 22, 80, 24, 2, m == 1)) session.Raw(186, {1});
  if (skin::Lcd(l, "m", "ALERT", 302, 22, 80, 24, 0, m == 2)) session.Raw(186, {2});
  // Takes effect on the next frame; the rest of this console is still drawn now.
  if (skin::Lcd(l, "c", "CLASSIC VIEW", 580, 22, 124, 24, 5, false)) classic = true;

  skin::Panel(l, "Generators (output %)", 0, 56, 300, 190);
  for (int i = 1; i <= 5; ++i) {
    // Columns are 56 units apart: generator 3 has x = 38 + 112 = 150, and its text starts 26 units
    // left of that.
    const float x = 38 + 56 * static_cast<float>(i - 1);
    skin::Text(l, x - 26, 78, Hex(0x8AA6C8), "%s", gn[static_cast<std::size_t>(i - 1)]);
    if (SlotItem(rec, i) == 0) {
      skin::Text(l, x - 26, 100, Hex(0x6F88AA), "n/a");
      continue;
    }
    const int o = RoundPercent(SlotFloat(rec, i, kSlotScale));
    skin::VMeter(l, x - 20, 96, 22, 92, static_cast<float>(o) / 100, true);
    skin::Text(l, x - 26, 190, Hex(0xCFE3FF), "%d%%", o);
    const std::uint32_t slot = static_cast<std::uint32_t>(i);
    ImGui::PushID(i);
    // Steps by 10 from the recorded output and stays within range: 95 is first lowered to 90 and
    // gives 100, while 4 is raised to 10 for the minus key and gives 0. Presses made before the
    // record updates send the same value again.
    if (skin::Lcd(l, "g+", "+", x - 26, 207, 24, 18, 0, false)) session.Raw(185, {slot, 2, U(std::min(o, 90) + 10), 0});
    if (skin::Lcd(l, "g-", "-", x, 207, 24, 18, 2, false)) session.Raw(185, {slot, 2, U(std::max(o, 10) - 10), 0});
    ImGui::PopID();
    const float damage = SlotFloat(rec, i, kSlotDamage);
    if (damage > 0.5f) skin::Text(l, x - 26, 227, Rgba(1, 0.5f, 0.3f), "%.0f%%dmg", damage);
  }

  skin::Panel(l, m == 1 ? "Allocation (manual)" : "Allocation (set by AUTO / ALERT)", 305, 56, 405, 190);
  for (std::size_t k = 0; k < kAllocCategories.size(); ++k) {
    const int c = kAllocCategories[k];
    const float x = 312 + 56 * static_cast<float>(k);
    const int a = RoundPercent(AllocLevel(rec, c) * 100);
    skin::Text(l, x, 78, Hex(0x8AA6C8), "%s", an[static_cast<std::size_t>(c)]);
    skin::VMeter(l, x + 8, 96, 22, 92, static_cast<float>(a) / 100, true);
    skin::Text(l, x + 2, 190, Hex(0xCFE3FF), "%d%%", a);
    // The meters show in every mode, but the plus and minus keys exist only in manual mode.
    if (m != 1) continue;
    const std::uint32_t cat = static_cast<std::uint32_t>(c);
    ImGui::PushID(100 + c);
    if (skin::Lcd(l, "a+", "+", x, 207, 24, 18, 0, false)) session.Raw(187, {cat, U(std::min(a, 90) + 10)});
    if (skin::Lcd(l, "a-", "-", x + 26, 207, 24, 18, 2, false)) session.Raw(187, {cat, U(std::max(a, 10) - 10)});
    ImGui::PopID();
  }

  skin::Panel(l, "Damage Report", 0, 250, 710, 215);
  int n = 0;
  for (const RepairSlot& r : sys) {
    if (r.slot != 0 && SlotItem(rec, r.slot) == 0) continue;
    const float p = DamagePercent(rec, r.slot);
    if (p < 0.5f) continue;
    // There is room for seven rows above the "REPAIR ALL" key. Further damaged systems are still
    // counted but not listed.
    if (n < 7) {
      const float y = 272 + 24 * static_cast<float>(n);
      skin::Text(l, 10, y + 3, Hex(0xCFE3FF), "%s", r.name);
      const ImVec2 a = At(l, 300, y + 3), b = At(l, 520, y + 17);
      dl->AddRectFilled(a, b, Hex(0x13233A));
      dl->AddRect(a, b, Hex(0x2D4260));
      // Two pixels less than the frame, leaving its one-pixel border visible on both sides.
      const float fill = (b.x - a.x - 2) * std::clamp(p / 100, 0.0f, 1.0f);
      dl->AddRectFilled(ImVec2(a.x + 1, a.y + 1), ImVec2(a.x + 1 + fill, b.y - 1),
                        p > 60 ? Rgba(0.95f, 0.25f, 0.2f) : Rgba(0.95f, 0.7f, 0.2f));
      skin::Text(l, 526, y + 3, Hex(0xCFE3FF), "%.0f%%", p);
      if (skin::Lcd(l, r.name, "REPAIR", 600, y, 90, 20, 2, false))
        session.Say(std::string("Repair the ") + r.name + ", engineering", -1);
    }
    ++n;
  }
  if (n > 0) {
    if (skin::Lcd(l, "ra", "REPAIR ALL (damage control)", 460, 436, 240, 24, 4, false)) session.Say("/repair all", -1);
  } else {
    skin::Text(l, 10, 276, Hex(0xCFE3FF), "All systems nominal.");
  }

  const int decks = probe.decks, size = probe.size;
  // The ship view needs the deck sizes and both tile callbacks. The crew callback is optional and
  // is tested separately below.
  if (decks > 0 && size > 0 && probe.tileType && probe.cellState) {
    const int own = probe.ownDeck;
    // As unsigned, the starting value -1 is larger than any deck count, so this one test catches
    // both the first use and a deck number left over from a taller ship.
    if (static_cast<unsigned>(viewLevel) >= static_cast<unsigned>(decks)) viewLevel = own;
    skin::Panel(l, "Ship View - deck by deck", 715, 0, 395, 520);
    for (int k = 1; k <= std::min(decks, 12); ++k) {
      // Labels count from the highest deck index down: with 5 decks, key 1 shows deck 4 and key 5
      // shows deck 0. The caption below uses the same rule.
      const int deck = decks - k;
      char label[8];
      std::snprintf(label, sizeof label, "%d", k);
      if (skin::Lcd(l, "dk", label, 722 + 30 * static_cast<float>(k - 1), 22, 27, 22, deck == own ? 3 : 1,
                    deck == viewLevel))
        viewLevel = deck;
    }

    // Finding the bounds visits every cell of every deck, so the result is kept until this key
    // changes; 3 decks of size 64 give 3064.
    const int key = static_cast<int>(static_cast<long long>(decks) * 1000 + size);
    if (key != bbKey) {
      bbKey = key;
      // The limits start inside out, so the first occupied cell sets all four.
      bx0 = bz0 = 1048576;
      bx1 = bz1 = -1;
      // The bounds cover all decks together, which keeps the scale and position steady when the
      // player switches decks.
      for (int d = 0; d < decks; ++d)
        for (int z = 0; z < size; ++z)
          for (int x = 0; x < size; ++x) {
            if (probe.cellState(d, x, z) == 0) continue;
            bx0 = std::min(bx0, x), bx1 = std::max(bx1, x);
            bz0 = std::min(bz0, z), bz1 = std::max(bz1, z);
          }
      // Still inside out means no cell was occupied. Using the whole grid keeps the width and
      // depth below positive for the divisions.
      if (bx1 < bx0) {
        bx0 = bz0 = 0;
        bx1 = bz1 = size - 1;
      }
    }
    const float w = static_cast<float>(bx1 - bx0 + 1), d = static_cast<float>(bz1 - bz0 + 1);
    // The smaller ratio fits both directions and keeps cells square. Bounds of 50 by 30 cells give
    // min(7.5, 12) = 7.5, so the plan is 375 by 225 units, centred with bz = 67.5 + 54 = 121.5.
    const float s = std::min(375 / w, 360 / d);
    const float bx = (375 - w * s) / 2 + 722, bz = (360 - d * s) / 2 + 54;
    // Turns tile coordinates into screen coordinates; fractions are allowed, so adding 0.5 gives a
    // cell's centre.
    const auto cellAt = [&](float x, float z) {
      return At(l, bx + (x - static_cast<float>(bx0)) * s, bz + (z - static_cast<float>(bz0)) * s);
    };

    dl->AddRectFilled(At(l, 720, 52), At(l, 1102, 418), Rgba(0, 0.02f, 0.04f));
    // Floor cells are drawn first, then systems, then crew, so that later layers lie on top.
    for (int z = bz0; z <= bz1; ++z)
      for (int x = bx0; x <= bx1; ++x) {
        const int st = probe.cellState(viewLevel, x, z);
        if (st == 0) continue;
        const float fx = static_cast<float>(x), fz = static_cast<float>(z);
        dl->AddRectFilled(cellAt(fx, fz), cellAt(fx + 1, fz + 1),
                          st == 2 ? Rgba(0.22f, 0.5f, 0.55f) : Rgba(0.07f, 0.2f, 0.24f));
      }

    // Half the marker's side, with a minimum so that systems stay visible and clickable on large
    // ships with tiny cells.
    const float e = std::max(3.5f * scale, 0.9f * s * scale);
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const bool overDeck = PlotArea("deck", At(l, 720, 52), At(l, 1102, 418));
    int hovered = -1, onDeck = 0, damaged = 0;
    for (int z = bz0; z <= bz1; ++z)
      for (int x = bx0; x <= bx1; ++x) {
        const int slot = slotOfTile(probe.tileType(viewLevel, x, z));
        if (slot < 0) continue;
        const ImVec2 c = cellAt(static_cast<float>(x) + 0.5f, static_cast<float>(z) + 0.5f);
        const bool fitted = SlotItem(rec, slot) != 0;
        const float p = std::clamp(DamagePercent(rec, slot), 0.0f, 100.0f);
        if (fitted) {
          const ImU32 col = p > 60     ? Rgba(0.95f, 0.2f, 0.15f)
                            : p > 0.5f ? Rgba(0.95f, 0.65f, 0.15f)
                                       : Rgba(0.2f, 0.9f, 0.3f);
          dl->AddRectFilled(ImVec2(c.x - e, c.y - e), ImVec2(c.x + e, c.y + e), col);
        } else {
          dl->AddRect(ImVec2(c.x - e, c.y - e), ImVec2(c.x + e, c.y + e), Rgba(0.35f, 0.38f, 0.42f));
        }
        if (slot == selSys)
          dl->AddRect(ImVec2(c.x - e - 3, c.y - e - 3), ImVec2(c.x + e + 3, c.y + e + 3), IM_COL32_WHITE, 0, 0, 1.5f);
        // Empty hardpoints count as systems on the deck but never as damaged.
        ++onDeck;
        if (fitted && p > 0.5f) ++damaged;
        // The target reaches 3 pixels beyond the marker. Where targets overlap, the last one
        // visited wins, which is also the one drawn on top.
        if (overDeck && std::fabs(mouse.x - c.x) < e + 3 && std::fabs(mouse.y - c.y) < e + 3) {
          hovered = slot;
          if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) selSys = slot;
        }
      }

    if (probe.crew) {
      const float r = std::max(2.5f * scale, 0.45f * s * scale);
      int aboard = 0;
      for (const DeckProbe::Crew& p : probe.crew()) {
        if (p.deck != viewLevel) continue;
        ++aboard;
        // Someone without a usable position is still counted as aboard but gets no dot.
        if (!std::isfinite(p.x) || !std::isfinite(p.z)) continue;
        const ImVec2 at = cellAt(p.x, p.z);
        const ImU32 col = p.who == 0   ? IM_COL32_WHITE
                          : p.who == 1 ? Rgba(0.95f, 0.85f, 0.2f)
                                       : Rgba(0.2f, 0.85f, 0.95f);
        dl->AddCircleFilled(at, r, col);
        dl->AddCircle(at, r, IM_COL32_BLACK, 0, 1);
        if (overDeck && std::fabs(mouse.x - at.x) < r + 4 && std::fabs(mouse.y - at.y) < r + 4)
          ImGui::SetTooltip("%s", p.name.c_str());
      }
      skin::Text(l, 1000, 424, Hex(0x6F88AA), "%d aboard here", aboard);
    }

    skin::Text(l, 722, 424, Hex(0x8AA6C8), "Deck %d%s", decks - viewLevel, viewLevel == own ? " (you are here)" : "");
    skin::Text(l, 722, 442, Hex(0xCFE3FF), "%d systems on this deck, %d damaged", onDeck, damaged);
    skin::Text(l, 722, 460, Hex(0x6F88AA), "green ok / orange damaged / red failing / grey empty");

    // A hovered system takes precedence over the clicked one, which returns when the mouse moves
    // off.
    const int ins = hovered >= 0 ? hovered : selSys;
    if (ins < 0) {
      skin::Text(l, 722, 482, Hex(0x6F88AA), "Hover or click a system to inspect it.");
    } else {
      const std::uint32_t item = SlotItem(rec, ins);
      std::string first = "empty hardpoint";
      if (item != 0) {
        const auto it = comps.find(item);
        first = it != comps.end() ? it->second.name : std::string("installed part");
      }
      skin::Text(l, 722, 482, Hex(0x7FC8FF), "%s", Cut(first, 34).c_str());
      const float p = std::clamp(DamagePercent(rec, ins), 0.0f, 100.0f);
      skin::Text(l, 722, 500, Hex(0x6F88AA), "%s  eff %.0f%%  dmg %.0f%%", SlotName(ins),
                 SlotFloat(rec, ins, kSlotEfficiency), p);
      // The key lies below the deck plot, so reaching it ends the hover. It is therefore offered
      // only for the clicked system, which stays chosen.
      if (item != 0 && ins == selSys && p > 0.5f && skin::Lcd(l, "vr", "REPAIR", 1020, 482, 80, 22, 2, false))
        session.Say(std::string("Repair the ") + SlotName(ins) + ", engineering", -1);
    }
  }

  const float h = SkillStrip(session, l, 470, 710, kEngineeringSkills);
  // The frame widens to 1110 for the ship view, and at least 60 units are kept below y 470 for the
  // skill strip: a strip height of 40 gives 530 in total, 90 gives 560.
  frame.End(decks > 0 ? 1110 : 720, std::max(h, 60.0f) + 470);
}

}  // namespace ui
