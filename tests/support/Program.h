#pragma once
// Runs the real program from a fresh program folder, for the end-to-end tests.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace test {

// A new program folder below the test's temporary folder holding a copy of the executable; returned with a
// trailing "/". Folders made by the running test are removed by RemoveFolders.
std::string ProgramFolder(const std::string& name);
// Removes every folder ProgramFolder made (call when the test passed; keep them to look at otherwise).
void RemoveFolders();

void WriteFile(const std::string& path, const std::string& text, mode_t mode = 0600);
std::string ReadFile(const std::string& path);

// Runs dir + "ovrn" with args from the root folder (the program must find its folder itself); the exit code, or
// -1 when it had to be killed after timeoutSec.
int RunProgram(const std::string& dir, std::vector<std::string> args, int timeoutSec = 60);
// The same in two halves, for a test that watches the running program (and may end it with SIGTERM, which the
// program takes as a request to quit): StartProgram returns the process id (-1 when it could not start),
// WaitProgram the exit code, or -1 when it had to be killed after timeoutSec.
pid_t StartProgram(const std::string& dir, std::vector<std::string> args);
int WaitProgram(pid_t pid, int timeoutSec = 60);

// Sanitizer builds run the program several times slower: a run may take that much longer before it counts as hung.
#if defined(__SANITIZE_THREAD__)
constexpr double kStretch = 4;
#elif defined(__SANITIZE_ADDRESS__)
constexpr double kStretch = 2;
#else
constexpr double kStretch = 1;
#endif

// How fast the program runs here and now: the seconds from its start to its first frame, and per frame. Measured
// from two short runs the first time a test program asks (a few seconds; longer on a busy machine).
struct Pace {
  double start = 0;
  double frame = 0;
};
const Pace& MeasuredPace();

// A "--keys" script of (seconds, command) steps written for a quick machine (a start-up of moments, frames of up
// to 0.15 s). The script's clock starts with the program, and a busy machine may take long to its first frame (the
// steps due by then all fall into it) and between frames: the steps are moved past the measured start-up and
// spread out as far as the frames are slower.
std::string Steps(std::initializer_list<std::pair<double, std::string>> steps);
// Where Steps puts a step written for second t, in seconds from the program's start.
double StepTime(double t);
// How long to wait for what the steps up to second t make happen: `seconds` (stretched for sanitizer builds), or a
// minute past that step's place when the steps are spread further.
std::chrono::milliseconds StepDeadline(double t, double seconds);

// RunProgram with room for a slow machine: after `seconds` (stretched for sanitizer builds, and spread and moved
// past the start-up like the steps once the pace was measured) the program counts as hung.
int Launch(const std::string& dir, std::vector<std::string> args, double seconds = 90);

// True when the texts occur in log in this order; else *missing names the first one not found.
bool InOrder(const std::string& log, const std::vector<std::string>& texts, std::string* missing);

// Polls until done() holds or the deadline passes; the last answer of done().
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = std::chrono::seconds(60));

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> px;  // RGBA rows, top first
  const unsigned char* At(int x, int y) const { return &px[(static_cast<std::size_t>(y) * w + x) * 4]; }
};
// Waits until the program in dir has logged its n-th "Screenshot saved: " line (counting from 1); that picture's
// path, or "" when the deadline passed first.
std::string WaitForShot(const std::string& dir, int n, std::chrono::milliseconds deadline);

// The pictures the player's screenshot key wrote into dir's "Screenshots/", in the order the log names them.
std::vector<std::string> PlayerShots(const std::string& dir, const std::string& log);
// The running program of a program folder, 0 when there is none.
pid_t ProgramPid(const std::string& dir);

// Reads a PNG; an empty image when it cannot.
Image LoadPng(const std::string& path);

}  // namespace test
