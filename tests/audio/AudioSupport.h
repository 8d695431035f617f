#pragma once
// Helpers of the mixer tests: rendering, frequency analysis, WAV fixtures and
// a mixer stream on SDL's dummy driver.
#include <SDL3/SDL.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "audio/Audio.h"

namespace test {

constexpr double kMixRate = 48000;

// Mixes seconds of output in buffers of block frames; interleaved stereo.
inline std::vector<float> Render(audio::Audio& a, double seconds, int block = 480) {
  const std::size_t frames = static_cast<std::size_t>(seconds * kMixRate + 0.5);
  std::vector<float> out(frames * 2);
  for (std::size_t at = 0; at < frames; at += block) {
    const int n = static_cast<int>(std::min<std::size_t>(block, frames - at));
    a.Mix(out.data() + at * 2, n);
  }
  return out;
}

// One channel (0 left, 1 right) of frames [from, to) of interleaved stereo.
inline std::vector<float> Channel(const std::vector<float>& st, int ch, std::size_t from, std::size_t to) {
  std::vector<float> out;
  for (std::size_t i = from; i < to && i * 2 + ch < st.size(); ++i) out.push_back(st[i * 2 + ch]);
  return out;
}

// x under a Hann window.
inline std::vector<double> Hann(const std::vector<float>& x) {
  std::vector<double> out(x.size());
  const double n = static_cast<double>(x.size() > 1 ? x.size() - 1 : 1);
  for (std::size_t i = 0; i < x.size(); ++i)
    out[i] = x[i] * (0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / n));
  return out;
}

// Magnitude of windowed samples at hz (Goertzel).
inline double Magnitude(const std::vector<double>& x, double hz, double rate = kMixRate) {
  const double w = 2 * M_PI * hz / rate, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (double v : x) {
    const double s = v + c * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2));
}
inline double Magnitude(const std::vector<float>& x, double hz, double rate = kMixRate) {
  return Magnitude(Hann(x), hz, rate);
}

// The frequency of the strongest component between lo and hi Hz.
inline double Peak(const std::vector<float>& samples, double lo, double hi, double rate = kMixRate) {
  const std::vector<double> x = Hann(samples);
  const double step = rate / static_cast<double>(x.size());  // within the window's main lobe
  double best = lo, bestMag = -1;
  for (double f = lo; f <= hi; f += step) {
    const double m = Magnitude(x, f, rate);
    if (m > bestMag) bestMag = m, best = f;
  }
  const double c0 = best;
  for (double f = c0 - step; f <= c0 + step; f += step / 40) {
    const double m = Magnitude(x, f, rate);
    if (m > bestMag) bestMag = m, best = f;
  }
  return best;
}

inline double Rms(const std::vector<float>& x) {
  double s = 0;
  for (float v : x) s += static_cast<double>(v) * v;
  return x.empty() ? 0 : std::sqrt(s / static_cast<double>(x.size()));
}

// A RIFF WAV file: format 1 (PCM, 8 or 16 bits) or 3 (float, 32 bits); frames interleaved, values -1 .. 1.
inline void WriteWav(const std::string& path, int format, int bits, int channels, int rate,
                     const std::vector<float>& frames) {
  std::string data;
  for (float v : frames) {
    if (format == 3) {
      char b[4];
      std::memcpy(b, &v, 4);
      data.append(b, 4);
    } else if (bits == 8) {
      data.push_back(static_cast<char>(static_cast<std::uint8_t>(std::lround(v * 127) + 128)));
    } else {
      const auto s = static_cast<std::int16_t>(std::lround(v * 32767));
      data.push_back(static_cast<char>(s & 0xFF));
      data.push_back(static_cast<char>((s >> 8) & 0xFF));
    }
  }
  auto u32 = [](std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
  };
  auto u16 = [](std::uint32_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
  const int align = channels * bits / 8;
  std::string f = "RIFF" + u32(static_cast<std::uint32_t>(36 + data.size())) + "WAVE" + "fmt " + u32(16) + u16(format) +
                  u16(channels) + u32(rate) + u32(rate * align) + u16(align) + u16(bits) + "data" +
                  u32(static_cast<std::uint32_t>(data.size())) + data;
  std::ofstream(path, std::ios::binary) << f;
}

// Ends SDL's audio part however often it was started.
inline void QuitAudio() {
  while (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The mixer's stream on SDL's dummy driver, paused at once so that the test drives Mix itself; the mixer state
// the few buffers before the pause left behind is reset.
struct PausedStream {
  audio::Audio& a;
  bool ok = false;
  explicit PausedStream(audio::Audio& mixer) : a(mixer) {
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    ok = a.Init();
    if (!ok) return;
    SDL_PauseAudioStreamDevice(a.stream);
    std::lock_guard<std::mutex> lock(a.mutex);
    a.clock = 0;
    a.layerGain = {};
    a.alarmGain = a.warpGain = 0;
    a.noiseSlow = a.noiseFast = a.noiseDeep = 0;
    a.rng = 0x1234567;
  }
  ~PausedStream() {
    a.Shutdown();
    QuitAudio();
  }
};

}  // namespace test
