/*
 * Turns changes between successive ship readings into numbered events, and each event into sound
 * and, for hits, camera shake and a screen flash. Tick detects the changes and calls Event, which
 * stores start times and strengths; Overlay later computes the fading from those, so both need the
 * same clock in seconds. The sounds are synthesised once, on the first event, and then played from
 * the audio bank by id.
 */
#include "ui/hud/BattleFx.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/Audio.h"
#include "core/Log.h"
#include "net/WorldTypes.h"
#include "render/world/WorldView.h"

namespace ui {

namespace {

constexpr int kRate = 22050;
constexpr double kTwoPi = 6.283185307179586;

// These values index kSounds and are spelled out in the log text, so all three must change
// together.
enum { kHull = 1, kShield = 2, kKlaxon = 3, kBreach = 4, kBeep = 5 };

// Bank id, volume (base + per strength) and lastSound slot of each event's sound.
struct EventSound {
  int id;
  float base, perStrength;
  int slot;
};
// Row 0 is a placeholder whose slot -1 must not reach lastSound. A hull hit of strength 0.2 plays
// at 0.55 + 0.45 * 0.2 = 0.64.
const EventSound kSounds[6] = {
    {0, 0, 0, -1},          {91001, 0.55f, 0.45f, 0}, {91002, 0.45f, 0.35f, 1},
    {91003, 0.5f, 0.0f, 2}, {91005, 1.0f, 0.0f, 4},   {91004, 0.4f, 0.0f, 3},
};

// Uniform noise in [-1, 1) from the object's xorshift state.
float Noise(std::uint32_t& x) {
  // The state must not be zero, because xorshift would then stay at zero.
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  // The top 24 bits divided by 2^23 span 0 to just under 2, shifted down by 1.
  return static_cast<float>(x >> 8) * (1.0f / 8388608.0f) - 1.0f;
}

// An explosion of d seconds; b scales how fast its parts decay.
std::vector<float> Boom(float d, float b, std::uint32_t& rng) {
  const int n = static_cast<int>(d * kRate);
  std::vector<float> out(n > 0 ? n : 0);
  double phase = 0, lp1 = 0, lp2 = 0, c = 0;
  float prevW = 0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const float w = Noise(rng);
    // The pitch falls from 90 Hz towards 28 Hz, so phase is accumulated step by step; multiplying
    // a changing frequency by t would give the wrong pitch.
    phase += kTwoPi * (28 + 62 * std::exp(-7 * t)) / kRate;
    double body = std::sin(phase) * std::exp(-3.5 * b * t);
    if (t < 0.004) body *= t / 0.004;
    const double partials =
        std::exp(-4 * b * t) * std::sin(kTwoPi * 187 * t) + std::exp(-5.5 * b * t) * std::sin(kTwoPi * 293 * t) +
        std::exp(-7 * b * t) * std::sin(kTwoPi * 431 * t) + std::exp(-8.5 * b * t) * std::sin(kTwoPi * 617 * t);
    // Two low-pass filters in series leave the deep rumble, while the difference between
    // neighbouring noise samples below keeps the sharp crack.
    lp1 += (w - lp1) * 0.07;
    lp2 += (lp1 - lp2) * 0.2;
    const double rumble = 3.2 * lp2 * std::exp(-4.5 * b * t);
    const double crack = 0.45 * (w - prevW) * std::exp(-35 * t);
    prevW = w;
    if (t > 0.25) {
      // About 0.075% of samples pass, roughly 16 pops a second, each dying away within a few dozen
      // samples.
      if (Noise(rng) > 0.9985f) c = 0.7;
      c *= 0.93;
    }
    const float w2 = Noise(rng);
    const double crackle = c * w2 * std::exp(-2 * b * (t - 0.25));
    out[i] = static_cast<float>(0.95 * body + rumble + crack + 0.1 * partials + crackle);
  }
  return out;
}

std::vector<float> ShieldHit(std::uint32_t& rng) {
  // 18742 samples are 0.85 seconds at kRate.
  std::vector<float> out(18742);
  double phase = 0, lp = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const float w = Noise(rng);
    phase += kTwoPi * (135 + 45 * std::sin(kTwoPi * 9 * t) + 90 * std::exp(-10 * t)) / kRate;
    // The filter factor falls from 0.48 towards 0.03, so the hiss starts bright and turns dull.
    lp += (w - lp) * (0.03 + 0.45 * std::exp(-6 * t));
    const double rise = t < 0.006 ? t / 0.006 : 1.0;
    out[i] = static_cast<float>(rise * (0.6 * std::exp(-4.5 * t) * std::sin(phase) +
                                        0.28 * std::exp(-6 * t) * std::sin(2 * phase + std::sin(phase)) +
                                        0.7 * std::exp(-7 * t) * lp));
  }
  return out;
}

