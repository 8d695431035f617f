/*
 * Runs a copy of the program as a child process and reads back what it leaves behind: exit code,
 * log and pictures. A test first makes a folder, whose path ends in "/" because the other
 * functions append file names to it directly. Running means fork and exec, then polling until the
 * child ends or its time is up. Script times and deadlines are scaled by a pace measured once per
 * test process and shared through a static and g_paced.
 */
#include "tests/support/Program.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace fs = std::filesystem;

namespace test {

namespace {
// The parents of the "prog" folders, so that removal takes everything made for a run.
std::vector<fs::path> g_folders;
bool g_paced = false;                 // MeasuredPace ran
constexpr double kQuickFrame = 0.15;  // the frame time Steps scripts are written for
}  // namespace

std::string ProgramFolder(const std::string& name) {
#ifdef OVRN_EXE
  fs::path dir = fs::path(testing::TempDir()) / ("ovrn_e2e_" + name + "_" + std::to_string(getpid())) / "prog";
  // The process id keeps test processes running side by side apart; within one process, asking for
  // the same name again wipes the earlier folder.
  fs::remove_all(dir.parent_path());
  fs::create_directories(dir);
  g_folders.push_back(dir.parent_path());
  fs::copy_file(OVRN_EXE, dir / "ovrn");
  return dir.string() + "/";
#else
  (void)name;
  ADD_FAILURE() << "this build has no program to run";
  return "/nonexistent/";
#endif
}

void RemoveFolders() {
  // With an error code a failed removal does not throw, and the remaining folders still get their
  // turn.
  std::error_code ec;
  for (const fs::path& d : g_folders) fs::remove_all(d, ec);
  g_folders.clear();
}

void WriteFile(const std::string& path, const std::string& text, mode_t mode) {
  // The temporary stream closes at the end of this statement, so the text is on file before the
  // mode changes, even to a read-only one.
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), mode);
}

// A file that cannot be opened reads as "", which lets WaitForShot poll a log that does not exist
// yet.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int RunProgram(const std::string& dir, std::vector<std::string> args, int timeoutSec) {
  return WaitProgram(StartProgram(dir, std::move(args)), timeoutSec);
}

