// The sound effects: which recorded sound each tries, the synthesised voices, their lengths and sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/Audio.h"
#include "tests/audio/AudioSupport.h"

namespace {

using audio::Audio;
using audio::Sfx;

// Holds each nonzero id of kEffects, so that a test can offer all recordings except the one an
// effect wants.
const int kAllRecorded[] = {16006, 16007, 16020, 16035, 16038, 16041, 16055, 16060, 16064, 16066};

struct Effect {
  int effect;
  float volume;
  int id;  // recorded sound tried, 0 none
  // Scales the volume of the recorded sound only; the synthesised voice gets the volume as passed
  // to Play.
  float factor;
  double seconds;
};
// Effect 6 is listed twice because its recording depends on the volume: 16007 at 0.5 and 16066 at
// 0.51. Effects 9 to 11 have no recording and are synthesised in both passes.
const Effect kEffects[] = {
    {0, 0.7f, 16041, 0.45f, 0.05}, {1, 0.7f, 16035, 1, 0.22},    {2, 0.7f, 16038, 1, 0.2},
    {3, 0.7f, 16020, 1, 0.6},      {4, 0.7f, 16064, 0.6f, 0.75}, {5, 0.7f, 16006, 0.8f, 0.7},
    {6, 0.5f, 16007, 0.8f, 2.2},   {6, 0.51f, 16066, 0.8f, 2.2}, {7, 0.7f, 16060, 0.9f, 2.4},
    {8, 0.7f, 16055, 1, 2.2},      {9, 0.7f, 0, 0, 2.6},         {10, 0.7f, 0, 0, 0.18},
    {11, 0.7f, 0, 0, 0.5},
};

void ClearVoices(Audio& a) {
  a.voices.clear();
  a.pending.clear();
  a.wavVoices.clear();
}

// Plays each effect twice: once with only its own recording in the bank, and once with every other
// recording but that one. The second pass shows that an effect falls back to synthesis and never
// borrows another effect's recording.
TEST(Effects, RecordedSoundTriedFirstElseSynthesised) {
  Audio a;
  test::PausedStream s(a);
  ASSERT_TRUE(s.ok);
  for (const Effect& e : kEffects) {
    // Only the sound this effect tries is in the bank: it plays at the table's volume.
    a.bank.clear();
    if (e.id) a.bank[e.id].samples.assign(500, 0.1f);
    // Recorded voices point at samples in the bank, which has just been cleared, so they must be
    // gone before anything is mixed again.
    ClearVoices(a);
    a.Play(Sfx(e.effect), e.volume, 0.5f);
    if (e.id) {
      ASSERT_EQ(a.wavVoices.size(), 1u) << e.effect;
      EXPECT_EQ(a.wavVoices[0].samples, &a.bank[e.id].samples);
      // Effect 0 at volume 0.7 plays its recording at 0.45 * 0.7 = 0.315.
      EXPECT_FLOAT_EQ(a.wavVoices[0].vol, e.factor * e.volume) << e.effect;
      EXPECT_FLOAT_EQ(a.wavVoices[0].pan, 0.5f);
      EXPECT_TRUE(a.pending.empty());
    }
    // Every other recorded sound is there but this one: synthesised, at the volume as given.
    a.bank.clear();
    for (int id : kAllRecorded)
      if (id != e.id) a.bank[id].samples.assign(500, 0.1f);
    ClearVoices(a);
    a.Play(Sfx(e.effect), e.volume, 0.5f);
    EXPECT_TRUE(a.wavVoices.empty()) << e.effect;
    ASSERT_EQ(a.pending.size(), 1u) << e.effect;
    EXPECT_EQ(a.pending[0].kind, e.effect);
    EXPECT_FLOAT_EQ(a.pending[0].vol, e.volume);
    EXPECT_FLOAT_EQ(a.pending[0].pan, 0.5f);
    // A new voice starts with its age, phases and filter states at zero; what an earlier voice
    // left must not carry over.
    EXPECT_EQ(a.pending[0].age, 0.0);
    EXPECT_EQ(a.pending[0].phase + a.pending[0].phase2 + a.pending[0].lp1 + a.pending[0].lp2, 0.0f);
  }
}

TEST(Effects, SeedsPendingLimitAndPan) {
  Audio a;
  test::PausedStream s(a);
  ASSERT_TRUE(s.ok);
  // Two placeholder voices make the voice count in the seed formula nonzero, so both of its terms
  // are tested.
  a.voices.resize(2);
  a.Play(Sfx(3), 1, 0);
  a.Play(Sfx(3), 1, 3);
  ASSERT_EQ(a.pending.size(), 2u);
  // The seed mixes the number of pending voices with the number of playing ones. Two equal effects
  // started before the same buffer therefore get different noise, as the first sees 0 pending and
  // the second 1.
  EXPECT_EQ(a.pending[0].rng, (0u * 7919u + 2u * 104729u + 1u) ^ 0x9E3779B9u);
  EXPECT_EQ(a.pending[1].rng, (1u * 7919u + 2u * 104729u + 1u) ^ 0x9E3779B9u);
  EXPECT_EQ(a.pending[1].pan, 1.0f) << "pan 3 is stored as 1";
  a.voices.clear();
  // Mixing moves pending voices into the playing list. 0.3 seconds is half of effect 3's length,
  // so both are still there to compare.
  test::Render(a, 0.3);
  ASSERT_EQ(a.voices.size(), 2u);
  EXPECT_NE(a.voices[0].lp2, a.voices[1].lp2) << "two identical swooshes differ";

  ClearVoices(a);
  for (int i = 0; i < 40; ++i) a.Play(Sfx(9), 1, 0);
  EXPECT_EQ(a.pending.size(), 33u) << "the 34th and later are dropped";

  ClearVoices(a);
  // NaN for volume or pan is stored as 0, and the voice is still queued.
  a.Play(Sfx(10), NAN, NAN);
  ASSERT_EQ(a.pending.size(), 1u);
  EXPECT_EQ(a.pending[0].vol, 0.0f);
  EXPECT_EQ(a.pending[0].pan, 0.0f);
}

TEST(Effects, PanOfThreeSoundsOnlyOnTheRight) {
  Audio a;
  test::PausedStream s(a);
  ASSERT_TRUE(s.ok);
  a.volume = a.effects = 1;
  a.Play(Sfx(9), 1, 3);
  double right = 0;
  // Mixes a frame at a time and demands an exact 0 on the left, which holds only if pan 3 is cut
  // to 1; an unclamped value would leak into that side.
  for (std::size_t i = 0; i < 48000; ++i) {
    float f[2];
    a.Mix(f, 1);
    ASSERT_EQ(f[0], 0.0f);
    right += std::fabs(f[1]);
  }
  EXPECT_GT(right, 100);
}

// Each voice ends at the end of the first buffer in which its age passed its effect's length.
TEST(Effects, VoicesEndAfterTheirDuration) {
  for (const Effect& e : kEffects) {
    Audio a;
    Audio::Voice v;
    v.kind = e.effect;
    v.vol = 1;
    v.rng = 77;
    a.voices.push_back(v);
    // Buffers of 48 frames last 1 ms, so a voice is seen to end at most 1 ms late. That is why the
    // upper limit below allows 1.1 ms.
    float buf[2 * 48];
    int frames = 0;
    bool silent = true;
    // The cap of 4 seconds ends the loop if a voice never stops; the longest effect lasts 2.6.
    while (!a.voices.empty() && frames < 48000 * 4) {
      a.Mix(buf, 48);
      frames += 48;
      for (float f : buf) silent &= f == 0;
    }
    const double t = frames / 48000.0;
    EXPECT_GE(t, e.seconds) << e.effect;
    EXPECT_LE(t, e.seconds + 0.0011) << e.effect;
    // Effect 11 is the one that must give pure silence for its whole length; any other has to
    // sound at some point.
    EXPECT_EQ(silent, e.effect == 11) << e.effect;
  }
}

// The main frequency of a voice alone over a stretch of its life.
TEST(Effects, DominantFrequencies) {
  struct Row {
    int effect;
    double from, to;  // seconds of the voice's age
    double lo, hi;    // searched band
    double hz, tol;
  };
  // The stretches stay clear of note changes: effect 1 is measured from 5 to 85 ms and from 105 to
  // 200 ms, on either side of its pause.
  const Row rows[] = {
      {0, 0.0, 0.02, 1000, 4000, 2600, 30},   {1, 0.005, 0.085, 500, 3000, 1320, 15},
      {1, 0.105, 0.2, 500, 3000, 1762.2, 15}, {2, 0.005, 0.085, 300, 2000, 660, 15},
      {2, 0.105, 0.19, 300, 2000, 881.1, 15}, {3, 0.515, 0.6, 40, 300, 90, 12},
      {5, 0.4, 0.65, 300, 3000, 1060, 10},    {8, 1.0, 1.2, 60, 400, 150, 3},
      {9, 0.3, 1.3, 900, 1300, 1046, 3},      {10, 0.004, 0.016, 1000, 5000, 1933, 120},
  };
  for (const Row& r : rows) {
    Audio a;
    a.volume = a.effects = 1;
    Audio::Voice v;
    v.kind = r.effect;
    v.vol = 1;
    v.rng = 0x9E3779B8u;
    a.voices.push_back(v);
    std::vector<float> out = test::Render(a, r.to + 0.01, 48);
    std::vector<float> x;
    // Undoes the mixer's output stage, tanh of 1.2 times the signal, to get the voice back without
    // the overtones that the limiter adds. The index 2 * i picks the left channel.
    for (std::size_t i = static_cast<std::size_t>(r.from * 48000); i < static_cast<std::size_t>(r.to * 48000); ++i)
      x.push_back(static_cast<float>(std::atanh(static_cast<double>(out[2 * i])) / 1.2));
    EXPECT_NEAR(test::Peak(x, r.lo, r.hi), r.hz, r.tol) << "effect " << r.effect << " from " << r.from;
  }

  // Effect 1's two notes are apart: silence from 88 to 100 ms.
  Audio a;
  Audio::Voice v;
  v.kind = 1;
  v.vol = 1;
  a.voices.push_back(v);
  std::vector<float> out = test::Render(a, 0.12, 48);
  // At 48 samples a millisecond this runs from 88.5 to 100 ms. The checks after it look at 87.5
  // and 100.2 ms, so the pause can be neither longer nor shifted.
  for (std::size_t i = 4248; i < 4800; ++i) EXPECT_EQ(out[2 * i], 0.0f) << i;
  EXPECT_NE(out[2 * 4200], 0.0f);
  EXPECT_NE(out[2 * 4810], 0.0f);
}

}  // namespace
