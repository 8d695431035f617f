// Near and far terrain meshes from the ground map, the tile colours, the shared mesh upload
// and the height texture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "render/world/WorldView.h"

#include "gen/Planet.h"
#include "rhi/Device.h"

namespace render {

namespace {

Vec3 Clamp01(Vec3 c) { return {std::clamp(c.x, 0.0f, 1.0f), std::clamp(c.y, 0.0f, 1.0f), std::clamp(c.z, 0.0f, 1.0f)}; }

// Normalises (nx, 1, nz), where nx and nz are the drop in height per unit toward +x and +z. Ground
// rising 1 per unit along x gives nx = -1 and the normal (-0.71, 0.71, 0). The length is at least
// 1, so flat ground needs no special case.
Vec3 NormalOf(float nx, float nz) {
  const float l = std::sqrt(nx * nx + 1 + nz * nz);
  return {nx / l, 1 / l, nz / l};
}

// Appends 11 floats: position, normal, colour, texture coordinates. The offsets in
// UploadTerrainMesh and the steps of 11 in the height scans depend on this order.
void PutVertex(std::vector<float>& v, float x, float y, float z, const Vec3& n, const Vec3& c, float u, float t) {
  v.insert(v.end(), {x, y, z, n.x, n.y, n.z, c.x, c.y, c.z, u, t});
}

}  // namespace

// The first call, with geo at 0, creates the buffers and the geometry; later calls refill the same
// buffers, so the handles stay valid. Empty vectors give a count of 0. The device must exist.
void UploadTerrainMesh(std::uint32_t& geo, std::uint32_t& vbo, std::uint32_t& ibo, std::uint32_t& count,
                       const std::vector<float>& vertices, const std::vector<std::uint32_t>& indices) {
  rhi::Device& d = *rhi::g;
  const std::uint64_t vbytes = vertices.size() * sizeof(float), ibytes = indices.size() * sizeof(std::uint32_t);
  if (geo == 0) {
    vbo = d.CreateBuffer(vbytes, vertices.data(), rhi::Usage::Static);
    ibo = d.CreateBuffer(ibytes, indices.data(), rhi::Usage::Static);
    // Byte offsets of the parts PutVertex writes: 3 floats each for position, normal and colour,
    // then 2 for the texture, 44 bytes in all.
    const rhi::Attrib attribs[4] = {{0, 3, 0, 0}, {1, 3, 0, 12}, {2, 3, 0, 24}, {3, 2, 0, 36}};
    const rhi::Slot slot{44, 0};
    geo = d.CreateGeometry(attribs, 4, &slot, 1);
    d.GeometryBuffer(geo, 0, vbo, 0);
    d.GeometryIndex(geo, ibo);
  } else {
    d.BufferData(vbo, vbytes, vertices.data(), rhi::Usage::Static);
    d.BufferData(ibo, ibytes, indices.data(), rhi::Usage::Static);
  }
  count = static_cast<std::uint32_t>(indices.size());
}

// Gives a tile's base colour from the low 15 bits of its code. Types 120 to 123 are coloured by
// raw height, some others have fixed colours, and the rest get one derived from the type number.
Vec3 TileTableColour(std::uint16_t code, std::uint16_t height) {
  const std::uint32_t t = code & 0x7fffu;
  const int h = height;
  if (t >= 120 && t <= 123) {
    if (h < 250) return {0.16f, 0.30f, 0.42f};
    if (h < 450) return {0.62f, 0.56f, 0.38f};
    if (h <= 1299) {
      // Fades the green with height: at 875, s is 0.5 and the colour (0.23, 0.38, 0.18).
      const float s = (h - 450) / 850.0f;
      return {0.26f - 0.06f * s, 0.42f - 0.08f * s, 0.18f};
    }
    if (h < 1900) return {0.38f, 0.34f, 0.28f};
    return {0.72f, 0.72f, 0.74f};
  }
  if (t == 7) return {0.70f, 0.64f, 0.54f};
  if (t == 12) return {0.17f, 0.17f, 0.19f};
  if (t >= 24 && t <= 47) return {0.58f, 0.52f, 0.46f};
  if (t == 176 || t == 180 || t == 216) return {0.40f, 0.30f, 0.22f};
  if (t == 56 || t == 60) return {0.30f, 0.38f, 0.30f};
  // Scrambles the type so that neighbouring numbers differ in colour while the same type looks the
  // same everywhere. Red and green stay within 0.34 to 0.50, blue within 0.30 to 0.44.
  std::uint32_t k = t * 2654435761u;
  k ^= k >> 15;
  return {0.34f + 0.16f * (k & 255) / 255.0f, 0.34f + 0.16f * ((k >> 8) & 255) / 255.0f,
          0.30f + 0.14f * ((k >> 16) & 255) / 255.0f};
}

// A value from -0.5 to 0.5 that depends only on the coordinates, so a tile keeps its shade when
// the mesh is rebuilt around another centre.
float TileShade(int x, int z) {
  std::uint32_t k =
      ((static_cast<std::uint32_t>(z) * 19349663u) ^ (static_cast<std::uint32_t>(x) * 73856093u)) * 2654435761u;
  k ^= k >> 13;
  return (k & 255) / 255.0f - 0.5f;
}

// Later sources replace earlier ones: the type table, the map's own colours, the planet's colour,
// then the sea bed. Coordinates are clamped to the map, which lets BuildTerrain ask for tiles one
// step outside it. The heights must not be empty.
Vec3 WorldView::TileColour(int x, int z, bool shaded, bool farMesh) {
  x = std::clamp(x, 0, mapW - 1);
  z = std::clamp(z, 0, mapH - 1);
  const std::size_t i = static_cast<std::size_t>(z) * mapW + x;
  const std::uint16_t code = i < tiles.size() ? tiles[i] : 0;
  const std::uint16_t h = heights[i];
  Vec3 c = TileTableColour(code, h);
  if (shaded) {
    // The shade changes brightness by at most 7 % either way.
    const float k = 1 + 0.14f * TileShade(x, z);
    c = Clamp01({c.x * k, c.y * k, c.z * k});
  }
  if (mapColours.size() >= (i + 1) * 3)
    c = {mapColours[i * 3] / 255.0f, mapColours[i * 3 + 1] / 255.0f, mapColours[i * 3 + 2] / 255.0f};
  // The planet's biome colour, keeping the map's own land and water where they are.
  const std::uint32_t type = code & 0x7fffu;
  // In the near mesh types 7, 12 and 24 to 47 keep their colour unless freshPlanet is set; the far
  // mesh takes the planet's colour for all types.
  if (planet && (farMesh || freshPlanet || !(type == 7 || type == 12 || (type >= 24 && type <= 47)))) {
    gen::Sample s = SampleTile(x, z);
    const float sea = planet->params.seaLevel;
    // Raw height 250 divides land from water, as in the type table. The sample is pushed to the
    // matching side of the planet's sea level: a tile at 125 ends at least 0.07 below it, one at
    // 250 or more at least 0.03 above.
    if (h >= 250)
      s.height = std::max(sea + 0.03f, s.height);
    else
      s.height = std::min(sea - 0.02f - 0.1f * (250 - h) / 250.0f, s.height);
    float rgb[3];
    planet->Color(s, farMesh || !shaded ? 0.0f : 2 * TileShade(x, z), rgb);
    c = {rgb[0], rgb[1], rgb[2]};
  }
  if (terrainSea && g_seaH > h) {
    // Darkens with depth until 190 raw units below the sea; at 95, d is 0.5 and the colour (0.44,
    // 0.42, 0.32).
    const float d = std::clamp((g_seaH - h) / 190.0f, 0.0f, 1.0f);
    c = {0.60f - 0.32f * d, 0.55f - 0.26f * d, 0.40f - 0.16f * d};
  }
  return c;
}

// Builds the near mesh of up to 241 x 241 tiles around the centre, then the far mesh around the
// same point. Tiles don't share vertices, since neighbours can differ in colour and texture cell.
// Without a map the old meshes stay.
void WorldView::BuildTerrain(int cx, int cz) {
  if (heights.empty() || mapW <= 0 || mapH <= 0) return;
  const int w = mapW, h = mapH;
  // A centre more than 120 tiles off the map leaves an empty range, and an empty mesh is uploaded.
  const int x0 = std::max(0, cx - 120), x1 = std::min(w - 1, cx + 120);
  const int z0 = std::max(0, cz - 120), z1 = std::min(h - 1, cz + 120);
  std::vector<float> verts;
  std::vector<std::uint32_t> idx;
  if (x0 <= x1 && z0 <= z1) {
    const bool classicTex = gfx.classic && groundTex != 0;
    const bool flatSea = classicTex && g_seaH > 0;
    const float seaY = g_seaH * 0.01f - 0.05f;

    // Corner heights over x0 - 1 .. x1 + 2 and z0 - 1 .. z1 + 2.
    const int cw = x1 - x0 + 4, chh = z1 - z0 + 4;
    // The extra ring is for the normals: corners run to x1 + 1, and each one reads the heights on
    // both sides of it.
    std::vector<float> corner(static_cast<std::size_t>(cw) * chh);
    for (int z = 0; z < chh; ++z)
      for (int x = 0; x < cw; ++x) {
        float v = CornerH(x0 - 1 + x, z0 - 1 + z);
        // In this mode the mesh itself forms the water surface, so sunken corners are raised to
        // sea level.
        if (flatSea) v = std::max(v, seaY);
        corner[static_cast<std::size_t>(z) * cw + x] = v;
      }
    auto ch = [&](int x, int z) { return corner[static_cast<std::size_t>(z - z0 + 1) * cw + (x - x0 + 1)]; };

    // Tile colours over x0 - 1 .. x1 + 1 and z0 - 1 .. z1 + 1.
    const int tw = x1 - x0 + 3, th = z1 - z0 + 3;
    // The extra ring lets the outermost corners average the four tiles that meet there.
    std::vector<Vec3> colour(static_cast<std::size_t>(tw) * th);
    for (int z = 0; z < th; ++z)
      for (int x = 0; x < tw; ++x)
        colour[static_cast<std::size_t>(z) * tw + x] = TileColour(x0 - 1 + x, z0 - 1 + z, true, false);
    auto tc = [&](int x, int z) -> const Vec3& {
      return colour[static_cast<std::size_t>(z - z0 + 1) * tw + (x - x0 + 1)];
    };

    // Planet and map colours are blended across tile borders; table colours stay flat per tile.
    // The atlas is used only with table colours.
    const bool smooth = planet != nullptr || !mapColours.empty();
    const bool atlas = groundAtlas != 0 && !planet && mapColours.empty();
    verts.reserve(static_cast<std::size_t>(x1 - x0 + 1) * (z1 - z0 + 1) * 44);
    idx.reserve(static_cast<std::size_t>(x1 - x0 + 1) * (z1 - z0 + 1) * 6);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        const std::size_t ti = static_cast<std::size_t>(z) * w + x;
        const std::uint16_t code = ti < tiles.size() ? tiles[ti] : 0;
        const std::uint32_t type = code & 0x7fffu;
        const bool under = g_seaH > 0 && g_seaH > heights[ti];
        // Texture cell: none (-1), atlas, or the classic sheet.
        int mode = 0;
        std::int64_t cell = 0;
        // Types 120 to 123 never take an atlas cell and keep their height colours. A number
        // outside the 32 x 32 cells also leaves the tile untextured, marked by coordinates of -1.
        if (atlas && !(type >= 120 && type <= 123)) {
          const std::int64_t c = static_cast<std::int64_t>(type) + tileOffset;
          if (c >= 0 && c <= 1023) {
            mode = 1;
            cell = c;
          }
        }
        // Overrides the atlas choice. Cells from 375 up fall back to 7, and tiles under the sea
        // use cell 0.
        if (classicTex) {
          mode = 2;
          cell = code & 0x1FF;
          if (cell >= 375) cell = 7;
          if (under) cell = 0;
        }
        const std::uint32_t base = static_cast<std::uint32_t>(verts.size() / 11);
        for (int k = 0; k < 4; ++k) {
          const int cu = k & 1, cv = k >> 1;
          const int vx = x + cu, vz = z + cv;
          Vec3 n = NormalOf((ch(vx - 1, vz) - ch(vx + 1, vz)) / 2, (ch(vx, vz - 1) - ch(vx, vz + 1)) / 2);
          // Matches the flat water surface the corners were raised to.
          if (classicTex && under) n = {0, 1, 0};
          Vec3 col = tc(x, z);
          if (smooth) {
            const Vec3 &a = tc(vx - 1, vz - 1), &b = tc(vx, vz - 1), &c = tc(vx - 1, vz), &d = tc(vx, vz);
            col = {(a.x + b.x + c.x + d.x) / 4, (a.y + b.y + c.y + d.y) / 4, (a.z + b.z + c.z + d.z) / 4};
          }
          float u = -1, t = -1;
          if (mode == 1) {
            // Leaves 1/32 of a cell free on each side, so filtering at the edge stays off the
            // neighbours. Cell 33 is column 1, row 1, with u from 1.03125 / 32 to 1.96875 / 32.
            u = ((cell & 31) + 0.03125f + 0.9375f * cu) / 32;
            t = ((cell >> 5) + 0.03125f + 0.9375f * cv) / 32;
          } else if (mode == 2) {
            // Cells are 80 wide with a border of 8 around the 64 used, 24 to a row. Cell 25 spans
            // 88 to 152 of 1920; t runs against z.
            u = (80.0f * static_cast<float>(cell % 24) + 8 + 64.0f * cu) / 1920;
            t = (80.0f * static_cast<float>(cell / 24) + 8 + 64.0f * (1 - cv)) / 1680;
          }
          PutVertex(verts, static_cast<float>(vx), ch(vx, vz), static_cast<float>(vz), n, col, u, t);
        }
        // Both triangles wind counter-clockwise seen from above and share the edge between corners
        // 1 and 2. The far mesh winds the same way.
        idx.insert(idx.end(), {base, base + 2, base + 1, base + 1, base + 2, base + 3});
      }
  }
  UploadTerrainMesh(terrainGeo, terrainVbo, terrainIbo, terrainCount, verts, idx);
  // The quads' layout and height range, for the shadow cascades to draw only the rows and columns they can see.
  terrainRect[0] = x0, terrainRect[1] = z0, terrainRect[2] = x1, terrainRect[3] = z1;
  terrainLowY = terrainHighY = 0;
  // Heights sit at index 1 of every 11 floats. The first one replaces the starting 0, which would
  // otherwise widen the range; an empty mesh keeps 0 for both.
  for (std::size_t i = 1; i < verts.size(); i += 11) {
    terrainLowY = i == 1 ? verts[i] : std::min(terrainLowY, verts[i]);
    terrainHighY = i == 1 ? verts[i] : std::max(terrainHighY, verts[i]);
  }
  terrainCentre = {cx, cz};
  BuildFarTerrain(cx, cz);
}

