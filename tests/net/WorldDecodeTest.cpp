// Decoding of the core world messages: minimum sizes, patches and lists.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "net/World.h"
#include "tests/net/WorldPayload.h"

using namespace wt;
using net::World;

namespace {

// A summary of every view the core decoder can change.
std::string Fingerprint(const World& w) {
  std::ostringstream s;
  // Object rows carry only drawn fields, and Objects() can leave out an object the table still
  // holds, so the table's own count goes in beside them.
  for (const auto& o : w.Objects()) s << "o" << o.id << ":" << o.kind << ":" << o.x << ":" << o.planet << ";";
  s << "n" << w.ObjectCount();
  s << " stats" << w.Stats().valid;
  net::ShopState shop = w.Shop();
  s << " shop" << shop.open << shop.rowsArrived << shop.rows.size();
  int c = 0;
  s << " bal" << w.Balance(&c) << "/" << c;
  World::TradeState t = w.Trade();
  s << " trade" << t.open << t.serial << t.result;
  net::SpaceInfo sp = w.Space();
  // The counters and each contact's update count make a patch of all zeros show, although it
  // leaves the contact's bytes as they were.
  s << " space" << sp.appeared << sp.gone << sp.patched << "/" << sp.ownShip << "/" << sp.contacts.size();
  for (const auto& k : sp.contacts) s << "," << k.id << ":" << k.updates;
  s << " ev" << sp.events.size();
  s << " codes" << w.E1Tail(0).size();
  s << " chat" << w.ChatTail(1000).size();
  for (int i = 0; i < 4; ++i) s << " fac" << w.Faction(i).valid;
  // Serials show that a page arrived even when its fields are all zero. The 337 case sends 3552
  // zero bytes, which give no rows, so only this serial can change the string.
  s << " dos" << w.Dossier().serial << " mem" << w.FactionMembers().serial << " onl" << w.Online().serial;
  s << " sch" << w.HandSchematic(34).serial << w.HandSchematic(35).serial;
  s << " st" << w.StatusFlags();
  return s.str();
}

// One message id with the smallest payload it takes effect at. The payload function is called with
// min - 1 and with min, so it must cope with both sizes and produce something Fingerprint can see
// at min.
struct MinCase {
  net::u32 id;
  std::size_t min;
  // Null when a fresh world is enough.
  std::function<void(World&)> setup;          // state before the message
  std::function<Bytes(std::size_t)> payload;  // a payload of the given size
};

// For messages whose arrival alone shows in the fingerprint, through a flag, a counter or a
// serial, so that zeros will do.
Bytes Sized(std::size_t n) { return Zeros(n); }

// Zero bytes with the given (offset, value) words put in. A word that does not fit whole is left
// out, so a payload cut one byte short never writes past its end: Words(3, {{0, 250}}) is three
// zeros.
Bytes Words(std::size_t n, std::initializer_list<std::pair<std::size_t, net::u32>> words) {
  Bytes b(n, 0);
  for (auto [off, v] : words)
    if (off + 4 <= n) Put(b, off, v);
  return b;
}

// The planet is the word at 12 of the record, so the 40 bytes used here are long enough to carry
// it.
void AddObject(World& w, net::u32 id, net::u32 planet) {
  Bytes r(40, 0);
  Put(r, 12, planet);
  w.Record(115, Obj(5, id, r));
}

// Shop rows (message 119) are ignored while no shop is open, so their case needs this first.
void OpenShop(World& w) { w.Record(157, Words(8, {{0, 9}})); }

// Each payload holds just the words that make its effect visible. The sizes follow from the
// layouts: shop rows start at 4 with 44 bytes a slot, and slot 38 is the first one filled here, so
// 4 + 44 * 39 = 1720. A text panel is 4 + 60 * 128 = 7684.
std::vector<MinCase> Cases() {
  return {
      {18, 5016, nullptr,
       [](std::size_t n) {
         return Words(n, {{132, 77}});
       }},
      {111, 192, nullptr,
       [](std::size_t n) {
         return Words(n, {{0, 500}});
       }},
      {115, 8, nullptr,
       [](std::size_t n) {
         return Words(n, {{0, 5}, {4, 3}});
       }},
      {116, 8, [](World& w) { AddObject(w, 3, 1); },
       [](std::size_t n) {
         return Words(n, {{0, 11}, {4, 3}});
       }},
      {119, 1720, OpenShop,
       [](std::size_t n) {
         // The word at +4 of slot 38 is its item; a row needs it to show up among the shop's rows.
         return Words(n, {{4 + 44 * 38 + 4, 1234}});
       }},
      {120, 12, nullptr, Sized},
      {125, 220, nullptr,
       [](std::size_t n) {
         return Words(n, {{0, 35}, {136, 5}});
       }},
      {133, 5, nullptr,
       [](std::size_t n) {
         // At the minimum of 5 the word at 4 does not fit and is left out, so the text is empty
         // and the line must still be counted.
         return Words(n, {{0, 7}, {4, 'h'}});
       }},
      {146, 4, nullptr,
       [](std::size_t n) {
         return Words(n, {{0, 250}});
       }},
      {150, 4, nullptr,
       [](std::size_t n) {
         return Words(n, {{0, 42}});
       }},
      {157, 8, nullptr, Sized},
      {171, 200, nullptr,
       [](std::size_t n) {
         return Words(n, {{0, 900}});
       }},
      {172, 4,
       [](World& w) {
         // The contact gets id 0 so that the all-zero payload of 172 names it and its removal
         // shows.
         w.Record(171, Words(200, {{0, 0}}));
       },
       Sized},
      {176, 16,
       [](World& w) {
         // The own ship gets id 0 so that the all-zero payload of 176 names a ship that exists.
         w.Record(111, Words(192, {{0, 0}}));
       },
       Sized},
      {199, 44, nullptr, Sized},
      {225, 4, nullptr, Sized},
      {245, 7684, nullptr,
       [](std::size_t n) {
         Bytes b(n, 0);
         if (n > 8) PutS(b, 4, "hello there");
         return b;
       }},
      {278, 8,
       [](World& w) {
         // Slot 0 is filled first, because the message under test (first word 3) clears a slot,
         // and clearing an empty one would leave the fingerprint as it was.
         Bytes f = Words(2576, {{0, 2}, {4, 0}});
         w.Record(278, f);
       },
       [](std::size_t n) {
         return Words(n, {{0, 3}, {4, 0}});
       }},
      {296, 8, nullptr,
       [](std::size_t n) {
         return Words(n, {{4, 0x40}});
       }},
      {337, 3552, nullptr, Sized},
  };
}

}  // namespace

