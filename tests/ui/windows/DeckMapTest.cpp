// The terminal's deck map: the plans and their decoding, the requests and replies, the path finder, the route
// guidance, the projection and the category lookups as plain code; then the map tab in the headless interface
// harness, fed through the terminal link's seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "net/TermLink.h"
#include "tests/support/CountingNew.h"
#include "tests/support/FakeSideService.h"
#include "tests/support/ImGuiHarness.h"
#include "tests/support/JsonVariants.h"
#include "tests/support/LinkFixture.h"
#include "tests/ui/windows/DeckMapFixtures.h"
#include "ui/windows/Terminal.h"

namespace {

using Deck = ui::TermWindow::Deck;
using Steps = ui::TermWindow::Steps;

// A failed parse is recorded but does not stop the test: the EXPECT prints the whole text, and the
// caller goes on with whatever is in j. A test that then fails further on may have its real cause
// here.
net::Json Parse(const std::string& text) {
  net::Json j;
  EXPECT_TRUE(net::Json::Parse(text, j)) << text;
  return j;
}

// A plan made directly: `w` x `h` tiles of `fill` from (x0, z0).
Deck Plain(int w, int h, char fill = '.', int x0 = 0, int z0 = 0) {
  // The level is not set here, nor are the directions, so a plan made this way keeps the Deck's
  // defaults unless the test sets them. The projection tests change bow and port afterwards for
  // that reason.
  Deck d;
  d.x0 = x0;
  d.z0 = z0;
  d.width = w;
  d.height = h;
  // One string per z and one character per x, so a tile is rows[z - z0][x - x0]. The tests that
  // punch holes into a plan index it in that order.
  d.rows.assign(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), fill));
  return d;
}

// A plan from rows as they are (each as wide as the first).
Deck Rows(const std::vector<std::string>& rows, int x0 = 0, int z0 = 0) {
  Deck d;
  d.x0 = x0;
  d.z0 = z0;
  // The width comes from rows[0], so at least one row is needed. Nothing here pads or checks the
  // others; rows of unequal width would break the rule that AddDeck keeps for received plans.
  d.width = static_cast<int>(rows[0].size());
  d.height = static_cast<int>(rows.size());
  d.rows = rows;
  return d;
}

// Rows of `n` texts `row`, as the "rows" member's text.
std::string RowsOf(std::size_t n, const std::string& row) {
  std::string out = "[";
  // The first item goes without a comma, the later ones with one: RowsOf(2, "3.") gives
  // ["3.","3."]. The row text is put in unescaped, so it must hold no quote or backslash.
  for (std::size_t i = 0; i < n; ++i) out += (i ? ",\"" : "\"") + row + "\"";
  return out + "]";
}

// The window with the fixture's map page: the player on level 1 at (53.5, 52.5), level 2 held too.
ui::TermWindow OnShip() {
  // Filling comes first: it sets the page, the own position and the viewed level. Adding level 2
  // afterwards stores its plan without moving the view, so tests start with level 1 shown and both
  // plans held.
  ui::TermWindow w;
  w.Fill(Parse(test::MapPage()));
  w.AddDeck(Parse(test::kDeckTwo));
  return w;
}

// Reads the waiting requests without taking them, so repeated calls see the same queue. Op and
// body are joined by a space; a request with an empty body therefore reads "deckpos " with a
// trailing space, and comparisons have to include it.
std::vector<std::string> Queued(const net::TermLink& link) {
  std::vector<std::string> out;
  for (const auto& [op, body] : link.TestQueued()) out.push_back(op + " " + body);
  return out;
}

// ---- Plans ----

