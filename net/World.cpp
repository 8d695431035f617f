/*
 * Received messages enter through Record, which captures, counts and decodes them under mu_, and
 * the views copy the results out under the same mutex. Objects are kept as raw byte records, so
 * the views read fields at fixed offsets and must check the record's length before trusting an
 * offset. Serial numbers move when objects, space or inspector data may have changed, and let a
 * reader skip the copy when nothing is new. A few calls from outside, such as StepLifts and
 * SetOwnRide, write into the same records. TestScene fills a separate list that replaces the
 * objects in the drawing views.
 */
#include "net/World.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/Log.h"
#include "core/Rename.h"
#include "net/Bytes.h"
#include "net/WorldStage.h"

namespace net {

namespace {

using stage::Lock;

// Record layout of an object.
constexpr std::size_t kSlotBase = 172;
// Slots count from 1: slot 1 starts at byte 172, slot 2 at 216, and slot 105 ends at 4792, before
// the names.
constexpr std::size_t kSlotSize = 44;
constexpr std::size_t kFirstName = 4832;
// The last name follows the 40 bytes of the first directly, so a first name that fills its field
// has no closing zero and kNameLen must bound the read.
constexpr std::size_t kLastName = 4872;
constexpr std::size_t kNameLen = 40;
constexpr std::size_t kFullPerson = 5008;

bool IsLiftModel(u32 m) { return m >= 9001 && m <= 9007; }

i64 SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Needs s of at least 1, since s - 1 is unsigned and wraps at 0, and a record for which SlotFits
// holds.
InvSlot SlotAt(const std::vector<u8>& r, u32 s) {
  std::size_t b = kSlotBase + kSlotSize * (s - 1);
  InvSlot v;
  v.slot = s;
  v.word = GetWord(r, b);
  v.item = GetWord(r, b + 4);
  v.w8 = GetWord(r, b + 8);
  v.w12 = GetWord(r, b + 12);
  v.w32 = GetWord(r, b + 32);
  v.w36 = GetWord(r, b + 36);
  return v;
}

bool SlotFits(const std::vector<u8>& r, u32 s) { return kSlotBase + kSlotSize * s <= r.size(); }

}  // namespace

World::World() = default;

u32 World::Word(const std::vector<u8>& p, std::size_t off) { return GetWord(p, off); }

std::string World::RawText(const std::vector<u8>& p, std::size_t off, std::size_t max) { return GetText(p, off, max); }

std::string World::Text(const std::vector<u8>& p, std::size_t off, std::size_t max) {
  return core::Rename(GetText(p, off, max));
}

double World::Now() const {
  if (clock_) return clock_();
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Record makes the inspector entry before it calls Apply, so a decoder finds it here. An id
// refused at the kMsgIds cap has no entry and is passed over.
void World::MarkDecoded(u32 id) {
  auto m = inspector_.find(id);
  if (m != inspector_.end()) m->second.decoded = true;
}

// The player's own object never counts as a car, whatever its model. The 136 bytes cover the model
// word at 132 and also the position and target words that the lift code reads.
bool World::IsLiftCar(const WorldObject& o) const {
  return o.kind == 5 && o.id != ownId_ && o.record.size() >= 136 && IsLiftModel(GetWord(o.record, 132));
}

// ---- capture ----

void World::Open(const std::string& folder) {
  // Chat numbering, the own id and the inspector are not reset, so they run on from one world to
  // the next.
  Lock l(mu_);
  capture_.Close();
  objects_.clear();
  objectAges_.Clear();
  liftHeights_.clear();
  counts_.clear();
  longest_.clear();
  msgIdsLogged_ = false;
  chatText_.clear();
  chatTextBytes_ = 0;
  chat_.clear();
  chatBytes_ = 0;
  panelCounts_.clear();
  panelsSeen_.clear();
  panelAges_.Clear();
  panelPosted_.clear();
  locations_.clear();
  charBlock_.clear();
  shop_ = ShopState{};
  contacts_.clear();  // their records stay, and so does their ledger: only the drop notice is rearmed
  contactAges_.Rearm();
  socialAges_.Rearm();
  appeared_ = gone_ = patched_ = 0;
  // Both serials move so that readers holding an old number fetch the emptied tables.
  ++objectsSerial_;
  ++spaceSerial_;
  folder_ = folder;
  capture_.Start(folder, kCaptureMax);
  captureStart_ = SteadyMs();
}

void World::Record(u32 id, const std::vector<u8>& payload) {
  Lock l(mu_);
  // Written before decoding, so a message that no decoder knows is still in the capture. The time
  // is milliseconds since Open.
  if (capture_.IsOpen()) capture_.Write(u32(SteadyMs() - captureStart_), id, payload);
  u32 size = payload.size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : u32(payload.size());
  bool refused = false;
  if (counts_.count(id) || counts_.size() < kMsgIds) {
    ++counts_[id];
    u32& lg = longest_[id];
    if (size > lg) lg = size;
  } else {
    refused = true;
  }
  auto m = inspector_.find(id);
  // The inspector has its own cap check because Open empties counts_ but not inspector_, so one
  // table can be full while the other has room.
  if (m == inspector_.end() && inspector_.size() < kMsgIds) m = inspector_.emplace(id, MsgRec{}).first;
  if (m != inspector_.end()) {
    ++m->second.count;
    if (size > m->second.longest) m->second.longest = size;
    m->second.sequence = ++sequence_;
    // A larger payload leaves the previous body in place, although count, longest and sequence
    // already describe the new one.
    if (payload.size() <= kInspectorBody) m->second.body = payload;
    ++inspectorSerial_;
  } else {
    refused = true;
  }
  if (refused && !msgIdsLogged_) {
    msgIdsLogged_ = true;
    core::Log("[world] message ids: more than %zu; new ids are decoded but not counted (logged once)", kMsgIds);
  }
  // The messages that change the objects or the space picture move their serials.
  if (id == 18 || id == 115 || id == 116 || id == 317) ++objectsSerial_;
  // Moving a serial before Apply is harmless, as the mutex is held until Record returns. A message
  // whose decoder changes these tables without moving the serial itself must be listed here, or
  // readers keep a stale copy.
  if (id == 111 || (id >= 171 && id <= 176) || id == 199) ++spaceSerial_;
  Apply(id, payload);
}

void World::Save() {
  Lock l(mu_);
  if (folder_.empty()) return;
  std::string base = folder_ + "/";
  // The text files are small by the caps of their tables; "objects.bin" takes what remains of kSaveMax.
  const std::string texts[4] = {StatsJson(counts_, longest_), ObjectsJson(objects_), JoinLines(chatText_),
                                JoinLines(locations_)};
  const char* const names[4] = {"stats.json", "objects.json", "chat.txt", "locations.txt"};
  // The budget is shared in order: if the four texts take 1 MiB of the 64, the object file gets
  // 63. Cutting each text to what is left also keeps the unsigned subtraction from wrapping.
  std::size_t left = kSaveMax;
  for (int i = 0; i < 4; ++i) {
    const std::string& s = texts[i];
    const std::size_t n = std::min(s.size(), left);
    WriteWhole(base + names[i], s.data(), n, true);
    left -= n;
  }
  std::vector<u8> b = ObjectsBin(objects_, left);
  WriteWhole(base + "objects.bin", b.data(), b.size(), false);
  core::Log("World data saved to %s (%zu objects)", folder_.c_str(), objects_.size());
}

void World::Clear() {
  Lock l(mu_);
  // folder_ stays set, so Save still works after this.
  capture_.Close();
}

// ---- views ----

std::vector<DrawObject> World::Objects() const {
  // Read without the lock, which holds up because TestScene runs before other threads use the
  // world.
  if (!test_.empty()) return test_;
  Lock l(mu_);
  return DrawCopy();
}

bool World::Objects(std::vector<DrawObject>& list, u64& seen) const {
  Lock l(mu_);
  // An unchanged serial leaves the caller's list untouched. The number and the copy are taken
  // under one lock, so they belong together.
  if (seen == objectsSerial_) return false;
  seen = objectsSerial_;
  list = test_.empty() ? DrawCopy() : test_;
  return true;
}

std::vector<DrawObject> World::DrawCopy() const {
  std::vector<DrawObject> out;
  out.reserve(objects_.size());
  for (const auto& [id, o] : objects_) {
    const std::vector<u8>& r = o.record;
    // The position ends at byte 36, so a shorter record cannot be placed and is left out. Later
    // fields have their own length checks and keep their defaults when missing.
    if (r.size() < 36) continue;
    DrawObject d;
    d.id = id;
    d.kind = o.kind;
    d.own = id == ownId_;
    d.map = GetWord(r, 16);
    d.planet = GetWord(r, 12);
    // The words are unsigned, so the cast through i32 is what keeps negative coordinates negative.
    d.x = float(i32(GetWord(r, 24)));
    d.height = float(i32(GetWord(r, 28)));
    d.z = float(i32(GetWord(r, 32)));
    if (r.size() >= 52) {
      u32 deck = GetWord(r, 48);
      // 350 gives deck 3 and 4000 gives deck 40; anything above, including a negative value seen
      // as unsigned, gives 0.
      d.deck = deck <= 4000 ? deck / 100 : 0;
    }
    if (o.kind == 5) {
      if (r.size() >= 100) {
        d.maxHealth = GetWord(r, 80);
        d.damage = GetWord(r, 92);
        d.stun = GetWord(r, 96);
      }
      if (r.size() >= 68) {
        d.hasWalk = true;
        d.walkSerial = GetWord(r, 20);
        d.destX = i32(GetWord(r, 56));
        d.destZ = i32(GetWord(r, 60));
        d.destHeight = i32(GetWord(r, 64));
      }
      d.firstWord = GetWord(r, 0);
      if (r.size() >= 44 && GetWord(r, 36) != 0) {
        d.moving = true;
        // Milliseconds to seconds: 2500 becomes 2.5.
        d.walkTime = float(i32(GetWord(r, 40))) / 1000.0f;
        d.walkWord = d.firstWord;
      }
      if (r.size() >= 137) d.model = GetWord(r, 132);
      if (r.size() >= kFullPerson) {
        u8 v = r[4870];
        // The tag sits in the last bytes of the first name field. The zero at 4867 ends the name
        // before it, and the last byte must be the complement of the value: 6 needs 0xF9.
        bool tagged = r[4867] == 0 && r[4868] == 0xA5 && r[4869] == 0x52 && r[4871] == u8(~v);
        // Two base models spread over ten without overlap: 11001 becomes 11013 for 6 and 11021 for
        // 10, while 11002 becomes 11014 to 11022.
        if ((d.model == 11001 || d.model == 11002) && tagged && v >= 6 && v <= 10) d.model += 2 * v;
        std::string name = GetText(r, kFirstName, kNameLen);
        std::string last = GetText(r, kLastName, kNameLen);
        if (!last.empty()) {
          if (!name.empty()) name += ' ';
          name += last;
        }
        d.name = core::Rename(std::move(name));
      }
    } else if (r.size() >= 137) {
      d.model = GetWord(r, 132);
      if (o.kind == 1 || o.kind == 2) {
        // walkTime carries another quantity for these kinds, in hundredths: a word of 8998 gives
        // 89.98.
        d.walkTime = float(i32(GetWord(r, 40))) / 100.0f;
      } else if (o.kind == 6) {
        // The remainder keeps the sign of the word, hence the correction below: -90 becomes 270,
        // and 450 becomes 90.
        i32 h = i32(GetWord(r, 40)) % 360;
        if (h < 0) h += 360;
        d.walkTime = float(h);
      }
    }
    out.push_back(std::move(d));
  }
  return out;
}

std::vector<World::LiftCar> World::Lifts() const {
  Lock l(mu_);
  std::vector<LiftCar> out;
  for (const auto& [id, o] : objects_) {
    if (!IsLiftCar(o)) continue;
    LiftCar c;
    c.id = id;
    c.x = i32(GetWord(o.record, 24));
    c.z = i32(GetWord(o.record, 32));
    c.target = i32(GetWord(o.record, 64));
    auto h = liftHeights_.find(id);
    // Until StepLifts has handled this car, the height in its record stands in.
    c.shown = h != liftHeights_.end() ? h->second : float(i32(GetWord(o.record, 28)));
    c.moving = std::fabs(c.shown - float(c.target)) > 1.0f;
    out.push_back(c);
  }
  return out;
}

void World::StepLifts(float seconds) {
  Lock l(mu_);
  for (auto& [id, o] : objects_) {
    if (!IsLiftCar(o)) continue;
    std::vector<u8>& r = o.record;
    // Remembered so that the serial moves only if the rounded position really changes.
    const u32 was[3] = {GetWord(r, 24), GetWord(r, 28), GetWord(r, 32)};
    auto h = liftHeights_.find(id);
    if (h == liftHeights_.end()) h = liftHeights_.emplace(id, float(i32(GetWord(r, 28)))).first;
    if (r.size() >= 64) {
      // A car takes its destination x and z at once; just the height is eased.
      PutWord(r, 24, GetWord(r, 56));
      PutWord(r, 32, GetWord(r, 60));
    }
    float target = float(i32(GetWord(r, 64)));
    float& shown = h->second;
    float d = std::fabs(target - shown);
    // The speed falls with the distance, within 70 to 600 units a second: 400 away gives 600, 100
    // gives 250, 20 gives 70. The lower bound lets the car arrive instead of creeping ever slower.
    float speed = d * 2.5f;
    if (speed < 70.0f) speed = 70.0f;
    if (speed > 600.0f) speed = 600.0f;
    float step = speed * seconds;
    // Landing exactly on the target prevents overshoot and swinging around it.
    if (step >= d)
      shown = target;
    else
      shown += target > shown ? step : -step;
    // Views that read the record get whole units, while the fraction stays in liftHeights_.
    // Without it, a step of 0.35 would round away each time and the car would never move.
    PutWord(r, 28, u32(i32(std::lround(shown))));
    // A car at rest changes nothing the objects' readers see.
    if (GetWord(r, 24) != was[0] || GetWord(r, 28) != was[1] || GetWord(r, 32) != was[2]) ++objectsSerial_;
  }
}

u32 World::OwnRide() const {
  Lock l(mu_);
  auto own = objects_.find(ownId_);
  if (own == objects_.end() || own->second.record.size() < 124) return 0;
  u32 car = GetWord(own->second.record, 120);
  if (car == 0) return 0;
  auto c = objects_.find(car);
  // A ride word naming an object that is gone or is no lift car reads as not riding.
  if (c == objects_.end() || c->second.record.size() <= 135 || !IsLiftModel(GetWord(c->second.record, 132))) return 0;
  return car;
}

void World::SetOwnRide(u32 car) {
  Lock l(mu_);
  auto own = objects_.find(ownId_);
  // This is the word OwnRide reads, and 0 means no car. The id is not checked here, since OwnRide
  // checks it on reading.
  if (own != objects_.end() && own->second.record.size() >= 124) PutWord(own->second.record, 120, car);
  ++objectsSerial_;
}

bool World::OwnRecord(std::vector<u8>& out) const {
  Lock l(mu_);
  auto own = objects_.find(ownId_);
  if (own == objects_.end()) return false;
  out = own->second.record;
  return true;
}

u32 World::ObjectCount() const {
  Lock l(mu_);
  return u32(objects_.size());
}

// Takes no lock because std::mutex is not recursive: a decoder calling this inside Record would
// block on itself.
std::string World::NameOf(u32 id) const {
  auto it = objects_.find(id);
  if (it == objects_.end() || it->second.kind != 5 || it->second.record.size() < 4912) return {};
  const std::vector<u8>& r = it->second.record;
  std::string name = GetText(r, kFirstName, kNameLen);
  std::string last = GetText(r, kLastName, kNameLen);
  if (!last.empty()) name += ' ' + last;
  return name;
}

CharSheet World::Stats() const {
  Lock l(mu_);
  CharSheet s;
  const std::vector<u8>& b = charBlock_;
  if (b.size() < 1304) return s;
  s.valid = true;
  // Value k sits at byte 8 * k, so the values run from byte 8 to 1208, and the words halfway
  // between them are not read.
  for (std::size_t k = 1; k <= 151; ++k) s.values[k - 1] = GetWord(b, 8 * k);
  s.w1212 = GetWord(b, 1212);
  s.w1216 = GetWord(b, 1216);
  s.w1240 = GetWord(b, 1240);
  s.w1244 = GetWord(b, 1244);
  s.w1260 = GetWord(b, 1260);
  s.w1264 = GetWord(b, 1264);
  s.w1268 = GetWord(b, 1268);
  s.w1272 = GetWord(b, 1272);
  s.w1276 = GetWord(b, 1276);
  s.w1280 = GetWord(b, 1280);
  return s;
}

bool World::Look(u32 id, u32* second, u32* first) const {
  // Apart from 132, these are the item words of slots 1, 12, 13 and 14: slot 12 starts at 656, its
  // item at 660. The 40 bytes required below reach the end of the slot. A record that is too short
  // returns false with the earlier pairs already written.
  static constexpr std::size_t kAt[5] = {132, 176, 660, 704, 748};
  Lock l(mu_);
  auto it = objects_.find(id);
  if (it == objects_.end()) return false;
  const std::vector<u8>& r = it->second.record;
  for (int k = 0; k < 5; ++k) {
    if (r.size() < kAt[k] + 40) return false;
    first[k] = GetWord(r, kAt[k]);
    second[k] = GetWord(r, kAt[k] + 4);
  }
  return true;
}

bool World::Person(u32 id, int* variant, int* face, std::vector<InvSlot>* worn) const {
  if (!test_.empty()) {
    // In the test scene, clothing comes from this variable, read once per process as slot:item
    // pairs; "1:500,3:700" gives two pieces to whichever person is asked for. Pairs that do not
    // parse are skipped.
    static const char* env = std::getenv("OVWORN");
    static const std::string list = env ? env : "";
    if (!env) return false;
    *variant = 0;
    *face = 0;
    worn->clear();
    std::size_t p = 0;
    while (p <= list.size()) {
      std::size_t e = list.find(',', p);
      if (e == std::string::npos) e = list.size();
      std::string pair = list.substr(p, e - p);
      int slot = 0;
      unsigned item = 0;
      if (std::sscanf(pair.c_str(), "%d:%u", &slot, &item) == 2) {
        InvSlot s;
        s.slot = u32(slot);
        s.item = item;
        worn->push_back(s);
      }
      p = e + 1;
    }
    return true;
  }
  Lock l(mu_);
  auto it = objects_.find(id);
  if (it == objects_.end()) return false;
  *variant = 0;
  *face = 0;
  worn->clear();
  const std::vector<u8>& r = it->second.record;
  // 964 is the end of slot 18 (172 + 18 * 44), so the loop below has its slots; slots 34 and 35
  // lie further on and rely on SlotFits.
  if (r.size() < 964) return false;
  // A face number of 20 or more falls back to 0.
  u32 f = GetWord(r, 148);
  *face = f < 20 ? int(f) : 0;
  if (r.size() >= 4872 && r[4868] == 0xA5 && r[4869] == 0x52 && r[4871] == u8(~r[4870])) *variant = r[4870];
  auto add = [&](u32 s) {
    if (!SlotFits(r, s)) return;
    InvSlot v = SlotAt(r, s);
    if (v.item == 0) return;
    InvSlot w;
    w.slot = s;
    w.item = v.item;
    w.w8 = v.w8;
    worn->push_back(w);
  };
  for (u32 s = 1; s <= 18; ++s) add(s);
  add(34);
  add(35);
  return true;
}

std::vector<InvSlot> World::InventoryOf(u32 id) const {
  Lock l(mu_);
  std::vector<InvSlot> out;
  auto it = objects_.find(id == 0 ? ownId_ : id);
  if (it == objects_.end()) return out;
  const std::vector<u8>& r = it->second.record;
  // Stops at the first slot the record does not fully hold, so a short record gives a shorter
  // list.
  for (u32 s = 1; s <= 105 && SlotFits(r, s); ++s) {
    InvSlot v = SlotAt(r, s);
    if (v.item != 0) out.push_back(v);
  }
  return out;
}

ShopState World::Shop() const {
  Lock l(mu_);
  return shop_;
}

std::vector<World::Round> World::Rounds(u64 after) const {
  Lock l(mu_);
  return stage::After(rounds_, after, &Round::number);
}

std::vector<World::NetAction> World::NetActions(u64 after) const {
  Lock l(mu_);
  return stage::After(actions_, after, &NetAction::number);
}

World::Recruit World::RecruitState() const {
  Lock l(mu_);
  return recruit_;
}

void World::TestScene(u32 map, int b, int x, int z) {
  // b below 51 is a deck, with 100 height units each: 3 gives deck 3 at height 300. From 51 on it
  // is the height itself, with deck 0.
  u32 deck = b < 51 ? u32(b) : 0;
  int height = b < 51 ? 100 * b : b;
  auto person = [&](u32 id, u32 model, int px, int pz, bool own) {
    DrawObject d;
    d.id = id;
    d.kind = 5;
    d.model = model;
    d.map = map;
    d.deck = deck;
    d.x = float(px);
    d.height = float(height);
    d.z = float(pz);
    d.name = "Test Person";
    d.own = own;
    d.maxHealth = 35;
    test_.push_back(d);
  };
  person(100, 11013, x, z, true);
  person(101, 11015, x, z - 200, false);
  person(102, 11016, x + 200, z - 200, false);
  person(103, 11019, x - 200, z + 200, false);
  person(104, 11021, x, z + 200, false);
  person(105, 11022, x + 200, z + 200, false);
  if (map == 565) {
    DrawObject car;
    car.id = 200;
    car.kind = 5;
    car.model = 9002;
    car.map = 565;
    car.x = 7000;
    car.z = 6800;
    car.height = float(100 * b);
    test_.push_back(car);
    DrawObject prop;
    prop.id = 201;
    prop.kind = 1;
    prop.model = 18560;
    prop.map = 565;
    prop.deck = u32(b);
    prop.x = 6835;
    prop.z = 7150;
    prop.height = float(100 * b);
    prop.walkTime = 89.98f;
    test_.push_back(prop);
  }
  ChatLine line;
  line.number = 1;
  line.time = i64(std::time(nullptr)) + 3600;
  line.kind = 2;
  line.text = "On board the Meridian Dawn";
  AddChat(line);
  // The line above used number 1, so the numbering must go on from 2.
  if (nextChat_ < 2) nextChat_ = 2;
  ++objectsSerial_;
}

// ---- accessors ----

u32 World::OwnId() const {
  Lock l(mu_);
  return ownId_;
}

void World::SetOwnId(u32 id) {
  Lock l(mu_);
  ownId_ = id;
  // Which object is drawn as the player's own depends on this id, so the readers need a new copy.
  ++objectsSerial_;
}

void World::CloseShop() {
  Lock l(mu_);
  shop_ = ShopState{};
}

std::map<u32, World::MsgRec> World::Inspector() const {
  Lock l(mu_);
  return inspector_;
}

bool World::InspectorRows(std::map<u32, MsgRec>& rows, u64& seen) const {
  Lock l(mu_);
  if (seen == inspectorSerial_) return false;
  seen = inspectorSerial_;
  rows.clear();
  for (const auto& [id, m] : inspector_) {
    // Bodies are left out because they can reach 16 MiB together (1024 ids of 16384 bytes);
    // InspectorBody fetches a single one.
    MsgRec& r = rows[id];
    r.count = m.count;
    r.longest = m.longest;
    r.sequence = m.sequence;
    r.decoded = m.decoded;
  }
  return true;
}

std::vector<u8> World::InspectorBody(u32 id) const {
  Lock l(mu_);
  auto m = inspector_.find(id);
  return m != inspector_.end() ? m->second.body : std::vector<u8>{};
}

World::TradeState World::Trade() const {
  Lock l(mu_);
  return trade_;
}

World::FacRec World::Faction(int slot) const {
  Lock l(mu_);
  // A slot out of range returns a record whose valid is false, the same as a slot not yet filled.
  if (slot < 0 || slot > 3) return FacRec{};
  return factions_[std::size_t(slot)];
}

std::string World::TrainingNote(int* counter) const {
  Lock l(mu_);
  // The counter may be null. It is read under the same lock as the text, so the two match.
  if (counter) *counter = trainingCount_;
  return training_;
}

u32 World::Balance(int* counter) const {
  Lock l(mu_);
  if (counter) *counter = balanceCount_;
  return balance_;
}

World::FacDossier World::Dossier() const {
  Lock l(mu_);
  return dossier_;
}

World::Schematic World::HandSchematic(u32 hand) const {
  Lock l(mu_);
  if (hand != 34 && hand != 35) return Schematic{};
  // Hand 34 is index 0 and hand 35 is index 1; the check above keeps other values from indexing
  // outside the array.
  return schematics_[hand - 34];
}

u32 World::StatusFlags() const {
  Lock l(mu_);
  return status_;
}

World::OnlinePage World::Online() const {
  Lock l(mu_);
  return online_;
}

World::FacMembers World::FactionMembers() const {
  Lock l(mu_);
  return facMembers_;
}

std::vector<World::EventCode> World::E1Tail(u64 after) const {
  Lock l(mu_);
  return stage::After(codes_, after, &EventCode::sequence);
}

}  // namespace net
