// The chat window in the headless interface harness: what it sends on which channel, the unread counts, the input
// history, the fade, following the newest line, the colours and texts it shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "imgui.h"
#include "tests/support/CountingNew.h"
#include "tests/support/ImGuiHarness.h"
#include "tests/support/WindowRig.h"
#include "tests/support/WorldPayload.h"
#include "ui/hud/ChatPanel.h"

namespace {

// One call of the panel's send callback, kept in the order the calls came.
struct Sent {
  std::string text;
  int channel;
  bool operator==(const Sent& o) const { return text == o.text && channel == o.channel; }
};

// Lets a failed comparison print the lines and channels readably.
std::ostream& operator<<(std::ostream& os, const Sent& s) {
  return os << "{\"" << s.text << "\", " << s.channel << "}";
}

net::ChatLine Line(std::uint64_t n, int kind, const std::string& speaker, const std::string& text, bool own = false,
                   const std::string& tag = "") {
  net::ChatLine l;
  l.number = n;
  // A fixed time, so that a test can work out the clock text it should find.
  l.time = 1700000000;
  l.kind = kind;
  l.own = own;
  l.channel = tag;
  l.speaker = speaker;
  l.text = text;
  return l;
}

class Chat : public testing::Test {
 protected:
  Chat() {
    // Both callbacks refer to this fixture, so lines added or settings changed by a test take
    // effect at the next frame without rebuilding anything.
    send = [this](const std::string& t, int c) { sent.push_back({t, c}); };
    draw = [this] { chat.Draw(lines, 1.0f, 1280, 800, send); };
  }

  void Add(int kind, bool own = false, const std::string& tag = "") {
    // Numbers start at 1 and rise by one. They also go into the text, so a test can tell which
    // lines are visible.
    const std::uint64_t n = lines.empty() ? 1 : lines.back().number + 1;
    lines.push_back(Line(n, kind, "Bo Rix", "line " + std::to_string(n), own, tag));
  }

  // Opens the input line with Enter, types text and enters it.
  void Type(const char* text) {
    // The input line must be closed at the start: this first Enter opens it, and on an open line
    // it would submit instead. The frame that follows gives the line the keyboard before the
    // characters arrive.
    h.Press(ImGuiKey_Enter, draw);
    h.Frame(draw);
    h.Chars(text);
    h.Frame(draw);
    h.Press(ImGuiKey_Enter, draw);
  }

  // The visible label of view tab j ("Local  3").
  std::string TabLabel(int j) const {
    // In ImGui the part after ### alone makes the id, so the visible count can change while the
    // tab stays the same widget. The search goes by this ending and returns what stands before it.
    const std::string id = "###tab" + std::to_string(j);
    for (const auto& it : h.Items())
      if (it.label.size() > id.size() && it.label.compare(it.label.size() - id.size(), id.size(), id) == 0)
        return it.label.substr(0, it.label.size() - id.size());
    return "(none)";
  }
  bool ClickTab(int j) {
    // The label is looked up at the moment of the click because it may carry a count. The extra
    // frame lets the new view and the cleared count appear in the labels.
    const bool ok = h.Click(TabLabel(j), draw);
    h.Frame(draw);
    return ok;
  }
  std::vector<std::string> TabLabels() const { return {TabLabel(0), TabLabel(1), TabLabel(2), TabLabel(3)}; }

  // A point over the log region, between the tab row and the input line.
  ImVec2 OverLog() const {
    const auto field = h.Find("##chatin");
    const auto tab = h.Find("All");
    // EXPECT and a fallback point, because gtest's ASSERT can't be used in a function that returns
    // a value.
    EXPECT_FALSE(field.empty());
    EXPECT_FALSE(tab.empty());
    if (field.empty() || tab.empty()) return ImVec2(0, 0);
    return ImVec2(field[0].min.x + 20, (tab[0].max.y + field[0].min.y) / 2);
  }

