/*
 * Plays three TCP servers inside the test process, with one thread per listener that serves one
 * client at a time. Serve wraps each accepted socket in a Link, whose Read gathers bytes until a
 * whole frame parses; the frame is then counted and perhaps recorded under the mutex, and the rule
 * for its id runs after the mutex is released. Test threads follow along through the condition
 * variable. The default rules use the public data members without locking, so those are set before
 * Start.
 */
#include "tests/support/FakeServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace test {

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kSliceMs = 10;  // how often the serving threads look at the stop flag

void Put(std::vector<u8>& p, std::size_t off, u32 v) {
  for (int i = 0; i < 4; ++i) p[off + i] = static_cast<u8>(v >> (8 * i));
}

// Adds no terminator: shorter text relies on the buffer being zeroed, and text of max bytes or
// more fills the field completely.
void PutText(std::vector<u8>& p, std::size_t off, const std::string& s, std::size_t max) {
  std::memcpy(p.data() + off, s.data(), std::min(s.size(), max));
}

// Stops at the first zero byte, the field's end or the payload's end, so a short payload yields a
// shorter string instead of an out-of-range read.
std::string Field(const std::vector<u8>& p, std::size_t off, std::size_t size) {
  std::string s;
  for (std::size_t i = off; i < off + size && i < p.size() && p[i] != 0; ++i) s += static_cast<char>(p[i]);
  return s;
}

}  // namespace

// ---- Listener ----

bool Listener::Open(u32 ip) {
  Close();
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  int one = 1;
  setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = htonl(ip);
  sin.sin_port = 0;
  socklen_t len = sizeof sin;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0 || ::listen(fd_, 8) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&sin), &len) != 0) {
    Close();
    return false;
  }
  port_ = ntohs(sin.sin_port);
  return true;
}

plat::Socket Listener::Accept(int ms) {
  pollfd p{fd_, POLLIN, 0};
  if (fd_ < 0 || ::poll(&p, 1, ms) <= 0) return plat::Socket();
  int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return plat::Socket();
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // split writes stay split
  return plat::Socket(fd);
}

void Listener::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// ---- Link ----

Link::Link(plat::Socket sock) : sock_(std::move(sock)) {}

// The deadline is fixed on entry, so a frame trickling in cannot stretch the wait. Parsing comes
// before polling because one receive may bring several frames; each call hands out one, and an
// incomplete rest stays in buf_ for the next call.
int Link::Read(net::Frame& f, int ms, std::vector<u8>* bytes) {
  auto deadline = Steady::now() + std::chrono::milliseconds(ms);
  for (;;) {
    std::size_t used = 0;
    bool broken = false;
    if (net::ParseFrame(buf_.data(), buf_.size(), f, used, broken)) {
      if (bytes) bytes->assign(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(used));
      buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(used));
      return 1;
    }
    // Checked after parsing, so whole frames already buffered are still delivered once the link is
    // dropped.
    if (broken || dropped_) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
    if (left.count() <= 0) return 0;
    pollfd p{sock_.Fd(), POLLIN, 0};
    int n = ::poll(&p, 1, static_cast<int>(left.count()));
    if (n == 0) return 0;
    if (n < 0) continue;
    u8 chunk[16384];
    long got = sock_.Recv(chunk, sizeof chunk);
    if (got <= 0) return got == plat::kTimedOut ? 0 : -1;
    buf_.insert(buf_.end(), chunk, chunk + got);
  }
}

bool Link::Write(const std::vector<u8>& bytes) {
  std::lock_guard<std::mutex> lock(writeMu_);
  if (dropped_) return false;
  return sock_.SendAll(bytes.data(), bytes.size());
}

// The lock is held through the pauses so that no other write lands between the pieces. Ten bytes
// with a chunk of 4 go out as 4, 4 and 2; chunk must be above zero for the loop to advance.
bool Link::WriteSplit(const std::vector<u8>& bytes, std::size_t chunk, int pauseMs) {
  std::lock_guard<std::mutex> lock(writeMu_);
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    if (dropped_) return false;
    if (at > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    if (!sock_.SendAll(bytes.data() + at, std::min(chunk, bytes.size() - at))) return false;
  }
  return true;
}

// Shuts down without closing: a reader waiting in poll wakes up and then finds the link ended. Not
// taking writeMu_ lets a drop cut into a WriteSplit between pieces.
void Link::Drop() {
  dropped_ = true;
  if (sock_.IsOpen()) ::shutdown(sock_.Fd(), SHUT_RDWR);
}

// ---- frame and record builders ----

