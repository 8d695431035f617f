// The in-world layout over passes in and out of the world: the side links against the fake side services, the
// console states for the side-window program, the command station, the transporter fields and countdown, the
// background mute and the windows that open by themselves. The session never starts.
#include "app/Layout.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/KeyMaps.h"
#include "app/Overlays.h"
#include "app/TestHooks.h"
#include "imgui_internal.h"
#include "tests/app/FakePorts.h"
#include "tests/support/DeckFixtures.h"
#include "tests/support/FakeSideService.h"
#include "tests/support/ImGuiHarness.h"
#include "ui/hud/PatchNotes.h"

namespace {

// The message ids of the four side links. 1986 belongs to the fleet link, the one that stays up in
// the command demonstration. The handlers, AllAsked and the restart check loop over this list, so
// an id missing here would go unanswered and unchecked.
constexpr std::uint32_t kIds[] = {1986, 1985, 1999, 1995};

using test::FakeSide;

// Fixture for the side-link step. Pass runs app::SideLinks inside a UI frame, the links it starts
// connect to svc, and the tests judge the outcome from the links' running flags, the requests svc
// recorded and the fakes in the shell.
struct Layout : ::testing::Test {
  test::ImGuiHarness ui{1280, 960};
  test::FakeSideService svc;
  test::WorldShell w;
  FakeSide* side = nullptr;
  // Whether the fleet service reports the player as seated. Atomic, because the service's handlers
  // read it while a test body changes it.
  std::atomic<bool> seat{false};

