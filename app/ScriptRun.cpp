/*
 * Carries out the due commands of a keys script by pushing made-up SDL events, calling the session
 * or changing window flags. On each pass ScriptedInput first advances a click held from an earlier
 * pass, then RunScript takes entries off the front of the script and Execute dispatches each by
 * its Classify result. A single click lasts over two passes: g_held remembers it, and RunScript
 * starts no further entry until it is released. The commands reach their objects through
 * ScriptTargets, and many write a TEST line to the log for an unattended run to look at.
 */
#include "app/ScriptRun.h"

#include <SDL3/SDL.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "app/Ports.h"
#include "app/Script.h"
#include "app/SettingsWindow.h"
#include "app/Shell.h"
#include "app/TestHooks.h"
#include "app/ViewFeed.h"
#include "core/Log.h"
#include "net/Session.h"
#include "render/world/WorldView.h"
#include "ui/hud/Hud.h"
#include "ui/hud/SideWindows.h"

namespace app {

namespace {

// Translates the script's own modifier bits into SDL's left-hand keys: 3, which is kCtrl and
// kShift, becomes left Ctrl with left Shift.
SDL_Keymod ModsOf(unsigned m) {
  SDL_Keymod k = SDL_KMOD_NONE;
  if (m & kCtrl) k |= SDL_KMOD_LCTRL;
  if (m & kShift) k |= SDL_KMOD_LSHIFT;
  if (m & kAlt) k |= SDL_KMOD_LALT;
  return k;
}

Uint32 WindowId(const ScriptTargets& t) { return t.window ? SDL_GetWindowID(t.window) : 0; }

void PushMotion(const ScriptTargets& t, float x, float y) {
  SDL_Event m{};
  m.type = SDL_EVENT_MOUSE_MOTION;
  m.motion.windowID = WindowId(t);
  m.motion.x = x;
  m.motion.y = y;
  SDL_PushEvent(&m);
}

void PushButtonEvent(const ScriptTargets& t, int button, bool down, int clicks, float x, float y) {
  SDL_Event e{};
  e.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
  e.button.windowID = WindowId(t);
  e.button.button = static_cast<Uint8>(button);
  e.button.down = down;
  e.button.clicks = static_cast<Uint8>(clicks);
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

void PushClick(const ScriptTargets& t, int button, int clicks, float x, float y) {
  // The pointer first: until a motion event the interface holds the display's pointer position, which the
  // platform backend feeds it while the window has the keyboard focus.
  PushMotion(t, x, y);
  PushButtonEvent(t, button, true, clicks, x, y);
  PushButtonEvent(t, button, false, clicks, x, y);
}

// A single click is pressed now and released in the next frame on the same spot: a press and a release in one
// frame let the platform backend put the display's pointer back in between, so that the release could land
// elsewhere and the widget take no click.
struct HeldClick {
  int frames = 0;  // until the release; 0: none held
  int button = 0;
  float x = 0, y = 0;
};
// The one held click, set by Execute, counted down by TickHeldClick and watched by RunScript. A
// second one cannot be stored beside it.
HeldClick g_held;
// With 1, the next tick counts down to 0 and releases at once. A larger value would add passes
// that only repeat the pointer position.
constexpr int kHeldFrames = 1;

// The motion comes first so that the button event finds the pointer already on its spot.
void PushButton(const ScriptTargets& t, int button, bool down, float x, float y) {
  PushMotion(t, x, y);
  PushButtonEvent(t, button, down, 1, x, y);
}

// Keeps the pointer on a held click's spot and lets it go when its frames are up.
void TickHeldClick(const ScriptTargets& t) {
  if (g_held.frames == 0) return;
  if (--g_held.frames == 0) {
    PushButton(t, g_held.button, false, g_held.x, g_held.y);
    return;
  }
  PushMotion(t, g_held.x, g_held.y);
}

// A key press; downOnly pushes no release, bare leaves out window id and scancode.
void PushKey(const ScriptTargets& t, SDL_Keycode key, SDL_Keymod mods, bool downOnly = false, bool bare = false) {
  // Sets SDL's global modifier state besides the event's own field, so code that asks SDL for the
  // modifiers gets the same answer.
  SDL_SetModState(mods);
  SDL_Event e{};
  e.type = SDL_EVENT_KEY_DOWN;
  e.key.windowID = bare ? 0 : WindowId(t);
  e.key.key = key;
  e.key.scancode = bare ? SDL_SCANCODE_UNKNOWN : SDL_GetScancodeFromKey(key, nullptr);
  e.key.mod = mods;
  e.key.down = true;
  SDL_PushEvent(&e);
  if (downOnly) return;
  // The same event is reused for the release, so key, scancode, window and modifiers match the
  // press.
  e.type = SDL_EVENT_KEY_UP;
  e.key.down = false;
  SDL_PushEvent(&e);
}

void Side(const ScriptTargets& t, const char* text) {
  if (t.side) t.side->Command(text);
}

// A shield value as a whole percent: truncated, negatives as 0.
unsigned Percent(float v) { return v > 0 ? static_cast<unsigned>(v) : 0u; }

// "=cab": walk to the nearest repair cabinet ("=cabg") or double-click it.
void Cabinet(const std::string& c, ScriptTargets& t) {
  // The session must not be null; Execute checks that before calling.
  net::Session& s = *t.session;
  const net::WorldInfo own = s.Get().info;
  // The list is stored in the targets, and best points into it, so it must not be replaced before
  // this function ends.
  t.objsT = s.world.Objects();
  const net::DrawObject* best = nullptr;
  double bestD = 0;
  for (const net::DrawObject& o : t.objsT) {
    if (o.model < 18560 || o.model > 18571) continue;
    // Squared distances are enough for the comparison; the root is taken once for the log. Offsets
    // of 300 and 400 give 250000, logged as 500.
    const double dx = o.x - own.x, dz = o.z - own.z, d = dx * dx + dz * dz;
    if (!best || d < bestD) {
      best = &o;
      bestD = d;
    }
  }
  if (!best) {
    core::Log("TESTCAB none");
    return;
  }
  const double dist = std::sqrt(bestD);
  const int x = static_cast<int>(best->x), z = static_cast<int>(best->z);
  if (c.size() > 4 && c[4] == 'g') {
    core::Log("TESTCAB go id %u type %u at %d,%d dist %.0f", best->id, best->model, x, z, dist);
    // Aims 60 units beside the cabinet on both axes, about 85 away from its centre, instead of at
    // the cabinet's own position.
    s.WalkTo(x + 60, static_cast<int>(best->height), z + 60, true, 0);
    return;
  }
  // The click position needs the display size, taken from the window or, without one, from the
  // shell's stored size.
  int w = 0, h = 0;
  if (t.window)
    SDL_GetWindowSize(t.window, &w, &h);
  else if (t.shell) {
    w = static_cast<int>(t.shell->ctl.dispW);
    h = static_cast<int>(t.shell->ctl.dispH);
  }
  float sx = 0, sy = 0;
  const bool on =
      t.shell && PortsOf(*t.shell).ScreenOf(*best, 0.5f, static_cast<float>(w), static_cast<float>(h), &sx, &sy);
  core::Log("TESTCAB dbl id %u screen %d %.0f,%.0f dist %.0f", best->id, on ? 1 : 0, sx, sy, dist);
  // Two full clicks with click counts 1 and 2, the way SDL reports a real double-click.
  PushClick(t, SDL_BUTTON_LEFT, 1, sx, sy);
  PushClick(t, SDL_BUTTON_LEFT, 2, sx, sy);
}

// "=fight": fight mode and the nearest person of the fighters' models as the target.
void Fight(Shell& sh) {
  net::Session& s = sh.session;
  // Fight mode is requested before the search, so it is entered even when no target turns up.
  s.CombatMode(3);
  const net::WorldInfo own = s.Get().info;
  net::u32 best = 0;
  double bestD = 1e9;
  for (const net::DrawObject& o : s.world.Objects()) {
    // Only other objects of kind 5 with a model from 11100 to 11299 can become the target.
    if (o.kind != 5 || o.own || o.model < 11100 || o.model > 11299) continue;
    const double d = std::hypot(o.x - own.x, o.z - own.z);
    // An id of 0 means nothing found yet, so the first match is taken at any distance.
    if (!best || d < bestD) {
      best = o.id;
      bestD = d;
    }
  }
  core::Log("TESTFIGHT %u at %.0f", best, bestD);
  if (best) SetCombatTarget(sh, best);
}

// "=walk x z": a walk order at deck level or the ground's height.
void Walk(const std::string& c, Shell& sh) {
  int x = 0, z = 0;
  // Numbers that are missing stay 0.
  std::sscanf(c.c_str(), "=walk %d %d", &x, &z);
  const net::WorldInfo own = sh.session.Get().info;
  // Heights are in hundredths here: deck level 3 gives 300. On the ground the coordinates are
  // divided by 100 before the height is looked up.
  const int height =
      sh.world.deckMode
          ? sh.world.deckLevel * 100
          : static_cast<int>(PortsOf(sh).HeightAt(static_cast<float>(x) / 100, static_cast<float>(z) / 100));
  sh.session.WalkTo(x, height, z, true, 0);
  core::Log("TESTWALK clip %d -> %.0f,%.0f y %d (own y %d)", 1, static_cast<double>(x), static_cast<double>(z), height,
            own.height);
  core::Log("TESTWALK %d,%d from %d,%d riding %u", x, z, own.x, own.z, sh.session.ownCar.load());
}

// Taking a pointer to the member lets one function toggle each of the station windows; without a
// shell nothing happens.
void Flip(Shell* sh, bool OpenFlags::*flag) {
  if (sh) sh->open.*flag = !(sh->open.*flag);
}

// Runs one command at once. The cases test the pointers they need, so a command whose target is
// absent does nothing. They rely on Classify for the text's shape, for example when reading c[9]
// or c[5].
void Execute(const std::string& c, ScriptTargets& t) {
  net::Session* s = t.session;
  switch (Classify(c)) {
    case Cmd::Mouse: {
      MouseCmd m = ParseMouse(c);
      // SDL's mouse button events carry no modifiers, so the global state has to be set before the
      // click is pushed.
      SDL_SetModState(ModsOf(m.mods));
      if (m.count >= 2) {
        // A double-click: both clicks at once. The interface takes one button event a frame and counts a double
        // click by its own clock, so slow frames need a wider window than a hand's 0.3 s.
        ImGui::GetIO().MouseDoubleClickTime = std::max(ImGui::GetIO().MouseDoubleClickTime, 2.0f);
        PushClick(t, m.button, 1, m.x, m.y);
      }
      if (m.count >= 2) {
        // The second click carries the requested count: with "=mouse L 10 20 2" the two clicks are
        // numbered 1 and 2.
        PushClick(t, m.button, m.count, m.x, m.y);
      } else {
        if (g_held.frames != 0) PushButton(t, g_held.button, false, g_held.x, g_held.y);
        PushButton(t, m.button, true, m.x, m.y);
        // Only the press has been pushed so far. This record makes a later tick release it and
        // stops RunScript from taking another entry meanwhile.
        g_held = HeldClick{kHeldFrames, m.button, m.x, m.y};
      }
      core::Log("TESTCLICK %c %.0f %.0f x%d mods %s", m.letter, m.x, m.y, m.count, m.modText.c_str());
      break;
    }
    case Cmd::Drop:
      if (s) s->drop = true;
      break;
    case Cmd::Logout:
      if (t.logOut) t.logOut();
      break;
    case Cmd::Esc: PushKey(t, SDLK_ESCAPE, SDL_KMOD_NONE); break;
    case Cmd::Cam: {
      float tilt = 0.8f, dist = 8.0f;
      // Skips the five characters of "=cam ". With one number only the tilt changes from its
      // default, and the distance stays 8.
      std::sscanf(c.c_str() + 5, "%f %f", &tilt, &dist);
      if (t.world) {
        t.world->tilt = tilt;
        t.world->distance = dist;
      }
      break;
    }
    case Cmd::Settings:
      if (t.settings) {
        // 'x' closes the window, and any other character opens it: '3' asks for tab 3, and
        // anything outside 0 to 4 for tab 0.
        char p = c[9];
        t.settings->open = p != 'x';
        t.settings->requestedTab = p >= '0' && p <= '4' ? p - '0' : 0;
      }
      break;
    case Cmd::Click: ui::TestClick(c.substr(1)); break;
    case Cmd::Out:
      if (t.outsideView) *t.outsideView = !*t.outsideView;
      break;
    case Cmd::FirstPerson:
      if (t.world) t.world->firstPerson = !t.world->firstPerson;
      break;
    case Cmd::Pocket:
      if (t.regular) t.regular->backpack = !t.regular->backpack;
      break;
    case Cmd::Notes:
      if (t.regular) t.regular->notes = !t.regular->notes;
      break;
    case Cmd::Talk:
      if (s) {
        net::SessionSnapshot snap = s->Get();
        net::u32 best = 0;
        double bestD = 1e9;
        for (const net::DrawObject& o : s->world.Objects()) {
          if (o.kind != 5 || o.own) continue;
          double d = std::hypot(o.x - snap.info.x, o.z - snap.info.z);
          // Persons within 60 units are passed over, so the target is the nearest one beyond that
          // distance.
          if (d > 60 && d < bestD) {
            bestD = d;
            best = o.id;
          }
        }
        core::Log("TESTTALK %u at %.0f", best, bestD);
        if (best) s->SetTarget(best);
      }
      break;
    case Cmd::Backpack: Side(t, "backpack"); break;
    case Cmd::Crew:
      if (s) s->FKey(251);
      Side(t, "crew");
      break;
    case Cmd::Equip:
      if (s) s->FKey(252);
      break;
    case Cmd::Faction: Side(t, "faction"); break;
    case Cmd::Chat: Side(t, "chat:global"); break;
    case Cmd::Defend:
      if (s) s->CombatMode(2);
      break;
    case Cmd::Dock:
      if (s) s->Dock(39);
      break;
    case Cmd::Tow:
      if (s) {
        // A local copy, which keeps own valid while the loop below compares it with the other
        // contacts.
        net::SpaceInfo sp = s->world.Space();
        const net::SpaceContact* own = nullptr;
        for (const net::SpaceContact& k : sp.contacts)
          if (k.id == sp.ownShip) own = &k;
        net::u32 best = 0;
        if (own) {
          double bestD = 0;
          for (const net::SpaceContact& k : sp.contacts) {
            // Contacts in another system are left out before distances are compared; the distance
            // uses x and z and ignores height.
            if (k.id == own->id || k.system != own->system) continue;
            double d = std::hypot(k.x - own->x, k.z - own->z);
            if (!best || d < bestD) {
              best = k.id;
              bestD = d;
            }
          }
        }
        core::Log("[test] tow contact %u", best);
        if (best) s->Tractor(31, best);
      }
      break;
    // Ctrl and minus as a press without release, and with neither window id nor scancode.
    case Cmd::Vol: PushKey(t, SDLK_MINUS, SDL_KMOD_LCTRL, true, true); break;
    case Cmd::MoveCmd:
      if (s) {
        int a = 0, b = 0;
        // Missing numbers stay 0, and the object moved is the player's own.
        std::sscanf(c.c_str(), "=move %d %d", &a, &b);
        s->Move(static_cast<net::u32>(a), static_cast<net::u32>(b), 0, s->world.OwnId());
      }
      break;
    case Cmd::Pcd:
      if (t.pcdOpen) *t.pcdOpen = !*t.pcdOpen;
      break;
    case Cmd::Ladder:
      // Any "down" in the command chooses the down key, otherwise it is up. Only the press is
      // pushed.
      PushKey(t, c.find("down") != std::string::npos ? SDLK_DOWN : SDLK_UP, SDL_KMOD_LCTRL, true);
      break;
    case Cmd::Slash:
      if (s) s->Say(c, -1);
      break;
    case Cmd::ChannelChat: {
      int ch = -1;
      std::string text;
      // The result needs no check, because Classify returned this kind only after the same parse
      // succeeded.
      ParseChannelChat(c, ch, text);
      if (s) s->Say(text, ch);
      break;
    }
    case Cmd::KeyChord: {
      Chord k = ParseChord(c);
      PushKey(t, SDL_GetKeyFromName(k.key.c_str()), ModsOf(k.mods));
      break;
    }
    case Cmd::Cab:
      if (s) Cabinet(c, t);
      break;
    case Cmd::BattleFx:
      // The sixth character is known to be a digit, so "=btfx3" runs test 3.
      if (Shell* sh = t.shell) sh->battle.Test(c[5] - '0', 0.8f, Seconds(), sh->mixer, sh->world);
      break;
    case Cmd::Ops: Flip(t.shell, &OpenFlags::shipOps); break;
    case Cmd::Comms: Flip(t.shell, &OpenFlags::comms); break;
    case Cmd::Sci: Flip(t.shell, &OpenFlags::science); break;
    case Cmd::Helm: Flip(t.shell, &OpenFlags::helm); break;
    case Cmd::Tac: Flip(t.shell, &OpenFlags::tactical); break;
    case Cmd::Eng: Flip(t.shell, &OpenFlags::engineering); break;
    case Cmd::Fight:
      if (t.shell) Fight(*t.shell);
      break;
    case Cmd::Skills:
      // Set and not toggled, so repeating the command leaves the window open; the bug report below
      // works the same way.
      if (t.shell) t.shell->open.skills = true;
      break;
    case Cmd::Bug:
      if (t.shell) t.shell->open.bugReport = true;
      break;
    case Cmd::UseFixture:
      if (t.shell) UseFixture(*t.shell);
      break;
    case Cmd::Walk:
      if (t.shell) Walk(c, *t.shell);
      break;
    case Cmd::Shields:
      if (s) core::Log("%s", ShieldsLine(s->world.Space()).c_str());
      break;
  }
}

}  // namespace

std::string ShieldsLine(const net::SpaceInfo& sp) {
  // Starts as six zeros, which is what gets printed when no contact has the own ship's id. Values
  // of 87.9 and -3 come out as 87 and 0.
  std::array<unsigned, 6> v{};
  for (const net::SpaceContact& k : sp.contacts)
    if (k.id == sp.ownShip)
      for (std::size_t i = 0; i < v.size(); ++i) v[i] = Percent(k.shields[i]);
  // Large enough for the worst case: 14 characters of text, six numbers of up to ten digits each
  // with a space, and the terminator make 81.
  char line[96];
  std::snprintf(line, sizeof line, "TESTSHIELDS on %u %u %u %u %u %u", v[0], v[1], v[2], v[3], v[4], v[5]);
  return line;
}

void RunScript(std::string& script, double now, ScriptTargets& t) {
  // Entries due while a scripted click presses (a label's or a single pointer click) wait for its release: a key,
  // a pointer event or another click in between would take the click's pointer away on slow frames.
  while (!script.empty() && !ui::TestClickPressing() && g_held.frames == 0) {
    KeyEntry e;
    if (!FirstEntry(script, e)) {
      core::Log("Keys script: bad entry \"%.40s\" - script dropped", script.c_str());
      script.clear();
      return;
    }
    // Entries run in written order. One that is not due yet also holds back those behind it, even
    // if their times are earlier.
    if (e.time > now) return;
    Execute(e.command, t);
    // Dropped after it has run; the loop condition then looks at the click state again, so a click
    // just pressed ends this pass and leaves the rest for later.
    DropFirst(script);
  }
}

void ScriptedInput(Shell& s) {
  s.targets.shell = &s;
  // Ticking comes before the script, or a click pressed in this pass would be released in it too.
  // It also runs with an empty script, because the last entry may have been a click that still
  // needs its release.
  TickHeldClick(s.targets);
  if (!s.keys.empty()) RunScript(s.keys, Seconds(), s.targets);
}

}  // namespace app