bool UseScratchDir() {
  static std::string dir;
  // The static initialiser runs once, so a failure is remembered too. dir is constructed before
  // the exit handler is registered, which means the handler runs before dir is destroyed.
  static bool ok = [] {
    std::string pattern = testing::TempDir() + "ovrn_net_XXXXXX";
    if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) return false;
    dir = pattern;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
    return true;
  }();
  return ok;
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
  auto end = Steady::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (Steady::now() >= end) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::vector<u8> Words(u32 id, const std::vector<u32>& words) {
  std::vector<u8> p(4 * words.size());
  for (std::size_t i = 0; i < words.size(); ++i) Put(p, 4 * i, words[i]);
  return net::BuildFrame(id, p.data(), p.size());
}

std::vector<u8> Bytes(u32 id, const std::vector<u8>& payload) {
  return net::BuildFrame(id, payload.data(), payload.size());
}

FakeChar Char(const std::string& first, const std::string& last, u32 id, const std::string& third) {
  FakeChar c;
  c.first = first;
  c.last = last;
  c.third = third;
  c.id = id;
  return c;
}

// The payload is 32 + 20 * 128 = 2592 bytes whatever the count. Word 0 holds the full number of
// characters even above 20, though only the first 20 get a slot.
std::vector<u8> CharList(const std::vector<FakeChar>& chars) {
  std::vector<u8> p(32 + 128 * 20, 0);
  Put(p, 0, static_cast<u32>(chars.size()));
  for (std::size_t k = 0; k < chars.size() && k < 20; ++k) {
    std::size_t at = 32 + 128 * k;
    PutText(p, at, chars[k].first, 40);
    PutText(p, at + 40, chars[k].last, 40);
    PutText(p, at + 80, chars[k].third, 40);
    Put(p, at + 120, chars[k].id);
  }
  for (std::size_t i = 0; i < chars.size() && i < 20; ++i) {
    const FakeChar& c = chars[i];
    // Blocks fill from the last slot downwards and must not overwrite a character. With 12
    // characters, index 7 gets slot 12, which is free, while index 8 would need slot 11 and is
    // skipped.
    if (!c.meta || 19 - i < chars.size()) continue;
    std::size_t at = 32 + 128 * (19 - i);
    std::memcpy(p.data() + at, "OVWC", 4);
    p[at + 4] = 1;
    p[at + 5] = static_cast<u8>(i);
    p[at + 6] = static_cast<u8>(c.race < 0 ? 255 : c.race);
    p[at + 7] = static_cast<u8>(c.sex < 0 ? 255 : c.sex);
    PutText(p, at + 16, c.faction, 24);
    PutText(p, at + 40, c.rank, 24);
    PutText(p, at + 64, c.homeworld, 32);
    Put(p, at + 96, c.lastPlayed);
  }
  return p;
}

std::vector<u8> EntryRecord(const FakeChar& c, const Spot& at, std::size_t size) {
  std::vector<u8> p(5016, 0);
  const std::size_t r = 4;  // the record starts after the first word
  Put(p, r + 8, at.word8);
  Put(p, r + 12, at.planet);
  Put(p, r + 16, at.map);
  Put(p, r + 24, static_cast<u32>(at.x));
  Put(p, r + 28, static_cast<u32>(at.height));
  Put(p, r + 32, static_cast<u32>(at.z));
  Put(p, r + 128, c.id);
  PutText(p, r + 4832, c.first, 40);
  PutText(p, r + 4872, c.last, 40);
  // Resized only at the end, so a small size cannot put the writes above out of range.
  p.resize(size, 0);
  return p;
}

// ---- FakeServer ----

FakeServer::FakeServer() {
  chars = {Char("Ada", "Vance", 1001), Char("Bo", "Kerr", 1002), Char("", "", 1003, "Drone")};
  Defaults();
}

void FakeServer::Defaults() {
  On(kContact, 102, [this](Link& l, const net::Frame&) {
    // Ports are looked up when the request arrives, because they are unknown until Start has
    // opened the listeners.
    l.Write(Words(103, {contactIp, static_cast<u32>(loginPort < 0 ? Port(kLogin) : loginPort)}));
  });
  On(kLogin, 105, [this](Link& l, const net::Frame& f) {
    bool ok = f.payload.size() == 244 && Field(f.payload, 0, 48) == account && Field(f.payload, 48, 196) == password;
    l.Write(ok ? Bytes(105, CharList(chars)) : Words(106, {}));
  });
  On(kLogin, 20, [this](Link&, const net::Frame& f) {
    for (auto it = chars.begin(); it != chars.end(); ++it)
      if (it->id == f.u32(0)) {
        chars.erase(it);
        break;
      }
  });
  On(kLogin, 19, [this](Link&, const net::Frame&) { chars.push_back(Char("New", "Pilot", nextId++)); });
  On(kLogin, 18, [this](Link& l, const net::Frame&) {
    l.Write(Words(103, {gameIp, static_cast<u32>(gamePort < 0 ? Port(kGame) : gamePort)}));
  });
  On(kGame, 18, [this](Link& l, const net::Frame& f) {
    // An unknown id leaves this default in place, so the reply then carries id 0 and empty names.
    FakeChar who;
    for (const FakeChar& c : chars)
      if (c.id == f.u32(0)) who = c;
    l.Write(Bytes(18, EntryRecord(who, spot)));
  });
}

