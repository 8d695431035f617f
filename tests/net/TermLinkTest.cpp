/*
 * Runs a net::TermLink against a fake service on the local host and checks the requests it sends
 * and the replies it leaves in its inbox. A test scripts the service's answer for an op, starts
 * the link, waits until enough requests have arrived, and then reads the recorded requests, mostly
 * after stopping the link. Since a reply shows its effect in the request that follows it, many
 * checks compare a reply with the next poll. The last test starts no link thread and feeds replies
 * in directly, so its order of events is fixed.
 */
#include "net/TermLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "core/Log.h"
#include "tests/support/FakeSideService.h"
#include "tests/support/LinkFixture.h"

namespace {

using test::SideAnswer;
using test::SideRequest;
using Steady = std::chrono::steady_clock;

// The body of a poll request after its token: "seq":..,"log":..,"bindv":..
std::string PollBody(const SideRequest& r) {
  // The prefix includes the token, so a poll sent with another token comes back as "bad: ..." and
  // fails the comparison with its full text in the message. The final 1 taken off the length drops
  // the closing brace.
  const std::string head = R"({"op":"poll","tok":"K1",)";
  if (r.text.compare(0, head.size(), head) != 0) return "bad: " + r.text;
  return r.text.substr(head.size(), r.text.size() - head.size() - 1);
}

// A terminal service: pairs on "pair" with the token "K1", answers polls with ok and every
// other request with ok, unless the test gives an op its own handler.
class TermLinkTest : public test::LinkFixture {
 protected:
  TermLinkTest() : LinkFixture({net::TermLink::kId}) {}
  void TearDown() override {
    // A failed ASSERT leaves a test with its link still running, so the link is stopped here
    // before the base class tears down. After a test that stopped it already, this is a second
    // Stop in a row.
    link.Stop();
    LinkFixture::TearDown();
  }

  SideAnswer Default(const SideRequest& r) override {
    if (r.op == "pair") return test::SideReply(R"({"ok":true,"tok":"K1"})");
    if (r.op == "poll") return test::SideReply(R"({"ok":true})");
    // Echoing the op in "did" lets a test tell which request an inbox entry answers: "bye" gives
    // "did":"bye".
    return test::SideReply(R"({"ok":true,"did":")" + r.op + "\"}");
  }

  void StartLink() { link.Start("127.0.0.1", svc.Port(), "bob"); }

  // The request right after the first one with `op`, waiting for it.
  SideRequest NextAfter(const std::string& op) {
    // Stays default-constructed when nothing follows `op` within the time limit, so callers must
    // check next.op before relying on the rest.
    SideRequest next;
    svc.WaitFor(
        [&](const auto& got) {
          // The bound i + 1 skips a match that is still the last request; the wait goes on until
          // its successor has arrived.
          for (std::size_t i = 0; i + 1 < got.size(); ++i)
            if (got[i].op == op) {
              next = got[i + 1];
              return true;
            }
          return false;
        },
        6000);
    return next;
  }

  net::TermLink link{Options()};
};

TEST_F(TermLinkTest, PairsThenPollsTwiceASecond) {
  clock.SetScale(kTimingScale);
  std::atomic<int> pairs{0};
  Set("pair", [&](const SideRequest&) {
    // The first two pairings are refused although they carry a token. K0 must not be used: the
    // first poll is expected with K1.
    return test::SideReply(pairs++ < 2 ? R"({"ok":false,"tok":"K0"})" : R"({"ok":true,"tok":"K1"})");
  });
  StartLink();
  ASSERT_TRUE(svc.WaitOp("poll", 4, 8000));
  EXPECT_TRUE(link.paired);
  link.Stop();
  EXPECT_FALSE(link.paired);

  auto got = svc.Requests();
  // Three pairings and the four polls waited for make seven.
  ASSERT_GE(got.size(), 7u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i].text, R"({"op":"pair","acct":"bob"})");
  // A refused pairing is repeated after about 1.5 s; kSlack allows for a measured gap slightly
  // below that.
  EXPECT_GE(got[2].at - got[1].at, 1.5 - kSlack);
  EXPECT_LT(got[2].at - got[1].at, 2.0);
  EXPECT_EQ(got[3].text, R"({"op":"poll","tok":"K1","seq":0,"log":0,"bindv":-1})");
  EXPECT_LT(got[3].at - got[2].at, 0.3);  // the first poll follows the pairing at once
  // got[3] is the first poll, so the half-second spacing is first measured between got[4] and
  // got[3].
  for (std::size_t i = 4; i < got.size(); ++i) {
    EXPECT_EQ(got[i].op, "poll");
    EXPECT_GE(got[i].at - got[i - 1].at, 0.5 - kSlack);
    EXPECT_LT(got[i].at - got[i - 1].at, 0.8);
  }
  bool logged = false;
  for (const std::string& line : core::LogTail(200)) logged |= line.find("[terminal] paired") != std::string::npos;
  EXPECT_TRUE(logged);
}