TEST(DeckPlans, RowsDecodeToTheirWidth) {
  // In a row a number repeats the tile after it and a tile without a number stands once. "3#2.d"
  // gives ### then .. then d, six tiles, and the row is filled up with spaces to the width of 8.
  // The expected rows are written out after decoding, padding and cutting.
  struct Case {
    const char* what;
    std::string plan;
    bool kept;
    std::vector<std::string> rows;
  };
  // Text and number limits meet here: the greatest width accepted, filled by one count of the
  // greatest size that takes effect.
  const std::string w5000 = R"({"w":5000,"rows":["5000x"]})";
  const Case cases[] = {
      {"counts and a door", R"({"w":8,"rows":["3#2.d"]})", true, {"###..d  "}},
      {"a trailing count is dropped", R"({"w":8,"rows":["12"]})", true, {"        "}},
      {"a count of 0 is one", R"({"w":8,"rows":["0x"]})", true, {"x       "}},
      {"counts stop at 5000", R"({"w":8,"rows":["99999x"]})", true, {"xxxxxxxx"}},
      {"a number item is spaces", R"({"w":8,"rows":[7,"p"]})", true, {"        ", "p       "}},
      {"longer rows are cut", R"({"w":3,"rows":["3#2.d"]})", true, {"###"}},
      {"counts after a run start again", R"({"w":8,"rows":["2a0b3c"]})", true, {"aabccc  "}},
      {"no rows: height 0", R"({"w":4})", true, {}},
      {"rows not an array: height 0", R"({"w":4,"rows":{"a":"3."}})", true, {}},
      {"w 0", R"({"w":0,"rows":["3."]})", false, {}},
      {"w 5001", R"({"w":5001,"rows":["3."]})", false, {}},
      {"w negative", R"({"w":-8,"rows":["3."]})", false, {}},
      {"w a text", R"({"w":"8","rows":["3."]})", false, {}},
      {"w 8.9 truncated", R"({"w":8.9,"rows":["9."]})", true, {"........"}},
      {"w 5000", w5000, true, {std::string(5000, 'x')}},
      {"5000 rows of 800", R"({"w":800,"rows":)" + RowsOf(5000, "800.") + "}", true, {}},
      {"5001 rows", R"({"w":1,"rows":)" + RowsOf(5001, ".") + "}", false, {}},
      {"5000 rows of 801: more than 4,000,000 tiles", R"({"w":801,"rows":)" + RowsOf(5000, "") + "}", false, {}},
  };
  // The size limit counts width times number of rows, not the text received. 800 x 5000 is
  // 4,000,000 tiles and is kept; 801 x 5000 is 4,005,000 and is refused although its rows are
  // empty texts.
  for (const Case& c : cases) {
    ui::TermWindow w;
    w.AddDeck(Parse(c.plan));
    // None of these plans has an "lv", so a kept one is stored under level 0. The count alone
    // therefore tells whether AddDeck took or refused it.
    ASSERT_EQ(w.decks.count(0), c.kept ? 1u : 0u) << c.what;
    if (!c.kept) continue;
    const Deck& d = w.decks.at(0);
    // The expected size is read from the plan's own text: the width cut to a whole number (8.9
    // gives 8), the height as the number of items. A "rows" that is missing or an object has no
    // items, hence height 0.
    const net::Json j = Parse(c.plan);
    EXPECT_EQ(d.width, net::JsonInt<int>(j["w"])) << c.what;
    EXPECT_EQ(d.height, static_cast<int>(j["rows"].items.size())) << c.what;
    EXPECT_EQ(d.rows.size(), j["rows"].items.size()) << c.what;
    // This is the rule the path finder depends on: each row is exactly as wide as the plan,
    // whether its text was shorter or longer. Path gives up on a plan with a narrower row.
    for (const std::string& row : d.rows) EXPECT_EQ(row.size(), static_cast<std::size_t>(d.width)) << c.what;
    // An empty list means that the rows are not compared. It serves the plans of height 0 and the
    // 5000 x 800 one, whose decoded rows would be too long to write out; the size checks above
    // still cover them.
    if (!c.rows.empty()) { EXPECT_EQ(d.rows, c.rows) << c.what; }
  }
  // Neither an array nor a text may leave a plan behind, not even one under level 0 made of
  // default values.
  ui::TermWindow w;
  w.AddDeck(Parse("[1]"));
  w.AddDeck(Parse(R"("plan")"));
  EXPECT_TRUE(w.decks.empty()) << "not an object";
}

TEST(DeckPlans, DirectionsPlaceAndMapNumber) {
  struct Case {
    const char* what;
    std::string members;
    float bow[2], port[2];
  };
  // A direction is taken from an array of exactly two items; with one, three or another type the
  // default stays. Inside a pair, odd items are read as numbers: true is 1, and false, null and a
  // text are 0. Too large values stop at the ends of the float range.
  const Case cases[] = {
      {"defaults", "", {0, 1}, {1, 0}},
      {"both given", R"(,"fwd":[1,0],"port":[0,-1])", {1, 0}, {0, -1}},
      {"three items", R"(,"fwd":[1,0,0],"port":[0,1,2])", {0, 1}, {1, 0}},
      {"one item", R"(,"fwd":[1])", {0, 1}, {1, 0}},
      {"not an array", R"(,"fwd":"north","port":{"x":1})", {0, 1}, {1, 0}},
      {"bools and texts", R"(,"fwd":[true,"x"],"port":[false,null])", {1, 0}, {0, 0}},
      {"beyond a float", R"(,"fwd":[1e300,-1e300])", {FLT_MAX, -FLT_MAX}, {1, 0}},
  };
  for (const Case& c : cases) {
    ui::TermWindow w;
    // The members text is either empty or starts with its own comma, as it is put straight behind
    // the rows. The negative level and origin check that signs survive on the way to the map key
    // and to x0.
    w.AddDeck(Parse(R"({"lv":-4,"x0":-7,"z0":12,"w":3,"rows":["3."])" + c.members + "}"));
    ASSERT_EQ(w.decks.count(-4), 1u) << c.what;
    const Deck& d = w.decks.at(-4);
    EXPECT_EQ(d.level, -4);
    EXPECT_EQ(d.x0, -7);
    EXPECT_EQ(d.z0, 12);
    EXPECT_EQ(d.bow[0], c.bow[0]) << c.what;
    EXPECT_EQ(d.bow[1], c.bow[1]) << c.what;
    EXPECT_EQ(d.port[0], c.port[0]) << c.what;
    EXPECT_EQ(d.port[1], c.port[1]) << c.what;
  }
  // NaN and infinities, which the link's parser might one day pass, read as 0.
  net::Json plan = Parse(R"({"lv":1,"w":3,"fwd":[0,0],"port":[0,0],"rows":["3."]})");
  // JSON text has no spelling for these values, so they are put into the parsed object. The
  // indices follow the order of the text above: lv is 0, w is 1, fwd is 2 and port is 3;
  // reordering that text would patch the wrong member.
  plan.members[2].second.items[0].num = std::numeric_limits<double>::quiet_NaN();
  plan.members[2].second.items[1].num = std::numeric_limits<double>::infinity();
  plan.members[3].second.items[0].num = -std::numeric_limits<double>::infinity();
  // An ordinary 2 stays 2: directions are not brought to length 1, and a good item next to a bad
  // one is kept.
  plan.members[3].second.items[1].num = 2;
  ui::TermWindow w;
  w.AddDeck(plan);
  ASSERT_EQ(w.decks.count(1), 1u);
  EXPECT_EQ(w.decks.at(1).bow[0], 0);
  EXPECT_EQ(w.decks.at(1).bow[1], 0);
  EXPECT_EQ(w.decks.at(1).port[0], 0);
  EXPECT_EQ(w.decks.at(1).port[1], 2);

  // "map" sets the map number whatever its type; an ignored plan does not.
  w.AddDeck(Parse(R"({"lv":2,"w":1,"map":1011})"));
  EXPECT_EQ(w.mapNo, 1011);
  w.AddDeck(Parse(R"({"lv":3,"w":1})"));
  EXPECT_EQ(w.mapNo, 1011);
  // Width 0 makes AddDeck refuse the plan before its map number counts, so 1011 stays. The next
  // plan is a valid one with a text as its number, and that does overwrite it, with 0.
  w.AddDeck(Parse(R"({"lv":3,"w":0,"map":7})"));
  EXPECT_EQ(w.mapNo, 1011);
  w.AddDeck(Parse(R"({"lv":3,"w":1,"map":"x"})"));
  EXPECT_EQ(w.mapNo, 0);
}

TEST(DeckPlans, ASecondPlanOfALevelReplacesTheFirst) {
  ui::TermWindow w;
  // The old plan has directions of its own and two rows. Were the members merged instead of the
  // whole plan being replaced, its fwd of (1, 0) or its second row would show up in the checks
  // below.
  w.AddDeck(Parse(R"({"lv":2,"w":3,"name":"Old","rows":["3#","3#"],"fwd":[1,0]})"));
  w.AddDeck(Parse(R"({"lv":2,"w":4,"name":"New","rows":["4."]})"));
  ASSERT_EQ(w.decks.size(), 1u);
  const Deck& d = w.decks.at(2);
  EXPECT_EQ(d.width, 4);
  EXPECT_EQ(d.rows, std::vector<std::string>{"...."});
  EXPECT_EQ(d.object["name"].str(), "New");
  EXPECT_EQ(d.bow[0], 0) << "the new plan's directions";
  EXPECT_EQ(d.bow[1], 1);
}

TEST(DeckPlans, PastSixteenMillionTilesTheOldestGoesAndIsAskedForAgain) {
  net::TermLink link;
  ui::TermWindow w;
  // The page's plan has width 0 and is refused, so the window has a map but holds no tiles. The
  // sums below then count the plans added here alone.
  w.Fill(Parse(R"({"pages":[{"map":{"deck":{"lv":9,"w":0}}}]})"));
  const auto plan = [](int lv) {
    return Parse(R"({"lv":)" + std::to_string(lv) + R"(,"w":800,"rows":)" + RowsOf(5000, "800.") + "}");
  };
  for (int lv = 1; lv <= 4; ++lv) {
    // Asking first marks the level as requested, as in real use. That mark is what has to go
    // together with a dropped plan; otherwise the level could not be asked for again.
    w.RequestDeck(link, lv);
    w.AddDeck(plan(lv));
  }
  EXPECT_EQ(w.decks.size(), 4u) << "16,000,000 tiles are held";
  // Replacing must take the old 4,000,000 tiles off the sum before adding the new ones, or this
  // call would already push a plan out. It also moves level 2 to the end of the order, which is
  // now 1, 3, 4, 2.
  w.AddDeck(plan(2));  // level 2 is the newest now
  w.RequestDeck(link, 5);
  // A fifth plan would make 20,000,000 tiles, so the oldest one, level 1, goes. That leaves the
  // order 3, 4, 2, 5 and exactly 16,000,000 tiles.
  w.AddDeck(plan(5));
  std::vector<int> held;
  for (const auto& [lv, d] : w.decks) held.push_back(lv);
  EXPECT_EQ(held, (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(w.requested.count(1), 0u);
  w.AddDeck(plan(6));
  held.clear();
  for (const auto& [lv, d] : w.decks) held.push_back(lv);
  EXPECT_EQ(held, (std::vector<int>{2, 4, 5, 6})) << "then level 3, not the replaced level 2";
  // The requests made while filling still wait in the link, as nothing takes them here.
  // Remembering their number lets the check look at the new ones alone.
  const std::size_t before = link.TestQueued().size();
  // Four of the six levels are held and cause no request, not even level 6, which arrived without
  // being asked for. Levels 1 and 3 lost their plans and their marks, so these two are queued.
  for (int lv = 1; lv <= 6; ++lv) w.RequestDeck(link, lv);
  const std::vector<std::string> q = Queued(link);
  EXPECT_EQ(std::vector<std::string>(q.begin() + static_cast<long>(before), q.end()),
            (std::vector<std::string>{R"(deckmap "lv":1)", R"(deckmap "lv":3)"}));
}

TEST(DeckPlans, AtAndWalkAtTheEdges) {
  ui::TermWindow w;
  // The plan covers x from -2 to 1 and z from 3 to 6. The second and fourth rows are shorter than
  // 4 and get spaces; the last one holds a NUL character as a real tile, which At has to return
  // and Walk has to refuse.
  w.AddDeck(Parse(R"({"lv":0,"x0":-2,"z0":3,"w":4,"rows":["#p..","d",".L#S","f\u0000"]})"));
  const Deck& d = w.decks.at(0);
  struct Case {
    int x, z;
    char tile;
    bool walk;
  };
  const Case cases[] = {
      {-2, 3, '#', false},
      {-1, 3, 'p', true},
      {1, 3, '.', true},
      {-3, 3, ' ', false},
      {2, 3, ' ', false},
      {-2, 2, ' ', false},
      {-2, 7, ' ', false},
      {-2, 4, 'd', true},
      {-1, 4, ' ', false},
      {-1, 5, 'L', true},
      {0, 5, '#', false},
      {1, 5, 'S', true},
      {-2, 6, 'f', true},
      {-1, 6, '\0', false},
      {INT_MIN, INT_MIN, ' ', false},
      {INT_MAX, INT_MAX, ' ', false},
  };
  // Positions outside the plan read as a space, the same as an empty tile inside it. Callers can
  // therefore probe neighbours without checking the bounds first.
  for (const Case& c : cases) {
    EXPECT_EQ(d.At(c.x, c.z), c.tile) << c.x << "," << c.z;
    EXPECT_EQ(d.Walk(c.x, c.z), c.walk) << c.x << "," << c.z;
  }
  // A plan at the end of the int range: the arithmetic does not wrap.
  const Deck far = Plain(4, 2, '.', INT_MAX - 1, INT_MIN);
  // INT_MAX is the plan's second column here. The calls after it ask for differences such as
  // INT_MIN - (INT_MAX - 1), which do not fit an int; a wrapped result could land on a tile of the
  // plan instead of outside.
  EXPECT_EQ(far.At(INT_MAX, INT_MIN + 1), '.');
  EXPECT_EQ(far.At(INT_MIN, INT_MIN), ' ');
  EXPECT_EQ(far.At(INT_MAX, INT_MAX), ' ');
}

TEST(DeckPlans, DeckNumbersComeFromTheMapObject) {
  struct Case {
    const char* decks;
    int level, no;
  };
  // Without a matching entry the level itself is the number. The first match wins, an entry
  // without "lv" counts for level 0, and an entry whose "deck" is a text gives 0 rather than
  // falling back to the level. Items that are no objects are passed over.
  const Case cases[] = {
      {"", 3, 3},
      {R"(,"decks":[{"lv":3,"deck":7}])", 3, 7},
      {R"(,"decks":[{"lv":3,"deck":7}])", 4, 4},
      {R"(,"decks":[{"lv":3,"deck":7},{"lv":3,"deck":8}])", 3, 7},
      {R"(,"decks":[{"deck":9}])", 0, 9},
      {R"(,"decks":[{"lv":3,"deck":"x"}])", 3, 0},
      {R"(,"decks":[5,{"lv":-2,"deck":1}])", -2, 1},
  };
  for (const Case& c : cases) {
    ui::TermWindow w;
    w.Fill(Parse(std::string(R"({"pages":[{"map":{"deck":{})") + c.decks + "}}]}"));
    EXPECT_EQ(w.DeckNo(c.level), c.no) << c.decks << " level " << c.level;
  }
}

// ---- Requests and replies ----

TEST(DeckRequests, OnePlanRequestPerLevelAndAPositionPollEverySecond) {
  net::TermLink link;
  ui::TermWindow w;
  w.Fill(Parse(test::MapPage()));
  EXPECT_EQ(w.mapNo, 1011);
  std::vector<std::string> sent;  // what the link thread took, frame by frame
  // Each frame asks and then empties the queue, as a quick link would. Without the emptying a
  // later poll would replace one still waiting, and the record would show fewer polls than were
  // made.
  const auto frame = [&](double t) {
    w.MapRequests(link, t);
    for (const auto& [op, body] : link.TestTakeQueued()) sent.push_back(op + " " + body);
  };
  // Polls are timed from 0, and at exactly 1.0 none is due yet: more than a second has to pass.
  // That is why the next frame comes at 1.01.
  for (double t : {0.2, 0.6, 1.0}) frame(t);
  EXPECT_TRUE(sent.empty()) << "plans held, no second passed";
  frame(1.01);
  w.SetTarget("Sickbay", 2, 55.5f, 58.5f);
  // The new target's level has no plan, so the frame at 1.2 asks for it, with the map number of
  // the page's plan. The next poll waits for 2.02, since 2.0 is 0.99 s after the last one, and 3.0
  // is again too early.
  for (double t : {1.2, 1.5, 1.9, 2.0, 2.02, 2.5, 3.0}) frame(t);
  EXPECT_EQ(sent, (std::vector<std::string>{"deckpos ", R"(deckmap "lv":2,"map":1011)", "deckpos "}));

  // Without a plan and a map number: the viewed level, then the own, then the target's, each once; a reply that
  // brings no plan is not asked again.
  net::TermLink bare;
  ui::TermWindow v;
  // The refused plan still tells the viewed level, 7. No plan gave a map number, so the requests
  // below have no "map" member. The time stays below one second, which keeps position polls out of
  // the queue.
  v.Fill(Parse(R"({"pages":[{"map":{"deck":{"lv":7,"w":0},"you":{"lv":8}}}]})"));
  v.SetTarget("Gym", 9, 0, 0);
  // Five frames must give three requests, not fifteen: a level stays marked while its answer is
  // awaited. The failed reply after the loop does not take the mark away, otherwise a service
  // without an answer would be asked in each frame.
  for (int i = 0; i < 5; ++i) v.MapRequests(bare, 0.5);
  v.MapReply("deckmap", Parse(R"({"ok":false,"msg":"No answer."})"), 0.5);
  v.MapRequests(bare, 0.6);
  EXPECT_EQ(Queued(bare), (std::vector<std::string>{R"(deckmap "lv":7)", R"(deckmap "lv":8)", R"(deckmap "lv":9)"}));
  // A new map page asks again.
  v.Fill(Parse(R"({"pages":[{"map":{"deck":{"lv":7,"w":0}}}]})"));
  // Filling a page forgets the marks, so level 7 may be asked for a second time. One request joins
  // the three that are waiting.
  v.MapRequests(bare, 0.7);
  EXPECT_EQ(Queued(bare).back(), R"(deckmap "lv":7)");
  EXPECT_EQ(Queued(bare).size(), 4u);
}

TEST(DeckRequests, DeckposRepliesMoveThePlayerAndTheFollowingView) {
  struct Case {
    const char* what;
    const char* reply;
    bool follow;
    int own, view;
    float x, z;
  };
  // A reply counts when it has a truthy "ok" and an "lv"; otherwise the position stays at the
  // page's (53.5, 52.5) on level 1. Coordinates are read leniently: a text is 0, true is 1 and
  // 1e300 stops at FLT_MAX. Without following, the own level changes and the view does not.
  const Case cases[] = {
      {"a new level", R"({"ok":true,"lv":2,"x":10.5,"z":4})", true, 2, 2, 10.5f, 4},
      {"without ok", R"({"lv":2,"x":10.5,"z":4})", true, 1, 1, 53.5f, 52.5f},
      {"ok false", R"({"ok":false,"lv":2,"x":10.5,"z":4})", true, 1, 1, 53.5f, 52.5f},
      {"without lv", R"({"ok":1,"x":10.5,"z":4})", true, 1, 1, 53.5f, 52.5f},
      {"the same level, odd values", R"({"ok":1,"lv":1,"x":"a","z":true})", true, 1, 1, 0, 1},
      {"not following", R"({"ok":1,"lv":2,"x":-3.25,"z":1e300})", false, 2, 1, -3.25f, FLT_MAX},
  };
  for (const Case& c : cases) {
    ui::TermWindow w = OnShip();
    w.follow = c.follow;
    w.MapReply("deckpos", Parse(c.reply), 4.0);
    EXPECT_TRUE(w.ownKnown) << c.what;
    EXPECT_EQ(w.ownLevel, c.own) << c.what;
    EXPECT_EQ(w.viewLevel, c.view) << c.what;
    EXPECT_EQ(w.ownX, c.x) << c.what;
    EXPECT_EQ(w.ownZ, c.z) << c.what;
  }
  // A page without "you" (or a "you" that is no object) knows no position; a later "deckpos" tells it.
  for (const char* you : {"", R"(,"you":[1,2,3])"}) {
    ui::TermWindow w;
    // Set beforehand so that Fill has to clear it. A new page without a usable "you" must not keep
    // showing a position from the page before.
    w.ownKnown = true;
    w.Fill(Parse(std::string(R"({"pages":[{"map":{"deck":{"lv":1,"w":1})") + you + "}}]}"));
    EXPECT_FALSE(w.ownKnown) << you;
    // Level 0 is a valid level, and the reply has no coordinates: a position is known as soon as
    // the level is.
    w.MapReply("deckpos", Parse(R"({"ok":1,"lv":0})"), 0);
    EXPECT_TRUE(w.ownKnown) << you;
  }
}

TEST(DeckRequests, APositionPollWaitingInAStalledLinkIsReplaced) {
  net::TermLink link;
  ui::TermWindow w = OnShip();
  const auto polls = [&] {
    const auto q = Queued(link);
    return std::count(q.begin(), q.end(), "deckpos ");
  };
  // The link takes nothing for 12 seconds: its queue holds one poll, the newest, not one for every second.
  for (int i = 10; i <= 130; ++i) w.MapRequests(link, i / 10.0);
  EXPECT_EQ(polls(), 1);
  // Once the link took it, the next follows a second after the last one asked (12.1 s).
  link.TestTakeQueued();
  // At 13.0 the last poll is 0.9 s old and nothing is due; at 13.2 it is 1.1 s old. Taking the
  // queue does not restart the timing.
  w.MapRequests(link, 13.0);
  EXPECT_EQ(polls(), 0);
  w.MapRequests(link, 13.2);
  EXPECT_EQ(polls(), 1);
}

TEST(DeckRequests, FollowMovesTheViewToAReportedLevelOtherThanTheShownOne) {
  struct Case {
    const char* what;
    const char* you;  // the new page's "you" member, or none
    bool clickOther;  // a deck button for level 2 turned following off
    int view;         // after a "deckpos" on level 2
  };
  // Following compares the reported level with the shown one, not with the last own level. In the
  // first two cases the own level is 2 before and after the last reply; a test for a change of the
  // own level would leave the view on 1.
  const Case cases[] = {
      {"a page without you, the last own level 2", "", false, 2},
      {"a page with you on level 2, level 1 shown first", R"(,"you":{"lv":2,"x":1,"z":1})", false, 2},
      {"not following", "", true, 1},
  };
  for (const Case& c : cases) {
    ui::TermWindow w = OnShip();
    w.MapReply("deckpos", Parse(R"({"ok":1,"lv":2,"x":55,"z":52})"), 1);
    ASSERT_EQ(w.viewLevel, 2) << c.what;
    // The new page brings level 1's plan and shows that level, although the player was last known
    // to be on 2. Following itself stays switched on.
    w.Fill(Parse(std::string(R"({"pages":[{"map":{"deck":)") + test::kDeckOne + c.you + "}}]}"));
    ASSERT_EQ(w.viewLevel, 1) << c.what;
    if (c.clickOther) {
      // Stands for a level chosen by hand. Once following is off, a position report may change the
      // own level but must leave the view alone.
      w.viewLevel = 1;
      w.follow = false;
    }
    w.MapReply("deckpos", Parse(R"({"ok":1,"lv":2,"x":55,"z":52})"), 2);
    EXPECT_EQ(w.viewLevel, c.view) << c.what;
    EXPECT_EQ(w.ownLevel, 2) << c.what;
  }
}

// A terminal service on a sped-up clock that answers the first "deckpos" under another message id, so that the link
// waits out three receive time-outs (0.9 s, 18 s on the clock) with the window's requests queued behind it.
class DeckposStall : public test::LinkFixture {
 protected:
  DeckposStall() : LinkFixture({net::TermLink::kId}) {}
  // The link is a member of this class while the service belongs to the base. The link has to stop
  // talking before the base takes the service down, so this order must stay.
  void TearDown() override {
    link.Stop();
    LinkFixture::TearDown();
  }
  // The counter is read before it is raised: the first deckpos sees 0 and is answered under a
  // foreign id, the later ones pass 0 as the id argument. All other requests, polls included, get
  // a plain ok, so the link has nothing else to wait for.
  test::SideAnswer Default(const test::SideRequest& r) override {
    if (r.op == "pair") return test::SideReply(R"({"ok":true,"tok":"K1"})");
    if (r.op == "deckpos")
      return test::SideReply(R"({"ok":1,"lv":1,"x":53.5,"z":52.5})", deckpos++ ? 0 : net::TermLink::kId + 1);
    return test::SideReply(R"({"ok":true})");
  }
  net::LinkOptions Stalling() const {
    // Three time-outs of 300 ms are the 0.9 s named above. As 18 s pass on the clock meanwhile,
    // that clock runs at twenty times real speed, and many position polls fall due during one
    // stall.
    net::LinkOptions o = Options();
    o.recvMs = 300;
    return o;
  }
  std::atomic<int> deckpos{0};
  // The base is built before the members, so its Options() can be used here. This member in turn
  // is destroyed before the base.
  net::TermLink link{Stalling()};
};

TEST_F(DeckposStall, OnlyOnePositionPollGoesAfterTheStall) {
  link.Start("127.0.0.1", svc.Port(), "bob");
  // Requests need a paired link, so the window's frames start after that. The limit is real time,
  // not the sped-up clock.
  ASSERT_TRUE(test::PollUntil([&] { return link.paired.load(); }, 10000));
  // The window's frames on the link's clock, until the stalled poll is answered (by the link: "No answer.").
  ui::TermWindow w = OnShip();
  bool answered = false;
  ASSERT_TRUE(test::PollUntil(
      [&] {
        // The window gets the link's clock as its time. With real time hardly one poll would fall
        // due during the stall, and the test would pass without showing that waiting polls are
        // replaced.
        w.MapRequests(link, test::ClockSeconds(clock));
        for (const net::TermLink::Reply& r : link.TakeInbox())
          if (r.name == "deckpos") {
            // Feeding the stalled answer back keeps the window's part of the exchange complete.
            // The loop ends at the first deckpos reply, which comes after the time-outs.
            w.MapReply(r.name, r.json, test::ClockSeconds(clock));
            answered = true;
          }
        return answered;
      },
      20000));
  // What was asked meanwhile goes out before the next two page polls: the newest poll alone, after the stalled one.
  const std::size_t polls = svc.Requests("poll").size();
  // Requests waiting in the link go out ahead of its next polls. Once two more polls have been
  // seen, whatever the stall had piled up has reached the service and can be counted.
  ASSERT_TRUE(svc.WaitOp("poll", polls + 2, 10000));
  // One is the stalled request, the other the newest of those made meanwhile. A queue that kept
  // them all would send more than a dozen.
  EXPECT_EQ(svc.Requests("deckpos").size(), 2u);
}

TEST(DeckRequests, DeckmapRepliesStoreThePlanOrShowTheMessage) {
  struct Case {
    const char* reply;
    bool stored;
    const char* status;
  };
  // What decides is whether "deck" is an object, not "ok". With an object the message is dropped,
  // even when AddDeck refuses the plan for its width of 0; without one, "msg" is shown if it is a
  // text and ignored otherwise.
  const Case cases[] = {
      {R"({"ok":1,"deck":{"lv":5,"w":2,"rows":["2."]}})", true, ""},
      {R"({"ok":false,"msg":"No answer."})", false, "No answer."},
      {R"({"ok":false,"msg":""})", false, ""},
      {R"({"ok":false,"msg":7})", false, ""},
      {R"({"deck":"5","msg":"Busy"})", false, "Busy"},
      {R"({"deck":{"lv":5,"w":0},"msg":"Busy"})", false, ""},  // a plan object, ignored: no message
  };
  for (const Case& c : cases) {
    ui::TermWindow w = OnShip();
    w.MapReply("deckmap", Parse(c.reply), 12.5);
    EXPECT_EQ(w.decks.count(5), c.stored ? 1u : 0u) << c.reply;
    EXPECT_EQ(w.mapStatus, c.status) << c.reply;
    // The time is checked with a message alone, because it says when that message was put up; the
    // map tab shows it for 5 seconds from then.
    if (*c.status) { EXPECT_EQ(w.mapStatusTime, 12.5) << c.reply; }
  }
}

// ---- The path finder ----

TEST(DeckPath, SearchesUpToFourMillionTiles) {
  // The greatest plan that is searched: x runs from -1000 to 999 and z from 5 to 2004. Corner to
  // corner takes 1999 steps each way, so the path has 3998 steps and, with the start, 3999 tiles.
  const Deck big = Plain(2000, 2000, '.', -1000, 5);
  const Steps p = big.Path(-1000, 5, 999, 2004);
  ASSERT_EQ(p.size(), 3999u);
  EXPECT_EQ(p.front(), std::make_pair(-1000, 5));
  EXPECT_EQ(p.back(), std::make_pair(999, 2004));
  // The length alone would not show a jump. Each step must change x or z by exactly one: no
  // diagonals, no tile twice in a row.
  for (std::size_t i = 1; i < p.size(); ++i)
    ASSERT_EQ(std::abs(p[i].first - p[i - 1].first) + std::abs(p[i].second - p[i - 1].second), 1) << i;
  // 2001 x 2000 is 4,002,000 tiles, just above the limit. The goal is two steps away, so the
  // plan's size, not the length of the way, turns the search down.
  EXPECT_TRUE(Plain(2001, 2000).Path(0, 0, 1, 1).empty());
  // A plan without columns or without rows has no tile to snap to, and the search must not touch
  // its rows.
  EXPECT_TRUE(Plain(0, 3).Path(0, 0, 0, 0).empty());
  EXPECT_TRUE(Plain(3, 0).Path(0, 0, 0, 0).empty());
}

TEST(DeckPath, SnappingTakesTheNearestRingInItsOrder) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> open;  // walkable tiles of a 9 x 9 wall around (4, 4)
    bool found;
    int x, z;
  };
  // A ring holds the tiles whose greater distance in x or z is r. Offsets i run upward from -r,
  // and at each the z sides are tried before the x sides. So (3, 5) beats (5, 3): both are met at
  // i = -1, the first on a z side. Rings are not walking distance: (6, 6) is 4 steps off but in
  // ring 2, and beats (4, 1) in ring 3.
  const Case cases[] = {
      {"on a walkable tile", {{4, 4}, {4, 3}}, true, 4, 4},
      {"z - 1 before z + 1", {{4, 5}, {4, 3}}, true, 4, 3},
      {"x - 1 before x + 1", {{5, 4}, {3, 4}}, true, 3, 4},
      {"a side before a corner of the ring", {{5, 5}, {4, 5}}, true, 4, 5},
      {"smallest i first, then the side order", {{5, 3}, {3, 5}}, true, 3, 5},
      {"the nearer ring", {{4, 1}, {6, 6}}, true, 6, 6},
      {"ring 4", {{8, 8}}, true, 8, 8},
      {"nothing near", {}, false, 4, 4},
  };
  for (const Case& c : cases) {
    Deck d = Plain(9, 9, '#');
    for (const auto& [x, z] : c.open) d.rows[static_cast<std::size_t>(z)][static_cast<std::size_t>(x)] = '.';
    // Both arguments go in as the wanted tile and come out as the one found. Without a find they
    // stay as they were, which the last case checks with (4, 4).
    int x = 4, z = 4;
    EXPECT_EQ(d.SnapToWalkable(x, z), c.found) << c.what;
    EXPECT_EQ(std::make_pair(x, z), std::make_pair(c.x, c.z)) << c.what;
    // Path snaps both of its ends by the same rule. Equal ends therefore give one tile and not an
    // empty path; empty is kept for "no way".
    const Steps p = d.Path(4, 4, 4, 4);
    if (c.found) {
      EXPECT_EQ(p, (Steps{{c.x, c.z}})) << c.what << ": start and goal snap to one tile";
    } else {
      EXPECT_TRUE(p.empty()) << c.what;
    }
  }
  // Five columns away is found, six is not; the rows beyond the plan are outside.
  int x = 0, z = 0;
  // Five rings is the limit, which the 9 x 9 plan is too small to show: its corners are in ring 4.
  // Here the open tile sits at x 5, and in the next plan at x 6.
  EXPECT_TRUE(Rows({"#####.", "######"}).SnapToWalkable(x, z));
  EXPECT_EQ(std::make_pair(x, z), std::make_pair(5, 0));
  x = z = 0;
  EXPECT_FALSE(Rows({"######.", "#######"}).SnapToWalkable(x, z));
  EXPECT_EQ(std::make_pair(x, z), std::make_pair(0, 0));
  // Rings around such a position reach beyond the range of int. A wrapped coordinate could fall on
  // the plan and be taken for a near tile.
  x = INT_MAX, z = INT_MIN;
  EXPECT_FALSE(Plain(3, 3).SnapToWalkable(x, z)) << "no wrap at the ends of int";
}

TEST(DeckPath, ShortestWalksInTheNeighbourOrder) {
  struct Case {
    const char* what;
    Deck deck;
    int x1, z1, x2, z2;
    Steps path;
  };
  // This plan covers x from -10 to -8 and z from 20 to 22. It checks that paths are given in map
  // positions and not as indices into the rows.
  Deck shifted = Plain(3, 3, '.', -10, 20);
  Deck rowsShort = Plain(3, 3);
  rowsShort.rows[1] = "..";  // not as wide as the plan: nothing is searched on it
  // Several shortest ways often exist, and the order +x, -x, +z, -z picks one: steps along x come
  // first. The goal at (4, 1) beside a 3 x 3 plan snaps in ring 2, where offset -1 meets (2, 0)
  // before offset 0 meets (2, 1). A start at (9, 9) is 7 rings from (2, 2), past the limit, so
  // there is no path.
  const Case cases[] = {
      {"+x before +z", Plain(3, 3), 0, 0, 2, 2, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}},
      {"-x before -z", Plain(3, 3), 2, 2, 0, 0, {{2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}}},
      {"-x before +z", Plain(2, 2), 1, 0, 0, 1, {{1, 0}, {0, 0}, {0, 1}}},
      {"+x before -z", Plain(2, 2), 0, 1, 1, 0, {{0, 1}, {1, 1}, {1, 0}}},
      {"one tile", Plain(3, 3), 1, 1, 1, 1, {{1, 1}}},
      {"walled apart", Rows({"..#..", "..#..", "..#.."}), 0, 0, 4, 0, {}},
      {"around a wall",
       Rows({"..#..", "..#..", "....."}),
       1,
       0,
       3,
       0,
       {{1, 0}, {1, 1}, {1, 2}, {2, 2}, {3, 2}, {3, 1}, {3, 0}}},
      {"through a door and a lift",
       Rows({".#.", "d#L", "..."}),
       0,
       0,
       2,
       0,
       {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}}},
      {"a goal beside the plan snaps onto it", Plain(3, 3), 0, 1, 4, 1, {{0, 1}, {1, 1}, {2, 1}, {2, 0}}},
      {"a start far outside", Plain(3, 3), 9, 9, 0, 0, {}},
      {"map positions", shifted, -10, 20, -9, 21, {{-10, 20}, {-9, 20}, {-9, 21}}},
      {"rows narrower than the plan", rowsShort, 0, 0, 2, 2, {}},
  };
  // Whole paths are compared, not lengths, because the drawn line would otherwise be free to
  // change between equally short ways.
  for (const Case& c : cases) EXPECT_EQ(c.deck.Path(c.x1, c.z1, c.x2, c.z2), c.path) << c.what;
}

// ---- Route guidance ----

TEST(DeckRoute, TheSixTexts) {
  // The setups are lambdas without captures, as the member is a plain function pointer. Steps
  // counts tiles with the start: 0 means that no line is drawn on the viewed deck, even where the
  // text says that there is one elsewhere.
  struct Case {
    const char* what;
    void (*setup)(ui::TermWindow&);
    int view;
    const char* text;
    std::size_t steps;  // path positions
    std::pair<int, int> from, to;
  };
  // The way to the bridge must use the door at x 59: from (53, 52) it is 6 tiles across, 6 up and
  // 5 back to x 54. That makes 17 steps, the "17 m" of the text, and 18 tiles. To Lift A it is 12
  // across and 6 up, 19 tiles, and from there to the Sickbay 10 steps, 11 tiles.
  const Case cases[] = {
      {"no target",
       [](ui::TermWindow&) {},
       1,
       "Click a place on the map, pick one in Find, or click a name under the map for the nearest one. "
       "Double-click to run there.",
       0,
       {},
       {}},
      {"position unknown",
       [](ui::TermWindow& w) {
         w.SetTarget("Bridge", 1, 54.5f, 58.5f);
         w.ownKnown = false;
       },
       1,
       "Bridge - Deck 3.",
       0,
       {},
       {}},
      {"this deck",
       [](ui::TermWindow& w) { w.SetTarget("Bridge", 1, 54.5f, 58.5f); },
       1,
       "Bridge: on this deck, about 17 m - follow the line.",
       18,
       {53, 52},
       {54, 58}},
      {"this deck, another viewed",
       [](ui::TermWindow& w) { w.SetTarget("Bridge", 1, 54.5f, 58.5f); },
       2,
       "Bridge: on this deck, about 17 m - follow the line.",
       0,
       {},
       {}},
      {"this deck, no way",
       [](ui::TermWindow& w) { w.SetTarget("Hull", 1, 200, 200); },
       1,
       "Hull: on this deck (no walkway found - try the lift).",
       0,
       {},
       {}},
      {"this deck, no plan",
       [](ui::TermWindow& w) {
         w.ownLevel = 7;
         w.SetTarget("Gym", 7, 1, 1);
       },
       7,
       "Gym: on this deck (no walkway found - try the lift).",
       0,
       {},
       {}},
      {"other deck, no plan",
       [](ui::TermWindow& w) { w.SetTarget("Gym", 7, 1, 1); },
       1,
       "Gym: Deck 7 - take a turbolift (or ladder) to Deck 7.",
       0,
       {},
       {}},
      {"other deck, no lift of the same name",
       [](ui::TermWindow& w) {
         w.AddDeck(Parse(R"({"lv":2,"w":20,"rows":["20."],"lifts":[["Lift C",0,0,1,0]]})"));
         w.SetTarget("Sickbay", 2, 5, 0);
       },
       1,
       "Sickbay: Deck 4 - take a turbolift (or ladder) to Deck 4.",
       0,
       {},
       {}},
      // Lift B is nearer, but only Lift A stops at Deck 4.
      {"by lift, on the own deck",
       [](ui::TermWindow& w) { w.SetTarget("Sickbay", 2, 55.5f, 58.5f); },
       1,
       "Sickbay: Deck 4. Walk to Lift A, ride it to Deck 4, then follow the line.",
       19,
       {53, 52},
       {65, 58}},
      {"by lift, on the target deck",
       [](ui::TermWindow& w) { w.SetTarget("Sickbay", 2, 55.5f, 58.5f); },
       2,
       "Sickbay: Deck 4. Walk to Lift A, ride it to Deck 4, then follow the line.",
       11,
       {65, 58},
       {55, 58}},
      {"by lift, a third deck viewed",
       [](ui::TermWindow& w) { w.SetTarget("Sickbay", 2, 55.5f, 58.5f); },
       5,
       "Sickbay: Deck 4. Walk to Lift A, ride it to Deck 4, then follow the line.",
       0,
       {},
       {}},
  };
  for (const Case& c : cases) {
    ui::TermWindow w = OnShip();
    c.setup(w);
    // Set last, so that the view wins over whatever the setup did. The text is the same from any
    // viewed level; the path is the part that belongs to that level.
    w.viewLevel = c.view;
    // A leftover value shows whether Route writes the text in each case, the one without a target
    // included.
    std::string text = "old";
    const Steps p = w.Route(&text);
    EXPECT_EQ(text, c.text) << c.what;
    ASSERT_EQ(p.size(), c.steps) << c.what;
    if (c.steps) {
      EXPECT_EQ(p.front(), c.from) << c.what;
      EXPECT_EQ(p.back(), c.to) << c.what;
    }
  }
}

TEST(DeckRoute, TheFirstOfEquallyNearLiftsIsTaken) {
  ui::TermWindow w = OnShip();
  // Both own-deck lifts 7 tiles from (53.5, 52.5); on the target deck two more of the same name.
  w.AddDeck(Parse(R"({"lv":1,"x0":50,"z0":50,"w":20,"rows":)" + RowsOf(12, "20.") +
                  R"(,"lifts":[["A",0,0,60,52],["A",0,0,60,53],["B",0,0,54,52]]})"));
  // "B" is nearest to the player but has no partner here, and "A " with a space is another name
  // than "A". From the target at (61.5, 54.5) the two lifts named "A" lie at (-0.5, -4.5) and
  // (0.5, -4.5), equally far, so the order in the list decides.
  w.AddDeck(Parse(R"({"lv":2,"x0":50,"z0":50,"w":20,"rows":)" + RowsOf(12, "20.") +
                  R"(,"lifts":[["A",0,0,61,50],["A",0,0,62,50],["A ",0,0,54,52]]})"));
  w.SetTarget("Sickbay", 2, 61.5f, 54.5f);
  std::string text;
  Steps p = w.Route(&text);
  EXPECT_EQ(text, "Sickbay: Deck 4. Walk to A, ride it to Deck 4, then follow the line.");
  ASSERT_FALSE(p.empty());
  // The own deck's two lie at (6.5, -0.5) and (6.5, 0.5) from the player, the same distance again.
  // Taking the first keeps the line from jumping between them.
  EXPECT_EQ(p.back(), std::make_pair(60, 52));
  w.viewLevel = 2;
  p = w.Route(&text);
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.front(), std::make_pair(61, 50));
  EXPECT_EQ(p.back(), std::make_pair(61, 54));
}

TEST(DeckRoute, LongNamesAreCutAtAWholeCharacter) {
  ui::TermWindow w = OnShip();
  // With the position unknown the text starts with the name and goes on with the deck, so the cut
  // falls into the name and its effect can be checked byte by byte.
  w.ownKnown = false;
  std::string text;
  // The text holds at most 299 bytes. Of 400 letters 299 stay, and the deck part behind the name
  // is lost altogether.
  w.SetTarget(std::string(400, 'n'), 1, 0, 0);
  w.Route(&text);
  EXPECT_EQ(text, std::string(299, 'n'));
  // A two-byte character across the cut goes whole.
  w.SetTarget(std::string(298, 'n') + "\xC3\xA9 and more", 1, 0, 0);
  // 298 letters and the two bytes of the character make 300, one too many. Keeping its first byte
  // alone would leave broken UTF-8, so both go. With 297 letters in the next step it ends at byte
  // 299 and fits.
  w.Route(&text);
  EXPECT_EQ(text, std::string(298, 'n'));
  w.SetTarget(std::string(297, 'n') + "\xC3\xA9 and more", 1, 0, 0);
  w.Route(&text);
  EXPECT_EQ(text, std::string(297, 'n') + "\xC3\xA9");
  // The lift's name counts as well.
  ui::TermWindow v = OnShip();
  // Both decks need a lift of this name, or the route would fall back to the text without a lift.
  // Tile (50, 50) is floor on both plans.
  v.AddDeck(Parse(R"({"lv":1,"x0":50,"z0":50,"w":20,"rows":["20."],"lifts":[[")" + std::string(400, 'l') +
                  R"(",0,0,50,50]]})"));
  v.AddDeck(Parse(R"({"lv":2,"x0":50,"z0":50,"w":20,"rows":["20."],"lifts":[[")" + std::string(400, 'l') +
                  R"(",0,0,50,50]]})"));
  v.SetTarget("Sickbay", 2, 52, 50);
  v.Route(&text);
  EXPECT_EQ(text.size(), 299u);
  // The words before the lift's name take 25 bytes, so 45 bytes show 20 letters of it.
  EXPECT_EQ(text.substr(0, 45), "Sickbay: Deck 4. Walk to " + std::string(20, 'l'));
}

