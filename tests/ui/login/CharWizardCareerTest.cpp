// Career years of the character wizard: which path may come next, one year of training, the
// end of the career and the occupation code.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ui/login/CharWizard.h"

namespace {

using ui::CharWizard;

// A wizard with every attribute at 50 that lived `years` (path, major) in order.
CharWizard Lived(const std::vector<std::pair<int, int>>& years) {
  // Years are pushed straight into the record, without DoYear, so no entry rule is checked,
  // nothing is drawn and a history may be one that play would refuse. Neither skillsReady nor
  // careerOver is set here, so a test that depends on them has to set them itself.
  CharWizard w;
  // The rolls and the attributes get the same 50, so a later first DoYear, which copies the rolls
  // into attr, leaves the attributes as they were.
  for (int i = 0; i < 7; ++i) w.rolled[i] = 50, w.hasRoll[i] = true, w.attr[i] = 50;
  // The record takes the age before the increment: two years from age 18 are stored as 18 and 19,
  // and the wizard ends at 20.
  for (const auto& [p, m] : years) w.years.push_back(CharWizard::YearRec{p, m, w.age++, ""});
  // With an empty list the career counts as not started, so the next DoYear still performs its
  // opening steps.
  if (!years.empty()) w.careerStarted = true;
  return w;
}

// Times(0, 3, 1) gives three (0, 1) pairs. The count must not be negative, because the cast to
// size_t would turn it into a huge length.
std::vector<std::pair<int, int>> Times(int path, int n, int major = 0) {
  return std::vector<std::pair<int, int>>(std::size_t(n), {path, major});
}

// The first list is taken by value and serves as the result, so the caller's own list stays
// unchanged and calls can be nested.
std::vector<std::pair<int, int>> Join(std::vector<std::pair<int, int>> a, const std::vector<std::pair<int, int>>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Each row builds a history, bends one attribute or the age if asked, and compares the exact
// refusal. Values just below a limit, such as 39.6 against 40, show that attributes are compared
// unrounded. Rows that break two rules at once fix which message wins.
TEST(CharWizardCareer, PathAvailableOwnTestsThenTheCommonRules) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> years;
    int attrIndex;
    double attrValue;
    int age;  // 0: as lived
    int path, major;
    const char* refusal;  // null: available
  };
  // Three college years, but no major with three of them. This separates a count per major, which
  // refuses graduate school in major 0 or 1, from the count over all majors, which admits major -1
  // and medical school.
  const auto science2eng1 = Join(Times(0, 2, 0), Times(0, 1, 1));
  const Case cases[] = {
      {"grad after 2 science, 1 engineering", science2eng1, -1, 0, 0, 1, 0, "needs 3 years of college in that major"},
      {"grad in any major after 3 mixed", science2eng1, -1, 0, 0, 1, -1, nullptr},
      {"grad in engineering", science2eng1, -1, 0, 0, 1, 1, "needs 3 years of college in that major"},
      {"grad after 3 science", Times(0, 3, 0), -1, 0, 0, 1, 0, nullptr},
      {"medical after 2 mixed college", science2eng1, -1, 0, 0, 2, 0, nullptr},
      {"medical after 1 college", Times(0, 1), -1, 0, 0, 2, 0, "needs 2 years of college"},
      {"medical finished", Join(Times(0, 2), Times(2, 4)), -1, 0, 0, 2, 0, "medical school is finished"},
      {"academy with Intellect 39.6", Times(9, 1), 1, 39.6, 0, 3, 0, "needs Intellect 40"},
      {"academy with Intellect 40.0", Times(9, 1), 1, 40.0, 0, 3, 0, nullptr},
      {"academy finished", Times(3, 4, 2), -1, 0, 0, 3, 1, "the Academy is finished"},
      {"marine academy weak", {}, 0, 39.9, 0, 4, 0, "needs Strength 40"},
      {"marine academy finished", Times(4, 4), -1, 0, 0, 4, 0, "the Academy is finished"},
      {"merchant academy", {}, 1, 37.9, 0, 5, 0, "needs Intellect 38"},
      {"merchant academy at 38", {}, 1, 38, 0, 5, 0, nullptr},
      {"merchant academy finished", Times(5, 4), -1, 0, 0, 5, 0, "the Academy is finished"},
      {"fleet service after 3", Times(3, 3), -1, 0, 0, 6, 0, "needs 4 Academy years (Star Fleet)"},
      {"fleet service after 4", Times(3, 4), -1, 0, 0, 6, 3, nullptr},
      {"marine service", Times(4, 3), -1, 0, 0, 7, 0, "needs 4 Marine Academy years"},
      {"merchant service", Times(5, 3), -1, 0, 0, 8, 0, "needs 4 Merchant Marine Academy years"},
      {"bounty hunter", {}, 2, 37.5, 0, 14, 0, "needs Agility 38"},
      {"security officer", {}, 0, 34.9, 0, 15, 0, "needs Strength 35"},
      {"security officer at 35", {}, 0, 35, 0, 15, 0, nullptr},
      {"teacher after 1 college", Times(0, 1), -1, 0, 0, 16, 0, "needs 2 years of college"},
      {"doctor after 3 medical", Join(Times(0, 2), Times(2, 3)), -1, 0, 0, 17, 0, "needs 4 years of medical school"},
      {"doctor after 4 medical", Join(Times(0, 2), Times(2, 4)), -1, 0, 0, 17, 0, nullptr},
      // The common rules follow the own test.
      {"four college years", Times(0, 4, 3), -1, 0, 0, 0, 5, "four years in one career at most"},
      {"teacher after four college", Times(0, 4), -1, 0, 0, 16, 0, nullptr},
      {"medical after four college", Times(0, 4), -1, 0, 0, 2, 0, nullptr},
      {"fifth fleet service year", Join(Times(3, 4), Times(6, 4, 1)), -1, 0, 0, 6, 2,
       "four years in one career at most"},
      {"fifth teacher year", Join(Times(0, 2), Times(16, 4)), -1, 0, 0, 16, 0, "four years in one career at most"},
      {"age 30", Times(9, 1), -1, 0, 30, 9, 0, "you are 30: your career is over"},
      {"age 30, own test first", {}, 2, 20, 30, 14, 0, "needs Agility 38"},
      {"age 29", Times(9, 1), -1, 0, 29, 0, 0, nullptr},
      {"no such path", {}, -1, 0, 0, 19, 0, "no such career"},
      {"negative path", {}, -1, 0, 0, -1, 0, "no such career"},
  };
  // The index -1 keeps all attributes at 50, which meets every attribute minimum in the table.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CharWizard w = Lived(c.years);
    if (c.attrIndex >= 0) w.attr[c.attrIndex] = c.attrValue;
    // The age is changed after the history is built and careerOver is left alone, so the refusal
    // at 30 has to come from the age itself.
    if (c.age) w.age = c.age;
    // The marker text proves that a path that is available leaves the caller's string unwritten
    // instead of clearing it.
    std::string reason = "untouched";
    bool ok = w.PathAvailable(c.path, c.major, &reason);
    EXPECT_EQ(ok, c.refusal == nullptr);
    EXPECT_EQ(reason, c.refusal ? c.refusal : "untouched");
    // The reason pointer is optional, and leaving it out must not alter the answer.
    EXPECT_EQ(w.PathAvailable(c.path, c.major, nullptr), ok);
  }
}

