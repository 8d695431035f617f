/*
 * Turns parsed replies into data a panel can draw, without drawing or sending anything itself.
 * StarTable::Build reads the star items through Coord and SysId and indexes them by id in a hash
 * table that Find probes. CourseList needs a table already built, and uses Find to drop repeated
 * ids before it sorts by distance. DetailRow works apart from the table and builds one line of
 * text through the length-limited Add helpers.
 */
#include "ui/stations/SensorReply.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ui::lr {

namespace {

// The table keeps only the low bits of the hash, so the shift folds the better mixed high bits
// into them. The unsigned cast makes negative ids wrap in a defined way.
std::uint32_t Mix(std::int32_t id) {
  std::uint32_t h = static_cast<std::uint32_t>(id) * 0x9E3779B1u;
  return h ^ (h >> 15);
}

// Appends text, stopping once out holds more than cap bytes.
void Add(std::string& out, const char* text, std::size_t n, std::size_t cap) {
  if (out.size() > cap) return;
  // Lets out grow to cap + 1 bytes, so a reader can tell that text was cut. With cap 10 and 8
  // bytes in out, 5 more are trimmed to 3, and at 11 bytes later calls add nothing.
  out.append(text, std::min(n, cap + 1 - out.size()));
}

void Add(std::string& out, const std::string& text, std::size_t cap) { Add(out, text.data(), text.size(), cap); }

void AddInt(std::string& out, const net::Json& v, std::size_t cap) {
  // The longest 64-bit value has 20 characters with its sign, so 24 bytes are enough.
  char b[24];
  const int n = std::snprintf(b, sizeof b, "%" PRId64, net::JsonInt<std::int64_t>(v));
  Add(out, b, static_cast<std::size_t>(std::max(n, 0)), cap);
}

}  // namespace

double Coord(const net::Json& v) { return v.type == 2 && std::isfinite(v.num) ? v.num : 0; }

std::int32_t SysId(const net::Json& v) { return net::JsonInt<std::int32_t>(v); }

bool LabelId(const std::string& name, std::int32_t& id) {
  const char* a = name.data();
  const char* b = a + name.size();
  std::int32_t v = 0;
  const auto [end, err] = std::from_chars(a, b, v, 10);
  // Trailing text, an empty name, a leading space or '+' and an out-of-range number all fail here,
  // and id then keeps its old value.
  if (err != std::errc() || end != b) return false;
  id = v;
  return true;
}

bool CatalogueLike(const std::string& name) {
  if (name.rfind("NN ", 0) == 0 || name.rfind("Gl ", 0) == 0 || name.rfind("GJ ", 0) == 0) return true;
  // Digits need not be adjacent: "A1 B2 C3" counts as three.
  int digits = 0;
  for (char c : name)
    if (c >= '0' && c <= '9' && ++digits >= 3) return true;
  return false;
}

void StarTable::Build(const net::Json& list) {
  static const std::vector<net::Json> kNone;
  const std::vector<net::Json>& items = list.type == 4 ? list.items : kNone;
  stars.clear();
  // A power of two, so that a mask can replace the modulo, and at least twice the item count, so
  // that free slots remain to end every probe. 20 items give 64 slots.
  std::size_t cap = 16;
  while (cap < items.size() * 2) cap *= 2;
  slots_.assign(cap, -1);  // within the capacity of earlier frames: no allocation
  const std::size_t mask = slots_.size() - 1;
  for (const net::Json& it : items) {
    StarPoint p;
    p.x = Coord(it[0]);
    p.z = Coord(it[1]);
    p.id = SysId(it[2]);
    std::size_t h = Mix(p.id) & mask;
    while (slots_[h] >= 0 && stars[static_cast<std::size_t>(slots_[h])].id != p.id) h = (h + 1) & mask;
    // The first star of an id keeps the slot. Later ones still go into stars, but Find never
    // returns them.
    if (slots_[h] < 0) slots_[h] = static_cast<std::int32_t>(stars.size());
    stars.push_back(p);
  }
}

int StarTable::Find(std::int32_t id) const {
  // Before the first Build there are no slots, and the mask would wrap round.
  if (slots_.empty()) return -1;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t h = Mix(id) & mask;; h = (h + 1) & mask) {
    const std::int32_t i = slots_[h];
    if (i < 0) return -1;
    if (stars[static_cast<std::size_t>(i)].id == id) return i;
  }
}

void CourseList(const StarTable& table, std::int32_t here, const std::map<std::int32_t, std::string>& names,
                std::vector<E>& out) {
  out.clear();
  for (std::size_t i = 0; i < table.stars.size(); ++i) {
    const StarPoint& s = table.stars[i];
    // Find returns the first index of an id, so any other index is a repeat.
    if (s.id == here || table.Find(s.id) != static_cast<int>(i)) continue;
    const auto it = names.find(s.id);
    if (it == names.end() || it->second.empty()) continue;
    out.push_back(E{s.id, &it->second, std::hypot(s.x, s.z)});
  }
  // Coord has already replaced non-finite positions by 0, which keeps this order valid for
  // std::sort.
  std::sort(out.begin(), out.end(), [](const E& a, const E& b) { return a.dist < b.dist; });
}

void DetailRow(const char* key, const net::Json& v, std::size_t cap, std::string& out) {
  out.clear();
  Add(out, key, std::strlen(key), cap);
  Add(out, ": ", 2, cap);
  if (v.type == 3) {
    Add(out, v.s, cap);
  } else if (v.type == 4) {
    // Leaves the loop once out is over cap, so a long array costs no more than the text that fits.
    for (std::size_t i = 0; i < v.items.size() && out.size() <= cap; ++i) {
      if (i) Add(out, ", ", 2, cap);
      const net::Json& it = v.items[i];
      if (it.type == 5)
        Add(out, it["name"].str(), cap);
      else if (it.type == 3)
        Add(out, it.s, cap);
      else
        AddInt(out, it, cap);
    }
  } else {
    AddInt(out, v, cap);
  }
}

}  // namespace ui::lr
