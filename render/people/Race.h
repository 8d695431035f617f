#pragma once
// The ten races of procedurally drawn people: proportions, shape choices and colour sets, and the body-type ids
// under which the server sends their bodies.
#include <cstdint>

namespace render {

struct RaceDef {
  const char* key;           // lower-case key ("people/attachments.txt")
  const char* name;          // display name
  const char* description;   // one line
  std::uint32_t bodyMale;    // odd ids 11001..11019
  std::uint32_t bodyFemale;  // even ids 11002..11020
  float heightMale;          // standing height in world units
  float heightFemale;
  // Proportion multipliers.
  float shoulders, waist, hips, bulk, legs, arms, neckLength, headSize, skullLength;
  float eyeSize, eyeSpacing, nose, mouth, jaw, cheeks;
  float brow;  // brow ridge 0 (none) .. 1 (heavy); also sizes the ridges of horn set 1
  // Shape choices.
  std::uint8_t eyeKind;   // 0 round pupil, 1 slit pupil, 2 whole eyeball in the iris colour, 3 large iris
  std::uint8_t earKind;   // 0..6
  std::uint8_t hairKind;  // 0..5
  std::uint8_t hornKind;  // 0..4
  std::uint8_t noseKind;  // 0 ordinary, 1 broad and flat, 2 none (slits and muzzle), 3 ordinary with a ridge
  std::uint8_t tail;      // 1: grows a tail
  float tailLength;       // fraction of the body height
  std::uint8_t mandibles;
  std::uint8_t gills;
  std::int32_t fingers;  // per hand, thumb included
  // Skin.
  std::uint8_t pattern;  // 0 none, 1 stripes, 2 spots, 3 scales, 4 blotches, 5 crest shading, 6 glowing lines
  float patternScale;
  float patternStrength;
  float skin[5][3];  // linear RGB tones; each person takes one
  float mark[3];
  float iris[3][3];
  float hair[4][3];
  float horn[3];  // horns, nails, claws and chitin
  float glow[3];
  float glowStrength;
  float sheen;  // skin specular strength and glossiness
};

extern const RaceDef kRaces[10];

// Row index for 0..9, row 0 for any other value.
const RaceDef& Race(int index);
// (id - 11001) / 2 for 11001..11020, else -1.
int RaceFromBodyType(std::uint32_t id);
// 1 for the even ids 11002..11020, else 0.
int GenderFromBodyType(std::uint32_t id);
// Index of the row with exactly this key; -1 for an unknown key or null.
int RaceFromKey(const char* key);

}  // namespace render
