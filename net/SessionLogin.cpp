// The session thread: login, character list and world entry.
#include <chrono>
#include <cstring>
#include <ctime>

#include "core/Log.h"
#include "net/Bytes.h"
#include "net/Session.h"

namespace net {

namespace {

using Ms = Clock::Ms;

constexpr Ms kRedirectWait{8000};
constexpr Ms kListWait{15000};
constexpr Ms kDrain{1500};
constexpr Ms kRefreshWait{8000};
constexpr Ms kGameWait{30000};
constexpr Ms kResend{10000};  // keep-alive while choosing

const char kLost[] = "Lost connection to the server.";
const char kLate[] = "The server did not answer in time.";
const char kBadAddress[] = "The server sent a bad address.";
const char kUnconfirmed[] = "The server did not confirm the new character (see its log: race or avatar limit?).";
const char kChoose[] = "Choose your character.";

// Overwrites a buffer that held the password.
void Wipe(void* p, std::size_t n) {
  volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
  while (n--) *v++ = 0;
}
void Wipe(std::string& s) {
  s.resize(s.capacity());
  Wipe(s.data(), s.size());
  s.clear();
}
void Wipe(std::vector<u8>& v) {
  Wipe(v.data(), v.size());
  v.clear();
}

std::string CaptureFolder(u32 charId) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &tm);
  return "world_data/" + std::string(stamp) + "_" + std::to_string(charId);
}

// The login-server part of the conversation. Every method returning false has ended the
// session: with state 6 and its text, or silently when `stop` was seen.
class Talk {
 public:
  Talk(Session& s, Conn& c, std::vector<u8>& login) : s_(s), c_(c), login_(login) {}

  // Polls until message `id` arrives within `limit`; refusals end the session.
  bool Wait(u32 id, Ms limit) {
    if (s_.stop) return false;
    auto start = s_.clock.Now();
    for (;;) {
      if (s_.stop) return false;
      if (s_.clock.Now() - start >= limit) return Fail(kLate);
      int r = c_.Poll(f_);
      if (r < 0) return Fail(kLost);
      if (r == 0) continue;
      if (f_.id == id) return true;
      if (const char* text = RefusalText(f_.id)) return Fail(text);
    }
  }

  // Opens the connection, or fails with the connection's sentence.
  bool Open(const std::string& host, int port) {
    std::string error;
    if (c_.Open(host, port, error, &s_.stop)) return true;
    if (s_.stop) return false;
    return Fail(error);
  }

  // Reads the address of a 103 in f_: word 0 (0 = `sameHost`) and the port in word 1.
  bool Address(const std::string& sameHost, std::string& host, int& port) {
    u32 ip = f_.u32(0), p = f_.u32(4);
    if (p == 0 || p > 65535) return Fail(kBadAddress);
    host = ip == 0 ? sameHost : IpText(ip);
    port = static_cast<int>(p);
    return true;
  }

  void Send(u32 id, std::initializer_list<u32> words) { c_.Send(BuildFrame(id, words)); }
  void SendLogin() { c_.Send(BuildFrame(105, login_.data(), login_.size())); }

  // The list in f_ becomes the snapshot's list.
  void TakeList() {
    std::vector<AvatarInfo> list = ReadCharList(f_.payload);
    std::lock_guard<std::mutex> lock(s_.snapMutex);
    s_.avatars = std::move(list);
  }

  // Choosing loop; true with the chosen index once the player picked a character.
  bool Choose(int& index) {
    auto keepAlive = s_.clock.Now();
    for (;;) {
      int r = c_.Poll(f_);
      if (r < 0) return Fail(kLost);
      if (r == 1) {
        if (const char* text = RefusalText(f_.id)) return Fail(text);
      }
      auto now = s_.clock.Now();
      if (now - keepAlive > kResend) {
        Send(2, {0, 0, 0});
        keepAlive = now;
      }
      int chosen = s_.selected;
      int del = s_.deleteId.exchange(0);
      if (del != 0) {
        Send(20, {static_cast<u32>(del), 0, 0});
        if (!Refresh(false, "Deleting the character ...")) return false;
      } else if (s_.createReady.exchange(false)) {
        std::vector<u8> rec;
        {
          std::lock_guard<std::mutex> lock(s_.createMutex);
          rec = s_.createRecord;
        }
        c_.Send(BuildFrame(19, rec.data(), rec.size()));
        if (!Refresh(true, "Storing new character ...")) return false;
      }
      if (s_.stop) return false;
      if (chosen >= 0) {
        index = chosen;
        return true;
      }
    }
  }

  bool Fail(const char* text) { return Fail(std::string(text)); }
  bool Fail(const std::string& text) {
    s_.Set(kSessFailed, text);
    return false;
  }

