// Building exteriors derived from the ground floor of their deck plans, and the drawing of a
// ground map's buildings as models or as those exteriors.
#include "render/world/WorldBuildings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "render/base/Shader.h"
#include "render/world/WorldMath.h"
#include "rhi/Device.h"

namespace render {

namespace {

using Box = WorldView::Box;
using wmath::Scale;
using wmath::Translate;

// Assembles a little-endian value byte by byte, so p needs no alignment.
std::uint32_t U16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | (p[1] << 8)); }

// The upper half of the cell and bit 15 are ignored. The first mask also ignores bit 1, so it
// accepts both 465 and 467.
bool IsWall(std::uint32_t cell) {
  const std::uint32_t v = cell & 0xFFFFu;
  return (v & 0x7FFDu) == 465 || (v & 0x7FFFu) == 500 || (v & 0x7FFFu) == 503;
}

// Greedy rectangles over the cells where take(cell) holds, rows top to bottom, columns left to right.
template <typename Take, typename Emit>
void Greedy(int n, const std::vector<std::uint8_t>& grid, Take take, Emit emit) {
  // Cells already covered, so rectangles never overlap and each accepted cell is emitted once.
  std::vector<std::uint8_t> used(grid.size(), 0);
  auto ok = [&](int r, int c) {
    const std::size_t i = static_cast<std::size_t>(r) * n + c;
    return take(grid[i]) && !used[i];
  };
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      if (!ok(r, c)) continue;
      int c1 = c;
      while (c1 + 1 < n && ok(r, c1 + 1)) ++c1;
      int r1 = r;
      // The width is fixed by the first row, and a further row joins only if it is free across
      // that whole width. An L of three cells with one below its left end gives a 3 x 1 and a 1 x
      // 1 rectangle.
      for (;;) {
        if (r1 + 1 >= n) break;
        bool all = true;
        for (int k = c; k <= c1 && all; ++k) all = ok(r1 + 1, k);
        if (!all) break;
        ++r1;
      }
      for (int rr = r; rr <= r1; ++rr)
        for (int k = c; k <= c1; ++k) used[static_cast<std::size_t>(rr) * n + k] = 1;
      // The bounds are inclusive.
      emit(c, c1, r, r1);
    }
}

// Materials of the wall, roof and window lists: tiling, specular, gloss, reflection.
struct Surface {
  // Index into buildingTex.
  int slot;
  float tile, spec, gloss, refl;
};
// DrawBuilding indexes this with its list number, so the order must stay walls, roofs, windows.
constexpr Surface kSurfaces[3] = {
    {1, 0.4f, 0.05f, 12, 0.02f}, {7, 0.45f, 0.15f, 24, 0.05f}, {4, 0.3f, 1.0f, 160, 0.6f}};

Mat4 RotY(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return Mat4{{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}};
}

}  // namespace

