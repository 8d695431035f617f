// The game commands of the "--keys" script on a shell whose session never starts: windows, fixtures, cabinets,
// fights, walks and shields, read back from the session's queues and the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScriptRun.h"
#include "core/Log.h"
#include "tests/app/FakePorts.h"

namespace {

using Lines = std::vector<std::string>;

// Log lines written since the last call that contain the text.
Lines LogSince(const std::string& text) {
  // Counts the marks written so far for the whole test program, so each call starts reading at the
  // mark the previous call left.
  static int mark = 0;
  const std::string tag = "-- script mark " + std::to_string(mark);
  Lines out;
  // Before the first mark the whole tail counts. Later the newest mark's tag opens the range; once
  // that line has scrolled out of the last 200, the result is empty.
  bool after = mark == 0;
  for (const std::string& l : core::LogTail(200)) {
    if (l.find(tag) != std::string::npos) after = true;
    const std::size_t at = l.find(text);
    // Cutting at the match drops whatever stands before it, so tests can compare whole lines. Mark
    // lines are left out because an empty text would match them too.
    if (after && at != std::string::npos && l.find("-- script mark") == std::string::npos) out.push_back(l.substr(at));
  }
  // Written after the scan, so lines that did not match are passed over for good: a test that
  // needs two kinds of line must ask for both in one call.
  core::Log("-- script mark %d", ++mark);
  return out;
}

// The session's snapshot puts the own avatar at 0,0.
struct Script : test::WorldShell {
  Script() {
    app::ScriptTargets& t = s->targets;
    t.session = &s->session;
    t.world = &s->world;
    t.regular = &s->regular;
    t.shell = s.get();
    // Moves the mark past the lines of earlier tests. A second Script inside a test likewise
    // discards what the first one logged and nobody has read yet.
    LogSince("");
  }
  // Time 0 is already due at time 1, so the command runs within this one call. An empty script
  // proves that the entry was taken, not that it had an effect. A comma in the command would start
  // another entry.
  void Do(const std::string& command) {
    std::string script = "0:" + command;
    app::RunScript(script, 1, s->targets);
    EXPECT_TRUE(script.empty());
  }
};

TEST(ScriptGame, WindowCommandsToggleTheirWindowsAndOpenOnes) {
  Script r;
  app::OpenFlags& o = r.s->open;
  struct {
    const char* cmd;
    bool* flag;
  } toggles[] = {{"=ops", &o.shipOps}, {"=comms", &o.comms},  {"=sci", &o.science},
                 {"=helm", &o.helm},   {"=tac", &o.tactical}, {"=eng", &o.engineering}};
  for (const auto& c : toggles) {
    SCOPED_TRACE(c.cmd);
    r.Do(c.cmd);
    EXPECT_TRUE(*c.flag);
    r.Do(c.cmd);
    EXPECT_FALSE(*c.flag);
  }
  // Sent twice on purpose: a toggle would end closed, while these two must stay open.
  for (int i = 0; i < 2; ++i) {
    r.Do("=skills");
    r.Do("=bug");
  }
  EXPECT_TRUE(o.skills);
  EXPECT_TRUE(o.bugReport);
}

TEST(ScriptGame, CamUsesNoFixtureButCBeginningCommandsDo) {
  Script r;
  // Using this fixture opens comms with a sound, so a camera command mistaken for a use would show
  // in both checks.
  r.s->ctl.facedType = 485;
  r.Do("=cam 0.5 20");
  EXPECT_FLOAT_EQ(r.s->world.tilt, 0.5f);
  EXPECT_FLOAT_EQ(r.s->world.distance, 20.0f);
  EXPECT_FALSE(r.s->open.comms);
  EXPECT_TRUE(r.p->sounds.empty());
  r.Do("=console");
  EXPECT_TRUE(r.s->open.comms);
  EXPECT_EQ(r.p->sounds, (std::vector<std::pair<int, float>>{{1, 0.8f}}));
}

TEST(ScriptGame, WalkOnADeckGoesAtDeckLevelAndLogsBothLines) {
  Script r;
  r.s->world.deckMode = true;
  r.s->world.deckLevel = 3;
  r.p->height = 77;  // the ground's height is not asked on a deck
  // The height comes from the deck level, 100 per level: level 3 gives y 300.
  r.Do("=walk 12000 3400");
  EXPECT_TRUE(r.s->session.walkPending.load());
  EXPECT_EQ(r.s->session.walkX.load(), 12000);
  EXPECT_EQ(r.s->session.walkY.load(), 300);
  EXPECT_EQ(r.s->session.walkZ.load(), 3400);
  EXPECT_TRUE(r.s->session.walkPathFind.load());
  EXPECT_EQ(LogSince("TESTWALK"),
            (Lines{"TESTWALK clip 1 -> 12000,3400 y 300 (own y 0)", "TESTWALK 12000,3400 from 0,0 riding 0"}));
  // On the ground the map's height under the point.
  Script g;
  g.p->height = 77;
  // Without numbers the walk goes to 0,0.
  g.Do("=w");
  EXPECT_EQ(g.s->session.walkY.load(), 77);
  EXPECT_EQ(LogSince("TESTWALK clip"), Lines{"TESTWALK clip 1 -> 0,0 y 77 (own y 0)"});
}

TEST(ScriptGame, CabinetCommands) {
  Script none;
  // Together with the types accepted below, these two pin the range to 18560 through 18571, both
  // ends included.
  none.Add(3, 30, 100, 0, 18559);  // just outside the cabinet models
  none.Add(3, 31, 100, 0, 18572);
  none.Do("=cab");
  none.Do("=cabg");
  EXPECT_EQ(LogSince("TESTCAB"), (Lines{"TESTCAB none", "TESTCAB none"}));
  EXPECT_FALSE(none.s->session.walkPending.load());
  EXPECT_TRUE(none.Queued().empty());

  Script go;
  go.Add(3, 40, 4000, 0, 18560);
  go.Add(3, 41, 300, 400, 18571);  // nearest: 500 away
  go.Do("=cabg");
  EXPECT_EQ(LogSince("TESTCAB"), Lines{"TESTCAB go id 41 type 18571 at 300,400 dist 500"});
  // The walk aims 60 past the cabinet on both axes: 300 + 60 and 400 + 60.
  EXPECT_EQ(go.s->session.walkX.load(), 360);
  EXPECT_EQ(go.s->session.walkZ.load(), 460);
  EXPECT_TRUE(go.s->session.walkPathFind.load());
  EXPECT_EQ(go.s->targets.objsT.size(), 2u);

  // The double click lands on the cabinet's marker (the fake projects x / 10, z / 10 - 25), count 1 then 2.
  ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS));
  SDL_Event e;
  // Empties the queue first, so that the events read back below come from the command alone.
  while (SDL_PollEvent(&e)) {}
  go.Do("=cab");
  EXPECT_EQ(LogSince("TESTCAB"), Lines{"TESTCAB dbl id 41 screen 1 30,15 dist 500"});
  std::vector<std::string> clicks;
  // Other event kinds are skipped; the order of presses and releases is kept, since a double click
  // depends on it.
  while (SDL_PollEvent(&e))
    if (e.type == SDL_EVENT_MOUSE_BUTTON_DOWN || e.type == SDL_EVENT_MOUSE_BUTTON_UP)
      clicks.push_back(std::string(e.button.down ? "down " : "up ") + std::to_string(e.button.clicks) + " " +
                       std::to_string(static_cast<int>(e.button.x)) + "," +
                       std::to_string(static_cast<int>(e.button.y)));
  SDL_Quit();
  EXPECT_EQ(clicks, (Lines{"down 1 30,15", "up 1 30,15", "down 2 30,15", "up 2 30,15"}));
}

