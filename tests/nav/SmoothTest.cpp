#include "nav/Smooth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "nav/Route.h"

namespace {

nav::Grid Surface(const std::vector<std::string>& rows) {
  nav::Grid g;
  g.width = int(rows[0].size());
  g.height = int(rows.size());
  for (const std::string& r : rows)
    for (char c : r) g.cells.push_back(uint8_t(c - '0'));
  return g;
}

std::vector<nav::Pt> Row(int x0, int x1, int z) {
  std::vector<nav::Pt> p;
  for (int x = x0; x <= x1; ++x) p.push_back({x, z});
  return p;
}

bool Same(nav::Spot a, nav::Spot b) { return a.x == b.x && a.z == b.z; }

TEST(SmoothTest, ShortPaths) {
  nav::Grid g = Surface({"1111111111"});
  const nav::Spot to{912, 7};
  EXPECT_TRUE(nav::Smooth(g, 0, {0, 0}, {}, to).empty());
  auto one = nav::Smooth(g, 0, {0, 0}, {{0, 0}}, to);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(Same(one[0], to));
  auto two = nav::Smooth(g, 0, {0, 0}, Row(0, 1, 0), to);
  ASSERT_EQ(two.size(), 1u);
  EXPECT_TRUE(Same(two[0], to));
  // Ten cells of a straight corridor walked from the centre of the first: one leg.
  auto ten = nav::Smooth(g, 0, {0, 0}, Row(0, 9, 0), to);
  ASSERT_EQ(ten.size(), 1u);
  EXPECT_TRUE(Same(ten[0], to));
}

TEST(SmoothTest, LegsOfAtMost4000Units) {
  nav::Grid g = Surface({std::string(100, '1')});
  const nav::Spot to{9900, 0};
  auto legs = nav::Smooth(g, 0, {0, 0}, Row(0, 99, 0), to);
  ASSERT_EQ(legs.size(), 3u);
  EXPECT_TRUE(Same(legs[0], (nav::Spot{4000, 0})));
  EXPECT_TRUE(Same(legs[1], (nav::Spot{8000, 0})));
  EXPECT_TRUE(Same(legs[2], to));
  // Cells 60 tiles apart: a leg to the very next path cell is taken without the distance test.
  std::vector<nav::Pt> sparse = {{0, 0}, {60, 0}, {99, 0}};
  auto far = nav::Smooth(g, 0, {0, 0}, sparse, to);
  ASSERT_EQ(far.size(), 2u);
  EXPECT_TRUE(Same(far[0], (nav::Spot{6000, 0})));
  EXPECT_TRUE(Same(far[1], to));
}

TEST(SmoothTest, CornersBecomeWaypoints) {
  nav::Grid g = Surface({"11111", "00001", "00001", "00001"});
  std::vector<nav::Pt> path = Row(0, 4, 0);
  for (int z = 1; z <= 3; ++z) path.push_back({4, z});
  const nav::Spot to{400, 300};
  auto legs = nav::Smooth(g, 0, {0, 0}, path, to);
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_TRUE(Same(legs[0], (nav::Spot{400, 0})));
  EXPECT_TRUE(Same(legs[1], to));
  // A route found by RouteTo smooths to legs that each stay clear.
  nav::Pt reached;
  auto cells = nav::RouteTo(g, 0, {0, 0}, to, 4000, &reached);
  ASSERT_FALSE(cells.empty());
  nav::Spot at{0, 0};
  for (const nav::Spot& p : nav::Smooth(g, 0, at, cells, to)) {
    EXPECT_TRUE(nav::Clear(g, 0, at, p, 30));
    at = p;
  }
}

TEST(SmoothTest, ClearCases) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    nav::Spot a, b;
    float radius;
    bool clear;
  };
  const Case cases[] = {
      {"open row", {"1111"}, {0, 0}, {300, 0}, 30, true},
      {"codes 1, 6 and 8", {"1681"}, {0, 0}, {300, 0}, 30, true},
      {"code 2", {"1121"}, {0, 0}, {300, 0}, 30, false},
      {"code 3", {"1131"}, {0, 0}, {300, 0}, 30, false},
      {"code 5", {"1151"}, {0, 0}, {300, 0}, 30, false},
      {"code 4", {"1141"}, {0, 0}, {300, 0}, 30, false},
      {"blocked end", {"1110"}, {0, 0}, {300, 0}, 30, false},
      {"off the grid", {"1111"}, {0, 0}, {420, 0}, 30, false},
      {"shorter than 1 unit on a blocked cell", {"0"}, {0, 0}, {0.5f, 0.5f}, 30, true},
      // Side lanes: 30 off the line at z = 25 reach z = 55, the next row.
      {"side lane hits the wall", {"1111", "0000"}, {0, 25}, {300, 25}, 30, false},
      {"narrower radius passes", {"1111", "0000"}, {0, 25}, {300, 25}, 20, true},
      {"side lane along z hits the wall", {"10", "10", "10"}, {25, 0}, {25, 200}, 30, false},
      {"side lane along z passes", {"10", "10", "10"}, {25, 0}, {25, 200}, 20, true},
      {"diagonal through a corner cell", {"10", "11"}, {0, 0}, {100, 100}, 30, false},
      {"not a number", {"11"}, {0, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, 30, false},
  };
  for (const Case& c : cases) {
    nav::Grid g = Surface(c.rows);
    EXPECT_EQ(nav::Clear(g, 0, c.a, c.b, c.radius), c.clear) << c.name;
  }
  nav::Grid deck;
  deck.deck = true;
  deck.levels = 1;
  deck.side = 2;
  deck.cells = {1, 1, 1, 1};
  EXPECT_TRUE(nav::Clear(deck, 0, {0, 0}, {100, 0}, 30));
  EXPECT_FALSE(nav::Clear(deck, 1, {0, 0}, {100, 0}, 30)) << "no such level";
}

