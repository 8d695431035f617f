#pragma once
// The 38 skill names by skill index: the device's and the Skills window's table, and the bridge consoles' one.
#include "ui/panels/Sheet.h"

namespace ui {

inline constexpr const char* kSkills[kSheetSkills] = {
    "Cooking",
    "Hand to Hand Unarmed",
    "Hand to Hand Armed",
    "Marksmanship",
    "Communication Systems Tech",
    "Computer Technology",
    "Diplomacy",
    "Electronics Technology",
    "Engineering Technology",
    "Fabrication Technology",
    "Reverse Engineering",
    "Science Technology",
    "Medical Technology",
    "Surgery",
    "Teleporter Technology",
    "Language: Standard",
    "Language: Celan",
    "Language: Rhylani",
    "Language: Tharessi",
    "Language: Kreshan",
    "Driving",
    "Resource Harvesting",
    "Outdoor Survival",
    "Swimming",
    "Teaching",
    "Tracking",
    "Forgery",
    "Smuggling",
    "Stealing",
    "Astrogation",
    "Deflector Shield Technology",
    "Starship Sensors Technology",
    "Fusion Technology",
    "Hyperdrive Technology",
    "Life Support Systems Tech",
    "Sabotage",
    "Starship Combat Tactics",
    "Starship Weaponry Technology",
};

// The consoles' name of skill i (0 to 37): the kSkills names but for four language rows; "" outside the range.
const char* SkillName(int i);

}  // namespace ui
