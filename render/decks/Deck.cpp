// The deck mesher: one level of the loaded plan into the floor mask, the deck and ceiling meshes
// and the lists of lamps, doors, fixtures and the minimap outline, with the bridge and the fixtures
// (DeckBridge.cpp, DeckFixtures.cpp), the transporter room, room props and hardpoint machines
// (DeckTransporter.cpp, DeckRooms.cpp, DeckSystems.cpp).
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/Log.h"
#include "render/decks/DeckLife.h"
#include "rhi/Device.h"

namespace render {

namespace {

using deck::DeckMesh;

constexpr float kWallFace[3] = {0.45f, 0.46f, 0.47f};
constexpr float kWallTop[3] = {0.17f, 0.18f, 0.21f};
constexpr float kBridgeFloor[3] = {0.17f, 0.17f, 0.22f};
constexpr float kCorridorFloor[3] = {0.34f, 0.36f, 0.4f};
constexpr float kBeam[3] = {0.24f, 0.25f, 0.27f};
constexpr float kPipe[3] = {0.36f, 0.37f, 0.38f};
constexpr float kPipeThin[3] = {0.26f, 0.29f, 0.27f};
constexpr float kFrame[3] = {0.1f, 0.105f, 0.12f};
constexpr float kCeiling[3] = {0.36f, 0.38f, 0.42f};
constexpr float kPi = 3.14159265358979f;

// The floor tint that all tiles of one type share.
void RoomTint(int type, float* c) {
  // The multiply and shift spread neighbouring type numbers over the low bits. f lies in
  // -0.05..0.05 and moves red and blue in opposite directions, so tints go warmer or cooler; two
  // further bit pairs add red or blue for some types. Type 0 hashes to 0, so f is -0.05 and the
  // tint is 0.38, 0.40, 0.495.
  std::uint32_t h = static_cast<std::uint32_t>(type) * 0x9E3779B1u;
  h ^= h >> 15;
  const float f = ((h & 255) / 255.0f - 0.5f) * 0.1f;
  c[0] = 0.4f + f + ((h & 0x300) == 0 ? 0.03f : 0.0f);
  c[1] = 0.43f + 0.6f * f;
  c[2] = 0.47f - 0.5f * f + ((h & 0xC00) == 0x400 ? 0.04f : 0.0f);
}

// An eight-sided tube along t -0.5..0.5 around (s, y) in the frame of the tile centre.
void Pipe(DeckMesh& m, float cx, float cz, float fx, float fz, float s, float y, float r, const float* colour) {
  // The side axis is the forward axis turned a quarter: forward (1, 0) gives side (0, -1), so a
  // positive s lies towards smaller z. BuildDeck relies on this when it picks the neighbour to
  // test.
  const float sx = fz, sz = -fx;
  auto at = [&](float a, float t) {
    const float ls = s + r * std::cos(a), ly = y + r * std::sin(a);
    return Vec3{cx + ls * sx + t * fx, ly, cz + ls * sz + t * fz};
  };
  for (int j = 0; j < 8; ++j) {
    const float a0 = j * kPi / 4, a1 = (j + 1) * kPi / 4, mid = (a0 + a1) / 2;
    // The normal is taken at the middle angle, so each of the eight faces is shaded flat.
    const Vec3 n{std::cos(mid) * sx, std::sin(mid), std::cos(mid) * sz};
    m.Faced(at(a0, -0.5f), at(a1, -0.5f), at(a0, 0.5f), at(a1, 0.5f), n, colour, 4, 5);
  }
}

// A flat quad over tile (x, z) at height y facing up (ny 1) or down (ny -1).
void TileQuad(DeckMesh& m, int x, int z, float y, float ny, const float* colour, float material, float param) {
  const float x0 = static_cast<float>(x), z0 = static_cast<float>(z), x1 = x0 + 1, z1 = z0 + 1;
  // The downward quad swaps its z corners, which reverses the winding to match the reversed
  // normal.
  if (ny > 0)
    m.quad({x0, y, z0}, {x1, y, z0}, {x0, y, z1}, {x1, y, z1}, {0, 1, 0}, colour, material, param);
  else
    m.quad({x0, y, z1}, {x1, y, z1}, {x0, y, z0}, {x1, y, z0}, {0, -1, 0}, colour, material, param);
}

// The build's deck and ceiling meshes: kept between builds (emptied, not freed), so that a rebuild
// neither regrows nor faults in its vectors again.
DeckMesh& Scratch(int which) {
  // Slot 0 holds the deck and slot 1 the ceiling. Each call empties its slot and returns the same
  // object, so asking for a slot again in the middle of a build would discard what was already
  // added.
  static DeckMesh g_meshes[2];
  DeckMesh& m = g_meshes[which];
  m.verts.clear();
  m.indices.clear();
  return m;
}

}  // namespace

// Runs in a fixed order: the mask texture, the reset of the previous build's results, the bridge
// analysis, the tile pass, the outline, the larger parts, then the two uploads. The render device
// must exist, since it is dereferenced without a test.
void WorldView::BuildDeck(int level) {
  rhi::Device& d = *rhi::g;
  builtLevel = level;

  // Floor mask of the requested level, made again when the side changed.
  const int n = deckSide;
  if (n > 0) {
    deck::Tiles mask{*this};
    std::vector<u8> image(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0);
    for (int z = 0; z < n; ++z)
      for (int x = 0; x < n; ++x)
        if (mask.WalkableAt(level, x, z)) image[static_cast<std::size_t>(z) * n + x] = 255;
    // A texture of the wrong side is dropped and made again; with an unchanged side the existing
    // one only gets new contents.
    if (deckMaskTex && deckMaskSide != n) {
      d.DestroyTexture(deckMaskTex);
      deckMaskTex = 0;
    }
    if (!deckMaskTex) {
      rhi::TexDesc td;
      td.width = td.height = n;
      td.format = rhi::kFmtR8;
      td.minLinear = td.magLinear = 0;
      td.mip = 0;
      td.wrap = 0;
      td.aniso = 0;
      td.compare = 0;
      td.pixels = nullptr;
      td.align = 4;
      deckMaskTex = d.CreateTexture(td);
      deckMaskSide = n;
    }
    d.UpdateTexture(deckMaskTex, 0, n, n, image.data(), 1);
  }

  // With deckCount 0 the upper bound is max(0, 1) - 1 = 0, so lv is never negative.
  const int lv = std::max(0, std::min(level, std::max(deckCount, 1) - 1));
  // The steps below append to these lists and raise these flags only when they find something, so
  // without this reset a level with no bridge would keep the dais and curve of the last one.
  deckLights.clear();
  deckFixtures.clear();
  deckDoors.clear();
  holoSegs.clear();
  padOn = false;
  bridgeCurveOn = false;

  DeckMesh& mesh = Scratch(0);
  deck::Tiles t{*this};
  t.level = lv;
  t.mesh = &mesh;
  // Fixture candidates, the bridge room flooded from the captain's chair, the bridge set or the dais.
  static deck::BuildWork g_work;
  deck::BuildWork& work = g_work;
  // FloodBridge and SetUpBridge both search the candidates, so these must be collected first. Each
  // of the three calls clears its own part of the reused work data.
  deck::CollectCandidates(t, work);
  deck::FloodBridge(t, work);
  deck::SetUpBridge(*this, t, work);
  const std::vector<u8>&bridgeRoom = work.bridgeRoom, &setMask = work.setMask;
  auto inMask = [&](const std::vector<u8>& m, int x, int z) { return deck::BuildWork::In(m, n, x, z); };

  // The per-tile pass.
  int floorTiles = 0;
  static constexpr int kSides[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      t.x = x;
      t.z = z;
      const u32 word = deck::Word(*this, lv, x, z);
      const int s = deck::State(word);
      // The set's model stands in for floor and walls here, so these tiles give only their lamps
      // and their share of the count. Doors are never in setMask and go through the normal path
      // below.
      if (inMask(setMask, x, z)) {
        if (s != 0) {
          ++floorTiles;
          if (t.LampAt(lv, x, z)) deckLights.push_back({x + 0.5f, z + 0.5f});
        }
        continue;
      }
      if (s == 0) {
        int faces = 0;
        for (const auto& side : kSides) {
          const int dx = side[0], dz = side[1];
          // A face is needed only towards walkable floor; towards a tile of the bridge set it is
          // left out, as the model covers that side.
          if (!t.WalkableAt(lv, x + dx, z + dz) || inMask(setMask, x + dx, z + dz)) continue;
          const bool beyond = t.SolidAt(lv, x - dx, z - dz);
          t.WallTrim(dx, dz, beyond);
          // The unit edge shared with the neighbour.
          const float ex = x + 0.5f + 0.5f * dx, ez = z + 0.5f + 0.5f * dz;
          // For a tile at x 4 with dx 1 the edge lies at x 5.0 and extends half a tile either way
          // along z.
          const float hx = 0.5f * std::abs(dz), hz = 0.5f * std::abs(dx);
          mesh.Faced({ex - hx, 0, ez - hz}, {ex + hx, 0, ez + hz}, {ex - hx, deck::kWallHeight, ez - hz},
                     {ex + hx, deck::kWallHeight, ez + hz}, {static_cast<float>(dx), 0, static_cast<float>(dz)},
                     kWallFace, beyond ? 5.0f : 1.0f, 0);
          ++faces;
        }
        // A tile with only a diagonal open neighbour gets no face but still needs its top, or the
        // wall would show a hole at the corner.
        if (faces == 0 && !t.WalkableAt(lv, x + 1, z + 1) && !t.WalkableAt(lv, x - 1, z + 1) &&
            !t.WalkableAt(lv, x + 1, z - 1) && !t.WalkableAt(lv, x - 1, z - 1))
          continue;  // buried in the wall
        TileQuad(mesh, x, z, deck::kWallHeight, 1, kWallTop, 2, 0);
        TileQuad(mesh, x, z, 0.7f, 1, kWallTop, 12, 0);
        continue;
      }

      float tint[3];
      RoomTint(deck::TypeOf(word), tint);
      // A tile closed on both z sides is a passage along x and gets parameter 0, one along z gets
      // 1. If both or neither direction is closed there is no clear run, and the tile takes the
      // room tint.
      const bool zClosed = !t.WalkableAt(lv, x, z - 1) && !t.WalkableAt(lv, x, z + 1);
      const bool xClosed = !t.WalkableAt(lv, x - 1, z) && !t.WalkableAt(lv, x + 1, z);
      const bool bridge = inMask(bridgeRoom, x, z);
      if (bridge)
        TileQuad(mesh, x, z, 0, 1, kBridgeFloor, 6, 0);
      else if (s == 1 && zClosed != xClosed)
        TileQuad(mesh, x, z, 0, 1, kCorridorFloor, 7, zClosed ? 0.0f : 1.0f);
      else
        TileQuad(mesh, x, z, 0, 1, tint, 0, 0);
      if (t.LampAt(lv, x, z)) deckLights.push_back({x + 0.5f, z + 0.5f});

      const float cx = x + 0.5f, cz = z + 0.5f;
      if (s == 1 && !bridge) {
        const int spanX = t.OpenSpan(1, 0), spanZ = t.OpenSpan(0, 1);
        // Corridor dressing needs a run of at least 3 open tiles and a width of at most 2; larger
        // rooms and small nooks get none.
        const bool alongX = spanX >= 3 && spanZ <= 2, alongZ = spanX <= 2 && spanZ >= 3;
        if (alongX || alongZ) {
          const float fx = alongX ? 1.0f : 0.0f, fz = alongX ? 0.0f : 1.0f;
          // Parity follows the map coordinate along the run, so in a corridor two tiles wide the
          // beams of both halves line up.
          const bool even = ((alongX ? x : z) & 1) == 0;
          if (even) mesh.obox(cx, cz, fx, fz, -0.5f, 0.5f, 2.44f, 2.6f, -0.06f, 0.06f, kBeam, 4, 5, -1);
          for (int q : {-1, 1}) {
            // q is a position on the side axis: along x, q = 1 means z - 1, and along z it means x
            // + 1. Ribs, pipes and rail go only on a side that has a wall.
            const bool open = alongX ? t.WalkableAt(lv, x, z - q) : t.WalkableAt(lv, x + q, z);
            if (open) continue;
            if (even)
              mesh.obox(cx, cz, fx, fz, q > 0 ? 0.43f : -0.5f, q > 0 ? 0.5f : -0.43f, 0.3f, 2.44f, -0.06f, 0.06f, kBeam,
                        4, 5, -1);
            // The pipes reach up to 2.37, just under the beam at 2.44, and span the whole tile so
            // that those of neighbouring tiles join.
            Pipe(mesh, cx, cz, fx, fz, 0.4f * q, 2.32f, 0.05f, kPipe);
            Pipe(mesh, cx, cz, fx, fz, 0.4f * q, 2.18f, 0.03f, kPipeThin);
            mesh.obox(cx, cz, fx, fz, q > 0 ? 0.43f : -0.47f, q > 0 ? 0.47f : -0.43f, 0.95f, 0.99f, -0.5f, 0.5f, kPipe,
                      4, 0, -1);
          }
        }
      }

      bool doorZ = false;
      if (t.DoorAt(lv, x, z, &doorZ)) {
        deckDoors.push_back({cx, cz, static_cast<u8>(doorZ), deck::TypeOf(word), 0, 0});
        const float fx = doorZ ? 0.0f : 1.0f, fz = doorZ ? 1.0f : 0.0f;
        // Two posts and a lintel leave an opening 0.84 wide and 2.3 high; the posts run up into
        // the lintel to 2.45, so no gap shows.
        mesh.obox(cx, cz, fx, fz, -0.5f, -0.42f, 0, 2.45f, -0.12f, 0.12f, kFrame, 4, 5, -1);
        mesh.obox(cx, cz, fx, fz, 0.42f, 0.5f, 0, 2.45f, -0.12f, 0.12f, kFrame, 4, 5, -1);
        mesh.obox(cx, cz, fx, fz, -0.5f, 0.5f, 2.3f, 2.6f, -0.12f, 0.12f, kFrame, 4, 5, -1);
      }
      ++floorTiles;
    }

  // The minimap outline.
  holoBounds[0] = holoBounds[1] = 1e9f;
  holoBounds[2] = holoBounds[3] = -1e9f;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      if (!t.WalkableAt(lv, x, z)) continue;
      const float x0 = static_cast<float>(x), z0 = static_cast<float>(z), x1 = x0 + 1, z1 = z0 + 1;
      bool doorZ = false;
      if (t.DoorAt(lv, x, z, &doorZ))
        holoSegs.push_back(doorZ ? HoloSeg{x0 + 0.5f, z0, x0 + 0.5f, z1, 1} : HoloSeg{x0, z0 + 0.5f, x1, z0 + 0.5f, 1});
      // Only edges against a non-walkable tile are drawn, so two adjoining floor tiles leave no
      // line between them. Tiles of the bridge set are outlined too.
      if (!t.WalkableAt(lv, x, z - 1)) holoSegs.push_back({x0, z0, x1, z0, 0});
      if (!t.WalkableAt(lv, x, z + 1)) holoSegs.push_back({x0, z1, x1, z1, 0});
      if (!t.WalkableAt(lv, x - 1, z)) holoSegs.push_back({x0, z0, x0, z1, 0});
      if (!t.WalkableAt(lv, x + 1, z)) holoSegs.push_back({x1, z0, x1, z1, 0});
      holoBounds[0] = std::min(holoBounds[0], x0);
      holoBounds[1] = std::min(holoBounds[1], z0);
      holoBounds[2] = std::max(holoBounds[2], x1);
      holoBounds[3] = std::max(holoBounds[3], z1);
    }

