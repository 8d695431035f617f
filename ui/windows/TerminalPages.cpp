// The bodies of the terminal's tabs: a page with its text and buttons, the command list with its finder and bind
// buttons, and the player's key binds.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "imgui.h"
#include "net/TermLink.h"
#include "ui/base/Label.h"
#include "ui/windows/Terminal.h"

namespace ui {

namespace {

// Draws the tab bodies from page and binds and turns clicks into requests. Page and Commands both
// draw their entries through Button, and every click on an entry or its bind button ends in Press.
// Press either submits at once or fills the ask or capture fields, which Popups picks up later in
// the same frame. Nothing here edits binds: the list changes when a reply brings a new one.
constexpr ImU32 kPageText = 0xFFC8A68A;
constexpr ImU32 kSay = 0xFFFFD49F;
constexpr ImVec4 kGold(1.0f, 0.83f, 0.3f, 1.0f);
constexpr const char* kKeysHelp =
    "Your keys run these commands. Add one with a Bind button on the Commands tab, or type /keybind Ctrl+F10 "
    "/deckmap in the chat.";

// Works on the unsigned byte and changes only A to Z, so the bytes of UTF-8 letters pass through
// untouched whatever the locale.
char Lower(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return static_cast<char>(u >= 'A' && u <= 'Z' ? u - 'A' + 'a' : u);
}

// Whether `text` holds `part`, ASCII letters compared without case.
bool Holds(std::string_view text, std::string_view part) {
  // Keeps a longer part from entering the loop. An empty part matches any text. "map" in "Deck
  // Map" is tried at offsets 0 to 5 and found at 5.
  if (part.size() > text.size()) return false;
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    std::size_t j = 0;
    while (j < part.size() && Lower(text[i + j]) == Lower(part[j])) ++j;
    if (j == part.size()) return true;
  }
  return false;
}

// Whether a bound command runs the button's command: its base ("cmd" up to a " {" parameter part), or with a
// parameter part the base, a blank and a value.
bool Runs(std::string_view bound, std::string_view cmd) {
  // For "/go {place}" the base is "/go": the bound commands "/go" and "/go home" match, "/gone"
  // doesn't, as a blank must follow the base. Without a " {" part only the exact command matches.
  const std::size_t cut = cmd.find(" {");
  const std::string_view base = cmd.substr(0, cut);
  if (bound == base) return true;
  return cut != std::string_view::npos && bound.size() > base.size() && bound.substr(0, base.size()) == base &&
         bound[base.size()] == ' ';
}

void Wrapped(std::string_view text, ImU32 col) {
  ImGui::PushStyleColor(ImGuiCol_Text, col);
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

void Disabled(const char* text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  ImGui::TextUnformatted(text);
  ImGui::PopStyleColor();
}

}  // namespace

void TermWindow::Page(net::TermLink& link, const net::Json& tab) {
  const std::string& text = tab["text"].str();
  if (!text.empty()) Wrapped(text, kPageText);
  const float w = ImGui::GetContentRegionAvail().x;
  const float h = ImGui::GetStyle().ItemSpacing.x;
  const std::vector<net::Json>& buttons = tab["buttons"].items;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    // Starts a new row at every third button; three widths and two gaps fill the row, so 600 with
    // gaps of 6 gives 196 each.
    if (i % 3 != 0) ImGui::SameLine();
    // Button gives each of its widgets the same id suffix, so its callers must push an id of their
    // own.
    ImGui::PushID(static_cast<int>(i));
    Button(link, buttons[i], (w - 2 * h) / 3);
    ImGui::PopID();
  }
}

// Spoken lines are put in quotes and buttons with questions get " ...", so a spoken "Hello" with
// questions reads "Hello ..." with the dots inside the quotes.
void TermWindow::Button(net::TermLink& link, const net::Json& button, float width) {
  const bool say = button["say"].truthy();
  caption_.clear();
  if (say) caption_ += '"';
  caption_ += button["label"].str();
  if (!button["ask"].items.empty()) caption_ += " ...";
  if (say) caption_ += '"';
  if (say) ImGui::PushStyleColor(ImGuiCol_Text, kSay);
  const bool clicked = ImGui::Button(ui::Label(caption_, "cap"), ImVec2(width, 0));
  if (say) ImGui::PopStyleColor();
  const std::string& cmd = button["cmd"].str();
  // The hover test refers to the last item drawn, so no other widget may come between it and the
  // button.
  if (!cmd.empty() && ImGui::IsItemHovered()) {
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(cmd.c_str(), cmd.c_str() + cmd.size());
    ImGui::EndTooltip();
  }
  if (clicked) Press(link, button, false);
}

