// The bridge of a deck build: the room flooded from the captain's chair, a prebuilt bridge set or the
// command dais, the curved front wall with its viewscreen, or a flat viewscreen on the wall ahead.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/Log.h"
#include "render/decks/DeckParts.h"
#include "render/world/WorldFiles.h"

namespace render {

namespace deck {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDaisTop[3] = {0.24f, 0.25f, 0.29f};
constexpr float kDaisInner[3] = {0.07f, 0.08f, 0.17f};
constexpr float kGold[3] = {0.45f, 0.4f, 0.05f};
constexpr float kRail[3] = {0.3f, 0.31f, 0.33f};
constexpr float kWallFace[3] = {0.45f, 0.46f, 0.47f};
constexpr float kTrim[3] = {0.2f, 0.21f, 0.24f};
constexpr float kScreen[3] = {0.02f, 0.02f, 0.03f};
constexpr float kBezel[3] = {0.78f, 0.8f, 0.83f};
constexpr float kBezelDark[3] = {0.12f, 0.125f, 0.15f};
constexpr float kStrip[3] = {0.8f, 0.82f, 0.85f};
// The curved screen and light strip stand this far in front of the wall they are set in, so the wall's
// straight segments do not hide them.
constexpr float kOnWall = 0.01f;

// Zero counts as positive, so a direction taken from it is never zero.
int Sign(float v) { return v < 0 ? -1 : 1; }

// The facing of the bridge from the helm and tactical consoles within 6 tiles of the chair; *any false: none.
void ConsoleFacing(const BuildWork& w, const Candidate& chair, int* fx, int* fz, bool* any) {
  // Averages the offsets of the consoles from the chair and keeps the stronger axis as a unit
  // step. Offsets (1, -3) and (-1, -3) average to (0, -3) and give facing (0, -1). A tie goes to
  // x, and offsets that cancel out give (1, 0).
  int sx = 0, sz = 0, count = 0;
  for (const Candidate& c : w.candidates) {
    if (c.type != 487 && c.type != 488) continue;
    const int dx = c.x - chair.x, dz = c.z - chair.z;
    if (std::abs(dx) > 6 || std::abs(dz) > 6) continue;
    sx += dx, sz += dz, ++count;
  }
  *any = count > 0;
  // Without consoles the outputs are left untouched and only *any tells the caller to use its own
  // default.
  if (!count) return;
  const float ax = static_cast<float>(sx) / count, az = static_cast<float>(sz) / count;
  if (std::fabs(az) > std::fabs(ax)) {
    *fx = 0, *fz = Sign(az);
  } else {
    *fx = Sign(ax), *fz = 0;
  }
}

// The candidates are in row order, so of several chairs the one with the smallest z, then the
// smallest x, is used. The pointer refers into the candidate list and lasts only until that list
// changes.
const Candidate* FirstChair(const BuildWork& w) {
  for (const Candidate& c : w.candidates)
    if (c.type == 486) return &c;
  return nullptr;
}

// A chair with a zero facing is passed over, because BuildBridge uses the facing as its forward
// axis and every projection would collapse to 0.
const WorldView::DeckFixture* ChairFixture(const WorldView& v) {
  for (const WorldView::DeckFixture& f : v.deckFixtures)
    if (f.type == 486 && (f.dx != 0 || f.dz != 0)) return &f;
  return nullptr;
}

// A point of the bridge ellipse in the world: angle q, both semi-axes reduced by inset, at height y.
Vec3 OnEllipse(const WorldView& v, float q, float inset, float y) {
  // Turns side and forward distances back into world x and z, the reverse of the projection in
  // BuildBridge. Angle pi/2 is straight ahead and 0 is the end of the side axis; with facing (0,
  // 1), side is x and forward is z.
  const float fx = v.bridgeFacing[0], fz = v.bridgeFacing[1];
  const float side = v.bridgeCentreSide + std::cos(q) * (v.bridgeRadiusSide - inset);
  const float forward = v.bridgeCentreForward + std::sin(q) * (v.bridgeRadiusForward - inset);
  return {forward * fx + side * fz, y, forward * fz - side * fx};
}

// The curved screen in the bridge wall in front of the chair at angle q0, its bezels and the light strip below.
void CurvedScreen(const WorldView& v, DeckMesh& m, float q0) {
  const float a = v.bridgeRadiusSide, b = v.bridgeRadiusForward;
  const float fx = v.bridgeFacing[0], fz = v.bridgeFacing[1];
  // The half width W follows the room but stays within 2 to 3.4; a side radius of 5 gives 3.1. The
  // frame reaches 0.2 further. Dividing a distance along the wall by the mean radius gives an
  // approximate angle.
  const float W = std::fmin(std::fmax(0.62f * a, 2.0f), 3.4f), W2 = W + 0.2f, mean = (a + b) / 2;
  auto profile = [](float t, float half, float height) {
    // A superellipse with exponent 4.5, nearly a rectangle with rounded corners: halfway out it
    // still has about 0.99 of its full height. Past the end the base turns negative, and the test
    // returns 0 there instead of raising a negative number to a fractional power.
    const float base = 1 - std::pow(std::fabs(t) / half, 4.5f);
    return base > 0 ? height * std::pow(base, 2.0f / 9.0f) : 0.0f;
  };
  auto outer = [&](float t) { return profile(t, W2, 0.8f); };
  auto inner = [&](float t) { return profile(t, W, 0.6f); };
  auto inward = [&](float q) {
    // The negated gradient of the ellipse, not the direction to its centre; the two differ
    // wherever the radii are unequal.
    const float s = -std::cos(q) / a, f = -std::sin(q) / b;
    Vec3 n{f * fx + s * fz, 0, f * fz - s * fx};
    const float len = std::sqrt(n.x * n.x + n.z * n.z);
    if (len > 0) n = {n.x / len, 0, n.z / len};
    return n;
  };
  constexpr float kMid = 1.56f;
  // The first pass adds screen and frame, the second the strip, over the same 48 segments.
  // Neighbouring segments compute the same shared end, so the curve has no gaps.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < 48; ++i) {
      const float t0 = -W2 + 2 * W2 * i / 48, t1 = -W2 + 2 * W2 * (i + 1) / 48, tm = (t0 + t1) / 2;
      const float q0a = q0 + t0 / mean, q1a = q0 + t1 / mean;
      const Vec3 n = inward(q0 + tm / mean);
      auto at = [&](float q, float inset, float y) { return OnEllipse(v, q, inset, y); };
      if (pass == 1) {  // the light strip
        m.Faced(at(q0a, kOnWall, 0.64f), at(q1a, kOnWall, 0.64f), at(q0a, kOnWall, 0.69f), at(q1a, kOnWall, 0.69f), n,
                kStrip, 9, 6);
        continue;
      }
      // Beyond W only the frame is drawn. The inner profile is 0 there, so the upper and lower
      // halves meet and close the frame at its ends.
      const bool screen = std::fabs(tm) < W;
      if (screen)
        m.Faced(at(q0a, kOnWall, kMid - inner(t0)), at(q1a, kOnWall, kMid - inner(t1)),
                at(q0a, kOnWall, kMid + inner(t0)), at(q1a, kOnWall, kMid + inner(t1)), n, kScreen, 9, 4);
      // g selects the lower or upper half. The frame's front stands 0.1 off the wall, with an
      // outer rim back to the wall and a dark inner edge around the screen, which lies 0.09 behind
      // the front.
      for (int g : {-1, 1}) {
        const float yi0 = kMid + g * inner(t0), yi1 = kMid + g * inner(t1);
        const float yo0 = kMid + g * outer(t0), yo1 = kMid + g * outer(t1);
        m.Faced(at(q0a, 0.1f, yi0), at(q1a, 0.1f, yi1), at(q0a, 0.1f, yo0), at(q1a, 0.1f, yo1), n, kBezel, 4, 0);
        const Vec3 up{0, static_cast<float>(g), 0}, down{0, static_cast<float>(-g), 0};
        m.Faced(at(q0a, 0, yo0), at(q1a, 0, yo1), at(q0a, 0.1f, yo0), at(q1a, 0.1f, yo1), up, kBezel, 4, 0);
        if (screen)
          m.Faced(at(q0a, 0.1f, yi0), at(q1a, 0.1f, yi1), at(q0a, 0, yi0), at(q1a, 0, yi1), down, kBezelDark, 4, 0);
      }
    }
}

// The flat viewscreen on the wall in one of the four directions from the chair; false when none fits.
bool FlatScreen(WorldView& v, Tiles& t, const WorldView::DeckFixture& chair) {
  // The casts keep only whole steps, so this relies on a chair facing along an axis with
  // components of 0 or 1 in size.
  const int fx = static_cast<int>(chair.dx), fz = static_cast<int>(chair.dz);
  const int cx = static_cast<int>(std::floor(chair.x)), cz = static_cast<int>(std::floor(chair.z));
  // The way the chair faces is tried first, then both sides, and the wall behind it last.
  const int dirs[4][2] = {{fx, fz}, {-fz, fx}, {fz, -fx}, {-fx, -fz}};
  for (const auto& d : dirs) {
    int n = 0;
    while (n < 16 && t.StateAt(t.level, cx + d[0] * (n + 1), cz + d[1] * (n + 1)) == 1) ++n;
    // At least one open tile must lie between chair and wall, and at most 10.
    if (n >= 16 || n < 1 || n > 10) continue;
    // The run also ends at a walkable tile of another state; there is no wall there to carry a
    // screen.
    if (t.WalkableAt(t.level, cx + d[0] * (n + 1), cz + d[1] * (n + 1))) continue;
    core::Log("Bridge viewscreen: deck %d wall %d tiles away dir %d,%d", t.level, n, d[0], d[1]);
    // The near face of the wall tile. With the chair in tile 10 and n = 3, the wall ahead is tile
    // 14 and its face is at 14; in the negative direction it is tile 6, with its face at 7. Across
    // that direction the screen is centred on the chair.
    const float X = d[0] > 0 ? static_cast<float>(cx + n + 1) : d[0] < 0 ? static_cast<float>(cx - n) : chair.x;
    const float Z = d[1] > 0 ? static_cast<float>(cz + n + 1) : d[1] < 0 ? static_cast<float>(cz - n) : chair.z;
    const float ffx = static_cast<float>(-d[0]), ffz = static_cast<float>(-d[1]);
    // If the model cannot be loaded, two plain boxes take its place, with the screen box set on
    // the front of the frame box.
    if (const KitMesh* kit = LoadKit(v.dataRoot + "models/kit_viewscreen.vlm")) {
      t.mesh->kit(*kit, X, Z, ffx, ffz, 4);
    } else {
      t.mesh->obox(X, Z, ffx, ffz, -0.95f, 0.95f, 1.1f, 2.32f, 0, 0.1f, kBezelDark, 4, 0, -1);
      t.mesh->obox(X, Z, ffx, ffz, -0.82f, 0.82f, 1.24f, 2.2f, 0.1f, 0.11f, kScreen, 4, 4, 1);
    }
    return true;
  }
  return false;
}

}  // namespace

