// The personal command device and repair windows in the headless interface harness: states and answers stored
// through the device link's seam, clicks and keys through the harness, and the actions they queued read back
// exactly. Also the action bodies, ids, keys and number texts the two windows share.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "net/PcdLink.h"
#include "tests/support/CountingNew.h"
#include "tests/support/ImGuiHarness.h"
#include "tests/support/JsonVariants.h"
#include "tests/ui/base/Shown.h"
#include "tests/ui/windows/DeviceFixtures.h"
#include "ui/base/LabelMatches.h"
#include "ui/windows/PcdMessages.h"
#include "ui/windows/Windows.h"

namespace {

using namespace ui::pcd;

// Returns a value, so it uses EXPECT rather than ASSERT, which gtest allows only in void
// functions. A text that does not parse fails the test with the text in the message, but the
// caller still goes on with whatever the parser left in j.
net::Json Parsed(const std::string& text) {
  net::Json j;
  EXPECT_TRUE(net::Json::Parse(text, j)) << text;
  return j;
}

// Fills in the number kind (2) by hand instead of parsing text. JSON has no spelling for NaN or
// the infinities, so cases such as Number(std::nan("")) can only be built this way.
net::Json Number(double v) {
  net::Json j;
  j.type = 2;
  j.num = v;
  return j;
}

// The member names of a body read back as a JSON object; empty when it is not one.
std::vector<std::string> Members(const std::string& body) {
  // Action bodies are the inside of an object without its braces, so they are added here before
  // parsing. Kind 5 is an object. The names come back in the order of j.members, and callers
  // compare whole vectors, so a missing, extra or reordered member shows up as a difference.
  net::Json j;
  std::vector<std::string> out;
  if (!net::Json::Parse("{" + body + "}", j) || j.type != 5) return out;
  for (const auto& [k, v] : j.members) out.push_back(k);
  return out;
}

// ---- Numbers, ids and bodies ----

TEST(DeviceMessages, NumGroupsDigitsAndKeepsTheSign) {
  // Each value is rounded to a whole number before grouping: 1234567.4 loses its fraction and -0.3
  // becomes "-0", with the sign kept. The minus does not count as a digit, so -999999 gets one
  // comma and none straight after the sign. Infinities pass through as words without commas.
  struct Case {
    double x;
    const char* text;
  };
  const Case cases[] = {
      {1234567.4, "1,234,567"},
      {-1500, "-1,500"},
      {-0.3, "-0"},
      {1000, "1,000"},
      {100, "100"},
      {999, "999"},
      {0, "0"},
      {12345, "12,345"},
      {123456, "123,456"},
      {-999999, "-999,999"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(Num(c.x), c.text) << c.x;

  // 1e308 prints 309 digits: 103 groups, the first of three.
  const std::string big = Num(1e308);
  // 309 digits in 103 full groups need 102 commas, 411 characters in all. The result has to grow
  // with the number, since a short fixed buffer would cut it.
  ASSERT_EQ(big.size(), 309u + 102u);
  // The sixth group ends in 1 because the digits are those of the double nearest to 1e308, not a
  // one followed by zeros. With a leading group of three, the commas then fall at positions 3, 7,
  // 11 and so on.
  EXPECT_EQ(big.substr(0, 24), "100,000,000,000,000,001,");
  for (std::size_t i = 3; i < big.size(); i += 4) EXPECT_EQ(big[i], ',') << i;
  // The largest negative double has as many digits as 1e308 plus a sign, so 412 characters is the
  // longest text a finite value can give.
  EXPECT_EQ(Num(-1.7976931348623157e308).size(), 1u + 309u + 102u);
}

// Only a real JSON number counts as an amount. A bool reads as 1 in other places, for example an
// "xp" of true shows as 1 XP, but as a price it gives "?", and so does the text "1500". A tie
// rounds to the even neighbour: -2.5 becomes -2, while the shipyard test has -3.5 becoming -4.
TEST(DeviceMessages, MoneyOfNumbersOnly) {
  EXPECT_EQ(Money(Number(1234567)), "1,234,567 cr");
  EXPECT_EQ(Money(Number(-2.5)), "-2 cr");
  for (const char* other : {"\"1500\"", "true", "null", "[1]", "{}"}) EXPECT_EQ(Money(Parsed(other)), "?") << other;
}

TEST(DeviceMessages, IdsAreTruncatedNumbersOrTexts) {
  // Numbers are cut toward zero, so 12.9 and -12.9 give 12 and -12. The literal 9007199254740993.0
  // is already rounded to ...992 by the compiler, as a double cannot hold it. A number outside 64
  // bits gives "0", whereas a bool, null, list or object gives the empty text that the windows
  // treat as no selection.
  struct Case {
    net::Json v;
    const char* text;
  };
  const Case cases[] = {
      {Number(12.9), "12"},        {Number(-12.9), "-12"},
      {Number(3e9), "3000000000"}, {Number(9007199254740993.0), "9007199254740992"},
      {Number(1e300), "0"},  // out of 64 bits
      {Number(std::nan("")), "0"}, {Number(-std::numeric_limits<double>::infinity()), "0"},
      {Parsed("\"S-7\""), "S-7"},  {Parsed("\"\""), ""},
      {Parsed("true"), ""},        {Parsed("null"), ""},
      {Parsed("[12]"), ""},        {Parsed("{\"id\":1}"), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(IdText(c.v), c.text) << c.text;
}

TEST(DeviceMessages, IdsGoBareOnlyAsIntegerText) {
  // Bare means an optional minus and digits without a leading zero, which is the integer form of
  // JSON. "007" and "1e5" are quoted although they look numeric. A text such as 1,"x":2 has to be
  // quoted and escaped, because written bare it would add a second member to the body.
  struct Case {
    const char* id;
    const char* json;
  };
  const Case cases[] = {
      {"12", "12"},       {"-12", "-12"},
      {"0", "0"},         {"-0", "-0"},
      {"", "\"\""},       {"-", "\"-\""},
      {"007", "\"007\""}, {"1e5", "\"1e5\""},
      {"12 ", "\"12 \""}, {"1,\"x\":2", "\"1,\\\"x\\\":2\""},
      {"S-7", "\"S-7\""}, {"--1", "\"--1\""},
  };
  for (const Case& c : cases) EXPECT_EQ(BareId(c.id), c.json) << c.id;
}

TEST(DeviceMessages, EveryActionBody) {
  struct Case {
    std::string body;
    const char* want;
    std::vector<std::string> members;
  };
  std::string buy, buyText, trade, tradeLow, tradeHigh, accept, acceptText, split;
  ASSERT_TRUE(BuyShipBody("4|F1", buy));
  ASSERT_TRUE(BuyShipBody("Y-1|F\"1", buyText));
  // The key is split at its first bar only: "4|a|b" gives the yard 4 and the code "a|b". A code or
  // good may therefore contain bars, while the id in front of it cannot.
  ASSERT_TRUE(BuyShipBody("4|a|b", split));
  ASSERT_TRUE(TradeBody(true, "9|ore", 10, trade));
  // The tons are clamped inside the body as well as in the input field, so -5 goes out as 0 and
  // 2000000 as 1000000 whatever the caller passes.
  ASSERT_TRUE(TradeBody(false, "9|ore", -5, tradeLow));
  ASSERT_TRUE(TradeBody(false, "-9|gold bars", 2000000, tradeHigh));
  ASSERT_TRUE(AcceptBody("3|m1", accept));
  ASSERT_TRUE(AcceptBody("x\",\"y\":1|m", acceptText));
  // The member lists are written out apart from the expected text. An id or name that broke out of
  // its quotes would change this list, so the cases with embedded quotes and commas are checked by
  // meaning as well as by spelling.
  const std::vector<std::string> platform = {"a", "stn", "all"};
  const std::vector<std::string> platformOn = {"a", "stn", "all", "on"};
  // PowerBody takes the radio's present state and asks for the opposite, so true gives "on":false.
  // Ids of yards, markets, givers and platforms go bare when they are integers, but the fleet body
  // always writes its ship as text, "12", with the empty text standing for the whole fleet.
  const Case cases[] = {
      {TuneBody(""), R"("a":"tune","freq":"")", {"a", "freq"}},
      {TuneBody("1000.0"), R"("a":"tune","freq":"1000.0")", {"a", "freq"}},
      {PowerBody(true), R"("a":"power","on":false)", {"a", "on"}},
      {PowerBody(false), R"("a":"power","on":true)", {"a", "on"}},
      {SayBody("hi \"you\"\n"), R"("a":"say","text":"hi \"you\"\u000a")", {"a", "text"}},
      {FleetBody("status", ""), R"("a":"fleet","text":"status","ship":"")", {"a", "text", "ship"}},
      {FleetBody("escort me", "12"), R"("a":"fleet","text":"escort me","ship":"12")", {"a", "text", "ship"}},
      {buy, R"("a":"buyship","nid":4,"code":"F1")", {"a", "nid", "code"}},
      {buyText, R"("a":"buyship","nid":"Y-1","code":"F\"1")", {"a", "nid", "code"}},
      {split, R"("a":"buyship","nid":4,"code":"a|b")", {"a", "nid", "code"}},
      {trade, R"("a":"buy","pid":9,"good":"ore","tons":10)", {"a", "pid", "good", "tons"}},
      {tradeLow, R"("a":"sell","pid":9,"good":"ore","tons":0)", {"a", "pid", "good", "tons"}},
      {tradeHigh, R"("a":"sell","pid":-9,"good":"gold bars","tons":1000000)", {"a", "pid", "good", "tons"}},
      {accept, R"("a":"accept","giver":3,"mission":"m1")", {"a", "giver", "mission"}},
      {acceptText, R"("a":"accept","giver":"x\",\"y\":1","mission":"m")", {"a", "giver", "mission"}},
      {PlatformBody("dauto", "21", true, ",\"on\":true"), R"("a":"dauto","stn":21,"all":true,"on":true)", platformOn},
      {PlatformBody("dauto", "21", false, ",\"on\":false"), R"("a":"dauto","stn":21,"all":false,"on":false)",
       platformOn},
      {PlatformBody("dlink", "21", false, ""), R"("a":"dlink","stn":21,"all":false)", platform},
      {PlatformBody("dunlink", "21", true, ""), R"("a":"dunlink","stn":21,"all":true)", platform},
      {PlatformBody("ddeploy", "-4", false, ""), R"("a":"ddeploy","stn":-4,"all":false)", platform},
      {PlatformBody("dstand", "P,1", false, ""), R"("a":"dstand","stn":"P,1","all":false)", platform},
      {PlatformBody("dpattern", "21", false, PatternExtra("ring \"x\"")),
       R"("a":"dpattern","stn":21,"all":false,"p":"ring \"x\"")",
       {"a", "stn", "all", "p"}},
      {SocketBody("fit", 3), R"("a":"fit","n":3)", {"a", "n"}},
      {SocketBody("patch", 12), R"("a":"patch","n":12)", {"a", "n"}},
      {SocketBody("pull", 1), R"("a":"pull","n":1)", {"a", "n"}},
      {StoreBody(false, "shields", 1), R"("a":"take","fam":"shields","n":1)", {"a", "fam", "n"}},
      {StoreBody(true, "hull \"x\"", 4), R"("a":"make","fam":"hull \"x\"","n":4)", {"a", "fam", "n"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.body, c.want);
    EXPECT_EQ(Members(c.body), c.members) << c.body;
  }

  // A key without a bar is refused and leaves the body alone.
  std::string kept = "kept";
  EXPECT_FALSE(BuyShipBody("F1", kept));
  EXPECT_FALSE(TradeBody(true, "ore", 1, kept));
  EXPECT_FALSE(AcceptBody("", kept));
  EXPECT_EQ(kept, "kept");
}

TEST(DeviceMessages, TonsAreClamped) {
  // Both bounds are inclusive: 1000000 stays and 1000001 comes down to it. The two int extremes
  // show that the comparison itself does not overflow.
  const std::pair<int, int> cases[] = {
      {-1, 0}, {0, 0}, {10, 10}, {1000000, 1000000}, {1000001, 1000000}, {INT_MIN, 0}, {INT_MAX, 1000000}};
  for (const auto& [in, out] : cases) EXPECT_EQ(ClampTons(in), out) << in;
}

TEST(DeviceMessages, WholeUtf8CutsOnlyBrokenCharacters) {
  // The characters start at bytes 0, 1, 3 and 6 and the text is 10 bytes long. A cut at 5 falls
  // inside the euro sign and goes back to 3; cuts at 7 and 9 fall inside the rocket and go back to
  // 6. A cut on a boundary, such as 6 or 10, keeps everything.
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9A\x80";  // a, e acute, euro, rocket
  const std::pair<std::size_t, std::size_t> cases[] = {{1, 1}, {2, 1}, {3, 3}, {4, 3},   {5, 3},
                                                       {6, 6}, {7, 6}, {9, 6}, {10, 10}, {0, 0}};
  for (const auto& [n, kept] : cases) EXPECT_EQ(WholeUtf8(text.data(), n), kept) << n;
}

// ---- The windows in the harness ----

class Device : public testing::Test {
 protected:
  // The callbacks capture this and look the windows and links up at each call, so a test may
  // assign a fresh window to w or r and go on using them. Each one draws a single window, so a
  // frame run with draw leaves the repair window untouched and the other way round.
  Device() {
    draw = [this] { w.Draw(link, 1.0f); };
    drawRepair = [this] { r.Draw(repairLink, 1.0f); };
  }

  void State(const std::string& text, int frames = 2) {
    // ASSERT leaves only this helper when the text is refused; the calling test carries on. The
    // link merely holds the state until an open window is drawn, which is why frames follow at
    // once.
    ASSERT_TRUE(link.TestState(text)) << text;
    h.Frames(frames, draw);
  }
  // Opened by the service, with a state; the window made tall enough for every line.
  void Open(const std::string& text = test::kFullDevice) {
    // The request is set before State runs its frames, so the first of them both opens the window
    // and takes the new state. Calling Open again in a loop just replaces the state, since Grow
    // does nothing once the size is right.
    link.open = true;
    State(text);
    Grow("##pcd", ImVec2(100, 20), ImVec2(1000, 920), draw);
  }
  void OpenRepair(const std::string& text) {
    // The state is stored before the open request, so the first frame already has something to
    // show. The request also sets the chosen socket back to 0, and a test that wants a socket must
    // set r.socket after this call.
    ASSERT_TRUE(repairLink.TestState(text)) << text;
    repairLink.open = true;
    h.Frames(2, drawRepair);
    Grow("REPAIR CONTROL##repairwin", ImVec2(600, 20), ImVec2(620, 920), drawRepair);
  }
  // The repair window open with its "Power ON" button held down; false when it has none.
  bool HoldPowerOn() {
    // The button is pressed and never released here. The caller has to let go, and must first move
    // the mouse off the button if no action is to be queued, because ImGui triggers a button on
    // release over it.
    OpenRepair(test::kPanelNear);
    const auto* power = Item("Power ON");
    if (!power) return false;
    h.Mouse(power->Centre().x, power->Centre().y);
    h.Frame(drawRepair);
    h.Button(true);
    h.Frames(2, drawRepair);
    return true;
  }
  void Grow(const char* name, ImVec2 pos, ImVec2 size, const test::ImGuiHarness::Draw& d) {
    // A window that has not been drawn yet has no entry to resize, and one that already has the
    // size is left where it is. After a change two frames run, so that the layout and the recorded
    // item rectangles belong to the new size.
    ImGuiWindow* win = ImGui::FindWindowByName(name);
    if (!win || (win->Size.x == size.x && win->Size.y == size.y)) return;
    ImGui::SetWindowPos(name, pos);
    ImGui::SetWindowSize(name, size);
    h.Frames(2, d);
  }
  std::vector<std::string> Sent(net::PcdLink& l, std::size_t& taken) {
    // The link hands out its whole queue, so taken remembers how many entries were reported before
    // and only the newer ones are returned. An empty answer therefore means nothing was sent since
    // the last read. The min keeps the start inside the queue should it ever be shorter than that
    // count.
    const auto q = l.TestQueued();
    std::vector<std::string> out(q.begin() + static_cast<std::ptrdiff_t>(std::min(taken, q.size())), q.end());
    taken = q.size();
    return out;
  }
  // Each link has its own count of entries read, so reading the device's actions does not hide any
  // of the repair window's.
  std::vector<std::string> Sent() { return Sent(link, taken_); }
  std::vector<std::string> SentRepair() { return Sent(repairLink, repairTaken_); }
  bool Click(const std::string& label, const test::ImGuiHarness::Draw& d) {
    // The result says that the label was found, not that the click did something: a disabled
    // button gives true as well. The two further frames let popups open or close and bring the
    // item list up to date before the test looks at it.
    const bool ok = h.Click(label, d);
    h.Frames(2, d);
    return ok;
  }
  bool Click(const std::string& label) { return Click(label, draw); }
  bool Has(const std::string& label) const { return !h.Find(label).empty(); }
  const test::ImGuiHarness::Item* Item(const std::string& label) const {
    // Returns the first match in drawing order, so with equal labels the later ones have to be
    // reached through Find or by id. Labels are compared by what they show: "RADIO OFF" finds the
    // item labelled "RADIO OFF###radio".
    const auto& items = h.Items();
    for (const auto& it : items)
      if (ui::LabelMatches(it.label, label)) return &it;
    return nullptr;
  }
  bool Disabled(const std::string& label) const {
    const auto* it = Item(label);
    // A missing item fails the test and then reads as enabled, so the null is never dereferenced.
    EXPECT_NE(it, nullptr) << label;
    return it && it->disabled;
  }
  // Whether the last frame drew vertices of this colour, anywhere or inside a rectangle.
  bool Drew(ImU32 col, ImVec2 min = ImVec2(-1e9f, -1e9f), ImVec2 max = ImVec2(1e9f, 1e9f)) const {
    const ImDrawData* d = h.Data();
    // Looks at single vertices of every draw list, so text and filled shapes count alike and the
    // colour must match exactly, alpha included. The bounds are inclusive. Without draw data the
    // loop does not start and the answer is false.
    for (int i = 0; d && i < d->CmdListsCount; ++i)
      for (const ImDrawVert& v : d->CmdLists[i]->VtxBuffer)
        if (v.col == col && v.pos.x >= min.x && v.pos.x <= max.x && v.pos.y >= min.y && v.pos.y <= max.y) return true;
    return false;
  }
  // The colour of the text drawn in an item's rectangle, among these (its edges left out: a glyph of the row above
  // may reach them).
  ImU32 ColourOf(const test::ImGuiHarness::Item& it, std::initializer_list<ImU32> cols) const {
    // The candidates are tried in the order given, so if two of the colours appear in the item the
    // earlier one is returned. 0 means none of them was found.
    for (ImU32 c : cols)
      if (Drew(c, ImVec2(it.min.x, it.min.y + 3), ImVec2(it.max.x, it.max.y - 3))) return c;
    return 0;
  }
  // The texts the last frame drew into the window's draw list.
  std::string Drawn(const std::string& text) const {
    const auto found = h.FindText(text);
    return found.empty() ? "" : found[0].text;
  }
  static std::size_t Count(const std::string& hay, const std::string& needle) {
    std::size_t n = 0;
    // Moves on by one character after a hit, so overlapping matches count too, and a word inside a
    // longer one counts as well, as "here" does in "where".
    for (std::size_t at = hay.find(needle); at != hay.npos; at = hay.find(needle, at + 1)) ++n;
    return n;
  }
  ImGuiWindow* Window(const char* name = "##pcd") const { return ImGui::FindWindowByName(name); }
  // The height of what the page area holds.
  float PageHeight() const {
    // The page is a child window whose full name ImGui builds from its parent's, so it is found by
    // a part of its name together with its parent. ContentSize covers lines scrolled out of view
    // too, which makes heights comparable between states. -1 means that no page area exists.
    for (ImGuiWindow* win : ImGui::GetCurrentContext()->Windows)
      if (win->ParentWindow == Window() && std::strstr(win->Name, "##page")) return win->ContentSize.y;
    return -1;
  }
  // Counts allocations over steady frames.
  long Allocations(const test::ImGuiHarness::Draw& d) {
    // The mouse is parked outside both windows so that no hover effect starts, and recording is
    // switched off so that the harness's own bookkeeping is not counted. Ten uncounted frames let
    // buffers grow to their final size first. Counting them would report the one-time growth
    // instead of what each steady frame costs.
    h.Mouse(5, 950);
    h.Record(false);
    h.Frames(10, d);
    test::g_newCount = 0;
    test::g_countNew = true;
    h.Frames(30, d);
    test::g_countNew = false;
    h.Record(true);
    return test::g_newCount.load();
  }

  // Members are built from the top down and destroyed in reverse, so the harness exists before the
  // links and windows and outlives them. gtest makes a new fixture for every test, so no state,
  // queue or selection carries over.
  test::ImGuiHarness h{1280, 960};
  net::PcdLink link{net::PcdLink::kDeviceId};
  net::PcdLink repairLink{net::PcdLink::kRepairId};
  ui::PcdWindow w;
  ui::RepairWindow r;
  test::ImGuiHarness::Draw draw, drawRepair;

 private:
  std::size_t taken_ = 0, repairTaken_ = 0;
};

// ---- Open, state and answers ----

TEST_F(Device, AnOpenRequestShowsTheWindowAtOnceAndActiveFollowsOpen) {
  h.Frames(2, draw);
  EXPECT_FALSE(link.active);
  EXPECT_EQ(Window(), nullptr) << "closed: nothing drawn";
  link.open = true;
  // Exactly one frame runs: the request, the window and the active flag must all have changed by
  // the end of it. The expected position is the centre of the 1280 wide screen, (1280 - 800) / 2 =
  // 240.
  h.Frame(draw);
  EXPECT_TRUE(w.open);
  EXPECT_FALSE(link.open) << "the request is taken";
  EXPECT_TRUE(link.active);
  ASSERT_NE(Window(), nullptr);
  EXPECT_TRUE(Window()->Active);
  EXPECT_EQ(Window()->Pos.x, (1280 - 800) / 2);
  EXPECT_EQ(Window()->Pos.y, 70);
  EXPECT_EQ(Window()->Size.x, 800);
  EXPECT_EQ(Window()->Size.y, 500);
  // Closing happens by clearing the flag from outside, as a menu or a key would do it. The link's
  // active flag is brought in line by the next Draw, even though that Draw shows nothing.
  w.open = false;
  h.Frame(draw);
  EXPECT_FALSE(link.active);
  EXPECT_FALSE(Window()->Active);
  w.open = true;
  h.Frame(draw);
  EXPECT_TRUE(link.active);

  // The repair window: the request also forgets the chosen socket, even while open.
  r.socket = 3;
  repairLink.open = true;
  h.Frame(drawRepair);
  EXPECT_TRUE(r.open);
  EXPECT_TRUE(repairLink.active);
  EXPECT_EQ(r.socket, 0);
  ASSERT_NE(Window("REPAIR CONTROL##repairwin"), nullptr);
  EXPECT_EQ(Window("REPAIR CONTROL##repairwin")->Pos.x, 1280 - 620 - 30);
  EXPECT_EQ(Window("REPAIR CONTROL##repairwin")->Pos.y, 80);
  // The window is already open here, so the request changes nothing visible; the socket is cleared
  // all the same. The expected left edge above is 1280 - 620 - 30 = 630.
  r.socket = 2;
  repairLink.open = true;
  h.Frame(drawRepair);
  EXPECT_EQ(r.socket, 0);
  r.open = false;
  h.Frame(drawRepair);
  EXPECT_FALSE(repairLink.active);
}

TEST_F(Device, TheStateIsCopiedOnlyOnANewCounter) {
  Open(R"({"pcd":true,"sys":{"name":"Sol"}})");
  EXPECT_EQ(w.state["sys"]["name"].str(), "Sol");
  EXPECT_EQ(w.counter, link.Counter());
  // With the counter unchanged the emptied copy must stay empty. Were the state copied on every
  // frame, it would be filled again at once and the type would not be 0.
  w.state = net::Json();  // a copy the window would overwrite only for a new state
  h.Frames(3, draw);
  EXPECT_EQ(w.state.type, 0);
  State(R"({"pcd":true,"sys":{"name":"Vega"}})");
  EXPECT_EQ(w.state["sys"]["name"].str(), "Vega");

  r.open = true;
  ASSERT_TRUE(repairLink.TestState(test::kOff));
  h.Frame(drawRepair);
  EXPECT_TRUE(r.state["off"].truthy());
  // The same check for the repair window: its copy of the state also stays empty until the counter
  // of its own link moves.
  r.state = net::Json();
  h.Frames(2, drawRepair);
  EXPECT_EQ(r.state.type, 0);
}

TEST_F(Device, AnswersAreGreenOrCoralAndReplaceTheWaitingText) {
  Open();
  ASSERT_TRUE(Click("TUNE"));
  EXPECT_EQ(w.status, kTuning);
  ASSERT_EQ(h.FindText(kTuning).size(), 1u);
  EXPECT_EQ(h.FindText(kTuning)[0].col, kDim);
  struct Case {
    const char* text;
    bool ok;
    ImU32 col;
  };
  // The third text has a line break and is still found as one piece, so the status is drawn in a
  // single call rather than split into lines.
  const Case cases[] = {{"Tuned to 1000.0.", true, kGreen},
                        {"No answer from the PCD network.", false, kCoral},
                        {"line one\nline two", true, kGreen}};
  for (const Case& c : cases) {
    link.TestAnswer(c.text, c.ok);
    h.Frame(draw);
    EXPECT_EQ(w.status, c.text);
    const auto found = h.FindText(c.text);
    ASSERT_EQ(found.size(), 1u) << c.text;
    EXPECT_EQ(found[0].col, c.col) << c.text;
    EXPECT_EQ(found[0].size, 19);
    // The line is tied to the bottom edge: the grown window starts at 20 and is 920 high, so its
    // status sits at 20 + 920 - 31 = 909.
    EXPECT_EQ(found[0].pos.y, Window()->Pos.y + Window()->Size.y - 31);
  }

  // The repair window: "Working..." in dim, then the answer; a status colour of 0 is dim.
  OpenRepair(test::kPanelNear);
  ASSERT_TRUE(Click("Power OFF", drawRepair));
  EXPECT_EQ(SentRepair(), (std::vector<std::string>{R"("a":"power_off")"}));
  EXPECT_EQ(r.status, kWorking);
  EXPECT_EQ(r.statusCol, kDim);
  EXPECT_NE(h.Text(drawRepair).find(kWorking), std::string::npos);
  for (const Case& c : cases) {
    repairLink.TestAnswer(c.text, c.ok);
    h.Frame(drawRepair);
    EXPECT_EQ(r.status, c.text);
    EXPECT_EQ(r.statusCol, c.col);
    EXPECT_TRUE(Drew(c.col)) << c.text;
  }
  // The status is set directly, without an answer. A colour of 0 would be fully transparent, so
  // the window has to replace it with dim for the text to be seen.
  r.status = "Plain";
  r.statusCol = 0;
  h.Frame(drawRepair);
  EXPECT_TRUE(Drew(kDim));
}

TEST_F(Device, ClosedTakesNothingUntilReopened) {
  Open(R"({"pcd":true,"sys":{"name":"Sol"}})");
  w.open = false;
  h.Frame(draw);
  // State and answer arrive while the window is closed and wait in the link. The first frame after
  // reopening takes both, so the player sees the last answer and the current system rather than
  // what was there at closing time.
  ASSERT_TRUE(link.TestState(R"({"pcd":true,"sys":{"name":"Vega"}})"));
  link.TestAnswer("Late answer.", false);
  h.Frames(3, draw);
  EXPECT_EQ(w.state["sys"]["name"].str(), "Sol");
  EXPECT_EQ(w.status, "");
  w.open = true;
  h.Frame(draw);
  EXPECT_EQ(w.state["sys"]["name"].str(), "Vega");
  EXPECT_EQ(w.status, "Late answer.");
  EXPECT_EQ(w.statusCol, kCoral);

  OpenRepair(test::kPanelNear);
  r.open = false;
  h.Frame(drawRepair);
  ASSERT_TRUE(repairLink.TestState(test::kOff));
  repairLink.TestAnswer("Fitted.", true);
  h.Frames(2, drawRepair);
  EXPECT_FALSE(r.state["off"].truthy());
  EXPECT_EQ(r.status, "");
  // The repair window is reopened through a request this time, not through its flag. The answer
  // that waited must survive the reset that the request brings.
  repairLink.open = true;
  h.Frame(drawRepair);
  EXPECT_TRUE(r.state["off"].truthy());
  EXPECT_EQ(r.status, "Fitted.");
}

TEST_F(Device, EscapeClosesOnlyWithoutAnActiveItem) {
  Open();
  ASSERT_TRUE(h.Click("##freq", draw));
  h.Frame(draw);
  ASSERT_NE(ImGui::GetActiveID(), 0u) << "the field is being edited";
  // The first Escape belongs to ImGui's text field, which gives up being active. The window has to
  // notice that an item was active when the key went down; otherwise this one press would both
  // leave the field and close the window.
  h.Press(ImGuiKey_Escape, draw);
  h.Frame(draw);
  EXPECT_TRUE(w.open) << "Escape leaves the field";
  h.Press(ImGuiKey_Escape, draw);
  h.Frame(draw);
  EXPECT_FALSE(w.open) << "and then closes the window";

  // The repair window: not while a button is held down.
  ASSERT_TRUE(HoldPowerOn());
  h.Press(ImGuiKey_Escape, drawRepair);
  EXPECT_TRUE(r.open);
  // The mouse leaves the button before it is released, so ImGui does not count a click and "Power
  // ON" is not queued. With nothing active any more, the next Escape closes.
  h.Mouse(5, 950);
  h.Frame(drawRepair);
  h.Button(false);
  h.Frames(2, drawRepair);
  EXPECT_TRUE(SentRepair().empty()) << "released off the button";
  h.Press(ImGuiKey_Escape, drawRepair);
  h.Frame(drawRepair);
  EXPECT_FALSE(r.open);
}

TEST_F(Device, EscapeHeldPastWhatTookItDoesNotCloseTheWindow) {
  // Escape goes down while a field is edited (the device) or a button is held (the repair window), and the item
  // lets go of it; the key held on for a second closes nothing. A fresh press does.
  const struct {
    const char* what;
    bool repair;
  } cases[] = {{"a field of the device", false}, {"a button of the repair window", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const test::ImGuiHarness::Draw& d = c.repair ? drawRepair : draw;
    // A reference to the flag of the window under test, so that the checks below read its value
    // after the frames have run and not a copy from before them.
    bool& open = c.repair ? r.open : w.open;
    if (c.repair) {
      ASSERT_TRUE(HoldPowerOn());
    } else {
      Open();
      ASSERT_TRUE(h.Click("##freq", draw));
      h.Frame(draw);
    }
    ASSERT_NE(ImGui::GetActiveID(), 0u);
    h.Key(ImGuiKey_Escape, true);
    h.Frame(d);
    // A held button does not react to Escape, so it has to be let go here while the key is still
    // down. The text field needs no such help, as Escape itself ends the editing.
    if (c.repair) {
      h.Mouse(5, 950);
      h.Frame(d);
      h.Button(false);
    }
    // ImGui repeats a key that is held down. Once the item has let go nothing is active, so a
    // close check that accepted repeats would fire within these 60 frames. Only a new press may
    // count.
    h.Frames(60, d);
    h.Key(ImGuiKey_Escape, false);
    h.Frame(d);
    EXPECT_EQ(ImGui::GetActiveID(), 0u);
    EXPECT_TRUE(open);
    h.Press(ImGuiKey_Escape, d);
    h.Frame(d);
    EXPECT_FALSE(open);
  }
}

TEST_F(Device, TheCloseBoxesClose) {
  Open();
  const auto* x = Item("x");
  ASSERT_NE(x, nullptr);
  // The box is placed from the right edge: it starts 40 pixels in and is 38 wide, which leaves 2
  // pixels beside it. The hover colour is searched only inside its rectangle, because the window's
  // title uses orange too.
  EXPECT_EQ(x->min.x, Window()->Pos.x + Window()->Size.x - 40);
  EXPECT_EQ(x->max.x - x->min.x, 38);
  h.Mouse(x->Centre().x, x->Centre().y);
  h.Frames(2, draw);
  EXPECT_TRUE(Drew(kOrange, x->min, x->max)) << "the hovered cross";
  ASSERT_TRUE(Click("x"));
  EXPECT_FALSE(w.open);

  OpenRepair(test::kPanelNear);
  ImGuiWindow* win = Window("REPAIR CONTROL##repairwin");
  ASSERT_NE(win, nullptr);
  const ImRect bar = win->TitleBarRect();
  const ImGuiStyle& st = ImGui::GetStyle();
  // This is ImGui's own close button. It sits at the right end of the title bar within the frame
  // padding and is about one font size wide, so half a font size further in is its centre.
  h.Click(bar.Max.x - st.FramePadding.x - ImGui::GetFontSize() / 2,
          bar.Min.y + st.FramePadding.y + ImGui::GetFontSize() / 2, drawRepair);
  h.Frames(2, drawRepair);
  EXPECT_FALSE(r.open);
}

// ---- The device window's frame ----

TEST_F(Device, TheHeadingAndThePageAreaFollowTheState) {
  struct Case {
    const char* state;  // null: none yet
    const char* heading;
    const char* area;  // text of the page area, in amber; null when a page is drawn
  };
  // The page is shown only for a true-like "pcd", so 1 counts and 0 does not. A "msg" that is not
  // a text, such as 7, falls back to the waiting line. Missing names leave gaps: {"pcd":1} gives
  // the long heading with nothing between the dash and the brackets.
  const Case cases[] = {
      {nullptr, "PCD", "Reaching the PCD network..."},
      {R"({"pcd":false,"sys":{"name":"Sol"}})", "PCD  -  Sol", "Reaching the PCD network..."},
      {R"({"pcd":0,"msg":"Your PCD is in the repair shop."})", "PCD", "Your PCD is in the repair shop."},
      {R"({"msg":7})", "PCD", "Reaching the PCD network..."},
      {R"({"pcd":true,"sys":{"name":"Sol"},"worn":"wrist"})", "PERSONAL COMMAND DEVICE  -  Sol  (wrist)", nullptr},
      {R"({"pcd":1})", "PERSONAL COMMAND DEVICE  -    ()", nullptr},
  };
  for (const Case& c : cases) {
    ui::PcdWindow fresh;
    // A fresh window drops the state copied in the round before. The new object also starts with
    // its own counter, status and page, so the cases do not depend on their order.
    w = fresh;
    if (c.state) {
      Open(c.state);
    } else {
      w.open = true;
      h.Frames(2, draw);
    }
    const auto head = h.FindText(c.heading);
    ASSERT_EQ(head.size(), 1u) << c.heading;
    EXPECT_EQ(head[0].col, kSky);
    EXPECT_EQ(head[0].size, 28);
    EXPECT_EQ(head[0].pos.x, Window()->Pos.x + 15);
    EXPECT_EQ(head[0].pos.y, Window()->Pos.y + 54);
    const std::string text = h.Text(draw);
    if (c.area) {
      EXPECT_NE(text.find(c.area), std::string::npos) << c.heading;
      EXPECT_TRUE(Drew(kAmber)) << c.heading;
      EXPECT_FALSE(Has("##freq"));
    } else {
      EXPECT_TRUE(Has("##freq")) << "the COMMS page";
    }
    // The title strip is drawn whatever the state says. FindText matches whole texts here: the
    // long heading starts with the same words and still only one text is found.
    const auto title = h.FindText("PERSONAL COMMAND DEVICE");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].col, kOrange);
    EXPECT_EQ(title[0].size, 25);
    EXPECT_EQ(Count(text, "Reaching") + Count(text, "repair shop"), c.area ? 1u : 0u);
  }
}

TEST_F(Device, TabsSitSideBySideAndLightTheCurrentPage) {
  Open();
  const char* tabs[] = {"COMMS", "FLEET", "SHIPYARD", "MARKET", "MISSIONS", "DEFENSE"};
  // Follows the tabs along: each must begin exactly where the one before it ended, starting 9
  // pixels inside the window, so neither gaps nor overlaps are allowed.
  float x = Window()->Pos.x + 9;
  for (const char* t : tabs) {
    const auto* it = Item(t);
    ASSERT_NE(it, nullptr) << t;
    EXPECT_FLOAT_EQ(it->min.x, x) << t;
    EXPECT_EQ(it->min.y, Window()->Pos.y + 100) << t;
    EXPECT_EQ(it->max.y - it->min.y, 37) << t;
    // A lower bound only, since letters differ in width. For "COMMS" it is 22 + 19 * 5 / 4 = 45 in
    // whole numbers. Comparing MISSIONS with FLEET then shows that the width follows the label and
    // is not fixed.
    EXPECT_GT(it->max.x - it->min.x, 22 + 19 * std::strlen(t) / 4) << t;
    x = it->max.x;
  }
  EXPECT_GT(Item("MISSIONS")->max.x - Item("MISSIONS")->min.x, Item("FLEET")->max.x - Item("FLEET")->min.x);
  // The lit tab's label is in the text colour, the others in the label colour; a page past 4 lights DEFENSE.
  struct Case {
    int page;
    int lit;
    bool comms;  // the COMMS page is drawn
  };
  // The page is a plain number that may hold anything. Out of range values, 7 and -1, fall through
  // to the last page instead of showing none, and drawing does not correct the stored number.
  const Case cases[] = {{0, 0, true}, {1, 1, false}, {4, 4, false}, {5, 5, false}, {7, 5, false}, {-1, 5, false}};
  for (const Case& c : cases) {
    w.page = c.page;
    h.Frames(2, draw);
    for (int i = 0; i < 6; ++i) {
      const auto label = h.FindText(tabs[i]);
      ASSERT_EQ(label.size(), 1u) << tabs[i];
      EXPECT_EQ(label[0].col, i == c.lit ? kText : kLabel) << c.page << " " << tabs[i];
      EXPECT_TRUE(Drew(i == c.lit ? 0xFF7F5024 : 0xFF3A2313, Item(tabs[i])->min, Item(tabs[i])->max));
    }
    EXPECT_EQ(Has("##freq"), c.comms) << c.page;
  }
  EXPECT_EQ(w.page, -1) << "drawing never changes the page";
  ASSERT_TRUE(Click("FLEET"));
  EXPECT_EQ(w.page, 1);
  EXPECT_TRUE(Has("##ord"));
  ASSERT_TRUE(Click("COMMS"));
  EXPECT_EQ(w.page, 0);
}

TEST_F(Device, AnEmptyFirstCellIsSelectable) {
  Open();
  ASSERT_TRUE(Click("FLEET"));
  // The ship's name is empty, and the row shows a blank instead so that there is something to
  // click. Its id is the bool true, which gives no id text, so choosing it is the same as choosing
  // the whole fleet.
  ASSERT_TRUE(Has(" ")) << "the third ship has no name";
  ASSERT_TRUE(Click(" "));
  EXPECT_EQ(w.selShip, "") << "its id is a bool: no id";
  ASSERT_TRUE(Click("Lark"));
  EXPECT_EQ(w.selShip, "S-7");
  ASSERT_TRUE(Click(" "));
  EXPECT_EQ(w.selShip, "");
  ASSERT_TRUE(Click("Kestrel"));
  EXPECT_EQ(w.selShip, "12") << "12.9 keys as 12";
}

TEST_F(Device, FirstCellsWithHashMarksShowWholeOneRowEach) {
  // Names are shown in ImGui labels, where "##" normally hides the rest of the text and "###" also
  // decides the id. Drawn carelessly, "Ann##Smith" would appear as "Ann" and the two ships named
  // "###x" would be one widget.
  const std::string longest(200, 'n');
  Open(R"({"pcd":true,"fleet":{"can":true,"fleet":"Red","ships":[
    {"id":1,"name":"Ann##Smith","cls":"Frigate"},{"id":2,"name":"###x","cls":"Scout"},
    {"id":3,"name":"###x","cls":"Hauler"},{"id":4,"name":")" +
       longest + R"(","cls":"Tug"}]}})");
  ASSERT_TRUE(Click("FLEET"));
  const std::string text = test::Plain(h.Text(draw));
  for (const char* row : {"| Ann##Smith | Frigate |", "| ###x | Scout |", "| ###x | Hauler |"})
    EXPECT_NE(text.find(row), text.npos) << row << " in\n" << text;
  EXPECT_NE(text.find(longest), text.npos) << text;
  std::vector<unsigned> rows;
  // The rows carry "###row" in their labels, which is what tells them apart from the other items
  // on the page. Four different ids for four rows mean that a click on one cannot be taken by
  // another.
  for (const auto& it : h.Items())
    if (it.label.find("###row") != std::string::npos) rows.push_back(it.id);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(std::set<unsigned>(rows.begin(), rows.end()).size(), 4u);
  const struct {
    std::size_t row;
    const char* key;
  } cases[] = {{2, "3"}, {0, "1"}, {1, "2"}};
  for (const auto& c : cases) {
    // Clicked by id, since two of the rows show the same name and a search by label would always
    // end at the first. The selection is the ship's key, not its name or position: row 2 gives
    // "3".
    ASSERT_TRUE(h.ClickId(rows[c.row], draw));
    h.Frames(2, draw);
    EXPECT_EQ(w.selShip, c.key) << c.row;
  }
}

