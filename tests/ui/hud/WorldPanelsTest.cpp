// The world panels in the headless interface harness with a session that never logs in: the game-message table
// and its file, toasts and their ages, what the per-frame scan turns into toasts, the server popup and the news
// ticker, the data pad, emotes, household terminal, door keypad, teaching, contacts, mail, crew and message monitor
// windows with what they queue, the console look around each window, the heap use of idle scans and steady frames,
// and the monitor's frame time with a full inspector.
#include "ui/hud/WorldPanels.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "tests/support/CountingNew.h"
#include "tests/support/ImGuiHarness.h"
#include "tests/support/WindowRig.h"
#include "tests/support/WorldPayload.h"
#include "tests/ui/base/Shown.h"
#include "ui/hud/E1Names.h"

namespace {

using Draw = test::ImGuiHarness::Draw;
using Names = std::map<std::uint32_t, std::string>;

// A byte record as the rig's golden rows show it.
std::string Row(std::uint32_t id, const wt::Bytes& b) {
  // Builds the text form that sent records are compared in, so a mismatch prints readable bytes.
  // Id 7 with bytes 0a and ff gives "7 [0a ff]", and an empty record gives "7 []".
  std::string row = std::to_string(id) + " [";
  for (std::size_t i = 0; i < b.size(); ++i) {
    // Two hex digits and the terminator need three bytes, so a four-byte buffer holds any single
    // byte value.
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", b[i]);
    row += (i ? " " : "") + std::string(hex);
  }
  return row + "]";
}

// Message 265 as the household terminal sends it: the u64 operation and the 648-byte record.
wt::Bytes HouseOp(std::uint32_t op, std::uint32_t id, std::uint32_t word1 = 0, std::vector<std::uint32_t> cols = {}) {
  // The buffer starts zeroed, so whatever the caller leaves out is expected as zero on the wire,
  // including the upper half of the 64-bit operation. The record proper starts at byte 8, which
  // puts the residence id at 8 and the second word at 12.
  wt::Bytes b(8 + 648, 0);
  wt::Put(b, 0, op);
  wt::Put(b, 8, id);
  wt::Put(b, 12, word1);
  // These offsets count from the start of the record, hence the extra 8 below: the first colour
  // lands at byte 288 of the message. The callers pass walls, floor, trim and door in that order.
  // More than four colours would read past this array.
  const std::size_t at[4] = {280, 324, 368, 412};
  for (std::size_t i = 0; i < cols.size(); ++i) wt::Put(b, 8 + at[i], cols[i]);
  return b;
}

// Converts with ImGui's own rounding, so the result can be compared for equality with the packed
// colours found in draw vertices, alpha included.
ImU32 Packed(float r, float g, float b, float a) { return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, a)); }

// Fixture for the panel tests. gtest builds a new one for each test, so the rig, the session and
// the panels start fresh every time, while anything the panels keep in static storage outlives a
// test. Tests feed server messages through rig.Record, draw a window by passing one of the Draw
// members to the harness, and read back what was queued through the rig's Take functions.
class Panels : public testing::Test {
 public:
  // The own id 4242 set here is the one that turns up in the expected outgoing messages. Each
  // closure draws one window or runs one step and captures this, and the windows with a close box
  // get the address of the fixture's flag, so a click on the box is visible to the test.
  Panels() {
    rig.session.world.SetOwnId(4242);
    pump = [this] { news = panels.Pump(rig.session); };
    popup = [this] { panels.Popup(rig.session, 1.0f); };
    pad = [this] { panels.DataPad(rig.session, 1.0f); };
    keypad = [this] { panels.Keypad(rig.session, 1.0f); };
    teach = [this] { panels.Teach(rig.session, 1.0f); };
    emotes = [this] { panels.Emotes(rig.session, 1.0f, &emotesOpen); };
    house = [this] { panels.House(rig.session, 1.0f, &houseOpen); };
    contacts = [this] { panels.Contacts(rig.session, 1.0f, &contactsOpen); };
    mail = [this] { panels.Mail(rig.session, 1.0f, &mailOpen); };
    crew = [this] { panels.Crew(rig.session, 1.0f, &crewOpen); };
    messages = [this] { panels.Messages(rig.session, 1.0f, &messagesOpen); };
  }

  // One frame of the scan; its result.
  bool Pump() {
    // The closure leaves its result in news, because the harness calls it inside the frame and
    // returns nothing from it. The value is therefore that of the latest scan, whoever ran it.
    rig.ui.Frame(pump);
    return news;
  }
  // The window of this name (or "###id") when the last frame drew it.
  static ImGuiWindow* Shown(const char* name) {
    // ImGui keeps a window findable after it is no longer drawn, so the lookup alone would also
    // succeed for a closed window. Active is set only when the window was begun in the current
    // frame. A "###id" name finds a window whose visible title changes.
    ImGuiWindow* w = ImGui::FindWindowByName(name);
    return w && w->Active ? w : nullptr;
  }
  // Labels of the last frame's items among these.
  std::vector<std::string> Buttons(const std::vector<std::string>& among) const {
    // The result follows the order in which the items were drawn, not the order of the argument,
    // and repeats a label that was drawn twice. Comparing it with a list therefore checks
    // presence, absence and order in one go.
    std::vector<std::string> out;
    for (const auto& it : rig.ui.Items())
      for (const std::string& l : among)
        if (it.label == l) out.push_back(l);
    return out;
  }
  // Clicks the close box at the right end of the window's title bar.
  void ClickClose(const char* name, const Draw& draw) {
    // The window must have been drawn in the last frame, since its title bar rectangle is read
    // from there. A failed ASSERT leaves only this helper, and the calling test goes on.
    ImGuiWindow* w = Shown(name);
    ASSERT_NE(w, nullptr) << name;
    const ImRect bar = w->TitleBarRect();
    const float size = ImGui::GetCurrentContext()->FontSize;
    const ImGuiStyle& st = ImGui::GetStyle();
    // The close button is a square of the font size, set in by the frame padding, so its centre
    // lies half a font size further in. With a right edge at 600, padding 4 and font size 13 the
    // click goes to x = 600 - 4 - 6.5 = 589.5.
    rig.ui.Click(bar.Max.x - st.FramePadding.x - size * 0.5f, bar.Min.y + st.FramePadding.y + size * 0.5f, draw);
  }
  // Vertices of the last frame in exactly this colour.
  int Coloured(ImU32 col) const {
    // Walks the vertices of every draw list of the frame and adds one for each exact match.
    // Without draw data the count is 0, so a test for "greater than 0" fails instead of crashing.
    int n = 0;
    ImDrawData* d = rig.ui.Data();
    for (int i = 0; d && i < d->CmdListsCount; ++i)
      for (const ImDrawVert& v : d->CmdLists[i]->VtxBuffer) n += v.col == col;
    return n;
  }
  void Type(const char* field, const char* text, const Draw& draw) {
    // The click gives the field the keyboard focus, the characters are queued, and the extra frame
    // lets the field take them in. Text already in the field is not cleared here, so a caller that
    // wants only the new text empties the buffer first.
    ASSERT_TRUE(rig.ui.Click(field, draw)) << field;
    rig.ui.Chars(text);
    rig.ui.Frame(draw);
  }
  // Whether the last frame filled the middle of this item in the selection colour (move the mouse away first: a
  // hovered row has another colour).
  bool Lit(const test::ImGuiHarness::Item& it) const {
    // Takes the vertical span of all vertices in the selection colour and asks whether the row's
    // centre lies inside it. The limits start crossed over, so with no such vertex the answer is
    // false. The span joins everything in that colour: with two rows lit, the rows between them
    // would count as lit too.
    const ImU32 header = ImGui::GetColorU32(ImGuiCol_Header);
    float top = 1e9f, bottom = -1e9f;
    ImDrawData* d = rig.ui.Data();
    for (int i = 0; d && i < d->CmdListsCount; ++i)
      for (const ImDrawVert& v : d->CmdLists[i]->VtxBuffer)
        if (v.col == header) {
          top = std::min(top, v.pos.y);
          bottom = std::max(bottom, v.pos.y);
        }
    const float y = it.Centre().y;
    return y > top && y < bottom;
  }
  // The items of the last frame that show exactly this text: the label, or for server text its part before the
  // "###" id without the '\r' marks that keep "##" whole.
  std::vector<test::ImGuiHarness::Item> Exactly(const std::string& label) const {
    // The first comparison covers labels that the panels write themselves, the second covers
    // server text that carries an id after "###". Items come back in drawing order, which lets
    // tests use the index as the row number.
    std::vector<test::ImGuiHarness::Item> out;
    for (const auto& it : rig.ui.Items())
      if (it.label == label || (it.label.find("###") != std::string::npos && test::Shows(it.label) == label))
        out.push_back(it);
    return out;
  }
  // Opens the crew window's person list, the combo left of INVITE (combos report no label).
  void OpenPersons() {
    // The first frame is needed to learn where INVITE is, since the combo can only be reached by
    // its position next to it. The click 120 pixels to the left opens the list, and the last frame
    // draws it so that its rows are among the items.
    rig.ui.Frame(crew);
    const auto invite = rig.ui.Find("INVITE");
    ASSERT_EQ(invite.size(), 1u);
    rig.ui.Click(invite[0].min.x - 120, invite[0].Centre().y, crew);
    rig.ui.Frame(crew);
  }
  // A frame's text log as lines.
  static std::vector<std::string> Lines(const std::string& text) {
    // Empty lines in the middle are kept and a final newline adds no extra line: "a", an empty
    // line and "b" give three entries whether or not the text ends in a newline. A last line
    // without a newline is still returned.
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
      out.push_back(text.substr(at, nl - at));
    if (at < text.size()) out.push_back(text.substr(at));
    return out;
  }

  // Members are destroyed in reverse order, so the closures and the panels go before the rig they
  // refer to. Keep the rig declared first.
  test::WindowRig rig;
  ui::WorldPanels panels;
  // The window flags start as true so that a test can draw a window without opening it; only a
  // close box is expected to turn them off.
  bool news = false, emotesOpen = true, houseOpen = true;
  bool contactsOpen = true, mailOpen = true, crewOpen = true, messagesOpen = true;
  Draw pump, popup, pad, keypad, teach, emotes, house, contacts, mail, crew, messages;
};

// ---- the game-message table ----

TEST(E1Names, KeysReadAsAtoiClampedToTheIntRange) {
  // A negative key wraps into the unsigned range: -5 becomes 4294967296 - 5 = 4294967291. Values
  // beyond the signed 32-bit range stop at its ends, which is why 2147483648 reads as 2147483647
  // and -99999999999 reads as 2147483648. Leading white space and one sign are accepted, but the
  // digits must follow the sign directly, so "- 5" is 0.
  const struct {
    const char* key;
    std::uint32_t code;
  } cases[] = {
      {"12", 12},
      {"x", 0},
      {"", 0},
      {"  42abc", 42},
      {"+7", 7},
      {"-5", 4294967291u},
      {"-0", 0},
      {"2147483647", 2147483647u},
      {"2147483648", 2147483647u},
      {"99999999999", 2147483647u},
      {"999999999999999999999999999999", 2147483647u},
      {"-2147483648", 2147483648u},
      {"-99999999999", 2147483648u},
      {"- 5", 0},
      {"\t\n9", 9},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::E1Code(c.key), c.code) << '"' << c.key << '"';
}

TEST(E1Names, FileFixturesThroughTheLoader) {
  // The process id in the folder name keeps test processes that run at the same time from sharing
  // a file. The trailing slash matters because the file name is appended without one.
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("e1names_" + std::to_string(::getpid()))).string() + "/";
  std::filesystem::create_directories(dir);
  const auto write = [&](const std::string& text) {
    std::ofstream(dir + "e1_messages.json", std::ios::binary) << text;
  };
  // One object with every odd kind of entry. The repeated key "12" must end as the later text, "x"
  // reads as code 0, the far number is clamped to 2147483647, and values that are no strings are
  // stored as empty texts instead of being dropped.
  const std::string mixed =
      R"({"12": "Docked", "12": "Landed", "x": 5, "-5": "minus five", "99999999999": "far", "7": null,
          "8": ["a"], "9": "%s%s%n"})";
  const Names fromMixed = {{12, "Landed"}, {0, ""},      {4294967291u, "minus five"}, {2147483647u, "far"}, {7, ""},
                           {8, ""},        {9, "%s%s%n"}};
  // Each case gives the table before and after the load. A good object is merged: 12 is
  // overwritten, 13 is added and 5 survives. A root that is no object, text that does not parse or
  // a file that is absent leaves the table as it was.
  const struct {
    const char* what;
    const char* file;  // null: no file
    Names before, after;
  } cases[] = {
      {"a mixed object", mixed.c_str(), {}, fromMixed},
      {"a second load adds and overwrites",
       R"({"12": "Moored", "13": "Away"})",
       {{12, "Landed"}, {5, "Five"}},
       {{12, "Moored"}, {13, "Away"}, {5, "Five"}}},
      {"an array root", R"(["Docked", "Landed"])", {{5, "Five"}}, {{5, "Five"}}},
      {"broken JSON", R"({"12": "Docked", "13": )", {{5, "Five"}}, {{5, "Five"}}},
      {"an empty file", "", {}, {}},
      {"no file", nullptr, {{5, "Five"}}, {{5, "Five"}}},
  };
  for (const auto& c : cases) {
    // Removes the file of the case before, otherwise the case without a file would read the
    // previous one's content.
    std::filesystem::remove(dir + "e1_messages.json");
    if (c.file) write(c.file);
    ui::WorldPanels p;
    p.names = c.before;
    p.LoadNames(dir);
    EXPECT_EQ(p.names, c.after) << c.what;
  }
  std::filesystem::remove_all(dir);
}

