// The terminal window in the headless interface harness: replies delivered through the terminal link's seam, clicks
// and keys through the harness, and the requests it queued read back exactly.
#include "ui/windows/Terminal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "net/TermLink.h"
#include "tests/support/CountingNew.h"
#include "tests/support/ImGuiHarness.h"
#include "tests/support/JsonVariants.h"
#include "tests/ui/base/Shown.h"

namespace {

// Packed with alpha in the top byte, then blue, green and red, so 0xFF2BB0F3 is red F3, green B0,
// blue 2B at full alpha. Drew compares whole vertex colours, so these must equal what the window
// draws bit for bit; a faded alpha would not match.
constexpr ImU32 kAmber = 0xFF2BB0F3;
constexpr ImU32 kRed = 0xFF6B7AFF;
constexpr ImU32 kGreen = 0xFF84DC3D;
constexpr ImU32 kSay = 0xFFFFD49F;
constexpr const char* kWaiting = "Waiting for an answer (Yes / No on the Talk tab)";

// A terminal page: a tab with text and four buttons (a command, a "say", an ask form with a text and a choice, a
// "say" with an ask), a second tab of the same name, an unnamed one, and a tab with only a choice to make.
constexpr const char* kPage = R"({"title":"Cargo Office","key":"cargo","pages":[
  {"name":"Desk","text":"Welcome aboard.","buttons":[
    {"id":"b1","label":"Open the hatch","cmd":"/hatch"},
    {"id":"b2","label":"Hello","say":1},
    {"id":"b3","label":"Ship crates","ask":[{"k":"n","p":"How many?"},{"k":"to","choices":["Ares","Belt",7]}]},
    {"id":"b4","label":"Ask","say":true,"ask":[{"k":"q"}]}]},
  {"name":"Desk","buttons":[{"id":"b5","label":"Pick a ship","ask":[{"k":"ship","p":"Which?","choices":["Kestrel","Lark"]}]}]},
  {"name":""}]})";

// The command list: two groups, commands with and without parameters and asks.
constexpr const char* kCommands = R"({"title":"All commands","key":"commands","bind":1,"pages":[
  {"name":"Travel","buttons":[
    {"id":"c1","label":"deck map","cmd":"/deckmap"},
    {"id":"c2","label":"Warp to","cmd":"/warp {system}"},
    {"id":"c3","label":"Warp home","cmd":"/warphome"}]},
  {"name":"Trade","buttons":[
    {"id":"c4","label":"Sell Cargo","cmd":"/sell {item}","ask":[{"k":"item","p":"Which item?"}]},
    {"id":"c5","label":"Prices","cmd":"/prices"},
    {"id":"c6","label":"Caf\u00e9","cmd":"/cafe"}]}]})";

// Both parts are spliced in as raw JSON. The second is a run of members without braces:
// PollWith("null", "\"here\":true") gives {"ok":1,"term":null,"here":true}. When it is empty the
// comma is left out too, or the reply would not parse.
std::string PollWith(const std::string& term, const std::string& more = "") {
  return R"({"ok":1,"term":)" + term + (more.empty() ? "" : "," + more) + "}";
}

// Turns a value back into text, so that a varied reply goes through the same text entry as the
// others and two buttons can be compared by their content.
std::string Text(const net::Json& j) {
  std::string t;
  test::DumpJson(j, t);
  return t;
}

// Holds one window, its link and the harness that draws them. GoogleTest builds a new fixture for
// each test, so the queue, the read mark and the ImGui state start afresh. A test delivers a
// reply, runs frames with the shared draw function, then looks at the window's fields, the
// recorded items and the queued requests.
class Terminal : public testing::Test {
 protected:
  Terminal() {
    // The function captures the fixture and reads w on each call, so a test may assign a fresh
    // window to w and the next frame draws that one.
    draw = [this] { w.Draw(link, 1.0f); };
  }

