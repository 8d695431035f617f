/*
 * Carries request text over a socket in frames and supplies the waiting and thread control that
 * links build on. LinkBase::Connect opens the Sock and Exchange hands a request to Sock::Req; when
 * that fails the socket is closed, so the next Connect opens a fresh one. Sends, receives and
 * waits run in short slices with a look at the stop flag in between, which lets Halt join the
 * thread soon.
 */
#include "net/Sock.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "net/Frame.h"

namespace net {

namespace {

using Real = std::chrono::steady_clock;

constexpr int kSliceMs = 20;     // how often a blocked send or receive looks at the stop flag
constexpr int kFailedRecvs = 3;  // receive time-outs that end a request
constexpr std::size_t kScratch = 16384;

double Seconds(Clock::Time t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

long MsSince(Real::time_point t) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Real::now() - t).count());
}

}  // namespace

const Clock& RealClock() {
  // Lives until the program ends, so options may keep a pointer to it.
  static const Clock c;
  return c;
}

double Pacer::Now() const { return Seconds(clock_.Now()); }

// Each sleep measures the clock's speed for the next one. On a clock running ten times too fast,
// 100 clock milliseconds left become a real sleep of about 10.
bool Pacer::Wait(int ms, int stepMs) {
  using Us = std::chrono::duration<double, std::micro>;
  const Clock::Time end = clock_.Now() + std::chrono::milliseconds(ms);
  // At least 1000 microseconds, which also keeps the upper limit of the clamp below above its
  // lower limit of 100.
  const double stepUs = std::max(stepMs, 1) * 1000.0;
  for (;;) {
    if (stop_.load()) return false;
    const Clock::Time t0 = clock_.Now();
    if (t0 >= end) return true;
    const double leftUs = Us(end - t0).count();
    // The first sleep is short: it measures how fast the clock runs.
    const double sleepUs = std::clamp(leftUs / rate_, 100.0, calibrated_ ? stepUs : 1000.0);
    const Real::time_point r0 = Real::now();
    std::this_thread::sleep_for(Us(sleepUs));
    const double realUs = Us(Real::now() - r0).count();
    const double clockUs = Us(clock_.Now() - t0).count();
    // The lower limit keeps the division by rate_ valid even when the clock stood still during the
    // sleep.
    if (realUs > 0) rate_ = std::clamp(clockUs / realUs, 1e-3, 1e4);
    calibrated_ = true;
  }
}

bool HasMember(const Json& j, const char* key) {
  for (const auto& m : j.members)
    if (m.first == key) return true;
  return false;
}

std::string RequestText(const std::string& op, bool withTok, const std::string& tok, const std::string& body) {
  std::string text = "{\"op\":" + Json::Quote(op);
  if (withTok) text += ",\"tok\":" + Json::Quote(tok);
  if (!body.empty()) text += "," + body;
  text += "}";
  return text;
}

LinkBase::LinkBase(LinkOptions opt) : opt_(opt) {
  // From here on the pointer is set, so link threads can dereference it unchecked.
  if (!opt_.clock) opt_.clock = &RealClock();
}

std::string LinkBase::Status() const {
  std::lock_guard<std::mutex> lock(statusMu_);
  return status_;
}

void LinkBase::SetStatus(const char* text) {
  std::lock_guard<std::mutex> lock(statusMu_);
  status_ = text;
}

void LinkBase::Halt() {
  // Must precede the join, which would otherwise wait for a thread that has no reason to end.
  stop = true;
  if (thread_.joinable()) thread_.join();
  running = false;
}

bool LinkBase::Connect(Sock& sock, bool& connected, Pacer& pace, const std::string& host, int port) {
  if (connected) return true;
  if (!sock.Open(host, port)) {
    // A connect cut short by stop is not reported as a missing link.
    if (stop) return false;
    SetStatus("no link");
    pace.Wait(3000, 20);
    return false;
  }
  connected = true;
  SetStatus("linked");
  return true;
}

bool LinkBase::Exchange(Sock& sock, bool& connected, const std::string& text, std::string& reply, std::uint32_t id) {
  if (sock.Req(text, reply, id)) return true;
  connected = false;
  sock.Close();
  if (!stop) SetStatus("link lost");
  return false;
}

bool LinkBase::Exchange(Sock& sock, bool& connected, const std::string& text, Json& reply, std::uint32_t id) {
  std::string raw;
  // Text that does not parse gives false but leaves the connection open.
  return Exchange(sock, connected, text, raw, id) && Json::Parse(raw, reply);
}

Sock::Sock(const std::atomic<bool>* stop, LinkOptions opt) : stop_(stop), opt_(opt) {}

bool Sock::Open(const std::string& host, int port) {
  sock_.Close();
  plat::Addr addr;
  if (!plat::Resolve(host, port, addr)) return false;
  bool ok = sock_.Connect(addr, opt_.connectMs, stop_);
  if (ok) {
    // The default 4000 gives slices of 20 ms; a time-out of 5 gives 5, and zero gives 1.
    const int slice = std::min(kSliceMs, std::max(opt_.recvMs, 1));
    ok = sock_.SetRecvTimeout(slice) && sock_.SetSendTimeout(slice);
    if (!ok) sock_.Close();
  }
  // Leftover bytes of the old connection would be parsed as the start of the new stream.
  received_.clear();
  return ok;
}

bool Sock::SendAll(const std::vector<std::uint8_t>& bytes) {
  std::size_t sent = 0;
  Real::time_point since = Real::now();
  while (sent < bytes.size()) {
    if (Stopped()) return false;
    long n = sock_.Send(bytes.data() + sent, bytes.size() - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      // Progress restarts the time-out, so recvMs limits a stall and not the whole send.
      since = Real::now();
    } else if (n != plat::kTimedOut || MsSince(since) >= opt_.recvMs) {
      return false;
    }
  }
  return true;
}

// Frames already buffered are used up before more is received. After a failure the caller must
// close the socket, or a late reply could be taken for the answer to the next request.
bool Sock::Req(const std::string& body, std::string& reply, std::uint32_t id) {
  if (!sock_.IsOpen()) return false;
  if (!SendAll(BuildFrame(id, body.data(), body.size()))) return false;

  Frame frame;
  int failed = 0;
  Real::time_point silentSince = Real::now();
  std::uint8_t scratch[kScratch];
  for (;;) {
    std::size_t used = 0;
    bool broken = false;
    if (ParseFrame(received_.data(), received_.size(), frame, used, broken)) {
      received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(used));
      if (frame.id == id) {
        reply.assign(frame.payload.begin(), frame.payload.end());
        return true;
      }
      continue;
    }
    if (broken) return false;
    if (Stopped()) return false;

    long n = sock_.Recv(scratch, sizeof scratch);
    if (n > 0) {
      received_.insert(received_.end(), scratch, scratch + n);
      silentSince = Real::now();
    } else if (n == plat::kClosed) {
      return false;
    } else if (n == plat::kTimedOut) {
      if (MsSince(silentSince) >= opt_.recvMs) {
        // Quiet slices add up to one time-out, so the defaults allow 3 * 4000 ms of silence.
        // Incoming data restarts the silence but does not reset the count.
        if (++failed >= kFailedRecvs) return false;
        silentSince = Real::now();
      }
    } else if (++failed >= kFailedRecvs) {
      return false;
    }
  }
}

}  // namespace net
