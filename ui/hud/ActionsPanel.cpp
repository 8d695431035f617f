/*
 * Draws the command window each frame and turns clicks into slash lines for the session. A click
 * on a command without arguments goes straight to Run; one with arguments only stores its index in
 * argsFor, which keeps the modal form open until it is sent or cancelled. Run is also where recent
 * is updated, so the recent row, the grid and the form share one history.
 */
#include "ui/hud/ActionsPanel.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "imgui.h"
#include "net/Session.h"
#include "ui/base/Label.h"
#include "ui/hud/Commands.h"
#include "ui/panels/ConsoleLook.h"

namespace ui {

namespace {

const ImVec4 kGrey(0.6f, 0.6f, 0.6f, 1.0f);
// Button colours: red marks a GM command whether or not it takes arguments, green one that runs on
// click, blue one that opens the form.
const ImVec4 kGmColour(0.45f, 0.15f, 0.15f, 1.0f);
const ImVec4 kPlainColour(0.10f, 0.50f, 0.15f, 1.0f);
const ImVec4 kArgsColour(0.12f, 0.32f, 0.55f, 1.0f);

// The first command with this word, or -1.
int FindCommand(const std::vector<ActionsPanel::Cmd>& commands, const std::string& word) {
  for (std::size_t i = 0; i < commands.size(); ++i)
    if (commands[i].cmd == word) return static_cast<int>(i);
  return -1;
}

// The sign is tested before the cast, since -1 would become a huge unsigned index.
bool Valid(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

}  // namespace

void ActionsPanel::Run(net::Session& session, const Cmd& command, const std::vector<std::string>& values) {
  std::string line = SlashLine(command.cmd);
  // Empty values add no stray space: "a", "" and "b" give "/cmd a b".
  for (const std::string& v : values)
    if (!v.empty()) line += " " + v;
  session.Say(line, -1);
  // Removing the old entry before inserting at the front keeps recent free of duplicates and moves
  // a repeated command to the top.
  recent.erase(std::remove(recent.begin(), recent.end(), command.cmd), recent.end());
  recent.insert(recent.begin(), command.cmd);
  while (recent.size() > 10) recent.pop_back();
}

void ActionsPanel::Draw(net::Session& session, float scale, bool* open, bool) {
  const float s = scale;
  PushConsoleLook();
  ImGui::SetNextWindowSize(ImVec2(760 * s, 520 * s), ImGuiCond_FirstUseEver);
  if (!ImGui::Begin("Actions  (every server command)", open)) {
    // Dear ImGui needs End even when Begin returns false, and the pushed look must be popped on
    // this path too.
    ImGui::End();
    PopConsoleLook();
    return;
  }

  ImGui::SetNextItemWidth(220 * s);
  ImGui::InputTextWithHint("##search", "search commands...", search, sizeof search);
  ImGui::SameLine();
  ImGui::Checkbox("GM commands", &showGm);
  ImGui::SameLine();
  ImGui::TextColored(kGrey, "%zu commands; a button sends /cmd to the server, ? asks for its help", commands.size());

  if (!recent.empty()) {
    ImGui::TextColored(kGrey, "Recent:");
    int picked = -1;
    for (std::size_t r = 0; r < recent.size(); ++r) {
      const int i = FindCommand(commands, recent[r]);
      // recent stores words, not indices, so an entry with no command in the current list is
      // simply not shown.
      if (i < 0) continue;
      ImGui::SameLine();
      ImGui::PushID(static_cast<int>(r));
      if (ImGui::SmallButton(LabelF("r", "/%s", recent[r].c_str()))) picked = i;
      ImGui::PopID();
    }
    // Acted on after the loop: running a command reorders recent.
    if (picked >= 0) {
      if (commands[picked].args.empty())
        Run(session, commands[picked], {});
      else
        argsFor = picked;
    }
  }

  // Lower-cases the search text once per frame, ahead of the loop. The buffer matches search in
  // size and the loop leaves room for the NUL.
  char key[sizeof search];
  std::size_t keyLen = 0;
  for (; keyLen + 1 < sizeof key && search[keyLen]; ++keyLen)
    key[keyLen] = static_cast<char>(std::tolower(static_cast<unsigned char>(search[keyLen])));
  key[keyLen] = 0;
  const std::string_view searchKey(key, keyLen);

  ImGui::BeginChild("##areas", ImVec2(150 * s, 0), ImGuiChildFlags_Borders);
  for (std::size_t i = 0; i < areas.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::Selectable(Label(areas[i], "area"), static_cast<int>(i) == areaSel)) areaSel = static_cast<int>(i);
    ImGui::PopID();
  }
  ImGui::EndChild();

