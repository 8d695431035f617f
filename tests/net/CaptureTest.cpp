// The capture folder: "capture.bin" records and the summary files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/Log.h"
#include "net/World.h"
#include "tests/net/WorldPayload.h"

using namespace wt;
using net::World;

namespace {

// Deletes what an earlier run left but doesn't create the folder, so each test starts without old
// files and relies on Open or Start to create the path.
std::string Fresh(const std::string& name) {
  std::string dir = testing::TempDir() + "/world_capture_" + name;
  std::filesystem::remove_all(dir);
  return dir;
}

// Binary mode keeps line ends as written. A file that can't be opened reads as an empty string, so
// a test that must tell missing from empty has to ask std::filesystem::exists.
std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

Bytes SlurpBytes(const std::string& path) {
  std::string s = Slurp(path);
  return Bytes(s.begin(), s.end());
}

}  // namespace

TEST(Capture, RecordsEveryMessageInArrivalOrder) {
  std::string dir = Fresh("records") + "/nested/deeper";
  World w;
  w.Open(dir);
  w.Record(18, {});
  w.Record(133, Bytes{1, 2, 3});
  w.Record(4000, Bytes(70000, 0x7F));            // not decoded, still captured whole
  Bytes cap = SlurpBytes(dir + "/capture.bin");  // flushed after each record
  // Each record is a 12-byte header of three words (time, id, body length) followed by the body,
  // so the records start at 0, 12 and 27.
  ASSERT_EQ(cap.size(), 12u + 15u + 12u + 70000u);
  EXPECT_LT(Get(cap, 0), 10000u);  // milliseconds since Open
  EXPECT_EQ(Get(cap, 4), 18u);
  EXPECT_EQ(Get(cap, 8), 0u);
  EXPECT_EQ(Get(cap, 16), 133u);
  EXPECT_EQ(Get(cap, 20), 3u);
  EXPECT_EQ(cap[24], 1);
  EXPECT_EQ(cap[26], 3);
  // The third record's time may equal the second's but must not be earlier.
  EXPECT_GE(Get(cap, 27), Get(cap, 12));
  EXPECT_EQ(Get(cap, 31), 4000u);
  EXPECT_EQ(Get(cap, 35), 70000u);
  EXPECT_EQ(cap.back(), 0x7F);

  w.Clear();  // no more records after the close
  w.Record(5, Bytes{9});
  EXPECT_EQ(SlurpBytes(dir + "/capture.bin").size(), cap.size());

  w.Open(dir);  // a new capture truncates
  EXPECT_EQ(SlurpBytes(dir + "/capture.bin").size(), 0u);
}

TEST(Capture, StatsListIdsAscending) {
  std::string dir = Fresh("stats");
  World w;
  w.Open(dir);
  w.Save();
  // With no messages the entry list is empty, which leaves a blank line between the braces.
  EXPECT_EQ(Slurp(dir + "/stats.json"), "{\n \"messages\": {\n\n }\n}\n");
  w.Record(133, Bytes(9, 0));
  w.Record(115, Bytes(3, 0));
  w.Record(18, {});
  w.Record(133, Bytes(5, 0));
  w.Save();
  // Ids are written in hex and sorted by value, not by arrival: 18, 115 and 133 become 0x12, 0x73
  // and 0x85. For 133 the longest body stays 9 although the later one has 5 bytes.
  EXPECT_EQ(Slurp(dir + "/stats.json"),
            "{\n \"messages\": {\n"
            "  \"0x12\": {\"count\": 1, \"max_body\": 0},\n"
            "  \"0x73\": {\"count\": 1, \"max_body\": 3},\n"
            "  \"0x85\": {\"count\": 2, \"max_body\": 9}\n"
            " }\n}\n");
  w.Open(dir);  // counts start again
  w.Save();
  EXPECT_EQ(Slurp(dir + "/stats.json"), "{\n \"messages\": {\n\n }\n}\n");
}

