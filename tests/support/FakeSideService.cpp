/*
 * Answers framed JSON requests from scripts that a test registers per message id. AcceptLoop turns
 * each connection into a Link with its own Serve thread, which records the request, copies the
 * script out and plays the SideAnswer it returns: writes, pauses, a patched id or a drop.
 * Connection threads and test threads share the records and scripts under one mutex, and waiters
 * are woken after each recorded request. The rest supplies a listener that leaves connects
 * pending, a port with no listener, and real-time waiting helpers.
 */
#include "tests/support/FakeSideService.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "net/Frame.h"

namespace test {

namespace {

constexpr int kSliceMs = 10;  // how often the serving threads look at the stop flag

double RealSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<u8> FrameOf(u32 id, const std::string& text) { return net::BuildFrame(id, text.data(), text.size()); }

int LoopbackSocket(sockaddr_in& sin) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sin = sockaddr_in{};
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = htonl(kLoopback);
  socklen_t len = sizeof sin;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &len) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

SideAnswer SideReply(const std::string& text, u32 id) {
  SideAnswer a;
  a.writes.push_back(FrameOf(id, text));
  // Id 0 in the built frame is a placeholder that Serve overwrites with the request's id.
  a.sameId = id == 0;
  return a;
}

SideAnswer SideSilent() { return SideAnswer{}; }

SideAnswer SideDrop() {
  SideAnswer a;
  a.drop = true;
  return a;
}

SideAnswer SideGarbage() {
  SideAnswer a;
  a.writes.push_back(std::vector<u8>(40, 'G'));
  return a;
}

SideAnswer SideSplit(const std::string& text, int pieces, int pauseMs, u32 id) {
  std::vector<u8> all = FrameOf(id, text);
  SideAnswer a;
  a.sameId = id == 0;
  a.pauseMs = pauseMs;
  const std::size_t n = static_cast<std::size_t>(pieces < 1 ? 1 : pieces);
  // Rounded up so that at most n pieces result: 50 bytes in 4 pieces give 13, 13, 13 and 11.
  const std::size_t size = (all.size() + n - 1) / n;
  for (std::size_t at = 0; at < all.size(); at += size)
    a.writes.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at),
                          all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), at + size)));
  return a;
}

bool FakeSideService::Start() {
  if (!now) now = RealSeconds;
  if (!listener_.Open()) return false;
  stop_ = false;
  acceptor_ = std::thread(&FakeSideService::AcceptLoop, this);
  return true;
}

// The order matters: with the acceptor joined no new connection can appear, and DropAll then makes
// the readers give up. The threads are joined outside the lock because Serve needs it to record a
// request.
void FakeSideService::Stop() {
  stop_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  DropAll();
  std::vector<std::thread> servers;
  {
    std::lock_guard<std::mutex> lock(mu_);
    servers.swap(servers_);
  }
  for (std::thread& t : servers) t.join();
  listener_.Close();
}

void FakeSideService::On(u32 id, Script script) {
  std::lock_guard<std::mutex> lock(mu_);
  scripts_[id] = std::move(script);
}

void FakeSideService::AcceptLoop() {
  while (!stop_) {
    plat::Socket sock = listener_.Accept(kSliceMs);
    if (!sock.IsOpen()) continue;
    if (refuse) continue;  // closed as it goes out of scope
    auto link = std::make_shared<Link>(std::move(sock));
    std::lock_guard<std::mutex> lock(mu_);
    const int conn = ++connections_;
    links_.push_back(link);
    servers_.emplace_back(&FakeSideService::Serve, this, link, conn);
    cv_.notify_all();
  }
}

