// The older look's plain windows: the container windows and the comms window each frame, and the "WHAT'S NEW"
// patch notes, shown by themselves once after every change of the notes file.
#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "imgui.h"
#include "net/Session.h"
#include "ui/base/DrawText.h"
#include "ui/hud/Hud.h"
#include "ui/hud/PatchNotes.h"
#include "ui/hud/PlainWindows.h"
#include "ui/login/LoginScreen.h"

namespace ui {

namespace {

// One comms tab: its caption, the colour of the caption and of other people's lines, and its
// channel number for send.
struct CommsTab {
  const char* label;
  ImU32 colour;
  int channel;  // what a typed line is sent on
};

// Indexed by tab number 0 to 6, like the cases of CommsListed and the entries of commsSeen, so the
// order must stay the same in all three.
constexpr CommsTab kTabs[7] = {
    {"Local", IM_COL32(207, 227, 255, 255), -1},  {"Global", IM_COL32(120, 190, 255, 255), 1},
    {"Faction", IM_COL32(180, 140, 255, 255), 3}, {"Fleet", IM_COL32(110, 220, 140, 255), 2},
    {"Trade", IM_COL32(150, 160, 175, 255), -1},  {"Help", IM_COL32(150, 160, 175, 255), -1},
    {"System", IM_COL32(150, 160, 175, 255), -1},
};

constexpr ImU32 kBand = IM_COL32(19, 35, 58, 255);
constexpr ImU32 kEdge = IM_COL32(36, 80, 127, 255);
constexpr ImU32 kOrange = IM_COL32(255, 138, 61, 255);
constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kCurrentTab = IM_COL32(40, 56, 78, 255);
constexpr ImU32 kLogBack = IM_COL32(3, 6, 12, 255);
constexpr ImU32 kSendFill = IM_COL32(255, 152, 40, 255);
constexpr ImU32 kSendText = IM_COL32(20, 14, 4, 255);

// The size the plain windows' own text is drawn at: the HUD font's, else the current one.
float PlainSize() {
  ImFont* hud = LoginScreen::HudFont();
  if (!hud) return ImGui::GetFontSize();
#if IMGUI_VERSION_NUM >= 19200
  // From this library version on a font has no single FontSize; LegacySize holds the size it was
  // added with.
  return hud->LegacySize;
#else
  return hud->FontSize;
#endif
}

// Takes 0xRRGGBB, so 0xFF8000 gives red 255, green 128, blue 0. The bytes are split because the
// library's default packed order keeps red lowest.
ImU32 Packed(std::uint32_t rgb) { return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255); }

// The whole file; false when it cannot be read.
bool ReadAll(const std::string& path, std::string& out) {
  out.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) out.clear();
  return ok;
}

// Writes the number beside the file and renames it over it; a failure leaves the old file.
void WriteSeen(const std::string& path, std::uint32_t hash) {
  const std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return;
  const bool written = std::fprintf(f, "%u", static_cast<unsigned>(hash)) > 0;
  // The close comes first in the test, so it happens even after a failed write, and it also
  // reports errors of buffered data. Any failure removes the temporary file.
  if (std::fclose(f) != 0 || !written || std::rename(tmp.c_str(), path.c_str()) != 0) std::remove(tmp.c_str());
}

}  // namespace

// Tabs 0 and 6 go by kind, the others by channel name, so a line of kind 0 on "Global" is listed
// under both Local and Global. System takes only lines without a channel name.
bool CommsListed(int tab, const net::ChatLine& l) {
  switch (tab) {
    case 0: return l.kind == 0;
    case 1: return l.channel == "Global";
    case 2: return l.channel == "Faction";
    case 3: return l.channel == "Ship" || l.channel == "Fleet";
    case 4: return l.channel == "Trade";
    case 5: return l.channel == "Help";
    case 6: return l.kind == 2 && l.channel.empty();
    default: return false;
  }
}

