// The deck mesher on the recording fake device: goldens of small plans (the single tile, walls,
// corridors, doors, levels out of range, no plan), the floor mask and the buffers it fills.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "render/decks/DeckBuild.h"
#include "render/world/WorldView.h"
#include "tests/render/LogLines.h"
#include "tests/render/decks/BridgeFixtures.h"
#include "tests/support/DeckFixtures.h"
#include "tests/support/FakeDevice.h"

namespace {

using render::WorldView;
using test::DeckPlan;

using bridgefix::Count;
using bridgefix::Quad;

// Tests lay out a small plan, load it into v, build one level and then read the result from two
// places: the lists and counters left in v, and the vertex bytes the fake device received. Those
// bytes are turned back into quads, which the tests count by colour, material, parameter and
// position, so an expected number is mostly tiles times pieces per tile. Loading has to come
// before BuildDeck, except where a build without a plan is the subject.
struct DeckBuild : testing::Test {
  test::FakeDevice dev;
  test::Install in{&dev};
  // Declared after the device and its installation, so it is destroyed first, while both still
  // exist.
  WorldView v;

  // The plan's map number appears in the build's log line, which is why the tests search for map
  // 77. A failed ASSERT leaves only this helper; the calling test carries on.
  void Load(const DeckPlan& p, unsigned map = 77) {
    const std::string b = test::DeckBytes(p);
    ASSERT_TRUE(v.LoadDeckBytes(reinterpret_cast<const std::uint8_t*>(b.data()), b.size(), map));
  }
  // Copies the buffer's bytes out as floats, four bytes to a value. An unknown buffer gives an
  // empty list and so no quads, which makes a test fail on its counts and not on a null pointer.
  std::vector<float> Floats(std::uint32_t vbo) const {
    const test::FakeDevice::Buffer* b = dev.BufferOf(vbo);
    std::vector<float> f(b ? b->data.size() / 4 : 0);
    if (b && !f.empty()) std::memcpy(f.data(), b->data.data(), f.size() * 4);
    return f;
  }
  std::vector<Quad> Quads(std::uint32_t vbo) const { return bridgefix::Quads(Floats(vbo)); }
  // Recognises a wall face by its colour alone. Hull walls and partitions share that colour and
  // differ in material, so tests check the material separately.
  static bool Face(const Quad& q) { return q.Colour(0.45f, 0.46f, 0.47f); }
};

TEST_F(DeckBuild, SingleTileInTheWalls) {
  DeckPlan p = DeckPlan::Make(1, 5, 1);
  p.Fill(0, 0, 0, 4, 4, test::kWall);
  p.At(0, 2, 2) = 460;
  Load(p);
  v.BuildDeck(0);
  EXPECT_EQ(v.builtLevel, 0);
  // The 81 quads counted below take 4 vertices and 6 indices each: 324 vertices of 11 floats, or
  // 44 bytes, and 486 indices of 4 bytes.
  EXPECT_EQ(v.deckIndexCount, 486u);
  ASSERT_NE(dev.BufferOf(v.deckVbo), nullptr);
  EXPECT_EQ(dev.BufferOf(v.deckVbo)->data.size(), 324u * 44);
  EXPECT_EQ(dev.BufferOf(v.deckIbo)->data.size(), 486u * 4);
  const std::vector<Quad> q = Quads(v.deckVbo);
  ASSERT_EQ(q.size(), 81u);
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.material == 0; }), 1) << "one room floor";
  EXPECT_EQ(Count(q, [](const Quad& k) { return Face(k) && k.material == 5 && k.y0 == 0 && k.y1 == 2.6f; }), 4);
  // Of the 24 wall tiles only the eight around the floor tile, diagonals included, are built. The
  // 16 on the plan's rim touch no floor and add nothing.
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.material == 2 && k.y0 == 2.6f; }), 8) << "eight wall tops";
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.material == 12 && k.y0 == 0.7f; }), 8) << "eight caps";
  // The corner tiles: a top and a cap but no face.
  for (const auto& c : {std::array<int, 2>{1, 1}, {3, 1}, {1, 3}, {3, 3}}) {
    // A corner touches the floor tile only diagonally, so no side of it can be seen from the room.
    // Its two quads are the top and the cap.
    const float x = static_cast<float>(c[0]), z = static_cast<float>(c[1]);
    EXPECT_EQ(Count(q, [&](const Quad& k) { return k.Within(x, z, x + 1, z + 1); }), 2) << x << "," << z;
  }
  // Faces look toward the floor tile.
  for (const Quad& k : q)
    if (Face(k)) { EXPECT_LT(k.nx * ((k.x0 + k.x1) / 2 - 2.5f) + k.nz * ((k.z0 + k.z1) / 2 - 2.5f), 0); }

  const std::vector<Quad> ceiling = Quads(v.ceilVbo);
  ASSERT_EQ(ceiling.size(), 1u);
  EXPECT_EQ(v.ceilIndexCount, 6u);
  EXPECT_EQ(ceiling[0].material, 13);
  EXPECT_EQ(ceiling[0].param, 1);
  EXPECT_EQ(ceiling[0].ny, -1);
  EXPECT_EQ(ceiling[0].y0, 2.6f);
  ASSERT_EQ(v.deckLights.size(), 1u);
  EXPECT_EQ(v.deckLights[0].x, 2.5f);
  EXPECT_EQ(v.deckLights[0].z, 2.5f);
  // One segment for each side of the tile, in the order z - 1, z + 1, x - 1, x + 1. Tile (2, 2)
  // spans 2..3 both ways, which gives the coordinates below.
  ASSERT_EQ(v.holoSegs.size(), 4u);
  for (const WorldView::HoloSeg& s : v.holoSegs) EXPECT_EQ(s.kind, 0);
  EXPECT_EQ(v.holoSegs[0].z0, 2);  // the z - 1 side first
  EXPECT_EQ(v.holoSegs[1].z0, 3);
  EXPECT_EQ(v.holoSegs[2].x1, 2);
  EXPECT_EQ(v.holoSegs[3].x0, 3);
  // The lowest corner, then the highest, measured at tile edges: a lone tile at 2 ends at 3, not
  // at 2.
  EXPECT_EQ(std::vector<float>(v.holoBounds, v.holoBounds + 4), (std::vector<float>{2, 2, 3, 3}));
  EXPECT_TRUE(v.deckDoors.empty());
  EXPECT_EQ(logcheck::LogCount("Deck 0 of map 77: 1 floor tiles, 0 fixtures, 0 doors, 1 lights"), 1);
}

