// The session thread on the game server: the entry wait, then the in-world passes with their
// answers, location checks, queued commands, position reports and the capture save.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/Log.h"
#include "net/Bytes.h"
#include "net/Session.h"

namespace net {

namespace {

using Ms = Clock::Ms;
using namespace std::chrono_literals;

constexpr Ms kResend{10000};  // 18 while entering
constexpr Ms kSaveEvery{10000};
constexpr Ms kMapUp{400};
constexpr Ms kReportWalking{400};
constexpr Ms kReportIdle{5000};
constexpr u32 kDeckMaps = 400;      // maps from here up are ship decks
constexpr int kHighAbove = 2000;    // heights from here up on deck maps are not deck heights
constexpr long long kResume = 300;  // a placement this close to a walk lets it go on

const char kFloorsFile[] = "data/maps/floors.txt";
const char kGameLost[] = "Lost connection to the game server (world data saved).";

// Reinterprets the unsigned word as signed, so coordinates below zero come out right.
int Int(const std::vector<u8>& p, std::size_t off) { return static_cast<int>(GetWord(p, off)); }

std::vector<u8> WordsFrame(u32 id, const std::vector<u32>& words) {
  std::vector<u8> bytes(4 * words.size());
  for (std::size_t i = 0; i < words.size(); ++i) PutWord(bytes, 4 * i, words[i]);
  return BuildFrame(id, bytes.data(), bytes.size());
}

// The next integer of a line; false when there is none or it does not fit an int.
bool ReadInt(const char*& p, int& out) {
  char* end = nullptr;
  // strtoll sets errno only on failure, so an ERANGE left by an earlier call would reject a good
  // number.
  errno = 0;
  long long v = std::strtoll(p, &end, 10);
  if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  p = end;
  return true;
}

}  // namespace

// Each line gives map, deck and floor height, and a repeated map and deck take the later value.
// Reading ends at the first line without three integers, a blank one included, and keeps what came
// before. A missing file gives an empty table, with which ReportHeight returns heights unchanged.
Floors ReadFloors(const std::string& path) {
  Floors table;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const char* p = line.c_str();
    int map = 0, deck = 0, floor = 0;
    if (!ReadInt(p, map) || !ReadInt(p, deck) || !ReadInt(p, floor)) break;
    table[{static_cast<u32>(map), deck}] = floor;
  }
  return table;
}

// Interpolates between the floors of two decks, 100 height units apart: with floor 40 for deck 2
// and 60 for deck 3, height 250 gives 40 + 50 * 20 / 100 = 50. Without an entry for the next deck
// the result is the deck's own floor; without one for the deck itself the height passes through.
int ReportHeight(const Floors& floors, u32 map, int height) {
  int deck = height / 100;
  if (deck < 0) deck = 0;
  auto f0 = floors.find({map, deck});
  if (f0 == floors.end()) return height;
  long long h = f0->second;
  auto f1 = floors.find({map, deck + 1});
  if (f1 != floors.end())
    h += (static_cast<long long>(height) - deck * 100LL) * (static_cast<long long>(f1->second) - f0->second) / 100;
  return static_cast<int>(static_cast<u32>(h));
}

void Session::Loop::Start(Clock::Time now) {
  last18 = lastSave = lastPass = lastReport = mapUpAt = carExit = now;
  // Starts nine seconds back, so that much of an interval measured from it has already passed.
  lastCall = now - 9s;
}

u32 Session::Loop::Planet() const { return GetWord(record, 12); }
u32 Session::Loop::Map() const { return GetWord(record, 16); }

// A turn takes at most one frame. Stop and a lost connection both save the world before clearing
// it, while a refusal returns without doing either.
void Session::GameLoop(Conn& conn, Loop& loop) {
  Frame f;
  for (;;) {
    if (stop) {
      world.Save();
      world.Clear();
      return;
    }
    int r = conn.Poll(f);
    // Read and cleared in one step, so one drop request ends one session and does not carry over
    // into the next.
    bool dropped = drop.exchange(false);
    if (dropped || r < 0) {
      world.Save();
      world.Clear();
      Set(kSessFailed, kGameLost);
      return;
    }
    if (r == 1) {
      if (const char* text = RefusalText(f.id)) {
        Set(kSessFailed, text);
        return;
      }
      if (!loop.inWorld) {
        // Before the entry record every other frame is dropped unread.
        if (f.id == 18 && f.payload.size() >= kEntrySize) {
          Enter(conn, loop, f);
          // The first walking step counts from the entry, not from the start of the wait.
          loop.lastPass = clock.Now();
        }
        // A turn that took a frame skips the resend check below, and the first world pass after
        // the entry comes with a later turn.
        continue;
      }
      WorldFrame(conn, loop, f);
    }
    auto t = clock.Now();
    if (!loop.inWorld) {
      if (t - loop.last18 > kResend) {
        conn.Send(BuildFrame(18, {loop.charId, 0, 0}));
        loop.last18 = t;
      }
      continue;
    }
    WorldPass(conn, loop, t);
    // Takes the time read before the pass, so the time the pass itself needed counts toward the
    // next walking step.
    loop.lastPass = t;
  }
}

