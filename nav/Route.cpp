#include "nav/Route.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nav {

namespace {

// Neighbour offsets in search order.
constexpr int kDx[4] = {-1, 0, 1, 0};
constexpr int kDz[4] = {0, -1, 0, 1};
constexpr uint8_t kFromStart = 4;

// Cell codes a route may end on.
bool Target(uint8_t c) { return c == 1 || c == 2 || c == 3 || c == 5 || c == 6 || c == 8; }

// Cost of stepping onto a cell of code c; 0 when it cannot be entered.
constexpr int StepCostOf(int c, bool goal, bool allow4) {
  switch (c) {
    case 1:
    case 6: return 1;
    case 2:
    case 3:
    case 5: return goal ? 1 : 9;
    case 4: return allow4 ? 9 : 0;
    case 8: return 7;
    default: return 0;
  }
}

// The same as a table, [allow4][goal][code], so that the search does not branch on the code.
struct StepTable {
  uint8_t cost[2][2][256];
  constexpr StepTable() : cost() {
    for (int a = 0; a < 2; ++a)
      for (int g = 0; g < 2; ++g)
        for (int c = 0; c < 256; ++c) cost[a][g][c] = uint8_t(StepCostOf(c, g, a));
  }
};
constexpr StepTable kStep;

int Manhattan(Pt a, Pt b) { return std::abs(a.x - b.x) + std::abs(a.z - b.z); }

// Reads the cell codes of one level.
struct Reader {
  const Grid* grid;
  int level;
  int w, h;
  const uint8_t* base = nullptr;  // the level's rows, when they can be read directly
  bool stamped = false;           // overrides: blocks holding some are read cell by cell

  Reader(const Grid& g, int lvl) : grid(&g), level(lvl), w(g.W()), h(g.H()) {
    if (w <= 0 || h <= 0) {
      w = h = 0;
      return;
    }
    size_t n = size_t(w) * size_t(h);
    if (g.deck) {
      if (level >= 0 && level < g.levels && (size_t(level) + 1) * n <= g.cells.size())
        base = g.cells.data() + size_t(level) * n;
    } else if (n <= g.cells.size()) {
      base = g.cells.data();
      stamped = !g.overrides.empty();
    }
  }
  bool Inside(int x, int z) const { return x >= 0 && z >= 0 && x < w && z < h; }
  bool Inside(Pt p) const { return Inside(p.x, p.z); }
};

// Bit i set when codes[i] may be entered, for 16 codes.
uint16_t EnterMask(const uint8_t* codes, bool allow4) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes));
  __m128i m = _mm_cmpeq_epi8(v, _mm_set1_epi8(1));
  for (char c : {2, 3, 5, 6, 8}) m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
  if (allow4) m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8(4)));
  return uint16_t(_mm_movemask_epi8(m));
#else
  uint16_t m = 0;
  for (int i = 0; i < 16; ++i)
    if (kStep.cost[allow4][0][codes[i]]) m = uint16_t(m | (1u << i));
  return m;
#endif
}

// Per-cell search records, kept in pages of 16 x 16 cells so that a search touches memory in
// proportion to the cells it visits. A page holds a copy of its cell codes, read from the grid
// once, and links to its four neighbour pages. Reused by every search of a thread.
class Records {
 public:
  static constexpr uint8_t kHasCost = 8, kClosed = 16;

  // masks: also keep, per page row, a bit mask of the cells a search may enter.
  void Reset(const Reader& rd, bool allow4 = false, bool masks = false) {
    rd_ = &rd;
    allow4_ = allow4;
    masks_ = masks;
    if (++gen_ == 0) {  // generation wrapped: forget every stamp
      std::fill(slotGen_.begin(), slotGen_.end(), 0);
      gen_ = 1;
    }
    pages_ = 0;
    lastKey_ = ~uint64_t(0);
  }

  // Page of cell (x, z) inside the grid; -1 when it does not exist and create is false.
  int32_t PageOf(int x, int z, bool create) {
    uint64_t key = (uint64_t(uint32_t(z) >> 4) << 32) | (uint32_t(x) >> 4);
    if (key == lastKey_) return lastPage_;
    int32_t page = Lookup(key, create);
    if (page >= 0) {
      lastKey_ = key;
      lastPage_ = page;
    }
    return page;
  }

