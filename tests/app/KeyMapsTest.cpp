// The key maps through the event pump, with recording fakes for the views, the mixer, the side windows and the
// keyboard layout; the session never starts, so its queues keep what the keys ordered.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/KeyMaps.h"
#include "app/Mouse.h"
#include "core/Log.h"
#include "tests/app/FakePorts.h"

namespace {

using Sounds = std::vector<std::pair<int, float>>;
using Lines = std::vector<std::string>;

// Stands in for the shell behind the key maps: the tests set the answers in its fields before a
// press and read afterwards what the maps asked for.
struct FakeKeyPorts final : app::KeyPorts {
  bool sideRuns = false;  // the side-window program runs and takes every command
  int landmark = 0;
  bool popup = false;
  float px = 0, py = 0;
  bool full = false;
  std::vector<std::string> side;  // commands offered to the side windows
  std::string typed;              // characters typed into the HUD chat line
  std::vector<int> channels;

  // The command is recorded even when it is refused, so a test can prove that the side windows
  // were asked before the game's own window opened as the fallback.
  bool SideCommand(const std::string& text) override {
    side.push_back(text);
    return sideRuns;
  }
  bool SideRunning() override { return sideRuns; }
  int NearLandmark(float, float) override { return landmark; }
  bool PopupOpen() override { return popup; }
  bool ModalOpen() override { return false; }
  void Pointer(float* x, float* y) override {
    *x = px;
    *y = py;
  }
  // A US layout: Shift gives the capital letter.
  SDL_Keycode KeyFromScancode(SDL_Scancode sc, SDL_Keymod mods) override {
    // Works because SDL numbers both the letter scancodes and the letters without gaps: T lies 19
    // after A, so Shift gives 'A' + 19 = 'T' and no modifier gives 't'.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
      return static_cast<SDL_Keycode>(((mods & SDL_KMOD_SHIFT) ? 'A' : 'a') + (sc - SDL_SCANCODE_A));
    if (sc == SDL_SCANCODE_SPACE) return SDLK_SPACE;
    return SDLK_UNKNOWN;
  }
  bool Fullscreen() override { return full; }
  void SetFullscreen(bool on) override { full = on; }
  void Type(char c, int channel) override {
    typed += c;
    channels.push_back(channel);
  }
};

// Log lines written since the last call that contain the text.
Lines LogSince(const std::string& text) {
  // The count is shared by all tests in the process. Each call leaves a numbered marker line in
  // the log, and the next call starts reading at that marker.
  static int mark = 0;
  // A search for mark 1 would also match mark 10, but higher numbers are not written yet when the
  // search runs, so the match is unique.
  const std::string tag = "-- keys mark " + std::to_string(mark);
  Lines out;
  // The first call has no marker to look for and therefore reads from the start. Later calls
  // return nothing if their marker is no longer among the lines fetched.
  bool after = mark == 0;
  for (const std::string& l : core::LogTail(200)) {
    if (l.find(tag) != std::string::npos) after = true;
    const std::size_t at = l.find(text);
    // The part before the text is cut off, so callers can compare from the text onwards. Marker
    // lines are left out because an empty search text would match them too.
    if (after && at != std::string::npos && l.find("-- keys mark") == std::string::npos) out.push_back(l.substr(at));
  }
  // The number is raised before it is written, so the marker carries the value the next call looks
  // for. A call uses up the log for every text: the next one sees only lines written after it,
  // whatever either of them searched for.
  core::Log("-- keys mark %d", ++mark);
  return out;
}

// A world shell whose key ports are the recording fake. A test builds one, sets state through s, k
// and p, sends keys with Press, and reads the queues, sounds and flags. Without arguments it is
// the regular look on a deck.
struct Keys : test::WorldShell {
  FakeKeyPorts* k = nullptr;
  explicit Keys(bool classic = false, bool deck = true) {
    auto fake = std::make_unique<FakeKeyPorts>();
    // The plain pointer is taken before ownership moves into the shell; it stays usable as long as
    // the shell keeps these ports.
    k = fake.get();
    s->keyPorts = std::move(fake);
    s->classic = classic;
    s->world.deckMode = deck;
    s->world.deckLevel = 2;
    s->spaceOk = true;
    s->starOk = true;
    // Sets a fresh marker, so log lines from earlier tests or table rows do not count in this one.
    LogSince("");
  }
  // Sends one key-down event straight into the event pump, with no matching key-up. A held key is
  // imitated by further calls with repeat set.
  void Press(SDL_Keycode key, SDL_Keymod mod = SDL_KMOD_NONE, bool repeat = false) {
    SDL_Event e = test::Key(key, mod, repeat);
    // Letters also need their physical key, since the layout fake works out the typed character
    // from the scancode: SDLK_T becomes SDL_SCANCODE_A + 19.
    if (key >= SDLK_A && key <= SDLK_Z) e.key.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (key - SDLK_A));
    app::HandleEvent(*s, e);
  }
  // Joins the text and the code of a queued chat command with "@": a plain command reads
  // "/sickbay@-1", and one with no text but a code reads "@1251".
  std::vector<std::string> Said() const {
    std::vector<std::string> out;
    for (const net::Session::ChatCmd& c : s->session.chatQueue) out.push_back(c.text + "@" + std::to_string(c.code));
    return out;
  }
  // An item in an inventory slot of the own avatar's record.
  void Hold(std::vector<std::uint32_t> slots) {
    wt::Bytes r = wt::PersonRecord("Own", "Self");
    for (std::uint32_t slot : slots) {
      // Slots count from 1 and lie 44 bytes apart from offset 172. Slot 34 starts at 172 + 44 * 33
      // = 1624 and gets 934 at 1628, so each slot holds a different value.
      wt::Put(r, 172 + 44 * (slot - 1), 1);
      wt::Put(r, 172 + 44 * (slot - 1) + 4, 900 + slot);
    }
    // The record is delivered even for an empty list, so a row with empty hands still has an own
    // avatar. It uses id 1, the same id the other tests give the own avatar.
    s->session.world.Record(115, wt::Obj(5, 1, r));
  }
};