// The frame is recorded first because ServerWalk and LocationCheck read the own record back from
// the world. The position is published last, after Place or LocationCheck may have changed it.
void Session::WorldFrame(Conn& conn, Loop& loop, const Frame& f) {
  world.Record(f.id, f.payload);
  if (f.id == 116) ServerWalk(loop, f);
  if (f.id == 115) {
    // Answered, never acknowledged.
    if (f.payload.size() >= 8) conn.Send(BuildFrame(f.u32(0) == 6 ? 204 : 200, {f.u32(4)}));
  } else {
    conn.Send(BuildFrame(4, {0, f.id, 0}));
    if (f.id == 157 && f.payload.size() >= 4) conn.Send(BuildFrame(119, {f.u32(0)}));
    if (f.id == 287) conn.Send(BuildFrame(287, nullptr, 0));
    if (f.id == 318 && f.payload.size() >= 16) Place(loop, f);
  }
  if (f.id == 18 || f.id == 116) LocationCheck(conn, loop);
  // Frame 317 does not run the check itself. The flag waits for the next 18 or 116, which then
  // counts as a location change even when planet and map are the same.
  if (f.id == 317) cleared_ = true;
  std::lock_guard<std::mutex> lock(snapMutex);
  info.objects = world.ObjectCount();
  info.frames += 1;
  info.lastId = f.id;
  info.x = loop.x;
  info.height = loop.height;
  info.z = loop.z;
}

void Session::ServerWalk(const Loop& loop, const Frame& f) {
  // The size test has to stay first: it guarantees the words up to offset 16 before they are read.
  if (f.payload.size() < 20 || f.u32(0) != 17 || f.u32(8) != 20 || f.u32(16) >> 24 != 0x2D ||
      f.u32(4) != GetWord(loop.record, 128))
    return;
  std::vector<u8> own;
  if (!world.OwnRecord(own) || own.size() < 68) return;
  // The destination comes from the own record, not from the frame. The 68 bytes asked for above
  // just cover the last word, at offset 64.
  int x = Int(own, 56), z = Int(own, 60), height = Int(own, 64);
  core::Log("Walk order from the server: %d,%d (y %d)", x, z, height);
  Order(x, height, z, 0, false);
}

void Session::Place(Loop& loop, const Frame& f) {
  int nx = static_cast<int>(f.u32(0)), nh = static_cast<int>(f.u32(4));
  int nz = static_cast<int>(f.u32(8));
  const char* suffix = "";
  if (loop.walking) {
    loop.Settle();
    suffix = ", walking";
    // Sum of both axis distances, in 64 bits so that far-apart coordinates cannot overflow. From
    // 1000,2000 to 1100,2150 it is 250 and the walk resumes; to 1200,2150 it is 350 and the walk
    // ends. A walk already pending is not overwritten.
    long long near = std::llabs(static_cast<long long>(nx) - loop.x) + std::llabs(static_cast<long long>(nz) - loop.z);
    if (near <= kResume && !walkPending) {
      // Resume toward the same target from the new spot; mode and car flag stay.
      walkX = loop.targetX;
      walkY = loop.targetH;
      walkZ = loop.targetZ;
      walkPathFind = true;
      walkPending = true;
    }
  }
  core::Log("Placed by the server at %d,%d (was %d,%d%s)", nx, nz, loop.x, loop.z, suffix);
  // Cleared even when the walk resumes, since that is raised as a pending walk.
  loop.walking = false;
  if (loop.Map() >= kDeckMaps && nh >= kHighAbove) nh = static_cast<int>(f.u32(12));
  loop.x = nx;
  loop.height = nh;
  loop.z = nz;
}

