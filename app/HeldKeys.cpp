// The held keys of an in-world frame and the fixture the avatar uses.
#include <algorithm>
#include <cmath>

#include "app/Ports.h"
#include "app/Script.h"
#include "app/Shell.h"
#include "app/ViewFeed.h"

namespace app {

namespace {

constexpr std::uint64_t kWalkEvery = 351;  // milliseconds between keyboard walk orders
constexpr float kWalkAhead = 700;          // hundredths of a tile each order aims ahead

// The key state of this frame: SDL's, or with a hold script a copy with the held entries set.
const std::uint8_t* KeyState(Shell& s, Ports& p, std::array<std::uint8_t, 512>& live) {
  int n = 0;
  const bool* keys = p.Keys(&n);
  // Without a hold script the caller's buffer is filled, so the returned pointer is good only
  // while that buffer lives.
  std::array<std::uint8_t, 512>& out = s.hold.empty() ? live : s.ksTest;
  for (int i = 0; i < 512; ++i) out[i] = keys && i < n && keys[i] ? 1 : 0;
  for (const HoldEntry& he : s.hold) {
    // A name SDL does not know gives SDL_SCANCODE_UNKNOWN and is skipped. An entry holds from
    // start up to, but not including, end.
    const SDL_Scancode sc = SDL_GetScancodeFromName(he.key.c_str());
    if (sc > SDL_SCANCODE_UNKNOWN && sc < 512 && he.start <= s.now && he.end > s.now) out[sc] = 1;
  }
  return out.data();
}

// x and z are hundredths of a tile, while HeightAt takes whole tiles; a deck level counts as 100
// height units.
int HeightHere(Shell& s, Ports& p, float x, float z) {
  return s.world.deckMode ? s.world.deckLevel * 100 : static_cast<int>(p.HeightAt(x / 100, z / 100));
}

}  // namespace

void HeldKeys(Shell& s, double dt) {
  Ports& p = PortsOf(s);
  Controls& c = s.ctl;
  render::WorldView& v = s.world;
  std::array<std::uint8_t, 512> live{};
  const std::uint8_t* ks = KeyState(s, p, live);
  auto key = [&](SDL_Scancode sc) { return ks[sc] ? 1 : 0; };
  const float t = static_cast<float>(dt);
  const bool text = c.wantText;
  const bool ctrl = (p.Mods() & SDL_KMOD_CTRL) != 0;
  const bool shift = key(SDL_SCANCODE_LSHIFT) || key(SDL_SCANCODE_RSHIFT);
  const float k = shift ? 1.0f : 2.0f;
  const int f = key(SDL_SCANCODE_W) - key(SDL_SCANCODE_S);
  const int side = key(SDL_SCANCODE_D) - key(SDL_SCANCODE_A);

  // Classic Ctrl+Left/Right turns.
  if (s.classic && !text && ctrl) {
    const int turn = key(SDL_SCANCODE_LEFT) - key(SDL_SCANCODE_RIGHT);
    if (turn) p.Input(static_cast<float>(turn) * 260 * t * k, 0, 0);
  }
  if (c.freeFly && !text) p.Move(static_cast<float>(f) * k, static_cast<float>(side) * k, t);
  if (c.spin) {
    // The spin goes on while the player types. The tilt sways with a sine of spinTime, one full
    // swing in about 12.6 seconds.
    c.spinTime += t;
    p.Input(t * c.spinSpeed / -0.006f, 6 * std::sin(0.5f * c.spinTime) * t, 0);
  }
  // Classic camera and zoom keys.
  if (s.classic && !text && !ctrl) {
    // The || makes an arrow and its keypad twin count as one key, and opposite directions cancel
    // to 0.
    const int turn =
        (key(SDL_SCANCODE_LEFT) || key(SDL_SCANCODE_KP_4)) - (key(SDL_SCANCODE_RIGHT) || key(SDL_SCANCODE_KP_6));
    const int tilt =
        (key(SDL_SCANCODE_UP) || key(SDL_SCANCODE_KP_8)) - (key(SDL_SCANCODE_DOWN) || key(SDL_SCANCODE_KP_2));
    if (turn || tilt) p.Input(static_cast<float>(turn) * 260 * t, static_cast<float>(tilt) * 220 * t, 0);
    const int z = key(SDL_SCANCODE_KP_PLUS) - key(SDL_SCANCODE_KP_MINUS);
    if (!z) {
      c.za = 0;
    } else {
      c.za += t;
      // Zooms one step each time more than 0.05 s has built up: at 16 ms a frame, on every fourth
      // frame. Releasing the key, or holding both, starts the count again.
      if (c.za > 0.05f) {
        c.za = 0;
        p.Input(0, 0, static_cast<float>(z));
      }
    }
  }
  // Keyboard walking.
  const bool firstPerson = v.firstPerson && (v.deckMode || !v.heights.empty());
  // In the classic map letters are typed into the chat, so they walk only in first person, where
  // ClassicOther does not type them.
  const bool liveKeys = !c.freeFly && (!s.classic || firstPerson);
  bool walking = false;
  if (!text) {
    if (liveKeys) {
      const int q = key(SDL_SCANCODE_Q), e = key(SDL_SCANCODE_E);
      if (q && e)
        p.Input(0, 0, 0);
      else if (q)
        p.Input(260 * t, 0, 0);
      else if (e)
        p.Input(-260 * t, 0, 0);
    }
    if (shift) {
      if (liveKeys && (f || side)) p.Move(static_cast<float>(f), static_cast<float>(side), t);
      walking = true;  // the pan keeps a walk under way as it is
    } else if (liveKeys && (f || side)) {
      // Set even when no order is due yet; otherwise the stop below would be sent between two
      // orders.
      walking = true;
      v.followOwn = true;
      if (c.walkClock - c.lastWalk >= kWalkEvery) {
        c.lastWalk = c.walkClock;
        const float a = v.yaw;
        // Turns the keys into a world direction by the camera's yaw: at yaw 0, W gives (0, -1) and
        // D gives (1, 0). Dividing by len below keeps a diagonal at the same 700 ahead.
        const float dx = static_cast<float>(side) * std::cos(a) - static_cast<float>(f) * std::sin(a);
        const float dz = -static_cast<float>(side) * std::sin(a) - static_cast<float>(f) * std::cos(a);
        const float len = std::hypot(dx, dz);
        if (len > 0.01f) {
          const float ox = static_cast<float>(s.snap.info.x), oz = static_cast<float>(s.snap.info.z);
          // Keeps the aim inside the map's edge: from x 500 heading to -x, 500 - 700 = -200
          // becomes 100.
          const float tx = std::clamp(ox + kWalkAhead * dx / len, 100.0f, 255800.0f);
          const float tz = std::clamp(oz + kWalkAhead * dz / len, 100.0f, 63800.0f);
          float x = 0, z = 0;
          if (p.ClipWalk(ox, oz, tx, tz, &x, &z)) {
            c.keyWalk = true;
            s.session.WalkTo(static_cast<int>(x), HeightHere(s, p, x, z), static_cast<int>(z), false, 0);
          }
        }
      }
    }
  }
  // Stops by ordering a walk to the avatar's own place, once. keyWalk limits this to walks the
  // keys began, so a walk ordered by other means is not cut off; starting to type also ends up
  // here.
  if (!walking && c.keyWalk) {
    s.session.WalkTo(s.snap.info.x, s.snap.info.height, s.snap.info.z, true, 0);
    c.keyWalk = false;
  }
  if (!s.classic && !text && key(SDL_SCANCODE_F)) v.followOwn = true;
}

void UseFixture(Shell& s) {
  Ports& p = PortsOf(s);
  render::WorldView& v = s.world;
  const int type = s.ctl.facedType;
  p.Play(type == 501 ? 9 : 1, 0.8f);
  if (type != 493 && type != 501) {
    // Reads the session afresh, since s.snap is a copy taken earlier.
    const net::WorldInfo own = s.session.Get().info;
    const float x = static_cast<float>(own.x), z = static_cast<float>(own.z);
    const render::WorldView::DeckFixture fx = p.NearFixture(x / 100, z / 100, 2.1f, true);
    if (fx.type != 0 && fx.type == type) {
      // On a real deck half a tile is added, so floor picks the nearest whole tile: x 360 gives
      // floor(4.1) = 4, not 3.
      const float o = p.RealDeck() ? 0.5f : 0.0f;
      const int tx = static_cast<int>(std::floor(x / 100 + o)), tz = static_cast<int>(std::floor(z / 100 + o));
      // Already standing on a tile of that type, the avatar does not walk.
      if (p.DeckType(v.deckLevel, tx, tz) != type) {
        const int height = v.deckMode ? v.deckLevel * 100 : static_cast<int>(p.HeightAt(fx.x, fx.z));
        s.session.WalkTo(static_cast<int>(std::lround(std::floor(fx.x) * 100)), height,
                         static_cast<int>(std::lround(std::floor(fx.z) * 100)), true, 0);
      }
    }
  }
  OpenFlags& w = s.open;
  switch (type) {
    case 456:
    case 457: w.teleporter = true; break;
    case 458:
    case 489: w.astrogation = true; break;
    case 459: w.shipOps = true; break;
    case 483: w.engineering = true; break;
    case 484: w.science = true; break;
    case 485: w.comms = true; break;
    case 487: w.helm = true; break;
    case 488: w.tactical = true; break;
    // Types 493 and 501 open no window and skip the approach above; they only tell the session.
    case 493: s.session.liftTarget = -2; break;
    case 501: s.session.Say("energize", -1); break;
    default: break;
  }
}

}  // namespace app
