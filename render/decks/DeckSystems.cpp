// Ship-system hardpoints of a deck build as machines showing their system's condition, the status hash,
// the per-frame door leaves and sparks, and the once-a-second ship-state refresh.
#include <algorithm>
#include <cmath>
#include <vector>

#include "render/decks/DeckLife.h"
#include "rhi/Device.h"

namespace render::deck {

namespace {

// Turns the system hardpoints of a level into machines whose look follows the system's status, and
// builds the moving parts, door leaves and sparks, in a mesh of their own. BuildSystems fills
// systemFixtures and systemStatus side by side and folds the status values into shipStateHash.
// BuildDoors reads both lists by the same index for its sparks. RefreshShipState folds fresh
// values over the same fixtures and calls BuildDeck when the result differs from the stored hash.
constexpr float kGreyPlinth[3] = {0.46f, 0.47f, 0.49f};
constexpr float kYellowPlinth[3] = {0.78f, 0.62f, 0.08f};
constexpr float kBurnt[3] = {0.11f, 0.1f, 0.1f};
constexpr float kSoot[3] = {0.03f, 0.03f, 0.03f};
constexpr float kDark[3] = {0.12f, 0.13f, 0.15f};
constexpr float kBand[3] = {0.46f, 0.47f, 0.49f};
constexpr float kGlass[3] = {0.02f, 0.05f, 0.08f};
constexpr float kWarning[3] = {0.95f, 0.55f, 0.12f};
constexpr float kDoorLeaf[3] = {0.46f, 0.46f, 0.45f};
constexpr float kSpark[3] = {1.0f, 0.72f, 0.22f};

// A machine kind: body colour and box, panel depth, top.
struct Kind {
  float colour[3];
  // Extents in the machine's own frame: s across, y up, t along its facing. Every body starts at y
  // 0.22, the top of the plinth that BuildSystems puts under it.
  float s0, s1, y0, y1, t0, t1;
  // panel equals t1 in each kind, so the display sits on the front face. top is where the warning
  // lamp stands; for kEngine that is 1.38, the top of its dark cap, not of the body.
  float panel, top;
};
constexpr Kind kWeapon{{0.26f, 0.28f, 0.33f}, -0.3f, 0.3f, 0.22f, 1.0f, -0.36f, 0.12f, 0.12f, 1.0f};
constexpr Kind kShield{{0.18f, 0.3f, 0.36f}, -0.28f, 0.28f, 0.22f, 1.5f, -0.28f, 0.28f, 0.28f, 1.5f};
constexpr Kind kEngine{{0.36f, 0.31f, 0.26f}, -0.4f, 0.4f, 0.22f, 1.25f, -0.4f, 0.3f, 0.3f, 1.38f};
constexpr Kind kDrive{{0.28f, 0.36f, 0.26f}, -0.36f, 0.36f, 0.22f, 1.9f, -0.36f, 0.36f, 0.36f, 1.9f};
constexpr Kind kOther{{0.28f, 0.29f, 0.31f}, -0.38f, 0.38f, 0.22f, 1.3f, -0.36f, 0.22f, 0.22f, 1.3f};

// The tests run in order, each relying on the ones before: 401 to 406 reach the second only
// because the first took everything up to 400. Callers compare the address of the result, so it
// must remain a reference to these constants.
const Kind& KindOf(int type) {
  if (type <= 400) return kWeapon;
  if (type <= 406) return kShield;
  if (type == 407 || type == 408 || type == 422 || type == 423) return kEngine;
  if (type == 409 || type == 412) return kDrive;
  return kOther;
}

// floor rounds downwards, so negative input also lands in the unit range: -0.25 gives 0.75.
float Fract(float v) { return v - std::floor(v); }

}  // namespace

void BuildSystems(WorldView& v, Tiles& t) {
  // Both lists are emptied together, since a rebuild appends from the start and their indexes must
  // match.
  v.systemFixtures.clear();
  v.systemStatus.clear();
  std::uint32_t h = 0;
  const int n = v.deckSide, lv = t.level;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const int type = TypeOf(Word(v, lv, x, z));
      if (type < 385 || type > 424) continue;
      const int status = SystemStatus(v, type);
      v.systemFixtures.push_back({x, z, type});
      v.systemStatus.push_back(status);
      h = StatusHashStep(h, status);
      // These two types are listed and hashed but get no machine. The same goes for every type
      // when there is no mesh, so the status lists don't depend on drawing.
      if (type == 410 || type == 411 || !t.mesh) continue;

      DeckMesh& m = *t.mesh;
      float fx = 0, fz = 1;
      t.FacingAt(lv, x, z, &fx, &fz);
      const float cx = x + 0.5f, cz = z + 0.5f;
      auto box = [&](float s0, float s1, float y0, float y1, float t0, float t1, const float* c, float param = 0,
                     int screen = -1) { m.obox(cx, cz, fx, fz, s0, s1, y0, y1, t0, t1, c, 4, param, screen); };
      const bool hurt = status == 1 || status == 2;
      if (status == 2) {
        // The soot reaches 0.1 past the tile on each side and lies 0.012 up, clear of the plane
        // where the plinth starts.
        const float x0 = x - 0.1f, z0 = z - 0.1f, x1 = x + 1.1f, z1 = z + 1.1f;
        m.quad({x0, 0.012f, z0}, {x1, 0.012f, z0}, {x0, 0.012f, z1}, {x1, 0.012f, z1}, {0, 1, 0}, kSoot, 4, 0);
      }
      box(-0.44f, 0.44f, 0, 0.22f, -0.44f, 0.44f, hurt ? kYellowPlinth : kGreyPlinth);
      const Kind& k = KindOf(type);
      box(k.s0, k.s1, k.y0, k.y1, k.t0, k.t1, status == 2 ? kBurnt : k.colour);
      // Compares addresses, not values: a copied Kind would match none of these branches and lose
      // its extra parts.
      if (&k == &kWeapon) {
        box(-0.07f, 0.07f, 0.72f, 0.88f, 0.12f, 0.58f, kDark);
      } else if (&k == &kShield) {
        // Wider than the body, 0.34 against 0.28, so the band shows as a ring around it.
        box(-0.34f, 0.34f, 1.05f, 1.15f, -0.34f, 0.34f, kBand);
      } else if (&k == &kEngine) {
        box(-0.34f, 0.34f, 1.25f, 1.38f, -0.4f, 0.3f, kDark);
      } else if (&k == &kDrive) {
        box(-0.38f, 0.38f, 0.5f, 0.6f, -0.38f, 0.38f, kBand);
        box(-0.38f, 0.38f, 1.3f, 1.4f, -0.38f, 0.38f, kBand);
      }
      // Status 0 gives 2, status 3 gives 0, and everything else, damage included, gives 1.
      const float display = status == 3 ? 0.0f : status == 0 ? 2.0f : 1.0f;
      box(-0.2f, 0.2f, 0.55f, 0.85f, k.panel, k.panel + 0.025f, kGlass, display, 1);
      if (status == 1) box(-0.1f, 0.1f, k.top, k.top + 0.1f, -0.1f, 0.1f, kWarning);
    }
  v.shipStateHash = static_cast<std::int32_t>(h);
}

}  // namespace render::deck