TEST_F(DeckBuild, WallFaceMaterials) {
  struct Case {
    const char* what;
    std::uint32_t beyond;  // the tile on the wall's other side
    float material;
    int faces;  // faces of the wall tile at x 2
  };
  // The wall at (2, 2) has floor at x 1 in all three cases, so one face is certain. Floor at x 3
  // as well adds the second face and changes the material from 5 to 1.
  const std::vector<Case> cases = {
      {"floor beyond: a partition", 460, 1, 2},
      {"space beyond: a hull wall", 0, 5, 1},
      {"wall beyond: a hull wall", test::kWall, 5, 1},
  };
  for (const Case& c : cases) {
    // A fresh view for each case, so nothing built for the previous plan can be counted.
    WorldView w;
    DeckPlan p = DeckPlan::Make(1, 5, 1);
    p.Fill(0, 0, 0, 4, 4, test::kWall);
    p.At(0, 1, 2) = 460;
    p.At(0, 3, 2) = c.beyond;
    const std::string b = test::DeckBytes(p);
    ASSERT_TRUE(w.LoadDeckBytes(reinterpret_cast<const std::uint8_t*>(b.data()), b.size(), 1));
    w.BuildDeck(0);
    const std::vector<Quad> q = Quads(w.deckVbo);
    EXPECT_EQ(Count(q, [&](const Quad& k) { return Face(k) && k.Within(2, 2, 3, 3); }), c.faces) << c.what;
    // The same count as above with the material added. Equal results mean no face of this wall has
    // another material.
    EXPECT_EQ(Count(q, [&](const Quad& k) { return Face(k) && k.Within(2, 2, 3, 3) && k.material == c.material; }),
              c.faces)
        << c.what;
    // A partition gets rails (trim colour, y 0.96..1.1) instead of pilasters.
    const int rails =
        Count(q, [&](const Quad& k) { return k.Colour(0.2f, 0.21f, 0.24f) && k.y0 >= 0.95f && k.y1 <= 1.11f; });
    EXPECT_EQ(rails > 0, c.material == 1) << c.what;
  }
}

