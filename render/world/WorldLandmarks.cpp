// The five landmark buildings of a fresh planet: their boxes, textures and reach.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "render/world/WorldView.h"

namespace render {

namespace {

using Box = WorldView::Box;

// Each row is the box's centre x, underside y and centre z, its three sizes, then red, green, blue
// and glow. Lengths are in tiles from the landmark's centre, and the front faces +z until
// AddLandmark turns it.
const std::vector<Box> kBank = {
    {0, -1.5f, 0, 10.4f, 1.5f, 8.4f, 0.3f, 0.29f, 0.28f, 0},
    {0, 0, 0, 10, 4.6f, 8, 0.86f, 0.82f, 0.72f, 0},
    {0, 4.6f, 0, 10.6f, 0.4f, 8.6f, 0.8f, 0.64f, 0.2f, 0.12f},
    {0, 5, 0, 8.4f, 0.9f, 6.4f, 0.62f, 0.48f, 0.14f, 0},
    {0, 0, 4.9f, 8.6f, 0.35f, 2, 0.6f, 0.58f, 0.55f, 0},
    {-4, 0.35f, 5.6f, 0.7f, 3.9f, 0.7f, 0.93f, 0.9f, 0.82f, 0},
    {-2, 0.35f, 5.6f, 0.7f, 3.9f, 0.7f, 0.93f, 0.9f, 0.82f, 0},
    {0, 0.35f, 5.6f, 0.7f, 3.9f, 0.7f, 0.93f, 0.9f, 0.82f, 0},
    {2, 0.35f, 5.6f, 0.7f, 3.9f, 0.7f, 0.93f, 0.9f, 0.82f, 0},
    {4, 0.35f, 5.6f, 0.7f, 3.9f, 0.7f, 0.93f, 0.9f, 0.82f, 0},
    {0, 4.25f, 5.6f, 9.2f, 0.45f, 1.2f, 0.8f, 0.64f, 0.2f, 0},
    {0, 4.7f, 5.65f, 6, 0.55f, 0.15f, 1, 0.85f, 0.35f, 0.85f},
    {0, 0.35f, 4.05f, 2, 2.8f, 0.2f, 0.08f, 0.18f, 0.24f, 0.25f},
    {-3.3f, 1.2f, 4.05f, 1.6f, 1.8f, 0.15f, 0.12f, 0.26f, 0.34f, 0.3f},
    {3.3f, 1.2f, 4.05f, 1.6f, 1.8f, 0.15f, 0.12f, 0.26f, 0.34f, 0.3f},
};

std::vector<Box> HabBoxes() {
  std::vector<Box> b = {
      {0, -1.5f, 0, 8.4f, 1.5f, 8.4f, 0.22f, 0.24f, 0.28f, 0},
      {0, 0, 0, 8, 3.2f, 8, 0.45f, 0.52f, 0.62f, 0},
      {0, 3.2f, 0, 6, 3.2f, 6, 0.4f, 0.48f, 0.6f, 0},
      {0, 6.4f, 0, 4, 3.2f, 4, 0.36f, 0.44f, 0.58f, 0},
      {0, 9.6f, 0, 2.4f, 0.5f, 2.4f, 0.2f, 0.22f, 0.26f, 0},
      {0, 10.1f, 0, 0.25f, 2.6f, 0.25f, 0.75f, 0.75f, 0.78f, 0},
  };
  for (int t = 0; t < 3; ++t)
    for (int k = 0; k < 3; ++k) {
      const float w = 8.0f - 2.0f * t, y = 0.55f + 3.2f * t + 0.85f * k;
      // Each strip is 0.06 thick and centred 0.02 beyond the wall, so it stands 0.05 proud and
      // shares no plane with it. For t = 1, k = 2 the storey is 6 wide and the strip's y is 0.55 +
      // 3.2 + 1.7 = 5.45.
      b.push_back({0, y, w / 2 + 0.02f, 0.78f * w, 0.38f, 0.06f, 1, 0.82f, 0.45f, 0.9f});
      b.push_back({w / 2 + 0.02f, y, 0, 0.06f, 0.38f, 0.78f * w, 1, 0.82f, 0.45f, 0.9f});
    }
  b.push_back({0, 0, 4.1f, 2, 2.2f, 0.2f, 0.95f, 0.78f, 0.35f, 0.7f});
  b.push_back({0, 2.3f, 4.35f, 3, 0.2f, 1, 0.18f, 0.2f, 0.24f, 0});
  return b;
}

// The mast ends at 5.6 + 6.5 = 12.1, where the glowing cube on top begins, so the two rows must
// move together.
const std::vector<Box> kTech = {
    {0, -1.5f, 0, 9.4f, 1.5f, 9.4f, 0.1f, 0.12f, 0.14f, 0},
    {0, 0, 0, 9, 3.4f, 9, 0.12f, 0.2f, 0.22f, 0},
    {-1.5f, 3.4f, -1, 6, 2.2f, 6, 0.1f, 0.28f, 0.3f, 0},
    {2.2f, 3.4f, 2, 3, 1.2f, 3, 0.08f, 0.22f, 0.26f, 0},
    {-3, 5.6f, -2.5f, 0.5f, 6.5f, 0.5f, 0.55f, 0.7f, 0.72f, 0},
    {-3, 12.1f, -2.5f, 0.9f, 0.9f, 0.9f, 0.2f, 1, 0.95f, 1},
    {3.2f, 0, -2.2f, 2.4f, 5, 2.4f, 0.14f, 0.34f, 0.36f, 0},
    {3.2f, 2, -2.2f, 2.5f, 0.35f, 2.5f, 0.2f, 1, 0.95f, 1},
    {3.2f, 5, -2.2f, 1.6f, 0.4f, 1.6f, 0.2f, 1, 0.95f, 0.9f},
    {0, 2.6f, 4.55f, 9, 0.25f, 0.1f, 0.2f, 1, 0.95f, 1},
    {0, 0, 4.55f, 9, 0.18f, 0.1f, 0.2f, 1, 0.95f, 0.8f},
    {0, 0.35f, 4.52f, 2.2f, 2.4f, 0.12f, 0.35f, 1, 0.95f, 0.55f},
    {-2.8f, 3.4f, 2.1f, 3.4f, 0.12f, 0.12f, 0.2f, 1, 0.95f, 1},
};

std::vector<Box> MaretBoxes() {
  std::vector<Box> b = {
      {0, -1.5f, 0, 13.4f, 1.5f, 9.4f, 0.26f, 0.24f, 0.22f, 0},
      {0, 0, 0, 13, 3.4f, 9, 0.84f, 0.8f, 0.74f, 0},
      {0, 3.4f, 0, 13.4f, 0.35f, 9.4f, 0.3f, 0.28f, 0.34f, 0},
      {0, 3.75f, 1, 12, 0.9f, 6.5f, 0.45f, 0.42f, 0.5f, 0},
  };
  for (int i = 0; i < 8; ++i) {
    const bool pink = i % 2 == 0;
    // Eight strips 1.5 wide, centred from -5.25 to 5.25, cover -6 to 6 without a gap. At y 2.35
    // they fail the y < 1 test in AddLandmark and so push out neither the door nor the pad.
    b.push_back(
        {-5.25f + 1.5f * i, 2.35f, 5.4f, 1.5f, 0.2f, 1.8f, 0.95f, pink ? 0.35f : 0.92f, pink ? 0.55f : 0.9f, 0});
  }
  for (float x : {-4.5f, -1.5f, 1.5f, 4.5f}) b.push_back({x, 0.4f, 4.4f, 2, 1.9f, 0.12f, 0.25f, 0.55f, 0.75f, 0.45f});
  b.push_back({0, 4, 4, 9, 1.3f, 0.3f, 1, 0.25f, 0.75f, 1});
  b.push_back({0, 4.35f, 4.2f, 8, 0.55f, 0.1f, 1, 0.95f, 0.5f, 1});
  b.push_back({0, 0, 4.55f, 2.6f, 2.2f, 0.15f, 0.95f, 0.8f, 0.45f, 0.6f});
  return b;
}

const std::vector<Box> kAtm = {
    {0, 0, 0, 1.3f, 0.2f, 1, 0.15f, 0.16f, 0.18f, 0},
    {0, 0.2f, 0, 1, 1.9f, 0.7f, 0.18f, 0.2f, 0.24f, 0},
    {0, 1.45f, 0.36f, 0.8f, 0.5f, 0.06f, 0.25f, 0.95f, 1, 1},
    {0, 1.05f, 0.36f, 0.6f, 0.3f, 0.06f, 0.3f, 0.32f, 0.36f, 0},
    {0, 0.75f, 0.36f, 0.5f, 0.12f, 0.06f, 0.05f, 0.05f, 0.06f, 0.6f},
    {0, 2.1f, 0, 1.2f, 0.18f, 0.9f, 0.8f, 0.64f, 0.2f, 0.3f},
};

}  // namespace

void WorldView::AddLandmark(const char* name, int kind, float x, float z, float degrees, float radius,
                            const std::vector<Box>& boxes) {
  Landmark l;
  l.name = name;
  l.kind = kind;
  l.x = x;
  l.z = z;
  l.radius = radius;
  l.angle = degrees * 3.14159274f / 180;
  const float s = std::sin(l.angle), c = std::cos(l.angle);
  // The door point lies one tile in front of the farthest box that starts below y 1. For the Bank
  // the columns decide: 5.6 + 0.35 = 5.95, so f is 6.95 and the door is at z 156.95.
  float f = 0;
  for (const Box& b : boxes)
    if (b.y < 1) f = std::max(f, b.z + b.sz / 2);
  f += 1;
  l.doorX = x + f * s;
  l.doorZ = z + f * c;
  for (Box b : boxes) {
    const float bx = b.x * c + b.z * s, bz = -b.x * s + b.z * c;
    b.x = bx;
    b.z = bz;
    // Boxes stay axis-aligned, so a turn only swaps width and depth. That is exact for multiples
    // of 90 degrees alone, which is what BuildLandmarks passes.
    if (std::fabs(s) > 0.5f) std::swap(b.sx, b.sz);
    // Only low boxes form the footprint that ApplyPads later flattens; higher ones add to the
    // height alone.
    if (b.y < 1) {
      l.minX = std::min(l.minX, x + b.x - b.sx / 2);
      l.maxX = std::max(l.maxX, x + b.x + b.sx / 2);
      l.minZ = std::min(l.minZ, z + b.z - b.sz / 2);
      l.maxZ = std::max(l.maxZ, z + b.z + b.sz / 2);
    }
    l.height = std::max(l.height, b.y + b.sy);
    l.boxes.push_back(b);
  }
  landmarks.push_back(std::move(l));
}

void WorldView::BuildLandmarks() {
  landmarks.clear();
  AddLandmark("Bank", 1, 186, 150, 0, 5.5f, kBank);
  AddLandmark("Hab's", 3, 168, 164, 90, 5, HabBoxes());
  AddLandmark("Quorradian Tech", 5, 204, 164, -90, 5.5f, kTech);
  AddLandmark("GalxMaret", 4, 186, 180, 180, 6, MaretBoxes());
  AddLandmark("ATM", 2, 192, 158, 0, 3, kAtm);
  // ApplyPads does nothing while no heights are loaded, and LoadMap calls it again, so landmarks
  // and map may come in either order.
  padsApplied = false;
  ApplyPads();
}

int WorldView::PickTex(const std::string& name, const Box& b) {
  // The order of the tests matters: the Bank's box at y 5 is above 4.9, but its colour 0.62, 0.48,
  // 0.14 counts as trim first, so it gets 8 and not 7. A name that differs from those in
  // BuildLandmarks gives -1.
  const bool trim = b.r > 0.55f && b.g > 0.4f && b.b < 0.38f && b.r > 2 * b.b;
  if (name == "ATM") return b.glow >= 0.8f ? 6 : trim ? 8 : 2;
  if (name == "Bank") return b.glow >= 0.8f ? 6 : b.glow >= 0.2f ? 4 : trim ? 8 : b.y > 4.9f ? 7 : 0;
  if (name == "Hab's") return b.glow >= 0.6f ? 3 : (b.r < 0.3f || b.sy < 0.6f) ? 2 : 1;
  if (name == "GalxMaret") return b.glow >= 0.9f ? 6 : b.glow >= 0.4f ? 4 : b.sy < 0.25f ? 5 : b.y > 3.3f ? 7 : 0;
  if (name == "Quorradian Tech") return b.glow >= 0.8f ? 6 : b.glow >= 0.4f ? 4 : 9;
  return -1;
}

int WorldView::NearLandmark(float x, float z, std::string* name) const {
  if (deckMode || landmarks.empty()) return 0;
  // Positions come in hundredths of a tile, while landmarks are kept in tiles.
  const float px = x / 100, pz = z / 100;
  float best = 1e9f;
  int result = 0;
  for (const Landmark& l : landmarks) {
    const float d = std::hypot(px - l.x, pz - l.z);
    // On a tie the earlier landmark stays. At (18900, 15400) the Bank and the ATM are both 5 tiles
    // away and within reach, and the Bank wins. Without a hit the result is 0 and the name is left
    // untouched.
    if (d <= l.radius + 4 && d < best) {
      result = l.kind;
      best = d;
      if (name) *name = l.name;
    }
  }
  return result;
}

}  // namespace render