// ---- toasts and the scan ----

TEST_F(Panels, GameMessagesToastTheirTextOrTheFallback) {
  panels.LoadNames("/nonexistent/data/");  // no data folder: the table stays empty
  EXPECT_TRUE(panels.names.empty());
  rig.ui.Frame(pump);
  EXPECT_FALSE(news);
  // The cases separate "no entry", which gives the numbered fallback, from "an entry with empty
  // text", which gives an empty toast. Codes 47, 48 and 49 make no toast and do not count as news,
  // even when they arrive together with a code that does.
  const struct {
    const char* what;
    Names names;
    std::vector<std::uint32_t> codes;
    std::vector<std::string> toasts;
    bool news;
  } cases[] = {
      {"a code without an entry", {}, {1234}, {"Game message #1234"}, true},
      {"a named code", {{12, "Landed"}}, {12}, {"Landed"}, true},
      {"an empty stored text", {{0, ""}}, {0}, {""}, true},
      {"a text with format signs", {{9, "%s%s%n"}}, {9}, {"%s%s%n"}, true},
      {"the three codes of system lines", {}, {47, 48, 49}, {}, false},
      {"those among others", {}, {47, 4000000000u, 49}, {"Game message #4000000000"}, true},
  };
  // Runs through all cases, because the session keeps its messages and only the toasts are cleared
  // between them. The expected sequence after the cases is 1, 2, 3, 4, 7 and 10, so the skipped
  // codes advance it as well. If they did not, the next scan would meet them again.
  std::uint64_t seen = 0;
  for (const auto& c : cases) {
    panels.names = c.names;
    panels.toasts.clear();
    panels.toastTimes.clear();
    for (std::uint32_t code : c.codes) rig.Record(225, wt::One(code));
    seen += c.codes.size();
    EXPECT_EQ(Pump(), c.news) << c.what;
    EXPECT_EQ(panels.toasts, c.toasts) << c.what;
    EXPECT_EQ(panels.toastTimes.size(), c.toasts.size()) << c.what;
    EXPECT_EQ(panels.e1Seq, seen) << c.what << ": every entry advances the sequence";
    EXPECT_FALSE(Pump()) << c.what << ": nothing new in the next frame";
  }
}

// The list holds six toasts at most and drops the oldest, so codes 1 to 7 leave 2 to 7. The list
// of times must be trimmed together with the list of texts, since both are read by the same index.
TEST_F(Panels, SevenInOneFrameLeaveTheNewestSix) {
  for (std::uint32_t code = 1; code <= 7; ++code) rig.Record(225, wt::One(code));
  EXPECT_TRUE(Pump());
  const std::vector<std::string> six = {"Game message #2", "Game message #3", "Game message #4",
                                        "Game message #5", "Game message #6", "Game message #7"};
  EXPECT_EQ(panels.toasts, six);
  EXPECT_EQ(panels.toastTimes.size(), 6u);
}

// Two toasts are made two seconds apart on the interface clock, and the ageing is then driven with
// chosen times instead of waiting.
TEST_F(Panels, AToastLivesSixSecondsAndNotAfter) {
  rig.ui.Frame([&] { panels.Toast("first"); });
  rig.ui.Step(2.0f);
  rig.ui.Frame([&] { panels.Toast("second"); });
  ASSERT_EQ(panels.toastTimes.size(), 2u);
  const double t = panels.toastTimes[0];
  EXPECT_NEAR(panels.toastTimes[1] - t, 2.0, 1e-6) << "the interface clock";
  // At exactly six seconds the first toast is still there, so the limit itself belongs to its
  // life. The second one is only 4 seconds old at this point and 4.001 at the next call, which
  // shows that each toast ages by its own time.
  panels.TickToasts(t + 6.0);
  EXPECT_EQ(panels.toasts, (std::vector<std::string>{"first", "second"})) << "still listed at t + 6.0";
  panels.TickToasts(t + 6.001);
  EXPECT_EQ(panels.toasts, (std::vector<std::string>{"second"}));
  EXPECT_EQ(panels.toastTimes.size(), 1u);
  panels.TickToasts(t + 100);
  EXPECT_TRUE(panels.toasts.empty());
  EXPECT_TRUE(panels.toastTimes.empty());
  panels.TickToasts(t + 200);  // nothing left: nothing happens
}

// Runs one message of each kind through the scan and then scans again without a new one. An
// identical sign must toast a second time, so news cannot be recognised by comparing texts. A
// popup counts as news without a toast, and a recruiting answer without an invitation is neither.
TEST_F(Panels, TheScanMarksOnlyWhatIsNew) {
  const struct {
    const char* what;
    std::uint32_t id;
    wt::Bytes payload;
    std::vector<std::string> toasts;
    bool news, pending;
  } cases[] = {
      {"a popup", 342, wt::PopupMsg("Notice", "Docking fees rise."), {}, true, true},
      {"a recruiting counter without an invitation", 356, wt::Zeros(204), {}, false, false},
      {"a sign", 149, wt::SignMsg(5, "Welcome"), {"It says: \"Welcome\""}, true, false},
      {"the same sign again", 149, wt::SignMsg(5, "Welcome"), {"It says: \"Welcome\""}, true, false},
      {"a sign with format signs", 149, wt::SignMsg(5, "%s%s%n"), {"It says: \"%s%s%n\""}, true, false},
      {"an invitation",
       357,
       wt::InviteMsg("Bo Rix", "Wanderer"),
       {"Recruitment invitation from Bo Rix (Wanderer)"},
       true,
       false},
  };
  for (const auto& c : cases) {
    panels.toasts.clear();
    panels.toastTimes.clear();
    // Nothing in this test draws the popup, and the flag stays up until the popup is closed, so it
    // is lowered by hand before each case.
    panels.popupPending = false;
    rig.Record(c.id, c.payload);
    EXPECT_EQ(Pump(), c.news) << c.what;
    EXPECT_EQ(panels.toasts, c.toasts) << c.what;
    EXPECT_EQ(panels.popupPending, c.pending) << c.what;
    EXPECT_FALSE(Pump()) << c.what << ": an idle frame";
    EXPECT_EQ(panels.toasts, c.toasts) << c.what;
  }
}

// ---- the popup ----

TEST_F(Panels, GalacticNewsIsATickerForTwelveSecondsAndShowsAgainLater) {
  // Half a second per frame makes the life of the ticker countable: the frames at 0, 0.5 and so on
  // up to 12.0 seconds are 25.
  rig.ui.Step(0.5f);
  // Scan and popup run in the same frame, so a message recorded between two frames is already on
  // screen in the next one.
  const Draw frame = [&] {
    pump();
    popup();
  };
  rig.Record(342, wt::PopupMsg("Galactic News", "The fleet returns to Orvane."));
  EXPECT_TRUE(Pump());
  int shown = 0;
  // The limit of 40 frames ends the loop even if the ticker does not go away; the checks after it
  // then fail instead of the test hanging.
  for (int i = 0; i < 40 && panels.popupPending; ++i) {
    rig.ui.Frame(frame);
    EXPECT_EQ(Shown("Server message"), nullptr) << "never the modal";
    if (ImGuiWindow* w = Shown("##news")) {
      if (++shown == 1) continue;  // placed once its first frame has measured it
      // The ticker is centred on x = 640: at a width of 460 its left edge is at 410, and 410 + 230
      // = 640.
      EXPECT_NEAR(w->Pos.x + w->Size.x * 0.5f, 640, 1) << "top centre";
      EXPECT_NEAR(w->Pos.y, 60, 1);
      EXPECT_NEAR(w->Size.x, 460, 1);
      // A ticker that took input would swallow clicks meant for what lies beneath it while it is
      // up.
      EXPECT_TRUE(w->Flags & ImGuiWindowFlags_NoInputs);
    }
  }
  EXPECT_FALSE(panels.popupPending) << "the ticker clears itself";
  EXPECT_EQ(shown, 25) << "0 to 12 s in half seconds";
  rig.ui.Frame(frame);
  EXPECT_EQ(Shown("##news"), nullptr);

  // Title and text are the same as before on purpose. The 12 seconds must start again for a new
  // message, not only for a new text, or the repeated news would count as already expired and
  // vanish at once.
  rig.Record(342, wt::PopupMsg("Galactic News", "The fleet returns to Orvane."));
  EXPECT_TRUE(Pump());
  shown = 0;
  for (int i = 0; i < 40 && panels.popupPending; ++i) {
    const std::string text = rig.ui.Text(frame);
    if (Shown("##news")) {
      ++shown;
      EXPECT_NE(text.find("The fleet returns to Orvane."), std::string::npos) << text;
      EXPECT_NE(text.find("Galactic News"), std::string::npos) << text;
    }
  }
  EXPECT_EQ(shown, 25) << "the same news later shows in full again";
}

// A ticker is replaced by a modal before its 12 seconds are over, and the same news comes again
// later. The start time of the interrupted ticker must not be used for the new one.
TEST_F(Panels, ATickerCutShortByAModalShowsInFullNextTime) {
  rig.ui.Step(1.0f);
  const Draw frame = [&] {
    pump();
    popup();
  };
  rig.Record(342, wt::PopupMsg("Galactic News", "Pirates near Kesh."));
  rig.ui.Frames(3, frame);
  ASSERT_NE(Shown("##news"), nullptr);
  rig.Record(342, wt::PopupMsg("Notice", "Report to the bridge."));
  rig.ui.Frames(2, frame);
  ASSERT_NE(Shown("Server message"), nullptr);
  // This one long frame moves the clock well past the 12 seconds. If the old start time were still
  // in use, the news recorded below would be over 20 seconds old when first drawn. The step then
  // goes back to one second for the frames that follow.
  rig.ui.Step(20.0f);
  rig.ui.Frame(frame);
  rig.ui.Step(1.0f);
  rig.ui.Press(ImGuiKey_Escape, frame);
  ASSERT_FALSE(panels.popupPending);
  rig.Record(342, wt::PopupMsg("Galactic News", "Pirates near Kesh."));
  rig.ui.Frame(frame);
  EXPECT_NE(Shown("##news"), nullptr) << "not taken for the ticker of before";
  EXPECT_TRUE(panels.popupPending);
}

TEST_F(Panels, AnyOtherTitleIsTheModalThatOkEnterOrEscapeClose) {
  // The three ways to close are functions that take the fixture, so one loop can run the same
  // checks around each of them.
  const struct {
    const char* what;
    std::function<void(Panels&)> close;
  } cases[] = {
      {"OK", [](Panels& t) { EXPECT_TRUE(t.rig.ui.Click("OK", t.popup)); }},
      {"Enter", [](Panels& t) { t.rig.ui.Press(ImGuiKey_Enter, t.popup); }},
      {"Escape", [](Panels& t) { t.rig.ui.Press(ImGuiKey_Escape, t.popup); }},
  };
  for (const auto& c : cases) {
    // The title differs from the ticker's only in case, so the match must be exact. The body is
    // made of format signs: passed to a printf-style function as the format it would read
    // arguments that are not there, so it has to be shown as plain text.
    rig.Record(342, wt::PopupMsg("galactic news", "%s%s%n"));
    EXPECT_TRUE(Pump());
    // The first frame opens the modal; the next one, whose text is taken, is the one that is
    // measured.
    rig.ui.Frame(popup);
    const std::string text = rig.ui.Text(popup);
    ImGuiWindow* w = Shown("Server message");
    ASSERT_NE(w, nullptr) << c.what << ": the lower-case title is no ticker";
    EXPECT_EQ(Shown("##news"), nullptr);
    EXPECT_NEAR(w->Size.x, 460, 1);
    EXPECT_NE(text.find("galactic news"), std::string::npos) << text;
    EXPECT_NE(text.find("%s%s%n"), std::string::npos) << "shown verbatim: " << text;
    const auto ok = rig.ui.Find("OK");
    ASSERT_EQ(ok.size(), 1u);
    EXPECT_NEAR(ok[0].max.x - ok[0].min.x, 120, 1);
    // Frames without input must not close the modal, otherwise the three ways to close below would
    // prove nothing.
    rig.ui.Frames(3, popup);
    EXPECT_TRUE(panels.popupPending) << c.what << ": stays until closed";
    c.close(*this);
    EXPECT_FALSE(panels.popupPending) << c.what;
    rig.ui.Frames(2, popup);
    EXPECT_EQ(Shown("Server message"), nullptr) << c.what;
  }
}

// A key that stays down may close one message only. The second message arrives during the hold and
// must wait for a press of its own, so that a player does not lose a message unread.
TEST_F(Panels, AHeldEnterOrEscapeClosesOneMessage) {
  for (const ImGuiKey key : {ImGuiKey_Enter, ImGuiKey_Escape}) {
    SCOPED_TRACE(ImGui::GetKeyName(key));
    rig.Record(342, wt::PopupMsg("Notice", "Docking fees rise."));
    EXPECT_TRUE(Pump());
    rig.ui.Frames(3, popup);
    // Only the key-down event is sent, so from here on ImGui sees the key as held. The message
    // closes in the first frame of the hold.
    rig.ui.Key(key, true);
    rig.ui.Frame(popup);
    EXPECT_FALSE(panels.popupPending);
    rig.ui.Frames(2, popup);
    rig.Record(342, wt::PopupMsg("Notice", "The bar is closed."));  // arrives while the key is still down
    EXPECT_TRUE(Pump());
    // A close that accepted key repeat would fire somewhere in these 60 frames.
    rig.ui.Frames(60, popup);
    EXPECT_TRUE(panels.popupPending) << "the second message waits for a press of its own";
    // The release needs a frame of its own, so that the press after it counts as a new one.
    rig.ui.Key(key, false);
    rig.ui.Frame(popup);
    rig.ui.Press(key, popup);
    EXPECT_FALSE(panels.popupPending);
    rig.ui.Frames(2, popup);
  }
}

