// Space contacts, their extension bytes, the space picture and hardpoint lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "net/World.h"
#include "tests/net/WorldPayload.h"

using namespace wt;
using net::SpaceContact;
using net::World;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Payload of message 171: id, standing, record.
Bytes Appear(net::u32 id, net::i32 standing, const Bytes& record) {
  Bytes p(8, 0);
  Put(p, 0, id);
  Put(p, 4, net::u32(standing));
  p.insert(p.end(), record.begin(), record.end());
  return p;
}

// Payload of message 176: id, offset and length words, one word left 0, then the data from byte
// 16. The length is passed separately so that a test can claim more bytes than it sends.
Bytes ExtPatch(net::u32 id, net::u32 offset, const Bytes& data, net::u32 length) {
  Bytes p(16, 0);
  Put(p, 0, id);
  Put(p, 4, offset);
  Put(p, 8, length);
  p.insert(p.end(), data.begin(), data.end());
  return p;
}

// Returns a copy, so later messages do not change it. A missing id records a failure and yields a
// default contact, and the test carries on.
SpaceContact Find(const World& w, net::u32 id) {
  for (const SpaceContact& c : w.Space().contacts)
    if (c.id == id) return c;
  ADD_FAILURE() << "no contact " << id;
  return {};
}

// Extension bytes with one slot entry set.
void SetSlot(Bytes& e, int slot, net::u32 type, float maximum, float damage, net::u32 state) {
  // Entries are 64 bytes each, starting at 340. Slot 0 is at 340, slot 28 at 340 + 64 * 28 = 2132
  // and ends at 2196, the extension size used in these tests; slot 48 ends at 3476.
  std::size_t b = 340 + 64 * std::size_t(slot);
  Put(e, b, type);
  PutF(e, b + 12, maximum);
  PutF(e, b + 48, damage);
  Put(e, b + 56, 7);
  Put(e, b + 60, state);
}

// A test moves time by assigning this variable, so no real waiting is needed.
double g_now = 100.0;
double TestClock() { return g_now; }

}  // namespace

TEST(Contact, ShortRecordGivesContactWithoutLocation) {
  World w;
  // With 195 bytes the class at 4 and the system at 116 are present but the word at 200 is not, so
  // the location stays 0.
  Bytes rec(195, 0);
  Put(rec, 4, 12);    // class
  Put(rec, 116, 33);  // system
  PutS(rec, 8, "Alliance Hope");
  w.Record(171, Appear(40, 0, rec));
  SpaceContact c = Find(w, 40);
  EXPECT_EQ(c.shipClass, 12u);
  EXPECT_EQ(c.system, 33u);
  EXPECT_EQ(c.location, 0u);
  // Without an extension the hull reads a full 100, and hasHull tells that this is a default and
  // not a measured value.
  EXPECT_FLOAT_EQ(c.hull, 100.0f);
  EXPECT_FALSE(c.hasHull);
  EXPECT_EQ(c.name, "Concord Hope");
  EXPECT_EQ(c.updates, 1);
  EXPECT_EQ(w.Space().appeared, 1);

  // 204 bytes end exactly behind the location word. The same id updates the existing contact, so
  // its count goes to 2.
  Bytes full(204, 0);
  Put(full, 200, 10003);
  Put(full, 104, net::u32(-250));
  w.Record(171, Appear(40, 0, full));
  c = Find(w, 40);
  EXPECT_EQ(c.location, 10003u);
  EXPECT_EQ(c.altitude, -250);
  EXPECT_EQ(c.updates, 2);
}

TEST(Contact, HostileMarkLowersStandingExceptForOwnShip) {
  Bytes rec(300, 0);
  // Value 2 in byte 243 is the hostile mark.
  rec[243] = 2;
  struct {
    net::u32 id;
    net::i32 standing;
    // The mark lowers the standing to -5000 but does not raise one already below it, so -9000
    // stays. Id 9 is the own ship and keeps its 3000.
    net::i32 want;
  } cases[] = {{10, 3000, -5000}, {9, 3000, 3000}, {11, -9000, -9000}};
  World w;
  Bytes own(1144, 0);
  Put(own, 0, 9);
  own[8 + 243] = 2;
  w.Record(111, own);
  // An own ship seen for the first time starts with a standing of 5000.
  EXPECT_EQ(Find(w, 9).standing, 5000);
  for (const auto& c : cases) {
    w.Record(171, Appear(c.id, c.standing, rec));
    EXPECT_EQ(Find(w, c.id).standing, c.want) << c.id;
  }
  rec[243] = 4;  // other bits do not mark
  w.Record(171, Appear(12, 3000, rec));
  EXPECT_EQ(Find(w, 12).standing, 3000);
}

