/*
 * Draws the chat window and handles its keys. Draw works in a fixed order: it notes new lines and
 * opening keys, settles the opacity, then lays out tabs, settings, log, channel button and input
 * line. The steps talk through flags: focusRequest is raised by a key or the channel button and
 * used up at the input line, while tabPressed is set by InputCb inside the input line and handled
 * by the button a frame later. The caret flag, opacity and laid-out count belong to the whole
 * process. An entered line leaves through the send callback and is not added to the log here.
 */
#include "ui/hud/ChatPanel.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "imgui.h"
#include "imgui_internal.h"

namespace ui {

namespace {

struct SendRow {
  const char* label;
  ImU32 colour;
  int channel;
};

// Rows are found by position, so row 1 must stay channel 1 and so on; Draw clamps sendChannel to
// 0..3, which turns -1 into row 0. The colours of the last three rows equal those TagColor gives
// the same names.
constexpr SendRow kSend[] = {
    {"Say", IM_COL32(236, 238, 245, 255), -1},
    {"Global", IM_COL32(240, 200, 100, 255), 1},
    {"Fleet", IM_COL32(110, 200, 245, 255), 2},
    {"Faction", IM_COL32(225, 130, 215, 255), 3},
};

// The position is the tab number used by Passes, lastSeen and the tab buttons, so all four must
// change together.
constexpr const char* kTabs[] = {"All", "Local", "Channels", "System"};

constexpr ImU32 kGrey = IM_COL32(120, 128, 150, 255);
constexpr ImU32 kSystemText = IM_COL32(190, 196, 210, 255);
constexpr ImU32 kOwnName = IM_COL32(255, 214, 100, 255);
constexpr ImU32 kTellText = IM_COL32(255, 205, 190, 255);
constexpr ImU32 kText = IM_COL32(236, 238, 245, 255);

// Upper bound on log lines examined per frame, counted before the tab filter: a narrow tab can
// show fewer lines although older matching ones exist.
constexpr int kMaxLaidOut = 300;

// The line was given the keyboard: the library selects its text then, but a "/" put there (or a line typed before
// Tab) is to be continued, so the caret goes to the end instead.
bool g_caretToEnd = false;
constexpr std::size_t kMaxHistory = 50;

// Decides by kind alone, for both the log and the unread counts. Kind 3 (tells) goes with the
// channels, and tab 0 falls to the default, so it also takes a kind that no other tab lists.
bool Passes(int tab, int kind) {
  switch (tab) {
    case 1: return kind == 0;
    case 2: return kind == 1 || kind == 3;
    case 3: return kind == 2;
    default: return true;
  }
}

void Colored(ImU32 colour, const char* text) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  // Unformatted, so a percent sign in a player's text is shown as it is and not read as a format.
  ImGui::TextUnformatted(text);
  ImGui::PopStyleColor();
}

void Wrapped(ImU32 colour, const std::string& text) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  // A wrap position of 0 means the right edge of the window, so the text follows a resize.
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

// Hours and minutes of local time; "--:--" for a time the C library cannot convert.
void Stamp(std::int64_t t, char (&out)[8]) {
  std::tm tm{};
  const std::time_t tt = static_cast<std::time_t>(t);
  // The text needs six bytes with its terminator, so it fits the eight of out; a zero from
  // strftime means out cannot be used and the dashes replace it.
  if (!localtime_r(&tt, &tm) || std::strftime(out, sizeof out, "%H:%M", &tm) == 0)
    std::snprintf(out, sizeof out, "--:--");
}

void Tag(const std::string& tag, float s) {
  if (tag.empty()) return;
  ImGui::PushStyleColor(ImGuiCol_Text, TagColor(tag));
  ImGui::Text("[%s]", tag.c_str());
  ImGui::PopStyleColor();
  // Keeps the cursor on the same row for what Line draws next; with an empty tag nothing is drawn
  // and no gap is left.
  ImGui::SameLine(0, 4 * s);
}

void Line(const net::ChatLine& l, bool timestamps, float s) {
  if (timestamps) {
    char stamp[8];
    Stamp(l.time, stamp);
    Colored(kGrey, stamp);
    ImGui::SameLine(0, 6 * s);
  }
  Tag(l.channel, s);
  // System lines have no speaker part: they end after the optional time and tag.
  if (l.kind == 2) {
    Wrapped(kSystemText, l.text);
    return;
  }
  // Name, colon and text are separate items joined with zero spacing because each has its own
  // colour.
  Colored(l.own ? kOwnName : SpeakerColor(l.speaker), l.speaker.c_str());
  ImGui::SameLine(0, 0);
  Colored(kGrey, ": ");
  ImGui::SameLine(0, 0);
  Wrapped(l.kind == 3 ? kTellText : kText, l.text);
}

}  // namespace