// Goes through the level row by row, and FirstChair depends on that order. Tiles that DoorAt
// reports as doors are left out, while one that merely carries kDoorFlag is kept whatever its
// type.
void CollectCandidates(Tiles& t, BuildWork& w) {
  w.candidates.clear();
  const int n = t.v.deckSide;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const std::uint32_t word = Word(t.v, t.level, x, z);
      if (!Walkable(word)) continue;
      bool alongZ = false;
      if (t.DoorAt(t.level, x, z, &alongZ)) continue;
      const int type = TypeOf(word);
      const bool furniture = type == 458 || type == 459 || (type >= 483 && type <= 498 && type != 490);
      if (furniture || (word & kDoorFlag)) w.candidates.push_back({x, z, type});
    }
}

// Marks the tiles reachable from each chair in four directions. The mask stays empty when the
// level has no chair, and BuildBridge tests for that.
void FloodBridge(Tiles& t, BuildWork& w) {
  const int n = t.v.deckSide;
  w.bridgeRoom.clear();
  w.bridgeTiles = 0;
  std::vector<std::pair<int, int>> stack;
  for (const Candidate& c : w.candidates) {
    if (c.type != 486) continue;
    if (w.bridgeRoom.empty()) w.bridgeRoom.assign(static_cast<std::size_t>(n) * n, 0);
    stack.assign(1, {c.x, c.z});
    int marked = 0;
    // The limit of 400 tiles counts for each chair and keeps a bridge without doors from spreading
    // over the whole deck. A second chair in a room already marked stops at its first tile.
    while (!stack.empty() && marked < 400) {
      const auto [x, z] = stack.back();
      stack.pop_back();
      // The range test must come before the cell reference, since neighbours are pushed without
      // checking.
      if (x < 0 || z < 0 || x >= n || z >= n) continue;
      std::uint8_t& cell = w.bridgeRoom[static_cast<std::size_t>(z) * n + x];
      bool alongZ = false;
      // Doors end the flood and stay out of the room themselves.
      if (cell || !t.WalkableAt(t.level, x, z) || t.DoorAt(t.level, x, z, &alongZ)) continue;
      cell = 1;
      ++marked;
      ++w.bridgeTiles;
      stack.push_back({x + 1, z});
      stack.push_back({x - 1, z});
      stack.push_back({x, z + 1});
      stack.push_back({x, z - 1});
    }
  }
}