// The short message and the full one go to two separate worlds, so that nothing left by the first
// can help the second.
TEST(WorldDecode, EachIdIgnoredBelowItsMinimumAndAppliedAtIt) {
  for (const MinCase& c : Cases()) {
    SCOPED_TRACE("id " + std::to_string(c.id));
    World w;
    if (c.setup) c.setup(w);
    std::string before = Fingerprint(w);
    w.Record(c.id, c.payload(c.min - 1));
    EXPECT_EQ(Fingerprint(w), before) << "short message changed the world";
    // The decoded mark tells that the id has a decoder, not that this payload was applied: it is
    // set for the short message too.
    EXPECT_TRUE(w.Inspector()[c.id].decoded);

    World v;
    if (c.setup) c.setup(v);
    v.Record(c.id, c.payload(c.min));
    // The string taken from w serves for v as well, since both worlds went through the same setup.
    EXPECT_NE(Fingerprint(v), before) << "message of the minimum size was not applied";
    EXPECT_TRUE(v.Inspector()[c.id].decoded);
  }
}

// A missing word reads as 0 for these ids. The empty 317 therefore means planet 0, which is why
// the object is put on planet 0: it is the one to be dropped.
TEST(WorldDecode, IdsWithoutMinimumApplyEmptyPayloads) {
  World w;
  w.Record(151, {});
  EXPECT_EQ(w.Trade().result, 1u);
  w.Record(152, {});
  EXPECT_EQ(w.Trade().result, 2u);
  EXPECT_EQ(w.Trade().serial, 2);
  AddObject(w, 4, 0);
  w.Record(317, {});  // planet 0
  EXPECT_EQ(w.ObjectCount(), 0u);
  for (net::u32 id : {151u, 152u, 317u}) EXPECT_TRUE(w.Inspector()[id].decoded) << id;
}

// The counter moves before the size is checked, so three bytes, too few even for an id, still
// count.
TEST(WorldDecode, PatchCounterCountsShortContactPatches) {
  World w;
  w.Record(175, Zeros(3));
  EXPECT_EQ(w.Space().patched, 1);
  EXPECT_TRUE(w.Inspector()[175].decoded);
}

