#pragma once
// The self-updater.
//
// This first form has no update server behind it: Start reports that no
// update runs, Relaunch does not restart, and SelfTest fails because no
// signature verifier exists yet.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace core {

class Updater {
 public:
  ~Updater() { Join(); }

  std::atomic<int> state{0};  // 1 checking, 2 downloading, 4 files replaced
  double bytesDone = 0, bytesTotal = 0;
  std::mutex mutex;  // guards status
  std::string status;

  // Starts the check against the update server; false: no update runs.
  bool Start(const std::string& base);
  void Join();
  // Starts the program again with the same command line; true on success.
  bool Relaunch();
  // Checks the signature verifier against fixed test vectors.
  bool SelfTest();

 private:
  std::thread worker_;
};

}  // namespace core
