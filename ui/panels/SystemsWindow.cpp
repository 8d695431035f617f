// The systems window: housing and door codes, the crime record, genetics, psionic powers, asteroid mining,
// wormholes and towing, nearly all as fixed slash commands the server answers in chat.
#include <cstdint>
#include <iterator>
#include <string>

#include "imgui.h"
#include "net/Session.h"
#include "ui/panels/CharWindows.h"
#include "ui/panels/GamePanels.h"

namespace ui {

namespace {

// The door code (digits only) and the asteroid argument of the mining commands, kept for the whole run.
char code[16] = "";
char mineArg[32] = "";

// The order is part of the message: entry i is sent as bit i, so moving or inserting a name makes
// the buttons switch other powers.
constexpr const char* pw[] = {"Meditation",       "Sight", "Telekinesis", "Heal", "Shroud", "Shield",
                              "Detect Potential", "Focus", "Psi Wave"};

// Ties one bit of the player's status flags to the line shown while it is set.
struct Crime {
  std::uint32_t bit;
  const char* text;
  ImVec4 colour;
};
const Crime kCrimes[] = {
    {0x200000, "WANTED: MURDER", ImVec4(1.0f, 0.2f, 0.2f, 1.0f)},
    {0x100000, "WANTED: ATTEMPTED MURDER", ImVec4(1.0f, 0.3f, 0.2f, 1.0f)},
    {0x80000, "WANTED: ASSAULT", ImVec4(1.0f, 0.6f, 0.2f, 1.0f)},
};
// Used when none of the three bits above is set; other status flags do not affect it.
const ImVec4 kClean(0.5f, 1.0f, 0.5f, 1.0f);

// A button that says a fixed command.
void Cmd(net::Session& session, const char* label, const char* command, bool sameLine = true) {
  // SameLine must come before the button it affects, so passing false starts a new row.
  if (sameLine) ImGui::SameLine();
  // The label also serves as the button's id, so labels within one tab must differ.
  if (ImGui::Button(label)) session.Say(command, -1);
}

// Decimal digits only: Dear ImGui's decimal filter also passes ". + - * /".
int Digits(ImGuiInputTextCallbackData* data) { return data->EventChar >= '0' && data->EventChar <= '9' ? 0 : 1; }

// Wrap position 0 breaks the text at the window's right edge; TextDisabled does not wrap by
// itself. The position is a stack and must be popped.
void Hint(const char* text) {
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextDisabled("%s", text);
  ImGui::PopTextWrapPos();
}

void Housing(net::Session& session, float s) {
  Cmd(session, "Help", "/housing", false);
  Cmd(session, "My residence", "/residence");
  Cmd(session, "Pay rent now", "/paynow");
  Cmd(session, "Rent (click the apartment door first)", "/rent", false);
  Cmd(session, "Move out", "/vacate");
  ImGui::SeparatorText("Doors (owner)");
  Cmd(session, "Lock", "/lockdoor", false);
  Cmd(session, "Unlock", "/unlockdoor");
  ImGui::SetNextItemWidth(100 * s);
  // Holds up to 15 digits plus the terminator. Digits runs for each typed character, and its
  // result 1 discards that character.
  ImGui::InputText("##code", code, sizeof code, ImGuiInputTextFlags_CallbackCharFilter, Digits);
  ImGui::SameLine();
  // Without a code the command would go out with no argument. The test follows the input field, so
  // it sees this frame's typing.
  ImGui::BeginDisabled(code[0] == '\0');
  if (ImGui::Button("Set door code") && code[0] != '\0') session.Say(std::string("/doorcode ") + code, -1);
  ImGui::EndDisabled();
  ImGui::SeparatorText("Bulletin board / DataPad");
  Cmd(session, "Read board", "/board", false);
}

void CrimeTab(net::Session& session) {
  // Read once, so all three tests look at the same state.
  const std::uint32_t flags = session.world.StatusFlags();
  bool wanted = false;
  for (const Crime& c : kCrimes) {
    // Several bits can be set together: 0x280000 lists both murder and assault.
    if (!(flags & c.bit)) continue;
    wanted = true;
    ImGui::TextColored(c.colour, "%s", c.text);
  }
  if (!wanted) ImGui::TextColored(kClean, "Clean record.");
  Cmd(session, "My crimes", "/crimes", false);
  Cmd(session, "Wanted list", "/wanted");
  Cmd(session, "Pay bail", "/bail");
  Hint("Attacking protected NPCs or players is a crime. Police arrive and jail you; bail frees you.");
}

void Genetics(net::Session& session) {
  Cmd(session, "Genome library", "/genome", false);
  Cmd(session, "My disease", "/disease");
  Cmd(session, "Medical scan", "/medscan");
  Cmd(session, "Use medkit in hand", "/medkit", false);
  Hint("Sample creatures with a sampling probe (14041). Cure with a spray hypo loaded with the right drug vial.");
}

void Psionics(net::Session& session, float s) {
  Cmd(session, "Status (/psi)", "/psi", false);
  Cmd(session, "All off", "/psi off");
  for (int i = 0; i < static_cast<int>(std::size(pw)); ++i) {
    // Three buttons to a row: indexes 0, 3 and 6 begin a new line.
    if (i % 3 != 0) ImGui::SameLine();
    ImGui::PushID(i);
    // Sends the power as a single bit: "Heal" at index 3 sends 8 and "Psi Wave" at index 8 sends
    // 256. The same message serves for on and off, and the window neither tracks which powers are
    // active nor checks PSI.
    if (ImGui::Button(pw[i], ImVec2(150 * s, 0))) session.Raw(281, {1u << i});
    ImGui::PopID();
  }
  Hint("Only the first PSI/10 powers work. Click again to switch a power off.");
}

void Mining(net::Session& session, float s) {
  Hint("Asteroid mining needs your ship in a belt system. /mine survey works on a planet surface.");
  Cmd(session, "Status", "/mine status", false);
  Cmd(session, "Belts", "/mine belts");
  Cmd(session, "Scan", "/mine scan");
  Cmd(session, "Survey (planet)", "/mine survey");
  ImGui::SetNextItemWidth(120 * s);
  // One field serves both Approach and Lock. Free text is accepted and appended as typed, and
  // unlike the door code it may be empty, in which case the command goes out with no argument.
  ImGui::InputText("##ma", mineArg, sizeof mineArg);
  ImGui::SameLine();
  // The command is put together at the click, since Cmd is meant for fixed texts.
  if (ImGui::Button("Approach")) session.Say(std::string("/mine approach ") + mineArg, -1);
  ImGui::SameLine();
  if (ImGui::Button("Lock")) session.Say(std::string("/mine lock ") + mineArg, -1);
  Cmd(session, "Release", "/mine release");
  Cmd(session, "Refine", "/mine refine");
  Hint("Tractor beams also work in the Operations tab of the Stations window (O).");
}

void Wormholes(net::Session& session) {
  Cmd(session, "Here / nearest", "/wormhole", false);
  Cmd(session, "List nearest", "/wormhole list");
  Cmd(session, "Approach", "/wormhole approach");
  Cmd(session, "Enter", "/wormhole enter");
  Hint("5000 random two-way wormholes. Fly within range of a mouth to go through.");
  ImGui::SeparatorText("Towing");
  Cmd(session, "Tow service (starbase tug)", "/towservice", false);
  Cmd(session, "Release tow", "/tow release");
}

}  // namespace

// Empties both input buffers, which otherwise keep their text when the window is closed. Ending
// them at the first byte is enough, because they are read as C strings.
void ResetSystems() {
  code[0] = '\0';
  mineArg[0] = '\0';
}

void GamePanels::Systems(net::Session& session, float uiScale, bool* open) {
  // Applies only when no size is stored for the window yet, so a size the player has set is kept.
  ImGui::SetNextWindowSize(ImVec2(500 * uiScale, 440 * uiScale), ImGuiCond_FirstUseEver);
  if (!ImGui::Begin("Housing, crime, genetics, psionics, mining (I)", open)) {
    // End is due even when Begin returns false, unlike the tab calls below, whose End calls belong
    // inside their if blocks.
    ImGui::End();
    return;
  }
  ImGui::TextDisabled("The server answers in the chat window.");
  // BeginTabItem is true for the selected tab alone, so one tab's function runs per frame and the
  // commands of the others cannot be sent.
  if (ImGui::BeginTabBar("systabs")) {
    if (ImGui::BeginTabItem("Housing")) {
      Housing(session, uiScale);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Crime")) {
      CrimeTab(session);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Genetics")) {
      Genetics(session);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Psionics")) {
      Psionics(session, uiScale);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Mining")) {
      Mining(session, uiScale);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Wormholes")) {
      Wormholes(session);
      ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
  }
  ImGui::End();
}

}  // namespace ui