TEST(Capture, ObjectFiles) {
  std::string dir = Fresh("objects");
  World w;
  w.Open(dir);
  Bytes small(10);
  for (int i = 0; i < 10; ++i) small[i] = std::uint8_t(0xA0 + i);
  // Id 3 is recorded before id 1, yet both object files must list id 1 first.
  w.Record(115, Obj(7, 3, small));
  w.Record(115, Obj(5, 1, Bytes(5016, 0xCD)));
  // Operation 12 raises the update count of object 3 to 1 and leaves its ten bytes as they were.
  w.Record(116, Op116(12, 3));
  w.Save();
  std::string json = Slurp(dir + "/objects.json");
  // The head is cut at 288 hex digits, the first 144 of the 5016 bytes. Each byte 0xCD gives "cd",
  // so every odd position is set to 'd'.
  std::string head288(288, 'c');
  for (std::size_t i = 1; i < head288.size(); i += 2) head288[i] = 'd';
  EXPECT_EQ(
      json,
      "[\n {\"id\": 1, \"kind\": 5, \"size\": 5016, \"updates\": 0, \"head\": \"" + head288 +
          "\"},\n {\"id\": 3, \"kind\": 7, \"size\": 10, \"updates\": 1, \"head\": \"a0a1a2a3a4a5a6a7a8a9\"}\n]\n");

  Bytes bin = SlurpBytes(dir + "/objects.bin");
  // Unlike the head in the JSON, the bodies here are whole, each behind the words id, kind and
  // size. The second object therefore starts at 12 + 5016 = 5028.
  ASSERT_EQ(bin.size(), 12u + 5016u + 12u + 10u);
  EXPECT_EQ(Get(bin, 0), 1u);
  EXPECT_EQ(Get(bin, 4), 5u);
  EXPECT_EQ(Get(bin, 8), 5016u);
  EXPECT_EQ(bin[12], 0xCD);
  std::size_t b = 12 + 5016;
  EXPECT_EQ(Get(bin, b), 3u);
  EXPECT_EQ(Get(bin, b + 4), 7u);
  EXPECT_EQ(Get(bin, b + 8), 10u);
  EXPECT_EQ(bin[b + 12], 0xA0);
  EXPECT_EQ(bin.back(), 0xA9);

  // Operation 11 removes an object, so after both calls the next Save must replace the earlier
  // lists with empty ones.
  w.Record(116, Op116(11, 3));
  w.Record(116, Op116(11, 1));
  w.Save();
  EXPECT_EQ(Slurp(dir + "/objects.json"), "[\n\n]\n");
  EXPECT_EQ(Slurp(dir + "/objects.bin"), "");
}

TEST(Capture, ChatTextLines) {
  std::string dir = Fresh("chat");
  World w;
  w.Open(dir);
  w.Record(115, Obj(5, 4, PersonRecord("Ana", "Taanis")));
  // The first word is the sender and the text follows at offset 4. Sender 4 matches the person
  // object recorded above and prints its name, 0 prints as System, and 8, which has no object,
  // prints as its number.
  Bytes p(4, 0);
  Put(p, 0, 4);
  PutS(p, 4, "hi Alliance");
  w.Record(133, p);
  Put(p, 0, 0);
  w.Record(133, p);
  Put(p, 0, 8);
  w.Record(133, p);
  w.Save();
  // Kept as the server sent them.
  EXPECT_EQ(Slurp(dir + "/chat.txt"), "Ana Taanis: hi Alliance\nSystem: hi Alliance\n8: hi Alliance\n");
}

TEST(Capture, SaveLogsAndNeedsAFolder) {
  core::Log("capture test mark");
  World none;
  none.Record(18, {});
  none.Save();
  // The newest log line is still the mark, found at index 10 because a ten-character prefix
  // precedes the text. A Save without a folder must therefore log nothing.
  EXPECT_EQ(core::LogTail(1).at(0).find("capture test mark"), 10u);  // nothing logged after it

  std::string dir = Fresh("log");
  World w;
  w.Open(dir);
  w.Record(115, Obj(1, 1, Zeros(4)));
  w.Save();
  std::vector<std::string> tail = core::LogTail(1);
  ASSERT_EQ(tail.size(), 1u);
  EXPECT_NE(tail[0].find("World data saved to " + dir + " (1 objects)"), std::string::npos) << tail[0];
  w.Clear();
  w.Save();  // still rewrites the last folder
  EXPECT_TRUE(std::filesystem::exists(dir + "/locations.txt"));
}