// ---- COMMS ----

TEST_F(Device, TuneSendsTheFieldAndTheButtonsFillIt) {
  Open();
  // An empty field is sent as it is: "freq":"" goes out, unlike an empty message or order, which
  // is held back. The two preset buttons only write into the field, so the queue after them still
  // holds just this one action.
  ASSERT_TRUE(Click("TUNE"));
  ASSERT_TRUE(Click("Hailing 1000.0"));
  EXPECT_STREQ(w.freq, "1000.0");
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"("a":"tune","freq":"")"})) << "the buttons send nothing";
  ASSERT_TRUE(Click("TUNE"));
  ASSERT_TRUE(Click("Distress 911.0"));
  ASSERT_TRUE(Click("TUNE"));
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"("a":"tune","freq":"1000.0")", R"("a":"tune","freq":"911.0")"}));
  EXPECT_EQ(w.status, kTuning);
  EXPECT_EQ(w.statusCol, kDim);

  // Enter in the field tunes too.
  w.freq[0] = '\0';
  ASSERT_TRUE(h.Click("##freq", draw));
  h.Chars("123.4");
  h.Frame(draw);
  h.Press(ImGuiKey_Enter, draw);
  h.Frame(draw);
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"("a":"tune","freq":"123.4")"}));
  EXPECT_STREQ(w.freq, "123.4") << "the field keeps its text";
}