// Three rising sawtooth whoops.
std::vector<float> Klaxon() {
  std::vector<float> out(62181);
  const double period = 0.72f + 0.22f;  // the float sum, 0.94000006
  double p = 0, y = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double x = std::fmod(t, period);
    double v = 0;
    if (x < 0.72) {
      const double u = x / 0.72;
      // Smoothstep sweep from 360 to 920 Hz; halfway through, u = 0.5 gives 640 Hz.
      const double f = 360 + 560 * u * u * (3 - 2 * u);
      p += f / kRate;
      p -= std::floor(p);
      // Fades in over 20 ms and out over the last 60 ms, so each whoop starts and ends without a
      // click.
      const double env = (x < 0.02 ? x / 0.02 : 1.0) * (x > 0.66 ? (0.72 - x) / 0.06 : 1.0);
      v = ((2 * p - 1) * 0.6 + (p < 0.5 ? 0.4 : -0.4)) * env;
    }
    y += (v - y) * 0.3;
    out[i] = static_cast<float>(y);
  }
  return out;
}

// Two short 990 Hz square beeps.
std::vector<float> Beep() {
  std::vector<float> out(11025);
  double y = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v = 0;
    // Time since the current beep began; -1 marks silence, during which the filter still runs and
    // lets the tone settle.
    double tau = -1;
    if (t < 0.12)
      tau = t;
    else if (t >= 0.2 && t < 0.32)
      tau = t - 0.2;
    if (tau >= 0) {
      const double env = tau < 0.005 ? tau / 0.005 : (tau > 0.11 ? (0.12 - tau) / 0.01 : 1.0);
      v = std::fmod(tau * 990, 1.0) < 0.5 ? env : -env;
    }
    y += (v - y) * 0.35;
    out[i] = static_cast<float>(y);
  }
  return out;
}

void Normalise(std::vector<float>& s, float to) {
  // The small floor prevents a division by zero when the samples are all silent.
  float peak = 1e-6f;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  for (float& v : s) v = v * to / peak;
}

