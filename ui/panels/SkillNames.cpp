/*
 * Answers lookups on fixed per-skill text tables and turns skill values into short effect phrases
 * for the panels. The tables are tied together by skill index 0 to 37, so their row order carries
 * meaning. SkillLinkOf and SkillName check the index and hand back empty text outside the range,
 * SubSkills copies its table once into a shared vector, and SkillEffect computes its text afresh
 * on each call. The Skills window joins all of this, apart from SkillName, row by row.
 */
#include "ui/panels/SkillNames.h"

#include <algorithm>
#include <cstdio>

namespace ui {

namespace {

// The position of a row is its skill index: row 0 is cooking, row 29 the helm. Insert or move a
// row only together with kSkillNames. Too many rows fail to compile, but a missing one goes
// unnoticed and leaves the last skill with empty texts.
constexpr SkillLink k[kSheetSkills] = {
    {"cooking at a galley / food fixture", "Food / needs (Y)"},
    {"fighting unarmed", "Combat (X)"},
    {"fighting with a blade or vibro blade", "Combat (X), Gear (Ctrl+G)"},
    {"firing hand weapons", "Combat (X), Gear (Ctrl+G)"},
    {"comms station work, repairing comm systems", "Stations > Communications (O)"},
    {"ship computer, repairing computers", "Stations > Operations, Astrogation (F12)"},
    {"talking to NPCs (rapport, better prices)", "Trade (C), Stations > Communications"},
    {"repairs, electronic countermeasures", "Engineering (J), Command Intelligence (F10)"},
    {"repairing ship systems", "Engineering (J) ship view"},
    {"fabricating at a workbench", "Crafting (F)"},
    {"reverse engineering items", "Crafting (F)"},
    {"scans, samples, discoveries", "Stations > Science, Command Intelligence (F10)"},
    {"healing people", "Medical (U)"},
    {"surgery", "Medical (U)"},
    {"operating / repairing teleporters", "Teleporter (R), Engineering (J)"},
    {"speaking Standard", "Chat, Crafting > languages"},
    {"speaking Zizir", "Chat, Crafting > languages"},
    {"speaking Ryl'Atti", "Chat, Crafting > languages"},
    {"speaking Therataan", "Chat, Crafting > languages"},
    {"speaking Klinshayan", "Chat, Crafting > languages"},
    {"driving vehicles", "Vehicles (/vehicle), Systems (I)"},
    {"mining and harvesting", "Systems > Mining (I)"},
    {"foraging and surviving outdoors", "Outside on planets"},
    {"swimming", "Outside on planets"},
    {"teaching other players (/teach)", "Skills (Ctrl+K)"},
    {"tracking creatures and people", "Outside on planets, Combat (X)"},
    {"forging licences and papers (/forge)", "Systems > Crime (I)"},
    {"passing customs and patrols with contraband", "Trade (C)"},
    {"pickpocketing (/steal)", "Systems > Crime (I)"},
    {"manning the helm, plotting courses", "Helm (N), Astrogation (F12)"},
    {"manning engineering (shields)", "Engineering (J), Tactical (T)"},
    {"sensor and ECM work", "Command Intelligence (F10)"},
    {"manning engineering (generators, emergency repair)", "Engineering (J)"},
    {"hyperdrive operation and repair", "Helm (N), Engineering (J)"},
    {"life support repair", "Engineering (J)"},
    {"sabotage", "Systems (I)"},
    {"commanding from tactical", "Tactical (T)"},
    {"firing ship weapons", "Tactical (T)"},
};

// Plain pointers let the table be a compile-time constant; SubSkill holds std::string members and
// is filled from these rows at run time.
struct SubRow {
  int skill;
  const char* name;
  const char* text;
};
// The first number is the parent skill's index. Rows of one parent appear in this order under it,
// and parents need not be sorted. The factors quoted here repeat those in SkillEffect for skills
// 2, 3, 29, 30, 32, 36 and 37, so change both together.
constexpr SubRow kSub[] = {
    {29, "Pursuit", "attack runs close in tighter and faster (closing distance -0.3%/pt)"},
    {29, "Evasive Maneuvers", "enemy hit chance x(1 - 0.3%/pt, min 0.5); sharper break turns"},
    {29, "Station Keeping", "FOLLOW holds the station distance more exactly (tolerance 25% - 0.15%/pt)"},
    {33, "Hyperdrive Operation", "jump and drop-out handling at the helm"},
    {36, "Attack Runs", "shorter circling between runs (circle time x(1.2 - 0.4%/pt))"},
    {36, "Fire Control", "volley interval x(1.3 - 0.6%/pt), min 1.5 s"},
    {36, "Command Damage", "beam / torpedo damage x(1 + 0.4%/pt)"},
    {37, "Targeting", "ship weapon hit chance x(1 + 0.4%/pt, max 0.98)"},
    {30, "Shield Recharge", "shield regeneration x(1 + 1%/pt)"},
    {32, "Emergency Repair", "emergency repair time x(1 - 0.4%/pt, min 0.4)"},
    {3, "Pistols", "small and medium energy / slug weapons: +1% hit per 10 pts"},
    {3, "Rifles", "large weapons across the back: +1% hit per 10 pts"},
    {2, "Blades", "knives, swords, vibro blades: +1% hit per 10 pts"},
    {12, "First Aid", "healing in the field"},
    {14, "Transport Control", "lock, energize and the delayed beam timer"},
};

}  // namespace

// The index test comes first, so -1 or 38 never reaches the array. The returned pointers refer to
// string literals and stay valid after the copy is gone.
SkillLink SkillLinkOf(int skill) { return skill >= 0 && skill < kSheetSkills ? k[skill] : SkillLink{}; }

const std::vector<SubSkill>& SubSkills() {
  // The lambda runs once, at the first call, so later frames reuse the same vector and the
  // returned reference stays good.
  static const std::vector<SubSkill> v = [] {
    std::vector<SubSkill> out;
    for (const SubRow& r : kSub) out.push_back({r.skill, r.name, r.text});
    return out;
  }();
  return v;
}

// The value is in points, not in the hundredths the sheet stores. Skill 29 at 100 points gives 1 -
// 0.3, shown as "x0.70"; its floor of 0.5 takes over from about 167 points.
std::string SkillEffect(int skill, double value) {
  char buf[80];
  switch (skill) {
    case 1:
    case 2:
    // Ten points make one percent, rounded to a whole number: 64 points give 6.4 and show "+6%".
    case 3: std::snprintf(buf, sizeof buf, "hit bonus +%.0f%%", value / 10); break;
    case 29: std::snprintf(buf, sizeof buf, "enemy hit chance x%.2f", std::max(1 - 0.003 * value, 0.5)); break;
    case 30: std::snprintf(buf, sizeof buf, "shield recharge x%.2f", 1 + 0.01 * value); break;
    case 32: std::snprintf(buf, sizeof buf, "emergency repair time x%.2f", std::max(1 - 0.004 * value, 0.4)); break;
    case 36: std::snprintf(buf, sizeof buf, "beam / torpedo damage x%.2f", 1 + 0.004 * value); break;
    case 37: std::snprintf(buf, sizeof buf, "hit chance x%.2f", 1 + 0.004 * value); break;
    // The empty string tells the Skills window to leave out the separator before the effect.
    default: return {};
  }
  return buf;
}

const char* SkillName(int i) { return i >= 0 && i < kSheetSkills ? kSkillNames[i] : ""; }

}  // namespace ui