TEST_F(Device, TheRadioButtonFollowsTheRadio) {
  struct Case {
    const char* comms;
    const char* shown;
    const char* body;
  };
  const Case cases[] = {
      {R"({"on":true})", "RADIO OFF", R"("a":"power","on":false)"},
      {R"({"on":1})", "RADIO OFF", R"("a":"power","on":false)"},
      {R"({"on":false})", "RADIO ON", R"("a":"power","on":true)"},
      {R"(null)", "RADIO ON", R"("a":"power","on":true)"},
  };
  // The label changes between "RADIO OFF" and "RADIO ON", but everything before "###radio" is left
  // out of the id. If the id changed with the label, a press that began on one label could be lost
  // when a new state arrived before the release.
  unsigned id = 0;
  for (const Case& c : cases) {
    Open(std::string(R"({"pcd":true,"comms":)") + c.comms + "}");
    const auto* button = Item(c.shown);
    ASSERT_NE(button, nullptr) << c.comms;
    EXPECT_EQ(button->label, std::string(c.shown) + "###radio");
    if (id) { EXPECT_EQ(button->id, id) << "one widget whatever it shows"; }
    id = button->id;
    h.Click(button->Centre().x, button->Centre().y, draw);
    h.Frames(2, draw);
    // The button names what it will do, so a radio that is on shows "RADIO OFF" and sends
    // "on":false. A missing "comms" counts as off.
    EXPECT_EQ(Sent(), (std::vector<std::string>{c.body})) << c.comms;
    EXPECT_EQ(w.status, kPowering);
  }
}

