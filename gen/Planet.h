#pragma once
// A seeded procedural planet: height, moisture and temperature at any point of a sphere, and a
// biome colour for such a sample. Immutable after construction; queries may run on any thread.
#include <cstdint>

namespace gen {

struct PlanetParams {
  std::uint32_t seed = 1;
  float seaLevel = 0.52f;  // height below which a sample is sea
  float detail = 0.5f;     // amplitude ratio between the continent octaves
  float cold = 0.5f;       // how strongly latitude cools
  float wet = 0.5f;        // global moisture bias
  float shiftX = 0;        // site shift along map x, tiles
  float shiftZ = 0;        // site shift along map z, tiles
};

// Each 0..1.
struct Sample {
  float height = 0;
  float moisture = 0;
  float temperature = 0;
};

struct Planet {
  PlanetParams params;
  std::uint8_t perm[512] = {};

  explicit Planet(const PlanetParams& p);

  // 3-D simplex noise, about -1..1.
  float Noise3(float x, float y, float z) const;
  // Fractal sums; octaves at least 1.
  float Fbm(float x, float y, float z, int octaves, float gain) const;
  float Ridged(float x, float y, float z, int octaves) const;
  // Sample at a longitude and latitude in radians.
  Sample At(float lon, float lat) const;
  // Sample for a point of a w x h tile map laid over the whole sphere (row 0 at the north pole).
  Sample AtTile(float x, float z, float w, float h) const;
  // Biome colour of a sample into rgb[3]; shade about -1..1 changes brightness by up to 5 %.
  void Color(const Sample& s, float shade, float rgb[3]) const;
};

}  // namespace gen
