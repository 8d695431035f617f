// Room props of a deck build: the open rooms of the level furnished by size from a fixed hash of the
// tile and level, away from doors, fixtures and the transporter room.
#include <algorithm>
#include <vector>

#include "core/Log.h"
#include "render/decks/DeckLife.h"

namespace render::deck {

namespace {

// Furnishes the open tiles of one deck level with boxes written into the build's mesh. DressRooms
// first marks which tiles are open and which must stay free, then floods the open ones into rooms,
// because the last pass picks furniture by room size. PropHash supplies the variation from tile
// and level alone, so a rebuild of an unchanged deck puts the same props in the same places.
constexpr float kMetal[3] = {0.46f, 0.47f, 0.49f};
constexpr float kFabric[3] = {0.22f, 0.24f, 0.27f};
constexpr float kPale[3] = {0.55f, 0.58f, 0.62f};
constexpr float kCabinet[3] = {0.26f, 0.29f, 0.32f};
constexpr float kGlass[3] = {0.02f, 0.05f, 0.08f};
constexpr float kWood[3] = {0.42f, 0.36f, 0.3f};
constexpr float kBench[3] = {0.16f, 0.1f, 0.08f};
constexpr float kLocker[3] = {0.22f, 0.25f, 0.27f};
constexpr float kOlive[3] = {0.3f, 0.27f, 0.19f};
constexpr float kHazard[3] = {0.78f, 0.62f, 0.08f};
constexpr float kTable[3] = {0.4f, 0.34f, 0.28f};

}  // namespace

std::uint32_t PropHash(int x, int z, int level) {
  // The casts come before the products, so overflow and negative coordinates wrap in a defined
  // way. The shifts mix high bits into the low ones, because DressRooms takes several small
  // choices from separate bit positions.
  const std::uint32_t k = (static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(z) * 19349663u) ^
                          (static_cast<std::uint32_t>(level) * 83492791u);
  const std::uint32_t v = (k ^ (k >> 13)) * 1540483477u;
  return v ^ (v >> 15);
}

void DressRooms(WorldView& v, Tiles& t, const BuildWork& w) {
  const int n = v.deckSide, lv = t.level;
  // Must come before the grid size is computed: a negative side would still square to a positive
  // cell count.
  if (n <= 0 || !t.mesh) return;
  DeckMesh& m = *t.mesh;
  const std::size_t cells = static_cast<std::size_t>(n) * n;
  auto at = [n](int x, int z) { return static_cast<std::size_t>(z) * n + x; };
  auto inside = [n](int x, int z) { return x >= 0 && z >= 0 && x < n && z < n; };

  // The two grids stay separate because a blocked tile still counts towards the size of its room;
  // it only takes no prop.
  std::vector<std::uint8_t> open(cells, 0), blocked(cells, 0);
  // ClearSpan counts the tile itself and its clear neighbours both ways, so a passage two tiles
  // wide gives 2 and is left out, while one three wide passes.
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x)
      open[at(x, z)] = t.StateAt(lv, x, z) == 1 && !w.InRoom(n, x, z) && t.ClearSpan(x, z, 1, 0) >= 3 &&
                       t.ClearSpan(x, z, 0, 1) >= 3;
  // Marks a square cut off at the deck's edge. Reach 3 covers 7 x 7 tiles around a disc or
  // console, reach 1 covers 3 x 3 around a tile of state 2.
  auto block = [&](int cx, int cz, int reach) {
    for (int z = std::max(cz - reach, 0); z <= std::min(cz + reach, n - 1); ++z)
      for (int x = std::max(cx - reach, 0); x <= std::min(cx + reach, n - 1); ++x) blocked[at(x, z)] = 1;
  };
  for (const WorldView::Flat& d : v.transporterDiscs) block(static_cast<int>(d.x), static_cast<int>(d.z), 3);
  for (const WorldView::Flat& c : v.transporterConsoles) block(static_cast<int>(c.x), static_cast<int>(c.z), 3);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x)
      if (t.StateAt(lv, x, z) == 2) block(x, z, 1);

  // Rooms: 4-connected open tiles, numbered in tile order, flooded with a stack.
  std::vector<int> room(cells, -1), sizes;
  std::vector<std::size_t> stack;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // The room number doubles as the visited mark, so a tile already flooded can't start a
      // second room.
      if (!open[at(x, z)] || room[at(x, z)] >= 0) continue;
      const int id = static_cast<int>(sizes.size());
      int size = 0;
      room[at(x, z)] = id;
      stack.assign(1, at(x, z));
      while (!stack.empty()) {
        const std::size_t c = stack.back();
        stack.pop_back();
        ++size;
        // Reverses at(): with n = 40, index 85 is x = 5, z = 2.
        const int cx = static_cast<int>(c % n), cz = static_cast<int>(c / n);
        static constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& s : kSteps) {
          const int nx = cx + s[0], nz = cz + s[1];
          if (!inside(nx, nz) || !open[at(nx, nz)] || room[at(nx, nz)] >= 0) continue;
          // Numbered when pushed, not when popped; otherwise two neighbours could push the same
          // tile and the size would count it twice.
          room[at(nx, nz)] = id;
          stack.push_back(at(nx, nz));
        }
      }
      sizes.push_back(size);
    }

  int props = 0;
  static constexpr int kWalls[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      if (!open[at(x, z)]) continue;
      const int r = sizes[static_cast<std::size_t>(room[at(x, z)])];
      // Rooms under 10 tiles stay empty. Above that the bands are 10 to 45, 46 to 140, 141 to 599,
      // and 600 and more.
      if (r < 10) continue;
      const std::uint32_t h = PropHash(x, z, lv);
      // Gives 0 to 11, so a test such as choice <= 2 takes three values of twelve, about a quarter
      // of the wall tiles.
      const int choice = static_cast<int>((h >> 3) % 12);
      const float cx = x + 0.5f, cz = z + 0.5f;

      int wall = -1;
      // The first closed side in the order of kWalls wins, so in a corner a z wall goes before an
      // x wall.
      for (int k = 0; k < 4 && wall < 0; ++k)
        if (!t.WalkableAt(lv, x + kWalls[k][0], z + kWalls[k][1])) wall = k;
      if (wall >= 0 && !blocked[at(x, z)]) {
        // The prop faces away from its wall, so negative t values lie towards the wall. With the
        // wall at +z the facing is (0, -1), and t = -0.48 ends up at cz + 0.48, just short of the
        // tile edge.
        const float fx = static_cast<float>(-kWalls[wall][0]), fz = static_cast<float>(-kWalls[wall][1]);
        auto box = [&](float s0, float s1, float y0, float y1, float t0, float t1, const float* c, float mat,
                       float param = 0,
                       int screen = -1) { m.obox(cx, cz, fx, fz, s0, s1, y0, y1, t0, t1, c, mat, param, screen); };
        auto bench = [&] { box(-0.45f, 0.45f, 0, 0.42f, -0.48f, -0.1f, kBench, 8); };
        auto screen = [&](float top) { box(-0.4f, 0.4f, 1.05f, top, -0.48f, -0.42f, kGlass, 4, 4, 1); };
        // Assumed true and cleared by the branches that place nothing, so that the sum below
        // counts a prop once however many boxes it has.
        bool placed = true;
        if (r <= 45) {
          if (choice == 0) {
            box(-0.38f, 0.38f, 0, 1.85f, -0.48f, -0.08f, kCabinet, 4);
            box(-0.3f, 0.3f, 1.25f, 1.55f, -0.08f, -0.07f, kGlass, 4);
          } else if (choice <= 2) {
            box(-0.42f, 0.42f, 0, 0.38f, -0.48f, 0.42f, kMetal, 4);
            box(-0.4f, 0.4f, 0.38f, 0.52f, -0.46f, 0.4f, kFabric, 8);
            box(-0.3f, 0.3f, 0.52f, 0.62f, -0.44f, -0.16f, kPale, 8);
            blocked[at(x, z)] = 1;
          } else if (choice == 3) {
            box(-0.45f, 0.45f, 0, 0.72f, -0.48f, 0, kWood, 4);
            box(-0.35f, 0.35f, 0.72f, 1.15f, -0.48f, -0.46f, kGlass, 4, 4, 1);
          } else {
            placed = false;
          }
        } else if (r <= 140) {
          if (choice <= 2)
            bench();
          else if (choice == 3)
            screen(1.65f);
          else
            placed = false;
        } else if (r <= 599) {
          if (choice <= 3) {
            const float* c = (h >> 10) & 1 ? kOlive : kLocker;
            box(-0.42f, 0.42f, 0, 0.85f, -0.48f, 0.4f, c, 4);
            // The stripe is 0.01 larger than the box on every side, which keeps their faces from
            // lying in the same plane.
            box(-0.43f, 0.43f, 0.55f, 0.65f, -0.49f, 0.41f, kHazard, 4);
            // Two hash bits put a second box on one tile in four on average; it starts at 0.85,
            // the top of the lower one.
            if (((h >> 8) & 3) == 0) box(-0.36f, 0.36f, 0.85f, 1.6f, -0.4f, 0.34f, c, 4);
            blocked[at(x, z)] = 1;
          } else {
            placed = false;
          }
        } else {
          if (choice <= 1)
            bench();
          else if (choice == 2)
            screen(1.75f);
          else
            placed = false;
        }
        props += placed;
      }

      // Free-standing props need the whole 3 x 3 block open and free.
      const bool kiosk = r >= 600 && x % 11 == 5 && z % 11 == 5;
      const bool table = r >= 46 && r <= 140 && x % 5 == 2 && z % 5 == 2;
      if (!kiosk && !table) continue;
      bool free = true;
      for (int dz = -1; dz <= 1 && free; ++dz)
        for (int dx = -1; dx <= 1 && free; ++dx)
          free = inside(x + dx, z + dz) && open[at(x + dx, z + dz)] && !blocked[at(x + dx, z + dz)];
      if (!free) continue;
      if (kiosk) {
        // One hash bit turns the kiosk along z or along x.
        const float fx = (h >> 6) & 1 ? 0.0f : 1.0f, fz = (h >> 6) & 1 ? 1.0f : 0.0f;
        m.obox(cx, cz, fx, fz, -0.45f, 0.45f, 0, 1.15f, -0.25f, 0.25f, kCabinet, 4, 0, -1);
        m.obox(cx, cz, fx, fz, -0.4f, 0.4f, 0.65f, 1.05f, 0.25f, 0.28f, kGlass, 4, 4, 1);
        m.obox(cx, cz, fx, fz, -0.5f, 0.5f, 1.15f, 1.25f, -0.3f, 0.3f, kMetal, 4, 0, -1);
      } else {
        m.obox(cx, cz, 1, 0, -0.42f, 0.42f, 0, 0.74f, -0.42f, 0.42f, kTable, 4, 0, -1);
        // The seats lie 0.58 to 0.82 from the centre, beyond the tile's own half width of 0.5,
        // which is why the neighbouring tiles must be free too.
        m.obox(cx, cz, 1, 0, -0.18f, 0.18f, 0, 0.4f, 0.58f, 0.82f, kFabric, 8, 0, -1);
        m.obox(cx, cz, 1, 0, -0.18f, 0.18f, 0, 0.4f, -0.82f, -0.58f, kFabric, 8, 0, -1);
      }
      ++props;
    }
  // The room count includes the rooms too small to be furnished.
  core::Log("Deck %d: room dressing %d props over %zu rooms", lv, props, sizes.size());
}

}  // namespace render::deck