  // Declared before the panel, so the harness is built first and torn down after it.
  test::ImGuiHarness h{1280, 800};
  ui::ChatPanel chat;
  std::vector<net::ChatLine> lines;
  std::vector<Sent> sent;
  ui::ChatSend send;
  test::ImGuiHarness::Draw draw;
};

TEST_F(Chat, StartsWithItsDocumentedValues) {
  const ui::ChatPanel c;
  EXPECT_EQ(c.tab, 0);
  EXPECT_EQ(c.sendChannel, -1);
  EXPECT_TRUE(c.follow);
  EXPECT_TRUE(c.timestamps);
  EXPECT_TRUE(c.fadeIdle);
  EXPECT_FLOAT_EQ(c.bgAlpha, 0.72f);
  EXPECT_EQ(c.historyPos, -1);
  EXPECT_FALSE(c.started);
  EXPECT_STREQ(c.input, "");
  // alpha and lastShown are static, so they are read from the class and not from c. They show the
  // start values as long as no panel drawn earlier in this process has changed them.
  EXPECT_FLOAT_EQ(ui::ChatPanel::alpha, 1.0f);
  EXPECT_EQ(ui::ChatPanel::lastShown, 0);
}

TEST_F(Chat, EnteredLinesGoOutOnTheirChannel) {
  h.Frames(2, draw);
  const struct {
    int sendChannel;
    const char* typed;
  } cases[] = {
      {1, "/x"}, {1, ".x"}, {3, "!x"}, {3, "hi"}, {0, "hi"}, {-1, "hey"}, {2, "trail   "}, {1, "   "}, {2, " lead"},
  };
  for (const auto& c : cases) {
    // Set directly rather than through the button, which makes each row independent of the one
    // before.
    chat.sendChannel = c.sendChannel;
    Type(c.typed);
    EXPECT_STREQ(chat.input, "") << "the input is cleared after \"" << c.typed << "\"";
    EXPECT_EQ(chat.historyPos, -1);
  }
  const std::vector<Sent> want = {{"/x", -1}, {".x", -1},  {"!x", -1},   {"hi", 3},
                                  {"hi", -1}, {"hey", -1}, {"trail", 2}, {" lead", 2}};
  EXPECT_EQ(sent, want) << "a blank line is not sent";
}

TEST_F(Chat, SlashOpensTheLineWithASlash) {
  h.Frames(2, draw);
  h.Chars("/");  // the key's character comes with the key press
  h.Press(ImGuiKey_Slash, draw);
  h.Frame(draw);
  h.Chars("home");
  h.Frame(draw);
  h.Press(ImGuiKey_Enter, draw);
  // One slash, not two: opening the line with the key and receiving its character must not both
  // insert it.
  EXPECT_EQ(sent, (std::vector<Sent>{{"/home", -1}}));
}

TEST_F(Chat, UnreadCountsPerTab) {
  // Added before the first frame, which takes whatever is present as read.
  Add(0);
  Add(2);
  h.Frames(2, draw);
  EXPECT_EQ(TabLabels(), (std::vector<std::string>{"All", "Local", "Channels", "System"}))
      << "lines there before the first frame are read";

  // Kind 0 counts for Local, kinds 1 and 3 for Channels and kind 2 for System. All is the tab in
  // view here, so it shows no count.
  Add(0);                   // speech: Local
  Add(3, false, "Tell");    // a tell: Channels
  Add(1, false, "Global");  // channel chat: Channels
  Add(2, false, "News");    // system
  Add(0, true);             // own lines never count
  Add(1, true, "Fleet");
  h.Frame(draw);
  EXPECT_EQ(TabLabels(), (std::vector<std::string>{"All", "Local  1", "Channels  2", "System  1"}))
      << "the viewed tab never shows a count";

  ASSERT_TRUE(ClickTab(2));
  EXPECT_EQ(chat.tab, 2);
  // Viewing a tab clears its own count and leaves the others as they were.
  EXPECT_EQ(TabLabels(), (std::vector<std::string>{"All", "Local  1", "Channels", "System  1"}));
  // Local had 1 unread line and now has 151, shown as 99. All is no longer in view, so it counts
  // these lines too.
  for (int i = 0; i < 150; ++i) Add(0);
  h.Frame(draw);
  EXPECT_EQ(TabLabel(1), "Local  99") << "capped at 99";
  EXPECT_EQ(TabLabel(0), "All  99");
  ASSERT_TRUE(ClickTab(1));
  // Reading the lines under Local doesn't mark them as read for All.
  EXPECT_EQ(TabLabels(), (std::vector<std::string>{"All  99", "Local", "Channels", "System  1"}));
}

TEST_F(Chat, LaysOutTheNewest300ButCountsOverAllLines) {
  h.Frame(draw);  // the first frame over an empty list: nothing is read yet
  // Of 350 lines the newest 300 are laid out, numbers 51 to 350. The five system lines are numbers
  // 1 to 5, so they can be counted but not seen.
  for (int i = 0; i < 350; ++i) Add(i < 5 ? 2 : 0);
  h.Frame(draw);
  EXPECT_EQ(ui::ChatPanel::lastShown, 300);
  EXPECT_EQ(TabLabel(3), "System  5") << "system lines outside the newest 300 still count";
  // Scrolled to the top, the log starts with the 51st line.
  h.Mouse(OverLog().x, OverLog().y);
  // Far more than the log's height, so it ends at the top whatever the line height is.
  h.Wheel(400);
  h.Frames(3, draw);
  const std::string text = h.Text(draw);
  EXPECT_NE(text.find("line 51"), std::string::npos) << text;
  EXPECT_EQ(text.find("line 50\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("line 50 "), std::string::npos) << text;
}

TEST_F(Chat, FirstFrameOverManyLinesCountsNothing) {
  // Spreads the kinds over the tabs, so each one would show a count if the first frame didn't mark
  // the lines as read.
  for (int i = 0; i < 350; ++i) Add(i % 4);
  h.Frames(2, draw);
  EXPECT_EQ(TabLabels(), (std::vector<std::string>{"All", "Local", "Channels", "System"}));
}

TEST_F(Chat, EmptyListSaysNothingHereYet) {
  const std::string text = h.Text(draw);
  EXPECT_NE(text.find("Nothing here yet."), std::string::npos) << text;
  Add(0);
  h.Frame(draw);
  // The list isn't empty now, but this view is: the notice depends on the filtered lines.
  chat.tab = 3;  // no system line
  EXPECT_NE(h.Text(draw).find("Nothing here yet."), std::string::npos);
}

TEST_F(Chat, HistoryKeepsDistinctLinesUpToFifty) {
  h.Frames(2, draw);
  // Entering the same line twice in a row stores it once, though it is still sent both times.
  Type("a");
  Type("a");
  Type("b");
  EXPECT_EQ(chat.history, (std::vector<std::string>{"a", "b"})) << "no repeat of the newest entry";
  Type("a");
  EXPECT_EQ(chat.history, (std::vector<std::string>{"a", "b", "a"})) << "only the newest is compared";

  // Browsing: Up on an empty line shows the newest, stops at the oldest; Down past the newest empties the line.
  h.Press(ImGuiKey_Enter, draw);
  h.Frame(draw);
  // The history is a, b, a at positions 0 to 2. Up moves from -1 to 2 and stops at 0; Down leaves
  // position 2 for -1, which stands for not browsing and empties the line.
  const struct {
    ImGuiKey key;
    const char* shown;
    int pos;
  } steps[] = {
      {ImGuiKey_UpArrow, "a", 2},   {ImGuiKey_UpArrow, "b", 1},   {ImGuiKey_UpArrow, "a", 0},
      {ImGuiKey_UpArrow, "a", 0},   {ImGuiKey_DownArrow, "b", 1}, {ImGuiKey_DownArrow, "a", 2},
      {ImGuiKey_DownArrow, "", -1}, {ImGuiKey_DownArrow, "", -1},
  };
  int i = 0;
  for (const auto& s : steps) {
    h.Press(s.key, draw);
    EXPECT_STREQ(chat.input, s.shown) << "step " << i;
    EXPECT_EQ(chat.historyPos, s.pos) << "step " << i;
    ++i;
  }
  // Closes the line, because Type expects its first Enter to open it.
  h.Press(ImGuiKey_Escape, draw);

  chat.history.clear();
  // m1 to m51 are 51 different lines for 50 places, so m1 goes and m2 becomes the oldest.
  for (int n = 1; n <= 51; ++n) Type(("m" + std::to_string(n)).c_str());
  ASSERT_EQ(chat.history.size(), 50u);
  EXPECT_EQ(chat.history.front(), "m2") << "the 51st distinct line drops the oldest";
  EXPECT_EQ(chat.history.back(), "m51");
}

TEST_F(Chat, TabAndTheButtonCycleTheSendChannel) {
  h.Frames(2, draw);
  const char* labels[] = {"Global", "Fleet", "Faction", "Say"};
  // The cycle runs from -1 over 1, 2 and 3 back to -1. Channel 0 isn't part of it.
  const int channels[] = {1, 2, 3, -1};
  ASSERT_EQ(h.Find("Say").size(), 1u);
  for (int i = 0; i < 4; ++i) {
    // The button carries the current channel's name, so each click has to look for the label the
    // previous one left.
    ASSERT_TRUE(h.Click(i == 0 ? "Say" : labels[i - 1], draw)) << i;
    h.Frame(draw);
    EXPECT_EQ(chat.sendChannel, channels[i]);
    EXPECT_EQ(h.Find(labels[i]).size(), 1u) << labels[i];
  }

  // The button hands the keyboard to the input line. Tab there: the channel changes in the following frame.
  EXPECT_TRUE(chat.inputActive);
  // Key holds Tab down for a single frame, so the state between the press and the channel change
  // can be checked. Press would not allow that.
  h.Key(ImGuiKey_Tab, true);
  h.Frame(draw);
  EXPECT_TRUE(chat.tabPressed);
  EXPECT_EQ(chat.sendChannel, -1) << "not yet in the frame of the press";
  h.Key(ImGuiKey_Tab, false);
  h.Frame(draw);
  EXPECT_FALSE(chat.tabPressed);
  EXPECT_EQ(chat.sendChannel, 1);
  h.Frame(draw);
  EXPECT_EQ(h.Find("Global").size(), 1u);
  // Typed without pressing Enter first, so the text arrives only if Tab left the keyboard with the
  // input line.
  h.Chars("to all");
  h.Frame(draw);
  h.Press(ImGuiKey_Enter, draw);
  EXPECT_EQ(sent, (std::vector<Sent>{{"to all", 1}})) << "the line keeps the focus and goes out on Global";
}

TEST_F(Chat, FadesWhenIdleAndWakesOnActivity) {
  // Each frame now counts as 0.1 s: 200 frames are 20 s of idling, and 30 frames give 3 s to wake
  // up.
  h.Step(0.1f);
  h.Mouse(1200, 20);  // well away from the window
  // Each row is one kind of activity. The keys are pressed but not released here, because the
  // frames that follow have to see them.
  const struct {
    const char* what;
    std::function<void()> act;
  } wakes[] = {
      {"a new line", [&] { Add(0); }},
      {"hovering", [&] { h.Mouse(OverLog().x, OverLog().y); }},
      {"Enter", [&] { h.Key(ImGuiKey_Enter, true); }},
      {"slash", [&] { h.Key(ImGuiKey_Slash, true); }},
  };
  for (const auto& w : wakes) {
    h.Frames(200, draw);  // 20 s of nothing
    EXPECT_NEAR(ui::ChatPanel::alpha, 0.42f, 0.005f) << "before " << w.what;
    w.act();
    h.Frames(30, draw);
    EXPECT_NEAR(ui::ChatPanel::alpha, 1.0f, 0.005f) << w.what;
    // Leave the window alone again.
    h.Key(ImGuiKey_Enter, false);
    h.Key(ImGuiKey_Slash, false);
    h.Press(ImGuiKey_Escape, draw);
    chat.input[0] = '\0';
    h.Mouse(1200, 20);
  }
  chat.fadeIdle = false;
  h.Frames(200, draw);
  EXPECT_NEAR(ui::ChatPanel::alpha, 1.0f, 0.005f) << "no fade with the setting off";
}

TEST_F(Chat, ScrollingUpStopsFollowingUntilResumed) {
  // Enough lines to overflow the log, since without a scroll range there would be nothing to
  // scroll up.
  for (int i = 0; i < 80; ++i) Add(0);
  h.Frames(3, draw);
  ASSERT_TRUE(h.Find("v  Latest messages").empty());
  // Puts the panel in the state each way of resuming starts from: not following, with the button
  // visible.
  const auto scrollUp = [&] {
    h.Mouse(OverLog().x, OverLog().y);
    h.Wheel(2);
    h.Frames(3, draw);
    EXPECT_FALSE(chat.follow);
    EXPECT_EQ(h.Find("v  Latest messages").size(), 1u);
  };
  const struct {
    const char* how;
    std::function<void()> resume;
  } resumes[] = {
      {"the button", [&] { ASSERT_TRUE(h.Click("v  Latest messages", draw)); }},
      {"a tab click", [&] { ASSERT_TRUE(ClickTab(0)); }},
      {"sending a line", [&] { Type("back"); }},
      {"scrolling to the bottom",
       [&] {
         // The mouse is still over the log from scrollUp, so the wheel reaches it.
         h.Wheel(-400);
         h.Frames(3, draw);
       }},
  };
  for (const auto& r : resumes) {
    scrollUp();
    r.resume();
    h.Frames(2, draw);
    EXPECT_TRUE(chat.follow) << r.how;
    EXPECT_TRUE(h.Find("v  Latest messages").empty()) << r.how;
  }
  // Following, a new line is brought into view.
  Add(0);
  h.Frames(2, draw);
  EXPECT_NE(h.Text(draw).find("line " + std::to_string(lines.back().number)), std::string::npos);
}

TEST(ChatColours, SpeakerHueIsTheNamesFnvHash) {
  const struct {
    const char* speaker;
    int r, g, b;
  } cases[] = {
      {"Jessa Morrow", 235, 147, 255},  // hue 289
      {"Sela Dorran", 255, 183, 147},   // hue 20
      {"", 253, 255, 147},              // hue 61
  };
  // The colours have 255 as their highest and 147 as their lowest channel. Hue 20 lies a third of
  // the way from red to yellow, so green is 147 + 108 * 20 / 60 = 183. The tolerance of 1 covers
  // rounding.
  for (const auto& c : cases) {
    const std::uint32_t col = ui::SpeakerColor(c.speaker);
    // Red is in the lowest byte and alpha in the highest, the order ImGui uses by default.
    EXPECT_NEAR(static_cast<int>(col & 0xff), c.r, 1) << c.speaker;
    EXPECT_NEAR(static_cast<int>((col >> 8) & 0xff), c.g, 1) << c.speaker;
    EXPECT_NEAR(static_cast<int>((col >> 16) & 0xff), c.b, 1) << c.speaker;
    EXPECT_EQ(col >> 24, 0xffu) << c.speaker;
  }
  EXPECT_EQ(ui::SpeakerColor("Sela Dorran"), ui::SpeakerColor(std::string("Sela Dorran")));
}

TEST(ChatColours, TagTable) {
  // Tags match whole and with their case, so "global", "Fleets" and "xTell" get the default
  // colour. Tell is the exception: a name may follow it after a space.
  const struct {
    const char* tag;
    std::uint32_t rgb;
  } cases[] = {
      {"Fleet", 0x6ec8f5},   {"Ship", 0x6ec8f5},   {"Global", 0xf0c864},  {"Colony", 0x96dc82}, {"Planet", 0x96dc82},
      {"Faction", 0xe182d7}, {"Tell", 0xff9678},   {"Tell Bo", 0xff9678}, {"News", 0xff7878},   {"Help", 0x82e6c8},
      {"", 0xaab4c8},        {"global", 0xaab4c8}, {"Fleets", 0xaab4c8},  {"xTell", 0xaab4c8},
  };
  for (const auto& c : cases) {
    // Swaps red and blue and adds full alpha: 0x6ec8f5 becomes 0xfff5c86e.
    const std::uint32_t want =
        0xff000000u | ((c.rgb & 0xff) << 16) | (c.rgb & 0xff00) | ((c.rgb >> 16) & 0xff);  // packed, red lowest
    EXPECT_EQ(ui::TagColor(c.tag), want) << "\"" << c.tag << "\"";
  }
}

TEST_F(Chat, ShowsServerTextVerbatimWithTagsAndTimes) {
  // The percent signs show whether server text is ever used as a printf format: it would then be
  // changed or read missing arguments instead of appearing as it is.
  lines.push_back(Line(1, 1, "Bo %s Rix", "%s%s%n", false, "Global"));
  lines.push_back(Line(2, 2, "", "%d%n system", false, "News"));
  lines.push_back(Line(3, 0, "Ada", "bad time"));
  // The year would not fit the int in std::tm, so the conversion fails and the panel shows dashes.
  lines.back().time = std::numeric_limits<std::int64_t>::max();
  h.Frames(2, draw);
  const std::string text = h.Text(draw);
  EXPECT_NE(text.find("[Global]"), std::string::npos) << text;
  EXPECT_NE(text.find("Bo %s Rix"), std::string::npos) << text;
  EXPECT_NE(text.find("%s%s%n"), std::string::npos) << text;
  EXPECT_NE(text.find("[News]"), std::string::npos) << text;
  EXPECT_NE(text.find("%d%n system"), std::string::npos) << text;
  EXPECT_NE(text.find("--:--"), std::string::npos) << "a time localtime cannot convert\n" << text;
  // The expected time is worked out in the local time zone, as the panel does it, so the test
  // passes wherever it runs.
  std::tm tm{};
  const std::time_t t = 1700000000;
  ASSERT_NE(localtime_r(&t, &tm), nullptr);
  char stamp[8];
  std::strftime(stamp, sizeof stamp, "%H:%M", &tm);
  EXPECT_NE(text.find(stamp), std::string::npos) << text;

  chat.timestamps = false;
  // Text draws again, so the changed setting is already visible in what it returns.
  const std::string bare = h.Text(draw);
  EXPECT_EQ(bare.find(stamp), std::string::npos) << bare;
  EXPECT_NE(bare.find("%s%s%n"), std::string::npos) << bare;
}

TEST_F(Chat, SettingsPopupHoldsItsControls) {
  h.Frames(2, draw);
  ASSERT_TRUE(h.Click("::", draw));
  // The click opens the popup, and its controls are there to be found after one more frame.
  h.Frame(draw);
  EXPECT_EQ(h.Find("Timestamps").size(), 1u);
  EXPECT_EQ(h.Find("Fade when idle").size(), 1u);
  EXPECT_EQ(h.Find("Background").size(), 1u);
  EXPECT_TRUE(h.Find("Timestamps")[0].checked);
  EXPECT_NE(h.Text(draw).find("Enter or / opens the box. Tab switches channel."), std::string::npos);
  // The box shows the panel's own flag, so clicking it must turn timestamps from true to false.
  ASSERT_TRUE(h.Click("Timestamps", draw));
  EXPECT_FALSE(chat.timestamps);
}

TEST_F(Chat, WindowSitsAtTheLowerLeft) {
  h.Frames(2, draw);
  const auto field = h.Find("##chatin");
  ASSERT_EQ(field.size(), 1u);
  // Bottom-left corner at (12, 800 - 72), 400 x 190 at most: the input line runs along the bottom.
  EXPECT_GT(field[0].min.x, 12);
  EXPECT_LT(field[0].max.x, 12 + 400);
  // 800 - 72 = 728 is the window's lower edge. The input line must end above it, but within 30
  // pixels of it.
  EXPECT_LT(field[0].max.y, 728);
  EXPECT_GT(field[0].max.y, 728 - 30);
  const auto say = h.Find("Say");
  ASSERT_EQ(say.size(), 1u);
  EXPECT_NEAR(say[0].max.x - say[0].min.x, 72, 1);
}

TEST_F(Chat, SteadyFrameMakesNoHeapAllocation) {
  // Fills the log to its limit of 300 lines with mixed kinds, own lines and tags, so the different
  // ways of drawing a line are covered.
  for (int i = 0; i < 300; ++i) Add(i % 4, i % 7 == 0, i % 4 == 1 ? "Global" : "");
  // Buffers grow during the first frames. Those allocations are expected and must be over before
  // counting starts.
  h.Frames(10, draw);  // warm-up
  // The harness's own recording is switched off so that it can't add to the count, with a few
  // frames to settle.
  h.Record(false);
  h.Frames(5, draw);
  // The counter is reset before counting is switched on and read after it is off, so just the five
  // frames in between are measured.
  test::g_newCount = 0;
  test::g_countNew = true;
  h.Frames(5, draw);
  test::g_countNew = false;
  h.Record(true);
  EXPECT_EQ(test::g_newCount.load(), 0);
}

// Through the session and its world as the shell wires them: a server line recorded in the world shows in the
// window, typed lines land in the session's chat queue in order, nothing goes to the other two queues.
TEST(ChatInSession, ServerLinesShowAndTypedLinesQueue) {
  test::WindowRig rig;
  ui::ChatPanel chat;
  const ui::ChatSend say = [&](const std::string& t, int c) { rig.session.Say(t, c); };
  // Asks the world for its lines at each frame, so a line recorded between two frames shows up in
  // the next.
  const auto draw = [&] { chat.Draw(rig.session.world.ChatTail(300), 1.0f, 1280, 800, say); };
  rig.ui.Frames(2, draw);
  wt::Bytes line = wt::One(0);
  // Tag and speaker are part of the text here. The world has to split them off before the panel
  // can show them as its own lines do.
  wt::PutS(line, 4, "[Global] Bo Rix: %s%s%n docks?");
  line.push_back(0);
  rig.Record(133, line);
  rig.ui.Frame(draw);
  const std::string text = rig.ui.Text(draw);
  EXPECT_NE(text.find("%s%s%n docks?"), std::string::npos) << text;
  EXPECT_NE(text.find("[Global]"), std::string::npos) << text;

  for (const char* typed : {"/who", "hi all"}) {
    rig.ui.Press(ImGuiKey_Enter, draw);
    rig.ui.Frame(draw);
    rig.ui.Chars(typed);
    rig.ui.Frame(draw);
    rig.ui.Press(ImGuiKey_Enter, draw);
    // Set after the first line has gone out, so "/who" leaves on the initial -1 and "hi all" on 2.
    chat.sendChannel = 2;
  }
  EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{"-1 /who", "2 hi all"}));
  EXPECT_TRUE(rig.TakeSaid().empty()) << "taking drains the queue";
  EXPECT_TRUE(rig.TakeRaw().empty());
  EXPECT_TRUE(rig.TakeBytes().empty());
  // Fills the other two queues on purpose: the empty results above mean something only if these
  // readers do return what was queued.
  rig.session.Raw(185, {3, 1, 1});
  rig.session.RawBytes(306, {1, 0, 255});
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"185 {3, 1, 1}"}));
  EXPECT_EQ(rig.TakeBytes(), (std::vector<std::string>{"306 [01 00 ff]"}));
  EXPECT_EQ(rhi::g, &rig.device);
}