// ---- the data pad ----

TEST_F(Panels, TheDataPadShowsItsRecordAndANewOneReplacesEdits) {
  // The window depends on a record having arrived, not on a flag of the fixture.
  rig.ui.Frame(pad);
  EXPECT_EQ(Shown("###datapad"), nullptr) << "no record: no window";
  rig.Record(352, wt::PadMsg(77, "Notice: %s%s%n"));
  const std::string text = rig.ui.Text(pad);
  ImGuiWindow* w = Shown("###datapad");
  ASSERT_NE(w, nullptr);
  // The object number is part of the visible title, while "###datapad" fixes the identity, so the
  // window keeps its place and size when another object is opened.
  EXPECT_STREQ(w->Name, "DataPad / board  (object 77)###datapad");
  EXPECT_NEAR(w->Size.x, 620, 1);
  EXPECT_NEAR(w->Size.y, 440, 1);
  EXPECT_NE(text.find("Bulletin boards, DataPads and refit terminals. Edit the text and SAVE to post it (the server "
                      "answers in chat)."),
            std::string::npos)
      << text;
  EXPECT_STREQ(panels.padText, "Notice: %s%s%n");
  EXPECT_EQ(Buttons({"SAVE", "RELOAD", "CLOSE"}), (std::vector<std::string>{"SAVE", "RELOAD", "CLOSE"}));
  EXPECT_NEAR(rig.ui.Find("SAVE")[0].max.x - rig.ui.Find("SAVE")[0].min.x, 100, 1);

  // Writes straight into the edit buffer, which stands for typing. The two frames after it would
  // undo the change if the panel copied the record into the buffer on every frame.
  std::strcpy(panels.padText, "edited");
  rig.ui.Frames(2, pad);
  EXPECT_STREQ(panels.padText, "edited") << "edits survive the frames";
  // RELOAD only asks for object 77 again. The edited text stays until the answer arrives, so
  // nothing is lost if none comes.
  ASSERT_TRUE(rig.ui.Click("RELOAD", pad));
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"351 {77}"}));
  EXPECT_STREQ(panels.padText, "edited");
  // The object id is the same as before, so the buffer must be refilled because a new record came,
  // not because the id changed.
  rig.Record(352, wt::PadMsg(77, "Fresh"));
  rig.ui.Frame(pad);
  EXPECT_STREQ(panels.padText, "Fresh") << "a new record of the same object replaces the edits";
}

TEST_F(Panels, SaveSendsTheIdTheTextAndZerosToTheFullSize) {
  rig.Record(352, wt::PadMsg(0xA1B2C3D4u, "0123456789"));
  rig.ui.Frame(pad);
  ASSERT_TRUE(rig.ui.Click("SAVE", pad));
  // The record is 4 bytes of object id and 7168 bytes of text, 7172 in all. With a ten-character
  // text the rest must be zeros: bytes left over from a longer earlier text would otherwise be
  // sent along.
  wt::Bytes want(7172, 0);
  wt::Put(want, 0, 0xA1B2C3D4u);
  wt::PutS(want, 4, "0123456789");
  EXPECT_EQ(rig.TakeBytes(), (std::vector<std::string>{Row(352, want)}));
  EXPECT_TRUE(rig.TakeRaw().empty());
  EXPECT_NE(Shown("###datapad"), nullptr) << "SAVE keeps the pad open";
}

TEST_F(Panels, APadTextIsCutAtTheLastWholeCharacterWithin7167Bytes) {
  // The text field has 7168 bytes and one is the terminator, so 7167 can be kept. With 7166
  // letters and a two-byte character, the cap would fall between its two bytes; the whole
  // character is dropped and 7166 remain. With 7165 letters it ends exactly at 7167 and stays.
  const struct {
    const char* what;
    std::string text;
    std::size_t kept;
  } cases[] = {
      {"plain bytes", std::string(7168, 'a'), 7167},
      {"a two-byte character across the cap", std::string(7166, 'a') + "\xC3\xA9", 7166},
      {"a three-byte character across the cap", std::string(7165, 'a') + "\xE2\x82\xAC", 7165},
      {"a four-byte character across the cap", std::string(7164, 'a') + "\xF0\x9F\x9A\x80", 7164},
      {"a two-byte character ending at the cap", std::string(7165, 'a') + "\xC3\xA9", 7167},
      {"a short text", "short \xC3\xA9", 8},
  };
  for (const auto& c : cases) {
    rig.Record(352, wt::PadMsg(3, c.text));
    rig.ui.Frame(pad);
    EXPECT_EQ(std::strlen(panels.padText), c.kept) << c.what;
    EXPECT_EQ(std::string(panels.padText), c.text.substr(0, c.kept)) << c.what;
    // Saving as well shows that the shortened text is what goes out, with zeros behind it and no
    // half character in between.
    ASSERT_TRUE(rig.ui.Click("SAVE", pad));
    std::vector<std::string> rows = rig.TakeBytes();
    wt::Bytes want(7172, 0);
    wt::Put(want, 0, 3);
    wt::PutS(want, 4, c.text.substr(0, c.kept));
    EXPECT_EQ(rows, (std::vector<std::string>{Row(352, want)})) << c.what;
  }
}

TEST_F(Panels, CloseAndTheCloseBoxClearTheWorldsFlagUntilTheNextRecord) {
  // Both ways to close lower the flag in the world, and neither sends anything. The flag lives in
  // the world so that the next record can raise it again, which the second case relies on after
  // the first has closed the pad.
  const struct {
    const char* what;
    std::function<void(Panels&)> close;
  } cases[] = {
      {"CLOSE", [](Panels& t) { EXPECT_TRUE(t.rig.ui.Click("CLOSE", t.pad)); }},
      {"the close box", [](Panels& t) { t.ClickClose("###datapad", t.pad); }},
  };
  for (const auto& c : cases) {
    rig.Record(352, wt::PadMsg(12, "board"));
    rig.ui.Frame(pad);
    ASSERT_NE(Shown("###datapad"), nullptr) << c.what;
    c.close(*this);
    EXPECT_FALSE(rig.session.world.DataPad().open) << c.what;
    rig.ui.Frames(2, pad);
    EXPECT_EQ(Shown("###datapad"), nullptr) << c.what;
    EXPECT_TRUE(rig.TakeRaw().empty()) << c.what;
    EXPECT_TRUE(rig.TakeBytes().empty()) << c.what;
  }
}

// ---- emotes ----

TEST_F(Panels, EmotesSayWordsAndSendNetworkActions) {
  rig.ui.Frame(emotes);
  const std::string text = rig.ui.Text(emotes);
  ASSERT_NE(Shown("Emotes"), nullptr);
  EXPECT_NE(text.find("Said aloud (everyone near you reads it):"), std::string::npos) << text;
  EXPECT_NE(text.find("Network actions (animation / sound on your avatar, relayed to everyone here):"),
            std::string::npos)
      << text;
  // The captions are also what is sent: "shrugs" becomes the chat line "*shrugs*". They are listed
  // in drawing order, since the layout check below works with the index.
  const char* words[] = {"waves",  "bows",   "salutes", "nods",      "shakes their head",
                         "laughs", "smiles", "sighs",   "cheers",    "applauds",
                         "shrugs", "points", "dances",  "sits down", "stands up"};
  const char* acts[] = {"Belch  Alt+B", "Flatulate  Alt+F", "Sparkle", "Pose A",     "Pose B",
                        "Pose C",       "Pose D",           "Whoosh",  "Red sparks", "Flash"};
  for (int i = 0; i < 15; ++i) {
    const auto b = rig.ui.Find(words[i]);
    ASSERT_EQ(b.size(), 1u) << words[i];
    EXPECT_NEAR(b[0].max.x - b[0].min.x, 104, 1) << words[i];
    // i - i % 5 is the index of the first button in the same row: for button 7 it is 5. Equal tops
    // mean one row, and the first button of each later row must lie below the one five places
    // before it.
    const auto first = rig.ui.Find(words[i - i % 5]);
    EXPECT_EQ(b[0].min.y, first[0].min.y) << words[i] << ": five a row";
    if (i % 5 == 0 && i) { EXPECT_GT(b[0].min.y, rig.ui.Find(words[i - 5])[0].min.y) << words[i]; }
  }
  for (int i = 0; i < 10; ++i) {
    const auto b = rig.ui.Find(acts[i]);
    ASSERT_EQ(b.size(), 1u) << acts[i];
    EXPECT_NEAR(b[0].max.x - b[0].min.x, 104, 1) << acts[i];
    EXPECT_EQ(b[0].min.y, rig.ui.Find(acts[i - i % 5])[0].min.y) << acts[i];
  }
  // The words go out as chat lines, the network actions as message 140 with an action number and
  // the own id. The Take calls return the entries in the order of the clicks and empty the queue,
  // so each check sees only what came after the one before.
  ASSERT_TRUE(rig.ui.Click("shrugs", emotes));
  ASSERT_TRUE(rig.ui.Click("sits down", emotes));
  EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{"-1 *shrugs*", "-1 *sits down*"}));
  ASSERT_TRUE(rig.ui.Click("Pose B", emotes));
  ASSERT_TRUE(rig.ui.Click("Belch  Alt+B", emotes));
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"140 {2025, 4242, 0, 0, 0}", "140 {2011, 4242, 0, 0, 0}"}));
  ClickClose("Emotes", emotes);
  EXPECT_FALSE(emotesOpen) << "the close box clears the shell's flag";
}

// ---- the household terminal ----

TEST_F(Panels, WithoutAResidenceOnlyTheThreeFirstButtons) {
  rig.ui.Frame(house);
  const std::string text = rig.ui.Text(house);
  ASSERT_NE(Shown("Household terminal"), nullptr);
  EXPECT_NE(text.find("No building record yet - stand at a household terminal and press REFRESH."), std::string::npos)
      << text;
  // All six labels are searched, but only the first three are expected, so the check also proves
  // that the buttons which need a residence are absent.
  const std::vector<std::string> all = {"REFRESH",       "RENT (click a door first)",   "HOUSING HELP",
                                        "APPLY COLOURS", "GIVE UP LEASE (press twice)", "TRANSFER TO TARGET"};
  EXPECT_EQ(Buttons(all), (std::vector<std::string>{all[0], all[1], all[2]}));
  ASSERT_TRUE(rig.ui.Click("REFRESH", house));
  ASSERT_TRUE(rig.ui.Click("RENT (click a door first)", house));
  ASSERT_TRUE(rig.ui.Click("HOUSING HELP", house));
  // Only REFRESH queues a message of its own; RENT and HOUSING HELP are chat commands and show up
  // in the other queue.
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"264 {}"}));
  EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{"-1 /rent", "-1 /house help"}));
}

TEST_F(Panels, AResidenceShowsItsLeaseAndSendsItsColoursBackUnchanged) {
  // The four colours differ, so a swap between walls, floor, trim and door would show in the
  // bytes. The owner's name carries format signs and must appear as it is.
  wt::Residence r;
  r.id = 31;
  r.word1 = 7;
  r.owner = "Ada Vance %s%n";
  r.walls = 0xFF8000;
  r.floor = 0x102030;
  r.trim = 0xFFFFFF;
  r.door = 0x000001;
  r.leased = 1700000000;
  r.overdue = 1;
  rig.Record(264, wt::HouseMsg(r));
  rig.ui.Frame(house);
  const std::string text = rig.ui.Text(house);
  EXPECT_NE(text.find("Residence 31   owner: Ada Vance %s%n"), std::string::npos) << text;
  // The expected date is built from the same timestamp in the machine's local time zone, so the
  // test passes in any zone as long as the window uses local time too.
  const std::time_t start = r.leased;
  std::tm local{};
  ASSERT_TRUE(localtime_r(&start, &local));
  char date[32];
  std::strftime(date, sizeof date, "Leased since %Y-%m-%d", &local);
  EXPECT_NE(text.find(date), std::string::npos) << text;
  EXPECT_NE(text.find("RENT OVERDUE / demolition pending"), std::string::npos) << text;
  for (const char* swatch : {"Walls", "Floor", "Trim", "Door"})
    EXPECT_NE(text.find(swatch), std::string::npos) << swatch << " in " << text;
  rig.ui.Frames(2, house);
  // The walls are 0xFF8000, which is red 255, green 128 and blue 0, so the swatch must be drawn in
  // exactly (1, 128/255, 0).
  EXPECT_GT(Coloured(Packed(1.0f, 128 / 255.0f, 0.0f, 1.0f)), 0) << "an orange swatch";
  // Nothing was edited, so the message must return the four colours as they came, together with
  // the id 31 and the second word 7.
  ASSERT_TRUE(rig.ui.Click("APPLY COLOURS", house));
  EXPECT_EQ(rig.TakeBytes(),
            (std::vector<std::string>{Row(265, HouseOp(1, 31, 7, {r.walls, r.floor, r.trim, r.door}))}));

  // Every byte value of every channel survives the way through the floats.
  r.leased = r.overdue = 0;
  // The colour editor works in floats, and a cut instead of a rounding would lose one step for
  // some values. The three formulas take each channel of the walls through all 256 values; 37 is
  // odd, so the blue one repeats none. For v = 2 the walls are 0x02FD4A.
  for (std::uint32_t v = 0; v < 256; ++v) {
    r.walls = v << 16 | (255 - v) << 8 | ((v * 37) & 255);
    r.floor = v;
    r.trim = v << 8;
    r.door = v << 16 | v;
    rig.Record(264, wt::HouseMsg(r));
    rig.ui.Frames(2, house);
    ASSERT_TRUE(rig.ui.Click("APPLY COLOURS", house));
    ASSERT_EQ(rig.TakeBytes(),
              (std::vector<std::string>{Row(265, HouseOp(1, 31, 7, {r.walls, r.floor, r.trim, r.door}))}))
        << v;
  }
  // The last records have neither a lease start nor a debt, so both lines must be gone instead of
  // showing a date made from zero.
  const std::string later = rig.ui.Text(house);
  EXPECT_EQ(later.find("Leased since"), std::string::npos) << "no lease start: no line";
  EXPECT_EQ(later.find("RENT OVERDUE"), std::string::npos);
}

