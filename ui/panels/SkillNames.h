#pragma once
// The 38 skill names by skill index: the device's and the Skills window's table, and the bridge consoles' one.
#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "ui/base/SkillTable.h"
#include "ui/panels/Sheet.h"

namespace ui {

// The device's and the Skills window's names: the consoles' but for the four languages after Standard.
inline constexpr std::array<const char*, kSheetSkills> kSkills = [] {
  static_assert(std::size(kSkillNames) == kSheetSkills);
  std::array<const char*, kSheetSkills> n{};
  for (int i = 0; i < kSheetSkills; ++i) n[i] = kSkillNames[i];
  n[16] = "Language: Celan";
  n[17] = "Language: Rhylani";
  n[18] = "Language: Tharessi";
  n[19] = "Language: Kreshan";
  return n;
}();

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
