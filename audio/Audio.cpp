/*
 * Mixes effects, recorded sounds, loops and scene ambience into 48 kHz stereo. Play prefers a
 * recording from the bank and otherwise queues a synthesised voice in pending; PlayWav and Loop
 * point their voices at samples in the bank. SDL calls Callback, which has Mix take over the queue
 * and compute the block frame by frame. The mutex guards the voices, loops and bank shared by
 * callers and callback. Until Init has opened the stream, Play, PlayWav and Loop do nothing,
 * though LoadGame and AddWav can already fill the bank.
 */
#include "audio/Audio.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/Log.h"

namespace audio {

namespace {

// Init requests this rate and both loaders convert to it. kStep follows from it, but kDt is
// written out as 1/48000 and must be changed along with it.
constexpr int kRate = 48000;
constexpr float kTwoPi = 6.2831855f;
constexpr float kDt = 2.0833333e-05f;             // one frame, seconds
constexpr double kStep = double(kTwoPi) / kRate;  // radians per frame and Hz (ambience)
constexpr double kPi = 3.14159;                   // the recipes' pi
constexpr std::size_t kMaxVoices = 24;
constexpr std::size_t kMaxWavVoices = 24;
constexpr std::size_t kMaxPending = 32;  // more than this many queued: dropped

// Seconds each synthesised effect lasts.
constexpr double kDuration[11] = {0.05, 0.22, 0.2, 0.6, 0.75, 0.7, 2.2, 2.4, 2.2, 2.6, 0.18};

// Recorded sounds tried first by effects 0 to 8 (6 switches to 16066 above volume 0.5), and their volume factors.
constexpr int kRecorded[9] = {16041, 16035, 16038, 16020, 16064, 16006, 16007, 16060, 16055};
constexpr float kRecordedGain[9] = {0.45f, 1.0f, 1.0f, 1.0f, 0.6f, 0.8f, 0.8f, 0.9f, 1.0f};

// Only the presence of the entry in loops counts, not its level.
constexpr int kDuckLoop = 16010;  // while this loop exists the ship hum plays lower

// Xorshift generator: a state of 0 would stay 0 for good, so seeds must not be zero.
std::uint32_t Step(std::uint32_t& x) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}

// 24 bits of x as a value in [0, 2).
float Unit(std::uint32_t x) { return static_cast<float>(x & 0xFFFFFF) * (1.0f / 8388608.0f); }

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// A value that is not finite becomes the centre, and 3 becomes 1, so the pan factors in Mix stay
// between 0 and 1.
float ClampPan(float p) {
  p = Finite(p);
  return p < -1.0f ? -1.0f : (p > 1.0f ? 1.0f : p);
}

// Mix removes a voice once its age passes this. A kind outside the table is silent in VoiceSample
// and goes after 0.5 s.
double Duration(int kind) { return kind >= 0 && kind <= 10 ? kDuration[kind] : 0.5; }

// Rises linearly to 1 over a, then decays with time constant t.
double Env(double b, double a, double t) { return b < a ? b / a : std::exp(-(b - a) / t); }

// Adds one frame's angle, about 0.34 radians at 2600 Hz. Because the phase is accumulated and not
// computed from the age, a changing frequency makes no jump in the wave.
void Advance(float& phase, float hz) { phase += hz * kTwoPi * kDt; }

// One frame of a synthesised voice; advances its age, noise, filters and phases.
float VoiceSample(Audio::Voice& v) {
  const double a = v.age;
  v.age += kDt;
  const float w = Unit(Step(v.rng)) - 1.0f;
  double out = 0;
  switch (v.kind) {
    case 0:
      Advance(v.phase, 2600);
      out = std::sin(v.phase) * std::exp(-a / 0.008) * 0.35;
      break;
    case 1:
    case 2: {
      const float f0 = v.kind == 1 ? 1320.0f : 660.0f;
      Advance(v.phase, a < 0.09 ? f0 : 1.335f * f0);
      // Kinds 1 and 2 are two notes: 1320 Hz, then about 1762 Hz for kind 1. The gate also covers
      // 0.09 to 0.1 s, where the pitch has changed but the second envelope has not begun and Env
      // would get a negative time.
      const double gate = (a > 0.088 && a < 0.1) ? 0.0 : 1.0;
      const double start = a < 0.09 ? 0.0 : 0.1;
      out = (std::sin(v.phase) + 0.25 * std::sin(2 * v.phase)) * Env(a - start, 0.004, 0.05) * gate * 0.22;
      break;
    }
    case 3: {
      const double x = a / 0.6;
      // The noise filter opens from 0.02 to 0.27 at about 0.21 s, closes again by about 0.43 s and
      // stays there, because min holds the sine's argument at kPi.
      const float c = static_cast<float>(0.02 + 0.25 * std::sin(kPi * std::min(1.4 * x, 1.0)));
      v.lp1 += (w - v.lp1) * c;
      v.lp2 += (v.lp1 - v.lp2) * c;
      out = std::sin(kPi * std::min(x, 1.0)) * 1.6 * v.lp2 * 0.7;
      // A short 90 Hz thump closes the sound in its last tenth of a second.
      if (a > 0.5) {
        Advance(v.phase, 90);
        out += std::sin(v.phase) * Env(a - 0.5, 0.005, 0.03) * 0.25;
      }
      break;
    }
    case 4: {
      Advance(v.phase2, 31);
      // The 31 Hz phase swings the pitch by 60 Hz around a centre that falls from 480 Hz to 390 Hz
      // at 0.75 s.
      Advance(v.phase, static_cast<float>(480 + 60 * std::sin(v.phase2) - 120 * a));
      v.lp1 += (w - v.lp1) * 0.3f;
      out = Env(a, 0.02, 0.3) * (0.8 * std::sin(v.phase + 2.5f * std::sin(v.phase / 2)) + 0.25 * v.lp1) * 0.3;
      break;
    }
    case 5:
      // Sweeps from 160 Hz to 1060 Hz in 0.35 s, then holds.
      Advance(v.phase, static_cast<float>(160 + 900 * std::min(a / 0.35, 1.0)));
      v.lp1 += (w - v.lp1) * 0.2f;
      out = Env(a, 0.01, 0.22) * (0.6 * std::sin(v.phase) + 0.8 * v.lp1) * 0.32;
      break;
    case 6: {
      // The filter starts at 0.26 and closes towards 0.01, so a bright burst turns into a dull
      // rumble.
      const float c = static_cast<float>(0.01 + 0.25 * std::exp(-a / 0.35));
      v.lp1 += (w - v.lp1) * c;
      v.lp2 += (v.lp1 - v.lp2) * c;
      Advance(v.phase, static_cast<float>(55 - 15 * a));
      out = Env(a, 0.004, 0.6) * (3 * v.lp2 + 0.8 * std::sin(v.phase) * std::exp(-2 * a)) * 0.45;
      break;
    }
    case 7: {
      const double x = a / 2.4;
      v.lp1 += (w - v.lp1) * static_cast<float>(0.3 * x * x + 0.01);
      // The square makes the rise slow at first: 80 Hz at the start, 255 Hz halfway and 780 Hz at
      // 2.4 s.
      Advance(v.phase, static_cast<float>(80 + 700 * x * x));
      out = std::sin(kPi * x) * (1.2 * v.lp1 + 0.35 * std::sin(v.phase)) * 0.35;
      break;
    }
    case 8: {
      const double y = kPi * a / 2.2;
      Advance(v.phase, static_cast<float>(90 + 60 * std::sin(y)));
      v.lp1 += (w - v.lp1) * 0.05f;
      out = std::sin(y) * (0.5 * std::sin(v.phase) + 0.8 * v.lp1) * 0.25;
      break;
    }
    case 9: {
      const double x = a / 2.6;
      const double c = 0.6 + 0.4 * std::sin(38 * a);
      Advance(v.phase, 1046);
      Advance(v.phase2, 1568);
      const double tone =
          std::sin(v.phase) + 0.7 * std::sin(v.phase2) + 0.5 * std::sin(1.5 * v.phase + 0.3 * std::sin(7 * a));
      v.lp1 += (w - v.lp1) * 0.4f;
      // w minus its low-passed copy leaves the high part of the noise, a hiss over the tones; c
      // makes both flutter between 0.2 and 1.
      out = std::sin(kPi * x) * (0.12 * tone + 0.25 * (w - v.lp1)) * c * 0.5;
      break;
    }
    case 10:
      Advance(v.phase, static_cast<float>(1800 + 2400 * a / 0.18));
      out = std::sin(v.phase) * Env(a, 0.005, 0.04) * 0.08;
      break;
    default: break;
  }
  return static_cast<float>(out);
}

}  // namespace

