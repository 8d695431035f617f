#pragma once
// The self-updater: one check of the signed file list per program start, on a worker thread, with the
// download and replacement of changed files, the state file and the restart.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#ifdef OVRN_TEST_SETTINGS
#include <functional>
#endif

namespace core {

class Updater {
 public:
  ~Updater() { Join(); }

  std::string folder;         // the program folder, ending in "/" (empty: the working folder)
  std::string base;           // the update server's base address
  std::atomic<int> state{0};  // 0 idle, 1 checking, 2 downloading, 3 nothing replaced, 4 replaced, 5 failed
  std::atomic<double> bytesDone{0}, bytesTotal{0};
  std::mutex mutex;  // guards status
  std::string status;

  // Reads folder + "update64.txt" and starts the check; false (nothing logged) when the file is missing or
  // unusable or OVRN_NOUPDATE is set.
  bool Start(const std::string& folder);
  void Join();
  // Starts the program file captured at Start again with the same arguments, environment and folder; true
  // when the new program started.
  bool Relaunch();
  // True (once) in a program that Relaunch started.
  static bool TakeRestartMark();
  // Removes the leftovers of a run below folder: regular files named "*upd64*" ending ".old" or ".dl"; an
  // aside file "X.upd64.old" whose X is missing is moved back to X instead.
  static void CleanOld(const std::string& folder);
  void Say(const std::string& text);
  // The whole check; ends with state 3, 4 or 5.
  void Run();
  // Checks the signature verifier against fixed test vectors: two genuine
  // signatures verify, a changed message and a changed signature do not.
  bool SelfTest();

#ifdef OVRN_TEST_SETTINGS
  std::function<void(double)> testSleep;  // takes the retry sleeps (seconds) in place of the clock when set
  std::atomic<int> testHashes{0};         // files hashed
  // Sets what Relaunch starts, in place of the program file and arguments Start captures.
  void TestProgram(std::string exe, std::vector<std::string> args) {
    exe_ = std::move(exe);
    args_ = std::move(args);
  }
#endif

 private:
  void Pause(double seconds);
  std::string FileDigest(const std::string& path);

  std::thread worker_;
  std::string exe_;                // the program file as the kernel named it at Start
  std::vector<std::string> args_;  // and its arguments
};

}  // namespace core