TEST(WorldDecode, UnknownIdIsCountedButNotDecoded) {
  World w;
  w.Record(4242, Zeros(10));
  auto ins = w.Inspector();
  EXPECT_EQ(ins[4242].count, 1u);
  EXPECT_FALSE(ins[4242].decoded);
}

// Without an own id the entry record is filed under the word at 132 of the message. Once
// SetOwnId(9) is called, the same message is filed under 9 instead, and the object stored earlier
// as 55 stays, hence two objects.
TEST(WorldDecode, EntryRecordKeyedByRecordIdUntilOwnIdIsSet) {
  World w;
  w.Record(18, Words(5016, {{132, 55}}));
  ASSERT_EQ(w.Objects().size(), 1u);
  EXPECT_EQ(w.Objects()[0].id, 55u);
  EXPECT_FALSE(w.Objects()[0].own);
  w.SetOwnId(9);
  w.Record(18, Words(5016, {{132, 55}}));
  auto objs = w.Objects();
  ASSERT_EQ(objs.size(), 2u);
  EXPECT_EQ(objs[0].id, 9u);
  EXPECT_TRUE(objs[0].own);
  std::vector<net::u8> own;
  ASSERT_TRUE(w.OwnRecord(own));
  // The stored record is four bytes shorter than the 5016-byte message.
  EXPECT_EQ(own.size(), 5012u);
}

// The word at 28 is the height the car starts from and the word at 64 its target. After a step the
// car is drawn above 100; the new record must show 300 at once, without another step, and not the
// height reached on the way to 500.
TEST(WorldDecode, ObjectReplacementResetsLiftHeight) {
  World w;
  Bytes car(140, 0);
  Put(car, 132, 9003);
  Put(car, 28, 100);
  Put(car, 64, 500);
  w.Record(115, Obj(5, 20, car));
  w.StepLifts(0.1f);
  EXPECT_GT(w.Lifts()[0].shown, 100.0f);
  Put(car, 28, 300);
  w.Record(115, Obj(5, 20, car));
  EXPECT_FLOAT_EQ(w.Lifts()[0].shown, 300.0f);
}

namespace {

// One patch (message 116) sent to an object whose record is 40 zero bytes. The data size is given
// apart from the claimed length so that the two can disagree.
struct PatchCase {
  const char* name;
  net::u32 op, offset, length;
  std::size_t dataBytes;  // bytes after the 16-byte head
  std::size_t wantSize;   // record size after
  bool wantWritten;       // first patched byte landed
  net::u32 wantUpdates;
};

}  // namespace

TEST(WorldDecode, ObjectPatchTable) {
  // A patch at offset 0 may replace the record with a longer one (40 bytes become 60), while one
  // at another offset must end inside it: 10 + 40 = 50 is past 40 and is refused. The last rows
  // catch sums done in 32 bits: 0xFFFFFFFF + 2 gives 1, and 16 + 0xFFFFFFF8 gives 8, both of which
  // would pass a plain comparison.
  const PatchCase cases[] = {
      {"replace longer", 12, 0, 60, 60, 60, true, 1},
      {"replace same size", 17, 0, 40, 40, 40, true, 1},
      {"patch inside", 13, 10, 8, 8, 40, true, 1},
      {"patch reaching past record", 12, 10, 40, 40, 40, false, 1},
      {"length past payload", 12, 0, 61, 60, 40, false, 1},
      {"other operation", 5, 0, 4, 4, 40, false, 1},
      {"offset wraps to small", 12, 0xFFFFFFFFu, 2, 2, 40, false, 1},
      {"length wraps payload check", 12, 4, 0xFFFFFFF8u, 8, 40, false, 1},
      {"huge replace", 12, 0, 0xFFFFFFF0u, 8, 40, false, 1},
  };
  for (const PatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.Record(115, Obj(5, 3, Zeros(40)));
    Bytes p(16, 0);
    Put(p, 0, c.op);
    Put(p, 4, 3);
    Put(p, 8, c.offset);
    Put(p, 12, c.length);
    // The record is all zeros, so a 0xAB in it can only come from the patch data.
    p.resize(16 + c.dataBytes, 0xAB);
    w.Record(116, p);
    std::vector<net::u8> rec;
    // OwnRecord is how the raw bytes are reached here, so the patched object is made the own
    // character afterwards.
    w.SetOwnId(3);
    ASSERT_TRUE(w.OwnRecord(rec));
    EXPECT_EQ(rec.size(), c.wantSize);
    // An offset outside the record cannot be used as an index, so byte 0 is looked at instead; it
    // must still be zero.
    std::size_t at = c.offset < rec.size() ? c.offset : 0;
    EXPECT_EQ(rec[at] == 0xAB, c.wantWritten);
  }
}

