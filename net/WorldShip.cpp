// Ship, crew and economy records: radio lines and the communications picture,
// the fleet databank, database entries, the assignment, the colony, the ship's
// log, the shipyard, the gambling machine, the genetics lab, relations, the
// medical hand scan, the market and the route data.
#include <bit>
#include <cstring>

#include "net/World.h"
#include "net/WorldStage.h"

namespace net {

namespace {

using stage::Lock;
using stage::MinSize;

// Message id and smallest payload accepted. A minimum of 0 lets an empty payload through. Any id
// handled in ApplyShip must be listed here, or it is refused before the switch.
constexpr MinSize kShipIds[] = {
    {170, 61}, {210, 2564}, {219, 16}, {222, 108}, {231, 512}, {238, 16},  {250, 692}, {255, 132}, {277, 12},
    {292, 0},  {301, 48},   {310, 16}, {318, 16},  {322, 76},  {327, 400}, {338, 8},   {340, 0},   {354, 404},
};

// Payload words of the shipyard and genetics lab records, in stored order.
constexpr std::size_t kYardWords[16] = {4, 8, 12, 16, 20, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64, 68};
// The order here is the order in the stored record and does not follow the payload, so sorting it
// would change what each index means.
constexpr std::size_t kLabWords[14] = {4, 16, 76, 120, 164, 208, 84, 128, 172, 216, 48, 92, 136, 180};
constexpr std::size_t kColonyWords[9] = {16, 184, 188, 196, 364, 368, 568, 572, 592};

// Runs of colony values: first value, first payload word, count.
struct ValueRun {
  // Value index and payload offset are separate because the payload has gaps that the stored array
  // does not share: the run at 424 ends at 460, yet the next starts at 464.
  std::size_t value, offset, count;
};
constexpr ValueRun kColonyValues[] = {{0, 372, 13}, {13, 424, 9}, {22, 464, 9}, {31, 504, 9}, {41, 596, 23}};

}  // namespace

// Returns false, with nothing changed, for an unlisted id or a short payload. The size check
// covers the fixed fields; record functions with rows test each row themselves. No lock is taken
// here while the views below copy under mu_, so the caller has to hold it.
bool World::ApplyShip(u32 id, const std::vector<u8>& p) {
  const long min = stage::MinOf(kShipIds, id);
  if (min < 0 || p.size() < std::size_t(min)) return false;

  rec::ShipState& s = ship_;
  switch (id) {
    case 170: {
      CommLine c;
      // Numbers start at 1 and keep rising when old lines are dropped, which lets CommLines
      // continue from the last number a reader has seen.
      c.number = ++s.commCount;
      c.time = Now();
      c.w0 = Word(p, 0);
      c.w12 = Word(p, 12);
      c.w52 = Word(p, 52);
      c.text = Text(p, 60, 260);
      stage::PushCapped(s.comm, std::move(c));
      break;
    }
    case 210: ApplyComms(p); break;
    case 219: ApplyFleetDb(p); break;
    case 222: {
      DbEntry e;
      e.serial = s.db.serial + 1;
      e.found = Word(p, 0) != 0;
      e.w4 = Word(p, 4);
      e.title = Text(p, 8, 100);
      e.text = Text(p, 108, 2048);
      s.db = std::move(e);
      break;
    }
    case 231: ApplyAssignment(p); break;
    case 238:
      // The short update changes only these four words in place; slots and the valid flag stay as
      // the last full picture left them.
      for (std::size_t i = 0; i < 4; ++i) s.comms.words[i] = Word(p, 4 * i);
      ++s.comms.serial;
      break;
    case 250: ApplyColony(p); break;
    case 255: ApplyShipLog(p); break;
    case 277: {
      Gambling g;
      g.serial = s.gambling.serial + 1;
      g.open = true;
      g.w0 = Word(p, 0);
      // A payload of exactly 12 bytes is accepted and leaves the byte list empty.
      g.bytes.assign(p.begin() + 12, p.end());
      s.gambling = std::move(g);
      break;
    }
    case 292: {
      ScienceText t;
      t.serial = s.science.serial + 1;
      t.text = Text(p, 0, 120);
      s.science = std::move(t);
      break;
    }
    case 301:
      ++s.scan.serial;
      s.scan.valid = true;
      s.scan.w0 = Word(p, 0);
      for (std::size_t i = 0; i < 8; ++i) s.scan.words[i] = Word(p, 16 + 4 * i);
      break;
    case 310: ApplyRelations(p); break;
    case 318:
      ++kept_.serial318;
      for (std::size_t i = 0; i < 4; ++i) kept_.w318[i] = Word(p, 4 * i);
      break;
    case 322:
      ++s.shipyard.serial;
      s.shipyard.valid = true;
      for (std::size_t i = 0; i < 16; ++i) s.shipyard.words[i] = Word(p, kYardWords[i]);
      // Index 9 of kYardWords is offset 44. The replacement happens at storage, so readers of the
      // record never see 0 there.
      if (s.shipyard.words[9] == 0) s.shipyard.words[9] = 1000;  // the word at 44
      break;
    case 327:
      ++s.lab.serial;
      s.lab.valid = true;
      for (std::size_t i = 0; i < 14; ++i) s.lab.words[i] = Word(p, kLabWords[i]);
      break;
    case 338: ApplyMarket(p); break;
    case 340: ++kept_.count340; break;
    case 354:
      ++s.routes.serial;
      s.routes.valid = true;
      // Copies exactly 404 bytes, the minimum listed for id 354; the two sizes must stay in step
      // or the copy would read past the payload.
      std::memcpy(s.routes.bytes.data(), p.data(), s.routes.bytes.size());
      break;
  }
  return true;
}

// Builds the new picture aside and then replaces the old one, carrying over the serial and the
// short update's words, which this message does not contain.
void World::ApplyComms(const std::vector<u8>& p) {
  CommView& v = ship_.comms;
  CommView next;
  next.serial = v.serial + 1;
  next.first = Word(p, 0);
  next.words = v.words;  // kept from the short update
  next.valid = true;
  for (std::size_t k = 0; k < 8; ++k) {
    const std::size_t slot = 320 * k;
    CommSlot& c = next.slots[k];
    // The first word belongs to the whole message, so slot data really begins at +4. Slot 0 covers
    // bytes 4 to 323, and the last text ends at 2240 + 64 + 260 = 2564, the required size.
    c.values = {i32(Word(p, slot + 4)), i32(Word(p, slot + 8)), i32(Word(p, slot + 56))};
    c.text = Text(p, slot + 64, 260);
  }
  v = std::move(next);
}

void World::ApplyFleetDb(const std::vector<u8>& p) {
  FleetDb db;
  db.serial = ship_.fleet.serial + 1;
  db.valid = true;
  db.w0 = Word(p, 0);
  db.w4 = Word(p, 4);
  db.w8 = Word(p, 8);
  db.w12 = Word(p, 12);
  for (std::size_t n = 0; n < 15; ++n) {
    const std::size_t row = 16 + 180 * n;
    if (row + 180 > p.size()) break;
    FleetRow r;
    r.id = Word(p, row + 4);
    r.texts = {Text(p, row + 16, 48), Text(p, row + 68, 48), Text(p, row + 120, 48)};
    // An empty row has neither id nor first text. It is skipped without ending the loop, so later
    // rows are still read.
    if (r.texts[0].empty() && r.id == 0) continue;
    r.w64 = Word(p, row + 64);
    r.w116 = Word(p, row + 116);
    r.w176 = Word(p, row + 176);
    r.w168 = Word(p, row + 168);
    r.w172 = i32(Word(p, row + 172));
    db.rows.push_back(std::move(r));
  }
  ship_.fleet = std::move(db);
}

void World::ApplyAssignment(const std::vector<u8>& p) {
  Assignment a;
  a.serial = ship_.assignment.serial + 1;
  a.valid = true;
  for (std::size_t i = 0; i < 4; ++i) a.texts[i] = Text(p, 128 * i, 128);
  for (std::size_t n = 0; n < 20; ++n) {
    // The four texts fill the first 512 bytes, the minimum size, so a message without objectives
    // is valid. A row takes part only when all of its 156 bytes are present.
    const std::size_t row = 512 + 156 * n;
    if (row + 156 > p.size()) break;
    if (Word(p, row) == 0) continue;
    a.objectives.push_back(Objective{i32(Word(p, row + 24)), Text(p, row + 28, 128)});
  }
  ship_.assignment = std::move(a);
}

void World::ApplyColony(const std::vector<u8>& p) {
  Colony c;
  c.serial = ship_.colony.serial + 1;
  c.valid = true;
  for (std::size_t i = 0; i < 9; ++i) c.words[i] = Word(p, kColonyWords[i]);
  c.texts = {Text(p, 20, 80), Text(p, 100, 80), Text(p, 200, 40), Text(p, 240, 120)};
  // Each run copies consecutive words, reinterpreting their bits as floats without numeric
  // conversion. For example, value 14 comes from byte 424 + 4 = 428.
  for (const ValueRun& run : kColonyValues)
    for (std::size_t i = 0; i < run.count; ++i)
      c.values[run.value + i] = std::bit_cast<float>(Word(p, run.offset + 4 * i));
  // No run fills index 40: the fourth ends at 39 and the fifth starts at 41.
  c.values[40] = 0;
  ship_.colony = std::move(c);
}

void World::ApplyShipLog(const std::vector<u8>& p) {
  ShipLog log;
  log.serial = ship_.log.serial + 1;
  log.w0 = Word(p, 0);
  for (std::size_t k = 0; k < 12 && 132 + 128 * k <= p.size(); ++k) {
    std::string line = Text(p, 4 + 128 * k, 128);
    if (!line.empty()) log.lines.push_back(std::move(line));
  }
  ship_.log = std::move(log);
}

void World::ApplyRelations(const std::vector<u8>& p) {
  Relations r;
  r.serial = ship_.relations.serial + 1;
  r.w12 = Word(p, 12);
  for (std::size_t n = 0; n < 12; ++n) {
    // Rows are 92 bytes: id, 84 bytes of name, then the signed value at +88. An id of 0 marks an
    // unused row.
    const std::size_t row = 16 + 92 * n;
    if (row + 92 > p.size()) break;
    if (Word(p, row) == 0) continue;
    r.rows.push_back(Relation{Word(p, row), Text(p, row + 4, 84), i32(Word(p, row + 88))});
  }
  ship_.relations = std::move(r);
}

void World::ApplyMarket(const std::vector<u8>& p) {
  Market m;
  m.serial = ship_.market.serial + 1;
  m.valid = true;
  m.w4 = Word(p, 4);
  for (std::size_t n = 0; n < 24; ++n) {
    const std::size_t row = 8 + 292 * n;
    if (row + 292 > p.size()) break;
    const u32 kind = Word(p, row);
    // Rows of another kind are skipped, so readers can rely on kind being 1 to 5.
    if (kind < 1 || kind > 5) continue;
    MarketRow r;
    r.kind = kind;
    r.w4 = Word(p, row + 4);
    r.w8 = Word(p, row + 8);
    r.w16 = Word(p, row + 16);
    r.w32 = Word(p, row + 32);
    r.w36 = Word(p, row + 36);
    r.name = Text(p, row + 52, 160);
    r.text = Text(p, row + 212, 80);
    m.rows.push_back(std::move(r));
  }
  ship_.market = std::move(m);
}

// ---- views ----

std::vector<World::CommLine> World::CommLines(u64 after) const {
  // The lock is held while the lines are copied out, so the caller works on its own list.
  Lock l(mu_);
  return stage::After(ship_.comm, after, &CommLine::number);
}

// Like the views below, returns a copy made under the lock. It does not follow later messages;
// comparing its serial with a newer copy shows whether one came in.
World::CommView World::Comms() const {
  Lock l(mu_);
  return ship_.comms;
}

World::FleetDb World::FleetDbView() const {
  Lock l(mu_);
  return ship_.fleet;
}

World::DbEntry World::Database() const {
  Lock l(mu_);
  return ship_.db;
}

World::Assignment World::AssignmentView() const {
  Lock l(mu_);
  return ship_.assignment;
}

World::ShipLog World::ShipLogView() const {
  Lock l(mu_);
  return ship_.log;
}

World::Colony World::ColonyView() const {
  Lock l(mu_);
  return ship_.colony;
}

World::Market World::MarketView() const {
  Lock l(mu_);
  return ship_.market;
}

World::Relations World::RelationsView() const {
  Lock l(mu_);
  return ship_.relations;
}

World::Gambling World::GamblingView() const {
  Lock l(mu_);
  return ship_.gambling;
}

World::ScienceText World::ScienceTextView() const {
  Lock l(mu_);
  return ship_.science;
}

World::HandScan World::HandScanView() const {
  Lock l(mu_);
  return ship_.scan;
}

World::Shipyard World::ShipyardView() const {
  Lock l(mu_);
  return ship_.shipyard;
}

World::GeneticsLab World::LabView() const {
  Lock l(mu_);
  return ship_.lab;
}

// Until the first message 354 the copy has valid false and all bytes 0.
World::RouteData World::RoutesView() const {
  Lock l(mu_);
  return ship_.routes;
}

}  // namespace net
