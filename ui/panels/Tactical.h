#pragma once
// The tactical console's rules that do not need a window: the shield rings and lines it counts, the launcher items
// and a seam that puts the console's kept state back to its start.
#include <cstdint>

namespace ui {

// Rings drawn around the own ship's top view for a forward, starboard, aft or port shield of v percent:
// floor(v / 21) + 1, v capped at 100; none for a negative v or NaN.
int ShieldArcs(float v);
// Lines drawn above (dorsal) or below (ventral) the side view for a shield of v percent: floor(v / 25) + 1, v capped
// at 100; none for a negative v or NaN.
int ShieldLines(float v);
// Weapon items that show their loaded count instead of a condition bar.
bool IsLauncher(std::uint32_t item);

// Test seam: the lock time, the sub-target, the weapon page and the last seen selection back to their start.
void ResetTactical();

}  // namespace ui