void CommsText(const net::ChatLine& l, std::string& out) {
  char stamp[16];
  std::tm tm{};
  const std::time_t t = static_cast<std::time_t>(l.time);
  // A time that cannot be converted gets a placeholder as wide as a real stamp. A normal line
  // reads "14:05 Pilot: hello"; without a speaker the name and colon are left out.
  if (!localtime_r(&t, &tm) || std::strftime(stamp, sizeof stamp, "%H:%M ", &tm) == 0)
    std::snprintf(stamp, sizeof stamp, "--:-- ");
  out.assign(stamp);
  out += l.speaker;
  if (!l.speaker.empty()) out += ": ";
  out += l.text;
}

void RegularWindows::Draw(net::Session& session, GamePanels& panels, float m, const ChatSend& send) {
  for (int i = 0; i < 5; ++i)
    if (PocketOpen(i)) Pocket(session, panels, m, i);
  if (comms) Comms(session, m, send);
}

// Draws one frame from a single snapshot of the chat, used for both the unread counts and the log.
// The tab in cur stays fixed throughout, and a click on another tab takes effect only at the end.
void RegularWindows::Comms(net::Session& session, float m, const ChatSend& send) {
  const float s = m;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // Position and size apply only when the window has no remembered ones. At scale 1 on a 1920 wide
  // display it spans 1470 to 1900.
  ImGui::SetNextWindowPos(ImVec2(display.x - 450 * s, 0.22f * display.y), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(430 * s, 470 * s), ImGuiCond_FirstUseEver);
  PushPlainLook();
  if (!ImGui::Begin("Comms - The Orvane Wars", &comms, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse)) {
    // End is required even when Begin returns false, and the pushed look must be popped on this
    // path too.
    ImGui::End();
    PopPlainLook();
    return;
  }
  const std::vector<net::ChatLine> lines = session.world.ChatTail(300);
  ImFont* f = PlainFont();
  const float plain = PlainSize();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 wp = ImGui::GetWindowPos(), ws = ImGui::GetWindowSize();
  const float right = wp.x + ws.x, bottom = wp.y + ws.y;
  const ImVec2 c0 = ImGui::GetCursorScreenPos();
  // The value indexes kTabs and commsSeen, so it is forced into their range first.
  commsChannel = std::clamp(commsChannel, 0, 6);
  const int cur = commsChannel;

  // Emblem.
  const ImVec2 e(c0.x + 14 * s, c0.y + 18 * s);
  dl->AddQuad(ImVec2(e.x, e.y - 6 * s), ImVec2(e.x + 6 * s, e.y), ImVec2(e.x, e.y + 6 * s), ImVec2(e.x - 6 * s, e.y),
              kOrange, 1.5f * s);
  dl->AddCircleFilled(e, 2 * s, kOrange);
  DrawText(dl, f, 24 * s, ImVec2(c0.x + 28 * s, c0.y + 6 * s), kOrange, "COMMS");

  // Tabs with their unread counts, flowing into rows.
  const float left = c0.x + 8 * s;
  float x = left, rowY = c0.y + 38 * s;
  int clicked = -1;
  for (int i = 0; i < 7; ++i) {
    int unread = 0;
    std::uint64_t newest = 0;
    for (const net::ChatLine& l : lines)
      if (CommsListed(i, l)) {
        unread += l.number > commsSeen[i];
        newest = std::max(newest, l.number);
      }
    char label[48];
    if (i == cur) {
      std::snprintf(label, sizeof label, "%s", kTabs[i].label);
      // The max keeps the mark from falling back when the snapshot holds no line of this tab and
      // newest is 0.
      commsSeen[i] = std::max(commsSeen[i], newest);
    } else if (unread > 0) {
      std::snprintf(label, sizeof label, "%s (%d)", kTabs[i].label, unread);
    } else {
      std::snprintf(label, sizeof label, "%s", kTabs[i].label);
    }
    const float w = f->CalcTextSizeA(19 * s, FLT_MAX, 0, label).x;
    // The test against left keeps a tab that is too wide for any row from leaving an empty row
    // before it.
    if (x > left && x + w + 8 * s > right) {
      rowY += 26 * s;
      x = left;
    }
    char id[8];
    // The id comes from the index because the label changes with the unread count, and a button
    // must keep its id between press and release.
    std::snprintf(id, sizeof id, "t%d", i);
    ImGui::SetCursorScreenPos(ImVec2(x - 4 * s, rowY));
    if (ImGui::InvisibleButton(id, ImVec2(w + 8 * s, 25 * s))) clicked = i;
    if (i == cur) dl->AddRectFilled(ImVec2(x - 4 * s, rowY), ImVec2(x + w + 4 * s, rowY + 25 * s), kCurrentTab);
    DrawText(dl, f, 19 * s, ImVec2(x, rowY + 2 * s), kTabs[i].colour, label);
    x += w + 14 * s;
  }

  // The log of the current tab's lines, kept at its bottom when the number of lines changes.
  const float inputY = bottom - 34 * s;
  const float top = rowY + 30 * s;
  ImGui::SetCursorScreenPos(ImVec2(c0.x + 2 * s, top));
  ImGui::PushStyleColor(ImGuiCol_ChildBg, kLogBack);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6 * s, 4 * s));
  // The floor of 20 matters in a very short window: the library takes a zero or negative child
  // size as relative to the space left.
  const bool logShown = ImGui::BeginChild("log", ImVec2(ws.x - 4 * s, std::max(20.0f, inputY - top - 4 * s)),
                                          ImGuiChildFlags_AlwaysUseWindowPadding);
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  if (logShown) {
    const bool pushed = PushHudFont();
    std::uint64_t written = 0;
    for (const net::ChatLine& l : lines) {
      if (!CommsListed(cur, l)) continue;
      CommsText(l, line_);
      ImGui::PushStyleColor(ImGuiCol_Text, l.own ? kWhite : kTabs[cur].colour);
      ImGui::PushTextWrapPos(0.0f);
      // Unformatted output, so a "%" in somebody's chat line is not read as a format.
      ImGui::TextUnformatted(line_.data(), line_.data() + line_.size());
      ImGui::PopTextWrapPos();
      ImGui::PopStyleColor();
      ++written;
    }
    // An unchanged count leaves the scroll position alone, so reading back is not disturbed. This
    // runs after the last line, which makes that line the one scrolled to.
    if (written != commsShown) {
      commsShown = written;
      ImGui::SetScrollHereY(1.0f);
    }
    if (pushed) ImGui::PopFont();
  }
  ImGui::EndChild();

  // The input row: the channel a line goes on, the field and the send button.
  const int sendTab = cur <= 3 ? cur : 0;
  DrawText(dl, f, plain, ImVec2(c0.x + 8 * s, inputY + 4 * s), kWhite, kTabs[sendTab].label);
  ImGui::SetCursorScreenPos(ImVec2(c0.x + 76 * s, inputY));
  ImGui::SetNextItemWidth(ws.x - 144 * s);
  if (commsFocus) {
    // Focus goes to the next item submitted, so this has to come before the input field.
    ImGui::SetKeyboardFocusHere();
    commsFocus = false;
  }
  const bool pushed = PushHudFont();
  const bool enter = ImGui::InputText("##commsin", commsInput, sizeof commsInput, ImGuiInputTextFlags_EnterReturnsTrue);
  if (pushed) ImGui::PopFont();
  // Enter ends editing in the field; asking for focus again lets the player type on in the next
  // frame.
  if (enter) commsFocus = true;
  const ImVec2 b(right - 62 * s, inputY);
  ImGui::SetCursorScreenPos(b);
  const bool button = ImGui::InvisibleButton("send", ImVec2(56 * s, 28 * s));
  dl->AddRectFilled(b, ImVec2(b.x + 56 * s, b.y + 28 * s), kSendFill);
  DrawText(dl, f, plain, ImVec2(right - 53 * s, inputY + 4 * s), kSendText, "Send");
  commsInput[sizeof commsInput - 1] = '\0';
  if ((enter || button) && commsInput[0] != '\0') {
    // A line starting with "!" or "/" ignores the tab: "/who" typed on Fleet goes out with -1, not
    // 2.
    const int channel = commsInput[0] == '!' || commsInput[0] == '/' ? -1 : kTabs[sendTab].channel;
    if (send) send(std::string(commsInput), channel);
    commsInput[0] = '\0';
  }
  if (clicked >= 0) commsChannel = clicked;
  ImGui::End();
  PopPlainLook();
}

