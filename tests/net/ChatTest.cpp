// Server text classification, job lines, text panels and the chat list bound.
#include <gtest/gtest.h>

#include "net/World.h"
#include "tests/net/WorldPayload.h"

using namespace wt;
using net::ChatLine;
using net::World;

namespace {

// Builds message 245: an id word, then 60 fixed slots of 128 bytes, 4 + 60 * 128 = 7684 bytes in
// total. The zero fill makes unused slots read as empty lines, and lines past the sixtieth are
// dropped.
Bytes Panel(net::u32 id, const std::vector<std::string>& lines) {
  Bytes b(4 + 60 * 128, 0);
  Put(b, 0, id);
  for (std::size_t i = 0; i < lines.size() && i < 60; ++i) PutS(b, 4 + 128 * i, lines[i]);
  return b;
}

Bytes Said(net::u32 speaker, const std::string& text) {
  Bytes p(4, 0);
  Put(p, 0, speaker);
  PutS(p, 4, text);
  return p;
}

// Asks for 1000 lines, twice the list's bound of 500, so the result is the whole chat, oldest
// first.
std::vector<std::string> Texts(const World& w) {
  std::vector<std::string> out;
  for (const ChatLine& l : w.ChatTail(1000)) out.push_back(l.text);
  return out;
}

}  // namespace

TEST(Chat, ServerLineClassifier) {
  const std::string c23(22, 'c');  // "[" + 22 + "]": the "]" at index 23
  const std::string c24(23, 'c');  // the "]" at index 24
  const std::string n46(46, 'n');  // ": " at index 47 after "x" + 46
  // Rows cover both sides of each limit: a "]" at index 23 still closes a tag, at 24 the whole
  // line stays text; a ": " at index 47 still ends a speaker, at 48 it does not. Channel names are
  // case sensitive, so "Fleet" gives kind 1 and "fleet" kind 2. The last row shows old names being
  // replaced in speaker and text alike, even inside a longer word.
  struct {
    std::string in;
    int kind;
    std::string channel, speaker, text;
  } cases[] = {
      {">> [Fleet] Bob: hi there", 2, "Fleet", "", "Bob: hi there"},
      {"[Fleet] Bob: hi there", 1, "Fleet", "Bob", "hi there"},
      {"[TellBob] Bob: psst", 3, "TellBob", "Bob", "psst"},
      {"[Tell] Bob: psst", 3, "Tell", "Bob", "psst"},
      {"[Trade] Bob: selling", 2, "Trade", "", "Bob: selling"},
      {"[fleet] Bob: hi", 2, "fleet", "", "Bob: hi"},
      {"[VL] [Civil] Ann: yo", 1, "Civil", "Ann", "yo"},
      {"[VL] plain", 2, "", "", "plain"},
      {"[Help]    Ann: q", 1, "Help", "Ann", "q"},
      {"[" + c23 + "] x", 2, c23, "", "x"},
      {"[" + c24 + "] x", 2, "", "", "[" + c24 + "] x"},
      {"[] x", 2, "", "", "x"},
      {"[Global] x" + n46 + ": words", 1, "Global", "x" + n46, "words"},
      {"[Global] xy" + n46 + ": words", 1, "Global", "", "xy" + n46 + ": words"},
      {"[News]: headline", 1, "News", "", "headline"},
      {"no prefix at all", 2, "", "", "no prefix at all"},
      {"", 2, "", "", ""},
      {"[Global] Taanx: the Alliance", 1, "Global", "Vaelx", "the Concord"},
  };
  // One World classifies the whole table, so a row also fails if an earlier line leaks into its
  // result.
  World w;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    ChatLine line;
    w.AddServerLine(line, c.in);
    EXPECT_EQ(line.kind, c.kind);
    EXPECT_EQ(line.channel, c.channel);
    EXPECT_EQ(line.speaker, c.speaker);
    EXPECT_EQ(line.text, c.text);
    EXPECT_FALSE(line.own);
  }
}

