/*
 * Reads a ship record held as raw bytes at fixed offsets, derives percentages and colours from it,
 * and scans chat lines for engineering news. Reads pass through Record::U, which checks the
 * bounds, so the derived values work on a short record too, with 0 for what lies beyond its end.
 * Report keeps its state from one line to the next, so the order of the lines decides the result.
 * The demo functions write the same offsets through Put and PutF.
 */
#include "ui/stations/EngineeringRecord.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ui::eng {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The first place of pattern in s at or after `from`: a byte search for the pattern's byte at `key` (one that is
// rare in chat text), then a comparison of the whole pattern.
std::size_t Find(std::string_view s, std::string_view pattern, std::size_t key, std::size_t from = 0) {
  // The size test comes first, so the subtraction after it can't wrap.
  if (s.size() < pattern.size() || from > s.size() - pattern.size()) return kNone;
  const char* base = s.data();
  const std::size_t last = s.size() - pattern.size() + key;  // the last place the key byte can stand
  for (std::size_t i = from + key; i <= last;) {
    const void* hit = std::memchr(base + i, pattern[key], last - i + 1);
    if (!hit) return kNone;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
    if (std::memcmp(base + at - key, pattern.data(), pattern.size()) == 0) return at - key;
    i = at + 1;
  }
  return kNone;
}

