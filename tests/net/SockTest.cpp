#include "net/Sock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "net/Frame.h"
#include "tests/support/FakeSideService.h"

namespace {

using test::SideAnswer;
using test::SideRequest;
using Steady = std::chrono::steady_clock;

constexpr net::u32 kId = 1986;

long MsSince(Steady::time_point t) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - t).count());
}

std::vector<net::u8> FrameText(net::u32 id, const std::string& text) {
  return net::BuildFrame(id, text.data(), text.size());
}

std::vector<net::u8> Cat(std::vector<net::u8> a, const std::vector<net::u8>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class SockTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(svc.Start()); }

  net::LinkOptions Opt(int recvMs) {
    net::LinkOptions o;
    o.recvMs = recvMs;
    o.connectMs = 2000;
    return o;
  }

  test::FakeSideService svc;
};

// How the answer arrives, and whether the request succeeds with the text "R".
struct ReplyCase {
  const char* name;
  std::function<SideAnswer()> answer;
  bool ok;
};

TEST_F(SockTest, ReplyShapes) {
  // Pauses of one and a half receive time-outs: each counts exactly one time-out even when a busy machine runs
  // either side up to 100 ms late.
  const int recvMs = 200;
  const int pauseMs = recvMs * 3 / 2;
  const ReplyCase cases[] = {
      {"whole", [] { return test::SideReply("R"); }, true},
      {"split in five", [] { return test::SideSplit("R", 5, 10); }, true},
      {"header cut at byte 1",
       [] {
         SideAnswer a = test::SideSplit("R", 33, 5);
         return a;
       },
       true},
      {"other id first",
       [] {
         SideAnswer a;
         a.writes.push_back(Cat(FrameText(1999, "other"), FrameText(kId, "R")));
         return a;
       },
       true},
      // Two pauses longer than one receive time-out still succeed, three do not.
      {"trickle with two time-outs", [=] { return test::SideSplit("R", 3, pauseMs); }, true},
      {"trickle with three time-outs", [=] { return test::SideSplit("R", 4, pauseMs); }, false},
      {"silent", [] { return test::SideSilent(); }, false},
      {"part then silent",
       [] {
         SideAnswer a;
         std::vector<net::u8> f = FrameText(kId, "R");
         f.resize(20);
         a.writes.push_back(f);
         return a;
       },
       false},
      {"closed", [] { return test::SideDrop(); }, false},
      {"garbage", [] { return test::SideGarbage(); }, false},
      {"bad length",
       [] {
         SideAnswer a;
         std::vector<net::u8> f = FrameText(kId, "R");
         f[20] = 31;  // total length below the header size
         a.writes.push_back(f);
         return a;
       },
       false},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    svc.On(kId, [&](const SideRequest&) { return c.answer(); });
    net::Sock sock(nullptr, Opt(recvMs));
    ASSERT_TRUE(sock.Open("127.0.0.1", svc.Port()));
    std::string reply = "before";
    EXPECT_EQ(sock.Req("{\"op\":\"x\"}", reply, kId), c.ok);
    EXPECT_EQ(reply, c.ok ? "R" : "before");
  }
}

TEST_F(SockTest, SendsBodyAsOneFrameOfTheId) {
  svc.On(1985, [](const SideRequest&) { return test::SideReply("{}"); });
  net::Sock sock(nullptr, Opt(200));
  ASSERT_TRUE(sock.Open("127.0.0.1", svc.Port()));
  std::string reply;
  ASSERT_TRUE(sock.Req("{\"op\":\"poll\",\"seq\":1}", reply, 1985));
  auto got = svc.Requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, 1985u);
  EXPECT_EQ(got[0].text, "{\"op\":\"poll\",\"seq\":1}");
}

TEST_F(SockTest, SilentPeerFailsAfterThreeTimeOuts) {
  svc.On(kId, [](const SideRequest&) { return test::SideSilent(); });
  net::Sock sock(nullptr, Opt(100));
  ASSERT_TRUE(sock.Open("127.0.0.1", svc.Port()));
  std::string reply;
  auto t0 = Steady::now();
  EXPECT_FALSE(sock.Req("{}", reply, kId));
  const long ms = MsSince(t0);
  EXPECT_GE(ms, 290);
  EXPECT_LT(ms, 1000);
}

TEST_F(SockTest, GarbageFailsAtOnce) {
  svc.On(kId, [](const SideRequest&) { return test::SideGarbage(); });
  net::Sock sock(nullptr, Opt(2000));
  ASSERT_TRUE(sock.Open("127.0.0.1", svc.Port()));
  std::string reply;
  auto t0 = Steady::now();
  EXPECT_FALSE(sock.Req("{}", reply, kId));
  EXPECT_LT(MsSince(t0), 500);
}

