/*
 * Checks how render::MakePalette turns a race row, a seed and an outfit into an array of zone
 * colours. The seed picks skin tone, hair, iris and a brightness, while the other zones come from
 * the row, the outfit or constants. One test runs ten rows against known seeds, one compares two
 * seeds that differ in a single bit, and one feeds in an altered row to reach the clamps.
 */
#include "render/people/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

void ExpectRgb(const float* got, float r, float g, float b, float tol = 1e-5f) {
  EXPECT_NEAR(got[0], r, tol);
  EXPECT_NEAR(got[1], g, tol);
  EXPECT_NEAR(got[2], b, tol);
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Tone, hair and iris indices and the brightness worked out by hand from the seed hash.
TEST(Palette, SeedPicksToneHairIrisAndBrightness) {
  // The brightness f is rounded to five decimals, so the skin check below uses a wider tolerance
  // than the default.
  const struct {
    std::uint32_t seed;
    int tone, hair, iris;
    float f;
  } kCases[] = {
      {0, 2, 2, 2, 1.05498f}, {1, 4, 2, 0, 1.05088f}, {1000, 1, 2, 2, 0.95661f}, {0x80000000u, 4, 1, 2, 1.02542f}};
  render::Outfit none;
  for (int r = 0; r < 10; ++r) {
    const render::RaceDef& race = render::kRaces[r];
    for (const auto& c : kCases) {
      SCOPED_TRACE(testing::Message() << race.key << " seed " << c.seed);
      const render::Palette p = render::MakePalette(race, c.seed, none);
      const float* t = race.skin[c.tone];
      ExpectRgb(p.c[0], Clamp01(t[0] * c.f), Clamp01(t[1] * c.f), Clamp01(t[2] * c.f), 2e-5f);
      ExpectRgb(p.c[2], race.hair[c.hair][0], race.hair[c.hair][1], race.hair[c.hair][2]);
      ExpectRgb(p.c[4], race.iris[c.iris][0], race.iris[c.iris][1], race.iris[c.iris][2]);
      ExpectRgb(p.c[1], race.mark[0], race.mark[1], race.mark[2]);
      ExpectRgb(p.c[6], race.horn[0], race.horn[1], race.horn[2]);
      ExpectRgb(p.c[12], race.glow[0], race.glow[1], race.glow[2]);
      // Zone 7 is 0.8 of the finished skin colour plus 0.06 on red alone: a skin red of 0.5 gives
      // 0.46.
      ExpectRgb(p.c[7], Clamp01(0.8f * p.c[0][0] + 0.06f), 0.8f * p.c[0][1], 0.8f * p.c[0][2]);
    }
  }
}

TEST(Palette, HighBitsOfTheSeedChangeTheLook) {
  const render::RaceDef& race = render::kRaces[0];
  const render::Palette a = render::MakePalette(race, 0, {}), b = render::MakePalette(race, 0x80000000u, {});
  // By the table above, seed 0 picks tone 2 and hair 2, while 0x80000000 picks tone 4 and hair 1.
  // A hash that dropped bit 31 would make the two looks equal.
  EXPECT_NE(a.c[0][0], b.c[0][0]);
  EXPECT_NE(a.c[2][0], b.c[2][0]);
}

TEST(Palette, FixedZonesOutfitAndClamping) {
  // Taken by value, so the edits below do not reach the shared table.
  render::RaceDef race = render::kRaces[3];
  for (auto& tone : race.skin) std::fill(tone, tone + 3, 1.0f);  // any brightness above 1 clamps
  race.glow[0] = 1.5f;
  race.glow[1] = -0.2f;
  race.mark[2] = 2.0f;
  render::Outfit o;
  const float tunic[3] = {0.1f, 0.2f, 0.3f}, trousers[3] = {0.4f, 0.5f, 0.6f}, boots[3] = {0.7f, 0.8f, 0.9f},
              trim[3] = {1.2f, -1.0f, 0.5f};
  std::copy(tunic, tunic + 3, o.tunic);
  std::copy(trousers, trousers + 3, o.trousers);
  std::copy(boots, boots + 3, o.boots);
  std::copy(trim, trim + 3, o.trim);
  const render::Palette p = render::MakePalette(race, 0, o);  // f 1.055
  ExpectRgb(p.c[0], 1, 1, 1);
  ExpectRgb(p.c[7], 0.86f, 0.8f, 0.8f);  // from the clamped skin
  ExpectRgb(p.c[3], 0.9f, 0.88f, 0.84f);
  ExpectRgb(p.c[5], 0.02f, 0.02f, 0.025f);
  ExpectRgb(p.c[8], 0.1f, 0.2f, 0.3f);
  ExpectRgb(p.c[9], 0.4f, 0.5f, 0.6f);
  ExpectRgb(p.c[10], 0.7f, 0.8f, 0.9f);
  ExpectRgb(p.c[11], 1, 0, 0.5f);
  ExpectRgb(p.c[12], 1, 0, 0);
  EXPECT_EQ(p.c[1][2], 1.0f);
}

}  // namespace
