// The seeded planet: permutation, reference noise, samples and biome colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "gen/Planet.h"

namespace {

std::uint32_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

gen::Planet Seeded(std::uint32_t seed) {
  gen::PlanetParams p;
  p.seed = seed;
  return gen::Planet(p);
}

// A pinned value: bit-exact on this build, and within a tolerance for other compilers' libm.
void Pinned(float got, float want, std::uint32_t bits) {
  EXPECT_NEAR(got, want, 2e-5f);
  EXPECT_EQ(Bits(got), bits) << got;
}

TEST(Planet, PermutationFromTheSeed) {
  const std::uint8_t one[8] = {173, 34, 96, 158, 131, 114, 71, 152};
  const std::uint8_t seven[8] = {39, 189, 32, 65, 175, 77, 188, 148};
  const gen::Planet a = Seeded(1), b = Seeded(7);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(a.perm[i], one[i]) << i;
    EXPECT_EQ(b.perm[i], seven[i]) << i;
  }
  // Each half holds every value once, and the second half repeats the first.
  bool seen[256] = {};
  for (int i = 0; i < 256; ++i) {
    EXPECT_FALSE(seen[a.perm[i]]);
    seen[a.perm[i]] = true;
    EXPECT_EQ(a.perm[i + 256], a.perm[i]);
  }
  // Seed 0 still runs (the state is forced odd) and differs from seed 1.
  const gen::Planet z = Seeded(0);
  EXPECT_NE(std::memcmp(z.perm, a.perm, 256), 0);
}

TEST(Planet, NoiseSamplesAreThoseOfTheReference) {
  const gen::Planet a = Seeded(1);
  Pinned(a.Noise3(0.3f, 0.7f, -1.2f), -0.0446740128f, 0xbd36fc19u);
  Pinned(a.Noise3(12.5f, -3.25f, 7.75f), 0.406395257f, 0x3ed0130au);
  Pinned(a.Noise3(-0.6f, 0.1f, 0.45f), 0.442097813f, 0x3ee25aa5u);
  Pinned(a.Noise3(100.1f, 200.2f, -50.3f), -0.075414449f, 0xbd9a72e4u);
  // On a lattice point every corner lies on or beyond the kernel: exactly 0 for any seed.
  EXPECT_EQ(a.Noise3(0, 0, 0), 0.0f);
  EXPECT_EQ(Seeded(7).Noise3(3, -2, 5), 0.0f);
  // Bounded, and continuous across cell borders.
  float lo = 0, hi = 0;
  for (int i = 0; i < 20000; ++i) {
    const float x = i * 0.0173f - 50, y = i * 0.0311f - 90, z = std::sin(i * 0.1f) * 20;
    const float n = a.Noise3(x, y, z);
    lo = std::min(lo, n);
    hi = std::max(hi, n);
    EXPECT_NEAR(n, a.Noise3(x + 1e-4f, y, z), 0.01f);
  }
  EXPECT_GE(lo, -1.0f);
  EXPECT_LE(hi, 1.0f);
  EXPECT_LT(lo, -0.5f);
  EXPECT_GT(hi, 0.5f);
}

TEST(Planet, FractalSumsOfOneOctave) {
  const gen::Planet a = Seeded(3);
  const float n = a.Noise3(0.4f, -1.3f, 2.2f);
  EXPECT_EQ(a.Fbm(0.4f, -1.3f, 2.2f, 1, 0.5f), n);
  EXPECT_FLOAT_EQ(a.Ridged(0.4f, -1.3f, 2.2f, 1), (1 - std::fabs(n)) * (1 - std::fabs(n)));
  // Two octaves: the second at frequency 2.03 with weight gain, normalised.
  const float two = (n + 0.25f * a.Noise3(0.4f * 2.03f, -1.3f * 2.03f, 2.2f * 2.03f)) / 1.25f;
  EXPECT_FLOAT_EQ(a.Fbm(0.4f, -1.3f, 2.2f, 2, 0.25f), two);
  const float m = a.Noise3(0.4f * 2.1f, -1.3f * 2.1f, 2.2f * 2.1f);
  EXPECT_FLOAT_EQ(a.Ridged(0.4f, -1.3f, 2.2f, 2),
                  ((1 - std::fabs(n)) * (1 - std::fabs(n)) + 0.5f * (1 - std::fabs(m)) * (1 - std::fabs(m))) / 1.5f);
}

