#pragma once
// Builders of little-endian payloads and records for the world tests.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wt {

using Bytes = std::vector<std::uint8_t>;

inline void Put(Bytes& b, std::size_t off, std::uint32_t v) {
  if (b.size() < off + 4) b.resize(off + 4, 0);
  for (int i = 0; i < 4; ++i) b[off + i] = std::uint8_t(v >> (8 * i));
}

inline void PutF(Bytes& b, std::size_t off, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  Put(b, off, v);
}

inline void PutS(Bytes& b, std::size_t off, const std::string& s) {
  if (b.size() < off + s.size()) b.resize(off + s.size(), 0);
  std::memcpy(b.data() + off, s.data(), s.size());
}

inline std::uint32_t Get(const Bytes& b, std::size_t off) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(b[off + i]) << (8 * i);
  return v;
}

// A payload of one word.
inline Bytes One(std::uint32_t v) {
  Bytes b;
  Put(b, 0, v);
  return b;
}

// Head of an object patch 116 with offset and length 0.
inline Bytes Op116(std::uint32_t op, std::uint32_t id) {
  Bytes b(16, 0);
  Put(b, 0, op);
  Put(b, 4, id);
  return b;
}

inline Bytes Zeros(std::size_t n) { return Bytes(n, 0); }

// A contact extension patch (message 176) whose hull, ship system slot 0, stands at `hull` percent.
inline Bytes HullPatch(std::uint32_t id, float hull) {
  Bytes ext(2196, 0);
  Put(ext, 340, 1);
  PutF(ext, 340 + 12, 100);
  PutF(ext, 340 + 48, 100 - hull);
  Bytes p(16 + ext.size(), 0);
  Put(p, 0, id);
  Put(p, 8, static_cast<std::uint32_t>(ext.size()));
  std::copy(ext.begin(), ext.end(), p.begin() + 16);
  return p;
}

// Payload of an object message 115: kind, id, then the record.
inline Bytes Obj(std::uint32_t kind, std::uint32_t id, const Bytes& record) {
  Bytes p(8 + record.size(), 0);
  Put(p, 0, kind);
  Put(p, 4, id);
  std::copy(record.begin(), record.end(), p.begin() + 8);
  return p;
}

// A full person record (5012 bytes) with a name.
inline Bytes PersonRecord(const std::string& first, const std::string& last, std::uint32_t model = 11001) {
  Bytes r(5012, 0);
  Put(r, 132, model);
  PutS(r, 4832, first);
  PutS(r, 4872, last);
  return r;
}

// Payload of the own-character message 18: a word, then the record.
inline Bytes Entry(const Bytes& record) {
  Bytes p(4, 0);
  p.insert(p.end(), record.begin(), record.end());
  return p;
}

// Ships. The own ship's message 111 is its record (kOwnShipRecord bytes) followed by its extension bytes; another
// ship's message 171 is id, standing, then its record. Record words: id 0, class 4, name 8 (60 bytes), planet 92,
// system 116, speed 184. Extension words: destination system 12, alert 64, and from 340 the slots of 64 bytes
// (type, rating +12, damage +48, state +60; slots 23 to 28 are the shields).
inline constexpr std::size_t kOwnShipRecord = 1144;
inline constexpr std::size_t kShipExt = 2196;

// Extension bytes at this alert level, every slot empty.
inline Bytes ShipExt(std::uint32_t alert = 0) {
  Bytes e(kShipExt, 0);
  Put(e, 64, alert);
  return e;
}

// Sets slot `slot` of extension bytes.
inline void PutShipSlot(Bytes& ext, int slot, std::uint32_t type, float rating, float damage, std::uint32_t state = 0) {
  const std::size_t b = 340 + 64 * static_cast<std::size_t>(slot);
  Put(ext, b, type);
  PutF(ext, b + 12, rating);
  PutF(ext, b + 48, damage);
  Put(ext, b + 60, state);
}