// A major of -1 counts the years of a path whatever their major, so path 0 gives 2 + 1 = 3, while
// a major of 0 or more counts exact matches only.
TEST(CharWizardCareer, CountYearsByPathAndMajor) {
  CharWizard w = Lived(Join(Join(Times(0, 2, 0), Times(0, 1, 1)), Times(9, 1)));
  EXPECT_EQ(w.CountYears(0, -1), 3);
  EXPECT_EQ(w.CountYears(0, 0), 2);
  EXPECT_EQ(w.CountYears(0, 1), 1);
  EXPECT_EQ(w.CountYears(0, 2), 0);
  EXPECT_EQ(w.CountYears(9, -1), 1);
  EXPECT_EQ(w.CountYears(9, 0), 1);
  EXPECT_EQ(w.CountYears(1, -1), 0);
}

// The expected numbers can be traced by hand. Intellect 60 gives a learning factor of 60 / 150 +
// 0.7 = 1.1, so draws of 7, 7 and 10 become 7.7, 7.7 and 11.0. Added to starting skills of 2, 2
// and 3 they make 9.7, 9.7 and 14.0.
TEST(CharWizardCareer, FirstYearTakesTheRollsAndTheStartingSkills) {
  CharWizard w;
  w.Seed(5);
  const int rolls[7] = {50, 60, 50, 50, 50, 50, 30};
  for (int i = 0; i < 7; ++i) w.rolled[i] = rolls[i], w.hasRoll[i] = true;
  w.path = 0;
  w.major = 0;
  // A leftover message must be cleared by a year that succeeds.
  w.message = "old";
  ASSERT_TRUE(w.DoYear());
  EXPECT_TRUE(w.careerStarted);
  EXPECT_TRUE(w.skillsReady);
  EXPECT_FALSE(w.careerOver);
  EXPECT_TRUE(w.message.empty());
  EXPECT_EQ(w.age, 19);
  ASSERT_EQ(w.years.size(), 1u);
  EXPECT_EQ(w.years[0].path, 0);
  EXPECT_EQ(w.years[0].major, 0);
  EXPECT_EQ(w.years[0].age, 18);
  // Golden year from seed 5: the starting skills' draws, then the three skills and six attributes.
  EXPECT_EQ(w.years[0].text,
            "Science Technology +7.7  Computer Technology +7.7  Medical Technology +11.0  Intellect +0.6  "
            "Willpower +0.3  ");
  EXPECT_DOUBLE_EQ(w.skill[11], 9.7);
  EXPECT_DOUBLE_EQ(w.skill[5], 9.7);
  EXPECT_DOUBLE_EQ(w.skill[12], 14.0);
  // Only two attributes move: Intellect by 0.6 at weight 1, and Willpower by 0.7 x 0.4 = 0.28,
  // which the text rounds to +0.3 while attr keeps the full value.
  const double attrs[7] = {50, 60.6, 50, 50.28, 50, 50, 30};
  for (int i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(w.attr[i], attrs[i]) << i;
  // Growth goes into attr alone; the rolls stay as they were thrown.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(w.rolled[i], rolls[i]);
}

// These texts pin the order of the random draws as well as the formulas, so an extra, missing or
// reordered draw in DoYear changes them. In the graduate row Intellect 66 gives (66 / 150 + 0.7) x
// 1.3 = 1.482: a draw of 9 raises Computer Technology by 13.3, and the same draw halved raises
// Science Technology by 6.7.
TEST(CharWizardCareer, GoldenYears) {
  struct Case {
    const char* what;
    std::uint32_t seed;
    int race, path, major;
    bool presetSkills;
    double attrs[7];
    const char* text;
  };
  const Case cases[] = {
      // Graduate school (learning x 1.3): Science at 72 gains half, Medical at 96 drops to 95.
      {"graduate school",
       9,
       1,
       1,
       0,
       true,
       {45, 66, 50, 52, 50, 50, 40},
       "Science Technology +6.7  Computer Technology +13.3  Medical Technology -1.0  Teaching +14.8  Intellect +1.3  "
       "Willpower +0.5  "},
      // A work year: 3 to 6 per skill.
      {"laborer",
       78,
       4,
       9,
       0,
       false,
       {70, 45, 50, 50, 66, 40, 10},
       "Resource Harvesting +3.0  Engineering Technology +4.0  Hand to Hand Unarmed +3.0  Strength +0.5  "
       "Constitution +1.1  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Graduate school in major 0 opens only after three college years in that major; the other row
    // needs no history.
    CharWizard w = Lived(c.path == 1 ? Times(0, 3, 0) : std::vector<std::pair<int, int>>{});
    w.race = c.race;
    for (int i = 0; i < 7; ++i) w.attr[i] = w.rolled[i] = int(c.attrs[i]);
    // Lived leaves this flag unset for the row without years, so it is set here for both rows
    // alike.
    w.careerStarted = true;
    if (c.presetSkills) {
      // Marks the starting skills as done, so that DoYear works on the values below. The other row
      // leaves the flag unset, and its text therefore depends on the starting skills' draws as
      // well.
      w.skillsReady = true;
      w.skill[11] = 72;
      w.skill[5] = 50;
      w.skill[12] = 96;
      w.skill[24] = 10;
    }
    // Seeding comes right before the year, so that the year begins at a known point of the random
    // sequence.
    w.Seed(c.seed);
    w.path = c.path;
    w.major = c.major;
    ASSERT_TRUE(w.DoYear()) << w.message;
    // The graduate row already holds three years with empty texts, so the new year is the last
    // entry, not the first.
    EXPECT_EQ(w.years.back().text, c.text);
    EXPECT_EQ(w.attr[6], c.attrs[6]);
  }
}

// DoYear starts the career and prepares the skills before it asks whether the path is open. A
// refusal therefore keeps those two steps but adds no year and no age, and a second refusal has
// nothing left to change.
TEST(CharWizardCareer, RefusedYearChangesOnlyTheMessage) {
  CharWizard w;
  w.Seed(2);
  for (int i = 0; i < 7; ++i) w.rolled[i] = 30, w.hasRoll[i] = true;
  w.path = 3;  // Star Fleet Academy needs Intellect 40
  w.major = 2;
  EXPECT_FALSE(w.DoYear());
  EXPECT_EQ(w.message, "needs Intellect 40");
  // The first two steps stay done.
  EXPECT_TRUE(w.careerStarted);
  EXPECT_TRUE(w.skillsReady);
  EXPECT_EQ(w.attr[1], 30);
  EXPECT_TRUE(w.years.empty());
  EXPECT_EQ(w.age, 18);
  // The array must be at least as long as w.skill, since std::copy does not check the room at its
  // destination.
  double skills[38];
  std::copy(std::begin(w.skill), std::end(w.skill), skills);
  // Comparing whole generators compares their complete state, so even one number drawn during the
  // refused call would show up.
  std::mt19937 g = w.rng;
  EXPECT_FALSE(w.DoYear());
  EXPECT_TRUE(std::equal(std::begin(skills), std::end(skills), std::begin(w.skill)));
  EXPECT_EQ(w.rng, g);

  // A path outside the table is refused before it indexes anything.
  w.path = 25;
  EXPECT_FALSE(w.DoYear());
  EXPECT_EQ(w.message, "no such career");
  EXPECT_TRUE(w.years.empty());
}

// Each block sets skillsReady itself, so the skill values it plants are the ones the year starts
// from.
TEST(CharWizardCareer, YearRules) {
  // Tactical division: Marksmanship is raised twice and named twice.
  {
    CharWizard w = Lived({});
    w.Seed(21);
    w.skillsReady = true;
    w.skill[3] = 10;
    w.path = 3;
    w.major = 1;
    ASSERT_TRUE(w.DoYear()) << w.message;
    const std::string& t = w.years[0].text;
    EXPECT_EQ(Occurrences(t, "Marksmanship +"), 2u) << t;
    EXPECT_EQ(t.find("Starship Combat Tactics +"), 0u) << t;
    // The learning factor at 50 is about 1.033. Two raises of 5 to 10 points each therefore take
    // the skill from 10 to somewhere between 20.33 and 30.67; the small slack absorbs rounding in
    // the floating-point sums.
    double e = 50.0 / 150 + 0.7;
    EXPECT_GE(w.skill[3], 10 + 2 * 5 * e - 1e-9);
    EXPECT_LE(w.skill[3], 10 + 2 * 10 * e + 1e-9);
    EXPECT_EQ(w.years[0].major, 1);
  }
  // Zizir Swimming 98 in Outdoor and Resources ends at 95, written with its sign.
  {
    CharWizard w = Lived({});
    w.race = 2;
    w.Seed(3);
    w.skillsReady = true;
    w.skill[23] = 98;
    w.path = 0;
    w.major = 6;
    ASSERT_TRUE(w.DoYear());
    // The limit of 95 also pulls down a value that was above it before the year, so training can
    // record a loss: 95 - 98 = -3.0.
    EXPECT_EQ(w.skill[23], 95);
    EXPECT_NE(w.years[0].text.find("Swimming -3.0  "), std::string::npos) << w.years[0].text;
  }
  // Major and division are clamped when their skills are looked up; the record keeps the value.
  {
    // Four Academy years are what opens path 6.
    CharWizard w = Lived(Times(3, 4));
    w.Seed(4);
    w.skillsReady = true;
    w.path = 6;
    w.major = 9;
    ASSERT_TRUE(w.DoYear());
    // The year's text lists the skills in order, so a match at position 0 shows which skill list
    // the out-of-range major was clamped to.
    EXPECT_EQ(w.years.back().text.find("Engineering Technology +"), 0u) << w.years.back().text;
    EXPECT_EQ(w.years.back().major, 9);
  }
  // Paths without choices record major 0.
  {
    CharWizard w = Lived({});
    w.skillsReady = true;
    w.path = 10;
    w.major = 4;
    ASSERT_TRUE(w.DoYear());
    EXPECT_EQ(w.years.back().major, 0);
  }
}

// The order of the plan matters, because every year has to be admitted: three college years in
// major 0 open graduate school, and four Academy years, counted across divisions, open path 6. No
// path is used more than four times.
TEST(CharWizardCareer, AttributesAcrossACareer) {
  // Twelve years on every kind of path: Psionics never moves, weight-0 attributes are never
  // written, every weighted one always is.
  const std::vector<std::pair<int, int>> plan = {{0, 0}, {0, 0}, {0, 0}, {1, 0},  {3, 1},  {3, 2},
                                                 {3, 3}, {3, 4}, {6, 0}, {14, 0}, {15, 0}, {12, 0}};
  // Rows are indexed by path and columns by attribute. Psionics, index 6, has no column and is
  // checked separately.
  const double weights[19][6] = {
      {0, 1, 0, .4, 0, 0},   {0, 1, 0, .4, 0, 0},   {0, 1, 0, .4, 0, 0},   {0, .5, 0, .8, 0, .3}, {.8, 0, .4, 0, .6, 0},
      {0, .4, 0, 0, 0, .5},  {0, .5, 0, .8, 0, .3}, {.8, 0, .4, 0, .6, 0}, {0, .4, 0, 0, 0, .5},  {.8, 0, 0, 0, .8, 0},
      {0, 0, 0, .4, .6, 0},  {.8, 0, 0, 0, .8, 0},  {0, 0, .4, 0, 0, .4},  {0, .4, 0, 0, 0, .8},  {.4, 0, .7, .3, 0, 0},
      {.5, 0, .3, 0, .5, 0}, {0, 1, 0, .4, 0, 0},   {0, .4, 0, .4, 0, 0},  {0, .4, .3, 0, 0, 0}};
  CharWizard w;
  w.Seed(99);
  const int rolls[7] = {45, 55, 45, 50, 50, 45, 33};
  for (int i = 0; i < 7; ++i) w.rolled[i] = rolls[i], w.hasRoll[i] = true;
  for (const auto& [p, m] : plan) {
    double before[7];
    std::copy(std::begin(w.attr), std::end(w.attr), before);
    // Before the first year attr does not hold the rolls yet; DoYear copies them in and then
    // raises them. The first rise is therefore measured from the rolls.
    if (w.careerStarted == false) std::copy(std::begin(rolls), std::end(rolls), before);
    w.path = p;
    w.major = m;
    ASSERT_TRUE(w.DoYear()) << p << ": " << w.message;
    const std::string& t = w.years.back().text;
    EXPECT_EQ(t.find("Psionics"), std::string::npos);
    EXPECT_EQ(w.attr[6], 33);
    for (int a = 0; a < 6; ++a) {
      double rise = w.attr[a] - before[a];
      std::string name = std::string(ui::kAttrNames[a]) + " +";
      // A weight of 0 means no write at all, so the comparison is exact and the name must be
      // missing from the text.
      if (weights[p][a] == 0) {
        EXPECT_EQ(rise, 0) << p << " " << a;
        EXPECT_EQ(t.find(ui::kAttrNames[a]), std::string::npos) << t;
      } else {
        // A rise is the weight times a factor from 0.5 to 1.4; a weight of 0.4 thus gives 0.2 to
        // 0.56.
        EXPECT_GE(rise, 0.5 * weights[p][a] - 1e-9) << p << " " << a;
        EXPECT_LE(rise, 1.4 * weights[p][a] + 1e-9) << p << " " << a;
        EXPECT_EQ(Occurrences(t, name), 1u) << t;
      }
    }
  }
  // Age 18 + 12 = 30 ends the career.
  EXPECT_EQ(w.age, 30);
  EXPECT_TRUE(w.careerOver);
}

TEST(CharWizardCareer, AgeThirtyEndsTheCareer) {
  CharWizard w = Lived(Times(9, 1));
  w.age = 29;
  w.path = 9;
  ASSERT_TRUE(w.DoYear());
  EXPECT_EQ(w.age, 30);
  EXPECT_TRUE(w.careerOver);
  // All 19 paths must refuse, but the message is compared only for the listed ones. Elsewhere a
  // path's own test may answer first, as for path 1, which lacks its college years here.
  for (int p = 0; p < 19; ++p) {
    std::string reason;
    EXPECT_FALSE(w.PathAvailable(p, 0, &reason)) << p;
    if (p == 0 || p == 9 || (p >= 10 && p <= 13) || p == 18) {
      EXPECT_EQ(reason, "you are 30: your career is over") << p;
    }
  }
  // No further year is lived, not even by a direct call.
  std::size_t lived = w.years.size();
  // Back at 25 the age rule no longer applies, so this refusal shows that careerOver alone is
  // enough to stop a year.
  w.age = 25;
  EXPECT_FALSE(w.DoYear());
  EXPECT_EQ(w.years.size(), lived);
}

// Finish performs the same opening steps as a first year, so a character without any career still
// ends up with attributes and starting skills.
TEST(CharWizardCareer, FinishWithoutAYear) {
  CharWizard w;
  w.Seed(6);
  // The rolls differ, 40 to 46, so a value copied to the wrong index would be noticed.
  for (int i = 0; i < 7; ++i) w.rolled[i] = 40 + i, w.hasRoll[i] = true;
  w.Finish();
  EXPECT_TRUE(w.careerStarted);
  EXPECT_TRUE(w.careerOver);
  EXPECT_TRUE(w.skillsReady);
  EXPECT_EQ(w.tab, 2);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(w.attr[i], 40 + i);
  EXPECT_FALSE(w.DoYear());
  EXPECT_TRUE(w.years.empty());
  std::string text;
  EXPECT_EQ(w.OccupationCode(&text), 0);
  EXPECT_EQ(text, "No career");
}

TEST(CharWizardCareer, OccupationCodes) {
  // The entry for n years is at index n - 1. A code alone can be ambiguous: 37 stands for a fourth
  // Academy year and also for a first year as Star Fleet officer, and only the text tells them
  // apart.
  struct Case {
    int path;
    int codes[4];  // for 1 to 4 years
    const char* texts[4];
  };
  const Case cases[] = {
      {0, {3, 8, 12, 16}, {"College student", "College student", "College student", "College student"}},
      {1, {20, 21, 22, 23}, {"Graduate student", "Graduate student", "Graduate student", "Graduate student"}},
      {2, {24, 25, 26, 27}, {"Medical student", "Medical student", "Medical student", "Medical student"}},
      {3,
       {4, 9, 13, 37},
       {"Star Fleet Academy cadet", "Star Fleet Academy cadet", "Star Fleet Academy cadet",
        "Academy graduate (Star Fleet)"}},
      {4,
       {5, 10, 14, 38},
       {"Marine Academy cadet", "Marine Academy cadet", "Marine Academy cadet", "Academy graduate (Marines)"}},
      {5,
       {6, 11, 15, 39},
       {"Merchant Marine cadet", "Merchant Marine cadet", "Merchant Marine cadet",
        "Academy graduate (Merchant Marine)"}},
      {6, {37, 40, 40, 43}, {"Star Fleet officer", "Star Fleet officer", "Star Fleet officer", "Star Fleet officer"}},
      {7, {38, 41, 41, 44}, {"Marine officer", "Marine officer", "Marine officer", "Marine officer"}},
      {8,
       {39, 42, 42, 45},
       {"Merchant Marine officer", "Merchant Marine officer", "Merchant Marine officer", "Merchant Marine officer"}},
      {9, {1, 1, 1, 1}, {"Laborer", "Laborer", "Laborer", "Laborer"}},
      {10, {2, 2, 2, 2}, {"Colonist", "Colonist", "Colonist", "Colonist"}},
      {11, {1, 1, 1, 1}, {"Miner", "Miner", "Miner", "Miner"}},
      {12, {2, 2, 2, 2}, {"Cargo runner", "Cargo runner", "Cargo runner", "Cargo runner"}},
      {13, {7, 7, 7, 7}, {"Businessman", "Businessman", "Businessman", "Businessman"}},
      {14, {31, 31, 31, 31}, {"Bounty hunter", "Bounty hunter", "Bounty hunter", "Bounty hunter"}},
      {15, {32, 32, 32, 32}, {"Security officer", "Security officer", "Security officer", "Security officer"}},
      {16, {28, 28, 28, 28}, {"Teacher", "Teacher", "Teacher", "Teacher"}},
      {17, {30, 30, 30, 30}, {"Doctor", "Doctor", "Doctor", "Doctor"}},
      {18, {1, 1, 1, 1}, {"Technician", "Technician", "Technician", "Technician"}},
  };
  // The years that open each path first (four Academy years before service, ...).
  auto before = [](int p) -> std::vector<std::pair<int, int>> {
    // Teacher gets two college years and no graduate year, which keeps its fourth year at code 28
    // in the table.
    switch (p) {
      case 1: return Times(0, 3);
      case 2: return Times(0, 2);
      case 6: return Times(3, 4);
      case 7: return Times(4, 4);
      case 8: return Times(5, 4);
      case 16: return Times(0, 2);
      case 17: return Join(Times(0, 2), Times(2, 4));
      default: return {};
    }
  };
  for (const Case& c : cases) {
    for (int n = 1; n <= 4; ++n) {
      // The tested path comes last in the history, because the last year selects the occupation.
      CharWizard w = Lived(Join(before(c.path), Times(c.path, n)));
      std::string text;
      EXPECT_EQ(w.OccupationCode(&text), c.codes[n - 1]) << c.path << " x " << n;
      EXPECT_EQ(text, c.texts[n - 1]) << c.path << " x " << n;
      // The text pointer may be null when only the code is wanted.
      EXPECT_EQ(w.OccupationCode(nullptr), c.codes[n - 1]);
    }
  }
  std::string text;
  EXPECT_EQ(Lived({}).OccupationCode(&text), 0);
  EXPECT_EQ(text, "No career");
  // The last year's path decides.
  EXPECT_EQ(Lived(Join(Times(0, 3), Times(9, 1))).OccupationCode(&text), 1);
  EXPECT_EQ(text, "Laborer");
  // A Professor: four Teacher years after a Graduate school year.
  EXPECT_EQ(Lived(Join(Join(Times(0, 3), Times(1, 1)), Times(16, 4))).OccupationCode(&text), 29);
  EXPECT_EQ(text, "Professor");
  // With one Teacher year fewer the code falls back to 28. Together with the table's four years
  // without graduate school, this shows that both conditions are needed for 29.
  EXPECT_EQ(Lived(Join(Join(Times(0, 3), Times(1, 1)), Times(16, 3))).OccupationCode(&text), 28);
  EXPECT_EQ(text, "Teacher");
}

}  // namespace