// Each poll reply and the body of the poll after it.
TEST_F(TermLinkTest, PollRepliesMoveSequenceLogMarkAndBindings) {
  // `reply` answers one poll, `next` is the body expected in the poll after it, and `stored` tells
  // whether the reply reaches the inbox.
  struct Step {
    const char* reply;
    const char* next;
    bool stored;
  };
  // The rows run in order on one link, so values carry over. "seq" counts only beside "term", and
  // a reply that is not ok changes nothing. The log mark rises to the highest usable first number
  // of a line: 12 and 15 give 15, and later 3, -7 or "99" leave it there. Fractions are cut
  // towards zero, -3.9 to -3 and 40.9 to 40. A "seq" of nan, 1e10 or 1e999 becomes 0, as does a
  // "bindv" of "x" or -inf, while 2147483647 still fits.
  const Step steps[] = {
      {R"({"ok":true,"term":{},"seq":7})", R"("seq":7,"log":0,"bindv":-1)", true},
      {R"({"ok":true,"seq":9})", R"("seq":7,"log":0,"bindv":-1)", true},
      {R"({"ok":false,"term":{},"seq":5,"bindv":4,"lines":[[99]]})", R"("seq":7,"log":0,"bindv":-1)", false},
      {R"({"ok":true,"lines":[[12,"a"],[15,"b"]]})", R"("seq":7,"log":15,"bindv":-1)", true},
      {R"({"ok":true,"lines":[[3],[],"x",[1e300],["99"],[-7]]})", R"("seq":7,"log":15,"bindv":-1)", true},
      {R"({"ok":true,"bindv":3})", R"("seq":7,"log":15,"bindv":3)", true},
      {R"({"ok":true,"term":1,"seq":-3.9})", R"("seq":-3,"log":15,"bindv":3)", true},
      {R"({"ok":true,"bindv":"x","term":1,"seq":nan})", R"("seq":0,"log":15,"bindv":0)", true},
      {R"({"ok":true,"bindv":9,"term":1,"seq":1e10})", R"("seq":0,"log":15,"bindv":9)", true},
      {R"({"ok":true,"bindv":-inf,"term":1,"seq":2147483647})", R"("seq":2147483647,"log":15,"bindv":0)", true},
      {R"({"ok":true,"term":1,"seq":1e999,"lines":[[2147483648]]})", R"("seq":0,"log":15,"bindv":0)", true},
      {R"({"ok":true,"lines":[[40.9]]})", R"("seq":0,"log":40,"bindv":0)", true},
  };
  std::atomic<std::size_t> polls{0};
  Set("poll", [&](const SideRequest&) {
    const std::size_t i = polls++;
    // Polls beyond the table get a refusal, which is not stored, so extra polls cannot upset the
    // exact inbox count below.
    return test::SideReply(i < std::size(steps) ? steps[i].reply : R"({"ok":false})");
  });
  StartLink();
  // One poll more than there are rows, because the last row is judged by the poll after it: 12
  // rows need 13 polls.
  ASSERT_TRUE(svc.WaitOp("poll", std::size(steps) + 1, 15000));
  link.Stop();

  auto got = svc.Requests("poll");
  // The first poll precedes every poll reply and so shows the starting values.
  EXPECT_EQ(PollBody(got[0]), R"("seq":0,"log":0,"bindv":-1)");
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].reply);
    EXPECT_EQ(PollBody(got[i + 1]), steps[i].next);
  }
  std::vector<net::TermLink::Reply> inbox = link.TakeInbox();
  std::size_t k = 0;
  for (const Step& s : steps) {
    // k advances only over stored rows, so a refused reply that got into the inbox would shift the
    // entries and leave k short of inbox.size().
    if (!s.stored) continue;
    ASSERT_LT(k, inbox.size());
    EXPECT_EQ(inbox[k].name, "poll");
    net::Json want;
    net::Json::Parse(s.reply, want);
    EXPECT_EQ(inbox[k].json.members.size(), want.members.size()) << s.reply;
    ++k;
  }
  EXPECT_EQ(k, inbox.size());
  EXPECT_TRUE(link.TakeInbox().empty());
}