// Heap allocations made by f.
template <typename F>
long Allocations(F&& f) {
  // The count is global and runs on over the tests, hence the difference. Counting is on while f
  // runs and off again before the caller compares, so that the test's own strings and messages
  // stay out of it.
  const long before = test::g_newCount.load();
  test::g_countNew = true;
  f();
  test::g_countNew = false;
  return test::g_newCount.load() - before;
}

TEST(DeckRoute, SearchedAgainOnlyWhenThePlanOrAnEndChanges) {
  // A 1000 x 1000 open plan: one search allocates about 5 bytes a tile.
  ui::TermWindow w;
  w.Fill(Parse(R"({"pages":[{"map":{"deck":{"lv":0,"w":1000,"rows":)" + RowsOf(1000, "1000.") +
               R"(},"you":{"lv":0,"x":0.5,"z":0.5}}}]})"));
  w.SetTarget("Far", 0, 999.5f, 999.5f);
  std::string text;
  // This first call does the search and keeps the result. The path has 999 + 999 steps and the
  // start, 1999 tiles; the calls counted below must find it ready.
  ASSERT_EQ(w.Route(&text).size(), 1999u);
  // Zero also covers the text: it is written into the string from before, whose memory suffices.
  // An ASSERT inside the lambda leaves the lambda alone, so counting is switched off in any case.
  EXPECT_EQ(Allocations([&] {
              for (int i = 0; i < 20; ++i) ASSERT_EQ(w.Route(&text).size(), 1999u);
            }),
            0)
      << "steady: no search";

  // Each change gives the path a fresh search finds.
  struct Case {
    const char* what;
    std::function<void(ui::TermWindow&)> change;
    std::pair<int, int> from, to;
    std::size_t steps;  // 0: none
  };
  // What counts is the tile and not the position: 0.9 is still tile 0, while 10.9 is tile 10 and
  // shortens the way to 989 + 999 steps, 1989 tiles. The new plan keeps its first row open and
  // walls the other 999, so the target has no floor near it and the old path must go.
  const Case cases[] = {
      {"the own tile", [](ui::TermWindow& v) { v.ownX = 10.9f; }, {10, 0}, {999, 999}, 1989},
      {"within the own tile", [](ui::TermWindow& v) { v.ownX = 0.9f; }, {0, 0}, {999, 999}, 1999},
      {"the target", [](ui::TermWindow& v) { v.SetTarget("Near", 0, 3.5f, 0.5f); }, {0, 0}, {3, 0}, 4},
      {"a new plan of the level",
       [](ui::TermWindow& v) {
         v.AddDeck(Parse(R"({"lv":0,"w":1000,"rows":["1000.",)" + RowsOf(999, "1000#").substr(1) + "}"));
       },
       {},
       {},
       0},
  };
  for (const Case& c : cases) {
    // The copy comes from a window that has already searched, so each case starts with a kept path
    // that fits the old state. A change that goes unnoticed would return that path.
    ui::TermWindow v = w;
    c.change(v);
    const Steps& p = v.Route(&text);
    ASSERT_EQ(p.size(), c.steps) << c.what;
    if (c.steps) {
      EXPECT_EQ(p.front(), c.from) << c.what;
      EXPECT_EQ(p.back(), c.to) << c.what;
    }
  }
}

