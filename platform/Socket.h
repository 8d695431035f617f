#pragma once
// Small stream-socket layer (IPv4, TCP) over POSIX sockets.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// An IPv4 address and port, both in host byte order (ip 0x7F000001 is 127.0.0.1).
struct Addr {
  std::uint32_t ip = 0;
  std::uint16_t port = 0;
};

// Start-up and clean-up of the socket library. Nothing to do on POSIX: always succeeds.
bool SockStartup();
void SockCleanup();

// First IPv4 address of `host` (a name or dotted text) with `port`. False when the host does
// not resolve, resolves to nothing, or the port lies outside 0..65535.
bool Resolve(const std::string& host, int port, Addr& out);

// What Send and Recv return when no byte moved.
constexpr long kClosed = 0;     // Recv: the peer closed the connection
constexpr long kTimedOut = -1;  // nothing within the socket's time-out; the socket is still usable
constexpr long kFailed = -2;    // the socket is broken (reset, not connected, ...)

// One TCP socket, owned: the destructor closes it. Move-only.
class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}  // adopts an open descriptor (tests' accepted sockets)
  ~Socket();
  Socket(Socket&& other) noexcept;
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // Closes an open socket, then creates a new one and connects it to `addr`. Gives up after
  // `timeoutMs` (<= 0: 8,000 ms), or soon after `*cancel` becomes true. False leaves it closed.
  bool Connect(const Addr& addr, int timeoutMs, const std::atomic<bool>* cancel = nullptr);

  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  void Close();

  // Receive and send time-outs in milliseconds; 0 waits without limit.
  bool SetRecvTimeout(int ms);
  bool SetSendTimeout(int ms);

  // One send call; never raises SIGPIPE. Returns bytes sent (> 0), kTimedOut or kFailed.
  long Send(const void* data, std::size_t len);
  // Sends every byte, calling Send again for the rest; false when a call moved nothing.
  bool SendAll(const void* data, std::size_t len);
  // One receive of at most `cap` bytes: bytes received (> 0), kClosed, kTimedOut or kFailed.
  long Recv(void* buf, std::size_t cap);

  // errno of the last failed call on this socket (0 when none).
  int LastError() const { return err_.load(std::memory_order_relaxed); }

 private:
  int fd_ = -1;
  // Send and Recv may run on two threads at once; each stores its own failure here.
  std::atomic<int> err_{0};
};

}  // namespace plat
