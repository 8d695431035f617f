// The mixer's output for set states, with no stream behind it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "audio/Audio.h"
#include "tests/audio/AudioSupport.h"

namespace {

using audio::Audio;
using test::Channel;
using test::Magnitude;
using test::Peak;
using test::Render;

// The bits of a float near 2.6047e-5, about 1 / 38400: the share of the remaining distance that a
// layer gain covers in one frame, since 0.8 s hold 38400 frames at 48 kHz. Spelling out the bits
// lets GainsGlide compare without a tolerance.
const float kK = std::bit_cast<float>(0x37DA8000u);

// The fixed default seed makes a run repeatable. Fields not set here keep the defaults of Voice.
Audio::Voice MakeVoice(int kind, float vol, float pan = 0, std::uint32_t rng = 12345) {
  Audio::Voice v;
  v.kind = kind;
  v.vol = vol;
  v.pan = pan;
  v.rng = rng;
  return v;
}

TEST(Mix, SceneZeroIsSilentEvenWithAlarmAndWarp) {
  Audio a;
  EXPECT_EQ(a.scene, 0);
  a.alarm = a.warp = true;
  for (float s : Render(a, 1.0)) ASSERT_EQ(s, 0.0f);
  // The gains themselves must stay at 0, not just the output; a gain that rose unheard would
  // already be up when the scene changes.
  EXPECT_EQ(a.alarmGain, 0.0f);
  EXPECT_EQ(a.warpGain, 0.0f);
}

// Each ambience scene's layer, already faded in: its strongest components sit at its oscillators' frequencies,
// also with phases as they stand after ten hours of play.
TEST(Mix, AmbiencePeaks) {
  struct Row {
    int scene;
    double hours;
    std::vector<double> hz;
  };
  const Row rows[] = {
      {1, 0, {55, 82.4, 110.55}},  {3, 0, {50, 100.3, 150.7}},  {4, 0, {38}},
      {1, 10, {55, 82.4, 110.55}}, {3, 10, {50, 100.3, 150.7}}, {4, 10, {38}},
  };
  for (const Row& r : rows) {
    Audio a;
    a.scene = r.scene;
    a.layerGain[r.scene - 1] = 1;
    const double secs = r.hours * 3600;
    // A phase in radians per Hz: f * step is what an oscillator at f Hz has gathered after secs.
    // At 55 Hz, ten hours give about 1.24e7 rad, where neighbouring floats are 1 rad apart, so
    // single precision could no longer hold the tone.
    const double step = 6.2831855 * secs;
    a.clock = secs;
    // Puts the next chirp out of reach; otherwise the clock at 36000 s would make one due and blur
    // the spectrum.
    a.nextChirp = 1e12;
    a.dronePhase = {55 * step, 82.4 * step};
    a.humPhase = {50 * step, 100.3 * step, 150.7 * step};
    a.spacePhase = 38 * step;
    std::vector<float> out = Render(a, 2.5);
    // Skips the first 0.5 s and keeps 2 s, up to the last of the 120000 frames.
    std::vector<float> left = Channel(out, 0, 24000, 24000 + 96000);
    for (double f : r.hz) {
      const double p = Peak(left, f - 6, f + 6);
      EXPECT_NEAR(p, f, 0.2) << "scene " << r.scene << " after " << r.hours << " h";
      EXPECT_GT(Magnitude(left, f), 5 * Magnitude(left, f + 5)) << "scene " << r.scene << " " << f << " Hz";
      EXPECT_GT(Magnitude(left, f), 5 * Magnitude(left, f - 5)) << "scene " << r.scene << " " << f << " Hz";
    }
  }
}

// Two mixers in the same state but for one change: the pre-clip sums differ by exactly that change.
double PreClip(float s) { return std::atanh(static_cast<double>(s)); }

TEST(Mix, LoopSixteenTenDucksTheShipHumEvenAtLevelZero) {
  Audio plain, ducked;
  for (Audio* a : {&plain, &ducked}) {
    a->scene = 3;
    a->layerGain[2] = 1;
    a->nextChirp = 1e12;
  }
  ducked.bank[16010].samples.assign(4800, 0.5f);
  // Only the sample pointer is set, so the loop stays at level 0. The duck must depend on the loop
  // being there, not on how loud it is.
  ducked.loops[16010].samples = &ducked.bank[16010].samples;
  std::vector<float> p = Render(plain, 0.5), d = Render(ducked, 0.5);
  int checked = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    // Near a zero crossing the ratio of two tiny floats is mostly rounding error.
    if (std::fabs(p[i]) < 1e-3f) continue;
    ASSERT_NEAR(PreClip(d[i]) / PreClip(p[i]), 0.45, 1e-3) << i;
    ++checked;
  }
  // Half a second gives 48000 values over both channels; the floor keeps the skip above from
  // emptying the test.
  EXPECT_GT(checked, 40000);
  EXPECT_EQ(ducked.loops[16010].pos, 0u) << "a loop at level 0 is skipped";
}