TEST(Capture, UnwritableFolderStillDecodes) {
  // The path from Fresh becomes a regular file here, and the stream closes at the end of its
  // block, before Open tries to use the path as a folder.
  std::string file = Fresh("blocker");
  { std::ofstream(file) << "x"; }
  World w;
  w.Open(file + "/sub");  // a file stands where the folder should be
  // Decoding must not depend on the capture file: the balance is still read from the body when
  // nothing can be written.
  w.Record(146, One(12));
  int n = 0;
  EXPECT_EQ(w.Balance(&n), 12u);
  w.Save();
  EXPECT_FALSE(std::filesystem::exists(file + "/sub/stats.json"));
}

TEST(Capture, InspectorKeepsNewestBodyUpToLimit) {
  World w;
  w.Record(300, Bytes(100, 1));
  w.Record(300, Bytes(20000, 2));
  // This is a copy, so the records that follow don't change it. The 20000-byte body raised count
  // and longest, but was too long to replace the stored 100 bytes.
  World::MsgRec m = w.Inspector()[300];
  EXPECT_EQ(m.count, 2u);
  EXPECT_EQ(m.longest, 20000u);
  EXPECT_EQ(m.body, Bytes(100, 1));
  // A body of exactly 16384 bytes is still kept.
  w.Record(301, Bytes(16384, 3));
  w.Record(300, Bytes(7, 4));
  auto ins = w.Inspector();
  EXPECT_EQ(ins[301].body.size(), 16384u);
  // The sequence number runs across all ids: 301 came as the third record of this World, and the
  // next one for 300 is the fourth.
  EXPECT_EQ(ins[301].sequence, 3u);
  EXPECT_EQ(ins[300].sequence, 4u);
  EXPECT_EQ(ins[300].body, Bytes(7, 4));
  EXPECT_EQ(ins[300].longest, 20000u);
}

TEST(Capture, StopsWithOneLogLineAtItsByteCap) {
  std::string dir = Fresh("cap");
  net::Capture c;
  ASSERT_TRUE(c.Start(dir, 100));
  c.Write(1, 7, Bytes(40, 1));  // 52 bytes
  c.Write(2, 7, Bytes(36, 2));  // 48 more: exactly 100
  EXPECT_TRUE(c.IsOpen());
  c.Write(3, 7, {});  // 12 more would pass the cap
  EXPECT_FALSE(c.IsOpen());
  // A write after the stop must add neither bytes nor a second log line, which the file size and
  // the count of lines below check.
  c.Write(4, 7, {});
  EXPECT_EQ(std::filesystem::file_size(dir + "/capture.bin"), 100u);
  int lines = 0;
  for (const std::string& l : core::LogTail(20)) lines += l.find("capture stopped at 100 bytes") != std::string::npos;
  EXPECT_EQ(lines, 1);
  ASSERT_TRUE(c.Start(dir, 100));  // a new capture starts from nothing
  // These 52 bytes fit only if Start reset the byte count; added to the earlier 100 they would
  // close the capture at once.
  c.Write(5, 7, Bytes(40, 1));
  EXPECT_TRUE(c.IsOpen());
}

TEST(Capture, ObjectsBinKeepsWholeObjectsWithinItsCap) {
  std::map<net::u32, net::WorldObject> objects;
  // Bodies of 10, 20 and 30 bytes take 22, 32 and 42 with their headers, 96 in all.
  for (net::u32 id = 1; id <= 3; ++id) objects[id] = net::WorldObject{1, id, Bytes(10 * id, net::u8(id)), 0};
  const std::size_t all = net::ObjectsBin(objects).size();
  EXPECT_EQ(all, 3 * 12 + 60u);
  struct Case {
    std::size_t cap, size;
  };
  // A cap of 95 drops the third object whole and leaves 22 + 32 = 54 bytes, a cap of exactly 54
  // keeps the same two, and 21 is one byte short of the first object, so nothing is written.
  for (Case c : {Case{all, all}, Case{all - 1, 22 + 32}, Case{22 + 32, 22 + 32}, Case{21, 0}})
    EXPECT_EQ(net::ObjectsBin(objects, c.cap).size(), c.size) << c.cap;
}