// A one-tile corridor along x (z 4, x 1..7) in walls; width 2 adds the row z 5.
DeckPlan Corridor(int width) {
  // The last row is 3 + width: width 1 fills z 4 only, width 2 fills z 4 and 5. The corridor is 7
  // tiles long either way.
  DeckPlan p = DeckPlan::Make(1, 9, 1);
  p.Fill(0, 0, 0, 8, 8, test::kWall);
  p.Fill(0, 1, 4, 7, 3 + width, 480);
  return p;
}

TEST_F(DeckBuild, OneWideCorridorAlongX) {
  Load(Corridor(1));
  v.BuildDeck(0);
  const std::vector<Quad> q = Quads(v.deckVbo);
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.material == 7 && k.param == 0 && k.ny == 1; }), 7);
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.material == 0; }), 0);
  // Beams across at even x: y 2.44..2.6 across the whole width.
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.Colour(0.24f, 0.25f, 0.27f) && k.y0 > 2.5f && k.ny == 1; }), 3);
  // Ribs at even x on both walls (their tops at 2.44).
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.Colour(0.24f, 0.25f, 0.27f) && k.y0 == 0.3f && k.y1 == 2.44f; }),
            6 * 4)
      << "four upright faces of each of six ribs";
  // Two pipes of eight sides and one handrail on each side of every tile.
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.Colour(0.36f, 0.37f, 0.38f) && k.param == 5; }), 7 * 2 * 8);
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.Colour(0.26f, 0.29f, 0.27f) && k.param == 5; }), 7 * 2 * 8);
  // Handrails share their colour with one of the pipes; parameter 0 sets them apart from the
  // pipes' 5. One upward face per rail gives 7 tiles x 2 sides.
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.Colour(0.36f, 0.37f, 0.38f) && k.param == 0 && k.ny == 1; }), 14);
  // Lamps hang over the middle of every third tile, x 1, 4 and 7. Comparing whole lists also fixes
  // their order.
  std::vector<float> lamps;
  for (const WorldView::DeckLight& l : v.deckLights) lamps.push_back(l.x);
  EXPECT_EQ(lamps, (std::vector<float>{1.5f, 4.5f, 7.5f}));
  // Seven tiles with a wall on both long sides, plus the two ends: 16 segments. Edges between
  // neighbouring floor tiles give none.
  EXPECT_EQ(v.holoSegs.size(), 7u * 2 + 2);
}

TEST_F(DeckBuild, TwoWideCorridorHasRoomFloorAndDressing) {
  Load(Corridor(2));
  v.BuildDeck(0);
  const std::vector<Quad> q = Quads(v.deckVbo);
  // Two rows of seven tiles. Tread plate, material 7, is for corridors one tile wide, so the
  // second row changes the floor of the first too.
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.material == 0 && k.ny == 1 && k.y0 == 0; }), 14);
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.material == 7; }), 0);
  // Dressing on the walled side of each row only: 14 handrails.
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.Colour(0.36f, 0.37f, 0.38f) && k.param == 0 && k.ny == 1; }), 14);
  // Beams are built per tile, not per span: even x 2, 4 and 6 in two rows make 6, against 3 in the
  // narrow corridor.
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.Colour(0.24f, 0.25f, 0.27f) && k.y0 > 2.5f && k.ny == 1; }), 6);
}