// The first call loads the notes and decides whether they open by themselves; later calls only
// draw while the flag is set.
void RegularWindows::Notes(const std::string& base, float m) {
  if (!notesLoaded) {
    // Set before reading, so a missing file is not tried again every frame.
    notesLoaded = true;
    std::string text;
    ReadAll(base + "data/PATCH_NOTES.txt", text);
    notesLines = NoteLines(text);
    notesLaid_ = LayOutNotes(notesLines);
    const std::uint32_t hash = NotesHash(notesLines);
    const std::string seenPath = base + "notes_seen.txt";
    std::string seen;
    // A missing or unreadable file counts as 0, which differs from any nonzero hash and so opens
    // the notes.
    const std::uint32_t number = ReadAll(seenPath, seen) ? SeenNumber(seen) : 0;
    // With notesNoAuto nothing is written either, so the change still opens the notes in a later
    // run without it. If the write fails, they open again on the next start.
    if (!notesLines.empty() && number != hash && !notesNoAuto) {
      notes = true;
      WriteSeen(seenPath, hash);
    }
  }
  if (!notes) return;
  const float s = m;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2((display.x - 760 * s) / 2, 110 * s), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(760 * s, 640 * s), ImGuiCond_FirstUseEver);
  PushPlainLook();
  // Without a title bar there is no close box, and DrawFrames passes the window over; the CLOSE
  // button below clears the flag.
  if (!ImGui::Begin("##notes", nullptr,
                    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse)) {
    ImGui::End();
    PopPlainLook();
    return;
  }
  ImFont* f = PlainFont();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 wp = ImGui::GetWindowPos(), ws = ImGui::GetWindowSize();
  const float right = wp.x + ws.x, bottom = wp.y + ws.y;
  dl->AddRectFilled(wp, ImVec2(right, wp.y + 36 * s), kBand);
  dl->AddLine(ImVec2(wp.x, wp.y + 36 * s), ImVec2(right, wp.y + 36 * s), kEdge);
  DrawText(dl, f, 24 * s, ImVec2(wp.x + 8 * s, wp.y + 6 * s), kOrange, "WHAT'S NEW");
  if (Press("close", "CLOSE", ImVec2(right - 110 * s, bottom - 40 * s), ImVec2(96 * s, 30 * s), f, 18 * s, true))
    notes = false;
  ImGui::SetCursorScreenPos(ImVec2(wp.x + 14 * s, wp.y + 46 * s));
  // Starts 46 units down and ends 50 above the window's bottom, which leaves 10 free over the
  // CLOSE button.
  if (ImGui::BeginChild("t", ImVec2(ws.x - 28 * s, ws.y - 96 * s))) {
    const bool pushed = PushHudFont();
    for (const NotePiece& p : notesLaid_) {
      if (p.kind == NotePiece::kGap) {
        ImGui::Dummy(ImVec2(0, 4 * s));
        continue;
      }
      ImGui::PushStyleColor(ImGuiCol_Text, Packed(p.colour));
      // Only kText pieces wrap at the right edge; other kinds stay on one line. Push and pop must
      // test the same kind to stay balanced.
      if (p.kind == NotePiece::kText) ImGui::PushTextWrapPos(0.0f);
      ImGui::TextUnformatted(p.text.data(), p.text.data() + p.text.size());
      if (p.kind == NotePiece::kText) ImGui::PopTextWrapPos();
      ImGui::PopStyleColor();
    }
    if (pushed) ImGui::PopFont();
  }
  ImGui::EndChild();
  ImGui::End();
  PopPlainLook();
}

}  // namespace ui
