// Career years of the character wizard: availability of a path, one year of training, the end
// of the career and the occupation it leaves.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/login/CharWizard.h"

namespace ui {

namespace {

// Runs the career part of character creation, one year at a time. PathAvailable checks a path
// against the recorded years, the attributes and the age; DoYear asks it first, then trains skills
// and attributes, appends a YearRec and raises the age. That list of years is the shared memory:
// CountYears reads it for entry rules, and OccupationCode derives the final job from it. Either
// the thirtieth birthday or Finish closes the career, after which DoYear refuses.
bool HasChoices(int path) { return path == 0 || path == 1 || path == 3 || path == 6; }

// Skills a year of `path` trains, in order.
int Trains(int path, int m, int out[7]) {
  // The choice of major or division comes first and the path's own skills are added behind it. out
  // has room for seven, so the two tables together must not exceed that, and path must already be
  // known to be valid.
  int n = 0;
  if (path == 0 || path == 1) {
    for (int s : major[std::clamp(m, 0, 6)]) out[n++] = s;
  } else if (path == 3 || path == 6) {
    for (int s : div[std::clamp(m, 0, 5)]) out[n++] = s;
  }
  const PathSkills& own = kPathSkills[path];
  for (int i = 0; i < own.count; ++i) out[n++] = own.skill[i];
  return n;
}

void Append(std::string& text, const char* name, double change) {
  char buf[96];
  // The sign is always printed and two spaces separate the entries, as in "Pilot +4.2  ".
  std::snprintf(buf, sizeof buf, "%s %+.1f  ", name, change);
  text += buf;
}

}  // namespace

int CharWizard::CountYears(int p, int m) const {
  int n = 0;
  // A negative m counts the path's years in any major.
  for (const YearRec& y : years) n += y.path == p && (m < 0 || y.major == m);
  return n;
}

bool CharWizard::PathAvailable(int p, int m, std::string* reason) const {
  // Lets each refusal give its text and return false in one statement. reason may be null, and it
  // is left untouched when the path is open.
  auto no = [reason](const char* text) {
    if (reason) *reason = text;
    return false;
  };
  if (p < 0 || p >= 19) return no("no such career");
  switch (p) {
    case 1:
      // The years must be in the same major m; three years spread over different majors do not
      // qualify.
      if (CountYears(0, m) < 3) return no("needs 3 years of college in that major");
      break;
    case 2:
      if (CountYears(0, -1) < 2) return no("needs 2 years of college");
      if (CountYears(2, -1) >= 4) return no("medical school is finished");
      break;
    case 3:
      if (attr[1] < 40) return no("needs Intellect 40");
      if (CountYears(3, -1) >= 4) return no("the Academy is finished");
      break;
    case 4:
      if (attr[0] < 40) return no("needs Strength 40");
      if (CountYears(4, -1) >= 4) return no("the Academy is finished");
      break;
    case 5:
      if (attr[1] < 38) return no("needs Intellect 38");
      if (CountYears(5, -1) >= 4) return no("the Academy is finished");
      break;
    case 6:
      if (CountYears(3, -1) < 4) return no("needs 4 Academy years (Star Fleet)");
      break;
    case 7:
      if (CountYears(4, -1) < 4) return no("needs 4 Marine Academy years");
      break;
    case 8:
      if (CountYears(5, -1) < 4) return no("needs 4 Merchant Marine Academy years");
      break;
    case 14:
      if (attr[2] < 38) return no("needs Agility 38");
      break;
    case 15:
      if (attr[0] < 35) return no("needs Strength 35");
      break;
    case 16:
      if (CountYears(0, -1) < 2) return no("needs 2 years of college");
      break;
    case 17:
      if (CountYears(2, -1) < 4) return no("needs 4 years of medical school");
      break;
    default: break;
  }
  // Comes after the switch, so medical school and the academies report their own wording for the
  // same limit of four. Years in different majors count together here.
  if (CountYears(p, -1) >= 4) return no("four years in one career at most");
  if (age >= 30) return no("you are 30: your career is over");
  return true;
}

bool CharWizard::DoYear() {
  if (careerOver) return false;
  if (!careerStarted) {
    // Training works on this copy, so the rolled values stay as they were. It happens once, even
    // if the year is then refused.
    for (int i = 0; i < 7; ++i) attr[i] = rolled[i];
    careerStarted = true;
  }
  InitSkills();
  // Paths without a choice are stored with 0, whatever is selected on screen.
  int m = HasChoices(path) ? major : 0;
  std::string reason;
  if (!PathAvailable(path, m, &reason)) {
    message = reason;
    return false;
  }
  const bool school = kPaths[path].school;
  // Taken before the attributes change below, so this year's growth of attr[1] helps only from the
  // next year on.
  double e = attr[1] / 150 + 0.7;
  if (path == 1) e *= 1.3;
  std::string text;
  int list[7];
  int n = Trains(path, m, list);
  for (int i = 0; i < n; ++i) {
    int s = list[i];
    unsigned r = rng();
    // With e at 1.2 a school year adds 6.0 to 12.0 to a skill and a working year 3.6 to 7.2,
    // before the halving above 70.
    double gain = (school ? r % 6 + 5 : r % 4 + 3) * e;
    if (skill[s] > 70) gain *= 0.5;
    double old = skill[s];
    skill[s] = std::min(old + gain, 95.0);
    // Reports the change after the cap: 94 with a halved gain of 2 stops at 95 and shows +1.0.
    Append(text, kSkillNames[s], skill[s] - old);
  }
  for (int a = 0; a < 6; ++a) {
    unsigned r = rng();
    double old = attr[a];
    // The factor runs from 0.5 to 1.4, so a weight of 2 moves the attribute by 1.0 to 2.8. Changes
    // under 0.05 would print as zero and are left out of the text.
    double t = old + kPathWeights[path][a] * ((r % 10 + 1) / 10.0 + 0.4);
    if (std::fabs(t - old) >= 0.05) Append(text, kAttrNames[a], t - old);
    attr[a] = std::clamp(t, 5.0, 100.0);
  }
  // Stores the age at which the year was spent, before it goes up.
  years.push_back(YearRec{path, m, age, std::move(text)});
  ++age;
  message.clear();
  if (age >= 30) careerOver = true;
  return true;
}

void CharWizard::Finish() {
  if (!careerStarted) {
    // Someone who finishes without a single year still needs the rolled attributes copied.
    for (int i = 0; i < 7; ++i) attr[i] = rolled[i];
    careerStarted = true;
  }
  careerOver = true;
  InitSkills();
  tab = 2;
}

int CharWizard::OccupationCode(std::string* text) const {
  auto say = [text](int code, const char* name) {
    if (text) *text = name;
    return code;
  };
  if (years.empty()) return say(0, "No career");
  int p = years.back().path;
  if (p < 0 || p >= 19) return say(0, "No career");
  // Counts all years in the last path, even if others came between. The tables are indexed with n
  // - 1, so n is kept within 1 to 4.
  int n = std::clamp(CountYears(p, -1), 1, 4);
  const char* name = kPaths[p].name;
  switch (p) {
    case 0: return say(kCollegeCode[n - 1], "College student");
    case 1: return say(kGradCode[n - 1], "Graduate student");
    case 2: return say(kMedCode[n - 1], "Medical student");
    case 3:
      if (n == 4) return say(kFleetRank[0], "Academy graduate (Star Fleet)");
      return say(kFleetCadet[n - 1], "Star Fleet Academy cadet");
    case 4:
      if (n == 4) return say(kMarineRank[0], "Academy graduate (Marines)");
      return say(kMarineCadet[n - 1], "Marine Academy cadet");
    case 5:
      if (n == 4) return say(kMerchRank[0], "Academy graduate (Merchant Marine)");
      return say(kMerchCadet[n - 1], "Merchant Marine cadet");
    // Halving gives rank index 0 after one year, 1 after two or three and 2 after four.
    case 6: return say(kFleetRank[std::min(n / 2, 6)], "Star Fleet officer");
    case 7: return say(kMarineRank[std::min(n / 2, 6)], "Marine officer");
    case 8: return say(kMerchRank[std::min(n / 2, 5)], "Merchant Marine officer");
    case 9:
    case 11:
    case 18: return say(1, name);
    case 10:
    case 12: return say(2, name);
    case 13: return say(7, name);
    case 14: return say(31, name);
    case 15: return say(32, name);
    case 16:
      // Takes four years of teaching and at least one of graduate school, in any major.
      if (n >= 4 && CountYears(1, -1) >= 1) return say(29, "Professor");
      return say(28, "Teacher");
    default: return say(30, name);  // Doctor
  }
}

}  // namespace ui
