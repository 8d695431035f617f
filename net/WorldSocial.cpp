// Social and account records: combat rounds and actions, object texts, door
// keypads, missions, the crew roster, contacts, mail, popups, residences,
// teaching, data pads and crew recruiting. Ids this stage does not know go on
// to the ship stage.
#include <cstring>

#include "net/World.h"
#include "net/WorldStage.h"

namespace net {

namespace {

using stage::Lock;
using stage::MinSize;

// Each minimum covers the words its case reads at fixed offsets: 168 reads a word at 1880 and so
// needs 1884 bytes, 304 holds 4 + 9 * 200 = 1804, and 223 needs 12 + 56 = 68, the header and one
// row. A case that reads a further word needs its minimum raised.
constexpr MinSize kSocialIds[] = {
    {101, 4},   {135, 36},  {140, 16}, {149, 5}, {165, 60},  {168, 1884}, {223, 68}, {229, 4},
    {263, 388}, {264, 648}, {269, 8},  {270, 8}, {271, 16},  {272, 0},    {279, 4},  {304, 1804},
    {305, 204}, {342, 44},  {352, 5},  {353, 8}, {356, 204}, {357, 204},
};

}  // namespace

void World::ApplyExtra(u32 id, const std::vector<u8>& p) {
  const long min = stage::MinOf(kSocialIds, id);
  // Zero is a valid minimum (272 has no payload to read), so only a negative result sends the id
  // on to the ship stage.
  if (min < 0) {
    if (ApplyShip(id, p)) MarkDecoded(id);
    return;
  }
  // A known id with too short a payload is dropped whole: no state changes, and it is not marked
  // as decoded.
  if (p.size() < std::size_t(min)) return;

  rec::SocialState& s = social_;
  switch (id) {
    case 101: kept_.w101 = Word(p, 0); break;
    case 135: {
      Round r;
      // The number comes from its own counter, not from the list size, so it keeps rising when
      // PushCapped drops the oldest 64 entries at the 129th.
      r.number = ++roundCount_;
      r.time = Now();
      // The stored order differs from the payload order: words[4] is the word at 32, words[5] to
      // words[7] are those at 20, 24 and 28, and the word at 16 is not read.
      const std::size_t offs[8] = {0, 4, 8, 12, 32, 20, 24, 28};
      for (int i = 0; i < 8; ++i) r.words[i] = Word(p, offs[i]);
      stage::PushCapped(rounds_, std::move(r));
      break;
    }
    case 140: {
      NetAction a;
      a.number = ++actionCount_;
      a.time = Now();
      for (int i = 0; i < 4; ++i) a.words[i] = Word(p, 4 * std::size_t(i));
      stage::PushCapped(actions_, std::move(a));
      break;
    }
    case 149: {
      SignText t;
      // The serial goes on from the record being replaced, so a reader can tell a new message from
      // the old one even when the text is the same.
      t.serial = s.sign.serial + 1;
      t.object = Word(p, 0);
      t.text = Text(p, 4, 256);
      s.sign = std::move(t);
      // Reads the stored text, because t has been moved from.
      AddSystemLine("It says", s.sign.text);
      break;
    }
    case 165:
      ++s.keypad.serial;
      s.keypad.open = true;
      s.keypad.first = Word(p, 0);
      s.keypad.door = Word(p, 4);
      s.keypad.owned = Word(p, 16) != 0;
      s.keypad.w56 = Word(p, 56);
      break;
    case 168: ApplyMissions(p); break;
    case 223: ApplyRoster(p); break;
    case 229:
      kept_.w229 = Word(p, 0);
      ++kept_.serial229;
      break;
    case 263: ApplyContact(p); break;
    case 264: {
      HouseInfo h;
      h.serial = s.house.serial + 1;
      h.valid = true;
      h.w0 = Word(p, 0);
      h.w4 = Word(p, 4);
      h.w276 = Word(p, 276);
      h.w624 = Word(p, 624);
      h.w628 = Word(p, 628);
      h.w632 = Word(p, 632);
      h.w280 = Word(p, 280);
      h.w324 = Word(p, 324);
      h.w368 = Word(p, 368);
      h.w412 = Word(p, 412);
      h.name = Text(p, 60, 64);
      s.house = std::move(h);
      break;
    }
    case 269:
    case 270:
      // Starting from a fresh state drops the progress of an earlier lesson; 271 fills it in
      // later, and 272 clears only the active flag, so the last figures stay readable.
      s.teach = TeachState{};
      s.teach.active = true;
      s.teach.teaching = id == 270;
      s.teach.avatar = Word(p, 0);
      s.teach.skill = Word(p, 4);
      break;
    case 271:
      s.teach.done = Word(p, 4);
      s.teach.percent = Word(p, 8);
      s.teach.total = Word(p, 12);
      break;
    case 272: s.teach.active = false; break;
    case 279: s.access = Word(p, 0); break;
    case 304: ApplyMail(p); break;
    case 305: {
      MailMsg m;
      m.serial = s.mailMsg.serial + 1;
      m.w4 = Word(p, 4);
      m.w8 = Word(p, 8);
      m.w12 = Word(p, 12);
      m.valid = true;
      m.sender = Text(p, 16, 120);
      m.subject = Text(p, 136, 64);
      // The body starts at 204, which is also the minimum size, so a message with no body bytes is
      // still accepted.
      m.body = Text(p, 204, 1024);
      s.mailMsg = std::move(m);
      break;
    }
    case 342: {
      Popup u;
      u.serial = s.popup.serial + 1;
      u.word = Word(p, 0);
      u.title = Text(p, 4, 40);
      u.text = Text(p, 44, 1028);
      s.popup = std::move(u);
      AddSystemLine(s.popup.title, s.popup.text);
      break;
    }
    case 352: {
      DataPadText d;
      d.serial = s.pad.serial + 1;
      d.object = Word(p, 0);
      d.text = Text(p, 4, 7168);
      d.open = true;
      s.pad = std::move(d);
      break;
    }
    case 353:
      ++kept_.serial353;
      kept_.w353 = {Word(p, 0), Word(p, 4)};
      break;
    case 356:
      // Only the result of the comparison is kept; the serial shows that an answer came, even when
      // it equals the last one.
      recruit_.same = Word(p, 16) == Word(p, 0);
      ++recruit_.serial;
      break;
    case 357:
      // Stays set until ClearInvite; a further invitation overwrites the names.
      recruit_.invited = true;
      recruit_.inviter = Text(p, 44, 80);
      recruit_.ship = Text(p, 124, 80);
      ++recruit_.serial;
      AddSystemLine("Recruitment", recruit_.inviter + " invites you to join the crew of the " + recruit_.ship +
                                       " (Crew window: ACCEPT)");
      break;
  }
  // The switch has no default, so an id added to kSocialIds without a case would be marked as
  // decoded though nothing read it.
  MarkDecoded(id);
}

// Reads 12 fixed rows of 156 bytes; the last ends at 1872, inside the minimum of 1884, so the loop
// needs no bounds check.
void World::ApplyMissions(const std::vector<u8>& p) {
  MissionList list;
  list.valid = true;
  list.serial = social_.missions.serial + 1;
  list.w1880 = Word(p, 1880);
  for (std::size_t n = 0; n < 12; ++n) {
    const std::size_t row = 156 * n;
    Mission m;
    m.code = Word(p, row);
    m.done = Word(p, row + 24) != 0;
    m.text = Text(p, row + 28, 128);
    // A row is skipped only when it has neither code nor text, so a position in the list need not
    // match the row number.
    if (!m.text.empty() || m.code != 0) list.missions.push_back(std::move(m));
  }
  social_.missions = std::move(list);
}

void World::ApplyRoster(const std::vector<u8>& p) {
  Roster r;
  r.serial = social_.roster.serial + 1;
  r.header = Word(p, 4);
  for (std::size_t n = 0; n < 128; ++n) {
    const std::size_t row = 12 + 56 * n;
    // The row count follows from the payload size, up to 128: 180 bytes hold 12 + 3 * 56, so three
    // rows, while 170 bytes give two and the cut third is ignored.
    if (row + 56 > p.size()) break;
    // An id of 0 marks an empty row; the rows after it are still read.
    if (Word(p, row) == 0) continue;
    CrewRow c;
    c.id = Word(p, row);
    c.number = Word(p, row + 4);
    c.first = Text(p, row + 8, 20);
    c.second = Text(p, row + 28, 20);
    c.v48 = i32(Word(p, row + 48));
    c.v52 = i32(Word(p, row + 52));
    r.rows.push_back(std::move(c));
  }
  social_.roster = std::move(r);
}

void World::ApplyContact(const std::vector<u8>& p) {
  Contact c;
  c.id = Word(p, 0);
  c.w8 = Word(p, 8);
  c.w216 = i32(Word(p, 216));
  c.w220 = i32(Word(p, 220));
  c.w224 = i32(Word(p, 224));
  for (std::size_t i = 0; i < 5; ++i) c.texts[i] = Text(p, 16 + 40 * i, 40);
  // Stays inside the payload only while raw holds at most 388 - 4 = 384 bytes.
  std::memcpy(c.raw.data(), p.data() + 4, c.raw.size());
  social_.lastContact = c.id;
  // The size must be taken before c is moved into the map, which may leave its texts empty.
  std::size_t bytes = sizeof(Contact);
  for (const std::string& t : c.texts) bytes += t.size();
  socialAges_.Put(c.id, bytes);
  social_.contacts[c.id] = std::move(c);
  // Erases from the map each id that socialAges_ gives up, so the two stay in step.
  socialAges_.Trim(social_.lastContact, [this](u32 victim) { social_.contacts.erase(victim); });
  ++social_.contactSerial;
}

void World::ApplyMail(const std::vector<u8>& p) {
  MailBox box;
  box.serial = social_.mail.serial + 1;
  for (std::size_t n = 0; n < 9; ++n) {
    const std::size_t row = 4 + 200 * n;
    // Rows are 200 bytes from offset 4, and one with a zero id is an empty slot.
    if (row + 8 > p.size() || Word(p, row + 4) == 0) continue;
    MailHdr h;
    h.first = Word(p, row);
    h.id = Word(p, row + 4);
    h.third = Word(p, row + 8);
    h.flag = Word(p, row + 196) != 0;
    h.sender = Text(p, row + 12, 120);
    h.subject = Text(p, row + 132, 64);
    box.headers.push_back(std::move(h));
  }
  social_.mail = std::move(box);
}

// ---- views ----

World::Popup World::LastPopup() const {
  // Like the other views, returns a copy made under the lock, so the caller can use it while later
  // messages replace the original.
  Lock l(mu_);
  return social_.popup;
}

std::vector<World::Contact> World::Contacts() const {
  std::vector<Contact> out;
  u64 none = ~u64(0);  // a serial the contacts never reach
  // Takes no lock here, because the overload it calls locks mu_ and a std::mutex cannot be locked
  // twice by one thread.
  Contacts(out, none);
  return out;
}

// Copies the contacts only when their serial differs from seen; otherwise returns false and leaves
// both arguments alone. The serial is taken under the same lock as the copy, so the two match.
bool World::Contacts(std::vector<Contact>& list, u64& seen) const {
  Lock l(mu_);
  if (seen == social_.contactSerial) return false;
  seen = social_.contactSerial;
  list.clear();
  list.reserve(social_.contacts.size());
  for (const auto& kv : social_.contacts) list.push_back(kv.second);
  return true;
}

u32 World::LastContactId() const {
  Lock l(mu_);
  return social_.lastContact;
}

World::MailBox World::Mail() const {
  Lock l(mu_);
  return social_.mail;
}

World::MailMsg World::MailRead() const {
  Lock l(mu_);
  return social_.mailMsg;
}

World::Roster World::CrewRoster() const {
  Lock l(mu_);
  return social_.roster;
}

World::MissionList World::Missions() const {
  Lock l(mu_);
  return social_.missions;
}

World::SignText World::SignTextView() const {
  Lock l(mu_);
  return social_.sign;
}

World::DoorKeypad World::Keypad() const {
  Lock l(mu_);
  return social_.keypad;
}

void World::CloseKeypad() {
  Lock l(mu_);
  // Only the flag changes; the other fields remain until the next message 165, which opens the
  // keypad again.
  social_.keypad.open = false;
}

World::HouseInfo World::House() const {
  Lock l(mu_);
  return social_.house;
}

World::TeachState World::Teaching() const {
  Lock l(mu_);
  return social_.teach;
}

World::DataPadText World::DataPad() const {
  Lock l(mu_);
  return social_.pad;
}

void World::CloseDataPad() {
  Lock l(mu_);
  social_.pad.open = false;
}

void World::ClearInvite() {
  Lock l(mu_);
  recruit_.invited = false;
}

u32 World::AccessLevel() const {
  Lock l(mu_);
  return social_.access;
}

World::KeptValues World::Kept() const {
  Lock l(mu_);
  return kept_;
}

}  // namespace net
