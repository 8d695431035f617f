/*
 * Drives net::SideLink, a client that asks for a seat with "watch" and then polls and sends queued
 * orders on its own thread, against a scripted service. In most tests the service gets its answers
 * per op, the link is started, the test waits for a request or a stored reply, and the recorded
 * requests are then compared as exact JSON text. The service log is cleared before a restart, so
 * that index 0 is the new link's watch. What the link learns from a reply (seat, token, mode,
 * numbered copies) is read through its public members. The last tests store replies and take
 * queued orders directly, without a thread.
 */
#include "net/SideLink.h"

#include <gtest/gtest.h>
#include <atomic>

#include <chrono>
#include <thread>

#include "core/Log.h"
#include "tests/support/FakeSideService.h"
#include "tests/support/LinkFixture.h"

namespace {

using test::SideAnswer;
using test::SideRequest;
using Steady = std::chrono::steady_clock;

// The seat and the token are separate facts in this reply: "seat" sets the seated flag, while
// "tok" is the text that later requests must carry. "mode" is what Mode() returns.
const char kSeat[] = R"({"ok":true,"seat":true,"mode":"armrest","tok":"T1"})";

// A fleet-command service: seats the player on "watch" and answers everything else with ok,
// unless the test gives an op its own handler.
class SideLinkTest : public test::LinkFixture {
 protected:
  SideLinkTest() : LinkFixture({net::SideLink::kId}) {}
  void TearDown() override {
    // The link is stopped before the fixture is taken down, so its thread no longer uses the
    // service by then. This also covers a test that left early on a failed ASSERT; after a test's
    // own Stop it is a second call.
    link.Stop();
    LinkFixture::TearDown();
  }

  SideAnswer Default(const SideRequest& r) override {
    if (r.op == "watch") return test::SideReply(kSeat);
    if (r.op == "station" || r.op == "state") return test::SideReply(R"({"ok":true,"v":"st"})");
    // The op is echoed in "did", so a test can tell which request a stored reply belongs to:
    // "select" gives {"ok":true,"did":"select"}. There is no "seat" key here, and a reply without
    // one leaves the player seated.
    return test::SideReply(R"({"ok":true,"did":")" + r.op + "\"}");
  }

  void StartLink(const std::string& account = "ann") { link.Start("127.0.0.1", svc.Port(), account); }

  // Requests from index `from` on.
  std::vector<SideRequest> After(std::size_t from) {
    auto all = svc.Requests();
    if (from >= all.size()) return {};
    return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
  }

  // Options() comes from the fixture. A link built without it runs on the real clock and
  // time-outs, as the Stop test further down wants.
  net::SideLink link{Options()};
};

TEST_F(SideLinkTest, WatchesThenPollsStationAndSensorsOnTheirRhythm) {
  clock.SetScale(kTimingScale);
  // The quotes in the account name must come out escaped in the watch request, or the JSON would
  // end early.
  StartLink("ann \"x\"");
  ASSERT_TRUE(svc.WaitOp("sensors", 2, 8000));
  link.Stop();
  auto got = svc.Requests();
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0].text, R"({"op":"watch","acct":"ann \"x\""})");
  EXPECT_EQ(got[1].text, R"({"op":"sensors","tok":"T1","scope":0,"scope_p":0,"range":40,"names":1})");
  EXPECT_EQ(got[2].text, R"({"op":"station","tok":"T1","scope":0,"scope_p":0})");
  EXPECT_EQ(link.Mode(), "armrest");

  std::vector<double> sensors;
  for (std::size_t i = 1; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(got[i].op == "station" || got[i].op == "sensors") << got[i].text;
    const double gap = got[i].at - got[i - 1].at;
    // The first poll follows the watch reply with no lower limit, so the minimum gap counts from
    // the second poll on.
    if (i > 1) { EXPECT_GE(gap, 1.5 - kSlack); }
    EXPECT_LT(gap, 2.0);
    if (got[i].op == "sensors") sensors.push_back(got[i].at);
  }
  ASSERT_GE(sensors.size(), 2u);
  for (std::size_t i = 1; i < sensors.size(); ++i) {
    // Polls share one rhythm of 1.5, so a sensors poll due after 10 waits for the next slot: six
    // slots make 9, seven make 10.5. The upper limit of 12 leaves room for that.
    EXPECT_GE(sensors[i] - sensors[i - 1], 10.0 - kSlack);
    EXPECT_LT(sensors[i] - sensors[i - 1], 12.0);
  }
}