std::uint32_t TagColor(const std::string& tag) {
  if (tag == "Fleet" || tag == "Ship") return IM_COL32(110, 200, 245, 255);
  if (tag == "Global") return IM_COL32(240, 200, 100, 255);
  if (tag == "Colony" || tag == "Planet") return IM_COL32(150, 220, 130, 255);
  if (tag == "Faction") return IM_COL32(225, 130, 215, 255);
  // A prefix test, so a tag that continues after "Tell" gets the same colour; the other tags must
  // match in full.
  if (tag.rfind("Tell", 0) == 0) return IM_COL32(255, 150, 120, 255);
  if (tag == "News") return IM_COL32(255, 120, 120, 255);
  if (tag == "Help") return IM_COL32(130, 230, 200, 255);
  return IM_COL32(170, 180, 200, 255);
}

std::uint32_t SpeakerColor(const std::string& speaker) {
  std::uint32_t hash = 2166136261u;
  // Bytes are taken as unsigned: a signed char above 127 would be sign-extended and change the
  // upper hash bits, giving another colour on such platforms.
  for (unsigned char c : speaker) {
    hash ^= c;
    hash *= 16777619u;
  }
  // The hash picks one of 360 hues; saturation and brightness are fixed, so names stay light on
  // the dark window. "a" hashes to 3826002220, which leaves 340, a pink. An empty name gets 61,
  // the same remainder the untouched start value would give.
  const float hue = speaker.empty() ? 61.0f / 360.0f : static_cast<float>(hash % 360) / 360.0f;
  float r = 0, g = 0, b = 0;
  ImGui::ColorConvertHSVtoRGB(hue, 0.42f, 1.0f, r, g, b);
  return IM_COL32(static_cast<int>(r * 255), static_cast<int>(g * 255), static_cast<int>(b * 255), 255);
}

// Runs inside InputText, so text must be changed through the callback data and not through
// ChatPanel::input, which the field is editing.
int InputCb(ImGuiInputTextCallbackData* d) {
  ChatInputRefs* refs = static_cast<ChatInputRefs*>(d->UserData);
  if (d->EventFlag == ImGuiInputTextFlags_CallbackHistory) {
    const std::vector<std::string>& history = *refs->history;
    if (history.empty()) return 0;
    int& pos = *refs->historyPos;
    const int n = static_cast<int>(history.size());
    if (d->EventKey == ImGuiKey_UpArrow) {
      // Up starts at the newest entry and stops at the oldest. With three entries the position
      // goes -1, 2, 1, 0 and then stays 0.
      pos = (pos == -1 ? n : std::max(pos, 1)) - 1;
    } else if (d->EventKey == ImGuiKey_DownArrow && pos >= 0) {
      // Down past the newest entry returns to -1, which leaves the line empty.
      pos = pos + 1 >= n ? -1 : pos + 1;
    }
    // The whole line is replaced. Entries came from the same 256-byte input, so they fit again.
    d->DeleteChars(0, d->BufTextLen);
    if (pos >= 0 && pos < n) d->InsertChars(0, history[pos].c_str(), history[pos].c_str() + history[pos].size());
  } else if (d->EventFlag == ImGuiInputTextFlags_CallbackCompletion) {
    *refs->tabPressed = true;
  } else if (d->EventFlag == ImGuiInputTextFlags_CallbackAlways && g_caretToEnd) {
    // Cleared at once, otherwise the caret would be forced to the end in every frame and could not
    // be moved.
    g_caretToEnd = false;
    d->CursorPos = d->SelectionStart = d->SelectionEnd = d->BufTextLen;
  }
  return 0;
}

