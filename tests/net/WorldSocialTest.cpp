// The social/account and ship/crew/economy decoder stages: minimum sizes of
// every id, then the social records in detail.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "net/World.h"
#include "tests/net/WorldPayload.h"

using namespace wt;
using net::u32;
using net::World;

namespace {

// A summary of every view the two stages can change.
std::string Fingerprint(const World& w) {
  // Two equal strings stand for an unchanged world. Most views are represented by a serial or a
  // list size and not by their content, so a record without either shows up only through the
  // values printed here, such as w101 or the access level.
  std::ostringstream s;
  World::KeptValues k = w.Kept();
  s << "kept" << k.w101 << "," << k.w229 << "," << k.serial229 << "," << k.w353[0] << "," << k.serial353 << ","
    << k.w318[0] << "," << k.serial318 << "," << k.count340;
  s << " rounds" << w.Rounds(0).size() << " actions" << w.NetActions(0).size();
  World::Recruit r = w.RecruitState();
  s << " recruit" << r.serial << r.same << r.invited;
  s << " sign" << w.SignTextView().serial << " keypad" << w.Keypad().serial << w.Keypad().open;
  s << " missions" << w.Missions().serial << " roster" << w.CrewRoster().serial;
  s << " contacts" << w.Contacts().size() << "/" << w.LastContactId();
  s << " house" << w.House().serial;
  // Teaching has no serial in this summary, so its flags and numbers are printed one by one.
  // Record 272 changes only the active flag and would go unnoticed without it.
  World::TeachState t = w.Teaching();
  s << " teach" << t.active << t.teaching << t.avatar << "," << t.done << "," << t.percent << "," << t.total;
  s << " access" << w.AccessLevel();
  s << " mail" << w.Mail().serial << "/" << w.MailRead().serial;
  s << " popup" << w.LastPopup().serial << " pad" << w.DataPad().serial;
  s << " comm" << w.CommLines(0).size() << " comms" << w.Comms().serial << " fleet" << w.FleetDbView().serial;
  s << " db" << w.Database().serial << " assign" << w.AssignmentView().serial << " log" << w.ShipLogView().serial;
  s << " colony" << w.ColonyView().serial << " market" << w.MarketView().serial;
  s << " rel" << w.RelationsView().serial << " gamble" << w.GamblingView().serial;
  s << " sci" << w.ScienceTextView().serial << " scan" << w.HandScanView().serial;
  s << " yard" << w.ShipyardView().serial << " lab" << w.LabView().serial << " routes" << w.RoutesView().serial;
  // Counts the chat lines too, because some records post a system line besides changing their own
  // view.
  s << " chat" << w.ChatTail(1000).size();
  return s.str();
}

// Words that do not fit in n bytes are left out, so the same list serves for the minimum size and
// for one byte less: for id 101, a size of 3 gives three zero bytes and no word.
Bytes Words(std::size_t n, std::initializer_list<std::pair<std::size_t, u32>> words) {
  Bytes b(n, 0);
  for (auto [off, v] : words)
    if (off + 4 <= n) Put(b, off, v);
  return b;
}

// One record id with the smallest payload it accepts. A min of 0 means there is no shorter size to
// try, and a null setup means the record works on a new world. The payload function is called with
// min and with min - 1.
struct MinCase {
  u32 id;
  std::size_t min;
  std::function<void(World&)> setup;
  std::function<Bytes(std::size_t)> payload;  // a payload of the given size
};

Bytes Sized(std::size_t n) { return Zeros(n); }
// For records whose effect is visible only through a nonzero word: a zero access level or a zero
// w101 would look like the initial state. The value is captured by copy, so the returned function
// can outlive this call.
auto Word0(u32 v) {
  return [v](std::size_t n) { return Words(n, {{0, v}}); };
}

// Each payload must change the fingerprint of the world its setup leaves, or the minimum-size
// check fails. That is why 272 first needs a 269 to start something it can end. A new id needs a
// row here, a changed total in the test and, if its view is new, an entry in the fingerprint.
std::vector<MinCase> Cases() {
  return {
      // social and account stage
      {101, 4, nullptr, Word0(5)},
      {135, 36, nullptr, Sized},
      {140, 16, nullptr, Sized},
      {149, 5, nullptr, Sized},
      {165, 60, nullptr, Sized},
      {168, 1884, nullptr, Sized},
      {223, 68, nullptr, Sized},
      {229, 4, nullptr, Sized},
      {263, 388, nullptr, Word0(12)},
      {264, 648, nullptr, Sized},
      {269, 8, nullptr, Sized},
      {270, 8, nullptr, Sized},
      {271, 16, nullptr,
       [](std::size_t n) {
         // Progress is stored without a serial, so three zeros would leave the fingerprint as it
         // was. Nonzero words make the change visible.
         return Words(n, {{4, 1}, {8, 2}, {12, 3}});
       }},
      {272, 0, [](World& w) { w.Record(269, Zeros(8)); }, Sized},
      {279, 4, nullptr, Word0(2)},
      {304, 1804, nullptr, Sized},
      {305, 204, nullptr, Sized},
      {342, 44, nullptr, Sized},
      {352, 5, nullptr, Sized},
      {353, 8, nullptr, Sized},
      {356, 204, nullptr, Sized},
      {357, 204, nullptr, Sized},
      // ship, crew and economy stage
      {170, 61, nullptr, Sized},
      {210, 2564, nullptr, Sized},
      {219, 16, nullptr, Sized},
      {222, 108, nullptr, Sized},
      {231, 512, nullptr, Sized},
      {238, 16, nullptr, Sized},
      {250, 692, nullptr, Sized},
      {255, 132, nullptr, Sized},
      {277, 12, nullptr, Sized},
      {292, 0, nullptr, Sized},
      {301, 48, nullptr, Sized},
      {310, 16, nullptr, Sized},
      {318, 16, nullptr, Sized},
      {322, 76, nullptr, Sized},
      {327, 400, nullptr, Sized},
      {338, 8, nullptr, Sized},
      {340, 0, nullptr, Sized},
      {354, 404, nullptr, Sized},
  };
}

}  // namespace