  // A failed ASSERT returns from this helper only. The calling test goes on, with the failure
  // recorded and the refused text in its message.
  void Deliver(const std::string& name, const std::string& text) { ASSERT_TRUE(link.TestDeliver(name, text)) << text; }
  // A poll reply, then frames for the window to settle.
  void Poll(const std::string& text, int frames = 3) {
    // The reply goes in before the frames, so what a test reads afterwards is the state the window
    // has drawn with, including changes that take more than one frame to show.
    Deliver("poll", text);
    h.Frames(frames, draw);
  }
  void Open(const char* page = kPage, const std::string& more = "") { Poll(PollWith(page, more)); }
  // What was queued since the last call, as "op body" rows.
  std::vector<std::string> Sent() {
    // The link hands back its whole queue each time, so the mark decides what is new: with 2 rows
    // read before and 3 in the queue, only the third is returned. A request without a body keeps
    // the joining blank, which is why tests expect "bye ".
    const auto q = link.TestQueued();
    std::vector<std::string> out;
    for (std::size_t i = taken_; i < q.size(); ++i) out.push_back(q[i].first + " " + q[i].second);
    taken_ = q.size();
    return out;
  }
  // The result tells whether the harness found the item, not whether the press had an effect: a
  // click on a disabled header button still returns true and queues nothing. The extra frames run
  // in either case.
  bool Click(const std::string& label) {
    const bool ok = h.Click(label, draw);
    h.Frames(2, draw);
    return ok;
  }
  // Whether the last frame drew anything in this packed colour.
  bool Drew(ImU32 col) const {
    // Looks at the vertices of the whole frame, not at one widget, so a check for a colour holds
    // only while nothing else on the screen uses it. Without draw data the answer is false.
    const ImDrawData* d = h.Data();
    for (int i = 0; d && i < d->CmdListsCount; ++i)
      for (const ImDrawVert& v : d->CmdLists[i]->VtxBuffer)
        if (v.col == col) return true;
    return false;
  }
  // The lookup goes by the window's title and gives null until a frame has drawn the window once.
  ImGuiWindow* Window() const { return ImGui::FindWindowByName("Orvane Wars Terminal"); }
  // The title bar's close button (it reports no label to the harness).
  void CloseButton() {
    ImGuiWindow* win = Window();
    ASSERT_NE(win, nullptr);
    const ImRect bar = win->TitleBarRect();
    const ImGuiStyle& st = ImGui::GetStyle();
    // The point is worked out from ImGui's layout: a square of one font size, set in from the top
    // right corner by the frame padding. With a bar ending at x 644, padding 4 and font size 13
    // the click lands at 644 - 4 - 6.5 = 633.5.
    h.Click(bar.Max.x - st.FramePadding.x - ImGui::GetFontSize() / 2,
            bar.Min.y + st.FramePadding.y + ImGui::GetFontSize() / 2, draw);
    h.Frames(2, draw);
  }
  // A tab reports its label before its rectangle: its place comes from its tab bar.
  bool ClickTab(const std::string& label, std::size_t nth = 0) {
    // The harness still supplies the tab's id, which is enough to look it up in ImGui's own tab
    // bars. Equal names are told apart by their order in the frame, counted from 0.
    const auto found = h.Find(label);
    if (found.size() <= nth) return false;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    for (int i = 0; i < g.TabBars.GetMapSize(); ++i) {
      ImGuiTabBar* bar = g.TabBars.TryGetMapData(i);
      // The pool can have empty slots, for which TryGetMapData gives null, and a bar that does not
      // own the id gives no tab; both are passed over.
      ImGuiTabItem* tab = bar ? ImGui::TabBarFindTabByID(bar, found[nth].id) : nullptr;
      if (!tab) continue;
      // A tab's offset counts from the start of its bar's content, so the bar's left edge is added
      // and the scrolling taken off. A bar at 32 with offset 60, no scrolling and width 50 is
      // clicked at 32 + 60 + 25 = 117.
      h.Click(bar->BarRect.Min.x + tab->Offset - bar->ScrollingAnim + tab->Width / 2,
              (bar->BarRect.Min.y + bar->BarRect.Max.y) / 2, draw);
      h.Frames(2, draw);
      return true;
    }
    return false;
  }
  // The item of the last frame labelled exactly so.
  const test::ImGuiHarness::Item* Exactly(const std::string& label) const {
    // Find is looser, as it accepts "Desk" for the label "Desk###0"; this one compares the whole
    // label. The pointer goes into the harness's item list, so read it before the next frame is
    // drawn.
    for (const auto& it : h.Items())
      if (it.label == label) return &it;
    return nullptr;
  }
  // Clicks a point and lets the frames settle (combos report no label to the harness).
  void ClickAt(float x, float y) {
    h.Click(x, y, draw);
    h.Frames(2, draw);
  }
  bool Has(const std::string& label) const { return !h.Find(label).empty(); }

  // Declared first, so the ImGui context is there before the link and the window are built and
  // goes away after them.
  test::ImGuiHarness h{1280, 960};
  net::TermLink link;
  ui::TermWindow w;
  test::ImGuiHarness::Draw draw;

 private:
  // How many rows of the link's queue Sent has handed out. It only moves forward, which relies on
  // the queue growing and never being emptied during a test.
  std::size_t taken_ = 0;
};

// ---- Replies ----

TEST_F(Terminal, PollRepliesUpdateBindsPageLogAndStatus) {
  // The expected binds tell "kept" from "emptied": each case starts with one bind held, so a reply
  // that leaves binds alone must still show F5 afterwards, and one that clears them must show
  // none.
  struct Case {
    const char* what;
    std::string poll;
    std::map<std::string, std::string> binds;
    bool open;
  };
  const std::map<std::string, std::string> held = {{"F5", "/warp Sol"}};
  const Case cases[] = {
      {"binds absent keep the binds", R"({"ok":1})", held, false},
      {"an empty binds object empties them", R"({"ok":1,"binds":{}})", {}, false},
      {"binds that are not an object empty them", R"({"ok":1,"binds":[["F6","/x"]]})", {}, false},
      {"binds null empty them", R"({"ok":1,"binds":null})", {}, false},
      {"binds replaced, a non-text command empty",
       R"({"ok":1,"binds":{"Ctrl+F10":"/deckmap","F7":3}})",
       {{"Ctrl+F10", "/deckmap"}, {"F7", ""}},
       false},
      {"term null opens nothing", R"({"ok":1,"term":null})", held, false},
      {"term a text opens nothing", R"({"ok":1,"term":"page"})", held, false},
      {"term an object opens the page", PollWith(kPage), held, true},
  };
  for (const Case& c : cases) {
    ui::TermWindow fresh;
    // Starting from a fresh window keeps a page or an open flag from one case out of the next.
    // Without it the cases after an opened page could pass or fail by their order.
    w = fresh;
    w.binds = held;
    Poll(c.poll);
    EXPECT_EQ(w.binds, c.binds) << c.what;
    EXPECT_EQ(w.open, c.open) << c.what;
    EXPECT_EQ(w.page.type == 5, c.open) << c.what;
    h.Frames(2, [] {});  // forget the window between cases
  }
}

TEST_F(Terminal, LogLinesKeepTheNewestEighty) {
  Poll(R"({"ok":1,"lines":[[4]]})");
  ASSERT_EQ(w.log.size(), 1u);
  EXPECT_EQ(w.log[0], "") << "a line of one element is an empty line";
  std::string lines;
  for (int i = 1; i <= 100; ++i)
    lines += (i > 1 ? "," : "") + std::string("[") + std::to_string(i) + ",\"line " + std::to_string(i) + "\"]";
  Poll(R"({"ok":1,"lines":[)" + lines + "]}");
  ASSERT_EQ(w.log.size(), 80u);
  EXPECT_EQ(w.log.front(), "line 21");
  EXPECT_EQ(w.log.back(), "line 100");
  for (std::size_t i = 1; i < w.log.size(); ++i) EXPECT_EQ(w.log[i], "line " + std::to_string(21 + i));
}