// Everything Escape can close is open at the start. Nine presses must then take it down in a fixed
// order, one layer at a time, with the menu opening only when nothing else is left.
TEST(KeyMaps, EscapeClosesOnePerPressThenStopsTheCameraThenLeavesFirstPersonThenOpensTheMenu) {
  Keys t;
  t.s->open.messages = true;  // the last of the 41
  t.s->open.helm = true;
  t.s->settings.open = true;
  t.s->regular.shoes = true;
  t.s->regular.backpack = true;
  t.s->regular.comms = true;
  // Following somebody and the spinning camera form one layer: a single press must clear both,
  // while first person stays on.
  t.s->world.followId = 7;
  t.s->ctl.spin = true;
  t.s->world.firstPerson = true;  // on a deck: in effect
  // Each check looks at what this press closed and also at what must still be open, so a press
  // that closes two layers fails at its own step instead of passing unseen.
  std::vector<std::function<bool()>> closed = {
      [&] { return !t.s->settings.open && t.s->open.helm; },
      [&] { return !t.s->open.helm && t.s->open.messages; },
      [&] { return !t.s->open.messages && t.s->regular.shoes; },
      [&] { return !t.s->regular.shoes && t.s->regular.backpack; },
      [&] { return !t.s->regular.backpack && t.s->regular.comms; },
      [&] { return !t.s->regular.comms && t.s->world.followId == 7; },
      [&] { return t.s->world.followId == 0 && !t.s->ctl.spin && t.s->world.firstPerson; },
      [&] { return !t.s->world.firstPerson && !t.s->escMenu; },
      [&] { return t.s->escMenu; },
  };
  // This flag is set apart from world.firstPerson, so the check after the loop proves that leaving
  // the view clears both.
  t.s->cs.firstPerson = true;
  for (std::size_t i = 0; i < closed.size(); ++i) {
    SCOPED_TRACE(i);
    t.Press(SDLK_ESCAPE);
    EXPECT_TRUE(closed[i]());
  }
  EXPECT_FALSE(t.s->cs.firstPerson);
  EXPECT_EQ(t.p->sounds, (Sounds{{0, 0.5f}}));  // only the menu clicks
  // A repeat, text focus or a modifier does nothing; the menu's question is withdrawn before anything closes.
  t.Press(SDLK_ESCAPE, SDL_KMOD_NONE, true);
  t.s->ctl.wantText = true;
  t.Press(SDLK_ESCAPE);
  t.s->ctl.wantText = false;
  t.Press(SDLK_ESCAPE, SDL_KMOD_LSHIFT);
  EXPECT_TRUE(t.s->escMenu);
  // With a question pending the menu needs two presses: the first sets the question back to 0 and
  // keeps the menu, the second closes it.
  t.s->escConfirm = 2;
  t.Press(SDLK_ESCAPE);
  EXPECT_EQ(t.s->escConfirm, 0);
  EXPECT_TRUE(t.s->escMenu);
  t.Press(SDLK_ESCAPE);
  EXPECT_FALSE(t.s->escMenu);
}

// While a popup is open the press changes nothing in the world, since it belongs to the popup.
// Afterwards the star map goes first and the outside view needs a press of its own.
TEST(KeyMaps, EscapeWithAPopupLeavesTheStarMapAndTheOutsideView) {
  Keys t;
  t.s->starMapOpen = true;
  t.s->outsideView = true;
  t.k->popup = true;
  t.Press(SDLK_ESCAPE);
  EXPECT_TRUE(t.s->starMapOpen);
  EXPECT_TRUE(t.s->outsideView);
  EXPECT_FALSE(t.s->escMenu);
  t.k->popup = false;
  t.Press(SDLK_ESCAPE);
  EXPECT_FALSE(t.s->starMapOpen);
  EXPECT_TRUE(t.s->outsideView);
  t.Press(SDLK_ESCAPE);
  EXPECT_FALSE(t.s->outsideView);
  EXPECT_FALSE(t.s->escMenu);
  // Leaving free-fly turns following the own avatar back on.
  t.s->ctl.freeFly = true;
  // Switched off by hand, so that finding it on again can only come from leaving free-fly.
  t.s->world.followOwn = false;
  t.Press(SDLK_ESCAPE);
  EXPECT_FALSE(t.s->ctl.freeFly);
  EXPECT_TRUE(t.s->world.followOwn);
}

