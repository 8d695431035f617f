// The ship, crew and economy records.
#include <gtest/gtest.h>

#include <bit>

#include "net/World.h"
#include "tests/net/WorldPayload.h"

using namespace wt;
using net::u32;
using net::World;

namespace {

// Builds a payload of n zero bytes and then writes the given words. A pair whose four bytes would
// pass the end is skipped, so n may be smaller than the listed offsets need: with n = 3, the pair
// {0, 1} leaves three zero bytes.
Bytes Words(std::size_t n, std::initializer_list<std::pair<std::size_t, u32>> words) {
  Bytes b(n, 0);
  for (auto [off, v] : words)
    if (off + 4 <= n) Put(b, off, v);
  return b;
}

// Every word of the payload holds its own offset.
Bytes Numbered(std::size_t n) {
  // A field read from the wrong place then shows the offset it came from: the word at 372 holds
  // 372. When n is not a multiple of 4, the last n % 4 bytes stay zero.
  Bytes b(n, 0);
  for (std::size_t off = 0; off + 4 <= n; off += 4) Put(b, off, u32(off));
  return b;
}

}  // namespace

TEST(WorldShip, CommLineNeeds61BytesAndStopsItsTextAtTheEnd) {
  World w;
  // Sixty bytes hold all three words but not one byte of text, which starts at 60. The record is
  // dropped whole, not stored with an empty text.
  Bytes p = Words(60, {{0, 1}, {12, 2}, {52, 3}});
  w.Record(170, p);
  EXPECT_TRUE(w.CommLines(0).empty());
  EXPECT_FALSE(w.Inspector()[170].decoded);

  p.push_back('A');
  w.Record(170, p);
  auto lines = w.CommLines(0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "A");
  EXPECT_EQ(lines[0].number, 1u);
  EXPECT_EQ(lines[0].w0, 1u);
  EXPECT_EQ(lines[0].w12, 2u);
  EXPECT_EQ(lines[0].w52, 3u);
  EXPECT_TRUE(w.Inspector()[170].decoded);

  // The 300 letters from offset 60 lengthen the payload to 360 bytes, and the stored text stops at
  // 260 of them.
  PutS(p, 60, std::string(300, 'x'));
  w.Record(170, p);
  // The argument is the last number already seen, so 1 skips the first line and returns the second
  // at index 0.
  EXPECT_EQ(w.CommLines(1).at(0).text, std::string(260, 'x'));
}

TEST(WorldShip, CommLinesDropTheOldest64AfterThe128th) {
  World w;
  w.SetClock([] { return 3.0; });
  // The word at 0 equals the line's own number, which lets the checks below tell dropped lines
  // from renumbered ones.
  for (u32 i = 1; i <= 129; ++i) w.Record(170, Words(61, {{0, i}}));
  auto lines = w.CommLines(0);
  // The list holds up to 128 lines. Adding the 129th removes numbers 1 to 64, which leaves 65 to
  // 129, or 65 lines.
  ASSERT_EQ(lines.size(), 65u);
  EXPECT_EQ(lines.front().number, 65u);
  EXPECT_EQ(lines.front().w0, 65u);
  EXPECT_EQ(lines.back().number, 129u);
  EXPECT_DOUBLE_EQ(lines.back().time, 3.0);
  // The bound is exclusive: after 127 come 128 and 129, and after 129 there is nothing.
  EXPECT_EQ(w.CommLines(127).size(), 2u);
  EXPECT_TRUE(w.CommLines(129).empty());
}

