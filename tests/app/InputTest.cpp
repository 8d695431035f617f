// The event pump's steps with a recording fake for the views, the mixer and the side windows; the session never
// starts, so its queues and walk request keep what the pump ordered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Mouse.h"
#include "tests/app/FakePorts.h"

namespace {

using test::Button;
using test::Key;
using test::Motion;
using test::Wheel;

// The own avatar and others at (x, z) hundredths: on screen at (x / 10, z / 10), heads 95 points higher.
struct Scene : test::WorldShell {
  Scene() {
    s->snap.info.x = 5000;
    s->snap.info.z = 5000;
    Add(5, 1, 5000, 5000, 11001, "Own", "Self");
    Add(5, 2, 3000, 5000, 11001, "Ada", "Vance");
    Add(5, 3, 7000, 5000, 9002, "Turbolift");
    Add(3, 40, 5200, 5200, 777);  // a thing with an item name
    Add(3, 41, 4800, 5300, 778);  // a thing without one
    s->panels.itemNames[777] = "Medkit";
  }
  void Click(float x, float y, int clicks = 1, float dx = 0, float dy = 0) {
    app::HandleEvent(*s, Button(true, SDL_BUTTON_LEFT, x, y, clicks));
    app::HandleEvent(*s, Button(false, SDL_BUTTON_LEFT, x + dx, y + dy, clicks));
  }
  std::vector<std::string> Announced() const {
    std::vector<std::string> out;
    for (const net::ChatLine& l : s->session.world.ChatTail(40)) out.push_back(l.text);
    return out;
  }
};

TEST(Input, ClickNearThePressNamesThePersonAndADragDoesNot) {
  struct {
    float dx, dy;
    bool click;
  } cases[] = {{0, 0, true}, {2, 3, true}, {-5, 0, true}, {3, 3, false}, {0, -6, false}, {6, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    Scene sc;
    sc.s->ctl.cMode = 3;
    sc.Click(300, 470, 1, c.dx, c.dy);  // over Ada's body
    EXPECT_EQ(sc.Announced(), c.click ? std::vector<std::string>{"That is Ada Vance."} : std::vector<std::string>{});
    EXPECT_TRUE(sc.Queued().empty());
    EXPECT_EQ(sc.s->ctl.cTarget, 0u);
  }
}

TEST(Input, ThingsAreNamedFromTheItemTableAndNamelessOnesAreNot) {
  Scene sc;
  sc.Click(520, 495);  // the Medkit's marker (0.5 above the ground)
  sc.Click(480, 505);  // the thing without an item name: "item" is not announced
  sc.s->panels.itemNames[778] = "item crate";
  sc.Click(480, 505);
  sc.Click(900, 100);  // nothing there
  EXPECT_EQ(sc.Announced(), std::vector<std::string>{"That is Medkit."});
  EXPECT_TRUE(sc.Queued().empty());
}

TEST(Input, DoubleClickTargetsAPersonByModeAndFallsBackToTheThing) {
  Scene peace;
  peace.Click(300, 470, 2);
  EXPECT_EQ(peace.Queued(), std::vector<std::string>{"117 2 0 0"});
  EXPECT_EQ(peace.s->ctl.cTarget, 0u);
  EXPECT_EQ(peace.p->sounds, (std::vector<std::pair<int, float>>{{0, 0.5f}}));

  Scene fight;
  fight.s->ctl.cMode = 2;
  fight.Click(300, 470, 2);
  EXPECT_EQ(fight.Queued(), std::vector<std::string>{"117 2 0 0"});
  EXPECT_EQ(fight.s->ctl.cTarget, 2u);
  EXPECT_EQ(fight.p->sounds, (std::vector<std::pair<int, float>>{{1, 0.6f}}));

  // The own avatar and a "Turbolift" are no persons to pick: the thing beside them is used.
  for (float x : {505.0f, 695.0f}) {
    SCOPED_TRACE(x);
    Scene sc;
    sc.s->ctl.cMode = 3;
    sc.s->snap.info.x = static_cast<int>(x * 10);  // the thing lies within reach
    sc.s->session.world.Record(115, wt::Obj(3, 42, [&] {
                                 wt::Bytes r = wt::Zeros(140);
                                 wt::Put(r, 24, static_cast<std::uint32_t>(x * 10));
                                 wt::Put(r, 32, 4700);
                                 return r;
                               }()));
    sc.Click(x, 460, 2);
    EXPECT_EQ(sc.Queued(), std::vector<std::string>{"118 42"});
    EXPECT_EQ(sc.p->sounds, (std::vector<std::pair<int, float>>{{0, 0.6f}}));
    EXPECT_EQ(sc.s->ctl.cTarget, 0u);
  }
}

TEST(Input, PersonPickTakesTheNearestFootAndSkipsFailedProjections) {
  Scene sc;
  sc.Add(5, 4, 3200, 5000, 11001, "Bo", "Rix");
  EXPECT_EQ(app::PersonPick(*sc.s, 315, 470), 4u);  // both hit, Bo's foot nearer
  EXPECT_EQ(app::PersonPick(*sc.s, 305, 470), 2u);
  EXPECT_EQ(app::PersonPick(*sc.s, 300, 395), 0u);  // above the head's band
  sc.p->behind = {2, 4};
  EXPECT_EQ(app::PersonPick(*sc.s, 300, 470), 0u);
}

TEST(Input, ThingUnderPointerStaysWithinFourTilesAndFortyPoints) {
  Scene sc;
  EXPECT_EQ(app::ThingUnderPointer(*sc.s, 520, 495), 40u);
  EXPECT_EQ(app::ThingUnderPointer(*sc.s, 520, 536), 0u);  // 41 points off
  sc.s->snap.info.x = 5600;                                // 4 tiles from the Medkit, more from the other
  sc.s->snap.info.z = 5200;
  EXPECT_EQ(app::ThingUnderPointer(*sc.s, 520, 495), 40u);
  sc.s->snap.info.x = 5601;
  EXPECT_EQ(app::ThingUnderPointer(*sc.s, 520, 495), 0u);
}

TEST(Input, HandActionDropsTheHeldItemOrPicksUpAndAlwaysClicks) {
  // Ctrl + right double-click, empty hand, empty ground: the click and nothing else.
  Scene empty;
  empty.p->mods = SDL_KMOD_LCTRL;
  empty.p->pickHit = true;
  app::HandleEvent(*empty.s, Button(true, SDL_BUTTON_RIGHT, 900, 100, 2));
  EXPECT_TRUE(empty.Queued().empty());
  EXPECT_EQ(empty.p->sounds, (std::vector<std::pair<int, float>>{{0, 0.6f}}));
  EXPECT_FALSE(empty.s->session.walkPending.load());  // Ctrl keeps the right press from walking

  // Left hand empty over a thing: picked up with the left hand slot.
  Scene pick;
  pick.p->mods = SDL_KMOD_RCTRL;
  app::HandleEvent(*pick.s, Button(true, SDL_BUTTON_LEFT, 520, 495, 2));
  EXPECT_EQ(pick.Queued(), std::vector<std::string>{"124 40 34 0"});

  // The right hand's item is the last row of slot 35 with a count.
  EXPECT_EQ(app::HandItem({{35, 1, 900}, {34, 1, 800}, {35, 0, 901}, {35, 2, 902}, {35, 0, 903}}, 35), 902u);
  EXPECT_EQ(app::HandItem({{35, 0, 900}}, 35), 0u);
}

TEST(Input, RightClickWalksToThePickedPointWithTheGaitOfTheModifiers) {
  struct {
    SDL_Keymod mods;
    bool walks;
    int gait;
  } cases[] = {{SDL_KMOD_NONE, true, 0},
               {SDL_KMOD_LSHIFT, true, 2},
               {SDL_KMOD_LALT, true, 7},
               {SDL_Keymod(SDL_KMOD_LALT | SDL_KMOD_RSHIFT), true, 7},
               {SDL_KMOD_LCTRL, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mods);
    Scene sc;
    sc.p->mods = c.mods;
    sc.p->pickHit = true;
    sc.p->pickX = 6420;
    sc.p->pickZ = 3310;
    sc.p->height = 157.8f;
    sc.s->world.followOwn = false;
    app::HandleEvent(*sc.s, Button(true, SDL_BUTTON_RIGHT, 100, 50));
    ASSERT_EQ(sc.s->session.walkPending.load(), c.walks);
    if (!c.walks) continue;
    EXPECT_EQ(sc.p->Named("Pick"), std::vector<std::string>{"Pick 200.0 100.0 2000 1600"});  // points to pixels
    EXPECT_EQ(sc.s->session.walkMode.load(), c.gait);
    EXPECT_EQ(sc.s->session.walkX.load(), 6420);
    EXPECT_EQ(sc.s->session.walkY.load(), 157);
    EXPECT_EQ(sc.s->session.walkZ.load(), 3310);
    EXPECT_TRUE(sc.s->session.walkPathFind.load());
    EXPECT_TRUE(sc.s->world.followOwn);
  }
  // On a deck the height is the deck level's; no ground or deck under the pointer walks nowhere.
  Scene deck;
  deck.p->pickHit = true;
  deck.s->world.deckMode = true;
  deck.s->world.deckLevel = 3;
  app::HandleEvent(*deck.s, Button(true, SDL_BUTTON_RIGHT, 100, 50));
  EXPECT_EQ(deck.s->session.walkY.load(), 300);
  Scene miss;
  app::HandleEvent(*miss.s, Button(true, SDL_BUTTON_RIGHT, 100, 50));
  EXPECT_FALSE(miss.s->session.walkPending.load());
  // Not with the star map open, the outside view on, or over the interface.
  for (int k = 0; k < 3; ++k) {
    Scene sc;
    sc.p->pickHit = true;
    if (k == 0) sc.s->starMapOpen = true;
    if (k == 1) sc.s->outsideView = true;
    if (k == 2) sc.s->ctl.wantMouse = true;
    app::HandleEvent(*sc.s, Button(true, SDL_BUTTON_RIGHT, 100, 50));
    EXPECT_FALSE(sc.s->session.walkPending.load()) << k;
  }
}

TEST(Input, WheelOverTheStarMapZoomsItAndTheWorldCamera) {
  Scene sc;
  sc.s->starMapOpen = true;
  app::HandleEvent(*sc.s, Wheel(1));
  EXPECT_EQ(sc.p->calls, (std::vector<std::string>{"StarInput 0.000 0.000 1.000", "Input 0.000 0.000 1.000"}));
  // A left click on the map goes to it in pixels; a left drag turns it, not the world camera.
  sc.p->calls.clear();
  app::HandleEvent(*sc.s, Button(true, SDL_BUTTON_LEFT, 100, 60));
  app::HandleEvent(*sc.s, Button(false, SDL_BUTTON_LEFT, 103, 62));
  app::HandleEvent(*sc.s, Motion(SDL_BUTTON_LMASK | SDL_BUTTON_MMASK, 4, -2));
  EXPECT_EQ(sc.p->calls, (std::vector<std::string>{"StarClick 206.0 124.0 2000 1600", "StarInput 4.000 -2.000 0.000"}));
  EXPECT_TRUE(sc.Announced().empty());  // no world click behind the map
}

TEST(Input, WheelRulesAndTheirClamps) {
  Scene sc;
  sc.p->mods = SDL_KMOD_LCTRL;
  app::HandleEvent(*sc.s, Wheel(-1));
  sc.p->mods = SDL_KMOD_NONE;
  app::HandleEvent(*sc.s, Wheel(2));
  sc.p->mods = SDL_KMOD_LSHIFT;
  app::HandleEvent(*sc.s, Wheel(1));
  EXPECT_EQ(sc.p->calls, (std::vector<std::string>{"Input 0.000 0.000 -0.350", "Input 0.000 0.000 2.000",
                                                   "Input 40.000 0.000 0.000"}));
  // Ctrl+Shift: the field of view, clamped.
  sc.p->calls.clear();
  sc.p->mods = SDL_Keymod(SDL_KMOD_LCTRL | SDL_KMOD_LSHIFT);
  app::HandleEvent(*sc.s, Wheel(1));
  EXPECT_FLOAT_EQ(sc.s->world.lens, 0.92f);
  for (int i = 0; i < 40; ++i) app::HandleEvent(*sc.s, Wheel(-1));
  EXPECT_FLOAT_EQ(sc.s->world.lens, 1.6f);
  for (int i = 0; i < 40; ++i) app::HandleEvent(*sc.s, Wheel(1));
  EXPECT_FLOAT_EQ(sc.s->world.lens, 0.35f);
  EXPECT_TRUE(sc.p->calls.empty());
}

TEST(Input, ShiftWheelDuringTheSpinChangesOnlyItsSpeed) {
  Scene sc;
  sc.s->ctl.spin = true;
  sc.p->mods = SDL_KMOD_RSHIFT;
  app::HandleEvent(*sc.s, Wheel(1));
  EXPECT_FLOAT_EQ(sc.s->ctl.spinSpeed, 0.35f * 1.25f);
  app::HandleEvent(*sc.s, Wheel(-1));
  app::HandleEvent(*sc.s, Wheel(-1));
  EXPECT_FLOAT_EQ(sc.s->ctl.spinSpeed, 0.35f * 1.25f * 0.8f * 0.8f);
  for (int i = 0; i < 30; ++i) app::HandleEvent(*sc.s, Wheel(1));
  EXPECT_FLOAT_EQ(sc.s->ctl.spinSpeed, 2.0f);
  for (int i = 0; i < 30; ++i) app::HandleEvent(*sc.s, Wheel(-1));
  EXPECT_FLOAT_EQ(sc.s->ctl.spinSpeed, 0.05f);
  EXPECT_TRUE(sc.p->calls.empty());
  // Once the spin is stopped the same step turns the camera.
  sc.s->ctl.spin = false;
  app::HandleEvent(*sc.s, Wheel(1));
  EXPECT_EQ(sc.p->calls, std::vector<std::string>{"Input 40.000 0.000 0.000"});
}

TEST(Input, DragsGoByTheCameraMaskAndTheMiddleButtonStopsTheSpin) {
  Scene sc;
  sc.s->ctl.spin = true;
  app::HandleEvent(*sc.s, Motion(SDL_BUTTON_LMASK, 5, 5));  // left drag: not the world camera
  EXPECT_TRUE(sc.s->ctl.spin);
  app::HandleEvent(*sc.s, Motion(SDL_BUTTON_MMASK, 5, -3));
  EXPECT_FALSE(sc.s->ctl.spin);
  EXPECT_EQ(sc.p->calls, std::vector<std::string>{"Input 5.000 -3.000 0.000"});

  sc.s->ctl.spin = true;
  sc.s->world.tilt = 1.2f;
  sc.s->world.distance = 30;
  sc.s->world.followId = 7;
  sc.s->world.followOwn = false;
  app::HandleEvent(*sc.s, Button(true, SDL_BUTTON_MIDDLE, 10, 10, 1));
  EXPECT_FALSE(sc.s->ctl.spin);
  EXPECT_EQ(sc.s->world.followId, 7u);
  app::HandleEvent(*sc.s, Button(true, SDL_BUTTON_MIDDLE, 10, 10, 2));
  EXPECT_EQ(sc.s->world.followId, 0u);
  EXPECT_TRUE(sc.s->world.followOwn);
  EXPECT_FLOAT_EQ(sc.s->world.tilt, 0.785f);
  EXPECT_FLOAT_EQ(sc.s->world.distance, 7.2f);

  // Outside the world the left or middle drag and the wheel turn the showroom.
  Scene out;
  out.s->inWorld = false;
  out.s->ctl.dragMask = SDL_BUTTON_LMASK | SDL_BUTTON_MMASK;
  app::HandleEvent(*out.s, Motion(SDL_BUTTON_LMASK, 2, 1));
  app::HandleEvent(*out.s, Wheel(-1));
  app::HandleEvent(*out.s, Button(true, SDL_BUTTON_RIGHT, 100, 50));
  EXPECT_EQ(out.p->calls,
            (std::vector<std::string>{"ShowroomInput 2.000 1.000 0.000", "ShowroomInput 0.000 0.000 -1.000"}));
  // The outside view takes the left drag and the wheel (and the world camera the wheel too).
  Scene space;
  space.s->outsideView = true;
  app::HandleEvent(*space.s, Motion(SDL_BUTTON_LMASK, 1, 2));
  app::HandleEvent(*space.s, Wheel(1));
  EXPECT_EQ(space.p->calls, (std::vector<std::string>{"SpaceInput 1.000 2.000 0.000", "SpaceInput 0.000 0.000 1.000",
                                                      "Input 0.000 0.000 1.000"}));
}

TEST(Input, QuitAndCloseEndTheLoopAfterTheFrame) {
  Scene sc;
  SDL_Event e{};
  e.type = SDL_EVENT_WINDOW_CLOSE_REQUESTED;
  e.window.windowID = 77;  // another window
  app::HandleEvent(*sc.s, e);
  EXPECT_TRUE(sc.s->running);
  e.window.windowID = 0;  // the game window (none in the test)
  app::HandleEvent(*sc.s, e);
  EXPECT_FALSE(sc.s->running);
  // The rest of the frame's events are still handled.
  app::HandleEvent(*sc.s, Wheel(1));
  EXPECT_EQ(sc.p->calls.size(), 1u);

  Scene quit;
  e.type = SDL_EVENT_QUIT;
  app::HandleEvent(*quit.s, e);
  EXPECT_FALSE(quit.s->running);
}

TEST(Input, SideWindowsTakeEventsFirstInTheWorldAndPrintScreenBeforeThem) {
  Scene sc;
  sc.p->sideTaken = true;
  SDL_Event up{};
  up.type = SDL_EVENT_KEY_UP;
  up.key.key = SDLK_PRINTSCREEN;
  app::HandleEvent(*sc.s, up);
  app::HandleEvent(*sc.s, Wheel(1));
  SDL_Event quit{};
  quit.type = SDL_EVENT_QUIT;
  app::HandleEvent(*sc.s, quit);
  EXPECT_TRUE(sc.s->shotRequest);
  EXPECT_TRUE(sc.p->calls.empty());
  EXPECT_TRUE(sc.s->running);
}

TEST(Input, TerminalHotkeysGetTheChordOfNewNonModifierKeys) {
  Scene sc;
  app::HandleEvent(*sc.s, Key(SDLK_K, SDL_Keymod(SDL_KMOD_LCTRL | SDL_KMOD_LALT | SDL_KMOD_RSHIFT)));
  app::HandleEvent(*sc.s, Key(SDLK_F5));
  app::HandleEvent(*sc.s, Key(SDLK_K, SDL_KMOD_NONE, true));   // a repeat
  app::HandleEvent(*sc.s, Key(SDLK_LSHIFT, SDL_KMOD_LSHIFT));  // a modifier
  EXPECT_EQ(sc.p->chords, (std::vector<std::string>{"Ctrl+Alt+Shift+K", "F5"}));
  // A chord the terminal binds is used up; H otherwise still shows and hides the login panel (in the regular look:
  // the classic one types it into the HUD's chat line).
  sc.s->classic = false;
  const bool panel = sc.s->loginPanel;
  app::HandleEvent(*sc.s, Key(SDLK_H));
  EXPECT_NE(sc.s->loginPanel, panel);
  sc.p->hotkeyTaken = true;
  app::HandleEvent(*sc.s, Key(SDLK_H));
  EXPECT_NE(sc.s->loginPanel, panel);
  // Outside the world the terminal is not asked.
  Scene out;
  out.s->inWorld = false;
  app::HandleEvent(*out.s, Key(SDLK_K));
  EXPECT_TRUE(out.p->chords.empty());
}

}  // namespace