TEST_F(Device, TransmitSendsATypedMessageOnly) {
  Open();
  // With nothing typed, neither the button nor Enter may send or put up a waiting text, as no
  // answer would ever come to replace it.
  ASSERT_TRUE(Click("TRANSMIT"));
  h.Press(ImGuiKey_Enter, draw);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(w.status, "");
  std::strcpy(w.message, "fleet, patrol \"Sol\"");
  ASSERT_TRUE(Click("TRANSMIT"));
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"("a":"say","text":"fleet, patrol \"Sol\"")"}));
  // The field is emptied after sending, so a second press of TRANSMIT does not repeat the message.
  // The frequency field behaves the other way and keeps its text.
  EXPECT_EQ(w.message[0], '\0');
  EXPECT_EQ(w.status, kTransmitting);
  ASSERT_TRUE(h.Click("##say", draw));
  h.Chars("hello");
  h.Frame(draw);
  h.Press(ImGuiKey_Enter, draw);
  h.Frame(draw);
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"("a":"say","text":"hello")"}));
  EXPECT_EQ(w.message[0], '\0');
}

TEST_F(Device, TheRadioLineAndTheLastEightTrafficLines) {
  struct Case {
    const char* comms;
    const char* line;
  };
  // The frequency must be a text, so the number 1000 shows as "?". The power figures are cut
  // toward zero: 12.9 gives 12 and -3.7 gives -3. A text or a number too large for an integer
  // gives 0. Percent signs in the frequency have to come out as they are and not act as a format.
  const Case cases[] = {
      {R"(null)", "Frequency ?     Radio OFF     Power 0/0"},
      {R"({"on":true,"freq":"1000.0","charge":12.9,"max":20})", "Frequency 1000.0     Radio ON     Power 12/20"},
      {R"({"freq":1000,"charge":"5","max":-3.7})", "Frequency ?     Radio OFF     Power 0/-3"},
      {R"({"freq":"%s%s%n","charge":1e300,"max":-1e300})", "Frequency %s%s%n     Radio OFF     Power 0/0"},
  };
  for (const Case& c : cases) {
    Open(std::string(R"({"pcd":true,"comms":)") + c.comms + "}");
    EXPECT_NE(h.Text(draw).find(c.line), std::string::npos) << c.line;
  }

  // A frequency that overflows the line is cut at a whole character.
  std::string wide;
  for (int i = 0; i < 70; ++i) wide += "\xC3\xA9";
  Open(R"({"pcd":true,"comms":{"freq":")" + wide + "\"}}");
  const std::string text = h.Text(draw);
  const std::size_t at = text.find("Frequency ");
  ASSERT_NE(at, std::string::npos);
  const std::string line = text.substr(at, text.find('\n', at) - at);
  EXPECT_EQ(line.size(), 126u) << "127 bytes would end inside a character";
  EXPECT_EQ(line.substr(line.size() - 2), "\xC3\xA9");

  // Of the twelve entries the last eight remain: L05, L06, L07, the one-element list, the number
  // 7, L10, L11 and L12. For a list the second element is the text, and the loop also checks that
  // the oldest stands at the top.
  Open();
  const std::string traffic = h.Text(draw);
  for (const char* gone : {"L01", "L02", "L03", "L04"}) EXPECT_EQ(traffic.find(gone), std::string::npos) << gone;
  std::size_t last = 0;
  for (const char* shown : {"L05", "L06", "L07", "L10", "L11", "L12 last"}) {
    const std::size_t p = traffic.find(shown);
    ASSERT_NE(p, std::string::npos) << shown;
    EXPECT_GT(p, last) << shown;
    last = p;
  }
  EXPECT_EQ(traffic.find("only"), std::string::npos) << "a one-element list is an empty line";
  // The one-element list and the number take a line each: the page is as tall as with eight texts, and taller
  // than with seven.
  const float full = PageHeight();
  Open(R"({"pcd":true,"comms":{"on":true,"freq":"1000.0","charge":12.9,"max":20},
    "lines":["1","2","3","4","5","6","7","8"]})");
  EXPECT_EQ(PageHeight(), full);
  Open(R"({"pcd":true,"comms":{"on":true,"freq":"1000.0","charge":12.9,"max":20},
    "lines":["1","2","3","4","5","6","7"]})");
  EXPECT_LT(PageHeight(), full);
}

// ---- FLEET ----

TEST_F(Device, TheFleetLineSaysWhoOrWhyNot) {
  struct Case {
    const char* fleet;
    const char* line;
  };
  // When the fleet cannot be ordered, "why" is shown first and "error" only if "why" is empty or
  // not a text, as with the 5 in the last case. A missing "can" counts as no.
  const Case cases[] = {
      {R"({"can":true,"fleet":"Red"})", "Red fleet - orders reach the ships in Sol."},
      {R"({"can":false,"why":"No fleet.","error":"E"})", "No fleet."},
      {R"({"can":0,"why":"","error":"Fleet service down."})", "Fleet service down."},
      {R"({"why":5,"error":"E2"})", "E2"},
  };
  for (const Case& c : cases) {
    Open(std::string(R"({"pcd":true,"sys":{"name":"Sol"},"fleet":)") + c.fleet + "}");
    w.page = 1;
    const std::string text = h.Text(draw);
    EXPECT_NE(text.find(c.line), std::string::npos) << c.line << "\n" << text;
  }
  // No fleet at all: an empty line, no rows, and orders still go out.
  Open(R"({"pcd":true})");
  w.page = 1;
  h.Frames(2, draw);
  EXPECT_NE(h.Text(draw).find("Ship | Class | Orders"), std::string::npos) << "the table, empty";
  std::strcpy(w.order, "status");
  // The order does not depend on the fleet being listed. With nothing selected, the ship is sent
  // as the empty text.
  ASSERT_TRUE(Click("SEND"));
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"("a":"fleet","text":"status","ship":"")"}));
}