TEST(WorldShip, ShortCommsUpdateTouchesOnlyItsWordsAndTheSerial) {
  // One word and eight slots of 320 bytes: 4 + 8 * 320 = 2564. Slot offsets are counted from 320 *
  // k, so slot 7 starts at 2240 and has its values at 2244, 2248 and 2296 and its text at 2304.
  Bytes full = Zeros(2564);
  Put(full, 0, 9);
  for (u32 k = 0; k < 8; ++k) {
    std::size_t s = 320 * k;
    Put(full, s + 4, k + 1);
    // The middle value must be read as signed: slot 7 stores 0xFFFFFFF9 and has to come back as
    // -7.
    Put(full, s + 8, u32(-int(k)));
    Put(full, s + 56, 100 + k);
    PutS(full, s + 64, "Slot " + std::to_string(k));
  }
  World w;
  w.Record(210, full);
  World::CommView before = w.Comms();
  EXPECT_TRUE(before.valid);
  EXPECT_EQ(before.first, 9u);
  EXPECT_EQ(before.slots[7].values, (std::array<net::i32, 3>{8, -7, 107}));
  EXPECT_EQ(before.slots[7].text, "Slot 7");

  // The four words are kept apart from the slots, so this record must leave the slots, the first
  // word and the valid flag as the full record set them.
  w.Record(238, Words(16, {{0, 11}, {4, 12}, {8, 13}, {12, 14}}));
  World::CommView after = w.Comms();
  EXPECT_EQ(after.serial, before.serial + 1);
  EXPECT_EQ(after.words, (std::array<u32, 4>{11, 12, 13, 14}));
  EXPECT_EQ(after.valid, before.valid);
  EXPECT_EQ(after.first, before.first);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(after.slots[k].values, before.slots[k].values);
    EXPECT_EQ(after.slots[k].text, before.slots[k].text);
  }

  Put(full, 0, 10);
  w.Record(210, full);  // a later full picture keeps the four words
  EXPECT_EQ(w.Comms().words, (std::array<u32, 4>{11, 12, 13, 14}));
  EXPECT_EQ(w.Comms().first, 10u);
  // Both record ids advance one shared serial: 210, 238 and 210 again make 3.
  EXPECT_EQ(w.Comms().serial, 3u);

  World fresh;  // a short update alone leaves the picture invalid
  fresh.Record(238, Words(16, {{0, 1}}));
  EXPECT_FALSE(fresh.Comms().valid);
  EXPECT_EQ(fresh.Comms().words[0], 1u);
}