 private:
  // After a delete or a creation: shows `busy`, lets the server settle, then asks for the list again. Each wait
  // starts before what it waits for is shown or sent.
  bool Refresh(bool created, const char* busy) {
    auto start = s_.clock.Now();
    s_.Set(kSessChoosing, busy);
    while (!s_.stop && s_.clock.Now() - start < kDrain) {
      if (c_.Poll(f_) < 0) return Fail(kLost);
    }
    start = s_.clock.Now();
    SendLogin();
    for (;;) {
      if (s_.stop || s_.clock.Now() - start >= kRefreshWait) {
        s_.Set(kSessChoosing, kUnconfirmed);
        return true;
      }
      int r = c_.Poll(f_);
      if (r < 0) return Fail(kLost);
      if (r == 1 && f_.id == 105) break;
    }
    Send(4, {0, 105, 0});
    TakeList();
    s_.Set(kSessChoosing, created ? "Character stored. Choose your character." : kChoose);
    return true;
  }

  Session& s_;
  Conn& c_;
  std::vector<u8>& login_;
  Frame f_;
};

}  // namespace

void Session::Login(const std::string& host, int port, const std::string& account, const std::string& password) {
  Stop();
  {
    std::lock_guard<std::mutex> lock(snapMutex);
    state = kSessIdle;
    status.clear();
    avatars.clear();
    info = WorldInfo{};
  }
  selected = -1;
  // A delete or creation asked for in an earlier session must not run in this one.
  deleteId = 0;
  createReady = false;
  // Nor may a drop asked for after the last one ended.
  drop = false;
  thread = std::thread([this, host, port, account, pw = password]() mutable {
    Run(host, port, account, std::move(pw));
    Wipe(pw);
  });
}

void Session::Run(std::string host, int port, std::string account, std::string password) {
  plat::SockStartup();
  Conn conn;
  std::vector<u8> login = LoginRecord(account, password);
  Wipe(password);
  Talk talk(*this, conn, login);

  // Every early return has ended the session (state 6, or silently on stop).
  auto converse = [&]() -> bool {
    // Login server: first contact, redirect, login and the character list.
    Set(kSessConnecting, "Connecting to " + host + ":" + std::to_string(port) + " ...");
    if (!talk.Open(host, port)) return false;
    talk.Send(102, {});
    if (!talk.Wait(103, kRedirectWait)) return false;
    talk.Send(4, {0, 103, 0});
    std::string next;
    int nextPort = 0;
    if (!talk.Address(host, next, nextPort)) return false;
    core::Log("Redirect to %s:%u", next.c_str(), static_cast<unsigned>(nextPort));
    Set(kSessLoggingIn, "Logging in as " + account + " ...");
    if (!talk.Open(next, nextPort)) return false;
    talk.SendLogin();
    if (!talk.Wait(105, kListWait)) return false;
    talk.Send(4, {0, 105, 0});
    talk.TakeList();
    Set(kSessChoosing, kChoose);
    if (stop) return false;

    int index = -1;
    if (!talk.Choose(index)) return false;

    // The chosen character, then the move to the game server.
    AvatarInfo who;
    bool found = false;
    {
      std::lock_guard<std::mutex> lock(snapMutex);
      if (static_cast<std::size_t>(index) < avatars.size()) {
        who = avatars[index];
        found = true;
      }
    }
    if (!found) return talk.Fail("No such character.");
    Set(kSessEntering, "Logging in " + who.first + " " + who.last + " ...");
    talk.Send(18, {who.id, 0, 0});
    if (!talk.Wait(103, kGameWait)) return false;
    std::string game;
    int gamePort = 0;
    if (!talk.Address(host, game, gamePort)) return false;
    core::Log("Game server %s:%u", game.c_str(), static_cast<unsigned>(gamePort));
    if (!talk.Open(game, gamePort)) return false;
    Wipe(login);  // the password is not needed past the login server
    talk.Send(18, {who.id, 0, 0});

    Loop loop;
    loop.charId = who.id;
    loop.Start(clock.Now());
    if (stop) {
      world.Save();
      world.Clear();
      return true;
    }
    GameLoop(conn, loop);
    return true;
  };
  converse();
  Wipe(login);
  conn.Close();
  plat::SockCleanup();
}

void Session::Enter(Conn& conn, Loop& loop, const Frame& f) {
  loop.record.assign(f.payload.begin() + 4, f.payload.begin() + kEntrySize);
  const std::vector<u8>& rec = loop.record;
  loop.x = static_cast<int>(GetWord(rec, 24));
  loop.height = static_cast<int>(GetWord(rec, 28));
  loop.z = static_cast<int>(GetWord(rec, 32));
  WorldInfo wi;
  wi.name = GetText(rec, 4832, 40) + " " + GetText(rec, 4872, 40);
  wi.x = loop.x;
  wi.height = loop.height;
  wi.z = loop.z;
  wi.word8 = GetWord(rec, 8);
  wi.planet = GetWord(rec, 12);

  conn.Send(BuildFrame(4, {0, 18, 0}));
  conn.Send(BuildFrame(227, {4491, 2047, 253}));
  conn.Send(BuildFrame(100, {1, 0, 0}));
  world.Open(CaptureFolder(loop.charId));
  world.SetOwnId(GetWord(rec, 128));
  world.Record(18, f.payload);
  {
    std::lock_guard<std::mutex> lock(snapMutex);
    info = wi;
  }
  Set(kSessInWorld, "In the world: " + wi.name);
  loop.inWorld = true;
}

}  // namespace net