pid_t StartProgram(const std::string& dir, std::vector<std::string> args) {
  // Everything the child needs is made before the fork: the tests run threads, and a child of a threaded process
  // may only exec.
  std::string exe = dir + "ovrn";
  // Holds pointers into exe and args, so neither may change before the exec.
  std::vector<char*> argv;
  argv.push_back(exe.data());
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  auto set = [&env](const std::string& name, const std::string& value, bool replace) {
    for (std::string& e : env) {
      // The "=" is part of the comparison, so a longer variable name with the same beginning does
      // not match.
      if (e.compare(0, name.size() + 1, name + "=") != 0) continue;
      if (replace) e = name + "=" + value;
      return;
    }
    env.push_back(name + "=" + value);
  };
  // No sound card under test: SDL's silent real-time driver, unless the test chose one.
  set("SDL_AUDIO_DRIVER", "dummy", false);
#if defined(__SANITIZE_ADDRESS__)
  // The program unloads the GL driver at exit, and the driver's leaks then show as unknown modules that no
  // suppression can name: leaks are checked in the tests' own processes only.
  const char* asan = std::getenv("ASAN_OPTIONS");
  set("ASAN_OPTIONS", std::string(asan && *asan ? asan + std::string(":") : "") + "detect_leaks=0", true);
#endif
  // Collected only once env is complete: a later push_back could move the strings and leave these
  // pointers dangling.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    // _exit skips the exit handlers and stream buffers copied from the test process. WaitProgram
    // reports 126 for a failed chdir and 127 for a failed exec.
    if (chdir("/") != 0) _exit(126);
    execve(exe.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

int WaitProgram(pid_t pid, int timeoutSec) {
  if (pid < 0) return -1;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      // Reaps the killed child, so that no zombie stays behind.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A program ended by a signal, such as a crash, gives -1 just like a time-out.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const Pace& MeasuredPace() {
  static const Pace pace = [] {
    const std::string dir = ProgramFolder("pace");
    auto seconds = [&](int frames) {
      const auto t0 = std::chrono::steady_clock::now();
      RunProgram(dir,
                 {"--noupdate", "--hidden", "--size", "1280x800", "--screenshot", "pace.png", "--frames",
                  std::to_string(frames)},
                 static_cast<int>(300 * kStretch));
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    // The longer run first: the one-frame run then starts as the test's own runs do, with warm caches.
    const double many = seconds(11);
    const double one = seconds(1);
    g_paced = true;
    // Both runs contain one start-up and one first frame, so their difference is ten further
    // frames: 4.0 s and 2.5 s give 0.15 s per frame. Noise could make it negative, hence the floor
    // of 0.
    return Pace{one, std::max(0.0, (many - one) / 10)};
  }();
  return pace;
}

// With a start of 2 s and frames of 0.3 s, second 5 moves to 2 + 5 * 2 = 12. Frames quicker than
// kQuickFrame leave the spacing as written instead of squeezing it.
double StepTime(double t) {
  const Pace& pace = MeasuredPace();
  return pace.start + t * std::max(1.0, pace.frame / kQuickFrame);
}

// Takes t as written in the script, not a result of StepTime, which would scale it twice.
std::chrono::milliseconds StepDeadline(double t, double seconds) {
  return std::chrono::milliseconds(static_cast<long long>(1000 * std::max(seconds * kStretch, StepTime(t) + 60)));
}

std::string Steps(std::initializer_list<std::pair<double, std::string>> steps) {
  std::string s;
  for (const auto& [t, c] : steps) {
    char at[32];
    // At that same pace, steps at 1 and 5 become "4.00:" and "12.00:", joined by commas. Commands
    // are copied as they are, without escaping.
    std::snprintf(at, sizeof at, "%.2f:", StepTime(t));
    s += (s.empty() ? "" : ",") + std::string(at) + c;
  }
  return s;
}

int Launch(const std::string& dir, std::vector<std::string> args, double seconds) {
  double limit = seconds * kStretch;
  // Uses the pace only if some earlier call measured it; Launch does not start the measuring runs
  // itself.
  if (g_paced) limit = MeasuredPace().start + limit * std::max(1.0, MeasuredPace().frame / kQuickFrame);
  return RunProgram(dir, std::move(args), static_cast<int>(limit));
}

bool InOrder(const std::string& log, const std::vector<std::string>& texts, std::string* missing) {
  std::size_t at = 0;
  for (const std::string& t : texts) {
    std::size_t p = log.find(t, at);
    if (p == std::string::npos) {
      *missing = t;
      return false;
    }
    // The search goes on behind the match, so a text listed twice must occur twice.
    at = p + t.size();
  }
  return true;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  auto until = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last look, for a condition met during the final sleep; done() thus runs at least once even
  // with a zero deadline.
  return done();
}

std::string WaitForShot(const std::string& dir, int n, std::chrono::milliseconds deadline) {
  const std::string mark = "Screenshot saved: " + dir;  // the log line, not the chat line
  std::string shot;
  WaitUntil(
      [&] {
        const std::string text = ReadFile(dir + "ovrn.log");
        std::size_t at = std::string::npos;
        for (int i = 0; i < n; ++i) {
          at = text.find(mark, at == std::string::npos ? 0 : at + 1);
          if (at == std::string::npos) return false;
        }
        const std::size_t end = text.find('\n', at);
        // A line without its end is still being written, and its path could be cut short: poll
        // again.
        if (end == std::string::npos) return false;
        shot = dir + text.substr(at + mark.size(), end - at - mark.size());
        return true;
      },
      deadline);
  return shot;
}

Image LoadPng(const std::string& path) {
  Image img;
  int n = 0;
  // The 4 asks for RGBA whatever channels the file has, so px holds four bytes per pixel.
  unsigned char* p = stbi_load(path.c_str(), &img.w, &img.h, &n, 4);
  if (p) {
    img.px.assign(p, p + static_cast<std::size_t>(img.w) * img.h * 4);
    stbi_image_free(p);
  }
  return img;
}

std::vector<std::string> PlayerShots(const std::string& dir, const std::string& log) {
  std::vector<std::string> out;
  const std::string mark = "Screenshot saved: " + dir + "Screenshots/";
  // 18 is the length of "Screenshot saved: ", so the path keeps its folder.
  for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
    out.push_back(log.substr(at + 18, log.find('\n', at) - at - 18));
  return out;
}

pid_t ProgramPid(const std::string& dir) {
  std::error_code ec;
  // The links in /proc hold resolved paths, so a temporary folder reached through a symlink would
  // not match otherwise.
  const fs::path exe = fs::weakly_canonical(dir + "ovrn", ec);
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code bad;
    // Reading fails for processes that have ended or belong to others; those are passed over.
    if (fs::read_symlink(e.path() / "exe", bad) == exe && !bad) return static_cast<pid_t>(std::stoi(name));
  }
  return 0;
}

}  // namespace test
