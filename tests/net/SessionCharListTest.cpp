/*
 * Builds character lists byte by byte and checks what net::ReadCharList makes of them: a count
 * word, then from byte 32 up to twenty slots of 128 bytes, 2592 in all. Slots left free by the
 * characters may hold "OVWC" blocks with further facts about them. List makes a payload, Block and
 * Put overwrite parts of it, and the tests may then cut it. The last test sends a list through a
 * FakeServer to a real Session.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "net/Session.h"
#include "tests/support/FakeServer.h"

namespace {

using net::AvatarInfo;
using net::u32;
using net::u8;

// Lowest byte first: 0x01020304 is stored as 04 03 02 01. The vector is not grown, so off + 4 must
// lie within it.
void Put(std::vector<u8>& p, std::size_t off, u32 v) {
  for (int i = 0; i < 4; ++i) p[off + i] = static_cast<u8>(v >> (8 * i));
}

// An "OVWC" block written by hand into slot `slot` of a list payload.
void Block(std::vector<u8>& p, int slot, u8 index, u8 race = 3, u8 sex = 1, u8 version = 1, const char* tag = "OVWC") {
  // Slot 19 runs from 32 + 128 * 19 = 2464 to 2592, so the payload needs its full size here.
  // Clearing the slot also ends the texts below, which are copied without a final zero.
  std::size_t at = 32 + 128 * static_cast<std::size_t>(slot);
  std::memset(p.data() + at, 0, 128);
  std::memcpy(p.data() + at, tag, 4);
  p[at + 4] = version;
  p[at + 5] = index;
  p[at + 6] = race;
  p[at + 7] = sex;
  std::memcpy(p.data() + at + 16, "Free Traders", 12);
  std::memcpy(p.data() + at + 40, "Captain", 7);
  std::memcpy(p.data() + at + 64, "Vessa Prime", 11);
  Put(p, at + 96, 1700000000u + index);
}

std::vector<u8> List(int count, std::size_t size = 2592) {
  std::vector<test::FakeChar> chars;
  for (int i = 0; i < count && i < 20; ++i)
    chars.push_back(test::Char("F" + std::to_string(i), "L" + std::to_string(i), 100 + i));
  std::vector<u8> p = test::CharList(chars);
  // The stated count may exceed the slots written: with 25, only twenty characters follow.
  Put(p, 0, static_cast<u32>(count));
  p.resize(size, 0);
  return p;
}

TEST(CharList, SlotsAreReadWhileWholeAndAtMostTwenty) {
  struct Case {
    const char* name;
    std::vector<u8> payload;
    std::size_t want;
  };
  std::vector<u8> huge = List(20);
  Put(huge, 0, 0xFFFFFFFFu);
  // 300 bytes hold two slots, since 32 + 2 * 128 = 288 and a third needs 416. A count word with
  // only three of its bytes gives an empty list.
  const Case cases[] = {
      {"count 25, full payload", List(25), 20},
      {"count 3, 300 bytes", List(3, 300), 2},
      {"count 3, exactly three slots", List(3, 32 + 3 * 128), 3},
      {"count 3, third slot one byte short", List(3, 32 + 3 * 128 - 1), 2},
      {"count 0", List(0), 0},
      {"count word cut", std::vector<u8>(3, 1), 0},
      {"empty", {}, 0},
      {"count 0xFFFFFFFF", huge, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<AvatarInfo> list = net::ReadCharList(c.payload);
    ASSERT_EQ(list.size(), c.want);
    for (std::size_t k = 0; k < list.size(); ++k) {
      EXPECT_EQ(list[k].first, "F" + std::to_string(k));
      EXPECT_EQ(list[k].id, 100 + k);
      EXPECT_FALSE(list[k].hasMeta);
      EXPECT_EQ(list[k].race, -1);
      EXPECT_EQ(list[k].sex, -1);
      EXPECT_EQ(list[k].lastPlayed, 0u);
    }
  }
}

TEST(CharList, NamesUseTheWholeFieldWhenFull) {
  std::vector<u8> p = List(1);
  // The three names lie back to back with no zero between them, so a reader that ran on to the
  // next zero would join them.
  std::memset(p.data() + 32, 'a', 40);
  std::memset(p.data() + 72, 'b', 40);
  std::memset(p.data() + 112, 'c', 40);
  std::vector<AvatarInfo> list = net::ReadCharList(p);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].first, std::string(40, 'a'));
  EXPECT_EQ(list[0].last, std::string(40, 'b'));
  EXPECT_EQ(list[0].third, std::string(40, 'c'));
}

TEST(CharList, ExtensionBlocksFollowTheIndexRule) {
  struct Case {
    const char* name;
    int count;
    std::vector<std::pair<int, u8>> blocks;  // slot, index written
    std::vector<bool> meta;                  // which characters get a block
    std::size_t size = 2592;
    u8 version = 1;
    const char* tag = "OVWC";
  };
  // Character i has its block in slot 19 - i, with i as its index, provided that slot lies past
  // the characters. A bad block is skipped, but a slot that is not whole ends the search: at 2591
  // bytes the good block in slot 18 goes unread.
  const Case cases[] = {
      {"block for 0 in slot 19", 2, {{19, 0}}, {true, false}},
      {"slot 18 says index 0: not for character 1", 2, {{19, 0}, {18, 0}}, {true, false}},
      {"both in place", 2, {{19, 0}, {18, 1}}, {true, true}},
      {"a bad block is skipped, the next one read", 2, {{18, 1}}, {false, true}},
      {"wrong version", 2, {{19, 0}}, {false, false}, 2592, 2},
      {"wrong tag", 2, {{19, 0}}, {false, false}, 2592, 1, "OVWX"},
      {"slot 19 cut short ends the search", 2, {{18, 1}}, {false, false}, 2591},
      {"count 19: slot 19 is free",
       19,
       {{19, 0}},
       [] {
         std::vector<bool> v(19, false);
         v[0] = true;
         return v;
       }()},
      {"count 20: every slot is a character", 20, {{19, 0}}, std::vector<bool>(20, false)},
      {"count 25", 25, {{19, 0}}, std::vector<bool>(20, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<u8> p = List(c.count);
    // Blocks go in before the cut because Block writes all 128 bytes. With 20 or 25 characters it
    // overwrites the last one's slot, which still must not count as a block.
    for (auto [slot, index] : c.blocks) Block(p, slot, index, 255, 1, c.version, c.tag);
    p.resize(c.size);
    const std::vector<bool>& want = c.meta;
    std::vector<AvatarInfo> list = net::ReadCharList(p);
    ASSERT_EQ(list.size(), want.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(list[i].hasMeta, want[i]);
      if (!want[i]) {
        EXPECT_EQ(list[i].faction, "");
        continue;
      }
      EXPECT_EQ(list[i].race, -1);  // 255 means none
      EXPECT_EQ(list[i].sex, 1);
      EXPECT_EQ(list[i].faction, "Free Traders");
      EXPECT_EQ(list[i].rank, "Captain");
      EXPECT_EQ(list[i].homeworld, "Vessa Prime");
      EXPECT_EQ(list[i].lastPlayed, 1700000000u + i);
      EXPECT_EQ(list[i].first, "F" + std::to_string(i));  // the slot itself is untouched
    }
  }
}

TEST(CharList, BlockTextsFillTheirFieldsAndRaceIsKept) {
  std::vector<u8> p = List(1);
  // A sex of 255 reads as -1. The fills below run each text right up to the next field.
  Block(p, 19, 0, 4, 255);
  std::size_t at = 32 + 128 * 19;
  std::memset(p.data() + at + 16, 'f', 24);
  std::memset(p.data() + at + 40, 'r', 24);
  std::memset(p.data() + at + 64, 'h', 32);
  std::vector<AvatarInfo> list = net::ReadCharList(p);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].race, 4);
  EXPECT_EQ(list[0].sex, -1);
  EXPECT_EQ(list[0].faction, std::string(24, 'f'));
  EXPECT_EQ(list[0].rank, std::string(24, 'r'));
  EXPECT_EQ(list[0].homeworld, std::string(32, 'h'));
}

TEST(CharList, TheFakeServersBlocksReachTheSession) {
  test::FakeServer server;
  // Only the second of three characters gets a block, so the reader has to get past the first
  // one's lack of it.
  server.chars[1].meta = true;
  server.chars[1].race = 2;
  server.chars[1].sex = 0;
  server.chars[1].faction = "Dominion";
  server.chars[1].lastPlayed = 42;
  ASSERT_TRUE(server.Start());
  net::Session s;
  s.Login("127.0.0.1", server.Port(test::FakeServer::kContact), "pilot", "secret");
  ASSERT_TRUE(test::WaitUntil([&] { return s.Get().state == net::kSessChoosing; }, 3000));
  std::vector<AvatarInfo> list = s.Get().avatars;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_FALSE(list[0].hasMeta);
  EXPECT_TRUE(list[1].hasMeta);
  EXPECT_EQ(list[1].race, 2);
  EXPECT_EQ(list[1].sex, 0);
  EXPECT_EQ(list[1].faction, "Dominion");
  EXPECT_EQ(list[1].lastPlayed, 42u);
}

}  // namespace