TEST_F(Terminal, HereSetsTheStatusLineAndItsColour) {
  Open();
  struct Case {
    const char* poll;
    const char* status;
    bool here;
    ImU32 col;
  };
  // The rows run in order on one window and build on each other: the third has no "here" and must
  // show what the second left. The numbers 1 and 0 count as true and false here, as the fourth row
  // shows.
  const Case cases[] = {
      {R"({"here":true,"question":1})", kWaiting, true, kAmber},
      {R"({"here":false,"why":"Walk up to a terminal."})", "Walk up to a terminal.", false, kRed},
      {R"({"ok":1})", "Walk up to a terminal.", false, kRed},  // no "here": status and colour stay
      {R"({"here":1,"question":0})", "", true, 0},
      {R"({"here":false,"why":"Too far."})", "Too far.", false, kRed},
      {R"({"here":false})", "", false, 0},
  };
  for (const Case& c : cases) {
    Poll(c.poll);
    EXPECT_EQ(w.status, c.status) << c.poll;
    EXPECT_EQ(w.here, c.here) << c.poll;
    // A colour of 0 marks an empty status, which draws no text to look for.
    if (c.col) {
      EXPECT_TRUE(Drew(c.col)) << c.poll;
      // The other status colour must be absent, or a line drawn twice or in a stale colour would
      // pass. This works because no message is shown here; a refusal would use the same red.
      EXPECT_FALSE(Drew(c.col == kRed ? kAmber : kRed)) << c.poll;
    }
  }
}

TEST_F(Terminal, AnswersSetTheMessageByRequestAndOk) {
  Open();
  struct Case {
    const char* name;
    const char* reply;
    const char* message;
    bool ok;
  };
  // The last column is the window's flag after the reply, not the reply's own "ok". A press that
  // succeeds leaves both message and flag alone, so its row expects false; a successful unbind
  // sets an empty message and true.
  const Case cases[] = {
      {"press", R"({"ok":false})", "Refused.", false},
      {"press", R"({"ok":false,"msg":""})", "Refused.", false},
      {"switch", R"({"ok":0,"msg":"Not from here."})", "Not from here.", false},
      {"hotkey", R"({"ok":false,"msg":"No answer."})", "No answer.", false},
      {"whatever", R"({})", "Refused.", false},
      {"bind", R"({"ok":true,"msg":"Ctrl+F10 runs /deckmap."})", "Ctrl+F10 runs /deckmap.", true},
      {"unbind", R"({"ok":1})", "", true},
      {"press", R"({"ok":true,"msg":"Done."})", "before", false},  // changes nothing
      {"hotkey", R"({"ok":1})", "before", false},
      {"bye", R"({"ok":false})", "before", false},
      {"deckpos", R"({"ok":false,"msg":"x"})", "before", false},
  };
  for (const Case& c : cases) {
    // The placeholder separates "set to an empty text" from "not touched", which would look the
    // same if the message started out empty.
    w.message = "before";
    w.messageOk = false;
    Deliver(c.name, c.reply);
    h.Frames(2, draw);
    EXPECT_EQ(w.message, c.message) << c.name << " " << c.reply;
    EXPECT_EQ(w.messageOk, c.ok) << c.name << " " << c.reply;
    if (*c.message) { EXPECT_TRUE(Drew(c.ok ? kGreen : kRed)) << c.name << " " << c.reply; }
  }
}

TEST_F(Terminal, APageEmptiesTheMessageAndMapModeForcesTheSize) {
  Open();
  // The pointer can be kept across the polls below, since ImGui holds a window's record for as
  // long as its context lives, and later frames update the size in place.
  ImGuiWindow* win = Window();
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->Pos.x, 24);
  EXPECT_EQ(win->Pos.y, 70);
  EXPECT_EQ(win->Size.x, 620);
  EXPECT_EQ(win->Size.y, 520);
  w.message = "Refused.";
  // A page whose tab carries a "map" object switches the window to map mode. The new page also
  // clears the old refusal, which would otherwise stand beside content it has nothing to do with.
  Poll(PollWith(R"({"key":"m","pages":[{"name":"Map","map":{"deck":{}}}]})"));
  EXPECT_EQ(w.message, "");
  EXPECT_TRUE(w.deckMap);
  EXPECT_EQ(win->Size.x, 860);
  EXPECT_EQ(win->Size.y, 820);
  Poll(PollWith(kPage));
  EXPECT_FALSE(w.deckMap);
  EXPECT_EQ(win->Size.x, 620) << "forced back when the map mode changes";
}

// ---- The frame, pages and buttons ----

TEST_F(Terminal, HeaderButtonsSwitchAndTheCommandListDisablesAllCommands) {
  Open();
  ASSERT_TRUE(Has("All commands"));
  EXPECT_FALSE(h.Find("All commands")[0].disabled);
  EXPECT_TRUE(Click("All commands"));
  EXPECT_TRUE(Click("Datapad"));
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"(switch "key":"commands")", R"(switch "key":"personal")"}));

  Open(kCommands);
  EXPECT_TRUE(h.Find("All commands")[0].disabled);
  EXPECT_FALSE(h.Find("Datapad")[0].disabled);
  EXPECT_TRUE(Has("Commands"));
  EXPECT_TRUE(Has("My keys"));
  EXPECT_FALSE(Has("Travel")) << "the groups are no tabs";
  // The click is found but the disabled button must ignore it, so the queue below holds the
  // Datapad's request alone.
  EXPECT_TRUE(Click("All commands"));
  EXPECT_TRUE(Click("Datapad"));
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"(switch "key":"personal")"}));
}

