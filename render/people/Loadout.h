#pragma once
// The gear choices of one person, as the gear window edits them and the world view draws them.
#include <cstdint>

namespace render {

struct Loadout {
  std::uint8_t garb = 1;     // 0 civilian clothes, 1 uniform, 2 EVA suit
  bool independent = false;  // independent-ship uniform (style row 10) instead of the race's service
  std::int32_t rank = 0;     // 0..15
  std::int32_t large = -1;   // tier 0..4 of the weapon across the back; -1 none
  std::int32_t medium = -1;  // tier of the weapon on the thigh or hip
  std::int32_t small = -1;   // tier of the weapon in the belt holster
  bool belt = false;
  bool backpack = false;
  bool shield = false;
  bool shieldOn = false;
  std::int32_t civ = 0;          // civilian clothing variant 0..2
  std::int32_t makerLarge = -1;  // style row 0..10 whose maker built the weapon; -1 the wearer's own
  std::int32_t makerMedium = -1;
  std::int32_t makerSmall = -1;
  bool fromInventory = false;  // weapons, shield and backpack follow the real inventory

  // Cache key of the gear drawn: garb bits 0-1, independent 2, rank 3-7, large+1 8-10, medium+1 11-13,
  // small+1 14-16, belt 17, backpack 18, shield 19, shieldOn 20, civ 21-22, maker+1 24-27, 28-31 and 32-35.
  // Each field is first brought into its range, so that no value spills into a neighbour; fromInventory is not
  // part of the look.
  std::uint64_t Key() const;
};

}  // namespace render