// Decides between two forms of the bridge: a prepared model with an outline, which fills setKit
// and setMask, or the dais, which sets padOn. Without a chair neither is set up.
void SetUpBridge(WorldView& v, Tiles& t, BuildWork& w) {
  w.setKit = nullptr;
  w.setMask.clear();
  const Candidate* chair = FirstChair(w);
  if (!chair) return;
  const int n = v.deckSide;

  // The bridge set: an outline for this deck or for the whole map, and the model beside it.
  char name[96];
  // The name for this deck is tried before the one for the map: map 3, level 1 looks for
  // models/bridge_3_1, then models/bridge_3. The name that was found also selects the model.
  std::snprintf(name, sizeof name, "models/bridge_%d_%d", static_cast<int>(v.mapId), t.level);
  std::string text;
  bool found = ReadTextFile(v.dataRoot + name + ".txt", &text);
  if (!found) {
    std::snprintf(name, sizeof name, "models/bridge_%d", static_cast<int>(v.mapId));
    found = ReadTextFile(v.dataRoot + name + ".txt", &text);
  }
  const std::vector<OutlinePoint> outline = found ? ReadOutline(text) : std::vector<OutlinePoint>();
  const std::string model = std::string(name) + ".vlm";
  // An outline needs three points to enclose an area. With fewer, or if the model does not load,
  // the dais is built instead.
  const KitMesh* kit = outline.size() >= 3 ? LoadKit(v.dataRoot + model) : nullptr;
  if (kit) {
    int fx = 0, fz = 1;
    bool any = false;
    ConsoleFacing(w, *chair, &fx, &fz, &any);
    if (!any) fx = 0, fz = 1;
    const float ox = chair->x + 0.5f, oz = chair->z + 0.5f;
    w.setKit = kit;
    w.setX = ox, w.setZ = oz, w.setFx = fx, w.setFz = fz;
    w.setMask.assign(static_cast<std::size_t>(n) * n, 0);
    for (int z = 0; z < n; ++z)
      for (int x = 0; x < n; ++x) {
        // Measures the tile's centre from the chair's centre in the outline's own axes. With
        // facing (0, -1), a tile two rows towards smaller z has forward 2.
        const float px = x + 0.5f - ox, pz = z + 0.5f - oz;
        const float forward = px * fx + pz * fz, side = px * fz - pz * fx;
        if (!InsideOutline(outline, side, forward)) continue;
        bool alongZ = false;
        // Doors stay out of the mask so that BuildDeck still gives them a frame and an entry in
        // its door list.
        if (t.DoorAt(t.level, x, z, &alongZ)) continue;
        w.setMask[static_cast<std::size_t>(z) * n + x] = 1;
      }
    core::Log("Bridge set: map %d, model %s, origin %.1f,%.1f facing %d,%d", static_cast<int>(v.mapId), model.c_str(),
              ox, oz, fx, fz);
    return;
  }

  // The command dais around the chair; its railing opens toward the nearest door.
  v.padOn = true;
  v.padX = chair->x + 0.5f;
  v.padZ = chair->z + 0.5f;
  v.padLevel = t.level;
  // With no door in range the default (0, 1) gives octant 2, the side towards larger z.
  int best = -1, ddx = 0, ddz = 1;
  for (int z = std::max(0, chair->z - 14); z < std::min(n, chair->z + 15); ++z)
    for (int x = std::max(0, chair->x - 14); x < std::min(n, chair->x + 15); ++x) {
      bool alongZ = false;
      if (!t.DoorAt(t.level, x, z, &alongZ)) continue;
      const int dx = x - chair->x, dz = z - chair->z, d = dx * dx + dz * dz;
      if (best < 0 || d < best) best = d, ddx = dx, ddz = dz;
    }
  // Rounds the door's direction to the nearest of eight 45-degree steps. The mask wraps negative
  // steps round: a door at (0, -5) gives -2, which becomes 6.
  const int k = static_cast<int>(std::round(std::atan2(static_cast<float>(ddz), static_cast<float>(ddx)) / (kPi / 4)));
  w.doorOctant = k & 7;
}

