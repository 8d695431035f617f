#include "nav/Route.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <queue>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

using Cells = std::vector<nav::Pt>;

// Surface grid from rows of digits ('0'..'9'), row z = index in the list.
nav::Grid Surface(const std::vector<std::string>& rows) {
  nav::Grid g;
  g.width = int(rows[0].size());
  g.height = int(rows.size());
  for (const std::string& r : rows)
    for (char c : r) g.cells.push_back(uint8_t(c - '0'));
  return g;
}

nav::Spot Centre(int x, int z) { return {100.0f * x, 100.0f * z}; }

// The route search written out plainly, as a reference for the optimised one: a binary heap on
// (estimate, push number) and hash tables for costs, came-from and the closed set.
struct Reference {
  static int Step(uint8_t c, bool goal, bool allow4) {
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
  static Cells Route(const nav::Grid& g, int level, nav::Pt from, nav::Pt goal, int maxNodes, bool* exhausted,
                     bool allow4) {
    const int W = g.deck ? g.side : g.width, H = g.deck ? g.side : g.height;
    if (exhausted) *exhausted = false;
    auto inside = [&](nav::Pt p) { return p.x >= 0 && p.z >= 0 && p.x < W && p.z < H; };
    if (!inside(from) || !inside(goal)) {
      if (exhausted) *exhausted = true;
      return {};
    }
    auto key = [&](int x, int z) { return uint32_t(z) * uint32_t(W) + uint32_t(x); };
    auto h2 = [&](int x, int z) { return 2 * (std::abs(goal.x - x) + std::abs(goal.z - z)); };
    struct Q {
      int f;
      unsigned seq, key;
      bool operator>(const Q& o) const { return f != o.f ? f > o.f : seq > o.seq; }
    };
    std::priority_queue<Q, std::vector<Q>, std::greater<Q>> heap;
    std::unordered_map<uint32_t, int> cost;
    std::unordered_map<uint32_t, uint32_t> came;
    std::unordered_set<uint32_t> closed;
    const uint32_t sk = key(from.x, from.z), gk = key(goal.x, goal.z);
    cost[sk] = 0;
    came[sk] = sk;
    heap.push({h2(from.x, from.z), 0, sk});
    int expansions = 0;
    unsigned pushes = 0;
    const int dx[4] = {-1, 0, 1, 0}, dz[4] = {0, -1, 0, 1};
    while (maxNodes > 0 && !heap.empty()) {
      Q q = heap.top();
      heap.pop();
      if (!closed.count(q.key)) {
        if (q.key == gk) {
          Cells path;
          for (uint32_t k = gk;; k = came[k]) {
            path.push_back({int(k % uint32_t(W)), int(k / uint32_t(W))});
            if (k == sk) break;
          }
          std::reverse(path.begin(), path.end());
          return path;
        }
        closed.insert(q.key);
        ++expansions;
        int g0 = cost[q.key], x = int(q.key % uint32_t(W)), z = int(q.key / uint32_t(W));
        for (int d = 0; d < 4; ++d) {
          int nx = x + dx[d], nz = z + dz[d];
          if (!inside({nx, nz})) continue;
          uint32_t nk = key(nx, nz);
          if (closed.count(nk)) continue;
          int step = Step(g.At(level, nx, nz), nk == gk, allow4);
          if (!step) continue;
          auto it = cost.find(nk);
          if (it != cost.end() && it->second <= g0 + step) continue;
          cost[nk] = g0 + step;
          came[nk] = q.key;
          heap.push({g0 + step + h2(nx, nz), ++pushes, nk});
        }
      }
      if (heap.empty() || expansions >= maxNodes) break;
    }
    if (exhausted) *exhausted = heap.empty();
    return {};
  }
  static bool Walkable(uint8_t c) { return c == 1 || c == 2 || c == 3 || c == 5 || c == 6 || c == 8; }
  static Cells RouteTo(const nav::Grid& g, int level, nav::Spot from, nav::Spot to, int maxNodes, nav::Pt* reached,
                       bool allow4) {
    nav::Pt s = nav::CellOf(from), t = nav::CellOf(to);
    if (Walkable(g.At(level, t.x, t.z))) {
      bool ex = false;
      Cells p = Route(g, level, s, t, maxNodes, &ex, allow4);
      if (!p.empty()) {
        *reached = t;
        return p;
      }
      if (!ex) return {};
    }
    std::vector<std::pair<float, nav::Pt>> cands;
    for (int dz = -2; dz <= 2; ++dz)
      for (int dx = -2; dx <= 2; ++dx) {
        if (!dx && !dz) continue;
        nav::Pt c{t.x + dx, t.z + dz};
        if (!Walkable(g.At(level, c.x, c.z))) continue;
        float ex = float(100 * c.x) - to.x, ez = float(100 * c.z) - to.z;
        cands.push_back({ex * ex + ez * ez, c});
      }
    std::stable_sort(cands.begin(), cands.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [d, c] : cands) {
      Cells p = Route(g, level, s, c, maxNodes, nullptr, allow4);
      if (!p.empty()) {
        *reached = c;
        return p;
      }
    }
    return {};
  }
};

TEST(RouteTest, TiesPopInPushOrder) {
  // Both ways round the square cost the same; the neighbour pushed first (+x) leads.
  nav::Grid g = Surface({"11", "11"});
  EXPECT_EQ(nav::Route(g, 0, {0, 0}, {1, 1}, 100), (Cells{{0, 0}, {1, 0}, {1, 1}}));
  EXPECT_EQ(nav::Route(g, 0, {1, 1}, {0, 0}, 100), (Cells{{1, 1}, {0, 1}, {0, 0}}));
}

TEST(RouteTest, StepCostsDecideBetweenShortcutAndDetour) {
  // From (0,0) to (2,0): through (1,0) of the given code, or round by row 1 (4 steps of 1).
  const Cells direct = {{0, 0}, {1, 0}, {2, 0}};
  const Cells detour = {{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 0}};
  struct Case {
    char code;
    bool allow4;
    Cells path;
  };
  const Case cases[] = {
      {'1', false, direct}, {'6', false, direct}, {'8', false, detour},  // 7 + 1 > 4
      {'2', false, detour}, {'3', false, detour}, {'5', false, detour}, {'4', true, detour},
      {'4', false, detour}, {'0', false, detour}, {'7', false, detour}, {'9', false, detour},
  };
  for (const Case& c : cases) {
    nav::Grid g = Surface({std::string("1") + c.code + "1", "111"});
    EXPECT_EQ(nav::Route(g, 0, {0, 0}, {2, 0}, 100, nullptr, c.allow4), c.path) << c.code;
  }
}

// The cost of a step shows in how many expansions the search needs: from (0,0) the goal is one or
// two cells east; a side column of code 1 runs south from (0,1) and competes for expansions.
TEST(RouteTest, StepCostsShowInTheNodesNeeded) {
  struct Case {
    const char* name;
    std::string row0;  // start, then the cells east of it
    nav::Pt goal;
    bool allow4;
    int nodes;  // fewest expansions that find the goal
  };
  const Case cases[] = {
      {"goal of code 1", "11", {1, 0}, false, 2},           {"goal of code 6", "16", {1, 0}, false, 2},
      {"goal of code 2 costs 1", "12", {1, 0}, false, 2},   {"goal of code 3 costs 1", "13", {1, 0}, false, 2},
      {"goal of code 5 costs 1", "15", {1, 0}, false, 2},   {"goal of code 8 costs 7", "18", {1, 0}, false, 3},
      {"goal of code 4 costs 9", "14", {1, 0}, true, 4},    {"crossing code 1", "111", {2, 0}, false, 3},
      {"crossing code 8 costs 7", "181", {2, 0}, false, 4}, {"crossing code 2 costs 9", "121", {2, 0}, false, 5},
      {"crossing code 5 costs 9", "151", {2, 0}, false, 5}, {"crossing code 4 costs 9", "141", {2, 0}, true, 5},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows = {c.row0};
    for (int z = 1; z < 12; ++z) rows.push_back("1" + std::string(c.row0.size() - 1, '0'));
    nav::Grid g = Surface(rows);
    bool ex = true;
    EXPECT_TRUE(nav::Route(g, 0, {0, 0}, c.goal, c.nodes - 1, &ex, c.allow4).empty()) << c.name;
    EXPECT_FALSE(ex) << c.name;
    EXPECT_FALSE(nav::Route(g, 0, {0, 0}, c.goal, c.nodes, &ex, c.allow4).empty()) << c.name;
  }
}

TEST(RouteTest, RouteEdgeCases) {
  nav::Grid g = Surface({"1101", "1101", "0000"});
  struct Case {
    const char* name;
    nav::Pt from, goal;
    int nodes;
    size_t len;
    bool exhausted;
  };
  const Case cases[] = {
      {"same cell", {0, 0}, {0, 0}, 1, 1, false},       {"start on a blocked cell", {2, 0}, {0, 1}, 100, 4, false},
      {"walled off", {0, 0}, {3, 0}, 100, 0, true},     {"start outside", {-1, 0}, {0, 0}, 100, 0, true},
      {"goal outside", {0, 0}, {4, 0}, 100, 0, true},   {"no nodes", {0, 0}, {1, 0}, 0, 0, false},
      {"negative nodes", {0, 0}, {0, 0}, -5, 0, false}, {"node limit", {0, 0}, {1, 1}, 1, 0, false},
  };
  for (const Case& c : cases) {
    bool ex = !c.exhausted;
    Cells p = nav::Route(g, 0, c.from, c.goal, c.nodes, &ex);
    EXPECT_EQ(p.size(), c.len) << c.name;
    EXPECT_EQ(ex, c.exhausted) << c.name;
    if (!p.empty()) {
      EXPECT_EQ(p.front(), c.from) << c.name;
      EXPECT_EQ(p.back(), c.goal) << c.name;
    }
  }
}

TEST(RouteTest, DeckLevels) {
  nav::Grid g;
  g.deck = true;
  g.levels = 2;
  g.side = 3;
  // Level 0 is open, level 1 has a wall down the middle.
  g.cells = {1, 1, 1, 1, 1, 1, 1, 1, 1,  //
             1, 0, 1, 1, 0, 1, 1, 0, 1};
  EXPECT_EQ(nav::Route(g, 0, {0, 1}, {2, 1}, 100).size(), 3u);
  EXPECT_TRUE(nav::Route(g, 1, {0, 1}, {2, 1}, 100).empty());
  EXPECT_TRUE(nav::Route(g, 2, {0, 1}, {2, 1}, 100).empty()) << "no such level";
}

TEST(RouteTest, RouteToFallsBackAroundTheTarget) {
  // A corridor of code 1 along row 2; the rest blocked.
  const std::vector<std::string> corridor = {"000000000", "000000000", "111111111", "000000000",
                                             "000000000", "000000000", "000000000"};
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    nav::Spot from, to;
    int nodes;
    bool found;
    nav::Pt reached;
  };
  const Case cases[] = {
      {"same cell", corridor, {0, 200}, {20, 190}, 100, true, {0, 2}},
      {"blocked target beside the corridor", corridor, Centre(0, 2), {610, 90}, 100, true, {6, 2}},
      {"blocked target two rows off", corridor, Centre(0, 2), {330, 410}, 100, true, {3, 2}},
      {"nearest of the square to the exact target", corridor, Centre(0, 2), {560, 40}, 100, true, {6, 2}},
      {"no walkable cell in the square", corridor, Centre(0, 2), Centre(4, 6), 100, false, {}},
      {"target outside the grid", corridor, Centre(0, 2), Centre(10, 2), 100, true, {8, 2}},
      {"start outside the grid", corridor, Centre(-1, 2), Centre(3, 2), 100, false, {}},
      // The target is walkable but cut off; the search runs dry and the square decides.
      {"cut-off target", {"11011", "11011"}, Centre(0, 0), Centre(3, 0), 100, true, {1, 0}},
      // Code 4 is no target even when the search may cross it.
      {"target of code 4", {"1114"}, Centre(0, 0), Centre(3, 0), 100, true, {2, 0}},
  };
  for (const Case& c : cases) {
    nav::Grid g = Surface(c.rows);
    nav::Pt reached{-99, -99};
    Cells p = nav::RouteTo(g, 0, c.from, c.to, c.nodes, &reached);
    EXPECT_EQ(!p.empty(), c.found) << c.name;
    if (!c.found) continue;
    EXPECT_EQ(reached, c.reached) << c.name;
    EXPECT_EQ(p.back(), c.reached) << c.name;
    EXPECT_EQ(p.front(), nav::CellOf(c.from)) << c.name;
  }
}