Audio::Audio() {
  // Room for the regular limits (and a chirp beyond them), so that mixing never allocates.
  voices.reserve(kMaxVoices + 8);
  pending.reserve(kMaxPending + 8);
  wavVoices.reserve(kMaxWavVoices);
}

Audio::~Audio() {
  // Without this SDL would go on calling into a freed object.
  if (stream) Shutdown();
}

bool Audio::Init() {
  if (!SDL_InitSubSystem(SDL_INIT_AUDIO)) {
    core::Log("Audio: SDL audio init failed: %s", SDL_GetError());
    return false;
  }
  SDL_AudioSpec spec{};
  spec.format = SDL_AUDIO_F32LE;
  spec.channels = 2;
  spec.freq = kRate;
  SDL_AudioStream* s = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, &Audio::Callback, this);
  if (!s) {
    core::Log("Audio: no playback device: %s", SDL_GetError());
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    // The device stream opens paused, so the member is set before the resume below lets audio
    // flow.
    stream = s;
  }
  SDL_ResumeAudioStreamDevice(s);
  core::Log("Audio: 48 kHz stereo, synthesised effects");
  return true;
}

void Audio::Callback(void* user, SDL_AudioStream* s, int additional, int) {
  if (additional < 8) return;
  Audio* a = static_cast<Audio*>(user);
  // A stereo frame is two 4-byte floats: a request for 4096 bytes becomes 512 frames, and bytes
  // short of a whole frame are left out.
  const int frames = additional / 8;
  a->mixBuffer.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
  a->Mix(a->mixBuffer.data(), frames);
  SDL_PutAudioStreamData(s, a->mixBuffer.data(), frames * 8);
}