TEST_F(Terminal, TabsButtonsAndCaptions) {
  Open();
  const auto desks = h.Find("Desk");
  ASSERT_EQ(desks.size(), 2u) << "equal names stay two tabs";
  EXPECT_NE(desks[0].id, desks[1].id);
  // ImGui takes the id from what follows "###" and shows only what stands before it. The index
  // there keeps two tabs named Desk apart, and a tab keeps its id if its name changes.
  EXPECT_EQ(desks[0].label, "Desk###0");
  EXPECT_EQ(desks[1].label, "Desk###1");
  EXPECT_TRUE(Has("Page")) << "an unnamed tab";
  EXPECT_TRUE(Has("Open the hatch"));
  EXPECT_TRUE(Has("\"Hello\""));
  EXPECT_TRUE(Has("Ship crates ..."));
  EXPECT_TRUE(Has("\"Ask ...\"")) << "an ask's dots inside the quotes";
  EXPECT_TRUE(Drew(kSay));
  EXPECT_TRUE(Drew(0xFFC8A68A)) << "the tab's text";
  EXPECT_TRUE(Drew(0xFF3D8AFF)) << "the orange title";

  // Set by hand, so that the presses below have something to clear.
  w.message = "Refused.";
  EXPECT_TRUE(Click("Open the hatch"));
  EXPECT_TRUE(Click("\"Hello\""));
  EXPECT_EQ(w.message, "") << "a press empties the message";
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"(press "key":"cargo","bid":"b1","vals":{})",
                                              R"(press "key":"cargo","bid":"b2","vals":{})"}));

  ASSERT_TRUE(ClickTab("Desk", 1));
  EXPECT_TRUE(Has("Pick a ship ..."));
  EXPECT_FALSE(Has("Open the hatch"));
}

TEST_F(Terminal, NamesWithHashMarksShowWholeOneItemEach) {
  // ImGui hides the part of a label after "##" and makes ids from labels, so names from the
  // service that contain such marks would be cut short or collide if they were passed as labels
  // unchanged.
  Open(R"({"title":"T","key":"k","pages":[{"name":"Deck##1","buttons":[
    {"id":"b1","label":"Open##hatch"},{"id":"b1","label":"Open##hatch"},{"id":"b2","label":"###x","say":1}]},
    {"name":"###x"}]})");
  std::string text = test::Plain(h.Text(draw));
  for (const char* part : {"Deck##1", "###x", "Open##hatch", "\"###x\""})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
  std::vector<unsigned> caps;
  // Buttons are picked out by the "###cap" mark in their labels, since two of them have the same
  // name and can be told apart only by id.
  for (const auto& it : h.Items())
    if (it.label.find("###cap") != std::string::npos) caps.push_back(it.id);
  ASSERT_EQ(caps.size(), 3u);
  EXPECT_NE(caps[0], caps[1]) << "one button id sent twice gives two buttons";
  ASSERT_TRUE(h.ClickId(caps[1], draw));
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"(press "key":"k","bid":"b1","vals":{})"}));

  // A command group's name in the group list and a bound key on its bind button.
  Open(R"({"title":"All","key":"commands","bind":1,"pages":[{"name":"Travel##1","buttons":[
    {"id":"c1","label":"deck map","cmd":"/deckmap"}]},{"name":"Travel##2"}]})",
       R"("binds":{"F##1":"/deckmap"})");
  text = test::Plain(h.Text(draw));
  for (const char* part : {"{ Travel##1 }", "F##1"}) EXPECT_NE(text.find(part), std::string::npos) << part << text;
}

TEST_F(Terminal, SevenButtonsMakeRowsOfThreeThreeAndOne) {
  std::string buttons;
  for (int i = 1; i <= 7; ++i)
    buttons += (i > 1 ? "," : "") + std::string(R"({"id":"k)") + std::to_string(i) + R"(","label":"Key )" +
               std::to_string(i) + "\"}";
  Open((R"({"key":"p","pages":[{"name":"Pad","buttons":[)" + buttons + "]}]}").c_str());
  // Buttons of one row share the same top edge, and a new row lies lower. Comparing neighbours
  // therefore gives the rows without knowing any button height: 1 to 3, 4 to 6, then 7.
  std::vector<float> tops;
  for (int i = 1; i <= 7; ++i) {
    const auto f = h.Find("Key " + std::to_string(i));
    ASSERT_EQ(f.size(), 1u) << i;
    tops.push_back(f[0].min.y);
  }
  EXPECT_EQ(tops[0], tops[1]);
  EXPECT_EQ(tops[1], tops[2]);
  EXPECT_LT(tops[2], tops[3]);
  EXPECT_EQ(tops[3], tops[4]);
  EXPECT_EQ(tops[4], tops[5]);
  EXPECT_LT(tops[5], tops[6]);
}

TEST_F(Terminal, APageWithoutPagesHasAnEmptyTabBar) {
  Open(R"({"title":"Bare","key":"bare"})");
  EXPECT_TRUE(w.open);
  EXPECT_TRUE(Has("Send"));
  ImGuiContext& g = *ImGui::GetCurrentContext();
  int bars = 0;
  // The fixture's context is new and draws this one window, so the bars found in the pool are the
  // window's own. Empty pool slots are skipped and not counted.
  for (int i = 0; i < g.TabBars.GetMapSize(); ++i)
    if (ImGuiTabBar* bar = g.TabBars.TryGetMapData(i)) {
      ++bars;
      EXPECT_EQ(bar->Tabs.Size, 0);
    }
  EXPECT_EQ(bars, 1) << "the tab bar is there, empty";
}