TEST(Contact, NonFiniteFloatsBecomeZero) {
  struct {
    std::size_t off;
    float value;
  } cases[] = {{156, kInf}, {160, kNaN}, {176, -kInf}, {128, kInf}, {132, kNaN}, {136, -kInf}, {184, kNaN}};
  for (const auto& c : cases) {
    World w;
    Bytes rec(192, 0);
    // The ten floats are x, y, z at 128 to 136, six rotation values at 156 to 176, and the speed
    // at 184. They start at 1.5 so that a zero can only come from the one replaced next.
    for (std::size_t off : {128u, 132u, 136u, 156u, 160u, 164u, 168u, 172u, 176u, 184u}) PutF(rec, off, 1.5f);
    PutF(rec, c.off, c.value);
    w.Record(171, Appear(1, 0, rec));
    SpaceContact k = Find(w, 1);
    // Maps the offset back to its field; for the rotation, 160 gives index 1 and 176 index 5.
    float got = c.off == 128   ? k.x
                : c.off == 132 ? k.y
                : c.off == 136 ? k.z
                : c.off == 184 ? k.speed
                               : k.rot[(c.off - 156) / 4];
    EXPECT_EQ(got, 0.0f) << c.off;
    // Offset 164 is in no row, so this shows that cleaning one float leaves its neighbours alone.
    EXPECT_EQ(k.rot[2], 1.5f);
  }
}

TEST(Contact, SlotHealthTable) {
  // Health is 100 - 100 * damage / maximum, held within 0 to 100: 50 of 200 gives 75, 300 of 200
  // gives 0. A maximum that is zero, negative or not finite counts as 100, and damage that is not
  // finite counts as none. In the last row the quotient is too large for a float and the result
  // must still be 0.
  struct {
    float maximum, damage, health;
  } cases[] = {
      {0, 50, 50},    {200, 300, 0},  {200, 50, 75},    {100, -20, 100},  {-5, 25, 75},
      {kInf, 10, 90}, {kNaN, 10, 90}, {100, kNaN, 100}, {100, kInf, 100}, {1e-38f, 1e38f, 0},
  };
  for (const auto& c : cases) {
    World w;
    Bytes own(1144, 0);
    Put(own, 0, 9);
    Bytes ext(2196, 0);
    SetSlot(ext, 0, 5, c.maximum, c.damage, 0);
    // In message 111 the extension follows the 1144 bytes of the own ship's record.
    own.insert(own.end(), ext.begin(), ext.end());
    w.Record(111, own);
    SpaceContact k = Find(w, 9);
    EXPECT_TRUE(k.hasHull);
    EXPECT_FLOAT_EQ(k.slotHealth[0], c.health) << c.maximum << " " << c.damage;
    // The hull is the health of slot 0.
    EXPECT_FLOAT_EQ(k.hull, c.health);
  }
}

TEST(Contact, ExtensionSlotsShieldsAndHiddenTypes) {
  World w;
  // The contact has to exist first; an extension patch does not create one.
  w.Record(171, Appear(3, 0, Zeros(192)));
  Bytes ext(2196, 0);
  Put(ext, 12, 77);  // destination system
  Put(ext, 64, 2);   // red alert
  // Type 1099 is reported as 0, yet the slot's health of 60 is still given.
  SetSlot(ext, 5, 1099, 100, 40, 0);
  // Slots 23 to 28 feed shields 0 to 5, so slot 28 with 30 damage of 100 becomes shields[5] = 70.
  // Its state of 1 is what makes shieldsUp true.
  SetSlot(ext, 23, 400, 100, 10, 0);
  SetSlot(ext, 24, 0, 100, 10, 1);  // no shield fitted: value 0, its state ignored
  SetSlot(ext, 28, 401, 100, 30, 1);
  w.Record(176, ExtPatch(3, 0, ext, net::u32(ext.size())));
  SpaceContact c = Find(w, 3);
  EXPECT_EQ(c.destSystem, 77u);
  EXPECT_EQ(c.alert, 2u);
  EXPECT_EQ(c.slotType[5], 0u);
  EXPECT_FLOAT_EQ(c.slotHealth[5], 60.0f);
  EXPECT_EQ(c.slotWord56[5], 7u);
  EXPECT_FLOAT_EQ(c.shields[0], 90.0f);
  EXPECT_FLOAT_EQ(c.shields[1], 0.0f);
  EXPECT_FLOAT_EQ(c.shields[5], 70.0f);
  EXPECT_TRUE(c.shieldsUp);
  // Slot 29 would start at 340 + 64 * 29 = 2196, exactly where the extension ends.
  EXPECT_FLOAT_EQ(c.slotHealth[29], 0.0f);  // beyond 2196 bytes

  // 3476 bytes reach every slot.
  Bytes tail(3476 - 2196, 0);
  Bytes last(64, 0);
  Put(last, 0, 9);
  PutF(last, 12, 10);
  PutF(last, 48, 5);
  // The last 64 of 3476 bytes start at 3412 = 340 + 64 * 48, which is slot 48.
  std::copy(last.begin(), last.end(), tail.end() - 64);
  // Starting at 2196, the patch lengthens the stored extension. Slot 23 keeping its type shows
  // that the earlier bytes survive.
  w.Record(176, ExtPatch(3, 2196, tail, net::u32(tail.size())));
  c = Find(w, 3);
  EXPECT_EQ(c.slotType[48], 9u);
  EXPECT_FLOAT_EQ(c.slotHealth[48], 50.0f);
  EXPECT_EQ(c.slotType[23], 400u);
}