TEST(WorldRecords, EveryIdIgnoredBelowItsMinimumAndAppliedAtIt) {
  const std::vector<MinCase> cases = Cases();
  // The two stages have 22 and 18 rows, so a row lost or added by mistake is noticed here.
  EXPECT_EQ(cases.size(), 22u + 18u);
  for (const MinCase& c : cases) {
    SCOPED_TRACE("id " + std::to_string(c.id));
    World fresh;
    if (c.setup) c.setup(fresh);
    // Taken after the setup, so the setup's own changes are not mistaken for an effect of the
    // record under test.
    const std::string before = Fingerprint(fresh);
    // With a min of 0 the unsigned min - 1 would wrap to a huge size.
    if (c.min > 0) {
      World w;
      if (c.setup) c.setup(w);
      w.Record(c.id, c.payload(c.min - 1));
      EXPECT_EQ(Fingerprint(w), before) << "a short message changed the world";
      EXPECT_FALSE(w.Inspector()[c.id].decoded);
      // A record that is too short is still counted by the inspector; only its decoded mark stays
      // off.
      EXPECT_EQ(w.Inspector()[c.id].count, 1u);
    }
    // A separate world, so the full-size record meets the same state as the baseline and not one
    // that has already seen the short record.
    World v;
    if (c.setup) c.setup(v);
    v.Record(c.id, c.payload(c.min));
    EXPECT_NE(Fingerprint(v), before) << "a message of the minimum size was not applied";
    EXPECT_TRUE(v.Inspector()[c.id].decoded);
  }
}

TEST(WorldRecords, IdsWithoutMinimumTakeEmptyAndAnyPayloads) {
  World w;
  // Makes the teaching state active with avatar 9, so the empty 272 has a flag to clear and a
  // value to leave alone.
  w.Record(270, Words(8, {{0, 9}, {4, 3}}));
  w.Record(272, {});
  EXPECT_FALSE(w.Teaching().active);
  EXPECT_EQ(w.Teaching().avatar, 9u);  // only the flag changes

  w.Record(292, Bytes{'O', 'l', 'd'});
  // An empty payload is a valid new text: it replaces the old one and advances the serial.
  w.Record(292, {});
  EXPECT_EQ(w.ScienceTextView().text, "");
  EXPECT_EQ(w.ScienceTextView().serial, 2u);

  w.Record(340, {});
  w.Record(340, Zeros(5000));
  w.Record(340, Bytes{1});
  EXPECT_EQ(w.Kept().count340, 3u);
  for (u32 id : {272u, 292u, 340u}) EXPECT_TRUE(w.Inspector()[id].decoded) << id;
}

