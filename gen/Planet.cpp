/*
 * Builds a planet from a seed by layering 3-D noise sampled on the unit sphere, so the map has no
 * seam where longitude wraps. The constructor shuffles the permutation table that Noise3 uses to
 * pick a gradient for each cell corner, and Fbm and Ridged sum octaves of Noise3. At works out
 * height first, since moisture and temperature depend on it, while AtTile turns map tiles into
 * angles for At. Color needs just a finished Sample, a shade and the sea level.
 */
#include "gen/Planet.h"

#include <algorithm>
#include <cmath>

namespace gen {

namespace {

constexpr float kGrad[12][3] = {{1, 1, 0},  {-1, 1, 0},  {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
                                {1, 0, -1}, {-1, 0, -1}, {0, 1, 1},  {0, -1, 1},  {0, 1, -1}, {0, -1, -1}};

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Smooth(float k) { return k * k * (3 - 2 * k); }
int Floor(float v) { return static_cast<int>(std::floor(v)); }

// One corner's contribution: (t^2)^2 (g . offset) with t = 0.6 - |offset|^2, 0 when t < 0.
float Corner(int g, float x, float y, float z) {
  float t = 0.6f - x * x - y * y - z * z;
  if (t < 0) return 0;
  t *= t;
  return t * t * (kGrad[g][0] * x + kGrad[g][1] * y + kGrad[g][2] * z);
}

void Blend(float c[3], const float to[3], float k) {
  for (int i = 0; i < 3; ++i) c[i] = c[i] + (to[i] - c[i]) * k;
}

}  // namespace

Planet::Planet(const PlanetParams& p) : params(p) {
  std::uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
  // Setting the lowest bit keeps the state from being 0, a value the xorshift steps below could
  // never leave.
  std::uint64_t s = (static_cast<std::uint64_t>(p.seed) * 15111065706836454659ull ^ 11400714819323198485ull) | 1u;
  for (int n = 256; n >= 2; --n) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    const std::uint32_t j = static_cast<std::uint32_t>(s >> 16) % static_cast<std::uint32_t>(n);
    std::swap(table[n - 1], table[j]);
  }
  // The table is stored twice so that the nested lookups in Noise3 need no wrap: their largest
  // index is 255 + 1 + 255 = 511.
  for (int i = 0; i < 512; ++i) perm[i] = table[i & 255];
}

float Planet::Noise3(float xin, float yin, float zin) const {
  const float F3 = 1.0f / 3.0f, G3 = 1.0f / 6.0f;
  const float s = (xin + yin + zin) * F3;
  const int i = Floor(xin + s), j = Floor(yin + s), k = Floor(zin + s);
  const float t = static_cast<float>(i + j + k) * G3;
  const float X0 = static_cast<float>(i) - t, Y0 = static_cast<float>(j) - t, Z0 = static_cast<float>(k) - t;
  const float x0 = xin - X0, y0 = yin - Y0, z0 = zin - Z0;
  int i1, j1, k1, i2, j2, k2;
  // Orders the offsets to find which tetrahedron of the cell holds the point, stepping along the
  // largest axis first. Offsets (0.5, 0.3, 0.1) step x, then y, so the middle corners are (1, 0,
  // 0) and (1, 1, 0).
  if (x0 >= y0) {
    if (y0 >= z0) {
      i1 = 1, j1 = 0, k1 = 0, i2 = 1, j2 = 1, k2 = 0;
    } else if (x0 >= z0) {
      i1 = 1, j1 = 0, k1 = 0, i2 = 1, j2 = 0, k2 = 1;
    } else {
      i1 = 0, j1 = 0, k1 = 1, i2 = 1, j2 = 0, k2 = 1;
    }
  } else {
    if (y0 < z0) {
      i1 = 0, j1 = 0, k1 = 1, i2 = 0, j2 = 1, k2 = 1;
    } else if (x0 < z0) {
      i1 = 0, j1 = 1, k1 = 0, i2 = 0, j2 = 1, k2 = 1;
    } else {
      i1 = 0, j1 = 1, k1 = 0, i2 = 1, j2 = 1, k2 = 0;
    }
  }
  const float x1 = x0 - i1 + G3, y1 = y0 - j1 + G3, z1 = z0 - k1 + G3;
  const float x2 = x0 - i2 + 2.0f * G3, y2 = y0 - j2 + 2.0f * G3, z2 = z0 - k2 + 2.0f * G3;
  const float x3 = x0 - 1.0f + 3.0f * G3, y3 = y0 - 1.0f + 3.0f * G3, z3 = z0 - 1.0f + 3.0f * G3;
  // The mask also wraps negative cells, -1 to 255, so the lattice repeats every 256 cells.
  const int ii = i & 255, jj = j & 255, kk = k & 255;
  const int g0 = perm[ii + perm[jj + perm[kk]]] % 12;
  const int g1 = perm[ii + i1 + perm[jj + j1 + perm[kk + k1]]] % 12;
  const int g2 = perm[ii + i2 + perm[jj + j2 + perm[kk + k2]]] % 12;
  const int g3 = perm[ii + 1 + perm[jj + 1 + perm[kk + 1]]] % 12;
  const float n0 = Corner(g0, x0, y0, z0), n1 = Corner(g1, x1, y1, z1);
  const float n2 = Corner(g2, x2, y2, z2), n3 = Corner(g3, x3, y3, z3);
  return 32.0f * (n0 + n1 + n2 + n3);
}

float Planet::Fbm(float x, float y, float z, int octaves, float gain) const {
  float a = 1, f = 1, sum = 0, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += a * Noise3(x * f, y * f, z * f);
    norm += a;
    f *= 2.03f;
    a *= gain;
  }
  // Dividing by the summed amplitudes keeps the range of Noise3 for a positive gain: three octaves
  // at gain 0.5 divide by 1.75.
  return norm != 0 ? sum / norm : 0.0f;
}

