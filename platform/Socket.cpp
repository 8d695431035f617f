/*
 * Provides blocking IPv4 TCP over one owned descriptor. Resolve fills an Addr in host byte order,
 * Connect turns it back to network order and opens the socket, and Send and Recv then move bytes
 * under the optional timeouts. Connect closes the previous descriptor first, so timeouts have to
 * be set again after each connect. Failures leave their errno in err_, which Connect clears and a
 * successful transfer leaves alone.
 */
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace plat {

namespace {

constexpr int kSliceMs = 10;  // how often a connect looks at its cancel flag

bool SetTimeout(int fd, int opt, int ms) {
  if (ms < 0) ms = 0;
  timeval tv{};
  // 1500 ms becomes 1 s and 500000 us. A result of zero, which negative values also give, tells
  // the kernel to wait without limit.
  tv.tv_sec = ms / 1000;
  tv.tv_usec = (ms % 1000) * 1000;
  return setsockopt(fd, SOL_SOCKET, opt, &tv, sizeof tv) == 0;
}

bool SetBlocking(int fd, bool on) {
  int fl = fcntl(fd, F_GETFL, 0);
  if (fl < 0) return false;
  fl = on ? (fl & ~O_NONBLOCK) : (fl | O_NONBLOCK);
  return fcntl(fd, F_SETFL, fl) == 0;
}

}  // namespace

bool SockStartup() { return true; }
void SockCleanup() {}

bool Resolve(const std::string& host, int port, Addr& out) {
  if (port < 0 || port > 65535) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0 || !res) {
    if (res) freeaddrinfo(res);
    return false;
  }
  bool ok = false;
  // Just the first result is used; on failure out keeps its old contents.
  if (res->ai_family == AF_INET && res->ai_addrlen >= sizeof(sockaddr_in)) {
    const auto* sin = reinterpret_cast<const sockaddr_in*>(res->ai_addr);
    out.ip = ntohl(sin->sin_addr.s_addr);
    out.port = static_cast<std::uint16_t>(port);
    ok = true;
  }
  freeaddrinfo(res);
  return ok;
}

Socket::~Socket() { Close(); }

// The source gives up its descriptor, so its destructor cannot close the one now held here.
Socket::Socket(Socket&& other) noexcept : fd_(other.fd_), err_(other.err_.load()) { other.fd_ = -1; }

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    err_ = other.err_.load();
    other.fd_ = -1;
  }
  return *this;
}

void Socket::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

bool Socket::Connect(const Addr& addr, int timeoutMs, const std::atomic<bool>* cancel) {
  Close();
  err_ = 0;
  if (timeoutMs <= 0) timeoutMs = 8000;
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    err_ = errno;
    return false;
  }
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_port = htons(addr.port);
  sin.sin_addr.s_addr = htonl(addr.ip);

  // Takes the error by value, before Close can change errno.
  auto fail = [this](int e) {
    err_ = e;
    Close();
    return false;
  };
  if (!SetBlocking(fd_, false)) return fail(errno);
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&sin), sizeof sin) != 0) {
    if (errno != EINPROGRESS) return fail(errno);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      if (cancel && cancel->load()) return fail(ECANCELED);
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return fail(ETIMEDOUT);
      pollfd p{fd_, POLLOUT, 0};
      // Waits at most 10 ms at a time, so a cancel is noticed soon. With 4 ms left it waits 4,
      // keeping to the deadline.
      int n = ::poll(&p, 1, static_cast<int>(left < kSliceMs ? left : kSliceMs));
      if (n < 0 && errno != EINTR) return fail(errno);
      if (n > 0) break;
    }
    // Writable means the attempt has finished, not that it succeeded; SO_ERROR holds the outcome.
    int so = 0;
    socklen_t sl = sizeof so;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &so, &sl) != 0) return fail(errno);
    if (so != 0) return fail(so);
  }
  // Blocking mode is needed for the send and receive timeouts to have effect; otherwise an idle
  // Recv would return kTimedOut at once.
  if (!SetBlocking(fd_, true)) return fail(errno);
  return true;
}

bool Socket::SetRecvTimeout(int ms) { return fd_ >= 0 && SetTimeout(fd_, SO_RCVTIMEO, ms); }
bool Socket::SetSendTimeout(int ms) { return fd_ >= 0 && SetTimeout(fd_, SO_SNDTIMEO, ms); }

long Socket::Send(const void* data, std::size_t len) {
  if (fd_ < 0) {
    err_ = EBADF;
    return kFailed;
  }
  for (;;) {
    // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a SIGPIPE that could end
    // the process.
    ssize_t n = ::send(fd_, data, len, MSG_NOSIGNAL);
    if (n > 0) return static_cast<long>(n);
    if (n == 0) return kTimedOut;  // only for len 0
    if (errno == EINTR) continue;
    err_ = errno;
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? kTimedOut : kFailed;
  }
}

bool Socket::SendAll(const void* data, std::size_t len) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (len > 0) {
    long n = Send(p, len);
    // A timeout also ends the loop, and earlier bytes may already be sent, so repeating the whole
    // buffer could duplicate data.
    if (n <= 0) return false;
    p += n;
    len -= static_cast<std::size_t>(n);
  }
  return true;
}

long Socket::Recv(void* buf, std::size_t cap) {
  if (fd_ < 0) {
    err_ = EBADF;
    return kFailed;
  }
  for (;;) {
    ssize_t n = ::recv(fd_, buf, cap, 0);
    if (n > 0) return static_cast<long>(n);
    // The peer ended its stream in order; err_ keeps its earlier value, so it does not explain
    // this result.
    if (n == 0) return kClosed;
    if (errno == EINTR) continue;
    err_ = errno;
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? kTimedOut : kFailed;
  }
}

}  // namespace plat
