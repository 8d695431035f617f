// The combat window (mode, target, blades, weapon settings, respawn point) and the bridge window (viewscreen,
// ship state, alert, the station grid and the crew commands).
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/Ports.h"
#include "app/Shell.h"
#include "app/ShellWindows.h"
#include "imgui.h"
#include "rhi/Device.h"
#include "ui/base/DrawText.h"

namespace app {

// The index is Controls::hirePos and the word itself goes into the "/crew hire" command, so order
// and spelling both matter. The combo and the clamp in Crew count on eight entries.
const char* const kPos[8] = {"helm",           "tactical", "engineering", "science",
                             "communications", "medical",  "astrogation", "security"};

namespace {

// The same inventory slots that HeldItems reads; they are sent as the hand in the blade and
// weapon-setting messages.
constexpr std::uint32_t kRightHand = 35, kLeftHand = 34;
// Caps the target list. CombatRows sorts by distance, so the nearest 30 people are the ones kept.
constexpr std::size_t kMaxRows = 30;

// The result points into the list and is valid only as long as the list is unchanged. Null when no
// object is marked own; the last one wins if several are.
const net::DrawObject* OwnOf(const std::vector<net::DrawObject>& objects) {
  const net::DrawObject* own = nullptr;
  for (const net::DrawObject& o : objects)
    if (o.own) own = &o;
  return own;
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Records the mode locally at once, so the radio buttons follow without waiting for an answer.
// Peace also drops the target, sending the empty target message 117 before the mode message 134.
void Mode(Shell& s, int mode) {
  Controls& c = s.ctl;
  c.cMode = mode;
  if (mode == 1) {
    s.session.Raw(117, {0, 0, 0});
    c.cTarget = 0;
  }
  s.session.Raw(134, {static_cast<std::uint32_t>(mode), 0, 0});
  PortsOf(s).Play(1, 0.6f);
}

// One station button: its caption, its row and the flag it toggles.
struct Station {
  const char* caption;
  // Neighbouring entries with the same row number share a line in the grid.
  int row;
  // A function instead of a member pointer into OpenFlags, because the star map's flag lives in
  // Shell itself.
  bool* (*flag)(Shell&);
};

// BridgeWindow compares each entry only with the next one, so the entries of a row must stay
// together. The keys in the captions are plain text; changing one here does not change a key
// binding.
const Station kStations[] = {
    {"Helm  N", 1, [](Shell& s) { return &s.open.helm; }},
    {"Tactical  T", 1, [](Shell& s) { return &s.open.tactical; }},
    {"Engineering  J", 1, [](Shell& s) { return &s.open.engineering; }},
    {"Stations  O", 1, [](Shell& s) { return &s.open.stations; }},
    {"Trade  C", 1, [](Shell& s) { return &s.open.trade; }},
    {"Star map  M", 1, [](Shell& s) { return &s.starMapOpen; }},
    {"Intel  F10", 2, [](Shell& s) { return &s.open.intelligence; }},
    {"Fleet Cmd  ^F10", 2, [](Shell& s) { return &s.open.station; }},
    {"Astrogation  F12", 2, [](Shell& s) { return &s.open.astrogation; }},
    {"Teleporter  R", 2, [](Shell& s) { return &s.open.teleporter; }},
    {"Combat  X", 2, [](Shell& s) { return &s.open.combat; }},
    {"Medical  U", 2, [](Shell& s) { return &s.open.medical; }},
    {"Skills  Ctrl+K", 2, [](Shell& s) { return &s.open.skills; }},
    {"Crafting  F", 3, [](Shell& s) { return &s.open.crafting; }},
    {"Who / Factions  Z", 3, [](Shell& s) { return &s.open.who; }},
    {"Systems  I", 3, [](Shell& s) { return &s.open.systems; }},
    {"Food / needs  Y", 3, [](Shell& s) { return &s.open.needs; }},
    {"Trade / drop  L", 3, [](Shell& s) { return &s.open.tradeDrop; }},
    {"Bug report  F1", 3, [](Shell& s) { return &s.open.bugReport; }},
    {"Gear  Ctrl+G", 3, [](Shell& s) { return &s.open.gear; }},
    {"Actions  ;", 4, [](Shell& s) { return &s.open.actionList; }},
    {"Emotes  ^E", 4, [](Shell& s) { return &s.open.emotes; }},
    {"Mail  ^M", 4, [](Shell& s) { return &s.open.mail; }},
    {"Contacts  ^N", 4, [](Shell& s) { return &s.open.contacts; }},
    {"Crew  ^R", 4, [](Shell& s) { return &s.open.crew; }},
    {"House  ^H", 4, [](Shell& s) { return &s.open.house; }},
    {"Messages  ^D", 4, [](Shell& s) { return &s.open.messages; }},
    {"Computer  Alt+L", 5, [](Shell& s) { return &s.open.computer; }},
    {"Comms  Alt+C", 5, [](Shell& s) { return &s.open.comms; }},
    {"Science", 5, [](Shell& s) { return &s.open.science; }},
    {"Ship Ops  Alt+O", 5, [](Shell& s) { return &s.open.shipOps; }},
    {"Routes  Alt+R", 5, [](Shell& s) { return &s.open.routes; }},
    {"Economy  Alt+E", 5, [](Shell& s) { return &s.open.economy; }},
    {"Machines  Alt+M", 5, [](Shell& s) { return &s.open.machines; }},
    {"Landing/Vehicles  Alt+V", 5, [](Shell& s) { return &s.open.field; }},
};

// The own ship's state in three columns: hull and shields, drive, alert.
void ShipState(Shell& s, const net::SpaceInfo& space, const net::SpaceContact& ship) {
  const float S = s.scale;
  const ImVec4 head(0.6f, 0.8f, 1.0f, 1.0f);
  // Three columns stay in force until Columns(1) at the end; without that call the stations below
  // would be laid out in columns too.
  ImGui::Columns(3, "bst", false);
  ImGui::TextColored(head, "HULL");
  // Hull is a percentage and the bar wants 0 to 1. The width -FLT_MIN stretches the bar to the
  // column's right edge.
  ImGui::ProgressBar(ship.hull / 100, ImVec2(-FLT_MIN, 0));
  ImGui::TextColored(head, "SHIELDS %s", ship.shieldsUp ? "UP" : "down");
  float sum = 0;
  for (float v : ship.shields) sum += v;
  // Shows the mean of the shield values: four shields at 50 would sum to 200, and 200 / 4 / 100
  // fills half the bar. Values above 100 percent are cut to a full bar.
  ImGui::ProgressBar(std::min(sum / ship.shields.size() / 100, 1.0f), ImVec2(-FLT_MIN, 0));

  ImGui::NextColumn();
  ImGui::Text("Throttle %.0f%%", ship.speed);
  // Warp is tested first, so a ship with both a warp value and a planet reads as in hyperspace.
  ImGui::Text("%s", ship.warp != 0 ? "In hyperspace" : ship.planet != 0 ? "Standard orbit" : "Sublight");
  const std::string dest = ship.destSystem != 0 ? std::to_string(ship.destSystem) : "-";
  ImGui::Text("Destination %s", dest.c_str());

  ImGui::NextColumn();
  ImGui::TextUnformatted("Alert");
  struct Level {
    const char* caption;
    ImVec4 colour;
  };
  const Level levels[] = {{"Green", ImVec4(0.2f, 0.6f, 0.3f, 1.0f)},
                          {"Yellow", ImVec4(0.75f, 0.6f, 0.1f, 1.0f)},
                          {"Red", ImVec4(0.8f, 0.15f, 0.1f, 1.0f)}};
  // The index is both the alert value compared and the value sent: 0 green, 1 yellow, 2 red. A
  // click changes nothing locally; the lit button follows ship.alert.
  for (std::uint32_t i = 0; i < 3; ++i) {
    if (i > 0) ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Button, ship.alert == i ? levels[i].colour : ImVec4(0.15f, 0.18f, 0.24f, 1.0f));
    if (ImGui::Button(levels[i].caption, ImVec2(62 * S, 0))) s.session.Raw(190, {i});
    ImGui::PopStyleColor();
  }
  int contacts = 0;
  // Counts other contacts in the own ship's system; the own ship is in the list as well and must
  // be left out.
  for (const net::SpaceContact& c : space.contacts)
    if (c.id != ship.id && c.system == ship.system) ++contacts;
  ImGui::Text("Contacts in system: %d", contacts);
  ImGui::Columns(1);
}

// Crew orders travel as chat commands on channel -1, and the section ends with lines picked from
// the chat tail, so it keeps no crew list of its own.
void Crew(Shell& s) {
  const float S = s.scale;
  net::Session& ses = s.session;
  Controls& c = s.ctl;
  if (ImGui::Button("Crew list")) ses.Say("/crew list", -1);
  ImGui::SameLine();
  if (ImGui::Button("Applicants")) ses.Say("/crew applicants", -1);
  ImGui::SameLine();
  if (ImGui::Button("Who is at their station")) ses.Say("/crew stations", -1);
  ImGui::SameLine();
  if (ImGui::Button("Muster to stations")) {
    ses.Say("/crew muster", -1);
    PortsOf(s).Play(1, 0.7f);
  }
  ImGui::SetNextItemWidth(90 * S);
  ImGui::InputInt("applicant #", &c.hireN, 1, 100);
  // The input box accepts typed zero and negative numbers, so the floor of 1 is applied after it
  // and before Hire can use the value.
  c.hireN = std::max(c.hireN, 1);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(140 * S);
  // Clamped before the combo and before kPos is indexed, since a stray value would read past the
  // table.
  c.hirePos = std::clamp(c.hirePos, 0, 7);
  ImGui::Combo("as", &c.hirePos, kPos, 8);
  ImGui::SameLine();
  // Applicant 2 with position 1 sends "/crew hire 2 tactical".
  if (ImGui::Button("Hire")) ses.Say("/crew hire " + std::to_string(c.hireN) + " " + kPos[c.hirePos], -1);
  ImGui::SameLine();
  if (ImGui::Button("Wages")) ses.Say("/crew wages", -1);

  const std::vector<net::ChatLine> chat = ses.world.ChatTail(60);
  int shown = 0;
  // Walks back from the end of the last 60 chat lines and stops after four that match, so older
  // matches are not found.
  for (auto it = chat.rbegin(); it != chat.rend() && shown < 4; ++it) {
    const std::string& t = it->text;
    // Searching from position 0 backwards tests the prefix only. The 5 is the length of "[VL] ",
    // which is also cut from the text shown. Lines holding "#OVJ" are passed over and do not count
    // towards the four.
    if (t.rfind("[VL] ", 0) != 0 || t.find("#OVJ", 5) != std::string::npos) continue;
    ++shown;
    ImGui::TextWrapped("%s", t.c_str() + 5);
  }
  ImGui::TextDisabled(
      "Hired officers walk to their consoles and work them; hire from the applicants list (recruiting offices).");
}

}  // namespace

// Lists the objects of kind 5 within range, nearest first. The own avatar is recognised by
// address, so own must be an element of objects, not a copy. The rows hold pointers into that list
// and must not outlive it.
std::vector<CRow> CombatRows(const std::vector<net::DrawObject>& objects, const net::DrawObject& own, float range) {
  std::vector<CRow> rows;
  for (const net::DrawObject& o : objects) {
    if (&o == &own || o.kind != 5) continue;
    const float dx = (o.x - own.x) / 100, dz = (o.z - own.z) / 100;
    // Positions are hundredths of a tile: offsets of 300 and 400 become 3 and 4, a distance of 5
    // tiles. Height plays no part, and a person exactly at the range is included.
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d <= range) rows.push_back({&o, d});
  }
  std::sort(rows.begin(), rows.end(), [](const CRow& a, const CRow& b) { return a.d < b.d; });
  return rows;
}