// Reads a 12-byte header and the first n rows of cells, sorts the cells into wall, outside and
// enclosed, and builds boxes from them. On failure it returns false and leaves out untouched.
bool ExteriorFromPlan(const std::uint8_t* data, std::size_t size, int type, WorldView::BldShape& out) {
  if (size < 12 || std::memcmp(data, "DCK1", 4) != 0) return false;
  const std::uint32_t decks = U16(data + 4), n = U16(data + 6), w = U16(data + 8), h = U16(data + 10);
  if (n == 0 || n > w || n > 160 || n > h) return false;
  const std::size_t cells = static_cast<std::size_t>(w) * n;
  // Dividing the size instead of multiplying the cell count avoids any overflow. Cells are four
  // bytes each.
  if ((size - 12) / 4 < cells) return false;
  const std::uint8_t* c = data + 12;
  auto cell = [&](std::size_t i) {
    return static_cast<std::uint32_t>(c[i * 4] | (c[i * 4 + 1] << 8) | (c[i * 4 + 2] << 16)) |
           (static_cast<std::uint32_t>(c[i * 4 + 3]) << 24);
  };
  const int N = static_cast<int>(n);
  // 0 is open, 1 is wall and 2 is outside. Open cells the fill cannot reach stay 0 and count as
  // interior.
  std::vector<std::uint8_t> grid(static_cast<std::size_t>(N) * N, 0);
  for (int r = 0; r < N; ++r)
    for (int k = 0; k < N; ++k)
      grid[static_cast<std::size_t>(r) * N + k] = IsWall(cell(static_cast<std::size_t>(r) * w + k)) ? 1 : 0;

  // The outside: a flood fill from every open border cell.
  std::vector<int> todo;
  // A cell is marked before it is queued, so it enters the list at most once; walls and visited
  // cells are skipped.
  auto seed = [&](int r, int k) {
    std::uint8_t& g = grid[static_cast<std::size_t>(r) * N + k];
    if (g == 0) {
      g = 2;
      todo.push_back(r * N + k);
    }
  };
  for (int k = 0; k < N; ++k) {
    seed(0, k);
    seed(N - 1, k);
    seed(k, 0);
    seed(k, N - 1);
  }
  // Spreads to the four side neighbours only, so walls that touch just at their corners still hold
  // the outside back.
  while (!todo.empty()) {
    const int i = todo.back();
    todo.pop_back();
    const int r = i / N, k = i % N;
    if (r > 0) seed(r - 1, k);
    if (r + 1 < N) seed(r + 1, k);
    if (k > 0) seed(r, k - 1);
    if (k + 1 < N) seed(r, k + 1);
  }

  WorldView::BldShape s;
  s.size = N;
  const int storeys = std::clamp(static_cast<int>(decks), 1, 8);
  // One storey gives 3.4, three give 9.0, and the cap of eight gives 23.0.
  s.height = static_cast<float>(storeys - 1) * 2.8f + 3.4f;
  // Varies the wall brightness by type in steps of 0.02: type 414 leaves remainder 3 and gets
  // 0.98.
  const float m = 0.92f + 0.02f * static_cast<float>((37 * static_cast<long long>(type)) % 5);
  const float half = static_cast<float>(N) * 0.5f;
  // Converts inclusive cell ranges to a centre and size around the middle of the plan. With N =
  // 10, columns 2 to 4 give x = -1.5 and width 3.
  auto rect = [&](int c0, int c1, int r0, int r1, float y, float sy, float cr, float cg, float cb) {
    return Box{(static_cast<float>(c0 + c1 + 1)) * 0.5f - half,
               y,
               (static_cast<float>(r0 + r1 + 1)) * 0.5f - half,
               static_cast<float>(c1 - c0 + 1),
               sy,
               static_cast<float>(r1 - r0 + 1),
               cr,
               cg,
               cb,
               0};
  };
  Greedy(
      N, grid, [](std::uint8_t g) { return g == 1; },
      [&](int c0, int c1, int r0, int r1) {
        s.walls.push_back(rect(c0, c1, r0, r1, -0.6f, s.height + 0.6f, 0.66f * m, 0.64f * m, 0.6f * m));
      });
  for (const Box& wl : s.walls) {
    const bool alongX = wl.sx >= wl.sz;
    // Short walls get no windows; the 1.2 taken off below would leave them little or no length.
    if (std::max(wl.sx, wl.sz) < 3) continue;
    for (float y = 1.5f;; y += 2.8f) {
      // The first row is placed whatever the height; later ones need 1.1 of wall above their y. A
      // height of 9.0 gives rows at 1.5, 4.3 and 7.1, one per storey.
      if (y != 1.5f && !(s.height > y + 1.1f)) break;
      Box b = wl;
      b.y = y;
      b.sy = 1;
      if (alongX) {
        b.sx -= 1.2f;
        // Slightly thicker than the wall, so the strip stands 0.03 proud on both sides and does
        // not flicker against its surface.
        b.sz += 0.06f;
      } else {
        b.sz -= 1.2f;
        b.sx += 0.06f;
      }
      b.r = 0.34f;
      b.g = 0.42f;
      b.b = 0.5f;
      s.windows.push_back(b);
    }
  }
  // Walls and enclosed cells are roofed together, so the roof covers rooms and leaves open yards
  // bare.
  Greedy(
      N, grid, [](std::uint8_t g) { return g != 2; },
      [&](int c0, int c1, int r0, int r1) {
        s.roofs.push_back(rect(c0, c1, r0, r1, s.height, 0.35f, 0.34f, 0.36f, 0.4f));
      });
  out = std::move(s);
  return true;
}