TEST_F(Panels, EachLeasePressSendsTheOperationThenARefresh) {
  wt::Residence r;
  r.id = 44;
  r.word1 = 9;
  r.walls = 0x123456;
  rig.Record(264, wt::HouseMsg(r));
  rig.ui.Frames(2, house);
  // The window does not count the presses: each one queues operation 2 at once and a refresh after
  // it.
  ASSERT_TRUE(rig.ui.Click("GIVE UP LEASE (press twice)", house));
  ASSERT_TRUE(rig.ui.Click("GIVE UP LEASE (press twice)", house));
  // The residence has a second word of 9 and coloured walls, yet both stay zero here. Only APPLY
  // COLOURS fills those fields.
  EXPECT_EQ(rig.TakeBytes(), (std::vector<std::string>{Row(265, HouseOp(2, 44)), Row(265, HouseOp(2, 44))}))
      << "only the id; every press sends";
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"264 {}", "264 {}"}));
  ASSERT_TRUE(rig.ui.Click("TRANSFER TO TARGET", house));
  EXPECT_EQ(rig.TakeBytes(), (std::vector<std::string>{Row(265, HouseOp(5, 44))}));
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"264 {}"}));
}

// ---- the door keypad ----

TEST_F(Panels, AKeypadShowsTheOwnersButtonsOnlyToTheOwner) {
  // Lists every button the keypad can have. The door that is not owned must show OPEN and CANCEL
  // alone, and the two that change the lock must be absent.
  const std::vector<std::string> all = {"OPEN", "SET CODE", "LOCK / UNLOCK", "CANCEL"};
  const struct {
    bool owned;
    const char* line;
    std::vector<std::string> buttons;
  } cases[] = {
      {false, "Door 8", {"OPEN", "CANCEL"}},
      {true, "Door 8  (you own this door)", all},
  };
  for (const auto& c : cases) {
    rig.Record(165, wt::KeypadMsg(3, 8, c.owned, 99));
    rig.ui.Frame(keypad);
    const std::string text = rig.ui.Text(keypad);
    ASSERT_NE(Shown("Door keypad"), nullptr);
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
    // "Door 8" is also the beginning of the owner's line, so the check above would pass for both.
    // This one tells them apart.
    EXPECT_EQ(text.find("(you own this door)") != std::string::npos, c.owned) << text;
    EXPECT_EQ(Buttons(all), c.buttons) << c.owned;
    EXPECT_NEAR(rig.ui.Find("OPEN")[0].max.x - rig.ui.Find("OPEN")[0].min.x, 90, 1);
    const auto field = rig.ui.Find("code");
    ASSERT_EQ(field.size(), 1u);
    EXPECT_NEAR(field[0].max.x - field[0].min.x, 160, 1);
    // CANCEL lowers the world's flag without a message. The next case needs a new keypad record to
    // bring the window back.
    ASSERT_TRUE(rig.ui.Click("CANCEL", keypad));
    EXPECT_FALSE(rig.session.world.Keypad().open);
    EXPECT_TRUE(rig.TakeRaw().empty());
  }
}

TEST_F(Panels, OpenSendsTheCodeAndClosesTheOwnersButtonsDoNot) {
  // The numbers 3, 8 and 99 differ so that each can be followed into the messages: 8 is in all
  // three, 3 only in the one from SET CODE and 99 only in the one from OPEN.
  rig.Record(165, wt::KeypadMsg(3, 8, true, 99));
  rig.ui.Frames(2, keypad);
  // The letter is refused by the field, so 12x34 arrives as 1234 in the buffer and in all messages
  // below.
  Type("code", "12x34", keypad);
  EXPECT_STREQ(panels.keyCode, "1234") << "digits only";
  ASSERT_TRUE(rig.ui.Click("SET CODE", keypad));
  ASSERT_TRUE(rig.ui.Click("LOCK / UNLOCK", keypad));
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"140 {5, 8, 1234, 3, 0}", "140 {4, 8, 1234, 0, 0}"}));
  EXPECT_NE(Shown("Door keypad"), nullptr) << "still open";
  ASSERT_TRUE(rig.ui.Click("OPEN", keypad));
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"140 {1, 8, 1234, 0, 99}"}));
  EXPECT_FALSE(rig.session.world.Keypad().open);
  // OPEN lowered the flag after the window had begun in that frame, so one more frame is needed to
  // see it gone.
  rig.ui.Frame(keypad);
  EXPECT_EQ(Shown("Door keypad"), nullptr);
  // Another door opens the keypad again. The buffer is not cleared between doors, so the code
  // typed before is still there.
  rig.Record(165, wt::KeypadMsg(0, 9, false, 5));
  rig.ui.Frames(2, keypad);
  EXPECT_STREQ(panels.keyCode, "1234") << "the last code is offered at the next door";
  ClickClose("Door keypad", keypad);
  EXPECT_FALSE(rig.session.world.Keypad().open);
  EXPECT_TRUE(rig.TakeRaw().empty());
}

TEST_F(Panels, AKeypadCodeBeyondThirtyTwoBitsReadsZero) {
  // 4294967295 is the highest code that fits. One more must read as 0, and so must
  // 999999999999999: cut to its low 32 bits it would be 2764472319, so this case tells a refused
  // number from a wrapped one.
  const struct {
    const char* field;
    std::uint32_t code;
  } cases[] = {
      {"", 0}, {"0", 0}, {"4294967295", 4294967295u}, {"4294967296", 0}, {"999999999999999", 0}, {"000042", 42},
  };
  for (const auto& c : cases) {
    rig.Record(165, wt::KeypadMsg(0, 2, false, 0));
    std::snprintf(panels.keyCode, sizeof panels.keyCode, "%s", c.field);
    rig.ui.Frames(2, keypad);
    ASSERT_TRUE(rig.ui.Click("OPEN", keypad));
    EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"140 {1, 2, " + std::to_string(c.code) + ", 0, 0}"})) << c.field;
  }
}

// ---- teaching ----

TEST_F(Panels, TheLearnerSeesBothButtonsTheTeacherOnlyCancel) {
  // Message 269 puts the own player in the learner's place and 270 in the teacher's, and only the
  // learner can accept. Skill 25 has a name, while 26 has none and falls back to the plain word
  // "skill".
  const struct {
    std::uint32_t id, skill;
    const char* title;
    const char* line;
    std::vector<std::string> buttons;
  } cases[] = {
      {269, 3, "Learning###teach", "Learning Marksmanship (avatar 55)", {"OK  (accept the lesson)", "Cancel"}},
      {270, 25, "Teaching###teach", "Teaching Tracking (avatar 55)", {"Cancel"}},
      {270, 26, "Teaching###teach", "Teaching skill (avatar 55)", {"Cancel"}},
  };
  for (const auto& c : cases) {
    rig.Record(c.id, wt::WordsMsg({55, c.skill}));
    rig.Record(271, wt::WordsMsg({0, 40, 40, 100}));
    rig.ui.Frame(teach);
    const std::string text = rig.ui.Text(teach);
    ImGuiWindow* w = Shown("###teach");
    ASSERT_NE(w, nullptr) << c.title;
    // The first eight characters are the visible title, since "Learning" and "Teaching" both have
    // eight letters before the "###". rfind with position 0 only matches at the very start, so
    // this checks that the text begins with the title.
    EXPECT_EQ(text.rfind(std::string(c.title, 8) + "\n", 0), 0u) << "the title bar first: " << text;
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
    EXPECT_NE(text.find("40 / 100"), std::string::npos) << text;
    EXPECT_EQ(Buttons({"OK  (accept the lesson)", "Cancel"}), c.buttons) << c.title;
    if (c.id == 269) {
      ASSERT_TRUE(rig.ui.Click("OK  (accept the lesson)", teach));
      EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"270 {55, 0, 0}"}));
    }
    // Cancel tells the server but leaves the window alone. It goes away only once the server's own
    // 272 has been recorded below.
    ASSERT_TRUE(rig.ui.Click("Cancel", teach));
    EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"272 {55, 0, 0}"}));
    EXPECT_NE(Shown("###teach"), nullptr) << "open until the server ends the lesson";
    rig.Record(272, {});
    rig.ui.Frames(2, teach);
    EXPECT_EQ(Shown("###teach"), nullptr);
  }
}

TEST_F(Panels, TheTeachingCloseBoxSendsOnceAndTheWindowReturns) {
  // The close box acts like Cancel: it queues message 272 and changes nothing in the world. The
  // lesson is still open there, so the window is drawn again, and the frames after it must not
  // send the message a second time.
  rig.Record(269, wt::WordsMsg({55, 3}));
  rig.ui.Frames(2, teach);
  ClickClose("###teach", teach);
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"272 {55, 0, 0}"}));
  rig.ui.Frames(3, teach);
  EXPECT_NE(Shown("###teach"), nullptr) << "the lesson is still open";
  EXPECT_TRUE(rig.TakeRaw().empty());
}

// ---- contacts ----

TEST_F(Panels, ContactsShowTheirLabelRelationAndWantedWord) {
  const ImU32 red = Packed(1.0f, 0.3f, 0.3f, 1.0f);
  // The label joins three texts with spaces. An empty first one is left out together with its
  // space, but the space before an empty last one stays, which explains "g ". Relation 100 reads
  // ENEMY, 1000 FRIEND and 2000 TARGET, and 5 is neutral. The wanted mark starts at 0x10000:
  // 0xFFFF is just below it.
  const struct {
    const char* what;
    wt::ContactRec c;
    const char* label;
    const char* relation;
    bool red;
  } cases[] = {
      {"no text at 16", {1, "", "alpha", "of Vega", "Kesh", "2290-01-04"}, "alpha of Vega", "neutral", false},
      {"a text at 16 comes first", {1, "Cpt.", "beta", "x", "", ""}, "Cpt. beta x", "neutral", false},
      {"an enemy", {1, "", "g", "", "", "", 0, 100}, "g ", "ENEMY", false},
      {"a wanted friend", {1, "", "g", "", "", "", 0x10000, 1000}, "g ", "FRIEND (wanted)", true},
      {"the highest wanted word", {1, "", "g", "", "", "", 0xFFFFFFFFu, 2000}, "g ", "TARGET (wanted)", true},
      {"just below wanted", {1, "", "g", "", "", "", 0xFFFF, 1000}, "g ", "FRIEND", false},
      {"relation 5", {1, "", "g", "", "", "", 0, 5}, "g ", "neutral", false},
      {"format signs", {1, "%s%n", "%s%s%n", "%d", "%s%s%n", "%n%n"}, "%s%n %s%s%n %d", "neutral", false},
  };
  for (const auto& c : cases) {
    rig.Record(263, wt::ContactMsg(c.c));  // the same id replaces the contact
    rig.ui.Frame(contacts);
    const std::string text = rig.ui.Text(contacts);
    ASSERT_EQ(Exactly(c.label).size(), 1u) << c.what << ": " << text;
    EXPECT_NE(text.find(std::string(c.relation)), std::string::npos) << c.what << ": " << text;
    // "FRIEND" is also found inside "FRIEND (wanted)", so the check above cannot show that the
    // mark is absent.
    if (!c.red) { EXPECT_EQ(text.find("(wanted)"), std::string::npos) << c.what << ": " << text; }
    EXPECT_NE(text.find(c.c.location), std::string::npos) << c.what;
    EXPECT_NE(text.find(c.c.met), std::string::npos) << c.what;
    // The colour is checked in both directions: red appears for a wanted contact and nowhere in
    // the window for the others.
    EXPECT_EQ(Coloured(red) > 0, c.red) << c.what;
  }
  const std::string text = rig.ui.Text(contacts);
  for (const char* head : {"Name", "Relation", "Last location", "Met"})
    EXPECT_NE(text.find(head), std::string::npos) << head;
  EXPECT_NE(text.find("Who Is Online (Z) adds people here; the server keeps the list and shows who is online."),
            std::string::npos)
      << text;
  ImGuiWindow* w = Shown("Contacts");
  ASSERT_NE(w, nullptr);
  EXPECT_NEAR(w->Size.x, 560, 1);
  EXPECT_NEAR(w->Size.y, 380, 1);
}