// Tile 471 can be climbed both ways, 469 only up and 470 only down. A climb orders +1 or -1 and
// logs no ladder line; a refused one leaves the order at 0 and logs the key with the tile type.
TEST(KeyMaps, LaddersClimbByTileTypeAndLogOtherTiles) {
  struct {
    int type;
    SDL_Keycode key;
    int step;
  } cases[] = {{471, SDLK_UP, 1},    {471, SDLK_DOWN, -1}, {469, SDLK_UP, 1}, {469, SDLK_DOWN, 0},
               {470, SDLK_DOWN, -1}, {470, SDLK_UP, 0},    {0, SDLK_UP, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.key);
    // A new shell for each row starts with no ladder order, so a step left by the previous row
    // cannot pass for this one. The rows use the classic look, the presses after the loop the
    // regular one.
    Keys t(true);
    t.p->deckType = c.type;
    t.Press(c.key, SDL_KMOD_LCTRL);
    EXPECT_EQ(t.s->session.ladder.load(), c.step);
    const Lines lines = LogSince("Ladder:");
    if (c.step) {
      EXPECT_TRUE(lines.empty());
    } else {
      char want[96];
      // The flag in %#x puts 0x before the number except for zero: 469 is printed as 0x1d5, while
      // the row with tile type 0 expects a bare 0.
      std::snprintf(want, sizeof want, "Ladder: Ctrl+%s on tile type %#x, not a ladder that way",
                    c.key == SDLK_UP ? "Up" : "Down", c.type);
      EXPECT_EQ(lines, Lines{want});
    }
    EXPECT_TRUE(LogSince("KEY ").empty()) << "the ladder keys end the event";
  }
  Keys t;
  t.p->deckType = 470;
  t.Press(SDLK_UP, SDL_KMOD_LCTRL);
  EXPECT_EQ(LogSince("Ladder:"), Lines{"Ladder: Ctrl+Up on tile type 0x1d6, not a ladder that way"});
  t.p->deckType = 471;
  t.Press(SDLK_UP, SDL_KMOD_LCTRL, true);  // a repeat climbs nothing
  EXPECT_EQ(t.s->session.ladder.load(), 0);
}

// In the classic look a plain letter is text for the chat line, so N and T must not open the helm
// or the tactical window as they do in the regular look.
TEST(KeyMaps, ClassicLettersGoToTheHudChatLineAndNothingInFirstPerson) {
  Keys t(true);
  t.Press(SDLK_N);
  t.Press(SDLK_T, SDL_KMOD_LSHIFT);
  t.Press(SDLK_SPACE);  // a space is not typed
  t.Press(SDLK_SLASH);  // passed on
  EXPECT_EQ(t.k->typed, "nT");
  EXPECT_EQ(t.k->channels, (std::vector<int>{0, 0}));
  EXPECT_FALSE(t.s->open.helm);
  EXPECT_FALSE(t.s->open.tactical);
  const Lines keys = LogSince("KEY ");
  // Four presses leave three lines. N and T account for the first two, so just one of Space and
  // Slash is logged.
  ASSERT_EQ(keys.size(), 3u);
  // rfind with position 0 can match only at the start, which makes it a prefix test. The camera
  // numbers that follow are left open on purpose, so new default values do not break it.
  EXPECT_EQ(keys[0].rfind("KEY N mods 0: follow 0 freefly 0 spin 0 lens 1.00 fp 0 cam ", 0), 0u) << keys[0];
  EXPECT_EQ(keys[1].rfind("KEY T mods 1: ", 0), 0u) << keys[1];

  // First person switches typing off without handing the letter to the regular map: N is neither
  // added to the line nor does it open the helm.
  t.s->world.firstPerson = true;
  t.Press(SDLK_N);
  EXPECT_EQ(t.k->typed, "nT");
  EXPECT_FALSE(t.s->open.helm);
  // With text focus the regular map serves the classic look.
  t.s->world.firstPerson = false;
  // The look remains classic, but text focus sends the key through the regular map. That map
  // refuses the plain N and still obeys Ctrl+K.
  t.s->ctl.wantText = true;
  t.Press(SDLK_N);
  EXPECT_EQ(t.k->typed, "nT");
  EXPECT_FALSE(t.s->open.helm) << "N needs no text focus";
  t.Press(SDLK_K, SDL_KMOD_LCTRL);
  EXPECT_TRUE(t.s->open.skills);
}

// The modifier alone separates the two uses, so both flags are checked after the first two
// presses. The window plays sound 1 when it opens and sound 2 when it closes.
TEST(KeyMaps, ClassicF12TakesAPictureWhileCtrlF12OpensAstrogationOnADeck) {
  Keys t(true);
  t.Press(SDLK_F12);
  EXPECT_TRUE(t.s->shotRequest);
  EXPECT_FALSE(t.s->open.astrogation);
  t.s->shotRequest = false;
  t.Press(SDLK_F12, SDL_KMOD_LCTRL);
  EXPECT_FALSE(t.s->shotRequest);
  EXPECT_TRUE(t.s->open.astrogation);
  EXPECT_EQ(t.p->sounds, (Sounds{{1, 0.7f}}));
  t.Press(SDLK_F12, SDL_KMOD_LCTRL);
  EXPECT_FALSE(t.s->open.astrogation);
  EXPECT_EQ(t.p->sounds, (Sounds{{1, 0.7f}, {2, 0.7f}}));
}

TEST(KeyMaps, TabCyclesCombatModesAndPeaceClearsTheTarget) {
  Keys t(true);
  t.s->ctl.cTarget = 9;
  for (int i = 0; i < 3; ++i) t.Press(SDLK_TAB);
  EXPECT_EQ(t.s->ctl.cMode, 1);
  EXPECT_EQ(t.s->ctl.cTarget, 0u);
  // The mode starts at 1, so three presses run 2, 3, 1. Coming back to 1 also drops target 9,
  // which is why a message with target 0 follows the last mode change.
  EXPECT_EQ(t.Queued(), (std::vector<std::string>{"134 2 0 0", "134 3 0 0", "134 1 0 0", "117 0 0 0"}));
  EXPECT_EQ(t.p->sounds, (Sounds{{1, 0.6f}, {1, 0.6f}, {1, 0.6f}}));
}