TEST_F(TermLinkTest, RequestsQueuedBeforePairingAreDiscarded) {
  std::atomic<bool> accept{false};
  Set("pair",
      [&](const SideRequest&) { return test::SideReply(accept ? R"({"ok":true,"tok":"K1"})" : R"({"ok":false})"); });
  StartLink();
  // Submitted after the start, since starting empties the queue by itself and would hide what is
  // tested here. It must vanish because pairing is still being refused.
  link.Submit("press", "\"k\":1");
  ASSERT_TRUE(svc.WaitOp("pair", 2, 4000));
  accept = true;
  ASSERT_TRUE(svc.WaitOp("poll", 1, 4000));
  link.Submit("press", "\"k\":2");
  link.Submit("bye", "");
  ASSERT_EQ(NextAfter("bye").op, "poll");  // the reply to "bye" is in the inbox by now
  link.Stop();
  auto press = svc.Requests("press");
  ASSERT_EQ(press.size(), 1u);
  // The submitted text is spliced in after the token. With empty text, as for "bye", no comma is
  // left behind.
  EXPECT_EQ(press[0].text, R"({"op":"press","tok":"K1","k":2})");
  EXPECT_EQ(svc.Requests("bye")[0].text, R"({"op":"bye","tok":"K1"})");
  auto inbox = link.TakeInbox();
  std::vector<std::string> names;
  for (const auto& r : inbox)
    if (r.name != "poll") names.push_back(r.name + "=" + r.json["did"].str());
  EXPECT_EQ(names, (std::vector<std::string>{"press=press", "bye=bye"}));
}

TEST_F(TermLinkTest, PollFollowsARequestAtOnceExceptDeckpos) {
  struct Case {
    const char* op;
    bool immediate;
  };
  // "deckpos" is the exception: the poll after it keeps its distance instead of following at once.
  const Case cases[] = {{"press", true}, {"deckmap", true}, {"deckpos", false}};
  clock.SetScale(kTimingScale / 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    // Queued while the second poll is being answered: sent on the pass after it.
    auto polls = std::make_shared<std::atomic<int>>(0);
    // The handler owns a share of the counter, so the counter lives as long as the handler does,
    // and each case starts again from 0.
    Set("poll", [&, polls](const SideRequest&) {
      if ((*polls)++ == 1) link.Submit(c.op, "\"x\":1");
      return test::SideReply(R"({"ok":true})");
    });
    // Forgets the previous case's requests; otherwise NextAfter could match an old one.
    svc.Clear();
    StartLink();
    SideRequest next = NextAfter(c.op);
    link.Stop();
    ASSERT_EQ(next.op, "poll");
    const double gap = next.at - svc.Requests(c.op)[0].at;
    if (c.immediate) {
      EXPECT_LT(gap, 0.3);
    } else {
      EXPECT_GT(gap, 0.3);
    }
  }
}

TEST_F(TermLinkTest, ReloadAsksForTheWholePage) {
  Reply("poll", R"({"ok":true,"term":{},"seq":4})");
  Reply("press", R"({"ok":true,"reload":true})");
  StartLink();
  // The second poll shows that the first reply, with its sequence 4, has been handled.
  ASSERT_TRUE(svc.WaitOp("poll", 2, 4000));
  // From here polls carry no "term", so no poll reply can overwrite the -1 that the reload is
  // expected to set.
  Reply("poll", R"({"ok":true})");
  link.Submit("press", "\"k\":3");
  SideRequest next = NextAfter("press");
  link.Stop();
  EXPECT_EQ(PollBody(next), R"("seq":-1,"log":0,"bindv":-1)");
}