// An update is counted for a patch with a full 16-byte head whose object exists, whether or not
// its data is applied. Operation 5 and the patch at offset 100 give the 2 expected below.
TEST(WorldDecode, ObjectPatchCountsUpdatesAndRemoves) {
  World w;
  std::string dir = testing::TempDir() + "/world_patch_count";
  w.Open(dir);
  w.Record(116, Words(16, {{0, 12}, {4, 8}}));  // no object: nothing
  EXPECT_EQ(w.ObjectCount(), 0u);
  w.Record(115, Obj(5, 8, Zeros(40)));
  w.Record(116, Words(16, {{0, 5}, {4, 8}}));
  w.Record(116, Words(16, {{0, 13}, {4, 8}, {8, 100}}));  // does not fit, still counted
  w.Record(116, Words(12, {{0, 5}, {4, 8}}));             // shorter than 16: not counted
  w.Save();
  std::FILE* f = std::fopen((dir + "/objects.json").c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buf[512] = {};
  std::size_t got = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  EXPECT_NE(std::string(buf, got).find("\"updates\": 2,"), std::string::npos) << buf;
  // Operation 11 removes the object and needs only the operation and the id, so 8 bytes are
  // enough.
  w.Record(116, Words(8, {{0, 11}, {4, 8}}));
  EXPECT_EQ(w.ObjectCount(), 0u);
}

TEST(WorldDecode, ShopRowsOnlyWhileOpen) {
  // Room for slots 0 to 105: 4 + 44 * 106 = 4668. Slot 105 ends exactly at the last byte, so
  // cutting one byte later on loses that row alone.
  Bytes rows(4668, 0);
  for (net::u32 s : {38u, 50u, 105u}) {
    Put(rows, 4 + 44 * s + 4, 1000 + s);
    Put(rows, 4 + 44 * s + 32, s * 2);
    Put(rows, 4 + 44 * s + 36, s * 3);
  }
  World w;
  // Rows that come before the shop opens are dropped, not held back for it.
  w.Record(119, rows);
  EXPECT_FALSE(w.Shop().rowsArrived);
  w.Record(157, Words(8, {{0, 77}, {4, 88}}));
  w.Record(119, rows);
  net::ShopState s = w.Shop();
  EXPECT_TRUE(s.open);
  EXPECT_EQ(s.npc, 77u);
  EXPECT_EQ(s.word4, 88u);
  ASSERT_EQ(s.rows.size(), 3u);
  EXPECT_EQ(s.rows[2].slot, 105u);
  EXPECT_EQ(s.rows[2].item, 1105u);
  EXPECT_EQ(s.rows[2].w32, 210u);
  EXPECT_EQ(s.rows[2].w36, 315u);
  rows.resize(4667);  // slot 105 no longer fits
  w.Record(119, rows);
  EXPECT_EQ(w.Shop().rows.size(), 2u);
  w.Record(157, Words(8, {}));  // a new shop empties the rows
  EXPECT_FALSE(w.Shop().rowsArrived);
  w.CloseShop();
  EXPECT_FALSE(w.Shop().open);
}

TEST(WorldDecode, CharacterBlockPatchBounds) {
  // The block is 1536 bytes; value 1 of the sheet shows the word at 8.
  struct {
    net::u32 offset, length;
    std::size_t data;
    bool applied;
  } cases[] = {
      {8, 1528, 1528, true},       // ends exactly at the block's end
      {8, 1529, 1529, false},      // one byte past it
      {8, 4, 3, false},            // length beyond the payload
      {0xFFFFFFFFu, 2, 2, false},  // offset + length wraps
      {8, 0xFFFFFFF8u, 4, false},  // 12 + length wraps
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    World w;
    // The head is 12 bytes, with the block offset at 4 and the length at 8; the data follows.
    Bytes p(12, 0);
    Put(p, 4, c.offset);
    Put(p, 8, c.length);
    p.resize(12 + c.data, 0x11);
    w.Record(120, p);
    ASSERT_TRUE(w.Stats().valid);  // the block exists either way
    // The applied case starts at 8, so all four bytes of that word are 0x11. A refused patch must
    // leave it zero rather than write the part that fits.
    EXPECT_EQ(w.Stats().values[0], c.applied ? 0x11111111u : 0u);
  }
}

TEST(WorldDecode, CharacterSheetFields) {
  World w;
  EXPECT_FALSE(w.Stats().valid);
  Bytes p(12, 0);
  Put(p, 4, 0);
  Put(p, 8, 1300);
  Bytes block(1300, 0);
  // Value k is the first word of the pair at 8 * k and lands in values[k - 1]. The last, k = 151,
  // lies at 1208, so the word at 1212 set below is the second half of its pair and is shown as a
  // field of its own.
  for (std::size_t k = 1; k <= 151; ++k) Put(block, 8 * k, net::u32(k * 10));
  Put(block, 8 * 1 + 4, 7777);  // second word of a pair is not a value
  Put(block, 1212, 1);
  Put(block, 1244, 2);
  Put(block, 1272, 3);
  Put(block, 1280, 4);
  p.insert(p.end(), block.begin(), block.end());
  w.Record(120, p);
  net::CharSheet s = w.Stats();
  ASSERT_TRUE(s.valid);
  EXPECT_EQ(s.values[0], 10u);
  EXPECT_EQ(s.values[150], 1510u);
  EXPECT_EQ(s.w1212, 1u);
  EXPECT_EQ(s.w1244, 2u);
  EXPECT_EQ(s.w1272, 3u);
  EXPECT_EQ(s.w1280, 4u);
}

TEST(WorldDecode, ChatFromUnknownSpeakerUsesTheId) {
  World w;
  Bytes p(4, 0);
  Put(p, 0, 7);
  PutS(p, 4, "hello all");
  w.Record(133, p);
  auto lines = w.ChatTail(10);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].kind, 0);
  EXPECT_EQ(lines[0].speaker, "7");
  EXPECT_EQ(lines[0].text, "hello all");
  EXPECT_EQ(lines[0].number, 1u);
}