namespace render {

void WorldView::BuildDoors(double time) {
  double dt = time - doorClock;
  // A clock still at 0 means there was no earlier call, so nothing moves. After a pause the step
  // is capped at 0.2 seconds, and time running backwards counts as none.
  dt = doorClock > 0 ? std::clamp(dt, 0.0, 0.2) : 0.0;
  doorClock = time;
  static deck::DeckMesh g_mesh;  // kept between frames: no regrowth per frame
  deck::DeckMesh& m = g_mesh;
  m.verts.clear();
  m.indices.clear();

  // The others on the shown deck by tile row (counting sort), so that a door looks only at the rows within
  // reach of it; rows are clamped to the deck, so nobody off its edge is missed by the doors of the edge rows.
  static std::vector<int> g_rowOf, g_rowStart;
  static std::vector<float> g_others;
  // At least one row, so that the clamp range and the row table stay valid for a deck side of 0.
  const int rows = std::max(deckSide, 1);
  g_rowStart.assign(static_cast<std::size_t>(rows) + 1, 0);
  g_rowOf.clear();
  g_others.clear();
  // Clamped while still a float, because converting an out-of-range value to int is undefined.
  // Object positions that aren't finite are sorted out before they get here.
  auto rowOf = [rows](float z) { return static_cast<int>(std::clamp(std::floor(z), 0.0f, rows - 1.0f)); };
  if (!deckDoors.empty()) {
    for (const net::DrawObject& o : objects) {
      const bool counted = !o.own && static_cast<int>(o.deck) == deckLevel && std::isfinite(o.x) && std::isfinite(o.z);
      // Every object adds an entry, -1 if it isn't counted, so the second pass can use the same
      // index for objects and rows. Dividing by 100 gives tiles: 1234 becomes 12.34, row 12.
      g_rowOf.push_back(counted ? rowOf(o.z / 100) : -1);
      if (counted) ++g_rowStart[static_cast<std::size_t>(g_rowOf.back()) + 1];
    }
    // Counts were stored one place further on, so the running sum leaves each row's start: counts
    // 2, 0, 1 become 0, 2, 2, 3. The last entry is the total.
    for (int r = 0; r < rows; ++r) g_rowStart[r + 1] += g_rowStart[r];
    g_others.resize(static_cast<std::size_t>(g_rowStart[rows]) * 2);
    std::vector<int>& fill = g_rowOf;  // reused: each object's slot replaces its row
    static std::vector<int> g_next;
    // The write positions are a copy, as the door loop still needs the unchanged row starts.
    g_next.assign(g_rowStart.begin(), g_rowStart.end() - 1);
    for (std::size_t i = 0; i < objects.size(); ++i) {
      if (fill[i] < 0) continue;
      const int slot = g_next[static_cast<std::size_t>(fill[i])]++;
      g_others[2 * static_cast<std::size_t>(slot)] = objects[i].x / 100;
      g_others[2 * static_cast<std::size_t>(slot) + 1] = objects[i].z / 100;
    }
  }

  // Always even for a whole level, so adding 1 for a lift door can't collide with another level:
  // level 3 gives 8, its lifts 9.
  const float param = static_cast<float>((deckLevel + 1) * 2);
  for (DeckDoor& door : deckDoors) {
    const float ox = door.x - ownPos.x, oz = door.z - ownPos.z, d2 = ox * ox + oz * oz;
    // The own character opens a door from within 2.2 tiles (4.84 is 2.2 squared); others must come
    // within about 1.41.
    bool want = d2 < 4.84f;
    // 1.5 is a little more than the reach of the others, so no row that could hold one of them is
    // left out.
    const int r0 = rowOf(door.z - 1.5f), r1 = rowOf(door.z + 1.5f);
    // The list holds x and z in turn, hence the doubled bounds. The scan is skipped if the own
    // character already opens the door.
    for (int i = g_rowStart[r0] * 2; !want && i < g_rowStart[r1 + 1] * 2; i += 2) {
      const float dx = g_others[i] - door.x, dz = g_others[i + 1] - door.z;
      want = dx * dx + dz * dz < 2;
    }
    // A change is recorded only once time has passed, so the very first call makes no sound. The
    // entry is the distance to the own character, and no more are added once eight are waiting.
    if (dt > 0 && want != (door.isOpen != 0)) {
      door.isOpen = want ? 1 : 0;
      if (doorSounds.size() < 8) doorSounds.push_back(std::sqrt(d2));
    }
    const bool lift = door.tileType == 489;
    // A normal door opens in about 0.36 seconds and closes in 0.51; a lift door takes 0.63 and
    // 0.89.
    const float step = static_cast<float>((want ? 1.0 : 0.7) * (lift ? 1.6 : 2.8) * dt);
    door.open = want ? std::min(1.0f, door.open + step) : std::max(0.0f, door.open - step);
    // Eases the start and the end of the movement: half open gives 0.22, fully open 0.44 for each
    // leaf, a gap of 0.88.
    const float e = (3 - 2 * door.open) * door.open * door.open * 0.44f;
    const float fx = door.alongZ ? 0.0f : 1.0f, fz = door.alongZ ? 1.0f : 0.0f;
    m.obox(door.x, door.z, fx, fz, -0.42f - e, -e, 0, 2.3f, -0.05f, 0.05f, deck::kDoorLeaf, 3, param + lift, -1);
    m.obox(door.x, door.z, fx, fz, e, e + 0.42f, 0, 2.3f, -0.05f, 0.05f, deck::kDoorLeaf, 3, param + lift, -1);
  }

  // Sparks over the damaged machines near the own character.
  const std::size_t machines = std::min(systemFixtures.size(), systemStatus.size());
  for (std::size_t i = 0; i < machines; ++i) {
    const int status = systemStatus[i];
    if (status != 1 && status != 2) continue;
    const float cx = systemFixtures[i].x + 0.5f, cz = systemFixtures[i].z + 0.5f;
    const float ox = cx - ownPos.x, oz = cz - ownPos.z;
    // 400 is 20 squared: machines more than 20 tiles away give no sparks.
    if (ox * ox + oz * oz > 400) continue;
    const int count = status == 2 ? 5 : 3;
    for (int j = 0; j < count; ++j) {
      // Each spark has its own rate and offset, so they don't fire together. The fraction is taken
      // in double, because a float would lose it as time grows.
      const double raw = (j * 0.37 + 1.3) * time + i * 0.37 + j * 0.31;
      const float phase = static_cast<float>(raw - std::floor(raw));
      // A spark shows for the first 40 percent of its cycle; at 1.3 cycles a second that is about
      // 0.31 seconds.
      if (phase > 0.4f) continue;
      const float fi = static_cast<float>(i), fj = static_cast<float>(j);
      // Scatter made from the two indexes alone: a spark starts from the same spot in every cycle
      // instead of jumping between frames.
      const float a = deck::Fract(std::sin(fi * 12.9898f + fj * 78.233f) * 43758.547f);
      const float b = deck::Fract(std::sin(fi * 3.1f + fj * 5.7f + 1) * 9301.7f);
      const float x = cx + 0.6f * (a - 0.5f) + 0.8f * phase * (a - 0.5f), z = cz + 0.6f * (b - 0.5f);
      // Falls along a parabola from 1.1 to about 0.64 at phase 0.4, where it vanishes.
      const float y0 = 1.1f - 2.904f * phase * phase;
      m.obox(x, z, 0, 1, -0.025f, 0.025f, y0, y0 + 0.06f, -0.025f, 0.025f, deck::kSpark, 4, 0, -1);
    }
  }

  // The count must be reset here, or it would still describe the geometry of an earlier frame.
  if (m.indices.empty()) {
    doorIndexCount = 0;
    return;
  }
  rhi::Device& d = *rhi::g;
  if (!doorGeometry) {
    doorVertexBuffer = d.CreateBuffer(44, nullptr, rhi::Usage::Dynamic);
    doorIndexBuffer = d.CreateBuffer(4, nullptr, rhi::Usage::Dynamic);
    // Three groups of three floats and one of two, at byte offsets 0, 12, 24 and 36, make up the
    // 44 bytes of a vertex. This has to match the layout DeckMesh writes.
    const rhi::Attrib attribs[4] = {{0, 3, 0, 0}, {1, 3, 0, 12}, {2, 3, 0, 24}, {3, 2, 0, 36}};
    const rhi::Slot slot{44, 0};
    doorGeometry = d.CreateGeometry(attribs, 4, &slot, 1);
    d.GeometryBuffer(doorGeometry, 0, doorVertexBuffer, 0);
    d.GeometryIndex(doorGeometry, doorIndexBuffer);
  }
  d.BufferData(doorVertexBuffer, m.verts.size() * sizeof(float), m.verts.data(), rhi::Usage::Dynamic);
  d.BufferData(doorIndexBuffer, m.indices.size() * sizeof(std::uint32_t), m.indices.data(), rhi::Usage::Dynamic);
  doorIndexCount = static_cast<int>(m.indices.size());
}

void WorldView::RefreshShipState() {
  if (!deckMode || !consoleStatusFn) return;
  std::uint32_t h = 0;
  // Negative answers count as status 0. The fixtures are taken in the order BuildSystems listed
  // them, which keeps the two hashes comparable.
  for (const SystemFixture& f : systemFixtures) h = deck::StatusHashStep(h, std::max(consoleStatusFn(f.type), 0));
  if (static_cast<std::int32_t>(h) != shipStateHash) BuildDeck(builtLevel);
}

}  // namespace render