void FakeSideService::Serve(std::shared_ptr<Link> link, int conn) {
  net::Frame f;
  while (!stop_) {
    const int r = link->Read(f, kSliceMs);
    if (r < 0) break;
    if (r == 0) continue;
    SideRequest req;
    req.id = f.id;
    req.text.assign(f.payload.begin(), f.payload.end());
    if (!net::Json::Parse(req.text, req.json)) req.json = net::Json();
    req.op = req.json["op"].str();
    // Runs on the connection's thread without the lock, so a replacement clock must bear calls
    // from several threads at once.
    req.at = now();
    req.conn = conn;
    Script script;
    {
      std::lock_guard<std::mutex> lock(mu_);
      auto it = scripts_.find(f.id);
      // A copy lets the script run after the lock is released, so it may itself call On or
      // Requests.
      if (it != scripts_.end()) script = it->second;
      got_.push_back(req);
    }
    cv_.notify_all();
    if (!script) continue;
    SideAnswer a = script(req);
    if (a.sameId) {
      // The id word of the first frame, wherever the pieces cut it.
      std::size_t at = 0;
      // Bytes 28 to 31 of the frame hold the id, lowest byte first, and at counts the bytes of
      // earlier pieces. With pieces of 13 bytes the third starts at 26, so the id begins at its
      // index 2.
      for (auto& w : a.writes) {
        for (std::size_t k = 0; k < w.size(); ++k)
          if (at + k >= 28 && at + k < 32) w[k] = static_cast<u8>(f.id >> (8 * (at + k - 28)));
        at += w.size();
      }
    }
    for (std::size_t i = 0; i < a.writes.size() && !stop_; ++i) {
      if (i > 0 && a.pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(a.pauseMs));
      link->Write(a.writes[i]);
    }
    if (a.drop) {
      link->Drop();
      break;
    }
  }
  // links_ may still share the Link, so the end of this thread alone would not close the
  // connection for the client.
  link->Drop();
}

std::vector<SideRequest> FakeSideService::Requests() const {
  std::lock_guard<std::mutex> lock(mu_);
  return got_;
}

std::vector<SideRequest> FakeSideService::Requests(const std::string& op) const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<SideRequest> out;
  for (const SideRequest& r : got_)
    if (r.op == op) out.push_back(r);
  return out;
}

// pred runs with the mutex held, so it must use the list it is given and not call Requests.
bool FakeSideService::WaitFor(const std::function<bool(const std::vector<SideRequest>&)>& pred, int ms) const {
  std::unique_lock<std::mutex> lock(mu_);
  return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return pred(got_); });
}

bool FakeSideService::WaitOp(const std::string& op, std::size_t n, int ms) const {
  return WaitFor(
      [&](const std::vector<SideRequest>& got) {
        std::size_t k = 0;
        for (const SideRequest& r : got) k += r.op == op;
        return k >= n;
      },
      ms);
}

int FakeSideService::Connections() const {
  std::lock_guard<std::mutex> lock(mu_);
  return connections_;
}

// Waits such as WaitOp start counting from zero again, while scripts and the connection count
// stay.
void FakeSideService::Clear() {
  std::lock_guard<std::mutex> lock(mu_);
  got_.clear();
}

void FakeSideService::DropAll() {
  std::lock_guard<std::mutex> lock(mu_);
  for (auto& l : links_) l->Drop();
  links_.clear();
}

Blackhole::~Blackhole() {
  for (int fd : fillers_) ::close(fd);
  if (fd_ >= 0) ::close(fd_);
}

// Fills the accept queue with non-blocking connects and keeps their sockets open so the places
// stay taken. A connect still pending after 100 ms shows the queue is full; if 16 go by without
// that, the result is false.
bool Blackhole::Open() {
  sockaddr_in sin;
  fd_ = LoopbackSocket(sin);
  if (fd_ < 0 || ::listen(fd_, 0) != 0) return false;
  port_ = ntohs(sin.sin_port);
  // Connect until one connect stays pending: from then on the queue is full.
  for (int i = 0; i < 16; ++i) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0) return false;
    int r = ::connect(s, reinterpret_cast<sockaddr*>(&sin), sizeof sin);
    pollfd p{s, POLLOUT, 0};
    if (r != 0 && ::poll(&p, 1, 100) <= 0) {
      ::close(s);
      return true;
    }
    fillers_.push_back(s);
  }
  return false;
}

double ClockSeconds(const net::Clock& clock) {
  return std::chrono::duration<double>(clock.Now().time_since_epoch()).count();
}

bool PollUntil(const std::function<bool()>& pred, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

long MsSince(std::chrono::steady_clock::time_point t) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count());
}

int DeadPort() {
  sockaddr_in sin;
  int fd = LoopbackSocket(sin);
  if (fd < 0) return 0;
  ::close(fd);
  // sin still holds the port after the close; 0 is returned above when no socket could be bound.
  return ntohs(sin.sin_port);
}

}  // namespace test