TEST(RouteTest, NodeLimitOnWalkableTargetMeansNoFallback) {
  // The target (1,0) sits behind a wall; the way round is long. With too few nodes the search
  // stops at the limit and RouteTo gives up, although the square holds cells next to the start.
  std::vector<std::string> rows = {"1011", "1010", "1010"};
  for (int i = 0; i < 30; ++i) rows.push_back("1010");
  rows.push_back("1110");
  nav::Grid g = Surface(rows);
  nav::Pt reached;
  EXPECT_TRUE(nav::RouteTo(g, 0, Centre(0, 0), Centre(2, 0), 20, &reached).empty());
  EXPECT_FALSE(nav::RouteTo(g, 0, Centre(0, 0), Centre(2, 0), 4000, &reached).empty());
  EXPECT_EQ(reached, (nav::Pt{2, 0}));
}

TEST(RouteTest, CodeFourOnlyWhenAllowed) {
  nav::Grid g = Surface({"11411"});
  nav::Pt reached{-1, -1};
  // Closed, the search runs dry; of the square, (4,0) is nearer but cut off too.
  Cells shut = nav::RouteTo(g, 0, Centre(0, 0), Centre(3, 0), 100, &reached, false);
  ASSERT_EQ(shut.size(), 2u);
  EXPECT_EQ(reached, (nav::Pt{1, 0})) << "falls back to the near side";
  Cells open = nav::RouteTo(g, 0, Centre(0, 0), Centre(3, 0), 100, &reached, true);
  EXPECT_EQ(open.size(), 4u);
  EXPECT_EQ(reached, (nav::Pt{3, 0}));
}