TEST(KeyMaps, VolumeKeysAndTheLensReset) {
  Keys t(true);
  // Close enough to the top that one step would pass it, so the result has to be capped at 1.
  // Turning the volume up must also lift the mute.
  t.s->mixer.volume = 0.95f;
  t.s->mixer.mute = true;
  t.s->now = 10;
  t.Press(SDLK_EQUALS, SDL_KMOD_LCTRL);
  EXPECT_FLOAT_EQ(t.s->mixer.volume.load(), 1.0f);
  EXPECT_FALSE(t.s->mixer.mute.load());
  // The notice stays up for 1.5 seconds after the key: 10 + 1.5 = 11.5.
  EXPECT_DOUBLE_EQ(t.s->ctl.volumeUntil, 11.5);
  // One real press and eleven repeats. A single step cannot get from 1 to 0, so the repeats must
  // count here, and the volume must stop at 0.
  for (int i = 0; i < 12; ++i) t.Press(SDLK_MINUS, SDL_KMOD_LCTRL, i > 0);
  EXPECT_FLOAT_EQ(t.s->mixer.volume.load(), 0.0f);
  t.s->mixer.volume = 0.5f;
  t.p->sounds.clear();

  // Ctrl+0 mutes once however long it is held; the repeats only keep the notice up.
  t.Press(SDLK_0, SDL_KMOD_LCTRL);
  // The clock moves on between the press and its repeats: the press alone would leave the notice
  // ending at 11.5, so 13.5 proves that the repeats renew it.
  t.s->now = 12;
  t.Press(SDLK_0, SDL_KMOD_LCTRL, true);
  t.Press(SDLK_0, SDL_KMOD_LCTRL, true);
  EXPECT_TRUE(t.s->mixer.mute.load());
  EXPECT_DOUBLE_EQ(t.s->ctl.volumeUntil, 13.5);
  // Three toggles would also end muted. The single sound is what tells one toggle from three, and
  // the list was cleared before the press for that reason.
  EXPECT_EQ(t.p->sounds, (Sounds{{1, 0.6f}}));

  // Ctrl+Shift+0 resets the lens in the classic look and leaves the volume alone.
  t.s->world.lens = 0.5f;
  t.Press(SDLK_0, static_cast<SDL_Keymod>(SDL_KMOD_LCTRL | SDL_KMOD_LSHIFT));
  EXPECT_FLOAT_EQ(t.s->world.lens, 1.0f);
  EXPECT_TRUE(t.s->mixer.mute.load());
  EXPECT_FLOAT_EQ(t.s->mixer.volume.load(), 0.5f);
  EXPECT_EQ(t.p->sounds.size(), 1u);
  // The log is read here for the first time since the shell was built, so the one line also shows
  // that the three Ctrl+0 events before it ended without a key line.
  EXPECT_EQ(LogSince("KEY 0 mods").size(), 1u);
}

// Ctrl+C prefers slot 35, takes 34 if that alone is filled, and falls back to 35 with empty hands.
// Ctrl+D sends the same swap between 25 and 35 whichever of the two is filled. Ctrl+L needs slot
// 34 and Ctrl+R slot 35. Where the needed slot is empty, nothing is sent.
TEST(KeyMaps, ClassicCtrlLettersUseTheHands) {
  struct {
    std::vector<std::uint32_t> held;
    SDL_Keycode key;
    std::vector<std::string> queued;
  } cases[] = {
      {{34, 35}, SDLK_C, {"154 35"}},
      {{34}, SDLK_C, {"154 34"}},
      {{}, SDLK_C, {"154 35"}},
      {{35}, SDLK_D, {"122 25 35 0 1 0 0 0 0"}},
      {{25}, SDLK_D, {"122 25 35 0 1 0 0 0 0"}},
      {{34}, SDLK_D, {}},
      {{24}, SDLK_H, {"122 24 35 0 1 0 0 0 0"}},
      {{34}, SDLK_H, {}},
      {{34}, SDLK_L, {"162 34"}},
      {{35}, SDLK_L, {}},
      {{35}, SDLK_R, {"162 35"}},
      {{}, SDLK_R, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << SDL_GetKeyName(c.key) << " " << c.held.size());
    Keys t(true);
    t.Hold(c.held);
    t.Press(c.key, SDL_KMOD_LCTRL);
    EXPECT_EQ(t.Queued(), c.queued);
    EXPECT_FALSE(t.s->open.crew) << "Ctrl+R stays in the classic map";
    // The constructor set the marker, so exactly one key line belongs to this press: the chord is
    // logged whether or not it sent anything.
    EXPECT_EQ(LogSince("KEY ").size(), 1u);
  }
  // Ctrl+F asks the side windows first; Ctrl+A and Ctrl+M switch the device's pages.
  Keys t(true);
  t.Press(SDLK_F, SDL_KMOD_LCTRL);
  // The side windows do not run in this shell, so the command is offered, refused, and the game's
  // own list opens instead.
  EXPECT_EQ(t.k->side, Lines{"faction"});
  EXPECT_TRUE(t.s->open.who);
  t.Press(SDLK_M, SDL_KMOD_LCTRL);
  EXPECT_TRUE(t.s->panels.pcdOpen);
  EXPECT_EQ(t.s->panels.pcdTab, 5);
  // Another page's key switches an open device from page 5 to page 0 without closing it; only the
  // key of the page already shown closes it, as the next press proves.
  t.Press(SDLK_A, SDL_KMOD_LCTRL);
  EXPECT_TRUE(t.s->panels.pcdOpen);
  EXPECT_EQ(t.s->panels.pcdTab, 0);
  t.Press(SDLK_A, SDL_KMOD_LCTRL);
  EXPECT_FALSE(t.s->panels.pcdOpen);
}