TEST_F(DeckBuild, FlaggedCorridorTileIsADoorWithRoomFloor) {
  DeckPlan p = Corridor(1);
  // The flag is added to the type, so the tile still counts as corridor 480. It sits at an even x,
  // where a beam would otherwise be, and under the middle lamp.
  p.At(0, 4, 4) = 480 | test::kDoor;
  Load(p);
  v.BuildDeck(0);
  const std::vector<Quad> q = Quads(v.deckVbo);
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.material == 0 && k.Within(4, 4, 5, 5); }), 1);
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.material == 7; }), 6);
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.Colour(0.24f, 0.25f, 0.27f) && k.y0 > 2.5f && k.ny == 1; }), 2)
      << "no beam over the door";
  // The plain corridor has 14 handrails; the door tile gives up the one on each side, leaving 12.
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.Colour(0.36f, 0.37f, 0.38f) && k.param == 0 && k.ny == 1; }), 12);
  // The frame: two jambs and a lintel, 15 quads, across the passage.
  const int frame = Count(q, [](const Quad& k) { return k.Colour(0.1f, 0.105f, 0.12f); });
  EXPECT_EQ(frame, 15);
  EXPECT_EQ(Count(q,
                  [](const Quad& k) {
                    // The first count took the frame's colour alone. Reaching 15 again with
                    // material, parameter and place added shows the whole frame is a slab 0.24
                    // thick about the tile's middle, x 4.5, and spans the full tile in z.
                    return k.Colour(0.1f, 0.105f, 0.12f) && k.param == 5 && k.material == 4 &&
                           k.Within(4.38f, 4, 4.62f, 5);
                  }),
            15);
  ASSERT_EQ(v.deckDoors.size(), 1u);
  const WorldView::DeckDoor& d = v.deckDoors[0];
  EXPECT_EQ(d.x, 4.5f);
  EXPECT_EQ(d.z, 4.5f);
  EXPECT_EQ(d.alongZ, 0);
  EXPECT_EQ(d.tileType, 480);
  EXPECT_EQ(d.open, 0);
  EXPECT_EQ(d.isOpen, 0);
  int doorways = 0;
  // The doorway is a line through the middle of the tile along the passage, from one open edge to
  // the other.
  for (const WorldView::HoloSeg& s : v.holoSegs)
    if (s.kind == 1) {
      ++doorways;
      EXPECT_EQ(s.x0, 4);
      EXPECT_EQ(s.z0, 4.5f);
      EXPECT_EQ(s.x1, 5);
      EXPECT_EQ(s.z1, 4.5f);
    }
  EXPECT_EQ(doorways, 1);
  // The door tile still counts as floor, so there are 7 tiles. The lights drop from three to two
  // because the one at x 4 would hang in the door.
  EXPECT_EQ(logcheck::LogCount("Deck 0 of map 77: 7 floor tiles, 0 fixtures, 1 doors, 2 lights"), 1);
}