// Clearing stream first makes later Play, PlayWav and Loop calls return early.
void Audio::Shutdown() {
  SDL_AudioStream* s = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex);
    s = stream;
    stream = nullptr;
  }
  // Not under mutex: the callback runs under SDL's device lock and takes mutex, and destroying waits for it.
  SDL_DestroyAudioStream(s);
}

void Audio::Mix(float* out, int n) {
  std::unique_lock<std::mutex> lock(mutex);
  // Voices beyond the limit are dropped, not kept for the next block, so a late effect never plays
  // long after its cause.
  for (const Voice& v : pending)
    if (voices.size() < kMaxVoices) voices.push_back(v);
  pending.clear();

  const float master = mute.load(std::memory_order_relaxed) ? 0.0f : Finite(volume.load(std::memory_order_relaxed));
  const float fxLevel = Finite(effects.load(std::memory_order_relaxed));
  const float ambLevel = Finite(ambience.load(std::memory_order_relaxed)) * 1.8f;
  const int sc = scene;
  const bool wantAlarm = alarm, wantWarp = warp;
  lock.unlock();
  lock.lock();

  const float duck = loops.count(kDuckLoop) ? 0.45f : 1.0f;
  float target[4];
  // Scenes 1 to 4 select layers 0 to 3: scene 3 gives 0, 0, 1, 0. Another value fades all four
  // out.
  for (int j = 0; j < 4; ++j) target[j] = sc == j + 1 ? 1.0f : 0.0f;
  const bool outside = sc == 3 || sc == 4;
  const float alarmTarget = outside && wantAlarm ? 1.0f : 0.0f;
  const float warpTarget = outside && wantWarp ? 1.0f : 0.0f;
  for (auto& [id, lv] : loops) {
    // The level feeds back into itself in every frame, so a single value that is not finite would
    // otherwise stay in the mix.
    lv.target = Finite(lv.target);
    lv.level = Finite(lv.level);
  }

  const float k = std::bit_cast<float>(0x37DA8000u);
  for (int i = 0; i < n; ++i) {
    clock += kDt;
    const float t = static_cast<float>(clock);
    // Gains move a small fraction towards their targets in each frame, so a scene change
    // cross-fades instead of clicking. The alarm uses four times this rate and the loops twice.
    for (int j = 0; j < 4; ++j) layerGain[j] += (target[j] - layerGain[j]) * k;
    alarmGain += (alarmTarget - alarmGain) * (4 * k);
    warpGain += (warpTarget - warpGain) * k;

    const float w = Unit(Step(rng)) - 1.0f;
    noiseSlow += (w - noiseSlow) * 0.02f;
    noiseFast += (w - noiseFast) * 0.15f;
    noiseDeep += (noiseSlow - noiseDeep) * 0.05f;
    const float na = noiseSlow, nb = noiseFast, nc = noiseDeep;

    // Ambience bus.
    float aL = 0, aR = 0;
    // A layer that has faded out is skipped and its phase stands still, so it later continues
    // where it stopped.
    if (float g = layerGain[0]; g > 0.001f) {
      dronePhase[0] += 55.0 * kStep;
      dronePhase[1] += 82.4 * kStep;
      const double p1 = dronePhase[0];
      const float v = static_cast<float>((std::sin(p1) + 0.6 * std::sin(dronePhase[1]) + 0.3 * std::sin(2.01 * p1)) *
                                         (0.6f + 0.4f * std::sin(0.3f * t)) * 0.05f * g);
      aL += v;
      aR += v;
    }
    if (float g = layerGain[1]; g > 0.001f) {
      const float m = 0.55f + 0.45f * std::sin(0.21f * t) * std::sin(0.077f * t + 1.3f);
      const float body = (2.2f * na + 0.6f * (nb - na) * m) * m;
      aL += body * 0.22f * g;
      aR += (0.9f * body + 0.5f * nc) * 0.22f * g;
    }
    if (float g = layerGain[2]; g > 0.001f) {
      humPhase[0] += 50.0 * kStep;
      humPhase[1] += 100.3 * kStep;
      humPhase[2] += 150.7 * kStep;
      const float h = static_cast<float>(0.6 * std::sin(humPhase[0]) +
                                         0.3 * std::sin(humPhase[1]) * (0.8f + 0.2f * std::sin(0.9f * t)) +
                                         0.08 * std::sin(humPhase[2]));
      const float b = 0.9f * na + 0.35f * nb;
      aL += (0.07f * h + 0.1f * b) * g * duck;
      aR += (0.07f * h + 0.095f * b) * g * duck;
    }
    if (float g = layerGain[3]; g > 0.001f) {
      spacePhase += 38.0 * kStep;
      const float v = (3.5f * nc + 0.25f * static_cast<float>(std::sin(spacePhase))) * 0.1f * g;
      aL += v;
      aR += v;
    }
    if (warpGain > 0.001f) {
      const float m = 0.7f + 0.3f * std::sin(1.7f * t);
      const float body = warpGain * (0.9f * nb + 1.5f * na) * 0.16f;
      aL += m * body;
      // m runs from 0.4 to 1, and 1.4 - m mirrors it, so the sound drifts between the sides at a
      // constant sum.
      aR += (1.4f - m) * body;
    }
    if (alarmGain > 0.001f) {
      const float x = static_cast<float>(std::fmod(clock, 1.5));
      // In each 1.5 s cycle the tone climbs from 420 to 940 Hz for 0.9 s and then rests. The two
      // min terms fade it in and out over 1/30 s against clicks.
      if (x < 0.9f) {
        const float f = x / 0.9f * 520.0f + 420.0f;
        kp += f * kStep;
        const float y = static_cast<float>((std::sin(kp) + 0.33 * std::sin(3 * kp) + 0.2 * std::sin(5 * kp)) * 0.07 *
                                           alarmGain * std::min(30 * x, 1.0f) * std::min(30 * (0.9f - x), 1.0f));
        aL += y;
        aR += y;
      }
    }
    for (auto& [id, lv] : loops) {
      lv.level += (lv.target - lv.level) * (2 * k);
      // A loop faded to silence keeps its entry and position, so raising its target resumes the
      // recording there.
      if (lv.level < 0.0005f && lv.target <= 0) continue;
      if (!lv.samples || lv.samples->empty()) continue;
      const std::size_t size = lv.samples->size();
      // LoadGame may have put a shorter recording into the same vector since the last block.
      if (lv.pos >= size) lv.pos = 0;
      const float s = (*lv.samples)[lv.pos] * lv.level;
      if (++lv.pos >= size) lv.pos = 0;
      aL += s;
      aR += s;
    }

    // Effects bus.
    float eL = 0, eR = 0;
    for (Voice& v : voices) {
      const float s = VoiceSample(v) * v.vol;
      // Panning only lowers the far side: pan 0.5 gives left 0.5 and right 1.
      eL += s * (1 - std::max(v.pan, 0.0f));
      eR += s * (1 + std::min(v.pan, 0.0f));
    }
    for (WavVoice& v : wavVoices) {
      if (v.pos >= v.samples->size()) continue;
      const float s = (*v.samples)[v.pos++] * v.vol;
      eL += s * (1 - std::max(v.pan, 0.0f));
      eR += s * (1 + std::min(v.pan, 0.0f));
    }

    // tanh bends loud sums smoothly into the range -1 to 1, where many voices together would
    // otherwise clip hard.
    out[2 * i] = std::tanh((eL * fxLevel + aL * ambLevel) * master * 1.2f);
    out[2 * i + 1] = std::tanh((eR * fxLevel + aR * ambLevel) * master * 1.2f);

    // Now and then a chirp aboard ship.
    if (i % 64 == 0 && clock > nextChirp && layerGain[2] > 0.5f) {
      // Unit spans 0 to 2, so the next chirp comes 3 to 13 s later.
      nextChirp = clock + 3 + 5 * Unit(Step(rng));
      Voice c;
      c.kind = 10;
      c.vol = 0.4f;
      c.pan = 0.8f * (Unit(Step(rng)) - 1.0f);
      c.rng = rng | 1;
      // Added without a test against kMaxVoices; the spare room reserved in the constructor is for
      // this.
      voices.push_back(c);
    }
  }

  // Finished voices go after the block, not inside the frame loop, where the vectors are being
  // walked. Until then a used-up recording is skipped by its position test.
  std::erase_if(wavVoices, [](const WavVoice& v) { return v.pos >= v.samples->size(); });
  std::erase_if(voices, [](const Voice& v) { return v.age > Duration(v.kind); });
}

