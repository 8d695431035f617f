// Battle effects aboard ship: events detected from the own ship's updates, their sounds, shake and overlay.
#include "ui/hud/BattleFx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "audio/Audio.h"
#include "core/Log.h"
#include "net/WorldTypes.h"
#include "render/world/WorldView.h"
#include "tests/audio/AudioSupport.h"
#include "tests/support/ImGuiHarness.h"

namespace {

using audio::Audio;
using Shields = std::array<float, 6>;

// The events logged since the marker was logged, as (event, strength).
std::vector<std::pair<int, float>> LoggedSince(const std::string& marker) {
  // The tail must reach back past the marker. If no line holds the marker, from stays 0 and the
  // events of the whole tail are returned.
  std::vector<std::string> tail = core::LogTail(200);
  std::size_t from = 0;
  // The last match wins, so the scan doesn't stop at the first. That matters because one mark can
  // be part of another: "TEST MARK 1" is also found in "TEST MARK 12".
  for (std::size_t i = 0; i < tail.size(); ++i)
    if (tail[i].find(marker) != std::string::npos) from = i + 1;
  std::vector<std::pair<int, float>> out;
  for (std::size_t i = from; i < tail.size(); ++i) {
    // Reading starts at the found position, so whatever the logger puts in front of the text
    // doesn't matter.
    const std::size_t at = tail[i].find("BATTLEFX: event ");
    if (at == std::string::npos) continue;
    int e = 0;
    float s = 0;
    // The legend in brackets is literal text that sscanf has to match before it reaches the
    // strength. If the log wording changes, only the number is converted, the result is 1 and the
    // event is dropped, which shows up as a wrong event count in the tests.
    if (std::sscanf(tail[i].c_str() + at, "BATTLEFX: event %d (1 hull 2 shield 3 klaxon 4 breach 5 beep) strength %f",
                    &e, &s) == 2)
      out.emplace_back(e, s);
  }
  return out;
}

// The bank id of a voice's sound.
int IdOf(Audio& a, const Audio::WavVoice& v) {
  // Compares addresses, not contents: a voice points at the sample vector inside the bank entry it
  // plays. The result is -1 when the voice points at no entry of this bank.
  for (auto& [id, w] : a.bank)
    if (&w.samples == v.samples) return id;
  return -1;
}

// One call of BattleFx::Tick: the ship's state that goes in and what must come out. Fields with
// defaults are left out of the table rows unless a case needs them.
struct Tick {
  double t;
  float hull;
  Shields shields;
  unsigned alert;
  std::vector<std::pair<int, float>> fired;   // events and strengths
  std::vector<std::pair<int, float>> sounds;  // bank ids and volumes started
  float shake = 0;                            // world view's shake afterwards
  unsigned id = 7;
  // False clears hasHull but still passes a contact, so it tests a ship without status, not a null
  // pointer.
  bool present = true;  // a contact with its status
  // Shake put into the world view before the tick, to show whether a hit replaces or keeps a
  // larger value.
  float shakeBefore = 0;
};

// The ticks run in order on one BattleFx. Each expectation depends on the values stored by the
// tick before, and the first tick just stores them.
struct Case {
  const char* name;
  std::vector<Tick> ticks;
};

// Sums to 300 over the six sides. The shield cases work on the sum: 45, 45, 45, 50, 50, 50 is 285,
// a drop of 15.
const Shields kUp = {50, 50, 50, 50, 50, 50};
const Shields kNone = {};

TEST(BattleFx, TickSequences) {
  // The expected values follow straight lines in the strength s. A hull hit sounds at 0.55 + 0.45
  // s and shakes by 0.45 + 0.55 s, so s = 0.2 gives 0.64 and 0.56. A shield hit sounds at 0.45 +
  // 0.35 s and shakes by 0.18 + 0.2 s, so a drop of 15 with s = 0.5 gives 0.625 and 0.28. Small
  // drops have a floor: 0.2 for the hull, 0.25 for shields. Events held back by the sound limiter
  // still fire and shake.
  const Case cases[] = {
      {"hull 80 to 79: a light hit",
       {{1.0, 80, kNone, 0, {}, {}}, {1.151, 79, kNone, 0, {{1, 0.2f}}, {{91001, 0.64f}}, 0.56f}}},
      {"hull 80 to 50: a full hit", {{1.0, 80, kNone, 0, {}, {}}, {1.151, 50, kNone, 0, {{1, 1}}, {{91001, 1}}, 1}}},
      {"two hits 0.1 s apart sound once",
       {{1.0, 80, kNone, 0, {}, {}},
        {1.2, 79, kNone, 0, {{1, 0.2f}}, {{91001, 0.64f}}, 0.56f},
        {1.3, 78, kNone, 0, {{1, 0.2f}}, {}, 0.56f},
        {1.6, 77, kNone, 0, {{1, 0.2f}}, {{91001, 0.64f}}, 0.56f}}},
      {"a hit keeps a larger shake",
       {{1.0, 80, kNone, 0, {}, {}}, {1.151, 79, kNone, 0, {{1, 0.2f}}, {{91001, 0.64f}}, 0.9f, 7, true, 0.9f}}},
      {"drops up to 0.05 are ignored", {{1.0, 80, kNone, 0, {}, {}}, {1.151, 79.96f, kNone, 0, {}, {}}}},
      {"hull 0 after 12 is a breach, 0 after 0 nothing",
       {{1.0, 12, kNone, 0, {}, {}}, {1.151, 0, kNone, 0, {{4, 1}}, {{91005, 1}}, 1}, {1.302, 0, kNone, 0, {}, {}}}},
      {"red alert sounds the klaxon once",
       {{1.0, 100, kNone, 1, {}, {}},
        {1.151, 100, kNone, 2, {{3, 1}}, {{91003, 0.5f}}},
        {1.302, 100, kNone, 2, {}, {}},
        {1.453, 100, kNone, 3, {}, {}},
        {1.604, 100, kNone, 1, {}, {}},
        {1.755, 100, kNone, 6, {{3, 1}}, {{91003, 0.5f}}}}},  // only the low two bits count
      {"hull 20 beeps at once and every 7 s",
       {{1.0, 20, kNone, 0, {}, {}},
        {1.151, 20, kNone, 0, {{5, 1}}, {{91004, 0.4f}}},
        {5.0, 20, kNone, 0, {}, {}},
        {8.2, 20, kNone, 0, {{5, 1}}, {{91004, 0.4f}}},
        {9.0, 30, kNone, 0, {}, {}},
        {16.0, 30, kNone, 0, {}, {}}}},
      {"first tick and a ship change fire nothing",
       {{1.0, 80, kNone, 2, {}, {}, 0, 1},
        {1.151, 10, kNone, 2, {}, {}, 0, 2},
        {1.302, 9, kNone, 2, {{1, 0.2f}, {5, 1}}, {{91001, 0.64f}, {91004, 0.4f}}, 0.56f, 2}}},
      {"shield drops",
       {{1.0, 100, kUp, 0, {}, {}},
        {1.151, 100, {45, 45, 45, 50, 50, 50}, 0, {{2, 0.5f}}, {{91002, 0.625f}}, 0.28f},
        {1.302, 100, {40, 45, 45, 50, 50, 50}, 0, {{2, 0.25f}}, {}, 0.23f},  // too soon for a second sound
        {1.453, 100, kNone, 0, {{2, 1}}, {{91002, 0.8f}}, 0.38f},
        {1.604, 100, {100, 100, 100, 100, 100, 100}, 0, {}, {}},
        {1.755, 100, kNone, 0, {}, {}},  // a drop of 600 is a reset, not a hit
        {1.906, 100, {0.5f, 0.5f, 0.5f, 0, 0, 0}, 0, {}, {}},
        {2.057, 100, {0.5f, 0.5f, 0.49f, 0, 0, 0}, 0, {}, {}},
        {2.208, 100, {0.5f, 0.5f, 0, 0, 0, 0}, 0, {{2, 0.25f}}, {{91002, 0.5375f}}, 0.23f}}},
      {"no usable contact restarts the stored values",
       {{1.0, 80, kNone, 0, {}, {}},
        {1.151, 80, kNone, 0, {}, {}, 0, 7, false},
        {1.302, 50, kNone, 0, {}, {}},
        {1.453, 49, kNone, 0, {{1, 0.2f}}, {{91001, 0.64f}}, 0.56f}}},
  };
  // Shared by the cases. The voices started stay in wavVoices, where the checks below read them.
  Audio a;
  test::PausedStream stream(a);
  ASSERT_TRUE(stream.ok);
  int marker = 0;
  for (const Case& c : cases) {
    // New for each case, so stored hull values, the sound limiter and the beep timer of one case
    // can't affect the next.
    ui::BattleFx fx;
    render::WorldView world;
    a.wavVoices.clear();
    for (const Tick& k : c.ticks) {
      net::SpaceContact ship;
      ship.id = k.id;
      ship.hasHull = k.present;
      ship.hull = k.hull;
      ship.shields = k.shields;
      ship.alert = k.alert;
      // Overwritten before each tick, so the value checked afterwards comes from this tick alone.
      // With 0.9 here, a light hit worth 0.56 must leave 0.9.
      world.shake = k.shakeBefore;
      // Numbered across the cases, so the newest mark is the last match in the log and the events
      // of earlier ticks stay out.
      const std::string mark = "TEST MARK " + std::to_string(++marker);
      core::Log("%s", mark.c_str());
      // Voices pile up during a case, so this tick's sounds are the ones from this index on.
      const std::size_t voices = a.wavVoices.size();
      // The contact is non-null and aboard is true even in rows without status, which is why
      // active is expected to be true after each tick.
      fx.Tick(&ship, true, k.t, a, world);
      const std::string at = std::string(c.name) + " at " + std::to_string(k.t);

      std::vector<std::pair<int, float>> fired = LoggedSince(mark);
      // Must be an ASSERT: the loop below indexes k.fired by the size of fired.
      ASSERT_EQ(fired.size(), k.fired.size()) << at;
      for (std::size_t i = 0; i < fired.size(); ++i) {
        EXPECT_EQ(fired[i].first, k.fired[i].first) << at;
        // Wider than the other tolerances because the strength is read back from log text, where
        // it has been rounded.
        EXPECT_NEAR(fired[i].second, k.fired[i].second, 0.005) << at;
      }
      ASSERT_EQ(a.wavVoices.size() - voices, k.sounds.size()) << at;
      for (std::size_t i = 0; i < k.sounds.size(); ++i) {
        EXPECT_EQ(IdOf(a, a.wavVoices[voices + i]), k.sounds[i].first) << at;
        EXPECT_NEAR(a.wavVoices[voices + i].vol, k.sounds[i].second, 1e-5) << at;
        EXPECT_EQ(a.wavVoices[voices + i].pan, 0.0f) << at;
      }
      EXPECT_NEAR(world.shake, k.shake, 1e-5) << at;
      EXPECT_TRUE(fx.active) << at;
    }
  }
}

TEST(BattleFx, VisualsOfEachEvent) {
  Audio a;  // no stream: the sounds are built, nothing plays, the visuals work
  render::WorldView world;
  ui::BattleFx fx;
  // The first event also builds the five sounds. At strength 0.5 the flash is 0.22 + 0.28 * 0.5 =
  // 0.36 and the shake 0.45 + 0.55 * 0.5 = 0.725.
  fx.Event(1, 0.5f, 3.0, a, world);
  EXPECT_EQ(a.bank.size(), 5u);
  EXPECT_TRUE(a.wavVoices.empty());
  EXPECT_EQ(fx.flashColour, 0xFF2A10u);
  EXPECT_FLOAT_EQ(fx.flashStrength, 0.36f);
  EXPECT_FLOAT_EQ(fx.flashTime, 0.28f);
  EXPECT_EQ(fx.flashStart, 3.0);
  EXPECT_FLOAT_EQ(world.shake, 0.725f);
  EXPECT_EQ(fx.lastHit, 3.0);
  EXPECT_EQ(fx.lastSound[0], 3.0) << "the limiter counts a start without a stream too";

  // A shield hit replaces the flash, but its shake of 0.38 is below the 0.725 already there, so
  // the larger one stays. The glow keeps its start value of -100, since a shield hit doesn't set
  // it.
  fx.Event(2, 1, 4.0, a, world);
  EXPECT_EQ(fx.flashColour, 0x5AAAFFu);
  EXPECT_FLOAT_EQ(fx.flashStrength, 0.3f);
  EXPECT_FLOAT_EQ(fx.flashTime, 0.2f);
  EXPECT_FLOAT_EQ(world.shake, 0.725f);
  EXPECT_EQ(fx.glowStart, -100.0);

  // A breach sets two effects with the same start: a short flash and a glow with a much longer
  // time constant.
  fx.Event(4, 1, 5.0, a, world);
  EXPECT_EQ(fx.flashColour, 0xFFD8A0u);
  EXPECT_FLOAT_EQ(fx.flashStrength, 0.6f);
  EXPECT_FLOAT_EQ(fx.flashTime, 0.35f);
  EXPECT_EQ(fx.glowStart, 5.0);
  EXPECT_EQ(fx.glowColour, 0xFF2000u);
  EXPECT_FLOAT_EQ(fx.glowStrength, 0.35f);
  EXPECT_FLOAT_EQ(fx.glowTime, 2.5f);
  EXPECT_EQ(world.shake, 1.0f);

  // Klaxon, beep and the unknown numbers 0 and 9 leave flash and hit time alone, yet they are
  // counted: 3 + 4 = 7 events.
  for (int e : {3, 5, 0, 9}) fx.Event(e, 1, 6.0, a, world);
  EXPECT_EQ(fx.lastHit, 5.0) << "only hull, shield and breach are hits";
  EXPECT_EQ(fx.flashStart, 5.0);
  EXPECT_EQ(fx.events, 7);
}

TEST(BattleFx, OnlyTheFirstThirtyEventsAreLogged) {
  Audio a;
  render::WorldView world;
  ui::BattleFx fx;
  core::Log("TEST MARK thirty");
  // The counter goes on to 40 after logging stops at 30, so the limit affects the log and not the
  // count.
  for (int i = 0; i < 40; ++i) fx.Event(0, 0.5f, i, a, world);
  EXPECT_EQ(LoggedSince("TEST MARK thirty").size(), 30u);
  EXPECT_EQ(fx.events, 40);
  ui::BattleFx other;  // each object counts its own
  core::Log("TEST MARK other");
  other.Event(5, 1, 1, a, world);
  EXPECT_EQ(LoggedSince("TEST MARK other").size(), 1u);
}

TEST(BattleFx, SwitchedOffOrNotAboard) {
  Audio a;
  test::PausedStream stream(a);
  ASSERT_TRUE(stream.ok);
  render::WorldView world;
  ui::BattleFx fx;
  net::SpaceContact ship;
  ship.hasHull = true;
  ship.hull = 80;
  ship.alert = 2;
  // Red alert is already on at this first tick: it is stored without a klaxon, as the empty voice
  // list further down confirms.
  fx.Tick(&ship, true, 1, a, world);
  EXPECT_TRUE(fx.primed && fx.active && fx.redAlert);

  struct Row {
    bool enabled, contact, aboard, status, active;
  };
  // The first three rows make the effects inactive. The last one, a contact without status, drops
  // the stored values but stays active, so an effect already running can still be drawn.
  const Row rows[] = {
      {false, true, true, true, false},
      {true, false, true, true, false},
      {true, true, false, true, false},
      {true, true, true, false, true},
  };
  for (const Row& r : rows) {
    fx.enabled = r.enabled;
    // Set again for each row; otherwise the first row's reset would hide a later row that resets
    // nothing.
    fx.primed = fx.redAlert = true;
    ship.hasHull = r.status;
    // Down from 80 and low enough to beep, so a tick that wrongly compared values would sound or
    // shake and fail the checks after the loop.
    ship.hull = 10;
    fx.Tick(r.contact ? &ship : nullptr, r.aboard, 2, a, world);
    EXPECT_FALSE(fx.primed);
    EXPECT_FALSE(fx.redAlert);
    EXPECT_EQ(fx.active, r.active);
  }
  EXPECT_TRUE(a.wavVoices.empty());
  EXPECT_EQ(world.shake, 0.0f);

  // Switched off, a test command still sounds and makes the overlay drawable.
  fx.enabled = false;
  // Test works despite enabled being false. The volume is 0.45 + 0.35 * 0.8 = 0.73.
  fx.Test(2, 0.8f, 3, a, world);
  EXPECT_TRUE(fx.active);
  ASSERT_EQ(a.wavVoices.size(), 1u);
  EXPECT_EQ(IdOf(a, a.wavVoices[0]), 91002);
  EXPECT_NEAR(a.wavVoices[0].vol, 0.73f, 1e-5);
  // Also sets the red alert flag, which keeps the overlay's pulse going.
  fx.Test(3, 0.8f, 4, a, world);
  EXPECT_TRUE(fx.redAlert);
  ASSERT_EQ(a.wavVoices.size(), 2u);
  EXPECT_EQ(IdOf(a, a.wavVoices[1]), 91003);
}

// The 48 kHz length SDL's converter makes of n samples at 22 050 Hz.
int At48k(int n) {
  // The content doesn't matter, just the length the converter returns. Asking SDL itself avoids
  // guessing how it rounds or pads.
  std::vector<float> zeros(n);
  SDL_AudioSpec from{SDL_AUDIO_F32, 1, 22050}, to{SDL_AUDIO_F32, 1, 48000};
  Uint8* out = nullptr;
  int len = 0;
  // Lengths are in bytes, four per mono float sample. A failed conversion gives -1, which no
  // vector size equals.
  if (!SDL_ConvertAudioSamples(&from, reinterpret_cast<Uint8*>(zeros.data()), n * 4, &to, &out, &len)) return -1;
  // SDL allocates the output buffer and the caller has to free it.
  SDL_free(out);
  return len / 4;
}

std::vector<float> Part(const std::vector<float>& s, double from, double to) {
  // Takes seconds at 48 kHz, end excluded: 1.5 to 2.5 gives samples 72000 to 119999. Both ends
  // must lie inside the sound, as nothing checks them.
  return std::vector<float>(s.begin() + static_cast<long>(from * 48000), s.begin() + static_cast<long>(to * 48000));
}

TEST(BattleFx, Sounds) {
  Audio a, b;
  ui::BattleFx fx, other;
  fx.Sounds(a);
  EXPECT_TRUE(fx.soundsMade);
  // A copy, not a reference, since a reference would be compared with itself after the second
  // call.
  const std::vector<float> hull = a.bank[91001].samples;
  fx.Sounds(a);  // once only
  EXPECT_EQ(a.bank[91001].samples, hull);

  struct Row {
    int id, samples;
    float peak;
  };
  // Lengths in samples at 22 050 Hz: 33075 is 1.5 s, 11025 is 0.5 s and 66150 is 3 s.
  const Row rows[] = {
      {91001, 33075, 0.95f}, {91002, 18742, 0.85f}, {91003, 62181, 0.8f}, {91004, 11025, 0.7f}, {91005, 66150, 1.0f}};
  ASSERT_EQ(a.bank.size(), 5u);
  for (const Row& r : rows) {
    const std::vector<float>& s = a.bank[r.id].samples;
    EXPECT_EQ(static_cast<int>(s.size()), At48k(r.samples)) << r.id;
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    // Normalised at 22 050 Hz; resampling sharp edges overshoots a little.
    EXPECT_GE(peak, 0.98f * r.peak) << r.id;
    EXPECT_LE(peak, 1.08f * r.peak) << r.id;
  }

  // Klaxon: three whoops 0.94 s apart, each 0.72 s long.
  const std::vector<float>& k = a.bank[91003].samples;
  // A whoop starts at the first loud sample after more than 4800 quiet ones, which is 0.1 s.
  // Shorter quiet runs are zero crossings inside a whoop. The real gap is 0.94 - 0.72 = 0.22 s, or
  // 10560 samples, well above the limit.
  std::vector<std::size_t> onsets;
  std::size_t quiet = 0;
  for (std::size_t i = 0; i < k.size(); ++i) {
    if (std::fabs(k[i]) < 5e-4f) {
      ++quiet;
      continue;
    }
    if (onsets.empty() || quiet > 4800) {
      if (!onsets.empty()) { EXPECT_NEAR(quiet / 48000.0, 0.22, 0.003); }
      onsets.push_back(i);
    }
    quiet = 0;
  }
  ASSERT_EQ(onsets.size(), 3u);
  // Within a millisecond: where a whoop first sounds depends on the phase its sawtooth kept from the last.
  EXPECT_NEAR((onsets[1] - onsets[0]) / 48000.0, 0.94000006, 0.001);
  EXPECT_NEAR((onsets[2] - onsets[1]) / 48000.0, 0.94000006, 0.001);
  EXPECT_NEAR(test::Peak(Part(k, 0.05, 0.15), 150, 600), 365, 25) << "rises from 360 Hz";

  // Beep: two 990 Hz beeps with a gap.
  const std::vector<float>& beep = a.bank[91004].samples;
  EXPECT_NEAR(test::Peak(Part(beep, 0.01, 0.11), 500, 1500), 990, 10);
  EXPECT_NEAR(test::Peak(Part(beep, 0.21, 0.31), 500, 1500), 990, 10);
  for (float v : Part(beep, 0.13, 0.195)) EXPECT_LT(std::fabs(v), 1e-3f);

  // Boom: the body falls from 90 Hz towards 28 Hz.
  const std::vector<float>& boom = a.bank[91005].samples;
  EXPECT_NEAR(test::Peak(Part(boom, 0.0, 0.05), 40, 150), 80, 10);
  EXPECT_NEAR(test::Peak(Part(boom, 1.5, 2.5), 15, 60), 28, 1);

  // Every object makes the same sounds.
  other.Sounds(b);
  // Compared for exact equality, so any noise in the sounds must come out the same for each
  // object.
  for (const Row& r : rows) EXPECT_EQ(a.bank[r.id].samples, b.bank[r.id].samples) << r.id;
}

// The overlay's bands: vertices from (x0, y0) clockwise per band, outer then inner colour.
struct Band {
  // How far the band reaches inwards, as a fraction of the width and of the height.
  float f;
  ImU32 outer, inner;
};

void ExpectRing(const ImDrawList* l, int at, float w, float h, const Band& b) {
  // For f = 0.24 on 800 x 600 the inner rectangle runs from (192, 144) to (608, 456).
  const float x0 = b.f * w, y0 = b.f * h, x1 = w - b.f * w, y1 = h - b.f * h;
  // Top, right, bottom and left band. In each group of four the first two points lie on the screen
  // edge and the last two on the inner rectangle, hence the i % 4 < 2 below.
  const ImVec2 pos[16] = {{0, 0}, {w, 0}, {x1, y0}, {x0, y0}, {w, 0}, {w, h}, {x1, y1}, {x1, y0},
                          {w, h}, {0, h}, {x0, y1}, {x1, y1}, {0, h}, {0, 0}, {x0, y0}, {x0, y1}};
  ASSERT_GE(l->VtxBuffer.Size, at + 16);
  for (int i = 0; i < 16; ++i) {
    const ImDrawVert& v = l->VtxBuffer[at + i];
    EXPECT_NEAR(v.pos.x, pos[i].x, 1e-3) << i;
    EXPECT_NEAR(v.pos.y, pos[i].y, 1e-3) << i;
    EXPECT_EQ(v.col, i % 4 < 2 ? b.outer : b.inner) << i;
  }
}

ImU32 Col(int r, int g, int b, float alpha) {
  // Alpha is cut to an integer, not rounded: 0.5 * 255 = 127.5 becomes 127. Colours are compared
  // exactly, so the overlay has to convert the same way.
  return IM_COL32(r, g, b, alpha < 0 ? 0 : static_cast<int>(std::min(alpha, 1.0f) * 255));
}

// A flash's alpha dt seconds after its start: exponential decay after a 30 ms rise.
float Fade(double dt, float strength, float tc) {
  float a = static_cast<float>(std::exp(-dt / tc) * strength);
  if (dt < 0.03) a *= static_cast<float>(dt / 0.03);
  return a;
}

TEST(BattleFx, OverlayRingsInAHeadlessContext) {
  test::ImGuiHarness h(800, 600);
  ui::BattleFx fx;
  Audio a;
  render::WorldView world;
  const ImDrawList* list = nullptr;
  // Draws one frame at time t and returns its vertex count. The list can be read until the next
  // frame starts, so checks on it must come before the next draw.
  auto draw = [&](double t) {
    h.Frame([&] {
      ImDrawList* l = ImGui::GetBackgroundDrawList();
      list = l;
      const int before = l->VtxBuffer.Size;
      fx.Overlay(l, 800, 600, t);
      // The overlay must start on an empty list, or the counts and vertex indices below would
      // include other drawing.
      ASSERT_EQ(before, 0);
    });
    return list->VtxBuffer.Size;
  };
  EXPECT_EQ(draw(1), 0) << "not active";
  fx.Test(1, 0.8f, 10, a, world);
  // A null list has to be tolerated; getting past this call is the whole check.
  fx.Overlay(nullptr, 800, 600, 10.1);

  // A hull hit 0.1 s ago: the red pulse, and the flash with its inner fill.
  ASSERT_EQ(draw(10.1), 16 + 16 + 4);
  const float t = 10.1f;
  // Swings between 0.1 and 0.26 with a period of 1.6 s.
  const float pulse = 0.1f + 0.16f * (0.5f + 0.5f * std::sin(6.2831855f * t / 1.6f));
  ExpectRing(list, 0, 800, 600, {0.24f, Col(0xD0, 0, 0, pulse), Col(0xD0, 0, 0, 0)});
  // 0.1 s after the hit the flash is exp(-0.1 / 0.28) * 0.444, about 0.31.
  const float flash = Fade(10.1 - 10, fx.flashStrength, fx.flashTime);
  EXPECT_NEAR(flash, std::exp(-0.1 / 0.28) * (0.22 + 0.28 * 0.8), 1e-5);
  ExpectRing(list, 16, 800, 600, {0.3f, Col(0xFF, 0x2A, 0x10, flash), Col(0xFF, 0x2A, 0x10, 0.25f * flash)});
  for (int i = 32; i < 36; ++i) EXPECT_EQ(list->VtxBuffer[i].col, Col(0xFF, 0x2A, 0x10, 0.25f * flash));
  // The fill starts at the inner corner of the flash ring: 0.3 * 800 = 240 and 0.3 * 600 = 180.
  EXPECT_NEAR(list->VtxBuffer[32].pos.x, 240, 1e-3);
  EXPECT_NEAR(list->VtxBuffer[32].pos.y, 180, 1e-3);

  // The flash rises over 30 ms, and is gone after six time constants; the pulse lasts 12 s after the hit.
  draw(10.015);
  // At 15 ms the rise is half done, so the decayed strength is halved.
  EXPECT_EQ(list->VtxBuffer[16].col, Col(0xFF, 0x2A, 0x10, Fade(10.015 - 10, fx.flashStrength, fx.flashTime)));
  EXPECT_EQ(draw(10 + 6 * 0.28 + 0.01), 16);
  EXPECT_EQ(draw(21.9), 16);
  EXPECT_EQ(draw(22.1), 0);
  EXPECT_EQ(draw(9.9), 16) << "a flash in the future is not drawn";

  // Too weak an inner alpha gets no fill; alphas above 1 are capped.
  fx.Test(1, 10, 30, a, world);  // strength 3.02
  // After 0.05 s the flash is still about 2.5, so the cap decides the colour.
  draw(30.05);
  EXPECT_EQ(list->VtxBuffer[16].col, Col(0xFF, 0x2A, 0x10, 1));
  // Now the flash is about 0.0084 and its inner alpha about 0.0021, so the ring stays and the fill
  // goes.
  fx.flashStrength = 0.01f;
  EXPECT_EQ(draw(30.05), 16 + 16) << "inner 0.25 a below 0.003";

  // A breach: after its flash the long glow.
  fx.Test(4, 1, 40, a, world);
  // Three seconds in, the flash is over, as six times 0.35 s is 2.1 s. What remains is the pulse
  // with 16 vertices and the glow with ring and fill, 20 more.
  EXPECT_EQ(draw(43), 16 + 20);
  const float glow = Fade(43 - 40, fx.glowStrength, fx.glowTime);
  ExpectRing(list, 16, 800, 600, {0.3f, Col(0xFF, 0x20, 0, glow), Col(0xFF, 0x20, 0, 0.25f * glow)});

  // Red alert keeps the pulse; switched off, nothing draws.
  fx.Test(3, 1, 100, a, world);
  // The last hit was at 40, so its 12 s are long over and the pulse comes from the red alert
  // alone.
  EXPECT_EQ(draw(200), 16);
  fx.enabled = false;
  EXPECT_EQ(draw(200), 0);
}

}  // namespace