TEST(WorldRecords, IdNeitherStageKnowsStaysUnmarked) {
  World w;
  const std::string before = Fingerprint(w);
  // 5000 bytes exceed every minimum in the table, so size cannot be why these are ignored. 339
  // lies between two known ids, and 0 and 0xFFFFFFFF are the ends of the id range.
  for (u32 id : {4242u, 0u, 339u, 0xFFFFFFFFu}) w.Record(id, Zeros(5000));
  EXPECT_EQ(Fingerprint(w), before);
  for (u32 id : {4242u, 0u, 339u, 0xFFFFFFFFu}) {
    EXPECT_EQ(w.Inspector()[id].count, 1u);
    EXPECT_FALSE(w.Inspector()[id].decoded) << id;
  }
}

TEST(WorldSocial, RoundsAndActionsKeepTheirWordsAndNumbers) {
  World w;
  w.SetClock([] { return 12.5; });
  Bytes p = Zeros(36);
  // Each word is 1000 plus its offset, so an expected 1032 names the word at 32. The 36 bytes also
  // serve record 140, which needs 16.
  for (u32 off = 0; off < 36; off += 4) Put(p, off, 1000 + off);
  w.Record(135, p);
  w.Record(140, p);
  auto rounds = w.Rounds(0);
  ASSERT_EQ(rounds.size(), 1u);
  EXPECT_EQ(rounds[0].number, 1u);
  EXPECT_DOUBLE_EQ(rounds[0].time, 12.5);
  // The fifth entry comes from offset 32, out of sequence, and the word at 16 is not kept.
  const std::array<u32, 8> roundWords = {1000, 1004, 1008, 1012, 1032, 1020, 1024, 1028};
  EXPECT_EQ(rounds[0].words, roundWords);
  auto actions = w.NetActions(0);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].number, 1u);
  EXPECT_DOUBLE_EQ(actions[0].time, 12.5);
  const std::array<u32, 4> actionWords = {1000, 1004, 1008, 1012};
  EXPECT_EQ(actions[0].words, actionWords);
}

TEST(WorldSocial, RoundAndActionListsDropTheOldest64WhenFull) {
  World w;
  // Fills both lists exactly to their limit. Nothing may be dropped yet; the next record of each
  // id removes the oldest 64 and leaves 128 - 64 + 1 = 65.
  for (u32 i = 1; i <= 128; ++i) {
    w.Record(135, Words(36, {{0, i}}));
    w.Record(140, Words(16, {{0, i}}));
  }
  ASSERT_EQ(w.Rounds(0).size(), 128u);
  ASSERT_EQ(w.NetActions(0).size(), 128u);
  w.Record(135, Words(36, {{0, 129}}));
  w.Record(140, Words(16, {{0, 129}}));
  for (const auto& list : {w.Rounds(0).size(), w.NetActions(0).size()}) EXPECT_EQ(list, 65u);
  auto rounds = w.Rounds(0);
  EXPECT_EQ(rounds.front().number, 65u);
  EXPECT_EQ(rounds.front().words[0], 65u);
  EXPECT_EQ(rounds.back().number, 129u);
  EXPECT_EQ(w.NetActions(0).front().number, 65u);
  EXPECT_EQ(w.Rounds(128).size(), 1u);
  EXPECT_TRUE(w.Rounds(129).empty());
  EXPECT_TRUE(w.NetActions(129).empty());
}