  // Page of the neighbour in direction d of cell (x, z) of page.
  int32_t Beside(int32_t page, int x, int z, int d) {
    bool crosses = d == 0 ? (x & 15) == 0 : d == 1 ? (z & 15) == 0 : d == 2 ? (x & 15) == 15 : (z & 15) == 15;
    if (!crosses) return page;
    int32_t& link = links_[size_t(page) * 4 + size_t(d)];
    if (link >= 0) return link;
    int32_t other = PageOf(x + kDx[d], z + kDz[d], true);  // may grow links_
    links_[size_t(page) * 4 + size_t(d)] = other;
    links_[size_t(other) * 4 + size_t((d + 2) & 3)] = page;
    return other;
  }

  static size_t Index(int32_t page, int x, int z) { return size_t(page) * 256 + size_t((z & 15) << 4 | (x & 15)); }

  int32_t& cost(size_t i) { return cost_[i]; }
  uint8_t& state(size_t i) { return state_[i]; }
  uint8_t code(size_t i) const { return code_[i]; }

  // Enterable and visited cells of row r of a page, bit i for x offset i.
  uint16_t enter(int32_t page, int r) const { return enter_[size_t(page) * 16 + size_t(r)]; }
  uint16_t& seen(int32_t page, int r) { return seen_[size_t(page) * 16 + size_t(r)]; }

  // Record index of a cell, -1 when the search never looked at it.
  int64_t Find(Pt c) {
    int32_t page = PageOf(c.x, c.z, false);
    return page < 0 ? -1 : int64_t(Index(page, c.x, c.z));
  }

 private:
  int32_t Lookup(uint64_t key, bool create) {
    if (slotKey_.empty()) Grow(256);
    size_t mask = slotKey_.size() - 1;
    for (size_t s = Hash(key) & mask;; s = (s + 1) & mask) {
      if (slotGen_[s] != gen_) {
        if (!create) return -1;
        if (size_t(pages_ + 1) * 2 > slotKey_.size()) {
          Grow(slotKey_.size() * 2);
          return Lookup(key, create);
        }
        slotGen_[s] = gen_;
        slotKey_[s] = key;
        slotPage_[s] = pages_;
        NewPage(key);
        return pages_++;
      }
      if (slotKey_[s] == key) return slotPage_[s];
    }
  }

  void NewPage(uint64_t key) {
    size_t at = size_t(pages_) * 256;
    if (state_.size() < at + 256) {
      state_.resize((at + 256) * 2);
      cost_.resize(state_.size());
      code_.resize(state_.size());
      links_.resize(state_.size() / 64);
      enter_.resize(state_.size() / 16);
      seen_.resize(state_.size() / 16);
    }
    std::fill_n(&links_[size_t(pages_) * 4], 4, -1);
    std::memset(&state_[at], 0, 256);
    uint8_t* codes = &code_[at];
    std::memset(codes, 0, 256);
    const int bx = int(key & 0xffffffffu), bz = int(key >> 32);
    const int x0 = bx * 16, z0 = bz * 16;
    const int n = std::min(16, rd_->w - x0);
    const bool direct = rd_->base && !(rd_->stamped && rd_->grid->MayOverrideBlock(bx, bz));
    for (int r = 0; r < 16 && z0 + r < rd_->h; ++r) {
      if (direct) {
        std::memcpy(codes + r * 16, rd_->base + size_t(z0 + r) * size_t(rd_->w) + size_t(x0), size_t(n));
      } else {
        for (int c = 0; c < n; ++c) codes[r * 16 + c] = rd_->grid->At(rd_->level, x0 + c, z0 + r);
      }
    }
    if (masks_) {
      for (int r = 0; r < 16; ++r) {
        enter_[size_t(pages_) * 16 + size_t(r)] = EnterMask(codes + r * 16, allow4_);
        seen_[size_t(pages_) * 16 + size_t(r)] = 0;
      }
    }
  }

