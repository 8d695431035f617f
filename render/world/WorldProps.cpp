// Props (trees, bushes, rocks, lamp posts), grass and the classic plant sprites of the ground.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Log.h"
#include "gen/Planet.h"
#include "render/base/Texture.h"
#include "render/world/WorldView.h"
#include "rhi/Device.h"

namespace render {

namespace {

constexpr std::uint32_t kX = 73856093u, kZ = 19349663u;
// Indexed by the low three bits of five times the map object's type.
constexpr int kinds[8] = {1, 0, 1, 6, 1, 0, 4, 1};
constexpr float kTwoPi = 6.2831853f;
// Half-widths in tiles for the six rock textures that DrawPlants keeps from slot 5 on.
constexpr float rockW[6] = {0.4f, 0.4f, 0.8f, 0.8f, 1.6f, 1.6f};

struct Mixed {
  std::uint32_t b, n;
};
// Hashes v with wrapping unsigned arithmetic. Callers cut several ranges of bits from b and n, so
// one hash supplies all the random values of a prop.
Mixed Mix(std::uint32_t v) {
  const std::uint32_t a = v * 2654435761u;
  const std::uint32_t b = (a ^ (a >> 15)) * 2246822519u;
  return {b, b ^ (b >> 13)};
}
float Byte(std::uint32_t n, int k) { return static_cast<float>((n >> k) & 255u) / 255.0f; }
float Smoothstep(float t) { return t * t * (3 - 2 * t); }
std::uint32_t U(int v) { return static_cast<std::uint32_t>(v); }

// Value noise of cell size S with salt at tile (x, z).
float ValueNoise(int x, int z, int S, std::uint32_t salt) {
  // Floor keeps cells even below zero. With x = 20 and S = 18 the cell is 1 and the fraction
  // 0.111, which smoothing turns into about 0.034.
  const int i = static_cast<int>(std::floor(static_cast<float>(x) / static_cast<float>(S)));
  const int j = static_cast<int>(std::floor(static_cast<float>(z) / static_cast<float>(S)));
  // A corner's value depends only on its coordinates and the salt, so neighbouring cells agree on
  // shared corners and the noise has no seams.
  auto V = [salt](int a, int c) {
    return static_cast<float>(Mix((U(a) * kX ^ salt) ^ (U(c) * kZ)).n & 65535u) / 65535.0f;
  };
  const float fx = Smoothstep(static_cast<float>(x) / static_cast<float>(S) - static_cast<float>(i));
  const float fz = Smoothstep(static_cast<float>(z) / static_cast<float>(S) - static_cast<float>(j));
  const float top = V(i, j) + (V(i + 1, j) - V(i, j)) * fx;
  const float bottom = V(i, j + 1) + (V(i + 1, j + 1) - V(i, j + 1)) * fx;
  return top + (bottom - top) * fz;
}

bool InFootprint(const WorldView::Landmark& l, float x, float z, float grow) {
  return l.minX - grow < x && x < l.maxX + grow && l.minZ - grow < z && z < l.maxZ + grow;
}

}  // namespace

// Refills props for a square around tile (cx, cz), from map objects or, with a planet, from a hash
// of tile and seed. The same tile therefore gives the same prop wherever the centre is. ClipWalk
// and PropHit read this list, so a prop's radius here decides what blocks movement.
void WorldView::BuildProps(int cx, int cz) {
  props.clear();
  // Recorded before the early returns, so the centre is up to date even when nothing is placed.
  propsCentre = {cx, cz};
  const int R = static_cast<int>(gfx.treeDist) + 24;
  if (gfx.classic && groundTex) return;
  auto H = [this](int x, int z) {
    return static_cast<int>(
        heights[static_cast<std::size_t>(std::clamp(z, 0, mapH - 1)) * mapW + std::clamp(x, 0, mapW - 1)]);
  };

  if (!planet) {
    if (noProps || heights.empty() || deckMode) return;
    for (const MapObj& o : mapObjects) {
      if (o.type < 200 || o.type > 399 || std::abs(o.x - cx) > R || std::abs(o.z - cz) > R) continue;
      // Objects lower than 15 height units above the sea are left out.
      if (g_seaH > 0 && static_cast<float>(H(o.x, o.z)) < g_seaH + 15) continue;
      const Mixed m = Mix((U(o.z) * kZ) ^ (U(o.x) * kX) ^ 584449537u);
      Prop q;
      q.x = o.x + 0.25f + 0.5f * Byte(m.n, 0);
      q.z = o.z + 0.25f + 0.5f * Byte(m.n, 8);
      q.y = MeshHeight(q.x, q.z);
      q.rotation = static_cast<float>((m.n >> 16) & 1023u) / 1023.0f * kTwoPi;
      q.random = Byte(m.n, 3);
      q.variant = static_cast<int>((m.b >> 20) % 3u);
      if (g_seaH <= 0) {
        q.kind = 2;
        q.scale = 0.9f * q.random * q.random + 0.4f;
        q.radius = 0.8f * q.scale;
        q.y -= 0.05f;
      } else {
        // Type 206 gives 1030 & 7 = 6, so kind 4 with no radius, which can be walked through; type
        // 203 gives 7, so kind 1 with a radius.
        const int k = (5 * o.type) & 7;
        q.kind = kinds[k];
        q.scale = 0.5f * q.random + 0.75f;
        q.radius = k == 6 ? 0.0f : 0.3f * q.scale;
      }
      props.push_back(q);
    }
    core::Log("Props: %zu of the map's own around tile (%d,%d)", props.size(), cx, cz);
    return;
  }

  if (noProps || heights.empty()) return;
  const int x0 = std::max(1, cx - R), x1 = std::min(mapW - 2, cx + R);
  const int z0 = std::max(1, cz - R), z1 = std::min(mapH - 2, cz + R);
  const std::uint32_t s0 = planet->params.seed * 83492791u;
  const std::uint32_t hA = s0 + 250478373u, hB = s0 + 584449537u;
  const float sea = planet->params.seaLevel;
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
      const Mixed m = Mix((U(x) * kX) ^ (U(z) * kZ) ^ s0);
      const std::uint32_t n = m.n;
      // One roll decides the tile: it is compared with the rising limits p, p2 and qq in turn.
      // Rolls above 0.2, about four in five, leave before the costlier sampling.
      const float u = static_cast<float>(n & 65535u) / 65535.0f;
      const int h = H(x, z);
      if (u > 0.2f || h < 450) continue;
      const float px = x + 0.15f + 0.7f * Byte(n, 16), pz = z + 0.15f + 0.7f * static_cast<float>(m.b >> 24) / 255.0f;
      if (!landmarks.empty()) {
        // With landmarks present, a circle of 12 tiles around (186, 164) stays bare, as does a
        // 3-tile margin around each footprint.
        bool near = (px - 186) * (px - 186) + (pz - 164) * (pz - 164) < 144;
        for (const Landmark& l : landmarks) near = near || InFootprint(l, px, pz, 3);
        if (near) continue;
      }
      // The larger height step to the next tile in x and in z.
      const int slope = std::max(std::abs(H(x + 1, z) - h), std::abs(H(x, z + 1) - h));
      const gen::Sample s = SampleTile(x, z);
      // Rescales height so that sea level is 0 and the top is 1: with sea 0.52, a height of 0.76
      // gives 0.5. LoadPlanetGen accepts no sea level above 0.99 from its file, since 1 would make
      // the divisor zero.
      const float alt = (s.height - sea) / (1 - sea), M = s.moisture, T = s.temperature;
      // Broad 18-tile patches broken up by finer 6-tile noise, then raised by moisture. If both
      // noises are 0.6 and M is 0.45, forest is 0.52 and p below becomes 0.043.
      const float forest = std::clamp(
          2.6f * (0.65f * ValueNoise(x, z, 18, hA) + 0.35f * ValueNoise(x, z, 6, hB) - 0.4f) + 1.6f * (M - 0.45f), 0.0f,
          1.0f);
      float p = 0.075f * forest + 0.004f;
      // Steep, high or very cold tiles get no trees, yet can still fall into the later bands.
      if (slope > 170 || alt > 0.62f || T <= 0.15f) p = 0;
      if (M < 0.3f && T > 0.76f) p *= 0.15f;
      Prop q;
      q.x = px;
      q.z = pz;
      q.y = MeshHeight(px, pz);
      q.rotation = static_cast<float>((n >> 8) & 1023u) / 1023.0f * kTwoPi;
      q.random = Byte(n, 3);
      q.variant = static_cast<int>((m.b >> 20) % 3u);
      if (u < p) {
        const float c = Byte(n, 11);
        // Temperature chooses the mix of kinds and c the kind within it.
        if (T < 0.4f)
          q.kind = T > 0.28f && M > 0.5f && c < 0.25f ? 6 : 0;
        else if (T <= 0.76f)
          q.kind = c < 0.16f ? 6 : c < 0.3f ? 0 : 1;
        else
          q.kind = M > 0.45f && c < 0.55f ? 5 : 1;
        // Low, warm ground overrides the choice above for about 60 percent of the trees.
        if (c < 0.6f && T > 0.6f && h < 620) q.kind = 5;
        q.scale = 0.5f * q.random + 0.75f;
        q.radius = 0.3f * q.scale;
        props.push_back(q);
        continue;
      }
      // The second band starts where the tree band ends. Continuing the example, p2 is about 0.06,
      // so a roll of 0.05 misses the trees at 0.043 and lands here.
      const float p2 = p + (T > 0.15f ? 1.0f : 0.0f) * std::clamp(M + 0.15f, 0.0f, 1.0f) * (0.03f * forest + 0.012f) *
                               (slope <= 200 ? 1.0f : 0.0f);
      if (u < p2) {
        q.kind = 4;
        q.scale = 0.6f * q.random + 0.7f;
        q.radius = 0;
        props.push_back(q);
        continue;
      }
      // The last band widens with altitude, dryness and slope; rolls beyond it leave the tile
      // empty.
      const float qq =
          p2 + 0.03f * (alt > 0.5f ? 1.0f : 0.0f) + 0.02f * (1 - M) + 0.006f + 0.04f * (slope >= 121 ? 1.0f : 0.0f);
      if (u < qq) {
        q.kind = 2;
        q.scale = 0.9f * q.random * q.random + 0.35f;
        q.radius = 0.8f * q.scale;
        // Sunk a little so the base does not float on uneven ground.
        q.y -= 0.05f;
        props.push_back(q);
      }
    }
  // Fixed posts on a 6-tile grid, five by four, without any random part. Those within 1.5 tiles of
  // a landmark are dropped.
  if (!landmarks.empty())
    for (int x = 174; x <= 198; x += 6)
      for (int z = 156; z <= 174; z += 6) {
        if (std::abs(x - cx) > R || std::abs(z - cz) > R) continue;
        bool in = false;
        for (const Landmark& l : landmarks)
          in = in || InFootprint(l, static_cast<float>(x), static_cast<float>(z), 1.5f);
        if (in) continue;
        Prop q;
        q.kind = 3;
        q.x = static_cast<float>(x);
        q.z = static_cast<float>(z);
        q.y = MeshHeight(q.x, q.z);
        q.scale = 1;
        q.rotation = 0;
        q.radius = 0.18f;
        q.random = 0;
        q.variant = 0;
        props.push_back(q);
      }
  int trees = 0;
  for (const Prop& q : props) trees += q.kind == 0 || q.kind == 1 || q.kind == 5 || q.kind == 6;
  core::Log("Props: %zu around tile (%d,%d), %d trees", props.size(), cx, cz, trees);
}