// The alarm alone (the difference from the same mixer without it): a 420 to 940 Hz sweep over 0.9 s, then 0.6 s
// of silence, every 1.5 s; with its phase as after ten hours it sounds the same.
TEST(Mix, AlarmSweep) {
  // Renders two mixers that differ only in the alarm and subtracts them before the clip, so the
  // ship hum cancels. kp sets the alarm's starting phase, and alarmGain starts at 1 to leave out
  // the fade.
  auto isolated = [](double kp) {
    Audio on, off;
    for (Audio* a : {&on, &off}) {
      a->scene = 3;
      a->nextChirp = 1e12;
      a->kp = kp;
    }
    on.alarm = true;
    on.alarmGain = 1;
    std::vector<float> x = Render(on, 3.0), y = Render(off, 3.0);
    std::vector<double> d(x.size() / 2);
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = PreClip(x[2 * i]) - PreClip(y[2 * i]);
    return d;
  };
  std::vector<double> d = isolated(0);
  for (std::size_t i = 0; i < d.size(); ++i) {
    // Frame i is heard at clock (i + 1) / 48000, and x is its place in the 1.5 s cycle. The 1 ms
    // margins below keep rounding at the edges of the silence out of the check.
    const double t = static_cast<double>(i + 1) / 48000, x = std::fmod(t, 1.5);
    if (x > 0.901 && x < 1.499) { ASSERT_EQ(d[i], 0.0) << "silent at " << t; }
  }
  auto crossings = [](const std::vector<double>& d, double from, double to) {
    int n = 0;
    for (std::size_t i = static_cast<std::size_t>(from * 48000); i + 1 < static_cast<std::size_t>(to * 48000); ++i)
      if ((d[i] < 0) != (d[i + 1] < 0)) ++n;
    return n;
  };
  for (double period : {0.0, 1.5}) {
    for (double x = 0.05; x < 0.85; x += 0.1) {
      // Two crossings make a cycle, and the integer division drops a half one, so the result moves
      // in steps of 20 Hz, within the tolerance of 25. At x = 0.05 about 463 Hz is expected: 46
      // crossings give 23 cycles, or 460 Hz.
      const double hz = crossings(d, period + x, period + x + 0.05) / 2 / 0.05;
      EXPECT_NEAR(hz, 420 + 520 * (x + 0.025) / 0.9, 25) << "at " << x << " s into the sweep";
    }
  }
  std::vector<double> late = isolated(6.2831855 * 700 * 36000);
  // The sweep averages 680 Hz over these 0.8 s, so about 1088 crossings are expected. A phase that
  // lost precision at 1.6e8 rad would change the count.
  const int now = crossings(d, 0.05, 0.85), later = crossings(late, 0.05, 0.85);
  EXPECT_GT(now, 800);
  EXPECT_NEAR(later, now, now * 0.02);
}

TEST(Mix, AlarmAndWarpSoundOnlyAboardAndInSpace) {
  for (int scene = 0; scene <= 5; ++scene) {
    Audio a;
    a.scene = scene;
    a.alarm = a.warp = true;
    Render(a, 1.0);
    const bool on = scene == 3 || scene == 4;
    if (on) {
      EXPECT_GT(a.alarmGain, 0.99f) << scene;
      // Warp glides with the 0.8 s constant of the layers, so 1 s gives 1 - exp(-1 / 0.8), about
      // 0.71. The alarm's 0.2 s constant gives 1 - exp(-5), about 0.993.
      EXPECT_NEAR(a.warpGain, 1 - std::exp(-1.25), 0.01) << scene;
    } else {
      EXPECT_EQ(a.alarmGain, 0.0f) << scene;
      EXPECT_EQ(a.warpGain, 0.0f) << scene;
    }
  }
}

