#pragma once
// The ship system slots: their display names, the damage-control list, the allocation categories and generator
// names, and the reads of the own ship's system record (net::SpaceInfo::ownExt, little-endian). Every read checks
// its own bounds and gives 0 outside the bytes; a float that is not finite reads as 0. No Dear ImGui here.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace ui {

// The record is whole from this many bytes on (the end of slot 47's block).
inline constexpr std::size_t kShipRecordSize = 3412;
inline constexpr int kSlotCount = 48;

inline constexpr std::array<const char*, kSlotCount> kSlotNames = {"Hull",
                                                                   "Main reactor",
                                                                   "Stbd engine",
                                                                   "Port engine",
                                                                   "Stbd aux generator",
                                                                   "Port aux generator",
                                                                   "Hyperdrive",
                                                                   "Weapon 1",
                                                                   "Weapon 2",
                                                                   "Weapon 3",
                                                                   "Weapon 4",
                                                                   "Weapon 5",
                                                                   "Weapon 6",
                                                                   "Weapon 7",
                                                                   "Weapon 8",
                                                                   "Weapon 9",
                                                                   "Weapon 10",
                                                                   "Weapon 11",
                                                                   "Weapon 12",
                                                                   "Weapon 13",
                                                                   "Weapon 14",
                                                                   "Weapon 15",
                                                                   "Weapon 16",
                                                                   "Fwd shield",
                                                                   "Stbd shield",
                                                                   "Aft shield",
                                                                   "Port shield",
                                                                   "Dorsal shield",
                                                                   "Ventral shield",
                                                                   "Teleporter 1",
                                                                   "Teleporter 2",
                                                                   "Fwd tractor",
                                                                   "Aft tractor",
                                                                   "Main computer",
                                                                   "Aux computer",
                                                                   "Sensors",
                                                                   "Comms",
                                                                   "Life support",
                                                                   "Shroud",
                                                                   "",
                                                                   "",
                                                                   "",
                                                                   "",
                                                                   "",
                                                                   "",
                                                                   "",
                                                                   "Tritium tank",
                                                                   "Antimatter tank"};

// The slot's display name; "" outside 0 to 47.
inline const char* SlotName(int slot) {
  return slot >= 0 && slot < kSlotCount ? kSlotNames[static_cast<std::size_t>(slot)] : "";
}

// One entry of the damage-control list: the slot and the name a repair order uses.
struct RepairSlot {
  int slot;
  const char* name;
};
inline constexpr std::array<RepairSlot, 22> kRepairSlots = {{
    {0, "hull"},
    {1, "main reactor"},
    {2, "starboard fusion engine"},
    {3, "port fusion engine"},
    {4, "starboard aux fusion generator"},
    {5, "port aux fusion generator"},
    {6, "hyperdrive"},
    {23, "forward shields"},
    {24, "starboard shields"},
    {25, "aft shields"},
    {26, "port shields"},
    {27, "dorsal shields"},
    {28, "ventral shields"},
    {29, "teleporter system one"},
    {30, "teleporter system two"},
    {31, "forward tractor beam"},
    {32, "aft tractor beam"},
    {33, "main computer"},
    {34, "aux computer"},
    {35, "sensors"},
    {36, "communication systems"},
    {37, "life support system"},
}};

// Allocation categories 1 to 8 (index = category); category 4 has no name and is never shown or sent.
inline constexpr std::array<const char*, 9> kCategoryNames = {
    "", "Life support", "Shields", "Weapons", "", "Teleporters", "Tractor beams", "Propulsion", "Hyperdrive"};
inline constexpr std::array<const char*, 9> kCategoryShort = {"",     "Life", "Shld", "Wpns", "",
                                                              "Tele", "Trac", "Prop", "Hyper"};
// The categories shown, in order.
inline constexpr std::array<int, 7> kAllocCategories = {1, 2, 3, 5, 6, 7, 8};

