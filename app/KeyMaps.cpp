/*
 * Turns key presses into game actions, trying an ordered chain of maps until one ends the event.
 * KeyMaps runs volume, Escape and ladders first, then the classic map when it is on, the Alt map,
 * the regular map and last the keys that work anywhere. Most actions flip window flags in Shell,
 * change the camera in s.world and s.ctl, or send a message through the session. Everything that
 * asks SDL, ImGui or the side windows goes through KeyPorts. The order matters, because the
 * regular map does not look at Alt and lets nearly every key run on.
 */
#include "app/KeyMaps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "app/Mouse.h"
#include "app/Ports.h"
#include "app/Shell.h"
#include "app/ViewFeed.h"
#include "core/Log.h"
#include "imgui.h"
#include "imgui_internal.h"

namespace app {

namespace {

// A camera pose of tilt and distance only: applying it leaves yaw, lens and the followed person as
// they are.
struct Preset {
  float tilt, distance;
};
constexpr Preset kBehind{0.785f, 7.2f}, kClose{0.45f, 4.0f}, kFar{0.9f, 30.0f}, kWide{0.9f, 26.0f}, kAbove{1.5f, 16.0f};

constexpr double kVolumeNotice = 1.5;  // seconds the volume notice stays

void Apply(Shell& s, Preset p) {
  s.world.tilt = p.tilt;
  s.world.distance = p.distance;
}

// The 41 windows Escape closes, in its order.
std::array<bool*, 41> CloseOrder(Shell& s) {
  // The pointers lead into the Shell, so Escape closes a window by writing through them. The
  // array's size must match the list: a larger size would leave null pointers at the end, which
  // Escape would read through.
  OpenFlags& o = s.open;
  return {&s.escMenu,         &s.settings.open, &o.gear,        &s.pcdWindow.open, &s.repairWindow.open,
          &s.termWindow.open, &o.station,       &o.helm,        &o.tactical,       &o.engineering,
          &o.skills,          &o.trade,         &s.bridgeOpen,  &o.lift,           &o.medical,
          &o.stations,        &o.intelligence,  &o.astrogation, &o.teleporter,     &o.bugReport,
          &o.combat,          &o.needs,         &o.who,         &o.crafting,       &o.tradeDrop,
          &o.systems,         &o.computer,      &o.comms,       &o.science,        &o.shipOps,
          &o.routes,          &o.economy,       &o.machines,    &o.field,          &o.actionList,
          &o.emotes,          &o.house,         &o.contacts,    &o.mail,           &o.crew,
          &o.messages};
}

// Flips a window; true when it opened.
bool Toggle(bool& flag) {
  flag = !flag;
  return flag;
}

// Toggle runs first, so sound 1 goes with opening and 2 with closing.
void Chime(Shell& s, bool& flag) { PortsOf(s).Play(Toggle(flag) ? 1 : 2, 0.7f); }

// The personal records device on page n: closed when open on it, else opened there.
void DevicePage(Shell& s, int n) {
  ui::GamePanels& g = s.panels;
  // Open on another page, the device turns to page n instead of closing.
  if (g.pcdOpen && g.pcdTab == n) {
    g.pcdOpen = false;
    return;
  }
  g.pcdOpen = true;
  g.pcdTab = n;
  g.pcdTabRequest = n;
}

// The Comms chat window with its input on a channel.
void CommsOn(Shell& s, int channel) {
  // Sets rather than flips, so a second press switches the channel or takes the focus back and
  // never closes the window.
  s.regular.comms = true;
  s.regular.commsFocus = true;
  s.regular.commsChannel = channel;
}

// A command for the side windows, or the shell's own window when the program does not take it.
void SideOr(Shell& s, const char* command, bool& fallback) {
  if (!KeyPortsOf(s).SideCommand(command)) Toggle(fallback);
}

bool Holds(const std::vector<net::InvSlot>& inv, std::uint32_t slot) {
  // A slot listed with word 0 counts as empty.
  for (const net::InvSlot& r : inv)
    if (r.slot == slot && r.word != 0) return true;
  return false;
}

void StopFreeFly(Shell& s) {
  s.ctl.freeFly = false;
  // Hands the camera back to the player's own avatar, which free flight had left.
  s.world.followOwn = true;
}

void FlipFreeFly(Shell& s) {
  if (s.ctl.freeFly)
    StopFreeFly(s);
  else
    s.ctl.freeFly = true;
}

void FlipSpin(Shell& s) {
  s.ctl.spin = !s.ctl.spin;
  // Starts the sway in HeldKeys from its beginning.
  s.ctl.spinTime = 0;
}

// Volume, Escape and the ladders, before the maps; true when the event ended.
bool Volume(Shell& s, const SDL_KeyboardEvent& k) {
  const bool shift = (k.mod & SDL_KMOD_SHIFT) != 0;
  audio::Audio& m = s.mixer;
  bool sound = true;
  // Equals counts as plus, since on many layouts plus is Shift with that key. Either step also
  // ends a mute, and the volume stays within 0 and 1: 0.95 goes to 1.0.
  if (k.key == SDLK_PLUS || k.key == SDLK_EQUALS) {
    m.volume = std::min(1.0f, m.volume.load() + 0.1f);
    m.mute = false;
  } else if (k.key == SDLK_MINUS) {
    m.volume = std::max(0.0f, m.volume.load() - 0.1f);
    m.mute = false;
  } else if (k.key == SDLK_0 && !shift) {
    // A held Ctrl+0 mutes once; its repeats only keep the notice up.
    if (k.repeat)
      sound = false;
    else
      m.mute = !m.mute.load();
  } else {
    return false;
  }
  s.ctl.volumeUntil = s.now + kVolumeNotice;
  if (sound) PortsOf(s).Play(1, 0.6f);
  return true;
}

bool Escape(Shell& s, const SDL_KeyboardEvent& k) {
  // Every path here ends the event. Repeats are dropped so that holding Escape does not close one
  // window after another.
  if (s.ctl.wantText || k.repeat || KeyPortsOf(s).ModalOpen()) return true;
  // The device, repair and terminal windows close themselves on Escape while they hold the focus.
  if ((s.pcdWindow.open && s.pcdWindow.focused) || (s.repairWindow.open && s.repairWindow.focused) ||
      (s.termWindow.open && s.termWindow.focused))
    return true;
  if (s.escConfirm != 0) {
    s.escConfirm = 0;
    return true;
  }
  // One press closes one thing: the first open window in the order, and nothing behind it.
  for (bool* open : CloseOrder(s))
    if (*open) {
      *open = false;
      return true;
    }
  ui::RegularWindows& r = s.regular;
  for (bool* open : {&r.slung, &r.shoes, &r.pants, &r.shirt, &r.backpack})
    if (*open) {
      *open = false;
      return true;
    }
  if (r.comms) {
    r.comms = false;
    return true;
  }
  // While a popup is open the star map and the outside view stay, and the press ends before it
  // reaches the camera or the menu.
  const bool popup = KeyPortsOf(s).PopupOpen();
  if (!popup && s.starMapOpen) {
    s.starMapOpen = false;
    return true;
  }
  if (popup || s.outsideView) {
    if (!popup) s.outsideView = false;
    return true;
  }
  // Following, free flight and spin all end on the same press.
  if (s.world.followId != 0 || s.ctl.freeFly || s.ctl.spin) {
    s.world.followId = 0;
    if (s.ctl.freeFly) StopFreeFly(s);
    s.ctl.spin = false;
    return true;
  }
  if (FirstPersonOn(s)) {
    s.world.firstPerson = false;
    // The copy in s.cs is cleared too, so that it agrees with the view.
    s.cs.firstPerson = false;
    return true;
  }
  // Nothing was left to close. escMenu stands first in CloseOrder, so the next press closes the
  // menu again.
  s.escMenu = true;
  PortsOf(s).Play(0, 0.5f);
  return true;
}

void Ladder(Shell& s, const SDL_KeyboardEvent& k) {
  if (k.repeat) return;
  Ports& p = PortsOf(s);
  const float o = p.RealDeck() ? 0.5f : 0.0f;
  const int x = static_cast<int>(std::floor(static_cast<float>(s.snap.info.x) / 100 + o));
  const int z = static_cast<int>(std::floor(static_cast<float>(s.snap.info.z) / 100 + o));
  const int type = p.DeckType(s.world.deckLevel, x, z);
  const bool up = k.key == SDLK_UP;
  // Tile 469 leads up, 470 down and 471 both ways; the session gets 1 for up and -1 for down.
  if (up && (type == 469 || type == 471))
    s.session.ladder = 1;
  else if (!up && (type == 470 || type == 471))
    s.session.ladder = -1;
  else
    core::Log("Ladder: Ctrl+%s on tile type %#x, not a ladder that way", up ? "Up" : "Down", type);
}

// The F-keys and the keypad of the classic map; false when the key is not one of them (or is passed on).
bool ClassicTable(Shell& s, const SDL_KeyboardEvent& k) {
  Ports& p = PortsOf(s);
  KeyPorts& kp = KeyPortsOf(s);
  ui::RegularWindows& r = s.regular;
  const bool ctrl = (k.mod & SDL_KMOD_CTRL) != 0, shift = (k.mod & SDL_KMOD_SHIFT) != 0;
  switch (k.key) {
    case SDLK_F1: DevicePage(s, 1); return true;
    case SDLK_F2: SideOr(s, "backpack", r.backpack); return true;
    case SDLK_F3: Toggle(r.shirt); return true;
    case SDLK_F4: Toggle(r.pants); return true;
    case SDLK_F5: Toggle(r.shoes); return true;
    case SDLK_F6:
      if (shift)
        Toggle(r.slung);
      else if (!kp.SideCommand("chat:global"))
        CommsOn(s, 1);
      return true;
    case SDLK_F7:
      // On a deck the key means the ship's chat, elsewhere the fleet's; without the side program
      // both use channel 3.
      if (!kp.SideCommand(s.world.deckMode ? "chat:ship" : "chat:fleet")) CommsOn(s, 3);
      return true;
    case SDLK_F8:
      if (!kp.SideCommand("chat:faction")) CommsOn(s, 2);
      return true;
    case SDLK_F9: Toggle(s.open.bugReport); return true;
    case SDLK_F11:
      // Ctrl+F11 is passed down the chain to Anywhere, which switches fullscreen; plain F11 is the
      // crew key here.
      if (ctrl) return false;
      if (kp.SideRunning()) {
        s.session.FKey(251);
        kp.SideCommand("crew");
      } else {
        Toggle(s.open.crew);
      }
      return true;
    case SDLK_F12:
      // Ctrl+F12 goes on to RegularMap, where it opens astrogation on a deck.
      if (ctrl) return false;
      // Only a request: EndFrame takes the picture once the frame is drawn.
      s.shotRequest = true;
      return true;
    // Plain, the key zooms one step; with Ctrl it tilts by 40 instead.
    case SDLK_PAGEUP: p.Input(0, ctrl ? 40 : 0, ctrl ? 0 : 1); return true;
    case SDLK_PAGEDOWN: p.Input(0, ctrl ? -40 : 0, ctrl ? 0 : -1); return true;
    // Ended here without acting, because HeldKeys reads their state each frame.
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_KP_2:
    case SDLK_KP_4:
    case SDLK_KP_6:
    case SDLK_KP_8:
    case SDLK_KP_MINUS:
    case SDLK_KP_PLUS: return true;  // held keys
    case SDLK_KP_DIVIDE: FollowPointer(s); return true;
    case SDLK_KP_MULTIPLY: FlipFreeFly(s); return true;
    case SDLK_KP_ENTER: FlipSpin(s); return true;
    case SDLK_KP_1: Apply(s, kClose); return true;
    case SDLK_KP_3: Apply(s, kFar); return true;
    case SDLK_KP_PERIOD: Apply(s, kAbove); return true;
    case SDLK_KP_5:
      // Unlike the other keypad poses, this one also returns the camera to the avatar.
      s.world.followOwn = true;
      Apply(s, kBehind);
      return true;
    // One press turns as far as about half a second of a held arrow key: 130.9 / 260 = 0.5 s.
    case SDLK_KP_7: p.Input(-130.9f, 0, 0); return true;
    case SDLK_KP_9: p.Input(130.9f, 0, 0); return true;
    case SDLK_KP_0: SwitchFirstPerson(s); return true;
    default: return false;
  }
}

bool IsLetter(SDL_Keycode c) { return c >= SDLK_A && c <= SDLK_Z; }

// The classic map's other keys, in their order; false passes the key on.
bool ClassicOther(Shell& s, const SDL_KeyboardEvent& k) {
  const SDL_Keycode c = k.key;
  const bool ctrl = (k.mod & SDL_KMOD_CTRL) != 0, shift = (k.mod & SDL_KMOD_SHIFT) != 0,
             alt = (k.mod & SDL_KMOD_ALT) != 0;
  net::Session& ses = s.session;
  // These letters end the event even when the hands are empty, so they never fall through to the
  // regular map's windows.
  if (ctrl && !shift && !alt &&
      (c == SDLK_A || c == SDLK_C || c == SDLK_D || c == SDLK_F || c == SDLK_H || c == SDLK_L || c == SDLK_M ||
       c == SDLK_P || c == SDLK_R)) {
    const std::vector<net::InvSlot> inv = ses.world.Inventory();
    // As used here, slots 34 and 35 are the left and right hand, 24 the holster and 25 the sheath.
    const bool left = Holds(inv, 34), right = Holds(inv, 35), holster = Holds(inv, 24), sheath = Holds(inv, 25);
    const std::uint32_t own = ses.world.OwnId();
    switch (c) {
      case SDLK_A: DevicePage(s, 0); break;
      // Names the left hand only when it alone holds something; with both full or both empty it
      // names the right.
      case SDLK_C: ses.Raw(154, {left && !right ? 34u : 35u}); break;
      case SDLK_D:
        // The same move serves for drawing and putting away; it is skipped only when hand and
        // sheath are both empty.
        if (right || sheath) ses.Move(25, 35, 0, own);
        break;
      case SDLK_F: SideOr(s, "faction", s.open.who); break;
      case SDLK_H:
        if (right || holster) ses.Move(24, 35, 0, own);
        break;
      case SDLK_L:
        if (left) ses.Consume(34);
        break;
      case SDLK_R:
        if (right) ses.Consume(35);
        break;
      case SDLK_M: DevicePage(s, 5); break;
      case SDLK_P: Toggle(s.open.contacts); break;
      default: break;
    }
    return true;
  }
  if (ctrl && shift && !alt) {
    switch (c) {
      case SDLK_F: FollowPointer(s); return true;
      case SDLK_O: FlipSpin(s); return true;
      case SDLK_P: SwitchFirstPerson(s); return true;
      case SDLK_V: FlipFreeFly(s); return true;
      case SDLK_L:
      case SDLK_M: return true;
      case SDLK_0: s.world.lens = 1.0f; return true;
      case SDLK_1:
      case SDLK_2:
      case SDLK_3:
      case SDLK_4: {
        // The digit codes are consecutive, so 1 to 4 give index 0 to 3. Ctrl+Shift saves a spot
        // and Ctrl alone recalls it.
        Controls::CamSpot& spot = s.ctl.spots[c - SDLK_1];
        spot = {true, s.world.yaw, s.world.tilt, s.world.distance, s.world.lens};
        return true;
      }
      default: break;
    }
  }
  if (ctrl && !shift && !alt && c >= SDLK_1 && c <= SDLK_4) {
    const Controls::CamSpot& spot = s.ctl.spots[c - SDLK_1];
    // A spot never saved leaves the camera alone, but the key is still used up.
    if (spot.saved) {
      s.world.yaw = spot.yaw;
      s.world.tilt = spot.tilt;
      s.world.distance = spot.distance;
      s.world.lens = spot.lens;
    }
    return true;
  }
  if (ctrl && (c == SDLK_HOME || c == SDLK_END)) {
    s.world.followId = 0;
    s.world.followOwn = true;
    Apply(s, c == SDLK_HOME ? kBehind : kAbove);
    return true;
  }
  // Swallows the remaining Ctrl letters so the regular map cannot act on them; Ctrl+N would open
  // the contacts there. G, K and S pass on to their rows in that map, and V to the outside view
  // below.
  if (ctrl && !alt && IsLetter(c) && c != SDLK_G && c != SDLK_K && c != SDLK_S && c != SDLK_V) return true;
  // HeldKeys steers the flight with these letters, so they must not be typed into the chat.
  if (s.ctl.freeFly && !ctrl && !alt &&
      (c == SDLK_W || c == SDLK_A || c == SDLK_S || c == SDLK_D || c == SDLK_Q || c == SDLK_E))
    return true;
  if (c == SDLK_TAB && !ctrl && !alt) {
    // Steps 1, 2, 3 and back to 1: 3 % 3 + 1 = 1. Entering mode 1 also drops the target, in the
    // session and in the shell's copy.
    s.ctl.cMode = s.ctl.cMode % 3 + 1;
    ses.CombatMode(static_cast<net::u32>(s.ctl.cMode));
    if (s.ctl.cMode == 1) {
      ses.SetTarget(0);
      s.ctl.cTarget = 0;
    }
    PortsOf(s).Play(1, 0.6f);
    return true;
  }
  if ((c == SDLK_HOME || c == SDLK_END) && !ctrl && !alt) {
    Apply(s, c == SDLK_HOME ? kClose : kWide);
    return true;
  }
  if (c == SDLK_V && ctrl && !shift && s.world.deckMode && s.spaceOk) {
    s.outsideView = !s.outsideView;
    return true;
  }
  // A printable key goes to the chat line; slash is passed on. In first person the key is used up
  // untyped, since letters walk there.
  if (c >= 0x20 && c <= 0x7e && c != '/' && !ctrl && !alt) {
    if (!FirstPersonOn(s)) {
      // k.key does not carry Shift's effect, so the character is looked up again from the scancode
      // and modifiers.
      const SDL_Keycode t = KeyPortsOf(s).KeyFromScancode(k.scancode, k.mod);
      if (t >= '!' && t <= '~') KeyPortsOf(s).Type(static_cast<char>(t), 0);
    }
    return true;
  }
  return false;
}

void LogClassic(Shell& s, const SDL_KeyboardEvent& k) {
  const render::WorldView& v = s.world;
  // Logged after the key has acted, so the line shows the resulting camera state.
  core::Log("KEY %s mods %x: follow %u freefly %d spin %d lens %.2f fp %d cam %.2f/%.2f/%.1f", SDL_GetKeyName(k.key),
            static_cast<unsigned>(k.mod), v.followId, s.ctl.freeFly ? 1 : 0, s.ctl.spin ? 1 : 0, v.lens,
            FirstPersonOn(s) ? 1 : 0, v.yaw, v.tilt, v.distance);
}

// The Alt map; true when it ended the event.
bool AltMap(Shell& s, const SDL_KeyboardEvent& k) {
  net::Session& ses = s.session;
  OpenFlags& o = s.open;
  const std::uint32_t own = ses.world.OwnId();
  // The K and S messages both carry nine zeros.
  const std::vector<net::u32> nine(9, 0);
  switch (k.key) {
    case SDLK_B: ses.Raw(140, {2011, own, 0, 0, 0}); break;
    case SDLK_C: Toggle(o.comms); break;
    case SDLK_E: Toggle(o.economy); break;
    case SDLK_F: ses.Raw(140, {2012, own, 0, 0, 0}); break;
    case SDLK_K: ses.Raw(244, nine); break;
    case SDLK_L:
      // Toggle is true only on opening, so closing the window requests nothing.
      if (Toggle(o.computer)) {
        ses.Raw(279, {0});
        ses.Raw(231, {});
      }
      break;
    case SDLK_M: Toggle(o.machines); break;
    case SDLK_O: Toggle(o.shipOps); break;
    case SDLK_R:
      if (Toggle(o.routes)) ses.Raw(354, {});
      break;
    case SDLK_S: ses.Raw(243, nine); break;
    case SDLK_V: Toggle(o.field); break;
    // Returns before the sound below, and RegularMap then sees the key.
    default: return false;  // Alt+N and the others act as the plain letter
  }
  PortsOf(s).Play(1, 0.6f);
  return true;
}

// G away from a landmark: the nearest thing (not a person) strictly within 220 hundredths.
void NearestThing(Shell& s) {
  const float x = static_cast<float>(s.snap.info.x), z = static_cast<float>(s.snap.info.z);
  std::uint32_t best = 0;
  float bestD = 220;
  for (const net::DrawObject& o : s.session.view.Objects()) {
    // Skips the player's own object and kind 5, the persons. Of two things equally near, the first
    // in the list wins.
    if (o.own || o.kind == 5) continue;
    const float d = std::hypot(o.x - x, o.z - z);
    if (d < bestD) {
      best = o.id;
      bestD = d;
    }
  }
  if (!best) return;
  s.session.Raw(118, {best});
  PortsOf(s).Play(0, 0.6f);
}

// The regular map, every row in order; true when a row ended the event.
bool RegularMap(Shell& s, const SDL_KeyboardEvent& k) {
  const SDL_Keycode c = k.key;
  const bool ctrl = (k.mod & SDL_KMOD_CTRL) != 0, shift = (k.mod & SDL_KMOD_SHIFT) != 0;
  // Each flag narrows the one before: in the world, not typing, and on a deck.
  const bool world = s.inWorld, free = world && !s.ctl.wantText, deck = free && s.world.deckMode;
  OpenFlags& o = s.open;
  net::Session& ses = s.session;
  const std::uint32_t own = ses.world.OwnId();
  // Rows do not end the event, so one press can match several: Ctrl+N on a deck flips both the
  // helm here and the contacts further down.
  if (c == SDLK_N && deck) Chime(s, o.helm);
  if (c == SDLK_V && deck && s.spaceOk) s.outsideView = !s.outsideView;
  if (c == SDLK_T && deck) Chime(s, o.tactical);
  if (c == SDLK_J && deck) Chime(s, o.engineering);
  // Tests world rather than free, so it works while typing too, as does Ctrl+G below.
  if (c == SDLK_K && ctrl && world) Toggle(o.skills);
  if (c == SDLK_G && ctrl && shift) {
    // On opening, takes over whether first person is really in effect, not just the wish for it.
    if (Toggle(s.settings.open)) s.cs.firstPerson = FirstPersonOn(s);
    return true;
  }
  if (c == SDLK_G && ctrl && world) Toggle(o.gear);
  if (free) {
    if (c == SDLK_Y) Toggle(o.needs);
    if (c == SDLK_Z) Toggle(o.who);
    if (c == SDLK_F) Toggle(o.crafting);
    if (c == SDLK_L) Toggle(o.tradeDrop);
    if (c == SDLK_I) Toggle(o.systems);
    if (c == SDLK_X && !ctrl) Toggle(o.combat);
    // The command is sent only when the press opened the window.
    if (c == SDLK_U && Toggle(o.medical)) ses.Say("/sickbay", -1);
  }
  if (c == SDLK_F1 && world) Toggle(o.bugReport);
  if (c == SDLK_F10 && world) {
    // The first match wins: Ctrl on a deck, then the classic device window, then intelligence on a
    // deck.
    if (ctrl && s.world.deckMode)
      Chime(s, o.station);
    else if (s.classic)
      Chime(s, s.pcdWindow.open);
    else if (s.world.deckMode)
      Chime(s, o.intelligence);
  }
  if (c == SDLK_F12 && world && s.world.deckMode) Chime(s, o.astrogation);
  if (c == SDLK_R && deck) Chime(s, o.teleporter);
  if (c == SDLK_O && deck) Chime(s, o.stations);
  if (c == SDLK_P && deck) s.world.firstPerson = !s.world.firstPerson;
  if (c == SDLK_B && deck) Chime(s, s.bridgeOpen);
  if (c == SDLK_E && deck && s.ctl.facedType != 0) UseFixture(s);
  if (free) {
    if (c == SDLK_C && !ctrl) Toggle(o.trade);
    if (c == SDLK_SEMICOLON) Toggle(o.actionList);
    if (c == SDLK_M && ctrl && Toggle(o.mail)) ses.Raw(304, {own, 1, 0});
    if (c == SDLK_E && ctrl) Toggle(o.emotes);
    // Read left to right: the side program is asked first, the own window flips only if it
    // declines, and the request goes out only on opening.
    if (c == SDLK_H && ctrl && !KeyPortsOf(s).SideCommand("faction") && Toggle(o.house)) ses.Raw(264, {});
    if (c == SDLK_N && ctrl) Toggle(o.contacts);
    if (c == SDLK_R && ctrl) Toggle(o.crew);
    if (c == SDLK_D && ctrl) Toggle(o.messages);
    if (c == SDLK_S && ctrl) ses.Raw(126, {});
  }
  // Stays -1 unless G was pressed, so that "not asked" differs from 0, which sends G to the
  // nearest thing.
  const int landmark = free && c == SDLK_G && !ctrl ? KeyPortsOf(s).NearLandmark(static_cast<float>(s.snap.info.x),
                                                                                 static_cast<float>(s.snap.info.z))
                                                    : -1;
  if (landmark == 0) NearestThing(s);
  if (c == SDLK_M && free && s.starOk) {
    s.starMapOpen = !s.starMapOpen;
    s.starMapSeen = false;
  }
  // F2 to F9 open pages 0 to 7, for example F4 page 2. The classic map uses these keys itself
  // before they get here.
  if (free && c >= SDLK_F2 && c <= SDLK_F9) DevicePage(s, static_cast<int>(c - SDLK_F2));
  if (landmark == 1 || landmark == 2) {
    s.panels.pcdOpen = true;
    s.panels.pcdTab = 4;
    s.panels.pcdTabRequest = 4;
    ses.Raw(146, {1, 0, 0});
  } else if (landmark == 4) {
    ses.Say("/shop 5003", -1);
  } else if (landmark == 5) {
    ses.Say("/giver 5002", -1);
  }
  return false;
}

// The keys that work anywhere.
bool Anywhere(Shell& s, const SDL_KeyboardEvent& k) {
  if (k.key == SDLK_H && !s.ctl.wantText) {
    s.loginPanel = !s.loginPanel;
    return true;
  }
  // Limited to outside the world, because in it F2 belongs to the maps above.
  if (k.key == SDLK_F2 && !s.inWorld) {
    s.devWindow = !s.devWindow;
    return true;
  }
  if (k.key == SDLK_F11) {
    KeyPorts& kp = KeyPortsOf(s);
    // Asks the window for its real state instead of trusting s.cs.display, which is only written
    // here.
    const bool on = !kp.Fullscreen();
    kp.SetFullscreen(on);
    s.cs.display = on ? 1 : 0;
    return true;
  }
  return false;
}

}  // namespace

bool ShellKeyPorts::SideCommand(const std::string& text) { return s.sideWindows.Command(text); }
bool ShellKeyPorts::SideRunning() { return s.sideWindows.Running(); }
int ShellKeyPorts::NearLandmark(float x, float z) { return s.world.NearLandmark(x, z, nullptr); }
// With this flag ImGui looks for any popup instead of matching a name.
bool ShellKeyPorts::PopupOpen() { return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId); }
bool ShellKeyPorts::ModalOpen() { return ImGui::GetTopMostPopupModal() != nullptr; }
void ShellKeyPorts::Pointer(float* x, float* y) { SDL_GetMouseState(x, y); }
SDL_Keycode ShellKeyPorts::KeyFromScancode(SDL_Scancode sc, SDL_Keymod mods) {
  // False asks SDL for the character the modifiers produce, not the key code an event would carry.
  return SDL_GetKeyFromScancode(sc, mods, false);
}
// Without a window this reads as not fullscreen, and setting it does nothing.
bool ShellKeyPorts::Fullscreen() { return s.window && (SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN) != 0; }
void ShellKeyPorts::SetFullscreen(bool on) {
  if (s.window) SDL_SetWindowFullscreen(s.window, on);
}
void ShellKeyPorts::Type(char c, int channel) { s.hud.Type(c, channel); }

