#pragma once
// The sound mixer: one SDL output stream whose callback computes every sample
// itself, from an ambience bed chosen by the scene, an alarm and a warp layer,
// looping bank sounds, synthesised effect voices and one-shot bank sounds.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct SDL_AudioStream;

namespace audio {

// Sound effect number, 0 to 10 (Audio::Play).
enum Sfx : int {};

class Audio {
 public:
  // A bank sound: mono, 48 000 samples per second.
  struct Wav {
    std::vector<float> samples;
  };
  // A bank sound playing once.
  struct WavVoice {
    const std::vector<float>* samples = nullptr;
    std::uint64_t pos = 0;
    float vol = 0;
    float pan = 0;  // -1 left .. 1 right
  };
  // A bank sound playing round and round at a gliding level.
  struct LoopVoice {
    const std::vector<float>* samples = nullptr;
    std::uint64_t pos = 0;
    float target = 0;
    float level = 0;
  };
  // A synthesised effect voice.
  struct Voice {
    int kind = 0;  // effect number
    double age = 0;
    float vol = 0;
    float pan = 0;
    float lp1 = 0, lp2 = 0;
    float phase = 0, phase2 = 0;
    std::uint32_t rng = 0;
  };

  Audio();
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Levels, written by the settings without the mutex; the mixer reads them
  // once per buffer.
  std::atomic<float> volume{0.8f};
  std::atomic<float> effects{0.8f};
  std::atomic<float> ambience{0.6f};
  std::atomic<bool> mute{false};

  std::map<int, Wav> bank;
  std::vector<WavVoice> wavVoices;
  std::map<int, LoopVoice> loops;
  std::vector<Voice> voices;
  std::vector<Voice> pending;  // queued by the main thread

  // Guards the bank, the voice lists, the loops and everything below.
  std::mutex mutex;
  SDL_AudioStream* stream = nullptr;
  int scene = 0;  // 1 login, 2 ground, 3 aboard, 4 space; others silent
  bool alarm = false;
  bool warp = false;
  std::array<float, 4> layerGain{};
  float alarmGain = 0;
  float warpGain = 0;
  double clock = 0;  // mixer time, seconds
  float noiseSlow = 0;
  float noiseFast = 0;
  float noiseDeep = 0;
  // Ambience and alarm phases run for the whole session, so they are doubles.
  std::array<double, 2> dronePhase{};
  std::array<double, 3> humPhase{};
  double spacePhase = 0;
  double kp = 0;  // alarm tone
  std::uint32_t rng = 0x1234567;
  double nextChirp = 4.0;
  std::vector<float> mixBuffer;

  // Starts SDL's audio and opens the stream; false: no sound for this run.
  bool Init();
  static void Callback(void* user, SDL_AudioStream* stream, int additional, int total);
  // Renders n interleaved stereo frames into out.
  void Mix(float* out, int n);
  // Destroys the stream; afterwards every play call does nothing.
  void Shutdown();

  // Loads the numbered ".wav" files of folder (ending in "/") into the bank.
  void LoadGame(const std::string& folder);
  // Adds mono samples at rate under id unless the id is taken.
  void AddWav(int id, const std::vector<float>& samples, int rate);
  // Plays a bank sound once; false without a stream or without the sound.
  bool PlayWav(int id, float volume, float pan);
  // Sets the target level of a looping bank sound, making the loop on first use.
  void Loop(int id, float level);
  // Plays a sound effect: its recorded sound when the bank has it, else its synthesised voice.
  void Play(Sfx effect, float volume, float pan);
};

}  // namespace audio