// Random grids with rooms, walls and every code, against the plain search.
TEST(RouteTest, MatchesThePlainSearch) {
  std::mt19937 rng(7);
  auto rnd = [&](int n) { return int(rng() % unsigned(n)); };
  const uint8_t kCodes[] = {0, 1, 1, 1, 1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 200};
  int compared = 0, found = 0, fallbacks = 0;
  for (int round = 0; round < 600; ++round) {
    nav::Grid g;
    const bool deck = rnd(5) == 0;
    const int w = 1 + rnd(45), h = deck ? w : 1 + rnd(45);
    g.deck = deck;
    g.levels = deck ? 2 : 1;
    g.side = w;
    g.width = w;
    g.height = h;
    g.cells.assign(size_t(w) * size_t(h) * size_t(g.levels), 1);
    const int noise = rnd(4);
    for (auto& c : g.cells)
      if (rnd(8) < noise) c = kCodes[rnd(16)];
    // Walls with or without doors make closed rooms and long detours.
    for (int k = rnd(6); k > 0; --k) {
      int x0 = rnd(w), z0 = rnd(h), x1 = std::min(w - 1, x0 + 2 + rnd(12)), z1 = std::min(h - 1, z0 + 2 + rnd(12));
      for (int lv = 0; lv < g.levels; ++lv)
        for (int z = z0; z <= z1; ++z)
          for (int x = x0; x <= x1; ++x)
            if (x == x0 || x == x1 || z == z0 || z == z1) g.cells[(size_t(lv) * h + z) * w + x] = 0;
      if (rnd(2)) g.cells[size_t(z0) * w + (x0 + x1) / 2] = uint8_t(1 + rnd(8));
    }
    if (!deck && rnd(3) == 0) {
      for (int k = rnd(40); k > 0; --k) g.overrides[uint32_t(rnd(w * h))] = kCodes[rnd(16)];
      if (rnd(2)) g.IndexOverrides();
    }
    for (int q = 0; q < 12; ++q) {
      const int level = deck ? rnd(3) : rnd(2);
      nav::Spot from{float(rnd(w * 100 + 200) - 150), float(rnd(h * 100 + 200) - 150)};
      nav::Spot to{float(rnd(w * 100 + 400) - 250), float(rnd(h * 100 + 400) - 250)};
      if (rnd(3) == 0) from = Centre(rnd(w), rnd(h));
      const int limits[] = {1, 2, 5, 17, 60, 300, 2000, 1 + rnd(w * h + 2)};
      const int nodes = limits[rnd(8)];
      const bool allow4 = rnd(3) == 0;
      // Now and then the start stands on a cell that cannot be entered.
      nav::Grid blockedStart;
      const nav::Grid* gp = &g;
      nav::Pt sc = nav::CellOf(from);
      if (rnd(4) == 0 && sc.x >= 0 && sc.z >= 0 && sc.x < w && sc.z < h) {
        blockedStart = g;
        blockedStart.cells[(size_t(g.deck ? std::min(level, 1) : 0) * h + sc.z) * w + sc.x] = rnd(2) ? 0 : 7;
        blockedStart.overrides.erase(uint32_t(sc.z * w + sc.x));
        gp = &blockedStart;
      }
      const nav::Grid& gq = *gp;
      nav::Pt r1{-7, -7}, r2{-7, -7};
      Cells want = Reference::RouteTo(gq, level, from, to, nodes, &r1, allow4);
      Cells got = nav::RouteTo(gq, level, from, to, nodes, &r2, allow4);
      ASSERT_EQ(got, want) << "round " << round << " query " << q;
      if (!want.empty()) { ASSERT_EQ(r2, r1) << "round " << round << " query " << q; }
      bool e1 = false, e2 = true;
      nav::Pt a = nav::CellOf(from), b = nav::CellOf(to);
      ASSERT_EQ(nav::Route(gq, level, a, b, nodes, &e2, allow4), Reference::Route(gq, level, a, b, nodes, &e1, allow4));
      ASSERT_EQ(e2, e1);
      ++compared;
      found += !want.empty();
      fallbacks += !want.empty() && !(r1 == b);
    }
  }
  // The random cases reach every branch often enough to matter.
  EXPECT_GT(found, compared / 4);
  EXPECT_GT(fallbacks, compared / 20);
}

