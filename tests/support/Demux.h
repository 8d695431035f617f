#pragma once
// The port-10000 router of runs with side services: the program dials ip:10000 for the game server's first contact
// and for every side link, so each connection is handed on by the message id of its first frame, 1985 to 1999 to
// the side service and the rest to the first contact.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace test {

class Demux {
 public:
  Demux() = default;
  Demux(const Demux&) = delete;
  Demux& operator=(const Demux&) = delete;
  ~Demux();

  // Listens on the first free address of prefix + first ... prefix + (first + 39) (another run of the tests may
  // hold one), for example prefix "127.0.116."; the address, or empty when none was free.
  std::string Start(const std::string& prefix, int first, int contact, int side);
  // Listens on ip:10000; false when the address is taken.
  bool Start(const std::string& ip, int contact, int side);
  // Side connections open now, and all handed to the side service so far.
  int SideOpen() const { return sideOpen_; }
  int SideSeen() const { return sideSeen_; }

 private:
  void Accept(int contact, int side);
  void Serve(int c, int contact, int side);

  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<int> sideOpen_{0}, sideSeen_{0};
  std::thread thread_;
  std::vector<std::thread> pipes_;  // only the accept thread adds to it
};

}  // namespace test
