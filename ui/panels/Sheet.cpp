/*
 * Turns raw character and inventory records into the values the windows draw. SheetOf takes each
 * field's byte offset from g_sheetPlaces and SheetWordAt reads the word there; SlotOf does the
 * same for charge and settings, with SlotWordAt and their own two places. The places start at 0,
 * an offset that matches nothing, so those fields read as unknown until a place is set. They are
 * plain globals shared by all calls and are read afresh each time.
 */
#include "ui/panels/Sheet.h"

#include <cstddef>

namespace ui {

std::array<int, kSheetFields> g_sheetPlaces{};
int g_chargePlace = 0;
int g_settingsPlace = 0;

namespace {

constexpr int kFirstValue = 8;  // value k at 8 x k, k = 1 to 151

SheetWord Known(std::uint32_t word) { return SheetWord{true, word}; }

SheetWord SlotWordAt(const net::InvSlot& slot, int offset) {
  switch (offset) {
    case 8: return Known(slot.w8);
    case 12: return Known(slot.w12);
    case 32: return Known(slot.w32);
    case 36: return Known(slot.w36);
    default: return {};
  }
}

}  // namespace

SheetWord SheetWordAt(const net::CharSheet& sheet, int offset) {
  // The end of the range follows the array: 151 values end at 1208. Offset 16 reads values[1]; 12
  // is no multiple of 8 and no listed word, so it is unknown.
  constexpr int kLastValue = kFirstValue * static_cast<int>(std::tuple_size_v<decltype(net::CharSheet::values)>);
  if (offset >= kFirstValue && offset <= kLastValue && offset % kFirstValue == 0)
    return Known(sheet.values[static_cast<std::size_t>(offset / kFirstValue - 1)]);
  switch (offset) {
    case 1212: return Known(sheet.w1212);
    case 1216: return Known(sheet.w1216);
    case 1240: return Known(sheet.w1240);
    case 1244: return Known(sheet.w1244);
    case 1260: return Known(sheet.w1260);
    case 1264: return Known(sheet.w1264);
    case 1268: return Known(sheet.w1268);
    case 1272: return Known(sheet.w1272);
    case 1276: return Known(sheet.w1276);
    case 1280: return Known(sheet.w1280);
    default: return {};
  }
}

Sheet SheetOf(const net::CharSheet& sheet) {
  Sheet out;
  out.valid = sheet.valid;
  if (!sheet.valid) return out;
  auto at = [&](int field) { return SheetWordAt(sheet, g_sheetPlaces[static_cast<std::size_t>(field)]); };
  for (int i = 0; i < kSheetSkills; ++i) out.skills[static_cast<std::size_t>(i)] = at(kSheetSkill0 + i);
  out.experience = at(kSheetExperience);
  out.physicalPool = at(kSheetPhysicalPool);
  out.mentalPool = at(kSheetMentalPool);
  out.prestige = at(kSheetPrestige);
  out.prestigeLimit = at(kSheetPrestigeLimit);
  // Needs the six conditions to stay consecutive in SheetField, from kSheetHunger on.
  for (int i = 0; i < kSheetConditions; ++i) out.conditions[static_cast<std::size_t>(i)] = at(kSheetHunger + i);
  return out;
}

SlotWords SlotOf(const net::InvSlot& slot) {
  SlotWords out;
  out.count = slot.w32;
  out.colour = slot.w8;
  out.charge = SlotWordAt(slot, g_chargePlace);
  out.settings = SlotWordAt(slot, g_settingsPlace);
  return out;
}

}  // namespace ui