TEST(ChatDemo, TenLinesTenMinutesBackThirtySevenSecondsApart) {
  // Taking the time on both sides of the call keeps the test valid if the second changes in
  // between.
  const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
  const std::vector<net::ChatLine> demo = ui::DemoChat();
  const std::int64_t after = static_cast<std::int64_t>(std::time(nullptr));
  ASSERT_EQ(demo.size(), 10u);
  // The first line is 600 s old and the tenth 9 * 37 = 333 s younger, so the last one is 267 s old
  // and no demo line lies in the future.
  EXPECT_GE(demo[0].time, before - 600);
  EXPECT_LE(demo[0].time, after - 600);
  // Covers the four kinds, so each view tab has something to show.
  const int kinds[] = {2, 0, 0, 1, 1, 1, 2, 0, 3, 1};
  for (std::size_t i = 0; i < demo.size(); ++i) {
    EXPECT_EQ(demo[i].number, i + 1);
    EXPECT_EQ(demo[i].time, demo[0].time + 37 * static_cast<std::int64_t>(i));
    EXPECT_EQ(demo[i].kind, kinds[i]) << i;
  }
  EXPECT_EQ(demo[2].speaker, "Jessa Morrow");
  EXPECT_TRUE(demo[2].own);
  EXPECT_TRUE(demo[9].own);
  EXPECT_EQ(demo[8].channel, "Tell");
  EXPECT_EQ(demo[6].channel, "News");
  EXPECT_EQ(demo[0].text, "Welcome to The War for the Orvane. Report to the Duty Officer at Fleet HQ.");
}

}  // namespace