TEST_F(Terminal, TheLineSendsItsTextAndAnEmptyLineNothing) {
  Open();
  ASSERT_TRUE(Click("Send"));
  h.Press(ImGuiKey_Enter, draw);
  EXPECT_TRUE(Sent().empty());
  // Written straight into the input's buffer instead of typed. The quotes in it check that the
  // text is escaped in the request body.
  std::strcpy(w.line, "/look \"up\"");
  ASSERT_TRUE(Click("Send"));
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"(press "key":"cargo","bid":"line","text":"/look \"up\"")"}));
  EXPECT_EQ(w.line[0], '\0');
  // Typed and entered.
  ImGuiWindow* win = Window();
  // The input is clicked through its id, made from the window's id stack, to give it the focus
  // before typing.
  ASSERT_TRUE(h.ClickId(win->GetID("##line"), draw));
  h.Chars("hi");
  // The characters need a frame to reach the input before Enter arrives, or the line could be sent
  // without them.
  h.Frame(draw);
  h.Press(ImGuiKey_Enter, draw);
  h.Frame(draw);
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"(press "key":"cargo","bid":"line","text":"hi")"}));
}

TEST_F(Terminal, ServiceTextIsDrawnVerbatim) {
  // If such a text were used as a printf format, it would read arguments nobody passed and write
  // through one of them. Drawn as plain data it comes out unchanged in every place counted below.
  Open(R"({"title":"%s%s%n","key":"k","pages":[{"name":"%s%s%n","text":"%s%s%n",
         "buttons":[{"id":"%n","label":"Run","cmd":"%s%s%n"}]}]})",
       R"("lines":[[1,"%s%s%n"]],"here":false,"why":"%s%s%n")");
  Deliver("press", R"({"ok":false,"msg":"%s%s%n"})");
  h.Frame(draw);
  const std::string text = h.Text(draw);
  std::size_t n = 0;
  // Searching on from one character further is enough to count each match once, because the
  // pattern cannot overlap itself.
  for (std::size_t at = text.find("%s%s%n"); at != text.npos; at = text.find("%s%s%n", at + 1)) ++n;
  EXPECT_GE(n, 5u) << "title, tab text, status, log line and message\n" << text;
  const auto run = h.Find("Run");
  ASSERT_EQ(run.size(), 1u);
  // Hovering adds the button's tooltip, which holds the command text, so exactly one more copy
  // must appear than without the mouse there.
  h.Mouse(run[0].Centre().x, run[0].Centre().y);
  h.Frames(2, draw);
  const std::string hovered = h.Text(draw);
  std::size_t m = 0;
  for (std::size_t at = hovered.find("%s%s%n"); at != hovered.npos; at = hovered.find("%s%s%n", at + 1)) ++m;
  EXPECT_EQ(m, n + 1) << "and the tooltip\n" << hovered;
}

// ---- Closing ----

TEST_F(Terminal, TheCloseButtonSendsOneByeAndTheNextPageReopens) {
  Open();
  CloseButton();
  EXPECT_FALSE(w.open);
  // More frames after the close must not queue a second bye; the window reports the change from
  // open to closed, not the closed state.
  h.Frames(3, draw);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"bye "}));
  Open();
  EXPECT_TRUE(w.open);
  EXPECT_TRUE(Has("Open the hatch"));
  h.Press(ImGuiKey_Escape, draw);
  h.Frames(2, draw);
  EXPECT_FALSE(w.open) << "Escape with the focus closes it";
  EXPECT_EQ(Sent(), (std::vector<std::string>{"bye "}));
}

TEST_F(Terminal, ClosedFromOutsideSendsOneBye) {
  Open();
  // The window has no part in this change and has to notice it in its next Draw. Setting the flag
  // again below, when the window is already closed, is no change and sends nothing.
  w.open = false;  // the shell's Escape list
  h.Frames(4, draw);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"bye "}));
  w.open = false;
  h.Frames(2, draw);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(Terminal, EscapeInTheAskFormCancelsItAndKeepsTheWindow) {
  Open();
  ASSERT_TRUE(Click("Ship crates ..."));
  EXPECT_TRUE(ImGui::IsPopupOpen(Window()->GetID("##ask"), ImGuiPopupFlags_None));
  // The result tells the shell whether the key is used up. True means the shell leaves it alone;
  // the form itself closes through the ImGui key press that follows.
  EXPECT_TRUE(w.Hotkey(link, "Escape")) << "the shell's Escape list must not close the window under the form";
  h.Press(ImGuiKey_Escape, draw);
  h.Frames(2, draw);
  EXPECT_TRUE(w.open);
  EXPECT_FALSE(Has("OK"));
  EXPECT_TRUE(Sent().empty());
  EXPECT_FALSE(w.Hotkey(link, "Escape")) << "with the form gone the key is the shell's";
}

// This form has no text field, so holding Escape back must depend on the form being open and not
// on a text input having the focus.
TEST_F(Terminal, AChoicesOnlyFormTakesEscapeFromTheShell) {
  Open();
  const auto desks = h.Find("Desk");
  ASSERT_EQ(desks.size(), 2u);
  ASSERT_TRUE(ClickTab("Desk", 1));
  ASSERT_TRUE(Click("Pick a ship ..."));
  EXPECT_TRUE(Has("Cancel"));
  EXPECT_TRUE(w.Hotkey(link, "Escape"));
  h.Press(ImGuiKey_Escape, draw);
  h.Frames(2, draw);
  EXPECT_TRUE(w.open);
  EXPECT_FALSE(Has("Cancel"));
  EXPECT_TRUE(Sent().empty());
}

// ---- Hotkeys and the key capture ----