  static size_t Hash(uint64_t key) { return size_t((key * 0x9E3779B97F4A7C15ull) >> 40); }

  void Grow(size_t cap) {
    std::vector<uint64_t> keys(cap);
    std::vector<uint32_t> gens(cap, 0);
    std::vector<int32_t> pages(cap);
    for (size_t s = 0; s < slotKey_.size(); ++s) {
      if (slotGen_[s] != gen_) continue;
      size_t t = Hash(slotKey_[s]) & (cap - 1);
      while (gens[t] == gen_) t = (t + 1) & (cap - 1);
      gens[t] = gen_;
      keys[t] = slotKey_[s];
      pages[t] = slotPage_[s];
    }
    slotKey_.swap(keys);
    slotGen_.swap(gens);
    slotPage_.swap(pages);
  }

  const Reader* rd_ = nullptr;
  bool allow4_ = false, masks_ = false;
  uint32_t gen_ = 0;
  std::vector<uint64_t> slotKey_;
  std::vector<uint32_t> slotGen_;
  std::vector<int32_t> slotPage_;
  int32_t pages_ = 0;
  uint64_t lastKey_ = ~uint64_t(0);
  int32_t lastPage_ = 0;
  std::vector<int32_t> cost_;
  std::vector<uint8_t> state_;
  std::vector<uint8_t> code_;
  std::vector<int32_t> links_;
  std::vector<uint16_t> enter_, seen_;
};

// A cell with the page of its record.
struct Cell {
  int x, z;
  int32_t page;
};

// The open list: pops the least estimate, and among equal estimates the earliest push. Estimates
// are small integers, so entries sit in one FIFO list per estimate.
class Open {
 public:
  // least: no estimate of the search is below it.
  void Reset(uint32_t least) {
    for (uint32_t b : touched_) head_[b] = tail_[b] = -1;
    touched_.clear();
    nodes_.clear();
    least_ = least;
    cursor_ = ~0u;
    live_ = 0;
  }
  bool Empty() const { return live_ == 0; }
  void Push(uint32_t f, Cell c) {
    uint32_t b = f - least_;
    if (b >= head_.size()) {
      size_t n = std::max<size_t>(size_t(b) + 1, head_.size() * 2);
      head_.resize(n, -1);
      tail_.resize(n, -1);
    }
    int32_t id = int32_t(nodes_.size());
    nodes_.push_back({c, -1});
    if (head_[b] < 0) {
      head_[b] = id;
      touched_.push_back(b);
    } else {
      nodes_[size_t(tail_[b])].next = id;
    }
    tail_[b] = id;
    if (b < cursor_) cursor_ = b;
    ++live_;
  }
  Cell Pop() {
    while (head_[cursor_] < 0) ++cursor_;
    const Node& n = nodes_[size_t(head_[cursor_])];
    head_[cursor_] = n.next;
    if (n.next < 0) tail_[cursor_] = -1;
    --live_;
    return n.cell;
  }

 private:
  struct Node {
    Cell cell;
    int32_t next;
  };
  std::vector<Node> nodes_;
  std::vector<int32_t> head_, tail_;
  std::vector<uint32_t> touched_;
  uint32_t least_ = 0, cursor_ = ~0u;
  size_t live_ = 0;
};

enum class Outcome { Running, Found, Exhausted, Limit };

// The route search, resumable, plus flood fills over the cells a search may enter.
struct Searcher {
  Records rec;
  Open open;
  const Reader* rd = nullptr;
  Pt goal;
  int maxNodes = 0;
  int expansions = 0;
  bool allow4 = false;
  std::vector<Pt> path;

  Records fillRec;
  std::vector<Cell> seeds;
  size_t fillCount = 0;
  int fillLimit = 0;
  Pt fillStop;
  bool fillStops = false, fillMet = false;

