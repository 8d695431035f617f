// The session moves its character: walks along planned routes, turbolift calls and rides, and
// ladder climbs, against the fake server on a stopped clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "net/Session.h"
#include "tests/net/InWorld.h"

namespace {

using namespace std::chrono_literals;
using net::u32;
using net::u8;
using test::FakeServer;
using test::Words;
using W = std::vector<u32>;

constexpr u32 kCar = 7001;

// Maps without a walk grid file walk straight to the target.
constexpr u32 kOpenSurface = 77, kOpenDeck = 420, kOpenFlatDeck = 520, kLadderDeck = 410;

std::vector<u8> Place(int x, int height, int z) {
  return Words(318, {static_cast<u32>(x), static_cast<u32>(height), static_cast<u32>(z), 0});
}

class SessionWalk : public test::InWorld {};

TEST_F(SessionWalk, StraightWalkTakesFiveSeconds) {
  Enter({1000, 0, 1000, 7, kOpenSurface});
  s.WalkTo(1900, 0, 1000, true, 2);
  Sync();
  EXPECT_EQ(SentWords(113), (std::vector<W>{{1900, 1000, 0, 2, 7, 1}}));
  EXPECT_EQ(Log("WALK to ").back(), "WALK to 1900,1000 mode 2");
  // The pass that starts the walk reports where it starts.
  EXPECT_EQ(SentWords(110), (std::vector<W>{{1000, 0, 1000, 0, 26, 7, 0, 0, 0}}));

  // 22.5 units every 125 ms: 40 steps for 900 units.
  for (int k = 1; k <= 40; ++k) {
    Advance(125ms);
    ASSERT_EQ(Info().x, 1000 + static_cast<int>(22.5 * k)) << k;
    ASSERT_EQ(Info().z, 1000);
  }
  // Reports every 500 ms (more than 400 ms apart) while walking, none at the arrival.
  std::vector<W> reports = SentWords(110);
  ASSERT_EQ(reports.size(), 10u);
  for (std::size_t j = 0; j < reports.size(); ++j) EXPECT_EQ(reports[j][0], 1000 + 90 * j) << j;
  // The next one 4 s after the arrival.
  Advance(4000ms);
  EXPECT_EQ(SentWords(110).size(), 10u);
  Advance(1ms);
  ASSERT_EQ(SentWords(110).size(), 11u);
  EXPECT_EQ(SentWords(110).back()[0], 1900u);
}

TEST_F(SessionWalk, HeightOnTheWay) {
  struct Case {
    u32 map;
    int atStart, halfway;
  };
  for (Case c : {Case{kOpenDeck, 200, 250}, Case{kOpenFlatDeck, 300, 300}}) {
    SCOPED_TRACE(c.map);
    test::Visit w;
    w.Enter({1000, 200, 1000, 7, c.map});
    w.s.WalkTo(1900, 300, 1000, true, 0);
    w.Sync();
    EXPECT_EQ(w.Info().height, c.atStart);
    for (int k = 0; k < 20; ++k) w.Advance(125ms);
    EXPECT_NEAR(w.Info().height, c.halfway, 1);
    for (int k = 0; k < 20; ++k) w.Advance(125ms);
    EXPECT_EQ(w.Info().x, 1900);
    EXPECT_EQ(w.Info().height, 300);
  }
}

TEST_F(SessionWalk, RoutesOnTheWalkGrid) {
  // Map 301: 10 x 10 open cells but (5, 5). Map 302: a wall along column 5.
  std::vector<u8> open(100, 1), walled(100, 1);
  open[5 * 10 + 5] = 0;
  for (int z = 0; z < 10; ++z) walled[z * 10 + 5] = 0;
  test::WriteGrid(301, 10, 10, open);
  test::WriteGrid(302, 10, 10, walled);

  // A blocked target: the nearest open cell of the square around it, (6, 5), is walked to.
  {
    test::Visit w;
    w.Enter({100, 0, 100, 7, 301});
    w.s.WalkTo(540, 0, 480, true, 0);
    w.Sync();
    EXPECT_EQ(w.SentWords(113), (std::vector<W>{{600, 500, 0, 0, 7, 1}}));
    std::string line = w.Log("Walk: ").back();
    EXPECT_EQ(line.rfind("Walk: 100,100 to 600,500 on deck 0 of map 301: ", 0), 0u) << line;
    w.Advance(5000ms);
    EXPECT_EQ(w.Info().x, 600);
    EXPECT_EQ(w.Info().z, 500);
  }

  test::Visit w;
  w.Enter({100, 0, 100, 7, 302});
  w.s.WalkTo(300, 0, 100, true, 0);
  w.Sync();
  ASSERT_EQ(w.SentWords(113).size(), 1u);
  // No way across the wall: the order is dropped and the walk in progress goes on.
  w.Advance(500ms);
  w.s.WalkTo(800, 0, 500, true, 0);
  w.Sync();
  EXPECT_EQ(w.SentWords(113).size(), 1u);
  EXPECT_EQ(w.Log("Walk: no way").back(), "Walk: no way from 190,100 to 800,500 (deck 0 of map 302)");
  w.Advance(1000ms);
  EXPECT_EQ(w.Info().x, 300);

  // Without path finding the walk is cut short before the wall.
  w.s.WalkTo(800, 0, 100, false, 1);
  w.Sync();
  std::vector<W> walks = w.SentWords(113);
  ASSERT_EQ(walks.size(), 2u);
  EXPECT_GE(walks[1][0], 400u);
  EXPECT_LT(walks[1][0], 428u);  // the 22-unit probes stay off the wall at 450
  EXPECT_EQ(walks[1][1], 100u);
  EXPECT_EQ(walks[1][3], 1u);
  w.Advance(2000ms);
  EXPECT_EQ(w.Info().x, static_cast<int>(walks[1][0]));
  // Pressing on toward the wall moves less than 5 units: nothing is sent.
  w.s.WalkTo(800, 0, 100, false, 1);
  w.Advance(100ms);
  EXPECT_EQ(w.SentWords(113).size(), 2u);
}

TEST_F(SessionWalk, AWalkOrderedBeforeTheEntryStartsWhereTheCharacterStands) {
  server.spot = {1000, 0, 1000, 7, kOpenSurface};
  server.On(FakeServer::kGame, 18, nullptr);
  s.clock.SetScale(0);
  s.WalkTo(1900, 0, 1000, true, 0);  // left over from before: Login keeps walk orders
  ASSERT_TRUE(server.Start());
  s.Login("127.0.0.1", server.Port(FakeServer::kContact), "pilot", "secret");
  s.Select(0);
  ASSERT_TRUE(server.WaitFor(FakeServer::kGame, 18, 3000));
  s.clock.Advance(3000ms);  // the server takes its time
  Send(test::Bytes(18, test::EntryRecord(server.chars[0], server.spot)));
  ASSERT_TRUE(test::WaitUntil([&] { return s.Get().state == net::kSessInWorld; }, 3000));
  Sync();
  EXPECT_EQ(SentWords(113, 0), (std::vector<W>{{1900, 1000, 0, 0, 7, 1}}));
  EXPECT_EQ(Info().x, 1000);
  Advance(1000ms);
  EXPECT_EQ(Info().x, 1180);
}

TEST_F(SessionWalk, LiftCallsNeedRearming) {
  struct Case {
    const char* name;
    int away, near;  // distances along x from the car
    bool calls;
  };
  const Case cases[] = {
      {"60 after 71", 71, 60, true},
      {"61 is too far", 71, 61, false},
      {"70 does not re-arm", 70, 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Visit w;
    w.Enter({1000 + 80, 0, 1000, 7, kOpenSurface});
    w.Send(test::Car(kCar, 1000, 1000, 0, 0));
    w.Advance(3000ms);  // 80 away: armed
    w.Send(Place(1000 + 40, 0, 1000));
    w.Sync();
    ASSERT_EQ(w.SentWords(132), (std::vector<W>{{kCar, 1, 0}}));
    // Standing there later sends nothing more.
    w.Advance(2000ms);
    EXPECT_EQ(w.SentWords(132).size(), 1u);
    // Away and back.
    w.Send(Place(1000 + c.away, 0, 1000));
    w.Sync();
    w.Send(Place(1000 + c.near, 0, 1000));
    w.Sync();
    EXPECT_EQ(w.SentWords(132).size(), c.calls ? 2u : 1u);
  }

  // Calls are at least 1.5 s apart; a car on another deck is not called.
  test::Visit w;
  w.Enter({1000, 0, 1000, 7, kOpenSurface});
  w.Send(test::Car(kCar, 1000, 1080, 0, 0));
  w.Send(test::Car(kCar + 1, 1000, 1030, 50, 50));  // nearer, but a deck up
  w.Advance(3000ms);
  w.Send(Place(1000, 0, 1040));
  w.Sync();
  ASSERT_EQ(w.SentWords(132), (std::vector<W>{{kCar, 1, 0}}));
  w.Send(Place(1000, 0, 1200));
  w.Sync();
  w.Send(Place(1000, 0, 1040));
  w.Advance(1500ms);
  EXPECT_EQ(w.SentWords(132).size(), 1u);
  w.Advance(1ms);
  EXPECT_EQ(w.SentWords(132), (std::vector<W>{{kCar, 1, 0}, {kCar, 1, 0}}));
}

TEST_F(SessionWalk, NoCallForTwoAndAHalfSecondsAfterLeavingACar) {
  Enter({1000, 0, 1000, 7, kOpenSurface});
  Send(test::Car(kCar, 1000, 1000, 0, 0));
  Advance(3000ms);
  // No car was there in the first pass, which arms the call.
  EXPECT_EQ(SentWords(132), (std::vector<W>{{kCar, 1, 0}}));
  Send(test::Patch(ownId, 120, {kCar}));
  Sync();
  EXPECT_EQ(s.ownCar, kCar);
  Send(test::Patch(ownId, 120, {0}));
  Sync();
  EXPECT_EQ(s.ownCar, 0u);
  EXPECT_EQ(Log("Turbolift: "), (std::vector<std::string>{"Turbolift: in car 7001", "Turbolift: out of car 7001"}));
  // Boarding and leaving are reported at once.
  EXPECT_EQ(SentWords(110).size(), 2u);
  Send(Place(1100, 0, 1000));
  Sync();
  Send(Place(1040, 0, 1000));
  Advance(2500ms);
  EXPECT_EQ(SentWords(132).size(), 1u);
  Advance(1ms);
  EXPECT_EQ(SentWords(132), (std::vector<W>{{kCar, 1, 0}, {kCar, 1, 0}}));
}

TEST_F(SessionWalk, RidingFollowsTheCar) {
  Enter({1000, 0, 1000, 7, kOpenSurface});
  Send(test::Car(kCar, 1000, 1000, 0, 0));
  Send(test::Patch(ownId, 120, {kCar}));
  Sync();
  ASSERT_EQ(s.ownCar, kCar);
  Mark();
  Send(test::Patch(kCar, 64, {300}));  // the car heads up to 300
  Sync();
  EXPECT_TRUE(s.carMoving);
  // Walking off a moving car is refused.
  s.WalkTo(3000, 0, 1000, true, 0);
  Sync();
  EXPECT_FALSE(s.walkPending);
  int last = 0;
  for (int k = 0; k < 20 && s.carMoving; ++k) {
    Advance(250ms);
    EXPECT_GE(Info().height, last);
    last = Info().height;
  }
  EXPECT_FALSE(s.carMoving);
  EXPECT_EQ(Info().height, 300);
  EXPECT_EQ(Info().x, 1000);
  std::vector<W> reports = SentWords(110);
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports.back()[1], 300u);  // reported in the pass the car stopped
  EXPECT_LT(reports.front()[1], 300u);
  EXPECT_TRUE(SentWords(113).empty());

  // A step within the car stays in it; a walk 50 away leaves it.
  s.WalkTo(1030, 300, 1000, true, 0);
  Sync();
  EXPECT_TRUE(SentWords(132).empty());
  EXPECT_TRUE(SentWords(113).empty());
  s.WalkTo(1050, 300, 1000, true, 0);
  Sync();
  EXPECT_EQ(SentWords(132), (std::vector<W>{{kCar, 0, 0}}));
  EXPECT_EQ(SentWords(113), (std::vector<W>{{1050, 1000, 300, 0, 7, 1}}));
  Advance(1000ms);
  EXPECT_EQ(Info().x, 1050);
  EXPECT_EQ(s.ownCar, 0u);
}

TEST_F(SessionWalk, LiftTargetWalksToTheCarAndRidesIt) {
  // A corridor along row 1 with a door (code 4) at column 5: only a walk to a car may pass it.
  std::vector<u8> cells(30, 0);
  for (int x = 0; x < 10; ++x) cells[10 + x] = x == 5 ? 4 : 1;
  test::WriteGrid(303, 10, 3, cells);
  server.On(FakeServer::kGame, 132, [this](test::Link& l, const net::Frame& f) {
    if (f.u32(4) == 1) l.Write(test::Patch(ownId, 120, {f.u32(0)}));
  });
  Enter({300, 0, 100, 7, 303});
  Send(test::Car(kCar, 800, 100, 0, 0));
  s.WalkTo(800, 0, 100, true, 0);
  Advance(3000ms);
  EXPECT_TRUE(SentWords(113).empty());
  EXPECT_EQ(Log("Walk: no way").size(), 1u);

  s.liftX = 1234;
  s.liftZ = 5678;
  s.liftTarget = 2;
  Sync();
  EXPECT_EQ(SentWords(113), (std::vector<W>{{800, 100, 0, 0, 7, 1}}));
  for (int k = 0; k < 40 && s.ownCar == 0; ++k) Advance(125ms);
  EXPECT_EQ(SentWords(132), (std::vector<W>{{kCar, 1, 0}}));
  ASSERT_EQ(s.ownCar, kCar);
  Sync();
  EXPECT_EQ(SentWords(139), (std::vector<W>{{113, kCar, 1234, 5678, 2, 0, 0, 0}}));
  EXPECT_EQ(s.liftTarget, -1);
}

TEST_F(SessionWalk, LiftTargetWithoutACarNearbyIsDropped) {
  Enter({1000, 0, 1000, 7, kOpenSurface});
  Send(test::Car(kCar, 1000, 1601, 0, 0));
  Advance(3000ms);
  s.liftTarget = 1;
  Advance(100ms);
  EXPECT_EQ(s.liftTarget, -1);
  EXPECT_TRUE(SentWords(113).empty());
}

TEST_F(SessionWalk, Ladders) {
  Enter({1000, 200, 1000, 7, kLadderDeck});
  struct Case {
    int height, step;
    int deck;  // -1: no climb
    const char* log;
  };
  const Case cases[] = {
      {200, 1, 3, "Ladder: climbing up to deck 3 at 1000,1000"},
      {250, 1, 4, "Ladder: climbing up to deck 4 at 1000,1000"},
      {320, -1, 2, "Ladder: climbing down to deck 2 at 1000,1000"},
      {50, -1, 0, "Ladder: climbing down to deck 0 at 1000,1000"},
      {40, -1, -1, nullptr},
  };
  u32 seq = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    Send(Place(1000, c.height, 1000));
    Sync();
    Mark();
    s.ladder = c.step;
    Sync();
    EXPECT_EQ(s.ladder, 0);
    if (c.deck < 0) {
      EXPECT_TRUE(SentWords(113).empty());
      EXPECT_EQ(Info().height, c.height);
      continue;
    }
    EXPECT_EQ(SentWords(113), (std::vector<W>{{1000, 1000, static_cast<u32>(c.deck * 100), 6, 7, ++seq}}));
    EXPECT_EQ(Info().height, c.deck * 100);
    EXPECT_EQ(Log("Ladder: ").back(), c.log);
  }

  // A climb while walking stops the walk where it got to; the next walk counts on.
  s.WalkTo(2000, 0, 1000, true, 0);
  Advance(0ms);
  Advance(1000ms);
  Mark();
  s.ladder = 1;
  Sync();
  EXPECT_EQ(SentWords(113), (std::vector<W>{{1180, 1000, 100, 6, 7, seq + 2}}));
  Advance(1000ms);
  EXPECT_EQ(Info().x, 1180);
  EXPECT_EQ(Info().height, 100);

  // Riding: no climb.
  Send(test::Car(kCar, 1180, 1000, 100, 100));
  Send(test::Patch(ownId, 120, {kCar}));
  Sync();
  ASSERT_EQ(s.ownCar, kCar);
  Mark();
  s.ladder = 1;
  Sync();
  EXPECT_TRUE(SentWords(113).empty());
}

TEST_F(SessionWalk, NoLaddersOnSurfaceMaps) {
  Enter({1000, 200, 1000, 7, kOpenSurface});
  s.ladder = 1;
  Sync();
  EXPECT_EQ(s.ladder, 0);
  EXPECT_TRUE(SentWords(113).empty());
  EXPECT_EQ(Info().height, 200);
}

}  // namespace
