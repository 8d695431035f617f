#pragma once
// The frame's sound cues, run last in the interface pass: the mixer's ambience scene, the interface click, the deck
// view's transporter beams and doors, the deck-change check and, a few times a second, the own ship's red alert,
// thrust, hull, hyperspace and combat events, which also feed the battle effects and the world view's ship state.
#include <cstdint>

namespace app {

struct Shell;

// What the cues keep across passes; nothing is reset at log-out.
struct CueState {
  bool redWas = false;          // red alert seen at the last space pass
  std::uint64_t redT = 0;       // ticks when the red-alert klaxon last started; 0: none yet
  float thrWas = 0;             // speed fraction at the last space pass
  float hullWas = 100;          // hull percentage at the last space pass
  std::uint64_t spaceT = 0;     // ticks of the last space pass; 0 before the first
  bool armed = false;           // false until the first space pass has recorded the state
  bool hyperSeen = false;       // hyperspace seen and its exit not yet sounded
  std::uint64_t lastEvent = 0;  // the last combat event number handled
};

// Milliseconds between two space passes, at the least.
constexpr std::uint64_t kSpacePassMs = 151;

// The ambience scene: 1 outside the world, 4 in space (outside view or star map), 3 aboard, 2 on the ground.
int AmbienceScene(bool inWorld, bool spaceShown, bool aboard);
// The volume of a door sound d tiles from the own avatar; 0 at 14 tiles and beyond (silent).
float DoorVolume(float d);

// The cues of one pass; the space pass runs when at least kSpacePassMs ticks have passed since the last one.
void SoundCues(Shell& s);
// The space pass on its own at ticks now.
void SpacePass(Shell& s, std::uint64_t now);

}  // namespace app