// Opens all listeners before starting any thread, so a rule on one server can already ask for
// another's port, and a failed open leaves no new thread running.
bool FakeServer::Start(u32 ip) {
  for (Listener& l : listeners_)
    if (!l.Open(ip)) return false;
  stop_ = false;
  for (int w = 0; w < 3; ++w) threads_[w] = std::thread(&FakeServer::Serve, this, Where(w));
  return true;
}

// Joins the threads before closing the listeners, since Serve polls their descriptors. A rule that
// is still running is waited for.
void FakeServer::Stop() {
  stop_ = true;
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
  for (Listener& l : listeners_) l.Close();
}

void FakeServer::On(Where w, u32 id, Rule rule) {
  std::lock_guard<std::mutex> lock(mu_);
  rules_[w][id] = std::move(rule);
}

void FakeServer::OnConnect(Where w, std::function<void(Link&)> fn) {
  std::lock_guard<std::mutex> lock(mu_);
  onConnect_[w] = std::move(fn);
}

void FakeServer::Serve(Where w) {
  while (!stop_) {
    plat::Socket sock = listeners_[w].Accept(kSliceMs);
    if (!sock.IsOpen()) continue;
    auto link = std::make_shared<Link>(std::move(sock));
    std::function<void(Link&)> greet;
    {
      // The callback is copied out and run unlocked, because it may call On or Send, which take
      // this mutex themselves.
      std::lock_guard<std::mutex> lock(mu_);
      current_[w] = link;
      ++connections_[w];
      greet = onConnect_[w];
    }
    cv_.notify_all();
    if (greet) greet(*link);
    net::Frame f;
    std::vector<u8> bytes;
    while (!stop_) {
      int r = link->Read(f, kSliceMs, &bytes);
      if (r < 0) break;
      if (r == 0) continue;
      Rule rule;
      {
        std::lock_guard<std::mutex> lock(mu_);
        // Counted before the filter, so Count and WaitFor include frames that are not kept. keep_
        // runs with the mutex held and must not call methods that lock it.
        ++counts_[w][f.id];
        if (!keep_ || keep_(w, f)) got_.push_back(Got{w, f.id, f.payload, bytes});
        auto it = rules_[w].find(f.id);
        if (it != rules_[w].end()) rule = it->second;
      }
      // Waiters wake before the rule runs, so WaitFor can return before the answer is written.
      cv_.notify_all();
      if (rule) rule(*link, f);
    }
    std::lock_guard<std::mutex> lock(mu_);
    current_[w].reset();
  }
}

bool FakeServer::Send(Where w, const std::vector<u8>& bytes) {
  std::shared_ptr<Link> link;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Copied so the write happens outside the lock and a slow client does not stall the recording.
    link = current_[w];
  }
  return link && link->Write(bytes);
}

void FakeServer::Drop(Where w) {
  std::lock_guard<std::mutex> lock(mu_);
  if (current_[w]) current_[w]->Drop();
}

std::vector<FakeServer::Got> FakeServer::Received() const {
  std::lock_guard<std::mutex> lock(mu_);
  return got_;
}

std::vector<FakeServer::Got> FakeServer::Received(Where w) const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<Got> out;
  for (const Got& g : got_)
    if (g.where == w) out.push_back(g);
  return out;
}

bool FakeServer::WaitFor(Where w, u32 id, int ms, std::size_t n) const {
  std::unique_lock<std::mutex> lock(mu_);
  return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
    auto it = counts_[w].find(id);
    return it != counts_[w].end() && it->second >= n;
  });
}

std::size_t FakeServer::Count(Where w, u32 id) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = counts_[w].find(id);
  return it == counts_[w].end() ? 0 : it->second;
}

void FakeServer::Keep(std::function<bool(Where w, const net::Frame& f)> keep) {
  std::lock_guard<std::mutex> lock(mu_);
  keep_ = std::move(keep);
}

int FakeServer::Connections(Where w) const {
  std::lock_guard<std::mutex> lock(mu_);
  return connections_[w];
}

}  // namespace test