float Planet::Ridged(float x, float y, float z, int octaves) const {
  float a = 1, f = 1, sum = 0, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    // Reaches 1 where the noise crosses zero, which draws crests; squaring narrows them.
    const float n = 1 - std::fabs(Noise3(x * f, y * f, z * f));
    sum += a * (n * n);
    norm += a;
    a *= 0.5f;
    f *= 2.1f;
  }
  return norm != 0 ? sum / norm : 0.0f;
}

Sample Planet::At(float lon, float lat) const {
  const float e = params.seaLevel;
  const float cl = std::cos(lat);
  const float px = std::cos(lon) * cl, py = std::sin(lat), pz = std::sin(lon) * cl;
  // Moves the sampled region along x: seed 1000 gives 23 * 1.37 = 31.51. Seeds equal modulo 977
  // share this shift and differ through perm.
  const float o = static_cast<float>(params.seed % 977u) * 1.37f;

  const float w = 0.35f * Fbm(1.7f * px + o, 1.7f * py, 1.7f * pz, 3, 0.5f);
  const float c = 0.5f * Fbm((1.25f * px + w) + o, 1.25f * py + w, 1.25f * pz - w, 5, params.detail) + 0.5f;
  // Land mask L, which fades ridges and fine detail out towards a smooth sea floor. With sea level
  // 0.52 it rises from c = 0.50 to 0.70, so c = 0.55 gives t = 0.25 and L = 0.156.
  const float t = Clamp01((c - (e - 0.02f)) / ((e + 0.18f) - (e - 0.02f)));
  const float L = t * t * (3 - 2 * t);
  const float r = Ridged((2.6f * px + o) + 11, 2.6f * py, 2.6f * pz, 5) - 0.35f;
  const float d = Fbm(9 * px + o, 9 * py, 9 * pz, 4, 0.55f);

  Sample s;
  s.height = Clamp01(c + ((r * L) * 0.45f + (d * 0.04f) * L));
  const float m = Fbm((2.2f * px + o) + 31, 2.2f * py, 2.2f * pz, 4, 0.5f);
  // The cos(4 * lat) belts are wettest at the equator and poles and driest at 45 degrees; ground
  // more than 0.15 above the sea dries further.
  s.moisture = Clamp01(
      ((0.6f * (params.wet - 0.5f) + (0.55f * (0.5f * m + 0.5f) + 0.45f * (0.5f * std::cos(4 * lat) + 0.5f))) - 0.06f) -
      (std::max((s.height - e) - 0.15f, 0.0f) * L) * 0.35f);
  const float j = Fbm(3 * px + o, 3 * py, 3 * pz, 3, 0.5f);
  const float polar = std::pow(std::fabs(lat) / 1.5708f, 1.6f);
  const float k = ((0.5f * params.cold + 0.25f) - 0.5f) + 1;
  s.temperature = Clamp01(((1 - polar * k) - 0.9f * std::max(s.height - e, 0.0f)) + 0.08f * j);
  return s;
}

