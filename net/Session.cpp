/*
 * Turns character-list payloads into avatar entries, builds fixed-size message records, and holds
 * the calling threads' side of the session. Callers never send directly: they append to queues
 * under cmdMutex or chatMutex, or publish a walk order through atomics, and the session thread
 * picks the work up. State, status, avatars and position travel the other way through the
 * snapshot, guarded by snapMutex. Stop joins the thread before it resets that snapshot.
 */
#include "net/Session.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "net/Bytes.h"

namespace net {

namespace {

constexpr std::size_t kSlot = 128;
constexpr std::size_t kSlotsAt = 32;
constexpr u32 kMaxChars = 20;

}  // namespace

const char* RefusalText(u32 id) {
  switch (id) {
    case 106: return "The server refused the login (wrong password or account problem).";
    case 234: return "This account is not allowed to log in.";
    case 303: return "Login refused by the server.";
    case 344: return "That avatar is already logged in, or the server is full.";
    case 514: return "That character is dead.";
    default: return nullptr;
  }
}

std::vector<AvatarInfo> ReadCharList(const std::vector<u8>& payload) {
  u32 count = std::min(GetWord(payload, 0), kMaxChars);
  std::vector<AvatarInfo> list;
  for (u32 k = 0; k < count; ++k) {
    std::size_t at = kSlotsAt + kSlot * k;
    // A truncated payload ends the list at the first slot that is not wholly there, whatever the
    // count word says.
    if (!Fits(payload.size(), at, kSlot)) break;
    AvatarInfo a;
    a.first = GetText(payload, at, 40);
    a.last = GetText(payload, at + 40, 40);
    a.third = GetText(payload, at + 80, 40);
    a.id = GetWord(payload, at + 120);
    list.push_back(std::move(a));
  }
  Meta(payload, list);
  return list;
}

void Meta(const std::vector<u8>& payload, std::vector<AvatarInfo>& avatars) {
  if (payload.size() < 4) return;
  const u64 count = GetWord(payload, 0);
  // Blocks fill the slots from the end: character i has slot 19 - i, which must lie past the
  // characters' own slots. With 12 characters, i stops after 7 (slot 12), so the last four get no
  // block; with 20 none fits. The i < kMaxChars test comes first and keeps 19 - i from wrapping.
  for (u32 i = 0; i < count && i < kMaxChars && 19 - i >= count; ++i) {
    std::size_t at = kSlotsAt + kSlot * (19 - i);
    if (!Fits(payload.size(), at, kSlot)) break;
    const u8* b = payload.data() + at;
    if (std::memcmp(b, "OVWC", 4) != 0 || b[4] != 1 || b[5] != i) continue;
    if (i >= avatars.size()) continue;
    AvatarInfo& a = avatars[i];
    a.hasMeta = true;
    // A byte of 255 becomes -1, the value of an entry without a block.
    a.race = b[6] == 255 ? -1 : b[6];
    a.sex = b[7] == 255 ? -1 : b[7];
    a.faction = GetText(payload, at + 16, 24);
    a.rank = GetText(payload, at + 40, 24);
    a.homeworld = GetText(payload, at + 64, 32);
    a.lastPlayed = GetWord(payload, at + 96);
  }
}

std::vector<u8> LoginRecord(const std::string& account, const std::string& password) {
  std::vector<u8> rec(244, 0);
  PutText(rec, 0, account, 47);
  PutText(rec, 48, password, 191);
  return rec;
}

Session::~Session() { Stop(); }

void Session::Stop() {
  stop = true;
  // Join without holding snapMutex, because the thread takes it in Set and could otherwise never
  // finish.
  if (thread.joinable()) thread.join();
  stop = false;
  std::lock_guard<std::mutex> lock(snapMutex);
  // A failed session keeps its state and text, so the reason stays readable until the next Login.
  if (state != kSessFailed) {
    state = kSessIdle;
    status.clear();
    avatars.clear();
    info = WorldInfo{};
  }
}

SessionSnapshot Session::Get() const {
  std::lock_guard<std::mutex> lock(snapMutex);
  return SessionSnapshot{state, status, avatars, info};
}

void Session::Set(SessState s, const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(snapMutex);
    state = s;
    status = text;
  }
  core::Log("Session: %s", text.c_str());
}

void Session::TestScene(u32 map, int level, int x, int z) {
  std::lock_guard<std::mutex> lock(snapMutex);
  state = kSessInWorld;
  info.x = x;
  // Values below 51 count as decks (3 gives 300); others are heights already.
  info.height = level < 51 ? level * 100 : level;
  info.z = z;
  world.TestScene(map, level, x, z);
}

void Session::WalkTo(int x, int height, int z, bool pathFind, int mode) {
  walkMode = mode;
  walkX = x;
  walkY = height;
  walkZ = z;
  walkPathFind = pathFind;
  walkToCar = false;
  // The flag goes last: TakeWalk clears it first and then reads the fields, so it must not see a
  // half-written order.
  walkPending = true;
}

void Session::Raw(u32 id, std::vector<u32> words) {
  std::lock_guard<std::mutex> lock(cmdMutex);
  rawQueue.push_back(RawCmd{id, std::move(words)});
}

void Session::RawBytes(u32 id, std::vector<u8> bytes) {
  std::lock_guard<std::mutex> lock(cmdMutex);
  rawBytesQueue.push_back(BytesCmd{id, std::move(bytes)});
}

void Session::Say(const std::string& text, int code) {
  std::lock_guard<std::mutex> lock(chatMutex);
  chatQueue.push_back(ChatCmd{code, text});
}

void Session::Transmit(const std::string& text, u32 a, u32 b) {
  std::vector<u8> rec(320, 0);
  PutWord(rec, 0, world.OwnId());
  PutWord(rec, 12, b);
  PutWord(rec, 52, a);
  PutWord(rec, 56, 9000);
  // The limit of 259 leaves the record's last byte zero.
  PutText(rec, 60, text, 259);
  RawBytes(169, std::move(rec));
}

void Session::MailSend(u32 from, u32 to, const std::string& name, const std::string& subject, const std::string& body) {
  std::vector<u8> rec(1228, 0);
  PutWord(rec, 0, from);
  PutWord(rec, 4, to);
  PutText(rec, 16, name, 119);
  PutText(rec, 136, subject, 63);
  PutText(rec, 204, body, 1023);
  RawBytes(306, std::move(rec));
}

void Session::ColonyOp(u32 op, u32 value, const std::string& text) {
  std::vector<u8> rec(692, 0);
  PutWord(rec, 0, op);
  PutWord(rec, 4, value);
  PutText(rec, 16, text, 119);
  RawBytes(251, std::move(rec));
}

}  // namespace net