KeyPorts& KeyPortsOf(Shell& s) {
  // Made on first use and then kept; ports already in place are not replaced.
  if (!s.keyPorts) s.keyPorts = std::make_unique<ShellKeyPorts>(s);
  return *s.keyPorts;
}

// The flag alone is only a wish: off a deck, first person also needs the ground heights.
bool FirstPersonOn(const Shell& s) { return s.world.firstPerson && (s.world.deckMode || !s.world.heights.empty()); }

// Flips the view in effect, not the raw flag: with the flag set but no heights loaded it stays
// set.
void SwitchFirstPerson(Shell& s) { s.world.firstPerson = !FirstPersonOn(s); }

void FollowPointer(Shell& s) {
  float x = 0, y = 0;
  KeyPortsOf(s).Pointer(&x, &y);
  const std::uint32_t id = PersonPick(s, x, y, s.ctl.cMode == 1);
  // Picking nobody, or the person already followed, ends the following, so the same key starts and
  // stops it.
  if (id && id != s.world.followId) {
    s.world.followId = id;
    s.world.followOwn = true;
  } else {
    s.world.followId = 0;
  }
}

bool KeyMaps(Shell& s, const SDL_Event& e) {
  if (e.type != SDL_EVENT_KEY_DOWN) return false;
  const SDL_KeyboardEvent& k = e.key;
  const bool ctrl = (k.mod & SDL_KMOD_CTRL) != 0, shift = (k.mod & SDL_KMOD_SHIFT) != 0,
             alt = (k.mod & SDL_KMOD_ALT) != 0;
  const bool text = s.ctl.wantText;
  // Stands before the text checks, so the volume keys work while typing.
  if (s.inWorld && ctrl && Volume(s, k)) return true;
  if (s.inWorld && k.key == SDLK_ESCAPE && !ctrl && !shift && !alt) return Escape(s, k);
  // Taken before the classic map, which would otherwise use up the arrow keys as held camera keys.
  if (s.inWorld && !text && ctrl && (k.key == SDLK_UP || k.key == SDLK_DOWN)) {
    Ladder(s, k);
    return true;
  }
  // ClassicOther runs only when the table declines, and only keys that one of them ended are
  // logged.
  if (s.inWorld && s.classic && !text && (ClassicTable(s, k) || ClassicOther(s, k))) {
    LogClassic(s, k);
    return true;
  }
  // Must precede RegularMap, which ignores Alt: there Alt+O on a deck would flip the stations
  // window instead of shipOps.
  if (s.inWorld && alt && !text && AltMap(s, k)) return true;
  if (RegularMap(s, k)) return true;
  return Anywhere(s, k);
}

}  // namespace app
