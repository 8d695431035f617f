#pragma once
// Battle effects aboard ship: hits on the own ship shake the deck camera,
// flash the screen edges and sound; red alert sounds a klaxon and pulses the
// edges red; a badly damaged hull beeps.
#include <array>
#include <cstdint>

struct ImDrawList;

namespace audio {
class Audio;
}
namespace net {
struct SpaceContact;
}
namespace render {
struct WorldView;
}

namespace ui {

class BattleFx {
 public:
  bool enabled = true;  // the "battle_fx" setting, copied in before every Tick
  bool soundsMade = false;
  bool primed = false;  // the stored ship values are valid
  bool active = false;  // the overlay may draw
  bool redAlert = false;
  std::uint32_t shipId = 0;
  float hull = 100;
  std::array<float, 6> shields{};
  int alert = 0;
  double lastHit = -100;
  double nextBeep = 0;
  std::array<double, 5> lastSound{-1, -1, -1, -1, -1};  // hull, shield, klaxon, beep, breach
  double flashStart = -100;
  float flashStrength = 0;
  float flashTime = 1;
  std::uint32_t flashColour = 0;  // 0xRRGGBB
  double glowStart = -100;
  float glowStrength = 0;
  float glowTime = 1;
  std::uint32_t glowColour = 0;    // 0xRRGGBB
  std::uint32_t rng = 0x9E3779B9;  // noise of the sound synthesis, never reset
  int events = 0;                  // events seen, for the log

  // Compares the own ship's values with the last update's and fires events; time in seconds.
  void Tick(const net::SpaceContact* ship, bool aboard, double time, audio::Audio& audio, render::WorldView& world);
  // Fires event 1 hull, 2 shield, 3 klaxon, 4 breach or 5 beep at strength s (0 to 1).
  void Event(int event, float s, double time, audio::Audio& audio, render::WorldView& world);
  // Fires an event on request, even when switched off, and shows the overlay.
  void Test(int event, float s, double time, audio::Audio& audio, render::WorldView& world);
  // Draws the red pulse, the flash and the glow around the screen's edges.
  void Overlay(ImDrawList* list, float w, float h, double time);
  // Makes the five battle sounds and adds them to the bank, once.
  void Sounds(audio::Audio& audio);
};

}  // namespace ui
