#pragma once
// A fake of the game host's side services on a loopback port: every connection is served on
// its own thread, each request frame is recorded with its text and answered by the script of
// its message id.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Json.h"
#include "net/Clock.h"
#include "tests/support/FakeServer.h"

namespace test {

struct SideRequest {
  u32 id = 0;
  std::string text;  // the payload as sent
  net::Json json;    // parsed text (null when it is not JSON)
  std::string op;    // its "op" member
  double at = 0;     // FakeSideService::now when it arrived
  int conn = 0;      // connection number, from 1
};

// What the service does with one request: the writes in order, `pauseMs` apart, then
// optionally dropping the connection. No writes and no drop: the service stays silent.
struct SideAnswer {
  std::vector<std::vector<u8>> writes;
  int pauseMs = 0;
  bool drop = false;
  bool sameId = false;  // the first frame's id word becomes the request's id
};

// A reply frame with `text` as payload (id 0: the id of the request).
SideAnswer SideReply(const std::string& text, u32 id = 0);
SideAnswer SideSilent();
SideAnswer SideDrop();
// Bytes that do not start with the frame magic.
SideAnswer SideGarbage();
// The reply frame cut into `pieces` writes, `pauseMs` apart.
SideAnswer SideSplit(const std::string& text, int pieces, int pauseMs, u32 id = 0);

class FakeSideService {
 public:
  using Script = std::function<SideAnswer(const SideRequest&)>;

  FakeSideService() = default;
  FakeSideService(const FakeSideService&) = delete;
  FakeSideService& operator=(const FakeSideService&) = delete;
  ~FakeSideService() { Stop(); }

  bool Start();
  void Stop();
  int Port() const { return listener_.Port(); }

  // Script of message id `id`; requests of an id without a script get no answer.
  void On(u32 id, Script script);
  // While set, every connection is closed as soon as it is accepted.
  std::atomic<bool> refuse{false};
  // Stamps the requests (seconds); set before Start. Default: the real steady clock.
  std::function<double()> now;

  std::vector<SideRequest> Requests() const;
  std::vector<SideRequest> Requests(const std::string& op) const;
  // Waits until `pred` holds for the recorded requests, at most `ms` real milliseconds.
  bool WaitFor(const std::function<bool(const std::vector<SideRequest>&)>& pred, int ms) const;
  // Waits until `n` requests with `op` were recorded.
  bool WaitOp(const std::string& op, std::size_t n, int ms) const;
  int Connections() const;
  void Clear();
  // Drops every open connection.
  void DropAll();

 private:
  void AcceptLoop();
  void Serve(std::shared_ptr<Link> link, int conn);

  Listener listener_;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  mutable std::mutex mu_;  // guards everything below
  mutable std::condition_variable cv_;
  std::map<u32, Script> scripts_;
  std::vector<SideRequest> got_;
  std::vector<std::thread> servers_;
  std::vector<std::shared_ptr<Link>> links_;
  int connections_ = 0;
};

// A listener whose accept queue is full and which never accepts, so a connect to it stays
// pending.
class Blackhole {
 public:
  Blackhole() = default;
  Blackhole(const Blackhole&) = delete;
  Blackhole& operator=(const Blackhole&) = delete;
  ~Blackhole();
  bool Open();
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::vector<int> fillers_;
};

// Seconds on a link clock, as the links read it.
double ClockSeconds(const net::Clock& clock);
// Polls `pred` every millisecond until it holds, at most `ms` real milliseconds.
bool PollUntil(const std::function<bool()>& pred, int ms);
// Real milliseconds since `t`.
long MsSince(std::chrono::steady_clock::time_point t);

// A loopback port nobody listens on (taken from a listener that was closed again).
int DeadPort();

}  // namespace test