TEST_F(Panels, ContactCommandsSendTheFieldAsTyped) {
  rig.ui.Frame(contacts);
  // With an empty field the commands still go out, including the space that would stand before the
  // name. The panel does not judge the name; that is left to the server.
  for (const char* b : {"ADD FRIEND", "ADD ENEMY", "REMOVE", "LIST"}) ASSERT_TRUE(rig.ui.Click(b, contacts)) << b;
  EXPECT_EQ(rig.TakeSaid(),
            (std::vector<std::string>{"-1 /friend ", "-1 /enemy ", "-1 /contact remove ", "-1 /contact list"}))
      << "an empty field sends the bare command";
  Type("##cname", "Bo Rix", contacts);
  EXPECT_STREQ(panels.contactName, "Bo Rix");
  for (const char* b : {"ADD FRIEND", "ADD ENEMY", "REMOVE", "LIST"}) ASSERT_TRUE(rig.ui.Click(b, contacts)) << b;
  EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{"-1 /friend Bo Rix", "-1 /enemy Bo Rix",
                                                      "-1 /contact remove Bo Rix", "-1 /contact list"}));
  EXPECT_TRUE(rig.TakeRaw().empty());
  EXPECT_TRUE(rig.TakeBytes().empty());
}

TEST_F(Panels, TellFillsTheFieldAndSaysHelloWithControlBytesBlanked) {
  // Each control byte turns into one space, so the length stays the same. The name with a line
  // break and a trailing 0x01 becomes "al pha ", and the space before "hello" then makes two in a
  // row. A line break left in place would end up inside the chat command.
  const struct {
    std::string name, field, said;
  } cases[] = {
      {"alpha", "alpha", "-1 /tell alpha hello"},
      {"al\npha\x01", "al pha ", "-1 /tell al pha  hello"},
      {"%s%s%n", "%s%s%n", "-1 /tell %s%s%n hello"},
  };
  for (const auto& c : cases) {
    rig.Record(263, wt::ContactMsg({3, "", c.name, "", "", ""}));
    rig.ui.Frames(2, contacts);
    // The old content proves that Tell replaces the field instead of adding to it.
    std::snprintf(panels.contactName, sizeof panels.contactName, "%s", "old");
    ASSERT_TRUE(rig.ui.Click("Tell", contacts)) << c.field;
    EXPECT_EQ(std::string(panels.contactName), c.field);
    EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{c.said}));
    EXPECT_TRUE(rig.TakeBytes().empty()) << "Tell is no click on the row";
    ASSERT_TRUE(rig.ui.Click("ADD FRIEND", contacts));
    EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{"-1 /friend " + c.field})) << "the field holds no line break";
  }
}

TEST_F(Panels, AClickSendsTheContactsRecordAndTheHighlightFollowsTheServer) {
  // Two contacts with one label; the raw bytes come back as received.
  wt::Bytes nine = wt::ContactMsg({9, "", "twin", "", "", ""});
  // Fills bytes that no text of this contact uses with a recognisable pattern; at byte 228 it is
  // 1596 modulo 256 = 60. If the panel rebuilt the record from the fields it shows, these bytes
  // would come back as zeros.
  for (std::size_t i = 4; i < 16; ++i) nine[i] = static_cast<std::uint8_t>(i * 7);
  for (std::size_t i = 228; i < nine.size(); ++i) nine[i] = static_cast<std::uint8_t>(i * 7);
  rig.Record(263, nine);
  rig.Record(263, wt::ContactMsg({7, "", "twin", "", "", ""}));
  rig.ui.Frames(2, contacts);
  rig.ui.Mouse(-100, -100);
  rig.ui.Frame(contacts);
  // Contact 9 was recorded first, but the row of contact 7 is the first one, so the rows are
  // ordered by id and not by arrival. rows[0] is 7 and rows[1] is 9 throughout this test.
  auto rows = Exactly("twin ");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0].id, rows[1].id) << "the contact id keeps them apart";
  EXPECT_TRUE(Lit(rows[0])) << "id 7 came last";
  EXPECT_FALSE(Lit(rows[1]));

  ASSERT_TRUE(rig.ui.ClickId(rows[1].id, contacts));
  // The message is 388 bytes long: the id, then bytes 4 to 387 exactly as the server sent them.
  wt::Bytes want(388, 0);
  wt::Put(want, 0, 9);
  std::copy(nine.begin() + 4, nine.begin() + 388, want.begin() + 4);
  EXPECT_EQ(rig.TakeBytes(), (std::vector<std::string>{Row(263, want)}));
  EXPECT_STREQ(panels.contactName, "twin");
  rig.ui.Mouse(-100, -100);
  rig.ui.Frame(contacts);
  rows = Exactly("twin ");
  EXPECT_TRUE(Lit(rows[0])) << "a click alone moves no highlight";
  EXPECT_FALSE(Lit(rows[1]));
  // The same record again makes contact 9 the last one received, and the highlight moves to it.
  // The panel therefore reads the highlight from the world and keeps no selection of its own.
  rig.Record(263, nine);
  rig.ui.Frame(contacts);
  rows = Exactly("twin ");
  EXPECT_FALSE(Lit(rows[0]));
  EXPECT_TRUE(Lit(rows[1])) << "the server's answer does";
  ASSERT_TRUE(rig.ui.ClickId(rows[0].id, contacts));
  // Contact 7 was built from a name alone, so its record is the id, the name at byte 56 and zeros.
  wt::Bytes seven(388, 0);
  wt::Put(seven, 0, 7);
  wt::PutS(seven, 56, "twin");
  EXPECT_EQ(rig.TakeBytes(), (std::vector<std::string>{Row(263, seven)}));
}

// ---- mail ----

TEST_F(Panels, TheMailListMarksUnreadMailAndFollowsTheNextPage) {
  rig.ui.Frame(mail);
  std::string text = rig.ui.Text(mail);
  EXPECT_NE(text.find("No mail (press REFRESH)."), std::string::npos) << text;
  ImGuiWindow* w = Shown("CommNet mail");
  ASSERT_NE(w, nullptr);
  EXPECT_NEAR(w->Size.x, 620, 1);
  EXPECT_NEAR(w->Size.y, 420, 1);
  // Unread mail starts with "* " and read mail with two spaces, so the subjects line up. The entry
  // with mail id 0 is an unused slot of the page and must not make a row.
  rig.Record(304, wt::MailListMsg({{11, "Bo", "Hello"}, {0, "ghost", "skipped"}, {12, "%s%n", "%s%s%n", true}}));
  text = rig.ui.Text(mail);
  EXPECT_EQ(text.find("No mail"), std::string::npos) << text;
  EXPECT_EQ(Exactly("* Hello  - Bo").size(), 1u) << text;
  EXPECT_EQ(Exactly("  %s%s%n  - %s%n").size(), 1u) << text;
  EXPECT_EQ(text.find("skipped"), std::string::npos) << "an entry without a mail id";
  // The second page has only mail 11, now marked as read. Mail 12 must disappear, since a page
  // stands for the whole list and is not merged into the old one.
  rig.Record(304, wt::MailListMsg({{11, "Bo", "Hello", true}}));
  rig.ui.Frame(mail);
  EXPECT_EQ(Exactly("* Hello  - Bo").size(), 0u);
  EXPECT_EQ(Exactly("  Hello  - Bo").size(), 1u) << "read now";
  EXPECT_EQ(Exactly("  %s%s%n  - %s%n").size(), 0u) << "the new page replaces the old";

  ASSERT_TRUE(rig.ui.Click("REFRESH", mail));
  ASSERT_TRUE(rig.ui.Click("DELETE ALL", mail));
  // DELETE ALL is followed by the same request that REFRESH makes, so the list on screen catches
  // up with the server without another click.
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"304 {4242, 1, 0}", "308 {4242, 0, 0}", "304 {4242, 1, 0}"}));
}

TEST_F(Panels, OpeningReplyingAndDeletingAMail) {
  rig.Record(304, wt::MailListMsg({{11, "Bo", "Hello"}, {12, "Cy", "Other"}}));
  // This opened mail arrives while no row is chosen. The pane shows a mail only when its id
  // matches the chosen one, so an answer that comes late for another mail is not shown under the
  // wrong row.
  rig.Record(305, wt::MailOpenMsg(12, 99, "Cy", "Other", "not this one"));
  rig.ui.Frame(mail);
  std::string text = rig.ui.Text(mail);
  EXPECT_EQ(text.find("not this one"), std::string::npos) << "no mail selected: " << text;
  // The click sets the selection at once and asks for the body. Until the body of mail 11 arrives,
  // the world still holds mail 12 and the pane shows no sender.
  ASSERT_TRUE(rig.ui.Click("* Hello  - Bo", mail));
  EXPECT_EQ(panels.mailSel, 11u);
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"305 {4242, 11, 0}"}));
  text = rig.ui.Text(mail);
  EXPECT_EQ(text.find("From "), std::string::npos) << "the opened mail is another: " << text;

  rig.Record(305, wt::MailOpenMsg(11, 4711, "Bo %s", "Hello", "Body %s%s%n text"));
  rig.ui.Frame(mail);
  text = rig.ui.Text(mail);
  EXPECT_NE(text.find("From Bo %s (4711)"), std::string::npos) << text;
  EXPECT_NE(text.find("Body %s%s%n text"), std::string::npos) << text;
  EXPECT_GT(Coloured(Packed(0.95f, 0.75f, 0.25f, 1.0f)), 0) << "the amber subject";
  std::snprintf(panels.mailBody, sizeof panels.mailBody, "%s", "draft");
  // The reply goes to the sender's id 4711, taken from the opened mail and not from the list, and
  // "Re: " is put before the subject. A text already begun in the body must survive.
  ASSERT_TRUE(rig.ui.Click("REPLY", mail));
  EXPECT_STREQ(panels.mailTo, "4711");
  EXPECT_STREQ(panels.mailSubject, "Re: Hello");
  EXPECT_STREQ(panels.mailBody, "draft") << "the body is left as it is";
  EXPECT_TRUE(rig.TakeRaw().empty());

  ASSERT_TRUE(rig.ui.Click("DELETE", mail));
  // The deletion is sent first and the list is asked for after it, so the new page no longer has
  // the mail. The selection is reset without waiting for either answer.
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"307 {4242, 11, 0}", "304 {4242, 1, 0}"}));
  EXPECT_EQ(panels.mailSel, 0u);
  text = rig.ui.Text(mail);
  EXPECT_EQ(text.find("From Bo"), std::string::npos) << "the pane empties at once: " << text;
  EXPECT_EQ(rig.ui.Find("REPLY").size(), 0u);
  EXPECT_EQ(Coloured(Packed(0.95f, 0.75f, 0.25f, 1.0f)), 0);
}

TEST_F(Panels, AReplySubjectIsCutAtAWholeCharacterWithin63Bytes) {
  // "Re: " takes 4 of the 63 bytes, which leaves 59 for the subject. With 58 letters and a
  // two-byte character the total is 64, and cutting at 63 would split the character, so 62 bytes
  // remain. With 57 letters the total is exactly 63 and nothing is lost.
  const struct {
    const char* what;
    std::string subject;
    std::size_t kept;  // bytes of "Re: " + subject
  } cases[] = {
      {"fits", std::string(59, 's'), 63},
      {"plain bytes", std::string(64, 's'), 63},
      {"a two-byte character across the cap", std::string(58, 's') + "\xC3\xA9", 62},
      {"a three-byte character across the cap", std::string(57, 's') + "\xE2\x82\xAC", 61},
      {"a four-byte character across the cap", std::string(56, 's') + "\xF0\x9F\x9A\x80", 60},
      {"a two-byte character ending at the cap", std::string(57, 's') + "\xC3\xA9", 63},
  };
  // Choosing the mail directly spares the list and the click; the pane only needs the selection to
  // match the id of the opened mail.
  panels.mailSel = 5;
  for (const auto& c : cases) {
    rig.Record(305, wt::MailOpenMsg(5, 8, "Bo", c.subject, ""));
    rig.ui.Frame(mail);
    ASSERT_TRUE(rig.ui.Click("REPLY", mail)) << c.what;
    EXPECT_EQ(std::string(panels.mailSubject), ("Re: " + c.subject).substr(0, c.kept)) << c.what;
  }
}

TEST_F(Panels, SendWantsARecipientThatFitsThirtyTwoBits) {
  rig.session.info.name = "Ada Vance";
  // An empty field, text without digits and a plain 0 all read as "no recipient", and so do
  // numbers above 4294967295. A number that does not fit must not be cut to its low bits, or the
  // mail would go to a stranger.
  const struct {
    const char* to;
    std::uint32_t id;  // 0: nothing sent
  } cases[] = {
      {"", 0},
      {"0", 0},
      {"abc", 0},
      {"4294967296", 0},
      {"99999999999999", 0},
      {"4711", 4711},
      {"4294967295", 4294967295u},
  };
  for (const auto& c : cases) {
    std::snprintf(panels.mailTo, sizeof panels.mailTo, "%s", c.to);
    std::snprintf(panels.mailSubject, sizeof panels.mailSubject, "%s", "Re: %s%s%n");
    std::snprintf(panels.mailBody, sizeof panels.mailBody, "%s", "Body\nline two");
    rig.ui.Frame(mail);
    ASSERT_TRUE(rig.ui.Click("SEND", mail)) << c.to;
    const std::vector<std::string> sent = rig.TakeBytes();
    EXPECT_STREQ(panels.mailTo, c.to) << "kept";
    EXPECT_STREQ(panels.mailSubject, "Re: %s%s%n") << "kept";
    // When nothing is sent the body must stay, so that the player can correct the recipient
    // without writing the text again.
    if (c.id == 0) {
      EXPECT_TRUE(sent.empty()) << c.to;
      EXPECT_STREQ(panels.mailBody, "Body\nline two") << c.to << ": the body stays";
      continue;
    }
    // The record holds the own id at 0, the recipient at 4, the sender's name at 16, the subject
    // at 136 and the body at 204. After a successful send only the body is cleared; recipient and
    // subject stay in their fields.
    wt::Bytes want(1228, 0);
    wt::Put(want, 0, 4242);
    wt::Put(want, 4, c.id);
    wt::PutS(want, 16, "Ada Vance");
    wt::PutS(want, 136, "Re: %s%s%n");
    wt::PutS(want, 204, "Body\nline two");
    EXPECT_EQ(sent, (std::vector<std::string>{Row(306, want)})) << c.to;
    EXPECT_STREQ(panels.mailBody, "") << c.to;
  }
  EXPECT_TRUE(rig.TakeRaw().empty());
  // The field still holds the last recipient, and typing would add to it.
  panels.mailTo[0] = 0;
  Type("##to", "47a11", mail);
  EXPECT_STREQ(panels.mailTo, "4711") << "digits only";
}