WorldView::BldShape& WorldView::Shape(int type) {
  const auto found = shapes.find(type);
  if (found != shapes.end()) return found->second;
  // The entry is stored before the file is opened, so a missing or rejected plan is remembered too
  // and is not read again at each draw.
  BldShape& entry = shapes[type];
  char path[1024];
  std::snprintf(path, sizeof path, "%smaps/map%d.deck", dataRoot.c_str(), type - 413);
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return entry;
  std::vector<std::uint8_t> bytes(12);
  if (std::fread(bytes.data(), 1, 12, f) == 12 && std::memcmp(bytes.data(), "DCK1", 4) == 0) {
    const std::size_t n = U16(bytes.data() + 6), w = U16(bytes.data() + 8), h = U16(bytes.data() + 10);
    // The same limits as in ExteriorFromPlan, checked first because they bound the buffer
    // allocated next.
    if (n != 0 && n <= w && n <= 160 && n <= h) {
      bytes.resize(12 + w * n * 4);
      const std::size_t got = std::fread(bytes.data() + 12, 1, w * n * 4, f);
      // Shrinks to the bytes actually read, so a truncated file fails the parser's size check
      // instead of passing with zero cells.
      bytes.resize(12 + got);
      ExteriorFromPlan(bytes.data(), bytes.size(), type, entry);
    }
  }
  std::fclose(f);
  return entry;
}

