// Mixing allocates nothing once its lists have grown: every allocation of this program is counted.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "audio/Audio.h"

#include "tests/support/CountingNew.h"

namespace {
// The counters belong to the replaced operator new. Counting is switched on just around the
// measured stretch.
std::atomic<bool>& g_counting = test::g_countNew;
std::atomic<long>& g_allocs = test::g_newCount;
}  // namespace

namespace {

using audio::Audio;

TEST(MixAlloc, NoAllocationPerBufferAfterWarmUp) {
  Audio a;
  a.scene = 3;
  a.alarm = a.warp = true;
  a.layerGain[2] = 1;
  for (int i = 0; i < 5; ++i) {
    a.bank[i + 1].samples.assign(24000, 0.1f);
    // Each loop points into the bank's samples, so the bank must not lose these entries while
    // mixing goes on.
    a.loops[i + 1] = {&a.bank[i + 1].samples, 0, 1, 1};
  }
  // A stream of its own to take the callback's output.
  SDL_AudioSpec spec{SDL_AUDIO_F32, 2, 48000};
  SDL_AudioStream* sink = SDL_CreateAudioStream(&spec, &spec);
  ASSERT_NE(sink, nullptr);

  // Tops the lists up to 24 synthesised and 24 recorded voices and rewinds the recorded ones, so
  // that every buffer is mixed under full load. These refills are counted too and must fit in the
  // room the lists already have.
  auto load = [&] {
    std::lock_guard<std::mutex> lock(a.mutex);
    while (a.voices.size() + a.pending.size() < 24) {
      Audio::Voice v;
      v.kind = static_cast<int>(a.pending.size() % 11);
      v.vol = 0.3f;
      v.rng = 99;
      a.pending.push_back(v);
    }
    for (auto& w : a.wavVoices) w.pos = 0;
    while (a.wavVoices.size() < 24) a.wavVoices.push_back({&a.bank[1].samples, 0, 0.2f, 0});
  };
  auto run = [&](int buffers) {
    for (int b = 0; b < buffers; ++b) {
      load();
      Audio::Callback(&a, sink, 480 * 8 + 5, 480 * 8);  // rounded down to whole frames
      // Emptied each time so that the queued output doesn't pile up over the run.
      SDL_ClearAudioStream(sink);
    }
  };
  run(1000);  // warm-up, past the first chirp
  // The warm-up of 1000 buffers, 10 seconds of sound, has let the lists reach their full size, so
  // the count starts from zero here.
  g_allocs = 0;
  g_counting = true;
  run(500);
  for (int b = 0; b < 200; ++b) {
    float buf[2 * 256];
    a.Mix(buf, 256);
  }
  // Switched off before the check, since gtest may allocate on its own.
  g_counting = false;
  EXPECT_EQ(g_allocs.load(), 0);
  SDL_DestroyAudioStream(sink);
}

TEST(MixAlloc, CallbackPutsWholeFramesAndIgnoresTinyRequests) {
  Audio a;
  SDL_AudioSpec spec{SDL_AUDIO_F32, 2, 48000};
  SDL_AudioStream* sink = SDL_CreateAudioStream(&spec, &spec);
  ASSERT_NE(sink, nullptr);
  // A stereo float frame takes 8 bytes, so 7 bytes hold none: nothing is put and the clock stands
  // still.
  Audio::Callback(&a, sink, 7, 7);
  EXPECT_EQ(SDL_GetAudioStreamAvailable(sink), 0);
  EXPECT_EQ(a.clock, 0.0);
  // 807 bytes hold 100 whole frames: 800 bytes go out, through a buffer of 200 floats, and the
  // clock advances by 100 / 48000 seconds.
  Audio::Callback(&a, sink, 8 * 100 + 7, 8 * 100 + 7);
  EXPECT_EQ(SDL_GetAudioStreamAvailable(sink), 800);
  EXPECT_EQ(a.mixBuffer.size(), 200u);
  EXPECT_NEAR(a.clock, 100 / 48000.0, 1e-9);
  SDL_DestroyAudioStream(sink);
}

}  // namespace
