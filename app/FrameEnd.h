#pragma once
// The end of a frame: the classic frames, the interface render, screenshots, the present and the frame cap.
#include <cstdint>
#include <string>
#include <vector>

namespace app {

struct Shell;

// The frame-end stage of the frame loop: draws the interface, takes the due and the requested screenshots
// (which may end the run), presents and waits out the frame cap.
void EndFrame(Shell& s);

// The scripted screenshots of test runs: one shot on the n-th pass
// ("--frames"), or a numbered shot every interval ("--shot-every").
class ShotSchedule {
 public:
  ShotSchedule(std::string path, int frames, double every);
  bool OneShot() const { return !path_.empty() && every_ <= 0; }
  bool Periodic() const { return !path_.empty() && every_ > 0; }
  // Counts one pass that reached the end of the frame at time now (seconds)
  // and returns the file of the shot due on it, or "" when none is due.
  std::string Pass(double now);

 private:
  std::string path_;
  int frames_;
  double every_;
  int passes_ = 0;
  int index_ = 0;
  double next_ = 0;
};

// Milliseconds to sleep before spinning out the rest of the frame period, or
// -1 when no wait is due (no cap, or the frame already took its period).
// All times are in performance-counter ticks of freq ticks a second.
int CapSleepMs(std::uint64_t freq, int cap, std::uint64_t elapsed);

// Waits out the frame cap after a present and moves the frame mark.
class FramePacer {
 public:
  void Start();
  void Wait(int cap);

 private:
  std::uint64_t last_ = 0;
};

// The player's screenshot name for a local time, made unique: "_2", "_3" ...
// before ".png" while base + the name exists.
std::string ShotName(const std::string& base, const std::string& stamped);

// PNG of RGBA rows given bottom row first; empty when encoding fails.
std::vector<std::uint8_t> EncodePng(const std::vector<std::uint8_t>& rgba, int w, int h);

// Reads the window's pixels through the render device, optionally forces
// them opaque, and writes a PNG; false when nothing was written.
bool WriteShot(const std::string& path, int w, int h, bool opaque);

}  // namespace app