TEST_F(Device, OrdersGoToTheSelectedShipOrTheWholeFleet) {
  Open();
  ASSERT_TRUE(Click("FLEET"));
  const std::string text = h.Text(draw);
  for (const char* cell : {"Kestrel", "Frigate", "patrol Sol", "here", "Lark", "Scout", "Hauler", "idle"})
    EXPECT_NE(text.find(cell), std::string::npos) << cell;
  // "here" is also part of "where", so those hits are taken off the count. The third ship has
  // "here":1, and a number other than zero counts as yes, which makes two ships with Kestrel.
  EXPECT_EQ(Count(text, "here"), 2u + Count(text, "where")) << "two ships here";

  // The preset orders go out at once to whatever is selected at that moment: first nobody, then
  // Kestrel as "12", then nobody again after "Whole fleet" has cleared the selection.
  ASSERT_TRUE(Click("Status"));
  ASSERT_TRUE(Click("Kestrel"));
  ASSERT_TRUE(Click("Escort me"));
  ASSERT_TRUE(Click("Whole fleet"));
  EXPECT_EQ(w.selShip, "");
  ASSERT_TRUE(Click("Recall"));
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"("a":"fleet","text":"status","ship":"")",
                                              R"("a":"fleet","text":"escort me","ship":"12")",
                                              R"("a":"fleet","text":"recall","ship":"")"}));
  EXPECT_EQ(w.status, kOrdering);
  EXPECT_EQ(w.statusCol, kDim);

  // An empty order is refused in amber; a typed one goes out and empties the field.
  ASSERT_TRUE(Click("SEND"));
  // The refusal replaces the status but queues nothing. The text is checked in amber to set it
  // apart from the dim waiting texts, which promise an answer.
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(w.status, kNoOrder);
  ASSERT_EQ(h.FindText(kNoOrder).size(), 1u);
  EXPECT_EQ(h.FindText(kNoOrder)[0].col, kAmber);
  ASSERT_TRUE(Click("Lark"));
  std::strcpy(w.order, "patrol Vega");
  ASSERT_TRUE(Click("SEND"));
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"("a":"fleet","text":"patrol Vega","ship":"S-7")"}));
  EXPECT_EQ(w.order[0], '\0');
  EXPECT_EQ(w.status, kOrdering);
}

TEST_F(Device, PlatformActionsNeedAPlatformOfTheState) {
  Open();
  struct Case {
    const char* selected;
    const char* action;
    std::string extra;
    bool all;
    const char* sent;  // null: refused
  };
  // A selection is honoured only if a platform of the current state has that id. 22 is not in the
  // full fixture, so it is refused just like no selection, while "21" goes out as a bare number.
  // The extra text is appended as it stands and has to bring its own leading comma.
  const Case cases[] = {
      {"", "dlink", "", false, nullptr},
      {"22", "ddeploy", "", false, nullptr},
      {"21", "ddeploy", "", false, R"("a":"ddeploy","stn":21,"all":false)"},
      {"21", "dauto", ",\"on\":true", true, R"("a":"dauto","stn":21,"all":true,"on":true)"},
      {"21", "dpattern", PatternExtra("ring"), false, R"("a":"dpattern","stn":21,"all":false,"p":"ring")"},
  };
  for (const Case& c : cases) {
    w.selPlatform = c.selected;
    w.wholeGroup = c.all;
    w.status.clear();
    w.PlatformAction(link, c.action, c.extra);
    if (c.sent) {
      EXPECT_EQ(Sent(), (std::vector<std::string>{c.sent}));
      EXPECT_EQ(w.status, kSignalling);
      EXPECT_EQ(w.statusCol, kDim);
    } else {
      EXPECT_TRUE(Sent().empty()) << c.selected;
      EXPECT_EQ(w.status, kNoPlatform);
      EXPECT_EQ(w.statusCol, kAmber);
    }
  }
  // A platform whose id is a text is sent quoted.
  Open(R"({"pcd":true,"defense":{"stations":[{"id":"P\",\"all\":true"}]}})");
  w.selPlatform = "P\",\"all\":true";
  w.PlatformAction(link, "dstand", "");
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"("a":"dstand","stn":"P\",\"all\":true","all":false)"}));
}

// ---- SHIPYARD and MARKET ----

TEST_F(Device, ShipyardRowsPerClassAndTheSummary) {
  struct Case {
    const char* state;
    std::vector<std::string> lines;  // whole lines of the page's text
    const char* absent;              // nowhere on the page
  };
  // A row stands for a class, not a yard, so a yard with an empty or missing class list leaves no
  // trace and "Moon" may not appear. Missing prices show "?", a cargo of true reads as 1 t, and
  // missing names leave empty cells. Price and cargo round differently from nothing at all: no
  // cargo is 0 t.
  const Case cases[] = {
      {test::kTradeDevice,
       {"| Earth | Xebec | 250,000 cr | 40 t | fast |", "| Io | Yawl | ? | 1 t | slow |",
        "Your ships: Kestrel (Sol), Lark (Vega)"},
       "Moon"},
      {R"({"pcd":true,"shipyard":{"yards":[{"nid":1,"planet":"Moon","classes":[]},{"nid":2,"planet":"Io"}],
          "owned":[]}})",
       {"No shipyard in this system.  You own no ships yet."},
       "Moon"},
      {R"({"pcd":true})", {"No shipyard in this system.  You own no ships yet."}, "Your ships"},
      {R"({"pcd":true,"shipyard":{"yards":[{"nid":1,"planet":"Io","classes":[{"code":"A","price":-3.5}]}],
          "owned":[{"name":"Kestrel"}]}})",
       {"| Io | | -4 cr | 0 t | |", "Your ships: Kestrel ()"},
       "No shipyard"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Open(c.state);
    w.page = 2;
    // The text is put between line breaks so that each expected line can be searched with a break
    // on both sides. A row with an extra cell or a longer ending would then not match.
    const std::string text = "\n" + h.Text(draw) + "\n";
    for (const std::string& line : c.lines) EXPECT_NE(text.find("\n" + line + "\n"), text.npos) << line << text;
    EXPECT_EQ(text.find(c.absent), text.npos) << text;
  }
}

TEST_F(Device, BuyingAShipAsksFirstAndNeedsAListedClass) {
  Open(test::kTradeDevice);
  w.page = 2;
  h.Frames(2, draw);
  // Nothing selected, a key without a bar, a class that is not listed: refused, nothing asked.
  for (const char* sel : {"", "12", "12|Z", "5|X"}) {
    w.selClass = sel;
    w.status.clear();
    ASSERT_TRUE(Click("BUY THIS SHIP"));
    EXPECT_EQ(w.status, kNoClass) << sel;
    EXPECT_EQ(w.statusCol, kAmber);
    EXPECT_FALSE(Has("YES, BUY IT")) << sel;
  }
  // The row is found by its first cell, the planet, but what it stores is the yard's id and the
  // class code joined by a bar.
  ASSERT_TRUE(Click("Earth"));
  EXPECT_EQ(w.selClass, "12|X");
  ASSERT_TRUE(Click("BUY THIS SHIP"));
  EXPECT_NE(h.Text(draw).find("Buy the Xebec at Earth for 250,000 cr?"), std::string::npos);
  EXPECT_TRUE(Sent().empty()) << "only asked";
  ASSERT_TRUE(Click("YES, BUY IT"));
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"("a":"buyship","nid":12,"code":"X")"}));
  EXPECT_EQ(w.status, kBuying);
  EXPECT_EQ(w.statusCol, kDim);
  EXPECT_FALSE(Has("YES, BUY IT")) << "closed";

  // NO closes without sending; a class without a price asks for "?".
  w.selClass = "5|Y";
  ASSERT_TRUE(Click("BUY THIS SHIP"));
  // The doubled mark is the unknown price "?" followed by the question mark of the sentence. A
  // class without a price can still be asked for; the missing price does not refuse it.
  EXPECT_NE(h.Text(draw).find("Buy the Yawl at Io for ??"), std::string::npos);
  ASSERT_TRUE(Click("NO"));
  EXPECT_FALSE(Has("NO"));
  EXPECT_TRUE(Sent().empty());

  // The row goes while the question is open: the question is blank.
  ASSERT_TRUE(Click("BUY THIS SHIP"));
  ASSERT_TRUE(Has("YES, BUY IT"));
  // The new state lists only 12|X, while the selection is still 5|Y. With the row gone there is no
  // name or price to ask about, so the texts and both buttons vanish and the purchase can no
  // longer be confirmed.
  State(R"({"pcd":true,"shipyard":{"yards":[{"nid":12,"planet":"Earth","classes":[{"code":"X","name":"Xebec"}]}]}})");
  EXPECT_FALSE(Has("YES, BUY IT"));
  EXPECT_FALSE(Has("NO"));
  EXPECT_EQ(h.Text(draw).find("Buy the"), std::string::npos);
  // The emptied popup is still open and would take the next click. Closing it this way first lets
  // the click on "Earth" reach the row, and choosing a listed class must not bring the old
  // question back.
  h.Click(5, 950, draw);  // outside the question: it closes
  h.Frames(2, draw);
  ASSERT_TRUE(Click("Earth"));
  EXPECT_FALSE(Has("YES, BUY IT"));

  // A text yard id goes quoted.
  Open(R"({"pcd":true,"shipyard":{"yards":[{"nid":"Y\",\"nid\":1","planet":"Moon","classes":[{"code":7}]}]}})");
  ASSERT_TRUE(Click("Moon"));
  ASSERT_TRUE(Click("BUY THIS SHIP"));
  ASSERT_TRUE(Click("YES, BUY IT"));
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"("a":"buyship","nid":"Y\",\"nid\":1","code":"7")"}));
}

TEST_F(Device, MarketRowsAndTheSummary) {
  struct Case {
    const char* state;
    std::vector<std::string> lines;
  };
  // Prices are rounded, so a sell price of 7.6 shows as 8 cr, while the text "x" shows as "?". A
  // good without a usable name shows its key, as "gas" does. A cargo that is a list instead of an
  // object counts as empty, and credits that are no number count as 0.
  const Case cases[] = {
      {test::kTradeDevice,
       {"| Mars | ore | 12 cr | 10 cr | 500 t | made here |", "| Mars | Food rations | ? | 8 cr | 0 t | wanted here |",
        "Hold of Kestrel: 30 / 1,200 t (20 t ore, 10 t food)    Credits carried: 1,234,567 cr"}},
      {R"({"pcd":true,"market":{"markets":[{"pid":1,"planet":"Io","goods":[]}]}})",
       {"No commodity market in this system.  No ship of yours in this system - market orders need your ship's "
        "hold here.    Credits carried: 0 cr"}},
      {R"({"pcd":true,"market":{"markets":[{"pid":1,"planet":"Io","goods":[{"good":"gas","name":7,"made":0,
          "wanted":0}]}],"hold":{"ship":"Lark","used":true,"cap":"big","cargo":[]},"credits":"lots"}})",
       {"| Io | gas | ? | ? | 0 t | |", "Hold of Lark: 1 / 0 t (empty)    Credits carried: 0 cr"}},
  };
  // The summary with the hold and the credits is long and is looked for as one unbroken line, so
  // the screen is widened to give the window the room.
  h.Size(1800, 960);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Open(c.state);
    // Open brings the window back to 1000 pixels in each round, so it has to be widened again
    // after it and not once before the loop.
    ImGui::SetWindowSize("##pcd", ImVec2(1780, 920));
    w.page = 3;
    h.Frames(2, draw);
    const std::string text = "\n" + h.Text(draw) + "\n";
    for (const std::string& line : c.lines) EXPECT_NE(text.find("\n" + line + "\n"), text.npos) << line << text;
  }
}