// ---- the crew window ----

// Runs first of the crew tests: the person chosen lives as long as the program.
TEST_F(Panels, PeopleWithinTwelveTilesAreListedAndTheChoiceStays) {
  // Positions are in units of which 100 make a tile, so the limit of 12 tiles is 1200 units. The
  // diagonal person is 720 and 960 away, which is exactly 1200 and still inside, while 1201 is
  // outside. The own avatar and the object of another kind are left out at any distance.
  rig.session.info.x = 6400;
  rig.session.info.z = 6400;
  rig.Record(111, wt::OwnShipRecord(4242));
  rig.Record(115, wt::ObjectAt(5, 4242, 6400, 6400, "Ada", "Vance"));             // the own avatar
  rig.Record(115, wt::ObjectAt(5, 501, 7600, 6400, "Near", ""));                  // 12 tiles
  rig.Record(115, wt::ObjectAt(5, 502, 6400 + 720, 6400 - 960, "Diagonal", ""));  // 12 tiles
  rig.Record(115, wt::ObjectAt(5, 503, 6400, 7650, "Far", ""));                   // 12.5 tiles
  rig.Record(115, wt::ObjectAt(5, 504, 6400, 6400 + 1201, "Almost", ""));
  rig.Record(115, wt::ObjectAt(2, 505, 6400, 6400));  // not a person
  rig.Record(115, wt::ObjectAt(5, 506, 6500, 6400, "Near", ""));
  rig.Record(115, wt::ObjectAt(5, 507, 6400, 6300, "%s%s%n", ""));
  rig.ui.Frame(crew);
  EXPECT_NE(rig.ui.Text(crew).find("{ nobody }"), std::string::npos);
  // The position list has a choice and the own ship is known, so the lack of a person is what
  // keeps both buttons from sending.
  ASSERT_TRUE(rig.ui.Click("INVITE", crew));
  ASSERT_TRUE(rig.ui.Click("ASSIGN AS", crew));
  EXPECT_TRUE(rig.TakeRaw().empty()) << "nobody chosen: nothing sent";

  OpenPersons();
  std::vector<std::string> listed;
  for (const auto& it : rig.ui.Items())
    if (it.label.find("###person") != std::string::npos) listed.push_back(test::Shows(it.label));
  // The two people called Near are separate rows. The list shows names only, so the id behind
  // "###person" is what keeps them apart for ImGui.
  EXPECT_EQ(listed, (std::vector<std::string>{"Near", "Diagonal", "Near", "%s%s%n"}));
  const auto near = Exactly("Near");
  ASSERT_EQ(near.size(), 2u);
  EXPECT_NE(near[0].id, near[1].id);
  ASSERT_TRUE(rig.ui.ClickId(near[1].id, crew));
  rig.ui.Frame(crew);
  EXPECT_NE(rig.ui.Text(crew).find("{ Near }"), std::string::npos);
  ASSERT_TRUE(rig.ui.Click("INVITE", crew));
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"357 {506}"})) << "the second Near";

  // ASSIGN AS through the list, then every position.
  const auto assign = rig.ui.Find("ASSIGN AS");
  ASSERT_EQ(assign.size(), 1u);
  // This combo can only be reached by its position as well, 90 pixels right of the button.
  // "Trainee" is the last of its eight entries, index 7.
  rig.ui.Click(assign[0].max.x + 90, assign[0].Centre().y, crew);  // the position list right of it
  rig.ui.Frame(crew);
  ASSERT_TRUE(rig.ui.Click("Trainee", crew));
  EXPECT_EQ(panels.assignPos, 7);
  ASSERT_TRUE(rig.ui.Click("ASSIGN AS", crew));
  // The message carries the ship, the chosen person and the code of the position. The last 20 is
  // the code for Trainee and only happens to equal the first number.
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"223 {20, 4242, 506, 20}"}));
  // The codes in the order of the list. They match the position numbers that the roster rows
  // translate into names, from 3000 for the commanding officer to 20 for a trainee.
  const std::uint32_t codes[8] = {3000, 2000, 1007, 507, 107, 100, 1, 20};
  for (int i = 0; i < 8; ++i) {
    panels.assignPos = i;
    rig.ui.Frame(crew);
    ASSERT_TRUE(rig.ui.Click("ASSIGN AS", crew));
    EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"223 {20, 4242, 506, " + std::to_string(codes[i]) + "}"})) << i;
  }
  // One above the highest 32-bit number. The field is not empty, so the own ship 4242 is not used
  // in its place, and the button sends nothing.
  std::snprintf(panels.shipIdText, sizeof panels.shipIdText, "%s", "4294967296");
  rig.ui.Frame(crew);
  ASSERT_TRUE(rig.ui.Click("ASSIGN AS", crew));
  EXPECT_TRUE(rig.TakeRaw().empty()) << "no ship id: nothing sent";
  panels.shipIdText[0] = 0;

  // The person walks away, then leaves: the choice stays.
  rig.Record(115, wt::ObjectAt(5, 506, 90000, 6400, "Near", ""));
  rig.ui.Frame(crew);
  EXPECT_NE(rig.ui.Text(crew).find("{ Near }"), std::string::npos);
  // After this the world no longer has the object, so its name cannot be looked up and the box
  // shows nobody. The chosen id itself is kept, and INVITE still sends 506.
  rig.Record(116, wt::Op116(11, 506));
  rig.ui.Frame(crew);
  EXPECT_NE(rig.ui.Text(crew).find("{ nobody }"), std::string::npos);
  ASSERT_TRUE(rig.ui.Click("INVITE", crew));
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"357 {506}"}));
}

TEST_F(Panels, DistancesToThePersonListAreTakenBeyondTheIntRange) {
  // The positions are at the two ends of the signed range, 4294967295 units apart. The lowest int
  // is written as a subtraction, because 2147483648 does not fit an int literal. The other person
  // is 1100 units away, within the 1200 of the list, and shows that the far one was left out for
  // its distance.
  rig.session.info.x = 2147483647;
  rig.session.info.z = 0;
  rig.Record(115, wt::ObjectAt(5, 601, -2147483647 - 1, 0, "Wrapped", ""));  // an int difference would be -1
  rig.Record(115, wt::ObjectAt(5, 602, 2147483647 - 1100, 0, "Close", ""));
  rig.ui.Frame(crew);
  OpenPersons();
  EXPECT_EQ(Exactly("Wrapped").size(), 0u);
  EXPECT_EQ(Exactly("Close").size(), 1u);
}

TEST_F(Panels, RosterGoesToTheFieldsShipTheOwnShipOrChat) {
  ImGuiWindow* w = nullptr;
  // A typed id comes first, then the own ship, and without either the button says /crew in chat. A
  // field that holds 0 or too large a number counts as typed, so it leads to /crew even though the
  // own ship is known.
  const struct {
    const char* what;
    std::uint32_t ownShip;  // recorded when not 0
    const char* field;
    const char* hint;
    const char* raw;  // null: "/crew" said instead
  } cases[] = {
      {"no ship at all", 0, "", "{ ship id } ship id", nullptr},
      {"a typed ship", 0, "77", "{ 77 } ship id", "223 {19, 77, 0, 0}"},
      {"the own ship", 4242, "", "{ 4242 } ship id", "223 {19, 4242, 0, 0}"},
      {"a typed ship before the own", 4242, "77", "{ 77 } ship id", "223 {19, 77, 0, 0}"},
      {"a typed 0", 4242, "0", "{ 0 } ship id", nullptr},
      {"beyond 32 bits", 4242, "4294967296", "{ 4294967296 } ship id", nullptr},
      {"the highest id", 4242, "4294967295", "{ 4294967295 } ship id", "223 {19, 4294967295, 0, 0}"},
  };
  for (const auto& c : cases) {
    // The own ship stays recorded for the rest of the test, so the two cases without one have to
    // come first.
    if (c.ownShip) rig.Record(111, wt::OwnShipRecord(c.ownShip));
    std::snprintf(panels.shipIdText, sizeof panels.shipIdText, "%s", c.field);
    const std::string text = rig.ui.Text(crew);
    EXPECT_NE(text.find(c.hint), std::string::npos) << c.what << ": " << text;
    ASSERT_TRUE(rig.ui.Click("ROSTER", crew));
    EXPECT_EQ(rig.TakeRaw(), c.raw ? std::vector<std::string>{c.raw} : std::vector<std::string>{}) << c.what;
    EXPECT_EQ(rig.TakeSaid(), c.raw ? std::vector<std::string>{} : std::vector<std::string>{"-1 /crew"}) << c.what;
    w = Shown("Crew roster & recruiting");
  }
  ASSERT_NE(w, nullptr);
  EXPECT_NEAR(w->Size.x, 620, 1);
  EXPECT_NEAR(w->Size.y, 420, 1);
  panels.shipIdText[0] = 0;
  Type("ship id", "7x7", crew);
  EXPECT_STREQ(panels.shipIdText, "77") << "digits only";
  ASSERT_TRUE(rig.ui.Click("/crew", crew));
  ASSERT_TRUE(rig.ui.Click("/myships", crew));
  EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{"-1 /crew", "-1 /myships"}));
}

TEST_F(Panels, AnInvitationIsAcceptedOrDeclined) {
  const ImU32 amber = Packed(0.95f, 0.75f, 0.25f, 1.0f);
  // Declining is a local matter that clears the invitation and sends nothing; accepting sends
  // message 358 with a 1. Either way the line and both buttons must be gone in the next frame, so
  // one invitation cannot be answered twice.
  const struct {
    const char* button;
    std::vector<std::string> raw;
  } cases[] = {{"Decline", {}}, {"ACCEPT", {"358 {1}"}}};
  for (const auto& c : cases) {
    rig.Record(357, wt::InviteMsg("Bo %s%s%n", "Wanderer"));
    const std::string text = rig.ui.Text(crew);
    EXPECT_NE(text.find("Bo %s%s%n invites you to join the crew of the Wanderer"), std::string::npos) << text;
    EXPECT_GT(Coloured(amber), 0) << c.button;
    ASSERT_TRUE(rig.ui.Click(c.button, crew));
    EXPECT_EQ(rig.TakeRaw(), c.raw) << c.button;
    EXPECT_TRUE(rig.TakeSaid().empty());
    EXPECT_FALSE(rig.session.world.RecruitState().invited) << c.button;
    const std::string after = rig.ui.Text(crew);
    EXPECT_EQ(after.find("invites you"), std::string::npos) << c.button << ": " << after;
    EXPECT_EQ(rig.ui.Find("ACCEPT").size(), 0u);
    EXPECT_EQ(rig.ui.Find("Decline").size(), 0u);
    EXPECT_EQ(Coloured(amber), 0) << c.button;
  }
  // There is room for one invitation only: the second replaces the first, and an answer then
  // belongs to the Lantern.
  rig.Record(357, wt::InviteMsg("Cy", "Drifter"));
  rig.Record(357, wt::InviteMsg("Di", "Lantern"));
  const std::string text = rig.ui.Text(crew);
  EXPECT_NE(text.find("Di invites you to join the crew of the Lantern"), std::string::npos) << "the later one";
  EXPECT_EQ(text.find("Drifter"), std::string::npos);
}

TEST_F(Panels, CanIRecruitAsksWithTheOwnIdAndPlanet) {
  rig.session.info.planet = 31;
  std::string text = rig.ui.Text(crew);
  EXPECT_NE(text.find("(ask the server)"), std::string::npos) << text;
  ASSERT_TRUE(rig.ui.Click("CAN I RECRUIT?", crew));
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"356 {4242, 31}"}));
  // A positive answer changes the hint next to the button. A later negative one must bring the
  // first hint back, so the panel shows the latest answer and does not keep an earlier yes.
  rig.Record(356, wt::RecruitAnswerMsg(true));
  text = rig.ui.Text(crew);
  EXPECT_NE(text.find("recruit button enabled"), std::string::npos) << text;
  rig.Record(356, wt::RecruitAnswerMsg(false));
  text = rig.ui.Text(crew);
  EXPECT_NE(text.find("(ask the server)"), std::string::npos) << text;
}