TEST(Planet, SamplesAndColoursForSeedOne) {
  const gen::Planet a = Seeded(1);
  struct Case {
    float lon, lat;
    float h, m, t;
    std::uint32_t hb, mb, tb;
    float r, g, b;
    std::uint32_t rb, gb, bb;
  };
  const Case cases[] = {
      {0.5f, 0.3f, 0.352867067f, 0.586249292f, 0.951883256f, 0x3eb4aafe, 0x3f16146f, 0x3f73ae9f, 0.0562626906f,
       0.270146072f, 0.430369407f, 0x3d6673b5, 0x3e8a5096, 0x3edc5961},
      {2.0f, -0.8f, 0.723575652f, 0.340019614f, 0.471018523f, 0x3f393c41, 0x3eae170d, 0x3ef12957, 0.309366435f,
       0.384885579f, 0.229387999f, 0x3e9e6547, 0x3ec50fb9, 0x3e6ae4b0},
      {-1.0f, 1.2f, 0.553088367f, 0.481481254f, 0.328397721f, 0x3f0d9733, 0x3ef684b6, 0x3ea823bf, 0.269163013f,
       0.367655575f, 0.215029642f, 0x3e89cfbc, 0x3ebc3d5a, 0x3e5c30bb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lon);
    const gen::Sample s = a.At(c.lon, c.lat);
    Pinned(s.height, c.h, c.hb);
    Pinned(s.moisture, c.m, c.mb);
    Pinned(s.temperature, c.t, c.tb);
    float rgb[3];
    a.Color(s, 0.3f, rgb);
    Pinned(rgb[0], c.r, c.rb);
    Pinned(rgb[1], c.g, c.gb);
    Pinned(rgb[2], c.b, c.bb);
  }
  const gen::Sample t = a.AtTile(100.5f, 80.5f, 256, 200);
  Pinned(t.height, 0.781995893f, 0x3f4830e2u);
  Pinned(t.moisture, 0.533587456f, 0x3f089930u);
  Pinned(t.temperature, 0.703971565f, 0x3f34377bu);
}

TEST(Planet, SeedsAPeriodApartShareTheOffsetNotThePermutation) {
  const gen::Planet a = Seeded(1), b = Seeded(978);
  EXPECT_NE(std::memcmp(a.perm, b.perm, 512), 0);
  // With the permutation of seed 1 kept, seed 978 samples exactly like seed 1; seed 2 does not.
  gen::Planet same = a, other = a;
  same.params.seed = 978;
  other.params.seed = 2;
  for (float lon : {0.1f, 1.7f, -2.9f}) {
    const gen::Sample x = a.At(lon, 0.4f), y = same.At(lon, 0.4f), z = other.At(lon, 0.4f);
    EXPECT_EQ(Bits(x.height), Bits(y.height));
    EXPECT_EQ(Bits(x.moisture), Bits(y.moisture));
    EXPECT_EQ(Bits(x.temperature), Bits(y.temperature));
    EXPECT_NE(Bits(x.height), Bits(z.height));
  }
}

TEST(Planet, TilesReachThePolesOnlyWithoutASiteShift) {
  gen::PlanetParams p;
  gen::Planet a(p);
  const float halfPi = 3.14159265f * 0.5f;
  auto same = [](const gen::Sample& x, const gen::Sample& y) {
    return Bits(x.height) == Bits(y.height) && Bits(x.moisture) == Bits(y.moisture) &&
           Bits(x.temperature) == Bits(y.temperature);
  };
  const float lon = (64.0f / 256) * 6.28318531f;
  EXPECT_TRUE(same(a.AtTile(64, 0, 256, 128), a.At(lon, halfPi)));
  EXPECT_TRUE(same(a.AtTile(64, 128, 256, 128), a.At(lon, -halfPi)));
  EXPECT_TRUE(same(a.AtTile(64, 64, 256, 128), a.At(lon, 0)));
  // The pole is cold: temperature 0 there with the default cooling.
  EXPECT_LT(a.AtTile(64, 0, 256, 128).temperature, 0.1f);
  p.shiftX = 3;
  p.shiftZ = 0.25f;
  gen::Planet b(p);
  const float lonB = (67.0f / 256) * 6.28318531f;
  EXPECT_TRUE(same(b.AtTile(64, -0.25f, 256, 128), b.At(lonB, 1.5f)));
  EXPECT_TRUE(same(b.AtTile(64, 500, 256, 128), b.At(lonB, -1.5f)));
  EXPECT_FALSE(same(b.AtTile(64, -0.25f, 256, 128), b.At(lonB, halfPi)));
}