TEST(WorldSocial, MissionRowsNeedACodeOrAText) {
  // Twelve rows of 156 bytes end at 1872, and the word at 1880 lies behind them.
  Bytes p = Zeros(1884);
  Put(p, 1880, 77);
  // row 0: code 0, empty text (dropped); row 1: code 0 with a text;
  // row 2: code 999, done, no text; row 11: code 304 with a text.
  PutS(p, 156 + 28, "Find the relay");
  Put(p, 312, 999);
  Put(p, 312 + 24, 1);
  Put(p, 156 * 11, 304);
  // The text field runs from 28 to the row's end, which gives 128 bytes. The two extra letters
  // fall at 1872 and 1873, before the word at 1880.
  PutS(p, 156 * 11 + 28, std::string(130, 'm'));  // capped at 128
  World w;
  w.Record(168, p);
  World::MissionList m = w.Missions();
  EXPECT_TRUE(m.valid);
  EXPECT_EQ(m.serial, 1);
  EXPECT_EQ(m.w1880, 77u);
  // The kept rows close up in payload order: indexes 0, 1 and 2 are rows 1, 2 and 11.
  ASSERT_EQ(m.missions.size(), 3u);
  EXPECT_EQ(m.missions[0].code, 0u);
  EXPECT_EQ(m.missions[0].text, "Find the relay");
  EXPECT_FALSE(m.missions[0].done);
  EXPECT_EQ(m.missions[1].code, 999u);
  EXPECT_TRUE(m.missions[1].done);
  EXPECT_EQ(m.missions[2].code, 304u);
  EXPECT_EQ(m.missions[2].text, std::string(128, 'm'));
  // A later list replaces the earlier one completely, even when no row in it is kept.
  w.Record(168, Zeros(1884));
  EXPECT_TRUE(w.Missions().missions.empty());
  EXPECT_EQ(w.Missions().serial, 2);
}

TEST(WorldSocial, CrewRosterReadsOnlyWholeRows) {
  auto row = [](Bytes& p, std::size_t n, u32 id, const std::string& first) {
    std::size_t b = 12 + 56 * n;
    Put(p, b, id);
    Put(p, b + 4, id * 10);
    PutS(p, b + 8, first);
    PutS(p, b + 28, "Second");
    Put(p, b + 48, u32(-5));
    Put(p, b + 52, 6);
  };
  // Rows are 56 bytes from offset 12, so they end at 68, 124 and 180. 123 is one byte short of the
  // second. The last size holds all three, but the third has id 0 and two remain.
  struct {
    std::size_t size;
    std::size_t rows;
  } cases[] = {{68, 1}, {100, 1}, {123, 1}, {124, 2}, {12 + 56 * 3, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Bytes p = Zeros(12 + 56 * 3);
    Put(p, 4, 42);
    row(p, 0, 7, "Ana");
    // The first name has 20 bytes, from 8 to 28 in the row. The 25 letters fill it without a zero
    // byte and "Second" is then written directly behind, so only the cap separates the two names.
    row(p, 1, 8, std::string(25, 'b'));
    row(p, 2, 0, "Ghost");  // id 0: skipped
    p.resize(c.size);
    World w;
    w.Record(223, p);
    World::Roster r = w.CrewRoster();
    EXPECT_EQ(r.serial, 1u);
    EXPECT_EQ(r.header, 42u);
    ASSERT_EQ(r.rows.size(), c.rows);
    EXPECT_EQ(r.rows[0].id, 7u);
    EXPECT_EQ(r.rows[0].number, 70u);
    EXPECT_EQ(r.rows[0].first, "Ana");
    EXPECT_EQ(r.rows[0].second, "Second");
    EXPECT_EQ(r.rows[0].v48, -5);
    EXPECT_EQ(r.rows[0].v52, 6);
    if (c.rows > 1) { EXPECT_EQ(r.rows[1].first, std::string(20, 'b')); }
  }
}

TEST(WorldSocial, ContactWithTheSameIdReplacesTheEarlier) {
  auto contact = [](u32 id, const std::string& name, u32 w8) {
    Bytes p = Zeros(388);
    Put(p, 0, id);
    Put(p, 8, w8);
    PutS(p, 16, name);
    PutS(p, 176, "Fifth");
    Put(p, 216, u32(-1));
    Put(p, 224, 3);
    // The raw copy starts at payload byte 4, so index 383 is the last byte of the 388 and shows
    // that the copy reaches the end.
    p[387] = 0xEE;
    return p;
  };
  World w;
  w.Record(263, contact(20, "Second", 1));
  w.Record(263, contact(10, "First", 2));
  // The earlier entry with id 20 is removed and the new one goes to the end, so the order becomes
  // 10, 20 and the new contact does not take the old position.
  w.Record(263, contact(20, "Second again", 3));
  EXPECT_EQ(w.LastContactId(), 20u);
  std::vector<World::Contact> list = w.Contacts();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, 10u);
  EXPECT_EQ(list[1].id, 20u);
  EXPECT_EQ(list[1].texts[0], "Second again");
  EXPECT_EQ(list[1].texts[4], "Fifth");
  EXPECT_EQ(list[1].w8, 3u);
  EXPECT_EQ(list[1].w216, -1);
  EXPECT_EQ(list[1].w224, 3);
  EXPECT_EQ(list[1].raw[4], 3u);      // payload byte 8
  EXPECT_EQ(list[1].raw[383], 0xEE);  // payload byte 387
}