// Compares the own record in the world with the loop's copy and acts only on a difference or after
// a 317. Writing planet and map into the copy makes Planet() and Map() follow and keeps the next
// check quiet.
void Session::LocationCheck(Conn& conn, Loop& loop) {
  std::vector<u8> cur;
  if (loop.record.size() < 36 || !world.OwnRecord(cur) || cur.size() < 36) return;
  u32 planet = GetWord(cur, 12), map = GetWord(cur, 16);
  if (planet == loop.Planet() && map == loop.Map() && !cleared_) return;
  cleared_ = false;
  core::Log("Location change: planet %u map %u -> 0x64 loading / map up", planet, map);
  PutWord(loop.record, 12, planet);
  PutWord(loop.record, 16, map);
  loop.x = Int(cur, 24);
  loop.z = Int(cur, 32);
  loop.height = Int(cur, 28);
  if (map >= kDeckMaps && loop.height >= kHighAbove && cur.size() >= 52) {
    // A height of 5000 with 350 at offset 48 becomes 350; with 2400 there it becomes 0.
    int deckHeight = Int(cur, 48);
    loop.height = deckHeight < kHighAbove ? deckHeight : 0;
  }
  conn.Send(BuildFrame(100, {0, 0, 0}));
  // WorldPass sends the matching map-up frame once this time is reached. A second change before
  // then moves the time, and only one map-up follows.
  loop.mapUpAt = clock.Now() + kMapUp;
  loop.mapUpPending = true;
  loop.walking = false;  // the route stays for the next order
}

// Report comes last so that it sends the position this pass has reached.
void Session::WorldPass(Conn& conn, Loop& loop, Clock::Time t) {
  if (loop.mapUpPending && t >= loop.mapUpAt) {
    conn.Send(BuildFrame(100, {1, 0, 0}));
    loop.mapUpPending = false;
  }
  if (t - loop.lastSave > kSaveEvery) {
    world.Save();
    loop.lastSave = t;
  }
  SendQueues(conn);
  double dt = std::chrono::duration<double>(t - loop.lastPass).count();
  // Keeps a clock that steps back from producing a negative walking step.
  if (dt < 0) dt = 0;
  Lifts(conn, loop, t, dt);
  Ladder(conn, loop, t);
  TakeWalk(conn, loop, t);
  if (loop.walking) WalkStep(loop, t, dt);
  Report(conn, loop, t);
}

// The queues are swapped out under their locks and sent afterwards, so threads that add commands
// do not wait for the network. Chat goes first, then word commands, then byte commands.
void Session::SendQueues(Conn& conn) {
  static constexpr u32 kCh[4] = {0, 0, 2, 1};
  static constexpr u32 kMode[4] = {0, 246, 247, 248};
  std::vector<ChatCmd> chat;
  {
    std::lock_guard<std::mutex> lock(chatMutex);
    chat.swap(chatQueue);
  }
  for (const ChatCmd& c : chat) {
    // Code 1003 sends just the number 3 in a 245 frame; the command's text is not used.
    if (c.code >= 1000) {
      conn.Send(BuildFrame(245, {0, static_cast<u32>(c.code - 1000), 0}));
      continue;
    }
    if (c.code >= 1 && c.code <= 3) conn.Send(BuildFrame(245, {kCh[c.code], kMode[c.code], 0}));
    std::vector<u8> line(264, 0);
    // At most 255 bytes from offset 4 fill the line up to offset 258, so at least five zero bytes
    // follow the text.
    std::memcpy(line.data() + 4, c.text.data(), std::min<std::size_t>(c.text.size(), 255));
    conn.Send(BuildFrame(133, line.data(), line.size()));
  }
  std::vector<RawCmd> raw;
  std::vector<BytesCmd> bytes;
  {
    std::lock_guard<std::mutex> lock(cmdMutex);
    raw.swap(rawQueue);
    bytes.swap(rawBytesQueue);
  }
  for (const RawCmd& c : raw) conn.Send(WordsFrame(c.id, c.words));
  for (const BytesCmd& c : bytes) conn.Send(BuildFrame(c.id, c.bytes.data(), c.bytes.size()));
}

void Session::Report(Conn& conn, Loop& loop, Clock::Time t) {
  int tile = deckType;
  bool due;
  // A tile change during a walk leaves tileSent_ alone, so the first pass after the walk reports
  // it at once instead of waiting for the idle interval.
  if (!loop.walking && tile != tileSent_) {
    tileSent_ = tile;
    due = true;
  } else {
    due = t - loop.lastReport > (loop.walking ? kReportWalking : kReportIdle);
  }
  if (!due) return;
  u32 map = loop.Map();
  u32 height = static_cast<u32>(loop.height), raw = 0, cell = 0;
  if (map >= kDeckMaps) {
    static const Floors floors = ReadFloors(kFloorsFile);  // once per program run
    height = static_cast<u32>(ReportHeight(floors, map, loop.height));
    raw = static_cast<u32>(loop.height);
    cell = static_cast<u32>(tile);
  }
  conn.Send(BuildFrame(
      110, {static_cast<u32>(loop.x), height, static_cast<u32>(loop.z), raw, 26, loop.Planet(), cell, 0, 0}));
  loop.lastReport = t;
}

void Session::ShowPosition(const Loop& loop) {
  std::lock_guard<std::mutex> lock(snapMutex);
  info.x = loop.x;
  info.height = loop.height;
  info.z = loop.z;
}

}  // namespace net
