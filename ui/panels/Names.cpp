/*
 * Turns the text of the name tables into maps keyed by id and answers lookups from them. LoadNames
 * reads each file whole into one buffer and passes it to a row reader, which takes lines through
 * NextLine, cuts them at tabs and skips rows with too few tabs or an id that does not fit.
 * ReadItemNames, ReadItems and ReadComponents write into the same name map, so the order of the
 * calls decides which name an id keeps. ReadIcons ignores line ends and takes numbers three at a
 * time through Scan.
 */
#include "ui/panels/Names.h"

#include <climits>
#include <cstdio>

namespace ui {

namespace {

constexpr std::string_view::size_type kNone = std::string_view::npos;

bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// The next line as a read into a buffer of `cap` bytes gives it: at most cap - 1 bytes, ending after a line
// feed, so a longer line comes in pieces.
bool NextLine(std::string_view& rest, std::size_t cap, std::string_view& line) {
  if (rest.empty()) return false;
  // The cap must be at least 2: with 1 the piece would be empty and the callers' loops would not
  // end. With a cap of 512, a line of 600 bytes comes as 511 and then 89, and the second piece is
  // parsed as a row of its own.
  std::size_t n = rest.size() < cap - 1 ? rest.size() : cap - 1;
  std::size_t lf = rest.substr(0, n).find('\n');
  if (lf != kNone) n = lf + 1;
  line = rest.substr(0, n);
  rest.remove_prefix(n);
  return true;
}

// Tabs and blanks stay, so "5 TAB" still counts as a row, with an empty name.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// An unsigned decimal after leading white space, 0 without digits; false when it does not fit 32 bits.
bool Unsigned(std::string_view s, std::uint32_t& out) {
  std::size_t i = 0;
  while (i < s.size() && Space(s[i])) ++i;
  std::uint64_t v = 0;
  for (; i < s.size() && Digit(s[i]); ++i) {
    v = v * 10 + static_cast<unsigned>(s[i] - '0');
    // Checking after each digit keeps the 64-bit value from overflowing. 4294967296 is refused and
    // out stays untouched.
    if (v > UINT32_MAX) return false;
  }
  out = static_cast<std::uint32_t>(v);
  return true;
}

// A signed decimal at the start (after white space), 0 without digits, clamped to the int range.
int Signed(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && Space(s[i])) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  std::int64_t v = 0;
  for (; i < s.size() && Digit(s[i]); ++i) {
    v = v * 10 + (s[i] - '0');
    // The clamp stops one above INT_MAX so that -2147483648 can still be reached; a positive value
    // is cut to INT_MAX below.
    if (v > static_cast<std::int64_t>(INT_MAX) + 1) v = static_cast<std::int64_t>(INT_MAX) + 1;
  }
  if (neg) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  return static_cast<int>(v);
}

// One white-space separated number as a formatted read gives it (sign, digits), saturated to 64 bits; false
// when the text holds no number there.
bool Scan(std::string_view& s, std::int64_t& out) {
  std::size_t i = 0;
  while (i < s.size() && Space(s[i])) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  // On failure s is not advanced.
  if (i >= s.size() || !Digit(s[i])) return false;
  std::int64_t v = 0;
  constexpr std::int64_t kCap = INT64_C(1) << 40;  // far beyond every valid field
  for (; i < s.size() && Digit(s[i]); ++i) {
    v = v * 10 + (s[i] - '0');
    // The clamped value still exceeds UINT32_MAX and the cell count, so ReadIcons rejects it in
    // either field.
    if (v > kCap) v = kCap;
  }
  out = neg ? -v : v;
  s.remove_prefix(i);
  return true;
}

}  // namespace

void ReadItemNames(std::string_view text, std::map<std::uint32_t, std::string>& names) {
  std::string_view line;
  while (NextLine(text, 512, line)) {
    line = Trim(line);
    std::size_t tab = line.find('\t');
    if (tab == kNone) continue;
    std::uint32_t id = 0;
    if (!Unsigned(line.substr(0, tab), id)) continue;
    names[id] = std::string(line.substr(tab + 1));
  }
}

void ReadItems(std::string_view text, std::map<std::uint32_t, std::string>& names,
               std::map<std::uint32_t, std::string>& families) {
  std::string_view line;
  while (NextLine(text, 400, line)) {
    // NextLine gives at least one byte, so the first character can be read here, but Trim may
    // leave the line empty.
    if (line[0] == '#') continue;
    line = Trim(line);
    std::size_t t1 = line.find('\t');
    if (t1 == kNone) continue;
    std::size_t t2 = line.find('\t', t1 + 1);
    if (t2 == kNone) continue;
    std::uint32_t id = 0;
    if (!Unsigned(line.substr(0, t1), id)) continue;
    // For "12 TAB food TAB Bread", t1 is 2 and t2 is 7, so the family is the 4 characters from
    // position 3.
    families[id] = std::string(line.substr(t1 + 1, t2 - t1 - 1));
    names[id] = std::string(line.substr(t2 + 1));
  }
}