TEST(WorldSocial, MailPageSkipsRowsWithoutId) {
  Bytes p = Zeros(1804);
  // Nine rows of 200 bytes from offset 4 fill the 1804 bytes exactly.
  for (u32 n = 0; n < 9; ++n) {
    std::size_t b = 4 + 200 * n;
    Put(p, b, 100 + n);
    Put(p, b + 4, n == 2 ? 0 : 500 + n);
    Put(p, b + 8, 900 + n);
    Put(p, b + 196, n % 2);
    PutS(p, b + 12, "From " + std::to_string(n));
    PutS(p, b + 132, "Subject " + std::to_string(n));
  }
  World w;
  w.Record(304, p);
  World::MailBox box = w.Mail();
  EXPECT_EQ(box.serial, 1u);
  ASSERT_EQ(box.headers.size(), 8u);
  std::vector<u32> ids;
  for (const auto& h : box.headers) ids.push_back(h.id);
  EXPECT_EQ(ids, (std::vector<u32>{500, 501, 503, 504, 505, 506, 507, 508}));
  // Row 2 has no id and leaves no gap, so index 2 is payload row 3: 103, 903 and an odd row number
  // for the flag. Index 3 is row 4, with the flag off.
  const World::MailHdr& h = box.headers[2];
  EXPECT_EQ(h.first, 103u);
  EXPECT_EQ(h.third, 903u);
  EXPECT_TRUE(h.flag);
  EXPECT_EQ(h.sender, "From 3");
  EXPECT_EQ(h.subject, "Subject 3");
  EXPECT_FALSE(box.headers[3].flag);
}

TEST(WorldSocial, MailMessageAndTextCaps) {
  Bytes p = Zeros(204);
  Put(p, 0, 1);
  Put(p, 4, 4);
  Put(p, 8, 8);
  Put(p, 12, 12);
  PutS(p, 16, std::string(120, 's'));  // full sender, runs into the subject
  PutS(p, 136, "Hi");
  // The body starts where the fixed 204 bytes end, so this write lengthens the payload and the
  // body ends with it.
  PutS(p, 204, "Body that runs to the end");  // no zero byte
  World w;
  w.Record(305, p);
  World::MailMsg m = w.MailRead();
  EXPECT_TRUE(m.valid);
  EXPECT_EQ(m.serial, 1u);
  EXPECT_EQ(m.w4, 4u);
  EXPECT_EQ(m.w8, 8u);
  EXPECT_EQ(m.w12, 12u);
  EXPECT_EQ(m.sender, std::string(120, 's'));
  EXPECT_EQ(m.subject, "Hi");
  EXPECT_EQ(m.body, "Body that runs to the end");
}