TEST_F(Panels, RosterRowsNameRanksAndPositions) {
  std::string text = rig.ui.Text(crew);
  EXPECT_NE(text.find("No roster yet (ROSTER needs your ship id; /crew lists it in chat)."), std::string::npos) << text;
  // Ranks without a name are shown as their number, up to the highest 32-bit value. Positions are
  // grouped from 1000, 500 and 100, and the last digit picks the department: 1007, 507 and 107 are
  // all engineering. The neighbours 999, 1008, 499 and 108 lie outside the groups and read "crew",
  // as do 0 and a negative number.
  const struct {
    std::uint32_t rank;
    std::int32_t position;
    const char* rankName;
    const char* posName;
  } cases[] = {
      {37, 1, "Ensign", "Passenger"},
      {950, 10, "Recruit", "VIP Passenger"},
      {952, 20, "Crewman", "Trainee"},
      {2000, 2000, "Executive Officer", "Executive Officer"},
      {3000, 3000, "Commanding Officer", "Commanding Officer"},
      {951, 1003, "951", "Chief Communications Officer"},
      {0, 1007, "0", "Chief Engineering Officer"},
      {4294967295u, 1000, "4294967295", "Chief Helm Officer"},
      {1, 507, "1", "Engineering Officer"},
      {1, 500, "1", "Helm Officer"},
      {1, 107, "1", "Engineering Crewman"},
      {1, 101, "1", "Operations Crewman"},
      {1, 100, "1", "Able Crewman"},
      {1, 999, "1", "crew"},
      {1, 108, "1", "crew"},
      {1, 499, "1", "crew"},
      {1, 1008, "1", "crew"},
      {1, -1, "1", "crew"},
      {1, 0, "1", "crew"},
  };
  for (const auto& c : cases) {
    rig.Record(223, wt::RosterMsg(0, {{31, c.rank, "Ada", "Vance", c.position, 1}}));
    text = rig.ui.Text(crew);
    const std::vector<std::string> lines = Lines(text);
    const auto row = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.find("Ada Vance") != std::string::npos; });
    ASSERT_NE(row, lines.end()) << text;
    // The spaces on both sides make this a match of the whole cell. Without them a rank of 1 would
    // also be found inside any longer number of the row.
    EXPECT_NE(row->find(std::string(" ") + c.rankName + " "), std::string::npos) << c.rank << ": " << *row;
    EXPECT_NE(row->find(std::string(" ") + c.posName + " "), std::string::npos) << c.position << ": " << *row;
    EXPECT_NE(row->find("ONBOARD"), std::string::npos) << *row;
    EXPECT_EQ(text.find("No roster yet"), std::string::npos);
  }
}

TEST_F(Panels, DismissSendsTheRostersShipOrTheFieldsAndRowsStayApart) {
  rig.Record(111, wt::OwnShipRecord(4242));
  // The ship named by the roster wins over the field, so a dismissal goes to the ship whose crew
  // is on screen, even when another id has been typed since. Only a roster without a ship falls
  // back to the field and then to the own ship.
  const struct {
    const char* what;
    std::uint32_t header;
    const char* field;
    std::uint32_t ship;
  } cases[] = {
      {"the roster's ship", 900, "77", 900},
      {"roster ship 0: the field", 0, "77", 77},
      {"roster ship 0, no field: the own ship", 0, "", 4242},
  };
  for (const auto& c : cases) {
    rig.Record(223, wt::RosterMsg(c.header, {{31, 952, "Bo", "Rix", 100, 0}, {32, 952, "Bo", "Rix", 100, 1}}));
    std::snprintf(panels.shipIdText, sizeof panels.shipIdText, "%s", c.field);
    rig.ui.Frame(crew);
    const std::string text = rig.ui.Text(crew);
    EXPECT_NE(text.find("ABSENT"), std::string::npos) << text;
    EXPECT_NE(text.find("ONBOARD"), std::string::npos) << text;
    const auto dismiss = Exactly("Dismiss");
    ASSERT_EQ(dismiss.size(), 2u);
    // Both people have the same name and each row has its own Dismiss button. The second must send
    // person 32; with one shared id ImGui could not tell the buttons apart.
    ASSERT_TRUE(rig.ui.ClickId(dismiss[1].id, crew));
    EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"223 {20, " + std::to_string(c.ship) + ", 32, 4294967295}"}))
        << c.what;
  }
  const auto rows = Exactly("Bo Rix");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0].id, rows[1].id);
  ASSERT_TRUE(rig.ui.ClickId(rows[1].id, crew));
  // The selection in the roster is a row index kept by the panel, unlike the highlight in the
  // contacts, which follows the server.
  EXPECT_EQ(panels.rosterRow, 1);
  rig.ui.Mouse(-100, -100);
  rig.ui.Frame(crew);
  EXPECT_TRUE(Lit(Exactly("Bo Rix")[1]));
  EXPECT_FALSE(Lit(Exactly("Bo Rix")[0]));
  EXPECT_TRUE(rig.TakeRaw().empty()) << "choosing a row sends nothing";
}

// ---- names with hash marks ----

TEST_F(Panels, ServerNamesWithHashMarksShowWholeOneRowEach) {
  rig.session.info.x = 6400;
  rig.session.info.z = 6400;
  // ImGui hides everything after "##" in a label and takes "###" as the start of the id. Names
  // from the server may contain either, so the panels have to break up those marks while the text
  // still reads the same.
  const std::string sender(120, 's');  // the whole field
  rig.Record(263, wt::ContactMsg({1, "", "Ann##Smith", "", "", ""}));
  rig.Record(263, wt::ContactMsg({2, "Dr.", "###x", "", "", ""}));
  rig.Record(263, wt::ContactMsg({3, "", "###x", "Bo#", "", ""}));
  // The same mail id twice on one page, and the same person twice in the roster below. The id
  // alone would give two rows one identity, so something else, such as the row's place, has to be
  // part of it.
  rig.Record(304, wt::MailListMsg({{11, sender, "Hi###x"}, {11, "Bo##Rix", "Hi###x"}}));
  rig.Record(115, wt::ObjectAt(5, 501, 6500, 6400, "Cy##Wu", ""));
  rig.Record(115, wt::ObjectAt(5, 502, 6400, 6500, "###x", ""));
  rig.Record(223, wt::RosterMsg(0, {{31, 952, "Di##", "###x", 100, 0}, {31, 952, "Di##", "###x", 100, 0}}));
  const struct {
    const char* what;
    const Draw& draw;
    const char* id;
    std::vector<std::string> rows;  // shown in this order
  } cases[] = {
      {"contacts", contacts, "###contact", {"Ann##Smith ", "Dr. ###x ", "###x Bo#"}},
      {"mail of one id twice", mail, "###mail", {"* Hi###x  - " + sender, "* Hi###x  - Bo##Rix"}},
      {"roster of one id twice", crew, "###crew", {"Di## ###x", "Di## ###x"}},
  };
  for (const auto& c : cases) {
    rig.ui.Frame(c.draw);
    const std::string text = test::Plain(rig.ui.Text(c.draw));
    // Each search starts behind the previous hit. That proves the order and also that a repeated
    // text is really there twice, as the two equal roster rows require.
    std::size_t at = 0;
    for (const std::string& r : c.rows) {
      const std::size_t next = text.find(r, at);
      ASSERT_NE(next, std::string::npos) << c.what << ": " << r << " in\n" << text;
      at = next + r.size();
    }
    // The count says how many rows were drawn and the set says how many different ids they had.
    // Both must equal the number of expected rows.
    std::set<unsigned> ids;
    std::size_t n = 0;
    for (const auto& it : rig.ui.Items())
      if (it.label.find(c.id) != std::string::npos) {
        ++n;
        ids.insert(it.id);
      }
    EXPECT_EQ(n, c.rows.size()) << c.what;
    EXPECT_EQ(ids.size(), c.rows.size()) << c.what << ": one id per row";
  }
  OpenPersons();
  EXPECT_EQ(Exactly("Cy##Wu").size(), 1u);
  const auto other = Exactly("###x");
  ASSERT_EQ(other.size(), 1u);
  // Choosing the person whose name is nothing but "###x" checks two things: the closed box shows
  // the whole name, and the invitation goes to object 502.
  ASSERT_TRUE(rig.ui.ClickId(other[0].id, crew));
  EXPECT_NE(test::Plain(rig.ui.Text(crew)).find("{ ###x }"), std::string::npos) << "the chosen one's whole name";
  ASSERT_TRUE(rig.ui.Click("INVITE", crew));
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"357 {502}"}));
}

// ---- the message monitor ----

TEST_F(Panels, TheMonitorListsIdsWithTheirCountsAndMarksTheUndecoded) {
  // Two bodies of 5 and 9 bytes under one id: the row must show a count of 2 and the size of the
  // last one, 9.
  rig.Record(0x0E3, wt::Zeros(5));
  rig.Record(0x0E3, wt::Zeros(9));
  rig.Record(149, wt::SignMsg(5, "Welcome"));
  // The test needs one id that the world does not decode and one that it does. If decoding for
  // 0x0E3 is ever added, it stops here and another id has to be chosen.
  ASSERT_FALSE(rig.session.world.Inspector().at(0x0E3).decoded);
  ASSERT_TRUE(rig.session.world.Inspector().at(149).decoded);
  std::string text = rig.ui.Text(messages);
  ImGuiWindow* w = Shown("Messages from the server  (developer)");
  ASSERT_NE(w, nullptr);
  EXPECT_NEAR(w->Size.x, 700, 1);
  EXPECT_NEAR(w->Size.y, 460, 1);
  EXPECT_NE(text.find("2 ids seen; undecoded ones are what the new client still ignores"), std::string::npos) << text;
  EXPECT_NE(text.find("Pick an id. Last body shown as hex + ASCII."), std::string::npos) << text;
  const std::vector<std::string> lines = Lines(text);
  const auto row = std::find_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.find("0x0e3") != std::string::npos; });
  ASSERT_NE(row, lines.end()) << text;
  EXPECT_NE(row->find("| 0x0e3 ? | 2 | 9 |"), std::string::npos) << *row;
  ASSERT_EQ(Exactly("0x0e3 ?").size(), 1u);
  ASSERT_EQ(Exactly("0x095").size(), 1u) << "decoded: no mark";

  ASSERT_TRUE(rig.ui.Click("0x0e3 ?", messages));
  EXPECT_EQ(panels.msgSel, 0x0E3u);
  text = rig.ui.Text(messages);
  EXPECT_NE(text.find("0x0e3: 2 received, last body 9 bytes (NOT decoded - a gap to fill)"), std::string::npos) << text;
  EXPECT_EQ(text.find("Pick an id"), std::string::npos);

  // Selects the decoded id 149, which is 0x095, before the filter hides its row. The filter works
  // on the list only: the details of the chosen id and the total of ids seen stay.
  ASSERT_TRUE(rig.ui.Click("0x095", messages));
  ASSERT_TRUE(rig.ui.Click("only undecoded", messages));
  EXPECT_TRUE(panels.onlyUndecoded);
  text = rig.ui.Text(messages);
  EXPECT_EQ(Exactly("0x095").size(), 0u) << "decoded ids are hidden";
  EXPECT_EQ(Exactly("0x0e3 ?").size(), 1u);
  EXPECT_NE(text.find("0x095: 1 received, last body 260 bytes (decoded)"), std::string::npos)
      << "the selected one stays: " << text;
  EXPECT_NE(text.find("2 ids seen"), std::string::npos) << "the count is of every id";
}

