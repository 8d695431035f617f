// The planet generator's settings file, the sample cache, planet tile colours and smoothed corners.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gen/Planet.h"
#include "render/world/WorldView.h"
#include "tests/render/LogLines.h"
#include "tests/support/WorldFixtures.h"

namespace {

using logcheck::LogCount;
using render::WorldView;

// Checks how a planet generator settings file turns into ground samples, tile colours and corner
// heights. The tests write planetgen.txt into the fixture's own folder with Gen, then call
// LoadPlanetGen on that folder, and compare the world's answers with the generator's own or with
// worked numbers. Gen alone changes nothing in the view; a load has to follow it. Tests that
// sample or colour map tiles load a map first, because the generator is asked with the map's size.
struct PlanetGround : testing::Test {
  std::string root = test::FreshFolder("planet-ground");
  WorldView v;
  void Gen(const std::string& text) { test::WriteBytes(root + "planetgen.txt", text); }
};

TEST_F(PlanetGround, SettingsFileCases) {
  struct Case {
    const char* text;
    unsigned seed;
    float sea, sx, sz;
  };
  // Fields are read in order and reading stops at the first that is no number: "x 0.4" keeps seed
  // 1 and also sea level 0.52. A sea level out of range is replaced without stopping, so "5 1 10
  // 20" still shifts the site. The two shifts count only as a pair.
  const Case cases[] = {
      {"5", 5, 0.52f, 0, 0},
      {"5 0.4", 5, 0.4f, 0, 0},
      {"5 0.4 10", 5, 0.4f, 0, 0},
      {"5 0.4 10 -20", 5, 0.4f, 10, -20},
      {"", 1, 0.52f, 0, 0},
      {"x 0.4", 1, 0.52f, 0, 0},
      // A sea level of 1 would divide the altitude by zero; outside 0..0.99 or not a number keeps 0.52.
      {"5 1 10 20", 5, 0.52f, 10, 20},
      {"5 -0.1", 5, 0.52f, 0, 0},
      {"5 nan 10 20", 5, 0.52f, 10, 20},
      {"5 0.99", 5, 0.99f, 0, 0},
      // Site shifts that are no number count as not read.
      {"5 0.4 inf 20", 5, 0.4f, 0, 0},
      {"5 0.4 10 nan", 5, 0.4f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Gen(c.text);
    // A new view for each case, so a default seen here cannot be a value left over from the case
    // before.
    WorldView w;
    w.LoadPlanetGen(root);
    ASSERT_TRUE(w.planet);
    EXPECT_EQ(w.planet->params.seed, c.seed);
    EXPECT_FLOAT_EQ(w.planet->params.seaLevel, c.sea);
    EXPECT_FLOAT_EQ(w.planet->params.shiftX, c.sx);
    EXPECT_FLOAT_EQ(w.planet->params.shiftZ, c.sz);
    EXPECT_FLOAT_EQ(w.planet->params.detail, 0.5f);
    EXPECT_FLOAT_EQ(w.planet->params.cold, 0.5f);
    EXPECT_FLOAT_EQ(w.planet->params.wet, 0.5f);
    EXPECT_FALSE(w.freshPlanet);
    // No NaN reaches a colour.
    float rgb[3];
    w.planet->Color(w.planet->AtTile(3.5f, 2.5f, 16, 16), 0.2f, rgb);
    for (float ch : rgb) EXPECT_TRUE(std::isfinite(ch));
  }
  // Only the fourth case has this combination; the two with a non-finite shift log 0,0 instead.
  EXPECT_EQ(LogCount("Procedural ground on: seed 5, sea level 0.40, site shift 10,-20"), 1);
  // One line per load, so this must equal the number of cases above.
  EXPECT_EQ(LogCount("Fresh planet (old city tiles and objects hidden): off"), 12);
}

TEST_F(PlanetGround, MissingFileKeepsTheGeneratorItHad) {
  v.LoadPlanetGen(root);
  EXPECT_FALSE(v.planet);
  EXPECT_EQ(LogCount("No planetgen.txt: classic tile colours"), 1);
  Gen("9 0.5");
  v.LoadPlanetGen(root);
  ASSERT_TRUE(v.planet);
  const auto kept = v.planet;
  v.LoadPlanetGen(root + "elsewhere/");
  EXPECT_EQ(v.planet, kept);
  EXPECT_EQ(LogCount("No planetgen.txt: classic tile colours"), 2);
}

TEST_F(PlanetGround, NewPlanetEmptiesTheCacheAndResetsCentres) {
  const std::string map = root + "maps/map7.hmap";
  test::WriteBytes(map, test::HmapBytes(16, 16, 1000, std::vector<std::uint16_t>(256, 600)));
  ASSERT_TRUE(v.LoadMap(map));
  Gen("3");
  v.LoadPlanetGen(root);
  const gen::Sample a = v.SampleTile(4, 5);
  // Tiles are sampled at their centre, hence the added half.
  const gen::Sample want = v.planet->AtTile(4.5f, 5.5f, 16, 16);
  EXPECT_EQ(a.height, want.height);
  EXPECT_EQ(a.moisture, want.moisture);
  EXPECT_EQ(a.temperature, want.temperature);
  // Clamped to the map.
  EXPECT_EQ(v.SampleTile(-3, 99).height, v.planet->AtTile(0.5f, 15.5f, 16, 16).height);
  // Any value other than the reset mark will do; it makes the reset by the next load visible.
  v.terrainCentre = v.propsCentre = v.grassCentre = {8, 8};
  Gen("4");
  v.LoadPlanetGen(root);
  EXPECT_EQ(v.terrainCentre.x, -9999);
  EXPECT_EQ(v.propsCentre.x, -9999);
  EXPECT_EQ(v.grassCentre.z, -9999);
  EXPECT_EQ(v.SampleTile(4, 5).height, v.planet->AtTile(4.5f, 5.5f, 16, 16).height);
  // Without this the check before it would prove little: if both seeds gave the same height here,
  // a stale cached sample would pass too.
  EXPECT_NE(v.SampleTile(4, 5).height, a.height);
}

TEST_F(PlanetGround, CityTilesKeepTheirColourUnlessFresh) {
  const std::string map = root + "maps/map7.hmap";
  std::vector<std::uint16_t> tiles(256, 1);
  tiles[5 * 16 + 4] = 24;
  test::WriteBytes(map, test::HmapBytes(16, 16, 1000, std::vector<std::uint16_t>(256, 600), tiles));
  ASSERT_TRUE(v.LoadMap(map));
  v.terrainSea = false;
  const Vec3 city = v.TileColour(4, 5, false, false);
  EXPECT_NEAR(city.x, 0.58f, 1e-6f);
  Gen("3");
  v.LoadPlanetGen(root);
  const Vec3 kept = v.TileColour(4, 5, false, false);
  EXPECT_NEAR(kept.x, 0.58f, 1e-6f);
  EXPECT_NEAR(kept.y, 0.52f, 1e-6f);
  // Other tiles take the biome colour of their sample, raised above the sea on land.
  gen::Sample s = v.SampleTile(5, 5);
  // With the default sea level of 0.52 the floor is 0.55, so a low sample on a land tile does not
  // get a sea colour.
  s.height = std::max(s.height, v.planet->params.seaLevel + 0.03f);
  float rgb[3];
  v.planet->Color(s, 0, rgb);
  const Vec3 land = v.TileColour(5, 5, false, false);
  EXPECT_FLOAT_EQ(land.x, rgb[0]);
  EXPECT_FLOAT_EQ(land.z, rgb[2]);
  // The far mesh and a fresh planet colour every tile.
  const Vec3 far = v.TileColour(4, 5, false, true);
  // Red and green together must differ from the city colour.
  EXPECT_GT(std::fabs(far.x - 0.58f) + std::fabs(far.y - 0.52f), 1e-3f);
  v.freshPlanet = true;
  const Vec3 fresh = v.TileColour(4, 5, false, false);
  EXPECT_FLOAT_EQ(fresh.x, far.x);
}

TEST_F(PlanetGround, CornersSmoothOverTheNeighbourhood) {
  v.mapW = v.mapH = 5;
  v.heights.assign(25, 500);
  Gen("1");
  v.LoadPlanetGen(root);
  EXPECT_FLOAT_EQ(v.CornerH(2, 2), 5.0f);  // flat: unchanged
  v.heights[2 * 5 + 2] = 1700;             // centre +12
  v.heights[2 * 5 + 3] = 1700;             // edge +12
  v.heights[1 * 5 + 1] = 2900;             // diagonal +24
  // Weights are 1/2 for the tile, 1/12 for each edge neighbour and 1/24 for each diagonal one,
  // which add up to 1. Here 5 + 6 + 1 + 1 = 13.
  EXPECT_NEAR(v.CornerH(2, 2), 5.0f + 12.0f / 2 + 12.0f / 12 + 24.0f / 24, 1e-4f);
  // Neighbours beyond the edge are clamped one by one.
  v.heights.assign(25, 500);
  v.heights[0] = 1700;
  // Three of the eight neighbours, two edge and one diagonal, fall back onto the raised corner
  // tile itself: 5 + 12 x 17/24 = 13.5.
  EXPECT_NEAR(v.CornerH(0, 0), 5.0f + 12.0f * (0.5f + 2.0f / 12 + 1.0f / 24), 1e-4f);
}

}  // namespace