TEST(WorldSocial, SignPopupAndInvitationPostSystemLines) {
  World w;
  // Five bytes are the smallest sign the decoder accepts; the text written from offset 4 then
  // lengthens it.
  Bytes sign = Words(5, {{0, 31}});
  PutS(sign, 4, "Keep out");
  w.Record(149, sign);
  Bytes popup = Words(44, {{0, 2}});
  // The 45 letters run from 4 to 48, and the text written at 44 covers the last five. The title
  // field is left full with no zero byte, so its 40-byte limit alone ends it.
  PutS(popup, 4, std::string(45, 'T'));  // title capped at 40
  PutS(popup, 44, "The reactor is stable.");
  w.Record(342, popup);
  Bytes invite = Zeros(204);
  PutS(invite, 44, "Captain Vey");
  PutS(invite, 124, "Morning Star");
  w.Record(357, invite);

  std::vector<net::ChatLine> chat = w.ChatTail(10);
  // Each of the three records posts exactly one line, in the order they arrived, and the rising
  // numbers below confirm that order.
  ASSERT_EQ(chat.size(), 3u);
  for (const auto& c : chat) {
    EXPECT_EQ(c.kind, 2);
    EXPECT_FALSE(c.own);
    EXPECT_EQ(c.channel, "");
  }
  EXPECT_EQ(chat[0].speaker, "It says");
  EXPECT_EQ(chat[0].text, "Keep out");
  EXPECT_EQ(chat[1].speaker, std::string(40, 'T'));
  EXPECT_EQ(chat[1].text, "The reactor is stable.");
  EXPECT_EQ(chat[2].speaker, "Recruitment");
  EXPECT_EQ(chat[2].text, "Captain Vey invites you to join the crew of the Morning Star (Crew window: ACCEPT)");
  EXPECT_LT(chat[0].number, chat[1].number);
  EXPECT_LT(chat[1].number, chat[2].number);

  EXPECT_EQ(w.SignTextView().object, 31u);
  EXPECT_EQ(w.SignTextView().text, "Keep out");
  EXPECT_EQ(w.LastPopup().word, 2u);
  EXPECT_EQ(w.LastPopup().text, "The reactor is stable.");
}

TEST(WorldSocial, RecruitStateAcrossInviteAndStatus) {
  World w;
  Bytes invite = Zeros(204);
  PutS(invite, 44, std::string(90, 'i'));  // capped at 80
  // The inviter's 90 letters from 44 run past the field's end at 124 into the ship name. The
  // explicit length of 5 writes a zero at 128, which cuts off the letters that remain from 129.
  PutS(invite, 124, std::string("Dawn\0", 5));
  w.Record(357, invite);
  World::Recruit r = w.RecruitState();
  EXPECT_TRUE(r.invited);
  EXPECT_EQ(r.inviter, std::string(80, 'i'));
  EXPECT_EQ(r.ship, "Dawn");
  EXPECT_EQ(r.serial, 1u);

  // The same flag compares the words at 0 and 16: 5 and 6 differ, 5 and 5 match. The status shares
  // the serial with the invitation and leaves the invitation open.
  w.Record(356, Words(204, {{0, 5}, {16, 6}}));
  r = w.RecruitState();
  EXPECT_TRUE(r.invited);
  EXPECT_FALSE(r.same);
  EXPECT_EQ(r.serial, 2u);
  w.Record(356, Words(204, {{0, 5}, {16, 5}}));
  EXPECT_TRUE(w.RecruitState().same);
  // Clears only the flag; the inviter's name stays readable.
  w.ClearInvite();
  EXPECT_FALSE(w.RecruitState().invited);
  EXPECT_EQ(w.RecruitState().inviter, std::string(80, 'i'));
}

TEST(WorldSocial, TeachingStateFieldByField) {
  World w;
  // Progress is stored even when no start came before it, but it does not make the state active.
  w.Record(271, Words(16, {{4, 3}, {8, 50}, {12, 6}}));  // before any start
  World::TeachState t = w.Teaching();
  EXPECT_FALSE(t.active);
  EXPECT_EQ(t.done, 3u);
  EXPECT_EQ(t.percent, 50u);
  EXPECT_EQ(t.total, 6u);

  w.Record(270, Words(8, {{0, 44}, {4, 12}}));  // a start resets the progress
  t = w.Teaching();
  EXPECT_TRUE(t.active);
  EXPECT_TRUE(t.teaching);
  EXPECT_EQ(t.avatar, 44u);
  EXPECT_EQ(t.skill, 12u);
  EXPECT_EQ(t.percent, 0u);

  // 269 and 270 both set the avatar but differ in the teaching flag: 270 turns it on and 269 turns
  // it off.
  w.Record(269, Words(8, {{0, 45}}));
  EXPECT_FALSE(w.Teaching().teaching);
  EXPECT_EQ(w.Teaching().avatar, 45u);
}