TEST(Mix, GainsGlide) {
  Audio a;
  a.scene = 1;
  float f[2];
  a.Mix(f, 1);
  EXPECT_EQ(a.layerGain[0], kK);
  EXPECT_EQ(a.layerGain[1], 0.0f);

  // Ground to ship: wind fades out and hum in, 1 - 1/e after 0.8 s; the alarm four times faster.
  Audio b;
  b.scene = 3;
  b.layerGain[1] = 1;
  b.alarm = true;
  Render(b, 0.2);
  EXPECT_NEAR(b.alarmGain, 1 - std::exp(-1.0), 0.003);
  Render(b, 0.6);
  EXPECT_NEAR(b.layerGain[2], 1 - std::exp(-1.0), 0.003);
  EXPECT_NEAR(b.layerGain[1], std::exp(-1.0), 0.003);
  b.alarm = false;
  // The alarm has had 0.8 s to rise and is near 0.98, not 1, so the decay is measured from where
  // it really starts.
  const float from = b.alarmGain;
  Render(b, 0.2);
  EXPECT_NEAR(b.alarmGain, from * std::exp(-1.0), 0.003);
}

TEST(Mix, MuteGivesExactZerosWhileEverythingRuns) {
  Audio a;
  a.scene = 3;
  a.alarm = true;
  a.mute = true;
  a.bank[5].samples.assign(48000, 0.5f);
  a.wavVoices.push_back({&a.bank[5].samples, 0, 1, 0});
  a.loops[5] = {&a.bank[5].samples, 0, 1, 1};
  a.voices = {MakeVoice(0, 1), MakeVoice(8, 1)};
  // 0.3 s are 14400 frames, fewer than the 48000 samples in the bank, so neither the voice nor the
  // loop reaches its end and both positions equal the frame count.
  for (float s : Render(a, 0.3)) ASSERT_EQ(s, 0.0f);
  ASSERT_EQ(a.voices.size(), 1u) << "the click ended";
  EXPECT_NEAR(a.voices[0].age, 0.3, 1e-4);
  EXPECT_EQ(a.wavVoices[0].pos, 14400u);
  EXPECT_EQ(a.loops[5].pos, 14400u);
  EXPECT_GT(a.layerGain[2], 0.3f);
  EXPECT_GT(a.alarmGain, 0.7f);
}

TEST(Mix, LoudSumIsBoundedByTheClip) {
  Audio a;
  a.scene = 3;
  a.alarm = a.warp = true;
  a.volume = a.effects = a.ambience = 1;
  a.layerGain = {0, 0, 1, 0};
  for (int i = 0; i < 5; ++i) {
    std::vector<float>& s = a.bank[100 + i].samples;
    // Square waves at full scale with half periods of 20 to 24 samples, so the loops drift against
    // each other instead of repeating one sum.
    for (int j = 0; j < 48000; ++j) s.push_back((j / (20 + i)) % 2 ? 1.0f : -1.0f);
    a.loops[100 + i] = {&s, 0, 3, 3};
  }
  for (int i = 0; i < 24; ++i) {
    a.voices.push_back(MakeVoice(i % 10, 4, 0, 7 + i));
    a.wavVoices.push_back({&a.bank[100 + i % 5].samples, 0, 1, i % 2 ? 0.3f : -0.3f});
  }
  int saturated = 0;
  for (float s : Render(a, 1.0)) {
    ASSERT_TRUE(std::isfinite(s));
    ASSERT_LE(std::fabs(s), 1.0f);
    // tanh passes 0.99 only when the sum before it exceeds about 2.65.
    saturated += std::fabs(s) > 0.99f;
  }
  EXPECT_GT(saturated, 10000) << "the load was loud";
}

