#pragma once
// The sound mixer.
//
// This first form has no mixer behind it: Init reports that no audio stream
// could be opened, and every play call does nothing. The levels are kept so
// the settings file and window can read and write them.
#include <mutex>
#include <string>

namespace audio {

class Audio {
 public:
  // Levels, written by the settings file and window on the main thread.
  float volume = 0.8f;  // master volume 0 .. 1
  float effects = 0.8f;
  float ambience = 0.6f;
  bool mute = false;

  // Written while holding mutex.
  std::mutex mutex;
  int scene = 1;  // 1 outside the world, 2 ground, 3 aboard, 4 space
  bool alarm = false;
  bool warp = false;

  // Opens the playback stream; false: nothing will be played.
  bool Init();
  void LoadGame(const std::string& soundDir);
  void Play(int sfx, float volume, float pan);
  bool PlayWav(int id, float volume, float pan);
  void Loop(int id, float target);
  void Shutdown();

 private:
  bool open_ = false;
};

}  // namespace audio