void Audio::LoadGame(const std::string& folder) {
  std::vector<int> ids;
  int count = 0;
  if (char** names = SDL_GlobDirectory(folder.c_str(), "*.wav", 0, &count)) {
    for (int i = 0; i < count; ++i) {
      // The leading decimal number; names without one, or with one outside 1 .. INT_MAX, are skipped.
      const char* name = names[i];
      char* end = nullptr;
      errno = 0;
      const long id = std::strtol(name, &end, 10);
      if (end == name || errno == ERANGE || id < 1 || id > INT_MAX) continue;
      ids.push_back(static_cast<int>(id));
    }
    SDL_free(names);
  }
  for (int id : ids) {
    // The path is rebuilt from the number, so a file loads when it is named like 16041.wav. folder
    // must end with a separator, as none is added.
    const std::string path = folder + std::to_string(id) + ".wav";
    SDL_AudioSpec spec{};
    Uint8* data = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &data, &len)) continue;
    SDL_AudioSpec want{};
    want.format = SDL_AUDIO_F32;
    want.channels = 1;
    want.freq = kRate;
    Uint8* conv = nullptr;
    int convLen = 0;
    // convLen is in bytes, so more than 100 samples, about 2 ms, are required. That also rules out
    // a division by zero in the mean below.
    const bool ok = len <= INT_MAX &&
                    SDL_ConvertAudioSamples(&spec, data, static_cast<int>(len), &want, &conv, &convLen) &&
                    convLen > 400;
    SDL_free(data);
    if (!ok) {
      SDL_free(conv);
      continue;
    }
    std::vector<float> samples(static_cast<std::size_t>(convLen) / 4);
    std::memcpy(samples.data(), conv, samples.size() * 4);
    SDL_free(conv);
    double sum = 0;
    for (float s : samples) sum += s;
    const float mean = static_cast<float>(sum / static_cast<double>(samples.size()));
    // Removing the mean takes out a constant offset, which would click whenever the recording
    // starts or stops.
    for (float& s : samples) s -= mean;
    // The lock is taken only to store the result, so file reading and conversion do not hold up
    // Mix. Unlike AddWav, this replaces a sound already stored under the id.
    std::lock_guard<std::mutex> lock(mutex);
    bank[id].samples = std::move(samples);
  }
  std::size_t n = 0;
  {
    std::lock_guard<std::mutex> lock(mutex);
    n = bank.size();
  }
  core::Log("Audio: %d of the regular game's sounds", static_cast<int>(n));
}