  Outcome Begin(const Reader& r, Pt from, Pt to, int nodes, bool open4) {
    rd = &r;
    goal = to;
    maxNodes = nodes;
    expansions = 0;
    allow4 = open4;
    path.clear();
    rec.Reset(r);
    // Every step costs at least 1 and the estimate adds twice the distance left, so no
    // estimate is below the distance from start to goal.
    const int dist = Manhattan(from, goal);
    open.Reset(uint32_t(dist));
    if (!r.Inside(from) || !r.Inside(goal)) return Outcome::Exhausted;
    const int32_t sp = rec.PageOf(from.x, from.z, true);
    const size_t si = Records::Index(sp, from.x, from.z);
    rec.cost(si) = 0;
    rec.state(si) = kFromStart | Records::kHasCost;
    open.Push(uint32_t(2 * dist), {from.x, from.z, sp});
    return maxNodes > 0 ? Outcome::Running : Outcome::Limit;
  }

  // At most pops more pops of the open list.
  Outcome Step(int64_t pops) {
    const auto& costs = kStep.cost[allow4];
    for (; pops > 0; --pops) {
      const Cell q = open.Pop();
      const size_t qi = Records::Index(q.page, q.x, q.z);
      if (!(rec.state(qi) & Records::kClosed)) {
        if (q.x == goal.x && q.z == goal.z) {
          Trace();
          return Outcome::Found;
        }
        rec.state(qi) |= Records::kClosed;
        ++expansions;
        const int32_t g = rec.cost(qi);
        for (int d = 0; d < 4; ++d) {
          const int nx = q.x + kDx[d], nz = q.z + kDz[d];
          if (!rd->Inside(nx, nz)) continue;
          const int32_t np = rec.Beside(q.page, q.x, q.z, d);
          const size_t ni = Records::Index(np, nx, nz);
          const int step = costs[nx == goal.x && nz == goal.z][rec.code(ni)];
          if (step == 0) continue;
          uint8_t& ns = rec.state(ni);
          if (ns & Records::kClosed) continue;
          const int32_t cost = g + step;
          if ((ns & Records::kHasCost) && rec.cost(ni) <= cost) continue;
          rec.cost(ni) = cost;
          ns = uint8_t(d) | Records::kHasCost;
          open.Push(uint32_t(cost + 2 * Manhattan({nx, nz}, goal)), {nx, nz, np});
        }
      }
      if (open.Empty()) return Outcome::Exhausted;
      if (expansions >= maxNodes) return Outcome::Limit;
    }
    return Outcome::Running;
  }

  bool Closed(Pt c) {
    int64_t i = rec.Find(c);
    return i >= 0 && (rec.state(size_t(i)) & Records::kClosed);
  }

  // Walks the came-from records back from the goal into path.
  void Trace() {
    path.clear();
    Pt c = goal;
    for (;;) {
      path.push_back(c);
      uint8_t d = rec.state(size_t(rec.Find(c))) & 7;
      if (d == kFromStart) break;
      c = {c.x - kDx[d], c.z - kDz[d]};
    }
    std::reverse(path.begin(), path.end());
  }

  enum class Fill { Running, Met, Done, Over };

  // Flood fill from c over the cells a search may enter (c itself whatever its code), a run of
  // a page row at a time. It is Over once more than limit cells were visited, Met when it comes
  // within one step of stop (when given), else Done when it covered its region. Visited() tells
  // which cells it visited.
  void FillBegin(Pt c, int limit, const Pt* stop) {
    fillRec.Reset(*rd, allow4, true);
    seeds.clear();
    fillCount = 0;
    fillLimit = limit;
    fillStops = stop != nullptr;
    if (stop) fillStop = *stop;
    fillMet = false;
    const int32_t cp = fillRec.PageOf(c.x, c.z, true);
    if ((fillRec.enter(cp, c.z & 15) >> (c.x & 15)) & 1) {
      seeds.push_back({c.x, c.z, cp});
      return;
    }
    fillRec.seen(cp, c.z & 15) |= uint16_t(1u << (c.x & 15));
    fillCount = 1;
    fillMet = fillStops && Manhattan(c, fillStop) <= 1;
    for (int d = 0; d < 4; ++d)
      if (rd->Inside(c.x + kDx[d], c.z + kDz[d]))
        seeds.push_back({c.x + kDx[d], c.z + kDz[d], fillRec.Beside(cp, c.x, c.z, d)});
  }