TEST(ScriptGame, FightTargetsTheNearestFighter) {
  Script none;
  none.Add(5, 1, 0, 0, 11150, "Own", "Self");     // the own avatar is no candidate
  none.Add(5, 2, 100, 0, 11001, "Ada", "Vance");  // not a fighter's model
  none.Add(3, 3, 100, 0, 11150);                  // not a person
  none.Do("=fight");
  // With no candidate the id stays 0 and the distance keeps its starting value. The combat mode is
  // still sent, but no target command follows.
  EXPECT_EQ(LogSince("TESTFIGHT"), Lines{"TESTFIGHT 0 at 1000000000"});
  EXPECT_EQ(none.Queued(), Lines{"134 3 0 0"});

  Script r;
  r.Add(5, 4, 0, 1000, 11299, "Far", "One");
  // Distance is straight-line: 300 and 400 give 500, which beats the 1000 of the person added
  // first.
  r.Add(5, 5, 300, 400, 11100, "Near", "One");
  r.Do("=fight");
  EXPECT_EQ(LogSince("TESTFIGHT"), Lines{"TESTFIGHT 5 at 500"});
  EXPECT_EQ(r.Queued(), (Lines{"134 3 0 0", "117 5 0 0"}));
  // The shell's own target must agree with the one sent in the queue.
  EXPECT_EQ(r.s->ctl.cTarget, 5u);
}

