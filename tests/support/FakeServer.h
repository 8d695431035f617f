#pragma once
// A scriptable fake game server on loopback ports, for network tests.
//
// Listener and Link are the building blocks (accept a connection, read and write frames);
// FakeServer puts three of them together as the first-contact, login and game servers and
// answers the login conversation with default rules that a test can replace.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/Frame.h"
#include "platform/Socket.h"

namespace test {

using net::u32;
using net::u8;

constexpr u32 kLoopback = 0x7F000001;  // 127.0.0.1

// A listening TCP socket on an ephemeral port of a loopback address.
class Listener {
 public:
  Listener() = default;
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  ~Listener() { Close(); }

  bool Open(u32 ip = kLoopback);
  int Port() const { return port_; }
  // The next connection, waiting at most `ms`; a closed Socket when none came.
  plat::Socket Accept(int ms);
  void Close();

 private:
  int fd_ = -1;
  int port_ = 0;
};

// The server side of one connection. Reads belong to one thread; writes and Drop may come
// from any thread.
class Link {
 public:
  explicit Link(plat::Socket sock);

  // 1: the next frame is in `f` (its bytes on the wire in `*bytes`); 0: none within `ms`;
  // -1: closed by the peer, dropped or a broken stream.
  int Read(net::Frame& f, int ms, std::vector<u8>* bytes = nullptr);
  bool Write(const std::vector<u8>& bytes);
  // Writes `bytes` in pieces of `chunk` bytes, pausing `pauseMs` between them.
  bool WriteSplit(const std::vector<u8>& bytes, std::size_t chunk, int pauseMs = 5);
  // Ends the connection (the client sees it closed); the socket is released by the reader.
  void Drop();

 private:
  plat::Socket sock_;
  std::mutex writeMu_;
  std::vector<u8> buf_;
  std::atomic<bool> dropped_{false};
};

// Polls `done` every few milliseconds until it holds or `ms` passed; returns its last value.
bool WaitUntil(const std::function<bool()>& done, int ms);

// Makes a fresh folder below the test temp folder the working directory (world entry writes
// its capture below it) and removes it at exit. Runs once per process.
bool UseScratchDir();

// Frame of words, as the client's BuildFrame makes them.
std::vector<u8> Words(u32 id, const std::vector<u32>& words);
// Frame with a byte payload.
std::vector<u8> Bytes(u32 id, const std::vector<u8>& payload);

// One character of the fake account.
struct FakeChar {
  std::string first, last, third;
  u32 id = 0;
  bool meta = false;  // write an "OVWC" block for it when its slot is free
  int race = -1, sex = -1;
  std::string faction, rank, homeworld;
  u32 lastPlayed = 0;
};
FakeChar Char(const std::string& first, const std::string& last, u32 id, const std::string& third = "");

// Payload of a character list: count, slots, and "OVWC" blocks in the free slots 19 - i.
// Always the full 2,592 bytes.
std::vector<u8> CharList(const std::vector<FakeChar>& chars);

// Where the own character stands in an entry record.
struct Spot {
  int x = 0, height = 0, z = 0;
  u32 planet = 0, map = 0, word8 = 0;
};
// Payload of the world-entry 18 (5,016 bytes; `size` cuts or pads it).
std::vector<u8> EntryRecord(const FakeChar& c, const Spot& at, std::size_t size = 5016);

class FakeServer {
 public:
  enum Where { kContact = 0, kLogin = 1, kGame = 2 };
  struct Got {
    Where where;
    u32 id;
    std::vector<u8> payload;
    std::vector<u8> bytes;  // the whole frame as received
  };
  // Answers one received frame; runs on the listener's thread.
  using Rule = std::function<void(Link& link, const net::Frame& f)>;

  FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;
  ~FakeServer() { Stop(); }

  // Opens the three listeners on `ip` and starts serving. Configure before this.
  bool Start(u32 ip = kLoopback);
  void Stop();
  int Port(Where w) const { return listeners_[w].Port(); }

  // Replaces the rule for message `id` at `w` (a null rule: stay silent).
  void On(Where w, u32 id, Rule rule);
  // Runs when a client connects to `w`, before any frame is read.
  void OnConnect(Where w, std::function<void(Link&)> fn);

  // Writes to the client currently connected to `w`; false when there is none.
  bool Send(Where w, const std::vector<u8>& bytes);
  void Drop(Where w);

  std::vector<Got> Received() const;
  std::vector<Got> Received(Where w) const;
  // Waits until `n` frames with `id` have arrived at `w` (kept or not).
  bool WaitFor(Where w, u32 id, int ms, std::size_t n = 1) const;
  // Frames with `id` that arrived at `w`, kept or not.
  std::size_t Count(Where w, u32 id) const;
  // Chooses the frames Received keeps (all while unset); long runs keep memory flat with it.
  // Rules still see every frame.
  void Keep(std::function<bool(Where w, const net::Frame& f)> keep);
  int Connections(Where w) const;

  // Data of the default rules (set before Start; the rules change `chars` on 19 and 20).
  u32 contactIp = kLoopback;  // word 0 of the first contact's 103
  int loginPort = -1;         // its word 1; -1: the login listener's port
  u32 gameIp = kLoopback;     // word 0 of the 103 that answers 18
  int gamePort = -1;          // its word 1; -1: the game listener's port
  std::string account = "pilot";
  std::string password = "secret";
  std::vector<FakeChar> chars;
  Spot spot;
  u32 nextId = 9000;  // id of a character created with 19

 private:
  void Serve(Where w);
  void Defaults();

  Listener listeners_[3];
  std::thread threads_[3];
  std::atomic<bool> stop_{false};
  mutable std::mutex mu_;  // guards everything below
  mutable std::condition_variable cv_;
  std::map<u32, Rule> rules_[3];
  std::function<void(Link&)> onConnect_[3];
  std::shared_ptr<Link> current_[3];
  int connections_[3] = {0, 0, 0};
  std::vector<Got> got_;
  std::map<u32, std::size_t> counts_[3];
  std::function<bool(Where, const net::Frame&)> keep_;
};

}  // namespace test