  // At most runs more runs.
  Fill FillStep(int64_t runs) {
    if (fillMet) return Fill::Met;
    if (fillCount > size_t(fillLimit)) return Fill::Over;
    for (; runs > 0; --runs) {
      if (seeds.empty()) return Fill::Done;
      const Cell sd = seeds.back();
      seeds.pop_back();
      const int row = sd.z & 15, bit = sd.x & 15;
      uint16_t& seen = fillRec.seen(sd.page, row);
      const uint32_t open = fillRec.enter(sd.page, row) & ~uint32_t(seen);
      if (!((open >> bit) & 1)) continue;
      // The run of open cells through the seed.
      const uint32_t below = ~open & ((1u << bit) - 1u), above = ~open & 0xffffu & ~((2u << bit) - 1u);
      const int lo = below ? 32 - std::countl_zero(below) : 0;
      const int hi = above ? std::countr_zero(above) - 1 : 15;
      const uint32_t run = ((2u << hi) - 1u) & ~((1u << lo) - 1u);
      seen = uint16_t(seen | run);
      fillCount += size_t(std::popcount(run));
      const int x0 = (sd.x & ~15) + lo, x1 = (sd.x & ~15) + hi;
      if (fillStops) {
        const int dz = std::abs(sd.z - fillStop.z);
        if ((dz == 0 && x0 <= fillStop.x + 1 && x1 >= fillStop.x - 1) ||
            (dz == 1 && x0 <= fillStop.x && x1 >= fillStop.x))
          return Fill::Met;
      }
      if (fillCount > size_t(fillLimit)) return Fill::Over;
      if (lo == 0 && x0 > 0) seeds.push_back({x0 - 1, sd.z, fillRec.Beside(sd.page, x0, sd.z, 0)});
      if (hi == 15 && x1 + 1 < rd->w) seeds.push_back({x1 + 1, sd.z, fillRec.Beside(sd.page, x1, sd.z, 2)});
      for (int d : {1, 3}) {
        const int nz = sd.z + kDz[d];
        if (nz < 0 || nz >= rd->h) continue;
        const int32_t np = fillRec.Beside(sd.page, x0, sd.z, d);
        uint32_t next = run & fillRec.enter(np, nz & 15) & ~uint32_t(fillRec.seen(np, nz & 15));
        while (next) {
          seeds.push_back({(sd.x & ~15) + std::countr_zero(next), nz, np});
          next &= next + (next & (0u - next));  // drop the lowest run
        }
      }
    }
    return Fill::Running;
  }

  size_t FillCount() const { return fillCount; }

  bool Visited(Pt c) {
    int32_t page = rd->Inside(c) ? fillRec.PageOf(c.x, c.z, false) : -1;
    return page >= 0 && (fillRec.seen(page, c.z & 15) >> (c.x & 15)) & 1;
  }
};

Searcher& ThreadSearcher() {
  thread_local Searcher s;
  return s;
}

}  // namespace

std::vector<Pt> Route(const Grid& grid, int level, Pt from, Pt goal, int maxNodes, bool* exhausted, bool allow4) {
  const Reader rd(grid, level);
  Searcher& s = ThreadSearcher();
  Outcome o = s.Begin(rd, from, goal, maxNodes, allow4);
  if (o == Outcome::Running) o = s.Step(INT64_MAX);
  if (exhausted) *exhausted = o == Outcome::Exhausted;
  return o == Outcome::Found ? std::move(s.path) : std::vector<Pt>{};
}

namespace {

// A search that has run this many expansions gets a flood fill from its goal alongside.
int FillAfter(int maxNodes) { return std::max(32, maxNodes / 16); }
// Pops of the search, and cells of the fill, per turn while both run.
constexpr int kTurn = 256;

}  // namespace

