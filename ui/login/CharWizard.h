#pragma once
// The character creation wizard: the state of a character being rolled, the rules that roll it
// (attributes, bonus dice, starting skills, skill dice, career years) and the 6,346-byte
// creation record built from it. The screen itself is drawn by Draw (WizardScreen.cpp).
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ui/login/CharRules.h"

namespace ui {

class CharWizard {
 public:
  // One lived year of the career.
  struct YearRec {
    int path = 0;
    int major = 0;  // major or division for the paths with choices, else 0
    int age = 0;    // age during the year
    std::string text;
  };

  static constexpr std::size_t kRecordSize = 6346;

  char first[28] = {};
  char last[28] = {};
  int race = 0;
  int sex = 0;  // 0 male, 1 female
  int rolled[7] = {};
  bool hasRoll[7] = {};
  int bonusDice = 24;
  double attr[7] = {};  // working values once the career has begun
  double skill[38] = {};
  int skillDice = 24;
  int skillSel = 0;
  int age = 18;
  int path = 0;
  int major = 0;
  std::vector<YearRec> years;
  std::string message;  // a refused year's reason or the last die's outcome
  bool careerStarted = false;
  bool skillsReady = false;
  bool careerOver = false;
  bool schoolBonusGiven = false;
  int tab = 0;  // 0 attributes, 1 origin and career, 2 skills, 3 colours
  int attrSel = -1;
  int colourPart = -1;
  float yaw = 0.4f;
  int face = 0;
  int hair = 1;
  int shirt = 0;
  int pants = 0;
  int shoes = 1;
  std::uint32_t skinRgb = 0xC98F6B;
  std::uint32_t hairRgb = 0x3F2A1E;
  std::uint32_t shirtRgb = 0x3A5F9E;
  std::uint32_t pantsRgb = 0x23262B;
  std::uint32_t shoesRgb = 0x1A1A1A;
  std::mt19937 rng;

  // Start values, with the generator seeded from the system's random device.
  CharWizard();
  // A freshly constructed wizard with a new seed.
  void Reset();
  // Seeds the generator (for tests: the program keeps the random seed).
  void Seed(std::uint32_t seed) { rng.seed(seed); }

  // ---- rolls ----
  // Sum of `count` dice of `sides` faces; 0 when either is below 1.
  int Roll(int count, int sides);
  // The value a roll of attribute `index` gives for race row `race`: `dice` is the sum of the
  // attribute's dice (4d6 for Strength, Agility and Constitution, 3d6 for Intellect and
  // Willpower, 1d100 for Charisma and Psionics). Rounded half away from zero, kept in 5..100.
  static int AttrValue(int index, int race, int dice);
  // Rolls attribute `index` once; stores the roll unless keepBest is set and the stored value is
  // not lower. Returns the roll (0 for an index outside 0..6).
  int RollAttr(int index, bool keepBest);
  // The lowest attribute not rolled yet, -1 when all are.
  int NextRoll() const;
  // First rolls: rolls the next unrolled attribute and chooses it; its index, or -1.
  int RollNext();
  // Bonus die on the chosen attribute once all are rolled and before the career; the outcome
  // goes to `message`. False when no die could be spent.
  bool BonusDie();
  // A different race row (only before the first career year): the rolls are cleared, the bonus
  // purse refilled and the starting skills forgotten. False when refused.
  bool SetRace(int row);
  // Starting skills, once per race choice.
  void InitSkills();
  // Adds the schooling skill dice once after the career.
  void SchoolBonus();
  // Skill die on the chosen skill after the career; the outcome goes to `message`. False when
  // no die could be spent.
  bool SkillDie();

  // ---- career ----
  // Years lived on `path`; with major 0 or more only those in that major.
  int CountYears(int path, int major) const;
  // Whether a year of `path` in `major` may be lived next; else the refusal text in *reason.
  bool PathAvailable(int path, int major, std::string* reason) const;
  // Lives one year of `path` and `major`; false with the reason in `message` when refused.
  bool DoYear();
  // Ends the career without a further year.
  void Finish();
  // Occupation code of the career so far, with its name in *text.
  int OccupationCode(std::string* text) const;

  // ---- record ----
  // The 6,346-byte creation record, from base + "data/new_avatar_template.bin".
  void Build(const std::string& base, std::vector<std::uint8_t>& out) const;
  // The quick test character of race row `race`, built into out.
  void Auto(const std::string& base, int race, std::vector<std::uint8_t>& out);

  // Draws the whole wizard screen for one frame; true in the frame CREATE CHARACTER was pressed, with the record in
  // out. CANCEL or CREATE CHARACTER clear *open (when given) and reset the wizard at the end of the frame.
  bool Draw(float scale, const std::string& base, int characters, bool* open, std::vector<std::uint8_t>& out);

 private:
  // The race row, row 0 when `race` lies outside the table.
  const RaceRow& Race() const;
  // Years lived on school paths.
  int SchoolYears() const;
};

}  // namespace ui
