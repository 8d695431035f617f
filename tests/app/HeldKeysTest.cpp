// The held keys, the log lines of test runs and the view feed on a stepped clock, with a recording fake for the
// views and the mixer; the session never starts, so its queues and walk request keep what the shell ordered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Script.h"
#include "app/ViewFeed.h"
#include "core/Log.h"
#include "tests/app/FakePorts.h"

namespace {

using Sounds = std::vector<std::pair<int, float>>;

// Log lines written since the last call that begin with the prefix.
std::vector<std::string> LogSince(const std::string& prefix) {
  // The counter lives across calls and tests. It names the last mark written to the log, and 0
  // means that none has been written, so the first call accepts the whole tail.
  static int mark = 0;
  const std::string tag = "-- mark " + std::to_string(mark);
  // The search is limited to this tail. If the last mark is no longer in it, the result is empty,
  // so a test must not let too many lines pass between two calls.
  std::vector<std::string> tail = core::LogTail(200), out;
  bool after = mark == 0;
  for (const std::string& l : tail) {
    if (l.find(tag) != std::string::npos) after = true;
    // The prefix may stand anywhere in the line, and whatever comes before it is cut off, so
    // expected strings start at the prefix itself.
    const std::size_t at = l.find(prefix);
    if (after && at != std::string::npos && l.find("-- mark") == std::string::npos) out.push_back(l.substr(at));
  }
  // The new mark is written after the tail was read; the next call starts from here and does not
  // return the same lines again.
  core::Log("-- mark %d", ++mark);
  return out;
}

// The common starting point of these tests: the non-classic look, with the avatar at tile 100,200
// since positions are in hundredths of a tile. Tests set keys and flags, step the clock, call
// FeedViews and then read the recorded calls or the session's fields.
struct Feed : test::WorldShell {
  Feed() {
    s->classic = false;
    s->snap.info.x = 10000;
    s->snap.info.height = 40;
    s->snap.info.z = 20000;
    s->world.yaw = 0;  // forward is -z
    // Sets a fresh mark, so log lines from earlier tests do not reach this one's LogSince.
    LogSince("");
  }
  // Frames of ms milliseconds for total milliseconds; the number of walk orders the frames sent.
  int Run(int ms, int total) {
    int orders = 0;
    // A last frame that runs past the total still takes place: 16 ms frames for 200 ms make 13
    // frames, or 208 ms.
    for (int t = 0; t < total; t += ms) {
      p->ticks += static_cast<std::uint64_t>(ms);
      // No session is running to take the order and clear the flag. Without this reset one order
      // would be counted again in all later frames.
      s->session.walkPending = false;
      app::FeedViews(*s);
      orders += s->session.walkPending.load();
    }
    return orders;
  }
  void Hold(SDL_Scancode k, bool down = true) { p->keys[k] = down; }
};

TEST(HeldKeys, WalkingKeySendsAClippedOrderEvery351msAndItsReleaseOneStop) {
  Feed f;
  f.p->ticks = 1000;
  f.Hold(SDL_SCANCODE_W);
  // Turned off beforehand so that the check further down can tell that walking turns it on again.
  f.s->world.followOwn = false;
  std::vector<std::uint64_t> when;
  for (int i = 0; i < 100; ++i) {  // 2 s of 20 ms frames
    f.p->ticks += 20;
    f.s->session.walkPending = false;
    app::FeedViews(*f.s);
    if (f.s->session.walkPending) when.push_back(f.p->ticks);
  }
  ASSERT_GE(when.size(), 5u);
  // On 20 ms frames the first step past 351 ms is 360 ms, so the 2 s hold at most six orders.
  EXPECT_LE(when.size(), 6u);
  for (std::size_t i = 1; i < when.size(); ++i) EXPECT_GE(when[i] - when[i - 1], 351u);
  // One clip query per order shows that the frames in between do not ask for a clip either.
  EXPECT_EQ(f.p->Named("ClipWalk").size(), when.size());
  EXPECT_EQ(f.p->Named("ClipWalk")[0], "ClipWalk 10000 20000 10000 19300");  // 7 tiles ahead
  EXPECT_FALSE(f.s->session.walkPathFind.load());
  EXPECT_EQ(f.s->session.walkZ.load(), 19300);
  EXPECT_TRUE(f.s->world.followOwn);

  // Release: one stop where the avatar stands, with path finding; then nothing more.
  f.Hold(SDL_SCANCODE_W, false);
  // Two frames but one order: the release sends the stop once, and the frame after it stays quiet.
  EXPECT_EQ(f.Run(20, 40), 1);
  EXPECT_TRUE(f.s->session.walkPathFind.load());
  EXPECT_EQ(f.s->session.walkX.load(), 10000);
  EXPECT_EQ(f.s->session.walkY.load(), 40);
  EXPECT_EQ(f.s->session.walkZ.load(), 20000);
}

TEST(HeldKeys, WalkTargetsFollowTheYawAreClampedAndRefusedClipsSendNothing) {
  Feed f;
  f.s->snap.info.x = 150;
  f.s->world.yaw = 1.5707963f;  // forward is -x
  f.Hold(SDL_SCANCODE_W);
  f.Hold(SDL_SCANCODE_D);  // and right is -z
  f.p->ticks = 5000;
  app::FeedViews(*f.s);
  // Two keys share the 7 tiles, 700 / 1.414 = 495 along each axis. z becomes 20000 - 495 = 19505,
  // while x would be 150 - 495 = -345 and is clamped to 100.
  EXPECT_EQ(f.p->Named("ClipWalk"), std::vector<std::string>{"ClipWalk 150 20000 100 19505"});
  // A deck gives the level's height.
  f.s->world.deckMode = true;
  f.s->world.deckLevel = 2;
  f.p->ticks += 400;
  app::FeedViews(*f.s);
  // A deck level counts 100 units of height, so level 2 gives 200 in place of the avatar's own 40.
  EXPECT_EQ(f.s->session.walkY.load(), 200);
  // A refused clip sends nothing, and the next try waits its 351 ms.
  f.p->clipOk = false;
  f.s->session.walkPending = false;
  f.p->ticks += 400;
  app::FeedViews(*f.s);
  f.p->ticks += 100;
  app::FeedViews(*f.s);
  EXPECT_FALSE(f.s->session.walkPending.load());
  // The queries came at 5000, 5400 and 5800 ms. The third was refused, yet it restarted the wait,
  // so the frame at 5900 made no fourth.
  EXPECT_EQ(f.p->Named("ClipWalk").size(), 3u);
}

TEST(HeldKeys, ShiftPansWithoutWalkingAndFreeFlyIgnoresQAndE) {
  Feed f;
  f.Hold(SDL_SCANCODE_W);
  f.Hold(SDL_SCANCODE_LSHIFT);
  EXPECT_EQ(f.Run(50, 1000), 0);
  EXPECT_TRUE(f.p->Named("ClipWalk").empty());
  EXPECT_EQ(f.p->Named("Move").size(), 20u);
  // The second call is compared because the first frame has no earlier one to measure from; the
  // last number is the frame's length in seconds.
  EXPECT_EQ(f.p->Named("Move")[1], "Move 1.000 0.000 0.050");

  Feed fly;
  fly.s->ctl.freeFly = true;
  fly.Hold(SDL_SCANCODE_Q);
  fly.Hold(SDL_SCANCODE_W);
  EXPECT_EQ(fly.Run(50, 200), 0);
  EXPECT_TRUE(fly.p->Named("Input").empty());
  EXPECT_EQ(fly.p->Named("Move")[1], "Move 2.000 0.000 0.050");  // free-fly, twice as fast without Shift

  // Q and E turn with live keys; both together hold still.
  Feed turn;
  turn.Hold(SDL_SCANCODE_E);
  turn.Run(50, 100);
  turn.Hold(SDL_SCANCODE_Q);
  turn.Run(50, 50);
  // E turns at 260 units a second, so a 50 ms frame gives 13. The first frame counts as zero time,
  // hence -0.000, and with both keys down the call is still made, with a turn of 0.
  EXPECT_EQ(turn.p->Named("Input"), (std::vector<std::string>{"Input -0.000 0.000 0.000", "Input -13.000 0.000 0.000",
                                                              "Input 0.000 0.000 0.000"}));
}

TEST(HeldKeys, ClassicLookWalksOnlyInFirstPerson) {
  Feed f;
  f.s->classic = true;
  for (SDL_Scancode k : {SDL_SCANCODE_W, SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D}) f.Hold(k);
  f.s->world.firstPerson = true;  // set, but neither a deck nor a ground map is shown
  EXPECT_EQ(f.Run(100, 1000), 0);
  f.Hold(SDL_SCANCODE_A, false);
  f.Hold(SDL_SCANCODE_S, false);
  // W and D stay down and still ask for a diagonal, so it is the view that keeps the avatar from
  // walking, not keys that cancel out.
  EXPECT_EQ(f.Run(100, 1000), 0);
  EXPECT_TRUE(f.p->Named("ClipWalk").empty());
  f.s->world.deckMode = true;
  // The same keys and the same flag now produce orders, because a deck puts first person into
  // effect. With 100 ms frames the orders lie at least 400 ms apart.
  EXPECT_GE(f.Run(100, 1000), 2);
}

TEST(HeldKeys, ClassicCameraKeysAndTheSpinTurnTheCamera) {
  struct {
    bool classic;
    SDL_Keymod mods;
    std::vector<SDL_Scancode> keys;
    std::string input;  // the one camera call of a 0.1 s frame, "" none
  } cases[] = {
      {true, SDL_KMOD_LCTRL, {SDL_SCANCODE_LEFT}, "Input 52.000 0.000 0.000"},
      {true, SDL_KMOD_LCTRL, {SDL_SCANCODE_RIGHT, SDL_SCANCODE_LSHIFT}, "Input -26.000 0.000 0.000"},
      {true, SDL_KMOD_LCTRL, {SDL_SCANCODE_UP}, ""},  // Ctrl keeps the arrows from tilting
      {true, SDL_KMOD_NONE, {SDL_SCANCODE_KP_4, SDL_SCANCODE_UP}, "Input 26.000 22.000 0.000"},
      {true, SDL_KMOD_NONE, {SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_2}, "Input -26.000 -22.000 0.000"},
      {false, SDL_KMOD_LCTRL, {SDL_SCANCODE_LEFT}, ""},
      {false, SDL_KMOD_NONE, {SDL_SCANCODE_LEFT, SDL_SCANCODE_UP}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Feed f;
    f.s->classic = c.classic;
    f.p->mods = c.mods;
    f.p->ticks = 1000;
    // This frame runs before any key is down and sets the time to measure from, so the next one is
    // exactly 0.1 s long and makes the single call expected.
    app::FeedViews(*f.s);
    for (SDL_Scancode k : c.keys) f.Hold(k);
    f.p->ticks += 100;
    app::FeedViews(*f.s);
    // Ctrl with an arrow turns at 520 units a second and Shift halves that. The keypad and the
    // plain arrows turn at 260 and tilt at 220, so 0.1 s gives 52, 26 and 22.
    EXPECT_EQ(f.p->Named("Input"), c.input.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.input});
  }
  // Text focus stops every camera key.
  Feed typing;
  typing.s->classic = true;
  typing.s->ctl.wantText = true;
  typing.Hold(SDL_SCANCODE_LEFT);
  typing.Hold(SDL_SCANCODE_W);
  typing.Run(100, 500);
  // The whole call list has to be empty, so a pan or a walk query would fail here as well as a
  // camera turn.
  EXPECT_TRUE(typing.p->calls.empty());
  // The spin turns by its speed and rocks the tilt.
  Feed spin;
  spin.s->ctl.spin = true;
  spin.p->ticks = 1000;
  app::FeedViews(*spin.s);
  spin.p->ticks += 100;
  app::FeedViews(*spin.s);
  EXPECT_EQ(spin.p->Named("Input").back(), "Input -5.833 0.030 0.000");
  // The first frame adds no time, so two frames leave just the 0.1 s between them.
  EXPECT_FLOAT_EQ(spin.s->ctl.spinTime, 0.1f);
}

TEST(HeldKeys, KeypadZoomStepsEvery50msHeldNotEveryFrame) {
  for (int ms : {5, 16, 33}) {
    SCOPED_TRACE(ms);
    Feed f;
    f.s->classic = true;
    f.p->ticks = 1000;
    app::FeedViews(*f.s);
    f.Hold(SDL_SCANCODE_KP_PLUS);
    f.Run(ms, 200);
    const std::vector<std::string> zoom = f.p->Named("Input");
    EXPECT_GE(zoom.size(), 3u);
    // A step in each frame would make 40 calls with 5 ms frames. The count stays at three or four
    // for all three frame lengths, and a step is a full 1.000 whatever the length.
    EXPECT_LE(zoom.size(), 4u);
    for (const std::string& z : zoom) EXPECT_EQ(z, "Input 0.000 0.000 1.000");
  }
}

TEST(HeldKeys, HoldScriptHoldsItsKeyInItsWindowOnly) {
  Feed f;
  f.s->hold = app::ParseHold("1-2:W");
  f.p->ticks = 0;
  // The clock starts at 0 and these frames end at 950 ms, just before the window opens.
  EXPECT_EQ(f.Run(50, 950), 0);
  // The frames run from 1000 to 1950 ms. On 50 ms steps the 351 ms wait becomes 400, so orders go
  // out at 1000, 1400 and 1800.
  EXPECT_EQ(f.Run(50, 1000), 3);  // 1.0 .. 2.0 s
  EXPECT_EQ(f.s->ksTest[SDL_SCANCODE_W], 1);
  EXPECT_EQ(f.Run(50, 500), 1);  // the stop
  EXPECT_EQ(f.s->ksTest[SDL_SCANCODE_W], 0);
}

TEST(HeldKeys, ChatEchoLogsOwnAndSystemLinesOnce) {
  Feed f;
  f.Add(5, 1, 10000, 20000, 11001, "Ada", "Vance");
  auto said = [&](const std::string& text) {
    // Four zero bytes stand in front of the text, the speaker word of a chat line.
    wt::Bytes b(4, 0);
    wt::PutS(b, 4, text);
    f.s->session.world.Record(133, b);
  };
  said("[Fleet] Bob Rix: hello");
  said("[Fleet] Ada Vance: hi all");
  f.s->session.world.PostSystem("", "That is Medkit.");
  f.p->ticks = 1000;
  app::FeedViews(*f.s);
  app::FeedViews(*f.s);
  // Bob's line is left out, and the second feed repeats nothing. The channel goes into the tag and
  // the speaker's name is dropped; the system line has no channel, which leaves the space before
  // sys.
  EXPECT_EQ(LogSince("CHAT["), (std::vector<std::string>{"CHAT[Fleet own]: hi all", "CHAT[ sys]: That is Medkit."}));
}

TEST(HeldKeys, StatusBlockEvery30sCountsRepairCabinets) {
  Feed f;
  for (std::uint32_t i = 0; i < 5; ++i) f.Add(3, 50 + i, 100 * static_cast<int>(i) + 5, 777, 18560 + 2 * i);
  // This sixth object has a type outside the five above and must not be counted as a cabinet.
  f.Add(3, 60, 1, 1, 18572);
  f.p->ticks = 1000;
  app::FeedViews(*f.s);
  // Only 29 s after the first block, so this frame writes none; the next comes 30.5 s after it and
  // does.
  f.p->ticks = 30000;
  app::FeedViews(*f.s);
  f.p->ticks = 31500;
  app::FeedViews(*f.s);
  const std::vector<std::string> stat = LogSince("STAT:");
  // Two blocks of six lines: the position, four cabinets and the total. The fifth cabinet is
  // counted in the total but gets no line of its own.
  ASSERT_EQ(stat.size(), 12u);
  EXPECT_EQ(stat[0], "STAT: pos 10000,20000 onDeck=0 outside=0");
  EXPECT_EQ(stat[1], "STAT: repair cabinet type 18560 at 5,777");
  EXPECT_EQ(stat[4], "STAT: repair cabinet type 18566 at 305,777");
  EXPECT_EQ(stat[5], "STAT: 5 repair cabinets");
  EXPECT_EQ(stat[6], stat[0]);  // 30.5 s later
}

TEST(HeldKeys, WindowLinesOncePerChange) {
  Feed f;
  f.s->open.helm = true;
  f.s->bridgeOpen = true;
  f.s->world.firstPerson = true;  // not in effect without a deck or a map
  app::FeedViews(*f.s);
  app::FeedViews(*f.s);
  f.s->open.helm = false;
  f.s->world.deckMode = true;
  // Three states change between the two pairs of feeds. The second feed of a pair sees no change
  // and must stay silent.
  f.s->ctl.facedType = 487;
  app::FeedViews(*f.s);
  app::FeedViews(*f.s);
  EXPECT_EQ(LogSince("UI: "),
            (std::vector<std::string>{"UI: Helm opened", "UI: Bridge opened", "UI: Helm closed",
                                      "UI: FirstPerson opened", "UI: facing fixture type 487 (was 0)"}));
}

// Builds a 36-byte combat round. The first two words come back as the first two numbers of a
// recorded Shot, and PlayAction is given the first of them; the bytes between the code and the
// action stay zero.
wt::Bytes Round(std::uint32_t w0, std::uint32_t w1, std::uint32_t weapon, std::uint32_t code, std::uint32_t action) {
  wt::Bytes b(36, 0);
  wt::Put(b, 0, w0);
  wt::Put(b, 4, w1);
  wt::Put(b, 8, weapon);
  wt::Put(b, 12, code);
  wt::Put(b, 32, action);
  return b;
}

TEST(HeldKeys, CombatRoundsByTheirCode) {
  struct {
    std::uint32_t weapon, code, action;
    std::vector<std::string> calls;
    Sounds sounds;
  } cases[] = {
      {9, 2003, 0, {"Shot 7 8 1 9 extra"}, {{4, 0.5f}}},
      {9, 2002, 0, {"Shot 7 8 1 9 extra"}, {{4, 0.5f}}},
      {5, 0, 0, {"Shot 7 8 1 5 extra"}, {{4, 0.5f}}},
      {0, 1007, 0, {"Shot 7 8 2 0 none"}, {{5, 0.5f}}},
      {0, 1002, 0, {"Shot 7 8 0 0 none"}, {{0, 0.5f}}},
      {0, 1004, 0, {"Shot 7 8 0 0 none"}, {{0, 0.5f}}},
      {0, 1005, 0, {"Shot 7 8 2 0 none"}, {{5, 0.5f}}},
      {0, 1009, 0, {"Shot 7 8 2 0 none"}, {{5, 0.5f}}},
      {0, 2004, 0, {"Shot 7 8 2 0 none"}, {{5, 0.5f}}},
      {0, 2005, 0, {"Shot 7 8 0 0 none"}, {{0, 0.5f}}},
      {0, 1500, 30, {"PlayAction 7 4 0"}, {{0, 0.5f}}},
      {0, 77, 28, {"PlayAction 7 1 0"}, {}},
      {0, 0, 12, {"PlayAction 7 3 0"}, {}},
      {0, 2010, 0, {}, {}},
  };
  // A weapon other than 0 decides the shot and its sound whatever the code says, as 2003, 2002 and
  // 0 show. With weapon 0 the code picks the shot, an action word plays an action instead, and
  // 2010 gives nothing at all.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Feed f;
    f.s->session.world.Record(135, Round(7, 8, c.weapon, c.code, c.action));
    app::FeedViews(*f.s);
    app::FeedViews(*f.s);  // a round is handed over once
    EXPECT_EQ(f.p->calls, c.calls);
    EXPECT_EQ(f.p->sounds, c.sounds);
  }
}

