// A hostile server: every table filled under a server id, the chat and the session folder stay bounded.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "core/Log.h"
#include "net/Bound.h"
#include "net/World.h"
#include "tests/net/WorldPayload.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OVRN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define OVRN_SANITIZED 1
#endif
#endif

#ifdef OVRN_SANITIZED
// The sanitizers' count of the bytes their allocator hands out.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace wt;
using net::u32;
using net::u8;
using net::World;

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;
constexpr std::size_t kBigExt = kMiB - 64;  // about the largest extension one frame carries

std::string Fresh(const std::string& name) {
  std::string dir = testing::TempDir() + "/world_bounds_" + name;
  std::filesystem::remove_all(dir);
  return dir;
}

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Bytes the program holds on its heap now.
std::size_t LiveHeap() {
#ifdef OVRN_SANITIZED
  return __sanitizer_get_current_allocated_bytes();
#else
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

// The process's peak resident memory (VmHWM), in bytes; 0 when unknown.
std::size_t PeakRss() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::size_t(std::stoull(line.substr(6))) * 1024;
  return 0;
}

std::uintmax_t FolderBytes(const std::string& dir) {
  std::uintmax_t n = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
    if (e.is_regular_file()) n += e.file_size();
  return n;
}

// How many of the newest log lines hold `needle`.
int Logged(const std::string& needle) {
  int n = 0;
  for (const std::string& l : core::LogTail(200)) n += l.find(needle) != std::string::npos;
  return n;
}

// A social contact record (message 263) of `id`.
Bytes Social(u32 id) {
  Bytes p(388, 0);
  Put(p, 0, id);
  PutS(p, 56, "Name" + std::to_string(id));
  return p;
}

// A space contact (message 171) of `id`, `size` bytes long.
Bytes Ship(u32 id, std::size_t size = 200) {
  Bytes p(size, 0);
  Put(p, 0, id);
  return p;
}

// A server chat line (message 133) from nobody.
Bytes Said(const std::string& text) {
  Bytes p(4, 0);
  PutS(p, 4, text);
  return p;
}

// A text panel (message 245) of 60 lines, each line unique to the panel.
Bytes Panel(u32 id) {
  Bytes p(4 + 60 * 128, 0);
  Put(p, 0, id);
  for (std::size_t i = 0; i < 60; ++i)
    PutS(p, 4 + 128 * i, "panel " + std::to_string(id) + std::string(90, '.') + std::to_string(i));
  return p;
}

}  // namespace

