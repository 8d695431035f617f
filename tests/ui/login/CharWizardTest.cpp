// Character creation rules: attribute rolls, bonus dice, starting skills, skill dice, race
// changes and the reset.
#include "ui/login/CharWizard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

namespace {

using ui::CharWizard;

// The first seed whose generator's opening outputs satisfy `fits` (chosen dice).
std::uint32_t SeedWhere(const std::function<bool(std::mt19937&)>& fits) {
  // Each seed gets a fresh generator, so `fits` sees the very first outputs and whatever it draws
  // is thrown away. The rarest predicate used here, four sixes-remainders of 0, holds for about
  // one seed in 1296, so the limit leaves ample room.
  for (std::uint32_t s = 1; s < 1000000; ++s) {
    std::mt19937 g(s);
    if (fits(g)) return s;
  }
  // ADD_FAILURE marks the test failed but does not stop it; the caller goes on with seed 0.
  ADD_FAILURE() << "no seed found";
  return 0;
}

// Passes false, the plain roll, for all seven attributes. BonusDie refuses until each one has its
// roll, so the bonus tests start from here.
void RollAll(CharWizard& w) {
  for (int i = 0; i < 7; ++i) w.RollAttr(i, false);
}

TEST(CharWizardRoll, DiceGiveTheRaceShiftedValue) {
  struct Case {
    const char* what;
    int race, index, dice, value;
  };
  // The bases in the row comments follow from the dice: 28 + 1.6 * dice for 4d6, 30 + 2 * dice for
  // 3d6, and for the d100 rolls 20 + dice / 2 (Charisma) or 0.6 * dice (Psionics). Then comes the
  // race's shift, rounding and a floor of 5. Zizir Agility with 13: 28 + 20.8 = 48.8, plus 5 is
  // 53.8, so 54. The Terran 20.5 row matters because rounding half to even would give 20.
  const Case cases[] = {
      {"Klinshayan Charisma d100 1", 4, 5, 1, 16},    // 20.5 - 5 = 15.5 rounds up
      {"Ryl'Atti Strength 4d6 4", 1, 0, 4, 29},       // 34.4 - 5
      {"Therataan Psionics d100 1", 3, 6, 1, 5},      // 0.6 - 10, clamped
      {"Ryl'Atti Psionics d100 100", 1, 6, 100, 75},  // 60 + 15
      {"Terran Charisma d100 1", 0, 5, 1, 21},        // 20.5, half away from zero
      {"Terran Charisma d100 100", 0, 5, 100, 70},   {"Klinshayan Strength 4d6 24", 4, 0, 24, 76},  // 66.4 + 10
      {"Ryl'Atti Intellect 3d6 3", 1, 1, 3, 41},                                                    // 36 + 5
      {"Therataan Willpower 3d6 18", 3, 3, 18, 69},                                                 // 66 + 3
      {"Vael Constitution 4d6 4", 6, 4, 4, 30},                                                     // 34.4 - 4
      {"Zizir Agility 4d6 13", 2, 2, 13, 54},                                                       // 48.8 + 5 = 53.8
      {"Zizir Psionics d100 25", 2, 6, 25, 25},                                                     // 15 + 10
  };
  for (const Case& c : cases) EXPECT_EQ(CharWizard::AttrValue(c.index, c.race, c.dice), c.value) << c.what;
  // Index 7 is one past the last attribute and must yield 0.
  EXPECT_EQ(CharWizard::AttrValue(7, 0, 10), 0);
}

TEST(CharWizardRoll, RollAttrTakesItsDiceFromTheGenerator) {
  struct Case {
    const char* what;
    int race, index, value;
    std::function<bool(std::mt19937&)> dice;
  };
  // A die is the remainder plus one, so a predicate for a face tests for the face minus one: % 6
  // == 5 is a six, % 100 == 99 is a hundred.
  const Case cases[] = {
      {"Ryl'Atti Strength 4d6 = 4", 1, 0, 29,
       [](std::mt19937& g) { return g() % 6 == 0 && g() % 6 == 0 && g() % 6 == 0 && g() % 6 == 0; }},
      {"Klinshayan Charisma d100 = 1", 4, 5, 16, [](std::mt19937& g) { return g() % 100 == 0; }},
      {"Therataan Psionics d100 = 1", 3, 6, 5, [](std::mt19937& g) { return g() % 100 == 0; }},
      {"Ryl'Atti Psionics d100 = 100", 1, 6, 75, [](std::mt19937& g) { return g() % 100 == 99; }},
      {"Terran Willpower 3d6 = 18", 0, 3, 66,
       [](std::mt19937& g) { return g() % 6 == 5 && g() % 6 == 5 && g() % 6 == 5; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CharWizard w;
    w.race = c.race;
    // Seeding comes last before the roll, so that RollAttr draws exactly the outputs the predicate
    // accepted.
    w.Seed(SeedWhere(c.dice));
    EXPECT_EQ(w.RollAttr(c.index, false), c.value);
    EXPECT_EQ(w.rolled[c.index], c.value);
    EXPECT_TRUE(w.hasRoll[c.index]);
  }
  // Every attribute draws its own dice: the value follows from a copy of the generator.
  for (int race = 0; race < 10; ++race) {
    for (int i = 0; i < 7; ++i) {
      CharWizard w;
      w.race = race;
      // Gives each of the 70 race and attribute pairs its own seed, 100 to 169.
      w.Seed(race * 7 + i + 100);
      // Works on a copy, because drawing the expected dice from w.rng itself would move the wizard
      // on before its roll.
      std::mt19937 g = w.rng;
      // Strength, Agility and Constitution take 4d6, Intellect and Willpower 3d6, Charisma and
      // Psionics a single d100.
      int n = (i == 0 || i == 2 || i == 4) ? 4 : (i == 1 || i == 3) ? 3 : 1;
      int sides = n == 1 ? 100 : 6, dice = 0;
      for (int k = 0; k < n; ++k) dice += int(g() % unsigned(sides)) + 1;
      EXPECT_EQ(w.RollAttr(i, false), CharWizard::AttrValue(i, race, dice)) << race << " " << i;
      // Comparing generators compares their whole state, so one draw too many or too few fails
      // here even when the value happens to match.
      EXPECT_EQ(w.rng, g) << "draws of attribute " << i;
    }
  }
}

TEST(CharWizardRoll, RollCountsAndSides) {
  CharWizard w;
  w.Seed(5);
  std::mt19937 g = w.rng;
  // A count or a number of sides of zero or less gives 0 without a draw; zero sides must be caught
  // before the remainder is taken.
  EXPECT_EQ(w.Roll(0, 6), 0);
  EXPECT_EQ(w.Roll(-2, 6), 0);
  EXPECT_EQ(w.Roll(3, 0), 0);
  EXPECT_EQ(w.rng, g);  // nothing drawn
  int expect = 0;
  // Five dice with eight sides: one output per die, remainder 0 to 7 plus one, so the sum lies
  // between 5 and 40.
  for (int k = 0; k < 5; ++k) expect += int(g() % 8) + 1;
  EXPECT_EQ(w.Roll(5, 8), expect);
}

TEST(CharWizardRoll, FirstRollsGoInIndexOrder) {
  CharWizard w;
  w.Seed(3);
  // NextRoll only reports the lowest attribute without a roll; RollNext makes the roll and also
  // selects that attribute.
  EXPECT_EQ(w.NextRoll(), 0);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(w.RollNext(), i);
    EXPECT_EQ(w.attrSel, i);
    // 5 is the floor that AttrValue clamps to, so no roll can be lower whatever the dice.
    EXPECT_GE(w.rolled[i], 5);
  }
  EXPECT_EQ(w.NextRoll(), -1);
  EXPECT_EQ(w.RollNext(), -1);
  // With nothing left to roll, RollNext leaves the selection on the last attribute instead of
  // setting it to -1.
  EXPECT_EQ(w.attrSel, 6);
}

TEST(CharWizardBonus, ABetterRollIsKeptAndNamed) {
  CharWizard w;
  w.Seed(11);
  RollAll(w);
  w.rolled[0] = 5;  // below any roll
  w.attrSel = 0;
  // Copied after RollAll, which has already used 20 outputs (4 + 3 + 4 + 3 + 4 + 1 + 1); the next
  // four are the bonus die's 4d6.
  std::mt19937 g = w.rng;
  int dice = 0;
  for (int k = 0; k < 4; ++k) dice += int(g() % 6) + 1;
  int v = CharWizard::AttrValue(0, 0, dice);
  ASSERT_TRUE(w.BonusDie());
  EXPECT_EQ(w.rolled[0], v);
  EXPECT_EQ(w.bonusDice, 23);
  // The message names the gain, not the new value: a roll of 50 over the planted 5 reads "Strength
  // +45".
  EXPECT_EQ(w.message, "Strength +" + std::to_string(v - 5));
}

TEST(CharWizardBonus, AWorseRollKeepsTheOldValueAndCostsTheDie) {
  CharWizard w;
  w.Seed(12);
  RollAll(w);
  w.rolled[5] = 100;  // Charisma can reach 70 at most
  // With true, RollAttr returns what was rolled while the table keeps the higher old value. It
  // takes nothing from the purse: that is BonusDie's work, so the loop below still starts from 24.
  int worse = w.RollAttr(5, true);
  EXPECT_LT(worse, 100);
  EXPECT_EQ(w.rolled[5], 100);

  w.attrSel = 5;
  // Spends the whole purse of 24. A die that brings nothing still returns true, because it was
  // rolled and paid for.
  for (int n = 23; n >= 0; --n) {
    ASSERT_TRUE(w.BonusDie());
    EXPECT_EQ(w.bonusDice, n);
    EXPECT_EQ(w.rolled[5], 100);
    EXPECT_EQ(w.message, "No better this time.");
  }
  // Emptied first, so that a message written by the refused call would show.
  w.message.clear();
  EXPECT_FALSE(w.BonusDie());  // purse empty
  EXPECT_EQ(w.bonusDice, 0);
  EXPECT_TRUE(w.message.empty());
}

TEST(CharWizardBonus, RefusedBeforeAllRollsAfterTheCareerAndWithoutAChoice) {
  struct Case {
    const char* what;
    std::function<void(CharWizard&)> set;
  };
  // Each row spoils one condition of a wizard that could otherwise roll, so a refusal can be put
  // down to that condition alone.
  const Case cases[] = {
      {"one attribute unrolled", [](CharWizard& w) { w.hasRoll[6] = false; }},
      {"career begun", [](CharWizard& w) { w.careerStarted = true; }},
      {"no attribute chosen", [](CharWizard& w) { w.attrSel = -1; }},
      {"choice past the table", [](CharWizard& w) { w.attrSel = 7; }},
      {"purse empty", [](CharWizard& w) { w.bonusDice = 0; }},
  };
  for (const Case& c : cases) {
    CharWizard w;
    w.Seed(4);
    RollAll(w);
    w.attrSel = 2;
    c.set(w);
    int before[7];
    std::memcpy(before, w.rolled, sizeof before);
    std::mt19937 g = w.rng;
    int dice = w.bonusDice;
    EXPECT_FALSE(w.BonusDie()) << c.what;
    EXPECT_EQ(w.bonusDice, dice) << c.what;
    EXPECT_EQ(std::memcmp(before, w.rolled, sizeof before), 0) << c.what;
    // An unchanged generator shows that the refusal comes before any draw; otherwise a refused
    // click would alter the rolls that follow.
    EXPECT_EQ(w.rng, g) << c.what;
  }
}

TEST(CharWizardRace, ChangeClearsRollsAndRefillsThePurse) {
  CharWizard w;
  w.Seed(8);
  RollAll(w);
  w.bonusDice = 3;
  // Makes the skills ready for the old race, so that the reset of skillsReady below has something
  // to clear.
  w.InitSkills();
  ASSERT_TRUE(w.SetRace(3));
  EXPECT_EQ(w.race, 3);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(w.rolled[i], 0);
    EXPECT_FALSE(w.hasRoll[i]);
  }
  EXPECT_EQ(w.bonusDice, 24);
  // InitSkills does nothing while this flag is set, so leaving it up would keep the old race's
  // skills and languages.
  EXPECT_FALSE(w.skillsReady);
  EXPECT_EQ(w.NextRoll(), 0);  // the first rolls start at Strength again
  w.InitSkills();
  EXPECT_EQ(w.skill[18], 75);  // Language: Therataan

  // The same race again changes nothing; a row outside the table and a lived year refuse.
  w.RollAttr(0, false);
  // Choosing the current race counts as success, yet the roll just made must survive.
  EXPECT_TRUE(w.SetRace(3));
  EXPECT_TRUE(w.hasRoll[0]);
  EXPECT_FALSE(w.SetRace(10));
  EXPECT_FALSE(w.SetRace(-1));
  // One entry in years is enough to lock the race, even with careerStarted still false.
  w.years.push_back(CharWizard::YearRec{9, 0, 18, ""});
  EXPECT_FALSE(w.SetRace(1));
  EXPECT_EQ(w.race, 3);
  EXPECT_TRUE(w.hasRoll[0]);
}

TEST(CharWizardSkills, StartingSkillsByRace) {
  for (int race = 0; race < 10; ++race) {
    SCOPED_TRACE(ui::kRaces[race].name);
    CharWizard w;
    w.race = race;
    w.Seed(1234);
    w.InitSkills();
    EXPECT_TRUE(w.skillsReady);
    int native = ui::kRaces[race].language;
    for (int s = 15; s <= 19; ++s) {
      // The native language gets 75, and races 1 to 4 also know skill 15 at 55. For Therataan
      // (race 3, language 18) that gives 55 at 15, 75 at 18 and 0 at 16, 17 and 19.
      double want = s == native ? 75 : (s == 15 && race >= 1 && race <= 4) ? 55 : 0;
      EXPECT_EQ(w.skill[s], want) << ui::kSkillNames[s];
    }
    for (int s = 0; s < 38; ++s) {
      if (s >= 15 && s <= 19) continue;
      bool general = std::find(std::begin(ui::general), std::end(ui::general), s) != std::end(ui::general);
      // General skills start at 5 to 12, skills 26 to 28 at 0 to 2 and the others at 2 to 6. Zizir
      // Swimming, skill 23, replaces its range with 91 to 100 on the next line.
      double lo = general ? 5 : (s >= 26 && s <= 28) ? 0 : 2, hi = general ? 12 : (s >= 26 && s <= 28) ? 2 : 6;
      if (race == 2 && s == 23) lo = 91, hi = 100;
      EXPECT_GE(w.skill[s], lo) << ui::kSkillNames[s];
      EXPECT_LE(w.skill[s], hi) << ui::kSkillNames[s];
    }
    // A second call draws nothing and changes nothing.
    double before[38];
    std::memcpy(before, w.skill, sizeof before);
    std::mt19937 g = w.rng;
    w.InitSkills();
    EXPECT_EQ(std::memcmp(before, w.skill, sizeof before), 0);
    EXPECT_EQ(w.rng, g);
  }
}

TEST(CharWizardSkills, DrawOrderOfTheStartingSkills) {
  // A Zizir from seed 1: every skill, the languages, the general skills, the three crooked ones
  // and the last draw for Swimming.
  CharWizard w;
  w.race = 2;
  w.Seed(1);
  w.InitSkills();
  // The ranges above would not notice two draws changing places; these fixed values do. They hold
  // on every platform because the standard fixes the output of std::mt19937.
  const int want[38] = {5, 11, 10, 6,  5,  5,  3, 3, 6, 4, 5, 6, 3, 5, 5, 55, 75, 0, 0,
                        0, 6,  12, 12, 96, 11, 6, 2, 1, 0, 6, 5, 3, 4, 5, 4,  5,  5, 3};
  for (int s = 0; s < 38; ++s) EXPECT_EQ(w.skill[s], want[s]) << ui::kSkillNames[s];

  // Zizir Swimming over many seeds stays in 91..100 and reaches both ends.
  bool low = false, high = false;
  for (std::uint32_t seed = 1; seed < 400; ++seed) {
    CharWizard z;
    z.race = 2;
    z.Seed(seed);
    z.InitSkills();
    EXPECT_GE(z.skill[23], 91);
    EXPECT_LE(z.skill[23], 100);
    low |= z.skill[23] == 91;
    high |= z.skill[23] == 100;
  }
  EXPECT_TRUE(low && high);
}

TEST(CharWizardSkills, SkillDieRaisesUpToEighty) {
  // A die of 7 on a skill of 79.
  CharWizard w;
  w.careerOver = true;
  w.schoolBonusGiven = true;
  w.skillSel = 4;
  w.skill[4] = 79;
  // A remainder of 6 is a die of 7, which would take 79 to 86 and so runs into the cap.
  w.Seed(SeedWhere([](std::mt19937& g) { return g() % 10 == 6; }));
  ASSERT_TRUE(w.SkillDie());
  EXPECT_EQ(w.skill[4], 80);
  // The message shows the die as rolled, although the cap let the skill rise by only 1.
  EXPECT_EQ(w.message, "+7");
  EXPECT_EQ(w.skillDice, 23);
  // At 80 no die is taken.
  w.message.clear();
  EXPECT_FALSE(w.SkillDie());
  EXPECT_EQ(w.skillDice, 23);
  EXPECT_TRUE(w.message.empty());

  // A plain die: the roll is added and named.
  w.skillSel = 5;
  w.skill[5] = 10;
  std::mt19937 g = w.rng;
  int amount = int(g() % 10) + 1;
  ASSERT_TRUE(w.SkillDie());
  EXPECT_EQ(w.skill[5], 10 + amount);
  EXPECT_EQ(w.message, "+" + std::to_string(amount));
}

TEST(CharWizardSkills, SkillDieRefusals) {
  struct Case {
    const char* what;
    std::function<void(CharWizard&)> set;
  };
  const Case cases[] = {
      {"career not over", [](CharWizard& w) { w.careerOver = false; }},
      {"purse empty", [](CharWizard& w) { w.skillDice = 0; }},
      {"skill past the table", [](CharWizard& w) { w.skillSel = 38; }},
      {"negative skill", [](CharWizard& w) { w.skillSel = -1; }},
      {"skill above 80", [](CharWizard& w) { w.skill[3] = 85; }},
  };
  for (const Case& c : cases) {
    CharWizard w;
    w.careerOver = true;
    w.schoolBonusGiven = true;
    w.skillSel = 3;
    w.skill[3] = 20;
    // Applied after the valid setup, so each row overrides just one of its values.
    c.set(w);
    int dice = w.skillDice;
    std::mt19937 g = w.rng;
    EXPECT_FALSE(w.SkillDie()) << c.what;
    EXPECT_EQ(w.skillDice, dice) << c.what;
    EXPECT_EQ(w.rng, g) << c.what;
  }
}

TEST(CharWizardSkills, SchoolBonusOnceAndAtMostEight) {
  struct Case {
    int school, work, bonus;
  };
  // The bonus is one die for every two school years, rounded down and capped at 8: 5 years give 2,
  // and 19 would give 9 but stop at 8. Years of work add nothing.
  const Case cases[] = {{0, 4, 0}, {1, 0, 0}, {5, 3, 2}, {8, 4, 4}, {16, 0, 8}, {19, 0, 8}};
  for (const Case& c : cases) {
    CharWizard w;
    for (int i = 0; i < c.school; ++i) w.years.push_back(CharWizard::YearRec{i % 6, 0, 18, ""});  // paths 0..5
    // Paths from 9 upwards are the working years, which must not count towards the bonus.
    for (int i = 0; i < c.work; ++i) w.years.push_back(CharWizard::YearRec{9 + i % 10, 0, 18, ""});
    // This early call must not set schoolBonusGiven either, or the real one below would be turned
    // away.
    w.SchoolBonus();  // nothing before the career is over
    EXPECT_EQ(w.skillDice, 24);
    w.careerOver = true;
    w.SchoolBonus();
    EXPECT_EQ(w.skillDice, 24 + c.bonus) << c.school;
    w.SchoolBonus();
    EXPECT_EQ(w.skillDice, 24 + c.bonus) << c.school;
  }
  // The first skill die adds it when the screen has not.
  CharWizard w;
  for (int i = 0; i < 4; ++i) w.years.push_back(CharWizard::YearRec{0, 0, 18 + i, ""});
  w.careerOver = true;
  w.skillSel = 0;
  ASSERT_TRUE(w.SkillDie());
  // Four school years add 2 dice before the roll costs 1, so 24 becomes 25.
  EXPECT_EQ(w.skillDice, 24 + 2 - 1);
  EXPECT_TRUE(w.schoolBonusGiven);
}

TEST(CharWizardReset, StartValuesAndANewSeed) {
  CharWizard w;
  std::mt19937 before = w.rng;
  std::strcpy(w.first, "Ada");
  w.race = 4;
  w.sex = 1;
  RollAll(w);
  w.bonusDice = 2;
  w.InitSkills();
  w.age = 25;
  w.years.push_back(CharWizard::YearRec{0, 1, 18, "x"});
  w.message = "m";
  w.careerStarted = w.careerOver = w.schoolBonusGiven = true;
  w.tab = 2;
  w.attrSel = 3;
  w.colourPart = 1;
  w.yaw = 2;
  w.face = 5;
  // Hair and shoes are set to 0 because they reset to 1; every look value here differs from its
  // start value, so a field that Reset forgets shows up.
  w.hair = 0;
  w.shirt = 2;
  w.pants = 1;
  w.shoes = 0;
  w.skinRgb = w.hairRgb = w.shirtRgb = w.pantsRgb = w.shoesRgb = 1;
  w.Reset();
  EXPECT_EQ(w.first[0], 0);
  EXPECT_EQ(w.race, 0);
  EXPECT_EQ(w.sex, 0);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(w.rolled[i] == 0 && !w.hasRoll[i] && w.attr[i] == 0);
  for (double s : w.skill) EXPECT_EQ(s, 0);
  EXPECT_EQ(w.bonusDice, 24);
  EXPECT_EQ(w.skillDice, 24);
  EXPECT_EQ(w.skillSel, 0);
  EXPECT_EQ(w.age, 18);
  EXPECT_TRUE(w.years.empty());
  EXPECT_TRUE(w.message.empty());
  EXPECT_FALSE(w.careerStarted || w.skillsReady || w.careerOver || w.schoolBonusGiven);
  EXPECT_EQ(w.tab, 0);
  EXPECT_EQ(w.attrSel, -1);
  EXPECT_EQ(w.colourPart, -1);
  EXPECT_FLOAT_EQ(w.yaw, 0.4f);
  EXPECT_EQ(w.face, 0);
  EXPECT_EQ(w.hair, 1);
  EXPECT_EQ(w.shirt, 0);
  EXPECT_EQ(w.pants, 0);
  EXPECT_EQ(w.shoes, 1);
  EXPECT_EQ(w.skinRgb, 0xC98F6Bu);
  EXPECT_EQ(w.hairRgb, 0x3F2A1Eu);
  EXPECT_EQ(w.shirtRgb, 0x3A5F9Eu);
  EXPECT_EQ(w.pantsRgb, 0x23262Bu);
  EXPECT_EQ(w.shoesRgb, 0x1A1A1Au);
  EXPECT_NE(w.rng, before);  // a new seed
}

}  // namespace
