/*
 * Runs a PcdLink against a fake service and checks both ends: the text and timing of its requests,
 * and what its caller reads back as state, answer, status and window flag. A test sets the
 * replies, calls Make, then StartLink, and waits until the service has seen enough requests.
 * Handlers run beside the test thread, so what both touch is atomic or under a mutex. The last
 * test calls the link's own test entry points without starting it.
 */
#include "net/PcdLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <thread>

#include "tests/support/FakeSideService.h"
#include "tests/support/LinkFixture.h"

namespace {

using test::SideAnswer;
using test::SideRequest;
using Steady = std::chrono::steady_clock;

std::int64_t WallMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A device service: hands out the token "P1" on "watch", answers "state" with a page and
// every action with ok, unless the test gives an op its own handler.
class PcdLinkTest : public test::LinkFixture {
 protected:
  PcdLinkTest() : LinkFixture({net::PcdLink::kDeviceId, net::PcdLink::kRepairId}) {}
  // The tests stop the link themselves when they reach their end, so Stop has to bear a second
  // call. The check covers a test that ended before Make.
  void TearDown() override {
    if (link) link->Stop();
    LinkFixture::TearDown();
  }

  SideAnswer Default(const SideRequest& r) override {
    if (r.op == "watch") return test::SideReply(R"({"ok":true,"tok":"P1"})");
    if (r.op == "state") return test::SideReply(R"({"ok":true,"page":"home"})");
    return test::SideReply(R"({"ok":true})");
  }

  // A second call destroys the link before it, so the loops stop each one first; a reference
  // returned earlier is dead from then on.
  net::PcdLink& Make(net::u32 id = net::PcdLink::kDeviceId) {
    link = std::make_unique<net::PcdLink>(id, Options());
    return *link;
  }
  void StartLink() { link->Start("127.0.0.1", svc.Port(), "bob"); }

  std::string TakeAnswer(bool& ok) {
    std::string text;
    test::PollUntil([&] { return link->TakeMsg(text, ok); }, 20000);
    return text;
  }

  std::unique_ptr<net::PcdLink> link;
};

TEST_F(PcdLinkTest, ActionsWaitForTheTokenThenGoOnePerPassWithRid) {
  clock.SetScale(kTimingScale);
  // `gave` notes what each reply really held, so the gaps can be judged even if this switch falls
  // close to a watch.
  std::atomic<bool> give{false};
  std::vector<bool> gave;  // per watch: whether its reply carried the token
  Set("watch", [&](const SideRequest&) {
    std::lock_guard<std::mutex> lock(mu);
    gave.push_back(give);
    return test::SideReply(gave.back() ? R"({"ok":true,"tok":"P1"})" : R"({"ok":true})");
  });
  Make();
  const std::int64_t before = WallMs();
  StartLink();
  link->Act("\"a\":\"buy\",\"n\":2");
  link->Act("\"a\":\"sell\"");
  ASSERT_TRUE(svc.WaitOp("watch", 2, 4000));
  EXPECT_TRUE(svc.Requests("act").empty());
  give = true;
  ASSERT_TRUE(svc.WaitOp("act", 2, 4000));
  const std::int64_t after = WallMs();
  ASSERT_TRUE(svc.WaitOp("watch", 4, 8000));
  link->Stop();
  std::vector<bool> gaveCopy;
  {
    std::lock_guard<std::mutex> lock(mu);
    gaveCopy = gave;
  }

  auto acts = svc.Requests("act");
  ASSERT_EQ(acts.size(), 2u);
  // Matches for example {"op":"act","tok":"P1","rid":"1700000000000x2","a":"sell"}: milliseconds,
  // "x", the running number of the action, then the caller's text unchanged. The pattern itself
  // contains )" and so needs its own delimiter.
  const std::regex rid(R"re(\{"op":"act","tok":"P1","rid":"(\d+)x(\d)",(.*)\})re");
  const char* rest[] = {R"("a":"buy","n":2)", R"("a":"sell")"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(acts[i].text);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(acts[i].text, m, rid));
    const std::int64_t ms = std::stoll(m[1].str());
    // Both bounds are wall time, so the id must carry real time although the fixture's clock runs
    // scaled.
    EXPECT_GE(ms, before);
    EXPECT_LE(ms, after);
    EXPECT_EQ(m[2].str(), std::to_string(i + 1));
    EXPECT_EQ(m[3].str(), rest[i]);
  }
  EXPECT_GE(acts[1].at - acts[0].at, 0.05);  // not in the same pass