TEST(WorldDecode, ChatFromKnownPersonAndFromTheServer) {
  World w;
  w.SetOwnId(5);
  // The name is stored as sent, and the renaming shows in what is read back: "Taanis" comes out as
  // "Vaelis", and "Alliance" in the text as "Concord".
  w.Record(115, Obj(5, 5, PersonRecord("Ana", "Taanis")));
  Bytes p(4, 0);
  Put(p, 0, 5);
  PutS(p, 4, "the Alliance wins");
  w.Record(133, p);
  // Speaker id 0 stands for the server: the same text now gives kind 2, an empty speaker and no
  // own mark.
  Put(p, 0, 0);
  w.Record(133, p);
  auto lines = w.ChatTail(10);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].own);
  EXPECT_EQ(lines[0].speaker, "Ana Vaelis");
  EXPECT_EQ(lines[0].text, "the Concord wins");
  EXPECT_EQ(lines[1].kind, 2);
  EXPECT_FALSE(lines[1].own);
  EXPECT_EQ(lines[1].speaker, "");
}

TEST(WorldDecode, CombatEventRows) {
  World w;
  // 87 bytes hold one whole row of 44 and 43 bytes of another, which is ignored.
  w.Record(199, Zeros(87));
  EXPECT_EQ(w.Space().events.size(), 1u);
  Bytes two(88, 0);
  // Each word of the second row holds its own index, so the values checked below name the word
  // they come from: extra[0] is word 8, extra[1] word 10 and extra[2] word 6. The first row stays
  // zero and still takes number 2.
  for (int k = 0; k < 11; ++k) Put(two, 44 + 4 * k, net::u32(k));
  w.Record(199, two);
  auto ev = w.Space().events;
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[2].number, 3u);
  EXPECT_EQ(ev[2].kind, 3u);
  EXPECT_EQ(ev[2].source, 4u);
  EXPECT_EQ(ev[2].target, 5u);
  EXPECT_EQ(ev[2].extra[0], 8u);
  EXPECT_EQ(ev[2].extra[1], 10u);
  EXPECT_EQ(ev[2].extra[2], 6u);
}