// A request without a usable answer still gives the window an answer.
TEST_F(TermLinkTest, UnansweredRequestGivesNoAnswer) {
  struct Case {
    const char* name;
    std::function<SideAnswer()> reply;
    const char* then;  // what the link does next
    bool newConn;
  };
  // A dropped or stalled reply costs the connection, so the next poll comes over a new one. Text
  // that is not JSON still arrives as a whole frame and keeps the connection. "auth" keeps it too
  // but makes the link pair again, even though the reply says ok.
  const Case cases[] = {
      {"dropped", [] { return test::SideDrop(); }, "poll", true},
      {"stalled", [] { return test::SideSilent(); }, "poll", true},
      {"not json", [] { return test::SideReply("No."); }, "poll", false},
      {"auth", [] { return test::SideReply(R"({"ok":true,"auth":true})"); }, "pair", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set("press", [&](const SideRequest&) { return c.reply(); });
    svc.Clear();
    StartLink();
    ASSERT_TRUE(svc.WaitOp("poll", 1, 4000));
    // Taken while the link is up, as a baseline: a later request with a higher conn came over a
    // connection opened since.
    const int conns = svc.Connections();
    link.Submit("press", "\"k\":1");
    SideRequest next = NextAfter("press");
    std::vector<net::TermLink::Reply> inbox;
    ASSERT_TRUE(test::PollUntil(
        [&] {
          // TakeInbox empties the inbox, so each try must save the press answer it finds; poll
          // replies taken along with it are dropped.
          for (auto& r : link.TakeInbox())
            if (r.name == "press") inbox.push_back(std::move(r));
          return !inbox.empty();
        },
        4000));
    link.Stop();
    EXPECT_EQ(next.op, c.then);
    EXPECT_EQ(next.conn > conns, c.newConn);
    const net::Json& j = inbox[0].json;
    // The substitute answer has exactly these two members in this order, whatever the service
    // sent.
    ASSERT_EQ(j.members.size(), 2u);
    EXPECT_EQ(j.members[0].first, "ok");
    EXPECT_EQ(j.members[0].second.type, 1);
    EXPECT_FALSE(j.members[0].second.b);
    EXPECT_EQ(j.members[1].first, "msg");
    EXPECT_EQ(j.members[1].second.str(), "No answer.");
  }
}

TEST_F(TermLinkTest, RePairingKeepsTheLogMarkAndResetsBindings) {
  std::atomic<int> polls{0};
  Set("poll", [&](const SideRequest&) {
    // The first reply sets all three marks, the second demands a new pairing, and the rest change
    // nothing, so the poll after the pairing shows what survived.
    switch (polls++) {
      case 0: return test::SideReply(R"({"ok":true,"lines":[[15]],"bindv":6,"term":1,"seq":3})");
      case 1: return test::SideReply(R"({"ok":true,"auth":true})");
      default: return test::SideReply(R"({"ok":true})");
    }
  });
  StartLink();
  ASSERT_TRUE(svc.WaitOp("poll", 3, 6000));
  link.Stop();
  auto got = svc.Requests();
  std::vector<std::string> seen;
  for (const auto& r : got) seen.push_back(r.op);
  ASSERT_GE(seen.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 5),
            (std::vector<std::string>{"pair", "poll", "poll", "pair", "poll"}));
  EXPECT_EQ(PollBody(got[2]), R"("seq":3,"log":15,"bindv":6)");
  // Sequence and log mark outlive the new pairing, while bindv falls from 6 back to its starting
  // value of -1.
  EXPECT_EQ(PollBody(got[4]), R"("seq":3,"log":15,"bindv":-1)");
}

TEST_F(TermLinkTest, InboxKeepsTheNewest200) {
  // At half a second a poll, 230 polls take about 115 s on the clock, a little over 1 s of real
  // time at this rate.
  clock.SetScale(100);
  std::atomic<int> n{0};
  Set("poll", [&](const SideRequest&) { return test::SideReply(R"({"ok":true,"n":)" + std::to_string(n++) + "}"); });
  StartLink();
  ASSERT_TRUE(svc.WaitOp("poll", 230, 20000));
  link.Stop();
  auto inbox = link.TakeInbox();
  ASSERT_EQ(inbox.size(), net::TermLink::kInboxMax);
  const int first = static_cast<int>(inbox[0].json["n"].num);
  // When poll 230 arrives, replies 0 to 228 have been handled, so with 200 kept the oldest is 29;
  // the bound allows one less.
  EXPECT_GE(first, 28);                                            // the oldest replies went
  // The last reply made has number n - 1. Stopping may lose it on the way, which leaves n - 2.
  EXPECT_GE(static_cast<int>(inbox.back().json["n"].num), n - 2);  // the newest stayed
  // Consecutive numbers show that the cut took entries from the front only.
  for (std::size_t i = 0; i < inbox.size(); ++i) EXPECT_EQ(inbox[i].json["n"].num, first + static_cast<int>(i));
}