  void SetUp() override {
    // The id is captured by value, since the loop variable is gone by the time a request arrives.
    // All handlers are in place before the service starts, so no early request finds its id
    // without one.
    for (std::uint32_t id : kIds)
      svc.On(id, [this, id](const test::SideRequest& r) {
        // The fleet link's "watch" tells the seat state; its other requests are turned down with
        // seat 0 until the player sits. The remaining ids get a plain answer whatever was asked.
        if (id == 1986 && r.op == "watch") return test::SideReply(seat ? R"({"seat":1,"tok":"T1"})" : R"({"seat":0})");
        if (id == 1986 && !seat) return test::SideReply(R"({"ok":1,"seat":0})");
        return test::SideReply(R"({"ok":0})");
      });
    ASSERT_TRUE(svc.Start());
    std::strcpy(w.s->server, "127.0.0.1");
    std::strcpy(w.s->account, "tester");
    // The shell takes ownership of the fake; the raw pointer kept in `side` stays valid as long as
    // nobody replaces keyPorts.
    auto fake = std::make_unique<FakeSide>();
    side = fake.get();
    w.s->keyPorts = std::move(fake);
  }
  // The links stop first, while their service still answers, then the service. Stopping it here
  // also matters for the handlers: they read `seat`, which is declared after svc and so is
  // destroyed before it.
  void TearDown() override {
    w.s->fleetLink.Stop();
    w.s->termLink.Stop();
    w.s->pcdLink.Stop();
    w.s->repairLink.Stop();
    svc.Stop();
  }
  // One pass of the side-link step, in or out of the world.
  void Pass(bool inWorld) {
    w.s->inWorld = inWorld;
    ui.Frame([&] { app::SideLinks(*w.s, svc.Port()); });
  }
  // The connections each message id came in on.
  std::map<std::uint32_t, std::set<int>> Conns() const {
    // Connections are kept as a set, so many requests over one connection count once. A size of 1
    // means that link never reconnected.
    std::map<std::uint32_t, std::set<int>> out;
    for (const test::SideRequest& r : svc.Requests()) out[r.id].insert(r.conn);
    return out;
  }
  // Waits up to 15 s until each of the four ids has come in over at least `conns` different
  // connections. The requests of earlier stays remain counted, so a second stay is checked with 2,
  // not 1.
  bool AllAsked(std::size_t conns) const {
    return svc.WaitFor(
        [&](const std::vector<test::SideRequest>& got) {
          // Looking up an id without requests creates an empty set of size 0, which rightly fails
          // even for conns 1.
          std::map<std::uint32_t, std::set<int>> by;
          for (const test::SideRequest& r : got) by[r.id].insert(r.conn);
          for (std::uint32_t id : kIds)
            if (by[id].size() < conns) return false;
          return true;
        },
        15000);
  }
  // The order is fleet, terminal, PCD, repair; the expected vectors in the tests rely on it.
  std::vector<bool> Running() const {
    return {w.s->fleetLink.running, w.s->termLink.running, w.s->pcdLink.running, w.s->repairLink.running};
  }
};

TEST_F(Layout, EachLinkStartsOncePerStayAndStopsOnTheFirstPassOutside) {
  Pass(true);
  EXPECT_EQ(Running(), std::vector<bool>(4, true));
  EXPECT_TRUE(w.s->termWindow.walkTo) << "the terminal window gets its walk-to callback";
  ASSERT_TRUE(AllAsked(1)) << "every link reached its service";
  for (int i = 0; i < 5; ++i) Pass(true);
  // A reconnect that must not happen can't be waited for, so a wrongly restarted link gets some
  // time to show up as a second connection.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (std::uint32_t id : kIds) EXPECT_EQ(Conns()[id].size(), 1u) << id << ": restarted within one stay";

  app::Shell& s = *w.s;
  // Every field that leaving the world must clear is filled first; otherwise the checks below
  // would pass on defaults.
  s.termWindow.open = s.pcdWindow.open = s.repairWindow.open = true;
  net::Json::Parse(R"({"page":1})", s.termWindow.page);
  s.termWindow.decks[1].level = 1;
  s.termWindow.decks[2].level = 2;
  s.termWindow.deckMap = true;
  s.termWindow.binds = {{"Ctrl+F10", "/deckmap"}};
  Pass(true);  // the terminal is drawn open
  // Set after the drawn pass, so that the pass outside the world meets both flags still set.
  s.termWindow.captureActive = s.termWindow.captureOpen = true;
  Pass(false);
  EXPECT_EQ(Running(), std::vector<bool>(4, false));
  EXPECT_FALSE(s.termWindow.open);
  EXPECT_EQ(s.termWindow.page.type, 0) << "the page is dropped";
  EXPECT_TRUE(s.termWindow.decks.empty());
  EXPECT_FALSE(s.termWindow.deckMap);
  EXPECT_TRUE(s.termWindow.binds.empty());
  EXPECT_FALSE(s.termWindow.captureActive);
  EXPECT_FALSE(s.termWindow.captureOpen);
  // Counts the goodbyes waiting in the terminal link's queue. It is asked again after the return,
  // as a late goodbye would otherwise go out in the new stay.
  const auto byes = [&] {
    int n = 0;
    for (const auto& [op, body] : s.termLink.TestQueued()) n += op == "bye";
    return n;
  };
  EXPECT_EQ(byes(), 0) << "leaving the world says no goodbye";
  EXPECT_FALSE(s.pcdWindow.open);
  EXPECT_FALSE(s.repairWindow.open);
  // A second pass outside finds the links already stopped and must change nothing.
  Pass(false);
  EXPECT_EQ(Running(), std::vector<bool>(4, false));

  Pass(true);  // a new stay
  EXPECT_EQ(Running(), std::vector<bool>(4, true));
  EXPECT_EQ(byes(), 0) << "nor on coming back";
  EXPECT_TRUE(AllAsked(2)) << "each link connected again";
}

TEST_F(Layout, CommandDemoKeepsOnlyTheFleetLink) {
  w.s->opt.commandDemo = true;
  // The test starts the fleet link itself. The passes must then neither stop it outside the world
  // nor start the other three inside.
  w.s->fleetLink.Start("127.0.0.1", svc.Port(), "tester");
  for (bool in : {true, false, true, false}) {
    Pass(in);
    EXPECT_EQ(Running(), (std::vector<bool>{true, false, false, false})) << "in the world: " << in;
  }
  // The wait makes sure there is at least one request; with an empty list the loop below would
  // check nothing.
  ASSERT_TRUE(svc.WaitOp("watch", 1, 10000));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (const test::SideRequest& r : svc.Requests()) EXPECT_EQ(r.id, 1986u) << r.op;
}

TEST_F(Layout, ConsoleStatesGoOutUntilTheProgramTakesThem) {
  app::Shell& s = *w.s;
  const struct {
    // A pointer to the member flag lets the same steps run for both consoles.
    bool app::OpenFlags::*flag;
    const char *on, *off;
  } consoles[] = {{&app::OpenFlags::helm, "helm1", "helm0"}, {&app::OpenFlags::science, "sci1", "sci0"}};
  for (const auto& c : consoles) {
    side->side.clear();
    // While `runs` is false the fake still records each state but refuses it, so the step has to
    // offer it again on the next pass.
    side->runs = false;
    s.open.*c.flag = true;
    Pass(false);
    Pass(false);
    EXPECT_EQ(side->side, (std::vector<std::string>{c.on, c.on})) << "sent again while refused";
    side->runs = true;
    Pass(false);
    Pass(false);
    // Two refused sends plus the one taken make 3; the second pass after that adds nothing.
    EXPECT_EQ(side->side.size(), 3u) << c.on << " goes out once taken";
    s.open.*c.flag = false;
    Pass(false);
    Pass(false);
    EXPECT_EQ(side->side, (std::vector<std::string>{c.on, c.on, c.on, c.off})) << c.off << " once";
    s.open.*c.flag = true;
    Pass(false);
    side->runs = false;  // the program ended: nothing counts as sent any more
    Pass(false);
    side->runs = true;
    Pass(false);
    // Four entries were there before. Raising the flag adds the fifth, and the program's end and
    // return add exactly one more, because the new program has not been told the state yet.
    EXPECT_EQ(side->side, (std::vector<std::string>{c.on, c.on, c.on, c.off, c.on, c.on})) << c.on;
    // The lowered state is delivered while the program still runs. Left pending, "helm0" would
    // turn up in the list of the science case.
    s.open.*c.flag = false;
    Pass(false);
  }
}

TEST_F(Layout, SittingDownOpensTheCommandStationOnceWithItsSound) {
  app::Shell& s = *w.s;
  s.world.deckMode = true;
  seat = true;
  // One deadline covers both waits, sitting down and standing up together.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The seat answer arrives over the link in the background and takes effect in a pass, so the
  // loop keeps passing instead of just sleeping.
  while (!s.open.station && std::chrono::steady_clock::now() < deadline) {
    Pass(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(s.open.station);
  for (int i = 0; i < 5; ++i) Pass(true);
  // The service goes on reporting the seat as taken during the five extra passes, yet the sound
  // comes once, on the change. Standing up later adds none.
  EXPECT_EQ(w.p->sounds, (std::vector<std::pair<int, float>>{{1, 0.7f}}));
  seat = false;  // standing up: the next answer says so
  while (s.open.station && std::chrono::steady_clock::now() < deadline) {
    Pass(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(s.open.station);
  EXPECT_EQ(w.p->sounds.size(), 1u);
}

TEST(LayoutSteps, BeamOutCountdown) {
  double beam = 100;
  const struct {
    double now;
    const char* text;
  } steps[] = {
      {98.5, "TRANSPORT IN 1.5 s - step onto the platform"},
      {99.0, "TRANSPORT IN 1.0 s - step onto the platform"},
      {99.96, "TRANSPORT IN 0.0 s - step onto the platform"},
      {100.0, "ENERGIZING"},
      {101.0, "ENERGIZING"},
      {101.99, "ENERGIZING"},
      {102.01, ""},
      {98.5, ""},  // cleared: nothing afterwards
  };
  for (const auto& st : steps) EXPECT_EQ(app::Countdown(&beam, st.now), st.text) << st.now;
  EXPECT_EQ(beam, 0);
}

// The second argument says whether the program has the focus. The step has to remember whether a
// mute was its own, since it may lift that one but not one the player set.
TEST(LayoutSteps, BackgroundMuteNeverUndoesThePlayersMute) {
  test::WorldShell w;
  app::Shell& s = *w.s;
  s.cs.muteBg = true;
  app::BackgroundMute(s, false);
  EXPECT_TRUE(s.mixer.mute) << "focus lost";
  app::BackgroundMute(s, false);
  EXPECT_TRUE(s.mixer.mute);
  app::BackgroundMute(s, true);
  EXPECT_FALSE(s.mixer.mute) << "focus back";

  // The sound is already muted when the focus goes, so the step has nothing to take over, and the
  // returning focus must leave the mute alone.
  s.mixer.mute = true;  // the player's mute
  app::BackgroundMute(s, false);
  app::BackgroundMute(s, true);
  EXPECT_TRUE(s.mixer.mute);

  s.mixer.mute = false;
  app::BackgroundMute(s, false);
  ASSERT_TRUE(s.mixer.mute);
  // With the option off, the step's own mute is lifted at once, even though the focus has not come
  // back.
  s.cs.muteBg = false;  // switched off while muted for the background
  app::BackgroundMute(s, false);
  EXPECT_FALSE(s.mixer.mute);
  app::BackgroundMute(s, false);
  EXPECT_FALSE(s.mixer.mute) << "switched off: no mute";
}

TEST(LayoutSteps, ATradeOpensTheClosedTradeWindow) {
  test::ImGuiHarness ui;
  test::WorldShell w;
  app::Shell& s = *w.s;
  ui.Frame([&] { app::RemainingWindows(s); });
  EXPECT_FALSE(s.open.tradeDrop);
  s.session.world.Record(150, wt::Zeros(4));
  s.inWorld = false;
  ui.Frame([&] { app::RemainingWindows(s); });
  EXPECT_FALSE(s.open.tradeDrop) << "only in the world";
  // No new record is made here: the trade noted outside the world is still pending and opens the
  // window on the first pass inside.
  s.inWorld = true;
  ui.Frame([&] { app::RemainingWindows(s); });
  EXPECT_TRUE(s.open.tradeDrop);
}

TEST(LayoutSteps, AnInvitationOpensTheClosedCrewWindowInThatPass) {
  test::ImGuiHarness ui;
  test::WorldShell w;
  app::Shell& s = *w.s;
  s.scale = 1;
  // The lookup gives null until the window was begun for the first time, and later keeps finding
  // it even when closed. Active tells whether it was drawn in the latest frame.
  const auto shown = [] {
    ImGuiWindow* win = ImGui::FindWindowByName("Crew roster & recruiting");
    return win && win->Active;
  };
  ui.Frames(2, [&] { app::RemainingWindows(s); });
  EXPECT_FALSE(s.open.crew);
  EXPECT_FALSE(shown());
  s.session.world.Record(356, wt::Zeros(204));  // a recruiting answer is no invitation
  ui.Frame([&] { app::RemainingWindows(s); });
  EXPECT_FALSE(s.open.crew);
  s.session.world.Record(357, wt::InviteMsg("Bo Rix", "Wanderer"));
  s.inWorld = false;
  ui.Frame([&] { app::RemainingWindows(s); });
  EXPECT_FALSE(s.open.crew) << "only in the world";
  // As with a trade, the invitation received outside the world is not lost; it takes effect on the
  // first pass inside.
  s.inWorld = true;
  ui.Frame([&] { app::RemainingWindows(s); });
  EXPECT_TRUE(s.open.crew);
  EXPECT_TRUE(shown()) << "drawn in the pass that opened it";
  // Declined, the window closed by the player stays closed.
  ASSERT_TRUE(ui.Click("Decline", [&] { app::RemainingWindows(s); }));
  // Declining clears the invitation. If it stayed set, the passes below could open the window
  // again right after the player closed it.
  EXPECT_FALSE(s.session.world.RecruitState().invited);
  s.open.crew = false;
  ui.Frames(2, [&] { app::RemainingWindows(s); });
  EXPECT_FALSE(s.open.crew);
  EXPECT_FALSE(shown());
}

TEST(LayoutSteps, TheDeviceDrawsInTheWorldOnlyAndNotInTheChatDemo) {
  test::ImGuiHarness ui;
  test::WorldShell w;
  app::Shell& s = *w.s;
  // `sleeve` is whether the device's own frame with its title is expected. The older look has no
  // such frame but still draws the tab's content, so it counts as drawn below.
  const struct {
    const char* what;
    bool inWorld, chatDemo, classic, sleeve;
  } cases[] = {
      {"in the world", true, false, false, true},
      {"outside the world", false, false, false, false},
      {"chat demonstration", true, true, false, false},
      {"older look", true, false, true, false},
  };
  for (const auto& c : cases) {
    s.inWorld = c.inWorld;
    s.opt.chatDemo = c.chatDemo;
    s.panels.classic = c.classic;
    s.panels.pcdOpen = true;
    // Drawing the device uses up the tab request and sets it to -1. A request still at 4 therefore
    // proves that nothing was drawn.
    s.panels.pcdTab = s.panels.pcdTabRequest = 4;
    ui.Frames(2, [&] { app::InterfaceFirst(s); });
    EXPECT_EQ(ui.Find("PCD  (F9)").size(), c.sleeve ? 1u : 0u) << c.what;
    const bool drawn = c.inWorld && !c.chatDemo;
    EXPECT_EQ(ui.Find("Personal Records").size(), drawn ? 1u : 0u) << c.what;
    EXPECT_EQ(s.panels.pcdTabRequest, drawn ? -1 : 4) << c.what;
    // One frame with the device closed ends the case, so the next one starts from a closed device.
    s.panels.pcdOpen = false;
    ui.Frame([&] { app::InterfaceFirst(s); });
  }
}

TEST(LayoutSteps, AGameMessagePlaysTheCueOnceAndShowsInTheToastStrip) {
  test::ImGuiHarness ui;
  test::WorldShell w;
  app::Shell& s = *w.s;
  s.keyPorts = std::make_unique<FakeSide>();
  s.classic = false;
  s.scale = 1;
  const test::ImGuiHarness::Draw pass = [&] {
    // Both steps run in one pass, windows before overlays, so a message recorded before the pass
    // can sound and show its toast in that same frame.
    app::RemainingWindows(s);
    app::Overlays(s);
  };
  // Frames without a message come first, to show that the cue isn't played on start.
  ui.Frames(2, pass);
  EXPECT_TRUE(w.p->sounds.empty());
  s.session.world.Record(225, wt::One(1234));
  const std::string text = ui.Text(pass);
  EXPECT_EQ(w.p->sounds, (std::vector<std::pair<int, float>>{{10, 0.4f}}));
  EXPECT_EQ(s.worldPanels.toasts, (std::vector<std::string>{"Game message #1234"}));
  EXPECT_NE(text.find("Game message #1234"), std::string::npos) << text;
  ui.Frames(3, pass);
  EXPECT_EQ(w.p->sounds.size(), 1u) << "once";
  ImGuiWindow* strip = ImGui::FindWindowByName("##toasts");
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(strip->Active);
}

// A plan of two decks of 10 with the given transporter console tiles (level, x, z, word).
void Ship(render::WorldView& v, const std::vector<std::array<int, 4>>& consoles) {
  test::DeckPlan p = test::DeckPlan::Make(2, 10, 2);
  // Both decks are filled from corner to corner with 460, a word that does not count as a console;
  // the "none" case depends on that.
  p.Fill(0, 0, 0, 9, 9, 460);
  p.Fill(1, 0, 0, 9, 9, 460);
  for (const auto& c : consoles) p.At(c[0], c[1], c[2]) = static_cast<std::uint32_t>(c[3]);
  const std::string bytes = test::DeckBytes(p);
  EXPECT_TRUE(v.LoadDeckBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 7));
}

TEST(LayoutSteps, TransporterRoomIsTheFirstConsoleTile) {
  // The search goes by deck, then by row z, then by x. In "decks first" the tile on deck 0 at z 5
  // wins over deck 1 at z 0; in "rows first" x 7 in row 2 wins over x 1 in row 3. The result is
  // the tile's centre, so x 2 gives 2.5. The last case shows that a flag above the low 16 bits
  // doesn't hide the tile.
  const struct {
    const char* what;
    std::vector<std::array<int, 4>> consoles;
    bool found;
    int deck;
    float x, z;
  } cases[] = {
      {"none", {}, false, -1, -1, -1},
      {"decks first", {{0, 2, 5, 456}, {1, 1, 0, 456}}, true, 0, 2.5f, 5.5f},
      {"rows first", {{0, 7, 2, 456}, {0, 1, 3, 457}}, true, 0, 7.5f, 2.5f},
      {"457 with the door flag", {{1, 4, 4, 457 | 0x10000}}, true, 1, 4.5f, 4.5f},
  };
  for (const auto& c : cases) {
    render::WorldView v;
    Ship(v, c.consoles);
    // The -1 values serve as a mark: when there is no console, the outputs must be left untouched.
    int deck = -1;
    float x = -1, z = -1;
    EXPECT_EQ(v.TransporterRoom(&deck, &x, &z), c.found) << c.what;
    EXPECT_EQ(deck, c.deck) << c.what;
    EXPECT_FLOAT_EQ(x, c.x) << c.what;
    EXPECT_FLOAT_EQ(z, c.z) << c.what;
  }
  render::WorldView v;
  // The near console is second in the list, so looking at the first alone would fail. From x 1.6
  // the distance to it is exactly 1.6, which is outside the reach; from 1.5 it is inside.
  v.transporterConsoles = {{9, 9}, {0, 2}};
  EXPECT_FALSE(v.NearTransporterOp(1.6f, 2, 1.6f)) << "exactly 1.6 away";
  EXPECT_TRUE(v.NearTransporterOp(1.5f, 2, 1.6f));
  EXPECT_FALSE(render::WorldView().NearTransporterOp(0, 0, 1.6f)) << "no consoles";
}

TEST(LayoutSteps, TransporterFieldsFollowTheDeck) {
  test::WorldShell w;
  app::Shell& s = *w.s;
  Ship(s.world, {{1, 3, 2, 456}});
  // The console tile at x 3, z 2 has its centre at 3.5, 2.5; the list and the plan describe the
  // same console.
  s.world.transporterConsoles = {{3.5f, 2.5f}};
  s.world.transporterDiscs = {{6.5f, 6.5f}, {7.5f, 6.5f}};
  ui::GamePanels& p = s.panels;
  s.snap.info.x = 400;
  s.snap.info.z = 300;
  // The player's position stays the same through the test. On the other deck the room is still
  // found and its deck given, but console and pads do not count as within reach.
  s.world.deckLevel = 0;  // another deck than the room's
  app::TransporterStep(s);
  EXPECT_TRUE(p.beamRoom);
  EXPECT_EQ(p.beamDeck, 1);
  EXPECT_EQ(p.beamDeckShown, 1);
  EXPECT_FALSE(p.beamAtConsole);
  EXPECT_FALSE(p.beamPads);
  s.world.deckLevel = 1;
  p.beamRequest = true;
  p.beamTime = 55;
  app::TransporterStep(s);
  EXPECT_TRUE(p.beamAtConsole);
  EXPECT_TRUE(p.beamPads);
  // The pad position is that of the first of the two discs.
  EXPECT_FLOAT_EQ(p.beamPadX, 6.5f);
  EXPECT_FALSE(p.beamRequest) << "the request is taken";
  // Leaving the ship clears the room, console and pad fields, but not the pending request or the
  // beam time: a countdown already running must survive it.
  s.world.deckMode = false;  // off the ship
  p.beamRequest = true;
  app::TransporterStep(s);
  EXPECT_FALSE(p.beamRoom || p.beamAtConsole || p.beamPads);
  EXPECT_EQ(p.beamDeck, 0);
  EXPECT_FLOAT_EQ(p.beamPadX, 0);
  EXPECT_TRUE(p.beamRequest) << "kept off the ship";
  EXPECT_EQ(p.beamTime, 55);
}

}  // namespace

TEST(LayoutSteps, TheNotesOpenByThemselvesOnlyAfterAChangeAndNeverInAHiddenRun) {
  const std::string notes = "== Notes ==\r\nFixes\r\n- one\r\n";
  // The hash is made with the program's own functions over the same text, so the "seen" case
  // matches what the program would have stored itself.
  const std::string hash = std::to_string(ui::NotesHash(ui::NoteLines(notes)));
  test::ImGuiHarness ui(1280, 960);
  // Advances the scripted clicks once a frame; without it the TestClick below would never be
  // carried out.
  ui.beforeFrame = [] { ui::TestFrame(); };
  const struct {
    const char* what;
    bool hidden, notes;
    const char* seen;  // null: no file; "hash": the notes' hash
    bool open;
  } cases[] = {
      {"hidden", true, true, nullptr, false},   {"hidden, seen different", true, true, "7", false},
      {"not seen", false, true, nullptr, true}, {"seen different", false, true, "7", true},
      {"seen", false, true, "hash", false},     {"no notes", false, false, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The process id in the name keeps test processes running side by side out of each other's
    // folder.
    const std::string dir = testing::TempDir() + "layout_notes_" + std::to_string(getpid()) + "/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "data");
    // Written in binary so that the \r\n line ends reach the reader unchanged.
    if (c.notes) std::ofstream(dir + "data/PATCH_NOTES.txt", std::ios::binary) << notes;
    if (c.seen) std::ofstream(dir + "notes_seen.txt") << (std::string(c.seen) == "hash" ? hash : c.seen);
    // Each case gets a new shell, because opening by itself is decided in the first passes and
    // would not be tried again in a used one.
    test::WorldShell w;
    app::Shell& s = *w.s;
    s.classic = true;
    s.opt.hidden = c.hidden;
    s.base = dir;
    const auto pass = [&] { app::ChatStep(s); };
    ui.Frames(3, pass);
    EXPECT_EQ(s.regular.notesNoAuto, c.hidden) << "set only for a hidden run";
    EXPECT_EQ(s.regular.notes, c.open);
    EXPECT_EQ(ui.FindText("WHAT'S NEW").size(), c.open ? 1u : 0u);
    std::ifstream seen(dir + "notes_seen.txt");
    std::string got;
    std::getline(seen, got);
    // Opening the notes stores their hash. Otherwise the file stays as it was: "7" remains "7" in
    // a hidden run, and no file is created where there was none, which reads here as an empty
    // line.
    EXPECT_EQ(got, c.open ? hash : c.seen ? (std::string(c.seen) == "hash" ? hash : c.seen) : "");
    if (c.open) {
      // Closed through the shell's scripted click, the notes stay closed.
      ui::TestClick("close");
      // A scripted click takes several frames to be found, pressed and released, hence the 14.
      ui.Frames(14, pass);
      EXPECT_FALSE(s.regular.notes);
      ui.Frames(3, pass);
      EXPECT_FALSE(s.regular.notes);
      EXPECT_TRUE(ui.FindText("WHAT'S NEW").empty());
    }
    std::filesystem::remove_all(dir);
  }
}

// Clicks the close box of the window called `name` (false when there is none).
bool ClickCloseBox(test::ImGuiHarness& ui, const char* name, const test::ImGuiHarness::Draw& pass) {
  // The window must have been drawn before, since its rectangle comes from the last frame.
  ImGuiWindow* win = ImGui::FindWindowByName(name);
  if (!win) return false;
  const ImRect bar = win->TitleBarRect();
  const float size = ImGui::GetCurrentContext()->FontSize;
  const ImGuiStyle& st = ImGui::GetStyle();
  // The close box is a square of the font size, set in from the right and top edges by the frame
  // padding; the click goes to its centre. With a font size of 13 and padding of 4 by 3, that is
  // 10.5 left of the right edge and 9.5 below the top.
  ui.Click(bar.Max.x - st.FramePadding.x - size * 0.5f, bar.Min.y + st.FramePadding.y + size * 0.5f, pass);
  return true;
}

TEST(Consoles, ClassicEngineeringAboardADeckUntilItsCloseBoxReturnsToTheStationConsole) {
  test::ImGuiHarness ui(1280, 960);
  ui.beforeFrame = [] { ui::TestFrame(); };
  test::WorldShell w;
  app::Shell& s = *w.s;
  s.world.deckMode = true;
  s.open.engineering = true;
  s.engineering.classicView = true;
  s.session.world.Record(111, wt::OwnShipRecord(7, "Wanderer", 12, 0, wt::SystemRecord(0)));
  int passes = 0;
  // The check sits inside the pass because it must hold in the very frame that closes the console;
  // a test after ui.Frames could not tell that from a later clearing.
  const auto pass = [&] {
    app::ConsolesStep(s);
    ++passes;
    if (!s.open.engineering) { EXPECT_FALSE(s.engineering.classicView) << "cleared in the pass that closed it"; }
  };
  ui.Frames(3, pass);
  EXPECT_EQ(ui.FindText("POWER MANAGEMENT").size(), 1u);
  ImGuiWindow* win = ImGui::FindWindowByName("Engineering Console");
  ASSERT_NE(win, nullptr);
  EXPECT_TRUE(win->Active);

  ui::TestClick("MANUAL");
  ui.Frames(30, pass);
  // The click on MANUAL must queue exactly one message, even though the console is drawn for many
  // more frames.
  EXPECT_EQ(w.Queued(), std::vector<std::string>{"186 1"});

  ASSERT_TRUE(ClickCloseBox(ui, "Engineering Console", pass));
  EXPECT_FALSE(s.open.engineering);
  EXPECT_FALSE(s.engineering.classicView);
  ui.Frames(2, pass);
  EXPECT_TRUE(ui.FindText("POWER MANAGEMENT").empty());
  // Makes sure the pass, and with it the check inside, really ran in the frames above.
  EXPECT_GT(passes, 30);
}

TEST(Consoles, TheEngineeringDemoDrawsOnceAFrameAndItsCloseBoxClosesIt) {
  test::ImGuiHarness ui(1600, 960);  // room for the console's close box
  test::WorldShell w;
  app::Shell& s = *w.s;
  s.scale = 1;
  s.world.deckMode = true;
  s.opt.engineeringDemo = true;
  s.engineering.demo = true;
  // Both steps can draw a window named "Engineering", the console and the demo, so they run
  // together here to show up a double draw.
  const auto pass = [&] {
    app::ConsolesStep(s);
    app::RemainingWindows(s);
  };
  // Begins of the "Engineering" window in the last frame.
  const auto drawn = [] {
    ImGuiWindow* win = ImGui::FindWindowByName("Engineering");
    // BeginCount is the number of Begin calls for the window within the frame. Two draws under one
    // name would merge on screen without notice but count as 2 here.
    return win && win->Active ? win->BeginCount : 0;
  };
  const struct {
    const char* what;
    bool console;  // "=eng" opened the engineering console aboard the deck as well
  } cases[] = {{"the demo alone", false}, {"the demo and the console", true}};
  for (const auto& c : cases) {
    // Set again for each case, as the close box of the previous one cleared it.
    s.lay.engineeringDemo = true;
    s.open.engineering = c.console;
    ui.Frames(2, pass);
    EXPECT_EQ(drawn(), 1) << c.what << ": one draw a frame";
    EXPECT_FALSE(ui.FindText("HULL INTEGRITY").empty()) << c.what << ": the demo record";
    // One click has to clear both flags. If either stayed set, the window would be back in the
    // next frame.
    ASSERT_TRUE(ClickCloseBox(ui, "Engineering", pass)) << c.what;
    EXPECT_FALSE(s.lay.engineeringDemo) << c.what;
    EXPECT_FALSE(s.open.engineering) << c.what;
    ui.Frames(2, pass);
    EXPECT_EQ(drawn(), 0) << c.what << ": closed";
  }
}
