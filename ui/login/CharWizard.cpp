/*
 * Rolls a new character in stages: attributes, bonus dice, starting skills and, once the career is
 * over, skill dice. Flags and dice counters kept in the object decide which stage may run, and a
 * refused step returns without spending a die. All draws here come from the one generator rng, so
 * under a fixed seed the order of calls decides the result. Auto runs a shortened chain without
 * bonus dice or career and ends in Build.
 */
#include "ui/login/CharWizard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ui {

CharWizard::CharWizard() {
  std::random_device device;
  rng.seed(device());
}

void CharWizard::Reset() { *this = CharWizard(); }

const RaceRow& CharWizard::Race() const { return kRaces[race >= 0 && race < 10 ? race : 0]; }

int CharWizard::Roll(int count, int sides) {
  if (count < 1 || sides < 1) return 0;
  int sum = 0;
  for (int i = 0; i < count; ++i) sum += static_cast<int>(rng() % static_cast<unsigned>(sides)) + 1;
  return sum;
}

// Scales the dice sum to the attribute's range, then adds the race modifier before rounding and
// clamping. Strength for row 4 with dice 24 is 24 * 1.6 + 28 + 10 = 76.4, so 76; Psionics for that
// row with dice 10 is 6 - 10 = -4, raised to 5.
int CharWizard::AttrValue(int index, int race, int dice) {
  double x = 0;
  switch (index) {
    case 0:
    case 2:
    case 4: x = dice * 1.6 + 28; break;
    case 1:
    case 3: x = dice * 2.0 + 30; break;
    case 5: x = dice * 0.5 + 20; break;
    case 6: x = dice * 0.6; break;
    default: return 0;
  }
  const RaceRow& row = kRaces[race >= 0 && race < 10 ? race : 0];
  long v = std::lround(x + row.mod[index]);
  return static_cast<int>(std::clamp(v, 5L, 100L));
}

int CharWizard::RollAttr(int index, bool keepBest) {
  if (index < 0 || index > 6) return 0;
  int dice = 0;
  switch (index) {
    case 0:
    case 2:
    case 4: dice = Roll(4, 6); break;
    case 1:
    case 3: dice = Roll(3, 6); break;
    default: dice = Roll(1, 100); break;
  }
  int v = AttrValue(index, race, dice);
  if (!keepBest || rolled[index] < v) rolled[index] = v;
  hasRoll[index] = true;
  return v;
}

int CharWizard::NextRoll() const {
  for (int i = 0; i < 7; ++i)
    if (!hasRoll[i]) return i;
  return -1;
}

int CharWizard::RollNext() {
  int i = NextRoll();
  if (i < 0) return -1;
  RollAttr(i, false);
  attrSel = i;
  return i;
}

bool CharWizard::BonusDie() {
  if (NextRoll() >= 0 || careerStarted || bonusDice < 1 || attrSel < 0 || attrSel > 6) return false;
  int old = rolled[attrSel];
  // The die is spent even when the stored value stays, because keepBest only protects the old
  // roll.
  RollAttr(attrSel, true);
  --bonusDice;
  if (rolled[attrSel] > old) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s +%d", kAttrNames[attrSel], rolled[attrSel] - old);
    message = buf;
  } else {
    message = "No better this time.";
  }
  return true;
}

bool CharWizard::SetRace(int row) {
  if (row < 0 || row >= 10 || !years.empty()) return false;
  // Choosing the current race again succeeds without clearing the rolls or refilling the dice.
  if (row == race) return true;
  race = row;
  std::fill(std::begin(rolled), std::end(rolled), 0);
  std::fill(std::begin(hasRoll), std::end(hasRoll), false);
  bonusDice = 24;
  skillsReady = false;
  return true;
}

void CharWizard::InitSkills() {
  if (skillsReady) return;
  skillsReady = true;
  for (double& s : skill) s = rng() % 5 + 2;
  for (int g : general) skill[g] = rng() % 8 + 5;
  for (int s : {26, 27, 28}) skill[s] = rng() % 3;
  // Later lines override earlier ones: the native language must be set after this zeroing, since
  // each race's language index lies in 15 to 19.
  for (int s = 15; s <= 19; ++s) skill[s] = 0;
  const RaceRow& row = Race();
  skill[row.language] = 75;
  int r = race >= 0 && race < 10 ? race : 0;
  if (r >= 1 && r <= 4) skill[15] = 55;
  if (r == 2) skill[23] = rng() % 10 + 91;
}

int CharWizard::SchoolYears() const {
  int n = 0;
  for (const YearRec& y : years) n += y.path >= 0 && y.path < 19 && kPaths[y.path].school;
  return n;
}

void CharWizard::SchoolBonus() {
  if (!careerOver || schoolBonusGiven) return;
  schoolBonusGiven = true;
  // Two school years earn one die, up to eight: 5 years give 2, and 16 or more give 8.
  skillDice += std::min(8, SchoolYears() / 2);
}

bool CharWizard::SkillDie() {
  // Runs before the check on skillDice, so schooling dice can still be spent when the purse is
  // empty.
  SchoolBonus();
  if (!careerOver || skillDice < 1 || skillSel < 0 || skillSel > 37 || skill[skillSel] >= 80) return false;
  int amount = static_cast<int>(rng() % 10) + 1;
  skill[skillSel] = std::min(80.0, skill[skillSel] + amount);
  --skillDice;
  // Reports the die, not the gain: 75 with a 9 stops at 80 but still says +9.
  message = "+" + std::to_string(amount);
  return true;
}

void CharWizard::Auto(const std::string& base, int row, std::vector<std::uint8_t>& out) {
  Reset();
  race = row >= 0 && row < 10 ? row : 0;
  std::snprintf(first, sizeof first, "%s", "Testa");
  std::snprintf(last, sizeof last, "%s", "Made");
  for (int i = 0; i < 7; ++i) RollAttr(i, false);
  InitSkills();
  face = 2;
  skinRgb = 0xD0A050;
  Build(base, out);
}

}  // namespace ui