TEST(WorldDecode, CombatEventsStayBounded) {
  World w;
  for (int i = 0; i < 200; ++i) w.Record(199, Zeros(44));
  EXPECT_EQ(w.Space().events.size(), 200u);
  w.Record(199, Zeros(44));
  auto ev = w.Space().events;
  // The 201st event makes the list drop its oldest 100 in one go: 201 - 100 = 101 remain, starting
  // at number 101.
  ASSERT_EQ(ev.size(), 101u);
  EXPECT_EQ(ev.front().number, 101u);
  // One long message does not grow the list past its bound.
  World big;
  for (int i = 0; i < 5; ++i) big.Record(199, Zeros(44 * 1000));
  EXPECT_LE(big.Space().events.size(), 200u);
  // Numbers go on counting for events already dropped: 5 messages of 1000 rows end at 5000.
  EXPECT_EQ(big.Space().events.back().number, 5000u);
}

TEST(WorldDecode, EventCodesAndTrainingLines) {
  World w;
  w.Record(225, Words(4, {{0, 48}}));
  auto chat = w.ChatTail(5);
  ASSERT_EQ(chat.size(), 1u);
  EXPECT_EQ(chat[0].speaker, "Training");
  EXPECT_EQ(chat[0].kind, 2);
  EXPECT_EQ(chat[0].text, "You need more experience to train that skill (100 XP).");
  int n = 0;
  EXPECT_EQ(w.TrainingNote(&n), chat[0].text);
  EXPECT_EQ(n, 1);
  // Code 12 has no training text, so it joins the code list but adds no chat line.
  w.Record(225, Words(4, {{0, 12}}));
  EXPECT_EQ(w.ChatTail(5).size(), 1u);
  auto codes = w.E1Tail(0);
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[1].code, 12u);
  EXPECT_EQ(codes[1].sequence, 2u);
  // The argument is the last sequence already seen; only later codes are returned.
  EXPECT_TRUE(w.E1Tail(2).empty());
  for (int i = 0; i < 62; ++i) w.Record(225, Words(4, {{0, 1}}));
  EXPECT_EQ(w.E1Tail(0).size(), 64u);
  w.Record(225, Words(4, {{0, 1}}));
  codes = w.E1Tail(0);
  // The list holds up to 64 codes. The 65th drops the oldest 32, which leaves 33, the first with
  // sequence 33. A reader that falls behind this far misses codes.
  ASSERT_EQ(codes.size(), 33u);
  EXPECT_EQ(codes.front().sequence, 33u);
}

// The first word of message 278 picks the page: 2 fills a faction slot, 3 clears one, 4 brings the
// members and 29 the dossier. For 2 and 3 the slot is the word at 4.
TEST(WorldDecode, FactionPages) {
  World w;
  Bytes f(2576, 0);
  Put(f, 0, 2);
  Put(f, 4, 1);
  PutS(f, 12, "Alliance Navy");
  Put(f, 2552, 9);
  PutS(f, 1880 + 40 * 15, "last");
  w.Record(278, f);
  World::FacRec r = w.Faction(1);
  EXPECT_TRUE(r.valid);
  EXPECT_EQ(r.name, "Concord Navy");
  EXPECT_EQ(r.w2552, 9u);
  EXPECT_EQ(r.shorts[15], "last");
  // An empty slot reads 5 here, not 0, and a cleared slot goes back to the same value.
  EXPECT_EQ(w.Faction(0).w2552, 5u);  // never received

  Put(f, 4, 4);  // slot 4 does not exist
  w.Record(278, f);
  Put(f, 4, 1);
  Put(f, 0, 3);
  w.Record(278, f);
  r = w.Faction(1);
  EXPECT_FALSE(r.valid);
  EXPECT_EQ(r.w2552, 5u);
  EXPECT_TRUE(r.name.empty());

  // Room for 20 member rows: 16 + 152 * 20 = 3056. Only row 2 gets an id, and the rows without one
  // are skipped. The full name joins the texts at +72 and +112 with a space.
  Bytes m(3056, 0);
  Put(m, 0, 4);
  Put(m, 12, 3);
  Put(m, 16 + 152 * 2, 44);
  PutS(m, 16 + 152 * 2 + 72, "Jo");
  PutS(m, 16 + 152 * 2 + 112, "Ng");
  w.Record(278, m);
  World::FacMembers mem = w.FactionMembers();
  EXPECT_EQ(mem.header, 3u);
  ASSERT_EQ(mem.rows.size(), 1u);
  EXPECT_EQ(mem.rows[0].id, 44u);
  EXPECT_EQ(mem.rows[0].fullName, "Jo Ng");

  Bytes d(2568, 0);
  Put(d, 0, 29);
  PutS(d, 2440, "eighth");
  w.Record(278, d);
  EXPECT_EQ(w.Dossier().texts[7], "eighth");
  EXPECT_EQ(w.Dossier().serial, 1);
}