TEST(Planet, BiomeColours) {
  const gen::Planet a = Seeded(1);  // sea level 0.52
  const float e = 0.52f;
  struct Case {
    const char* what;
    gen::Sample s;
    float shade;
    float r, g, b;
  };
  const Case cases[] = {
      {"shore sea", {e - 0.000001f, 0.5f, 0.5f}, 0, 0.10f, 0.45f, 0.58f},
      {"deep sea", {e - 0.3f, 0.5f, 0.5f}, 0, 0.02f, 0.12f, 0.30f},
      {"sea ice", {e - 0.3f, 0.5f, 0.06f}, 0, 0.86f, 0.92f, 0.96f},
      // H = e takes the land branch (altitude 0) and is a beach.
      {"at sea level", {e, 0.5f, 0.6f}, 0, 0.40f + 0.38f * 0.7f, 0.52f + 0.20f * 0.7f, 0.22f + 0.30f * 0.7f},
      {"snow dry", {0.6f, 0.0f, 0.1f}, 0, 0.90f, 0.93f, 0.96f},
      {"snow wet", {0.6f, 1.0f, 0.1f}, 0, 0.90f, 0.93f, 0.96f},
      // A cool shore below T 0.2 keeps its colour; above it turns to sand.
      {"cool shore", {e + 0.01f, 0.0f, 0.18f}, 0, 0.55f, 0.58f, 0.52f},
      {"warm shore", {e + 0.01f, 0.0f, 0.25f}, 0, 0.55f + 0.23f * 0.7f, 0.58f + 0.14f * 0.7f, 0.52f},
      {"temperate", {0.6f, 0.5f, 0.4f}, 0, 0.40f - 0.28f * 0.5f, 0.42f - 0.12f * 0.5f, 0.26f - 0.10f * 0.5f},
      {"savanna", {0.6f, 0.2f, 0.6f}, 0, 0.62f, 0.55f, 0.36f},
      {"forest", {0.6f, 0.6f, 0.6f}, 0, 0.14f, 0.38f, 0.16f},
      {"desert", {0.6f, 0.1f, 0.8f}, 0, 0.80f, 0.68f, 0.42f},
      {"steppe", {0.6f, 0.4f, 0.8f}, 0, 0.62f, 0.58f, 0.28f},
      {"jungle", {0.6f, 0.9f, 0.8f}, -1, 0.06f * 0.95f, 0.34f * 0.95f, 0.12f * 0.95f},
      {"summit", {1.0f, 0.5f, 0.6f}, 0, 0.95f, 0.96f, 0.98f},
      {"bright", {0.6f, 0.9f, 0.8f}, 1, 0.06f * 1.05f, 0.34f * 1.05f, 0.12f * 1.05f},
  };
  for (const Case& c : cases) {
    float rgb[3];
    a.Color(c.s, c.shade, rgb);
    EXPECT_NEAR(rgb[0], c.r, 1e-5f) << c.what;
    EXPECT_NEAR(rgb[1], c.g, 1e-5f) << c.what;
    EXPECT_NEAR(rgb[2], c.b, 1e-5f) << c.what;
  }
  // Rock: halfway up the blend (altitude 0.5625, k = 0.45) between forest green and rock grey.
  float rgb[3];
  const float H = e + 0.5625f * (1 - e);
  a.Color({H, 0.6f, 0.6f}, 0, rgb);
  const float k = 0.45f * 0.45f * (3 - 2 * 0.45f);
  EXPECT_NEAR(rgb[0], 0.14f + (0.42f - 0.14f) * k, 1e-4f);
  // Channels never leave 0..1, even for a strong shade.
  a.Color({1.0f, 1.0f, 1.0f}, 10, rgb);
  EXPECT_LE(std::max({rgb[0], rgb[1], rgb[2]}), 1.0f);
}

}  // namespace