// In the regular look Ctrl does not replace the plain letter's action but adds to it: Ctrl+N opens
// the helm, as N does, and the contacts as well. The classic look keeps such chords to one action.
TEST(KeyMaps, RegularCtrlChordsDoTwoThings) {
  Keys t;
  t.Press(SDLK_R, SDL_KMOD_LCTRL);
  EXPECT_TRUE(t.s->open.teleporter);
  EXPECT_TRUE(t.s->open.crew);
  t.Press(SDLK_N, SDL_KMOD_LCTRL);
  EXPECT_TRUE(t.s->open.helm);
  EXPECT_TRUE(t.s->open.contacts);
  t.Press(SDLK_M, SDL_KMOD_LCTRL);
  EXPECT_TRUE(t.s->open.mail);
  EXPECT_TRUE(t.s->starMapOpen);
  t.Press(SDLK_H, SDL_KMOD_LCTRL);  // the side windows refuse: the house, and the login panel flips
  EXPECT_TRUE(t.s->open.house);
  EXPECT_FALSE(t.s->loginPanel);
  EXPECT_EQ(t.Queued(), (std::vector<std::string>{"304 1 1 0", "264"}));
  EXPECT_EQ(t.p->sounds, (Sounds{{1, 0.7f}, {1, 0.7f}}));  // the teleporter's and the helm's chimes
  // Off a deck only the second action remains.
  Keys ground(false, false);
  ground.Press(SDLK_R, SDL_KMOD_LCTRL);
  EXPECT_FALSE(ground.s->open.teleporter);
  EXPECT_TRUE(ground.s->open.crew);
}

