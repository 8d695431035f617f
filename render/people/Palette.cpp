// Per-person colours: a hash of the seed picks the skin tone, hair and iris of the race and varies the skin's
// brightness; the clothing zones come from the outfit.
#include "render/people/Palette.h"

namespace render {

const char* const kZoneNames[kZones] = {"skin", "mark",  "hair",     "eyewhite", "iris", "pupil", "horn",
                                        "lips", "tunic", "trousers", "boots",    "trim", "glow"};

namespace {

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

void Put(float (&dst)[3], const float* src, float k = 1.0f) {
  for (int i = 0; i < 3; ++i) dst[i] = Clamp01(src[i] * k);
}

}  // namespace

Palette MakePalette(const RaceDef& race, std::uint32_t seed, const Outfit& outfit) {
  std::uint32_t u = seed * 0x9E3779B1u + 1u;
  u ^= u >> 16;
  u *= 0x7feb352du;
  u ^= u >> 15;
  std::uint32_t b = u * 0x846ca68bu;
  b ^= b >> 16;
  std::uint32_t c = u * 0x9c2d0d6fu;
  c ^= c >> 15;
  c *= 0x846ca68bu;
  const float f = 0.94f + 0.12f * static_cast<float>((c & 0xffffffu) ^ (c >> 16)) / 16777215.0f;

  static const float kEyeWhite[3] = {0.9f, 0.88f, 0.84f}, kPupil[3] = {0.02f, 0.02f, 0.025f};
  Palette p;
  Put(p.c[0], race.skin[b % 5], f);
  Put(p.c[1], race.mark);
  Put(p.c[2], race.hair[(b >> 5) & 3]);
  Put(p.c[3], kEyeWhite);
  Put(p.c[4], race.iris[(b >> 9) % 3]);
  Put(p.c[5], kPupil);
  Put(p.c[6], race.horn);
  const float lips[3] = {0.8f * p.c[0][0] + 0.06f, 0.8f * p.c[0][1], 0.8f * p.c[0][2]};
  Put(p.c[7], lips);
  Put(p.c[8], outfit.tunic);
  Put(p.c[9], outfit.trousers);
  Put(p.c[10], outfit.boots);
  Put(p.c[11], outfit.trim);
  Put(p.c[12], race.glow);
  return p;
}

}  // namespace render