// Fills one instance buffer with three runs of grass, within 40 tiles of the centre. Placement
// comes from hashes of tile, blade number and seed, so a rebuild elsewhere gives the same blades
// on shared tiles.
void WorldView::BuildGrass(int cx, int cz) {
  grassCentre = {cx, cz};
  // Zeroed before the early return, so no blades from the former centre remain counted.
  for (int& c : grassCount) c = 0;
  if (!planet || !natureReady || heights.empty() || noProps) return;
  for (std::vector<float>& l : grassData) l.clear();
  const std::uint32_t s0 = planet->params.seed * 83492791u;
  const float sea = planet->params.seaLevel;
  auto H = [this](int x, int z) {
    return static_cast<int>(
        heights[static_cast<std::size_t>(std::clamp(z, 0, mapH - 1)) * mapW + std::clamp(x, 0, mapW - 1)]);
  };
  const int x0 = std::max(1, cx - 40), x1 = std::min(mapW - 2, cx + 40);
  const int z0 = std::max(1, cz - 40), z1 = std::min(mapH - 2, cz + 40);
  // The ground colour is divided by this reference to give a tint; a tile of exactly this colour
  // gets 0.78 in each channel.
  const float ref[3] = {0.36f, 0.48f, 0.16f};
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
      const int h = H(x, z);
      if (h < 480 || std::max(std::abs(H(x + 1, z) - h), std::abs(H(x, z + 1) - h)) > 110) continue;
      gen::Sample s = SampleTile(x, z);
      const float M = s.moisture, T = s.temperature;
      if ((s.height - sea) / (1 - sea) > 0.45f || T < 0.22f) continue;
      float C = std::clamp(3 * (M - 0.18f), 0.0f, 1.0f);
      if (T > 0.76f && M < 0.28f) C *= 0.15f;
      const std::uint32_t n0 = Mix((U(x) * kX) ^ (U(z) * kZ) ^ (s0 - 324148283u)).n;
      // The hashed byte turns the fraction into a chance: C = 0.6 gives 1.8, so two blades when
      // the byte is at least 0.2 and one otherwise.
      const int count = static_cast<int>(3 * C + Byte(n0, 0));
      if (count <= 0) continue;
      // Keeps the colour lookup slightly above sea level. s is a copy, so the cached sample is not
      // altered.
      s.height = std::max(s.height, sea + 0.03f);
      float rgb[3];
      planet->Color(s, 0, rgb);
      float f[3];
      for (int i = 0; i < 3; ++i) f[i] = std::clamp(0.78f * (0.7f * rgb[i] / ref[i] + 0.3f), 0.25f, 2.2f);
      for (int j = 0; j < count; ++j) {
        const Mixed m = Mix((U(7 * x + j) * kX) ^ (s0 + 417463955u) ^ (U(13 * z + j) * kZ));
        const float px = x + Byte(m.n, 0), pz = z + Byte(m.n, 8);
        bool in = false;
        for (const Landmark& l : landmarks) in = in || InFootprint(l, px, pz, 0.6f);
        if (in) continue;
        const float P = static_cast<float>(m.b >> 24) / 255.0f;
        // Twelve floats form one instance; the divisions by 12 below rely on that. P also varies
        // the tint, with more red and less blue as it grows.
        const float inst[12] = {
            px, MeshHeight(px, pz),         pz,   0.7f + 0.6f * Byte(m.n, 16), 6.283f * P, 30 * P, 0,
            0,  f[0] * (0.92f + 0.16f * P), f[1], f[2] * (1.05f - 0.1f * P),   1};
        std::vector<float>& l = grassData[m.n % 3u];
        l.insert(l.end(), inst, inst + 12);
      }
    }
  // The three lists are joined, with offsets counted in instances: sizes 5, 7 and 2 start at 0, 5
  // and 12.
  grassAll.clear();
  for (int v = 0; v < 3; ++v) {
    grassFirst[v] = static_cast<int>(grassAll.size() / 12);
    grassCount[v] = static_cast<int>(grassData[v].size() / 12);
    grassAll.insert(grassAll.end(), grassData[v].begin(), grassData[v].end());
  }
  if (grassAll.empty() || !rhi::g) return;
  const std::uint64_t bytes = grassAll.size() * sizeof(float);
  if (grassBuf)
    rhi::g->BufferData(grassBuf, bytes, grassAll.data(), rhi::Usage::Static);
  else
    grassBuf = rhi::g->CreateBuffer(bytes, grassAll.data(), rhi::Usage::Static);
}