TEST(DeckRoute, NegativePositionsAreFloored) {
  ui::TermWindow w;
  w.Fill(Parse(R"({"pages":[{"map":{"deck":{"lv":0,"x0":-5,"z0":-5,"w":10,"rows":)" + RowsOf(10, "10.") +
               R"(},"you":{"lv":0,"x":-0.5,"z":-0.25}}}]})"));
  w.SetTarget("There", 0, -2.75f, 0.5f);
  std::string text;
  // Casting to int would cut toward zero and move both ends by a tile on the negative side.
  // Floored, -0.5 is tile -1 and -2.75 is tile -3; from (-1, -1) to (-3, 0) it is 2 + 1 steps, the
  // 3 m of the text.
  const Steps p = w.Route(&text);
  ASSERT_FALSE(p.empty()) << text;
  EXPECT_EQ(p.front(), std::make_pair(-1, -1)) << "not (0, 0)";
  EXPECT_EQ(p.back(), std::make_pair(-3, 0)) << "not (-2, 0)";
  EXPECT_EQ(text, "There: on this deck, about 3 m - follow the line.");
  EXPECT_EQ(ui::TermWindow::TileOf(-0.0001f), -1);
  // Converting a float beyond the range of int is undefined in C++, as it is for NaN. TileOf
  // therefore stops at the ends of the range and gives 0 for NaN.
  EXPECT_EQ(ui::TermWindow::TileOf(1e30f), INT_MAX);
  EXPECT_EQ(ui::TermWindow::TileOf(-1e30f), INT_MIN);
  EXPECT_EQ(ui::TermWindow::TileOf(std::numeric_limits<float>::quiet_NaN()), 0);
}