TEST(HeldKeys, ActionsPlayTheirEffectsAndRecordedSounds) {
  struct {
    std::uint32_t kind;
    std::vector<std::string> calls;
    Sounds sounds, wavs;
  } cases[] = {
      {2031, {"PlayAction 33 3 0"}, {{10, 0.5f}}, {{3009, 0.7f}}},
      {2013, {"PlayAction 33 3 0"}, {{10, 0.5f}}, {}},
      {2019, {"PlayAction 33 3 0"}, {}, {{16047, 0.7f}}},
      {2025, {"PlayAction 33 3 0"}, {}, {{16112, 0.7f}}},
      {6, {}, {}, {{16056, 0.7f}}},
      {2, {}, {{3, 0.6f}}, {}},
      {2040, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Feed f;
    wt::Bytes a(16, 0);
    wt::Put(a, 4, c.kind);
    // The word at byte 8 names the object that plays the effect; it returns as the 33 in
    // PlayAction.
    wt::Put(a, 8, 33);
    f.s->session.world.Record(140, a);
    app::FeedViews(*f.s);
    app::FeedViews(*f.s);
    EXPECT_EQ(f.p->calls, c.calls);
    EXPECT_EQ(f.p->sounds, c.sounds);
    // The mixer's numbered sounds and the recorded ones are kept in separate lists: 2031 uses
    // both, 2019 and 6 just a recording, 2 just a mixer sound.
    EXPECT_EQ(f.p->wavs, c.wavs);
  }
}

TEST(HeldKeys, UseFixtureWalksOntoItsTileAndOpensItsWindow) {
  // A transporter pad: "energize", the rumble, no walk even with a pad near.
  Feed pad;
  pad.s->ctl.facedType = 501;
  // A pad of the faced type is near, so the missing walk below comes from the kind of fixture and
  // not from a failed search.
  pad.p->fixture = {501, 3.5f, 4.5f, 0, 0};
  app::UseFixture(*pad.s);
  ASSERT_EQ(pad.s->session.chatQueue.size(), 1u);
  EXPECT_EQ(pad.s->session.chatQueue[0].text, "energize");
  EXPECT_EQ(pad.s->session.chatQueue[0].code, -1);
  EXPECT_FALSE(pad.s->session.walkPending.load());
  EXPECT_EQ(pad.p->sounds, (Sounds{{9, 0.8f}}));

  // The turbolift calls a car and opens no window.
  Feed lift;
  lift.s->ctl.facedType = 493;
  lift.p->fixture = {493, 3.5f, 4.5f, 0, 0};
  app::UseFixture(*lift.s);
  EXPECT_EQ(lift.s->session.liftTarget.load(), -2);
  EXPECT_FALSE(lift.s->open.lift);
  EXPECT_FALSE(lift.s->session.walkPending.load());
  EXPECT_EQ(lift.p->sounds, (Sounds{{1, 0.8f}}));

  // The helm: a walk onto the console's tile unless already on one, then its window.
  for (int onTile : {0, 1}) {
    SCOPED_TRACE(onTile);
    Feed helm;
    helm.s->world.deckMode = true;
    helm.s->world.deckLevel = 1;
    helm.s->ctl.facedType = 487;
    helm.p->fixture = {487, 12.5f, 30.5f, 0, 0};
    // When the deck reports the console's own type the avatar already stands on it, and no walk is
    // ordered.
    helm.p->deckType = onTile ? 487 : 0;
    app::UseFixture(*helm.s);
    EXPECT_TRUE(helm.s->open.helm);
    ASSERT_EQ(helm.s->session.walkPending.load(), !onTile);
    if (onTile) continue;
    // The position is cut down to the whole tile and then turned into hundredths: 12.5 becomes 12
    // and then 1200, 30.5 becomes 3000. The height is 100 for level 1.
    EXPECT_EQ(helm.s->session.walkX.load(), 1200);
    EXPECT_EQ(helm.s->session.walkY.load(), 100);
    EXPECT_EQ(helm.s->session.walkZ.load(), 3000);
    EXPECT_TRUE(helm.s->session.walkPathFind.load());
  }
  // A fixture of another type near: no walk, the window still opens.
  Feed other;
  other.s->ctl.facedType = 484;
  other.p->fixture = {487, 12.5f, 30.5f, 0, 0};
  app::UseFixture(*other.s);
  EXPECT_FALSE(other.s->session.walkPending.load());
  EXPECT_TRUE(other.s->open.science);
}

TEST(HeldKeys, CombatTargetQueues117AndChimes) {
  Feed f;
  app::SetCombatTarget(*f.s, 55);
  EXPECT_EQ(f.s->ctl.cTarget, 55u);
  // The command is queued by the call itself, without a frame being fed first.
  EXPECT_EQ(f.Queued(), std::vector<std::string>{"117 55 0 0"});
  EXPECT_EQ(f.p->sounds, (Sounds{{1, 0.6f}}));
}

TEST(HeldKeys, FeedHandsTheObjectsOverAndTheFirstWorldFrameFollowsAgain) {
  Feed f;
  f.Add(3, 9, 1, 1, 5);
  // The shell is in the world but the previous frame was not, which makes the next feed the first
  // world frame.
  f.s->prevInWorld = false;
  f.s->world.followOwn = false;
  f.s->loginPanel = true;
  app::FeedViews(*f.s);
  EXPECT_EQ(f.p->objectsFed, 1u);
  EXPECT_TRUE(f.s->world.followOwn);
  EXPECT_FALSE(f.s->loginPanel);
  // Outside the world nothing is fed and no key is read.
  Feed out;
  out.s->inWorld = false;
  out.Hold(SDL_SCANCODE_W);
  // Frames of 400 ms are longer than the 351 ms wait, so a key that was still read would have sent
  // walk orders here.
  out.Run(400, 1200);
  EXPECT_TRUE(out.p->calls.empty());
  EXPECT_EQ(out.p->objectsFed, 0u);
}

}  // namespace