// Builds a coarse grid, one vertex every 4 tiles up to 520 from the centre, with a hole where the
// near mesh lies.
void WorldView::BuildFarTerrain(int cx, int cz) {
  farCentre = {cx, cz};
  const int w = mapW, h = mapH;
  auto start = [](int c) {
    // Rounds down to a multiple of 4, so vertices stay on the same map corners as the centre
    // moves: 601 gives 81, then 80. Starts below 0 become 0.
    const int s = (c - 520) / 4 * 4;
    return s > 0 ? s : 0;
  };
  const int xs = start(cx), zs = start(cz);
  const int spanX = std::min(cx + 520, w - 1) - xs, spanZ = std::min(cz + 520, h - 1) - zs;
  std::vector<float> verts;
  std::vector<std::uint32_t> idx;
  if (heights.empty() || spanX < 4 || spanZ < 4) {
    // Empties a mesh built earlier but creates none. The count of 0 makes DrawShadows ignore
    // farLowY.
    if (farGeo) UploadTerrainMesh(farGeo, farVbo, farIbo, farCount, verts, idx);
    farCount = 0;
    farLowY = 0;
    return;
  }
  // The same window as in BuildTerrain; both must change together, or the hole no longer fits the
  // near mesh.
  const int x0 = std::max(cx, 120) - 120, x1 = std::min(w - 1, cx + 120);
  const int z0 = std::max(cz, 120) - 120, z1 = std::min(h - 1, cz + 120);
  const int cols = spanX / 4 + 1, rows = spanZ / 4 + 1;
  verts.reserve(static_cast<std::size_t>(cols) * rows * 11);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const int x = xs + 4 * c, z = zs + 4 * r;
      float l = CornerH(x, z);
      // Sinks the coarse surface under the near mesh where they overlap, so it doesn't poke
      // through. x1 is included because the near mesh reaches x1 + 1.
      if (x0 < x && x <= x1 && z0 < z && z <= z1) l -= 0.4f;
      const Vec3 n = NormalOf((CornerH(x - 4, z) - CornerH(x + 4, z)) / 8, (CornerH(x, z - 4) - CornerH(x, z + 4)) / 8);
      const Vec3 col = TileColour(std::min(x, w - 1), std::min(z, h - 1), false, true);
      PutVertex(verts, static_cast<float>(x), l, static_cast<float>(z), n, col, -1, -1);
    }
  for (int r = 1; r < rows; ++r) {
    const int zq = zs + 4 * (r - 1);
    for (int c = 0; c + 1 < cols; ++c) {
      const int xq = xs + 4 * c;
      // Skips quads well inside the near window on both axes; the rest overlap its rim so no gap
      // opens. For a centre at 1000 the window is 880 to 1120 and the hole 884 to 1116.
      if (x0 + 2 <= xq && xq + 4 < x1 && z0 + 2 <= zq && zq + 4 < z1) continue;
      const std::uint32_t a = static_cast<std::uint32_t>((r - 1) * cols + c),
                          b = static_cast<std::uint32_t>(r * cols + c);
      idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  }
  UploadTerrainMesh(farGeo, farVbo, farIbo, farCount, verts, idx);
  farLowY = verts.size() > 1 ? verts[1] : 0;
  for (std::size_t i = 1; i < verts.size(); i += 11) farLowY = std::min(farLowY, verts[i]);
}

void WorldView::UploadHeights() {
  heightsDirty = false;
  if (heights.empty() || !rhi::g) return;
  // The texture is created once at map size; each call then sends all the heights.
  if (!heightTex) {
    rhi::TexDesc d;
    d.width = mapW;
    d.height = mapH;
    d.format = rhi::kFmtR16;
    d.minLinear = 1;
    d.magLinear = 1;
    d.mip = 0;
    d.wrap = 1;
    heightTex = rhi::g->CreateTexture(d);
  }
  rhi::g->UpdateTexture(heightTex, 0, mapW, mapH, heights.data(), 2);
}

}  // namespace render