TEST_F(DeckBuild, LevelOutOfRangeBuildsTheLastWithAZeroMask) {
  DeckPlan p = DeckPlan::Make(3, 4, 3);
  // Levels get 2, 4 and 6 floor tiles, so the number in the log tells which level was really
  // built.
  for (int level = 0; level < 3; ++level) p.Fill(level, 1, 1, level + 1, 2, 460);
  Load(p);
  v.BuildDeck(7);
  // The mesh comes from the last level, but builtLevel keeps the number that was asked for. The
  // mask does not follow the clamped level either: it stays zero for all 16 tiles.
  EXPECT_EQ(v.builtLevel, 7);
  EXPECT_EQ(logcheck::LogCount("Deck 2 of map 77: 6 floor tiles"), 1);
  const test::FakeDevice::Texture* t = dev.TextureOf(v.deckMaskTex);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->levels.at(0), std::vector<std::uint8_t>(16, 0));
  v.BuildDeck(-3);
  EXPECT_EQ(v.builtLevel, -3);
  EXPECT_EQ(logcheck::LogCount("Deck 0 of map 77: 2 floor tiles"), 1);
  // An asked level that exists fills the mask again: 255 for floor, stored row by row at z * side
  // + x.
  v.BuildDeck(1);
  std::vector<std::uint8_t> want(16, 0);
  for (int z = 1; z <= 2; ++z)
    for (int x = 1; x <= 2; ++x) want[z * 4 + x] = 255;
  EXPECT_EQ(dev.TextureOf(v.deckMaskTex)->levels.at(0), want);
}

TEST_F(DeckBuild, NoPlanGivesEmptyMeshesAndTheSummary) {
  // Nothing was loaded, so the log speaks of map 0. The geometry is created all the same, with
  // index counts of 0, so its handle is valid even for an empty deck.
  v.BuildDeck(0);
  EXPECT_EQ(v.builtLevel, 0);
  EXPECT_EQ(v.deckIndexCount, 0u);
  EXPECT_EQ(v.ceilIndexCount, 0u);
  EXPECT_NE(v.deckGeo, 0u);
  EXPECT_TRUE(v.deckLights.empty());
  EXPECT_TRUE(v.holoSegs.empty());
  EXPECT_EQ(logcheck::LogCount("Deck 0 of map 0: 0 floor tiles, 0 fixtures, 0 doors, 0 lights"), 1);
  EXPECT_TRUE(dev.errors.empty());
}

TEST_F(DeckBuild, ListsAreEmptiedAndFixtureLinesFollowOVFIX) {
  // Stale values are planted by hand. The corridor loaded below has no door, fixture or chair that
  // could refill them, so whatever remains after the build was not cleared.
  v.deckFixtures.push_back({493, 1.5f, 2.5f, 0, 1});
  v.deckDoors.push_back({});
  v.padOn = true;
  v.bridgeCurveOn = true;
  // Without this the result would depend on the environment the tests are started in.
  unsetenv("OVFIX");
  Load(Corridor(1));
  v.BuildDeck(0);
  EXPECT_TRUE(v.deckFixtures.empty());
  EXPECT_TRUE(v.deckDoors.empty());
  EXPECT_FALSE(v.padOn);
  EXPECT_FALSE(v.bridgeCurveOn);
  EXPECT_EQ(logcheck::LogCount("  fixture "), 0);
}