TEST(Ledger, DropsTheOldestButTheKeptKeyAndLogsTheFirstDropOnce) {
  struct Case {
    const char* name;
    net::Cap cap;
    std::size_t size;  // bytes of each key
    u32 keys;          // keys 1..keys put in order, key 1 kept
    std::vector<u32> left;
  };
  const Case cases[] = {
      {"entries", {3, 1000, "entries test"}, 10, 5, {1, 4, 5}},
      {"bytes", {10, 25, "bytes test"}, 10, 5, {1, 5}},
      {"within", {5, 50, "within test"}, 10, 5, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net::Ledger ages(c.cap);
    std::vector<u32> left;
    for (u32 k = 1; k <= c.keys; ++k) {
      ages.Put(k, c.size);
      ages.Trim(1, [](u32) {});
    }
    for (u32 k = 1; k <= c.keys; ++k)
      if (ages.Has(k)) left.push_back(k);
    EXPECT_EQ(left, c.left);
    EXPECT_LE(ages.Bytes(), c.cap.bytes);
    EXPECT_EQ(Logged(c.cap.what), c.left.size() < c.keys ? 1 : 0);
  }
}

TEST(Ledger, ReplacedKeysTurnNewestAndResizesCount) {
  net::Ledger ages({3, 100, "ages test"});
  ages.Put(1, 10);
  ages.Put(2, 10);
  ages.Put(3, 10);
  ages.Put(1, 20);  // replaced: now the newest
  ages.Resize(2, 30);
  EXPECT_EQ(ages.Bytes(), 60u);
  ages.Put(4, 10);
  u32 victim = 0;
  ASSERT_TRUE(ages.Over(0, victim));
  EXPECT_EQ(victim, 2u);  // its resize kept its age
  ages.Drop(victim);
  EXPECT_FALSE(ages.Over(0, victim));
  EXPECT_EQ(ages.Bytes(), 40u);
  ages.Clear();
  EXPECT_EQ(ages.Entries(), 0u);
  EXPECT_EQ(ages.Bytes(), 0u);
}

TEST(WorldBounds, ObjectsDropTheOldestButTheOwnCharacter) {
  World w;
  w.SetOwnId(1);
  w.Record(115, Obj(5, 1, Zeros(40)));
  const u32 cap = u32(World::kObjectCap.entries);
  for (u32 id = 2; id <= cap + 10; ++id) {
    w.Record(115, Obj(1, id, Zeros(40)));
    if (id == cap) w.Record(115, Obj(1, 3, Zeros(40)));  // replaced late: turns newest
  }
  EXPECT_EQ(w.ObjectCount(), cap);
  std::vector<u8> own;
  EXPECT_TRUE(w.OwnRecord(own));
  std::set<u32> ids;
  for (const net::DrawObject& o : w.Objects()) ids.insert(o.id);
  EXPECT_FALSE(ids.count(2));
  EXPECT_TRUE(ids.count(3));
  EXPECT_FALSE(ids.count(12));  // 2 and 4 to 12 went
  EXPECT_TRUE(ids.count(13));
  EXPECT_TRUE(ids.count(cap + 10));
  EXPECT_EQ(Logged("world objects: more than"), 1);

  // By bytes: 64 KiB records fill the byte cap long before the entry cap.
  World big;
  const Bytes record(64 * 1024, 0);
  for (u32 id = 1; id <= 1000; ++id) big.Record(115, Obj(1, id, record));
  EXPECT_LE(big.ObjectCount() * (record.size() + sizeof(net::WorldObject)), World::kObjectCap.bytes);
  EXPECT_GT(big.ObjectCount(), 700u);
}

TEST(WorldBounds, LiftHeightsGoWithTheirCars) {
  World w;
  Bytes car(140, 0);
  Put(car, 132, 9002);
  Put(car, 64, 500);
  auto cycle = [&](u32 first, u32 n) {
    for (u32 id = first; id < first + n; ++id) {
      w.Record(115, Obj(5, id, car));
      w.StepLifts(0.01f);
      w.Record(116, Op116(11, id));  // gone: its drawn height must go too
    }
  };
  cycle(1, 2000);  // the heap settles
  const std::size_t before = LiveHeap();
  cycle(10000, 100000);
  EXPECT_LT(LiveHeap(), before + kMiB);
}

TEST(WorldBounds, SpaceContactsDropTheOldestButTheOwnShip) {
  World w;
  w.Record(111, OwnShipRecord(7, "Own"));
  const u32 cap = u32(World::kContactCap.entries);
  for (u32 id = 100; id < 100 + cap + 5; ++id) w.Record(171, Ship(id));
  net::SpaceInfo s = w.Space();
  EXPECT_EQ(s.contacts.size(), cap);
  EXPECT_EQ(s.contacts.front().id, 7u);
  EXPECT_EQ(s.contacts[1].id, 106u);  // 100 to 105 went first
  EXPECT_EQ(s.contacts.back().id, 100 + cap + 4);

  // Extensions of ships never announced count against the byte cap too.
  const Bytes ext(kBigExt, 1);
  const std::size_t before = LiveHeap();
  for (u32 id = 50000; id < 50100; ++id) {
    Bytes p(16 + ext.size(), 0);
    Put(p, 0, id);
    Put(p, 8, u32(ext.size()));
    w.Record(176, p);
  }
  EXPECT_LT(LiveHeap(), before + World::kContactCap.bytes + 4 * kMiB);
  EXPECT_EQ(w.Space().ownShip, 7u);
}

TEST(WorldBounds, SocialContactsKeepTheNewestAndCopyOnlyWhenChanged) {
  World w;
  const u32 cap = u32(World::kSocialCap.entries);
  for (u32 id = 1; id <= cap + 6; ++id) w.Record(263, Social(id));
  std::vector<World::Contact> list;
  net::u64 seen = 0;
  ASSERT_TRUE(w.Contacts(list, seen));
  EXPECT_EQ(list.size(), cap);
  EXPECT_EQ(list.front().id, 7u);
  EXPECT_EQ(list.back().id, cap + 6);
  EXPECT_EQ(w.LastContactId(), cap + 6);
  EXPECT_EQ(Logged("social contacts: more than"), 1);

  list.clear();
  EXPECT_FALSE(w.Contacts(list, seen));  // nothing changed: nothing copied
  EXPECT_TRUE(list.empty());
  w.Record(263, Social(3));
  EXPECT_TRUE(w.Contacts(list, seen));
  EXPECT_EQ(list.size(), cap);
  EXPECT_EQ(list.front().id, 3u);
}

TEST(WorldBounds, ObjectAndSpaceCopiesMoveOnlyWithTheirTables) {
  World w;
  std::vector<net::DrawObject> objects;
  net::SpaceInfo space;
  net::u64 objectsSeen = 0, spaceSeen = 0;
  const auto copied = [&] {
    std::string s;
    s += w.Objects(objects, objectsSeen) ? 'o' : '-';
    s += w.Space(space, spaceSeen) ? 's' : '-';
    return s;
  };
  EXPECT_EQ(copied(), "--");  // nothing yet
  Bytes liftCar(140, 0);
  Put(liftCar, 132, 9002);
  Put(liftCar, 64, 500);  // its target height
  const struct {
    const char* what;
    std::function<void()> step;
    const char* want;
  } steps[] = {
      {"object", [&] { w.Record(115, Obj(1, 5, Zeros(40))); }, "o-"},
      {"unchanged", [] {}, "--"},
      {"balance", [&] { w.Record(146, One(3)); }, "--"},
      {"ship", [&] { w.Record(171, Ship(9)); }, "-s"},
      {"patch", [&] { w.Record(116, Op116(11, 5)); }, "o-"},
      {"ship gone", [&] { w.Record(172, One(9)); }, "-s"},
      {"own id", [&] { w.SetOwnId(5); }, "o-"},
      {"lift car", [&] { w.Record(115, Obj(5, 30, liftCar)); }, "o-"},
      {"car moving", [&] { w.StepLifts(0.1f); }, "o-"},
      {"car arriving", [&] { w.StepLifts(10); }, "o-"},
      {"car at rest", [&] { w.StepLifts(0.1f); }, "--"},
      {"new world", [&] { w.Open(Fresh("serials")); }, "os"},
  };
  for (const auto& c : steps) {
    c.step();
    EXPECT_EQ(copied(), c.want) << c.what;
  }
  EXPECT_TRUE(objects.empty());
  EXPECT_TRUE(space.contacts.empty());
}

TEST(WorldBounds, TextPanelsUnderNewIdsStayBounded) {
  World w;
  for (u32 id = 1; id <= 200; ++id) w.Record(245, Panel(id));
  const std::size_t before = LiveHeap();
  for (u32 id = 1000; id < 3000; ++id) w.Record(245, Panel(id));
  EXPECT_LT(LiveHeap(), before + 4 * kMiB);
  EXPECT_EQ(w.ChatTail(1).at(0).text.substr(0, 10), "panel 2999");
}

TEST(WorldBounds, MessageIdsPastTheCapAreDecodedButNotCounted) {
  std::string dir = Fresh("ids");
  World w;
  w.Open(dir);
  for (u32 id = 5000; id < 5000 + World::kMsgIds + 50; ++id) w.Record(id, Bytes(20, 1));
  w.Record(146, One(12));  // a new id past the cap is still decoded
  int n = 0;
  EXPECT_EQ(w.Balance(&n), 12u);
  EXPECT_EQ(w.Inspector().size(), World::kMsgIds);
  EXPECT_EQ(w.Inspector().count(146), 0u);
  EXPECT_EQ(Logged("message ids: more than"), 1);
  w.Save();
  std::string stats = Slurp(dir + "/stats.json");
  std::size_t rows = 0;
  for (std::size_t at = stats.find("count"); at != std::string::npos; at = stats.find("count", at + 1)) ++rows;
  EXPECT_EQ(rows, World::kMsgIds);

  // The window's copy: rows without bodies, only when the serial moved; bodies one at a time.
  std::map<u32, World::MsgRec> rows2;
  net::u64 seen = 0;
  ASSERT_TRUE(w.InspectorRows(rows2, seen));
  EXPECT_EQ(rows2.size(), World::kMsgIds);
  EXPECT_TRUE(rows2.at(5000).body.empty());
  EXPECT_EQ(rows2.at(5000).count, 1u);
  EXPECT_FALSE(w.InspectorRows(rows2, seen));
  EXPECT_EQ(w.InspectorBody(5000), Bytes(20, 1));
  EXPECT_TRUE(w.InspectorBody(146).empty());
  w.Record(5000, Bytes(3, 2));
  ASSERT_TRUE(w.InspectorRows(rows2, seen));
  EXPECT_EQ(rows2.at(5000).count, 2u);
}

TEST(WorldBounds, ChatJobLinesAndLocationsStayBounded) {
  std::string dir = Fresh("chat");
  World w;
  w.Open(dir);
  const std::string big(1000000, 'x');
  for (int i = 0; i < 20; ++i) w.Record(133, Said(std::to_string(i) + big));
  std::size_t bytes = 0;
  std::vector<net::ChatLine> tail = w.ChatTail(World::kChatMax);
  for (const net::ChatLine& l : tail) bytes += l.text.size();
  EXPECT_LE(bytes, World::kChatBytes);
  EXPECT_EQ(tail.back().text.substr(0, 2), "19");

  for (int i = 0; i < 5000; ++i) w.Record(109, Bytes(64, u8(i)));
  w.Save();
  EXPECT_LE(std::filesystem::file_size(dir + "/chat.txt"), 4 * kMiB + big.size());
  std::string loc = Slurp(dir + "/locations.txt");
  EXPECT_LE(std::count(loc.begin(), loc.end(), '\n'), 4096);
  std::string newest;
  for (int i = 0; i < 64; ++i) newest += "87";  // the last location: 64 bytes of 4999 % 256
  EXPECT_EQ(loc.substr(loc.size() - 129), newest + "\n");

  // A job board that never closes keeps only its first lines.
  const std::string job = "#OVJ B" + std::string(1000, 'j');
  for (int i = 0; i < 300; ++i) w.Record(133, Said(job));
  const std::size_t before = LiveHeap();
  for (int i = 0; i < 5000; ++i) w.Record(133, Said(job));
  EXPECT_LT(LiveHeap(), before + kMiB);
  w.Record(133, Said("#OVJ Z"));
  int count = 0;
  EXPECT_LE(w.JobBoard(&count).size(), 257u);
  EXPECT_EQ(count, 1);
}

// 1.5 GiB of 64 KiB records under ever new ids, saved as the session does: memory and the folder stay bounded
// and the world still takes a chat line afterwards.
TEST(WorldBounds, HostileFeedKeepsMemoryAndSessionFolderBounded) {
  std::string dir = Fresh("feed");
  World w;
  w.SetOwnId(1);
  w.Open(dir);
  w.Record(18, Entry(PersonRecord("Ann", "Lee")));
  Bytes buf(64 * 1024, 0x41);
  Bytes small = Social(0);
  const Bytes body(World::kInspectorBody, 0x42);  // the largest body the inspector keeps
  const std::size_t total = std::size_t(1536) * kMiB;
  std::size_t fed = 0;
  for (u32 n = 2; fed < total; ++n) {
    Put(buf, 0, 1);  // kind for 115; for 171 the id comes first
    switch (n % 4) {
      case 0:
        Put(buf, 4, n);
        w.Record(115, buf);
        break;
      case 1:
        Put(buf, 0, n);
        w.Record(171, buf);
        break;
      case 2:
        Put(small, 0, n);
        w.Record(263, small);
        break;
      default: w.Record(5000 + n, body); break;
    }
    fed += n % 4 == 2 ? small.size() : n % 4 == 3 ? body.size() : buf.size();
    if (n % 4096 == 0) w.Save();  // as the session's saves every ten seconds
  }
  w.Save();
  w.Record(133, Said("[Civil] Bob: still there?"));
  std::vector<net::ChatLine> tail = w.ChatTail(1);
  ASSERT_EQ(tail.size(), 1u);
  EXPECT_EQ(tail[0].text, "still there?");
  EXPECT_EQ(tail[0].speaker, "Bob");
  std::vector<u8> own;
  EXPECT_TRUE(w.OwnRecord(own));

  const std::uintmax_t folder = FolderBytes(dir);
  const std::size_t peak = PeakRss();
  std::printf("feed of %zu MiB: peak RSS %zu MiB, session folder %ju MiB\n", fed / kMiB, peak / kMiB, folder / kMiB);
  EXPECT_LT(folder, 300 * kMiB);
  EXPECT_LE(folder, World::kCaptureMax + World::kSaveMax);
  EXPECT_LE(std::filesystem::file_size(dir + "/capture.bin"), World::kCaptureMax);
  EXPECT_EQ(Logged("capture stopped at"), 1);
#ifdef OVRN_SANITIZED
  // The sanitizer's quarantine of freed blocks and its shadow memory (over 350 MiB here) stand on top.
  EXPECT_LT(peak, 2 * 768 * kMiB);
#else
  EXPECT_LT(peak, 768 * kMiB);
#endif
}
