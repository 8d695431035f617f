// The frame, the output pane and the pump the ship-side windows share.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "imgui.h"
#include "net/Session.h"
#include "ui/panels/ConsoleLook.h"
#include "ui/windows/ShipSideFrame.h"
#include "ui/windows/Windows.h"

namespace ui {

namespace side {

namespace {

// The filter in Output can pass fewer than 8 of these 60 lines; older answers are not searched
// for.
constexpr std::size_t kChatLook = 60;  // newest chat lines looked at
constexpr std::size_t kPaneLines = 8;  // of them shown

}  // namespace

bool Begin(const char* title, bool* open, float w, float h, float scale) {
  PushConsoleLook();
  // A first-use size only: once the user has resized the window, ImGui keeps that size.
  ImGui::SetNextWindowSize(ImVec2(w * scale, h * scale), ImGuiCond_FirstUseEver);
  if (!ImGui::Begin(title, open)) {
    // ImGui wants End even after a Begin that returned false, and the look pushed above has to
    // come off on this path too.
    ImGui::End();
    PopConsoleLook();
    return false;
  }
  return true;
}

// Undoes Begin in reverse order. Call it only after Begin returned true, or the window and the
// look are closed twice.
void End() {
  ImGui::End();
  PopConsoleLook();
}

void Cmd(net::Session& session, const char* label, const char* command) {
  if (ImGui::Button(label)) session.Say(command, -1);
}

void Output(net::Session& session, float scale, const char* id, float height) {
  ImGui::SeparatorText("Console output");
  ImGui::BeginChild(id, ImVec2(0, height * scale), ImGuiChildFlags_Borders);
  // The pointers in `kept` refer to lines in this vector, so it must live until they are drawn.
  const std::vector<net::ChatLine> tail = session.world.ChatTail(kChatLook);
  const net::ChatLine* kept[kPaneLines] = {};
  std::size_t n = 0;  // lines kept, the last kPaneLines of them in a ring
  // Keeps lines with no speaker that are not the player's own; each one past the eighth overwrites
  // the oldest.
  for (const net::ChatLine& line : tail)
    if (line.speaker.empty() && !line.own) kept[n++ % kPaneLines] = &line;
  // Starts at the oldest line still held. With 11 kept, i runs from 3 to 10 and reads places 3 to
  // 7, then 0 to 2.
  for (std::size_t i = n > kPaneLines ? n - kPaneLines : 0; i < n; ++i)
    ImGui::TextWrapped("%s", kept[i % kPaneLines]->text.c_str());
  // Runs every frame, so the pane stays at its newest line.
  ImGui::SetScrollHereY(1.0f);
  ImGui::EndChild();
}

std::uint32_t ShipId(net::Session& session) {
  const net::SpaceInfo& space = session.view.Space();
  for (const net::SpaceContact& c : space.contacts)
    if (c.id == space.ownShip) return c.id;
  return 0;
}

void PutText(std::vector<std::uint8_t>& record, std::size_t at, std::string_view text, std::size_t cap) {
  const std::size_t n = CutUtf8(text, cap);
  // The record only ever grows, with zeros: 5 bytes at 10 lengthen a record of 12 to 15. No
  // terminator is written.
  if (record.size() < at + n) record.resize(at + n, 0);
  std::memcpy(record.data() + at, text.data(), n);
}

void PutWord(std::vector<std::uint8_t>& record, std::size_t at, std::uint32_t v) {
  if (record.size() < at + 4) record.resize(at + 4, 0);
  // Low byte first: 300 is stored as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) record[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace side

void ShipSide::Pump(net::Session& session, bool computer, bool economy) {
  const double now = ImGui::GetTime();
  if (computer && now - assignmentPoll > 5) {
    assignmentPoll = now;
    session.Raw(231, {});
  }
  if (economy) {
    // The times move on whatever the tab, so a changed tab is asked for within 5 s.
    if (now - colonyPoll > 5) {
      colonyPoll = now;
      if (economyTab == 1) session.Raw(250, {0, 0, 0, 0});
    }
    if (now - shipyardPoll > 5) {
      shipyardPoll = now;
      // Uses the target ConstructionTab last stored, so the poll asks about the same yard as the
      // buttons.
      if (economyTab == 0) session.Raw(322, {1, yardTarget, 0});
    }
  }
  for (const net::World::CommLine& line : session.world.CommLines(lastComm)) {
    // Moved on with each line, so the next frame's request starts from the last one posted and
    // does not repeat it.
    lastComm = line.number;
    char speaker[32];
    // A value of 1234 gives the speaker "Comm 123.4".
    std::snprintf(speaker, sizeof speaker, "Comm %.1f", line.w52 / 10.0);  // tenths of MHz
    session.world.PostSystem(speaker, line.text);
  }
}

}  // namespace ui