// Extension bytes holding every ship system slot 0 to 48 (what the engineering console reads), all empty.
inline constexpr std::size_t kFullShipExt = 340 + 64 * 49;
inline Bytes FullShipExt() { return Bytes(kFullShipExt, 0); }

// Extension bytes that end with slot 47's block (the least the engineering views read whole), all slots empty,
// at this allocation mode.
inline constexpr std::size_t kSystemRecord = 340 + 64 * 48;
inline Bytes SystemRecord(std::uint32_t mode = 0) {
  Bytes e(kSystemRecord, 0);
  Put(e, 68, mode);
  return e;
}

// Word `word` of slot `slot` of extension bytes, as a u32 or a float (words: 0 fitted item, 2 amount, 3 output,
// capacity or damage scale, 4 condition, 12 damage).
inline void PutSlotWord(Bytes& ext, int slot, int word, std::uint32_t v) {
  Put(ext, 340 + 64 * static_cast<std::size_t>(slot) + 4 * static_cast<std::size_t>(word), v);
}
inline void PutSlotFloat(Bytes& ext, int slot, int word, float f) {
  PutF(ext, 340 + 64 * static_cast<std::size_t>(slot) + 4 * static_cast<std::size_t>(word), f);
}

// Payload of message 111: the own ship's record with id, name, system and speed, then `ext` (none when empty).
inline Bytes OwnShipRecord(std::uint32_t id, const std::string& name = "", std::uint32_t system = 0, float speed = 0,
                           const Bytes& ext = ShipExt()) {
  Bytes p(kOwnShipRecord, 0);
  Put(p, 0, id);
  PutS(p, 8, name.substr(0, 60));
  Put(p, 116, system);
  PutF(p, 184, speed);
  p.insert(p.end(), ext.begin(), ext.end());
  return p;
}

// Payload of message 171: another ship in a system, with a name and a standing, its record `size` bytes (192 at
// least for the decoder to take it).
inline Bytes OtherShip(std::uint32_t id, std::uint32_t system, const std::string& name = "", std::int32_t standing = 0,
                       std::size_t size = 192) {
  Bytes p(8 + size, 0);
  Put(p, 0, id);
  Put(p, 4, static_cast<std::uint32_t>(standing));
  PutS(p, 8 + 8, name.substr(0, 60));
  Put(p, 8 + 116, system);
  return p;
}

// The world panels' records. Texts are cut to their fields, which are zero-filled.
// Message 342, the server popup: a word, the title (40 bytes at 4), the text (1028 bytes at 44).
inline Bytes PopupMsg(const std::string& title, const std::string& text) {
  Bytes p(44 + 1028, 0);
  PutS(p, 4, title.substr(0, 39));
  PutS(p, 44, text.substr(0, 1027));
  return p;
}

// Message 149, a sign's text: the object, the text (256 bytes at 4).
inline Bytes SignMsg(std::uint32_t object, const std::string& text) {
  Bytes p(4 + 256, 0);
  Put(p, 0, object);
  PutS(p, 4, text.substr(0, 255));
  return p;
}

// Message 352, a data pad: the object, the text (7168 bytes at 4, cut at `cap` bytes).
inline Bytes PadMsg(std::uint32_t object, const std::string& text, std::size_t cap = 7168) {
  Bytes p(4 + 7168, 0);
  Put(p, 0, object);
  PutS(p, 4, text.substr(0, cap));
  return p;
}

// Message 357, a crew invitation: inviter (80 bytes at 44) and ship (80 bytes at 124).
inline Bytes InviteMsg(const std::string& inviter, const std::string& ship) {
  Bytes p(204, 0);
  PutS(p, 44, inviter.substr(0, 79));
  PutS(p, 124, ship.substr(0, 79));
  return p;
}

