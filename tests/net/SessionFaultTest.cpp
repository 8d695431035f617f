// The fake server misbehaves at each step of the conversation; the session must end in state 6
// with the matching text (or keep waiting where the protocol waits), and Stop stays quick.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/Session.h"
#include "tests/support/FakeServer.h"

namespace {

using namespace std::chrono_literals;
using test::FakeServer;
using test::Link;
using test::Words;
using Steady = std::chrono::steady_clock;

enum Fault { kDrop, kSilent, kTruncate, kTruncateClose, kGarbage, kBadLength };
const char* kFaultNames[] = {"drop", "silent", "truncate", "truncate+close", "garbage", "bad length"};

enum Step { kContact, kLogin, kChoosing, kRequest, kEntering, kInWorld };
const char* kStepNames[] = {"first contact", "login", "choosing", "character request", "entering", "in the world"};

// Stop must return within 100 ms; sanitizer builds run several times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr auto kStopLimit = 300ms;
#else
constexpr auto kStopLimit = 100ms;
#endif

const char kLost[] = "Lost connection to the server.";
const char kLate[] = "The server did not answer in time.";
const char kGameLost[] = "Lost connection to the game server (world data saved).";

// The connection of one listener, seen from the test thread.
struct ToClient {
  FakeServer& server;
  FakeServer::Where where;
  bool Write(const std::vector<net::u8>& b) { return server.Send(where, b); }
  void Drop() { server.Drop(where); }
};

// Carries out `fault` on `link` (a Link or a ToClient) in place of the proper answer `reply`.
template <class Out>
void Misbehave(Out& link, Fault fault, const std::vector<net::u8>& reply) {
  std::vector<net::u8> half(reply.begin(), reply.begin() + reply.size() / 2);
  std::vector<net::u8> badLength = Words(4, {0, 103, 0});
  badLength[23] = 0x7F;
  switch (fault) {
    case kDrop: link.Drop(); break;
    case kSilent: break;
    case kTruncate: link.Write(half); break;
    case kTruncateClose:
      link.Write(half);
      link.Drop();
      break;
    case kGarbage: link.Write(std::vector<net::u8>(64, 0x3C)); break;
    case kBadLength: link.Write(badLength); break;
  }
}

// The text the session ends with; null where it keeps waiting.
const char* Expected(Step step, Fault fault) {
  bool game = step == kEntering || step == kInWorld;
  bool waits = fault == kSilent || fault == kTruncate;
  if (waits) return (game || step == kChoosing) ? nullptr : kLate;
  return game ? kGameLost : kLost;
}

struct Trial {
  FakeServer server;
  net::Session s;

  // Puts `fault` in place of the server's answer at `step`, logs in and goes as far as it can.
  void Start(Step step, Fault fault, double scale) {
    s.clock.SetScale(scale);
    server.chars.resize(1);
    test::FakeChar who = server.chars[0];
    auto with = [fault](std::vector<net::u8> reply) {
      return [fault, reply](Link& l, const net::Frame&) { Misbehave(l, fault, reply); };
    };
    switch (step) {
      case kContact: server.On(FakeServer::kContact, 102, with(Words(103, {0, 1}))); break;
      case kLogin: server.On(FakeServer::kLogin, 105, with(test::Bytes(105, test::CharList({who})))); break;
      case kRequest: server.On(FakeServer::kLogin, 18, with(Words(103, {0, 1}))); break;
      case kEntering: server.On(FakeServer::kGame, 18, with(test::Bytes(18, test::EntryRecord(who, {})))); break;
      default: break;
    }
    ASSERT_TRUE(server.Start());
    s.Login("127.0.0.1", server.Port(FakeServer::kContact), "pilot", "secret");
    if (step == kChoosing || step == kInWorld) {
      bool world = step == kInWorld;
      if (world) s.Select(0);
      ASSERT_TRUE(
          test::WaitUntil([&] { return s.Get().state == (world ? net::kSessInWorld : net::kSessChoosing); }, 3000));
      ToClient to{server, world ? FakeServer::kGame : FakeServer::kLogin};
      Misbehave(to, fault, Words(116, {1, 2, 3, 4, 5}));
    } else {
      s.Select(0);
    }
  }

  // Stop must be quick, and it must join the thread.
  void StopQuickly() {
    auto t0 = Steady::now();
    s.Stop();
    EXPECT_LT(Steady::now() - t0, kStopLimit);
    EXPECT_FALSE(s.thread.joinable());
  }
};

TEST(SessionFault, EveryStepEveryFault) {
  ASSERT_TRUE(test::UseScratchDir());
  for (int st = kContact; st <= kInWorld; ++st)
    for (int fa = kDrop; fa <= kBadLength; ++fa) {
      Step step = Step(st);
      Fault fault = Fault(fa);
      SCOPED_TRACE(std::string(kStepNames[st]) + ", " + kFaultNames[fa]);
      Trial run;
      run.Start(step, fault, 50);  // the 8, 15 and 30 s waits take 160 to 600 ms
      const char* want = Expected(step, fault);
      if (want) {
        ASSERT_TRUE(test::WaitUntil([&] { return run.s.Get().state == net::kSessFailed; }, 3000)) << run.s.Get().status;
        EXPECT_EQ(run.s.Get().status, want);
        run.StopQuickly();
        EXPECT_EQ(run.s.Get().state, net::kSessFailed);  // Stop keeps the reason
        EXPECT_EQ(run.s.Get().status, want);
      } else {
        std::this_thread::sleep_for(300ms);  // a few 18 re-sends and keep-alives
        int state = run.s.Get().state;
        EXPECT_TRUE(state == net::kSessChoosing || state == net::kSessEntering || state == net::kSessInWorld)
            << run.s.Get().status;
        run.StopQuickly();
        EXPECT_EQ(run.s.Get().state, net::kSessIdle);
        EXPECT_EQ(run.s.Get().status, "");
      }
    }
}

TEST(SessionFault, StopInTheMiddleOfEveryWait) {
  ASSERT_TRUE(test::UseScratchDir());
  for (int st = kContact; st <= kInWorld; ++st) {
    SCOPED_TRACE(kStepNames[st]);
    Trial run;
    run.Start(Step(st), kSilent, 1);  // real time: every wait is still running when Stop comes
    std::this_thread::sleep_for(150ms);
    EXPECT_NE(run.s.Get().state, net::kSessFailed) << run.s.Get().status;
    run.StopQuickly();
    EXPECT_EQ(run.s.Get().state, net::kSessIdle);
    EXPECT_TRUE(run.s.Get().avatars.empty());
  }
  // And during the drain and the wait of a list refresh.
  for (bool drain : {true, false}) {
    SCOPED_TRACE(drain ? "refresh drain" : "refresh wait");
    Trial run;
    run.server.On(FakeServer::kLogin, 20, nullptr);
    run.Start(kChoosing, kSilent, 1);
    if (!drain) run.s.clock.SetScale(1000);  // past the drain at once, then into the 8 s wait
    run.s.deleteId = 1001;
    ASSERT_TRUE(run.server.WaitFor(FakeServer::kLogin, 20, 2000));
    if (!drain) {
      ASSERT_TRUE(run.server.WaitFor(FakeServer::kLogin, 105, 2000, 2));
      run.s.clock.SetScale(0);
    }
    std::this_thread::sleep_for(50ms);
    run.StopQuickly();
    EXPECT_EQ(run.s.Get().state, net::kSessIdle);
  }
}

}  // namespace
