// A long stream of mixed world messages at full speed while the character walks and chats:
// every message reaches the capture and the world, memory stays flat, and Stop is quick.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "net/Session.h"
#include "tests/net/InWorld.h"

namespace {

using namespace std::chrono_literals;
using net::u32;
using net::u8;
using test::FakeServer;
using test::PutWord;
using Steady = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
constexpr auto kStopLimit = 300ms;
#else
constexpr bool kSanitized = false;
constexpr auto kStopLimit = 100ms;
#endif

// Sanitizer builds run several times slower: a shorter stream keeps the run to seconds.
constexpr std::size_t kMessages = kSanitized ? 20000 : 100000;
constexpr u32 kObjects = 400, kContacts = 100;
constexpr u32 kFirstObject = 20000, kFirstContact = 30000;

// Resident memory of this process, in kB (0 when unknown).
long ResidentKb() {
  std::ifstream in("/proc/self/status");
  std::string key;
  long value = 0;
  while (in >> key) {
    if (key == "VmRSS:") {
      in >> value;
      return value;
    }
    in.ignore(1 << 16, '\n');
  }
  return 0;
}

// The messages of the stream, made one by one, and what the world should hold after them.
struct Stream {
  u32 ownId = 0;
  std::set<u32> objects, contacts;
  std::size_t objectsIn = 0;
  std::string lastChat;
  std::uint64_t idHash = 1469598103934665603ull;  // FNV-1a over the ids in order
  std::size_t bytes = 0;

  std::vector<u8> Next(std::size_t i) {
    std::vector<u8> p;
    u32 id = 0;
    u32 obj = kFirstObject + static_cast<u32>(i * 7919 % kObjects);
    u32 con = kFirstContact + static_cast<u32>(i * 104729 % kContacts);
    switch (i % 10) {
      case 0:
      case 1:
      case 2: {  // an object appears (or is replaced)
        id = 115;
        PutWord(p, 0, 1);
        PutWord(p, 4, obj);
        p.resize(8 + 1000, static_cast<u8>(i));
        PutWord(p, 8 + 24, static_cast<u32>(i));
        objects.insert(obj);
        ++objectsIn;
        break;
      }
      case 3:
      case 4: {  // an object moves
        id = 116;
        for (u32 w : {12u, obj, 24u, 12u, static_cast<u32>(i), 0u, static_cast<u32>(i)}) PutWord(p, p.size(), w);
        break;
      }
      case 5: {  // an object goes
        id = 116;
        for (u32 w : {11u, obj, 0u, 0u}) PutWord(p, p.size(), w);
        objects.erase(obj);
        break;
      }
      case 6:
      case 7: {  // chat
        id = 133;
        PutWord(p, 0, ownId);
        lastChat = "soak line " + std::to_string(i);
        p.insert(p.end(), lastChat.begin(), lastChat.end());
        p.push_back(0);
        break;
      }
      case 8: {  // a contact appears, or is patched when it is there
        if (contacts.count(con)) {
          id = 175;
          for (u32 w : {con, 0u, 0u, 100u, 4u, static_cast<u32>(i)}) PutWord(p, p.size(), w);
        } else {
          id = 171;
          PutWord(p, 0, con);
          p.resize(8 + 400, 0);
          PutWord(p, 8 + 4, 3);
          contacts.insert(con);
        }
        break;
      }
      default: {  // a contact goes
        id = 172;
        PutWord(p, 0, con);
        contacts.erase(con);
        break;
      }
    }
    for (int b = 0; b < 4; ++b) idHash = (idHash ^ ((id >> (8 * b)) & 255)) * 1099511628211ull;
    bytes += p.size();
    return test::Bytes(id, p);
  }
};

// The ids of capture.bin in order, and the payload bytes of each.
struct Captured {
  std::vector<u32> ids;
  std::vector<u32> sizes;
};
Captured ReadCapture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<u8> b(std::filesystem::file_size(path));
  in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
  Captured c;
  for (std::size_t at = 0; at + 12 <= b.size();) {
    u32 n = test::WordAt(b, at + 8);
    c.ids.push_back(test::WordAt(b, at + 4));
    c.sizes.push_back(n);
    at += 12 + n;
  }
  return c;
}

class SessionSoak : public test::InWorld {};