// Message 264, a residence: id, word 1, owner (64 bytes at 60), the walls, floor, trim and door colours, the lease
// start (624) and the overdue flag (632).
struct Residence {
  std::uint32_t id = 0, word1 = 0;
  std::string owner;
  std::uint32_t walls = 0, floor = 0, trim = 0, door = 0;
  std::uint32_t leased = 0, overdue = 0;
};
inline Bytes HouseMsg(const Residence& r) {
  Bytes p(648, 0);
  Put(p, 0, r.id);
  Put(p, 4, r.word1);
  PutS(p, 60, r.owner.substr(0, 63));
  Put(p, 280, r.walls);
  Put(p, 324, r.floor);
  Put(p, 368, r.trim);
  Put(p, 412, r.door);
  Put(p, 624, r.leased);
  Put(p, 632, r.overdue);
  return p;
}

// Message 165, a door keypad: word 0, the door, the owner flag (16), word 14 (56).
inline Bytes KeypadMsg(std::uint32_t first, std::uint32_t door, bool owned, std::uint32_t word14) {
  Bytes p(60, 0);
  Put(p, 0, first);
  Put(p, 4, door);
  Put(p, 16, owned ? 1 : 0);
  Put(p, 56, word14);
  return p;
}

// An object message 115 at (x, z) in hundredths of a tile: people (kind 5) get a full record with their names, any
// other kind a record of 200 bytes.
inline Bytes ObjectAt(std::uint32_t kind, std::uint32_t id, std::int32_t x, std::int32_t z,
                      const std::string& first = "", const std::string& last = "") {
  Bytes r = kind == 5 ? PersonRecord(first, last) : Bytes(200, 0);
  Put(r, 24, static_cast<std::uint32_t>(x));
  Put(r, 32, static_cast<std::uint32_t>(z));
  return Obj(kind, id, r);
}

// Message 263, one contact: its id, five texts of 40 bytes (at 16, the name at 56, at 96, the last location at 136,
// met at 176), the wanted word (220) and the relation (224).
struct ContactRec {
  std::uint32_t id = 0;
  std::string before, name, after, location, met;
  std::uint32_t wanted = 0, relation = 0;
};
inline Bytes ContactMsg(const ContactRec& c) {
  Bytes p(388, 0);
  Put(p, 0, c.id);
  const std::string* texts[5] = {&c.before, &c.name, &c.after, &c.location, &c.met};
  for (std::size_t i = 0; i < 5; ++i) PutS(p, 16 + 40 * i, texts[i]->substr(0, 40));
  Put(p, 220, c.wanted);
  Put(p, 224, c.relation);
  return p;
}

// Message 304, a page of mail headers: entry i of the nine (200 bytes each from 4) holds heads[i]; its mail id at +4
// (0: an empty entry), the sender at +12 (120 bytes), the subject at +132 (64 bytes), the read flag at +196.
struct MailHead {
  std::uint32_t id = 0;
  std::string sender, subject;
  bool read = false;
};
inline Bytes MailListMsg(const std::vector<MailHead>& heads) {
  Bytes p(4 + 9 * 200, 0);
  for (std::size_t i = 0; i < heads.size() && i < 9; ++i) {
    const std::size_t e = 4 + 200 * i;
    Put(p, e + 4, heads[i].id);
    PutS(p, e + 12, heads[i].sender.substr(0, 120));
    PutS(p, e + 132, heads[i].subject.substr(0, 64));
    Put(p, e + 196, heads[i].read ? 1 : 0);
  }
  return p;
}

// Message 305, an opened mail: its id (8), the sender's id (12), the sender (120 bytes at 16), the subject (64 bytes
// at 136) and the body (1024 bytes at 204).
inline Bytes MailOpenMsg(std::uint32_t mail, std::uint32_t senderId, const std::string& sender,
                         const std::string& subject, const std::string& body) {
  Bytes p(204 + 1024, 0);
  Put(p, 8, mail);
  Put(p, 12, senderId);
  PutS(p, 16, sender.substr(0, 120));
  PutS(p, 136, subject.substr(0, 64));
  PutS(p, 204, body.substr(0, 1024));
  return p;
}