// Swings between 0 and 240, starting at 120 for tick 0; a full cycle takes about 1131 ticks.
int PulseAlpha(std::uint64_t ticks) { return static_cast<int>(std::sin(static_cast<double>(ticks) / 180) * 120 + 120); }

std::string ViewCaption(const net::SpaceContact* ship) {
  if (!ship) return "VIEWSCREEN - no ship data yet";
  return "VIEWSCREEN - " + (ship->name.empty() ? std::string("our ship") : ship->name);
}

void CombatWindow(Shell& s, const std::vector<net::DrawObject>& objects) {
  if (!(s.inWorld && s.open.combat)) return;
  const float S = s.scale;
  ImGui::SetNextWindowSize(ImVec2(460 * S, 520 * S), ImGuiCond_FirstUseEver);
  // ImGui needs End even when Begin returns false for a collapsed window.
  if (!ImGui::Begin("Combat (X)", &s.open.combat)) {
    ImGui::End();
    return;
  }
  net::Session& ses = s.session;
  Controls& c = s.ctl;
  const net::DrawObject* own = OwnOf(objects);
  // A maximum below 1 hides the health block and keeps the division below from meeting zero.
  if (own && own->maxHealth >= 1) {
    const float m = static_cast<float>(own->maxHealth);
    ImGui::Text("Health %d / %d   Stun %d", static_cast<int>(own->maxHealth - own->damage),
                static_cast<int>(own->maxHealth), static_cast<int>(own->stun));
    // With a maximum of 80 and damage of 20 the bar shows 0.75. The clamp holds it at empty once
    // damage exceeds the maximum.
    ImGui::ProgressBar(Clamp01(1 - own->damage / m), ImVec2(-FLT_MIN, 0), "");
    if (own->damage >= own->maxHealth)
      ImGui::TextColored(ImVec4(1.0f, 0.3f, 0.3f, 1.0f), "YOU HAVE DIED - wait for the respawn");
  }

  ImGui::SeparatorText("Mode");
  if (ImGui::RadioButton("Peace", c.cMode == 1)) Mode(s, 1);
  ImGui::SameLine();
  if (ImGui::RadioButton("Combat", c.cMode == 2)) Mode(s, 2);
  ImGui::SameLine();
  if (ImGui::RadioButton("Combat + music", c.cMode == 3)) Mode(s, 3);
  ImGui::TextDisabled(
      "Combat mode: your held weapon fires at the target every round. Peace mode is safe in safe zones.");

  ImGui::SeparatorText("Target");
  const net::DrawObject* target = nullptr;
  // Only the id is kept between frames; the object is looked up anew each time because the list
  // may have changed.
  for (const net::DrawObject& o : objects)
    if (c.cTarget != 0 && o.id == c.cTarget) target = &o;
  if (!target) {
    // Reached when the person has left the list as well as when none was chosen. The stale id is
    // forgotten locally and no message is sent.
    c.cTarget = 0;
    ImGui::TextDisabled("No target. Pick one below.");
  } else {
    const std::uint32_t id = target->id;
    ImGui::TextUnformatted(target->name.empty() ? "Target" : target->name.c_str());
    if (target->maxHealth >= 1) {
      char overlay[32];
      std::snprintf(overlay, sizeof overlay, "%d/%d", static_cast<int>(target->maxHealth - target->damage),
                    static_cast<int>(target->maxHealth));
      ImGui::ProgressBar(Clamp01(1 - target->damage / static_cast<float>(target->maxHealth)), ImVec2(-FLT_MIN, 0),
                         overlay);
    }
    if (ImGui::Button("Clear target")) {
      ses.Raw(117, {0, 0, 0});
      c.cTarget = 0;
    }
    ImGui::SameLine();
    // Message 226 carries the hand's slot first and the target's id second.
    if (ImGui::Button("Blade (right hand)")) ses.Raw(226, {kRightHand, id});
    ImGui::SameLine();
    if (ImGui::Button("Blade (left hand)")) ses.Raw(226, {kLeftHand, id});
  }

  ImGui::SetNextItemWidth(140 * S);
  ImGui::SliderFloat("Range (tiles)", &c.cRange, 5, 80, "%.3f");
  std::vector<CRow> rows;
  // Distances need the own avatar; without it the list stays empty and the notice below is shown.
  if (own) rows = CombatRows(objects, *own, c.cRange);
  ImGui::BeginChild("ctargets", ImVec2(0, 190 * S), ImGuiChildFlags_Borders);
  if (rows.empty()) ImGui::TextDisabled("Nobody within range.");
  for (std::size_t i = 0; i < rows.size() && i < kMaxRows; ++i) {
    const net::DrawObject& o = *rows[i].o;
    // The Target buttons share one label, so the object id is what tells them apart for ImGui.
    ImGui::PushID(static_cast<int>(o.id));
    ImGui::Text("%s  (%.1f tiles)%s", o.name.empty() ? "someone" : o.name.c_str(), rows[i].d,
                o.id == c.cTarget ? "  <- target" : "");
    // Health figures appear only for people who are hurt or stunned, which keeps the other rows
    // short.
    if (o.maxHealth >= 1 && (o.damage >= 1 || o.stun >= 1)) {
      ImGui::SameLine();
      ImGui::TextDisabled("%d/%d", static_cast<int>(o.maxHealth - o.damage), static_cast<int>(o.maxHealth));
    }
    ImGui::SameLine();
    if (ImGui::SmallButton("Target")) {
      c.cTarget = o.id;
      ses.Raw(117, {o.id, 0, 0});
      // Choosing a target in peace switches to mode 2, after the target has been sent. Modes 2 and
      // 3 are left as they are. Mode is not called here, so the sound plays once.
      if (c.cMode == 1) {
        c.cMode = 2;
        ses.Raw(134, {2, 0, 0});
      }
      PortsOf(s).Play(1, 0.6f);
    }
    ImGui::PopID();
  }
  ImGui::EndChild();

  ImGui::SeparatorText("Weapon setting (energy weapons, 1 stun .. 5 kill)");
  const char* hands[2] = {"Right hand", "Left hand"};
  // Runs parallel to hands and to Controls::cSet: index 0 is the right hand, 1 the left.
  const std::uint32_t slots[2] = {kRightHand, kLeftHand};
  for (int i = 0; i < 2; ++i) {
    ImGui::PushID(i);
    ImGui::SetNextItemWidth(120 * S);
    ImGui::SliderInt(hands[i], &c.cSet[i], 1, 5, "%d");
    ImGui::SameLine();
    // Moving the slider changes only the local value; the setting is sent when Set is pressed.
    if (ImGui::SmallButton("Set")) ses.Raw(153, {slots[i], static_cast<std::uint32_t>(c.cSet[i])});
    ImGui::PopID();
  }

  ImGui::SeparatorText("Other");
  if (ImGui::Button("Bind to this Razevaror")) ses.Raw(347, {0});
  ImGui::SameLine();
  if (ImGui::Button("Medical window (U)")) s.open.medical = true;
  ImGui::TextDisabled("Pick a weapon up into a hand first (inventory F3 / Nearby F7).");
  ImGui::End();
}

