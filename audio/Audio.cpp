#include "audio/Audio.h"

#include "core/Log.h"

namespace audio {

bool Audio::Init() {
  open_ = false;
  core::Log("Audio: no mixer in this build - sound is off");
  return open_;
}

void Audio::LoadGame(const std::string&) {}

void Audio::Play(int, float, float) {}

bool Audio::PlayWav(int, float, float) { return false; }

void Audio::Loop(int, float) {}

void Audio::Shutdown() { open_ = false; }

}  // namespace audio