TEST_F(SideLinkTest, SendsScopeRangeAndNamesAsTheWindowsSetThem) {
  // This scope is above 2147483647, the largest signed 32-bit value; printed as signed it would
  // read -294967296. The other scope field is signed and must keep its minus. All four settings
  // are made before the start, so the first poll already carries them.
  link.scope = 4000000000u;
  link.scope_p = -5;
  link.range = 150;
  link.names = false;
  StartLink();
  ASSERT_TRUE(svc.WaitOp("sensors", 1, 4000));
  // Switched while the link runs: the regular poll changes its op from "station" to "state". With
  // names off, the sensors request leaves the "names" key out instead of sending 0.
  link.station = false;
  ASSERT_TRUE(svc.WaitOp("state", 1, 4000));
  link.Stop();
  EXPECT_EQ(svc.Requests("sensors")[0].text,
            R"({"op":"sensors","tok":"T1","scope":4000000000,"scope_p":-5,"range":150})");
  EXPECT_EQ(svc.Requests("state")[0].text, R"({"op":"state","tok":"T1","scope":4000000000,"scope_p":-5})");
}

TEST_F(SideLinkTest, OrdersGoOutOnlyWithAToken) {
  // Atomic because the service's handler reads it while the test thread writes it.
  std::atomic<bool> seat{false};
  Set("watch", [&](const SideRequest&) { return test::SideReply(seat ? kSeat : R"({"ok":true,"seat":false})"); });
  StartLink();
  ASSERT_TRUE(svc.WaitOp("watch", 1, 4000));
  link.Submit("select", "\"id\":5");  // taken on the next pass and dropped: no token
  // An unseated link repeats its watch, so a second one shows that another pass has run. The
  // single select found at the end proves that the order with id 5 was not kept for later.
  ASSERT_TRUE(svc.WaitOp("watch", 2, 4000));
  EXPECT_FALSE(link.seated);
  seat = true;
  ASSERT_TRUE(test::PollUntil([&] { return link.seated.load(); }, 4000));
  ASSERT_TRUE(svc.WaitOp("sensors", 1, 4000));
  // The second argument is the inside of a JSON object without braces. It is appended after the
  // op, token and scope fields, which gives the text checked below.
  link.Submit("select", "\"id\":6");
  net::SideLink::Reply own, op, state;
  ASSERT_TRUE(test::PollUntil([&] { return link.Latest("select", own); }, 4000));
  ASSERT_TRUE(test::PollUntil([&] { return link.Latest("state", state); }, 4000));
  link.Stop();

  auto orders = svc.Requests("select");
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].text, R"({"op":"select","tok":"T1","scope":0,"scope_p":0,"id":6})");
  // An order's reply is filed twice, under its own name and under "op" as the latest order, with
  // the same sequence number in both places.
  ASSERT_TRUE(link.Latest("op", op));
  EXPECT_EQ(own.name, "select");
  EXPECT_EQ(op.name, "select");
  EXPECT_EQ(own.sequence, op.sequence);
  EXPECT_EQ(own.json["did"].str(), "select");
  // Replies to "station" and "state" share the slot "state"; the name field tells which op was
  // answered. Asking for "station" therefore finds nothing.
  EXPECT_EQ(state.name, "station");
  EXPECT_FALSE(link.Latest("station", state));
}