// The octagon's sides are numbered like doorOctant, by angle in steps of 45 degrees from the x
// axis, so the skipped side faces the door.
void BuildDais(WorldView& v, Tiles& t, const BuildWork& w) {
  if (!v.padOn) return;
  DeckMesh& m = *t.mesh;
  const float cx = v.padX, cz = v.padZ;
  t.daisX = cx, t.daisZ = cz;
  t.PadStep(2.3f, 0, 0.18f, kDaisTop, 4);
  t.PadStep(1.6f, 0.18f, 0.36f, kDaisInner, 6);
  for (int k = 0; k < 8; ++k) {
    const float a = k * kPi / 4, dx = std::cos(a), dz = std::sin(a);
    // The half length is slightly more than 2.25 * tan(22.5 degrees) = 0.932, so neighbouring
    // strips meet at the corners.
    m.obox(cx + 2.25f * dx, cz + 2.25f * dz, dx, dz, -0.93609f, 0.93609f, 0.18f, 0.192f, -0.04f, 0.04f, kGold, 4, 0,
           -1);
  }
  for (int k = 0; k < 8; ++k) {
    const float p = (k + 0.5f) * kPi / 4;
    // The posts stand on the corners of the railing: 2.16 / cos(22.5 degrees) = 2.33797. They are
    // placed before the skip below, so the opening keeps a post on either side.
    m.obox(cx + 2.33797f * std::cos(p), cz + 2.33797f * std::sin(p), 1, 0, -0.03f, 0.03f, 0.18f, 1.16f, -0.03f, 0.03f,
           kRail, 4, 0, -1);
    if (k == w.doorOctant) continue;
    const float a = k * kPi / 4, dx = std::cos(a), dz = std::sin(a);
    const float rx = cx + 2.16f * dx, rz = cz + 2.16f * dz;
    m.obox(rx, rz, dx, dz, -0.89467f, 0.89467f, 1.06f, 1.14f, -0.025f, 0.025f, kRail, 4, 0, -1);
    m.obox(rx, rz, dx, dz, -0.89467f, 0.89467f, 0.64f, 0.68f, -0.015f, 0.015f, kRail, 4, 0, -1);
  }
}