// Start regions of about the node limit: whether the search runs dry (then the square around the
// target is tried) or stops at the limit (then nothing is) turns on its last pops.
TEST(RouteTest, RegionsAtTheNodeLimitMatchThePlainSearch) {
  std::mt19937 rng(11);
  auto rnd = [&](int n) { return int(rng() % unsigned(n)); };
  const uint8_t kInside[] = {1, 1, 1, 6, 8, 2, 0};
  int dry = 0, stopped = 0;
  for (int round = 0; round < 400; ++round) {
    // A closed room at the left holding the start; open ground beyond its right wall.
    const int rw = 2 + rnd(8), rh = 2 + rnd(8), w = rw + 5, h = rh;
    nav::Grid g;
    g.width = w;
    g.height = h;
    g.cells.assign(size_t(w) * size_t(h), 1);
    for (int z = 0; z < h; ++z) {
      g.cells[size_t(z) * w + size_t(rw)] = 0;
      for (int x = 1; x < rw; ++x) g.cells[size_t(z) * w + size_t(x)] = kInside[rnd(7)];
    }
    // The start's region, counted plainly.
    std::vector<char> seen(g.cells.size(), 0);
    std::vector<nav::Pt> todo = {{0, 0}};
    seen[0] = 1;
    for (size_t i = 0; i < todo.size(); ++i) {
      const int dx[4] = {-1, 0, 1, 0}, dz[4] = {0, -1, 0, 1};
      for (int d = 0; d < 4; ++d) {
        nav::Pt n{todo[i].x + dx[d], todo[i].z + dz[d]};
        if (n.x < 0 || n.z < 0 || n.x >= w || n.z >= h) continue;
        if (seen[size_t(n.z) * w + n.x] || !Reference::Step(g.At(0, n.x, n.z), false, false)) continue;
        seen[size_t(n.z) * w + n.x] = 1;
        todo.push_back(n);
      }
    }
    const int region = int(todo.size());
    const nav::Spot to = Centre(rw + 1 + rnd(4), rnd(h));
    for (int nodes = region - 1; nodes <= region + 1; ++nodes) {
      nav::Pt r1{-7, -7}, r2{-7, -7};
      Cells want = Reference::RouteTo(g, 0, Centre(0, 0), to, nodes, &r1, false);
      ASSERT_EQ(nav::RouteTo(g, 0, Centre(0, 0), to, nodes, &r2, false), want) << round << " " << nodes;
      if (!want.empty()) { ASSERT_EQ(r2, r1) << round << " " << nodes; }
      if (nodes == region) {
        bool ex = false;
        Reference::Route(g, 0, {0, 0}, nav::CellOf(to), nodes, &ex, false);
        (ex ? dry : stopped)++;
      }
    }
  }
  // Both endings at exactly the limit occurred.
  EXPECT_GT(dry, 20);
  EXPECT_GT(stopped, 20);
}

}  // namespace
