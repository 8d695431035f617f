#pragma once
// The game connection (one IPv4 TCP connection at a time), the text helpers for wire values,
// and the login screen's connection test.

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "net/Frame.h"
#include "platform/Socket.h"

namespace net {

// Owned by one thread. Open connects, Send writes whole frames, Poll returns the next frame.
class Conn {
 public:
  static constexpr int kConnectMs = 5000;  // connect and send time-out
  static constexpr int kPollMs = 15;       // receive time-out once connected

  Conn() = default;
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;

  // Closes an open connection, then resolves `host` and connects. On failure `error` holds the
  // sentence for the user and the connection stays closed. A set `*cancel` ends a connect early.
  bool Open(const std::string& host, int port, std::string& error, const std::atomic<bool>* cancel = nullptr);
  // Writes every byte. A send that cannot finish closes the connection (a half-written frame
  // would corrupt the stream), so the next Poll reports it lost.
  void Send(const std::vector<u8>& bytes);
  // 1: `out` holds the next frame; 0: none complete within the receive time-out;
  // -1: closed, broken stream or bad header.
  int Poll(Frame& out);
  void Close();
  bool IsOpen() const { return sock_.IsOpen(); }

 private:
  plat::Socket sock_;
  std::vector<u8> buf_;    // received bytes not yet returned as frames
  std::size_t start_ = 0;  // bytes at the front of buf_ already returned
};

// "a.b.c.d" of an address word, the most significant byte first.
std::string IpText(u32 ip);
// The text of a fixed-size field: up to the first NUL, or all `size` bytes.
std::string CStr(const char* field, std::size_t size);
inline std::string CStr(const u8* field, std::size_t size) { return CStr(reinterpret_cast<const char*>(field), size); }

// The login screen's connection test: sends 102 and reports in one sentence what happened.
// The shell reads `text` once it sees `done`.
struct LoginProbe {
  std::atomic<bool> running{false};
  std::atomic<bool> done{false};
  std::string text;
  int waitMs = 8000;  // connect, send and receive time-out

  LoginProbe() = default;
  LoginProbe(const LoginProbe&) = delete;
  LoginProbe& operator=(const LoginProbe&) = delete;
  // A test still running is cut short and joined, so it never outlives the probe.
  ~LoginProbe();

  // Starts a test of host:port on its own thread; does nothing while one runs.
  void Start(const std::string& host, int port);

 private:
  void Run(std::string host, int port);

  std::thread worker_;
  std::atomic<bool> cancel_{false};
};

}  // namespace net