// A prepared set is placed as one model and nothing else is built. Otherwise the curved wall is
// tried if the room is large enough, and the flat screen serves when no curved one was made.
void BuildBridge(WorldView& v, Tiles& t, const BuildWork& w) {
  if (w.setKit) {
    t.mesh->kit(*w.setKit, w.setX, w.setZ, static_cast<float>(w.setFx), static_cast<float>(w.setFz), 5);
    return;
  }
  const WorldView::DeckFixture* chair = ChairFixture(v);
  if (!chair) return;
  const int n = v.deckSide;
  const float fx = chair->dx, fz = chair->dz;

  // Fit an ellipse to the room: the range of forward and side over every corner of its tiles.
  float fLo = 1e9f, fHi = -1e9f, sLo = 1e9f, sHi = -1e9f;
  int tiles = 0;
  for (int z = 0; z < n && !w.bridgeRoom.empty(); ++z)
    for (int x = 0; x < n; ++x) {
      if (!w.InRoom(n, x, z)) continue;
      ++tiles;
      for (int c = 0; c < 4; ++c) {
        // The two bits of c select the corner: c = 2 is (x, z + 1). Using corners instead of
        // centres makes the ranges reach the room's walls.
        const float px = static_cast<float>(x + (c & 1)), pz = static_cast<float>(z + (c >> 1));
        const float forward = px * fx + pz * fz, side = px * fz - pz * fx;
        fLo = std::fmin(fLo, forward), fHi = std::fmax(fHi, forward);
        sLo = std::fmin(sLo, side), sHi = std::fmax(sHi, side);
      }
    }
  bool curvedScreen = false;
  // Smaller rooms keep their straight walls. These limits also keep both radii below well above
  // zero.
  if (tiles >= 20 && fHi - fLo >= 4 && sHi - sLo >= 6) {
    const float sideExt = sHi - sLo, fwdExt = fHi - fLo;
    v.bridgeCurveOn = true;
    v.bridgeCurveLevel = t.level;
    v.bridgeFacing[0] = fx, v.bridgeFacing[1] = fz;
    v.bridgeRoomMask = w.bridgeRoom;
    v.bridgeCentreSide = (sLo + sHi) / 2;
    float a, b;
    // In a wide room the curve stands 1.2 inside the walls, so 12 wide and 8 deep gives radii 4.8
    // and 6.8. In a narrower one it reaches 0.05 past them to save floor, so 8 by 8 gives 4.05 and
    // 7.55.
    if (sideExt >= 10) {
      v.bridgeCentreForward = fLo;
      a = sideExt / 2 - 1.2f;
      b = fwdExt - 1.2f;
    } else {
      v.bridgeCentreForward = fLo + 0.5f;
      a = sideExt / 2 + 0.05f;
      b = fHi - v.bridgeCentreForward + 0.05f;
    }
    v.bridgeRadiusSide = a, v.bridgeRadiusForward = b;

    // CurvedWall and CurvedRing get no ellipse as an argument, so it has to be stored in t before
    // the first of them.
    t.cw = v.bridgeCentreSide, t.cu = v.bridgeCentreForward, t.ra = a, t.ru = b, t.fx = fx, t.fz = fz;
    t.CurvedWall(0, 0, 2.6f, kWallFace, 1);
    // Each raised trim is a band standing off the wall, with a ring closing the step back to it;
    // the ring at 2.22 faces down because it is seen from below.
    t.CurvedWall(0.07f, 0, 0.3f, kTrim, 1);
    t.CurvedRing(0, 0.07f, 0.3f, kTrim, 1);
    t.CurvedWall(0.1f, 0.96f, 1.04f, kTrim, 1);
    t.CurvedWall(0.05f, 1.04f, 1.1f, kTrim, 1);
    t.CurvedRing(0.05f, 0.1f, 1.04f, kTrim, 1);
    t.CurvedRing(0, 0.05f, 1.1f, kTrim, 1);
    t.CurvedWall(0.09f, 2.22f, 2.46f, kTrim, 1);
    t.CurvedRing(0, 0.09f, 2.22f, kTrim, -1);
    t.CurvedWall(0.11f, 0.3f, 0.34f, kGold, 4);

    // Is the chair's way forward open up to the wall? Then the screen goes into the curve ahead of it.
    const float cs = chair->x * fz - chair->z * fx, cf = chair->x * fx + chair->z * fz;
    // The chair's side offset as a share of the side radius. The clamp keeps acos and the square
    // root defined for a chair outside the ellipse.
    const float u = std::fmin(std::fmax((cs - v.bridgeCentreSide) / a, -1.0f), 1.0f);
    const float q0 = std::acos(u);
    // The distance from the chair straight ahead to the curve. For a chair on the middle line, 2
    // in front of the centre, with b = 6.8, it is 4.8.
    const float ahead = b * std::sqrt(std::fmax(1 - u * u, 0.0f)) - (cf - v.bridgeCentreForward);
    const int tx = static_cast<int>(std::floor(chair->x)), tz = static_cast<int>(std::floor(chair->z));
    const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
    int run = 1;
    for (int k = 1; k <= 16 && t.WalkableAt(t.level, tx + ix * k, tz + iz * k); ++k) ++run;
    // run includes the chair's own tile, and one tile of slack allows for the curve cutting
    // through the grid: with 4.8 ahead, 4 tiles are enough and 3 are not.
    curvedScreen = static_cast<float>(run) > ahead - 1;
    if (curvedScreen) CurvedScreen(v, *t.mesh, q0);
    core::Log("Bridge curve: a=%.2f b=%.2f centre u=%.2f w=%.2f, %d bridge tiles, curved screen %d", a, b,
              v.bridgeCentreSide, v.bridgeCentreForward, tiles, curvedScreen ? 1 : 0);
    if (curvedScreen) return;
  }
  FlatScreen(v, t, *chair);
}

}  // namespace deck