TEST_F(Device, TradingSendsTheGoodAndTheClampedTons) {
  Open(test::kTradeDevice);
  w.page = 3;
  h.Frames(2, draw);
  ASSERT_TRUE(Click("BUY"));
  EXPECT_EQ(w.status, kNoGoods);
  EXPECT_EQ(w.statusCol, kAmber);
  // Both goods are sold on Mars and their rows start with the same cell. The first match is the
  // ore row, as the first action read back below shows.
  ASSERT_TRUE(Click("Mars"));
  ASSERT_TRUE(Click("BUY"));
  EXPECT_EQ(w.status, kTrading);
  EXPECT_EQ(w.statusCol, kDim);

  // Typed amounts are clamped; 0 tons still goes out; a good no longer listed is still sent.
  struct Case {
    const char* typed;
    int tons;
  };
  const Case cases[] = {{"-5", 0}, {"2000000", 1000000}, {"250", 250}, {"0", 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(h.Click("##tons", draw));
    // Ctrl+A selects the old amount so that the typed digits replace it; without it they would be
    // inserted into the number already there. Enter then commits the field, and the clamped value
    // lands in w.tons.
    h.Key(ImGuiMod_Ctrl, true);
    h.Press(ImGuiKey_A, draw);
    h.Key(ImGuiMod_Ctrl, false);
    h.Chars(c.typed);
    h.Frame(draw);
    h.Press(ImGuiKey_Enter, draw);
    h.Frames(2, draw);
    EXPECT_EQ(w.tons, c.tons) << c.typed;
  }
  // Uses the amount left by the last case, which is 0. An amount of nothing is not refused by the
  // window, so the action still goes out.
  ASSERT_TRUE(Click("SELL"));
  w.selGood = "9|gold";
  w.tons = 3;
  ASSERT_TRUE(Click("BUY"));
  // The id before the bar is G" and the good is a"b. Each contains a quote that has to be escaped
  // on its own after the split.
  w.selGood = "G\"|a\"b";
  ASSERT_TRUE(Click("SELL"));
  EXPECT_EQ(Sent(),
            (std::vector<std::string>{
                R"("a":"buy","pid":9,"good":"ore","tons":10)", R"("a":"sell","pid":9,"good":"ore","tons":0)",
                R"("a":"buy","pid":9,"good":"gold","tons":3)", R"("a":"sell","pid":"G\"","good":"a\"b","tons":3)"}));
  w.selGood = "ore";
  ASSERT_TRUE(Click("SELL"));
  EXPECT_TRUE(Sent().empty()) << "a key without a bar";
  EXPECT_EQ(w.status, kNoGoods);
}

// ---- MISSIONS ----

TEST_F(Device, TheActiveMissionTicksOffItsSteps) {
  struct Case {
    const char* active;  // the "active" member
    std::vector<std::string> lines;
    int done;  // lines in green
  };
  // An objective is done when its index lies below the step, so step 2 ticks the first two. A step
  // of 2.9 is cut to 2, the text "2" counts as 0 and -1 ticks nothing. The number 5 among the
  // objectives has no text but keeps its line, so the ones after it keep their index.
  const Case cases[] = {
      {R"({"title":"Convoy","credits":900,"xp":250,"objectives":["Meet","Load","Fly","Unload"],"step":2})",
       {"ACTIVE: Convoy  (reward 900 cr, 250 XP)", "  [done] Meet", "  [done] Load", "  [ ] Fly", "  [ ] Unload"},
       2},
      {R"({"title":"Convoy","credits":"lots","xp":true,"objectives":["Meet","Load"]})",
       {"ACTIVE: Convoy  (reward ?, 1 XP)", "  [ ] Meet", "  [ ] Load"},
       0},
      {R"({"title":"T","credits":1,"objectives":["Meet",5,"Fly"],"step":"2"})",
       {"ACTIVE: T  (reward 1 cr, 0 XP)", "  [ ] Meet", "  [ ] ", "  [ ] Fly"},
       0},
      {R"({"title":"T","credits":1,"objectives":["Meet",5,"Fly"],"step":2.9})",
       {"  [done] Meet", "  [done] ", "  [ ] Fly"},
       2},
      {R"({"title":"T","objectives":["Meet"],"step":-1})", {"  [ ] Meet"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.active);
    Open(std::string(R"({"pcd":true,"missions":{"offers":[],"active":)") + c.active + "}}");
    w.page = 4;
    h.Frames(2, draw);
    const std::string text = "\n" + h.Text(draw) + "\n";
    for (const std::string& line : c.lines) EXPECT_NE(text.find("\n" + line + "\n"), text.npos) << line << text;
    EXPECT_EQ(Count(text, "[done]"), static_cast<std::size_t>(c.done));
    // Green is used for the done lines alone on this page, so its absence proves that no open step
    // is drawn as finished.
    EXPECT_EQ(Drew(kGreen), c.done > 0) << "done lines in green";
    EXPECT_EQ(text.find("Nobody offers"), text.npos) << "an active mission without offers";
  }
}

TEST_F(Device, OffersAndTheNoMissionLine) {
  struct Case {
    const char* state;
    std::vector<std::string> lines;
  };
  // Wrong kinds count as nothing there: an "active" that is a list is no mission and "offers" that
  // is an object holds no offers. Values inside an offer are read singly, so -12345.6 rounds to
  // -12,346 cr and an xp given as the text "9" reads as 0.
  const Case cases[] = {
      {R"({"pcd":true})", {"No active mission.  Nobody offers assignments in this system."}},
      {R"({"pcd":true,"missions":{"active":[1],"offers":{"giver":1}}})",
       {"No active mission.  Nobody offers assignments in this system."}},
      {test::kTradeDevice,
       {"| Escort | 50 cr | 5 XP | Go to Mars |", "| Survey | ? | 1 XP | Scan Io |",
        "[ ACCEPT ] The orders go into a free hand."}},
      {R"({"pcd":true,"missions":{"offers":[{"giver":1,"mission":2,"title":"Haul","credits":-12345.6,"xp":"9"}]}})",
       {"No active mission.", "| Haul | -12,346 cr | 0 XP | |"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Open(c.state);
    w.page = 4;
    const std::string text = "\n" + h.Text(draw) + "\n";
    for (const std::string& line : c.lines) EXPECT_NE(text.find("\n" + line + "\n"), text.npos) << line << text;
  }

  Open(test::kTradeDevice);
  w.page = 4;
  h.Frames(2, draw);
  ASSERT_TRUE(Click("ACCEPT"));
  EXPECT_EQ(w.status, kNoOffer);
  EXPECT_EQ(w.statusCol, kAmber);
  ASSERT_TRUE(Click("Escort"));
  ASSERT_TRUE(Click("ACCEPT"));
  EXPECT_EQ(w.status, kAccepting);
  EXPECT_EQ(w.statusCol, kDim);
  ASSERT_TRUE(Click("Survey"));
  ASSERT_TRUE(Click("ACCEPT"));
  // The selection names an offer that the state does not list. Only a key without a bar is refused
  // here, unlike a ship class, which has to be found in the state first.
  w.selOffer = "3|gone";
  ASSERT_TRUE(Click("ACCEPT"));
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"("a":"accept","giver":3,"mission":"m1")",
                                              R"("a":"accept","giver":"G-1","mission":"7")",
                                              R"("a":"accept","giver":3,"mission":"gone")"}))
      << "a stale offer is still sent";
}

// ---- DEFENSE ----

TEST_F(Device, PlatformRowsAndTheAskingPlatform) {
  Open(test::kTradeDevice);
  w.page = 5;
  h.Frames(2, draw);
  // Nothing was selected, so the page picks a platform that asks. 21 has "ask":false and 22 has no
  // such member, so 23 is taken, and Keep, which asks too, has to wait.
  EXPECT_EQ(w.selPlatform, "23") << "the first asking platform";
  const std::string text = "\n" + h.Text(draw) + "\n";
  // Pattern and auto cells are filled only for linked platforms: Warden has both values in the
  // state but shows blanks, and names the colony it could link to instead. Keep has "linked":1,
  // which counts as linked, and without "auto" it shows OFF.
  for (const char* line : {"Your ODPs and stations in this system. Thrusters move them only round their own planet.",
                           "| Bastion | ODP | 2 beams | New Hope | Ring | ON | DEPLOYED (moving) |",
                           "| Warden | ODP | 1 torp | can link: Port Sun | | | parked |",
                           "| Sentinel | Station | 4 beams | New Hope | Wall | OFF | parked |",
                           "| Keep | Station | | Port Sun | | OFF | DEPLOYED |",
                           "Sentinel is linked to New Hope. Auto-deploy this platform?", "[ YES ] [ NO ]",
                           "Pick a platform, then a pattern to read its brief."})
    EXPECT_NE(text.find(std::string("\n") + line + "\n"), text.npos) << line << text;
  EXPECT_TRUE(Drew(kAmber)) << "the question";
  // Answering does not hide the question by itself. It is still there for the NO, because only a
  // new state can say that the platform has stopped asking.
  ASSERT_TRUE(Click("YES"));
  ASSERT_TRUE(Click("NO"));
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"("a":"dauto","stn":23,"all":false,"on":true)",
                                              R"("a":"dauto","stn":23,"all":false,"on":false)"}));

  // A newer state: 23 no longer asks, Keep does; the selection stays and the question goes.
  State(R"({"pcd":true,"defense":{"stations":[{"id":23,"name":"Sentinel"},{"id":"S-3","name":"Keep","ask":true,
    "colony":"Port Sun"}]}})");
  EXPECT_EQ(w.selPlatform, "23");
  EXPECT_FALSE(Has("YES"));
  // Picking a platform by hand shows its question; the last platform with the id is the selected one.
  State(R"({"pcd":true,"defense":{"stations":[{"id":7,"name":"A","ask":true,"colony":"X"},
    {"id":7,"name":"B","colony":"Y"}]}})");
  ASSERT_TRUE(Click("A"));
  EXPECT_EQ(w.selPlatform, "7");
  EXPECT_FALSE(Has("YES")) << "the second 7 does not ask";
  // A platform without an id never takes the empty selection.
  w.selPlatform.clear();
  // This platform asks but has no id, so there is nothing to select it by. If the empty id were
  // taken as equal to the empty selection, its question would appear and its answers would have no
  // station to name.
  State(R"({"pcd":true,"defense":{"stations":[{"name":"Nobody","ask":true,"colony":"X"}]}})");
  EXPECT_EQ(w.selPlatform, "");
  EXPECT_FALSE(Has("YES"));
  ASSERT_TRUE(Click("DEPLOY NOW"));
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(w.status, kNoPlatform);
}

TEST_F(Device, PlatformCommandsPatternsAndTheWholeGroup) {
  Open(test::kTradeDevice);
  w.page = 5;
  h.Frames(2, draw);
  ASSERT_TRUE(Click("Warden"));
  // A platform is chosen but no pattern, so the complaint must be about the pattern and not about
  // the platform.
  ASSERT_TRUE(Click("SET PATTERN"));
  EXPECT_EQ(w.status, kNoPattern);
  EXPECT_EQ(w.statusCol, kAmber);
  for (const char* b : {"LINK TO COLONY", "UNLINK", "DEPLOY NOW", "STAND DOWN"}) ASSERT_TRUE(Click(b)) << b;
  EXPECT_EQ(Sent(), (std::vector<std::string>{
                        R"("a":"dlink","stn":22,"all":false)", R"("a":"dunlink","stn":22,"all":false)",
                        R"("a":"ddeploy","stn":22,"all":false)", R"("a":"dstand","stn":22,"all":false)"}));
  EXPECT_EQ(w.status, kSignalling);

  // The tick box changes only the "all" member. The station is still sent, and every later command
  // in this test carries "all":true, also after new states have arrived.
  ASSERT_TRUE(Click("whole colony group"));
  EXPECT_TRUE(w.wholeGroup);
  ASSERT_TRUE(Click("Wall"));
  EXPECT_NE(h.Text(draw).find("\nWall - Shield wall: Faces the sun\n"), std::string::npos);
  ASSERT_TRUE(Click("Ring"));
  // Two patterns share the key "ring". The button clicked is the first, but only the key is
  // stored, so the brief is looked up again and shows the later entry. What is sent is the key,
  // the same for both.
  EXPECT_EQ(w.selPattern, "ring");
  EXPECT_NE(h.Text(draw).find("\nRing2 - Late ring: The later one\n"), std::string::npos) << "the last match";
  ASSERT_TRUE(Click("SET PATTERN"));
  ASSERT_TRUE(Click("AUTO-DEPLOY ON"));
  ASSERT_TRUE(Click("AUTO-DEPLOY OFF"));
  ASSERT_TRUE(Click("UNLINK"));
  // A pattern that is not listed has no brief, so the help text returns, yet it is still sent.
  // Patterns are only checked for being empty, platforms against the state.
  w.selPattern = "gone";
  h.Frame(draw);
  EXPECT_NE(h.Text(draw).find("Pick a platform, then a pattern to read its brief."), std::string::npos);
  ASSERT_TRUE(Click("SET PATTERN"));
  EXPECT_EQ(Sent(), (std::vector<std::string>{
                        R"("a":"dpattern","stn":22,"all":true,"p":"ring")",
                        R"("a":"dauto","stn":22,"all":true,"on":true)", R"("a":"dauto","stn":22,"all":true,"on":false)",
                        R"("a":"dunlink","stn":22,"all":true)", R"("a":"dpattern","stn":22,"all":true,"p":"gone")"}));

  // An error replaces the help line; the table and the buttons stay.
  State(R"({"pcd":true,"defense":{"error":"Signal lost.","stations":[{"id":22,"name":"Warden"}]}})");
  std::string text = h.Text(draw);
  // Searching backwards from position 0 can only match at the very start, so this checks that the
  // error is the first line of the page.
  EXPECT_EQ(text.rfind("Signal lost.\n", 0), 0u) << text;
  EXPECT_EQ(text.find("Your ODPs"), text.npos);
  EXPECT_NE(text.find("| Warden |"), text.npos);
  ASSERT_TRUE(Click("DEPLOY NOW"));
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"("a":"ddeploy","stn":22,"all":true)"}));

  // Without platforms (or without "defense") every command is refused.
  for (const char* state : {R"({"pcd":true,"defense":{"stations":[],"patterns":[{"key":"ring","label":"Ring"}]}})",
                            R"({"pcd":true,"defense":{"stations":{"id":22}}})", R"({"pcd":true})"}) {
    SCOPED_TRACE(state);
    State(state);
    EXPECT_EQ(h.Text(draw).rfind("You own no ODPs or stations in this system.\n", 0), 0u);
    // A pattern is chosen so that "SET PATTERN" too is refused for want of a platform. The status
    // is cleared before each click, or the text left by the button before would satisfy the check.
    w.selPattern = "ring";
    for (const char* b :
         {"LINK TO COLONY", "UNLINK", "DEPLOY NOW", "STAND DOWN", "SET PATTERN", "AUTO-DEPLOY ON", "AUTO-DEPLOY OFF"}) {
      w.status.clear();
      ASSERT_TRUE(Click(b)) << b;
      EXPECT_EQ(w.status, kNoPlatform) << b;
    }
    EXPECT_TRUE(Sent().empty());
  }
}