TEST_F(Terminal, HotkeysRunBoundKeysOnly) {
  Open(kPage, R"("binds":{"Ctrl+F10":"/deckmap"})");
  // Key names are compared whole: a bind on Ctrl+F10 answers neither to the bare key nor to one
  // with a further modifier. The request carries the key's name, not the command.
  EXPECT_FALSE(w.Hotkey(link, "F10"));
  EXPECT_FALSE(w.Hotkey(link, "Ctrl+Shift+F10"));
  EXPECT_TRUE(w.Hotkey(link, "Ctrl+F10"));
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"(hotkey "key":"Ctrl+F10")"}));
}

TEST_F(Terminal, TheKeyCaptureBindsTheShellsKeyName) {
  // The given bind puts Ctrl+F10 on the "Warp to" button, so the first button still reading "Bind"
  // belongs to the deck map. It goes on reading so after a bind is sent, because the window waits
  // for the service to confirm; that lets the test click it again.
  Open(kCommands, R"("binds":{"Ctrl+F10":"/warp Sol"})");
  ASSERT_TRUE(Click("Bind"));  // deck map's
  EXPECT_TRUE(w.captureActive);
  EXPECT_TRUE(Has("Press the key for:") || h.Text(draw).find("Press the key for:") != std::string::npos);
  EXPECT_TRUE(w.Hotkey(link, "Escape"));
  h.Frames(2, draw);
  EXPECT_FALSE(w.captureActive);
  EXPECT_TRUE(Sent().empty()) << "Escape cancels";

  ASSERT_TRUE(Click("Bind"));
  // Outside a capture this key would queue a hotkey request. The expected rows below hold two
  // binds and no hotkey, so the capture has to come before the bound keys.
  EXPECT_TRUE(w.Hotkey(link, "Ctrl+F10")) << "even a bound key is taken in capture";
  h.Frames(2, draw);
  EXPECT_FALSE(w.captureActive);
  ASSERT_TRUE(Click("Bind"));
  EXPECT_TRUE(w.Hotkey(link, "Ctrl+F5"));
  h.Frames(2, draw);
  EXPECT_FALSE(w.captureActive);
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"(bind "key":"Ctrl+F10","term":"commands","bid":"c1","vals":{})",
                                              R"(bind "key":"Ctrl+F5","term":"commands","bid":"c1","vals":{})"}));
  EXPECT_FALSE(w.Hotkey(link, "Ctrl+F5")) << "capture over; the shell's until the service binds it";
}

TEST_F(Terminal, ABindWithAsksCapturesAfterTheForm) {
  Open(kCommands);
  // The finder leaves just the "Sell Cargo" command in view, which lies in the group not chosen at
  // the start. The Bind button clicked next can then only be that command's.
  std::strcpy(w.find, "sell");
  h.Frames(2, draw);
  ASSERT_TRUE(Click("Bind"));
  ASSERT_TRUE(Has("OK"));
  // Typed without a click first, so the form's first field must take the focus when it opens.
  h.Chars("ore");
  h.Frames(2, draw);
  ASSERT_TRUE(Click("OK"));
  h.Frames(2, draw);
  EXPECT_TRUE(w.captureActive);
  EXPECT_TRUE(w.Hotkey(link, "Alt+S"));
  h.Frames(2, draw);
  EXPECT_EQ(Sent(),
            (std::vector<std::string>{R"(bind "key":"Alt+S","term":"commands","bid":"c4","vals":{"item":"ore"})"}));
}

// ---- The command list and the binds ----

TEST_F(Terminal, BindButtonsNameTheFirstMatchingKey) {
  struct Case {
    const char* binds;
    const char* label;  // of the command
    const char* key;    // the bind button's label
  };
  // A command with a parameter matches a bind by its part before the braces: "/warp {system}"
  // takes "/warp" alone or "/warp" with a blank and a value. "/warphome" begins with the same
  // letters but has no blank there, so it belongs to the other command.
  const Case cases[] = {
      {R"({"Ctrl+F10":"/deckmap"})", "deck map", "Ctrl+F10"},
      {R"({"F5":"/warp Sol"})", "Warp to", "F5"},    // base, blank, value
      {R"({"F6":"/warp"})", "Warp to", "F6"},        // the base alone
      {R"({"F6":"/warphome"})", "Warp to", "Bind"},  // a bare prefix does not
      {R"({"F6":"/warphome"})", "Warp home", "F6"},
      {R"({"F7":"/warphome x"})", "Warp home", "Bind"},            // no parameter part: exactly the command
      {R"({"F9":"/deckmap","F1":"/deckmap"})", "deck map", "F1"},  // key order
      {R"({})", "deck map", "Bind"},
  };
  for (const Case& c : cases) {
    Open(kCommands, std::string(R"("binds":)") + c.binds);
    const auto cmd = h.Find(c.label);
    ASSERT_EQ(cmd.size(), 1u) << c.label;
    // The bind button follows its command.
    const auto& items = h.Items();
    std::string found;
    // Items are recorded in drawing order, so the entry after the command's id is its bind button.
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
      if (items[i].id == cmd[0].id) found = items[i + 1].label;
    ASSERT_GT(found.size(), 4u) << c.label;
    EXPECT_EQ(found.substr(found.size() - 4), "###b");
    // Cuts the id mark off to leave the visible part: "F5###b" has 6 characters plainly more than
    // the mark's 4, and resizing to 2 gives "F5". The size check above keeps the subtraction from
    // wrapping.
    found.resize(found.size() - 4);
    EXPECT_EQ(found, c.key) << c.binds << " " << c.label;
  }
}