// ---- Projection, colours, zoom and categories ----

TEST(DeckProjection, ScaleOrientationAndInverse) {
  struct Case {
    const char* what;
    Deck deck;
    float w, h, zoom;
    double k;
  };
  // Here x runs up the screen, so the 5 tiles of width count against the canvas height and the 3
  // of height against its width.
  Deck bowX = Plain(5, 3);
  bowX.bow[0] = 1, bowX.bow[1] = 0, bowX.port[0] = 0, bowX.port[1] = -1;
  // The scale leaves 18 pixels free on each side: 836 - 36 over 100 tiles is 8, 436 - 36 over 40
  // is 10, and the smaller one counts. It is multiplied by the zoom, 96 at 12. The turned plan
  // gets 400 / 5 = 80, not 800 / 3. On the small canvas 24 / 5000 would be far too little and is
  // raised to 0.5.
  const Case cases[] = {
      {"100 x 40", Plain(100, 40, '.', 7, -3), 836, 436, 1, 8},
      {"100 x 40 at zoom 12", Plain(100, 40, '.', 7, -3), 836, 436, 12, 96},
      {"one tile on 60 x 80", Plain(1, 1), 60, 80, 1, 24},
      {"never below half a pixel", Plain(5000, 800), 60, 80, 1, 0.5},
      {"turned: 3 along u, 5 along v", bowX, 836, 436, 1, 80},
  };
  for (const Case& c : cases) {
    const auto pr = ui::TermWindow::Project(c.deck, 10, 20, c.w, c.h, c.zoom, 0, 0);
    EXPECT_DOUBLE_EQ(pr.k, c.k) << c.what;
  }
  // Default directions: growing z up the screen, growing x to the left; the plan centred on the canvas.
  const Deck d = Plain(100, 40, '.', 7, -3);
  auto pr = ui::TermWindow::Project(d, 10, 20, 836, 436, 1, 0, 0);
  // At scale 8 the plan is 800 x 320 pixels. The spare width of 36 gives 18 on either side, the
  // spare height of 116 gives 58. The origin corner (7, -3) is at the bottom right, since x grows
  // to the left and z upward.
  auto a = pr.Screen(7, -3), b = pr.Screen(107, 37);
  EXPECT_FLOAT_EQ(a.x, 10 + 18 + 800);
  EXPECT_FLOAT_EQ(a.y, 20 + 58 + 320);
  EXPECT_FLOAT_EQ(b.x, 10 + 18);
  EXPECT_FLOAT_EQ(b.y, 20 + 58);
  pr = ui::TermWindow::Project(d, 10, 20, 836, 436, 1, 5, -7);
  // The pan is added in screen pixels after scaling, so it does not depend on the zoom or the
  // directions.
  EXPECT_FLOAT_EQ(pr.Screen(7, -3).x, 10 + 18 + 800 + 5) << "pan";
  EXPECT_FLOAT_EQ(pr.Screen(7, -3).y, 20 + 58 + 320 - 7);
  // Bow +x, port -z: growing x up the screen, growing z to the right.
  pr = ui::TermWindow::Project(bowX, 0, 0, 836, 436, 1, 0, 0);
  EXPECT_LT(pr.Screen(1, 0).y, pr.Screen(0, 0).y);
  EXPECT_FLOAT_EQ(pr.Screen(1, 0).x, pr.Screen(0, 0).x);
  EXPECT_GT(pr.Screen(0, 1).x, pr.Screen(0, 0).x);
  EXPECT_FLOAT_EQ(pr.Screen(0, 1).y, pr.Screen(0, 0).y);
  // Back from the screen, turned, zoomed and panned.
  for (const auto& [bx, bz, px, pz] :
       std::vector<std::array<float, 4>>{{0, 1, 1, 0}, {1, 0, 0, -1}, {0.6f, 0.8f, 0.8f, -0.6f}}) {
    // The three pairs are the default, a quarter turn and an oblique one. Pointer handling relies
    // on Plan undoing Screen in each of them, with zoom and pan included.
    Deck t = Plain(30, 20, '.', -12, 40);
    t.bow[0] = bx, t.bow[1] = bz, t.port[0] = px, t.port[1] = pz;
    pr = ui::TermWindow::Project(t, 3, 4, 500, 300, 2.5f, -40, 17);
    for (const auto& [x, z] : std::vector<std::pair<float, float>>{{-12, 40}, {3.25f, 51.5f}, {17.9f, 59.9f}}) {
      const auto s = pr.Screen(x, z);
      const auto back = pr.Plan(s.x, s.y);
      // A plan point comes back as a screen-type pair: its x is the map's x, and its y is the
      // map's z.
      EXPECT_NEAR(back.x, x, 1e-3) << bx << "," << bz;
      EXPECT_NEAR(back.y, z, 1e-3) << bx << "," << bz;
    }
  }
  // Bow and port parallel: every pointer maps to (0, 0).
  Deck flat = Plain(4, 4, '.', 9, 9);
  // Parallel directions have no inverse: many map points share one screen point, and solving for
  // them would divide by 0. The plan starts at (9, 9), so the fixed answer (0, 0) lies outside it.
  flat.bow[0] = 1, flat.bow[1] = 0, flat.port[0] = 2, flat.port[1] = 0;
  pr = ui::TermWindow::Project(flat, 0, 0, 300, 300, 1, 0, 0);
  for (float s : {0.0f, 150.0f, 299.0f}) {
    EXPECT_EQ(pr.Plan(s, s).x, 0);
    EXPECT_EQ(pr.Plan(s, s).y, 0);
  }
}

TEST(DeckCategories, ColoursZoomAndTheNearestPlace) {
  ui::TermWindow w;
  w.Fill(Parse(R"({"pages":[{"map":{"deck":{},"cats":[["a","A","#ff8000"],["b","B","ff8000"],["c","C","#ff80000"],
    ["d","D","#ff80"],["e","E","#12zz56"],["f","F",1234567],["g","G"],["h","H","#000001"],["h","H2","#ABCDEF"],
    [3,"Number","#0000ff"]]}}]})"));
  w.Categories();
  struct Case {
    const char* key;
    std::uint32_t colour;
  };
  // A colour needs the # and exactly seven characters, or the default passed in is returned. The
  // hex digits are read up to the first bad one, so "#12zz56" gives 0x12. Of two entries with one
  // key the later wins, and a key that is no text is stored as the empty one.
  const Case colours[] = {{"a", 0xFF8000}, {"b", 0x607D8B}, {"c", 0x607D8B}, {"d", 0x607D8B}, {"e", 0x12},
                          {"f", 0x607D8B}, {"g", 0x607D8B}, {"h", 0xABCDEF}, {"", 0x0000FF},  {"zz", 0x607D8B}};
  for (const Case& c : colours) EXPECT_EQ(w.CategoryColour(c.key, 0x607D8B), c.colour) << c.key;
  // The colour is mixed with (6, 16, 29) by the given percentage and cut, not rounded: 180.3, 94.4
  // and 8.7 become B4, 5E and 08. In the next line the red comes out as exactly 17, where a
  // slightly low floating-point result would be cut to 16.
  EXPECT_EQ(ui::TermWindow::Mixed(0xFF8000, 30), 0xB45E08u) << "(255 - 0.3 * 249, 128 - 0.3 * 112, 0 + 0.3 * 29)";
  EXPECT_EQ(ui::TermWindow::Mixed(0x380000, 78), 0x110C16u) << "56 - 0.78 * 50 is 17 exactly";

  struct Zoom {
    float from, wheel, to;
  };
  // A step is a factor of 1.2 whatever the size of the wheel movement: 3 gives 2.4 from 2, and
  // -0.1 gives 2 / 1.2. Results are held between 1 and 12, so 13.2 becomes 12 and 0.917 becomes 1.
  const Zoom zooms[] = {{11, 1, 12}, {1.1f, -1, 1}, {2, 0, 2}, {2, 3, 2.4f}, {2, -0.1f, 1.6666666f}, {12, 1, 12}};
  for (const Zoom& z : zooms)
    EXPECT_FLOAT_EQ(ui::TermWindow::Zoomed(z.from, z.wheel), z.to) << z.from << " " << z.wheel;

  // Category buttons: the place on the own deck first, then the nearest; the lift's boarding point.
  struct Pick {
    const char* what;
    int ownLevel;
    bool ownKnown;
    const char* key;
    const char* target;  // empty: the message
    int level;
    float x, z;
  };
  // Difference in level is weighed before distance. From level 3 the Sickbay on level 2 is one
  // level away and the bed on level 1 two. A lift gives its boarding tile (65, 52) and not its
  // marker at (65.5, 52.5), because the tile is where the walk has to end.
  const Pick picks[] = {
      {"the own deck first", 1, true, "medical", "Sickbay bed", 1, 60.5f, 58.5f},
      {"from level 2", 2, true, "medical", "Sickbay", 2, 55.5f, 58.5f},
      {"one level away beats three", 3, true, "medical", "Sickbay", 2, 55.5f, 58.5f},
      {"unknown position: the fields as they are", 1, false, "command", "Bridge", 1, 54.5f, 58.5f},
      {"the nearest lift of the viewed plan", 1, true, "lift", "Lift B", 1, 65, 52},
      {"none", 1, true, "gym", "", 0, 0, 0},
  };
  for (const Pick& p : picks) {
    ui::TermWindow s = OnShip();
    s.ownLevel = p.ownLevel;
    s.ownKnown = p.ownKnown;
    s.Categories();
    // The label is used for the message when nothing is found, and the last argument is the time
    // stored with it.
    s.PickCategory(p.key, "Gym", 3.5);
    if (*p.target) {
      EXPECT_TRUE(s.targetSet) << p.what;
      EXPECT_EQ(s.targetName, p.target) << p.what;
      EXPECT_EQ(s.targetLevel, p.level) << p.what;
      EXPECT_EQ(s.targetX, p.x) << p.what;
      EXPECT_EQ(s.targetZ, p.z) << p.what;
    } else {
      EXPECT_FALSE(s.targetSet) << p.what;
      EXPECT_EQ(s.mapStatus, "No Gym aboard.") << p.what;
      EXPECT_EQ(s.mapStatusTime, 3.5) << p.what;
    }
  }
  // Equally near: the first; no plan viewed: no lift.
  ui::TermWindow s = OnShip();
  // The three places are one tile from the player in different directions, so distance cannot
  // separate them.
  s.Fill(Parse(R"({"pages":[{"map":{"deck":{"lv":1,"w":1},"you":{"lv":1,"x":0,"z":0},
    "find":[["x","First",1,1,0],["x","Second",1,0,1],["x","Third",1,-1,0]]}}]})"));
  s.PickCategory("x", "X", 0);
  EXPECT_EQ(s.targetName, "First");
  s.viewLevel = 4;
  s.PickCategory("lift", "Lift", 0);
  EXPECT_EQ(s.mapStatus, "No Lift aboard.");
  // A category without a result puts up its message and leaves the target from before in place.
  EXPECT_EQ(s.targetName, "First");
}

// ---- The map tab in the harness ----

constexpr ImU32 kFloor = 0xFF36220F;
// In ImGui's default layout the bytes of an ImU32 are alpha, blue, green and red from the top, the
// reverse of a #rrggbb text: 0xFF4D4DFF is an opaque #ff4d4d. The colours below are to be read the
// same way.
constexpr ImU32 kOwn = 0xFF4D4DFF;
constexpr ImU32 kLine = 0xFFFFC87F;

// A test puts service texts into the link, runs frames with draw and then looks at the recorded
// items and texts, the vertices or the window's own fields. Positions are worked out from the
// canvas of the last frame, so a change to the window has to be followed by a frame before On or
// Projection is used.
class DeckMapTab : public testing::Test {
 protected:
  DeckMapTab() {
    draw = [this] { w.Draw(link, 1.0f); };
  }