// What a "watch" reply leaves: whether the next request carries a token.
TEST_F(SideLinkTest, WatchReplyDecidesSeatAndToken) {
  struct Case {
    const char* reply;
    bool seated;
    const char* next;  // op of the request after it
    bool tok;
  };
  // Seat and token are judged apart. Any truthy seat counts, even "yes" without an "ok", but a
  // token is kept only if it is a string and the seat was given. A link that is seated without a
  // token goes on watching, and a truthy "auth" overrides the seat.
  const Case cases[] = {
      {R"({"ok":true,"seat":true,"tok":"T1"})", true, "sensors", true},
      {R"({"seat":"yes","tok":"T1"})", true, "sensors", true},
      {R"({"ok":true,"seat":false,"tok":"T9"})", false, "watch", false},
      {R"({"ok":true,"seat":true})", true, "watch", false},
      {R"({"ok":true,"seat":true,"tok":7})", true, "watch", false},
      {R"({"ok":true,"seat":true,"tok":"T1","auth":true})", false, "watch", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Reply("watch", c.reply);
    // With the log emptied before the start, got[0] is the watch and got[1] the request that its
    // reply led to.
    svc.Clear();
    StartLink();
    ASSERT_TRUE(svc.WaitFor([](const auto& got) { return got.size() >= 2; }, 4000));
    auto got = svc.Requests();
    EXPECT_EQ(link.seated.load(), c.seated);
    link.Stop();
    EXPECT_EQ(got[1].op, c.next);
    // Type 3 is what a quoted token such as "T1" parses to; a request without a token has no such
    // key, and the lookup gives another type.
    EXPECT_EQ(got[1].json["tok"].type == 3, c.tok) << got[1].text;
  }
}

// What the reply to an order leaves: whether the link goes back to watching.
TEST_F(SideLinkTest, OrderReplyCanWithdrawTheSeat) {
  struct Case {
    const char* reply;
    bool unseats;
  };
  // The seat is lost on a truthy "auth", or when "ok" is true and "seat" is present but falsy:
  // null, 0 and the empty string all count. A missing "seat", a false "ok" or text that does not
  // parse changes nothing.
  const Case cases[] = {
      {R"({"ok":true,"auth":true,"seat":true})", true},
      {R"({"auth":1})", true},
      {R"({"ok":true,"seat":null})", true},
      {R"({"ok":true,"seat":0})", true},
      {R"({"ok":true,"seat":""})", true},
      {R"({"ok":true,"seat":true})", false},
      {R"({"ok":true})", false},
      {R"({"ok":false,"seat":false})", false},
      {R"({"ok":)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Reply("fire", c.reply);
    svc.Clear();
    StartLink();
    // Sensors is the first request that carries a token. An order submitted before the link has
    // one would be dropped.
    ASSERT_TRUE(svc.WaitOp("sensors", 1, 4000));
    link.Submit("fire", "");
    ASSERT_TRUE(svc.WaitOp("fire", 1, 4000));
    // The request right after the order (the link may have sent more by the time this thread looks).
    const auto sent = svc.Requests();
    std::size_t at = 0;
    while (at < sent.size() && sent[at].op != "fire") ++at;
    // The wait above has already seen a "fire", so the search stopped on it and this steps to its
    // successor, which may still have to be sent.
    ++at;
    ASSERT_TRUE(svc.WaitFor([&](const auto& got) { return got.size() > at; }, 4000));
    SideRequest next = svc.Requests()[at];
    link.Stop();
    // Losing the seat also drops the token, so the link starts over with a bare watch. Otherwise
    // the station poll is next, because sensors has just gone out and is not due again for a
    // while.
    EXPECT_EQ(next.op, c.unseats ? "watch" : "station");
    EXPECT_EQ(next.json["tok"].type == 3, !c.unseats) << next.text;
  }
}

TEST_F(SideLinkTest, ModeFollowsTheReplies) {
  Reply("watch", R"({"ok":true,"seat":true,"tok":"T1","mode":"armrest"})");
  Reply("sensors", R"({"ok":true,"mode":"chair"})");
  StartLink();
  ASSERT_TRUE(svc.WaitOp("sensors", 1, 4000));
  ASSERT_TRUE(test::PollUntil([&] { return link.Mode() == "chair"; }, 2000));
  // The new answer is in place before the order is queued, so the second watch is sure to get it.
  // A mode that is not a string must not leave the old "chair" standing.
  Reply("watch", R"({"ok":true,"seat":false,"mode":5})");
  link.Submit("watch", "\"acct\":\"ann\"");  // a queued watch goes out with a token
  ASSERT_TRUE(svc.WaitOp("watch", 2, 4000));
  ASSERT_TRUE(test::PollUntil([&] { return link.Mode().empty() && !link.seated; }, 2000));
  link.Stop();
  // Unlike "select", a queued watch gets the token but no scope fields.
  EXPECT_EQ(svc.Requests("watch")[1].text, R"({"op":"watch","tok":"T1","acct":"ann"})");
}

TEST_F(SideLinkTest, RepliesNumberedInOrderAndBadJsonDropped) {
  link.station = false;
  int n = 0;
  Set("state", [&](const SideRequest&) {
    ++n;
    // The second answer is cut off in the middle of the object. Waiting for n = 3 afterwards shows
    // that polling goes on past it.
    return test::SideReply(n == 2 ? "{\"n\":2," : "{\"n\":" + std::to_string(n) + "}");
  });
  StartLink();
  ASSERT_TRUE(svc.WaitOp("state", 3, 6000));
  net::SideLink::Reply r;
  ASSERT_TRUE(test::PollUntil([&] { return link.Latest("state", r) && r.json["n"].num == 3; }, 2000));
  link.Stop();
  net::SideLink::Reply watch;
  ASSERT_TRUE(link.Latest("watch", watch));
  EXPECT_EQ(watch.sequence, 1u);
  EXPECT_EQ(r.sequence, 3u);  // 1 watch, 2 state n=1, the broken one not counted
  EXPECT_EQ(r.name, "state");
  EXPECT_EQ(link.Status(), "linked");
  // A reply that does not parse is no link fault: the same connection stays in use and the status
  // remains "linked".
  EXPECT_EQ(svc.Connections(), 1);
  bool logged = false;
  for (const std::string& line : core::LogTail(200))
    logged |= line.find("[sidelink] bad json for state") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(SideLinkTest, StartForgetsThePreviousAccount) {
  // Bob's watch is answered only once the test has looked at the fresh link, so no reply of his can be there yet
  // however slowly the test thread runs.
  std::atomic<bool> looked{false};
  Set("watch", [&looked](const SideRequest& r) {
    const std::string acct = r.json["acct"].str();
    if (acct == "bob") test::PollUntil([&] { return looked.load(); }, 10000);
    return test::SideReply(R"({"ok":true,"seat":true,"tok":"tok-)" + acct + "\"}");
  });
  StartLink("amy");
  net::SideLink::Reply r;
  ASSERT_TRUE(test::PollUntil([&] { return link.Latest("sensors", r); }, 4000));
  link.Stop();
  EXPECT_TRUE(link.Latest("sensors", r));  // kept across Stop
  link.Submit("fire", "\"at\":500");       // queued after amy left
  svc.Clear();
  StartLink("bob");
  EXPECT_FALSE(link.Latest("sensors", r));
  EXPECT_FALSE(link.Latest("watch", r));
  looked = true;
  // By now the link holds bob's token, without which a left-over order could not go out in any
  // case. Only then does the absence of "fire" show that the start emptied the queue.
  ASSERT_TRUE(svc.WaitOp("sensors", 1, 4000));
  link.Stop();
  auto got = svc.Requests();
  EXPECT_EQ(got[0].text, R"({"op":"watch","acct":"bob"})");
  for (const SideRequest& q : got) {
    EXPECT_NE(q.op, "fire");
    EXPECT_EQ(q.text.find("tok-amy"), std::string::npos) << q.text;
  }
}

TEST(SideLinkDemo, FillsTheBuiltInReplies) {
  net::SideLink link;
  link.Demo();
  EXPECT_EQ(link.Status(), "demo");
  EXPECT_TRUE(link.seated);
  // The demo fills in replies and seats the player without a running thread, so nothing has to be
  // stopped afterwards.
  EXPECT_FALSE(link.running);
  EXPECT_EQ(link.Mode(), "armrest");
  net::SideLink::Reply watch, state, sensors, op;
  ASSERT_TRUE(link.Latest("watch", watch));
  ASSERT_TRUE(link.Latest("state", state));
  ASSERT_TRUE(link.Latest("sensors", sensors));
  // No order was sent, so the slot for the latest order stays empty.
  EXPECT_FALSE(link.Latest("op", op));
  EXPECT_EQ(state.name, "station");
  EXPECT_EQ(watch.sequence + 1, state.sequence);
  EXPECT_EQ(state.sequence + 1, sensors.sequence);
  EXPECT_FALSE(watch.json["tok"].str().empty());

  const net::Json& s = state.json;
  EXPECT_EQ(s["avatar"].str(), "Kestrel Amani");
  ASSERT_EQ(s["ships"].items.size(), 4u);
  EXPECT_TRUE(s["ships"][3]["other"].truthy());
  EXPECT_FALSE(s["ships"][2]["other"].truthy());
  ASSERT_EQ(s["fleets"].items.size(), 5u);
  EXPECT_TRUE(s["fleets"][4]["locked"].truthy());
  const net::Json& st = s["station"];
  ASSERT_EQ(st["contacts"].items.size(), 5u);
  EXPECT_EQ(st["contacts"][2]["who"].str(), "Jory Tamsin");
  EXPECT_EQ(st["target"]["shields"][3]["pct"].num, 20);
  EXPECT_EQ(st["readouts"]["shields"].items.size(), 6u);
  EXPECT_EQ(st["menus"]["tactical"][3][1].str(), "target nearest");
  // Type 0 is also what a default-constructed Json reports, so there is nothing to read for this
  // officer.
  EXPECT_EQ(st["officers"]["comms"].type, 0);
  EXPECT_EQ(st["officers"]["engineering"]["on"].type, 1);
  EXPECT_EQ(sensors.json["stars"].items.size(), 13u);
  EXPECT_EQ(sensors.json["labels"]["105"].str(), "Wolf 359");
  EXPECT_EQ(sensors.json["navy"][0]["own"].truthy(), true);
}

// A fault at one step: the link reports "link lost" while the service is away and comes back
// by itself once it returns.
TEST_F(SideLinkTest, FaultsAtEveryStepLoseTheLinkAndRecover) {
  clock.SetScale(50);  // no timing is checked here
  const Fault faults[] = {
      {"drop", [] { return test::SideDrop(); }},
      {"stall", [] { return test::SideSilent(); }},
      {"garbage", [] { return test::SideGarbage(); }},
      {"other id then silence", [] { return test::SideReply("{}", 1999); }},
  };
  const char* steps[] = {"watch", "sensors", "station", "fire"};
  for (const Fault& f : faults) {
    for (const char* step : steps) {
      SCOPED_TRACE(std::string(f.name) + " at " + step);
      // After a fault at the watch, the answer that follows must grant a seat and a token, or the
      // link could not get back to the seated state expected below.
      FailOnce(step, f.answer, std::string(step) == "watch" ? kSeat : R"({"ok":true})");
      svc.Clear();
      StartLink();
      if (std::string(step) == "fire") {
        ASSERT_TRUE(svc.WaitOp("sensors", 1, 20000));
        link.Submit("fire", "");
      }
      ASSERT_TRUE(test::PollUntil([&] { return link.Status() == "link lost"; }, 20000));
      ASSERT_TRUE(Restore("station"));
      EXPECT_EQ(link.Status(), "linked");
      EXPECT_TRUE(link.seated);
      link.Stop();
      // Puts the step back on its default answer, so that each of the 16 runs, four faults at four
      // steps, has just one faulty op.
      Unset(step);
    }
  }
}

TEST_F(SideLinkTest, NoLinkWhileNothingListens) {
  link.Start("127.0.0.1", test::DeadPort(), "ann");
  // "no link" means that no connection was made; one that was made and then failed reads "link
  // lost", even when the first watch fails. The link still counts as running, because it keeps
  // retrying until it is stopped.
  ASSERT_TRUE(test::PollUntil([&] { return link.Status() == "no link"; }, 2000));
  EXPECT_TRUE(link.running);
  link.Stop();
  EXPECT_FALSE(link.running);
}

// Stop returns at once whatever the thread is waiting for.
TEST(SideLinkStop, ReturnsPromptly) {
  test::Blackhole hole;
  ASSERT_TRUE(hole.Open());
  test::FakeSideService stall;
  stall.On(net::SideLink::kId, [](const SideRequest&) { return test::SideSilent(); });
  ASSERT_TRUE(stall.Start());
  struct Case {
    const char* name;
    int port;
  };
  const Case cases[] = {
      {"pending connect", hole.Port()},
      {"retry wait", test::DeadPort()},
      {"stalled request", stall.Port()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net::SideLink link;  // real clock and time-outs
    link.Start("127.0.0.1", c.port, "ann");
    // Gives the thread time to get into the wait under test; without the pause, Stop could come
    // before the wait had begun.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(link.running);
    auto t0 = Steady::now();
    link.Stop();
    EXPECT_LT(test::MsSince(t0), 200);
    EXPECT_FALSE(link.running);
    EXPECT_FALSE(link.seated);
  }
}

// ---- the seams without a thread ----

TEST(SideLinkSeam, LatestCopiesAReplyOnceUntilItsSequenceMoves) {
  net::SideLink link;
  net::SideLink::Reply state;
  // The caller keeps this number between calls, and 0 stands for nothing held. A copy is made only
  // when the stored entry's sequence differs from it, which spares a window from copying the same
  // JSON in each frame.
  std::uint64_t seen = 0;
  EXPECT_FALSE(link.Latest("state", state, seen)) << "nothing stored";
  EXPECT_EQ(seen, 0u);

  link.TestStore("station", R"({"ok":true,"v":"one"})");
  ASSERT_TRUE(link.Latest("state", state, seen));
  EXPECT_EQ(state.name, "station");
  EXPECT_EQ(state.json["v"].s, "one");
  EXPECT_EQ(seen, state.sequence);
  EXPECT_NE(seen, 0u);

  // A steady frame: nothing copied, the held reply stays as the window left it.
  state.json = net::Json();
  for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(link.Latest("state", state, seen)) << frame;
  EXPECT_EQ(state.json.type, 0);

  // Another name moves the link's sequence but not this entry's.
  link.TestStore("sensors", R"({"ok":true,"range":40})");
  EXPECT_FALSE(link.Latest("state", state, seen));
  link.TestStore("station", R"({"ok":true,"v":"two"})");
  const std::uint64_t before = seen;
  ASSERT_TRUE(link.Latest("state", state, seen));
  EXPECT_EQ(state.json["v"].s, "two");
  // Sequence numbers are shared by all names. Counting from 1, the stores above take 1, 2 for
  // sensors and 3, so this entry jumps from 1 to 3.
  EXPECT_GT(seen, before);

  // The plain form still copies every time.
  net::SideLink::Reply plain;
  EXPECT_TRUE(link.Latest("state", plain));
  EXPECT_EQ(plain.sequence, seen);

  // A new start forgets the replies: the held copy empties once, then nothing.
  link.Start("127.0.0.1", test::DeadPort(), "ann");
  link.Stop();
  // The test is for a different number, not a higher one: the entry falls back to 0, and that
  // still counts as one change to report.
  ASSERT_TRUE(link.Latest("state", state, seen));
  EXPECT_EQ(seen, 0u);
  EXPECT_EQ(state.sequence, 0u);
  EXPECT_TRUE(state.name.empty());
  EXPECT_FALSE(link.Latest("state", state, seen));
}

TEST(SideLinkSeam, StoreActsAsTheThreadAndTakeEmptiesTheQueue) {
  net::SideLink link;
  // The stored text takes the same effect as a reply received by the thread, seat and mode
  // included, so the results can be checked at once without polling.
  link.TestStore("watch", R"({"ok":true,"seat":true,"mode":"armrest","tok":"T1"})");
  EXPECT_TRUE(link.seated);
  EXPECT_EQ(link.Mode(), "armrest");
  link.TestStore("order", R"({"ok":true,"did":"order"})");
  net::SideLink::Reply op;
  ASSERT_TRUE(link.Latest("op", op)) << "an order's reply is also the last op";
  EXPECT_EQ(op.name, "order");
  link.TestStore("state", "not json");
  net::SideLink::Reply state;
  EXPECT_FALSE(link.Latest("state", state)) << "bad text stores nothing";
  link.TestStore("state", R"({"ok":true,"seat":false})");
  EXPECT_FALSE(link.seated) << "the service unseated the player";

  link.Submit("order", R"("to":1)");
  link.Submit("hail", "");
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // With no thread to take them, the orders stay queued. They come out in the order they were
  // submitted, and an empty argument text is kept as it is.
  EXPECT_EQ(link.TestTakeQueued(), (Pairs{{"order", R"("to":1)"}, {"hail", ""}}));
  EXPECT_TRUE(link.TestTakeQueued().empty());
}

}  // namespace