  ImGui::SameLine();
  ImGui::BeginChild("##cmds", ImVec2(0, 0), ImGuiChildFlags_Borders);
  const int columns = CommandColumns(ImGui::GetContentRegionAvail().x, s);
  // A search covers all areas; the area filter applies only when the search is empty and areaSel
  // is a valid index.
  const bool byArea = searchKey.empty() && Valid(areaSel, areas.size());
  int column = 0;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const Cmd& c = commands[i];
    if (c.gm && !showGm) continue;
    if (!searchKey.empty() && !CommandMatches(c, searchKey)) continue;
    if (byArea && c.area != areas[areaSel]) continue;
    // column counts only commands that passed the filters, so hidden ones leave no gaps. The
    // modulo below needs columns to be at least 1.
    if (column != 0) ImGui::SameLine();
    ImGui::PushID(static_cast<int>(i));
    ImGui::BeginGroup();
    // label points into the buffer that Label and LabelF share, so the button must use it before
    // either is called again.
    const char* label = LabelF("cmd", "/%s%s", c.cmd.c_str(), c.args.empty() ? "" : " ...");
    ImGui::PushStyleColor(ImGuiCol_Button, c.gm ? kGmColour : c.args.empty() ? kPlainColour : kArgsColour);
    const bool clicked = ImGui::Button(label, ImVec2(126 * s, 0));
    ImGui::PopStyleColor();
    if (ImGui::IsItemHovered()) {
      ImGui::BeginTooltip();
      ImGui::Text("/%s", c.usage.c_str());
      if (!c.note.empty()) ImGui::TextColored(kGrey, "%s", c.note.c_str());
      ImGui::TextColored(kGrey, "%s%s", c.area.c_str(), c.gm ? "  (GM)" : "");
      ImGui::EndTooltip();
    }
    ImGui::SameLine(0, 2 * s);
    // Help is sent directly rather than through Run, so asking for it does not change recent.
    if (ImGui::SmallButton("?")) session.Say(SlashLine(c.cmd) + " help", -1);
    ImGui::EndGroup();
    ImGui::PopID();
    column = (column + 1) % columns;
    if (clicked) {
      if (c.args.empty()) {
        Run(session, c, {});
      } else {
        argsFor = static_cast<int>(i);
        // Clears every argument buffer so that text typed for another command does not appear in
        // this form.
        std::memset(argBuf, 0, sizeof argBuf);
      }
    }
  }
  ImGui::EndChild();

  // Opened here, outside the child window and the PushID scopes, so that the open, query and begin
  // calls all resolve "Arguments" to the same popup id.
  if (Valid(argsFor, commands.size())) {
    if (!ImGui::IsPopupOpen("Arguments")) ImGui::OpenPopup("Arguments");
    if (ImGui::BeginPopupModal("Arguments", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
      const Cmd& c = commands[argsFor];
      ImGui::Text("/%s", c.usage.c_str());
      if (!c.note.empty()) ImGui::TextColored(kGrey, "%s", c.note.c_str());
      const std::size_t n = std::min(c.args.size(), kMaxArgs);
      bool entered = false;
      for (std::size_t j = 0; j < n; ++j) {
        ImGui::PushID(static_cast<int>(j));
        // Focus is set only on the frame the form appears; doing it each frame would hold the
        // keyboard in the first field.
        if (j == 0 && ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
        ImGui::SetNextItemWidth(260 * s);
        if (ImGui::InputText(Label(c.args[j], "arg"), argBuf[j], sizeof argBuf[j],
                             ImGuiInputTextFlags_EnterReturnsTrue))
          entered = true;
        ImGui::PopID();
      }
      if (ImGui::Button("Send") || entered) {
        std::vector<std::string> values;
        for (std::size_t j = 0; j < n; ++j) values.emplace_back(argBuf[j]);
        Run(session, c, values);
        // Must be reset along with closing the popup, or the next frame would find a valid index
        // and open the form again. Cancel does the same.
        argsFor = -1;
        ImGui::CloseCurrentPopup();
      }
      ImGui::SameLine();
      if (ImGui::Button("Cancel") || ImGui::IsKeyPressed(ImGuiKey_Escape, false)) {
        argsFor = -1;
        ImGui::CloseCurrentPopup();
      }
      ImGui::EndPopup();
    }
  }

  ImGui::End();
  PopConsoleLook();
}

}  // namespace ui
