/*
 * Holds a constant table of display names that turns a skill index into text.
 */
#pragma once
// The 38 skill names by skill index as character creation and the bridge consoles name them.

namespace ui {

// Position is the key: 0 gives "Cooking" and 37 "Starship Weaponry Technology", so inserting or
// reordering entries renames the skills after that point. The fixed size rejects extra entries at
// compile time, but a missing one would leave a null pointer at the end.
inline constexpr const char* kSkillNames[38] = {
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
    "Language: Zizir",
    "Language: Ryl'Atti",
    "Language: Therataan",
    "Language: Klinshayan",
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

}  // namespace ui
