#pragma once
// The 38 skill names by skill index: the device's and the Skills window's table, and the bridge consoles' one.
#include <string>
#include <vector>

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

// How a skill rises and where the game shows it.
struct SkillLink {
  const char* trains = "";
  const char* shown = "";
};
// The link of skill i (0 to 37); empty texts outside the range.
SkillLink SkillLinkOf(int skill);

// A named part of a skill and what it changes.
struct SubSkill {
  int skill = 0;
  std::string name;
  std::string text;
};
// The 15 sub-skills in display order, built on first use.
const std::vector<SubSkill>& SubSkills();

// The effect of a ship or combat skill at a value in points ("hit bonus +6%"); empty for the other skills.
std::string SkillEffect(int skill, double value);

}  // namespace ui