// True for a point of the bridge room that lies beyond the curved wall, or within margin of it on
// the inner side. The margin must be smaller than both radii.
bool WorldView::BridgeOutside(float x, float z, float margin) const {
  if (!bridgeCurveOn || bridgeCurveLevel != deckLevel) return false;
  const int n = deckSide;
  // Written as a negated range test so that a NaN coordinate also returns false before it is
  // turned into an index.
  if (!(x >= 0 && z >= 0 && x < n && z < n)) return false;
  const int tx = static_cast<int>(std::floor(x)), tz = static_cast<int>(std::floor(z));
  // The size test protects the index if the stored mask does not match the current side.
  if (bridgeRoomMask.size() != static_cast<std::size_t>(n) * n ||
      !bridgeRoomMask[static_cast<std::size_t>(tz) * n + tx])
    return false;
  const float fx = bridgeFacing[0], fz = bridgeFacing[1];
  const float u = x * fx + z * fz - bridgeCentreForward;
  // The curve bounds only the forward half, so behind its centre no point counts as outside.
  if (u <= 0) return false;
  const float w = x * fz - z * fx - bridgeCentreSide;
  // With a forward radius of 6.8 and margin 0.3 the limit on the middle line is 6.5, so a point
  // 6.6 ahead is outside.
  const float ws = w / (bridgeRadiusSide - margin), us = u / (bridgeRadiusForward - margin);
  return ws * ws + us * us > 1;
}

}  // namespace render