// Message 223, a crew roster: the ship id (4), then rows of 56 bytes from 12: the member's id, rank (+4), first
// name (+8, 20 bytes), last name (+28, 20 bytes), position (+48) and aboard flag (+52).
struct CrewMember {
  std::uint32_t id = 0, rank = 0;
  std::string first, last;
  std::int32_t position = 0;
  std::uint32_t aboard = 0;
};
inline Bytes RosterMsg(std::uint32_t ship, const std::vector<CrewMember>& rows) {
  Bytes p(std::max<std::size_t>(68, 12 + 56 * rows.size()), 0);
  Put(p, 0, 19);
  Put(p, 4, ship);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::size_t r = 12 + 56 * i;
    Put(p, r, rows[i].id);
    Put(p, r + 4, rows[i].rank);
    PutS(p, r + 8, rows[i].first.substr(0, 20));
    PutS(p, r + 28, rows[i].last.substr(0, 20));
    Put(p, r + 48, static_cast<std::uint32_t>(rows[i].position));
    Put(p, r + 52, rows[i].aboard);
  }
  return p;
}

// Message 356, the answer to "may I recruit": the words at 0 and 16 agree when the player may.
inline Bytes RecruitAnswerMsg(bool may) {
  Bytes p(204, 0);
  Put(p, 0, 7);
  Put(p, 16, may ? 7 : 8);
  return p;
}

// The ship computer's records. Message 279, the access level to the ship computer.
inline Bytes AccessMsg(std::uint32_t level) { return One(level); }

// Message 231, the assignment: four texts of 128 bytes (at 0, 128, 256, 384), then 20 objective rows of 156 bytes
// from 512: a non-zero word marks the row used, the state at +24, the text at +28 (128 bytes).
struct ObjectiveRec {
  std::int32_t state = 0;
  std::string text;
};
inline Bytes AssignmentMsg(const std::vector<std::string>& texts, const std::vector<ObjectiveRec>& objectives) {
  Bytes p(512 + 20 * 156, 0);
  for (std::size_t i = 0; i < texts.size() && i < 4; ++i) PutS(p, 128 * i, texts[i].substr(0, 128));
  for (std::size_t n = 0; n < objectives.size() && n < 20; ++n) {
    const std::size_t r = 512 + 156 * n;
    Put(p, r, static_cast<std::uint32_t>(n + 1));
    Put(p, r + 24, static_cast<std::uint32_t>(objectives[n].state));
    PutS(p, r + 28, objectives[n].text.substr(0, 128));
  }
  return p;
}

// Message 255, the ship's log: a word, then 12 lines of 128 bytes from 4.
inline Bytes ShipLogMsg(const std::vector<std::string>& lines) {
  Bytes p(4 + 12 * 128, 0);
  for (std::size_t k = 0; k < lines.size() && k < 12; ++k) PutS(p, 4 + 128 * k, lines[k].substr(0, 128));
  return p;
}

// Message 219, the fleet databank: the date word (month x 100 + day), year, hour and minute, then 15 rows of 180
// bytes from 16: id (+4), name (+16), location (+68) and destination (+120), 48 bytes each, ETA (+168, signed) and
// status (+176).
struct FleetShip {
  std::uint32_t id = 0;
  std::string name, location, destination;
  std::int32_t eta = 0;
  std::uint32_t status = 0;
};
inline Bytes FleetMsg(std::uint32_t date, std::uint32_t year, std::uint32_t hour, std::uint32_t minute,
                      const std::vector<FleetShip>& rows) {
  Bytes p(16 + 15 * 180, 0);
  Put(p, 0, date);
  Put(p, 4, year);
  Put(p, 8, hour);
  Put(p, 12, minute);
  for (std::size_t n = 0; n < rows.size() && n < 15; ++n) {
    const std::size_t r = 16 + 180 * n;
    Put(p, r + 4, rows[n].id);
    PutS(p, r + 16, rows[n].name.substr(0, 48));
    PutS(p, r + 68, rows[n].location.substr(0, 48));
    PutS(p, r + 120, rows[n].destination.substr(0, 48));
    Put(p, r + 168, static_cast<std::uint32_t>(rows[n].eta));
    Put(p, r + 176, rows[n].status);
  }
  return p;
}