void TermWindow::Press(net::TermLink& link, const net::Json& button, bool forBind) {
  if (!button["ask"].items.empty()) {
    // Kept in a member because the form stays open over many frames, during which a reply may
    // replace the page.
    askButton = button;
    askForBind = forBind;
    askOpen = true;
    // All forms share these buffers; without clearing, the answers of the previous form would show
    // up in this one.
    std::memset(answers, 0, sizeof answers);
    std::fill(std::begin(choices), std::end(choices), 0);
  } else if (forBind) {
    captureLabel = button["label"].str();
    captureId = button["id"].str();
    // A button without questions still needs a valid object for "vals", hence the empty one.
    captureAnswers = "{}";
    captureOpen = true;
  } else {
    // Drops the previous answer, so that it isn't taken for the result of this press.
    message.clear();
    link.Submit("press", PressBody(button["id"].str(), "{}"));
  }
}

void TermWindow::Commands(net::TermLink& link, float s) {
  const std::vector<net::Json>& groups = page["pages"].items;
  if (groups.empty()) return;
  // The chosen group outlives a page change and may lie beyond the new list. The return above
  // keeps the upper bound from becoming -1.
  group = std::clamp(group, 0, static_cast<int>(groups.size()) - 1);
  ImGui::SetNextItemWidth(200 * s);
  if (ImGui::BeginCombo("Group", Whole(groups[group]["name"].str()))) {
    for (int i = 0; i < static_cast<int>(groups.size()); ++i) {
      if (ImGui::Selectable(Label(groups[i]["name"].str(), "", i), i == group)) {
        group = i;
        // A filled finder lists matches from all groups, which would hide the group just picked.
        find[0] = '\0';
      }
      if (i == group) ImGui::SetItemDefaultFocus();
    }
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  ImGui::SetNextItemWidth(220 * s);
  ImGui::InputTextWithHint("##find", "Find a command", find, sizeof find);

  ImGui::BeginChild("cl");
  const std::string_view what(find, strnlen(find, sizeof find));
  const float w = ImGui::GetContentRegionAvail().x;
  const float h = ImGui::GetStyle().ItemSpacing.x;
  int k = 0;
  const auto entry = [&](const net::Json& b) {
    if (k % 2 != 0) ImGui::SameLine();
    ImGui::PushID(k);
    // A row holds two entries, each a button and a 92 wide bind button, with three gaps. At scale
    // 1, 600 wide with gaps of 8 gives 196: 2 * (196 + 92) + 24 = 600.
    Button(link, b, (w - 3 * h) / 2 - 92 * s);
    ImGui::SameLine();
    const std::string& cmd = b["cmd"].str();
    const char* name = "Bind";
    for (const auto& [key, bound] : binds)
      if (Runs(bound, cmd)) {
        // With several keys on one command, the first in the map's name order is shown. The
        // pointer stays good because binds doesn't change while drawing.
        name = key.c_str();
        break;
      }
    if (ImGui::Button(ui::Label(name, "b"), ImVec2(92 * s, 0))) Press(link, b, true);
    ImGui::PopID();
    ++k;
  };
  if (what.empty()) {
    for (const net::Json& b : groups[group]["buttons"].items) entry(b);
  } else {
    for (const net::Json& g : groups)
      for (const net::Json& b : g["buttons"].items)
        if (Holds(b["label"].str(), what) || Holds(b["cmd"].str(), what)) entry(b);
  }
  // Covers both a finder without matches and an empty group.
  if (k == 0) Disabled("Nothing matches.");
  ImGui::EndChild();
}

void TermWindow::Keys(net::TermLink& link, float s) {
  Wrapped(kKeysHelp, kPageText);
  ImGui::Spacing();
  for (const auto& [key, command] : binds) {
    ImGui::PushID(key.c_str());
    // Only asks for the removal: the row stays until a reply brings the new binds, so the map
    // isn't changed while it is being walked.
    if (ImGui::Button("Unbind")) link.Submit("unbind", "\"key\":" + net::Json::Quote(key));
    ImGui::SameLine(90 * s);
    ImGui::PushStyleColor(ImGuiCol_Text, kGold);
    ImGui::TextUnformatted(key.c_str(), key.c_str() + key.size());
    ImGui::PopStyleColor();
    ImGui::SameLine(280 * s);
    ImGui::TextUnformatted(command.c_str(), command.c_str() + command.size());
    ImGui::PopID();
  }
  if (binds.empty()) Disabled("(no keys bound yet)");
}

}  // namespace ui