void ChatPanel::Draw(const std::vector<net::ChatLine>& lines, float s, float width, float height,
                     const ChatSend& send) {
  ImGuiIO& io = ImGui::GetIO();
  const double now = ImGui::GetTime();
  // tab is a public field and indexes lastSeen and kTabs below, so a value out of range goes back
  // to All.
  if (tab < 0 || tab > 3) tab = 0;

  // Only the last line's number is looked at, which relies on the lines being in arrival order.
  const std::uint64_t top = lines.empty() ? 0 : lines.back().number;
  if (top != newest) {
    newest = top;
    lastActivity = now;
  }
  // On the first frame everything already present counts as read in each tab, so a panel that
  // starts with old lines shows no unread badges.
  if (!started) {
    started = true;
    for (std::uint64_t& seen : lastSeen) seen = newest;
  }
  // The open tab is read continuously. The maximum keeps its mark from moving back when the list
  // becomes empty and newest drops to 0.
  lastSeen[tab] = std::max(lastSeen[tab], newest);

  // Not while a field takes the typing or a modal popup (a server message's Enter) the keys.
  if (!io.WantTextInput && !ImGui::GetTopMostPopupModal()) {
    if (ImGui::IsKeyPressed(ImGuiKey_Enter, false) || ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, false)) {
      focusRequest = true;
    } else if (ImGui::IsKeyPressed(ImGuiKey_Slash, false)) {
      focusRequest = true;
      // Replaces whatever was left in the input with the slash, and the focus step below then puts
      // the caret behind it.
      std::snprintf(input, sizeof input, "/");
    }
  }

  float target = 1.0f;
  // inputActive is still the previous frame's value here, as the field is drawn later. A pending
  // focus request already counts as use, so the window brightens without waiting for the field.
  if (fadeIdle && !inputActive && !focusRequest) target = now - lastActivity > 9.0 ? 0.42f : 1.0f;
  // Moves a share of the remaining distance each frame: at 60 frames a second about 0.067, so from
  // 1.0 towards 0.42 the first step gives about 0.96. The cap of 1 stops a long frame from
  // overshooting.
  alpha += (target - alpha) * std::min(4.0f * io.DeltaTime, 1.0f);

  // The pivot (0, 1) makes this the lower left corner. Position and size apply on first use only,
  // so the player's own placement is kept.
  ImGui::SetNextWindowPos(ImVec2(12 * s, height - 72 * s), ImGuiCond_FirstUseEver, ImVec2(0, 1));
  ImGui::SetNextWindowSize(ImVec2(std::min(0.36f * width, 400 * s), std::min(0.3f * height, 190 * s)),
                           ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSizeConstraints(ImVec2(240 * s, 110 * s), ImVec2(0.8f * width, 0.8f * height));
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, alpha);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 10 * s);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10 * s, 8 * s));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.04f, 0.05f, 0.09f, bgAlpha));
  ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.78f, 0.62f, 0.25f, 0.35f));
  ImGui::Begin("##chat", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                   ImGuiWindowFlags_NoCollapse);
  ImGui::PopStyleColor(2);
  // Takes off padding and rounding, which matter to Begin alone. The opacity stays pushed until
  // after End so that it covers the contents too.
  ImGui::PopStyleVar(2);
  if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows)) lastActivity = now;

  // Tab row.
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 12 * s);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(10 * s, 2 * s));
  for (int j = 0; j < 4; ++j) {
    int unread = 0;
    if (j != tab && !lines.empty()) {
      for (const net::ChatLine& l : lines)
        if (l.number > lastSeen[j] && !l.own && Passes(j, l.kind)) ++unread;
    }
    char label[48];
    // The part after ### alone forms the button's identity, so a changing count does not turn it
    // into another button between press and release. 120 unread lines show as 99.
    if (unread > 0)
      std::snprintf(label, sizeof label, "%s  %d###tab%d", kTabs[j], std::min(unread, 99), j);
    else
      std::snprintf(label, sizeof label, "%s###tab%d", kTabs[j], j);
    if (j == tab) {
      ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.78f, 0.62f, 0.25f, 0.95f));
      ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.85f, 0.70f, 0.32f, 1));
      ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.08f, 0.06f, 0.02f, 1));
    } else {
      ImGui::PushStyleColor(ImGuiCol_Button, unread > 0 ? ImVec4(0.45f, 0.07f, 0.10f, 0.85f) : ImVec4(1, 1, 1, 0.07f));
      ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(1, 1, 1, 0.16f));
      ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.90f, 0.88f, 0.82f, 1));
    }
    if (j > 0) ImGui::SameLine(0, 4 * s);
    if (ImGui::Button(label)) {
      // Changes the tab in the middle of the row: the clicked button keeps its old colours until
      // the next frame, while the log below already uses the new tab.
      tab = j;
      lastSeen[j] = newest;
      follow = true;
    }
    ImGui::PopStyleColor(3);
  }
  ImGui::PopStyleVar(2);

  // Settings.
  ImGui::SameLine(ImGui::GetWindowWidth() - 10 * s - 24 * s);
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(1, 1, 1, 0.07f));
  if (ImGui::Button("::")) ImGui::OpenPopup("chatcfg");
  ImGui::PopStyleColor();
  if (ImGui::BeginPopup("chatcfg")) {
    ImGui::Checkbox("Timestamps", &timestamps);
    ImGui::Checkbox("Fade when idle", &fadeIdle);
    ImGui::SetNextItemWidth(140 * s);
    ImGui::SliderFloat("Background", &bgAlpha, 0.15f, 1.0f, "%.2f");
    ImGui::TextDisabled("Enter or / opens the box. Tab switches channel.");
    ImGui::EndPopup();
  }

  // Log.
  const float inputRow = 8 * s + ImGui::GetFrameHeight();
  // Read before BeginChild, because inside the child these calls would describe the log and not
  // the chat window.
  const ImVec2 win = ImGui::GetWindowPos(), winSize = ImGui::GetWindowSize();
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 2 * s);
  ImGui::BeginChild("##log", ImVec2(0, -inputRow), ImGuiChildFlags_None,
                    ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar);
  const bool logHovered = ImGui::IsWindowHovered();
  if (logHovered && io.MouseWheel != 0) {
    // Three text lines a notch; a positive wheel value lowers the scroll position, towards older
    // lines.
    ImGui::SetScrollY(ImGui::GetScrollY() - io.MouseWheel * 3 * ImGui::GetTextLineHeightWithSpacing());
    lastActivity = now;
  }
  const int count = static_cast<int>(lines.size());
  int shown = 0;
  // With 1000 lines the walk starts at index 700.
  for (int i = std::max(0, count - kMaxLaidOut); i < count; ++i) {
    const net::ChatLine& l = lines[i];
    if (!Passes(tab, l.kind)) continue;
    ImGui::PushID(i);
    Line(l, timestamps, s);
    ImGui::PopID();
    ++shown;
  }
  if (shown == 0) Colored(kGrey, "Nothing here yet.");

  const int previous = lastShown;
  lastShown = shown;
  // The order matters: the wheel first releases the log, then the bottom test takes it back if the
  // view is still within 4 pixels of the end.
  if (logHovered && io.MouseWheel > 0) follow = false;
  if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 4) follow = true;
  // Must come after the last line is laid out, since it scrolls to the current cursor position.
  // The second condition also catches a bottom that moved without a change in the line count, as
  // after a resize.
  if (follow && (shown != previous || ImGui::GetScrollY() < ImGui::GetScrollMaxY())) ImGui::SetScrollHereY(1.0f);
  if (!follow) {
    // Over the bottom of the log, at a fixed point of the screen; drawn in the log (last in it) so the mouse reaches
    // it.
    ImGui::SetCursorScreenPos(ImVec2(win.x + winSize.x / 2 - 60 * s, win.y + winSize.y - inputRow - 30 * s));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 12 * s);
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.45f, 0.07f, 0.10f, 0.95f));
    if (ImGui::Button("v  Latest messages")) follow = true;
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
  }
  ImGui::EndChild();

  // Send channel.
  const SendRow& row = kSend[std::clamp(sendChannel, 0, 3)];
  char sendLabel[32];
  std::snprintf(sendLabel, sizeof sendLabel, "%s###chatsend", row.label);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 12 * s);
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(1, 1, 1, 0.08f));
  ImGui::PushStyleColor(ImGuiCol_Text, row.colour);
  const bool cycle = ImGui::Button(sendLabel, ImVec2(72 * s, 0));
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar();
  // The click and Tab share one path. Both hand the keyboard back to the input line, since
  // clicking the button takes it away.
  if (cycle || tabPressed) {
    // The cycle is -1, 1, 2, 3 and back to -1; 0 is treated as Say and goes to 1.
    sendChannel = sendChannel <= 0 ? 1 : sendChannel >= 3 ? -1 : sendChannel + 1;
    tabPressed = false;
    focusRequest = true;
  }

  // Input line.
  ImGui::SameLine(0, 6 * s);
  ImGui::SetNextItemWidth(-FLT_MIN);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(1, 1, 1, 0.07f));
  if (focusRequest) {
    // Applies to the next item, so nothing may be placed between this and the input field.
    ImGui::SetKeyboardFocusHere();
    focusRequest = false;
    g_caretToEnd = true;
  }
  ChatInputRefs refs{&history, &historyPos, &tabPressed};
  const bool entered =
      ImGui::InputTextWithHint("##chatin", "Enter to talk  -  Tab: channel  -  /: commands", input, sizeof input,
                               ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackCompletion |
                                   ImGuiInputTextFlags_CallbackHistory | ImGuiInputTextFlags_CallbackAlways,
                               InputCb, &refs);
  ImGui::PopStyleColor();
  inputActive = ImGui::IsItemActive();
  if (inputActive) lastActivity = now;

  if (entered) {
    // Trailing spaces are cut, and a line of spaces alone is cleared without being sent. Leading
    // spaces stay, so " /who" is ordinary text for the chosen channel.
    std::size_t n = std::strlen(input);
    while (n > 0 && input[n - 1] == ' ') --n;
    if (n > 0) {
      std::string text(input, n);
      const char c = text[0];
      // Lines starting with one of these marks go out on -1 whatever the button shows, so a
      // command never ends up as talk on a channel.
      const int channel = c == '/' || c == '.' || c == '!' ? -1 : row.channel;
      send(text, channel);
      // A line equal to the one before is not stored again, so Up does not step through repeats.
      if (history.empty() || history.back() != text) history.push_back(text);
      if (history.size() > kMaxHistory) history.erase(history.begin());
      follow = true;
    }
    input[0] = '\0';
    // The next Up starts from the newest entry again.
    historyPos = -1;
    lastActivity = now;
  }

  ImGui::End();
  ImGui::PopStyleVar();  // alpha
}