TEST(WorldSocial, WindowsCloseKeypadAndDataPad) {
  World w;
  w.Record(165, Words(60, {{0, 1}, {4, 2}, {16, 1}, {56, 9}}));
  Bytes pad = Words(5, {{0, 70}});
  PutS(pad, 4, "Log entry");
  w.Record(352, pad);
  World::DoorKeypad k = w.Keypad();
  EXPECT_TRUE(k.open);
  EXPECT_EQ(k.first, 1u);
  EXPECT_EQ(k.door, 2u);
  EXPECT_TRUE(k.owned);
  EXPECT_EQ(k.w56, 9u);
  EXPECT_TRUE(w.DataPad().open);
  EXPECT_EQ(w.DataPad().object, 70u);
  EXPECT_EQ(w.DataPad().text, "Log entry");
  // Closing only drops the open flag. The door and the text keep their last values and can still
  // be read.
  w.CloseKeypad();
  w.CloseDataPad();
  EXPECT_FALSE(w.Keypad().open);
  EXPECT_EQ(w.Keypad().door, 2u);
  EXPECT_FALSE(w.DataPad().open);
  EXPECT_EQ(w.DataPad().text, "Log entry");
  w.Record(165, Words(60, {}));  // a new keypad message opens it again
  EXPECT_TRUE(w.Keypad().open);
  EXPECT_FALSE(w.Keypad().owned);
  // Two keypad records make 2, so closing the window in between does not advance the serial.
  EXPECT_EQ(w.Keypad().serial, 2u);
}

TEST(WorldSocial, HouseAndSingleValuesTakeTheirWords) {
  Bytes house = Zeros(648);
  for (u32 off = 0; off + 4 <= 648; off += 4) Put(house, off, off);
  PutS(house, 60, "Hillside");
  // The name covers 60 to 67. Without this zero, the next byte would be the number 68, which is
  // the letter D, and the name would read "HillsideD".
  house[68] = 0;
  World w;
  w.Record(264, house);
  World::HouseInfo h = w.House();
  EXPECT_TRUE(h.valid);
  EXPECT_EQ(h.name, "Hillside");
  // Both arrays use the same field order, and since each word equals its offset, a mismatch tells
  // which word was read instead.
  const u32 got[10] = {h.w0, h.w4, h.w276, h.w624, h.w628, h.w632, h.w280, h.w324, h.w368, h.w412};
  const u32 want[10] = {0, 4, 276, 624, 628, 632, 280, 324, 368, 412};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(got[i], want[i]) << i;

  w.Record(101, One(11));
  w.Record(229, One(22));
  // The second 229 replaces the value, while the serial counts both records.
  w.Record(229, One(23));
  w.Record(279, One(3));
  w.Record(353, Words(8, {{0, 35}, {4, 36}}));
  World::KeptValues k = w.Kept();
  EXPECT_EQ(k.w101, 11u);
  EXPECT_EQ(k.w229, 23u);
  EXPECT_EQ(k.serial229, 2u);
  EXPECT_EQ(k.w353, (std::array<u32, 2>{35, 36}));
  EXPECT_EQ(k.serial353, 1u);
  EXPECT_EQ(w.AccessLevel(), 3u);
}

TEST(WorldSocial, StateSurvivesWorldEntry) {
  World w;
  // Offset 8 is the id of row 0, so this page yields one header.
  w.Record(304, Words(1804, {{8, 5}}));
  w.Record(263, Words(388, {{0, 4}}));
  // The records arrive before the world is opened, and opening it must not empty the mail page or
  // the contact list.
  w.Open(testing::TempDir() + "/world_social_reentry");
  EXPECT_EQ(w.Mail().headers.size(), 1u);
  EXPECT_EQ(w.Contacts().size(), 1u);
  w.Clear();
}