void ReadComponents(std::string_view text, std::map<std::uint32_t, GamePanels::Comp>& comps,
                    std::map<std::uint32_t, std::string>& names) {
  std::string_view line;
  while (NextLine(text, 300, line)) {
    if (line[0] == '#') continue;
    line = Trim(line);
    std::size_t t1 = line.find('\t');
    if (t1 == kNone) continue;
    std::size_t t2 = line.find('\t', t1 + 1);
    if (t2 == kNone) continue;
    std::size_t t3 = line.find('\t', t2 + 1);
    if (t3 == kNone) continue;
    std::uint32_t id = 0;
    if (!Unsigned(line.substr(0, t1), id)) continue;
    GamePanels::Comp c;
    c.family = std::string(line.substr(t1 + 1, t2 - t1 - 1));
    c.grade = Signed(line.substr(t2 + 1, t3 - t2 - 1));
    c.name = std::string(line.substr(t3 + 1));
    // The name is copied before the move below empties c.
    names[id] = c.name;
    comps[id] = std::move(c);
  }
}

void ReadMissions(std::string_view text, std::multimap<std::uint32_t, GamePanels::MissionInfo>& missions) {
  std::string_view line;
  while (NextLine(text, 600, line)) {
    line = Trim(line);
    std::size_t t1 = line.find('\t');
    if (t1 == kNone) continue;
    std::size_t t2 = line.find('\t', t1 + 1);
    if (t2 == kNone) continue;
    std::size_t t3 = line.find('\t', t2 + 1);
    if (t3 == kNone) continue;
    std::uint32_t key = 0;
    GamePanels::MissionInfo m;
    if (!Unsigned(line.substr(0, t1), key) || !Unsigned(line.substr(t2 + 1, t3 - t2 - 1), m.number)) continue;
    m.title = std::string(line.substr(t1 + 1, t2 - t1 - 1));
    m.text = std::string(line.substr(t3 + 1));
    missions.emplace(key, std::move(m));  // after the rows of the same key
  }
}

void ReadIcons(std::string_view text, IconCells& cells) {
  std::int64_t id = 0, cell = 0, flag = 0;
  while (Scan(text, id) && Scan(text, cell) && Scan(text, flag)) {
    // All three numbers are already consumed, so skipping the record keeps the next one aligned.
    if (id < 0 || id > UINT32_MAX) continue;
    const auto key = static_cast<std::uint32_t>(id);
    // 16 x 19 gives 304 cells, so 0 to 303 are valid.
    if (cell < 0 || cell >= kIconCols * kIconRows) {
      cells.erase(key);  // no cell of the picture
      continue;
    }
    cells[key] = {static_cast<int>(cell), flag != 0 ? 1 : 0};
  }
}

bool ReadFile(const std::string& path, std::string& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  // Cleared only once the file is open, so after a failed open the buffer still holds the previous
  // text.
  out.clear();
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return true;
}

// The directory is joined as it stands and must end with a separator. Without item_names.txt no
// other table is read. A second call replaces names but adds the mission rows again.
void GamePanels::LoadNames(const std::string& dir) {
  dataDir = dir;
  std::string text;
  if (!ReadFile(dir + "item_names.txt", text)) return;
  ReadItemNames(text, itemNames);
  if (ReadFile(dir + "items.txt", text)) ReadItems(text, itemNames, itemFamily);
  if (ReadFile(dir + "components.txt", text)) ReadComponents(text, comps, itemNames);
  if (ReadFile(dir + "missions_info.txt", text)) ReadMissions(text, missions);
}

std::string GamePanels::Item(std::uint32_t id) const {
  auto it = itemNames.find(id);
  char tail[24];
  // The longest tail, " (4294967295)", takes 13 characters and the terminator.
  std::snprintf(tail, sizeof tail, " (%u)", id);
  return (it != itemNames.end() ? it->second : std::string("item")) + tail;
}

const std::string& GamePanels::Family(std::uint32_t id) const {
  // Static, so that the returned reference outlives the call.
  static const std::string none;
  auto it = itemFamily.find(id);
  return it != itemFamily.end() ? it->second : none;
}

}  // namespace ui