  // Watch every 1.5 s without a token, every 3 s with one; never with "tok".
  auto watches = svc.Requests("watch");
  for (std::size_t i = 0; i < watches.size(); ++i) {
    EXPECT_EQ(watches[i].text, R"({"op":"watch","acct":"bob"})");
    if (i < 2) continue;
    const double gap = watches[i].at - watches[i - 1].at;
    // The reply to a watch sets the wait before the next. With replies none, none, token, watch 2
    // comes 1.5 s after watch 1, and watch 3 comes 3 s after watch 2.
    const double want = gaveCopy[i - 1] ? 3.0 : 1.5;
    EXPECT_GE(gap, want - kSlack) << i;
    EXPECT_LT(gap, want + 0.5) << i;
  }
}

TEST_F(PcdLinkTest, AnswerToEachAction) {
  struct Case {
    const char* name;
    std::function<SideAnswer()> reply;
    const char* text;
    bool ok;
  };
  // Lines beat "msg", and a line that is no string becomes an empty one. Without usable text the
  // link puts in "Done." or "That didn't work.", by whether "ok" is truthy: 1 counts, a missing
  // "ok" does not. Unreadable JSON, "auth" and a dropped connection share one text and are
  // failures, even with "ok" true.
  const Case cases[] = {
      {"ok", [] { return test::SideReply(R"({"ok":true})"); }, "Done.", true},
      {"not ok", [] { return test::SideReply(R"({"ok":false})"); }, "That didn't work.", false},
      {"no ok", [] { return test::SideReply(R"({"msg":""})"); }, "That didn't work.", false},
      {"msg", [] { return test::SideReply(R"({"ok":1,"msg":"Bought."})"); }, "Bought.", true},
      {"msg not ok", [] { return test::SideReply(R"({"ok":false,"msg":"Too poor."})"); }, "Too poor.", false},
      {"msg not a string", [] { return test::SideReply(R"({"ok":true,"msg":5})"); }, "Done.", true},
      {"lines", [] { return test::SideReply(R"({"ok":true,"msg":"x","lines":["a","b"]})"); }, "a\nb", true},
      {"lines with a number", [] { return test::SideReply(R"({"ok":false,"lines":["a",5,"c"]})"); }, "a\n\nc", false},
      {"empty lines", [] { return test::SideReply(R"({"ok":true,"lines":[]})"); }, "Done.", true},
      {"not json", [] { return test::SideReply("Done"); }, "No answer from the PCD network.", false},
      {"auth", [] { return test::SideReply(R"({"ok":true,"auth":true,"msg":"x"})"); },
       "No answer from the PCD network.", false},
      {"dropped", [] { return test::SideDrop(); }, "No answer from the PCD network.", false},
      {"split", [] { return test::SideSplit(R"({"ok":true,"msg":"In parts."})", 4, 5); }, "In parts.", true},
  };
  std::atomic<int> which{0};
  Set("act", [&](const SideRequest&) { return cases[which].reply(); });
  Make();
  StartLink();
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].name);
    which = i;
    link->Act("\"a\":\"go\"");
    // Starts as the opposite of the expected value, so a flag that TakeMsg leaves alone fails the
    // check.
    bool ok = !cases[i].ok;
    EXPECT_EQ(TakeAnswer(ok), cases[i].text);
    EXPECT_EQ(ok, cases[i].ok);
    std::string again;
    EXPECT_FALSE(link->TakeMsg(again, ok));
  }
  link->Stop();
  // The auth reply dropped the token: a watch had to bring a new one before the next action.
  auto got = svc.Requests();
  int acts = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i].op != "act") continue;
    if (std::string(cases[acts++].name) == "auth" && i + 1 < got.size()) { EXPECT_EQ(got[i + 1].op, "watch"); }
  }
  // The exact count also shows that the action whose connection was dropped is not sent again
  // after reconnecting.
  EXPECT_EQ(acts, static_cast<int>(std::size(cases)));
}