// Draws the map's own models when it has a deck and the textured program exists, otherwise boxes
// from Shape. Both paths serve the shadow pass with progShadow and no surface settings.
void WorldView::DrawBuilding(int map, int x, int z, int rot) {
  if (!modelPass || !rhi::g || !modelPass->light) return;
  const float fx = static_cast<float>(x) - focus.x, fz = static_cast<float>(z) - focus.z;
  const float far2 = fx * fx + fz * fz;
  // Squared distance: nothing is drawn beyond 260 units from the focus.
  if (far2 > 67600) return;
  rhi::Device& d = *rhi::g;
  const Pass& p = *modelPass;
  const bool shadow = p.shadow;
  float g = 0;
  // Clamping lets a building outside the height grid take the height of the nearest edge cell.
  if (!deckMode && !heights.empty())
    g = heights[static_cast<std::size_t>(std::clamp(z, 0, mapH - 1)) * mapW + std::clamp(x, 0, mapW - 1)] * 0.01f;

  const MapModels& mm = Models(map - 413);
  if (!mm.decks.empty() && progWorldTex) {
    if (shadow) {
      d.UseProgram(progShadow);
    } else {
      ApplyLight(progWorldTex, *p.light);
      d.SetInt(U(progWorldTex, "uTex"), 0);
    }
    const MapModels::L& L = mm.decks.front();
    const float pi = 3.14159265f;
    const float th = static_cast<float>(rot) * pi / 180;
    DrawModel(ModelById(static_cast<u32>(L.model)),
              Translate(static_cast<float>(x), g, static_cast<float>(z)) * RotY(-th) * Scale(0.5f, 0.5f, 0.5f), true,
              0);
    // Fixtures appear only within 70 units, and only those of level 0.
    if (far2 < 4900)
      for (const MapModels::F& F : mm.fixtures) {
        if (F.level != 0) continue;
        const float ox = static_cast<float>(F.x) - L.x, oz = static_cast<float>(F.z) - L.z;
        // Turns the fixture's offset from the deck by the building's angle: at 90 degrees (1, 0)
        // becomes (0, 1), as in the box path below.
        const float px = static_cast<float>(x) + ox * std::cos(th) - oz * std::sin(th);
        const float pz = static_cast<float>(z) + oz * std::cos(th) + ox * std::sin(th);
        DrawModel(ModelById(static_cast<u32>(F.model)),
                  Translate(px, g, pz) * RotY(-static_cast<float>(rot + F.rot) * pi / 180) * Scale(0.5f, 0.5f, 0.5f),
                  true, 0);
      }
    return;
  }

  const u32 prog = shadow ? progShadow : progBuilding;
  if (!prog) return;
  if (shadow)
    d.UseProgram(progShadow);
  else
    ApplyLight(progBuilding, *p.light);
  const BldShape& shape = Shape(map);
  const int n = shape.size;
  if (n == 0) return;
  // Rounds the angle to the nearest quarter turn, as boxes stay axis-aligned: 100 gives 1, and 350
  // gives 4, which the mask wraps to 0.
  const int q = ((rot + 45) / 90) & 3;
  const float cx = static_cast<float>(x) + 0.5f, cz = static_cast<float>(z) + 0.5f;
  const float halfN = static_cast<float>(n) / 2;
  // The plan is square, so this test holds for each quarter turn without rotating the position.
  const bool inside = halfN > std::fabs(ownPos.x - cx) && halfN > std::fabs(ownPos.z - cz);
  const int mvp = U(prog, "uMVP");
  const int model = shadow ? -1 : U(prog, "uModel"), colour = shadow ? -1 : U(prog, "uColor");
  if (!shadow) d.SetFloat(U(prog, "uBaseY"), g);
  const std::vector<Box>* lists[3] = {&shape.walls, &shape.roofs, &shape.windows};
  for (int li = 0; li < 3; ++li) {
    // With the player inside, roofs and windows are left out and the walls below are cut to at
    // most 2 high, which opens the view into the building.
    if (inside && li > 0) break;
    if (!shadow) {
      const Surface& su = kSurfaces[li];
      const u32 tex = buildingTex[su.slot];
      d.SetInt(U(prog, "uHasTex"), tex ? 1 : 0);
      d.BindTexture(0, tex);
      d.SetFloat(U(prog, "uTile"), su.tile);
      d.SetFloat(U(prog, "uSpec"), su.spec);
      d.SetFloat(U(prog, "uGloss"), su.gloss);
      d.SetFloat(U(prog, "uRefl"), su.refl);
    }
    for (const Box& b : *lists[li]) {
      float ox = b.x, oz = b.z, sx = b.sx, sz = b.sz;
      if (q == 1) {
        // An odd quarter turn also swaps width and depth, or the boxes would keep their old
        // footprint.
        ox = -b.z, oz = b.x, sx = b.sz, sz = b.sx;
      } else if (q == 2) {
        ox = -b.x, oz = -b.z;
      } else if (q == 3) {
        ox = b.z, oz = -b.x, sx = b.sz, sz = b.sx;
      }
      const float sy = inside && li == 0 ? std::min(2.0f, b.sy) : b.sy;
      const Mat4 M = Translate(cx + ox, g + b.y, cz + oz) * Scale(sx, sy, sz);
      const Mat4 full = p.vp * M;
      d.SetMat4(mvp, full.m, 1);
      if (!shadow) {
        d.SetMat4(model, M.m, 1);
        const float col[3] = {b.r, b.g, b.b};
        d.SetVec3(colour, col, 1);
      }
      d.BindGeometry(boxGeo);
      d.DrawIndexed(rhi::Topology::Triangles, static_cast<int>(boxCount), 0);
    }
  }
}

}  // namespace render