// The probe of ClipLine accepts 1, 2, 3, 5 and 8; Clear accepts 1, 6 and 8.
TEST(SmoothTest, CorridorsTellClipLineAndClearApart) {
  struct Case {
    char code;
    bool clipPasses;
    bool clear;
  };
  const Case cases[] = {{'1', true, true}, {'2', true, false}, {'3', true, false},  {'5', true, false},
                        {'8', true, true}, {'6', false, true}, {'4', false, false}, {'7', false, false}};
  for (const Case& c : cases) {
    // A corridor of the code, three rows tall so that the side probes stay on it.
    std::string mid = "1" + std::string(8, c.code) + "1";
    nav::Grid g = Surface({mid, mid, mid});
    const nav::Spot a{0, 100}, b{900, 100};
    nav::Spot p = nav::ClipLine(g, 0, a, b);
    EXPECT_EQ(std::abs(p.x - b.x) < 0.01f && std::abs(p.z - b.z) < 0.01f, c.clipPasses) << c.code;
    EXPECT_EQ(nav::Clear(g, 0, a, b, 30), c.clear) << c.code;
  }
}

TEST(SmoothTest, ClipLineStopsShortOfWalls) {
  nav::Grid g = Surface({"1111100", "1111100", "1111100"});
  struct Case {
    const char* name;
    nav::Spot a, b;
  };
  const Case cases[] = {
      {"towards the wall", {0, 100}, {650, 100}},
      {"slanted towards the wall", {0, 0}, {640, 180}},
      {"along the edge", {0, 0}, {640, 0}},
  };
  for (const Case& c : cases) {
    nav::Spot p = nav::ClipLine(g, 0, c.a, c.b);
    EXPECT_LT(p.x, 450) << c.name;
    EXPECT_GT(p.x, 400) << c.name;  // within one 10-unit step of the last safe point
    // The point's cell and its four probe cells are walkable.
    const nav::Spot probes[] = {p, {p.x + 22, p.z}, {p.x - 22, p.z}, {p.x, p.z + 22}, {p.x, p.z - 22}};
    for (const nav::Spot& q : probes)
      EXPECT_EQ(g.At(0, nav::CellOf(q.x), nav::CellOf(q.z)), 1) << c.name << " " << q.x << "," << q.z;
  }
}

TEST(SmoothTest, ClipLineEdgeCases) {
  nav::Grid g = Surface({"0111", "1111"});
  // Leaving a start cell that is not walkable.
  nav::Spot out = nav::ClipLine(g, 0, {0, 0}, {300, 0});
  EXPECT_GT(out.x, 250);
  // Not even the first step: the start is returned.
  nav::Grid walled = Surface({"10", "11"});
  nav::Spot stay = nav::ClipLine(walled, 0, {40, 0}, {140, 0});
  EXPECT_TRUE(Same(stay, (nav::Spot{40, 0})));
  // Shorter than one unit.
  EXPECT_TRUE(Same(nav::ClipLine(g, 0, {100, 100}, {100.5f, 100}), (nav::Spot{100, 100})));
  // Far beyond the grid and not numbers.
  nav::Spot far = nav::ClipLine(g, 0, {100, 100}, {1e30f, 100});
  EXPECT_LT(far.x, 400);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(Same(nav::ClipLine(g, 0, {100, 100}, {nan, 0}), (nav::Spot{100, 100})));
}

}  // namespace