// Message 317 drops the objects of the planet it names, except the own character: object 2 goes,
// while object 1 stays although it is on planet 3 too.
TEST(WorldDecode, PlanetChangeKeepsOwnCharacter) {
  World w;
  w.SetOwnId(1);
  AddObject(w, 1, 3);
  AddObject(w, 2, 3);
  AddObject(w, 3, 4);
  w.Record(115, Obj(1, 4, Zeros(12)));  // too short to carry a planet
  w.Record(317, Words(4, {{0, 3}}));
  std::vector<net::u32> ids;
  for (const auto& o : w.Objects()) ids.push_back(o.id);
  EXPECT_EQ(ids, (std::vector<net::u32>{1, 3}));
  // Object 4 is still in the table, but its 12-byte record ends before the planet word at 12, so
  // Objects() does not list it.
  EXPECT_EQ(w.ObjectCount(), 3u);
}

TEST(WorldDecode, OnlinePageSkipsEmptyRows) {
  World w;
  // The page is four arrays of 30 side by side: ids from 4, names of 80 bytes from 124, short
  // texts of 30 bytes from 2524 and numbers from 3424. Row 29 is the last of each. Row 0 has an id
  // and no name, and is still kept.
  Bytes p(3552, 0);
  Put(p, 4 + 4 * 0, 10);
  Put(p, 4 + 4 * 29, 20);
  PutS(p, 124 + 80 * 29, "Taan Ro");
  PutS(p, 2524 + 30 * 29, "pilot");
  Put(p, 3424 + 4 * 29, 6);
  w.Record(337, p);
  World::OnlinePage page = w.Online();
  ASSERT_EQ(page.rows.size(), 2u);
  EXPECT_EQ(page.rows[1].id, 20u);
  EXPECT_EQ(page.rows[1].name, "Vael Ro");
  EXPECT_EQ(page.rows[1].shortText, "pilot");
  EXPECT_EQ(page.rows[1].number, 6u);
  EXPECT_EQ(page.serial, 1);
}

TEST(WorldDecode, SchematicRows) {
  World w;
  // A head of 220 bytes is followed by rows of 44. The rows are numbered from 2, so the first two
  // read 2 and 3.
  Bytes p(220 + 44 * 2, 0);
  Put(p, 0, 34);
  Put(p, 136, 4500);
  Put(p, 220 + 4, 1);        // row 0 kept by its word at +4
  Put(p, 220 + 44 + 36, 2);  // row 1 kept by its word at +36
  w.Record(125, p);
  World::Schematic s = w.HandSchematic(34);
  EXPECT_TRUE(s.present);
  EXPECT_EQ(s.item, 4500u);
  ASSERT_EQ(s.rows.size(), 2u);
  EXPECT_EQ(s.rows[0].row, 2u);
  EXPECT_EQ(s.rows[1].row, 3u);
  EXPECT_EQ(s.rows[1].w36, 2u);
  EXPECT_EQ(w.HandSchematic(35).serial, 0);
  Put(p, 0, 33);  // not a hand slot
  w.Record(125, p);
  // A serial still at 1 shows that the message for slot 33 did not touch the hand slots.
  EXPECT_EQ(w.HandSchematic(34).serial, 1);
}

TEST(WorldDecode, LocationLinesAreHexOfTheFirst64Bytes) {
  World w;
  std::string dir = testing::TempDir() + "/world_locations";
  w.Open(dir);
  // An empty location still writes its line, which is the lone line break at the start of the
  // wanted text.
  w.Record(109, {});
  w.Record(109, Bytes{0x0a, 0xff});
  w.Record(109, Bytes(100, 0x01));
  w.Save();
  std::FILE* f = std::fopen((dir + "/locations.txt").c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buf[512] = {};
  std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  std::string want = "\n0aff\n" + std::string(128, '0') + "\n";
  // The first two lines take 6 characters, so the second digit of byte i is at 6 + 2 * i + 1;
  // setting it turns each "00" into "01".
  for (std::size_t i = 0; i < 64; ++i) want[6 + 2 * i + 1] = '1';
  EXPECT_EQ(std::string(buf, n), want);
}