// One key event in a given look and state, and what it must change.
TEST(KeyMaps, KeyTable) {
  // A row starts in its own shell. The three flags choose the look, whether a text field wants the
  // typing, and whether the avatar stands on a deck; check then reads the result of the single
  // press.
  struct Row {
    const char* name;
    bool classic, text, deck;
    SDL_Keycode key;
    SDL_Keymod mod;
    std::function<void(Keys&)> check;
  };
  const SDL_Keymod C = SDL_KMOD_LCTRL, S = SDL_KMOD_LSHIFT, A = SDL_KMOD_LALT, N = SDL_KMOD_NONE;
  const SDL_Keymod CS = static_cast<SDL_Keymod>(C | S);
  const Row rows[] = {
      {"N on a deck", false, false, true, SDLK_N, N,
       [](Keys& t) {
         EXPECT_TRUE(t.s->open.helm);
         EXPECT_EQ(t.p->sounds, (Sounds{{1, 0.7f}}));
       }},
      {"N off a deck", false, false, false, SDLK_N, N, [](Keys& t) { EXPECT_FALSE(t.s->open.helm); }},
      {"N with text focus", false, true, true, SDLK_N, N, [](Keys& t) { EXPECT_FALSE(t.s->open.helm); }},
      {"Alt+T acts as T", false, false, true, SDLK_T, A, [](Keys& t) { EXPECT_TRUE(t.s->open.tactical); }},
      {"Alt+N acts as N", false, false, true, SDLK_N, A,
       [](Keys& t) {
         // Alt letters with a chord of their own, such as B, K, L and R, run that chord. T and N
         // have none and act as the plain letter, down to the same sound.
         EXPECT_TRUE(t.s->open.helm);
         EXPECT_EQ(t.p->sounds, (Sounds{{1, 0.7f}}));
       }},
      {"Alt+B belches", true, false, true, SDLK_B, A,
       [](Keys& t) {
         EXPECT_EQ(t.Queued(), std::vector<std::string>{"140 2011 1 0 0 0"});
         EXPECT_EQ(t.p->sounds, (Sounds{{1, 0.6f}}));
         EXPECT_FALSE(t.s->bridgeOpen) << "the event ends";
       }},
      {"Alt+K kneels", false, false, false, SDLK_K, A,
       [](Keys& t) { EXPECT_EQ(t.Queued(), std::vector<std::string>{"244 0 0 0 0 0 0 0 0 0"}); }},
      {"Alt+L opens the ship computer", false, false, false, SDLK_L, A,
       [](Keys& t) {
         EXPECT_TRUE(t.s->open.computer);
         EXPECT_EQ(t.Queued(), (std::vector<std::string>{"279 0", "231"}));
         EXPECT_FALSE(t.s->open.tradeDrop);
       }},
      {"Alt+R opens the routes", false, false, false, SDLK_R, A,
       [](Keys& t) { EXPECT_EQ(t.Queued(), std::vector<std::string>{"354"}); }},
      {"Alt with text focus", false, true, false, SDLK_B, A, [](Keys& t) { EXPECT_TRUE(t.Queued().empty()); }},
      {"U opens the sickbay", false, false, false, SDLK_U, N,
       [](Keys& t) {
         EXPECT_TRUE(t.s->open.medical);
         EXPECT_EQ(t.Said(), Lines{"/sickbay@-1"});
       }},
      {"Ctrl+S swaps the hands", false, false, false, SDLK_S, C,
       [](Keys& t) { EXPECT_EQ(t.Queued(), std::vector<std::string>{"126"}); }},
      {"Ctrl+Shift+G opens the settings", true, false, true, SDLK_G, CS,
       [](Keys& t) {
         EXPECT_TRUE(t.s->settings.open);
         EXPECT_FALSE(t.s->open.gear);
       }},
      {"Ctrl+G opens the gear", true, false, true, SDLK_G, C, [](Keys& t) { EXPECT_TRUE(t.s->open.gear); }},
      {"regular F3 is the device's page 1", false, false, false, SDLK_F3, N,
       [](Keys& t) {
         // The regular look starts the device pages at F2, so F3 is page 1; the classic look
         // reaches the same page with F1, and its F2 is the backpack.
         EXPECT_TRUE(t.s->panels.pcdOpen);
         EXPECT_EQ(t.s->panels.pcdTab, 1);
       }},
      {"regular F1 is the bug report", false, false, false, SDLK_F1, N,
       [](Keys& t) { EXPECT_TRUE(t.s->open.bugReport); }},
      {"classic F1 is the device's page 1", true, false, false, SDLK_F1, C,
       [](Keys& t) {
         EXPECT_EQ(t.s->panels.pcdTab, 1);
         EXPECT_FALSE(t.s->open.bugReport);
       }},
      {"classic F2 falls back to the backpack", true, false, false, SDLK_F2, N,
       [](Keys& t) {
         // The offer is recorded although nobody takes it, and the game's own backpack window
         // opens as the fallback. The Shift+F6 row below is different: it never asks the side
         // windows.
         EXPECT_EQ(t.k->side, Lines{"backpack"});
         EXPECT_TRUE(t.s->regular.backpack);
         EXPECT_FALSE(t.s->panels.pcdOpen);
       }},
      {"classic Shift+F6 is the slung-left window", true, false, false, SDLK_F6, S,
       [](Keys& t) {
         EXPECT_TRUE(t.s->regular.slung);
         EXPECT_TRUE(t.k->side.empty());
       }},
      {"classic F7 aboard is the ship channel", true, false, true, SDLK_F7, N,
       [](Keys& t) {
         // Being on a deck decides the channel: the same key asks for the ship aboard and for the
         // fleet on the ground. After the refusal the own chat window opens on the matching
         // channel.
         EXPECT_EQ(t.k->side, Lines{"chat:ship"});
         EXPECT_TRUE(t.s->regular.comms);
         EXPECT_EQ(t.s->regular.commsChannel, 3);
       }},
      {"classic F7 on the ground is the fleet channel", true, false, false, SDLK_F7, N,
       [](Keys& t) { EXPECT_EQ(t.k->side, Lines{"chat:fleet"}); }},
      {"classic F8 is the faction channel", true, false, false, SDLK_F8, N,
       [](Keys& t) { EXPECT_EQ(t.s->regular.commsChannel, 2); }},
      {"classic F10 is the device window", true, false, false, SDLK_F10, N,
       [](Keys& t) { EXPECT_TRUE(t.s->pcdWindow.open); }},
      {"classic Ctrl+F10 on a deck is the command station", true, false, true, SDLK_F10, C,
       [](Keys& t) {
         EXPECT_TRUE(t.s->open.station);
         EXPECT_FALSE(t.s->pcdWindow.open);
       }},
      {"regular F10 on a deck is intelligence", false, false, true, SDLK_F10, N,
       [](Keys& t) { EXPECT_TRUE(t.s->open.intelligence); }},
      {"classic F11 without side windows is the crew window", true, false, false, SDLK_F11, N,
       [](Keys& t) {
         // Plain F11 switches to fullscreen only in the regular look. Here it means the crew, and
         // fullscreen needs Ctrl.
         EXPECT_TRUE(t.s->open.crew);
         EXPECT_FALSE(t.k->full);
       }},
      {"classic Ctrl+F11 is fullscreen", true, false, false, SDLK_F11, C,
       [](Keys& t) {
         EXPECT_TRUE(t.k->full);
         EXPECT_EQ(t.s->cs.display, 1);
       }},
      {"classic PageUp zooms", true, false, false, SDLK_PAGEUP, N,
       [](Keys& t) { EXPECT_EQ(t.p->calls, Lines{"Input 0.000 0.000 1.000"}); }},
      {"classic Ctrl+PageDown lowers the camera", true, false, false, SDLK_PAGEDOWN, C,
       [](Keys& t) { EXPECT_EQ(t.p->calls, Lines{"Input 0.000 -40.000 0.000"}); }},
      {"classic keypad 7 turns", true, false, false, SDLK_KP_7, N,
       [](Keys& t) { EXPECT_EQ(t.p->calls, Lines{"Input -130.900 0.000 0.000"}); }},
      {"classic keypad 3 is far", true, false, false, SDLK_KP_3, N,
       [](Keys& t) {
         EXPECT_FLOAT_EQ(t.s->world.tilt, 0.9f);
         EXPECT_FLOAT_EQ(t.s->world.distance, 30.0f);
       }},
      {"classic End is wide", true, false, false, SDLK_END, N,
       [](Keys& t) { EXPECT_FLOAT_EQ(t.s->world.distance, 26.0f); }},
      {"classic Ctrl+End follows the own avatar from above", true, false, false, SDLK_END, C,
       [](Keys& t) {
         EXPECT_FLOAT_EQ(t.s->world.tilt, 1.5f);
         // Id 0 means that no person has been picked, which leaves the camera with the own avatar.
         EXPECT_EQ(t.s->world.followId, 0u);
       }},
      {"classic keypad * starts free-fly", true, false, false, SDLK_KP_MULTIPLY, N,
       [](Keys& t) { EXPECT_TRUE(t.s->ctl.freeFly); }},
      {"classic keypad 0 on a deck is first person", true, false, true, SDLK_KP_0, N,
       [](Keys& t) { EXPECT_TRUE(t.s->world.firstPerson); }},
      {"classic Ctrl+V on a deck is the outside view", true, false, true, SDLK_V, C,
       [](Keys& t) { EXPECT_TRUE(t.s->outsideView); }},
      {"regular V on a deck is the outside view", false, false, true, SDLK_V, N,
       [](Keys& t) { EXPECT_TRUE(t.s->outsideView); }},
      {"classic Ctrl+Shift+P is first person", true, false, true, SDLK_P, CS,
       [](Keys& t) { EXPECT_TRUE(t.s->world.firstPerson); }},
      {"classic Ctrl+B does nothing", true, false, true, SDLK_B, C,
       [](Keys& t) {
         // A classic letter with Ctrl must neither fall through to the regular action nor land in
         // the chat line as text.
         EXPECT_FALSE(t.s->bridgeOpen);
         EXPECT_TRUE(t.k->typed.empty());
       }},
      {"F11 switches to fullscreen", false, false, false, SDLK_F11, N,
       [](Keys& t) {
         EXPECT_TRUE(t.k->full);
         EXPECT_EQ(t.s->cs.display, 1);
       }},
      {"H flips the login panel", false, false, false, SDLK_H, N, [](Keys& t) { EXPECT_FALSE(t.s->loginPanel); }},
      {"H with text focus does not", false, true, false, SDLK_H, N, [](Keys& t) { EXPECT_TRUE(t.s->loginPanel); }},
      {"E faces nothing usable", false, false, true, SDLK_E, N, [](Keys& t) { EXPECT_TRUE(t.p->sounds.empty()); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Keys t(r.classic, r.deck);
    // Starts as shown, so that one press of H which flips it and one which is ignored end
    // differently.
    t.s->loginPanel = true;
    t.s->ctl.wantText = r.text;
    t.Press(r.key, r.mod);
    r.check(t);
  }
}

// The stored display choice has to follow the real window state in both directions; the table
// covers the way into fullscreen, this test the way back.
TEST(KeyMaps, F11SwitchesBackAndF2OutsideTheWorldIsTheDeveloperWindow) {
  Keys t;
  t.k->full = true;
  t.s->cs.display = 1;
  t.Press(SDLK_F11);
  EXPECT_FALSE(t.k->full);
  EXPECT_EQ(t.s->cs.display, 0);
  t.Press(SDLK_F2);
  EXPECT_FALSE(t.s->devWindow);
  EXPECT_TRUE(t.s->panels.pcdOpen) << "in the world F2 is the device's first page";
  // The same key changes its meaning with this flag alone: the device page before, the developer
  // window after. The settings chord at the end must work in both places.
  t.s->inWorld = false;
  t.Press(SDLK_F2);
  EXPECT_TRUE(t.s->devWindow);
  t.Press(SDLK_ESCAPE);  // outside the world Escape opens no menu
  EXPECT_FALSE(t.s->escMenu);
  t.Press(SDLK_G, static_cast<SDL_Keymod>(SDL_KMOD_LCTRL | SDL_KMOD_LSHIFT));
  EXPECT_TRUE(t.s->settings.open);
}

// Kind 0 means no landmark, and G picks up the nearest thing. Any other kind takes the press for
// itself: 1 and 2 open the device on page 4, 4 and 5 send a chat command, and 3 does nothing even
// though a thing lies within reach.
TEST(KeyMaps, GActsByTheLandmarkNear) {
  struct {
    int kind;
    std::vector<std::string> queued;
    Lines said;
    bool device;
  } cases[] = {{0, {"118 40"}, {}, false}, {1, {"146 1 0 0"}, {}, true},      {2, {"146 1 0 0"}, {}, true},
               {3, {}, {}, false},         {4, {}, {"/shop 5003@-1"}, false}, {5, {}, {"/giver 5002@-1"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Keys t(false, false);
    t.s->snap.info.x = 5000;
    t.s->snap.info.z = 5000;
    t.Add(5, 1, 5000, 5000, 11001, "Own", "Self");
    // Only 50 away and so nearer than both things, which makes it certain to be chosen if persons
    // were not left out.
    t.Add(5, 2, 5050, 5000, 11001, "Ada", "Vance");  // a person: never taken
    t.Add(3, 41, 5000, 5219, 778);                   // 219 away
    // Offsets of 100 and 150 give a distance of sqrt(32500), about 180.3. It is added after the
    // farther thing, so taking the first match in reach would pick 41 and fail.
    t.Add(3, 40, 5100, 5150, 777);                   // 180 away: the nearest
    t.k->landmark = c.kind;
    t.Press(SDLK_G);
    EXPECT_EQ(t.Queued(), c.queued);
    EXPECT_EQ(t.p->sounds, c.kind == 0 ? (Sounds{{0, 0.6f}}) : Sounds{});
    EXPECT_EQ(t.Said(), c.said);
    EXPECT_EQ(t.s->panels.pcdOpen, c.device);
    if (c.device) { EXPECT_EQ(t.s->panels.pcdTab, 4); }
  }
  // Only strictly within 220: a thing at 220 is out of reach, one at 219 is taken.
  Keys far(false, false);
  far.s->snap.info.x = 5000;
  far.s->snap.info.z = 5000;
  far.Add(3, 40, 5220, 5000, 777);
  far.Press(SDLK_G);
  EXPECT_TRUE(far.Queued().empty());
  EXPECT_TRUE(far.p->sounds.empty());
  // 5000 - 4781 = 219, just inside the limit. The thing at 220 is still there, so the order must
  // skip it and name 41.
  far.Add(3, 41, 5000, 4781, 778);
  far.Press(SDLK_G);
  EXPECT_EQ(far.Queued(), std::vector<std::string>{"118 41"});
}

TEST(KeyMaps, FollowThePersonUnderThePointerAndCameraSpots) {
  Keys t(true);
  t.Add(5, 1, 5000, 5000, 11001, "Own", "Self");
  t.Add(5, 2, 3000, 5000, 11001, "Ada", "Vance");
  // In this view pointer x 300 falls on the person at world x 3000, and 500 on the own avatar at
  // 5000.
  t.k->px = 300;
  t.k->py = 470;
  t.Press(SDLK_KP_DIVIDE);
  EXPECT_EQ(t.s->world.followId, 2u);
  t.Press(SDLK_KP_DIVIDE);  // the same one again: follow nobody
  EXPECT_EQ(t.s->world.followId, 0u);
  t.k->px = 500;
  t.Press(SDLK_F, static_cast<SDL_Keymod>(SDL_KMOD_LCTRL | SDL_KMOD_LSHIFT));
  EXPECT_EQ(t.s->world.followId, 1u) << "the own avatar in peace";
  t.s->world.followId = 0;
  // The pointer still rests on the own avatar, so the mode is the only difference from the press
  // before, which did follow it.
  t.s->ctl.cMode = 2;
  t.Press(SDLK_KP_DIVIDE);
  EXPECT_EQ(t.s->world.followId, 0u) << "not in a battle mode";

  // Ctrl+Shift+2 saves a spot, Ctrl+2 brings it back; an unsaved spot changes nothing.
  t.s->world.yaw = 1.25f;
  t.s->world.tilt = 0.5f;
  t.s->world.distance = 12;
  t.s->world.lens = 0.8f;
  t.Press(SDLK_2, static_cast<SDL_Keymod>(SDL_KMOD_LCTRL | SDL_KMOD_LSHIFT));
  // This key changes the camera distance from 12 to 16, so the later checks can tell a restored
  // spot from a camera that was never moved. Yaw and lens are changed by hand for the same reason.
  t.Press(SDLK_KP_PERIOD);
  t.s->world.yaw = 0;
  t.s->world.lens = 1;
  // Spot 3 was never saved, so the distance must stay at 16 and not jump to zero or to another
  // spot's value.
  t.Press(SDLK_3, SDL_KMOD_LCTRL);
  EXPECT_FLOAT_EQ(t.s->world.distance, 16.0f);
  t.Press(SDLK_2, SDL_KMOD_LCTRL);
  EXPECT_FLOAT_EQ(t.s->world.yaw, 1.25f);
  EXPECT_FLOAT_EQ(t.s->world.tilt, 0.5f);
  EXPECT_FLOAT_EQ(t.s->world.distance, 12.0f);
  EXPECT_FLOAT_EQ(t.s->world.lens, 0.8f);
  const Lines keys = LogSince("KEY ");
  ASSERT_FALSE(keys.empty());
  // The last line belongs to Ctrl+2 and already shows the restored values, not lens 1 and yaw 0
  // from before it: the key line is written after the action has taken effect.
  EXPECT_NE(keys.back().find("lens 0.80 fp 0 cam 1.25/0.50/12.0"), std::string::npos) << keys.back();
}

// The counterpart to the table's rows with refused offers: here the side windows take the command,
// so the game's own crew and chat windows must stay closed.
TEST(KeyMaps, ClassicF11WithTheSideWindowsAsksForTheCrew) {
  Keys t(true);
  t.k->sideRuns = true;
  t.Press(SDLK_F11);
  EXPECT_EQ(t.k->side, Lines{"crew"});
  EXPECT_EQ(t.Said(), Lines{"@1251"});
  EXPECT_FALSE(t.s->open.crew);
  t.Press(SDLK_F6);
  EXPECT_FALSE(t.s->regular.comms) << "the side windows took the chat";
}

TEST(KeyMaps, F2ToF9ToggleTheDevicePages) {
  const SDL_Keycode keys[] = {SDLK_F2, SDLK_F3, SDLK_F4, SDLK_F5, SDLK_F6, SDLK_F7, SDLK_F8, SDLK_F9};
  for (int page = 0; page < 8; ++page) {
    SCOPED_TRACE(page);
    Keys t(false, false);
    t.Press(keys[page]);
    EXPECT_TRUE(t.s->panels.pcdOpen);
    EXPECT_EQ(t.s->panels.pcdTab, page);
    EXPECT_EQ(t.s->panels.pcdTabRequest, page);
    // Nothing draws the device here, so the test clears the request itself, as drawing would have
    // done before the second press.
    t.s->panels.pcdTabRequest = -1;  // the device spent it
    t.Press(keys[page]);
    EXPECT_FALSE(t.s->panels.pcdOpen) << "the same page again closes it";
    EXPECT_EQ(t.s->panels.pcdTab, page);
  }
  // F6 over another page shows the Bank; while a text field takes typing the keys do nothing.
  Keys t(false, false);
  t.Press(SDLK_F3);
  // The page is the key's number minus 2, so F6 gives 4. The device was open on page 1 and has to
  // switch instead of closing.
  t.Press(SDLK_F6);
  EXPECT_TRUE(t.s->panels.pcdOpen);
  EXPECT_EQ(t.s->panels.pcdTab, 4);
  // Without text focus this second F6 would close the device, so its staying open proves that the
  // key was ignored.
  t.s->ctl.wantText = true;
  t.Press(SDLK_F6);
  EXPECT_TRUE(t.s->panels.pcdOpen);
  EXPECT_TRUE(t.Queued().empty()) << "the keys send nothing themselves";
}

}  // namespace