  // A failed ASSERT in a helper leaves the helper and not the test, so the text is printed here,
  // where it is known.
  void Deliver(const std::string& name, const std::string& text) { ASSERT_TRUE(link.TestDeliver(name, text)) << text; }
  void Open(const std::string& page = test::MapPage(), int frames = 3) {
    // The page travels inside a poll reply, as it does from the service, so each Open also
    // exercises the filling of the window. The frames after it let the layout settle.
    Deliver("poll", R"({"ok":1,"term":)" + page + "}");
    h.Frames(frames, draw);
  }
  // The canvas of the last frame.
  const test::ImGuiHarness::Item* Canvas() const {
    // The canvas is known by its item label. It is missing when the page has no map object, which
    // callers have to allow for.
    for (const auto& it : h.Items())
      if (it.label == "deck") return &it;
    return nullptr;
  }
  ui::TermWindow::Projection Projection() const {
    const auto* c = Canvas();
    EXPECT_NE(c, nullptr);
    // Gives an empty projection instead of reading through null, so that a missing canvas or plan
    // fails the check and does not end the whole program.
    if (!c || !w.decks.count(w.viewLevel)) return {};
    return ui::TermWindow::Project(w.decks.at(w.viewLevel), c->min.x, c->min.y, c->max.x - c->min.x,
                                   c->max.y - c->min.y, w.zoom, w.panX, w.panY);
  }
  ImVec2 On(float x, float z) const {
    const auto p = Projection().Screen(x, z);
    return ImVec2(p.x, p.y);
  }
  // Vertices of the last frame in this colour.
  std::vector<ImVec2> Vertices(ImU32 col) const {
    std::vector<ImVec2> out;
    const ImDrawData* d = h.Data();
    // The colour must match with its alpha. Anti-aliased edges have extra vertices whose alpha is
    // 0, so those are left out, and a plain filled rectangle counts as exactly four vertices.
    for (int i = 0; d && i < d->CmdListsCount; ++i)
      for (const ImDrawVert& v : d->CmdLists[i]->VtxBuffer)
        if (v.col == col) out.push_back(v.pos);
    return out;
  }
  bool Drawn(const std::string& text) const { return !h.FindText(text).empty(); }
  // What the link thread took so far (as it would, at each call).
  std::vector<std::string> Sent(const std::string& op) {
    // Emptying the link's queue would lose requests of other kinds, so everything goes into sent_
    // first. The result thus covers the whole test up to now; tests compare counts from before and
    // after.
    for (auto& q : link.TestTakeQueued()) sent_.push_back(std::move(q));
    std::vector<std::string> out;
    for (const auto& [o, body] : sent_)
      if (o == op) out.push_back(body);
    return out;
  }
  bool TooltipShown() const {
    // ImGui keeps a window in this list after it was last shown. Active tells whether the current
    // frame still used it, so an old tooltip does not count.
    for (ImGuiWindow* win : ImGui::GetCurrentContext()->Windows)
      if ((win->Flags & ImGuiWindowFlags_Tooltip) && win->Active) return true;
    return false;
  }
  void Hover(float x, float z, int frames = 2) {
    const ImVec2 p = On(x, z);
    // The point is worked out before the frames run. More than one frame is needed because
    // hovering goes by the layout of the frame before.
    h.Mouse(p.x, p.y);
    h.Frames(frames, draw);
  }

  // Members are destroyed in reverse order, so the harness outlives the link and the window. The
  // draw function holds this fixture's address and is the first to go.
  test::ImGuiHarness h{1280, 960};
  net::TermLink link;
  std::vector<std::pair<std::string, std::string>> sent_;
  ui::TermWindow w;
  test::ImGuiHarness::Draw draw;
};

TEST_F(DeckMapTab, WithoutThePlanItSaysLoadingAndTakesNoClicks) {
  Open(test::MapPage(R"({"deck":{"lv":3,"w":0},"decks":[{"lv":3,"deck":9}],"you":{"lv":3,"x":1,"z":1},
    "cats":[["lift","Lift","#ff8000",""]]})"));
  ASSERT_TRUE(Drawn("Loading the deck ...")) << h.Text(draw);
  EXPECT_EQ(h.FindText("Loading the deck ...")[0].col, 0xFFFFE3CF);
  const auto* c = Canvas();
  ASSERT_NE(c, nullptr);
  h.Mouse(c->Centre().x, c->Centre().y);
  h.Frames(2, draw);
  // Even a double-click, which would start a walk, must do nothing while there is no plan to turn
  // the pointer into a tile.
  h.Click(c->Centre().x, c->Centre().y, draw, 2);
  h.Frames(2, draw);
  EXPECT_FALSE(w.targetSet);
  EXPECT_FALSE(TooltipShown());
  EXPECT_EQ(w.mapStatus, "");
  EXPECT_FALSE(Drawn("YOU ARE HERE"));
  // Many frames have been drawn by now, yet one request went out. It has no "map" member, since
  // the refused plan brought no map number.
  EXPECT_EQ(Sent("deckmap"), std::vector<std::string>{R"("lv":3)"}) << "asked once";
  // The heading can name the deck before its plan is there, because the number comes from the
  // map's own list.
  EXPECT_NE(h.Text(draw).find("DECK 9"), std::string::npos);
  // The plan arrives: drawn from the next frame.
  Deliver("deckmap", R"({"ok":1,"deck":{"lv":3,"w":3,"rows":["3.","3.","3."]}})");
  h.Frames(2, draw);
  EXPECT_FALSE(Drawn("Loading the deck ..."));
  EXPECT_TRUE(Drawn("YOU ARE HERE"));
}

TEST_F(DeckMapTab, OneRectanglePerRunOfFloorAndStructure) {
  Open(test::MapPage(R"({"deck":{"lv":1,"w":10,"rows":["3.#2.4#","10.","#p.d#L#fS#"," ","5#5."]}})"));
  // Floor runs: 2 + 1 + 3 + 0 + 1; walls: 2 + 0 + 4 + 0 + 1; one each of door, lift and console.
  EXPECT_EQ(Vertices(kFloor).size(), 4u * 7);
  EXPECT_EQ(Vertices(0xFFB8862A).size(), 4u * 7);
  EXPECT_EQ(Vertices(0xFF2BB0F3).size(), 4u);
  EXPECT_EQ(Vertices(0xFFFFE3CF).size(), 4u);
  EXPECT_EQ(Vertices(0xFF603A1D).size(), 4u);
  // The first run of row 0 spans tiles 0 to 2 of z 0, with default directions at the canvas' right bottom.
  const ImVec2 a = On(0, 0), b = On(3, 1);
  const auto floor = Vertices(kFloor);
  bool found = false;
  // The vertices come in groups of four per rectangle, and 0 and 2 are opposite corners. Taking
  // the smaller and greater of them makes the test independent of the corner that was drawn first,
  // as the directions mirror the picture.
  for (std::size_t i = 0; i + 3 < floor.size(); i += 4) {
    const float x0 = std::min(floor[i].x, floor[i + 2].x), x1 = std::max(floor[i].x, floor[i + 2].x);
    const float y0 = std::min(floor[i].y, floor[i + 2].y), y1 = std::max(floor[i].y, floor[i + 2].y);
    found |= std::fabs(x0 - b.x) < 0.01f && std::fabs(x1 - a.x) < 0.01f && std::fabs(y0 - b.y) < 0.01f &&
             std::fabs(y1 - a.y) < 0.01f;
  }
  EXPECT_TRUE(found);
}

TEST_F(DeckMapTab, RoomNamesByRoomSizeCategoryAndScale) {
  // 100 tiles wide: k is 8 at zoom 1, 9.6 at zoom 1.2.
  const std::string plan = R"({"lv":1,"w":100,"rows":)" + RowsOf(10, "100.") + R"(,"rooms":[
    ["Cargo 1","cargo",0,0,9,4,5,2],["Cabin 12","quarters",10,0,19,4,15,2],["Cargo","cargo",20,0,29,4,25,2],
    ["Lab 2","science",30,0,39,4,35,2],["Observation Lounge","",40,0,41,4,41,2],["X","",50,0,51,4,51,2]]})";
  Open(test::MapPage(R"({"deck":)" + plan + "}"));
  // Both bounds are checked because the table depends on them: the first column holds below a
  // scale of 9. A changed layout of the window would fail here and not in the names.
  ASSERT_LT(Projection().k, 9);
  ASSERT_GT(Projection().k, 7);
  struct Case {
    const char* name;
    bool below9, from9;
  };
  // "Cargo 1" and "Cargo" have the same category and size, and "Lab 2" has a number but another
  // category: for cargo rooms it takes both to hide the name at the small scale. The lounge is two
  // tiles wide, under 20 pixels at either scale, so its long name does not fit.
  const Case cases[] = {{"Cargo 1", false, true},
                        {"Cabin 12", false, true},
                        {"Cargo", true, true},
                        {"Lab 2", true, true},
                        {"Observation Lounge", false, false},
                        {"X", true, true}};
  for (const Case& c : cases) EXPECT_EQ(Drawn(c.name), c.below9) << c.name << " at k 8";
  // 1.1 times 8 is 8.8, below the smallest text size of 10. After zooming in it is 1.1 times about
  // 9.6, some 10.6, which lies between the limits of 10 and 16 and is used as it is.
  EXPECT_EQ(h.FindText("Cargo")[0].size, 10) << "1.1 k raised to 10";
  EXPECT_EQ(h.FindText("Cargo")[0].col, 0xFFFFD49F);
  w.zoom = 1.2f;
  h.Frames(2, draw);
  ASSERT_GE(Projection().k, 9);
  for (const Case& c : cases) EXPECT_EQ(Drawn(c.name), c.from9) << c.name << " at k 9.7";
  EXPECT_FLOAT_EQ(h.FindText("Cargo")[0].size, std::min(16.0f, 1.1f * static_cast<float>(Projection().k)));
  // Centred on the label point, a little above it.
  ImVec2 ext;
  // The text is measured inside a frame, with the window's font and the very size it was drawn in,
  // so that the expected offsets follow from the real extent.
  h.Frame([&] {
    draw();
    ext = ImGui::GetFont()->CalcTextSizeA(h.FindText("Lab 2").at(0).size, FLT_MAX, 0, "Lab 2");
  });
  const auto t = h.FindText("Lab 2")[0];
  const ImVec2 at = On(35, 2);
  EXPECT_NEAR(t.pos.x, at.x - ext.x / 2, 0.01);
  EXPECT_NEAR(t.pos.y, at.y - 1.1f * ext.y, 0.01);
}

TEST_F(DeckMapTab, MarkersQuartersAndLiftLabels) {
  Open();
  ASSERT_TRUE(w.decks.count(1));
  // The marker radius follows the scale between 6 and 14 pixels. Ladders are drawn at 0.8 and map
  // credits at 0.6 of it, and the letters scale with the radius of their marker.
  const float m = std::clamp(0.8f * static_cast<float>(Projection().k), 6.0f, 14.0f);
  struct Case {
    const char* label;
    float size;  // 1.3 times the marker's radius
  };
  const Case cases[] = {
      {"A", 1.3f * m}, {"B", 1.3f * m}, {"H", 1.3f * 0.8f * m}, {"M", 1.3f * 0.6f * m}, {"+", 1.3f * m}};
  for (const Case& c : cases) {
    const auto found = h.FindText(c.label);
    ASSERT_FALSE(found.empty()) << c.label;
    EXPECT_FLOAT_EQ(found[0].size, c.size) << c.label;
    EXPECT_EQ(found[0].col, 0xFFFFFFFF) << c.label;
  }
  // Level 1 lists a bed and a medkit under this category, and both get its sign. Quarters have a
  // sign in the list too, but neither a marker nor a button.
  EXPECT_EQ(h.FindText("+").size(), 2u) << "both medical places";
  EXPECT_FALSE(Drawn("Q")) << "no marker for quarters";
  EXPECT_TRUE(h.Find("Quarters").empty()) << "and no category button";
  EXPECT_FALSE(h.Find("Medical").empty());
  EXPECT_FALSE(Vertices(0xFF0080FF).empty()) << "lifts filled in #ff8000";
  // Lift labels: the last character, a whole UTF-8 one; "L" without a name.
  Open(test::MapPage(R"({"deck":{"lv":1,"w":9,"rows":["9."],
    "lifts":[["",1.5,0.5,1,0],["Turbolift \u00e9",3.5,0.5,3,0],["Lift 7",5.5,0.5,5,0]]}})"));
  EXPECT_TRUE(Drawn("L"));
  // The label is taken by character and not by byte: the last byte of this name alone would be
  // invalid UTF-8.
  EXPECT_TRUE(Drawn("\xC3\xA9"));
  EXPECT_TRUE(Drawn("7"));
  // This is #607d8b, the same default as in the lookup tests, here used because the page has no
  // categories at all.
  EXPECT_FALSE(Vertices(0xFF8B7D60).empty()) << "no lift category: the default colour";
}