TEST_F(Terminal, TheFinderSearchesAllGroupsWithoutCase) {
  Open(kCommands);
  EXPECT_TRUE(Has("deck map"));
  EXPECT_FALSE(Has("Sell Cargo")) << "only the chosen group";
  std::strcpy(w.find, "CARGO");
  h.Frames(2, draw);
  EXPECT_TRUE(Has("Sell Cargo ..."));
  EXPECT_FALSE(Has("deck map"));
  // The slash occurs in the commands and not in the labels, so a match here shows that the finder
  // searches the command text as well.
  std::strcpy(w.find, "/WARP");
  h.Frames(2, draw);
  EXPECT_TRUE(Has("Warp to"));
  EXPECT_TRUE(Has("Warp home"));
  EXPECT_FALSE(Has("Prices"));
  // Only ASCII letters change case: a byte above 0x7F is compared as it stands.
  std::strcpy(w.find, "CAF\xC3\xA9");
  h.Frames(2, draw);
  EXPECT_TRUE(Has("Caf\xC3\xA9"));
  // In UTF-8 the small letter ends in A9 and the capital in 89. Since those bytes are not folded,
  // the capital finds nothing.
  std::strcpy(w.find, "CAF\xC3\x89");
  h.Frames(2, draw);
  EXPECT_FALSE(Has("Caf\xC3\xA9"));
  std::strcpy(w.find, "zzz");
  EXPECT_NE(h.Text(draw).find("Nothing matches."), std::string::npos);

  // Choosing a group empties the finder.
  const auto* find = Exactly("##find");
  ASSERT_NE(find, nullptr);
  ClickAt(find->min.x - 150, find->Centre().y);  // the combo left of the finder
  ASSERT_TRUE(Click("Trade"));
  EXPECT_EQ(w.find[0], '\0');
  EXPECT_EQ(w.group, 1);
  EXPECT_TRUE(Has("Prices"));
  EXPECT_FALSE(Has("deck map"));
  // A shorter list clamps the group.
  Open(R"({"key":"commands","bind":1,"pages":[{"name":"Only","buttons":[{"id":"o","label":"One"}]}]})");
  EXPECT_EQ(w.group, 0);
  EXPECT_TRUE(Has("One"));
}

TEST_F(Terminal, MyKeysListsAndUnbinds) {
  Open(kCommands);
  ASSERT_TRUE(ClickTab("My keys"));
  EXPECT_NE(h.Text(draw).find("(no keys bound yet)"), std::string::npos);
  Poll(R"({"ok":1,"binds":{"F5":"/warp Sol","Ctrl+F10":"/deckmap"}})");
  const std::string text = h.Text(draw);
  EXPECT_NE(text.find("Your keys run these commands."), std::string::npos);
  EXPECT_EQ(text.find("(no keys bound yet)"), std::string::npos);
  // The list follows the order of the keys as texts, in which "C" comes before "F". The second
  // Unbind button below is therefore the one for F5.
  EXPECT_LT(text.find("Ctrl+F10"), text.find("F5 ")) << text;
  const auto unbind = h.Find("Unbind");
  ASSERT_EQ(unbind.size(), 2u);
  h.Click(unbind[1].Centre().x, unbind[1].Centre().y, draw);
  h.Frames(2, draw);
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"(unbind "key":"F5")"}));
  EXPECT_EQ(w.binds.size(), 2u) << "the next poll shows it";
}

// ---- The ask form ----

TEST_F(Terminal, TheAskFormSendsTheAnswers) {
  Open();
  ASSERT_TRUE(Click("Ship crates ..."));
  // The first field has the focus on opening, and a choice nobody touched counts as its first
  // entry, so only the number is typed and "Ares" is sent along.
  h.Chars("12");
  h.Frame(draw);
  h.Press(ImGuiKey_Enter, draw);
  h.Frames(2, draw);
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"(press "key":"cargo","bid":"b3","vals":{"n":"12","to":"Ares"})"}))
      << "Enter in the first field confirms";
  EXPECT_FALSE(Has("OK"));

  // A typed text and a choice are gone at the next opening.
  ASSERT_TRUE(Click("Ship crates ..."));
  h.Chars("zz");
  h.Frame(draw);
  const auto* ok = Exactly("OK");
  ASSERT_NE(ok, nullptr);
  // The combo's place is reckoned from the OK button: 150 to the right of its left edge, and up by
  // two item spacings and half a frame height.
  ClickAt(ok->min.x + 150, ok->min.y - 2 * ImGui::GetStyle().ItemSpacing.y - ImGui::GetFrameHeight() / 2);
  ASSERT_TRUE(Click("Belt")) << "the choice combo above OK";
  // Choices are kept by the ask's position in the form, so the second ask is index 1; the value is
  // the position of "Belt" in its list.
  EXPECT_EQ(w.choices[1], 1);
  ASSERT_TRUE(Click("Cancel"));
  EXPECT_TRUE(Sent().empty());
  ASSERT_TRUE(Click("Ship crates ..."));
  ASSERT_TRUE(Click("OK"));
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"(press "key":"cargo","bid":"b3","vals":{"n":"","to":"Ares"})"}));
}

// The limit has to be the same in drawing and in sending: a0 to a7 are shown and sent, while a8
// and a9 appear in neither.
TEST_F(Terminal, TenAsksShowAndSendEight) {
  std::string asks;
  for (int i = 0; i < 10; ++i)
    asks += (i ? "," : "") + std::string(R"({"k":"a)") + std::to_string(i) + R"(","p":"Q)" + std::to_string(i) + "\"}";
  Open((R"({"key":"t","pages":[{"name":"T","buttons":[{"id":"x","label":"Form","ask":[)" + asks + "]}]}]}").c_str());
  ASSERT_TRUE(Click("Form ..."));
  const std::string text = h.Text(draw);
  EXPECT_NE(text.find("Q7"), std::string::npos);
  EXPECT_EQ(text.find("Q8"), std::string::npos);
  ASSERT_TRUE(Click("OK"));
  EXPECT_EQ(
      Sent(),
      (std::vector<std::string>{
          R"(press "key":"t","bid":"x","vals":{"a0":"","a1":"","a2":"","a3":"","a4":"","a5":"","a6":"","a7":""})"}));
}

