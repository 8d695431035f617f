// Drawing of loaded models (cut-away, sliding doors and signs, the older look's deck textures) and
// the map models of a prebuilt deck with their doors opening for people nearby.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "render/base/Shader.h"
#include "render/base/Texture.h"
#include "render/world/WorldMath.h"
#include "render/world/WorldView.h"
#include "rhi/Device.h"

namespace render {

namespace {

using wmath::Scale;
using wmath::Translate;

// Column-major turn about the vertical axis: a = 90 degrees takes the local +z axis to world +x.
Mat4 RotY(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return Mat4{{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}};
}

bool IsLiftCar(std::uint32_t model) { return model >= 9001 && model <= 9007; }

}  // namespace

// The tile type of the deck cell (x, z) of level on the deck plan; -1 when there is none.
int DoorCellType(const WorldView& v, int lvl, int x, int z) {
  // The levels lie side by side in one atlas of width w, w / n to a row. With n = 100 and w = 300,
  // level 4 sits in column 1 of row 1, so cell (5, 7) has index 5 + 300 * (7 + 100) + 100 = 32205.
  // The range check is on that final index, so x and z must already lie within the level.
  const int n = v.deckSide, w = v.atlasWidth;
  if (n <= 0 || w < n || lvl < 0) return -1;
  const int per = w / n;
  const long long col = lvl % per, row = lvl / per;
  const long long i = static_cast<long long>(x) + static_cast<long long>(w) * (z + row * n) + col * n;
  if (i < 0 || i >= static_cast<long long>(v.deckCells.size())) return -1;
  return static_cast<int>(v.deckCells[static_cast<std::size_t>(i)] & 0x7FFF);
}

// Works from modelPass, which must point at the running pass; in a colour pass progWorldTex must
// also be current already. open runs from 0 (shut) to 1 and moves the door and sign parts only.
void WorldView::DrawModel(const Model* m, const Mat4& M, bool deckModel, float open) {
  if (!m || !modelPass || !rhi::g) return;
  rhi::Device& d = *rhi::g;
  const Mat4& vp = modelPass->vp;
  // The shadow pass needs positions alone, so parts keep their stored place with no cut, slide or
  // material.
  if (modelPass->shadow) {
    const int loc = U(progShadow, "uMVP");
    const Mat4 mvp = vp * M;
    for (const SubMesh& s : m->parts) {
      d.SetMat4(loc, mvp.m, 1);
      d.BindGeometry(s.geo);
      d.DrawIndexed(rhi::Topology::Triangles, static_cast<int>(s.count), 0);
    }
    return;
  }
  const u32 prog = progWorldTex;
  const int uMVP = U(prog, "uMVP"), uModel = U(prog, "uModel"), uCutF = U(prog, "uCutF");
  const int uHasTex = U(prog, "uHasTex"), uGlow = U(prog, "uGlow"), uDiffuse = U(prog, "uDiffuse");
  const Mat4 mvp = vp * M;
  d.SetMat4(uMVP, mvp.m, 1);
  d.SetMat4(uModel, M.m, 1);

  // The cut mode goes to the shader in uCutF.w, where 0 is passed for models that are not part of
  // a deck.
  int c = 0;
  if (deckModel) {
    if (firstPerson)
      c = deckMode || !heights.empty() ? 0 : 1;
    else
      c = deckMode ? 2 : 1;
    if (gfx.classic && !deckMode && c > 0) {
      const float* e = M.m;
      const float rx = ownPos.x - e[12], rz = ownPos.z - e[14];
      // Undoes M for the own position. Its axes have length 0.5, so a dot product gives a quarter
      // of the model coordinate and the factor 4 restores it: 1 tile along the model's x axis
      // gives 0.5, then 2 model units. Another scale in M needs another factor.
      const float lx = 4 * (rx * e[0] + rz * e[2]), lz = 4 * (rx * e[8] + rz * e[10]);
      if (m->min[0] < lx && lx < m->max[0] && m->min[2] < lz && lz < m->max[2]) {
        insideFlag = true;
        c = 2;
      } else {
        c = 0;
      }
    }
  }
  const float cut[4] = {ownPos.x, deckMode ? 1.0f : ownPos.y + 1, ownPos.z, static_cast<float>(c)};
  d.SetVec4(uCutF, cut, 1);

  for (const SubMesh& s : m->parts) {
    const bool sign = s.deck, door = s.door;
    // A leaf that is all but fully slid is left out. The eased value passes 0.97 when the raw one
    // in doorOpen reaches about 0.9.
    if (open > 0.97f && (door || sign)) continue;
    u32 tex = s.tex;
    if (sign) {
      // Decks are numbered from the top while levels count from the bottom: with 12 decks, level 0
      // shows sign 12 and level 11 shows sign 1.
      const int n = std::clamp(deckCount - deckLevel, 1, 16);
      auto it = deckSignTex.find(n);
      if (it == deckSignTex.end())
        it = deckSignTex.emplace(n, LoadTexture(dataRoot + "textures/deck" + std::to_string(n) + ".png", true)).first;
      tex = it->second;
    }
    if (tex == 0 && gfx.classic && deckModel && deckMode) {
      if (!deckTexGot) {
        deckTexGot = true;
        const char* names[3] = {"grey_steel", "htflr1", "white_steel"};
        for (int i = 0; i < 3; ++i) deckTex[i] = LoadTexture(dataRoot + "textures/" + names[i] + ".png", true);
      }
      // Packs the part's flat colour as 0xRRGGBB so that it can select a texture; parts that have
      // their own texture never get here.
      const int k = static_cast<int>(s.rgba[0] * 255) << 16 | static_cast<int>(s.rgba[1] * 255) << 8 |
                    static_cast<int>(s.rgba[2] * 255);
      switch (mapId) {
        case 500:
        case 501:
        case 502:
        case 505:
        case 553:
        case 557:
          if (k == 0xD3D3D3 || k == 0x979797) tex = deckTex[0];
          break;
        case 700:
        case 701:
        case 722:
        case 772:
        case 773:
        case 774:
          if (k == 0x49066C || k == 0x560C85) tex = deckTex[1];
          if (k == 0xB3B3CE) tex = deckTex[2];
          break;
        default: break;
      }
    }
    const bool slides = door || sign;
    if (slides) {
      const float dx = sign ? 0.95f * open : -0.95f * open;
      // Multiplying on the right slides the part along the model's own x axis, whichever way the
      // fixture is turned. Signs and doors go opposite ways.
      const Mat4 moved = M * Translate(dx, 0, 0);
      const Mat4 mm = vp * moved;
      d.SetMat4(uMVP, mm.m, 1);
      d.SetMat4(uModel, moved.m, 1);
    }
    d.BindTexture(0, tex);
    d.SetInt(uHasTex, tex ? 1 : 0);
    d.SetFloat(uGlow, 0.5f * std::max({s.emissive[0], s.emissive[1], s.emissive[2]}));
    float col[4] = {s.rgba[0], s.rgba[1], s.rgba[2], s.rgba[3]};
    // At full alert a door keeps 40 percent of its green and 4 percent of its blue, which leaves
    // it red.
    if (door && !sign && gfx.classic && alertGlow > 0.01f) {
      col[1] *= 1 - 0.6f * alertGlow;
      col[2] *= 1 - 0.96f * alertGlow;
    }
    d.SetVec4(uDiffuse, col, 1);
    d.BindGeometry(s.geo);
    d.DrawIndexed(rhi::Topology::Triangles, static_cast<int>(s.count), 0);
    if (slides) {
      // The fixed parts rely on the matrices set once before the loop, so a slid part has to put
      // them back.
      d.SetMat4(uMVP, mvp.m, 1);
      d.SetMat4(uModel, M.m, 1);
    }
  }
  const float none[4] = {0, 0, 0, 0};
  // Other drawing shares this program, and a cut left switched on would slice it too.
  d.SetVec4(uCutF, none, 1);
}

void WorldView::DrawMapModels(const Pass& p) {
  // A negative noFx means the variable has not been read yet. Its number names one fixture model
  // to leave out; 0 or text that is no number leaves out none.
  if (noFx < 0) {
    const char* e = std::getenv("OVNOFX");
    noFx = e ? std::atoi(e) : 0;
  }
  const MapModels& list = Models(static_cast<int>(mapId));
  for (const MapModels::F& f : list.fixtures) {
    if (f.level != deckLevel) continue;
    const float fx = static_cast<float>(f.x), fz = static_cast<float>(f.z);
    const float ox = fx - ownPos.x, oz = fz - ownPos.z;
    // Fixtures over 70 tiles away are neither drawn nor animated, so a door there keeps its last
    // opening.
    if (ox * ox + oz * oz > 4900) continue;
    if (noFx != 0 && noFx == f.model) continue;
    bool want = false;
    if (f.model != 15066) {
      // Ordinary fixtures open only on a cell of type 498: for the own person within 2 tiles, for
      // others within about 1.6.
      if (DoorCellType(*this, deckLevel, f.x, f.z) == 498) {
        want = ox * ox + oz * oz < 4;
        for (const net::DrawObject& o : objects) {
          if (want) break;
          if (o.kind != 5 || static_cast<int>(o.deck) != deckLevel) continue;
          const float dx = o.x / 100 - fx, dz = o.z / 100 - fz;
          want = dx * dx + dz * dz < 2.5f;
        }
      }
    } else if (ox * ox + oz * oz < 2.6f && std::fabs(ownRise) < 0.01f) {
      for (const net::DrawObject& o : objects) {
        // Heights are in hundredths of a level, so on level 3 the car must stand between 297 and
        // 303.
        if (o.kind != 5 || !IsLiftCar(o.model) || std::fabs(o.height - 100.0f * static_cast<float>(deckLevel)) > 3)
          continue;
        const float dx = o.x / 100 - fx, dz = o.z / 100 - fz;
        if (dx * dx + dz * dz < 2.6f) {
          want = true;
          break;
        }
      }
    }
    // Level, z and x get separate bit fields, and the 20-bit masks keep a negative coordinate from
    // spilling into its neighbour.
    const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(deckLevel)) << 40) |
                              ((static_cast<std::uint64_t>(f.z) & 0xFFFFF) << 20) |
                              (static_cast<std::uint64_t>(f.x) & 0xFFFFF);
    float& o = doorOpen[key];
    // Shadow passes run through here as well, so only the colour pass steps the door. This stands
    // before the culling so that doors out of view keep moving.
    if (!p.shadow) o = std::clamp(o + (want ? 1.0f : -1.0f) * animStep, 0.0f, 1.0f);
    // Eases both ends of the movement: 0.25 becomes about 0.16, while 0.5 stays 0.5.
    const float open = o * o * (3 - 2 * o);
    const Model* m = ModelById(static_cast<u32>(f.model));
    // Door and sign parts slide up to 0.95 model units along its x axis.
    if (m && p.Hides({fx, -ownRise, fz}, 0.5f * (ModelReach(*m) + 0.95f) + 0.1f)) continue;
    DrawModel(
        m, Translate(fx, -ownRise, fz) * RotY(-static_cast<float>(f.rot) * 3.14159265f / 180) * Scale(0.5f, 0.5f, 0.5f),
        true, open);
  }
}

}  // namespace render
