// The deck map's data: the plans the terminal service sends, the path finder on a plan, the route guidance, the
// placing of a plan on the canvas, the category table, and what replies and a new map page do. No Dear ImGui: the
// fuzz build takes this file as it stands.
#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/Log.h"
#include "net/TermLink.h"
#include "ui/windows/Terminal.h"

namespace ui {

namespace {

constexpr int kRing = 5;                // how far a position is moved onto a walkable tile
constexpr double kFar = 1'000'000'000;  // farther than any lift
constexpr double kScreenMax = 1e6;      // screen points are kept within this many pixels
constexpr std::size_t kGuideMax = 299;  // bytes of the guidance line
constexpr const char* kNoTarget =
    "Click a place on the map, pick one in Find, or click a name under the map for the nearest one. Double-click to "
    "run there.";

using std::int64_t;

std::atomic<std::uint64_t> g_deckSerial{0};  // the last serial a stored plan took

int Int(const net::Json& v) { return net::JsonInt<int>(v); }

bool Has(const net::Json& j, const char* key) {
  for (const auto& m : j.members)
    if (m.first == key) return true;
  return false;
}

// A run-length encoded row: digits count the next character (at most 5000), a count of 0 or none is one; the row is
// then cut or padded with spaces to w. Characters past w are never kept, so they are not made.
std::string DecodeRow(std::string_view text, int w) {
  std::string row;
  row.reserve(static_cast<std::size_t>(w));
  const std::size_t cap = static_cast<std::size_t>(w);
  int count = 0;
  for (const char ch : text) {
    if (row.size() >= cap) break;
    if (ch >= '0' && ch <= '9') {
      // Capping after each digit, not at the end, keeps a long run of digits from overflowing the
      // int: the largest value reached before the cap is 5000 * 10 + 9 = 50009.
      count = std::min(count * 10 + (ch - '0'), TermWindow::kDeckWidthMax);
      continue;
    }
    row.append(std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 1)), cap - row.size()), ch);
    count = 0;
  }
  row.resize(cap, ' ');
  return row;
}

// The tile at a 64-bit map position.
char TileAt(const TermWindow::Deck& d, int64_t x, int64_t z) {
  // The 64-bit difference cannot overflow however far apart the position and the plan's corner
  // lie. Positions outside the plan read as a space, which Walkable refuses, so callers need no
  // bounds test of their own.
  const int64_t r = z - d.z0;
  if (r < 0 || r >= d.height || r >= static_cast<int64_t>(d.rows.size())) return ' ';
  const std::string& row = d.rows[static_cast<std::size_t>(r)];
  const int64_t c = x - d.x0;
  if (c < 0 || c >= static_cast<int64_t>(row.size())) return ' ';
  return row[static_cast<std::size_t>(c)];
}

int ClampInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// The first `cap` bytes of text, cut at the last whole UTF-8 character.
void CutUtf8(std::string& text, std::size_t cap) {
  if (text.size() <= cap) return;
  std::size_t n = cap;
  // text[n] is the first byte to go; while it is a continuation byte the cut lies inside a
  // character and moves back. With a cap of 299 and a three-byte character at 298 to 300, n ends
  // at 298 and the character goes whole. Valid UTF-8 needs no more than three steps.
  for (int back = 0; back < 3 && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80; ++back) --n;
  text.resize(n);
}

// A text member as C code would print it with "%s": up to its first zero byte.
std::string_view Printed(const std::string& s) { return std::string_view(s.c_str()); }

std::string Number(int64_t v) { return std::to_string(v); }

}  // namespace

TermWindow::TermWindow() = default;
TermWindow::~TermWindow() = default;