// ---- All pages ----

TEST_F(Device, PageTextsFromTheStateAreDrawnVerbatim) {
  const std::string bad = "%s%s%n";
  Open(R"({"pcd":true,"shipyard":{"yards":[{"nid":1,"planet":"%s%s%n","classes":[{"code":"%s","name":"%s%s%n"}]}],
    "owned":[{"name":"%s%s%n","where":"%n"}]},
    "market":{"hold":{"ship":"%s%s%n","cargo":{"%s%s%n":1}}},
    "missions":{"active":{"title":"%s%s%n","objectives":["%s%s%n"]}},
    "defense":{"error":"%s%s%n","stations":[{"id":1,"name":"%s%s%n","colony":"%s%s%n","ask":true}],
      "patterns":[{"key":"k","label":"%s%s%n","name":"%s%s%n","brief":"%s%s%n"}]}})");
  w.page = 2;
  // The key is set by hand to the class whose code is "%s", which puts the texts from the state
  // into the purchase question as well as into the table.
  w.selClass = "1|%s";
  h.Frame(draw);
  ASSERT_TRUE(Click("BUY THIS SHIP"));
  std::string text = h.Text(draw);
  EXPECT_NE(text.find("Buy the %s%s%n at %s%s%n for ??"), text.npos) << text;
  EXPECT_NE(text.find("Your ships: %s%s%n (%n)"), text.npos) << text;
  // Closes the question, which would otherwise stay open over the pages that follow.
  h.Click(5, 950, draw);
  struct Case {
    int page;
    std::size_t count;  // of the bad text
  };
  // On the market page the two hits are the ship of the hold and the good in its cargo; on the
  // missions page they are the title and the single objective. A text used as a format would lose
  // its signs and lower the count.
  for (const Case& c : {Case{3, 2}, Case{4, 2}, Case{5, 9}}) {
    w.page = c.page;
    w.selPattern = "k";
    h.Frames(2, draw);
    text = h.Text(draw);
    EXPECT_EQ(Count(text, bad), c.count) << c.page << text;
  }
}

// ---- The repair console ----

TEST_F(Device, TheRepairBodyFollowsTheState) {
  struct Case {
    const char* state;  // null: none yet
    std::vector<const char*> shown;
    std::vector<const char*> absent;
  };
  // The order of the checks matters: the switched-off state also says "aboard":true and names a
  // ship, but shows only its own line. An empty object counts as not connected yet. An odd "unit"
  // costs only the socket part, and the ship's systems stay visible.
  const Case cases[] = {
      {nullptr, {"Connecting to the ship's repair network..."}, {"Ship systems"}},
      {"{}", {"Connecting to the ship's repair network..."}, {"Ship systems"}},
      {test::kOff, {"Repair panels are off on this server."}, {"Pegasus", "Ship systems"}},
      {test::kNotAboard, {"Board a ship to use its repair consoles."}, {"Ship systems"}},
      {test::kNotAboardMsg, {"You are on Mars."}, {"Board a ship", "Ship systems"}},
      {test::kOddUnit,
       {"Pegasus", "No repair console in reach. Walk up to a repair cabinet and double-click it.", "Ship systems"},
       {"Part sockets"}},
      {test::kUnitList, {"No repair console in reach.", "Ship systems"}, {"Part sockets"}},
      {test::kFabFar, {"Fabricator  Main fabricator  (deck 5)", "Fabricator and parts store"}, {"Part sockets"}},
      {test::kPanelNear,
       {"Pegasus", "ENG-2  Warp core  (deck 3)", "Part sockets", "Ship systems", "Crew: Anya  helm",
        "Crew: Raj  engineering", "My parts bag", "Switch the circuit power OFF"},
       {"out of reach", "not wired", "Crew: 5", "No repair console"}},
      {test::kPanelFar,
       {"ENG-2  Warp core  (deck 3)  - out of reach, read only", "This console is not wired to a system on this ship."},
       {"My parts bag", "Fabricator and parts store"}},
  };
  for (const Case& c : cases) {
    ui::RepairWindow fresh;
    // A new window forgets the last state, the chosen socket and the status, which would otherwise
    // appear in the text of the next case.
    r = fresh;
    if (c.state) {
      OpenRepair(c.state);
    } else {
      r.open = true;
      h.Frames(2, drawRepair);
    }
    const std::string text = h.Text(drawRepair);
    for (const char* s : c.shown) EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    for (const char* s : c.absent) EXPECT_EQ(text.find(s), std::string::npos) << s << "\n" << text;
  }
  // The ship's name in orange, the far panel's header in amber.
  OpenRepair(test::kPanelFar);
  EXPECT_TRUE(Drew(kOrange));
  EXPECT_TRUE(Drew(kAmber));
}

TEST_F(Device, SocketRowsShowTheirPartsInTheirColours) {
  OpenRepair(test::kPanelNear);
  struct Case {
    const char* text;
    ImU32 col;
  };
  // The part's quality is cut, so 55.7 shows as q55, while the bonus is shown with one decimal and
  // a sign. "empty" is looked at before "worn", so a socket with both is coral and has no WORN
  // mark. A missing bonus reads as 0.
  const Case cases[] = {
      {"1  Emitter  - EMPTY  (bag 2, stores 0)", kCoral},  // empty and worn: the empty form
      {"2  Coil  - q80  +1.0%  40/50 hp", kGreen},         // a bool bonus reads 1
      {"3  Lens  - q55  +0.0%  9/50 hp  patched  WORN", kAmber},
      {"4  Twin  - q1  -2.5%  1/1 hp", kGreen},
  };
  for (const Case& c : cases) {
    const auto rows = h.Find(c.text);
    ASSERT_FALSE(rows.empty()) << c.text;
    EXPECT_EQ(ColourOf(rows[0], {kCoral, kGreen, kAmber}), c.col) << c.text;
  }
  const auto twins = h.Find("4  Twin  - q1  -2.5%  1/1 hp");
  ASSERT_EQ(twins.size(), 2u);
  EXPECT_NE(twins[0].id, twins[1].id) << "equal texts stay apart";
  // The second twin is clicked by its place, as a search would find the first. Both carry the
  // number 4, so the number is what gets stored, not the position of the row.
  h.Click(twins[1].Centre().x, twins[1].Centre().y, drawRepair);
  EXPECT_EQ(r.socket, 4);
  ASSERT_TRUE(Click("2  Coil  - q80  +1.0%  40/50 hp", drawRepair));
  EXPECT_EQ(r.socket, 2);
  ASSERT_TRUE(repairLink.TestState(test::kPanelFar));
  h.Frames(2, drawRepair);
  EXPECT_EQ(r.socket, 2) << "the choice survives a new state";
  // 1.25 lies exactly between two tenths and comes out as +1.2, the even one.
  EXPECT_NE(h.Text(drawRepair).find("2  Coil  - q80  +1.2%  40/50 hp"), std::string::npos);
}

TEST_F(Device, SocketPartsWithHashMarksShowWhole) {
  // The same trap as with the ship names: "##" in a part's name must neither hide the rest of the
  // row, with its quality and hit points, nor merge two rows into one widget.
  OpenRepair(R"({"aboard":true,"ship":"Pegasus","unit":{"kind":"panel","code":"ENG-2","label":"Warp core","near":true,
    "socks":[{"n":1,"name":"Coil##A","q":80,"hp":40,"mhp":50},{"n":2,"name":"###x","q":80,"hp":40,"mhp":50}]}})");
  const std::string text = test::Plain(h.Text(drawRepair));
  std::vector<unsigned> rows;
  for (const auto& it : h.Items())
    if (it.label.find("###socket") != std::string::npos) rows.push_back(it.id);
  for (const char* row : {"1  Coil##A  - q80  +0.0%  40/50 hp", "2  ###x  - q80  +0.0%  40/50 hp"})
    EXPECT_NE(text.find(row), text.npos) << row << " in\n" << text;
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_TRUE(h.ClickId(rows[1], drawRepair));
  EXPECT_EQ(r.socket, 2);
}

TEST_F(Device, SocketButtonsNeedReachAndASocket) {
  struct Case {
    const char* state;
    int socket;
    bool sockets;  // Fit, Patch, Pull enabled
    bool power;
  };
  const Case cases[] = {
      {test::kPanelNear, 0, false, true}, {test::kPanelNear, -1, false, true},
      {test::kPanelNear, 1, true, true},  {test::kPanelNear, 9, true, true},  // gone from the state: the server judges
      {test::kPanelFar, 2, false, false}, {test::kPanelFar, 0, false, false},
  };
  for (const Case& c : cases) {
    OpenRepair(c.state);
    // Set after OpenRepair, because the open request in it puts the socket back to 0.
    r.socket = c.socket;
    h.Frames(2, drawRepair);
    // The socket buttons need the panel in reach and a socket number above 0. The number is not
    // compared with the list, so 9 leaves them enabled. The power buttons depend on the panel
    // alone.
    for (const char* b : {"Fit part", "Patch", "Pull part"}) EXPECT_EQ(Disabled(b), !c.sockets) << b << c.socket;
    for (const char* b : {"Power OFF", "Power ON"}) EXPECT_EQ(Disabled(b), !c.power) << b << c.socket;
  }
  OpenRepair(test::kPanelNear);
  EXPECT_EQ(r.socket, 0);
  // The click finds the button and returns true, but a disabled button does not react, so the
  // queue has to be looked at as well.
  ASSERT_TRUE(Click("Fit part", drawRepair));
  EXPECT_TRUE(SentRepair().empty()) << "disabled until a row is clicked";
  ASSERT_TRUE(Click("3  Lens  - q55  +0.0%  9/50 hp  patched  WORN", drawRepair));
  for (const char* b : {"Fit part", "Patch", "Pull part", "Power OFF", "Power ON"})
    ASSERT_TRUE(Click(b, drawRepair)) << b;
  EXPECT_EQ(SentRepair(), (std::vector<std::string>{R"("a":"fit","n":3)", R"("a":"patch","n":3)", R"("a":"pull","n":3)",
                                                    R"("a":"power_off")", R"("a":"power_on")"}));
  EXPECT_EQ(r.status, kWorking);
}