TEST_F(PcdLinkTest, WatchCanOpenTheWindowAndSwitchTheDeviceOff) {
  std::atomic<int> n{0};
  Set("watch", [&](const SideRequest&) {
    switch (n++) {
      case 0: return test::SideReply(R"({"ok":true,"tok":"P1","open":true})");
      case 1: return test::SideReply(R"({"ok":true,"tok":"P1"})");
      default: return test::SideReply(R"({"ok":true,"tok":"P1","off":true,"why":"stunned"})");
    }
  });
  Make();
  const std::uint64_t c0 = link->Counter();
  StartLink();
  ASSERT_TRUE(test::PollUntil([&] { return link->open.load(); }, 4000));
  EXPECT_TRUE(link->open.exchange(false));
  EXPECT_FALSE(link->open.exchange(false));
  ASSERT_TRUE(svc.WaitOp("watch", 3, 8000));
  net::Json state;
  // The service sees the third watch before the link has its reply, so this polls on. Start
  // accounts for one step of the counter, the "off" reply for the next.
  ASSERT_TRUE(test::PollUntil([&] { return link->State(state) >= c0 + 2; }, 4000));
  link->Stop();
  EXPECT_TRUE(state["off"].truthy());
  EXPECT_EQ(state["why"].str(), "stunned");
  EXPECT_FALSE(link->open);
}

TEST_F(PcdLinkTest, StateOnlyWhileTheWindowIsShown) {
  clock.SetScale(kTimingScale);
  Make();
  StartLink();
  ASSERT_TRUE(svc.WaitOp("watch", 3, 8000));  // 4.5 s with a token and hidden
  EXPECT_TRUE(svc.Requests("state").empty());
  const double shown = test::ClockSeconds(clock);
  link->active = true;
  ASSERT_TRUE(svc.WaitOp("state", 3, 8000));
  // Hidden for half a second, well within the 3 s rhythm: shown again, it asks at once.
  link->active = false;
  const double hiddenAt = test::ClockSeconds(clock);
  ASSERT_TRUE(test::PollUntil([&] { return test::ClockSeconds(clock) > hiddenAt + 0.5; }, 4000));
  // Serves as an index below: with 3 requests so far, states[3] is the first after the window is
  // shown again.
  const std::size_t hidden = svc.Requests("state").size();
  const double again = test::ClockSeconds(clock);
  link->active = true;
  ASSERT_TRUE(svc.WaitOp("state", hidden + 1, 8000));
  link->Stop();
  auto states = svc.Requests("state");
  EXPECT_EQ(states[0].text, R"({"op":"state","tok":"P1"})");
  EXPECT_LT(states[0].at - shown, 0.3);       // the next pass after showing it
  EXPECT_LT(states[hidden].at - again, 0.3);  // and again after hiding and showing it
  // Only the first three requests surely fall within the first, unbroken showing. The cut has to
  // follow the use of states[hidden], which it removes.
  states.resize(3);
  for (std::size_t i = 1; i < states.size(); ++i) {
    EXPECT_GE(states[i].at - states[i - 1].at, 3.0 - kSlack);
    EXPECT_LT(states[i].at - states[i - 1].at, 3.5);
  }
  net::Json state;
  link->State(state);
  EXPECT_EQ(state["page"].str(), "home");
}

