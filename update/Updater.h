#pragma once
// The self-updater.
//
// This form has no update run behind it yet: Start reports that no update
// runs and Relaunch does not restart. SelfTest checks the Ed25519 verifier.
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
  // Checks the signature verifier against fixed test vectors: two genuine
  // signatures verify, a changed message and a changed signature do not.
  bool SelfTest();

 private:
  std::thread worker_;
};

}  // namespace core