TEST_F(Panels, TheHexDumpShowsSixteenBytesALineUpTo07f0) {
  // The display and the window are made tall so that the 128 lines of the longest dump fit without
  // scrolling. The frame in between creates the window, which has to exist before its size can be
  // set by name.
  rig.ui.Size(1280, 2600);
  rig.ui.Frame(messages);
  ImGui::SetWindowSize("Messages from the server  (developer)", ImVec2(700, 2500));
  // Bytes 0x20 to 0x7E are shown as characters and the rest as dots, so both ends are here with
  // their neighbours 0x1F and 0x7F. The second line has 4 bytes; the 12 missing ones take 3
  // columns each, hence the 36 spaces that keep the text column in place.
  const wt::Bytes twenty = {0x41, 0x0A, 0x7E, 0x7F, 0x20, 0x1F, 0xFF, 0x00, 'a', 'b',
                            'c',  'd',  'e',  'f',  'g',  'h',  'i',  'j',  'k', 'l'};
  wt::Bytes big(5000);
  // Each byte holds the low part of its own offset. The dump stops after 128 lines of 16 bytes,
  // 2048 in all, so the last line starts at 0x07F0 and reads f0 to ff.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i);
  const struct {
    const char* what;
    std::uint32_t id;
    wt::Bytes body;
    std::vector<std::string> first;  // the first lines of the dump
    std::size_t lines;
    const char* last;  // start of the last line
  } cases[] = {
      {"20 bytes",
       0x300,
       twenty,
       {"0000  41 0a 7e 7f 20 1f ff 00 61 62 63 64 65 66 67 68  A.~. ...abcdefgh",
        "0010  69 6a 6b 6c " + std::string(36, ' ') + " ijkl"},
       2,
       "0010  "},
      {"16 bytes", 0x301, wt::Bytes(twenty.begin(), twenty.begin() + 16), {}, 1, "0000  "},
      {"5000 bytes", 0x302, big, {}, 128, "07f0  f0 f1 f2 f3 f4 f5 f6 f7 f8 f9 fa fb fc fd fe ff  "},
      {"empty", 0x303, {}, {}, 0, nullptr},
  };
  for (const auto& c : cases) {
    rig.Record(c.id, c.body);
    panels.msgSel = c.id;
    const std::string text = rig.ui.Text(messages);
    char summary[96];
    std::snprintf(summary, sizeof summary, "0x%03x: 1 received, last body %zu bytes (NOT decoded - a gap to fill)",
                  c.id, c.body.size());
    EXPECT_NE(text.find(summary), std::string::npos) << c.what << ": " << text;
    // Picks the dump lines out of the window's text: four characters of offset, two spaces, and a
    // hex digit at the start. The summary line does not match, because it has no gap at that
    // place.
    std::vector<std::string> dump;
    for (const std::string& l : Lines(text))
      if (l.size() > 6 && l.compare(4, 2, "  ") == 0 && std::isxdigit(static_cast<unsigned char>(l[0])))
        dump.push_back(l);
    ASSERT_EQ(dump.size(), c.lines) << c.what << ": " << text;
    for (std::size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(dump[i], c.first[i]) << c.what << " line " << i;
    if (c.last) { EXPECT_EQ(dump.back().rfind(c.last, 0), 0u) << c.what << ": " << dump.back(); }
  }
}

TEST_F(Panels, TheMonitorsFrameWithThreeHundredFullBodies) {
  // Kept as it is: the window copies the whole inspector, 16 KiB a body, every frame.
  const auto timed = [&](int frames) {
    // Returns the average over the frames, in milliseconds, which evens out the jitter of single
    // frames.
    const auto t0 = std::chrono::steady_clock::now();
    rig.ui.Frames(frames, messages);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / frames;
  };
  // The harness does not record while the time is taken, so that its own work on items and text is
  // not measured. Recording is turned on again before the text is read at the end.
  rig.ui.Record(false);
  // The frames before each measurement let the window settle, so that its first appearance and the
  // growth of buffers stay out of the average.
  rig.ui.Frames(3, messages);
  const double empty = timed(30);
  // 300 bodies of 16384 bytes are 4915200 bytes, about 4.7 MiB held by the inspector.
  for (std::uint32_t id = 0; id < 300; ++id) rig.Record(0x1000 + id, wt::Bytes(16384, 0x5A));
  panels.msgSel = 0x1000;
  rig.ui.Frames(3, messages);
  const double full = timed(30);
  rig.ui.Record(true);
  // The times are printed and stored with the test result but not compared with a limit, since
  // they depend on the machine. What can fail here is the count of ids.
  std::printf("message monitor frame: %.3f ms empty, %.3f ms with 300 ids of 16 KiB\n", empty, full);
  RecordProperty("empty_ms", std::to_string(empty));
  RecordProperty("full_ms", std::to_string(full));
  const std::string text = rig.ui.Text(messages);
  EXPECT_NE(text.find("300 ids seen"), std::string::npos);
}

// ---- all four ----

TEST_F(Panels, TheCloseBoxClearsEachWindowsFlag) {
  const struct {
    const char* window;
    Draw draw;
    bool* flag;
  } cases[] = {
      {"Contacts", contacts, &contactsOpen},
      {"CommNet mail", mail, &mailOpen},
      {"Crew roster & recruiting", crew, &crewOpen},
      {"Messages from the server  (developer)", messages, &messagesOpen},
  };
  for (const auto& c : cases) {
    // The window must have been drawn before its close box can be found. Each flag belongs to one
    // window, so a click that cleared another's flag would leave this one true and fail.
    rig.ui.Frames(2, c.draw);
    ClickClose(c.window, c.draw);
    EXPECT_FALSE(*c.flag) << c.window;
  }
}

// ---- the look and the heap ----

TEST_F(Panels, EveryWindowButThePopupWearsTheConsoleLook) {
  // These four windows only appear when the world holds something for them; the others are opened
  // by the fixture's flags.
  rig.Record(352, wt::PadMsg(1, "pad"));
  rig.Record(165, wt::KeypadMsg(0, 1, true, 0));
  rig.Record(269, wt::WordsMsg({2, 3}));
  rig.Record(342, wt::PopupMsg("Notice", "text"));
  // The popup needs a scan to become pending. Its result is of no interest here.
  panels.Pump(rig.session);
  const ImU32 bg = Packed(0.012f, 0.024f, 0.047f, 0.97f);
  const struct {
    const char* window;
    Draw draw;
    bool look;
  } cases[] = {
      {"###datapad", pad, true},
      {"Door keypad", keypad, true},
      {"###teach", teach, true},
      {"Emotes", emotes, true},
      {"Household terminal", house, true},
      {"Server message", popup, false},
      {"Contacts", contacts, true},
      {"CommNet mail", mail, true},
      {"Crew roster & recruiting", crew, true},
      {"Messages from the server  (developer)", messages, true},
  };
  for (const auto& c : cases) {
    // A collapsed window takes a different way through the code, as ImGui's Begin then returns
    // false. A panel that left early without popping its colours would pass the open case and fail
    // this one.
    for (bool collapsed : {false, true}) {
      int colours = -1, vars = -1;
      const Draw draw = [&] {
        if (collapsed) ImGui::SetNextWindowCollapsed(true);
        c.draw();
        // The stacks are read right after the window's code and still inside the frame. Anything
        // left on them here would colour the windows drawn after it.
        colours = ImGui::GetCurrentContext()->ColorStack.Size;
        vars = ImGui::GetCurrentContext()->StyleVarStack.Size;
      };
      rig.ui.Frames(2, draw);
      EXPECT_EQ(colours, 0) << c.window << (collapsed ? " collapsed" : "") << ": every colour popped";
      EXPECT_EQ(vars, 0) << c.window << (collapsed ? " collapsed" : "");
      ImGuiWindow* w = Shown(c.window);
      ASSERT_NE(w, nullptr) << c.window;
      // A collapsed window draws only its title bar, so there is no background to look for.
      if (collapsed) continue;
      int n = 0;
      // Looks only at this window's own vertices, so another window in the same colour cannot make
      // the check pass.
      for (const ImDrawVert& v : w->DrawList->VtxBuffer) n += v.col == bg;
      EXPECT_EQ(n > 0, c.look) << c.window;
    }
  }
}

TEST_F(Panels, AnIdleScanAllocatesNoMoreAfterAThousandMessagesThanAfterNone) {
  // 300 characters do not fit the internal buffer of a std::string, so each copy of this text
  // costs an allocation that the counter sees.
  const std::string longText(300, 'y');
  rig.Record(149, wt::SignMsg(1, longText));
  rig.Record(342, wt::PopupMsg("A popup title that is long", longText));
  rig.Record(357, wt::InviteMsg("An inviter with a long name", "A ship with a long name"));
  // Recording is off because the harness's own strings would otherwise allocate during the frame.
  rig.ui.Record(false);
  const auto idle = [&] {
    long count = 0;
    rig.ui.Frame([&] {
      // The counter is reset and switched on just around the ten scans, so the frame's own work
      // before and after them is not counted. Ten scans in one frame make a small cost per scan
      // easier to see.
      test::g_newCount = 0;
      test::g_countNew = true;
      for (int i = 0; i < 10; ++i) panels.Pump(rig.session);
      test::g_countNew = false;
      count = test::g_newCount.load();
    });
    return count;
  };
  // This scan takes in the three messages recorded above, so that the measurement starts from a
  // state with nothing new.
  Pump();
  const long before = idle();
  // A thousand messages are added and taken in by one scan, of which six toasts remain. If an idle
  // scan copied the list of messages to look for new ones, its allocations would now be higher
  // than before.
  for (std::uint32_t i = 0; i < 1000; ++i) rig.Record(225, wt::One(1000 + i));
  EXPECT_TRUE(Pump());
  EXPECT_EQ(panels.toasts.size(), 6u);
  const long after = idle();
  EXPECT_LE(after, before) << "an idle scan copies no old entries";
  rig.ui.Record(true);
}

TEST_F(Panels, TheContactsAndTheMonitorCopyTheirTablesOnlyWhenTheyChanged) {
  rig.Record(263, wt::ContactMsg({3, "A rank", "A contact with a long name", "of a long place", "Kesh", "2290"}));
  rig.Record(0x0E3, wt::Bytes(3000, 7));
  panels.msgSel = 0x0E3;
  const struct {
    const char* what;
    Draw draw;
    std::function<void()> change;
    const char* shown;  // text the change brings
  } cases[] = {
      {"contacts", contacts,
       [&] {
         rig.Record(263, wt::ContactMsg({4, "", "Another contact", "", "", "", 0x10000, 1000}));
       },
       "Another contact"},
      {"message monitor", messages, [&] { rig.Record(0x0E3, wt::Bytes(40, 9)); },
       "0x0e3: 2 received, last body 40 bytes"},
  };
  rig.ui.Record(false);
  for (const auto& c : cases) {
    // The first frames may still allocate, as the tables are copied and ImGui's buffers grow. Only
    // the frame after them has to manage without.
    rig.ui.Frames(3, c.draw);
    long n = 0;
    rig.ui.Frame([&] {
      test::g_newCount = 0;
      test::g_countNew = true;
      c.draw();
      test::g_countNew = false;
      n = test::g_newCount.load();
    });
    EXPECT_EQ(n, 0) << c.what << ": nothing changed, nothing copied";
    // The other half of the rule: a panel that kept its copy for good would also allocate nothing,
    // so a change must show in the very next frame.
    c.change();
    rig.ui.Record(true);
    const std::string text = rig.ui.Text(c.draw);
    rig.ui.Record(false);
    EXPECT_NE(text.find(c.shown), std::string::npos) << c.what << ": " << text;
  }
  rig.ui.Record(true);
}

TEST_F(Panels, ASteadyFrameAllocatesNoMoreThanItsCopyOuts) {
  // The long text and the long names make copies visible to the allocation count, as short strings
  // would be stored without the heap.
  const std::string longText(300, 'z');
  rig.Record(352, wt::PadMsg(1, longText));
  rig.Record(165, wt::KeypadMsg(0, 1, true, 0));
  rig.Record(269, wt::WordsMsg({2, 3}));
  wt::Residence r;
  r.id = 5;
  r.owner = "An owner with a long name";
  r.leased = 1700000000;
  rig.Record(264, wt::HouseMsg(r));
  rig.Record(263, wt::ContactMsg({3, "A rank", "A contact with a long name", "of a long place", "Kesh", "2290"}));
  rig.Record(263, wt::ContactMsg({4, "", "Another contact", "", "", "", 0x10000, 1000}));
  rig.Record(304,
             wt::MailListMsg({{11, "A sender with a long name", "A subject that is long"}, {12, "Bo", "Hi", true}}));
  rig.Record(305, wt::MailOpenMsg(11, 4711, "A sender with a long name", "A subject that is long", longText));
  // With a mail chosen here and an id chosen in the monitor below, both windows also draw their
  // detail panes, the costlier way through their code.
  panels.mailSel = 11;
  rig.Record(111, wt::OwnShipRecord(4242, "A ship with a long name"));
  rig.Record(
      223, wt::RosterMsg(0, {{31, 951, "A long first name", "A long last name", 1003, 1}, {32, 37, "Bo", "Rix", 999}}));
  rig.Record(357, wt::InviteMsg("An inviter with a long name", "A ship with a long name"));
  rig.session.info.name = "A player with a long name";
  rig.Record(115, wt::ObjectAt(5, 501, 0, 0, "A person with a long name", "and more"));
  rig.Record(0x0E3, wt::Bytes(3000, 7));
  panels.msgSel = 0x0E3;
  net::World& world = rig.session.world;
  const struct {
    const char* what;
    const char* title;  // a popup first
    Draw draw;
    // The same data fetched from the world without drawing. The results are thrown away, but
    // fetching them costs whatever allocations the copies need, and that number is the limit for
    // the window.
    std::function<void()> copies;
  } cases[] = {
      {"data pad", nullptr, pad, [&] { (void)world.DataPad(); }},
      {"keypad", nullptr, keypad, [&] { (void)world.Keypad(); }},
      {"teaching", nullptr, teach, [&] { (void)world.Teaching(); }},
      {"emotes", nullptr, emotes, [&] { (void)world.OwnId(); }},
      {"household terminal", nullptr, house, [&] { (void)world.House(); }},
      {"modal", "A popup title that is long", popup, [&] { (void)world.LastPopup(); }},
      {"news ticker", "Galactic News", popup, [&] { (void)world.LastPopup(); }},
      {"contacts", nullptr, contacts,
       [&] {
         (void)world.Contacts();
         (void)world.LastContactId();
       }},
      {"mail", nullptr, mail,
       [&] {
         (void)world.OwnId();
         (void)world.Mail();
         (void)world.MailRead();
       }},
      {"crew", nullptr, crew,
       [&] {
         (void)world.Space();
         (void)world.CrewRoster();
         (void)world.RecruitState();
         (void)rig.session.Get();
         (void)world.Objects();
       }},
      {"message monitor", nullptr, messages, [&] { (void)world.Inspector(); }},
  };
  rig.ui.Record(false);
  // Counts the allocations of one function inside a frame. Windows and bare copies go through the
  // same path, so the two numbers can be compared.
  const auto count = [&](const std::function<void()>& f) {
    long n = 0;
    rig.ui.Frame([&] {
      test::g_newCount = 0;
      test::g_countNew = true;
      f();
      test::g_countNew = false;
      n = test::g_newCount.load();
    });
    return n;
  };
  for (const auto& c : cases) {
    // The modal and the ticker share one draw function and differ by title, so the message is
    // recorded just before its own case. Recorded earlier, the later popup would have replaced the
    // first.
    if (c.title) {
      rig.Record(342, wt::PopupMsg(c.title, longText));
      panels.Pump(rig.session);
    }
    // Five frames let the buffers reach their final size before the one frame that is counted.
    rig.ui.Frames(5, c.draw);
    const long window = count(c.draw);
    const long copies = count(c.copies);
    // The limit is relative, not a fixed number, so it still holds when the world's data or the
    // string type's buffer size changes. A window that builds extra strings in each frame goes
    // over it.
    EXPECT_LE(window, copies) << c.what;
  }
  rig.ui.Record(true);
}

}  // namespace