TEST_F(SockTest, SecondFrameOfOneReceiveAnswersTheNextRequest) {
  // The service may still be handling the second request after the test body
  // has returned, so the counter lives in the handler itself.
  svc.On(kId, [n = std::make_shared<std::atomic<int>>(0)](const SideRequest&) {
    SideAnswer a;
    if ((*n)++ == 0) a.writes.push_back(Cat(FrameText(kId, "one"), FrameText(kId, "two")));
    return a;  // the second request gets nothing new
  });
  net::Sock sock(nullptr, Opt(60));
  ASSERT_TRUE(sock.Open("127.0.0.1", svc.Port()));
  std::string reply;
  ASSERT_TRUE(sock.Req("{}", reply, kId));
  EXPECT_EQ(reply, "one");
  ASSERT_TRUE(sock.Req("{}", reply, kId));
  EXPECT_EQ(reply, "two");
}

TEST_F(SockTest, ReopenDiscardsLeftOverBytes) {
  int n = 0;
  svc.On(kId, [&](const SideRequest&) {
    SideAnswer a;
    if (n++ == 0)
      a.writes.push_back(Cat(FrameText(kId, "one"), FrameText(kId, "stale")));
    else
      a.writes.push_back(FrameText(kId, "fresh"));
    return a;
  });
  net::Sock sock(nullptr, Opt(200));
  ASSERT_TRUE(sock.Open("127.0.0.1", svc.Port()));
  std::string reply;
  ASSERT_TRUE(sock.Req("{}", reply, kId));
  ASSERT_TRUE(sock.Open("127.0.0.1", svc.Port()));
  ASSERT_TRUE(sock.Req("{}", reply, kId));
  EXPECT_EQ(reply, "fresh");
  EXPECT_EQ(svc.Connections(), 2);
}

TEST_F(SockTest, ClosedSocketFailsWithoutSending) {
  svc.On(kId, [](const SideRequest&) { return test::SideReply("R"); });
  net::Sock sock(nullptr, Opt(200));
  std::string reply;
  EXPECT_FALSE(sock.Req("{}", reply, kId));
  ASSERT_TRUE(sock.Open("127.0.0.1", svc.Port()));
  sock.Close();
  EXPECT_FALSE(sock.Req("{}", reply, kId));
  EXPECT_TRUE(svc.Requests().empty());
}

TEST_F(SockTest, StopFlagEndsAWaitingRequest) {
  svc.On(kId, [](const SideRequest&) { return test::SideSilent(); });
  std::atomic<bool> stop{false};
  net::Sock sock(&stop, Opt(4000));
  ASSERT_TRUE(sock.Open("127.0.0.1", svc.Port()));
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
  });
  std::string reply;
  auto t0 = Steady::now();
  EXPECT_FALSE(sock.Req("{}", reply, kId));
  EXPECT_LT(MsSince(t0), 300);
  setter.join();
}

TEST(SockOpen, FailsOnBadHostAndDeadPort) {
  net::Sock sock;
  EXPECT_FALSE(sock.Open("", 1));
  EXPECT_FALSE(sock.Open("127.0.0.1", 70000));
  auto t0 = Steady::now();
  EXPECT_FALSE(sock.Open("127.0.0.1", test::DeadPort()));
  EXPECT_LT(MsSince(t0), 500);
  EXPECT_FALSE(sock.IsOpen());
}

TEST(SockOpen, PendingConnectIsBounded) {
  test::Blackhole hole;
  ASSERT_TRUE(hole.Open());
  net::LinkOptions o;
  o.connectMs = 300;
  net::Sock sock(nullptr, o);
  auto t0 = Steady::now();
  EXPECT_FALSE(sock.Open("127.0.0.1", hole.Port()));
  const long ms = MsSince(t0);
  EXPECT_GE(ms, 280);
  EXPECT_LT(ms, 1000);
}

TEST(SockOpen, StopFlagEndsAPendingConnect) {
  test::Blackhole hole;
  ASSERT_TRUE(hole.Open());
  std::atomic<bool> stop{false};
  net::Sock sock(&stop, net::LinkOptions{});  // 4,000 ms bound
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
  });
  auto t0 = Steady::now();
  EXPECT_FALSE(sock.Open("127.0.0.1", hole.Port()));
  EXPECT_LT(MsSince(t0), 200);
  setter.join();
}

TEST(SockPacer, FollowsAFastClockAndStops) {
  net::Clock clock;
  clock.SetScale(50);
  std::atomic<bool> stop{false};
  net::Pacer pace(clock, stop);
  const double c0 = pace.Now();
  auto t0 = Steady::now();
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(pace.Wait(100));
  const double clockS = pace.Now() - c0;
  // Never early. Late only by what the last sleep of each wait overslept, times the clock's rate: a busy machine
  // wakes a sleeper a few real ms late (the bound allows 4 ms a wait), while a pacer that ignored the rate would
  // sleep whole 10 ms steps (5 s on the clock in all).
  EXPECT_GE(clockS, 1.0);
  EXPECT_LT(clockS, 3.0);
  EXPECT_LT(MsSince(t0), 500);  // 1 s on the clock is 20 ms of real time, not 1000

  stop = true;
  EXPECT_FALSE(pace.Wait(100000));
}

}  // namespace
