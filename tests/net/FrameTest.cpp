/*
 * Checks the wire format from both sides: BuildFrame must write an exact 32-byte header plus
 * payload, and ParseFrame must take such frames back out of a byte buffer. The parser has three
 * outcomes: a frame with the number of bytes it used, not enough bytes yet, or a stream that is
 * broken. Raw forges headers whose claimed length need not match the bytes present, and Parse
 * collects the outcome in one value. The last test covers reading payload words at offsets past
 * the end.
 */
#include "net/Frame.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using net::Frame;
using net::u32;
using net::u8;

// A header claiming `total` bytes, followed by `payload` bytes of 0xAB.
std::vector<u8> Raw(u32 total, u32 id, std::size_t payload) {
  std::vector<u8> b = net::BuildFrame(id, nullptr, 0);
  // Overwrites the length field at bytes 20 to 23, lowest byte first. It counts the header too, so
  // an empty frame says 32.
  for (int i = 0; i < 4; ++i) b[20 + i] = static_cast<u8>(total >> (8 * i));
  b.resize(32 + payload, 0xAB);
  return b;
}

struct Parsed {
  bool ok;
  bool broken;
  std::size_t consumed;
};

Parsed Parse(const std::vector<u8>& b, std::size_t len, Frame& f) {
  std::size_t consumed = 0;
  // Starts as true so that a parser which forgets to set it fails the cases expecting false.
  bool broken = true;
  bool ok = net::ParseFrame(b.data(), len, f, consumed, broken);
  return {ok, broken, consumed};
}

TEST(Frame, WordsFrameIsByteExact) {
  const u8 want[44] = {'v', 'T', 'r', 'a', 'n', 'e', ' ', 0,   0,   0,        // magic
                       'Z', 'A', 'D', 'U', '1', '.', '1', '6', '5', 0,        // release
                       44,  0,   0,   0,   0,   0,   0,   0,   4,   0, 0, 0,  // length, reserved, id
                       0,   0,   0,   0,   103, 0,   0,   0,   0,   0, 0, 0};
  std::vector<u8> b = net::BuildFrame(4, {0, 103, 0});
  ASSERT_EQ(b.size(), 44u);
  EXPECT_EQ(0, std::memcmp(b.data(), want, 44));
}

TEST(Frame, ByteFramesCarryTheirPayload) {
  std::vector<u8> empty = net::BuildFrame(102, nullptr, 0);
  ASSERT_EQ(empty.size(), 32u);
  EXPECT_EQ(empty[20], 32);
  EXPECT_EQ(empty[28], 102);
  EXPECT_EQ(net::BuildFrame(287, {}).size(), 32u);

  const char text[] = "{\"op\":\"x\"}";
  // The length of 10 leaves out the terminating zero, giving 32 + 10 = 42 bytes.
  std::vector<u8> b = net::BuildFrame(1986, text, 10);
  Frame f;
  Parsed p = Parse(b, b.size(), f);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.consumed, 42u);
  EXPECT_EQ(f.id, 1986u);
  EXPECT_EQ(std::string(f.payload.begin(), f.payload.end()), "{\"op\":\"x\"}");
}

TEST(Frame, ParseChecksHeaderAndLength) {
  struct Case {
    const char* name;
    std::vector<u8> bytes;
    std::size_t len;  // bytes offered to the parser
    bool ok, broken;
    std::size_t payload;
  };
  // The largest total accepted is 0x100000, header included; one more is broken. Cut short by a
  // byte, it is merely incomplete.
  std::vector<u8> big = Raw(0x100000, 7, 0x100000 - 32);
  std::vector<u8> otherTail = Raw(40, 9, 8);
  std::memcpy(otherTail.data() + 6, "\x01\x02\x03\x04", 4);   // rest of the magic
  std::memcpy(otherTail.data() + 10, "whatever!!", 10);       // release
  std::memcpy(otherTail.data() + 24, "\xff\xff\xff\xff", 4);  // reserved
  std::vector<u8> badMagic = Raw(32, 1, 0);
  // Index 5 is the last of the six magic bytes compared, so a change of letter case there already
  // breaks the stream.
  badMagic[5] = 'E';
  const Case cases[] = {
      {"31 header bytes", Raw(32, 1, 0), 31, false, false, 0},
      {"empty payload", Raw(32, 1, 0), 32, true, false, 0},
      {"total 31", Raw(31, 1, 0), 32, false, true, 0},
      {"total 1,048,577", Raw(0x100001, 1, 0), 32, false, true, 0},
      {"total 1,048,576 cut short", big, big.size() - 1, false, false, 0},
      {"total 1,048,576", big, big.size(), true, false, big.size() - 32},
      {"header says more than present", Raw(100, 1, 20), 52, false, false, 0},
      {"bad magic", badMagic, 32, false, true, 0},
      {"only six magic bytes count", otherTail, otherTail.size(), true, false, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame f;
    Parsed p = Parse(c.bytes, c.len, f);
    EXPECT_EQ(p.ok, c.ok);
    EXPECT_EQ(p.broken, c.broken);
    if (c.ok) {
      EXPECT_EQ(p.consumed, c.payload + 32);
      EXPECT_EQ(f.payload.size(), c.payload);
    }
  }
}

TEST(Frame, BackToBackFramesComeOneAtATime) {
  std::vector<u8> buf = net::BuildFrame(4, {0, 103, 0});
  std::vector<u8> second = net::BuildFrame(105, {7});
  buf.insert(buf.end(), second.begin(), second.end());
  Frame f;
  Parsed p = Parse(buf, buf.size(), f);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.consumed, 44u);
  EXPECT_EQ(f.id, 4u);
  // The parser leaves the buffer alone; its caller removes the used bytes before parsing the next
  // frame.
  buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(p.consumed));
  p = Parse(buf, buf.size(), f);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(f.id, 105u);
  EXPECT_EQ(f.payload.size(), 4u);  // the earlier, longer payload was replaced
  EXPECT_EQ(f.u32(0), 7u);
}

TEST(Frame, WordReaderGivesZeroPastTheEnd) {
  Frame f;
  f.payload = {1, 0, 0, 0, 0x78, 0x56, 0x34, 0x12, 9};  // 9 bytes
  struct Case {
    std::size_t offset;
    u32 want;
  };
  // Offset 5 is the last with four bytes left: 56 34 12 09, lowest first, gives 0x09123456. At
  // SIZE_MAX - 2, adding 4 wraps to 1, and the answer must still be 0.
  const Case cases[] = {{0, 1}, {4, 0x12345678}, {5, 0x09123456}, {6, 0},
                        {9, 0}, {100, 0},        {SIZE_MAX, 0},   {SIZE_MAX - 2, 0}};
  for (const Case& c : cases) EXPECT_EQ(f.u32(c.offset), c.want) << "offset " << c.offset;
  Frame empty;
  EXPECT_EQ(empty.u32(0), 0u);
}

}  // namespace