// The last "] " of s, or kNone.
std::size_t LastTag(std::string_view s) {
  std::size_t at = Find(s, "] ", 0);
  // Restarting at at + 1 is enough to make progress, and the last hit stays in at when the search
  // ends.
  for (std::size_t next = at; next != kNone; next = Find(s, "] ", 0, at + 1)) at = next;
  return at;
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void Put(std::vector<std::uint8_t>& r, std::size_t off, std::uint32_t v) {
  // Testing off first keeps the subtraction from wrapping. A word that would cross the end is
  // dropped whole, never written in part.
  if (off > r.size() || r.size() - off < 4) return;
  for (int i = 0; i < 4; ++i) r[off + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

void PutF(std::vector<std::uint8_t>& r, std::size_t off, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  Put(r, off, v);
}

// The rows must number kSysCount: with fewer, the rest would be zeroed entries with a null name,
// and SysOf(0) would return one.
const Sys kSys[kSysCount] = {
    {1, "AMR-A", "Main reactor"},
    {2, "AFE-A", "Stbd fusion engine"},
    {3, "AFE-A", "Port fusion engine"},
    {4, "AFG-A", "Stbd aux generator"},
    {5, "AFG-A", "Port aux generator"},
    {6, "AHD-A", "Hyperdrive"},
    {23, "ASG-A", "Fwd shields"},
    {24, "ASG-A", "Stbd shields"},
    {25, "ASG-A", "Aft shields"},
    {26, "ASG-A", "Port shields"},
    {29, "ATP-1", "Teleporter 1"},
    {31, "ATB-1", "Fwd tractor beam"},
    {32, "ATB-1", "Aft tractor beam"},
    {33, "COMP J-1", "Main computer"},
    {35, "SNS", "Sensors"},
    {36, "COM", "Comms"},
    {37, "ALS-A", "Life support"},
};

const Sys* SysOf(int slot) {
  for (const Sys& s : kSys)
    if (s.slot == slot) return &s;
  return nullptr;
}

std::uint32_t Record::U(std::size_t off) const {
  // Has looks only at the size, so a null data pointer needs its own test.
  if (!data || !Has(off)) return 0;
  const std::uint8_t* p = data + off;
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

float Record::F(std::size_t off) const {
  const std::uint32_t v = U(off);
  float f;
  std::memcpy(&f, &v, 4);
  // Turning NaN and infinity into 0 here keeps them out of the divisions and clamps of the derived
  // values.
  return std::isfinite(f) ? f : 0.0f;
}

std::size_t Record::At(int slot, int word) {
  // Slot 23, word 4 is 340 + 64 * 23 + 16 = 1828. A negative slot would wrap to a huge offset, so
  // SlotU and SlotF test for it before calling.
  return kSlotBase + kSlotSize * static_cast<std::size_t>(slot) + 4 * static_cast<std::size_t>(word);
}

bool Fitted(const Record& r, int slot) { return slot >= 0 && r.SlotU(slot, kFitted) != 0; }

// Percentage left after damage, not clamped here. Slots 23 to 28 ignore damage, and slots 1 to 5
// measure it against 100 whatever kScale holds. The others use a positive kScale, so damage 10 on
// scale 50 gives 80.
double Integrity(const Record& r, int slot) {
  if (slot >= 23 && slot <= 28) return 100;
  double m = 100;
  if (slot < 1 || slot > 5) {
    const double scale = r.SlotF(slot, kScale);
    if (scale > 0) m = scale;
  }
  return 100 - r.SlotF(slot, kDamage) / m * 100;
}

double Value(const Record& r, int slot) {
  // The condition word of slot 0 is ignored, which leaves the same figure as Hull.
  const double condition = slot == 0 ? 100 : r.SlotF(slot, kCondition);
  return std::clamp(std::min(condition, Integrity(r, slot)), 0.0, 100.0);
}

// From 99.5 up, RoundInt gives 100, so a system that would show as 100 does not count as damaged.
bool Damaged(const Record& r, int slot) { return Fitted(r, slot) && Value(r, slot) < 99.5; }

double Hull(const Record& r) {
  const double scale = r.SlotF(0, kScale);
  const double m = scale > 0 ? scale : 100;
  return std::clamp(100 - r.SlotF(0, kDamage) / m * 100, 0.0, 100.0);
}

std::uint32_t ValueColour(double v) { return v >= 70 ? 0x3ddc84 : v >= 35 ? 0xf3b02b : 0xff4d4d; }

// The remainder is taken while the word is unsigned, so the result is 0 to 2 for any content.
int Mode(const Record& r) { return static_cast<int>(r.U(68) % 3); }

// Only the record's end limits id from above: id 11 would land on offset 68, the word that Mode
// reads.
float Fraction(const Record& r, int id) { return id < 0 ? 0 : r.F(24 + 4 * static_cast<std::size_t>(id)); }

std::int32_t Refit(const Record& r) { return r.I(144); }

int RoundInt(double v) {
  // NaN is the one value unequal to itself. It and the range ends are handled first because lround
  // and the cast have no usable result for them.
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(std::lround(v));
}

// A line without either marker changes nothing. Otherwise text is replaced, while heat and
// powerEnd keep their earlier values unless this line speaks of them. The view in text is valid
// only as long as the caller's line.
void Report::Line(std::int64_t time, std::string_view s) {
  if (Find(s, "ENGINEERING", 2) == kNone && Find(s, "Engineering:", 11) == kNone) return;
  text = s;
  const std::size_t tag = LastTag(s);
  // Only a tag closing within the first 8 bytes is cut; a later "] " belongs to the message.
  if (tag != kNone && tag < 8) text = s.substr(tag + 2);

  std::size_t p = Find(s, "core heat ", 5);
  if (p == kNone) p = Find(s, "Core heat ", 0);
  if (p == kNone) p = Find(s, "core temperature critical (", 26);
  if (p != kNone) {
    std::size_t from = p + 10;
    // An arrow close behind means old and new value, and the new one counts: in "core heat 74 ->
    // 34" the arrow is at p + 13, so reading starts at the 34.
    const std::size_t arrow = Find(s, "-> ", 1, p);
    if (arrow != kNone && arrow < p + 24) from = arrow + 3;
    while (from < s.size() && !Digit(s[from])) ++from;
    if (from < s.size()) {
      long long v = 0;  // any number of digits: it stops at the int range
      for (; from < s.size() && Digit(s[from]); ++from) v = std::min<long long>(v * 10 + (s[from] - '0'), INT_MAX);
      heat = static_cast<int>(v);
    }
  }
  // Counted from the line's own time, so rescanning old lines gives the same end. It is set before
  // the reset below, so a line holding both phrases leaves power off.
  if (Find(s, "EMERGENCY POWER - reactor", 16) != kNone) powerEnd = static_cast<double>(time) + 30;
  // Only a power end can be reset.
  if (powerEnd != 0 &&
      (Find(s, "emergency power ended", 8) != kNone || Find(s, "OVERLOAD", 1) != kNone || Find(s, "SCRAM", 2) != kNone))
    powerEnd = 0;
}

int Remaining(double end, double now) {
  // Written in the negative so that NaN also gives 0.
  if (!(end > now)) return 0;
  const double d = end - now;
  return d >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(d);
}

std::size_t BreakLine(std::string_view text, std::size_t start, std::size_t* end) {
  constexpr std::size_t kWidth = 44;
  const std::size_t n = text.size();
  std::size_t e = n;
  if (start < n && n - start > kWidth) {
    // The search includes start + 44 itself, so a space right after 44 bytes still allows a full
    // piece. A space at or before start is refused, as it would give an empty piece.
    const std::size_t space = text.rfind(' ', start + kWidth);
    if (space != std::string_view::npos && space > start) {
      e = space;
    } else {
      e = start + kWidth;
      while (e > start && (static_cast<unsigned char>(text[e]) & 0xc0) == 0x80) --e;  // not inside a character
      if (e == start) e = start + kWidth;  // no character start at all: broken bytes
    }
  }
  if (start > n) start = n;
  if (e < start) e = start;
  *end = e;
  // For start < n the result is always greater than start, so a loop that feeds it back in ends.
  std::size_t next = e;
  while (next < n && text[next] == ' ') ++next;
  return next;
}

std::vector<std::uint8_t> DemoRecord() {
  std::vector<std::uint8_t> r(kDemoSize, 0);
  const auto word = [](int slot, int w) { return Record::At(slot, w); };
  for (int s = 0; s <= 6; ++s) Put(r, word(s, kFitted), static_cast<std::uint32_t>(100 + s));
  for (int s : {23, 24, 25, 26, 29, 31, 32, 33, 35, 36, 37, 46, 47})
    Put(r, word(s, kFitted), static_cast<std::uint32_t>(100 + s));
  // Fitted slots need a condition, since Value takes the minimum and would show 0 without one.
  // Slots 23 and 31 get lower ones below.
  for (int s : {24, 25, 26, 29, 32, 33, 35, 36, 37, 46, 47}) PutF(r, word(s, kCondition), 100);
  PutF(r, word(23, kCondition), 59);
  PutF(r, word(31, kCondition), 22);
  PutF(r, word(31, kDamage), 78);
  PutF(r, word(0, kScale), 100);
  PutF(r, word(0, kCondition), 100);
  PutF(r, word(0, kDamage), 18);
  for (int s = 1; s <= 5; ++s) {
    PutF(r, word(s, kScale), 100);
    PutF(r, word(s, kCondition), 100);
  }
  PutF(r, word(6, kCondition), 88);
  // Slot 6 has no scale, so damage counts against 100 and integrity is 88, equal to its condition.
  PutF(r, word(6, kDamage), 12);
  const struct {
    int id;
    float f;
  } kFractions[] = {{1, 1.0f}, {2, 1.0f}, {3, 1.0f}, {6, 0.6f}, {7, 1.0f}, {8, 1.0f}};
  for (const auto& a : kFractions) PutF(r, 24 + 4 * static_cast<std::size_t>(a.id), a.f);
  Put(r, 144, 74);
  PutF(r, word(46, kAmount), 199900);
  PutF(r, word(46, kScale), 200000);
  PutF(r, word(47, kAmount), 31000);
  PutF(r, word(47, kScale), 100000);
  return r;
}

void DemoChange(std::vector<std::uint8_t>& record, int action, int selected) {
  // A view of the same bytes; it stays valid because PutF never resizes the vector.
  const Record r{record.data(), record.size()};
  switch (action) {
    case 1:
      if (selected < 0 || selected > 48) return;
      // Minimum and maximum only ever improve a slot. Slot 31 of the demo record goes from damage
      // 78 and condition 22 to 40 and 60, so Value gives 60.
      PutF(record, Record::At(selected, kDamage), std::min(r.SlotF(selected, kDamage), 40.0f));
      PutF(record, Record::At(selected, kCondition), std::max(r.SlotF(selected, kCondition), 60.0f));
      break;
    case 3: PutF(record, Record::At(1, kScale), 125); break;
    case 5: PutF(record, Record::At(1, kScale), 0); break;
    // The first use takes hull damage from 18 to 3, and the floor stops further ones at 0.
    case 6: PutF(record, Record::At(0, kDamage), std::max(0.0f, r.SlotF(0, kDamage) - 15)); break;
    default: break;
  }
}

// The figures are fixed text, not read from the record. The wording matches what Report::Line
// searches for, so a change to either must keep the phrases alike.
bool DemoText(int action, int selected, char* out, std::size_t capacity) {
  const Sys* sys = SysOf(selected);
  const char* name = sys ? sys->name : "system";
  switch (action) {
    case 0: std::snprintf(out, capacity, "ENGINEERING: REPAIR NOW - all hands to the %s", name); return true;
    case 1: std::snprintf(out, capacity, "ENGINEERING: EMERGENCY PATCH on the %s - holding at 60%%", name); return true;
    case 2: std::snprintf(out, capacity, "Engineering: damage control on 3 system(s)"); return true;
    case 3:
      std::snprintf(out, capacity,
                    "ENGINEERING: EMERGENCY POWER - reactor at 125%% for 30s. Core heat 46 and rising - watch it!");
      return true;
    case 4:
      std::snprintf(out, capacity, "ENGINEERING: COOLANT FLUSH - core heat 74 -> 34 (2 charge(s) left)");
      return true;
    case 5:
      std::snprintf(out, capacity, "ENGINEERING: SCRAM - main reactor shut down, core heat 34 -> 0.");
      return true;
    case 6: std::snprintf(out, capacity, "ENGINEERING: HULL PATCH welded - hull damage 18%% -> 3%%"); return true;
    default: return false;
  }
}

}  // namespace ui::eng