  // The dais, the fixtures, then the bridge set's model or the curved bridge and its viewscreen.
  deck::BuildDais(*this, t, work);
  // BuildBridge looks for the chair in deckFixtures, which was emptied above, so the fixtures have
  // to be placed before it runs.
  deck::PlaceFixtures(*this, t, work);
  deck::BuildBridge(*this, t, work);
  // The transporter room, the room props, then the hardpoint machines and their status hash.
  deck::BuildTransporter(*this, t);
  deck::DressRooms(*this, t, work);
  deck::BuildSystems(*this, t);

  // The upload waits until every part above has appended to the mesh.
  UploadTerrainMesh(deckGeo, deckVbo, deckIbo, deckIndexCount, mesh.verts, mesh.indices);

  DeckMesh& ceiling = Scratch(1);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      if (!t.WalkableAt(lv, x, z)) continue;
      // A lamp takes precedence over the bridge: a lamp tile inside the bridge room gets 1, not 2.
      const float param = t.LampAt(lv, x, z) ? 1.0f : inMask(bridgeRoom, x, z) ? 2.0f : 0.0f;
      TileQuad(ceiling, x, z, deck::kWallHeight, -1, kCeiling, 13, param);
    }
  deck::BeamEmitters(*this, ceiling);
  UploadTerrainMesh(ceilGeo, ceilVbo, ceilIbo, ceilIndexCount, ceiling.verts, ceiling.indices);

  core::Log("Deck %d of map %d: %d floor tiles, %zu fixtures, %zu doors, %zu lights", lv, static_cast<int>(mapId),
            floorTiles, deckFixtures.size(), deckDoors.size(), deckLights.size());
  // With OVFIX set in the environment, each placed fixture is also logged with its type and
  // position.
  if (std::getenv("OVFIX"))
    for (const DeckFixture& f : deckFixtures) core::Log("  fixture %d at %.1f,%.1f", f.type, f.x, f.z);
}

}  // namespace render
