/*
 * Carries frames over the game connection and runs the separate connection test. Received bytes
 * gather in buf_, and Poll cuts them into frames with ParseFrame, start_ marking how far it has
 * got. The test has its own thread, socket and buffer; it shares with its owner only the result
 * text and the atomic flags that announce, guard and cancel it.
 */
#include "net/Conn.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/Log.h"

namespace net {

namespace {

constexpr std::size_t kRecvChunk = 16384;

std::string NoAnswer(const std::string& host, int port) {
  return "No answer from " + host + ":" + std::to_string(port) + " (is the server running?)";
}

std::string NotFound(const std::string& host) { return "Could not find server '" + host + "'"; }

}  // namespace

// `cancel` reaches only the connect, not the name lookup before it.
bool Conn::Open(const std::string& host, int port, std::string& error, const std::atomic<bool>* cancel) {
  Close();
  plat::Addr addr;
  if (!plat::Resolve(host, port, addr)) {
    error = NotFound(host);
    return false;
  }
  if (!sock_.Connect(addr, kConnectMs, cancel)) {
    error = NoAnswer(host, port);
    return false;
  }
  sock_.SetRecvTimeout(kConnectMs);
  sock_.SetSendTimeout(kConnectMs);
  sock_.SetRecvTimeout(kPollMs);
  return true;
}

void Conn::Close() {
  sock_.Close();
  buf_.clear();
  // Reset together with buf_: Poll subtracts start_ from the buffer size, which would wrap around
  // if an old offset were left.
  start_ = 0;
}

void Conn::Send(const std::vector<u8>& bytes) {
  if (!sock_.IsOpen()) return;
  // Only the socket is closed, so complete frames already in buf_ still come out of Poll before it
  // returns -1.
  if (!sock_.SendAll(bytes.data(), bytes.size())) sock_.Close();
}

int Conn::Poll(Frame& out) {
  for (;;) {
    std::size_t consumed = 0;
    bool broken = false;
    // Parsing comes before receiving, so several frames from one receive are handed out one per
    // call without touching the socket.
    if (ParseFrame(buf_.data() + start_, buf_.size() - start_, out, consumed, broken)) {
      start_ += consumed;
      if (start_ == buf_.size()) {
        buf_.clear();
        start_ = 0;
      }
      return 1;
    }
    if (broken || !sock_.IsOpen()) return -1;
    // Used bytes are moved out only when more data is needed, so a burst of small frames costs one
    // move instead of one each.
    if (start_ > 0) {
      buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(start_));
      start_ = 0;
    }
    std::size_t had = buf_.size();
    // Grows by a full chunk, then shrinks to what came: 100 bytes held and 40 received leave 140,
    // a time-out leaves 100.
    buf_.resize(had + kRecvChunk);
    long n = sock_.Recv(buf_.data() + had, kRecvChunk);
    buf_.resize(had + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n == plat::kTimedOut) return 0;
    if (n <= 0) return -1;
  }
}

std::string IpText(u32 ip) {
  // Four three-digit numbers, three dots and the NUL just fit in 16 bytes.
  char s[16];
  std::snprintf(s, sizeof s, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 255, (ip >> 8) & 255, ip & 255);
  return s;
}

std::string CStr(const char* field, std::size_t size) {
  const void* nul = std::memchr(field, 0, size);
  return std::string(field, nul ? static_cast<const char*>(nul) - field : size);
}

LoginProbe::~LoginProbe() {
  // Set before the join, so that Run leaves its receive loop after the current slice instead of
  // waiting out waitMs.
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

void LoginProbe::Start(const std::string& host, int port) {
  if (running.exchange(true)) return;
  if (worker_.joinable()) worker_.join();  // the last test has finished: running was false
  done = false;
  cancel_ = false;
  worker_ = std::thread(&LoginProbe::Run, this, host, port);
}

void LoginProbe::Run(std::string host, int port) {
  using Steady = std::chrono::steady_clock;
  constexpr int kSliceMs = 20;  // receive slice, so a cut-short test ends soon
  std::string result;
  plat::Addr addr;
  if (!plat::SockStartup()) {
    result = "Winsock failed to start";
  } else if (!plat::Resolve(host, port, addr)) {
    plat::SockCleanup();
    result = NotFound(host);
  } else {
    plat::Socket sock;
    if (!sock.Connect(addr, waitMs, &cancel_)) {
      result = NoAnswer(host, port);
    } else {
      sock.SetSendTimeout(waitMs);
      sock.SetRecvTimeout(waitMs < kSliceMs ? waitMs : kSliceMs);
      core::Log("Connected to %s:%d, sending 0x66", host.c_str(), port);
      std::vector<u8> hello = BuildFrame(102, nullptr, 0);
      sock.SendAll(hello.data(), hello.size());
      // Stands when the loop ends through silence, a closed connection or a cancel.
      result = "Connected, but no reply from the server";
      std::vector<u8> buf;
      u8 chunk[4096];
      Frame f;
      auto deadline = Steady::now() + std::chrono::milliseconds(waitMs);
      while (!cancel_) {
        long n = sock.Recv(chunk, sizeof chunk);
        if (n == plat::kTimedOut) {
          if (Steady::now() >= deadline) break;
          continue;
        }
        if (n <= 0) break;
        // Each received chunk renews the deadline, so waitMs limits the silence and not the whole
        // test.
        deadline = Steady::now() + std::chrono::milliseconds(waitMs);
        buf.insert(buf.end(), chunk, chunk + n);
        std::size_t used = 0;
        bool broken = false;
        if (ParseFrame(buf.data(), buf.size(), f, used, broken)) {
          core::Log("Received frame 0x%x (%zu bytes)", f.id, f.payload.size());
          char s[96];
          if (f.id == 103) {
            u32 ip = f.u32(0);
            std::snprintf(s, sizeof s, "Server OK: login redirect to %u.%u.%u.%u:%u", ip >> 24, (ip >> 16) & 255,
                          (ip >> 8) & 255, ip & 255, f.u32(4));
          } else {
            std::snprintf(s, sizeof s, "Server answered with message 0x%x", f.id);
          }
          result = s;
          break;
        }
        if (broken) {
          result = "Server sent a frame I don't understand";
          break;
        }
      }
    }
    // Closed by hand because the destructor runs at the end of this block, after SockCleanup.
    sock.Close();
    plat::SockCleanup();
  }
  // The plain string is written before `done` is set, since the reader takes that flag as leave to
  // read it.
  text = result;
  if (!cancel_) core::Log("Connection test: %s", text.c_str());
  done = true;
  running = false;
}

}  // namespace net