TEST_F(DeckBuild, MaskTextureAndBuffersOnTheDevice) {
  DeckPlan small = DeckPlan::Make(1, 4, 1);
  small.Fill(0, 1, 1, 2, 1, 460);
  Load(small);
  v.BuildDeck(0);
  ASSERT_EQ(dev.Count("CreateTexture"), 1);
  const test::Call* c = dev.Last("CreateTexture");
  // width, height, format, minLinear, magLinear, mip, wrap, aniso, compare, pixels, align
  EXPECT_EQ(c->args, (std::vector<double>{4, 4, rhi::kFmtR8, 0, 0, 0, 0, 0, 0, 0, 4}));
  const test::Call* u = dev.Last("UpdateTexture");
  EXPECT_EQ(u->args, (std::vector<double>{double(v.deckMaskTex), 0, 4, 4, 1, 1}));
  std::vector<std::uint8_t> want(16, 0);
  // The floor tiles are (1, 1) and (2, 1) on a side of 4: 1 * 4 + 1 = 5 and 1 * 4 + 2 = 6.
  want[5] = want[6] = 255;
  EXPECT_EQ(dev.TextureOf(v.deckMaskTex)->levels.at(0), want);

  // A second build reuses the texture and the buffers.
  const std::uint32_t tex = v.deckMaskTex, geo = v.deckGeo, vbo = v.deckVbo, ibo = v.deckIbo, cgeo = v.ceilGeo;
  // The fake device counts calls from its creation onward, so reuse shows as totals that do not
  // move during the second build.
  const int buffers = dev.Count("CreateBuffer"), geos = dev.Count("CreateGeometry");
  v.BuildDeck(0);
  EXPECT_EQ(dev.Count("CreateTexture"), 1);
  EXPECT_EQ(dev.Count("CreateBuffer"), buffers);
  EXPECT_EQ(dev.Count("CreateGeometry"), geos);
  EXPECT_EQ(v.deckMaskTex, tex);
  EXPECT_EQ(v.deckGeo, geo);
  EXPECT_EQ(v.deckVbo, vbo);
  EXPECT_EQ(v.deckIbo, ibo);
  EXPECT_EQ(v.ceilGeo, cgeo);
  EXPECT_EQ(dev.Count("BufferData"), 4);

  // A plan of another side gets a mask of its own size.
  DeckPlan big = DeckPlan::Make(1, 6, 1);
  // Only the last tile is floor, so its mask byte, 5 * 6 + 5 = 35, is the last of the 36. A mask
  // still laid out for a side of 4 would not have it.
  big.Fill(0, 5, 5, 5, 5, 460);
  Load(big);
  v.BuildDeck(0);
  EXPECT_EQ(dev.Count("CreateTexture"), 2);
  EXPECT_EQ(dev.Count("DestroyTexture"), 1);
  // The fake device keeps a record of destroyed textures, so the old handle can still be looked up
  // to see that it was released.
  EXPECT_FALSE(dev.TextureOf(tex)->alive);
  const test::FakeDevice::Texture* t = dev.TextureOf(v.deckMaskTex);
  EXPECT_EQ(t->desc.width, 6);
  EXPECT_EQ(t->desc.height, 6);
  EXPECT_EQ(t->levels.at(0).size(), 36u);
  EXPECT_EQ(t->levels.at(0)[35], 255);
  EXPECT_TRUE(dev.errors.empty());
}

TEST_F(DeckBuild, ShipPlanOfMap1011) {
  Load(test::ShipPlan1011(), 1011);
  v.BuildDeck(0);
  ASSERT_EQ(v.deckDoors.size(), 1u);
  EXPECT_EQ(v.deckDoors[0].x, 9.5f);
  EXPECT_EQ(v.deckDoors[0].z, 6.5f);
  EXPECT_EQ(v.deckDoors[0].alongZ, 0);
  // The text stops before the number of lights, which is only held to a minimum further down.
  const std::string head =
      "Deck 0 of map 1011: " + std::to_string(test::kShip1011Floor) + " floor tiles, 0 fixtures, 1 doors, ";
  EXPECT_EQ(logcheck::LogCount(head), 1);
  const std::vector<Quad> q = Quads(v.deckVbo);
  // Two room tints, the one-wide corridor as tread plate, the hull with windows.
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.material == 7 && k.param == 0; }), 4);
  // 212 quads of room floor in all. The four tread plate tiles counted above are not among them.
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.material == 0; }), 63 + 72 + 9 + 12 + 55 + 1);
  EXPECT_GT(Count(q, [](const Quad& k) { return Face(k) && k.material == 5; }), 60);
  EXPECT_GT(Count(q, [](const Quad& k) { return Face(k) && k.material == 1; }), 0);
  EXPECT_GE(v.deckLights.size(), 6u);
  // As upper bounds lie on the far edge of a tile, 22 means the last floor tile is at 21.
  EXPECT_EQ(std::vector<float>(v.holoBounds, v.holoBounds + 4), (std::vector<float>{2, 2, 22, 22}));
}

}  // namespace
