/*
 * Turns the gear file and the job board's records from text into structs, and the loadout back
 * into text, holding out-of-range numbers at limits instead of failing. ReadGear and GearText
 * share one fixed order of eleven numbers, so a change to one needs the same change in the other.
 * ParseBoard sorts the records that SplitFields cuts, and the helpers after it turn single fields
 * into numbers, labels, durations and icon words. No function keeps state between calls, apart
 * from constant tables.
 */
#include "ui/panels/GearJobs.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "render/people/Gear.h"

namespace ui {

namespace {

bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// One integer as scanf's "%d" takes it at *at (white space first); false when none stands there. Values beyond
// the int range are held at its ends.
bool NextInt(std::string_view s, std::size_t* at, int* out) {
  // Works on a copy of the position, so a failed read leaves both *at and *out as they were.
  std::size_t i = *at;
  while (i < s.size() && Space(s[i])) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i >= s.size() || !Digit(s[i])) return false;
  long long v = 0;
  // Stopping the growth past INT_MAX keeps v at or below 21474836479, well inside long long, while
  // the loop still consumes the remaining digits so that the next read starts after the whole
  // number.
  for (; i < s.size() && Digit(s[i]); ++i)
    if (v <= INT_MAX) v = v * 10 + (s[i] - '0');  // past INT_MAX it is clamped anyway
  if (neg) v = -v;
  *out = static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
  *at = i;
  return true;
}

// Any negative tier becomes -1, the mark for no weapon, and anything above 4 becomes 4: -3 gives
// -1, 7 gives 4.
int Tier(int v) { return v < 0 ? -1 : std::min(v, 4); }

bool Starts(const std::string& s, const char* word) { return s.rfind(word, 0) == 0; }

}  // namespace

bool ReadGear(std::string_view text, render::Loadout& loadout) {
  // With fewer than ten numbers read these defaults are discarded, so the one that can reach the
  // loadout is the last: a file of ten numbers gets fromInventory set.
  int v[11] = {1, 0, 0, -1, -1, -1, 1, 0, 0, 0, 1};
  int n = 0;
  std::size_t at = 0;
  while (n < 11 && NextInt(text, &at, &v[n])) ++n;
  if (n < 10) return false;
  loadout.garb = static_cast<std::uint8_t>(std::clamp(v[0], 0, 2));
  loadout.independent = v[1] != 0;
  loadout.rank = std::clamp(v[2], 0, 15);
  loadout.large = Tier(v[3]);
  loadout.medium = Tier(v[4]);
  loadout.small = Tier(v[5]);
  loadout.belt = v[6] != 0;
  loadout.backpack = v[7] != 0;
  loadout.shield = v[8] != 0;
  loadout.civ = std::clamp(v[9], 0, 2);
  loadout.fromInventory = v[10] != 0;
  return true;
}

std::string GearText(const render::Loadout& l) {
  // Eleven ints of at most 11 characters, ten blanks, the newline and the terminator need 133
  // bytes, so the line fits.
  char line[160];
  std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d %d %d %d %d\n", l.garb, l.independent ? 1 : 0, l.rank, l.large,
                l.medium, l.small, l.belt ? 1 : 0, l.backpack ? 1 : 0, l.shield ? 1 : 0, l.civ,
                l.fromInventory ? 1 : 0);
  return std::string(line) + kGearComment + "\n";
}

