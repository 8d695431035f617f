#pragma once
// Worn gear of a procedural person: garb, belt, backpack and carried weapons as gear primitives on its joints.
#include <cstdint>
#include <vector>

#include "render/people/Body.h"
#include "render/people/Loadout.h"
#include "render/people/Weapon.h"

namespace render {

// Clears out and fills it with the garb pieces, the belt, the backpack and the carried weapons, in that order.
// The loadout is read with the range rule of Loadout::Key, so that one key always gives one look. sex and seed
// do not change the result.
// Angles in degrees (0 to the front, 90 to the wearer's right) of the pouches that a belt of count pouches keeps:
// pouches spread over 300 degrees and those that would sit on a hip are left out. Fills angles (room for
// kMaxPouches) and returns how many; count is clamped to 0..kMaxPouches.
constexpr int kMaxPouches = 16;
int BeltPouchAngles(int count, float* angles);

void BuildGear(int race, int sex, const Skeleton& skel, const Loadout& loadout, std::uint32_t seed,
               std::vector<GearPart>& out);

}  // namespace render