// 0xRRGGBB and an alpha as the interface's packed colour.
ImU32 Packed(std::uint32_t rgb, float alpha) {
  const std::uint32_t a = alpha < 0 ? 0 : static_cast<std::uint32_t>(std::min(alpha, 1.0f) * 255);
  // Swaps red and blue: 0xFF2A10 at alpha 1 becomes 0xFF102AFF.
  return a << 24 | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

// A filled quad with a colour per corner.
void Quad(ImDrawList* list, ImVec2 a, ImVec2 b, ImVec2 c, ImVec2 d, ImU32 ab, ImU32 cd) {
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  list->PrimReserve(6, 4);
  // Read after PrimReserve, which may start a new vertex offset, and before PrimWriteVtx advances
  // the counter.
  const ImDrawIdx i = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
  list->PrimWriteIdx(i);
  list->PrimWriteIdx(static_cast<ImDrawIdx>(i + 1));
  list->PrimWriteIdx(static_cast<ImDrawIdx>(i + 2));
  list->PrimWriteIdx(i);
  list->PrimWriteIdx(static_cast<ImDrawIdx>(i + 2));
  list->PrimWriteIdx(static_cast<ImDrawIdx>(i + 3));
  list->PrimWriteVtx(a, uv, ab);
  list->PrimWriteVtx(b, uv, ab);
  list->PrimWriteVtx(c, uv, cd);
  list->PrimWriteVtx(d, uv, cd);
}

// Bands from each screen edge to an inner rectangle f of the size inside, fading from outer to inner alpha.
void Ring(ImDrawList* list, float w, float h, std::uint32_t colour, float outer, float inner, float f) {
  const ImU32 co = Packed(colour, outer), ci = Packed(colour, inner);
  // With f = 0.24, a 1000 by 500 screen gets an inner rectangle from (240, 120) to (760, 380).
  const float x0 = f * w, y0 = f * h, x1 = w - f * w, y1 = h - f * h;
  Quad(list, {0, 0}, {w, 0}, {x1, y0}, {x0, y0}, co, ci);
  Quad(list, {w, 0}, {w, h}, {x1, y1}, {x1, y0}, co, ci);
  Quad(list, {w, h}, {0, h}, {x0, y1}, {x1, y1}, co, ci);
  Quad(list, {0, h}, {0, 0}, {x0, y0}, {x0, y1}, co, ci);
  if (inner > 0.003f) list->AddRectFilled({x0, y0}, {x1, y1}, ci);
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

void BattleFx::Sounds(audio::Audio& audio) {
  if (soundsMade) return;
  soundsMade = true;
  struct Made {
    int id;
    std::vector<float> samples;
    float to;
  };
  // The initialisers run in order and share rng, so reordering them changes the noise each sound
  // gets.
  Made made[5] = {
      {91001, Boom(1.5f, 1.0f, rng), 0.95f},
      {91002, ShieldHit(rng), 0.85f},
      {91003, Klaxon(), 0.8f},
      {91004, Beep(), 0.7f},
      {91005, Boom(3.0f, 0.45f, rng), 1.0f},
  };
  for (Made& m : made) {
    Normalise(m.samples, m.to);
    audio.AddWav(m.id, m.samples, kRate);
  }
}

void BattleFx::Event(int event, float s, double time, audio::Audio& audio, render::WorldView& world) {
  Sounds(audio);
  if (events++ < 30)
    core::Log("BATTLEFX: event %d (1 hull 2 shield 3 klaxon 4 breach 5 beep) strength %.2f", event,
              static_cast<double>(s));
  // Guards the table lookups below, since other numbers have no row in kSounds.
  if (event < kHull || event > kBeep) return;

  if (event == kHull) {
    // Taking the maximum means a weak hit cannot reduce a stronger shake still in progress.
    world.shake = std::min(std::max(world.shake, std::min(0.45f + 0.55f * s, 1.0f)), 1.0f);
    flashStart = time;
    flashStrength = 0.22f + 0.28f * s;
    flashTime = 0.28f;
    flashColour = 0xFF2A10;
  } else if (event == kShield) {
    world.shake = std::min(std::max(world.shake, 0.18f + 0.2f * s), 1.0f);
    flashStart = time;
    flashStrength = 0.14f + 0.16f * s;
    flashTime = 0.2f;
    flashColour = 0x5AAAFF;
  } else if (event == kBreach) {
    world.shake = 1;
    flashStart = time;
    flashStrength = 0.6f;
    flashTime = 0.35f;
    flashColour = 0xFFD8A0;
    glowStart = time;
    glowStrength = 0.35f;
    glowTime = 2.5f;
    glowColour = 0xFF2000;
  }

  const EventSound& snd = kSounds[event];
  double& last = lastSound[snd.slot];
  // Repeats in the same slot within 0.22 seconds stay silent, though their shake and flash still
  // apply. The last > 0 test lets the initial -1 through.
  if (!(last > 0 && time - last < 0.22)) {
    last = time;
    audio.PlayWav(snd.id, snd.base + snd.perStrength * s, 0);
  }
  // Only hits prolong the red pulse in Overlay; the klaxon and beep do not.
  if (event == kHull || event == kShield || event == kBreach) lastHit = time;
}

void BattleFx::Test(int event, float s, double time, audio::Audio& audio, render::WorldView& world) {
  active = true;
  // Event leaves redAlert alone, so it is set here; a later Tick overwrites it.
  if (event == kKlaxon) redAlert = true;
  Event(event, s, time, audio, world);
}

void BattleFx::Tick(const net::SpaceContact* ship, bool aboard, double time, audio::Audio& audio,
                    render::WorldView& world) {
  if (!enabled || !ship || !aboard || !ship->hasHull) {
    // Forgets the baseline, so damage taken while readings were unavailable is not reported as a
    // fresh hit.
    primed = false;
    redAlert = false;
    active = enabled && ship && aboard;
    return;
  }
  active = true;
  const int alertNow = static_cast<int>(ship->alert & 3);
  // A first reading or a different ship only sets the baseline. An alert already in force starts
  // the red pulse but sounds no klaxon.
  if (!primed || ship->id != shipId) {
    shipId = ship->id;
    hull = ship->hull;
    shields = ship->shields;
    alert = alertNow;
    primed = true;
    redAlert = alertNow > 1;
    return;
  }

  // Fires once, on the step from positive hull to zero or below. The chain reports one kind of hit
  // per update: breach first, then hull, then shields.
  if (ship->hull <= 0 && hull > 0) {
    Event(kBreach, 1, time, audio, world);
  } else if (const float d = hull - ship->hull; d > 0.05f) {
    // Losing 10 hull gives strength 0.5; 4 or less gives 0.2 and 20 or more gives 1.
    Event(kHull, Clamp(d / 100 * 5, 0.2f, 1), time, audio, world);
  } else {
    float u = 0;
    // Sums only the drops, so a facing that recharges cannot hide a hit on another.
    for (int i = 0; i < 6; ++i) u += std::max(shields[i] - ship->shields[i], 0.0f);
    if (u > 0.05f && u < 600) Event(kShield, Clamp(u / 30, 0.25f, 1), time, audio, world);
  }
  // Compared with the previous level so that the klaxon sounds on entering red alert, not on every
  // update during it.
  if (alertNow > 1 && alert <= 1) Event(kKlaxon, 1, time, audio, world);
  redAlert = alertNow > 1;
  if (ship->hull > 0 && ship->hull <= 25 && time >= nextBeep) {
    Event(kBeep, 1, time, audio, world);
    nextBeep = time + 7;
  }
  hull = ship->hull;
  shields = ship->shields;
  alert = alertNow;
}

void BattleFx::Overlay(ImDrawList* list, float w, float h, double time) {
  if (!enabled || !list || !active) return;
  if (redAlert || time - lastHit < 12) {
    const float t = static_cast<float>(time);
    // Swings between alpha 0.10 and 0.26 every 1.6 seconds, fading to nothing at the inner edge.
    Ring(list, w, h, 0xD00000, 0.1f + 0.16f * (0.5f + 0.5f * std::sin(6.2831855f * t / 1.6f)), 0, 0.24f);
  }
  auto fade = [&](double start, float strength, float tc, std::uint32_t colour) {
    const double dt = time - start;
    // After six time constants only about 0.25% is left; a hull flash with tc 0.28 therefore stops
    // by 1.68 seconds.
    if (dt < 0 || dt > 6 * tc) return;
    float a = static_cast<float>(std::exp(-dt / tc) * strength);
    if (dt < 0.03) a *= static_cast<float>(dt / 0.03);
    if (a > 0.004f) Ring(list, w, h, colour, a, 0.25f * a, 0.3f);
  };
  fade(flashStart, flashStrength, flashTime, flashColour);
  // The glow has its own fields, so a later hit that replaces the flash leaves a breach's longer
  // glow running.
  fade(glowStart, glowStrength, glowTime, glowColour);
}

}  // namespace ui
