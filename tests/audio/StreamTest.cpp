// The mixer on a real SDL stream: the "disk" driver records the device stream to a file, the "dummy" driver
// plays in real time into nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio/Audio.h"
#include "core/Log.h"
#include "tests/audio/AudioSupport.h"
#include "tests/support/Program.h"

namespace fs = std::filesystem;

namespace {

using audio::Audio;
using test::Channel;
using test::Magnitude;

constexpr int kBufferFrames = 480;
constexpr std::size_t kFrameBytes = 8;

class Stream : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* h :
         {SDL_HINT_AUDIO_DRIVER, SDL_HINT_AUDIO_DISK_OUTPUT_FILE, SDL_HINT_AUDIO_DISK_TIMESCALE, SDL_HINT_AUDIO_FORMAT,
          SDL_HINT_AUDIO_CHANNELS, SDL_HINT_AUDIO_FREQUENCY, SDL_HINT_AUDIO_DEVICE_SAMPLE_FRAMES})
      SDL_ResetHint(h);
    dir_ = fs::path(testing::TempDir()) / ("ovrn_stream_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    test::QuitAudio();
    if (!HasFailure()) fs::remove_all(dir_);
  }
  void Disk(const std::string& file) {
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "disk");
    SDL_SetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, file.c_str());
    SDL_SetHint(SDL_HINT_AUDIO_DISK_TIMESCALE, "1");
    SDL_SetHint(SDL_HINT_AUDIO_FORMAT, "F32");
    SDL_SetHint(SDL_HINT_AUDIO_CHANNELS, "2");
    SDL_SetHint(SDL_HINT_AUDIO_FREQUENCY, "48000");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_SAMPLE_FRAMES, std::to_string(kBufferFrames).c_str());
  }
  fs::path dir_;
};

std::size_t Size(const std::string& path) {
  std::error_code ec;
  const auto n = fs::file_size(path, ec);
  return ec ? 0 : static_cast<std::size_t>(n);
}

// The file's size once it has grown past at least bytes (whole frames).
std::size_t WaitFor(const std::string& path, std::size_t bytes) {
  test::WaitUntil([&] { return Size(path) >= bytes; }, std::chrono::seconds(60));
  return Size(path) / kFrameBytes * kFrameBytes;
}

std::vector<float> Samples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> out(bytes.size() / 4);
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

bool LogHas(const std::string& text) {
  for (const std::string& l : core::LogTail(200))
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// The chime's two notes in 5 ms windows of the left channel.
std::vector<double> Chime(const std::vector<float>& st, std::size_t from, std::size_t to) {
  std::vector<double> out;
  for (std::size_t w = from; w + 240 <= to; w += 240) {
    std::vector<float> x = Channel(st, 0, w, w + 240);
    out.push_back(std::max(Magnitude(x, 1320), Magnitude(x, 1762.2)));
  }
  return out;
}

TEST_F(Stream, DiskRecordsTheMix) {
  const std::string file = (dir_ / "out.raw").string();
  Disk(file);
  Audio a;
  ASSERT_TRUE(a.Init());
  EXPECT_TRUE(LogHas("Audio: 48 kHz stereo, synthesised effects"));
  {
    std::lock_guard<std::mutex> lock(a.mutex);
    a.scene = 3;
    a.layerGain[2] = 1;
    a.nextChirp = 1e12;
  }
  const std::size_t f0 = WaitFor(file, 48000 * kFrameBytes * 3 / 2);

  // The ship hum, recorded at 48 kHz: its partials sit where the mixer made them.
  std::vector<float> st = Samples(file);
  for (float s : st) ASSERT_TRUE(std::isfinite(s) && std::fabs(s) <= 1);
  std::vector<float> left = Channel(st, 0, f0 / kFrameBytes - 48000, f0 / kFrameBytes);
  for (double hz : {50.0, 100.3}) {
    EXPECT_GT(Magnitude(left, hz), 4 * Magnitude(left, hz + 7)) << hz;
    EXPECT_GT(Magnitude(left, hz), 4 * Magnitude(left, hz - 7)) << hz;
  }

  // A chime adds a burst of about 0.22 s. Sizes read before and after each change bound the buffer that saw it.
  const std::size_t at = Size(file) / kFrameBytes;
  a.Play(audio::Sfx(1), 1, 0);
  const std::size_t played = Size(file) / kFrameBytes;
  const std::size_t end = WaitFor(file, (played + 48000 * 6 / 10) * kFrameBytes) / kFrameBytes;
  st = Samples(file);
  std::vector<double> before = Chime(st, at - 24000, at), after = Chime(st, at, end);
  double calm = 0;
  for (double r : before) calm = std::max(calm, r);
  // The burst: from the first loud window to the last one before a gap longer than the chime's 12 ms pause.
  int first = -1, last = -1;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (after[i] <= 1.5 * calm) continue;
    if (first < 0) first = last = static_cast<int>(i);
    if (static_cast<int>(i) - last > 4) break;
    last = static_cast<int>(i);
  }
  ASSERT_GE(first, 0) << "no burst";
  EXPECT_LE(static_cast<std::size_t>(first) * 240, played - at + 2 * kBufferFrames) << "it starts with a next buffer";
  EXPECT_NEAR((last - first + 1) * 240 / 48000.0, 0.22, 0.03);

  // Mute: zeros from the next buffer on.
  const std::size_t loud = Size(file) / kFrameBytes;
  a.mute = true;
  const std::size_t muted = Size(file) / kFrameBytes;
  const std::size_t mutedEnd = WaitFor(file, (muted + 14400) * kFrameBytes) / kFrameBytes;
  st = Samples(file);
  bool loudBefore = false;
  for (std::size_t i = loud - 4800; i < loud; ++i) loudBefore |= st[2 * i] != 0;
  EXPECT_TRUE(loudBefore);
  for (std::size_t i = muted + 2 * kBufferFrames; i < mutedEnd; ++i) {
    ASSERT_EQ(st[2 * i], 0.0f) << i - muted << " frames after muting";
    ASSERT_EQ(st[2 * i + 1], 0.0f);
  }

  // Half the master level, half the output.
  a.mute = false;
  const std::size_t full = WaitFor(file, Size(file) + 4800 * kFrameBytes) / kFrameBytes;
  const std::size_t fullEnd = WaitFor(file, (full + 24000) * kFrameBytes) / kFrameBytes;
  a.volume = 0.4f;
  const std::size_t half = WaitFor(file, Size(file) + 4800 * kFrameBytes) / kFrameBytes;
  const std::size_t halfEnd = WaitFor(file, (half + 24000) * kFrameBytes) / kFrameBytes;
  st = Samples(file);
  const double ratio = test::Rms(Channel(st, 0, half, halfEnd)) / test::Rms(Channel(st, 0, full, fullEnd));
  EXPECT_NEAR(ratio, 0.5, 0.12);

  // Shutdown stops the file.
  a.Shutdown();
  EXPECT_EQ(a.stream, nullptr);
  const std::size_t stopped = Size(file);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Size(file), stopped);
  EXPECT_EQ(stopped % kFrameBytes, 0u);
  EXPECT_FALSE(a.PlayWav(1, 1, 0));
}

