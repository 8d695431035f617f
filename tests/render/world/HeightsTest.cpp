// Height queries on small maps, the transporter-pad step on decks and the building pads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "render/world/WorldView.h"
#include "tests/render/LogLines.h"

namespace {

using logcheck::LogCount;
using render::WorldView;

// 4 x 4 map: height of tile (x, z) = 100 x + 7 z + z * z (hundredths), so no two corners match.
void Four(WorldView& v) {
  v.mapW = v.mapH = 4;
  v.heights.resize(16);
  v.tiles.assign(16, 120);
  for (int z = 0; z < 4; ++z)
    for (int x = 0; x < 4; ++x) v.heights[z * 4 + x] = static_cast<std::uint16_t>(100 * x + 7 * z + z * z);
}

float Stored(int x, int z) { return static_cast<float>(100 * x + 7 * z + z * z); }

TEST(WorldHeights, HeightAtClampsToTheBorder) {
  WorldView v;
  EXPECT_EQ(v.HeightAt(1, 1), 0);  // no map
  Four(v);
  EXPECT_EQ(v.HeightAt(-5, 3), Stored(0, 3));
  EXPECT_EQ(v.HeightAt(14, 14), Stored(3, 3));  // w + 10, h + 10
  EXPECT_EQ(v.HeightAt(1.99f, 2.01f), Stored(1, 2));
  EXPECT_EQ(v.HeightAt(-0.5f, 0.5f), Stored(0, 0));
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(v.HeightAt(nan, nan), Stored(0, 0));
  EXPECT_EQ(v.HeightAt(inf, -inf), Stored(3, 0));
  EXPECT_EQ(v.HeightAt(3e38f, 1), Stored(3, 1));
  v.deckMode = true;
  EXPECT_EQ(v.HeightAt(1, 1), 0);
}

TEST(WorldHeights, CornersAndTheDrawnSurface) {
  WorldView v;
  EXPECT_EQ(v.MeshHeight(1, 1), 0);
  Four(v);
  for (int z = -2; z <= 5; ++z)
    for (int x = -2; x <= 5; ++x) {
      const int cx = std::min(std::max(x, 0), 3), cz = std::min(std::max(z, 0), 3);
      EXPECT_FLOAT_EQ(v.CornerH(x, z), Stored(cx, cz) * 0.01f) << x << "," << z;
      EXPECT_NEAR(v.MeshHeight(static_cast<float>(x), static_cast<float>(z)), v.CornerH(x, z), 1e-5) << x << "," << z;
    }

  // On the diagonal of a tile both triangles give the line between (e + 1, f) and (e, f + 1).
  for (float a : {0.1f, 0.25f, 0.5f, 0.9f}) {
    const float want = v.CornerH(2, 1) * a + v.CornerH(1, 2) * (1 - a);
    EXPECT_NEAR(v.MeshHeight(1 + a, 2 - a), want, 1e-5) << a;
    EXPECT_NEAR(v.MeshHeight(1 + a + 1e-3f, 2 - a), want, 2e-3) << a;  // just across, in the upper triangle
    EXPECT_NEAR(v.MeshHeight(1 + a - 1e-3f, 2 - a), want, 2e-3) << a;
  }
  // Inside the lower triangle: the plane through (e, f), (e + 1, f), (e, f + 1).
  const float c = v.CornerH(1, 1);
  EXPECT_NEAR(v.MeshHeight(1.25f, 1.5f), c + (v.CornerH(2, 1) - c) * 0.25f + (v.CornerH(1, 2) - c) * 0.5f, 1e-5);
  // Inside the upper triangle: the plane through (e + 1, f + 1), (e, f + 1), (e + 1, f).
  const float d = v.CornerH(2, 2);
  EXPECT_NEAR(v.MeshHeight(1.75f, 1.5f), d + (v.CornerH(1, 2) - d) * 0.25f + (v.CornerH(2, 1) - d) * 0.5f, 1e-5);

  // Far outside the map the border ring repeats; odd numbers stay harmless.
  EXPECT_NEAR(v.MeshHeight(-50, 1.5f), v.MeshHeight(0, 1.5f), 1e-6);
  EXPECT_NEAR(v.MeshHeight(1e30f, 1e30f), v.CornerH(3, 3), 1e-6);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::isfinite(v.MeshHeight(nan, nan)));
}

TEST(WorldHeights, PlanetSmoothsCorners) {
  WorldView v;
  v.mapW = v.mapH = 3;
  v.heights.assign(9, 500);
  int token = 0;
  v.planet = std::shared_ptr<gen::Planet>(reinterpret_cast<gen::Planet*>(&token), [](gen::Planet*) {});
  EXPECT_FLOAT_EQ(v.CornerH(1, 1), 5);
  EXPECT_FLOAT_EQ(v.CornerH(0, 0), 5);
  v.heights[4] = 1700;  // centre
  v.heights[1] = 1100;  // edge neighbour (1, 0)
  v.heights[0] = 2900;  // diagonal neighbour (0, 0)
  EXPECT_NEAR(v.CornerH(1, 1), 17.0f / 2 + (11 + 5 + 5 + 5) / 12.0f + (29 + 5 + 5 + 5) / 24.0f, 1e-5);
  // At the map's corner, the neighbours outside are clamped one axis at a time.
  EXPECT_NEAR(v.CornerH(0, 0), 29.0f / 2 + (29 + 11 + 29 + 5) / 12.0f + (29 + 11 + 5 + 17) / 24.0f, 1e-5);
  v.planet.reset();
  EXPECT_FLOAT_EQ(v.CornerH(0, 0), 29);
}