void Audio::AddWav(int id, const std::vector<float>& samples, int rate) {
  // SDL takes the length in bytes as an int, so four times the sample count has to fit.
  if (samples.empty() || samples.size() > INT_MAX / 4) return;
  SDL_AudioSpec from{};
  from.format = SDL_AUDIO_F32;
  from.channels = 1;
  from.freq = rate;
  SDL_AudioSpec to = from;
  to.freq = kRate;
  Uint8* conv = nullptr;
  int convLen = 0;
  if (!SDL_ConvertAudioSamples(&from, reinterpret_cast<const Uint8*>(samples.data()),
                               static_cast<int>(samples.size() * 4), &to, &conv, &convLen) ||
      convLen < 4) {
    SDL_free(conv);
    return;
  }
  Wav wav;
  wav.samples.resize(static_cast<std::size_t>(convLen) / 4);
  std::memcpy(wav.samples.data(), conv, wav.samples.size() * 4);
  SDL_free(conv);
  std::lock_guard<std::mutex> lock(mutex);
  bank.emplace(id, std::move(wav));  // the first sound stored under an id stays
}

// The result tells whether a recording exists, not whether it was started: with all voices busy it
// is still true, which keeps Play from adding the synthesised version. False means no stream or no
// such id.
bool Audio::PlayWav(int id, float vol, float pan) {
  if (!stream) return false;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = bank.find(id);
  if (it == bank.end()) return false;
  if (wavVoices.size() >= kMaxWavVoices) return true;
  WavVoice v;
  v.samples = &it->second.samples;
  v.vol = Finite(vol);
  v.pan = ClampPan(pan);
  wavVoices.push_back(v);
  return true;
}

