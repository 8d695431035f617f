/*
 * Compares the frame's state with what CueState kept from earlier passes and turns the differences
 * into sounds, so that a lasting condition does not sound again every frame. SoundCues handles the
 * cheap cues directly and hands over to SpacePass once enough ticks have passed. SpacePass looks
 * up the own ship, updates the world view, battle effects and mixer, then gives the combat events
 * to CombatEvents. The first space pass leaves armed false until its end, so events already in the
 * list are noted but not sounded.
 */
#include "app/SoundCues.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "app/Overlays.h"
#include "app/Ports.h"
#include "app/Shell.h"
#include "imgui.h"

namespace app {

namespace {

// Event kinds of the space combat list.
constexpr net::u32 kBeamFire = 1, kProjectile = 2, kImpact = 20, kExplosion = 23;

// Takes the count and clears it, so a beam sounds in one pass only. The last is the loudest: three
// beams play at 0.4, 0.4 and 0.8.
void Beams(Shell& s, Ports& p) {
  const int n = s.world.beamCount;
  s.world.beamCount = 0;
  for (int i = 0; i < n; ++i) p.Play(9, i == n - 1 ? 0.8f : 0.4f);
}

// The swap empties the world's list, so a door is not heard again in the next pass.
void Doors(Shell& s, Ports& p) {
  std::vector<float> doors;
  doors.swap(s.world.doorSounds);
  for (float d : doors)
    if (d < 14) p.Play(3, DoorVolume(d));
}

// Compares with c.lastEvent, which stays fixed during the loop, so the list need not be in number
// order. A null own makes no event count as involved.
void CombatEvents(Shell& s, Ports& p, const net::SpaceInfo& space, const net::SpaceContact* own) {
  CueState& c = s.cues;
  std::uint64_t last = c.lastEvent;
  for (const net::CombatEvent& e : space.events) {
    last = std::max<std::uint64_t>(last, e.number);
    // The highest number is taken before this test, so skipped events also count as handled.
    if (e.number <= c.lastEvent || !c.armed) continue;
    const bool ownTarget = own && e.target == own->id;
    const bool involved = own && (e.source == own->id || ownTarget);
    if (ownTarget && (e.kind == kImpact || e.kind == kProjectile)) {
      const float k = e.kind == kImpact ? 0.9f : 0.55f;
      // Keeps the stronger shake: a projectile's 0.55 does not lower an impact's 0.9.
      s.world.hitShake = std::min(std::max(k, s.world.hitShake), 1.0f);
    }
    const float v = involved ? 1.0f : 0.35f;
    switch (e.kind) {
      case kImpact: p.Play(5, v); break;
      case kBeamFire: p.Play(4, v); break;
      case kProjectile:
        if (ownTarget) p.Play(6, 0.35f);
        break;
      case kExplosion:
        // Falls back to the built-in sound when PlayWav returns false.
        if (!p.PlayWav(16063, involved ? 0.9f : 0.5f)) p.Play(6, involved ? 1.0f : 0.6f);
        break;
      default: break;
    }
  }
  c.lastEvent = last;
}

}  // namespace

int AmbienceScene(bool inWorld, bool spaceShown, bool aboard) {
  if (!inWorld) return 1;
  if (spaceShown) return 4;
  return aboard ? 3 : 2;
}

// Falls with distance: 2 tiles give 1.2 / 1.3, about 0.92, and 0 tiles give 2, cut to 1. The
// negated test also makes NaN silent.
float DoorVolume(float d) {
  if (!(d < 14)) return 0;
  return std::clamp(1.2f / (0.35f * d + 0.6f), 0.05f, 1.0f);
}

void SpacePass(Shell& s, std::uint64_t now) {
  CueState& c = s.cues;
  Ports& p = PortsOf(s);
  c.spaceT = now;

  const net::SpaceInfo& space = s.session.view.Space();
  const net::SpaceContact* own = nullptr;
  if (space.ownShip != 0)
    for (const net::SpaceContact& k : space.contacts)
      if (k.id == space.ownShip) own = &k;

  // Red alert: the klaxon once per rise, the alarm layer from 6.501 to 14 s after it.
  bool red = false, alarm = false;
  if (own) {
    red = own->alert == 2;
    if (red && !c.redWas && c.armed) {
      p.PlayWav(3051, 0.9f);
      c.redT = now;
    }
    // No klaxon yet (a ship already red at start): no alarm layer either.
    const std::uint64_t since = now - std::min(now, c.redT);
    // With the klaxon at 20000 ticks the layer sounds from 26501 to 33999, and stops early if the
    // alert ends. Taking the smaller of now and redT keeps the unsigned difference from wrapping.
    alarm = red && c.redT != 0 && since >= 6501 && since < 14000;
  }
  c.redWas = red;

  const float t = own ? std::min(std::fabs(own->speed) / 100.0f, 1.0f) : 0.0f;
  const bool deckView = s.world.deckMode && !s.outsideView && !s.starMapOpen;

  s.battle.enabled = s.cs.battleFx;
  s.battle.Tick(own, deckView, static_cast<double>(now) / 1000.0, s.mixer, s.world);

  s.world.redAlert = red;
  if (own) {
    s.world.atWarp = own->warp != 0;
    s.world.shipYaw = own->rot[0];
    s.world.shipPitch = own->rot[1];
  } else {
    // Yaw and pitch keep their last values while there is no own ship.
    s.world.atWarp = false;
  }

  p.Loop(16010, own && deckView ? 3.0f : 0.0f);
  p.Loop(16062, !own ? 0.0f : deckView ? t * 0.06f + 0.015f : t * 0.18f + 0.03f);

  if (own && c.armed) {
    if (t > 0 && c.thrWas <= 0) p.PlayWav(3109, 0.6f);
    if (t <= 0 && c.thrWas > 0) p.PlayWav(3110, 0.6f);
    c.thrWas = t;
    if (own->hasHull) {
      if (own->hull < 25 && c.hullWas >= 25) p.PlayWav(3053, 0.9f);
      c.hullWas = own->hull;
    }
  } else if (own) {
    c.thrWas = t;
  }

  // Hyperspace: the entry once, the exit only with the own ship in the picture.
  const bool hyp = own && own->warp != 0;
  // Three cases: entry, exit, and otherwise just recording. If the own ship drops out of the
  // contacts, the last branch clears hyperSeen without an exit sound.
  if (hyp && !c.hyperSeen && c.armed) {
    c.hyperSeen = true;
    p.Play(7, 0.9f);
  } else if (c.hyperSeen && own && !hyp) {
    p.PlayWav(16059, 0.8f);
    c.hyperSeen = false;
  } else {
    c.hyperSeen = hyp;
  }
  {
    std::lock_guard<std::mutex> lock(s.mixer.mutex);
    s.mixer.alarm = alarm;
    s.mixer.warp = c.hyperSeen;
  }

  CombatEvents(s, p, space, own);
  // Must follow CombatEvents, or the first pass would sound the old events.
  c.armed = true;
}

void SoundCues(Shell& s) {
  Ports& p = PortsOf(s);
  {
    const bool spaceShown = s.outsideView || s.starMapOpen;
    std::lock_guard<std::mutex> lock(s.mixer.mutex);
    s.mixer.scene = AmbienceScene(s.inWorld, spaceShown, s.world.deckMode);
  }
  // Stands before the world check, so clicks are also heard at the login screen.
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && ImGui::IsAnyItemHovered()) p.Play(0, 0.6f);
  if (!s.inWorld) return;
  Beams(s, p);
  Doors(s, p);
  DeckChangeCheck(s);
  const std::uint64_t now = p.Ticks();
  if (now - std::min(now, s.cues.spaceT) >= kSpacePassMs) SpacePass(s, now);
}

}  // namespace app