TEST(WorldHeights, TransporterPadStep) {
  WorldView v;
  Four(v);
  v.deckMode = true;
  v.padOn = true;
  v.padX = 10;
  v.padZ = 10;
  v.padLevel = 2;
  v.deckLevel = 2;
  struct Case {
    float x, z, want;
  };
  const Case cases[] = {
      {10, 10, 0.36f}, {12, 10, 0.18f}, {10, 8, 0.18f},
      {11, 11, 0.36f},  // octagonal distance 1.41
      {20, 20, 0},     {12.3f, 10, 0},  {11.54f, 10, 0.18f * 0.5f + 0.18f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(v.DeckFloorY(c.x, c.z), c.want, 1e-4) << c.x << "," << c.z;
    EXPECT_NEAR(v.MeshHeight(c.x, c.z), c.want, 1e-4) << c.x << "," << c.z;
  }
  EXPECT_EQ(v.HeightAt(1, 1), 0);
  EXPECT_EQ(v.CornerH(1, 1), 0);

  v.deckLevel = 1;  // the pad stands on another level
  EXPECT_EQ(v.DeckFloorY(10, 10), 0);
  EXPECT_EQ(v.MeshHeight(10, 10), 0);
  v.deckLevel = 2;
  v.padOn = false;
  EXPECT_EQ(v.DeckFloorY(10, 10), 0);
  v.padOn = true;
  v.deckMode = false;
  EXPECT_EQ(v.DeckFloorY(10, 10), 0);
}

WorldView::Landmark Footprint(float x, float z, float minX, float maxX, float minZ, float maxZ) {
  WorldView::Landmark l;
  l.name = "test";
  l.kind = 1;
  l.x = x;
  l.z = z;
  l.minX = minX;
  l.maxX = maxX;
  l.minZ = minZ;
  l.maxZ = maxZ;
  return l;
}

std::uint16_t At(const WorldView& v, int x, int z) { return v.heights[static_cast<std::size_t>(z) * v.mapW + x]; }

TEST(WorldHeights, PadsFlattenAndBlend) {
  WorldView v;
  v.mapW = v.mapH = 16;
  v.heights.assign(256, 1000);
  v.heights[5 * 16 + 5] = 200;  // the anchor's tile sets the pad height
  v.landmarks.push_back(Footprint(5.5f, 5.5f, 5, 6, 5, 6));
  v.heightsDirty = false;
  v.propsCentre = {3, 3};
  v.ApplyPads();
  EXPECT_TRUE(v.padsApplied);
  EXPECT_TRUE(v.heightsDirty);
  EXPECT_EQ(v.propsCentre.x, -9999);
  EXPECT_EQ(LogCount("Building pads: 1 flattened, 93 blend tiles"), 1);

  for (int z = 4; z <= 7; ++z)
    for (int x = 4; x <= 7; ++x) EXPECT_EQ(At(v, x, z), 200) << x << "," << z;
  EXPECT_EQ(At(v, 8, 5), 453);     // 1.5 tiles out
  EXPECT_EQ(At(v, 10, 5), 966);    // 3.5 tiles out
  EXPECT_EQ(At(v, 8, 8), 636);     // 2.12 tiles out on the diagonal
  EXPECT_EQ(At(v, 10, 10), 1000);  // 4.95 tiles out
  EXPECT_EQ(At(v, 11, 5), 1000);   // 4.5 tiles out
  EXPECT_EQ(At(v, 0, 5), 966);

  // Once per load.
  v.heights[0] = 1;
  v.ApplyPads();
  EXPECT_EQ(At(v, 0, 0), 1);
  EXPECT_EQ(LogCount("Building pads"), 1);
}

TEST(WorldHeights, OverlappingRingsBlendTwice) {
  WorldView v;
  v.mapW = v.mapH = 16;
  v.heights.assign(256, 1000);
  v.heights[5 * 16 + 5] = 200;
  v.heights[5 * 16 + 12] = 600;
  v.landmarks.push_back(Footprint(5.5f, 5.5f, 5, 6, 5, 6));
  v.landmarks.push_back(Footprint(12.5f, 5.5f, 12, 13, 5, 6));
  v.ApplyPads();
  EXPECT_EQ(At(v, 11, 5), 600);  // in the first ring, but flattened by the second pad
  EXPECT_EQ(At(v, 9, 5), 647);   // 2.5 out of the first (747), then 1.5 out of the second
  EXPECT_EQ(LogCount("Building pads: 2 flattened, "), 1);
}

TEST(WorldHeights, PadsAtTheEdgeAndOutside) {
  WorldView v;
  v.mapW = v.mapH = 4;
  v.heights.assign(16, 1000);
  v.heights[0] = 40;
  // Anchor and footprint beyond the map: the pad height comes from the clamped tile, the
  // rectangle is cut to the map, and a footprint wholly outside flattens nothing.
  v.landmarks.push_back(Footprint(-3, -3, -2, -1.5f, -2, -1.5f));
  v.landmarks.push_back(Footprint(50, 50, 40, 41, 40, 41));
  v.landmarks.push_back(
      Footprint(std::numeric_limits<float>::quiet_NaN(), 1, std::numeric_limits<float>::quiet_NaN(), 2, 1, 2));
  v.ApplyPads();
  EXPECT_EQ(At(v, 0, 0), 40);
  EXPECT_EQ(At(v, 3, 3), 1000);
  EXPECT_EQ(LogCount("Building pads: 3 flattened, "), 1);

  // No landmarks or no map: nothing happens and padsApplied stays clear.
  WorldView none;
  none.mapW = none.mapH = 1;
  none.heights.assign(1, 5);
  none.ApplyPads();
  EXPECT_FALSE(none.padsApplied);
}

}  // namespace