// Only a stored poll reply cuts the inbox: the answer to a request is added to a full inbox
// without dropping anything.
TEST_F(TermLinkTest, RequestReplyDoesNotCutAFullInbox) {
  clock.SetScale(100);
  const int kStored = 205;
  std::atomic<int> n{0};
  Set("poll", [&](const SideRequest&) {
    const int i = n++;
    return test::SideReply(i < kStored ? R"({"ok":true,"n":)" + std::to_string(i) + "}" : R"({"ok":false})");
  });
  StartLink();
  // Two polls past the stored ones: the inbox is full by then and a refused reply has been handled
  // without changing it.
  ASSERT_TRUE(svc.WaitOp("poll", kStored + 2, 20000));
  link.Submit("deckpos", "\"d\":1");
  ASSERT_EQ(NextAfter("deckpos").op, "poll");  // the deckpos reply is in the inbox by now
  link.Stop();
  auto inbox = link.TakeInbox();
  ASSERT_EQ(inbox.size(), net::TermLink::kInboxMax + 1);
  // With 200 kept out of 0 to 204, the polls left are 5 to 204, and the deckpos answer comes after
  // them as entry 201.
  EXPECT_EQ(inbox[0].json["n"].num, kStored - static_cast<int>(net::TermLink::kInboxMax));
  EXPECT_EQ(inbox[net::TermLink::kInboxMax - 1].json["n"].num, kStored - 1);
  EXPECT_EQ(inbox.back().name, "deckpos");
}

TEST_F(TermLinkTest, StartEmptiesRequestsAndInboxAndResetsTheSequence) {
  Reply("poll", R"({"ok":true,"term":1,"seq":5})");
  StartLink();
  ASSERT_TRUE(svc.WaitOp("poll", 2, 4000));
  link.Stop();
  EXPECT_EQ(link.sequence, 5);
  // The link is stopped, so this waits in the queue until the next start throws it away.
  link.Submit("press", "\"k\":1");
  svc.Clear();
  // Refused pairing holds the restarted link back from polling, so the sequence and the inbox can
  // be checked before a reply changes them.
  Reply("pair", R"({"ok":false})");
  StartLink();
  EXPECT_EQ(link.sequence, 0);
  EXPECT_TRUE(link.TakeInbox().empty());
  Reply("pair", R"({"ok":true,"tok":"K1"})");
  // By the second poll a surviving press would have had its turn to be sent.
  ASSERT_TRUE(svc.WaitOp("poll", 2, 6000));
  link.Stop();
  EXPECT_TRUE(svc.Requests("press").empty());
  EXPECT_EQ(PollBody(svc.Requests("poll")[0]), R"("seq":0,"log":0,"bindv":-1)");
}

TEST_F(TermLinkTest, FaultsAtEveryStepLoseTheLinkAndRecover) {
  clock.SetScale(50);  // no timing is checked here
  const Fault faults[] = {
      {"drop", [] { return test::SideDrop(); }},
      {"stall", [] { return test::SideSilent(); }},
      {"garbage", [] { return test::SideGarbage(); }},
      {"split then silence",
       [] {
         // Cuts the reply in two and drops the second part, so the link gets the start of a frame
         // and waits for the rest.
         SideAnswer a = test::SideSplit(R"({"ok":true})", 2, 0);
         a.writes.pop_back();
         return a;
       }},
  };
  const char* steps[] = {"pair", "poll", "press"};
  for (const Fault& f : faults) {
    for (const char* step : steps) {
      SCOPED_TRACE(std::string(f.name) + " at " + step);
      // The good reply to "pair" needs the token, as the polls after it must carry one.
      FailOnce(step, f.answer, std::string(step) == "pair" ? R"({"ok":true,"tok":"K1"})" : R"({"ok":true})");
      svc.Clear();
      StartLink();
      if (std::string(step) == "press") {
        // A request queued before pairing would be discarded and the fault never reached, so press
        // waits for the first poll.
        ASSERT_TRUE(svc.WaitOp("poll", 1, 20000));
        link.Submit("press", "");
      }
      // The loss must be seen first, because "linked" alone would also hold if the fault had done
      // nothing.
      ASSERT_TRUE(test::PollUntil([&] { return link.Status() == "link lost"; }, 20000));
      ASSERT_TRUE(Restore("poll"));
      EXPECT_EQ(link.Status(), "linked");
      EXPECT_TRUE(link.paired);
      link.Stop();
      if (std::string(step) == "press") {
        bool noAnswer = false;
        for (const auto& r : link.TakeInbox()) noAnswer |= r.name == "press" && r.json["msg"].str() == "No answer.";
        EXPECT_TRUE(noAnswer);
      }
      // Gives the op its default answer again, so the next pair of fault and step starts
      // unaffected.
      Unset(step);
    }
  }
}

