// The planet table and the heading of a direction. The table's cache lives for
// the process, so every test asks for systems of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "net/Astro.h"
#include "tests/net/WorldPayload.h"
#include "tests/support/WorldFixtures.h"

using namespace wt;
using net::AstroPlanet;
using net::u32;

namespace {

using Rec = test::PlanetRow;

Bytes Table(const std::vector<Rec>& recs, const char* magic = "PLN1", long long count = -1) {
  const std::string b = test::PlanetsBin(recs, magic, count);
  return Bytes(b.begin(), b.end());
}

// A fresh folder holding `bytes` as "planets.bin"; returns it with a trailing "/".
std::string Folder(const std::string& name, const Bytes& bytes) {
  std::string dir = testing::TempDir() + "/astro_" + name + "/";
  std::filesystem::create_directories(dir);
  std::ofstream f(dir + "planets.bin", std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return dir;
}

std::vector<u32> Ids(const std::vector<AstroPlanet>& list) {
  std::vector<u32> ids;
  for (const AstroPlanet& p : list) ids.push_back(p.id);
  return ids;
}

const std::string kFull = "Planet-0123456789-abcdef";  // 24 characters, no NUL

}  // namespace

TEST(Astro, PlanetsOfOneSystemInFileOrderAndCachedForTheRun) {
  std::string dir =
      Folder("three", Table({{5, 50, 1, 2, 3, "Ona"}, {7, 72, -10, -20, -30, "Taan Prime"}, {7, 71, 4, 5, 6, kFull}}));
  net::AstroInit(dir);
  const std::vector<AstroPlanet>& seven = net::PlanetsOf(7);
  EXPECT_EQ(Ids(seven), (std::vector<u32>{72, 71}));
  EXPECT_EQ(seven[0].system, 7u);
  EXPECT_EQ(seven[0].x, -10);
  EXPECT_EQ(seven[0].y, -20);
  EXPECT_EQ(seven[0].z, -30);
  EXPECT_EQ(seven[0].name, "Vael Prime");  // renamed
  EXPECT_EQ(seven[1].name, kFull);
  EXPECT_EQ(Ids(net::PlanetsOf(5)), (std::vector<u32>{50}));
  EXPECT_TRUE(net::PlanetsOf(6).empty());

  // The file now holds system 6, but the answers come from the cache.
  Folder("three", Table({{6, 60, 0, 0, 0, "Late"}, {7, 73, 0, 0, 0, "Other"}}));
  EXPECT_TRUE(net::PlanetsOf(6).empty());
  EXPECT_EQ(&net::PlanetsOf(7), &seven);
  EXPECT_EQ(Ids(net::PlanetsOf(7)), (std::vector<u32>{72, 71}));
}

TEST(Astro, PlanetNameFallsBackToPlanet) {
  net::AstroInit(Folder("names", Table({{11, 110, 0, 0, 0, "Kessa"}, {12, 120, 0, 0, 0, ""}})));
  EXPECT_EQ(net::PlanetName(110, 11), "Kessa");
  EXPECT_EQ(net::PlanetName(111, 11), "planet");
  EXPECT_EQ(net::PlanetName(110, 13), "planet");  // system without planets
  EXPECT_EQ(net::PlanetName(120, 12), "");        // a known planet keeps its empty name
}

TEST(Astro, SearchFindsTheFirstRecordOfEverySystem) {
  // Systems 2000 to 2099 with 0 to 3 planets each, in ascending order.
  std::vector<Rec> recs;
  for (u32 s = 2000; s < 2100; ++s)
    for (u32 k = 0; k < s % 4; ++k) recs.push_back({s, s * 10 + k, int(k), 0, 0, "P"});
  net::AstroInit(Folder("many", Table(recs)));
  for (u32 s = 1999; s <= 2100; ++s) {
    std::vector<u32> want;
    if (s >= 2000 && s < 2100)
      for (u32 k = 0; k < s % 4; ++k) want.push_back(s * 10 + k);
    EXPECT_EQ(Ids(net::PlanetsOf(s)), want) << "system " << s;
  }
}

TEST(Astro, BrokenOrMissingFilesGiveEmptyLists) {
  struct {
    const char* name;
    Bytes bytes;
    u32 system;
  } cases[] = {
      {"foreign", Table({{3001, 1, 0, 0, 0, "A"}}, "PLN2"), 3001},
      {"no_count", Bytes{'P', 'L', 'N', '1', 1, 0}, 3002},
      {"empty", Bytes{}, 3003},
      {"cut_record",
       [] {
         Bytes b = Table({{3004, 1, 0, 0, 0, "A"}});
         b.resize(b.size() - 1);
         return b;
       }(),
       3004},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    net::AstroInit(Folder(c.name, c.bytes));
    EXPECT_TRUE(net::PlanetsOf(c.system).empty());
    EXPECT_EQ(net::PlanetName(1, c.system), "planet");
  }
  net::AstroInit(testing::TempDir() + "/astro_nowhere/");
  EXPECT_TRUE(net::PlanetsOf(3005).empty());
}

TEST(Astro, CountDecidesWhichWholeRecordsTakePart) {
  std::vector<Rec> recs = {{4001, 1, 0, 0, 0, "A"}, {4002, 2, 0, 0, 0, "B"}, {4003, 3, 0, 0, 0, "C"}};
  // A count short of the records hides the last one.
  net::AstroInit(Folder("short_count", Table(recs, "PLN1", 2)));
  EXPECT_EQ(Ids(net::PlanetsOf(4002)), (std::vector<u32>{2}));
  EXPECT_TRUE(net::PlanetsOf(4003).empty());
  // A count beyond the file (here the largest) still finds the records present.
  recs = {{4011, 1, 0, 0, 0, "A"}, {4012, 2, 0, 0, 0, "B"}, {4013, 3, 0, 0, 0, "C"}};
  net::AstroInit(Folder("long_count", Table(recs, "PLN1", 0xFFFFFFFFL)));
  EXPECT_EQ(Ids(net::PlanetsOf(4011)), (std::vector<u32>{1}));
  EXPECT_EQ(Ids(net::PlanetsOf(4013)), (std::vector<u32>{3}));
}

TEST(Astro, HeadingAndMarkInMilliradians) {
  const double a = 0.999;  // rounds to 999
  struct {
    double x, y, z;
    int heading, mark;
  } cases[] = {
      {1, 0, 0, 1571, 0},
      {0, 0, -1, 3142, 0},
      {0, -1, 0, 0, 4712},
      {0, 0, 0, 0, 0},
      {0, 0, -0.0, 0, 0},
      {0, 0, 1, 0, 0},
      {-1, 0, 0, 4712, 0},
      {0, 1, 0, 0, 1571},
      {std::sin(a), 0, std::cos(a), 1000, 0},  // heading 999 becomes 1000
      {0, std::sin(a), std::cos(a), 0, 1000},  // mark 999 becomes 1000
      {-1e-4, 0, 1, 0, 0},                     // 6283 is a full turn
      {0, -1e-4, 1, 0, 0},
      {1e300, 0, 1e300, 785, 0},  // no overflow on the length
      {std::numeric_limits<double>::quiet_NaN(), 0, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
    int heading = -1, mark = -1;
    net::HeadingTo(c.x, c.y, c.z, &heading, &mark);
    EXPECT_EQ(heading, c.heading);
    EXPECT_EQ(mark, c.mark);
  }
}