// Starts a loop or, for one that exists, changes only its target, so Mix glides to the new level
// without restarting the recording. Level 0 fades it out.
void Audio::Loop(int id, float level) {
  if (!stream) return;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = bank.find(id);
  if (it == bank.end()) return;
  LoopVoice& lv = loops[id];
  lv.samples = &it->second.samples;
  lv.target = Finite(level);
}

void Audio::Play(Sfx effect, float vol, float pan) {
  if (!stream) return;
  vol = Finite(vol);
  const int e = effect;
  if (e >= 0 && e <= 8) {
    // Effect 6 at volume 0.6 plays 16066 at 0.48, while at 0.5 it plays 16007 at 0.4.
    const int id = e == 6 && vol > 0.5f ? 16066 : kRecorded[e];
    // PlayWav locks the mutex itself, so it must be called before the lock below; locking twice in
    // one thread would hang.
    if (PlayWav(id, kRecordedGain[e] * vol, pan)) return;
  }
  std::lock_guard<std::mutex> lock(mutex);
  if (pending.size() > kMaxPending) return;
  Voice v;
  v.kind = e;
  v.vol = vol;
  v.pan = ClampPan(pan);
  // The queue lengths vary the seed, so noise effects queued together do not run in step.
  v.rng =
      (static_cast<std::uint32_t>(pending.size()) * 7919u + static_cast<std::uint32_t>(voices.size()) * 104729u + 1u) ^
      0x9E3779B9u;
  pending.push_back(v);
}

}  // namespace audio