bool WriteGear(const std::string& path, const render::Loadout& loadout) {
  const std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  const std::string text = GearText(loadout);
  // The flush brings buffered write errors to light here, before the rename can replace the old
  // file.
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
  // The close runs even after a failed write, to release the handle, and its own failure counts
  // too.
  if (std::fclose(f) != 0) ok = false;
  if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

void GearFromInventory(const std::vector<net::InvSlot>& inventory, render::Loadout& l) {
  // Cleared first, because the loop below only fills in what it finds; garb, rank, belt and the
  // other fields keep their values.
  l.large = l.medium = l.small = -1;
  l.makerLarge = l.makerMedium = l.makerSmall = -1;
  l.shield = false;
  l.backpack = false;
  for (const net::InvSlot& s : inventory) {
    if (s.item == 0) continue;
    if (render::IsShieldItem(s.item)) l.shield = true;
    if (s.w12 != 0) l.backpack = true;
    // Items in these two slots still count for the shield and backpack tests above but give no
    // weapon tier, so this test has to stay below those two.
    if (s.slot == 34 || s.slot == 35) continue;
    render::ItemWeapon w;
    // Preset before the call, so this maker stands if WeaponForItem sets none.
    w.maker = 10;
    if (!render::WeaponForItem(s.item, &w)) continue;
    std::int32_t* tier = w.cls == 2 ? &l.large : w.cls == 1 ? &l.medium : &l.small;
    std::int32_t* maker = w.cls == 2 ? &l.makerLarge : w.cls == 1 ? &l.makerMedium : &l.makerSmall;
    // The first weapon of a class in inventory order keeps the place; later ones of that class are
    // passed over.
    if (*tier != -1) continue;
    *tier = w.tier;
    *maker = w.maker;
  }
}

// "A|12||x" gives "A", "12", "" and "x". An empty body still gives one empty field, which is why
// ParseBoard may read f[0] untested.
std::vector<std::string> SplitFields(const std::string& body) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t bar = body.find('|', from);
    out.push_back(body.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  return out;
}

JobBoardView ParseBoard(const std::vector<std::string>& bodies) {
  JobBoardView v;
  for (const std::string& body : bodies) {
    JobFields f = SplitFields(body);
    // This refers into f, which some branches move away, so kind must not be read after a move.
    const std::string& kind = f[0];
    // Kinds are matched by their first letter, and records of other kinds are dropped.
    if (Starts(kind, "A")) {
      v.rows.push_back(std::move(f));
    } else if (Starts(kind, "B")) {
      v.contracts.push_back(std::move(f));
    } else if (Starts(kind, "E")) {
      v.notice = f.size() > 1 ? f[1] : std::string();
    } else if (Starts(kind, "H")) {
      v.header = f.size() > 1 ? f[1] : std::string();
      // "H|Board|Sol" becomes "Board (Sol)".
      if (f.size() > 2) v.header += " (" + f[2] + ")";
    } else if (Starts(kind, "Z")) {
      v.record = std::move(f);
    }
  }
  return v;
}

const JobType& TypeOf(const std::string& letter) {
  static const JobType kMining{"MINING", {1.0f, 0.75f, 0.35f, 1.0f}};
  static const JobType kNpc{"NPC COLONY", {0.55f, 0.9f, 0.55f, 1.0f}};
  static const JobType kTrade{"TRADE", {0.85f, 0.85f, 0.85f, 1.0f}};
  static const JobType kColony{"COLONY", {0.9f, 0.6f, 1.0f, 1.0f}};
  static const JobType kStation{"STATION", {0.55f, 0.8f, 1.0f, 1.0f}};
  // Only the first character decides; an empty or unknown letter falls to TRADE. The result refers
  // to a static object, so callers may keep it.
  switch (letter.empty() ? '\0' : letter[0]) {
    case 'M': return kMining;
    case 'N': return kNpc;
    case 'P': return kColony;
    case 'S': return kStation;
    default: return kTrade;
  }
}

std::string GoodFamily(const std::string& name) {
  std::string n = name;
  for (char& c : n)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  static const struct {
    const char* part;
    const char* family;
  } kFamilies[] = {
      {"antimatter", "antimatter"}, {"antitrit", "antimatter"}, {"trycene", "crystal"}, {"ore", "ore"},
      {"metal", "material"},        {"food", "food"},           {"cloth", "clothing"},  {"electr", "electronics"},
      {"pharma", "medicine"},       {"stim", "medicine"},       {"tritium", "fuel"},    {"weapon", "weapon"},
  };
  // The first matching row wins, so the order of the table matters: "Trycene ore" gives crystal
  // because that row stands before "ore".
  for (const auto& f : kFamilies)
    if (n.find(f.part) != std::string::npos) return f.family;
  return "cargo";
}

std::string Dur(std::int64_t seconds) {
  // The magnitude in 64 unsigned bits: the most negative value has none in the signed range.
  const std::uint64_t n = seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
  const char* late = seconds < 0 ? "LATE " : "";
  char text[48];
  // Below an hour minutes and seconds are shown, from there hours and minutes with the seconds
  // dropped: 3599 gives "59m 59s", 3661 gives "1h 01m".
  if (n < 3600)
    std::snprintf(text, sizeof text, "%s%llum %02llus", late, static_cast<unsigned long long>(n / 60),
                  static_cast<unsigned long long>(n % 60));
  else
    std::snprintf(text, sizeof text, "%s%lluh %02llum", late, static_cast<unsigned long long>(n / 3600),
                  static_cast<unsigned long long>((n / 60) % 60));
  return text;
}

std::int64_t FieldInt(const std::string& field) {
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(field.c_str(), &end, 10);
  // No digits were consumed, so the field has no leading number; "12abc" does and gives 12.
  if (end == field.c_str()) return 0;
  return v;  // strtoll holds out-of-range values at LLONG_MIN / LLONG_MAX
}

double FieldNumber(const std::string& field) {
  char* end = nullptr;
  const double v = std::strtod(field.c_str(), &end);
  if (end == field.c_str() || !std::isfinite(v)) return 0;
  return v;
}

std::int64_t SubClamped(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (!__builtin_sub_overflow(a, b, &r)) return r;
  // Subtracting a negative b can only overflow upwards, a positive one only downwards.
  return b < 0 ? INT64_MAX : INT64_MIN;
}

std::string CommandSafe(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return out;
}

}  // namespace ui