TEST_F(Terminal, ChoicesAreClampedAndNonTextChoicesEmpty) {
  Open(
      R"({"key":"c","pages":[{"name":"C","buttons":[{"id":"y","label":"Choose","ask":[{"k":"v","choices":[5,"two"]}]}]}]})");
  ASSERT_TRUE(Click("Choose ..."));
  // The index is pushed out of range by hand on both sides. With two choices 9 becomes 1 and -3
  // becomes 0, and this must happen within a single frame, before the index reaches the list.
  w.choices[0] = 9;
  h.Frame(draw);
  EXPECT_EQ(w.choices[0], 1);
  w.choices[0] = -3;
  h.Frame(draw);
  EXPECT_EQ(w.choices[0], 0);
  // Index 0 is the number 5, which is not a text, so the answer goes out as an empty string under
  // its key.
  ASSERT_TRUE(Click("OK"));
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"(press "key":"c","bid":"y","vals":{"v":""})"}));
}

// ---- Steady frames and hostile replies ----

TEST_F(Terminal, SteadyFramesAllocateNothing) {
  for (const char* page : {kPage, kCommands}) {
    Open(page, R"("binds":{"Ctrl+F10":"/deckmap"},"lines":[[1,"one"],[2,"two"]],"here":false,"why":"Far.")");
    // Puts the mouse well to the right of the window, which ends at 644, so that no tooltip or
    // hover state takes part in the count.
    h.Mouse(1200, 900);
    // Recording is switched off so that the harness's own item list does not add to the count. The
    // ten frames after it let buffers and caches reach their final size before counting starts.
    h.Record(false);
    h.Frames(10, draw);
    test::g_newCount = 0;
    test::g_countNew = true;
    h.Frames(30, draw);
    test::g_countNew = false;
    h.Record(true);
    EXPECT_EQ(test::g_newCount.load(), 0) << page;
  }
  std::strcpy(w.find, "warp");
  h.Record(false);
  h.Frames(10, draw);
  test::g_newCount = 0;
  test::g_countNew = true;
  h.Frames(30, draw);
  test::g_countNew = false;
  h.Record(true);
  EXPECT_EQ(test::g_newCount.load(), 0) << "with a finder text";
}

// Feeds the window many variations of two good replies and presses what they changed. Most of the
// value lies in getting through without a crash; the few assertions cover parsing, delivery and
// the number of runs.
TEST_F(Terminal, HostileRepliesNeverFailTheWindow) {
  const std::string fixtures[] = {
      PollWith(kPage, R"("binds":{"Ctrl+F10":"/deckmap"},"lines":[[1,"a"]],"here":true,"question":1,"why":"w")"),
      PollWith(kCommands, R"("binds":{"F5":"/warp Sol"})"),
  };
  // Pressed as a press and as a bind, so that the ask form and the capture see the button's values.
  const auto press = [&](const net::Json& b) {
    for (bool bind : {false, true}) {
      // Enter is held for one frame and then released, to confirm a form if the press opened one.
      // The hotkey after it ends a capture if one was started, so neither is left over for the
      // next button.
      w.Press(link, b, bind);
      h.Frame(draw);
      h.Key(ImGuiKey_Enter, true);
      h.Frame(draw);
      h.Key(ImGuiKey_Enter, false);
      w.Hotkey(link, "Ctrl+F5");
      h.Frames(2, draw);
    }
  };
  int runs = 0;
  for (const std::string& f : fixtures) {
    net::Json plain;
    ASSERT_TRUE(net::Json::Parse(f, plain));
    test::ForEachVariant(plain, [&](const std::string& where, const net::Json& v) {
      SCOPED_TRACE(where);
      ui::TermWindow fresh;
      // Variations are independent of each other only because the window is replaced before each;
      // binds or a page from the last one would blur which reply caused a failure.
      w = fresh;
      Deliver("poll", Text(v));
      h.Frames(2, draw);
      // Only the buttons the variation changed are pressed (the others are the fixture's, pressed below).
      const net::Json held = w.page;
      const std::vector<net::Json>& tabs = held["pages"].items;
      for (std::size_t i = 0; i < tabs.size(); ++i)
        for (std::size_t j = 0; j < tabs[i]["buttons"].items.size(); ++j) {
          const net::Json& b = tabs[i]["buttons"][j];
          // Compared as text with the button in the same place of the unchanged reply, which keeps
          // the number of presses down to those that can behave differently.
          if (Text(b) != Text(plain["term"]["pages"][i]["buttons"][j])) press(b);
        }
      // A short finder text sends the varied page through the search as well, not just through the
      // chosen group.
      std::strcpy(w.find, "a");
      h.Frames(2, draw);
      ++runs;
    });
    // Back to a clean window and the unchanged reply, where every button of the fixture is pressed
    // once as a press and once as a bind.
    ui::TermWindow fresh;
    w = fresh;
    Deliver("poll", f);
    h.Frames(2, draw);
    for (const net::Json& tab : plain["term"]["pages"].items)
      for (const net::Json& b : tab["buttons"].items) press(b);
  }
  net::Json refusal;
  ASSERT_TRUE(net::Json::Parse(R"({"ok":false,"msg":"m"})", refusal));
  // Refusals are varied under two request names. They come after the runs are counted, so they do
  // not help reach the minimum below.
  test::ForEachVariant(refusal, [&](const std::string&, const net::Json& v) {
    Deliver("bind", Text(v));
    Deliver("press", Text(v));
    h.Frame(draw);
  });
  // Guards against a generator that yields next to nothing, with which the loops above would pass
  // without testing anything.
  EXPECT_GT(runs, 300);
}

}  // namespace