void BridgeWindow(Shell& s, const net::SpaceInfo& space) {
  if (!(s.inWorld && s.world.deckMode && s.bridgeOpen)) return;
  const float S = s.scale;
  ImGui::SetNextWindowSize(ImVec2(820 * S, 600 * S), ImGuiCond_FirstUseEver);
  if (!ImGui::Begin("Bridge (B)", &s.bridgeOpen)) {
    ImGui::End();
    return;
  }
  // Stays null while there is no own ship id or its contact has not arrived; the ship state and
  // the red frame are then left out, and the caption says so.
  const net::SpaceContact* ship = nullptr;
  if (space.ownShip != 0)
    for (const net::SpaceContact& c : space.contacts)
      if (c.id == space.ownShip) ship = &c;

  // The viewscreen: the picture flipped upright, its frame, the red-alert pulse and the caption.
  const float a = ImGui::GetContentRegionAvail().x, h = a * 432 / 960;
  // Taken before the picture is placed, because that moves the cursor and the frame and caption
  // need the top left corner.
  const ImVec2 o = ImGui::GetCursorScreenPos();
  if (s.viewTex != 0 && rhi::g)
    ImGui::Image(static_cast<ImTextureID>(rhi::g->NativeTexture(s.viewTex)), ImVec2(a, h), ImVec2(0, 1), ImVec2(1, 0));
  else
    ImGui::Dummy(ImVec2(a, h));
  // What this list draws comes after the image and so lies on top of it.
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRect(o, ImVec2(o.x + a, o.y + h), IM_COL32(60, 140, 200, 255), 6, 0, 2);
  if (ship && ship->alert == 2)
    dl->AddRect(ImVec2(o.x + 3, o.y + 3), ImVec2(o.x + a - 3, o.y + h - 3),
                IM_COL32(255, 40, 30, PulseAlpha(PortsOf(s).Ticks())), 6, 0, 4);
  ui::DrawText(dl, ImVec2(o.x + 10, o.y + 8), IM_COL32(160, 220, 255, 220), ViewCaption(ship).c_str());

  if (ship) ShipState(s, space, *ship);

  ImGui::SeparatorText("Stations");
  const std::size_t count = sizeof kStations / sizeof kStations[0];
  for (std::size_t i = 0; i < count; ++i) {
    const Station& st = kStations[i];
    bool* flag = st.flag(s);
    // The colour is chosen before the click is handled, so a toggled station changes colour in the
    // next frame.
    ImGui::PushStyleColor(ImGuiCol_Button, *flag ? ImVec4(0.15f, 0.45f, 0.7f, 1.0f) : ImVec4(0.14f, 0.2f, 0.3f, 1.0f));
    if (ImGui::Button(st.caption, ImVec2(118 * S, 34 * S))) *flag = !*flag;
    ImGui::PopStyleColor();
    // The star map (row 1) is followed by Intel (row 2), so the line breaks there. The count test
    // keeps the last entry from looking past the table.
    if (i + 1 < count && kStations[i + 1].row == st.row) ImGui::SameLine();
  }
  if (ImGui::Button("Outside view  V", ImVec2(118 * S, 0))) s.outsideView = true;
  ImGui::SameLine();
  if (ImGui::Button("Autopilot", ImVec2(118 * S, 0))) s.session.Raw(192, {0});

  // Crew runs only while the header is open, so a closed section does not fetch the chat tail.
  if (ImGui::CollapsingHeader("Crew (hire officers, send them to their stations)")) Crew(s);
  ImGui::End();
}

}  // namespace app