TEST_F(DeckMapTab, TheOwnMarkerPulsesAndSaysYouAreHere) {
  // Smoothed shapes have their vertices set off from the true outline by part of a pixel, which
  // would blur the limits checked below.
  ImGui::GetStyle().AntiAliasedFill = false;  // vertices on the circles themselves
  ImGui::GetStyle().AntiAliasedLines = false;
  Open();
  const ImVec2 p = On(53.5f, 52.5f);
  const float base = std::max(0.8f * static_cast<float>(Projection().k), 6.0f);
  // Both start outside the range that can occur, so the first frame sets them.
  float lo = 9, hi = 0;
  for (int i = 0; i < 100; ++i) {
    h.Frame(draw);
    float r = 1e9f;
    // The smallest distance from the centre picks the inner shape, whatever else is drawn in the
    // same colour around it.
    for (const ImVec2& v : Vertices(kOwn)) r = std::min(r, std::hypot(v.x - p.x, v.y - p.y));
    lo = std::min(lo, r / base);
    hi = std::max(hi, r / base);
  }
  // The radius swings between 0.95 and 1.25 of the base. The outer checks keep it within the
  // range, the inner ones demand that both ends are nearly reached, so the hundred frames have to
  // cover a whole pulse.
  EXPECT_GE(lo, 0.95f - 1e-3f);
  EXPECT_LT(lo, 0.96f);
  EXPECT_LE(hi, 1.25f + 1e-3f);
  EXPECT_GT(hi, 1.24f);
  const auto you = h.FindText("YOU ARE HERE");
  // The text is drawn twice: first in black, one pixel further right, then in colour on top. The
  // order matters, since the later one covers the earlier.
  ASSERT_EQ(you.size(), 2u);
  EXPECT_EQ(you[0].col, 0xFF000000u);
  EXPECT_EQ(you[1].col, 0xFF4DD3FFu);
  EXPECT_EQ(you[0].size, 15);
  EXPECT_FLOAT_EQ(you[0].pos.x, you[1].pos.x + 1);
  // The distance is taken from the centre at the smallest pulse, so the text must clear the ring
  // at its least extent.
  EXPECT_LT(you[1].pos.y, p.y - 1.8f * base * 0.95f) << "above the ring";
  // Not on another deck.
  w.viewLevel = 2;
  h.Frames(2, draw);
  EXPECT_FALSE(Drawn("YOU ARE HERE"));
  EXPECT_TRUE(Vertices(kOwn).empty());
}

TEST_F(DeckMapTab, ClicksTargetMarkersRoomsAndWalkableSpots) {
  struct Case {
    const char* what;
    float x, z;
    const char* tip;     // empty: none
    const char* target;  // empty: unchanged
    float tx, tz;
  };
  // Markers win over rooms, and a later room over an earlier one: the Galley lies inside the Mess.
  // A marker gives its own position as the target, while a room gives the clicked point and not
  // its label point. Open floor and doors become "That spot"; walls and the outside leave the
  // target alone.
  const Case cases[] = {
      {"a lift marker", 65.6f, 58.4f, "Lift A", "Lift A", 65.5f, 58.5f},
      {"a marker over a room", 55.6f, 59.4f, "Medkit", "Medkit", 55.5f, 59.5f},
      {"the later of two rooms", 63.25f, 52.75f, "Galley", "Galley", 63.25f, 52.75f},
      {"a room", 61.25f, 51.5f, "Mess", "Mess", 61.25f, 51.5f},
      {"a ladder", 51.5f, 60.5f, "Ladder (to Deck 4)", "Ladder (to Deck 4)", 51.5f, 60.5f},
      {"a map credit", 68.5f, 60.5f, "Deck map by the Survey Office", "Deck map by the Survey Office", 68.5f, 60.5f},
      {"a walkable spot", 58.75f, 57.25f, "", "That spot", 58.75f, 57.25f},
      {"a door", 59.5f, 55.5f, "", "That spot", 59.5f, 55.5f},
      {"a wall", 50.5f, 55.5f, "", "", 0, 0},
      {"outside the plan", 80, 55, "", "", 0, 0},
  };
  Open();
  for (const Case& c : cases) {
    // Cleared in each round, so that a click without effect cannot be mistaken for the target of
    // the case before.
    w.targetSet = false;
    Hover(c.x, c.z);
    EXPECT_EQ(TooltipShown(), *c.tip != 0) << c.what;
    if (*c.tip) { EXPECT_NE(h.Text(draw).find(c.tip), std::string::npos) << c.what; }
    const ImVec2 p = On(c.x, c.z);
    h.Click(p.x, p.y, draw);
    EXPECT_EQ(w.targetSet, *c.target != 0) << c.what;
    if (!*c.target) continue;
    EXPECT_EQ(w.targetName, c.target) << c.what;
    EXPECT_EQ(w.targetLevel, 1) << c.what;
    EXPECT_NEAR(w.targetX, c.tx, 0.05) << c.what;
    EXPECT_NEAR(w.targetZ, c.tz, 0.05) << c.what;
  }
  // The target drawn: its ring and the line to it (in the colour of "YOU ARE HERE"); CLEAR takes it away.
  w.targetSet = false;
  h.Frames(2, draw);
  // The marker's text has the same colour as the route, so its vertices are counted first and the
  // ring and line are looked for as an increase.
  const std::size_t you = Vertices(0xFF4DD3FF).size();
  w.SetTarget("Bridge", 1, 54.5f, 58.5f);
  h.Frames(2, draw);
  EXPECT_GT(Vertices(0xFF4DD3FF).size(), you + 40);
  EXPECT_NE(h.Text(draw).find("Bridge: on this deck, about 17 m - follow the line."), std::string::npos);
  ASSERT_TRUE(h.Click("CLEAR", draw));
  h.Frames(2, draw);
  EXPECT_FALSE(w.targetSet);
}

TEST_F(DeckMapTab, ADoubleClickWalksOnTheOwnDeckOnly) {
  struct Case {
    const char* what;
    int answer;  // -1: no callback
    int view;
    const char* status;
  };
  // Without a callback the message is the one for another deck, since no walk can be started. The
  // target is set in all four cases: the first click of the two chooses the spot before the second
  // one tries to walk.
  const Case cases[] = {
      {"walked", 1, 1, "Walking to That spot."},
      {"refused", 0, 1, "Cannot get there from here."},
      {"no callback", -1, 1, "That is on another deck: ride a turbolift there first."},
      {"another deck viewed", 1, 2, "That is on another deck: ride a turbolift there first."},
  };
  for (const Case& c : cases) {
    Open();
    w.AddDeck(Parse(test::kDeckTwo));
    w.viewLevel = c.view;
    std::vector<std::pair<float, float>> calls;
    // The window is shared by all rounds, so the callback is cleared before the case decides
    // whether to set one.
    w.walkTo = nullptr;
    if (c.answer >= 0)
      w.walkTo = [&calls, &c](float x, float z) {
        calls.emplace_back(x, z);
        return c.answer == 1;
      };
    h.Frames(2, draw);
    const ImVec2 p = On(58.75f, 57.25f);
    h.Click(p.x, p.y, draw, 2);
    EXPECT_EQ(w.mapStatus, c.status) << c.what;
    EXPECT_EQ(w.targetName, "That spot") << c.what;
    EXPECT_NE(h.Text(draw).find(c.status), std::string::npos) << c.what;
    // The callback runs once per double-click, and not at all for a spot on another deck, whose
    // coordinates would be taken for the own one.
    ASSERT_EQ(calls.size(), c.answer >= 0 && c.view == 1 ? 1u : 0u) << c.what;
    if (!calls.empty()) {
      EXPECT_NEAR(calls[0].first, 58.75f, 0.05) << "the plan point as it is";
      EXPECT_NEAR(calls[0].second, 57.25f, 0.05);
    }
    // Shown for 5 seconds, then the guidance again.
    h.Mouse(5, 5);
    h.Step(5.1f);
    h.Frame(draw);
    h.Step(1.0f / 60);
    h.Frames(2, draw);
    EXPECT_EQ(h.Text(draw).find(c.status), std::string::npos) << c.what;
    // The lambda refers to calls and c, which end with this round, while the window lives on.
    // Leaving it set would let a later click use them after their end.
    w.walkTo = nullptr;
  }
}

TEST_F(DeckMapTab, DeckButtonsSearchCategoriesWheelAndDrag) {
  Open();
  // Deck buttons: another deck is asked for and viewed, not followed; ME comes back.
  EXPECT_FALSE(Vertices(0xFFB06F2A).empty()) << "the viewed deck's button";
  // The button shows the deck number, 4, while the window works with levels, here 2; the request
  // below has the level.
  ASSERT_TRUE(h.Click("4", draw));
  h.Frames(2, draw);
  EXPECT_EQ(w.viewLevel, 2);
  EXPECT_FALSE(w.follow);
  EXPECT_EQ(Sent("deckmap"), std::vector<std::string>{R"("lv":2,"map":1011)"});
  EXPECT_FALSE(Vertices(0xFF30307A).empty()) << "the own deck's button";
  Deliver("deckmap", std::string(R"({"ok":1,"deck":)") + test::kDeckTwo + "}");
  h.Frames(2, draw);
  EXPECT_NE(h.Text(draw).find("DECK 4 - Engineering     (you are on Deck 3)"), std::string::npos) << h.Text(draw);
  // A zoom other than 1 beforehand, so that the check after ME can tell that the button resets it
  // along with the view and the following.
  w.zoom = 3;
  ASSERT_TRUE(h.Click("ME", draw));
  h.Frames(2, draw);
  EXPECT_EQ(w.viewLevel, 1);
  EXPECT_TRUE(w.follow);
  EXPECT_EQ(w.zoom, 1);

  // The search: every place, then those whose label holds the key in any case.
  const auto me = h.Find("ME");
  ASSERT_FALSE(me.empty());
  // The search field is to the left of ME. It is reached by an offset from that button, so this
  // depends on the two being neighbours in one row.
  h.Click(me[0].min.x - 60, me[0].Centre().y, draw);
  h.Frames(2, draw);
  // An entry reads category label, name and deck number. The engine room's category is not in the
  // page's list, so it is shown under "Room".
  for (const char* label : {"Bridge: Bridge (Deck 3)", "Cargo: Cargo 1 (Deck 3)", "Medical: Sickbay (Deck 4)",
                            "Medical: Sickbay bed (Deck 3)", "Room: Engine room (Deck 4)"})
    EXPECT_FALSE(h.Find(label).empty()) << label;
  // Written straight into the field's buffer in place of typing. Capitals check that the case is
  // ignored, and the comparison covers the whole entry and not the name alone.
  std::strcpy(w.search, "SICK");
  h.Frames(2, draw);
  EXPECT_TRUE(h.Find("Bridge: Bridge (Deck 3)").empty());
  ASSERT_FALSE(h.Find("Medical: Sickbay (Deck 4)").empty());
  // ImGui does not show what follows ## but uses it to tell items apart. The number counts the
  // listed rows and not the places of the page: the Sickbay is the third of those and the first
  // here.
  EXPECT_EQ(h.Find("Medical: Sickbay (Deck 4)")[0].label, "Medical: Sickbay (Deck 4)##0");
  EXPECT_EQ(h.Find("Medical: Sickbay bed (Deck 3)")[0].label, "Medical: Sickbay bed (Deck 3)##1");
  ASSERT_TRUE(h.Click("Medical: Sickbay (Deck 4)", draw));
  h.Frames(2, draw);
  EXPECT_TRUE(w.targetSet);
  EXPECT_EQ(w.targetName, "Sickbay");
  EXPECT_EQ(w.targetLevel, 2);
  EXPECT_TRUE(h.Find("Medical: Sickbay bed (Deck 3)").empty()) << "the list closed";
  EXPECT_NE(h.Text(draw).find("Sickbay: Deck 4. Walk to Lift A, ride it to Deck 4, then follow the line."),
            std::string::npos);

  // A category button: the nearest on the own deck; one without places says so.
  ASSERT_TRUE(h.Click("Medical", draw));
  h.Frames(2, draw);
  EXPECT_EQ(w.targetName, "Sickbay bed");
  // Level 1 has a map credit, but the search goes through the "find" list, where no place has this
  // category.
  ASSERT_TRUE(h.Click("Deck maps", draw));
  h.Frames(2, draw);
  EXPECT_EQ(w.mapStatus, "No Deck maps aboard.");
  EXPECT_NE(h.Text(draw).find("No Deck maps aboard."), std::string::npos);

  // Wheel and drag over the canvas.
  Hover(60, 56);
  // One notch goes from 1 to 1.2. The next one, of -5, counts as a single step back and ends at 1
  // again.
  h.Wheel(1);
  h.Frames(2, draw);
  EXPECT_FLOAT_EQ(w.zoom, 1.2f);
  h.Wheel(-5);
  h.Frames(2, draw);
  EXPECT_FLOAT_EQ(w.zoom, 1.0f);
  const ImVec2 p = On(60, 56);
  for (int button : {1, 2}) {
    // The second button starts from the pan the first one left, so the movement is compared and
    // not the value itself.
    const float x0 = w.panX, y0 = w.panY;
    h.Mouse(p.x, p.y);
    h.Frame(draw);
    h.Button(true, button);
    h.Frame(draw);
    // Four moves of 7.5 by 5 pixels add up to 30 by 20, and the pan must follow the pointer one to
    // one over the whole drag. The pointer starts at p again for each button.
    for (int i = 1; i <= 4; ++i) {
      h.Mouse(p.x + 7.5f * i, p.y + 5.0f * i);
      h.Frame(draw);
    }
    h.Button(false, button);
    h.Frames(2, draw);
    EXPECT_FLOAT_EQ(w.panX - x0, 30) << button;
    EXPECT_FLOAT_EQ(w.panY - y0, 20) << button;
  }
}