TEST(ScriptGame, ShieldsAreWholePercentsAndZeroWithoutTheOwnShip) {
  Script none;
  none.Do("=sh");
  EXPECT_EQ(LogSince("TESTSHIELDS"), Lines{"TESTSHIELDS on 0 0 0 0 0 0"});

  Script r;
  net::World& w = r.s->session.world;
  wt::Bytes own(1144, 0);
  wt::Put(own, 0, 7);
  w.Record(111, own);
  // Slots 23 to 28 of the ship's extension: a rating and damage each; the shield is what is left.
  wt::Bytes ext(2196, 0);
  auto slot = [&](int n, float rating, float damage) {
    // Slots are 64 bytes apart from offset 340: slot 23 starts at 1812, with its rating at 1824
    // and its damage at 1860.
    const std::size_t b = 340 + 64 * static_cast<std::size_t>(n);
    wt::Put(ext, b, 400);
    wt::PutF(ext, b + 12, rating);
    wt::PutF(ext, b + 48, damage);
  };
  slot(23, 100, 12.4f);  // 87.6
  slot(24, 100, 103);    // overdrawn: the decoder makes it 0
  slot(25, 100, 0);
  // Slots 26 and 27 keep their zero bytes and so come out as shield 0.
  slot(28, 100, 99.5f);  // 0.5
  // The patch begins with a 16-byte header holding the ship's id at 0 and the extension's length
  // at 8; the extension follows directly. The id must be that of the own ship recorded above.
  wt::Bytes patch(16, 0);
  wt::Put(patch, 0, 7);
  wt::Put(patch, 8, static_cast<std::uint32_t>(ext.size()));
  patch.insert(patch.end(), ext.begin(), ext.end());
  w.Record(176, patch);
  const net::SpaceInfo sp = w.Space();
  ASSERT_EQ(sp.ownShip, 7u);
  ASSERT_FALSE(sp.contacts.empty());
  // Checks the decoded fraction before the command runs, so a wrong record layout is told apart
  // from wrong rounding in the log line.
  ASSERT_NEAR(sp.contacts[0].shields[0], 87.6f, 0.01f);
  r.Do("=sh");
  const Lines lines = LogSince("TESTSHIELDS");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "TESTSHIELDS on 87 0 100 0 0 0");

  // The line itself: truncated, negatives 0, only the own ship's.
  net::SpaceInfo info;
  info.ownShip = 3;
  info.contacts.resize(2);
  info.contacts[0].id = 2;
  // Another ship's values come first in the list, so taking the first contact instead of matching
  // the id would print 50s.
  info.contacts[0].shields = {50, 50, 50, 50, 50, 50};
  info.contacts[1].id = 3;
  info.contacts[1].shields = {87.6f, -3, 99.99f, 0, 100, -0.5f};
  EXPECT_EQ(app::ShieldsLine(info), "TESTSHIELDS on 87 0 99 0 100 0");
  // No contact has id 9, which gives the same zeros as having no ship.
  info.ownShip = 9;
  EXPECT_EQ(app::ShieldsLine(info), "TESTSHIELDS on 0 0 0 0 0 0");
}

TEST(ScriptGame, BattleEffectsFireTheirKindEvenWhenSwitchedOff) {
  Script r;
  r.s->battle.enabled = false;
  r.Do("=btfx3");  // the klaxon
  EXPECT_TRUE(r.s->battle.active);
  EXPECT_TRUE(r.s->battle.redAlert);
  // A fresh shell, because the first one already has its red alert set.
  Script hull;
  hull.Do("=btfx1");
  EXPECT_TRUE(hull.s->battle.active);
  EXPECT_FALSE(hull.s->battle.redAlert);
  EXPECT_GT(hull.s->battle.lastHit, -100);
}

TEST(ScriptGame, CommandsWithoutAShellDoNothing) {
  // None of the pointers that the Script constructor fills is set here. All seven entries must
  // still be consumed in one call, or a script would stall at the first command it cannot serve.
  app::ScriptTargets t;
  std::string script = "0:=helm,0:=fight,0:=walk 1 2,0:=c,0:=btfx3,0:=sh,0:=cab";
  app::RunScript(script, 1, t);
  EXPECT_TRUE(script.empty());
  EXPECT_TRUE(LogSince("TEST").empty());
}

}  // namespace
