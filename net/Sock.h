#pragma once
// The connection of one side link: JSON requests in game frames, one outstanding at a time,
// the reply being the next frame of the link's message id.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Json.h"
#include "net/Clock.h"
#include "platform/Socket.h"

namespace net {

// Time-outs and clock of a side link. Tests shorten the time-outs and speed up the clock.
struct LinkOptions {
  const Clock* clock = nullptr;  // pacing of the link thread; null: real time
  int connectMs = 4000;          // longest connect attempt
  int recvMs = 4000;             // one receive time-out; a request fails after three of them
};

// The real-time clock the links use when they are given none.
const Clock& RealClock();

// Waits on a link's clock in short real sleeps, returning early when the stop flag is set.
// It learns how fast the clock runs against real time, so a sped-up clock is followed closely.
class Pacer {
 public:
  Pacer(const Clock& clock, const std::atomic<bool>& stop) : clock_(clock), stop_(stop) {}

  // Waits `ms` clock milliseconds in real sleeps of at most `stepMs`; false when stop was set.
  bool Wait(int ms, int stepMs = 10);
  // Seconds on the clock (any origin).
  double Now() const;

 private:
  const Clock& clock_;
  const std::atomic<bool>& stop_;
  double rate_ = 1;  // clock time per real time, from the last sleep
  bool calibrated_ = false;
};

class Sock {
 public:
  // `stop` (may be null) cuts a pending connect, send or receive short.
  explicit Sock(const std::atomic<bool>* stop = nullptr, LinkOptions opt = {});
  ~Sock() = default;
  Sock(const Sock&) = delete;
  Sock& operator=(const Sock&) = delete;

  // (Re)connects to the first IPv4 address of host; empties the receive buffer.
  bool Open(const std::string& host, int port);
  // Sends body as one frame of message id `id` and waits for the next frame of that id, whose
  // payload replaces `reply`. Frames of other ids are dropped. False on a failed send, a closed
  // peer, a broken frame header, the third receive time-out or the stop flag; `reply` is then
  // unchanged and the socket stays open (the caller closes it).
  bool Req(const std::string& body, std::string& reply, std::uint32_t id);
  void Close() { sock_.Close(); }
  bool IsOpen() const { return sock_.IsOpen(); }

 private:
  bool Stopped() const { return stop_ && stop_->load(); }
  bool SendAll(const std::vector<std::uint8_t>& bytes);

  const std::atomic<bool>* stop_;
  LinkOptions opt_;
  plat::Socket sock_;
  std::vector<std::uint8_t> received_;  // bytes not yet taken as frames
};

// Whether the object has a member `key` at all (its value may be null).
bool HasMember(const Json& j, const char* key);

// Request text: {"op":<op>[,"tok":<tok>][,<body>]}, `body` being member text without braces.
std::string RequestText(const std::string& op, bool withTok, const std::string& tok, const std::string& body);

// What every side link has: its thread with the stop and running flags, its time-outs and
// clock, its status and the connect and request steps of the link thread.
class LinkBase {
 public:
  LinkBase(const LinkBase&) = delete;
  LinkBase& operator=(const LinkBase&) = delete;

  // "no link", "linked" or "link lost"; empty before the first connect attempt.
  std::string Status() const;

  std::atomic<bool> stop{false};
  std::atomic<bool> running{false};

 protected:
  explicit LinkBase(LinkOptions opt);  // no clock: real time
  ~LinkBase() = default;

  // Sets stop, waits for the link thread and clears running.
  void Halt();
  // Runs `f(args...)` on a new link thread with stop cleared and running set.
  template <class F, class... A>
  void Launch(F&& f, A&&... args) {
    stop = false;
    running = true;
    thread_ = std::thread(std::forward<F>(f), std::forward<A>(args)...);
  }
  void SetStatus(const char* text);
  // Connects unless `connected`: "linked" on success; "no link" and a three-second wait when
  // the connect fails. False when the pass has to start over.
  bool Connect(Sock& sock, bool& connected, Pacer& pace, const std::string& host, int port);
  // Sends `text` under message id `id` and takes the reply. When that fails the socket is
  // closed, `connected` cleared and, unless the link is stopping, the status is "link lost".
  bool Exchange(Sock& sock, bool& connected, const std::string& text, std::string& reply, std::uint32_t id);
  // The same, parsing the reply into `reply`; false also when it is not JSON.
  bool Exchange(Sock& sock, bool& connected, const std::string& text, Json& reply, std::uint32_t id);

  LinkOptions opt_;

 private:
  std::thread thread_;
  mutable std::mutex statusMu_;
  std::string status_;
};

}  // namespace net