TEST_F(DeckMapTab, PositionPollsOnlyWhileTheMapTabShows) {
  Open();
  std::size_t answered = 0;  // the service answers each poll in the frame after it
  const test::ImGuiHarness::Draw answering = [&] {
    draw();
    // Sent covers the whole test, so comparing it with the number answered gives one reply per
    // poll. The reply is delivered after the drawing and is seen in the next frame.
    if (Sent("deckpos").size() > answered) {
      ++answered;
      Deliver("deckpos", R"({"ok":1,"lv":1,"x":53.5,"z":52.5})");
    }
  };
  h.Frames(200, answering);  // 3.3 s
  const std::size_t polls = Sent("deckpos").size();
  // 200 frames of 1/60 s are 3.3 s. With a poll after a little more than each second that makes
  // three, or four with one from the opening frames.
  EXPECT_GE(polls, 3u);
  EXPECT_LE(polls, 4u);
  Deliver("deckpos", R"({"ok":1,"lv":2,"x":55,"z":52})");
  h.Frames(2, draw);
  EXPECT_EQ(w.viewLevel, 2) << "followed";
  // The other tab: no polls.
  const auto desk = h.Find("Desk");
  ASSERT_FALSE(desk.empty());
  ImGuiContext& g = *ImGui::GetCurrentContext();
  bool clicked = false;
  // The tab is looked up in ImGui's own tables by its item id. The pool may have unused slots, for
  // which TryGetMapData gives null, and the tab's offset is counted from the left end of its bar.
  for (int i = 0; i < g.TabBars.GetMapSize() && !clicked; ++i)
    if (ImGuiTabBar* bar = g.TabBars.TryGetMapData(i))
      if (ImGuiTabItem* tab = ImGui::TabBarFindTabByID(bar, desk[0].id)) {
        h.Click(bar->BarRect.Min.x + tab->Offset + tab->Width / 2, (bar->BarRect.Min.y + bar->BarRect.Max.y) / 2, draw);
        clicked = true;
      }
  ASSERT_TRUE(clicked);
  h.Frames(2, draw);
  // The button belongs to the second page, so seeing it proves that the tab did change. Without
  // this the missing polls below could have another cause.
  ASSERT_FALSE(h.Find("Ring").empty());
  const std::size_t after = Sent("deckpos").size();
  // The same 3.3 s that gave at least three polls on the map tab must give none here.
  h.Frames(200, draw);
  EXPECT_EQ(Sent("deckpos").size(), after);
}

TEST_F(DeckMapTab, SteadyFramesWithARouteAllocateNothing) {
  // The player in one corner of a 1000 x 1000 open plan, the target in the other.
  Open(test::MapPage(R"({"deck":{"lv":0,"w":1000,"name":"Open Deck Of Many Names","rows":)" + RowsOf(1000, "1000.") +
                     R"(},"you":{"lv":0,"x":0.5,"z":0.5},"decks":[{"lv":0,"deck":1}],
    "cats":[["lift","Lift","#ff8000",""],["medical","Medical","#00ffff","+"]]})"));
  w.SetTarget("The far corner", 0, 999.5f, 999.5f);
  // Recording is off while allocations are counted, so that what is measured is the drawing
  // itself.
  h.Record(false);
  // These frames do the one search and let the buffers reach their size. Only what comes after
  // them is steady.
  h.Frames(3, draw);
  // Checked first, because a frame without the line would allocate nothing for the wrong reason.
  ASSERT_FALSE(Vertices(0xFF4DD3FF).empty()) << "the route";
  const long n = Allocations([&] { h.Frames(20, draw); });
  EXPECT_EQ(n, 0);
  h.Record(true);
}

TEST_F(DeckMapTab, OneFrameDrawsABoundedNumberOfRectangles) {
  // 5000 x 800 plans of tiles alternating in short periods, against one of floor only.
  struct Case {
    const char* period;
    std::size_t most;  // rectangles of floor and structure
  };
  // 5000 x 800 is the greatest plan that is kept. Floor alone gives one rectangle per row, 800.
  // Alternating tiles would give up to 5000 per row, 4,000,000 in all, so the drawing has to limit
  // itself when tiles are far smaller than a pixel can show.
  const Case cases[] = {{".", 800},     {".#", 20000},        {"..##", 20000},
                        {".#d", 20000}, {"#.L.S.d.p", 20000}, {"....####", 20000}};
  for (const Case& c : cases) {
    std::string row;
    while (row.size() < 5000) row += c.period;
    // A period of nine overshoots: 556 repeats are 5004 tiles. Cutting makes the row as wide as
    // the plan; it contains no digits, so each character is one tile.
    row.resize(5000);
    Open(test::MapPage(R"({"deck":{"lv":1,"w":5000,"rows":)" + RowsOf(800, row) + "}}"), 2);
    ASSERT_EQ(w.decks.count(1), 1u) << c.period;
    std::size_t rects = Vertices(kFloor).size();
    for (ImU32 col : {0xFFB8862Au, 0xFFFFE3CFu, 0xFF2BB0F3u, 0xFF603A1Du}) rects += Vertices(col).size();
    rects /= 4;
    // An upper bound alone would be met by drawing nothing.
    EXPECT_GT(rects, 0u) << c.period;
    EXPECT_LE(rects, c.most) << c.period;
  }
}

TEST_F(DeckMapTab, ZoomedInEveryRunInViewIsDrawn) {
  // Rows of floor runs 1 to 7 tiles long between single walls, turned four ways, zoomed in and panned about: the
  // floor rectangles drawn are those of every run whose rectangle meets the canvas.
  std::vector<std::string> rows;
  // Row r repeats a run of r % 7 + 1 floor tiles and one wall, cut at 60 tiles. The shifting
  // lengths make runs begin and end at different places along the canvas edges.
  for (int r = 0; r < 40; ++r) {
    std::string row;
    while (row.size() < 60) row += std::string(static_cast<std::size_t>(r % 7 + 1), '.') + "#";
    row.resize(60);
    rows.push_back(row);
  }
  std::string json = "[";
  for (const std::string& row : rows) json += (json.size() > 1 ? ",\"" : "\"") + row + "\"";
  json += "]";
  // The fourth pair is oblique and longer than 1, so a limit on the drawn rows or columns that
  // assumes directions along the axes would lose runs there.
  for (const char* dirs :
       {"", R"(,"fwd":[1,0],"port":[0,-1])", R"(,"fwd":[0,-1],"port":[-1,0])", R"(,"fwd":[1,1],"port":[1,-1])"}) {
    Open(test::MapPage(std::string(R"({"deck":{"lv":1,"x0":-30,"z0":1000,"w":60,"rows":)") + json + dirs + "}}"), 2);
    // At the greatest zoom the plan is far larger than the canvas, and these shifts bring
    // different parts of it to the edges.
    for (const ImVec2 pan : {ImVec2(0, 0), ImVec2(1500, 1000), ImVec2(-1500, 900), ImVec2(-1200, -1000)}) {
      w.zoom = 12;
      w.panX = pan.x;
      w.panY = pan.y;
      h.Frames(2, draw);
      const auto* c = Canvas();
      ASSERT_NE(c, nullptr);
      std::size_t expected = 0;
      for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t i = 0; i < rows[r].size();) {
          std::size_t e = i;
          while (e < rows[r].size() && rows[r][e] == '.') ++e;
          if (e > i) {
            // The two opposite corners of the run on the screen. Which of them is left or upper
            // depends on the directions, so the check after this takes the smaller and greater of
            // each.
            const ImVec2 a = On(-30.0f + float(i), 1000.0f + float(r)), b = On(-30.0f + float(e), 1001.0f + float(r));
            expected += !(std::max(a.x, b.x) < c->min.x || std::min(a.x, b.x) > c->max.x ||
                          std::max(a.y, b.y) < c->min.y || std::min(a.y, b.y) > c->max.y);
          }
          // On a wall e equals i, and the extra 1 is what moves the loop on; after a run it
          // continues at the run's end.
          i = std::max(e, i + 1);
        }
      EXPECT_GT(expected, 0u) << dirs << " " << pan.x << "," << pan.y;
      // Equality works both ways: no run in view may be missing, and none outside it may be drawn.
      EXPECT_EQ(Vertices(kFloor).size(), 4 * expected) << dirs << " " << pan.x << "," << pan.y;
    }
  }
}

TEST_F(DeckMapTab, ServiceTextIsDrawnVerbatim) {
  // Service texts must not reach ImGui as format strings: %s would read an argument that was not
  // passed, and %n would write through one. The name, room, lift and category each have such a
  // text, and there is no list of decks, so the levels serve as deck numbers.
  Open(test::MapPage(R"({"deck":{"lv":1,"w":20,"name":"%s%n","rows":)" + RowsOf(10, "20.") +
                     R"(,"rooms":[["%s%n%s","",0,0,9,4,5,2]],"lifts":[["%n%s",15.5,2.5,15,2]]},
    "you":{"lv":2},"cats":[["x","%s%s%n","#ff0000"]]})"));
  h.Frames(2, draw);
  EXPECT_TRUE(Drawn("%s%n%s")) << "the room's name";
  // The lift's name ends in "%s", and the label is its last character.
  EXPECT_TRUE(Drawn("s")) << "the lift's label";
  EXPECT_NE(h.Text(draw).find("DECK 1 - %s%n     (you are on Deck 2)"), std::string::npos);
  Hover(3, 3);
  EXPECT_TRUE(TooltipShown());
  EXPECT_NE(h.Text(draw).find("%s%n%s"), std::string::npos) << "and in the tooltip";
  Hover(15.5f, 2.5f);
  EXPECT_NE(h.Text(draw).find("%n%s"), std::string::npos);
  ASSERT_TRUE(h.Click("%s%s%n", draw));
  h.Frames(2, draw);
  // The category's label goes into a message that is put together first and shown afterwards, so
  // it has to survive both steps.
  EXPECT_NE(h.Text(draw).find("No %s%s%n aboard."), std::string::npos);
}

TEST_F(DeckMapTab, HostileMapsNeverFailTheWindow) {
  // The pointer rests on the canvas; each variation is pressed in the frame it arrives and released in the next, so
  // that the presses of neighbouring variations also make double-clicks.
  Open();
  const auto* canvas = Canvas();
  ASSERT_NE(canvas, nullptr);
  h.Mouse(canvas->Centre().x, canvas->Centre().y);
  // With a callback that agrees, the double-clicks also go through the walking branch, for maps
  // whose plan has a tile under the pointer.
  w.walkTo = [](float, float) { return true; };
  const net::Json page = Parse(test::MapPage());
  int runs = 0;
  test::ForEachVariant(page["pages"][0]["map"], [&](const std::string& where, const net::Json& map) {
    // Names the variation in each failure message, as the same few checks run for all of them.
    SCOPED_TRACE(where);
    std::string text;
    test::DumpJson(map, text);
    // The variation is written out as text and sent through the link like a real page, so the
    // parser and the filling of the window take part and not the drawing alone.
    Deliver("poll", R"({"ok":1,"term":)" + test::MapPage(text) + "}");
    h.Button(true);
    h.Frame(draw);
    h.Button(false);
    h.Frame(draw);
    // Type 5 is the object type of net::Json. Any object gets a canvas, even one without a usable
    // plan, and anything else leaves the page without one.
    EXPECT_EQ(Canvas() != nullptr, map.type == 5) << "a canvas for a map object only";
    ++runs;
  });
  // And the replies.
  net::Json reply = Parse(std::string(R"({"ok":1,"lv":1,"x":53.5,"z":52.5,"msg":"m","deck":)") + test::kDeckTwo + "}");
  Open();
  test::ForEachVariant(reply, [&](const std::string& where, const net::Json& v) {
    SCOPED_TRACE(where);
    std::string text;
    test::DumpJson(v, text);
    // One text serves as both replies: it has a plan and message for the first and a level and
    // position for the second. A single variation thus reaches both readers.
    Deliver("deckmap", text);
    Deliver("deckpos", text);
    // Set again for each variation, so that a route by lift is worked out with whatever plan has
    // just arrived. The two frames draw the current view and then level 2, the level of the
    // replaced plan.
    w.SetTarget("Sickbay", 2, 55.5f, 58.5f);
    h.Frame(draw);
    w.viewLevel = 2;
    h.Frame(draw);
    ++runs;
  });
  // Guards the test itself: if the generator yielded little or nothing, the loops above would pass
  // without having checked much.
  EXPECT_GT(runs, 1000);
}

}  // namespace
