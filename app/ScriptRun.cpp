#include "app/ScriptRun.h"

#include <SDL3/SDL.h>

#include <cmath>
#include <cstdio>

#include "app/Script.h"
#include "app/SettingsWindow.h"
#include "app/Shell.h"
#include "app/TestHooks.h"
#include "core/Log.h"
#include "net/Session.h"
#include "render/world/WorldView.h"
#include "ui/hud/Hud.h"
#include "ui/hud/SideWindows.h"

namespace app {

namespace {

SDL_Keymod ModsOf(unsigned m) {
  SDL_Keymod k = SDL_KMOD_NONE;
  if (m & kCtrl) k |= SDL_KMOD_LCTRL;
  if (m & kShift) k |= SDL_KMOD_LSHIFT;
  if (m & kAlt) k |= SDL_KMOD_LALT;
  return k;
}

Uint32 WindowId(const ScriptTargets& t) { return t.window ? SDL_GetWindowID(t.window) : 0; }

void PushClick(const ScriptTargets& t, int button, int clicks, float x, float y) {
  SDL_Event e{};
  e.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
  e.button.windowID = WindowId(t);
  e.button.button = static_cast<Uint8>(button);
  e.button.down = true;
  e.button.clicks = static_cast<Uint8>(clicks);
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
  e.type = SDL_EVENT_MOUSE_BUTTON_UP;
  e.button.down = false;
  SDL_PushEvent(&e);
}

// A key press; downOnly pushes no release, bare leaves out window id and scancode.
void PushKey(const ScriptTargets& t, SDL_Keycode key, SDL_Keymod mods, bool downOnly = false, bool bare = false) {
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
  e.type = SDL_EVENT_KEY_UP;
  e.key.down = false;
  SDL_PushEvent(&e);
}

void Side(const ScriptTargets& t, const char* text) {
  if (t.side) t.side->Command(text);
}

void Execute(const std::string& c, ScriptTargets& t) {
  net::Session* s = t.session;
  switch (Classify(c)) {
    case Cmd::Mouse: {
      MouseCmd m = ParseMouse(c);
      SDL_SetModState(ModsOf(m.mods));
      PushClick(t, m.button, m.count, m.x, m.y);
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
      std::sscanf(c.c_str() + 5, "%f %f", &tilt, &dist);
      if (t.world) {
        t.world->tilt = tilt;
        t.world->distance = dist;
      }
      break;
    }
    case Cmd::Settings:
      if (t.settings) {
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
        net::SpaceInfo sp = s->world.Space();
        const net::SpaceContact* own = nullptr;
        for (const net::SpaceContact& k : sp.contacts)
          if (k.id == sp.ownShip) own = &k;
        net::u32 best = 0;
        if (own) {
          double bestD = 0;
          for (const net::SpaceContact& k : sp.contacts) {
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
    case Cmd::Vol: PushKey(t, SDLK_MINUS, SDL_KMOD_LCTRL, true, true); break;
    case Cmd::MoveCmd:
      if (s) {
        int a = 0, b = 0;
        std::sscanf(c.c_str(), "=move %d %d", &a, &b);
        s->Move(static_cast<net::u32>(a), static_cast<net::u32>(b), 0, s->world.OwnId());
      }
      break;
    case Cmd::Pcd:
      if (t.pcdOpen) *t.pcdOpen = !*t.pcdOpen;
      break;
    case Cmd::Ladder:
      PushKey(t, c.find("down") != std::string::npos ? SDLK_DOWN : SDLK_UP, SDL_KMOD_LCTRL, true);
      break;
    case Cmd::Slash:
      if (s) s->Say(c, -1);
      break;
    case Cmd::ChannelChat: {
      int ch = -1;
      std::string text;
      ParseChannelChat(c, ch, text);
      if (s) s->Say(text, ch);
      break;
    }
    case Cmd::KeyChord: {
      Chord k = ParseChord(c);
      PushKey(t, SDL_GetKeyFromName(k.key.c_str()), ModsOf(k.mods));
      break;
    }
    // The views, consoles and windows these act on are not built yet.
    case Cmd::Cab:
    case Cmd::BattleFx:
    case Cmd::Ops:
    case Cmd::Comms:
    case Cmd::Sci:
    case Cmd::Helm:
    case Cmd::Tac:
    case Cmd::Eng:
    case Cmd::Fight:
    case Cmd::Skills:
    case Cmd::Bug:
    case Cmd::UseFixture:
    case Cmd::Walk:
    case Cmd::Shields: break;
  }
}

}  // namespace

void RunScript(std::string& script, double now, ScriptTargets& t) {
  while (!script.empty()) {
    KeyEntry e;
    if (!FirstEntry(script, e)) {
      core::Log("Keys script: bad entry \"%.40s\" - script dropped", script.c_str());
      script.clear();
      return;
    }
    if (e.time > now) return;
    Execute(e.command, t);
    DropFirst(script);
  }
}

void ScriptedInput(Shell& s) {
  if (!s.keys.empty()) RunScript(s.keys, Seconds(), s.targets);
}

}  // namespace app
