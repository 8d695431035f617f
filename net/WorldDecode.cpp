// Core decoder of the game messages received in the world.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "core/Rename.h"
#include "net/Capture.h"
#include "net/World.h"

namespace net {

namespace {

// Largest total of one frame; no patch may reach beyond it.
constexpr std::size_t kFrameLimit = 1048576;
// Location lines kept for the saved world (each 128 hex digits): beyond the first, the oldest go.
constexpr std::size_t kLocationsMax = 4096;
// Dropping a block instead of one line keeps the front erase rare: the list reaches 4097 entries,
// falls to 3073, and then takes another 1024 pushes before the next erase.
constexpr std::size_t kLocationsDrop = 1024;

// True when [off, off + len) lies within `size`, computed without overflow.
bool Fits(std::size_t off, std::size_t len, std::size_t size) { return off <= size && len <= size - off; }

}  // namespace

// Dispatches one message by id. A case checks the payload length before it changes state, and a
// payload that is too short changes little or nothing. Cases that leave the switch by break reach
// MarkDecoded, even when the payload was rejected; ids without a case go to ApplyExtra and return
// without that mark.
void World::Apply(u32 id, const std::vector<u8>& p) {
  const std::size_t n = p.size();
  switch (id) {
    case 18:
      if (n >= 5016) {
        WorldObject o;
        o.kind = 5;
        // A known ownId_ wins over the id in the payload, so the player's record stays under the
        // key that the other cases compare with.
        o.id = ownId_ != 0 ? ownId_ : Word(p, 132);
        o.record.assign(p.begin() + 4, p.end());
        u32 oid = o.id;
        objects_[oid] = std::move(o);
        // Must follow the insert: KeptObject looks the object up to measure its record and returns
        // at once when it is missing.
        KeptObject(oid);
      }
      break;
    case 109:
      locations_.push_back(Hex(p.data(), std::min<std::size_t>(n, 64)));
      if (locations_.size() > kLocationsMax) locations_.erase(locations_.begin(), locations_.begin() + kLocationsDrop);
      break;
    case 111:
      if (n >= 192) ApplyOwnShip(p);
      break;
    case 115:
      if (n >= 8) {
        WorldObject o;
        o.kind = Word(p, 0);
        o.id = Word(p, 4);
        o.record.assign(p.begin() + 8, p.end());
        u32 oid = o.id;
        // A full object replaces the old one, so a lift height stored for the earlier object must
        // not carry over.
        liftHeights_.erase(oid);
        objects_[oid] = std::move(o);
        KeptObject(oid);
      }
      break;
    case 116:
      if (n >= 8) PatchObject(p);
      break;
    case 119:
      // Rows count only after message 157 has opened the shop. The minimum of 1720 is exactly the
      // end of the first row read: 4 + 44 * 38 + 44.
      if (n >= 1720 && shop_.open) {
        shop_.rows.clear();
        shop_.rowsArrived = true;
        for (u32 s = 38; s <= 105; ++s) {
          std::size_t e = 4 + 44 * std::size_t(s);
          // A shorter page ends the loop at its last whole row, while an item word of 0 only skips
          // that row.
          if (e + 44 > n) break;
          u32 item = Word(p, e + 4);
          if (item == 0) continue;
          shop_.rows.push_back(ShopRow{s, item, Word(p, e + 32), Word(p, e + 36)});
        }
      }
      break;
    case 120:
      if (n >= 12) {
        // The block never shrinks and has at least 1536 bytes before a patch, so a patch may
        // arrive before any other. Both ranges are checked: the target inside the block and the
        // source inside the payload after its 12-byte head.
        if (charBlock_.size() < 1536) charBlock_.resize(1536, 0);
        std::size_t off = Word(p, 4), len = Word(p, 8);
        if (Fits(off, len, charBlock_.size()) && Fits(12, len, n) && len)
          std::memcpy(charBlock_.data() + off, p.data() + 12, len);
      }
      break;
    case 125:
      if (n >= 220 && (Word(p, 0) == 34 || Word(p, 0) == 35)) {
        u32 hand = Word(p, 0);
        // Hands 34 and 35 map to indexes 0 and 1; the check above keeps any other value from
        // indexing the array.
        Schematic& old = schematics_[hand - 34];
        Schematic s;
        s.present = Word(p, 136) != 0;
        s.hand = hand;
        s.w132 = Word(p, 132);
        s.item = Word(p, 136);
        s.w180 = Word(p, 180);
        // The schematic is built from scratch, so the serial has to be carried over from the old
        // one for readers to see a change.
        s.serial = old.serial + 1;
        for (u32 r = 0; r < 30; ++r) {
          std::size_t e = 220 + 44 * std::size_t(r);
          if (e + 44 > n) break;
          // A row is empty only when both words are 0. Kept rows store r + 2, so skipped rows
          // leave gaps in the numbers instead of shifting later rows.
          if (Word(p, e + 4) == 0 && Word(p, e + 36) == 0) continue;
          s.rows.push_back(SchRow{r + 2, Word(p, e + 4), Word(p, e + 24), Word(p, e + 32), Word(p, e + 36)});
        }
        old = std::move(s);
      }
      break;
    case 133:
      if (n >= 5) {
        u32 speakerId = Word(p, 0);
        std::string text = RawText(p, 4, n);
        std::string speaker;
        if (speakerId != 0) {
          speaker = NameOf(speakerId);
          if (speaker.empty()) speaker = std::to_string(speakerId);
        }
        // A line that TakeJobLine accepts goes no further: it enters neither the kept chat text
        // nor the chat list.
        if (TakeJobLine(text)) break;
        // Keeps the text as it arrived, before core::Rename is applied to the displayed line. A
        // speaker without a known name appears as its number, and speaker 0 as System.
        KeepChatText((speaker.empty() ? std::string("System") : speaker) + ": " + text);
        ChatLine line;
        line.number = nextChat_++;
        line.time = i64(std::time(nullptr));
        if (speakerId != 0) {
          line.kind = 0;
          line.own = speakerId == ownId_;
          line.speaker = core::Rename(speaker);
          line.text = core::Rename(text);
        } else {
          line.own = false;
          AddServerLine(line, text);
        }
        AddChat(std::move(line));
      }
      break;
    case 146:
      if (n >= 4) {
        balance_ = Word(p, 0);
        // Counts every accepted message, so a repeated balance of the same amount can still be
        // noticed.
        ++balanceCount_;
      }
      break;
    case 150:
      if (n >= 4) {
        trade_.open = true;
        trade_.partner = Word(p, 0);
        trade_.result = 0;
        ++trade_.serial;
      }
      break;
    case 151:
    case 152:
      trade_.open = false;
      // Message 151 gives result 1 and 152 gives result 2; message 150 sets it back to 0 when a
      // trade opens.
      trade_.result = id == 151 ? 1 : 2;
      ++trade_.serial;
      break;
    case 157:
      if (n >= 8) {
        // Starts from a fresh state so that rows and the arrival flag of the previous shop do not
        // show up in this one.
        shop_ = ShopState{};
        shop_.open = true;
        shop_.npc = Word(p, 0);
        shop_.word4 = Word(p, 4);
      }
      break;
    case 171:
      if (n >= 200) {
        u32 cid = Word(p, 0);
        // The record starts at payload byte 8, so offset 0 in a later 175 patch means the byte
        // that arrived here at 8.
        contactRecs_[cid].assign(p.begin() + 8, p.end());
        SpaceContact& c = contacts_[cid];
        c.standing = i32(Word(p, 4));
        ParseContact(cid);
        ++appeared_;
        KeptContact(cid);
      }
      break;
    case 172:
      if (n >= 4) {
        u32 cid = Word(p, 0);
        // A contact is spread over three maps and the age list; all four must let go of it
        // together.
        contacts_.erase(cid);
        contactRecs_.erase(cid);
        contactExt_.erase(cid);
        contactAges_.Drop(cid);
        ++gone_;
      }
      break;
    case 175:
      ++patched_;
      if (n >= 20) {
        u32 cid = Word(p, 0);
        auto rec = contactRecs_.find(cid);
        std::size_t off = Word(p, 12), len = Word(p, 16);
        // The patch has to lie inside the existing record, since 175 never grows one. The size
        // therefore stays the same and KeptContact need not be called again.
        if (rec == contactRecs_.end() || !Fits(20, len, n) || !Fits(off, len, rec->second.size())) break;
        if (len) std::memcpy(rec->second.data() + off, p.data() + 20, len);
        contacts_[cid].standing = i32(Word(p, 4));
        ParseContact(cid);
      }
      break;
    case 176:
      if (n >= 16) {
        u32 cid = Word(p, 0);
        std::size_t off = Word(p, 4), len = Word(p, 8);
        // The extension may grow, so the target is bounded by kFrameLimit instead of its present
        // size. This caps the resize below at 1048576 bytes.
        if (!Fits(16, len, n) || !Fits(off, len, kFrameLimit)) break;
        std::vector<u8>& ext = contactExt_[cid];
        if (ext.size() < off + len) ext.resize(off + len, 0);
        if (len) std::memcpy(ext.data() + off, p.data() + 16, len);
        // Extension bytes can come before the contact itself. They are then only stored, and
        // parsed when message 171 delivers the record.
        if (contacts_.count(cid)) ParseContact(cid);
        KeptContact(cid, false);
      }
      break;
    case 199:
      if (n >= 44) AddCombatRows(p);
      break;
    case 225:
      if (n >= 4) AddEventCode(Word(p, 0));
      break;
    case 245: ApplyPanel(p); break;
    case 278:
      if (n >= 8) ApplyFaction(p);
      break;
    case 296:
      if (n >= 8) status_ = Word(p, 4);
      break;
    case 317: {
      u32 planet = Word(p, 0);
      for (auto it = objects_.begin(); it != objects_.end();) {
        // The player's own object stays even when it matches. Records shorter than 16 bytes are
        // passed over because the compared word ends at byte 16.
        if (it->first != ownId_ && it->second.record.size() >= 16 && Word(it->second.record, 12) == planet) {
          objectAges_.Drop(it->first);
          liftHeights_.erase(it->first);
          it = objects_.erase(it);
        } else
          ++it;
      }
      break;
    }
    case 337:
      if (n >= 3552) ApplyOnline(p);
      break;
    default: ApplyExtra(id, p); return;
  }
  MarkDecoded(id);
}

// Stores the player's ship as a contact: the first 1144 bytes become its record and the rest its
// extension. A message of 1144 bytes or fewer leaves an earlier extension in place.
void World::ApplyOwnShip(const std::vector<u8>& p) {
  ownShip_ = Word(p, 0);
  std::size_t head = std::min<std::size_t>(p.size(), 1144);
  contactRecs_[ownShip_].assign(p.begin(), p.begin() + std::ptrdiff_t(head));
  if (p.size() > 1144) contactExt_[ownShip_].assign(p.begin() + 1144, p.end());
  // Only a new entry gets standing 5000; a standing already set for this contact survives.
  if (!contacts_.count(ownShip_)) contacts_[ownShip_].standing = 5000;
  ParseContact(ownShip_);
  KeptContact(ownShip_);
}

// Reports an object's size to the age list and removes the victims it names from both maps. The
// size counts the struct plus its record bytes, so it must be called again when a record changes
// length.
void World::KeptObject(u32 id, bool newest) {
  auto it = objects_.find(id);
  if (it == objects_.end()) return;
  const std::size_t bytes = sizeof(WorldObject) + it->second.record.size();
  objectAges_.Keep(id, bytes, newest, ownId_, [this](u32 victim) {
    objects_.erase(victim);
    liftHeights_.erase(victim);
  });
}

void World::EraseObject(u32 id) {
  objects_.erase(id);
  liftHeights_.erase(id);
  objectAges_.Drop(id);
}

// Counts the struct, record and extension together; either part may be missing. Victims leave all
// three maps.
void World::KeptContact(u32 id, bool newest) {
  std::size_t bytes = sizeof(SpaceContact);
  auto rec = contactRecs_.find(id);
  if (rec != contactRecs_.end()) bytes += rec->second.size();
  auto ext = contactExt_.find(id);
  if (ext != contactExt_.end()) bytes += ext->second.size();
  contactAges_.Keep(id, bytes, newest, ownShip_, [this](u32 victim) {
    contacts_.erase(victim);
    contactRecs_.erase(victim);
    contactExt_.erase(victim);
  });
}

// Op 11 removes the object and needs no patch header; ops 12 to 17 write bytes. The update count
// rises before the range checks, so a rejected patch counts too.
void World::PatchObject(const std::vector<u8>& p) {
  u32 op = Word(p, 0), oid = Word(p, 4);
  if (op == 11) {
    EraseObject(oid);
    return;
  }
  auto it = objects_.find(oid);
  if (it == objects_.end() || p.size() < 16) return;
  WorldObject& o = it->second;
  ++o.updates;
  std::size_t off = Word(p, 8), len = Word(p, 12);
  if (!Fits(16, len, p.size()) || op < 12 || op > 17) return;
  // A write from offset 0 that covers the whole record replaces it and may enlarge it: 120 bytes
  // over a 100-byte record leave 120. Other patches must fit, so 20 bytes at offset 90 of that
  // record are dropped.
  if (off == 0 && len >= o.record.size()) {
    o.record.assign(p.begin() + 16, p.begin() + 16 + std::ptrdiff_t(len));
    KeptObject(oid, false);
  } else if (Fits(off, len, o.record.size())) {
    if (len) std::memcpy(o.record.data() + off, p.data() + 16, len);
  }
}

void World::AddCombatRows(const std::vector<u8>& p) {
  double now = Now();
  // Reads whole 44-byte rows only: 100 bytes give two rows and the last 12 are ignored. All rows
  // of a message share one time, and their running numbers keep them apart.
  for (std::size_t k = 0; (k + 1) * 44 <= p.size(); ++k) {
    std::size_t b = 44 * k;
    CombatEvent e;
    e.number = ++combatCount_;
    e.time = now;
    e.kind = Word(p, b + 12);
    e.source = Word(p, b + 16);
    e.target = Word(p, b + 20);
    e.extra = {Word(p, b + 32), Word(p, b + 40), Word(p, b + 24)};
    combat_.push_back(e);
    // Trimmed per row so that one long message cannot grow the list.
    if (combat_.size() > 200) combat_.erase(combat_.begin(), combat_.begin() + 100);
  }
}

// Codes 47 to 49 also produce a training line, with 47 as index 0. Every code, these included,
// enters the list, which is cut from 65 entries to 33 while the numbers run on.
void World::AddEventCode(u32 code) {
  static const char* const kTraining[3] = {
      "Skill increased.",
      "You need more experience to train that skill (100 XP).",
      "You can't train that skill yet (it must be above 0 and below 120, and not locked).",
  };
  if (code >= 47 && code <= 49) {
    const char* text = kTraining[code - 47];
    AddSystemLine("Training", text);
    training_ = text;
    ++trainingCount_;
  }
  codes_.push_back(EventCode{++codeCount_, code});
  if (codes_.size() > 64) codes_.erase(codes_.begin(), codes_.begin() + 32);
}

void World::ApplyFaction(const std::vector<u8>& p) {
  const std::size_t n = p.size();
  u32 kind = Word(p, 0), slot = Word(p, 4);
  // The slot limit guards the index into factions_. A valid record is replaced whole, and kind 3
  // resets the same slot.
  if (kind == 2 && slot <= 3 && n >= 2576) {
    FacRec f;
    f.valid = true;
    f.slot = slot;
    f.w8 = Word(p, 8);
    f.w296 = Word(p, 296);
    f.w2544 = Word(p, 2544);
    f.w2552 = Word(p, 2552);
    f.name = Text(p, 12, 64);
    f.text2 = Text(p, 300, 120);
    for (int i = 0; i < 5; ++i) {
      f.words[i] = Word(p, 420 + 4 * std::size_t(i));
      f.texts[i] = Text(p, 440 + 120 * std::size_t(i), 120);
    }
    for (int i = 0; i < 16; ++i) f.shorts[i] = Text(p, 1880 + 40 * std::size_t(i), 40);
    factions_[slot] = std::move(f);
  } else if (kind == 3 && slot <= 3) {
    factions_[slot] = FacRec{};
  } else if (kind == 29 && n >= 2568) {
    FacDossier d;
    d.slot = slot;
    d.serial = dossier_.serial + 1;
    for (int i = 0; i < 8; ++i) d.texts[i] = Text(p, 1544 + 128 * std::size_t(i), 128);
    dossier_ = std::move(d);
  } else if (kind == 4 && n >= 3056) {
    FacMembers m;
    m.header = Word(p, 12);
    m.serial = facMembers_.serial + 1;
    // Twenty rows of 152 bytes from byte 16 end at 3056, the size checked above. Rows with id 0
    // are skipped.
    for (std::size_t r = 0; r < 20; ++r) {
      std::size_t b = 16 + 152 * r;
      if (b + 4 > n || Word(p, b) == 0) continue;
      FacMember row;
      row.id = Word(p, b);
      row.w4 = Word(p, b + 4);
      row.w8 = Word(p, b + 8);
      row.name = Text(p, b + 32, 40);
      row.fullName = Text(p, b + 72, 40) + " " + Text(p, b + 112, 40);
      m.rows.push_back(std::move(row));
    }
    facMembers_ = std::move(m);
  }
}

// The page is stored by columns, not rows: 30 ids from byte 4, names from 124, short texts from
// 2524 and numbers from 3424. One index r must therefore be used for all four, even after an empty
// id was skipped.
void World::ApplyOnline(const std::vector<u8>& p) {
  const std::size_t n = p.size();
  OnlinePage page;
  page.first = Word(p, 0);
  page.w3544 = Word(p, 3544);
  page.w3548 = Word(p, 3548);
  page.serial = online_.serial + 1;
  for (std::size_t r = 0; r < 30; ++r) {
    if (8 + 4 * r > n) break;
    u32 rid = Word(p, 4 + 4 * r);
    if (rid == 0) continue;
    OnlineRow row;
    row.id = rid;
    row.name = Text(p, 124 + 80 * r, 79);
    row.shortText = Text(p, 2524 + 30 * r, 29);
    row.number = Word(p, 3424 + 4 * r);
    page.rows.push_back(std::move(row));
  }
  online_ = std::move(page);
}

}  // namespace net