TEST_F(Device, TheSystemsTableColoursEachCell) {
  struct Case {
    const char* row;
    const char* texts;  // columns 2 to 4 as logged
    ImU32 cols[3];
  };
  // Power is green when live, amber when only fitted and dim when not fitted, whatever "live"
  // says. The cap turns amber below 100 and is compared before it is cut, as 99.9 shows. In the
  // last column an empty count other than 0 gives coral before worn parts give amber, so 2 empty
  // and 1 worn is coral.
  const Case cases[] = {
      {R"({"name":"Shields","fitted":true,"live":true,"cap":100,"miss":2,"tot":6,"worn":1})",
       "power on | cap 100% | 2/6 empty, 1 worn",
       {kGreen, kText, kCoral}},
      {R"({"name":"Sensors","fitted":1,"live":false,"cap":99.9,"miss":0,"tot":4,"worn":1})",
       "power off | cap 99% | 0/4 empty, 1 worn",
       {kAmber, kAmber, kAmber}},
      {R"({"name":"Cloak","live":true,"cap":"full","miss":0,"tot":0,"worn":0})",
       "not fitted | cap 0% | 0/0 empty, 0 worn",
       {kDim, kAmber, kDim}},
      {R"({"cap":250.5,"miss":-1,"worn":"x"})", "not fitted | cap 250% | -1/0 empty, 0 worn", {kDim, kText, kCoral}},
      {R"(7)", "not fitted | cap 0% | 0/0 empty, 0 worn", {kDim, kAmber, kDim}},
  };
  for (const Case& c : cases) {
    OpenRepair(std::string(R"({"aboard":true,"fams":[)") + c.row + "]}");
    const std::string text = h.Text(drawRepair);
    EXPECT_NE(text.find(c.texts), std::string::npos) << c.row << "\n" << text;
    ImGuiWindow* win = Window("REPAIR CONTROL##repairwin");
    ASSERT_NE(win, nullptr);
    // The table is fetched by the id its window gives it, and its columns supply the rectangles to
    // search. There is only one row, so the table's full height can be used for each column.
    ImGuiTable* table = ImGui::TableFindByID(win->GetID("##fams"));
    ASSERT_NE(table, nullptr);
    for (int col = 1; col < 4; ++col) {
      const ImGuiTableColumn& column = table->Columns[col];
      const ImVec2 min(column.MinX, table->OuterRect.Min.y), max(column.MaxX, table->OuterRect.Max.y);
      // All five colours are tried in every column and only the expected one may be there. A cell
      // drawn in two colours, or in the colour of its neighbour, fails.
      for (ImU32 other : {kGreen, kAmber, kDim, kText, kCoral})
        EXPECT_EQ(Drew(other, min, max), other == c.cols[col - 1]) << c.row << " column " << col << " " << other;
    }
  }
}

TEST_F(Device, TheFabricatorStoreTakesAndMakesFourTiers) {
  OpenRepair(test::kPanelNear);
  EXPECT_FALSE(Has("Deposit my parts bag")) << "closed at first";
  ASSERT_TRUE(Click("Fabricator and parts store", drawRepair));
  const std::string text = h.Text(drawRepair);
  // "sensors" has an empty list of parts and still gets its heading. A tier whose stock is 0 is
  // listed too, with its Take button disabled.
  for (const char* s :
       {"Fabricator on deck 5 (in reach).  Parts in store 12 / 40, jobs 1 / 3.", "metal 30/100,  crystal 2/10",
        "   Grid I  (3 in store)", "   Grid IV  (0 in store)", "sensors"})
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  EXPECT_EQ(text.find("Grid V"), std::string::npos) << "four tiers at most";
  const auto takes = h.Find("Take"), makes = h.Find("Make");
  ASSERT_EQ(takes.size(), 4u);
  ASSERT_EQ(makes.size(), 4u);
  // Take needs stock, and only the first tier has any (3). Make follows the "can" list, where
  // false and 0 both mean no, so tiers 2 and 4 are open. The fifth and sixth entries of both lists
  // have no buttons to apply to.
  const bool takeOn[] = {true, false, false, false}, makeOn[] = {false, true, false, true};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(!takes[i].disabled, takeOn[i]) << i;
    EXPECT_EQ(!makes[i].disabled, makeOn[i]) << i;
  }
  EXPECT_FALSE(Disabled("Deposit my parts bag"));
  // The index counts from 0 but the body counts tiers from 1, so makes[3] sends "n":4. The clicks
  // go by position because all the buttons read alike.
  h.Click(takes[0].Centre().x, takes[0].Centre().y, drawRepair);
  h.Click(makes[3].Centre().x, makes[3].Centre().y, drawRepair);
  h.Click(makes[1].Centre().x, makes[1].Centre().y, drawRepair);
  ASSERT_TRUE(Click("Deposit my parts bag", drawRepair));
  EXPECT_EQ(SentRepair(),
            (std::vector<std::string>{R"("a":"take","fam":"shields","n":1)", R"("a":"make","fam":"shields","n":4)",
                                      R"("a":"make","fam":"shields","n":2)", R"("a":"deposit")"}));
  EXPECT_EQ(r.status, kWorking);

  // Out of reach: the lines stay, the buttons do not work.
  OpenRepair(test::kFabFar);
  ASSERT_TRUE(Has("Deposit my parts bag")) << "the header stays open";
  EXPECT_NE(h.Text(drawRepair).find("   Plate  (4 in store)"), std::string::npos);
  EXPECT_TRUE(Disabled("Deposit my parts bag"));
  EXPECT_TRUE(Disabled("Take"));
  EXPECT_TRUE(Disabled("Make"));
}

TEST_F(Device, TheBagListsItsParts) {
  OpenRepair(test::kPanelNear);
  ASSERT_TRUE(Click("My parts bag", drawRepair));
  const std::string text = h.Text(drawRepair);
  // The bag uses the rules of the sockets: a bonus of true reads as +1.0% and a missing one as
  // +0.0%.
  EXPECT_NE(text.find("Spanner  q70  +1.0%  12 hp"), std::string::npos) << text;
  EXPECT_NE(text.find("Fuse  q3  +0.0%  1 hp"), std::string::npos) << text;
}

// ---- Server text, steady frames and hostile states ----

TEST_F(Device, ServiceTextIsDrawnVerbatim) {
  const std::string bad = "%s%s%n";
  Open(R"({"pcd":true,"sys":{"name":"%s%s%n"},"worn":"%s%s%n","lines":["%s%s%n"],
    "fleet":{"can":true,"fleet":"%s%s%n","ships":[{"id":"%s","name":"%s%s%n","cls":"%s%s%n","order":"%s%s%n"}]}})");
  link.TestAnswer(bad, true);
  h.Frame(draw);
  EXPECT_EQ(h.FindText("PERSONAL COMMAND DEVICE  -  %s%s%n  (%s%s%n)").size(), 1u);
  EXPECT_EQ(h.FindText(bad).size(), 1u) << "the status line";
  // The answer carries the same text but is not counted, as Text gives the page and the status
  // line is drawn beside it. The repair window prints its status with its other text, so there it
  // does count.
  EXPECT_EQ(Count(h.Text(draw), bad), 1u) << "the traffic line";
  w.page = 1;
  h.Frame(draw);
  // The fleet line holds two, the fleet's name and the system's, and the row adds the name, the
  // class and the order.
  EXPECT_EQ(Count(h.Text(draw), bad), 5u) << "the fleet line and the row";

  OpenRepair(R"({"aboard":true,"ship":"%s%s%n","unit":{"kind":"panel","code":"%s%s%n","label":"%s%s%n","near":1,
    "socks":[{"n":1,"name":"%s%s%n"}]},"fams":[{"name":"%s%s%n"}],"fab":{"have":1},"parts":{"%s%s%n":["%s%s%n"]},
    "bag":[{"name":"%s%s%n"}],"crew":["%s%s%n"]})");
  repairLink.TestAnswer(bad, false);
  h.Frame(drawRepair);
  ASSERT_TRUE(Click("Fabricator and parts store", drawRepair));
  ASSERT_TRUE(Click("My parts bag", drawRepair));
  // One each for the ship, the panel's code, its label, the socket's part, the system, the part
  // family, its tier, the bag, the crew and the answer. Both headers have to be open, or the
  // family, the tier and the bag would be missing.
  EXPECT_EQ(Count(h.Text(drawRepair), bad), 10u) << h.Text(drawRepair);
}

TEST_F(Device, SteadyFramesAllocateNothing) {
  Open();
  EXPECT_EQ(Allocations(draw), 0) << "COMMS";
  w.page = 1;
  w.selShip = "S-7";
  EXPECT_EQ(Allocations(draw), 0) << "FLEET";
  // The answer is longer than the small buffer inside a std::string usually holds, so a copy of it
  // made in each frame would show up in the count.
  link.TestAnswer("Orders sent to the whole fleet of the Red Sun Confederacy.", true);
  h.Frame(draw);
  EXPECT_EQ(Allocations(draw), 0) << "with a status line";

  // The trading and defence pages with their selections, the purchase question open.
  Open(test::kTradeDevice);
  w.page = 2;
  w.selClass = "5|Y";
  h.Frame(draw);
  ASSERT_TRUE(Click("BUY THIS SHIP"));
  // The question stays open while counting, so its sentence with the name, place and price is
  // covered as well as the table behind it.
  ASSERT_TRUE(Has("YES, BUY IT"));
  EXPECT_EQ(Allocations(draw), 0) << "SHIPYARD";
  w.page = 3;
  w.selGood = "9|food";
  EXPECT_EQ(Allocations(draw), 0) << "MARKET";
  w.page = 4;
  w.selOffer = "G-1|7";
  EXPECT_EQ(Allocations(draw), 0) << "MISSIONS";
  w.page = 5;
  w.selPattern = "wall";
  EXPECT_EQ(Allocations(draw), 0) << "DEFENSE";

  // Both headers are opened and an action is waiting, so every section of the console and its
  // status line are drawn during the count.
  OpenRepair(test::kPanelNear);
  ASSERT_TRUE(Click("Fabricator and parts store", drawRepair));
  ASSERT_TRUE(Click("My parts bag", drawRepair));
  ASSERT_TRUE(Click("Power ON", drawRepair));
  EXPECT_EQ(Allocations(drawRepair), 0) << "repair";
}

TEST_F(Device, HostileStatesNeverFailTheWindows) {
  int runs = 0;
  for (const char* fixture : {test::kFullDevice, test::kTradeDevice}) {
    // Selections of the fixture's rows, and the purchase question open.
    w.selClass = "12|X";
    w.selGood = "9|ore";
    w.selOffer = "3|m1";
    w.selPattern = "ring";
    w.selPlatform.clear();
    const net::Json device = Parsed(fixture);
    test::ForEachVariant(device, [&](const std::string& where, const net::Json& v) {
      SCOPED_TRACE(where);
      w.state = v;
      w.counter = link.Counter();
      for (int page : {0, 1, 2, 3, 4, 5}) {
        w.page = page;
        h.Frame(draw);
        if (page == 2 && h.Click("BUY THIS SHIP", draw)) h.Frame(draw);
      }
      IdText(v["fleet"]["ships"][0]["id"], w.selShip);
      w.FleetOrder(link, "status");
      IdText(v["defense"]["stations"][0]["id"], w.selPlatform);
      w.PlatformAction(link, "dauto", ",\"on\":true");
      std::string body;
      BuyShipBody(
          IdText(v["shipyard"]["yards"][0]["nid"]) + "|" + IdText(v["shipyard"]["yards"][0]["classes"][0]["code"]),
          body);
      TradeBody(true,
                IdText(v["market"]["markets"][0]["pid"]) + "|" + v["market"]["markets"][0]["goods"][0]["good"].str(),
                w.tons, body);
      AcceptBody(IdText(v["missions"]["offers"][0]["giver"]) + "|" + IdText(v["missions"]["offers"][0]["mission"]),
                 body);
      Money(v["market"]["credits"]);
      ++runs;
    });
  }
  // Ids out of the altered states went straight into the actions above. Every queued body must
  // still parse as an object with at least one member, whatever kind of value stood where the id
  // was expected.
  for (const std::string& q : link.TestQueued()) EXPECT_FALSE(Members(q).empty()) << q;

  // The repair fixtures, with both headers open and a socket chosen.
  OpenRepair(test::kPanelNear);
  ASSERT_TRUE(Click("Fabricator and parts store", drawRepair));
  ASSERT_TRUE(Click("My parts bag", drawRepair));
  for (const char* fixture :
       {test::kPanelNear, test::kPanelFar, test::kFabFar, test::kOff, test::kNotAboardMsg, test::kOddUnit}) {
    test::ForEachVariant(Parsed(fixture), [&](const std::string& where, const net::Json& v) {
      SCOPED_TRACE(where);
      r.state = v;
      // The counter is set to the link's own, so Draw sees nothing new and keeps the altered
      // state. Otherwise it would copy the stored one over it and each round would draw the same
      // fixture.
      r.counter = repairLink.Counter();
      r.socket = 1;
      h.Frames(2, drawRepair);
      ++runs;
    });
  }
  // Guards the loops themselves: if the variants dried up, everything above would pass without
  // having tried much.
  EXPECT_GT(runs, 2000);
}

}  // namespace