TEST(TermLinkStop, ReturnsPromptly) {
  test::Blackhole hole;
  ASSERT_TRUE(hole.Open());
  test::FakeSideService stall;
  stall.On(net::TermLink::kId, [](const SideRequest&) { return test::SideSilent(); });
  ASSERT_TRUE(stall.Start());
  // Three places to be stuck: a connect that stays pending, a port that fails quickly and leaves
  // the link between tries, and a peer that accepts but never answers.
  const int ports[] = {hole.Port(), test::DeadPort(), stall.Port()};
  for (int port : ports) {
    SCOPED_TRACE(port);
    net::TermLink link;
    link.Start("127.0.0.1", port, "bob");
    // Gives the thread time to get into its wait, so that Stop has to interrupt something.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(link.running);
    auto t0 = Steady::now();
    link.Stop();
    EXPECT_LT(test::MsSince(t0), 200);
    EXPECT_FALSE(link.running);
  }
}

// ---- the seams without a thread ----

TEST(TermLinkSeam, DeliverActsAsTheThreadAndTheQueueReadsBack) {
  // Never started, so nothing but this test touches the queue and the inbox.
  net::TermLink link;
  link.Submit("key", R"("k":"a")");
  link.Submit("deckpos", "");
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  const Pairs queued{{"key", R"("k":"a")"}, {"deckpos", ""}};
  EXPECT_EQ(link.TestQueued(), queued);
  EXPECT_EQ(link.TestQueued(), queued) << "reading back leaves the queue";
  // A poll whose newest alone counts replaces its waiting one and goes last; other requests keep their places.
  link.Submit("deckmap", R"("lv":2)");
  link.SubmitLatest("deckpos", R"("n":2)");
  link.SubmitLatest("deckpos", R"("n":3)");
  EXPECT_EQ(link.TestTakeQueued(), (Pairs{{"key", R"("k":"a")"}, {"deckmap", R"("lv":2)"}, {"deckpos", R"("n":3)"}}));
  EXPECT_TRUE(link.TestQueued().empty()) << "taken";
  link.SubmitLatest("deckpos", "");
  EXPECT_EQ(link.TestQueued(), (Pairs{{"deckpos", ""}})) << "one already taken is not replaced";

  // Text that does not parse is reported as false and leaves no entry, so only the three good
  // replies are counted below.
  EXPECT_FALSE(link.TestDeliver("poll", "{bad"));
  EXPECT_TRUE(link.TakeInbox().empty());

  ASSERT_TRUE(link.TestDeliver("poll", R"({"ok":true,"term":{"t":1},"seq":7})"));
  EXPECT_EQ(link.sequence, 7) << "a poll with a page takes its sequence";
  ASSERT_TRUE(link.TestDeliver("poll", R"({"ok":true,"seq":9})"));
  EXPECT_EQ(link.sequence, 7) << "without a page the sequence stays";
  ASSERT_TRUE(link.TestDeliver("key", R"({"ok":true,"reload":true})"));
  EXPECT_EQ(link.sequence, -1) << "a reply asking for a reload";
  std::vector<net::TermLink::Reply> got = link.TakeInbox();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].name, "poll");
  EXPECT_EQ(got[0].json["seq"].num, 7);
  EXPECT_EQ(got[2].name, "key");
  EXPECT_TRUE(link.TakeInbox().empty());

  // Poll replies cut the inbox to the newest kInboxMax; other replies do not.
  for (int i = 0; i < int(net::TermLink::kInboxMax) + 5; ++i)
    ASSERT_TRUE(link.TestDeliver("key", R"({"n":)" + std::to_string(i) + "}"));
  EXPECT_EQ(link.TakeInbox().size(), net::TermLink::kInboxMax + 5);
  for (int i = 0; i < int(net::TermLink::kInboxMax) + 5; ++i)
    ASSERT_TRUE(link.TestDeliver("poll", R"({"n":)" + std::to_string(i) + "}"));
  got = link.TakeInbox();
  ASSERT_EQ(got.size(), net::TermLink::kInboxMax);
  // Numbers 0 to kInboxMax + 4 were delivered, so dropping the five oldest leaves 5 in front.
  // These polls have no "ok" member and are stored all the same.
  EXPECT_EQ(got.front().json["n"].num, 5);
}

}  // namespace
