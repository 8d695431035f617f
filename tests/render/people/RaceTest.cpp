/*
 * Checks the race table and its lookups: by index, by body type id and by key. Each lookup is
 * tested with valid values and with values just outside or far from the range, and the valid ones
 * must lead back to the same row. The last test holds the rows to limits that other code depends
 * on.
 */
#include "render/people/Race.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Race, OutOfRangeIndicesGiveTheTerranRow) {
  EXPECT_STREQ(render::Race(10).key, "terran");
  EXPECT_STREQ(render::Race(-1).key, "terran");
  EXPECT_STREQ(render::Race(1 << 30).key, "terran");
  // Compares addresses, so Race must return a reference into the table and not a copy.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(&render::Race(i), &render::kRaces[i]);
}

TEST(Race, BodyTypesMapToRaceAndSex) {
  const struct {
    unsigned id;
    // Ids run in pairs from 11001: 11017 is 16 past the start, so row 8, sex 0. Unknown ids give
    // race -1 but sex 0, so the sex alone cannot tell that an id is unknown.
    int race, sex;
  } kCases[] = {{11000, -1, 0}, {11001, 0, 0},  {11002, 0, 1},  {11017, 8, 0}, {11018, 8, 1}, {11019, 9, 0},
                {11020, 9, 1},  {11021, -1, 0}, {11022, -1, 0}, {5, -1, 0},    {0, -1, 0},    {0xffffffffu, -1, 0}};
  for (const auto& c : kCases) {
    EXPECT_EQ(render::RaceFromBodyType(c.id), c.race) << c.id;
    EXPECT_EQ(render::GenderFromBodyType(c.id), c.sex) << c.id;
  }
  for (int i = 0; i < 10; ++i) {
    const render::RaceDef& r = render::kRaces[i];
    EXPECT_EQ(r.bodyMale, 11001u + 2 * i);
    EXPECT_EQ(r.bodyFemale, 11002u + 2 * i);
    EXPECT_EQ(render::RaceFromBodyType(r.bodyMale), i);
    EXPECT_EQ(render::RaceFromBodyType(r.bodyFemale), i);
  }
}

TEST(Race, KeysMatchExactly) {
  EXPECT_EQ(render::RaceFromKey("Terran"), -1);
  EXPECT_EQ(render::RaceFromKey("quorradian"), 8);
  EXPECT_EQ(render::RaceFromKey(nullptr), -1);
  EXPECT_EQ(render::RaceFromKey(""), -1);
  EXPECT_EQ(render::RaceFromKey("terran "), -1);
  // The std::string puts the key at a different address, so the match has to be on the characters
  // and not on the pointer.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(render::RaceFromKey(std::string(render::kRaces[i].key).c_str()), i);
}

// Facts of the rows that the builder and the palette rely on.
TEST(Race, RowsHoldTheirRanges) {
  for (const render::RaceDef& r : render::kRaces) {
    SCOPED_TRACE(r.key);
    EXPECT_LT(r.heightFemale, r.heightMale);
    EXPECT_LE(r.eyeKind, 3);
    EXPECT_LE(r.earKind, 6);
    EXPECT_LE(r.hairKind, 5);
    EXPECT_LE(r.hornKind, 4);
    EXPECT_LE(r.noseKind, 3);
    EXPECT_LE(r.pattern, 6);
    // Flag and length must agree both ways: a tail needs a positive length, and a race without one
    // must not carry a length.
    EXPECT_EQ(r.tail != 0, r.tailLength > 0);
    EXPECT_TRUE(r.fingers == 4 || r.fingers == 5);
    EXPECT_GE(r.brow, 0);
    EXPECT_LE(r.brow, 1);
    const auto colour = [](const float* c) {
      // Written as a true condition so that NaN fails as well.
      for (int k = 0; k < 3; ++k) EXPECT_TRUE(c[k] >= 0 && c[k] <= 1);
    };
    for (const auto& c : r.skin) colour(c);
    for (const auto& c : r.iris) colour(c);
    for (const auto& c : r.hair) colour(c);
    colour(r.mark);
    colour(r.horn);
    colour(r.glow);
    // Strength and colour go together: neither a black glow with strength nor a colour without it
    // is allowed.
    EXPECT_EQ(r.glowStrength > 0, r.glow[0] + r.glow[1] + r.glow[2] > 0);
  }
  EXPECT_STREQ(render::kRaces[9].key, "zhorun");
  EXPECT_STREQ(render::kRaces[9].description,
               "Chitin-browed hive-born engineers with mandibles, compound-black eyes and a short tail.");
}

}  // namespace