TEST(Mix, PendingVoicesFillUpTo24) {
  Audio a;
  for (int i = 0; i < 20; ++i) a.voices.push_back(MakeVoice(8, 0.01f));
  // Different volumes show which entries were taken: with 20 voices playing only the first four
  // fit, 0.1 to 0.4, and the other 26 are dropped rather than kept for the next call.
  for (int i = 0; i < 30; ++i) a.pending.push_back(MakeVoice(8, 0.1f * static_cast<float>(i + 1)));
  float f[2];
  a.Mix(f, 1);
  ASSERT_EQ(a.voices.size(), 24u);
  EXPECT_TRUE(a.pending.empty());
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(a.voices[20 + i].vol, 0.1f * static_cast<float>(i + 1));
}

// Aboard, a chirp now and then: not before 4 s, then 3 to 13 s apart, panned within 0.8; never elsewhere.
TEST(Mix, ChirpsAboardOnly) {
  for (int scene : {1, 2, 3, 4}) {
    Audio a;
    a.scene = scene;
    a.layerGain[scene - 1] = 1;
    std::vector<double> at;
    double next = a.nextChirp;
    std::vector<float> buf(2 * 480);
    for (int b = 0; b < 100 * 60; ++b) {
      a.Mix(buf.data(), 480);
      // A changed nextChirp marks a chirp that started in this 10 ms block. The clock is read
      // after the block, so times can be a block late, which the tolerances below allow for.
      if (a.nextChirp != next) {
        next = a.nextChirp;
        at.push_back(a.clock);
        ASSERT_FALSE(a.voices.empty());
        const Audio::Voice& c = a.voices.back();
        EXPECT_EQ(c.kind, 10);
        EXPECT_FLOAT_EQ(c.vol, 0.4f);
        EXPECT_LE(std::fabs(c.pan), 0.8f);
      }
    }
    if (scene != 3) {
      EXPECT_TRUE(at.empty()) << "scene " << scene;
      continue;
    }
    ASSERT_GE(at.size(), 4u);
    EXPECT_GE(at[0], 4.0);
    EXPECT_LT(at[0], 4.02);
    for (std::size_t i = 1; i < at.size(); ++i) {
      EXPECT_GE(at[i] - at[i - 1], 3.0 - 0.012);
      EXPECT_LE(at[i] - at[i - 1], 13.0 + 0.012);
    }
  }
}

// The pan law on the effects bus, for voices the play calls have already clamped.
TEST(Mix, PanLaw) {
  for (float pan : {-1.0f, -0.5f, 0.0f, 0.25f, 1.0f}) {
    Audio a;
    a.volume = a.effects = 1;
    a.bank[1].samples.assign(100, 0.1f);
    a.wavVoices.push_back({&a.bank[1].samples, 0, 1, pan});
    float f[2];
    a.Mix(f, 1);
    // Panning only turns down the far side and does not raise the near one: at 0.25 the left sum
    // is 0.1 * 0.75 * 1.2 = 0.09 and the right stays at 0.12, as in the centre.
    EXPECT_FLOAT_EQ(f[0], std::tanh(0.1f * (1 - std::max(pan, 0.0f)) * 1.2f)) << pan;
    EXPECT_FLOAT_EQ(f[1], std::tanh(0.1f * (1 + std::min(pan, 0.0f)) * 1.2f)) << pan;
  }
}

// A non-finite level or loop value is taken as 0 instead of poisoning every later sample.
TEST(Mix, NonFiniteValuesAreTakenAsZero) {
  Audio a;
  a.scene = 3;
  a.bank[1].samples.assign(4800, 0.25f);
  a.loops[1] = {&a.bank[1].samples, 0, NAN, 1};
  a.loops[2] = {&a.bank[1].samples, 0, 1, INFINITY};
  a.volume = NAN;
  for (float s : Render(a, 0.1)) ASSERT_EQ(s, 0.0f);
  a.volume = 1;
  // With the effects bus taken as 0, what sounds now is the ambience, which also shows that the
  // NaN volume of the first render left no damage in the mixer's state.
  a.effects = INFINITY;
  a.ambience = 1;
  bool sound = false;
  for (float s : Render(a, 0.1)) {
    ASSERT_TRUE(std::isfinite(s));
    sound |= s != 0;
  }
  EXPECT_TRUE(sound);
  EXPECT_TRUE(std::isfinite(a.loops[1].level));
  EXPECT_TRUE(std::isfinite(a.loops[2].level));
}

}  // namespace