TEST(Chat, OwnChannelLinesMatchTheRenamedOwnName) {
  struct {
    std::string first, last, in;
    bool own;
  } cases[] = {
      {"Ana", "Smith", "[Fleet] Ana Smith: hi", true},
      {"Ana", "Smith", "[Fleet] Ana Smit: hi", false},
      {"Ana", "Smith", "[TellAna] Ana Smith: hi", false},   // tells are never own
      {"Ana", "Smith", ">> [Fleet] Ana Smith: hi", false},  // notices have no speaker
      {"Taan", "Ro", "[Fleet] Taan Ro: hi", true},          // an older name in the own name
      {"Taan", "Ro", "[Fleet] Vael Ro: hi", true},
      {"", "Ro", "[Fleet]  Ro: hi", false},  // blanks after "]" are dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    World w;
    // The id matches the person record on the next line, which is how that record's name becomes
    // the own name.
    w.SetOwnId(5);
    w.Record(115, Obj(5, 5, PersonRecord(c.first, c.last)));
    ChatLine line;
    w.AddServerLine(line, c.in);
    EXPECT_EQ(line.own, c.own);
  }
}

// The tag may start at index 0 to 8: eight characters before it still make a job line, nine do
// not. The blank after "#OVJ" belongs to the tag, so "#OVJHx" is ordinary text.
TEST(Chat, JobLineTagPosition) {
  struct {
    std::string text;
    bool job;
  } cases[] = {
      {"#OVJ Hx", true},           {"ab#OVJ Hx", true},          {"12345678#OVJ Hx", true},
      {"123456789#OVJ Hx", false}, {"1234567890#OVJ Hx", false}, {"#OVJHx", false},
  };
  for (const auto& c : cases) {
    World w;
    EXPECT_EQ(w.TakeJobLine(c.text), c.job) << c.text;
    // Through a server chat message: a job line never reaches the chat.
    World v;
    // A second World keeps the direct call above from influencing what the message path does.
    v.Record(133, Said(0, c.text));
    EXPECT_EQ(v.ChatTail(10).empty(), c.job) << c.text;
  }
}

TEST(Chat, JobListingCommitsOnZ) {
  World w;
  // Lines gather in a pending listing and reach the board only when a line starting with Z
  // arrives. The opening and closing lines are part of the board, hence four entries from four
  // messages.
  for (const char* t : {"#OVJ Hheader", "#OVJ body one", "#OVJ body two", "#OVJ Zend"}) w.Record(133, Said(0, t));
  int counter = 0;
  std::vector<std::string> board = w.JobBoard(&counter);
  EXPECT_EQ(board, (std::vector<std::string>{"Hheader", "body one", "body two", "Zend"}));
  EXPECT_EQ(counter, 1);
  w.Record(133, Said(0, "#OVJ body stray"));
  w.Record(133, Said(0, "#OVJ Enew"));  // drops the stray line, keeps the board
  EXPECT_EQ(w.JobBoard(&counter).size(), 4u);
  // The new listing held only "Enew", so the commit swaps four entries for two and raises the
  // counter to 2.
  w.Record(133, Said(0, "#OVJ Z"));
  EXPECT_EQ(w.JobBoard(&counter), (std::vector<std::string>{"Enew", "Z"}));
  EXPECT_EQ(counter, 2);
  EXPECT_TRUE(w.ChatTail(10).empty());
}

TEST(Chat, ListDropsOldestHundredPastFiveHundredOnEveryPath) {
  // Panels get a fresh id and text per call because a panel line already shown is not added again.
  // The training answer repeats the same payload and still adds a line every time.
  struct {
    const char* name;
    void (*add)(World&, int);
  } paths[] = {
      {"chat message", [](World& w, int i) { w.Record(133, Said(0, "line " + std::to_string(i))); }},
      {"training answer", [](World& w, int) { w.Record(225, One(47)); }},
      {"local notice", [](World& w, int i) { w.PostSystem("UI", "n" + std::to_string(i)); }},
      {"text panel", [](World& w, int i) { w.Record(245, Panel(net::u32(i), {"p" + std::to_string(i)})); }},
  };
  for (const auto& p : paths) {
    SCOPED_TRACE(p.name);
    World w;
    for (int i = 0; i < 500; ++i) p.add(w, i);
    EXPECT_EQ(w.ChatTail(1000).size(), 500u);
    p.add(w, 500);
    auto lines = w.ChatTail(1000);
    ASSERT_EQ(lines.size(), 401u);
    EXPECT_EQ(lines.front().number, 101u);
    EXPECT_EQ(lines.back().number, 501u);
    // The size cycles from 401 up to 500 and back, so 999 more lines, nine full cycles and 99
    // lines, end at the bound again.
    for (int i = 501; i < 1500; ++i) p.add(w, i);
    EXPECT_LE(w.ChatTail(100000).size(), 500u);
  }
}