// Draws the map's plant and rock sprites as upright quads turned to the camera, with one mesh
// upload and one draw per texture.
void WorldView::DrawPlants(const Mat4&) {
  if (!rhi::g) return;
  if (!rocksLoaded) {
    // Set before loading, so missing files are not tried again on each draw.
    rocksLoaded = true;
    for (int i = 0; i < 6; ++i) {
      const std::string path = dataRoot + "ground/rocks_" + std::to_string(i) + ".png";
      if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        groundTexP[5 + i] = LoadTexture(path, true);
      }
    }
  }
  rhi::Device& d = *rhi::g;
  // The camera's level right direction, the same vector Pick derives from yaw.
  const float rx = std::cos(yaw), rz = -std::sin(yaw);
  for (int i = 0; i < 11; ++i) {
    if (!groundTexP[i]) continue;
    const float g = i < 5 ? 2.5f : rockW[i - 5];
    // Rocks sit with the lowest quarter of their quad below the ground.
    const float base = i < 5 ? 0.0f : -g / 2;
    plantVerts.clear();
    plantIdx.clear();
    for (const MapObj& o : mapObjects) {
      const int t = o.type;
      // The tens pick the texture and the last digit the sprite in a 3 by 3 sheet: type 257 is
      // texture 2, sprite 7, column 1, row 2. A last digit of 9 has no sprite.
      if (t < 230 || t > 339 || t % 10 > 8 || t / 10 - 23 != i) continue;
      if (std::fabs(o.x - focus.x) > 45 || std::fabs(o.z - focus.z) > 45) continue;
      if (g_seaH > 0 && !heights.empty() && g_seaH > HeightAt(o.x, o.z)) continue;
      const float cx = o.x + 0.5f, cz = o.z + 0.5f;
      const float y0 = MeshHeight(cx, cz) + base, y1 = y0 + 2 * g;
      const int dd = t % 10;
      // The small inset keeps texture filtering from bleeding in the neighbouring sprite.
      const float u0 = static_cast<float>(dd % 3) / 3 + 0.002f, u1 = static_cast<float>(dd % 3) / 3 + 1.0f / 3 - 0.002f;
      const float v0 = static_cast<float>(dd / 3) / 3 + 0.002f, v1 = static_cast<float>(dd / 3) / 3 + 1.0f / 3 - 0.002f;
      const u32 first = static_cast<u32>(plantVerts.size() / 11);
      const float corners[4][5] = {{cx - g * rx, y0, cz - g * rz, u0, v1},
                                   {cx + g * rx, y0, cz + g * rz, u1, v1},
                                   {cx - g * rx, y1, cz - g * rz, u0, v0},
                                   {cx + g * rx, y1, cz + g * rz, u1, v0}};
      for (const auto& c : corners) {
        // Eleven floats per vertex, the stride that first is computed from; the texture
        // coordinates come last.
        const float v[11] = {c[0], c[1], c[2], 0, 1, 0, 1, 1, 1, c[3], c[4]};
        plantVerts.insert(plantVerts.end(), v, v + 11);
      }
      for (u32 k : {0u, 1u, 2u, 2u, 1u, 3u}) plantIdx.push_back(first + k);
    }
    if (plantIdx.empty()) continue;
    UploadTerrainMesh(plantGeo, plantVbo, plantIbo, plantCount, plantVerts, plantIdx);
    d.BindTexture(0, groundTexP[i]);
    d.BindGeometry(plantGeo);
    d.DrawIndexed(rhi::Topology::Triangles, static_cast<int>(plantCount), 0);
  }
}

// True when a comes within r of a solid prop while b does not, so it reports entering a prop, not
// leaving it. Props with no radius are ignored.
bool WorldView::PropHit(float ax, float az, float bx, float bz, float r) const {
  for (const Prop& q : props) {
    if (!(q.radius > 0)) continue;
    const float rr = (q.radius + r) * (q.radius + r);
    const float da = (ax - q.x) * (ax - q.x) + (az - q.z) * (az - q.z);
    const float db = (bx - q.x) * (bx - q.x) + (bz - q.z) * (bz - q.z);
    if (da < rr && !(db < rr)) return true;
  }
  return false;
}

}  // namespace render
