#pragma once
// The 13 colours a procedural body is shaded with, one per palette zone, drawn from the race row, a per-person
// seed and the clothing colours.
#include <cstdint>

#include "render/people/Gear.h"
#include "render/people/Race.h"

namespace render {

// Zones: 0 skin, 1 mark, 2 hair, 3 eyewhite, 4 iris, 5 pupil, 6 horn, 7 lips, 8 tunic, 9 trousers, 10 boots,
// 11 trim, 12 glow.
constexpr int kZones = 13;
extern const char* const kZoneNames[kZones];

struct Palette {
  float c[kZones][3] = {};
};

// The person's palette; every channel clamped to 0..1.
Palette MakePalette(const RaceDef& race, std::uint32_t seed, const Outfit& outfit);

}  // namespace render