// Whether a state request follows an action at once.
TEST_F(PcdLinkTest, StateAfterAnAction) {
  clock.SetScale(kTimingScale);
  struct Case {
    net::u32 id;
    bool stateInReply;
    bool immediate;
  };
  // Only the repair link asks for a fresh state at once, and only if the reply to the action held
  // none. Otherwise the next request keeps to its usual rhythm.
  const Case cases[] = {
      {net::PcdLink::kRepairId, false, true},
      {net::PcdLink::kRepairId, true, false},
      {net::PcdLink::kDeviceId, false, false},
      {net::PcdLink::kDeviceId, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + (c.stateInReply ? " with state" : ""));
    Reply("act", c.stateInReply ? R"({"ok":true,"state":{"page":"after"}})" : R"({"ok":true})");
    svc.Clear();
    Make(c.id);
    link->active = true;
    StartLink();
    ASSERT_TRUE(svc.WaitOp("state", 1, 4000));
    const std::uint64_t before = link->Counter();
    link->Act("\"a\":\"fix\"");
    ASSERT_TRUE(svc.WaitOp("act", 1, 4000));
    const double actAt = svc.Requests("act")[0].at;
    ASSERT_TRUE(svc.WaitOp("state", 2, 8000));
    link->Stop();
    // The action goes out soon after the first state request and a regular one follows 3 s after
    // the last, so more than 1 s means no follow-up.
    const double gap = svc.Requests("state")[1].at - actAt;
    if (c.immediate)
      EXPECT_LT(gap, 0.3);
    else
      EXPECT_GT(gap, 1.0);
    if (c.stateInReply) {
      net::Json state;
      // The state in the reply is a step of its own; replies to state requests can add more.
      EXPECT_GE(link->State(state), before + 1);
    }
  }
}

// The window stays hidden, so no "state" request goes out and the page can only come from the
// action's reply. It is read right after the answer is taken, so it must be stored by then.
TEST_F(PcdLinkTest, StateReplyFromTheActionReplacesTheState) {
  Reply("act", R"({"ok":true,"state":{"page":"after"}})");
  Make();
  StartLink();
  link->Act("\"a\":\"fix\"");
  bool ok = false;
  EXPECT_EQ(TakeAnswer(ok), "Done.");
  net::Json state;
  link->State(state);
  link->Stop();
  EXPECT_EQ(state["page"].str(), "after");
}

TEST_F(PcdLinkTest, StartResetsStateActionsAndAnswer) {
  Set("act", [](const SideRequest&) { return test::SideReply(R"({"ok":true,"state":{"p":1}})"); });
  Make();
  StartLink();
  link->Act("\"a\":\"one\"");
  ASSERT_TRUE(svc.WaitOp("act", 1, 4000));
  ASSERT_TRUE(test::PollUntil(
      [&] {
        net::Json s;
        link->State(s);
        return s["p"].num == 1;
      },
      2000));
  link->Stop();
  link->Act("\"a\":\"stale\"");
  const std::uint64_t c0 = link->Counter();
  svc.Clear();
  StartLink();
  net::Json s;
  // The restart itself counts as one change, so a caller that watches the counter notices that the
  // state has become empty (type 0).
  EXPECT_EQ(link->State(s), c0 + 1);
  EXPECT_EQ(s.type, 0);
  std::string text;
  bool ok;
  EXPECT_FALSE(link->TakeMsg(text, ok));
  // The first watch brings the token, so a surviving action would have gone out well before the
  // second, 3 s later.
  ASSERT_TRUE(svc.WaitOp("watch", 2, 8000));
  link->Stop();
  EXPECT_TRUE(svc.Requests("act").empty());
}