float TermWindow::Coord(const net::Json& v) {
  if (v.type == 1) return v.b ? 1.0f : 0.0f;
  if (v.type != 2 || !std::isfinite(v.num)) return 0.0f;
  return static_cast<float>(std::clamp(v.num, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// Rounds down rather than toward zero, so -0.5 falls in tile -1 and not in tile 0. NaN is handled
// first because clamp would pass it on to a cast that is undefined for it.
int TermWindow::TileOf(float v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(
      std::clamp(std::floor(static_cast<double>(v)), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Moves each channel the given percentage of the way to the background: 0 keeps the colour, 100
// gives the background. Red 200 at 25 percent is (20000 + 25 * (6 - 200)) / 100 = 151. percent
// must stay within 0 to 100, or a channel can leave its byte.
std::uint32_t TermWindow::Mixed(std::uint32_t rgb, int percent) {
  static constexpr int kBack[3] = {6, 16, 29};  // the canvas background
  std::uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const int c = static_cast<int>((rgb >> (16 - 8 * i)) & 0xFF);
    const int m = (100 * c + percent * (kBack[i] - c)) / 100;
    out |= static_cast<std::uint32_t>(m) << (16 - 8 * i);
  }
  return out;
}

float TermWindow::Zoomed(float z, float wheel) {
  if (wheel == 0) return z;
  z *= wheel > 0 ? 1.2f : 0.8333333f;
  return std::clamp(z, 1.0f, 12.0f);
}

// ---- Plans ----

bool TermWindow::Deck::Walkable(char c) {
  switch (c) {
    case '.':
    case 'p':
    case 'd':
    case 'L':
    case 'f':
    case 'S': return true;
    default: return false;
  }
}

char TermWindow::Deck::At(int x, int z) const { return TileAt(*this, x, z); }

bool TermWindow::Deck::Walk(int x, int z) const { return Walkable(At(x, z)); }

bool TermWindow::Deck::SnapToWalkable(int& x, int& z) const {
  if (Walk(x, z)) return true;
  const auto open = [&](int64_t tx, int64_t tz) {
    if (tx < INT_MIN || tx > INT_MAX || tz < INT_MIN || tz > INT_MAX) return false;
    if (!Walkable(TileAt(*this, tx, tz))) return false;
    x = static_cast<int>(tx);
    z = static_cast<int>(tz);
    return true;
  };
  const int64_t cx = x, cz = z;
  // Searches square rings outward from 1 to kRing, so the first hit is on the nearest ring, though
  // a corner can win over a tile straight beside the centre: ring 1 begins with the corner at -1,
  // -1. cx and cz stay fixed because open overwrites x and z when it succeeds. If nothing is
  // found, x and z keep their values.
  for (int64_t r = 1; r <= kRing; ++r)
    for (int64_t i = -r; i <= r; ++i)
      if (open(cx + i, cz - r) || open(cx - r, cz + i) || open(cx + i, cz + r) || open(cx + r, cz + i)) return true;
  return false;
}

// Breadth-first search in four directions, so the result is a shortest walk. It holds both end
// tiles, which makes the number of steps its size less one, and is empty when an end has no
// walkable tile near or no way joins them. The ends are first moved onto walkable tiles, so the
// path may start beside the tile asked for.
TermWindow::Steps TermWindow::Deck::Path(int x1, int z1, int x2, int z2) const {
  Steps out;
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kDeckTilesMax) return out;
  // Every row must be as wide as the plan (as AddDeck makes them) for the tile index to hold.
  if (rows.size() < static_cast<std::size_t>(height)) return out;
  for (int r = 0; r < height; ++r)
    if (rows[static_cast<std::size_t>(r)].size() < static_cast<std::size_t>(width)) return out;
  if (!SnapToWalkable(x1, z1) || !SnapToWalkable(x2, z2)) return out;
  const int64_t c1 = int64_t(x1) - x0, r1 = int64_t(z1) - z0, c2 = int64_t(x2) - x0, r2 = int64_t(z2) - z0;
  if (c1 >= width || c2 >= width) return out;  // a longer row's tail: outside the plan

  // The search runs on a copy of the plan with a border of closed tiles, one byte per tile, so that a neighbour
  // is one step in the index and needs no bounds test. A tile reached is marked with the step that reached it (its
  // parent is one step back), which also closes it.
  enum : unsigned char { kClosed, kOpen, kFromLeft, kFromRight, kFromBelow, kFromAbove, kStart };
  // With a plan 3 wide and 2 high the stride is 5 and the grid has 20 cells; tile 0, 0 gets index
  // 6 and tile 2, 1 gets 13.
  const int64_t stride = int64_t(width) + 2;
  const std::size_t cells = static_cast<std::size_t>(stride * (int64_t(height) + 2));
  std::vector<unsigned char> grid(cells, kClosed);
  for (int r = 0; r < height; ++r) {
    const char* row = rows[static_cast<std::size_t>(r)].data();
    unsigned char* to = grid.data() + (r + 1) * stride + 1;
    for (int c = 0; c < width; ++c) to[c] = Walkable(row[c]) ? kOpen : kClosed;
  }
  const auto cell = [&](int64_t c, int64_t r) { return static_cast<std::size_t>((r + 1) * stride + c + 1); };
  const std::size_t start = cell(c1, r1), goal = cell(c2, r2), step = static_cast<std::size_t>(stride);
  unsigned char* g = grid.data();
  const std::unique_ptr<std::uint32_t[]> queue(new std::uint32_t[cells]);  // each tile enters at most once
  std::size_t head = 0, tail = 0;
  // When both ends are the same tile this mark also closes the goal, so the loop does not run and
  // the walk back returns that single tile.
  g[start] = kStart;
  queue[tail++] = static_cast<std::uint32_t>(start);
  const auto reach = [&](std::size_t i, unsigned char from) {
    if (g[i] != kOpen) return;
    g[i] = from;
    queue[tail++] = static_cast<std::uint32_t>(i);
  };
  while (head < tail && g[goal] == kOpen) {
    const std::size_t d = queue[head++];
    reach(d + 1, kFromLeft);  // +x, -x, +z, -z
    reach(d - 1, kFromRight);
    reach(d + step, kFromBelow);
    reach(d - step, kFromAbove);
  }
  if (g[goal] == kOpen) return out;
  for (std::size_t i = goal;;) {
    // Turns an index back into a map position by undoing the border: in a plan 3 wide, index 13 is
    // column 13 % 5 - 1 = 2 and row 13 / 5 - 1 = 1, counted from x0 and z0.
    out.emplace_back(ClampInt(int64_t(x0) + int64_t(i % step) - 1), ClampInt(int64_t(z0) + int64_t(i / step) - 1));
    const unsigned char from = g[i];
    if (from == kStart) break;
    // Steps back against the mark: kFromLeft was set on d + 1, so the parent is i - 1, and
    // kFromBelow on d + step, so it is i - step. The list therefore runs from goal to start and is
    // reversed at the end.
    i = from == kFromLeft ? i - 1 : from == kFromRight ? i + 1 : from == kFromBelow ? i - step : i + step;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

void TermWindow::AddDeck(const net::Json& deck) {
  if (deck.type != 5) return;
  const int w = Int(deck["w"]);
  if (w < 1 || w > kDeckWidthMax) return;
  const std::vector<net::Json>& items = deck["rows"].items;
  if (items.size() > static_cast<std::size_t>(kDeckRowsMax) || static_cast<int64_t>(items.size()) * w > kDeckTilesMax)
    return;

  Deck d;
  d.level = Int(deck["lv"]);
  d.x0 = Int(deck["x0"]);
  d.z0 = Int(deck["z0"]);
  d.width = w;
  d.height = static_cast<int>(items.size());
  d.rows.reserve(items.size());
  for (const net::Json& item : items) d.rows.push_back(DecodeRow(item.str(), w));
  // dir points at the array inside d, so the writes below set the plan's own bow and port. A
  // vector that is absent or does not have two entries leaves the values the Deck started with.
  for (const auto& [key, dir] : {std::pair{"fwd", d.bow}, std::pair{"port", d.port}}) {
    const net::Json& v = deck[key];
    if (v.type != 4 || v.items.size() != 2) continue;
    dir[0] = Coord(v[0]);
    dir[1] = Coord(v[1]);
  }
  if (Has(deck, "map")) mapNo = Int(deck["map"]);
  d.object = deck;
  // A new serial for each stored plan, even a newer plan of the same level, makes Route search
  // again instead of returning a path over the old tiles.
  d.serial = ++g_deckSerial;
  const int level = d.level;
  decks[level] = std::move(d);

  // The newest plan stays; the oldest go while the page holds too many tiles, and may be asked for again.
  arrivals_.erase(std::remove(arrivals_.begin(), arrivals_.end(), level), arrivals_.end());
  arrivals_.push_back(level);
  int64_t total = 0;
  for (const auto& [lv, p] : decks) total += int64_t(p.width) * p.height;
  while (total > kPageTilesMax && arrivals_.size() > 1) {
    const int old = arrivals_.front();
    arrivals_.erase(arrivals_.begin());
    if (auto it = decks.find(old); it != decks.end()) {
      total -= int64_t(it->second.width) * it->second.height;
      decks.erase(it);
    }
    // Without this, RequestDeck would take the dropped plan as still on its way and not ask for it
    // again.
    requested.erase(old);
  }
}

int TermWindow::DeckNo(int level) const {
  for (const net::Json& e : mapObject["decks"].items)
    if (Int(e["lv"]) == level) return Int(e["deck"]);
  return level;
}

// ---- Replies, requests and the map page ----

void TermWindow::MapPage(const net::Json& map) {
  deckMap = true;
  mapObject = map;
  // These resets come before AddDeck, which fills decks and arrivals_ and may set mapNo from the
  // first plan; done afterwards, they would throw that away.
  decks.clear();
  requested.clear();
  arrivals_.clear();
  mapNo = 0;
  const net::Json& first = mapObject["deck"];
  AddDeck(first);
  viewLevel = Int(first["lv"]);
  targetSet = false;
  zoom = 1;
  panX = panY = 0;
  follow = true;
  mapStatus.clear();
  Categories();
  const net::Json& you = mapObject["you"];
  ownKnown = you.type == 5;
  if (ownKnown) {
    ownLevel = Int(you["lv"]);
    ownX = Coord(you["x"]);
    ownZ = Coord(you["z"]);
  }
}

void TermWindow::MapReply(const std::string& name, const net::Json& reply, double now) {
  if (name == "deckmap") {
    const net::Json& deck = reply["deck"];
    if (deck.type == 5)
      AddDeck(deck);
    else if (!reply["msg"].str().empty())
      MapMessage(reply["msg"].str(), now);
  } else if (name == "deckpos") {
    if (!reply["ok"].truthy() || !Has(reply, "lv")) return;
    ownKnown = true;
    ownLevel = Int(reply["lv"]);
    ownX = Coord(reply["x"]);
    ownZ = Coord(reply["z"]);
    if (follow) viewLevel = ownLevel;
  }
}

void TermWindow::RequestDeck(net::TermLink& link, int level) {
  if (decks.count(level)) return;
  // A level stays marked after its request, also when the reply brought a message instead of a
  // plan, so a refusal is not asked for again on each frame. AddDeck's eviction and a new map page
  // clear the mark.
  if (auto it = requested.find(level); it != requested.end() && it->second) return;
  requested[level] = true;
  std::string body = "\"lv\":" + Number(level);
  if (mapNo != 0) body += ",\"map\":" + Number(mapNo);
  link.Submit("deckmap", body);
}

void TermWindow::MapRequests(net::TermLink& link, double now) {
  // About once a second; a poll still waiting in a stalled link is replaced, so only the newest goes after it.
  if (now - lastPosRequest > 1.0) {
    lastPosRequest = now;
    link.SubmitLatest("deckpos", "");
  }
  RequestDeck(link, viewLevel);
  if (ownKnown) RequestDeck(link, ownLevel);
  if (targetSet) RequestDeck(link, targetLevel);
}

void TermWindow::MapMessage(const std::string& text, double now) {
  mapStatus = text;
  mapStatusTime = now;
  core::Log("UI: deck map: %s", text.c_str());
}

void TermWindow::SetTarget(const std::string& name, int level, float x, float z) {
  targetSet = true;
  targetName = name;
  targetLevel = level;
  targetX = x;
  targetZ = z;
  mapStatus.clear();
}

// ---- Categories ----

void TermWindow::Categories() {
  cats_.clear();
  const std::vector<net::Json>& cats = mapObject["cats"].items;
  // Indices into mapObject are stored, so this has to run again whenever that object is replaced,
  // as MapPage does. For a key listed twice the later entry wins.
  for (std::size_t i = 0; i < cats.size(); ++i) cats_[cats[i][0].str()] = i;
}

const net::Json& TermWindow::Category(const std::string& key) const {
  static const net::Json kNone;
  const auto it = cats_.find(key);
  return it == cats_.end() ? kNone : mapObject["cats"][it->second];
}

std::uint32_t TermWindow::CategoryColour(const std::string& key, std::uint32_t fallback) const {
  const auto it = cats_.find(key);
  if (it == cats_.end()) return fallback;
  const net::Json& entry = mapObject["cats"][it->second];
  const net::Json& colour = entry[2];
  if (entry.items.size() < 3 || colour.type != 3 || colour.s.size() != 7 || colour.s[0] != '#') return fallback;
  std::uint32_t rgb = 0;
  for (std::size_t i = 1; i < 7; ++i) {
    const char c = colour.s[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) break;
    rgb = rgb * 16 + static_cast<std::uint32_t>(digit);
  }
  return rgb;
}

void TermWindow::PickCategory(const std::string& key, const std::string& title, double now) {
  if (key == "lift") {
    if (const auto it = decks.find(viewLevel); it != decks.end()) {
      const net::Json* best = nullptr;
      double bestD = 0;
      for (const net::Json& l : it->second.object["lifts"].items) {
        const double d = std::fabs(double(Coord(l[3])) - ownX) + std::fabs(double(Coord(l[4])) - ownZ);
        if (!best || d < bestD) {
          best = &l;
          bestD = d;
        }
      }
      if (best) {
        SetTarget((*best)[0].str(), viewLevel, Coord((*best)[3]), Coord((*best)[4]));
        return;
      }
    }
  } else {
    const net::Json* best = nullptr;
    double bestD = 0;
    for (const net::Json& f : mapObject["find"].items) {
      if (f[0].str() != key) continue;
      // One level counts as 1,000,000 on top of the walking distance, so places on the player's
      // deck come first: 300 away on the same deck beats 20 away on the next, which scores
      // 1,000,020. The levels are subtracted in 64 bits so that extreme values cannot overflow.
      const double d = std::fabs(double(Coord(f[4])) - ownZ) +
                       std::fabs(static_cast<double>(int64_t(ownLevel) - Int(f[2]))) * 1'000'000 +
                       std::fabs(double(Coord(f[3])) - ownX);
      if (!best || d < bestD) {
        best = &f;
        bestD = d;
      }
    }
    if (best) {
      SetTarget((*best)[1].str(), Int((*best)[2]), Coord((*best)[3]), Coord((*best)[4]));
      return;
    }
  }
  MapMessage("No " + title + " aboard.", now);
}

// ---- Guidance ----

const TermWindow::Steps& TermWindow::Route(std::string* text) const {
  // The result refers to kNone or to route_.steps, so its contents last until the next search
  // replaces the cached steps; copy it to keep it longer. text must not be null.
  static const Steps kNone;
  // The path on a plan between two tiles: the last one searched while its plan and tiles are the same.
  const auto path = [this](const Deck& d, int x1, int z1, int x2, int z2) -> const Steps& {
    RouteCache& c = route_;
    // The plan is recognised by serial, not by address, because AddDeck can put a new plan in the
    // same place. As the ends are whole tiles, a player moving within one tile causes no new
    // search.
    if (d.serial == 0 || c.serial != d.serial || c.x1 != x1 || c.z1 != z1 || c.x2 != x2 || c.z2 != z2) {
      c.steps = d.Path(x1, z1, x2, z2);
      c.serial = d.serial;
      c.x1 = x1;
      c.z1 = z1;
      c.x2 = x2;
      c.z2 = z2;
    }
    return c.steps;
  };
  if (!targetSet) {
    text->assign(kNoTarget);
    return kNone;
  }
  const std::string_view name = Printed(targetName);
  const std::string deckNo = Number(DeckNo(targetLevel));
  std::string& t = *text;
  t.clear();
  const Steps* shown = &kNone;
  if (!ownKnown) {
    t.append(name).append(" - Deck ").append(deckNo).append(".");
  } else if (ownLevel == targetLevel) {
    const auto own = decks.find(ownLevel);
    const Steps& p =
        own == decks.end() ? kNone : path(own->second, TileOf(ownX), TileOf(ownZ), TileOf(targetX), TileOf(targetZ));
    // Steps are counted, not tiles: a path of 13 tiles reads "about 12 m", one tile being taken as
    // a metre.
    if (!p.empty())
      t.append(name)
          .append(": on this deck, about ")
          .append(Number(int64_t(p.size()) - 1))
          .append(" m - follow the line.");
    else
      t.append(name).append(": on this deck (no walkway found - try the lift).");
    if (viewLevel == ownLevel) shown = &p;
  } else {
    const auto own = decks.find(ownLevel), there = decks.find(targetLevel);
    const net::Json* a = nullptr;
    const net::Json* b = nullptr;
    if (own != decks.end() && there != decks.end()) {
      double best = kFar;
      for (const net::Json& la : own->second.object["lifts"].items)
        for (const net::Json& lb : there->second.object["lifts"].items) {
          // Lifts are matched by name across the two plans, and the one nearest to the player on
          // the own deck wins; the walk on the target deck is not weighed. a is that lift's entry
          // on this deck, b the one on the other.
          if (la[0].str() != lb[0].str()) continue;
          const double d = std::fabs(double(Coord(la[3])) - ownX) + std::fabs(double(Coord(la[4])) - ownZ);
          if (d < best) {
            best = d;
            a = &la;
            b = &lb;
          }
        }
    }
    if (!a) {
      t.append(name)
          .append(": Deck ")
          .append(deckNo)
          .append(" - take a turbolift (or ladder) to Deck ")
          .append(deckNo)
          .append(".");
    } else {
      t.append(name).append(": Deck ").append(deckNo).append(". Walk to ").append(Printed((*a)[0].str()));
      t.append(", ride it to Deck ").append(deckNo).append(", then follow the line.");
      // Just the leg on the deck in view is searched: from the player to the lift, or from the
      // lift to the target. A third deck shows no line. One search per call is why a single cached
      // path is enough.
      if (viewLevel == ownLevel)
        shown = &path(own->second, TileOf(ownX), TileOf(ownZ), Int((*a)[3]), Int((*a)[4]));
      else if (viewLevel == targetLevel)
        shown = &path(there->second, Int((*b)[3]), Int((*b)[4]), TileOf(targetX), TileOf(targetZ));
    }
  }
  CutUtf8(t, kGuideMax);
  return *shown;
}

// ---- Projection ----

TermWindow::Projection TermWindow::Project(const Deck& d, float left, float top, float w, float h, float zoom,
                                           float panX, float panY) {
  Projection p;
  p.bowX = d.bow[0];
  p.bowZ = d.bow[1];
  p.portX = d.port[0];
  p.portZ = d.port[1];
  const double xs[2] = {double(d.x0), double(d.x0) + d.width};
  const double zs[2] = {double(d.z0), double(d.z0) + d.height};
  double minU = 0, maxU = 0, minV = 0, maxV = 0;
  bool first = true;
  for (const double x : xs)
    for (const double z : zs) {
      // u grows away from port and v away from the bow, so the bow points up on screen. The four
      // corners are tried because bow and port may swap or flip the plan's axes.
      const double u = -(p.portX * x + p.portZ * z), v = -(p.bowX * x + p.bowZ * z);
      minU = first ? u : std::min(minU, u);
      maxU = first ? u : std::max(maxU, u);
      minV = first ? v : std::min(minV, v);
      maxV = first ? v : std::max(maxV, v);
      first = false;
    }
  // Pixels per tile that fit the plan with 18 pixels free on each side: a canvas of 536 by 336 and
  // a span of 100 by 20 give min(500 / 100, 300 / 20) = 5. Spans below 1 count as 1, which avoids
  // a division by zero.
  double k = std::min((w - 36.0) / std::max(maxU - minU, 1.0), (h - 36.0) / std::max(maxV - minV, 1.0));
  if (!(k >= 0.5)) k = 0.5;
  k *= zoom;
  p.minU = minU;
  p.minV = minV;
  p.k = k;
  p.ox = left + (w - k * (maxU - minU)) / 2 + panX;
  p.oy = top + (h - k * (maxV - minV)) / 2 + panY;
  return p;
}

TermWindow::Projection::Xy TermWindow::Projection::Screen(double x, double z) const {
  const double u = -(portX * x + portZ * z), v = -(bowX * x + bowZ * z);
  const auto keep = [](double s) {
    return static_cast<float>(std::isnan(s) ? 0.0 : std::clamp(s, -kScreenMax, kScreenMax));
  };
  return {keep(ox + k * (u - minU)), keep(oy + k * (v - minV))};
}

TermWindow::Projection::Xy TermWindow::Projection::Plan(float sx, float sy) const {
  const double u = (sx - ox) / k + minU, v = (sy - oy) / k + minV;
  // Plan undoes Screen: after the scale and offset are removed, the two equations for u and v are
  // solved for x and z by this determinant. It is 0 when bow and port are parallel or zero; no
  // single position exists then, and a default point is returned.
  const double det = bowZ * portX - portZ * bowX;
  if (det == 0) return {};
  const auto keep = [](double c) {
    return static_cast<float>(std::isnan(c) ? 0.0 : std::clamp(c, -double(FLT_MAX), double(FLT_MAX)));
  };
  return {keep((v * portZ - u * bowZ) / det), keep((u * bowX - v * portX) / det)};
}

}  // namespace ui