TEST_F(Stream, FailureLines) {
  SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "nosuchdriver");
  {
    Audio a;
    EXPECT_FALSE(a.Init());
    EXPECT_EQ(a.stream, nullptr);
    a.Play(audio::Sfx(9), 1, 0);
    EXPECT_TRUE(a.pending.empty());
  }
  EXPECT_TRUE(LogHas("Audio: SDL audio init failed: "));
  test::QuitAudio();

  Disk((dir_ / "missing" / "out.raw").string());
  {
    Audio a;
    EXPECT_FALSE(a.Init());
    EXPECT_EQ(a.stream, nullptr);
    a.Play(audio::Sfx(9), 1, 0);
    a.AddWav(1, std::vector<float>(500, 0.1f), 22050);
    EXPECT_FALSE(a.PlayWav(1, 1, 0));
    a.Loop(1, 1);
    EXPECT_TRUE(a.pending.empty());
    EXPECT_TRUE(a.loops.empty());
  }
  EXPECT_TRUE(LogHas("Audio: no playback device: "));
}

// A second of play calls and scene and level writes from this thread while SDL's thread mixes (run under the
// sanitizers), then the destructor closes a stream left open.
TEST_F(Stream, DummyPlaysWhileTheMainThreadWrites) {
  SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_SAMPLE_FRAMES, "256");
  double mixed = 0;
  {
    Audio a;
    ASSERT_TRUE(a.Init());
    for (int id : {16041, 16035, 3009, 16010}) a.AddWav(id, std::vector<float>(4000, 0.2f), 22050);
    std::mt19937 r(5);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    int calls = 0;
    while (std::chrono::steady_clock::now() < until) {
      switch (r() % 7) {
        case 0: a.Play(audio::Sfx(static_cast<int>(r() % 12)), 0.5f, -0.5f); break;
        case 1: a.PlayWav(3009, 0.3f, 0.2f); break;
        case 2: a.Loop(r() % 2 ? 16010 : 16035, static_cast<float>(r() % 3)); break;
        case 3: {
          std::lock_guard<std::mutex> lock(a.mutex);
          a.scene = static_cast<int>(r() % 5);
          a.alarm = r() % 2;
          a.warp = r() % 2;
          break;
        }
        case 4: a.volume = static_cast<float>(r() % 100) / 100; break;
        case 5: a.mute = r() % 4 == 0; break;
        default: a.effects = static_cast<float>(r() % 100) / 100; break;
      }
      if (++calls % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard<std::mutex> lock(a.mutex);
    mixed = a.clock;
  }
  EXPECT_GT(mixed, 0.0) << "SDL's thread mixed";
  // Callbacks into the destroyed object would show here (and under the address sanitizer).
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

}  // namespace
