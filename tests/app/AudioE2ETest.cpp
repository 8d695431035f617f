// The real program's sound at start-up: the mixer on SDL's dummy driver with a folder of sounds, and the two
// failures, each run reaching the login screen and ending cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/audio/AudioSupport.h"
#include "tests/support/Program.h"

namespace fs = std::filesystem;

namespace {

class EndToEndAudio : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
  }
  void TearDown() override {
    // The variables are set in the test process itself, so they would otherwise carry over into
    // the next test.
    for (const char* v : {"SDL_AUDIO_DRIVER", "SDL_AUDIO_DISK_OUTPUT_FILE"}) unsetenv(v);
    // After a failure the folders stay, with the log and the screenshot to look at.
    if (!HasFailure()) test::RemoveFolders();
  }
  // Runs the program to its first screenshot and returns its log.
  std::string Run(const std::string& dir) {
    // An EXPECT, as an ASSERT cannot be used in a function that returns a value; the log comes
    // back even after a bad exit code.
    EXPECT_EQ(test::RunProgram(
                  dir, {"--noupdate", "--hidden", "--size", "640x400", "--screenshot", "shot.png", "--frames", "3"}),
              0);
    return test::ReadFile(dir + "ovrn.log");
  }
};

TEST_F(EndToEndAudio, DummyDriverLoadsTheGoodSounds) {
  std::string dir = test::ProgramFolder("audio_dummy");
  const std::string sounds = dir + "data/sounds/";
  fs::create_directories(sounds);
  std::vector<float> tone;
  // A ramp from 0 to 0.294 that repeats every 50 samples: 441 Hz and 0.2 s long at 22050 Hz mono.
  for (int i = 0; i < 4410; ++i) tone.push_back(0.3f * static_cast<float>(i % 50) / 50);
  test::WriteWav(sounds + "16041.wav", 1, 16, 1, 22050, tone);
  test::WriteWav(sounds + "3009.wav", 3, 32, 2, 44100, tone);
  // The contents are good here, so just the name can rule these out: no number, a minus sign,
  // leading zeros, a number beyond 32 bits, a capital extension.
  for (const char* bad : {"readme.wav", "-3.wav", "0042.wav", "99999999999.wav", "16050.WAV"})
    test::WriteWav(sounds + bad, 1, 16, 1, 22050, tone);
  test::WriteWav(sounds + "2000.wav", 1, 16, 1, 44100, std::vector<float>(91, 0.1f));  // 100 samples: too short
  // A good name this time, with the RIFF and WAVE tags in place but no usable chunk after them.
  test::WriteFile(sounds + "2001.wav", "RIFF????WAVEjunk");

  setenv("SDL_AUDIO_DRIVER", "dummy", 1);
  std::string log = Run(dir);
  std::string missing;
  // The 2 are 16041 and 3009; accepting any of the other files would raise the count.
  EXPECT_TRUE(test::InOrder(log,
                            {"Audio: 48 kHz stereo, synthesised effects", "Audio: 2 of the regular game's sounds",
                             "Screenshot saved: shot.png", "Shutting down"},
                            &missing))
      << missing << "\n"
      << log;
}

TEST_F(EndToEndAudio, FailuresAreLoggedAndTheProgramGoesOn) {
  struct Row {
    const char* driver;
    const char* file;  // disk output below the program folder, or none
    const char* line;
  };
  // The first row fails when the audio driver is started. In the second the driver starts, but its
  // output file lies in a folder that does not exist, so opening the device fails.
  const Row rows[] = {
      {"nosuchdriver", nullptr, "Audio: SDL audio init failed: "},
      {"disk", "missing/out.raw", "Audio: no playback device: "},
  };
  for (const Row& r : rows) {
    std::string dir = test::ProgramFolder(std::string("audio_") + r.driver);
    setenv("SDL_AUDIO_DRIVER", r.driver, 1);
    // Not cleared between rows, so the row without a file has to come first.
    if (r.file) setenv("SDL_AUDIO_DISK_OUTPUT_FILE", (dir + r.file).c_str(), 1);
    std::string log = Run(dir);
    std::string missing;
    EXPECT_TRUE(test::InOrder(log, {r.line, "Screenshot saved: shot.png", "Shutting down"}, &missing))
        << r.driver << ": " << missing << "\n"
        << log;
    EXPECT_EQ(log.find("Audio: 48 kHz stereo"), std::string::npos) << r.driver;
    EXPECT_EQ(log.find("of the regular game's sounds"), std::string::npos) << "LoadGame runs only with a stream";
  }
}

}  // namespace
