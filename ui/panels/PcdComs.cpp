// The device's Missions, Nearby and Coms tabs.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "imgui.h"
#include "net/Session.h"
#include "ui/panels/GamePanels.h"
#include "ui/panels/SkillNames.h"

namespace ui {

namespace {

// Interface clock (whole seconds) of the last automatic mission list request.
double askedAt = 0;

constexpr double kAskEvery = 5.0;
// The last messages searched for mission text when there is no list to show; at most kChatShown of
// them are displayed.
constexpr std::size_t kChatScanned = 300;
constexpr int kChatShown = 6;
// These codes only choose the text colour in Missions. The "[done]" mark comes from a separate
// flag, and a code that is neither of them is drawn in kPale.
constexpr std::uint32_t kMissionDone = 999, kMissionActive = 304;

const ImVec4 kDone(0.5f, 0.7f, 0.5f, 1.0f);
const ImVec4 kGreen(0.4f, 1.0f, 0.4f, 1.0f);
const ImVec4 kAmber(0.9f, 0.8f, 0.3f, 1.0f);
const ImVec4 kPale(0.85f, 0.9f, 1.0f, 1.0f);
const ImVec4 kNoSleeve(1.0f, 0.75f, 0.3f, 1.0f);

constexpr std::uint32_t kPerson = 5, kDoor = 1;
constexpr std::uint32_t kLeftHand = 34, kRightHand = 35;
constexpr int kRowsShown = 40;
constexpr float kDoorReach = 3.0f;

// One entry of the Nearby list.
struct Row {
  const net::DrawObject* o = nullptr;  // in the session's view, read before anything refreshes it
  float distance = 0;
};

// The sort key: a distance that is not a number sorts last.
float Key(float d) { return std::isfinite(d) ? d : std::numeric_limits<float>::infinity(); }

// A server coordinate as an int: clamped to the range, not a number gives 0.
int ToInt(double v) {
  // Converting a double outside the int range is undefined, so the limits are tested before the
  // cast: 3e9 gives 2147483647. A value that is not a number fails both comparisons and needs its
  // own test.
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

// Both the button labels and the words sent to the ship, so changing one changes the command.
constexpr const char* ord[] = {"status report", "raise shields", "lower shields", "red alert",
                               "stand down",    "land",          "take off"};

struct Dest {
  const char* label;
  int x, z;
};
// Positions in world units, 100 to a tile: the Plaza at 18600, 16400 is tile 186, 164.
constexpr Dest dests[] = {
    {"Plaza", 18600, 16400},           {"Bank", 18600, 15600},      {"ATM", 19200, 15800}, {"Hab's", 17400, 16400},
    {"Quorradian Tech", 19800, 16400}, {"GalxMaret", 18600, 17400},
};

// Carrying one of these enables the Coms controls. The hint text in Pcd spells out the same
// numbers and must be kept in step.
constexpr std::uint32_t kHandcomms[] = {14020, 14021, 14022};

// File text spliced into a command: control bytes become blanks.
std::string Spliced(const char* text) {
  // A name read from a file may hold a line feed, which would otherwise land inside the command.
  // The cast below matters where char is signed: bytes above 0x7F would be negative there and turn
  // into blanks, spoiling UTF-8 names.
  std::string s(text);
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return s;
}

// Writes the ship name file through a temporary file beside it; false when it cannot be written.
bool SaveShipName(const std::string& path, const char* name) {
  // The old file is left alone until the new text is completely written and closed, so a failed
  // write does not cost the saved name.
  const std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  const bool wrote = std::fprintf(f, "%s\n", name) >= 0;
  // Closed even after a failed write. Buffered bytes may reach the disk only here, so the result
  // of the close counts as much as that of the write.
  const bool closed = std::fclose(f) == 0;
  if (!wrote || !closed || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

// With the time back at 0, the next drawing of the Missions tab without a list asks at once,
// provided the interface clock is past kAskEvery. The time belongs to the file, not to one
// GamePanels object.
void ResetMissionAsk() { askedAt = 0; }

void GamePanels::Missions(net::Session& session) {
  const net::rec::MissionList list = session.world.Missions();
  const double now = ImGui::GetTime();
  if (!list.valid && now - askedAt > kAskEvery) {
    // Rounding down makes the next request due a little early: one sent at 12.7 is stored as 12,
    // and the next may go out once the clock passes 17. This runs only while the tab is drawn, and
    // REFRESH does not change the time.
    askedAt = std::floor(now);
    session.Raw(168, {});
  }
  if (ImGui::Button("REFRESH")) session.Raw(168, {});
  ImGui::SameLine();
  if (ImGui::Button("/mission")) session.Say("/mission", -1);
  ImGui::SameLine();
  ImGui::TextDisabled("Say \"assignment\" near a mission giver (or the Quorradian Tech desk) for new ones.");

  if (list.valid && !list.missions.empty()) {
    for (const net::rec::Mission& m : list.missions) {
      if (m.done)
        ImGui::TextColored(kDone, "[done] ");
      else
        ImGui::TextUnformatted("  ");
      ImGui::SameLine();
      const ImVec4& c = m.code == kMissionDone ? kGreen : m.code == kMissionActive ? kAmber : kPale;
      ImGui::PushStyleColor(ImGuiCol_Text, c);
      // Passed as an argument and not as the format, so that a percent sign in the server's text
      // is harmless.
      ImGui::TextWrapped("%s", m.text.c_str());
      ImGui::PopStyleColor();
    }
    return;
  }
  // Reached without a list and also with an empty one; in both cases the matching chat lines
  // follow.
  ImGui::TextDisabled(list.valid ? "No mission on the list."
                                 : "Mission list not received yet; from the server messages:");
  const std::vector<net::ChatLine> chat = session.world.ChatTail(kChatScanned);
  int shown = 0;
  // Runs from the end of the tail backwards and stops once enough lines are shown.
  for (auto it = chat.rbegin(); it != chat.rend() && shown < kChatShown; ++it) {
    // Leaving out the first letter matches "Mission" and "mission" alike without folding case.
    if (it->text.find("ission") == std::string::npos && it->text.find("bjective") == std::string::npos) continue;
    ImGui::TextWrapped("%s", it->text.c_str());
    ImGui::Separator();
    ++shown;
  }
}

void GamePanels::Nearby(net::Session& session) {
  const net::WorldInfo me = session.Get().info;
  ImGui::Checkbox("People only", &nearPeopleOnly);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(120);
  ImGui::SliderFloat("Radius (tiles)", &nearRadius, 5, 80, "%.3f", ImGuiSliderFlags_AlwaysClamp);
  ImGui::TextDisabled(
      "Walk close (under ~3 tiles), then Talk / Buy / Assignment. Works on NPCs, vendors and mission "
      "givers.");

  std::vector<Row> rows;
  for (const net::DrawObject& o : session.view.Objects()) {
    if (o.own || (nearPeopleOnly && o.kind != kPerson)) continue;
    const double dx = static_cast<double>(o.x) - me.x, dz = static_cast<double>(o.z) - me.z;
    const float d = static_cast<float>(std::sqrt(dx * dx + dz * dz) / 100);
    // A distance that is not a number passes this test, since the comparison is false. Key then
    // sorts it last, which also keeps the order consistent, as partial_sort requires.
    if (d > nearRadius) continue;
    rows.push_back(Row{&o, d});
  }
  // Only the shown rows need their order.
  const std::size_t n = std::min(rows.size(), static_cast<std::size_t>(kRowsShown));
  std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n), rows.end(),
                    [](const Row& a, const Row& b) { return Key(a.distance) < Key(b.distance); });

  bool left = false, right = false;
  for (const net::InvSlot& s : session.world.Inventory()) {
    left = left || s.slot == kLeftHand;
    right = right || s.slot == kRightHand;
  }
  // 0 means that no hand is free, and Pick up is then left out of the rows.
  const std::uint32_t hand = !left ? kLeftHand : !right ? kRightHand : 0;

  ImGui::BeginChild("rows");
  if (rows.empty()) ImGui::TextUnformatted("Nothing within that radius.");
  for (std::size_t i = 0; i < n; ++i) {
    const net::DrawObject& o = *rows[i].o;
    const float d = rows[i].distance;
    const bool person = o.kind == kPerson;
    // The rows repeat the same button labels and the same popup name; the object's id keeps them
    // apart.
    ImGui::PushID(static_cast<int>(o.id));
    if (person) {
      ImGui::Text("%s   (%.1f tiles)", o.name.empty() ? "Person" : o.name.c_str(), d);
    } else if (!o.name.empty()) {
      ImGui::Text("%s   (%.1f tiles)", o.name.c_str(), d);
    } else {
      const std::string item = Item(o.model);
      // Item falls back to "item (id)" for an id without a name, so this prefix marks an unnamed
      // model, and its type and kind are shown instead.
      if (item.rfind("item ", 0) == 0)
        ImGui::Text("Object type %u, kind %u   (%.1f tiles)", o.model, o.kind, d);
      else
        ImGui::Text("%s   (%.1f tiles)", item.c_str(), d);
    }
    if (ImGui::SmallButton("Go")) session.WalkTo(ToInt(o.x), ToInt(o.height), ToInt(o.z), true, 0);
    if (person) {
      ImGui::SameLine();
      // Talk, Buy and Assignment only speak a word and do not say whom it is meant for, hence the
      // hint to walk close first. Select and Teach do send the object's id.
      if (ImGui::SmallButton("Talk")) session.Say("hello", -1);
      ImGui::SameLine();
      if (ImGui::SmallButton("Buy")) session.Say("buy", -1);
      ImGui::SameLine();
      if (ImGui::SmallButton("Assignment")) session.Say("assignment", -1);
      ImGui::SameLine();
      if (ImGui::SmallButton("Select")) session.Raw(117, {o.id, 0, 0});
      ImGui::SameLine();
      if (ImGui::SmallButton("Teach")) ImGui::OpenPopup("teachpick");
      if (ImGui::BeginPopup("teachpick")) {
        ImGui::TextDisabled("Teach %s:", o.name.c_str());
        // The index of the skill is what is sent, so the order of kSkills is part of the request.
        for (int s = 0; s < kSheetSkills; ++s)
          if (ImGui::Selectable(kSkills[s])) session.Raw(269, {o.id, static_cast<std::uint32_t>(s), 0});
        ImGui::EndPopup();
      }
    } else {
      if (hand) {
        ImGui::SameLine();
        if (ImGui::SmallButton("Pick up")) session.Raw(124, {o.id, hand, 0});
      }
      ImGui::SameLine();
      if (ImGui::SmallButton("Use")) session.Raw(118, {o.id});
      ImGui::SameLine();
      if (ImGui::SmallButton("Examine")) session.Raw(129, {o.id});
      ImGui::SameLine();
      if (ImGui::SmallButton("Read/Write")) session.Raw(351, {o.id});
      // The reach is in tiles, like d; a distance that is not a number fails the test and gets no
      // Door button.
      if (o.kind == kDoor && d < kDoorReach) {
        ImGui::SameLine();
        if (ImGui::SmallButton("Door")) session.Raw(140, {1, o.id, 0, 0, 0});
      }
    }
    ImGui::Separator();
    ImGui::PopID();
  }
  ImGui::EndChild();
}

void GamePanels::Pcd(net::Session& session) {
  bool handcomm = false;
  for (const net::InvSlot& s : session.world.Inventory())
    for (std::uint32_t h : kHandcomms) handcomm = handcomm || s.item == h;
  if (!handcomm) {
    ImGui::TextColored(kNoSleeve, "No PCD sleeve equipped.");
    ImGui::TextDisabled(
        "Coms needs a handcomm (14020 / 14021 / 14022) worn or carried. The other tabs work without it.");
    if (ImGui::Button("Get a PCD sleeve (GM: /give 14020)")) session.Say("/give 14020", -1);
    ImGui::Separator();
  }
  auto say = [&](const std::string& text) { session.Say(text, -1); };
  // "/hc ship " with the ship name and a blank when there is one.
  auto toShip = [&] { return "/hc ship " + (shipName[0] ? Spliced(shipName) + " " : std::string()); };

  // Covers everything down to EndDisabled, which must be called whether or not the controls were
  // disabled. The sleeve button above and the teleport section below stay usable without a
  // handcomm.
  ImGui::BeginDisabled(!handcomm);
  if (ImGui::Button("Status")) say("/hc status");
  ImGui::SameLine();
  if (ImGui::Button("On")) say("/hc on");
  ImGui::SameLine();
  if (ImGui::Button("Off")) say("/hc off");

  ImGui::SeparatorText("My ship");
  ImGui::SetNextItemWidth(220);
  // Edits the name in place, so the commands below use it at once; the file changes only on Save.
  ImGui::InputTextWithHint("##myship", "your ship's name", shipName, sizeof shipName);
  ImGui::SameLine();
  if (ImGui::Button("Save")) SaveShipName(dataDir + "pcd_ship.txt", shipName);
  ImGui::SameLine();
  if (ImGui::Button("List my ships")) say("/myships");
  // The button has to come first in the condition: with the name tested first, it would vanish
  // whenever the field is empty.
  if (ImGui::Button("Request transport aboard") && shipName[0]) say("/hc ship " + Spliced(shipName) + " beam me up");
  ImGui::SameLine();
  if (ImGui::Button("Transport (ship that answers)")) say("/hc beam");
  ImGui::SetNextItemWidth(300);
  // This one text also serves "Call" and "Say on frequency" further down.
  ImGui::InputTextWithHint("##shiptalk", "tell your ship...", comText, sizeof comText);
  ImGui::SameLine();
  // With the ship name "Argo" and the text "land" this sends "/hc ship Argo land"; without a name
  // it sends "/hc ship land".
  if (ImGui::Button("Talk to ship") && comText[0]) say(toShip() + comText);
  ImGui::TextDisabled("Quick orders:");
  for (const char* o : ord) {
    ImGui::SameLine();
    if (ImGui::SmallButton(o)) say(toShip() + o);
  }

  ImGui::SeparatorText("Frequency");
  ImGui::SetNextItemWidth(110);
  ImGui::InputText("##f", comFreq, sizeof comFreq);
  ImGui::SameLine();
  if (ImGui::Button("Tune")) say(std::string("/hc freq ") + comFreq);
  const struct {
    const char* label;
    const char* freq;
  } presets[] = {{"Ship 829.7", "829.7"}, {"Distress 911.0", "911.0"}, {"Hailing 1000.0", "1000.0"}};
  for (std::size_t i = 0; i < std::size(presets); ++i) {
    if (i) ImGui::SameLine();
    if (ImGui::SmallButton(presets[i].label)) {
      // The preset is also put into the field, so that the field shows the frequency last asked
      // for and Tune repeats it.
      std::snprintf(comFreq, sizeof comFreq, "%s", presets[i].freq);
      say(std::string("/hc freq ") + comFreq);
    }
  }

  ImGui::SeparatorText("People");
  ImGui::SetNextItemWidth(160);
  ImGui::InputTextWithHint("##who", "player name", comWho, sizeof comWho);
  ImGui::SameLine();
  if (ImGui::Button("Call (uses message above)") && comWho[0] && comText[0])
    say(std::string("/hc call ") + comWho + " " + comText);
  ImGui::SameLine();
  if (ImGui::Button("Locate") && comWho[0]) say(std::string("/hc locate ") + comWho);
  if (ImGui::Button("Say on frequency") && comText[0]) say(std::string("/hc say ") + comText);
  ImGui::SameLine();
  if (ImGui::Button("Distress call")) say("/hc distress");
  ImGui::EndDisabled();

  if (ImGui::CollapsingHeader("Planet teleport (GM only)")) {
    for (std::size_t i = 0; i < std::size(dests); ++i) {
      if (i) ImGui::SameLine();
      if (ImGui::SmallButton(dests[i].label))
        say("/tp " + std::to_string(dests[i].x) + " " + std::to_string(dests[i].z));
    }
    ImGui::SetNextItemWidth(80);
    // A step of 0 leaves out the plus and minus buttons.
    ImGui::InputInt("tile x", &tpTileX, 0, 100);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(80);
    ImGui::InputInt("tile z", &tpTileZ, 0, 100);
    ImGui::SameLine();
    // The tiles are widened to 64 bits before the conversion to world units, because a typed
    // 30000000 times 100 would overflow an int.
    if (ImGui::Button("Go"))
      say("/tp " + std::to_string(std::int64_t{tpTileX} * 100) + " " + std::to_string(std::int64_t{tpTileZ} * 100));
  }
}

}  // namespace ui
