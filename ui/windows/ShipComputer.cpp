// The ship computer window: assignment, crew roster, executive functions, ship's log, fleet databank and the stellar
// database. Every request is a game command; the answers come back as world records a later frame shows.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "net/Session.h"
#include "ui/windows/ShipSideFrame.h"
#include "ui/windows/Windows.h"

namespace ui {

namespace {

using side::kHeading;

constexpr ImVec4 kGood(0.3f, 0.9f, 0.5f, 1.0f);
constexpr ImVec4 kBad(1.0f, 0.4f, 0.3f, 1.0f);
constexpr ImVec4 kAbsent(0.9f, 0.3f, 0.3f, 1.0f);
constexpr ImVec4 kNeutral(0.7f, 0.8f, 0.9f, 1.0f);

// Indexed by an objective's state, 0 to 2.
constexpr const char* kObjState[] = {"INCOMPLETE", "COMPLETE", "FAILED"};
// Indexed by a crew row's v48, so the order is part of the data's meaning.
constexpr const char* kPositions[] = {"Helm",           "Tactical", "Engineering", "Science",
                                      "Communications", "Medical",  "Astrogation", "Security"};
// A button's place in this list is the number sent in message 241. Reordering the names would make
// a button change another section's access.
constexpr const char* kSecNames[] = {"CONN",     "DOOR",           "ENGINEERING", "HELM",       "TACTICAL", "SENSOR",
                                     "COMPUTER", "COMMUNICATIONS", "OPERATIONS",  "TELEPORTER", "DESTRUCT"};
constexpr int kSecCount = sizeof kSecNames / sizeof kSecNames[0];

// The ship's id takes bytes 0 to 3 and the name at most 19 bytes from 4, ending at byte 22. The
// last byte of the 24 therefore stays zero and ends the text.
constexpr std::size_t kNameRecord = 24;
constexpr std::size_t kNameMax = 19;
// A term of 48 bytes starting at 8 ends before byte 56, so at least 8 zero bytes follow it.
constexpr std::size_t kSearchRecord = 64;
constexpr std::size_t kTermMax = 48;
// The item number sent with a withdrawal, naming credits as the thing to take out.
constexpr std::uint32_t kCreditsItem = 19001;

// The text goes in as an argument, so a percent sign in it is not read as a format.
void Dim(const char* text) { ImGui::TextDisabled("%s", text); }

// A server text as a separator's title, whole ("##" in it included).
void TitleSeparator(const std::string& title) {
  // An explicit end pointer makes ImGui draw the full range; the public SeparatorText would stop
  // at "##".
  ImGui::SeparatorTextEx(0, title.data(), title.data() + title.size(), 0);
}

// Message 222: the page, a zero word and the term at 8, at most 48 bytes.
void Search(net::Session& session, std::uint32_t page, const char* term) {
  // Zero filled, so the word at 4 and the bytes after the term need no writing of their own.
  std::vector<std::uint8_t> record(kSearchRecord, 0);
  side::PutWord(record, 0, page);
  side::PutText(record, 8, term, kTermMax);
  session.RawBytes(222, std::move(record));
}

void AssignmentTab(net::Session& session) {
  const net::World::Assignment a = session.world.AssignmentView();
  // An invalid view does not end the tab: the objectives heading and the request button below are
  // still drawn.
  if (!a.valid) {
    Dim("waiting for the ship computer...");
    if (ImGui::Button("Ask")) session.Raw(231, {});
  }
  for (const std::string& text : a.texts)
    if (!text.empty()) ImGui::TextWrapped("%s", text.c_str());
  ImGui::SeparatorText("Mission objectives");
  for (const net::World::Objective& o : a.objectives) {
    // States past the table, negative words included, read as failed.
    const int state = o.state >= 0 && o.state <= 2 ? o.state : 2;
    const ImVec4 col = o.state == 1 ? kGood : o.state == 2 ? kBad : kNeutral;
    ImGui::TextColored(col, "%s: %s", kObjState[state], o.text.c_str());
  }
  if (ImGui::Button("1) Request assignment / next step")) session.Raw(230, {});
}

// Asks for the crew of the given ship without a button and draws the roster the world holds now,
// so new data shows in a later frame.
void RosterTab(net::Session& session, std::uint32_t ship) {
  session.Raw(223, {19, ship, 0, 0});
  const net::World::Roster roster = session.world.CrewRoster();
  if (ImGui::BeginTable("##cr", 4, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders)) {
    ImGui::TableSetupColumn("Crew member");
    ImGui::TableSetupColumn("Rank");
    ImGui::TableSetupColumn("Position");
    ImGui::TableSetupColumn("Status");
    ImGui::TableHeadersRow();
    for (const net::World::CrewRow& r : roster.rows) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::Text("%s %s", r.first.c_str(), r.second.c_str());
      ImGui::TableNextColumn();
      ImGui::Text("%u", r.number);
      ImGui::TableNextColumn();
      // The range test keeps a position outside 0 to 7, negative ones included, from reading past
      // the table; it shows as "-".
      ImGui::TextUnformatted(r.v48 >= 0 && r.v48 < 8 ? kPositions[r.v48] : "-");
      ImGui::TableNextColumn();
      if (r.v52 != 0)
        ImGui::TextColored(kGood, "ONBOARD");
      else
        ImGui::TextColored(kAbsent, "ABSENT");
    }
    ImGui::EndTable();
  }
  Dim("Assign / dismiss: Crew window (Ctrl+R).");
}

void LogTab(net::Session& session) {
  // The log is asked for only by this button. Until an answer comes, the tab shows the lines
  // already held, or the hint when there are none.
  if (ImGui::Button("Refresh")) session.Raw(255, {});
  const net::World::ShipLog log = session.world.ShipLogView();
  if (log.lines.empty()) Dim("No log entries (press Refresh).");
  for (const std::string& line : log.lines) ImGui::TextWrapped("%s", line.c_str());
}

void FleetTab(net::Session& session) {
  // This and the next button send the same message and differ only in the first word, 1001 or 0.
  if (ImGui::Button("Civilian flight plans")) session.Raw(224, {1001, 0, 0});
  ImGui::SameLine();
  if (ImGui::Button("Fleet disposition")) session.Raw(224, {0, 0, 0});
  ImGui::SameLine();
  if (ImGui::Button("Schedule")) session.Raw(219, {});
  const net::World::FleetDb db = session.world.FleetDbView();
  // w0 packs two numbers as hundreds and remainder: 1225 prints as 12/25. The line is left out
  // until the view is valid.
  if (db.valid) ImGui::TextDisabled("Game date %02u/%02u/%u %02u:%02u", db.w0 / 100, db.w0 % 100, db.w4, db.w8, db.w12);
  if (ImGui::BeginTable("##fl", 5, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders)) {
    for (const char* h : {"Starship", "Location", "Destination", "ETA", "Status"}) ImGui::TableSetupColumn(h);
    ImGui::TableHeadersRow();
    for (const net::World::FleetRow& r : db.rows) {
      ImGui::TableNextRow();
      // Two of the five columns are filled by the numbers after this loop, so the cells line up
      // with their headings when texts holds three entries.
      for (const std::string& t : r.texts) {
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(t.c_str());
      }
      ImGui::TableNextColumn();
      // Read as signed, so a word of 0xFFFFFFFF prints as -1 and not as 4294967295.
      ImGui::Text("%d", static_cast<std::int32_t>(r.w168));
      ImGui::TableNextColumn();
      ImGui::Text("%u", r.w176);
    }
    ImGui::EndTable();
  }
}

// The typed values live in w between frames and are sent only on a click. Requests that carry the
// ship's id (name, ownership and cut) are held back while ship is 0.
void Executive(ShipSide& w, net::Session& session, float scale, std::uint32_t ship) {
  ImGui::TextColored(kHeading, "EXECUTIVE FILES DIRECTORY : AUTHORIZED PERSONNEL ONLY");
  ImGui::SetNextItemWidth(120 * scale);
  ImGui::InputInt("##ovr", &w.overrideCode, 0, 0);
  ImGui::SameLine();
  // Zero and negative input is sent as 0, since a plain cast would turn -1 into 4294967295.
  if (ImGui::Button("Change override code (4-7 digits)"))
    session.Raw(232, {w.overrideCode > 0 ? static_cast<std::uint32_t>(w.overrideCode) : 0u});

  ImGui::SeparatorText("Security access levels (click cycles the mode)");
  for (int i = 0; i < kSecCount; ++i) {
    // Four buttons to a row: the eleven sections fall into rows of 4, 4 and 3.
    if (i % 4) ImGui::SameLine();
    if (ImGui::Button(kSecNames[i], ImVec2(150 * scale, 0))) {
      // The change goes first and the /access command after it, so the levels are asked for once
      // the new mode has been requested. "Show levels" sends the same command by itself.
      session.Raw(241, {static_cast<std::uint32_t>(i)});
      session.Say("/access", -1);
    }
  }
  ImGui::NewLine();
  if (ImGui::Button("Toggle: allow ship towing")) session.Raw(256, {});
  ImGui::SameLine();
  side::Cmd(session, "Show levels", "/access");

  ImGui::SeparatorText("Ship name / ownership");
  ImGui::SetNextItemWidth(200 * scale);
  ImGui::InputText("##nm", w.shipName, sizeof w.shipName);
  ImGui::SameLine();
  // The button stands first in the condition because it must be drawn even when the name is empty
  // or there is no ship.
  if (ImGui::Button("Change ship's name") && w.shipName[0] && ship != 0) {
    std::vector<std::uint8_t> record(kNameRecord, 0);
    side::PutWord(record, 0, ship);
    side::PutText(record, 4, w.shipName, kNameMax);
    session.RawBytes(239, std::move(record));
  }
  ImGui::SetNextItemWidth(120 * scale);
  // Typed as text, because an unsigned 32-bit id can go past 2147483647, where InputInt's int
  // ends.
  ImGui::InputText("##tr", w.transferTo, sizeof w.transferTo, ImGuiInputTextFlags_CallbackCharFilter, DigitsOnly);
  ImGui::SameLine();
  std::uint32_t avatar = 0;
  // A typed id that is no 32-bit number sends nothing: cut short it would name another avatar.
  if (ImGui::Button("Transfer ownership to avatar id") && ship != 0 && ReadNumber(w.transferTo, &avatar))
    session.Raw(249, {0, ship, avatar, 0});

  ImGui::SeparatorText("Ship's credit and stores");
  if (ImGui::Button("Deposit (credits / ingots / trycene / electronics in hands)")) session.Raw(252, {});
  ImGui::SetNextItemWidth(120 * scale);
  ImGui::InputInt("##wd", &w.withdraw, 0, 0);
  ImGui::SameLine();
  // Only a positive amount is sent, which also keeps the cast to unsigned from making a huge
  // number out of a negative one.
  if (ImGui::Button("Withdraw credits") && w.withdraw > 0)
    session.Raw(253, {static_cast<std::uint32_t>(w.withdraw), kCreditsItem});

  ImGui::SeparatorText("Crew payments");
  ImGui::SetNextItemWidth(70 * scale);
  ImGui::InputInt("captain %", &w.captainCut, 0, 0);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(70 * scale);
  ImGui::InputInt("crew %", &w.crewCut, 0, 0);
  ImGui::SameLine();
  if (ImGui::Button("Enter cut") && ship != 0) {
    // Clamping to 0 to 100 also protects the packing below: the crew's share stays under 1000 and
    // cannot run into the captain's. Shares of 30 and 20 are sent as 30020, and 150 counts as 100.
    const std::uint32_t captain = static_cast<std::uint32_t>(std::clamp(w.captainCut, 0, 100));
    const std::uint32_t crew = static_cast<std::uint32_t>(std::clamp(w.crewCut, 0, 100));
    session.Raw(297, {ship, captain * 1000 + crew});
  }
  side::Output(session, scale, "##exout", 90);
}

// Two terms are kept: dbTerm is the text being typed, dbSearched the one last sent. Paging uses
// the second, so editing the box does not change what "More ..." continues.
void DatabaseTab(ShipSide& w, net::Session& session, float scale) {
  ImGui::TextColored(kHeading, "United Systems Alliance Stellar Exploration Database");
  ImGui::SetNextItemWidth(300 * scale);
  // With this flag the field returns true on Enter only, not on each edit.
  const bool enter = ImGui::InputText("##term", w.dbTerm, sizeof w.dbTerm, ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::SameLine();
  // Kept in its own variable so the button is drawn in each frame; called inside the condition it
  // would be skipped whenever Enter was pressed.
  const bool search = ImGui::Button("Search");
  if ((enter || search) && w.dbTerm[0]) {
    // snprintf cuts the term to the target's size and ends it with a zero.
    std::snprintf(w.dbSearched, sizeof w.dbSearched, "%s", w.dbTerm);
    Search(session, 0, w.dbSearched);
  }
  const net::World::DbEntry entry = session.world.Database();
  // Without a found entry there is no title, text or next page, so only the search row is shown.
  if (!entry.found) return;
  TitleSeparator(entry.title);
  ImGui::BeginChild("##dbtxt", ImVec2(0, 260 * scale), ImGuiChildFlags_Borders);
  ImGui::TextWrapped("%s", entry.text.c_str());
  ImGui::EndChild();
  // A search starts at page 0 and each click asks for the page after the shown one: with w4 at 0
  // it sends 1. Nothing is sent before a first search.
  if (ImGui::Button("More ...") && w.dbSearched[0]) Search(session, entry.w4 + 1, w.dbSearched);
}

}  // namespace

void ShipSide::Computer(net::Session& session, float scale, bool* open) {
  // This return skips side::End, so side::Begin must have nothing left open when it returns false.
  if (!side::Begin("Ship Computer - DSARS", open, 760, 560, scale)) return;
  // A ship id of 0 stands for not being aboard; it is passed to the tabs that put the id into
  // their requests.
  const std::uint32_t ship = side::ShipId(session);
  // Used for the heading only; the tabs below are drawn at any level.
  const std::uint32_t level = session.world.AccessLevel();
  ImGui::TextColored(kHeading, "DSARS v 11.7 Initialized....   Access level: %u%s", level,
                     level == 0 ? "  (ACCESS DENIED)" : "");
  if (ship == 0) Dim("Not aboard a ship: only the database and the fleet list answer.");
  if (ImGui::SmallButton("Refresh access")) session.Raw(279, {0});
  ImGui::Separator();
  // BeginTabItem is true only for the tab being shown, so one tab's function runs per frame and
  // the roster request goes out only while its tab is in view. EndTabItem belongs inside each
  // branch, as it must follow a true result only.
  if (ImGui::BeginTabBar("##dsars")) {
    if (ImGui::BeginTabItem("Assignment")) {
      AssignmentTab(session);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Crew roster")) {
      RosterTab(session, ship);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Executive")) {
      Executive(*this, session, scale, ship);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Ship's log")) {
      LogTab(session);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Fleet DataBank")) {
      FleetTab(session);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Database")) {
      DatabaseTab(*this, session, scale);
      ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
  }
  side::End();
}

}  // namespace ui
