// Space contacts, the space picture and the weapon hardpoint lines.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "net/World.h"

namespace net {

namespace {

constexpr std::size_t kMinRecord = 192;
// 340 + 64 * 29 = 2196: the extension reaches to the end of slot 28, the last shield slot, so the
// shield loop needs no size check of its own.
constexpr std::size_t kMinExt = 2196;
constexpr std::size_t kSlotBase = 340;
constexpr std::size_t kSlotSize = 64;

// A float of the record; anything that is not a finite number reads as 0.
float Real(u32 bits) {
  // The bits are copied, as reading a u32 through a float pointer is undefined behaviour.
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return std::isfinite(f) ? f : 0.0f;
}

bool HiddenType(u32 t) { return t == 988 || t == 989 || t == 1099 || t == 1100 || t == 1211 || t == 1212; }

// Percent left: maximum 250 and damage 50 give 80. A maximum of zero or less counts as 100, damage
// beyond the maximum gives 0, and negative damage is capped at 100.
float Health(float maximum, float damage) {
  float m = maximum > 0 ? maximum : 100.0f;
  float h = (1.0f - damage / m) * 100.0f;
  if (!(h > 0)) return 0;  // also catches a not-a-number quotient
  return std::min(h, 100.0f);
}

}  // namespace

void World::ParseContact(u32 id) {
  const std::vector<u8>& r = contactRecs_[id];
  // The check comes before contacts_[id], which would otherwise create a contact for a short
  // record. 192 bytes cover the reads made without a further check, the furthest ending at byte
  // 188.
  if (r.size() < kMinRecord) return;
  SpaceContact& c = contacts_[id];
  c.id = id;
  c.system = Word(r, 116);
  c.warp = Word(r, 120);
  c.shipClass = Word(r, 4);
  c.planet = Word(r, 92);
  c.galX = i32(Word(r, 76));
  c.galY = i32(Word(r, 80));
  c.galZ = i32(Word(r, 84));
  c.x = Real(Word(r, 128));
  c.y = Real(Word(r, 132));
  c.z = Real(Word(r, 136));
  c.speed = Real(Word(r, 184));
  // Fields beyond the record's length keep the values of an earlier update, as the contact entry
  // is reused.
  if (r.size() >= 204) {
    c.location = Word(r, 200);
    c.w96 = Word(r, 96);
    c.w100 = Word(r, 100);
    c.altitude = i32(Word(r, 104));
    c.w108 = Word(r, 108);
  }
  for (std::size_t i = 0; i < 6; ++i) c.rot[i] = Real(Word(r, 156 + 4 * i));
  if (r.size() >= 212) c.w208 = Word(r, 208);
  if (r.size() >= 1084) c.w1080 = Word(r, 1080);
  c.name = Text(r, 8, 60);
  // Only ever lowers the standing, to -5000 or below; the own ship is left out.
  if (id != ownShip_ && r.size() >= 244 && (r[243] & 3) != 0) c.standing = std::min(c.standing, -5000);

  auto ext = contactExt_.find(id);
  if (ext != contactExt_.end() && ext->second.size() >= kMinExt) {
    const std::vector<u8>& e = ext->second;
    for (std::size_t i = 0; i < std::size_t(kShipSlots); ++i) {
      std::size_t b = kSlotBase + kSlotSize * i;
      if (b + kSlotSize > e.size()) break;
      u32 type = Word(e, b);
      c.slotType[i] = HiddenType(type) ? 0 : type;
      c.slotHealth[i] = Health(Real(Word(e, b + 12)), Real(Word(e, b + 48)));
      c.slotState[i] = Word(e, b + 60);
      c.slotWord56[i] = Word(e, b + 56);
    }
    c.hasHull = true;
    c.hull = c.slotHealth[0];
    // Worked out afresh each time: one fitted shield slot with a nonzero state word is enough.
    // Fitted means a nonzero raw type, so a type that HiddenType blanks still counts here.
    c.shieldsUp = false;
    for (std::size_t s = 23; s <= 28; ++s) {
      std::size_t b = kSlotBase + kSlotSize * s;
      if (Word(e, b) != 0) {
        c.shields[s - 23] = c.slotHealth[s];
        if (Word(e, b + 60) != 0) c.shieldsUp = true;
      } else {
        c.shields[s - 23] = 0;
      }
    }
    c.alert = Word(e, 64);
    c.destSystem = Word(e, 12);
  }
  ++c.updates;
}

SpaceInfo World::Space() const {
  std::lock_guard<std::mutex> l(mu_);
  return SpaceCopy();
}

// Copies only when the serial differs from `seen`, which the caller keeps between calls; otherwise
// `info` is left untouched.
bool World::Space(SpaceInfo& info, u64& seen) const {
  std::lock_guard<std::mutex> l(mu_);
  if (seen == spaceSerial_) return false;
  seen = spaceSerial_;
  info = SpaceCopy();
  return true;
}

// The caller holds mu_, which keeps the counters, contacts and events of one copy in step.
SpaceInfo World::SpaceCopy() const {
  SpaceInfo s;
  s.appeared = appeared_;
  s.gone = gone_;
  s.patched = patched_;
  s.ownShip = ownShip_;
  s.contacts.reserve(contacts_.size());
  for (const auto& kv : contacts_) s.contacts.push_back(kv.second);
  s.events = combat_;
  auto ext = contactExt_.find(ownShip_);
  if (ext != contactExt_.end()) s.ownExt = ext->second;
  return s;
}

std::map<int, int> World::Hardpoints() const {
  std::lock_guard<std::mutex> l(mu_);
  return hardpoints_;
}

// "weapon hardpoint 3: Laser @ 5" gives slot 3 + 6 = 9 and class 1. Numbers 1 to 16 map to slots 7
// to 22, so a laser hardpoint shares slot 7 with number 1, and a torpedo launcher slot 8 with
// number 2.
void World::ParseHardpointLine(const std::string& line) {
  std::size_t sep = line.find(" @ ");
  if (sep == std::string::npos || line.size() < 15) return;
  int slot = 0;
  std::size_t at = line.find("laser hardpoint");
  if (at != std::string::npos && at < sep) {
    slot = 7;
  } else if (line.size() >= 16 && (at = line.find("torpedo launcher")) != std::string::npos && at < sep) {
    slot = 8;
  } else if (line.size() >= 17 && (at = line.find("weapon hardpoint ")) != std::string::npos && at < sep) {
    std::size_t d = at + 17;
    int num = 0;
    std::size_t digits = 0;
    while (d < line.size() && line[d] >= '0' && line[d] <= '9') {
      // The cap keeps a long run of digits from overflowing; 1000 still fails the range check
      // below.
      num = std::min(num * 10 + (line[d] - '0'), 1000);
      ++d;
      ++digits;
    }
    if (digits == 0 || num < 1 || num > 16) return;
    slot = num + 6;
  } else {
    return;
  }
  std::size_t colon = line.find(": ", at);
  if (colon == std::string::npos || colon >= sep) return;
  // With ": @ " the name would start past the separator; min makes its length 0 instead of
  // wrapping.
  std::string mount = line.substr(colon + 2, sep - std::min(sep, colon + 2));
  double now = Now();
  // A pause of more than 3.0 since the last mount line starts a new list; closer lines add to the
  // current one.
  if (now - lastHardpoint_ > 3.0) hardpoints_.clear();
  lastHardpoint_ = now;
  // "aser" without its first letter matches both "Laser" and "laser".
  int cls = mount.find("EMPTY") != std::string::npos ? 0 : mount.find("aser") != std::string::npos ? 1 : 2;
  hardpoints_[slot] = cls;
}

}  // namespace net
