// The shell's side of the session: login actions, the automatic selection, the reconnect rules, the test hooks of
// creation, the crawl's music, the developer window and the escape menu, headless.
#include "app/SessionScreens.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Shell.h"
#include "app/TestHooks.h"
#include "core/Log.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "tests/support/ImGuiHarness.h"
#include "tests/support/Program.h"

namespace fs = std::filesystem;

namespace {

// Nothing listens on port 10000 here: a login is refused at once.
constexpr const char* kNowhere = "127.0.18.250";

// The folder is removed first, so files left by an earlier run cannot satisfy or break a check.
// The returned path ends in a slash because the tests append file names straight to it, as in base
// + "server_ip.txt".
std::string Fresh(const std::string& name) {
  fs::path p = fs::path(testing::TempDir()) / ("screens_" + name);
  fs::remove_all(p);
  fs::create_directories(p / "data");
  return p.string() + "/";
}

// The log lines after the newest line holding mark, without their time stamps.
std::vector<std::string> LinesSince(const std::string& mark) {
  // Reads just the last 200 log lines. If the mark has already scrolled out of that tail, nothing
  // clears the list and older lines are returned too, so a mark has to be set shortly before the
  // lines it is meant to bound.
  std::vector<std::string> tail = core::LogTail(200), out;
  for (const std::string& l : tail) {
    // The time stamp ends at the first double space; a line without one is kept whole. Later
    // double spaces in the message stay as they are.
    const std::size_t cut = l.find("  ");
    std::string text = cut == std::string::npos ? l : l.substr(cut + 2);
    // Clearing at each match, instead of stopping at the first, is what leaves the lines after the
    // newest mark. The mark has to equal the whole line.
    if (text == mark)
      out.clear();
    else
      out.push_back(text);
  }
  return out;
}

// A new mark in the log.
std::string Mark() {
  // The counter lives as long as the process, so each mark differs from those of the tests before
  // it and LinesSince cannot stop at an older one.
  static int n = 0;
  const std::string mark = "---- mark " + std::to_string(++n);
  core::Log("%s", mark.c_str());
  return mark;
}

// Matches a part of a line, unlike the mark itself, so callers can leave out changing parts such
// as the click position after "at".
bool LoggedSince(const std::string& mark, const std::string& text) {
  for (const std::string& l : LinesSince(mark))
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// Puts the session into a state without any connection. The defaults also reset the status and the
// character list, so nothing carries over from an earlier call. The fields are written under
// snapMutex because the session can have its own thread.
void SetState(net::Session& s, net::SessState st, const std::string& status = "",
              std::vector<net::AvatarInfo> avatars = {}) {
  std::lock_guard<std::mutex> lock(s.snapMutex);
  s.state = st;
  s.status = status;
  s.avatars = std::move(avatars);
}

net::AvatarInfo Avatar(const std::string& first, std::uint32_t id) {
  net::AvatarInfo a;
  a.first = first;
  a.last = "Vance";
  a.id = id;
  return a;
}

// Ids count up from 4000 with the index: Avatars(2) gives Ada0 with 4000 and Ada1 with 4001, both
// with the last name Vance.
std::vector<net::AvatarInfo> Avatars(int n) {
  std::vector<net::AvatarInfo> v;
  for (int i = 0; i < n; ++i) v.push_back(Avatar("Ada" + std::to_string(i), 4000 + static_cast<std::uint32_t>(i)));
  return v;
}

// ---- reconnect ----

using app::Reconnect;
using net::kSessChoosing;
using net::kSessConnecting;
using net::kSessFailed;
using net::kSessIdle;
using net::kSessInWorld;

// One call of StepReconnect: the time in ms, the session as the step sees it, and the login,
// selection and log line expected back. A select of -1 means that no character is picked.
struct Pass {
  std::uint64_t t;
  net::SessState state;
  const char* status;
  int characters;
  bool login;
  int select;
  std::string line;  // the line this pass logs, "" for none
};

// Feeds the passes to one Reconnect in order, so each pass builds on the state the earlier ones
// left in r. The caller can check r afterwards.
void RunPasses(const char* name, Reconnect& r, const std::vector<Pass>& passes, bool hasAccount, int remembered) {
  const std::string mark = Mark();
  std::vector<std::string> want;
  for (const Pass& p : passes) {
    net::SessionSnapshot snap;
    snap.state = p.state;
    snap.status = p.status;
    snap.avatars = Avatars(p.characters);
    app::ReconnectAct act = app::StepReconnect(r, snap, hasAccount, remembered, p.t);
    EXPECT_EQ(act.login, p.login) << name << " at " << p.t << " ms";
    EXPECT_EQ(act.select, p.select) << name << " at " << p.t << " ms";
    if (!p.line.empty()) want.push_back(p.line);
  }
  // The whole list is compared, so an extra or repeated line fails as well as a missing one.
  // Passes with an empty line therefore assert silence.
  EXPECT_EQ(LinesSince(mark), want) << name;
}

// The wait grows by three seconds with each failure: 3, 6, 9, 12 and 15 s. With each failure 100
// ms after its try, the tries fall at 3200, 9300, 18400, 30500 and 45600 ms.
TEST(Reconnect, FiveTriesThreeSecondsApartThenItGivesUp) {
  Reconnect r;
  std::vector<Pass> passes = {
      {100, kSessInWorld, "", 0, false, -1, ""},
      {200, kSessFailed, "Connection lost", 0, false, -1, "RECONNECT: Connection lost - trying again in 3 s"},
      {3199, kSessFailed, "Connection lost", 0, false, -1, ""},
      {3200, kSessFailed, "Connection lost", 0, true, -1, "RECONNECT: logging in again (try 1)"},
  };
  std::uint64_t t = 3200;
  for (int tries = 1; tries < 5; ++tries) {
    // The wait after try number "tries" fails: 6 s after the first, 15 s after the fourth.
    const unsigned wait = 3u * static_cast<unsigned>(tries + 1);
    // The connecting pass leaves the failed state, so the refusal 50 ms later counts as a new
    // failure with a wait of its own.
    passes.push_back({t + 50, kSessConnecting, "", 0, false, -1, ""});
    passes.push_back({t + 100, kSessFailed, "Refused", 0, false, -1,
                      "RECONNECT: Refused - trying again in " + std::to_string(wait) + " s"});
    // One millisecond before the try is due nothing may happen; the pass after it lands exactly on
    // the due time and must log in.
    passes.push_back({t + 100 + 1000u * wait - 1, kSessFailed, "Refused", 0, false, -1, ""});
    t = t + 100 + 1000u * wait;
    passes.push_back({t, kSessFailed, "Refused", 0, true, -1,
                      "RECONNECT: logging in again (try " + std::to_string(tries + 1) + ")"});
  }
  // The sixth failure: no more tries, however long the error shows.
  passes.push_back({t + 100, kSessFailed, "Refused", 0, false, -1, ""});
  // 100 s is far beyond the longest wait, so a sixth try would show up here.
  passes.push_back({t + 100000, kSessFailed, "Refused", 0, false, -1, ""});
  RunPasses("five tries", r, passes, true, 0);
  EXPECT_EQ(r.tries, 5);
  // Zero stands for no try scheduled.
  EXPECT_EQ(r.nextTry, 0u);
}

// Index 2 needs at least three characters. At 3100 ms the list has two, so the step waits without
// giving up; at 3200 ms the third is there and 2 is selected. The pass at 3300 ms shows that the
// selection is given once, although the list is still open.
TEST(Reconnect, TheListSelectsTheRememberedIndexOnlyWhenItFits) {
  Reconnect r;
  RunPasses("fits", r,
            {{0, kSessInWorld, "", 0, false, -1, ""},
             {10, kSessFailed, "Lost", 0, false, -1, "RECONNECT: Lost - trying again in 3 s"},
             {3010, kSessFailed, "Lost", 0, true, -1, "RECONNECT: logging in again (try 1)"},
             {3100, kSessChoosing, "", 2, false, -1, ""},  // index 2 of two characters
             {3200, kSessChoosing, "", 3, false, 2, "RECONNECT: back into the game"},
             {3300, kSessChoosing, "", 3, false, -1, ""},
             {3400, kSessInWorld, "", 3, false, -1, ""}},
            true, 2);
  EXPECT_EQ(r.tries, 0) << "the world clears the count";
  EXPECT_FALSE(r.reconnecting);
}

// Each case lacks exactly one of the three conditions. The first matters at start-up: a refused
// first login must stay a plain error and not turn into a series of tries.
TEST(Reconnect, NothingWithoutAWorldVisitAnAccountOrAChosenCharacter) {
  struct Case {
    const char* name;
    bool world;
    bool account;
    int remembered;
  } cases[] = {{"never in the world", false, true, 0},
               {"empty account", true, false, 0},
               {"no character chosen", true, true, -1}};
  for (const Case& c : cases) {
    Reconnect r;
    std::vector<Pass> passes;
    if (c.world) passes.push_back({0, kSessInWorld, "", 1, false, -1, ""});
    // Steps of just under a second over a minute: a try wrongly scheduled after 3 s would come due
    // well within the loop.
    for (std::uint64_t t = 10; t < 60000; t += 997) passes.push_back({t, kSessFailed, "Refused", 1, false, -1, ""});
    RunPasses(c.name, r, passes, c.account, c.remembered);
  }
}

// A log out passes through the idle state, which clears the memory of having been in the world.
// The refusal at 20 ms is then no lost link, and at 9000 ms still no try has come.
TEST(Reconnect, StateZeroClearsTheFlags) {
  Reconnect r;
  RunPasses("log out", r,
            {{0, kSessInWorld, "", 1, false, -1, ""},
             {10, kSessIdle, "", 0, false, -1, ""},
             {20, kSessFailed, "Refused", 0, false, -1, ""},
             {9000, kSessFailed, "Refused", 0, false, -1, ""}},
            true, 0);
  EXPECT_FALSE(r.wasInWorld);
  EXPECT_FALSE(r.reconnecting);

  // A try already scheduled survives a pass in state 0 and still runs.
  Reconnect k;
  RunPasses("scheduled", k,
            {{0, kSessInWorld, "", 1, false, -1, ""},
             {10, kSessFailed, "Lost", 0, false, -1, "RECONNECT: Lost - trying again in 3 s"},
             {20, kSessIdle, "", 0, false, -1, ""},
             {3010, kSessIdle, "", 0, true, -1, "RECONNECT: logging in again (try 1)"}},
            true, 0);
  // Still set after the login was asked for, since the try is only under way; the character list
  // and the world come later.
  EXPECT_TRUE(k.reconnecting);
}

// ---- pure rules ----

TEST(SessionRules, CrawlMusicLevels) {
  // Times are in seconds. The first track plays until 89.5 s, then the second takes over; 89.4
  // still gives 0.6 and 0. A skip of zero or more switches at once, even at 10 s, while -1 means
  // not skipped. When the crawl does not run, both are silent whatever the times say.
  struct {
    bool runs;
    double since, skip;
    float first, second;
  } cases[] = {
      {true, 0, -1, 0.6f, 0},  {true, 89.4, -1, 0.6f, 0}, {true, 89.5, -1, 0, 0.45f}, {true, 120, -1, 0, 0.45f},
      {true, 10, 5, 0, 0.45f}, {true, 10, 0, 0, 0.45f},   {false, 10, -1, 0, 0},      {false, 100, 3, 0, 0},
  };
  for (const auto& c : cases) {
    app::CrawlLevels l = app::CrawlVolumes(c.runs, c.since, c.skip);
    EXPECT_FLOAT_EQ(l.first, c.first) << c.runs << " " << c.since << " " << c.skip;
    EXPECT_FLOAT_EQ(l.second, c.second) << c.runs << " " << c.since << " " << c.skip;
  }
}

// The name must match exactly, including case and spaces, because the result is used for deleting:
// a looser match would take Testarossa too. Every exact match is returned, here ids 1 and 6.
TEST(SessionRules, DeletionTestPicksOnlyTesta) {
  std::vector<net::AvatarInfo> list = {Avatar("Testa", 1),      Avatar("testa", 2), Avatar("Testa ", 3),
                                       Avatar("Testarossa", 4), Avatar("", 5),      Avatar("Testa", 6),
                                       Avatar(" Testa", 7)};
  EXPECT_EQ(app::TestaIds(list), (std::vector<std::uint32_t>{1, 6}));
}

// Items are list positions: 0 is Off, 1 is 2x, 2 is 4x and 3 is 8x. A count without an item of its
// own, such as 3 or 9, shows as 4x. Shadow sizes go by thresholds: up to 1024 is item 0, from 4096
// on is item 2, and all between, such as 1025 and 4095, is item 1.
TEST(SessionRules, DeveloperWindowShownItems) {
  const int aa[] = {0, 2, 1, 2, 2, 2, 2, 2, 3, 2};  // sample counts 0 to 9: Off, 4x, 2x, 4x ... 8x, 4x
  for (int n = 0; n <= 9; ++n) EXPECT_EQ(app::DevAaItem(n), aa[n]) << n << " samples";
  struct {
    int size, item;
  } shadow[] = {{512, 0}, {1024, 0}, {1025, 1}, {2048, 1}, {4095, 1}, {4096, 2}, {8192, 2}};
  for (const auto& c : shadow) EXPECT_EQ(app::DevShadowItem(c.size), c.item) << c.size;
}

// ---- the shell's stages ----

class Screens : public testing::Test {
 protected:
  void SetUp() override {
    // Taken before the shell exists, so Logged covers everything the shell writes during the test.
    mark = Mark();
    shell = std::make_unique<app::Shell>();
    // The scripted clicks are worked through by ui::TestFrame, so it has to run before each frame;
    // without it a click asked for by Click would never happen.
    h.beforeFrame = [] { ui::TestFrame(); };
    h.Frame();  // builds the fonts
  }
  // A login leaves a joinable thread in the session; it is stopped here, before the shell is
  // destroyed.
  void TearDown() override { shell->session.Stop(); }

  app::Shell& S() { return *shell; }
  void Put(char* dst, std::size_t n, const char* text) { std::snprintf(dst, n, "%s", text); }

  // Clicks the widget with the visible label through the shell's scripted-click hooks; false when not found.
  bool Click(const std::string& label, const test::ImGuiHarness::Draw& draw) {
    // Draws once so the widget is laid out before the click is asked for. The mark comes next, so
    // an earlier click on the same label does not count, and the twelve frames give the hook time
    // to carry the click through. True means the hook logged the click, not that the widget did
    // its work: the callers check the effect themselves.
    h.Frame(draw);
    const std::string before = Mark();
    ui::TestClick(label);
    h.Frames(12, draw);
    return LoggedSince(before, "TESTCLICK " + label + " at");
  }
  // Whether the test logged text.
  bool Logged(const std::string& text) const { return LoggedSince(mark, text); }

  std::string mark;

  // Declared before the shell and so destroyed after it: the ImGui context outlives whatever the
  // shell still holds.
  test::ImGuiHarness h{1280, 800};
  std::unique_ptr<app::Shell> shell;
};

// The server is filled in, so the empty account is the one thing that stops the login. Both ways
// in are tried: the login screen's action and the developer window's button.
TEST_F(Screens, LoginWithAnEmptyAccountDoesNothingInEitherPlace) {
  app::Shell& s = S();
  s.base = Fresh("empty");
  Put(s.server, sizeof s.server, kNowhere);
  ui::LoginAction act;
  act.login = true;
  app::ApplyLoginAction(s, act);
  EXPECT_EQ(s.session.Get().state, net::kSessIdle);
  EXPECT_FALSE(fs::exists(s.base + "last_account.txt"));
  EXPECT_FALSE(fs::exists(s.base + "server_ip.txt"));
  EXPECT_FALSE(Logged("Login screen: logging in"));

  s.devWindow = true;
  auto draw = [&] { app::DevWindow(s); };
  EXPECT_TRUE(Click("Log in", draw));
  EXPECT_EQ(s.session.Get().state, net::kSessIdle);
  // No thread means that the session was never asked to log in, which the idle state alone would
  // not prove.
  EXPECT_FALSE(s.session.thread.joinable());
  EXPECT_FALSE(fs::exists(s.base + "server_ip.txt"));
}

// The old name must go when remembering is off, while the server address is saved either way. The
// login itself is not waited for; a joinable thread is proof enough that it began.
TEST_F(Screens, LoginWritesTheAccountOnlyWhenRemembered) {
  app::Shell& s = S();
  s.base = Fresh("remember");
  test::WriteFile(s.base + "last_account.txt", "old\n");
  Put(s.server, sizeof s.server, kNowhere);
  Put(s.account, sizeof s.account, "pilot");
  ui::LoginAction act;
  act.login = true;
  s.remember = false;
  app::ApplyLoginAction(s, act);
  EXPECT_EQ(test::ReadFile(s.base + "last_account.txt"), "");
  EXPECT_EQ(test::ReadFile(s.base + "server_ip.txt"), std::string(kNowhere) + "\n");
  EXPECT_TRUE(Logged(std::string("Login screen: logging in to ") + kNowhere + " as pilot"));
  EXPECT_TRUE(s.session.thread.joinable()) << "the session was asked to log in";

  s.remember = true;
  app::ApplyLoginAction(s, act);
  EXPECT_EQ(test::ReadFile(s.base + "last_account.txt"), "pilot\n");
}

// One action can carry several requests, and each of them is carried out in the same call. Login
// stays false, so no session thread starts.
TEST_F(Screens, ActionsInTheirOrder) {
  app::Shell& s = S();
  ui::LoginAction act;
  act.enter = 1;
  act.create = true;
  act.deleteId = 4243;
  act.settings = true;
  act.quit = true;
  app::ApplyLoginAction(s, act);
  EXPECT_EQ(s.session.selected.load(), 1);
  EXPECT_EQ(s.remembered, 1);
  EXPECT_TRUE(s.wizardOpen);
  EXPECT_EQ(s.session.deleteId.load(), 4243);
  EXPECT_TRUE(s.devWindow);
  EXPECT_FALSE(s.running);
  // Starts from an empty action, or the entering, creating and deleting would be asked for again.
  act = ui::LoginAction();
  act.settings = true;
  app::ApplyLoginAction(s, act);
  EXPECT_FALSE(s.devWindow) << "settings toggles the developer window";
}

// The state is set in the session itself, not in the shell's snap as for Creation below, since
// AutoSelect is called here without anything refreshing snap. Index 2 fits only from three
// characters on; until then the choice stays open instead of falling back to another character.
TEST_F(Screens, AutoselectTwoWaitsForAThirdCharacter) {
  app::Shell& s = S();
  s.autoSelect = 2;
  SetState(s.session, kSessChoosing, "", Avatars(2));
  for (int i = 0; i < 3; ++i) app::AutoSelect(s);
  EXPECT_EQ(s.session.selected.load(), -1);
  EXPECT_EQ(s.remembered, -1);
  SetState(s.session, kSessChoosing, "", Avatars(3));
  app::AutoSelect(s);
  EXPECT_EQ(s.session.selected.load(), 2);
  EXPECT_EQ(s.remembered, 2);
  EXPECT_TRUE(s.autoSelectDone);
  // Put back to -1 so that a second selection would be visible.
  s.session.selected = -1;
  app::AutoSelect(s);
  EXPECT_EQ(s.session.selected.load(), -1) << "done once";
}

// Creation looks at the shell's snap, so the test fills that directly. The variable is removed at
// the end because it belongs to the whole process and would make later tests delete as well.
TEST_F(Screens, DeletionTestOncePerRunInTheList) {
  app::Shell& s = S();
  setenv("OVDELETE", "1", 1);
  s.snap.state = kSessIdle;
  s.snap.avatars = {Avatar("Testa", 17), Avatar("Testarossa", 18)};
  app::Creation(s);
  EXPECT_EQ(s.session.deleteId.load(), 0) << "only in the character list";
  s.snap.state = kSessChoosing;
  app::Creation(s);
  EXPECT_EQ(s.session.deleteId.load(), 17);
  EXPECT_TRUE(Logged("TEST: deleting Testa 17"));
  EXPECT_FALSE(Logged("TEST: deleting Testarossa"));
  // Cleared by hand, as the session would do on taking the request; a second deletion would set it
  // to 17 again.
  s.session.deleteId = 0;
  app::Creation(s);
  EXPECT_EQ(s.session.deleteId.load(), 0) << "once per run";
  unsetenv("OVDELETE");
}

TEST_F(Screens, CreationTestHandsOverTheRecordUnderTheMutex) {
  app::Shell& s = S();
  s.base = Fresh("create");
  setenv("OVCREATE", "0", 1);
  s.snap.state = kSessChoosing;
  app::Creation(s);
  unsetenv("OVCREATE");
  EXPECT_TRUE(Logged("TEST: creating a character"));
  std::lock_guard<std::mutex> lock(s.session.createMutex);
  // Whether a record can be built from the fresh folder is left open. The rule checked is that the
  // ready flag and a non-empty record go together, read under the mutex that guards the record.
  EXPECT_EQ(s.session.createReady.load(), !s.session.createRecord.empty()) << "an empty record is not sent";
}

// Each case sets the session's state and searches the text of the drawn window. The hidden labels
// matter as much as the shown ones: Cancel belongs to connecting, and Log in must be gone once a
// login runs.
TEST_F(Screens, DeveloperWindowSectionsFollowTheSession) {
  app::Shell& s = S();
  s.devWindow = true;
  auto draw = [&] { app::DevWindow(s); };
  struct Case {
    net::SessState state;
    const char* status;
    int characters;
    std::vector<std::string> shown, hidden;
  } cases[] = {
      {kSessIdle,
       "",
       0,
       {"Account", "Password", "Log in", "Server IP", "Test connection", "Show log", "Quit"},
       {"Cancel"}},
      {kSessFailed, "Wrong password", 0, {"Log in", "Wrong password"}, {"Cancel"}},
      {kSessConnecting, "Connecting", 0, {"Connecting", "Cancel"}, {"Log in"}},
      {kSessChoosing, "", 0, {"No characters on this account yet.", "Create new character", "Log out"}, {"Play"}},
      {kSessChoosing, "", 2, {"Choose your character:", "Play", "Ada0 Vance", "Ada1 Vance"}, {"No characters"}},
      {kSessInWorld,
       "",
       0,
       {"In the world: ", "Objects received: 0   Messages: 0   Last: 0x0", "Leave game"},
       {"Log in"}},
  };
  for (const Case& c : cases) {
    SetState(s.session, c.state, c.status, Avatars(c.characters));
    const std::string text = h.Text(draw);
    for (const std::string& t : c.shown)
      EXPECT_NE(text.find(t), std::string::npos) << c.state << ": " << t << "\n" << text;
    for (const std::string& t : c.hidden)
      EXPECT_EQ(text.find(t), std::string::npos) << c.state << ": " << t << "\n" << text;
  }
  // The showroom's model: its triangle count, or the missing-model line.
  for (const bool loaded : {false, true}) {
    // For either value exactly one of the two lines may show.
    s.showroom.modelLoaded = loaded;
    s.showroom.triangles = loaded ? 264 : 0;
    const std::string text = h.Text(draw);
    EXPECT_EQ(text.find("Model: 264 triangles") != std::string::npos, loaded) << text;
    EXPECT_EQ(text.find("Starbase model missing") != std::string::npos, !loaded) << text;
  }
  s.devWindow = false;
  EXPECT_EQ(h.Text(draw).find("Server IP"), std::string::npos) << "hidden outside the game interface";
  s.gameUi = true;
  s.loginPanel = false;
  EXPECT_EQ(h.Text(draw).find("Server IP"), std::string::npos) << "hidden with the login panel";
}

TEST_F(Screens, DeveloperWindowButtons) {
  app::Shell& s = S();
  s.base = Fresh("dev");
  s.devWindow = true;
  s.fxOk = true;
  h.Size(1280, 2000);  // the graphics rows fit
  SetState(s.session, kSessChoosing, "", Avatars(1));
  auto draw = [&] { app::DevWindow(s); };
  EXPECT_TRUE(Click("Show log", draw));
  EXPECT_TRUE(s.showLog);
  core::Log("a line for the log child");
  EXPECT_NE(h.Text(draw).find("a line for the log child"), std::string::npos);
  // With one character in the list, Play has to select index 0.
  EXPECT_TRUE(Click("Play", draw));
  EXPECT_EQ(s.session.selected.load(), 0);
  EXPECT_EQ(s.remembered, -1) << "the developer window does not remember the choice";
  EXPECT_TRUE(Click("Create new character", draw));
  EXPECT_TRUE(s.wizardOpen);
  EXPECT_TRUE(Click("Graphics", draw));
  // ImGui puts a combo's current item in braces in its text output, so "{ 8x }" proves that 8x is
  // the chosen item and not just one on offer.
  s.fx.msaa = 8;
  const std::string text = h.Text(draw);
  EXPECT_NE(text.find("{ 8x }"), std::string::npos) << text;
  // Freezing copies the current hour, 7.5, over the negative setting.
  s.world.gfx.hour = -1;
  s.world.hourNow = 7.5f;
  EXPECT_TRUE(Click("Freeze time", draw));
  EXPECT_FLOAT_EQ(s.world.gfx.hour, 7.5f);
  EXPECT_TRUE(Click("Quit", draw));
  EXPECT_FALSE(s.running);
}

// ---- escape menu ----

class EscMenu : public Screens {
 protected:
  void SetUp() override {
    // Has to come first: it creates the shell that S() refers to.
    Screens::SetUp();
    S().inWorld = true;
    S().escMenu = true;
    Put(S().server, sizeof S().server, kNowhere);
  }
  // The time is captured by value and is the menu's only clock here, so all frames of one Click
  // see the same moment and a test can jump to any other without waiting.
  test::ImGuiHarness::Draw Draw(std::uint64_t now) {
    return [this, now] { app::EscapeMenu(S(), now); };
  }
};

// Yes at 10000 ms schedules the new login for 10000 + 1500 = 11500. The frame at 11499 does
// nothing and the one at 11500 logs in. The menu is closed by then, so EscapeMenu must go on being
// called each frame for the timer to run out.
TEST_F(EscMenu, LogOutYesStopsAndLogsInAgainAfterASecondAndAHalf) {
  app::Shell& s = S();
  Put(s.account, sizeof s.account, "pilot");
  s.loginPanel = false;  // as in the world
  ASSERT_TRUE(Click("Log out", Draw(10000)));
  EXPECT_EQ(s.escConfirm, 1);
  EXPECT_NE(h.Text(Draw(10000)).find("Log out and go back to character select?"), std::string::npos);
  ASSERT_TRUE(Click("Yes", Draw(10000)));
  EXPECT_TRUE(Logged("ESCMENU: log out"));
  EXPECT_EQ(s.reloginAt, 11500u);
  EXPECT_TRUE(s.loginPanel) << "the character list is shown again";
  EXPECT_FALSE(s.escMenu);
  EXPECT_EQ(s.escConfirm, 0);
  EXPECT_TRUE(s.running);

  h.Frame(Draw(11499));
  EXPECT_FALSE(Logged("ESCMENU: back to character select"));
  h.Frame(Draw(11500));
  EXPECT_TRUE(Logged("ESCMENU: back to character select"));
  EXPECT_EQ(s.reloginAt, 0u);
  EXPECT_TRUE(s.session.thread.joinable()) << "logging in again";
}

// The account is left empty, so there is nothing to log in with: reloginAt stays 0, meaning none
// is due, yet the menu closes all the same.
TEST_F(EscMenu, LogOutWithAnEmptyAccountSetsNoRelogin) {
  app::Shell& s = S();
  ASSERT_TRUE(Click("Log out", Draw(500)));
  ASSERT_TRUE(Click("Yes", Draw(500)));
  EXPECT_EQ(s.reloginAt, 0u);
  EXPECT_FALSE(s.escMenu);
}

TEST_F(EscMenu, ExitYesClearsTheRunningFlag) {
  app::Shell& s = S();
  ASSERT_TRUE(Click("Exit game", Draw(0)));
  EXPECT_NE(h.Text(Draw(0)).find("Exit the game?"), std::string::npos);
  ASSERT_TRUE(Click("Yes", Draw(0)));
  EXPECT_TRUE(Logged("ESCMENU: exit"));
  EXPECT_FALSE(s.running);
  EXPECT_FALSE(s.escMenu);
}

// No leads back to the open menu, whereas the close button shuts the menu and drops the question
// with it.
TEST_F(EscMenu, NoOrTheCloseButtonClearsTheQuestion) {
  app::Shell& s = S();
  ASSERT_TRUE(Click("Exit game", Draw(0)));
  ASSERT_TRUE(Click("No", Draw(0)));
  EXPECT_EQ(s.escConfirm, 0);
  EXPECT_TRUE(s.escMenu);
  EXPECT_TRUE(s.running);

  ASSERT_TRUE(Click("Log out", Draw(0)));
  ASSERT_EQ(s.escConfirm, 1);
  // The full name is needed, since the part after ## belongs to the window's name though it is not
  // displayed. The close button has no label for Click to find, so its place is worked out from
  // the title bar.
  ImGuiWindow* w = ImGui::FindWindowByName("GAME MENU##escmenu");
  ASSERT_NE(w, nullptr);
  const ImGuiStyle& st = ImGui::GetStyle();
  const ImRect bar = w->TitleBarRect();
  // With a 13 pixel font and a padding of 3 the bar is 19 high, the button 19 - 6 = 13 wide, and
  // its centre lies 3 + 6.5 = 9.5 pixels from the right edge.
  const float size = bar.GetHeight() - 2 * st.FramePadding.y;  // the close button is a font size square
  h.Click(bar.Max.x - st.FramePadding.x - size * 0.5f, bar.GetCenter().y, Draw(0));
  EXPECT_FALSE(s.escMenu);
  EXPECT_EQ(s.escConfirm, 0);
  EXPECT_EQ(s.reloginAt, 0u);
}

TEST_F(EscMenu, SettingsAndGameKeysOpenTheirTabs) {
  app::Shell& s = S();
  ASSERT_TRUE(Click("Settings", Draw(0)));
  EXPECT_TRUE(s.settings.open);
  EXPECT_EQ(s.settings.requestedTab, 0);
  EXPECT_FALSE(s.escMenu);
  // Settings closed the menu, so it is reopened, and the window's open flag is cleared so that the
  // next check cannot pass on the first click's result.
  s.escMenu = true;
  s.settings.open = false;
  ASSERT_TRUE(Click("Game keys", Draw(0)));
  EXPECT_TRUE(s.settings.open);
  EXPECT_EQ(s.settings.requestedTab, 4);
  s.escMenu = true;
  ASSERT_TRUE(Click("Resume game", Draw(0)));
  EXPECT_FALSE(s.escMenu);
}

// Leaving the world with the question still open: a single draw must close the menu and clear the
// question, or it would be waiting on the next visit.
TEST_F(EscMenu, ClosedOutsideTheWorld) {
  app::Shell& s = S();
  ASSERT_TRUE(Click("Log out", Draw(0)));
  s.inWorld = false;
  const std::string text = h.Text(Draw(0));
  EXPECT_EQ(text.find("GAME MENU"), std::string::npos);
  EXPECT_FALSE(s.escMenu);
  EXPECT_EQ(s.escConfirm, 0);
}

}  // namespace