// Message 222, a database entry: the found flag, the page (4), the title (100 bytes at 8), the text (2048 at 108).
inline Bytes DatabaseMsg(bool found, std::uint32_t page, const std::string& title, const std::string& text) {
  Bytes p(108 + 2048, 0);
  Put(p, 0, found ? 1 : 0);
  Put(p, 4, page);
  PutS(p, 8, title.substr(0, 100));
  PutS(p, 108, text.substr(0, 2048));
  return p;
}

// Message 354, the route: the current waypoint (0 the first), then 20 waypoints of five words from 4: x, y, z,
// system (below 2 the present one) and the used flag. Each given waypoint goes into its slot, marked used.
struct WaypointRec {
  std::size_t slot = 0;  // 0 to 19
  std::int32_t x = 0, y = 0, z = 0;
  std::uint32_t system = 0;
};
inline Bytes RouteMsg(std::int32_t current, const std::vector<WaypointRec>& waypoints) {
  Bytes p(404, 0);
  Put(p, 0, static_cast<std::uint32_t>(current));
  for (const WaypointRec& w : waypoints) {
    if (w.slot >= 20) continue;
    const std::size_t b = 4 + 20 * w.slot;
    Put(p, b, static_cast<std::uint32_t>(w.x));
    Put(p, b + 4, static_cast<std::uint32_t>(w.y));
    Put(p, b + 8, static_cast<std::uint32_t>(w.z));
    Put(p, b + 12, w.system);
    Put(p, b + 16, 1);
  }
  return p;
}

// Message 170, a radio line: the frequency in tenths of MHz (52) and the text (260 bytes at 60).
inline Bytes CommLineMsg(std::uint32_t frequency, const std::string& text) {
  Bytes p(60 + 260, 0);
  Put(p, 52, frequency);
  PutS(p, 60, text.substr(0, 260));
  return p;
}

// The economy and machines windows' records.
// Message 322, the shipyard: template class (4), status (28), message (32), scan (36), build (40), total (44), the
// required metal, electronics and trycene (48, 52, 56) and the delivered ones (60, 64, 68).
struct YardRec {
  std::uint32_t templateClass = 0, status = 0, message = 0, scan = 0, build = 0, total = 0;
  std::uint32_t required[3] = {}, delivered[3] = {};
};
inline Bytes YardMsg(const YardRec& y) {
  Bytes p(76, 0);
  Put(p, 4, y.templateClass);
  Put(p, 28, y.status);
  Put(p, 32, y.message);
  Put(p, 36, y.scan);
  Put(p, 40, y.build);
  Put(p, 44, y.total);
  for (std::size_t i = 0; i < 3; ++i) {
    Put(p, 48 + 4 * i, y.required[i]);
    Put(p, 60 + 4 * i, y.delivered[i]);
  }
  return p;
}

