#pragma once
// Forwards connections from ip:10000 to a loopback port: the program always dials port 10000, so end-to-end tests
// give each run an address of its own and forward it to the fake server's port.
#include <atomic>
#include <string>
#include <thread>

namespace test {

class Forward {
 public:
  Forward() = default;
  Forward(const Forward&) = delete;
  Forward& operator=(const Forward&) = delete;
  ~Forward();

  // Listens on the first free address of prefix + first ... prefix + (first + 39) (another run of the tests may
  // hold one), for example prefix "127.0.19."; the address, or empty when none was free.
  std::string Start(const std::string& prefix, int first, int to);
  // Listens on ip:10000; false when the address is taken.
  bool Start(const char* ip, int to);

 private:
  void Serve(int to);
  void Pump(int a, int b);
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace test
