// The Skills window: attributes, experience pools, the skill cap and the 38 skills with their training buttons.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imgui.h"
#include "net/Session.h"
#include "ui/panels/GamePanels.h"
#include "ui/panels/Sheet.h"
#include "ui/panels/SkillNames.h"

namespace ui {

namespace {

constexpr std::size_t kAttrEnd = 4968;  // the record holds the attribute pairs below this size
// Seven pairs of 8 bytes run from here: 4912 + 7 * 8 = 4968, which is kAttrEnd. Change the three
// constants together.
constexpr std::size_t kAttrFirst = 4912;
constexpr int kAttrs = 7;
// The eighth heading, HP, has no pair in the record; it is computed from three of the others.
constexpr const char* kAttrNames[kAttrs + 1] = {"STR", "INT", "AGI", "WIL", "CON", "CHA", "PSI", "HP"};
// The cap labels below spell out 550.0 again, so a new limit must be changed there too.
constexpr double kCapLimit = 550.0;
constexpr std::uint32_t kTrainCost = 100;

const ImVec4 kCapOver(1.0f, 0.3f, 0.25f, 1.0f);
const ImVec4 kCapUnder(0.5f, 0.8f, 1.0f, 1.0f);
const ImVec4 kNoteGood(0.4f, 1.0f, 0.5f, 1.0f);
const ImVec4 kNoteBad(1.0f, 0.7f, 0.3f, 1.0f);
const ImVec4 kHigh(1.0f, 0.8f, 0.35f, 1.0f);
const ImVec4 kSome(0.85f, 0.9f, 1.0f, 1.0f);
const ImVec4 kNone(0.45f, 0.5f, 0.55f, 1.0f);
const ImVec4 kSubName(0.6f, 0.75f, 0.9f, 1.0f);

// Chooses which experience pool pays for a skill: true for the physical pool, false for the mental
// one. The pool letter and the Train button's check both rely on it.
bool Physical(int skill) {
  switch (skill) {
    case 1:
    case 2:
    case 3:
    case 20:
    case 21:
    case 22:
    case 23:
    case 25:
    case 28: return true;
    default: return false;
  }
}

// Reads four bytes, lowest first, as a signed number, so FF FF FF FF gives -1. It makes no bounds
// check; the caller must ensure that at + 3 lies inside the record. The 64-bit result lets two
// such values be added without overflow.
std::int64_t SignedAt(const std::vector<std::uint8_t>& r, std::size_t at) {
  const std::uint32_t w = static_cast<std::uint32_t>(r[at]) | static_cast<std::uint32_t>(r[at + 1]) << 8 |
                          static_cast<std::uint32_t>(r[at + 2]) << 16 | static_cast<std::uint32_t>(r[at + 3]) << 24;
  return static_cast<std::int32_t>(w);
}

std::string Number(const SheetWord& w) { return w.known ? std::to_string(w.word) : std::string("--"); }

}  // namespace

void GamePanels::Skills(net::Session& session, float uiScale, bool* open) {
  ImGui::SetNextWindowSize(ImVec2(860 * uiScale, 600 * uiScale), ImGuiCond_FirstUseEver);
  // Dear ImGui needs End after Begin even when Begin returns false, so each early return in this
  // method calls it first.
  if (!ImGui::Begin("Skills (Ctrl+K)", open)) {
    ImGui::End();
    return;
  }

  std::vector<std::uint8_t> own;
  // The size check covers the loop's reads: the last pair starts at 4960 and its final byte is
  // 4967. A shorter record hides the table while the rest of the window still draws.
  if (session.world.OwnRecord(own) && own.size() >= kAttrEnd) {
    double v[kAttrs + 1];
    for (int i = 0; i < kAttrs; ++i) {
      const std::size_t at = kAttrFirst + 8 * static_cast<std::size_t>(i);
      // An attribute is the sum of its two words, in thousandths: 50000 and 5000 show as 55.0.
      v[i] = static_cast<double>(SignedAt(own, at) + SignedAt(own, at + 4)) / 1000.0;
    }
    // HP is the mean of STR, WIL and CON, at indexes 0, 3 and 4 of kAttrNames.
    v[kAttrs] = (v[0] + v[3] + v[4]) / 3;
    if (ImGui::BeginTable("attr", kAttrs + 1, ImGuiTableFlags_Borders)) {
      for (const char* h : kAttrNames) ImGui::TableSetupColumn(h);
      ImGui::TableHeadersRow();
      ImGui::TableNextRow();
      for (double a : v) {
        ImGui::TableNextColumn();
        ImGui::Text("%.1f", a);
      }
      ImGui::EndTable();
    }
  }

  // One sheet serves the whole frame, so the pools, the cap and the skill rows agree with each
  // other.
  const Sheet sheet = SheetOf(session.world.Stats());
  if (!sheet.valid) {
    ImGui::TextDisabled("Skills not received yet.");
    ImGui::End();
    return;
  }
  ImGui::Text("Experience: physical %s   mental %s   (total %s)", Number(sheet.physicalPool).c_str(),
              Number(sheet.mentalPool).c_str(), Number(sheet.experience).c_str());

  bool capKnown = true;
  double cap = 0;
  for (const SheetWord& w : sheet.skills) {
    // A single unknown skill makes the sum meaningless, so the cap then shows "--" instead of a
    // total that is too low.
    capKnown = capKnown && w.known;
    const double v = w.word / 100.0;
    // Points above 50 count once and points above 100 count a second time. A skill at 120 adds 70
    // + 20 = 90, and one at 50 or below adds nothing.
    cap += (v > 50 ? v - 50 : 0) + (v > 100 ? v - 100 : 0);
  }
  if (capKnown)
    ImGui::TextColored(cap > kCapLimit ? kCapOver : kCapUnder, "Skill Cap:  %.1f / 550.0", cap);
  else
    ImGui::TextColored(kCapUnder, "Skill Cap:  -- / 550.0");
  ImGui::TextDisabled(
      "Skills rise through use. TRAIN costs 100 XP from the skill's pool (P or M) and needs the skill above 0.");
  const std::string note = session.world.TrainingNote(nullptr);
  // A note starting with 'S' is coloured as good news, any other as bad. It goes through "%s" so
  // that a percent sign in it is not read as a format.
  if (!note.empty()) ImGui::TextColored(note[0] == 'S' ? kNoteGood : kNoteBad, "%s", note.c_str());

  const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_Resizable | ImGuiTableFlags_ScrollY;
  if (ImGui::BeginTable("sk", 5, flags, ImVec2(0, 0))) {
    // Keeps the heading row in view while the list scrolls; it must be set before the first row is
    // drawn.
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("Skill");
    ImGui::TableSetupColumn("Value");
    ImGui::TableSetupColumn("XP");
    ImGui::TableSetupColumn("");
    ImGui::TableSetupColumn("Trains by / shown on");
    ImGui::TableHeadersRow();
    for (int j = 0; j < kSheetSkills; ++j) {
      const SheetWord& w = sheet.skills[static_cast<std::size_t>(j)];
      const double v = w.word / 100.0;
      const SheetWord& pool = Physical(j) ? sheet.physicalPool : sheet.mentalPool;
      // The buttons all carry the label "Train", so the skill index keeps their ids apart.
      ImGui::PushID(j);
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(kSkills[j]);
      ImGui::TableNextColumn();
      if (w.known)
        ImGui::TextColored(v >= 100 ? kHigh : v > 0 ? kSome : kNone, "%.1f", v);
      else
        ImGui::TextColored(kNone, "--");
      ImGui::TableNextColumn();
      ImGui::TextDisabled(Physical(j) ? "P" : "M");
      ImGui::TableNextColumn();
      // Training needs a known skill above 0 and below 120, and a known pool of at least
      // kTrainCost. Unknown values disable the button too, since their numbers mean nothing yet.
      ImGui::BeginDisabled(!w.known || !pool.known || v >= 120 || v <= 0 || pool.word < kTrainCost);
      // Sends the skill index alone. Nothing is deducted or raised here; the window goes on
      // showing what the sheet holds.
      if (ImGui::SmallButton("Train")) session.Raw(217, {static_cast<std::uint32_t>(j)});
      ImGui::EndDisabled();
      ImGui::TableNextColumn();
      const SkillLink link = SkillLinkOf(j);
      const std::string effect = w.known ? SkillEffect(j, v) : std::string();
      ImGui::TextDisabled("%s  >  %s%s%s", link.trains, link.shown, effect.empty() ? "" : "  |  ", effect.c_str());
      ImGui::PopID();
      // Each skill scans the whole short list, which keeps the table's order and lets rows of one
      // parent lie apart.
      for (const SubSkill& s : SubSkills()) {
        if (s.skill != j) continue;
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextColored(kSubName, "   - %s", s.name.c_str());
        ImGui::TableNextColumn();
        // A sub-skill has no value of its own and shows its parent's.
        if (w.known)
          ImGui::TextDisabled("%.1f", v);
        else
          ImGui::TextDisabled("--");
        // The first two steps pass over the XP and button columns; the third reaches the
        // description column.
        ImGui::TableNextColumn();
        ImGui::TableNextColumn();
        ImGui::TableNextColumn();
        ImGui::TextDisabled("%s", s.text.c_str());
      }
    }
    ImGui::EndTable();
  }
  ImGui::End();
}

}  // namespace ui