TEST_F(SessionSoak, StreamWhileWalkingAndChatting) {
  // Acknowledgements and answers are only counted, so the fake server's memory stays flat too.
  server.Keep(
      [](FakeServer::Where, const net::Frame& f) { return (f.id != 4 || f.u32(4) == test::kMarker) && f.id != 200; });
  Enter({1000, 0, 1000, 7, 77}, 1);
  // The entry's last records may still be on their way: count from when no frame has come for 300 ms.
  std::size_t settled = Info().frames;
  for (auto quiet = Steady::now(); Steady::now() - quiet < 300ms;) {
    std::this_thread::sleep_for(20ms);
    if (Info().frames != settled) {
      settled = Info().frames;
      quiet = Steady::now();
    }
  }
  const std::size_t before = settled;
  const long rssBefore = ResidentKb();

  Stream stream;
  stream.ownId = ownId;
  std::atomic<bool> streamed{false};
  std::thread feeder([&] {
    std::vector<u8> batch;
    for (std::size_t i = 0; i < kMessages; ++i) {
      std::vector<u8> f = stream.Next(i);
      batch.insert(batch.end(), f.begin(), f.end());
      if (batch.size() >= 32768 || i + 1 == kMessages) {
        if (!server.Send(FakeServer::kGame, batch)) return;
        batch.clear();
      }
    }
    streamed = true;
  });

  // The player walks back and forth and chats meanwhile.
  int said = 0, walks = 0;
  long rssPeak = rssBefore;
  auto start = Steady::now();
  while (Info().frames < before + kMessages && Steady::now() - start < 60s) {
    s.WalkTo(walks % 2 ? 1000 : 1400, 0, 1000, true, 0);
    ++walks;
    s.Say("hello " + std::to_string(said), said % 4);
    ++said;
    std::this_thread::sleep_for(20ms);
    rssPeak = std::max(rssPeak, ResidentKb());
  }
  feeder.join();
  ASSERT_TRUE(streamed);
  std::printf("%zu messages in %.2f s\n", kMessages, std::chrono::duration<double>(Steady::now() - start).count());
  ASSERT_EQ(Info().frames, before + kMessages);
  Sync();

  // Every message is in the capture, in order.
  std::string folder;
  for (const auto& e : std::filesystem::directory_iterator("world_data"))
    if (e.path().string().ends_with("_" + std::to_string(ownId))) folder = e.path().string();
  Captured cap = ReadCapture(folder + "/capture.bin");
  ASSERT_EQ(cap.ids.size(), 1 + Info().frames);
  std::uint64_t hash = 1469598103934665603ull;
  std::size_t bytes = 0;
  for (std::size_t k = 1 + before; k < 1 + before + kMessages; ++k) {
    for (int b = 0; b < 4; ++b) hash = (hash ^ ((cap.ids[k] >> (8 * b)) & 255)) * 1099511628211ull;
    bytes += cap.sizes[k];
  }
  EXPECT_EQ(hash, stream.idHash);
  EXPECT_EQ(bytes, stream.bytes);

  // And decoded: the objects, contacts and chat the stream leaves behind.
  EXPECT_EQ(s.world.ObjectCount(), 1 + stream.objects.size());  // with the own character
  std::set<u32> contacts;
  for (const net::SpaceContact& c : s.world.Space().contacts) contacts.insert(c.id);
  EXPECT_EQ(contacts, stream.contacts);
  std::vector<net::ChatLine> chat = s.world.ChatTail(10000);
  EXPECT_LE(chat.size(), net::World::kChatMax);
  ASSERT_FALSE(chat.empty());
  EXPECT_EQ(chat.back().text, stream.lastChat);

  // Each message was answered or acknowledged, and the player's commands all went out.
  EXPECT_TRUE(server.WaitFor(FakeServer::kGame, 200, 2000, stream.objectsIn));
  EXPECT_EQ(server.Count(FakeServer::kGame, 200), stream.objectsIn);
  EXPECT_GE(server.Count(FakeServer::kGame, 4), kMessages - stream.objectsIn);
  EXPECT_EQ(server.Count(FakeServer::kGame, 133), static_cast<std::size_t>(said));
  EXPECT_GE(server.Count(FakeServer::kGame, 113), 1u);
  EXPECT_GT(server.Count(FakeServer::kGame, 110), 0u);

  // Memory: far below what was streamed (the world keeps a few hundred records).
  long grown = rssPeak - rssBefore;
  std::printf("streamed %zu messages, %zu kB; resident memory grew by %ld kB; %d walks\n", kMessages,
              stream.bytes / 1024, grown, walks);
  if (!kSanitized && rssBefore > 0) { EXPECT_LT(grown * 1024, static_cast<long>(stream.bytes) / 4); }

  // Stop while the server still streams.
  std::atomic<bool> more{true};
  std::thread filler([&] {
    Stream again;
    again.ownId = ownId;
    std::vector<u8> batch;
    for (std::size_t i = 0; more; ++i) {
      std::vector<u8> f = again.Next(i);
      batch.insert(batch.end(), f.begin(), f.end());
      if (batch.size() >= 8192) {
        if (!server.Send(FakeServer::kGame, batch)) break;
        batch.clear();
      }
    }
  });
  ASSERT_TRUE(test::WaitUntil([&] { return Info().frames > before + kMessages + 1000; }, 5000));
  auto t0 = Steady::now();
  s.Stop();
  auto took = Steady::now() - t0;
  more = false;
  filler.join();
  EXPECT_LT(took, kStopLimit);
  EXPECT_FALSE(s.thread.joinable());
  EXPECT_EQ(s.Get().state, net::kSessIdle);
}

}  // namespace