// Generator slots 1 to 5 (index = slot - 1).
inline constexpr std::array<const char*, 5> kGeneratorNames = {
    "Main reactor", "Stbd fusion engine", "Port fusion engine", "Stbd aux generator", "Port aux generator"};
inline constexpr std::array<const char*, 5> kGeneratorShort = {"Main", "S.Eng", "P.Eng", "S.Aux", "P.Aux"};

// Offsets inside a slot block.
inline constexpr std::size_t kSlotItem = 0, kSlotHeld = 8, kSlotScale = 12, kSlotEfficiency = 16, kSlotDamage = 48;

// True once the record is whole.
inline bool ShipArrived(std::span<const std::uint8_t> rec) { return rec.size() >= kShipRecordSize; }

inline std::uint32_t RecU32(std::span<const std::uint8_t> rec, std::size_t at) {
  if (at > rec.size() || rec.size() - at < 4) return 0;
  return static_cast<std::uint32_t>(rec[at]) | static_cast<std::uint32_t>(rec[at + 1]) << 8 |
         static_cast<std::uint32_t>(rec[at + 2]) << 16 | static_cast<std::uint32_t>(rec[at + 3]) << 24;
}
inline std::int32_t RecI32(std::span<const std::uint8_t> rec, std::size_t at) {
  return static_cast<std::int32_t>(RecU32(rec, at));
}
inline float RecF32(std::span<const std::uint8_t> rec, std::size_t at) {
  const std::uint32_t u = RecU32(rec, at);
  float f;
  std::memcpy(&f, &u, sizeof f);
  return std::isfinite(f) ? f : 0.0f;
}

// A field of slot s's block; 0 for a slot outside 0 to 47.
inline std::size_t SlotAt(int slot, std::size_t field) { return 340 + 64 * static_cast<std::size_t>(slot) + field; }
inline std::uint32_t SlotItem(std::span<const std::uint8_t> rec, int slot) {
  return slot >= 0 && slot < kSlotCount ? RecU32(rec, SlotAt(slot, kSlotItem)) : 0;
}
inline float SlotFloat(std::span<const std::uint8_t> rec, int slot, std::size_t field) {
  return slot >= 0 && slot < kSlotCount ? RecF32(rec, SlotAt(slot, field)) : 0.0f;
}

// The allocation level (0 to 1) of category 1 to 8; 0 for category 4 and outside.
inline float AllocLevel(std::span<const std::uint8_t> rec, int category) {
  if (category < 1 || category > 8 || category == 4) return 0.0f;
  return RecF32(rec, 28 + 4 * static_cast<std::size_t>(category - 1));
}
// 0 AUTO, 1 MANUAL, 2 ALERT.
inline int AllocMode(std::span<const std::uint8_t> rec) { return static_cast<int>(RecU32(rec, 68) % 3); }
// Estimated refit time in seconds; 0 or less: none.
inline std::int32_t RefitTime(std::span<const std::uint8_t> rec) { return RecI32(rec, 144); }

// Damage of slot s in percent, unclamped: damage x 100 over the block's damage capacity for the hull and slots from
// 6 on when that capacity is above 0, else over 100; held within +-1e9.
inline float DamagePercent(std::span<const std::uint8_t> rec, int slot) {
  const float scale = SlotFloat(rec, slot, kSlotScale);
  const float div = (slot == 0 || slot >= 6) && scale > 0 ? scale : 100.0f;
  // In double and held within +-1e9: a huge damage over a tiny capacity would overflow a float.
  const double p = static_cast<double>(SlotFloat(rec, slot, kSlotDamage)) * 100.0 / static_cast<double>(div);
  return static_cast<float>(std::clamp(p, -1e9, 1e9));
}

// A percentage rounded to the nearest integer (halves away from zero), clamped into 0 to 100 first (NaN gives 0).
inline int RoundPercent(float v) {
  if (!(v > 0)) return 0;
  return static_cast<int>(std::lround(std::min(v, 100.0f)));
}

}  // namespace ui