// A search towards a cell the start cannot reach expands the start's whole region, or up to the
// node limit, for nothing. Once a search runs long, RouteTo floods the goal's region alongside it;
// a region that turns out closed without the start proves the search futile, and RouteTo then
// goes on with what the search would have ended with. The results are those of running every
// search in full.
std::vector<Pt> RouteTo(const Grid& grid, int level, Spot from, Spot to, int maxNodes, Pt* reached, bool allow4) {
  const Reader rd(grid, level);
  Searcher& s = ThreadSearcher();
  const Pt start = CellOf(from), target = CellOf(to);
  // Every search fails at once from outside the grid or without a node to expand.
  if (!rd.Inside(start) || maxNodes <= 0) return {};

  struct Cand {
    Pt cell;
    float dist = 0;
    int known = -1;    // reachable from the start: 1 yes, 0 no, -1 not known
    bool big = false;  // lies in a region too large to fill
  };
  std::vector<Cand> cands;
  for (int dz = -2; dz <= 2; ++dz) {
    for (int dx = -2; dx <= 2; ++dx) {
      if (dx == 0 && dz == 0) continue;
      Pt c{target.x + dx, target.z + dz};
      if (!Target(grid.At(level, c.x, c.z))) continue;
      float ex = float(100 * c.x) - to.x, ez = float(100 * c.z) - to.z;
      cands.push_back({c, ex * ex + ez * ez});
    }
  }
  std::stable_sort(cands.begin(), cands.end(), [](const Cand& a, const Cand& b) { return a.dist < b.dist; });

  bool regionKnown = false;  // then every Cand::known is set
  auto learn = [&](bool fromSearch) {
    for (Cand& c : cands) c.known = (fromSearch ? s.Closed(c.cell) : s.Visited(c.cell)) ? 1 : 0;
    regionKnown = true;
  };

  // Runs one search; Outcome::Running here means the goal was proven out of reach.
  const int fillAfter = FillAfter(maxNodes);
  auto attempt = [&](Pt goal, bool fill) {
    Outcome o = s.Begin(rd, start, goal, maxNodes, allow4);
    bool filling = false;
    while (o == Outcome::Running) {
      o = s.Step(fill ? fillAfter - s.expansions : kTurn);
      if (o != Outcome::Running) break;
      if (fill && s.expansions >= fillAfter) {
        s.FillBegin(goal, maxNodes, &start);
        fill = false;
        filling = true;
      }
      if (!filling) continue;
      Searcher::Fill f = s.FillStep(kTurn);
      if (f == Searcher::Fill::Running) continue;
      filling = false;
      for (Cand& c : cands) {
        if (c.known >= 0 || !s.Visited(c.cell)) continue;
        if (f == Searcher::Fill::Over)
          c.big = true;
        else
          c.known = f == Searcher::Fill::Met ? 1 : 0;
      }
      if (f == Searcher::Fill::Done) break;
    }
    return o;
  };

  if (Target(grid.At(level, target.x, target.z))) {
    Outcome o = attempt(target, true);
    if (o == Outcome::Found) {
      if (reached) *reached = target;
      return std::move(s.path);
    }
    if (o == Outcome::Limit) return {};
    if (o == Outcome::Running) {
      // The search would have expanded the start's whole region: it stops at the node
      // limit when the region is larger, else it runs dry and the candidates follow.
      s.FillBegin(start, maxNodes, nullptr);
      s.FillStep(INT64_MAX);
      if (s.FillCount() > size_t(maxNodes)) return {};
      if (s.FillCount() < size_t(maxNodes)) {
        learn(false);
      } else {
        // Exactly at the limit the search's last pops decide; run it through.
        o = s.Begin(rd, start, target, maxNodes, allow4);
        if (o == Outcome::Running) o = s.Step(INT64_MAX);
        if (o != Outcome::Exhausted) return {};
        learn(true);
      }
    } else {
      learn(true);  // an exhausted search expanded every cell the start can reach
    }
  }

  for (Cand& c : cands) {
    if (c.known == 0) continue;
    Outcome o = attempt(c.cell, c.known < 0 && !c.big);
    if (o == Outcome::Found) {
      if (reached) *reached = c.cell;
      return std::move(s.path);
    }
    if (o == Outcome::Exhausted && !regionKnown) learn(true);
  }
  return {};
}

}  // namespace nav