TEST(Chat, TailGivesNewestOldestFirst) {
  World w;
  for (int i = 0; i < 5; ++i) w.PostSystem("S", std::to_string(i));
  // The count picks from the new end but order stays oldest first; counts beyond the list are cut
  // to what exists.
  auto t = w.ChatTail(2);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].text, "3");
  EXPECT_EQ(t[1].text, "4");
  EXPECT_EQ(t[1].speaker, "S");
  EXPECT_EQ(t[1].kind, 2);
  EXPECT_EQ(w.ChatTail(0).size(), 0u);
  EXPECT_EQ(w.ChatTail(99).size(), 5u);
}

TEST(Chat, PanelShowsEachLineOnce) {
  World w;
  w.Record(245, Panel(1, {"alpha", "beta"}));
  w.Record(245, Panel(1, {"alpha", "beta"}));
  EXPECT_EQ(Texts(w), (std::vector<std::string>{"alpha", "beta"}));
  w.Record(245, Panel(1, {"alpha", "beta", "gamma"}));
  EXPECT_EQ(Texts(w).size(), 3u);
  EXPECT_EQ(Texts(w).back(), "gamma");
  // Lines are matched by how often a text occurs, not by position: the panel holds "beta" twice
  // and it was shown once, so one more is added.
  w.Record(245, Panel(1, {"beta", "gamma", "beta"}));  // beta once more
  EXPECT_EQ(Texts(w), (std::vector<std::string>{"alpha", "beta", "gamma", "beta"}));
  // A new panel whose lines were posted elsewhere adds nothing.
  w.Record(245, Panel(2, {"alpha", "gamma", "delta"}));
  EXPECT_EQ(Texts(w).back(), "delta");
  EXPECT_EQ(Texts(w).size(), 5u);
}

TEST(Chat, PanelContinuationLinesAndCleanup) {
  World w;
  // A line starting with blanks extends the line before it, joined by one blank. Trailing blanks
  // and carriage returns are cut, and empty slots add nothing.
  w.Record(245, Panel(3, {"  orphan", "[Fleet] Bob: first part", "  and more", "tail \r \r", ""}));
  auto lines = w.ChatTail(10);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "  orphan");  // nothing before it to extend
  EXPECT_EQ(lines[1].text, "first part and more");
  EXPECT_EQ(lines[1].speaker, "Bob");
  EXPECT_EQ(lines[1].kind, 1);
  EXPECT_EQ(lines[2].text, "tail");
  // One byte less than the 7684 of a full panel.
  w.Record(245, Bytes(7683, 0));  // short: ignored
  EXPECT_EQ(w.ChatTail(10).size(), 3u);
  EXPECT_TRUE(w.Inspector()[245].decoded);
}

TEST(Chat, PanelFeedsJobBoardAndHardpoints) {
  World w;
  // Job lines go to the board and stay out of the chat, while a hardpoint line fills the table and
  // is shown as well.
  w.Record(245, Panel(4, {"#OVJ Hlist", "#OVJ Zdone", "laser hardpoint: Mk2 laser @ fore", "plain"}));
  int counter = 0;
  EXPECT_EQ(w.JobBoard(&counter).size(), 2u);
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(w.Hardpoints().at(7), 1);
  EXPECT_EQ(Texts(w), (std::vector<std::string>{"laser hardpoint: Mk2 laser @ fore", "plain"}));
}

TEST(Chat, OpenEmptiesChatButKeepsNumbering) {
  World w;
  w.PostSystem("a", "b");
  w.Record(245, Panel(1, {"x"}));
  w.Open(testing::TempDir() + "/world_chat_open");
  EXPECT_TRUE(w.ChatTail(10).empty());
  w.Record(245, Panel(1, {"x"}));  // panel tables were emptied: shown again
  auto t = w.ChatTail(10);
  ASSERT_EQ(t.size(), 1u);
  // Numbers 1 and 2 went to the lines before Open, so the repeated "x" becomes 3.
  EXPECT_EQ(t[0].number, 3u);
}