Sample Planet::AtTile(float x, float z, float w, float h) const {
  const float pi = 3.14159265f, twoPi = 6.28318531f;
  const float lon = ((x + params.shiftX) / w) * twoPi;
  float lat = (0.5f - (z + params.shiftZ) / h) * pi;
  // A shift can carry rows past a pole, so latitude stops at 1.5 radians, just short of it.
  // Longitude needs no clamp because sine and cosine repeat.
  if (params.shiftZ != 0) lat = std::clamp(lat, -1.5f, 1.5f);
  return At(lon, lat);
}

void Planet::Color(const Sample& s, float shade, float rgb[3]) const {
  const float H = s.height, M = s.moisture, T = s.temperature, e = params.seaLevel;
  float c[3];
  if (e > H) {
    const float q = Clamp01((e - H) / 0.3f);
    c[0] = 0.10f - 0.08f * q;
    c[1] = 0.45f - 0.33f * q;
    c[2] = 0.58f - 0.28f * q;
    if (T < 0.18f) {
      const float ice[3] = {0.86f, 0.92f, 0.96f};
      Blend(c, ice, Smooth(Clamp01((0.18f - T) / 0.12f)));
    }
  } else {
    // Height above the sea as a share of the room left up to 1: sea level 0.52 and height 0.76
    // give 0.5.
    const float a = Clamp01((H - e) / (1 - e));
    auto set = [&c](float r, float g, float b) { c[0] = r, c[1] = g, c[2] = b; };
    if (T < 0.15f) {
      set(0.90f, 0.93f, 0.96f);
    } else if (T < 0.30f) {
      set(0.55f - 0.19f * M, 0.58f - 0.16f * M, 0.52f - 0.22f * M);
    } else if (T < 0.50f) {
      set(0.40f - 0.28f * M, 0.42f - 0.12f * M, 0.26f - 0.10f * M);
    } else if (T < 0.75f) {
      if (M < 0.30f)
        set(0.62f, 0.55f, 0.36f);
      else if (M < 0.55f)
        set(0.40f, 0.52f, 0.22f);
      else
        set(0.14f, 0.38f, 0.16f);
    } else {
      if (M < 0.28f)
        set(0.80f, 0.68f, 0.42f);
      else if (M < 0.52f)
        set(0.62f, 0.58f, 0.28f);
      else
        set(0.06f, 0.34f, 0.12f);
    }
    if (T > 0.2f && H - e < 0.025f) {
      const float sand[3] = {0.78f, 0.72f, 0.52f};
      Blend(c, sand, 0.7f);
    }
    // Rock is full at a = 0.70 and snow at 0.85; snow is blended last so that it covers the rock.
    if (a > 0.45f) {
      const float rock[3] = {0.42f, 0.38f, 0.34f};
      Blend(c, rock, Smooth(Clamp01((a - 0.45f) * 4)));
    }
    if (a > 0.68f) {
      const float snow[3] = {0.95f, 0.96f, 0.98f};
      Blend(c, snow, Smooth(Clamp01((a - 0.68f) / 0.17f)));
    }
  }
  const float k = 1 + 0.05f * shade;
  for (int i = 0; i < 3; ++i) rgb[i] = Clamp01(c[i] * k);
}

}  // namespace gen
