// The sound bank: loading the numbered WAV files, added sounds, one-shot voices and loops.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/Audio.h"
#include "core/Log.h"
#include "tests/audio/AudioSupport.h"

namespace fs = std::filesystem;

namespace {

using audio::Audio;

// Makes an empty folder for one test. The process id in the name keeps test programs running side
// by side apart, and leftovers under the same name are deleted first. The path ends in a slash
// because callers append file names directly.
std::string Folder(const std::string& name) {
  fs::path p = fs::path(testing::TempDir()) / ("ovrn_bank_" + name + "_" + std::to_string(getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string() + "/";
}

// n frames of a sine (0.06 radians a frame) at amplitude 0.5 around a DC offset of 0.25, on every channel.
std::vector<float> Tone(int n, int channels) {
  std::vector<float> out;
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < channels; ++c) out.push_back(0.25f + 0.5f * static_cast<float>(std::sin(i * 0.06)));
  return out;
}

// The length SDL's converter gives n mono frames at rate, in 48 kHz samples.
int Converted(int n, int rate) {
  // Silence is enough, since only the length of the result matters. 2205 frames at 22050 Hz come
  // out as about 4800.
  std::vector<float> zeros(n);
  SDL_AudioSpec from{SDL_AUDIO_F32, 1, rate}, to{SDL_AUDIO_F32, 1, 48000};
  Uint8* out = nullptr;
  int len = 0;
  // SDL allocates the output, so it has to be released with SDL_free. A failed conversion returns
  // -1, which no sample count can equal.
  if (!SDL_ConvertAudioSamples(&from, reinterpret_cast<Uint8*>(zeros.data()), n * 4, &to, &out, &len)) return -1;
  SDL_free(out);
  return len / 4;
}

bool LogHas(const std::string& text) {
  for (const std::string& l : core::LogTail(200))
    if (l.find(text) != std::string::npos) return true;
  return false;
}

TEST(Bank, LoadsEveryFormatAtFortyEightKilohertzWithoutDc) {
  struct Row {
    int id, format, bits, channels, rate, frames;
  };
  // Each row lasts a tenth of a second, for example 2205 / 22050 or 4410 / 44100, so all must end
  // up near 4800 samples whatever their format.
  const Row rows[] = {
      {1, 1, 8, 1, 22050, 2205},  {2, 1, 16, 1, 22050, 2205}, {3, 3, 32, 1, 22050, 2205}, {4, 1, 8, 2, 44100, 4410},
      {5, 1, 16, 2, 44100, 4410}, {6, 3, 32, 2, 44100, 4410}, {7, 1, 16, 1, 48000, 4800},
  };
  std::string dir = Folder("formats");
  for (const Row& r : rows)
    test::WriteWav(dir + std::to_string(r.id) + ".wav", r.format, r.bits, r.channels, r.rate,
                   Tone(r.frames, r.channels));
  Audio a;
  a.LoadGame(dir);
  ASSERT_EQ(a.bank.size(), std::size(rows));
  EXPECT_TRUE(LogHas("Audio: 7 of the regular game's sounds"));
  for (const Row& r : rows) {
    const std::vector<float>& s = a.bank[r.id].samples;
    // The exact length depends on SDL's resampler, so it is compared with a direct conversion; the
    // next check then holds it to within 3 samples of the nominal length.
    EXPECT_EQ(static_cast<int>(s.size()), Converted(r.frames, r.rate)) << r.id;
    EXPECT_NEAR(static_cast<double>(s.size()), 4800, 3) << r.id;
    double sum = 0, peak = 0;
    for (float v : s) sum += v, peak = std::max(peak, std::fabs(static_cast<double>(v)));
    EXPECT_NEAR(sum / static_cast<double>(s.size()), 0, 1e-6) << "DC removed, " << r.id;
    EXPECT_NEAR(peak, 0.5, 0.03) << r.id;  // 0.25 + 0.5 sin less its mean of about 0.25
  }
}

// Puts valid sound data under good and bad names, so that a missing id can only come from the
// name, then adds files that fail by their length or content.
TEST(Bank, NamesAndLengthsThatAreSkipped) {
  std::string dir = Folder("names");
  auto good = [&](const std::string& name) { test::WriteWav(dir + name, 1, 16, 1, 22050, Tone(2205, 1)); };
  good("16041.wav");
  good("readme.wav");
  good("-3.wav");
  good("0042.wav");         // read as id 42, and 42.wav does not exist
  good("16050.WAV");        // the pattern is matched case-sensitively
  good("99999999999.wav");  // outside int: skipped, not read as some other id
  good("1215752191.wav");   // what the unchecked conversion would make of it
  good("2147483648.wav");
  // 91 frames at 44100 Hz last about 99.05 samples at 48 kHz and 46 frames at 22050 Hz about
  // 100.1, which puts the two files on either side of the limit.
  test::WriteWav(dir + "2000.wav", 1, 16, 1, 44100, Tone(91, 1));  // converts to 100 samples: left out
  test::WriteWav(dir + "2001.wav", 1, 8, 1, 22050, Tone(46, 1));   // 101 samples: kept
  std::ofstream(dir + "2002.wav", std::ios::binary) << "RIFF junk";
  Audio a;
  a.LoadGame(dir);
  std::vector<int> ids;
  for (const auto& [id, w] : a.bank) ids.push_back(id);
  // The comparison relies on the bank being walked in ascending order of id.
  EXPECT_EQ(ids, (std::vector<int>{2001, 16041, 1215752191}));
  EXPECT_EQ(a.bank[2001].samples.size(), 101u);
  EXPECT_TRUE(LogHas("Audio: 3 of the regular game's sounds"));

  // 99999999999 cut to 32 bits is 1215752191. While the file of that name exists the id is rightly
  // in the bank, so only after its removal would a wrongly converted long name show up.
  fs::remove(dir + "1215752191.wav");
  Audio b;
  b.LoadGame(dir);
  EXPECT_EQ(b.bank.size(), 2u);
  EXPECT_EQ(b.bank.count(1215752191), 0u);

  Audio c;
  // A folder that doesn't exist counts as one without sounds: the bank stays empty and the log
  // line still appears.
  c.LoadGame(dir + "missing/");
  EXPECT_TRUE(c.bank.empty());
  EXPECT_TRUE(LogHas("Audio: 0 of the regular game's sounds"));
}

// The two ways into the bank treat an id that is already taken differently: AddWav leaves the
// present sound alone, while LoadGame overwrites it.
TEST(Bank, AddWavKeepsTheFirstAndLoadGameTheLast) {
  Audio a;  // no stream needed
  a.AddWav(9, std::vector<float>(2205, 0.5f), 22050);
  a.AddWav(9, std::vector<float>(2205, -0.5f), 22050);
  ASSERT_EQ(a.bank.count(9), 1u);
  EXPECT_EQ(static_cast<int>(a.bank[9].samples.size()), Converted(2205, 22050));
  EXPECT_NEAR(a.bank[9].samples[2000], 0.5f, 1e-3) << "the first stays; no DC removal";
  // No samples, or a rate of 0, must not leave even an empty entry behind.
  a.AddWav(10, {}, 22050);
  a.AddWav(11, std::vector<float>(100, 0.5f), 0);
  EXPECT_EQ(a.bank.count(10) + a.bank.count(11), 0u);

  std::string dir = Folder("replace");
  test::WriteWav(dir + "9.wav", 1, 16, 1, 48000, Tone(4800, 1));
  a.LoadGame(dir);
  EXPECT_EQ(a.bank[9].samples.size(), 4800u);
  EXPECT_NEAR(a.bank[9].samples[0], 0.0f, 0.02f) << "replaced by the file (0.25 less its mean)";
}

TEST(Bank, PlayCallsWithoutStreamDoNothing) {
  Audio a;
  a.AddWav(1, std::vector<float>(2205, 0.5f), 22050);
  // The sound is in the bank, so only the lack of a stream can make this return false.
  EXPECT_FALSE(a.PlayWav(1, 1, 0));
  a.Loop(1, 1);
  a.Play(audio::Sfx(9), 1, 0);
  a.Play(audio::Sfx(0), 1, 0);
  EXPECT_TRUE(a.wavVoices.empty());
  EXPECT_TRUE(a.loops.empty());
  EXPECT_TRUE(a.pending.empty());
}

TEST(Bank, PlayWavLimitsAndPans) {
  Audio a;
  // Declared after the mixer so that it is destroyed first: its destructor calls Shutdown on that
  // mixer.
  test::PausedStream s(a);
  ASSERT_TRUE(s.ok);
  a.bank[1].samples.assign(1000, 0.1f);
  EXPECT_FALSE(a.PlayWav(2, 1, 0)) << "missing id";
  // 24 recorded voices may sound at once. One more is dropped, yet the call still returns true, so
  // the result tells whether the sound exists and not whether it was started.
  for (int i = 0; i < 24; ++i) EXPECT_TRUE(a.PlayWav(1, 1, 0));
  EXPECT_TRUE(a.PlayWav(1, 1, 0)) << "a 25th reports the sound as there";
  EXPECT_EQ(a.wavVoices.size(), 24u);

  struct Row {
    float pan, left, right;
  };
  // Pans beyond -1 and 1 act like the ends, the middle plays both sides at full level, and NaN
  // counts as the middle.
  const Row rows[] = {{-5, 1, 0}, {-1, 1, 0}, {0, 1, 1}, {1, 0, 1}, {3, 0, 1}, {5, 0, 1}, {NAN, 1, 1}};
  for (const Row& r : rows) {
    a.wavVoices.clear();
    a.volume = a.effects = 1;
    ASSERT_TRUE(a.PlayWav(1, 0.5f, r.pan));
    float f[2];
    a.Mix(f, 1);
    // The sample 0.1 at volume 0.5 gives 0.05; the mixer multiplies by 1.2 and limits with tanh,
    // so a full side yields tanh(0.06).
    EXPECT_FLOAT_EQ(f[0], std::tanh(0.05f * r.left * 1.2f)) << r.pan;
    EXPECT_FLOAT_EQ(f[1], std::tanh(0.05f * r.right * 1.2f)) << r.pan;
  }
  a.wavVoices.clear();
  ASSERT_TRUE(a.PlayWav(1, NAN, 0));
  EXPECT_EQ(a.wavVoices[0].vol, 0.0f);
}

TEST(Bank, LoopsStartFreezeAndResume) {
  Audio a;
  test::PausedStream s(a);
  ASSERT_TRUE(s.ok);
  std::vector<float>& ramp = a.bank[7].samples;
  // Two seconds of sound, so the position wraps at 96000.
  for (int i = 0; i < 96000; ++i) ramp.push_back(static_cast<float>(i) / 96000);
  a.Loop(8, 1);
  EXPECT_TRUE(a.loops.empty()) << "no such sound";

  // Setting a loop to 0 creates its entry, but mixing doesn't advance it until it has a level to
  // play at.
  a.Loop(7, 0);
  ASSERT_EQ(a.loops.count(7), 1u);
  test::Render(a, 0.5);
  EXPECT_EQ(a.loops[7].pos, 0u) << "a silent new loop is skipped";
  EXPECT_EQ(a.loops[7].level, 0.0f);

  a.Loop(7, 3);  // levels are not clamped
  test::Render(a, 0.5);
  EXPECT_EQ(a.loops[7].pos, 24000u) << "started from sample 0";
  // The level approaches its target exponentially. Half a second is about 1.25 time constants,
  // which gives roughly 2.14 of the 3 asked for.
  EXPECT_NEAR(a.loops[7].level, 3 * (1 - std::exp(-1.2503)), 0.01);

  a.Loop(7, 0);
  // Six seconds are enough for the level to fall from about 2.14 to below 0.0005. From then on the
  // position must hold still.
  test::Render(a, 6);
  const std::uint64_t frozen = a.loops[7].pos;
  EXPECT_LT(frozen, 24000u + 6 * 48000u);
  EXPECT_LT(a.loops[7].level, 0.0005f);
  test::Render(a, 1);
  EXPECT_EQ(a.loops[7].pos, frozen) << "frozen";

  a.Loop(7, 1);
  float f[2];
  a.Mix(f, 1);
  // The remainder covers a loop that froze on its last sample, where the next position is 0.
  EXPECT_EQ(a.loops[7].pos, (frozen + 1) % 96000) << "resumed where it stood";

  // NaN and infinity both become a target of 0; stored as they are, they would spread through the
  // smoothed level into the output.
  a.Loop(7, NAN);
  EXPECT_EQ(a.loops[7].target, 0.0f);
  a.Loop(7, INFINITY);
  EXPECT_EQ(a.loops[7].target, 0.0f);
  for (float v : test::Render(a, 0.2)) ASSERT_TRUE(std::isfinite(v));
}

}  // namespace