TEST(WorldShip, FleetDatabankRowsMustFitAndCarryAnIdOrAName) {
  auto row = [](Bytes& p, std::size_t n, u32 id, const std::string& name) {
    // Rows are 180 bytes from offset 16, so row n ends at 196 + 180 * n.
    std::size_t b = 16 + 180 * n;
    Put(p, b, 0xDEAD);  // not read
    Put(p, b + 4, id);
    PutS(p, b + 16, name);
    PutS(p, b + 68, "Class");
    PutS(p, b + 120, "Home");
    Put(p, b + 64, 64);
    Put(p, b + 116, 116);
    Put(p, b + 168, 168);
    Put(p, b + 172, u32(-172));
    Put(p, b + 176, 176);
  };
  // The sizes stand around the row ends. 195 is one byte short of row 0, 200 holds it with a few
  // bytes over, 375 is one short of row 1 and 376 is exact. 736 holds all four rows, of which the
  // third is dropped.
  struct {
    std::size_t size;
    std::vector<u32> ids;
  } cases[] = {{16, {}}, {195, {}}, {200, {5}}, {375, {5}}, {376, {5, 0}}, {736, {5, 0, 8}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Bytes p = Zeros(736);
    Put(p, 0, 1);
    Put(p, 12, 4);
    row(p, 0, 5, "Alpha");
    row(p, 1, 0, "Named only");  // id 0 with a name enters
    row(p, 2, 0, "");            // id 0 without a name is dropped
    row(p, 3, 8, "");            // an id alone enters
    // The rows are written in full and cut afterwards, so the cases differ only in size and a
    // partly present row still has a valid id.
    p.resize(c.size);
    World w;
    w.Record(219, p);
    World::FleetDb db = w.FleetDbView();
    EXPECT_TRUE(db.valid);
    EXPECT_EQ(db.w0, 1u);
    EXPECT_EQ(db.w12, 4u);
    std::vector<u32> ids;
    for (const auto& r : db.rows) ids.push_back(r.id);
    EXPECT_EQ(ids, c.ids);
    if (!db.rows.empty()) {
      const World::FleetRow& r = db.rows[0];
      EXPECT_EQ(r.texts[0], "Alpha");
      EXPECT_EQ(r.texts[1], "Class");
      EXPECT_EQ(r.texts[2], "Home");
      EXPECT_EQ(r.w64, 64u);
      EXPECT_EQ(r.w116, 116u);
      EXPECT_EQ(r.w168, 168u);
      EXPECT_EQ(r.w172, -172);
      EXPECT_EQ(r.w176, 176u);
    }
  }
}

TEST(WorldShip, RowListsEndAtTheFirstRowThatDoesNotFit) {
  // Assignment objectives (156 bytes from 512), relations (92 from 16),
  // market rows (292 from 8); each payload is cut one byte short of a row.
  World w;
  // Three objectives end at 980 and the cut leaves 979 bytes. The second is skipped for its zero
  // word and the third does not fit, so only the first remains.
  Bytes a = Zeros(512 + 156 * 3);
  PutS(a, 0, "Escort");
  PutS(a, 384, "Fourth");
  for (u32 n = 0; n < 3; ++n) {
    std::size_t b = 512 + 156 * n;
    Put(a, b, n == 1 ? 0 : 1);  // the second is skipped
    Put(a, b + 24, u32(-int(n)));
    PutS(a, b + 28, "Objective " + std::to_string(n));
  }
  a.resize(512 + 156 * 3 - 1);
  w.Record(231, a);
  World::Assignment as = w.AssignmentView();
  EXPECT_TRUE(as.valid);
  EXPECT_EQ(as.texts[0], "Escort");
  EXPECT_EQ(as.texts[3], "Fourth");
  ASSERT_EQ(as.objectives.size(), 1u);
  EXPECT_EQ(as.objectives[0].text, "Objective 0");

  // The rows end at 292 and the cut leaves 291. Row 0 has id 0 and row 2 is incomplete, which
  // leaves row 1 with id 21.
  Bytes r = Zeros(16 + 92 * 3);
  Put(r, 12, 6);
  for (u32 n = 0; n < 3; ++n) {
    std::size_t b = 16 + 92 * n;
    Put(r, b, n == 0 ? 0 : 20 + n);
    PutS(r, b + 4, "House " + std::to_string(n));
    Put(r, b + 88, u32(-50));
  }
  r.resize(16 + 92 * 3 - 1);
  w.Record(310, r);
  World::Relations rel = w.RelationsView();
  EXPECT_EQ(rel.w12, 6u);
  ASSERT_EQ(rel.rows.size(), 1u);
  EXPECT_EQ(rel.rows[0].id, 21u);
  EXPECT_EQ(rel.rows[0].name, "House 1");
  EXPECT_EQ(rel.rows[0].value, -50);
}

TEST(WorldShip, MarketKeepsKindsOneToFiveInPayloadOrder) {
  const u32 kinds[] = {0, 3, 6, 1, 5, 2, 7};
  Bytes p = Zeros(8 + 292 * 7);
  Put(p, 4, 44);
  for (u32 n = 0; n < 7; ++n) {
    std::size_t b = 8 + 292 * n;
    Put(p, b, kinds[n]);
    Put(p, b + 4, n);
    Put(p, b + 36, 36);
    PutS(p, b + 52, "Good " + std::to_string(n));
    // A row is 292 bytes and 212 + 80 = 292, so the cap is also the row's end. The 20 letters
    // beyond it spill into the next row, whose kind and second word are written after them and
    // stay intact.
    PutS(p, b + 212, std::string(100, 't'));  // capped at 80
  }
  World w;
  w.Record(338, p);
  World::Market m = w.MarketView();
  EXPECT_TRUE(m.valid);
  EXPECT_EQ(m.w4, 44u);
  std::vector<u32> got;
  for (const auto& r : m.rows) got.push_back(r.kind);
  // Kinds 0, 6 and 7 are dropped and the rest are not sorted. Index 2 below is therefore payload
  // row 4, with kind 5.
  EXPECT_EQ(got, (std::vector<u32>{3, 1, 5, 2}));
  EXPECT_EQ(m.rows[2].name, "Good 4");
  EXPECT_EQ(m.rows[2].w4, 4u);
  EXPECT_EQ(m.rows[2].w36, 36u);
  EXPECT_EQ(m.rows[2].text, std::string(80, 't'));
}

TEST(WorldShip, ShipLogLinesNeedRoomForAWholeLine) {
  // Lines take 128 bytes from offset 4, so the second is whole at 260 and the third at 388. 4000
  // bytes have room for more than twelve, but twelve is the limit.
  struct {
    std::size_t size;
    std::size_t lines;
  } cases[] = {{132, 1}, {259, 1}, {260, 2}, {300, 2}, {387, 2}, {388, 3}, {4000, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Bytes p = Zeros(c.size);
    Put(p, 0, 17);
    // A label also goes into a line that is only partly present, and a thirteenth is written when
    // there is room. At 259 bytes L1 is in the payload and must still be left out. The size test
    // keeps the labels from lengthening the payload.
    for (std::size_t k = 0; 4 + 128 * k + 2 <= c.size && k < 13; ++k) PutS(p, 4 + 128 * k, "L" + std::to_string(k));
    World w;
    w.Record(255, p);
    World::ShipLog log = w.ShipLogView();
    EXPECT_EQ(log.w0, 17u);
    ASSERT_EQ(log.lines.size(), c.lines);
    EXPECT_EQ(log.lines.back(), "L" + std::to_string(c.lines - 1));
  }
  World w;  // empty lines are left out
  Bytes p = Zeros(4 + 128 * 12);
  PutS(p, 4 + 128, "Only");
  w.Record(255, p);
  EXPECT_EQ(w.ShipLogView().lines, (std::vector<std::string>{"Only"}));
}

TEST(WorldShip, ColonyValuesComeFromTheirPayloadWords) {
  Bytes p = Numbered(692);
  PutS(p, 20, "Newport");
  p[27] = 0;
  PutS(p, 200, std::string(50, 'g'));  // governor capped at 40
  World w;
  w.Record(250, p);
  World::Colony c = w.ColonyView();
  EXPECT_TRUE(c.valid);
  EXPECT_EQ(c.words, (std::array<u32, 9>{16, 184, 188, 196, 364, 368, 568, 572, 592}));
  EXPECT_EQ(c.texts[0], "Newport");
  EXPECT_EQ(c.texts[2], std::string(40, 'g'));
  // The indexes sit where the offsets jump: values 21 and 22 are at 456 and 464, passing over 460,
  // and values 30 and 31 are at 496 and 504, passing over 500.
  struct {
    int value;
    u32 offset;
  } at[] = {{0, 372},  {12, 420}, {13, 424}, {21, 456}, {22, 464},
            {30, 496}, {31, 504}, {39, 536}, {41, 596}, {63, 684}};
  // The payload holds integers where the record has floats, so the bits are compared, not the
  // numeric values.
  for (const auto& a : at) EXPECT_EQ(std::bit_cast<u32>(c.values[a.value]), a.offset) << "value " << a.value;
  // No numbered word after offset 0 is zero, so a zero here shows that value 40 was not filled
  // from one.
  EXPECT_EQ(c.values[40], 0.0f);

  Bytes f = Zeros(692);
  PutF(f, 372, 1520.5f);
  w.Record(250, f);
  EXPECT_FLOAT_EQ(w.ColonyView().values[0], 1520.5f);
  EXPECT_EQ(w.ColonyView().serial, 2u);
}

TEST(WorldShip, ShipyardWord44OfZeroIsStoredAs1000) {
  World w;
  w.Record(322, Numbered(76));
  World::Shipyard y = w.ShipyardView();
  EXPECT_TRUE(y.valid);
  EXPECT_EQ(y.words, (std::array<u32, 16>{4, 8, 12, 16, 20, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64, 68}));
  Bytes p = Numbered(76);
  // Index 9 holds the word at 44. The first record above keeps its 44, so only a zero is replaced
  // by 1000.
  Put(p, 44, 0);
  w.Record(322, p);
  EXPECT_EQ(w.ShipyardView().words[9], 1000u);
  EXPECT_EQ(w.ShipyardView().serial, 2u);
}

TEST(WorldShip, FixedWordRecordsTakeTheirWordsInOrder) {
  World w;
  w.Record(327, Numbered(400));
  w.Record(301, Numbered(48));
  w.Record(318, Numbered(16));
  w.Record(222, Numbered(108));
  World::GeneticsLab lab = w.LabView();
  EXPECT_TRUE(lab.valid);
  // The expected numbers are the payload offsets in storage order. After 4 and 16 come three
  // groups of four, each stepping by 44 bytes: 76, 120, 164, 208, then the same from 84 and from
  // 48.
  EXPECT_EQ(lab.words, (std::array<u32, 14>{4, 16, 76, 120, 164, 208, 84, 128, 172, 216, 48, 92, 136, 180}));
  World::HandScan scan = w.HandScanView();
  EXPECT_TRUE(scan.valid);
  EXPECT_EQ(scan.w0, 0u);
  EXPECT_EQ(scan.words, (std::array<u32, 8>{16, 20, 24, 28, 32, 36, 40, 44}));
  EXPECT_EQ(w.Kept().w318, (std::array<u32, 4>{0, 4, 8, 12}));
  EXPECT_EQ(w.Kept().serial318, 1u);
  World::DbEntry db = w.Database();
  EXPECT_FALSE(db.found);  // the word at 0 is 0
  EXPECT_EQ(db.w4, 4u);
}

TEST(WorldShip, DatabaseEntryTexts) {
  Bytes p = Words(108, {{0, 1}});
  PutS(p, 8, std::string(120, 'h'));  // title capped at 100
  // The title's 120 letters reach offset 127, beyond its field, which ends at 108. The explicit
  // length of 11 keeps the zero byte in the string, which separates the entry text from the
  // letters left behind it.
  PutS(p, 108, std::string("Entry text\0", 11));
  World w;
  w.Record(222, p);
  World::DbEntry e = w.Database();
  EXPECT_TRUE(e.found);
  EXPECT_EQ(e.title, std::string(100, 'h'));
  EXPECT_EQ(e.text, "Entry text");
}

TEST(WorldShip, GamblingRoutesAndScienceKeepTheirBytes) {
  World w;
  w.Record(277, Words(12, {{0, 3}}));
  EXPECT_TRUE(w.GamblingView().open);
  EXPECT_EQ(w.GamblingView().w0, 3u);
  EXPECT_TRUE(w.GamblingView().bytes.empty());
  // Whatever follows the 12-byte head is kept as raw bytes, so 15 bytes leave three.
  w.Record(277, Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 8, 9});
  EXPECT_EQ(w.GamblingView().bytes, (Bytes{7, 8, 9}));

  Bytes route = Numbered(500);
  w.Record(354, route);
  World::RouteData r = w.RoutesView();
  EXPECT_TRUE(r.valid);
  // Compares as many bytes as the view holds, so this checks a prefix of the 500 sent and not that
  // all of them were kept.
  EXPECT_TRUE(std::equal(r.bytes.begin(), r.bytes.end(), route.begin()));

  Bytes sci(130, 's');
  w.Record(292, sci);  // no zero byte: capped at 120
  EXPECT_EQ(w.ScienceTextView().text, std::string(120, 's'));
}