// The towing ship and the transponder flags have no known place in the record: a record and extension of all
// ones leave them 0.
TEST(Contact, TowAndTransponderStayZero) {
  World w;
  w.Record(171, Appear(6, 0, Bytes(1200, 0xFF)));
  w.Record(176, ExtPatch(6, 0, Bytes(3476, 0xFF), 3476));
  const SpaceContact c = Find(w, 6);
  // Two updates prove that both messages were applied, so the zeros below do not come from ignored
  // input.
  EXPECT_EQ(c.updates, 2);
  EXPECT_EQ(c.towedBy, 0u);
  EXPECT_EQ(c.transponder, 0u);
}

TEST(Contact, ShortExtensionLeavesHullFields) {
  World w;
  w.Record(171, Appear(3, 0, Zeros(192)));
  // One byte below the 2196 needed for the hull fields; the patch itself is still applied and
  // counted.
  w.Record(176, ExtPatch(3, 0, Zeros(2195), 2195));
  SpaceContact c = Find(w, 3);
  EXPECT_FALSE(c.hasHull);
  EXPECT_FLOAT_EQ(c.hull, 100.0f);
  EXPECT_EQ(c.updates, 2);
}

TEST(Contact, ExtensionPatchBounds) {
  // The wrapping row relies on 32-bit arithmetic: the 16 header bytes plus 0xFFFFFFF4 come to 4,
  // which would seem to fit the payload. The end, offset plus length, may reach 1048576 but not
  // pass it.
  struct {
    const char* name;
    net::u32 offset, length;
    std::size_t data;
    bool applied;
  } cases[] = {
      {"inside", 100, 4, 4, true},
      {"beyond the payload", 100, 5, 4, false},
      {"length wraps the payload check", 0, 0xFFFFFFF4u, 4, false},
      {"end past the frame limit", 0xFFFFFF00u, 4, 4, false},
      {"end just past the frame limit", 1048576 - 3, 4, 4, false},
      {"end at the frame limit", 1048576 - 4, 4, 4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    Bytes own(1144, 0);
    Put(own, 0, 9);
    // The patches go to the own ship because Space exposes its extension bytes. The record has
    // exactly 1144 bytes, so that extension starts empty.
    w.Record(111, own);
    w.Record(176, ExtPatch(9, c.offset, Bytes(c.data, 0x5A), c.length));
    std::vector<net::u8> ext = w.Space().ownExt;
    if (c.applied) {
      // The extension grows to the end of the patch: offset 100 with 4 bytes gives 104.
      ASSERT_EQ(ext.size(), std::size_t(c.offset) + c.length);
      EXPECT_EQ(ext[c.offset], 0x5A);
    } else {
      EXPECT_TRUE(ext.empty());
    }
  }
}

TEST(Contact, RecordPatchBounds) {
  // The record has 192 bytes, so 188 + 4 fits and 189 + 4 does not. Offset 0xFFFFFFFF plus 2 wraps
  // to 1, and length 0xFFFFFFF0 plus the 20 header bytes wraps to 4; both must be refused all the
  // same.
  struct {
    const char* name;
    net::u32 offset, length;
    std::size_t data;
    bool applied;
  } cases[] = {
      {"inside", 8, 4, 4, true},
      {"reaches the record's end", 188, 4, 4, true},
      {"past the record", 189, 4, 4, false},
      {"beyond the payload", 8, 5, 4, false},
      {"offset wraps", 0xFFFFFFFFu, 2, 2, false},
      {"length wraps", 8, 0xFFFFFFF0u, 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.Record(171, Appear(4, 100, Zeros(192)));
    Bytes p(20, 0);
    Put(p, 0, 4);
    Put(p, 4, net::u32(-2000));
    Put(p, 12, c.offset);
    Put(p, 16, c.length);
    p.resize(20 + c.data, 'Q');
    w.Record(175, p);
    SpaceContact k = Find(w, 4);
    // A refused patch leaves the standing alone too, although that word lies outside the bad
    // range.
    EXPECT_EQ(k.standing, c.applied ? -2000 : 100);
    EXPECT_EQ(k.updates, c.applied ? 2 : 1);
    if (c.offset == 8 && c.applied) { EXPECT_EQ(k.name, "QQQQ"); }
    // Counts the message whether or not it was applied.
    EXPECT_EQ(w.Space().patched, 1);
  }
  World w;  // no record for the id: nothing
  Bytes p(24, 0);
  Put(p, 0, 77);
  Put(p, 16, 4);
  w.Record(175, p);
  EXPECT_TRUE(w.Space().contacts.empty());
}

TEST(Contact, GoneErasesContactRecordAndExtension) {
  World w;
  Bytes own(1200, 0);
  Put(own, 0, 9);
  w.Record(111, own);
  w.Record(171, Appear(2, 0, Zeros(192)));
  ASSERT_EQ(w.Space().contacts.size(), 2u);
  // 1200 - 1144 = 56 bytes remain for the extension.
  EXPECT_EQ(w.Space().ownExt.size(), 56u);
  w.Record(172, One(9));
  net::SpaceInfo s = w.Space();
  EXPECT_EQ(s.gone, 1);
  ASSERT_EQ(s.contacts.size(), 1u);
  EXPECT_EQ(s.contacts[0].id, 2u);
  EXPECT_TRUE(s.ownExt.empty());
  // The erased record is gone: a patch no longer applies.
  Bytes p(24, 0);
  Put(p, 0, 9);
  Put(p, 16, 4);
  // Had the record survived, this patch would have brought the contact back.
  w.Record(175, p);
  EXPECT_EQ(w.Space().contacts.size(), 1u);
}

TEST(Contact, OwnShipRecordAndOrder) {
  World w;
  w.Record(171, Appear(50, 0, Zeros(192)));
  Bytes own(1144, 0);
  Put(own, 0, 7);
  Put(own, 116, 12);  // the record includes the id, so offsets count from it
  w.Record(111, own);
  net::SpaceInfo s = w.Space();
  EXPECT_EQ(s.ownShip, 7u);
  ASSERT_EQ(s.contacts.size(), 2u);
  // Contact 50 came first and 7 still leads, so the list is not in order of arrival.
  EXPECT_EQ(s.contacts[0].id, 7u);
  EXPECT_EQ(s.contacts[0].system, 12u);
  EXPECT_TRUE(s.ownExt.empty());
  // A known own ship keeps the standing it has.
  Bytes p(24, 0);
  Put(p, 0, 7);
  Put(p, 4, 42);
  // Length 0 changes no record byte, yet the standing of 42 is taken. The repeated message 111
  // must then not reset it to 5000.
  Put(p, 16, 0);
  w.Record(175, p);
  w.Record(111, own);
  EXPECT_EQ(Find(w, 7).standing, 42);
}

TEST(Contact, OpenEmptiesContactsButKeepsRecords) {
  World w;
  w.Record(171, Appear(5, 0, Zeros(192)));
  w.Record(199, Zeros(44));
  w.Open(testing::TempDir() + "/world_contacts_open");
  net::SpaceInfo s = w.Space();
  EXPECT_TRUE(s.contacts.empty());
  // Counters are cleared along with the contacts, while the event from message 199 stays.
  EXPECT_EQ(s.appeared, 0);
  EXPECT_EQ(s.events.size(), 1u);
  w.Record(176, ExtPatch(5, 0, Zeros(4), 4));  // contact gone: not rebuilt
  EXPECT_TRUE(w.Space().contacts.empty());
  Bytes p(24, 0);  // the record survived: a patch brings the contact back
  Put(p, 0, 5);
  Put(p, 16, 4);
  w.Record(175, p);
  EXPECT_EQ(w.Space().contacts.size(), 1u);
}

TEST(Contact, HardpointLines) {
  // A laser hardpoint is slot 7, a torpedo launcher slot 8, and weapon hardpoint n slot n + 6 for
  // n from 1 to 16, so 4 gives 10 and 16 gives 22. In these rows EMPTY gives class 0, a laser in
  // either letter case 1, and other weapons 2.
  struct {
    std::string line;
    int slot, cls;  // slot 0: nothing stored
  } cases[] = {
      {"laser hardpoint: Mk2 laser @ fore", 7, 1},
      {"Fore laser hardpoint: pulse Laser @ 12", 7, 1},
      {"torpedo launcher: Photon @ aft", 8, 2},
      {"weapon hardpoint 4: EMPTY @ port", 10, 0},
      {"weapon hardpoint 16: rail gun @ x", 22, 2},
      {"weapon hardpoint 17: EMPTY @ port", 0, 0},
      {"weapon hardpoint 0: EMPTY @ port", 0, 0},
      {"weapon hardpoint x: EMPTY @ port", 0, 0},
      {"laser hardpoint: Mk2 laser", 0, 0},      // no separator
      {"laser hardpoint @ fore: laser", 0, 0},   // ": " after the separator
      {"mount: laser @ laser hardpoint", 0, 0},  // slot name after the separator
      {"x: laser @ y", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    World w;
    w.ParseHardpointLine(c.line);
    std::map<int, int> h = w.Hardpoints();
    if (c.slot == 0) {
      EXPECT_TRUE(h.empty());
    } else {
      ASSERT_EQ(h.size(), 1u);
      EXPECT_EQ(h.at(c.slot), c.cls);
    }
  }
}

TEST(Contact, HardpointListingsReplaceAfterThreeSeconds) {
  World w;
  w.SetClock(TestClock);
  g_now = 100.0;
  w.ParseHardpointLine("laser hardpoint: laser @ a");
  // 2.5 s after the first line, so both count as one listing and the table holds two slots.
  g_now = 102.5;
  w.ParseHardpointLine("weapon hardpoint 3: gun @ a");
  EXPECT_EQ(w.Hardpoints().size(), 2u);
  // 5 s after the previous line, so a new listing starts: the old slots are dropped and only 5 + 6
  // = 11 remains.
  g_now = 107.5;
  w.ParseHardpointLine("weapon hardpoint 5: EMPTY @ a");
  std::map<int, int> h = w.Hardpoints();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h.at(11), 0);
  // The long gap alone clears nothing; a line that matches is needed to start a new listing.
  g_now = 200.0;
  w.ParseHardpointLine("not a hardpoint line @ all");  // no match: table unchanged
  EXPECT_EQ(w.Hardpoints().size(), 1u);
}

TEST(Contact, ShipBuildersOfTheTestsDecodeAsBuilt) {
  World w;
  // Checks the shared builders against the decoder, since an error in them would mislead the tests
  // that use them. The argument 2 comes back as the alert.
  Bytes ext = ShipExt(2);
  PutShipSlot(ext, 0, 1, 100, 25);        // hull 75
  PutShipSlot(ext, 23, 400, 100, 20, 1);  // first shield at 80, raised
  // 25 damage of 50 leaves half, and slot 28 is the last shield.
  PutShipSlot(ext, 28, 400, 50, 25);      // last at 50
  w.Record(111, OwnShipRecord(7, "Wanderer", 12, 40, ext));
  w.Record(171, OtherShip(8, 12, "Lantern", -3000));
  w.Record(171, OtherShip(9, 13));
  const net::SpaceInfo sp = w.Space();
  EXPECT_EQ(sp.ownShip, 7u);
  EXPECT_EQ(sp.contacts.size(), 3u);
  const SpaceContact own = Find(w, 7);
  EXPECT_EQ(own.name, "Wanderer");
  EXPECT_EQ(own.system, 12u);
  EXPECT_FLOAT_EQ(own.speed, 40);
  EXPECT_EQ(own.alert, 2u);
  EXPECT_TRUE(own.hasHull);
  EXPECT_FLOAT_EQ(own.hull, 75);
  EXPECT_FLOAT_EQ(own.shields[0], 80);
  EXPECT_FLOAT_EQ(own.shields[5], 50);
  EXPECT_FLOAT_EQ(own.shields[1], 0);
  EXPECT_TRUE(own.shieldsUp);
  const SpaceContact other = Find(w, 8);
  EXPECT_EQ(other.name, "Lantern");
  EXPECT_EQ(other.system, 12u);
  EXPECT_EQ(other.standing, -3000);
  // This ship was built without an extension, so it has no hull reading.
  EXPECT_FALSE(other.hasHull);
  EXPECT_EQ(Find(w, 9).system, 13u);
}