// Message 250, a colony: the owner (196), the name (80 bytes at 20), a second text (80 at 100), the two texts after
// "governed by" (40 at 200, 120 at 240), the government (364), the immigration flag (368), the import and export
// masks (568, 572) and the floats as the world's colony view numbers them: 0-12 from 372, 13-21 (stock) from 424,
// 22-30 (per month) from 464, 31-39 (their sign) from 504.
struct ColonyRec {
  std::uint32_t owner = 0;
  std::string texts[4];
  std::uint32_t government = 0, immigration = 0, imports = 0, exports = 0;
  float values[40] = {};
};
inline Bytes ColonyMsg(const ColonyRec& c) {
  Bytes p(692, 0);
  Put(p, 196, c.owner);
  const std::size_t at[4] = {20, 100, 200, 240}, cap[4] = {79, 79, 39, 119};
  for (std::size_t i = 0; i < 4; ++i) PutS(p, at[i], c.texts[i].substr(0, cap[i]));
  Put(p, 364, c.government);
  Put(p, 368, c.immigration);
  Put(p, 568, c.imports);
  Put(p, 572, c.exports);
  for (std::size_t i = 0; i < 40; ++i) {
    const std::size_t off = i < 13   ? 372 + 4 * i
                            : i < 22 ? 424 + 4 * (i - 13)
                            : i < 31 ? 464 + 4 * (i - 22)
                                     : 504 + 4 * (i - 31);
    PutF(p, off, c.values[i]);
  }
  return p;
}

// Message 338, the market: the expanded mask (4), then rows of 292 bytes from 8: kind (5 an item, 1 to 4 a group),
// group bit (+4), count (+8), depth (+16), item (+32), price (+36), name (160 bytes at +52), text (80 at +212).
struct MarketRowRec {
  std::uint32_t kind = 0, bit = 0, count = 0, depth = 0, item = 0, price = 0;
  std::string name, text;
};
inline Bytes MarketMsg(std::uint32_t mask, const std::vector<MarketRowRec>& rows) {
  Bytes p(8 + 292 * rows.size(), 0);
  Put(p, 4, mask);
  for (std::size_t n = 0; n < rows.size(); ++n) {
    const std::size_t b = 8 + 292 * n;
    const MarketRowRec& r = rows[n];
    Put(p, b, r.kind);
    Put(p, b + 4, r.bit);
    Put(p, b + 8, r.count);
    Put(p, b + 16, r.depth);
    Put(p, b + 32, r.item);
    Put(p, b + 36, r.price);
    PutS(p, b + 52, r.name.substr(0, 159));
    PutS(p, b + 212, r.text.substr(0, 79));
  }
  return p;
}

// Message 277, a gambling machine: its kind (26 video poker, 27 slots), two more words, then its data.
inline Bytes GambleMsg(std::uint32_t kind, const Bytes& data) {
  Bytes p(12, 0);
  Put(p, 0, kind);
  p.insert(p.end(), data.begin(), data.end());
  return p;
}

// Message 327, a genetics lab: the items of its four slots at 76 + 44 i and their codes at 84 + 44 i.
inline Bytes LabMsg(const std::vector<std::uint32_t>& items, const std::vector<std::uint32_t>& codes) {
  Bytes p(400, 0);
  for (std::size_t i = 0; i < items.size() && i < 4; ++i) Put(p, 76 + 44 * i, items[i]);
  for (std::size_t i = 0; i < codes.size() && i < 4; ++i) Put(p, 84 + 44 * i, codes[i]);
  return p;
}

// Message 310, relations: rows of 92 bytes from 16: the id (0 an unused row), the name (84 bytes at +4), the value
// (+88).
struct RelationRec {
  std::uint32_t id = 0;
  std::string name;
  std::int32_t value = 0;
};
inline Bytes RelationsMsg(const std::vector<RelationRec>& rows) {
  Bytes p(16 + 92 * rows.size(), 0);
  for (std::size_t n = 0; n < rows.size(); ++n) {
    const std::size_t b = 16 + 92 * n;
    Put(p, b, rows[n].id);
    PutS(p, b + 4, rows[n].name.substr(0, 83));
    Put(p, b + 88, static_cast<std::uint32_t>(rows[n].value));
  }
  return p;
}

// A payload of these words.
inline Bytes WordsMsg(const std::vector<std::uint32_t>& words) {
  Bytes p(4 * words.size(), 0);
  for (std::size_t i = 0; i < words.size(); ++i) Put(p, 4 * i, words[i]);
  return p;
}

}  // namespace wt