TEST_F(PcdLinkTest, FaultsAtEveryStepLoseTheLinkAndRecover) {
  clock.SetScale(50);  // no timing is checked here
  const Fault faults[] = {
      {"drop", [] { return test::SideDrop(); }},
      {"stall", [] { return test::SideSilent(); }},
      {"garbage", [] { return test::SideGarbage(); }},
      {"other id then silence", [] { return test::SideReply("{}", 1986); }},
  };
  const char* steps[] = {"watch", "state", "act"};
  for (const Fault& f : faults) {
    for (const char* step : steps) {
      SCOPED_TRACE(std::string(f.name) + " at " + step);
      // The last argument is the proper answer once the fault is over. For "watch" it must carry
      // the token, without which no action goes out.
      FailOnce(step, f.answer, std::string(step) == "watch" ? R"({"ok":true,"tok":"P1"})" : R"({"ok":true})");
      svc.Clear();
      Make();
      link->active = true;
      StartLink();
      if (std::string(step) == "act") link->Act("\"a\":\"go\"");
      ASSERT_TRUE(test::PollUntil([&] { return link->Status() == "link lost"; }, 20000));
      if (std::string(step) == "act") {
        bool ok = true;
        EXPECT_EQ(TakeAnswer(ok), "No answer from the PCD network.");
        EXPECT_FALSE(ok);
      }
      ASSERT_TRUE(Restore("state"));
      EXPECT_EQ(link->Status(), "linked");
      link->Stop();
      Unset(step);
    }
  }
}

TEST_F(PcdLinkTest, BadJsonKeepsTheConnection) {
  // Broken JSON in a properly framed reply costs only that reply, unlike the faults above: both
  // requests run over one connection and the state stays empty.
  Reply("state", "{\"page\":");
  Make();
  link->active = true;
  StartLink();
  ASSERT_TRUE(svc.WaitOp("state", 2, 8000));
  link->Stop();
  EXPECT_EQ(svc.Connections(), 1);
  EXPECT_EQ(link->Status(), "linked");
  net::Json s;
  link->State(s);
  EXPECT_EQ(s.type, 0);
}

TEST(PcdLinkStop, ReturnsPromptly) {
  test::Blackhole hole;
  ASSERT_TRUE(hole.Open());
  test::FakeSideService stall;
  stall.On(net::PcdLink::kDeviceId, [](const SideRequest&) { return test::SideSilent(); });
  ASSERT_TRUE(stall.Start());
  const int ports[] = {hole.Port(), test::DeadPort(), stall.Port()};
  for (int port : ports) {
    SCOPED_TRACE(port);
    net::PcdLink link(net::PcdLink::kDeviceId);
    link.Start("127.0.0.1", port, "bob");
    // Gives the thread time to get into its connect or its wait for an answer, so that Stop has
    // something to break off.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(link.running);
    auto t0 = Steady::now();
    link.Stop();
    EXPECT_LT(test::MsSince(t0), 200);
    EXPECT_FALSE(link.running);
  }
}

// ---- the seams without a thread ----

TEST(PcdLinkSeam, StateAnswerAndQueueAsTheThreadLeavesThem) {
  // Never started, so no thread empties the queue or moves the counter meanwhile.
  net::PcdLink link(net::PcdLink::kRepairId);
  const std::uint64_t start = link.Counter();
  EXPECT_FALSE(link.TestState("nope"));
  EXPECT_EQ(link.Counter(), start);
  ASSERT_TRUE(link.TestState(R"({"ok":true,"page":"home"})"));
  EXPECT_EQ(link.Counter(), start + 1);
  net::Json state;
  EXPECT_EQ(link.State(state), start + 1);
  EXPECT_EQ(state["page"].s, "home");

  std::string text;
  bool ok = true;
  EXPECT_FALSE(link.TakeMsg(text, ok));
  link.TestAnswer("Repaired.", false);
  ASSERT_TRUE(link.TakeMsg(text, ok));
  EXPECT_EQ(text, "Repaired.");
  EXPECT_FALSE(ok);
  EXPECT_FALSE(link.TakeMsg(text, ok)) << "taken once";

  link.Act(R"("action":"fix","slot":2)");
  link.Act(R"("action":"scan")");
  const std::vector<std::string> queued{R"("action":"fix","slot":2)", R"("action":"scan")"};
  EXPECT_EQ(link.TestQueued(), queued);
  // Read twice, since looking at the queue must not take anything out of it.
  EXPECT_EQ(link.TestQueued(), queued);
}

}  // namespace
