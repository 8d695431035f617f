// The terminal window: the replies of the terminal link, the window frame, its line and log, the hotkeys, the ask
// form and the key capture.
#include "ui/windows/Terminal.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "imgui.h"
#include "net/Sock.h"
#include "net/TermLink.h"
#include "ui/base/Label.h"

namespace ui {

namespace {

// Each frame Draw lets Take apply the link's replies to the page, binds, log and message, then
// draws the window from that state. Clicks and typed lines go back through Submit as JSON members
// written without the enclosing braces. The tab bodies don't open popups themselves: they set
// askOpen or captureOpen, and Popups, running last inside the window, acts on them. Hotkey is
// called from outside Draw and shares captureActive, capturedKey and asking_ with Popups, so a key
// stored by Hotkey becomes a bind request at the next Popups.
constexpr ImU32 kBack = 0xF420120A;
// Packed colours run alpha, blue, green, red from the high byte down: 0xFF2BB0F3 is opaque with
// red F3, green B0 and blue 2B.
constexpr ImU32 kAmber = 0xFF2BB0F3;
constexpr ImU32 kRed = 0xFF6B7AFF;
constexpr ImU32 kGreen = 0xFF84DC3D;
constexpr ImU32 kLogText = 0xFFFFE3CF;
constexpr ImVec4 kOrange(1.0f, 0.54f, 0.24f, 1.0f);
constexpr ImVec4 kGold(1.0f, 0.83f, 0.3f, 1.0f);
constexpr const char* kWaiting = "Waiting for an answer (Yes / No on the Talk tab)";
constexpr const char* kLineHint = "Type a /command, or something to say to the person you clicked";
constexpr ImGuiWindowFlags kModal = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse;

// Server text, drawn as it stands, wrapped at the window's edge.
template <typename Col>
void Wrapped(std::string_view text, Col col) {
  ImGui::PushStyleColor(ImGuiCol_Text, col);
  ImGui::PushTextWrapPos(0.0f);
  // Passing the end pointer matters, since a string_view need not end in a null; unformatted
  // output also keeps a % in server text literal.
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

template <typename Col>
void Plain(std::string_view text, Col col) {
  ImGui::PushStyleColor(ImGuiCol_Text, col);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
}

}  // namespace

// Ends the capture first, so that Hotkey stops taking keys for a window that is going away. It
// leaves open alone: Draw calls it both after the flag was cleared elsewhere and after clearing it
// itself.
void TermWindow::Bye(net::TermLink& link) {
  captureActive = false;
  link.Submit("bye", "");
}

void TermWindow::Reset() {
  open = false;
  page = net::Json();
  binds.clear();
  captureActive = false;
  captureOpen = false;
  decks.clear();
  arrivals_.clear();
  deckMap = false;
  // Cleared together with open: a true shown_ beside a false open would make the next Draw send a
  // "bye".
  shown_ = false;
  asking_ = false;
}

const char* TermWindow::Label(const std::string& name, const char* fallback, int index) {
  char digits[16];
  // to_chars writes no terminator, so one byte is held back for it; the longest int, -2147483648,
  // takes 11 of the 15 left.
  const auto r = std::to_chars(digits, digits + sizeof digits - 1, index);
  *r.ptr = 0;
  // The index keeps two equal names apart as widgets. The returned pointer lasts only until label_
  // changes again, so use it at once and never hold two.
  label_.assign(ui::Label(name.empty() ? std::string_view(fallback) : std::string_view(name), digits));
  return label_.c_str();
}

// Here vals goes in unquoted and must already be a complete JSON object. With page key "k", bid
// "b" and vals "{}" the result is "key":"k","bid":"b","vals":{}.
std::string TermWindow::PressBody(const std::string& bid, const std::string& vals) const {
  return "\"key\":" + net::Json::Quote(page["key"].str()) + ",\"bid\":" + net::Json::Quote(bid) + ",\"vals\":" + vals;
}

void TermWindow::Fill(const net::Json& p) {
  page = p;
  // Lowered before the tabs are scanned, so a page without a map object doesn't inherit the map
  // layout of the page before it.
  deckMap = false;
  message.clear();
  for (const net::Json& tab : page["pages"].items)
    if (tab["map"].type == 5) MapPage(tab["map"]);
}

void TermWindow::Poll(const net::Json& reply) {
  // A reply without "binds" keeps the current ones; one that has it replaces the whole set, and a
  // value that is not an object leaves the set empty.
  if (net::HasMember(reply, "binds")) {
    binds.clear();
    const net::Json& b = reply["binds"];
    if (b.type == 5)
      for (const auto& [key, command] : b.members) binds.emplace(key, command.str());
  }
  const net::Json& term = reply["term"];
  // Only a reply that carries a page object touches the page. It also opens a closed window and
  // brings it to the front.
  if (term.type == 5) {
    Fill(term);
    open = true;
    focusRequest = true;
  }
  const net::Json& lines = reply["lines"];
  // Each entry is an array of which only the element at index 1 is kept as text; the oldest lines
  // drop out once more than kLogMax are held.
  for (const net::Json& l : lines.items) log.push_back(l[1].str());
  if (!lines.items.empty()) scrollRequest = true;
  while (log.size() > kLogMax) log.pop_front();
  if (net::HasMember(reply, "here")) {
    here = reply["here"].truthy();
    // While here is true, the line is the waiting text or empty, depending on "question";
    // otherwise it is the reason given in "why".
    status = here ? (reply["question"].truthy() ? kWaiting : "") : reply["why"].str();
  }
}

// The order of the branches counts. Polls and map replies are passed on without looking at "ok",
// and "bye" is caught before that test so that its refusal shows no message. Any other refusal
// sets the message, while success is reported only for binding and unbinding.
void TermWindow::Take(net::TermLink& link) {
  for (const net::TermLink::Reply& r : link.TakeInbox()) {
    if (r.name == "poll") {
      Poll(r.json);
    } else if (r.name == "deckmap" || r.name == "deckpos") {
      MapReply(r.name, r.json, ImGui::GetTime());
    } else if (r.name == "bye") {
      // asks nothing of the window
    } else if (!r.json["ok"].truthy()) {
      const std::string& msg = r.json["msg"].str();
      message = msg.empty() ? "Refused." : msg;
      messageOk = false;
    } else if (r.name == "bind" || r.name == "unbind") {
      message = r.json["msg"].str();
      messageOk = true;
    }
  }
}

// A running capture comes first and swallows every key, bound ones and Escape included; Popups
// decides what the key means. Bound keys work whether or not the window is open.
bool TermWindow::Hotkey(net::TermLink& link, const std::string& key) {
  if (captureActive) {
    capturedKey = key;
    return true;
  }
  // Dear ImGui cancels the ask form on Escape; the shell must not close the window under it.
  if (asking_ && key == "Escape") return true;
  if (binds.count(key) == 0) return false;
  // Only the key name is sent, not the command held in binds.
  link.Submit("hotkey", "\"key\":" + net::Json::Quote(key));
  return true;
}

void TermWindow::Draw(net::TermLink& link, float s) {
  // The shell's Escape closes the window by its flag: the service still hears of it.
  if (shown_ && !open) Bye(link);
  // Must follow the check above: a page among the replies sets open again, which would hide the
  // close and lose its "bye".
  Take(link);
  focused = false;
  // Nothing is drawn without a page object, so the capture and form flags are dropped too; left
  // set, they would make Hotkey keep taking keys.
  if (!open || page.type != 5) {
    captureActive = false;
    asking_ = false;
    shown_ = open;
    return;
  }

  const ImVec2 disp = ImGui::GetIO().DisplaySize;
  const bool map = deckMap;
  // The map size is capped by the display: at scale 1 on 1280 x 720 it is 860 wide (the limit is
  // 1170) and 660 high (820 doesn't fit).
  const ImVec2 size =
      map ? ImVec2(std::min(860 * s, disp.x - 110 * s), std::min(820 * s, disp.y - 60 * s)) : ImVec2(620 * s, 520 * s);
  ImGui::SetNextWindowPos(ImVec2(24 * s, 70 * s), ImGuiCond_FirstUseEver);
  // The size is forced only in the frame where map mode flips; at other times the player's own
  // resizing stands.
  ImGui::SetNextWindowSize(size, map != lastMapMode ? ImGuiCond_Always : ImGuiCond_FirstUseEver);
  lastMapMode = map;
  if (focusRequest) {
    ImGui::SetNextWindowFocus();
    focusRequest = false;
  }
  ImGui::PushStyleColor(ImGuiCol_WindowBg, kBack);
  bool keep = true;
  const bool shown = ImGui::Begin("Orvane Wars Terminal", &keep, ImGuiWindowFlags_NoCollapse);
  ImGui::PopStyleColor();
  bool closed = !keep;
  if (shown) {
    const bool bindPage = page["bind"].truthy();
    // This reference and tabs below point into page, so nothing called before their last use may
    // replace the page.
    const std::string& key = page["key"].str();
    Plain(page["title"].str(), kOrange);
    // Leaves room for two 120 buttons and 30 of margin: a 620 wide window at scale 1 puts them at
    // 350. In a narrow window the offset becomes 0, which SameLine reads as "right after the
    // title".
    ImGui::SameLine(std::max(0.0f, ImGui::GetWindowWidth() - 2 * 120 * s - 30 * s));
    ImGui::BeginDisabled(bindPage);
    if (ImGui::Button("All commands", ImVec2(120 * s, 0))) link.Submit("switch", "\"key\":\"commands\"");
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Datapad", ImVec2(120 * s, 0))) link.Submit("switch", "\"key\":\"personal\"");
    if (!status.empty()) Wrapped(status, here ? kAmber : kRed);

    // Height kept free under the tabs: the input line, plus 120 for the log, which map mode
    // doesn't draw.
    const float below = 1.3f * ImGui::GetFrameHeightWithSpacing() + (map ? 0 : 120 * s);
    ImGui::BeginChild("body", ImVec2(0, -below));
    // The page key is part of the tab bar's id, so each page remembers its own selected tab.
    label_.assign("t");
    label_ += key;
    if (ImGui::BeginTabBar(label_.c_str(), ImGuiTabBarFlags_FittingPolicyScroll)) {
      if (bindPage) {
        if (ImGui::BeginTabItem("Commands")) {
          Commands(link, s);
          ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("My keys")) {
          Keys(link, s);
          ImGui::EndTabItem();
        }
      } else {
        const std::vector<net::Json>& tabs = page["pages"].items;
        for (std::size_t i = 0; i < tabs.size(); ++i) {
          if (!ImGui::BeginTabItem(Label(tabs[i]["name"].str(), "Page", static_cast<int>(i)))) continue;
          if (tabs[i]["map"].type == 5) {
            Map(link, s);
          } else {
            ImGui::BeginChild("pg");
            Page(link, tabs[i]);
            ImGui::EndChild();
          }
          ImGui::EndTabItem();
        }
      }
      ImGui::EndTabBar();
    }
    ImGui::EndChild();

    ImGui::SetNextItemWidth(-90 * s);
    const bool enter =
        ImGui::InputTextWithHint("##line", kLineHint, line, sizeof line, ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    const bool send = ImGui::Button("Send", ImVec2(-FLT_MIN, 0));
    if ((enter || send) && line[0] != '\0') {
      // A typed line is a "press" with the fixed bid "line" and a "text" member in place of
      // "vals".
      link.Submit("press", "\"key\":" + net::Json::Quote(key) + ",\"bid\":\"line\",\"text\":" +
                               net::Json::Quote(std::string_view(line, strnlen(line, sizeof line))));
      line[0] = '\0';
    }

    if (!map) {
      // Height 0 fills what is left; a negative one leaves that much below, here a little over one
      // line for the message.
      const float keepBelow = message.empty() ? 0.0f : -1.2f * ImGui::GetTextLineHeightWithSpacing();
      ImGui::BeginChild("log", ImVec2(0, keepBelow), ImGuiChildFlags_Borders);
      ImGui::PushStyleColor(ImGuiCol_Text, kLogText);
      ImGui::PushTextWrapPos(0.0f);
      for (const std::string& l : log) ImGui::TextUnformatted(l.c_str(), l.c_str() + l.size());
      ImGui::PopTextWrapPos();
      ImGui::PopStyleColor();
      // Runs after the last line is laid out and before EndChild, as it scrolls to the current
      // position. Without new lines the player's scroll position is kept.
      if (scrollRequest) {
        ImGui::SetScrollHereY(1.0f);
        scrollRequest = false;
      }
      ImGui::EndChild();
      if (!message.empty()) Wrapped(message, messageOk ? kGreen : kRed);
    }

    focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    // Tested before Popups runs, while a form cancelled by this same Escape still counts as open;
    // otherwise one press would close both.
    if (focused && ImGui::IsKeyPressed(ImGuiKey_Escape, false) &&
        !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
      closed = true;
    Popups(link, s);
  }
  // End is due even when Begin returned false for a collapsed window.
  ImGui::End();
  if (closed) {
    open = false;
    asking_ = false;
    Bye(link);
  }
  // After a close above this is false as well, so the next frame sends no second "bye".
  shown_ = open;
}

void TermWindow::Popups(net::TermLink& link, float s) {
  // The ask form.
  const bool opening = askOpen;
  if (askOpen) {
    ImGui::OpenPopup("##ask");
    askOpen = false;
  }
  asking_ = false;
  ImGui::SetNextWindowSize(ImVec2(420 * s, 0));
  if (ImGui::BeginPopupModal("##ask", nullptr, kModal)) {
    asking_ = true;
    Plain(askButton["label"].str(), kOrange);
    const std::vector<net::Json>& asks = askButton["ask"].items;
    // The answer arrays hold kAsks entries, so further questions are neither drawn nor sent.
    const int n = static_cast<int>(std::min<std::size_t>(asks.size(), kAsks));
    for (int i = 0; i < n; ++i) {
      const net::Json& a = asks[i];
      ImGui::PushID(i);
      const std::string& prompt = a["p"].str();
      ImGui::TextUnformatted(prompt.empty() ? a["k"].str().c_str() : prompt.c_str());
      const std::vector<net::Json>& options = a["choices"].items;
      ImGui::SetNextItemWidth(-FLT_MIN);
      if (options.empty()) {
        // Focus is set only in the opening frame; repeating it would pull the cursor back from the
        // other fields.
        if (i == 0 && opening) ImGui::SetKeyboardFocusHere();
        ImGui::InputText("##v", answers[i], sizeof answers[i]);
      } else {
        int& c = choices[i];
        // The OK branch indexes options with this value unchecked and relies on this clamp: 4 with
        // three options becomes 2. The list is not empty here, so the upper bound is at least 0.
        c = std::clamp(c, 0, static_cast<int>(options.size()) - 1);
        if (ImGui::BeginCombo("##c", Whole(options[c].str()))) {
          for (int j = 0; j < static_cast<int>(options.size()); ++j) {
            if (ImGui::Selectable(Label(options[j].str(), "", j), j == c)) c = j;
            if (j == c) ImGui::SetItemDefaultFocus();
          }
          ImGui::EndCombo();
        }
      }
      ImGui::PopID();
    }
    ImGui::Spacing();
    bool ok = ImGui::Button("OK", ImVec2(120 * s, 0));
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel", ImVec2(120 * s, 0)) || ImGui::IsKeyPressed(ImGuiKey_Escape, false);
    // Cancel wins when both come in one frame.
    ok = !cancel &&
         (ok || ImGui::IsKeyPressed(ImGuiKey_Enter, false) || ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, false));
    if (ok) {
      // Builds one JSON object with every value as a string, a chosen option by its text rather
      // than its index: {"a":"typed","b":"option"}.
      std::string vals = "{";
      for (int i = 0; i < n; ++i) {
        const net::Json& a = asks[i];
        if (i > 0) vals += ',';
        vals += net::Json::Quote(a["k"].str());
        vals += ':';
        const std::vector<net::Json>& options = a["choices"].items;
        vals += options.empty() ? net::Json::Quote(std::string_view(answers[i], strnlen(answers[i], sizeof answers[i])))
                                : net::Json::Quote(options[choices[i]].str());
      }
      vals += '}';
      // For a bind nothing is sent yet: the answers wait in captureAnswers until a key has been
      // pressed.
      if (askForBind) {
        captureLabel = askButton["label"].str();
        captureId = askButton["id"].str();
        captureAnswers = vals;
        captureOpen = true;
      } else {
        message.clear();
        link.Submit("press", PressBody(askButton["id"].str(), vals));
      }
    }
    if (ok || cancel) {
      ImGui::CloseCurrentPopup();
      asking_ = false;
    }
    ImGui::EndPopup();
  }

  // The key capture.
  if (captureOpen && !ImGui::IsPopupOpen("##ask")) {
    // Reached only once the ask form is closed, which can be in the same call as its OK. Clearing
    // capturedKey keeps an earlier press from being bound at once.
    ImGui::OpenPopup("##cap");
    captureActive = true;
    captureOpen = false;
    capturedKey.clear();
  }
  // However the popup went away, this gives the keys back to normal use.
  if (!ImGui::BeginPopupModal("##cap", nullptr, kModal | ImGuiWindowFlags_AlwaysAutoResize)) {
    captureActive = false;
    return;
  }
  ImGui::TextUnformatted("Press the key for:");
  Plain(captureLabel, kGold);
  Plain("An F key, or hold Ctrl or Alt and press a key. Esc = cancel.",
        ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  if (!capturedKey.empty()) {
    // Here "key" is the pressed key and the page key travels as "term", unlike in "press". Escape
    // just closes the capture.
    if (capturedKey != "Escape")
      link.Submit("bind", "\"key\":" + net::Json::Quote(capturedKey) +
                              ",\"term\":" + net::Json::Quote(page["key"].str()) +
                              ",\"bid\":" + net::Json::Quote(captureId) + ",\"vals\":" + captureAnswers);
    capturedKey.clear();
    captureActive = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

}  // namespace ui