std::vector<net::ChatLine> DemoChat() {
  struct Row {
    int kind;
    const char* tag;
    const char* speaker;
    bool own;
    const char* text;
  };
  // The rows cover all four kinds, own and foreign lines and several tags, so every tab has
  // something to show.
  static const Row kRows[] = {
      {2, "", "", false, "Welcome to The War for the Orvane. Report to the Duty Officer at Fleet HQ."},
      {0, "", "Lt. Commander Halvik", false, "Cadet, you are late. Orientation starts at the transporter pad."},
      {0, "", "Jessa Morrow", true, "Reporting for duty!"},
      {1, "Global", "Bram Kettle", false, "Anyone selling a J reactor? Paying 40k credits, can meet at Terra Station."},
      {1, "Fleet", "Captain Ferrow", false, "All hands, yellow alert. Contact bearing 220 mark 4, closing."},
      {1, "Faction", "Sela Dorran", false,
       "Klinshaya just declared open war - hold your trade runs until further notice."},
      {2, "News", "", false, "Klinshaya has declared war on everyone except the Tikopai."},
      {0, "", "Dockhand Pell", false, "Cargo bay three is open, mind the loader droids."},
      {3, "Tell", "Sela Dorran", false, "Meet me at the Fleet HQ steps in five?"},
      {1, "Global", "Jessa Morrow", true, "On my way, thanks for the tip everyone!"},
  };
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  std::vector<net::ChatLine> out;
  out.reserve(std::size(kRows));
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    net::ChatLine l;
    // Numbers start at 1 because 0 stands for "no line" in ChatPanel::newest and lastSeen.
    l.number = i + 1;
    // Spaced 37 seconds apart from ten minutes ago: the last of the ten is 267 seconds old.
    l.time = now - 600 + 37 * static_cast<std::int64_t>(i);
    l.kind = kRows[i].kind;
    l.own = kRows[i].own;
    l.channel = kRows[i].tag;
    l.speaker = kRows[i].speaker;
    l.text = kRows[i].text;
    out.push_back(std::move(l));
  }
  return out;
}

}  // namespace ui
