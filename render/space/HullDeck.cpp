// The hull lofted around a deck plan: the union of the decks' floors as the footprint, heights from the decks
// above and below, a skin of top and bottom sheets with side walls, then engines, hardpoint fittings and mounts,
// the bridge dome, deflector, navigation lamps and nacelles.
#include <algorithm>
#include <cmath>
#include <map>

#include "core/Log.h"
#include "render/decks/DeckBuild.h"
#include "render/space/HullBuild.h"

namespace render::hull {

namespace {

constexpr Vec3 kPlating = {0.64f, 0.66f, 0.70f};
constexpr Vec3 kFitting = {0.30f, 0.32f, 0.36f};
constexpr Vec3 kNeckGrey = {0.56f, 0.58f, 0.62f};

// Types that can mark a column as a window column. Footprint also wants a walkable tile on one
// side and void or wall directly opposite, so the type alone is not enough.
bool Blocked(int type) { return type == 465 || type == 467 || type == 500 || type == 503; }
// Walls do not count as occupied, so the footprint and the deck spans come from what lies between
// the walls and a bare wall tile adds no column.
bool Occupied(int type) { return type != 0 && type != deck::kWallType; }
// Attach sorts these types further: 385 to 400 count as weapons, 401 to 406 become kind 3, and the
// remaining ones get a fitting but no mount. A type added here needs a matching case there.
bool Hardpoint(int type) { return (type >= 385 && type <= 406) || type == 409 || (type >= 417 && type <= 420); }

Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Len(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// A zero vector comes back unchanged instead of dividing by zero. The wall builder in Skin relies
// on this to notice an edge whose two ends coincide.
Vec3 Unit(Vec3 v) {
  const float l = Len(v);
  return l > 0 ? Vec3{v.x / l, v.y / l, v.z / l} : v;
}
float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
// sign(c) * |c|^e
float SignPow(float c, float e) { return (c < 0 ? -1.0f : 1.0f) * std::pow(std::fabs(c), e); }

// A horizontal ring of n points around (cx, cz), its order reversed.
Ring RingAround(float r, float y, float cx, float cz, int n) {
  Ring ring;
  for (int i = 0; i < n; ++i) {
    const float th = kTurn * static_cast<float>(i) / static_cast<float>(n);
    ring.push_back({cx + r * std::cos(th), y, cz + r * std::sin(th)});
  }
  std::reverse(ring.begin(), ring.end());
  return ring;
}

// A ring of 24 points across the ship's axis.
Ring RingAcross(float r, float y, float z) {
  Ring ring;
  for (int i = 0; i < 24; ++i) {
    const float th = kTurn * static_cast<float>(i) / 24;
    ring.push_back({r * std::cos(th), y + r * std::sin(th), z});
  }
  return ring;
}

// A small lamp sphere.
void AddLamp(B& b, Vec3 p, float size, Vec3 colour) {
  std::vector<Ring> rings(5);
  for (int i = 0; i < 5; ++i) {
    const float phi = -1.5708f + 0.25f * kPi * static_cast<float>(i);
    // The rings climb from pole to pole in steps of 45 degrees. At the poles the cosine is about
    // zero, so the radius is held at 2% of the size, which keeps those rings from shrinking to a
    // single point.
    const float r = std::max(size * std::cos(phi), 0.02f * size), y = p.y + size * std::sin(phi);
    for (int j = 0; j < 10; ++j) {
      const float th = kTurn * static_cast<float>(j) / 10;
      rings[i].push_back({p.x + r * std::cos(th), y, p.z + r * std::sin(th)});
    }
  }
  b.Loft(rings, colour, 5, true, true, 5);
}

// The state of one deck-plan hull.
struct Hull {
  std::uint32_t cls = 0;
  deck::PlanHeader head;
  std::vector<std::uint32_t> cells;
  // n is the side of one deck's square block in tiles, and perRow is the number of such blocks
  // side by side in the atlas.
  int n = 0, perRow = 1, decks = 0;  // decks: those that lie inside the atlas
  // Lowest and highest occupied deck of each column. An empty column holds 99 and -1, and In tests
  // hi, so changing hi changes the footprint for every later step.
  std::vector<int> lo, hi;
  std::vector<std::uint8_t> window;
  // dist counts tiles inward from the border, top and bottom are heights in ship units, and sx and
  // sy are smoothed column positions still measured in grid tiles.
  std::vector<float> dist, top, bottom, sx, sy;
  int minX = 0, maxX = -1, minY = 0, maxY = -1;
  float cx = 0, cy = 0;
  bool chair = false;
  int chairX = 0, chairY = 0;
  // Forward direction on the grid, a unit step along one axis. It stays at +y unless Shape finds a
  // reason to turn it.
  float fx = 0, fy = 1;
  float L = 0, t = 0, lv = 0, y0 = 0;
  bool neck = false, taper = false;
  // Set only for neck and taper classes, so code that reads these must first test neck or taper.
  // The values are along positions in ship units.
  float aMin = 0, aMax = 0, cut = 0;
  float sawAlong = 0, sawLat = 0, sawH = 0, sawR = 0;  // class 500 saucer

  // Row-major index without a range check; callers pass coordinates already known to be on the
  // grid.
  std::size_t At(int x, int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(n) + x; }
  // Checks the range before the lookup, so neighbour tests may step one column off the grid and
  // simply get false.
  bool In(int x, int y) const { return x >= 0 && y >= 0 && x < n && y < n && hi[At(x, y)] >= 0; }
  // The cell of deck tile (d, x, y); void outside the deck or the atlas.
  int Type(int d, int x, int y) const {
    if (x < 0 || y < 0 || x >= n || y >= n) return 0;
    // Deck blocks fill the atlas row by row. With n = 32 and perRow = 4, deck 6 sits in block
    // column 2, row 1, so its tile (3, 5) is at atlas cell (67, 37).
    const std::size_t ax = static_cast<std::size_t>(d % perRow) * n + x,
                      ay = static_cast<std::size_t>(d / perRow) * n + y;
    if (ax >= static_cast<std::size_t>(head.width) || ay >= static_cast<std::size_t>(head.height)) return 0;
    return deck::TypeOf(cells[ay * static_cast<std::size_t>(head.width) + ax]);
  }
  // The same lookup as Type, but it returns the raw cell word, which deck::Walkable takes instead
  // of the bare type. Both lookups must keep the same block layout.
  std::uint32_t Word(int d, int x, int y) const {
    if (x < 0 || y < 0 || x >= n || y >= n) return 0;
    const std::size_t ax = static_cast<std::size_t>(d % perRow) * n + x,
                      ay = static_cast<std::size_t>(d / perRow) * n + y;
    if (ax >= static_cast<std::size_t>(head.width) || ay >= static_cast<std::size_t>(head.height)) return 0;
    return cells[ay * static_cast<std::size_t>(head.width) + ax];
  }
  // Type gives 0 beyond the grid, so a tile past the edge counts as solid, and a window tile at
  // the rim can still qualify.
  bool Solid(int d, int x, int y) const {
    const int type = Type(d, x, y);
    return type == 0 || type == deck::kWallType;
  }
  // Together with Along this is a pure rotation, so the plan is not mirrored. Forward +y gives
  // lateral = u and along = v; forward +x gives lateral = -v and along = u.
  float Lateral(float u, float v) const { return fy * u - fx * v; }
  float Along(float u, float v) const { return fx * u + fy * v; }
  // Lateral and along of a column's raw grid position.
  void Raw(float X, float Y, float* lat, float* along) const {
    // The centre of the footprint's bounding box becomes the origin, and t turns tiles into ship
    // units.
    const float u = (X - cx) * t, v = (Y - cy) * t;
    *lat = Lateral(u, v);
    *along = Along(u, v);
  }

  Vec3 HullPoint(int x, int y, float h) const;
  std::vector<Vec3> flat;  // HullPoint at height 0 of every grid column
  // Reads the cached point on the grid and computes it directly for neighbours just outside, which
  // the tangent differences in Skin ask for. Flatten must have run first.
  Vec3 P0(int x, int y) const { return x >= 0 && y >= 0 && x < n && y < n ? flat[At(x, y)] : HullPoint(x, y, 0); }
  void Flatten() {
    flat.resize(static_cast<std::size_t>(n) * n);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) flat[At(x, y)] = HullPoint(x, y, 0);
  }
  // The steps depend on each other in this order: Read fills the cells, Footprint the columns,
  // Shape the heights and proportions, and Flatten caches the points that Skin and Attach then
  // read. Changing a shape value after Flatten would leave P0 out of step with HullPoint.
  bool Read(const std::uint8_t* data, std::size_t size);
  bool Footprint();
  void Shape();
  void Skin(B& b) const;
  std::size_t Columns() const;
  void Attach(B& b, std::vector<HullMount>* mounts) const;
};

bool Hull::Read(const std::uint8_t* data, std::size_t size) {
  if (!deck::ReadPlanCells(data, size, &head, &cells) || head.decks == 0) return false;
  n = head.side;
  perRow = head.width / n;
  // Decks whose block starts below the atlas hold nothing.
  const long long rows = (head.height + n - 1) / n;
  // Limits the deck count to what the atlas can hold. A height of 70 with n = 32 rounds up to 3
  // block rows, so with 4 blocks a row at most 12 decks are scanned; tiles in the cut-off last row
  // read as void.
  decks = static_cast<int>(std::min<long long>(head.decks, rows * perRow));
  return true;
}

bool Hull::Footprint() {
  const std::size_t nn = static_cast<std::size_t>(n) * n;
  // The start values lie outside the usual deck range so that the first occupied deck replaces
  // both through min and max.
  lo.assign(nn, 99);
  hi.assign(nn, -1);
  window.assign(nn, 0);
  minX = n;
  minY = n;
  maxX = maxY = -1;
  static constexpr int kDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (int d = 0; d < decks; ++d)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const int type = Type(d, x, y);
        const std::size_t i = At(x, y);
        if (Occupied(type)) {
          lo[i] = std::min(lo[i], d);
          hi[i] = std::max(hi[i], d);
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
          minY = std::min(minY, y);
          maxY = std::max(maxY, y);
          // With several such tiles the last one scanned wins, which means the highest deck and
          // then the greatest row and column. Its position later decides the bow direction and
          // carries the bridge dome.
          if (type == 486) {
            chair = true;
            chairX = x;
            chairY = y;
          }
        }
        // One qualifying deck is enough to flag the whole column, because the flag belongs to the
        // column and not to a deck. Opposite neighbours are tested in four directions, so both
        // orientations of a window are found.
        if (Blocked(type))
          for (const auto& dir : kDirs)
            if (deck::Walkable(Word(d, x + dir[0], y + dir[1])) && Solid(d, x - dir[0], y - dir[1])) window[i] = 1;
      }
  // Class 503: the notches between its pieces are filled.
  if (cls == 503 && n > 4) {
    // A morphological closing. First every column within two tiles of the footprint is marked with
    // the combined deck span around it; then an empty column is filled if its whole 5 by 5
    // surroundings are marked. A straight gap 4 tiles wide closes, while one 5 wide stays open
    // because its middle column is unmarked.
    std::vector<int> blo(nn, 99), bhi(nn, -1);
    std::vector<std::uint8_t> marked(nn, 0);
    for (int y = 2; y <= n - 3; ++y)
      for (int x = 2; x <= n - 3; ++x) {
        int l = 99, h = -1;
        bool any = false;
        for (int by = y - 2; by <= y + 2; ++by)
          for (int bx = x - 2; bx <= x + 2; ++bx)
            if (hi[At(bx, by)] >= 0) {
              any = true;
              l = std::min(l, lo[At(bx, by)]);
              h = std::max(h, hi[At(bx, by)]);
            }
        if (any) {
          blo[At(x, y)] = l;
          bhi[At(x, y)] = h;
          marked[At(x, y)] = 1;
        }
      }
    if (n > 8)
      for (int y = 4; y <= n - 5; ++y)
        for (int x = 4; x <= n - 5; ++x) {
          // Columns that already have floors keep their own deck span. Filling here does not
          // spread, since the test below reads marked and not hi. The bounding box stays right
          // too, as a filled column has occupied ones at or beyond it in each direction.
          if (hi[At(x, y)] >= 0) continue;
          bool all = true;
          for (int by = y - 2; by <= y + 2 && all; ++by)
            for (int bx = x - 2; bx <= x + 2 && all; ++bx) all = marked[At(bx, by)] != 0;
          if (all) {
            lo[At(x, y)] = blo[At(x, y)];
            hi[At(x, y)] = bhi[At(x, y)];
          }
        }
  }
  int count = 0;
  for (int h : hi) count += h >= 0;
  // A footprint of fewer than 30 columns is rejected, and GenDeckHullBytes then returns false
  // before adding geometry.
  return count >= 30;
}

void Hull::Shape() {
  const std::size_t nn = static_cast<std::size_t>(n) * n;
  cx = static_cast<float>(minX + maxX) / 2;
  cy = static_cast<float>(minY + maxY) / 2;
  // The chair is taken to lie toward the bow, so the larger of its two offsets from the centre
  // gives the forward axis and its sign. Offsets of (20, -2) give +x; a tie goes to the y axis.
  // Without a chair the longer side of the footprint is used.
  if (chair) {
    const float dx = static_cast<float>(chairX) - cx, dy = static_cast<float>(chairY) - cy;
    if (std::fabs(dx) <= std::fabs(dy)) {
      fx = 0;
      fy = dy >= 0 ? 1.0f : -1.0f;
    } else {
      fx = dx > 0 ? 1.0f : -1.0f;
      fy = 0;
    }
  } else if (maxX - minX > maxY - minY) {
    fx = 1;
    fy = 0;
  }
  const int span = std::max(maxX - minX, maxY - minY);
  if (FixedLen(cls) > 0) {
    L = FixedLen(cls);
  } else if (cls == 547) {
    L = 11.584481f;
  } else if (cls >= 590 && cls <= 599) {
    L = 52;
  } else {
    // Length grows with the plan but stays between 20 and 56 units. A side of 60 tiles gives 0.3 *
    // 60 + 16 = 34, hence t = 34 / 60, about 0.567, and a deck height of about 1.7.
    L = std::max(std::min(0.3f * static_cast<float>(span + 1) + 16, 56.0f), 20.0f);
  }
  t = L / static_cast<float>(span + 1);
  lv = 3 * t;
  // Half the height of the whole stack, since a deck is 3 tiles high, so the decks are centred on
  // height 0. This uses the deck count from the header, not the count clipped to the atlas.
  y0 = -1.5f * static_cast<float>(head.decks) * t;

  // Edge distance, growing inward from the border.
  dist.assign(nn, 0);
  std::vector<int> queue;
  queue.reserve(nn);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      if (!In(x, y)) continue;
      const bool border = x == 0 || y == 0 || !In(x + 1, y) || !In(x - 1, y) || !In(x, y + 1) || !In(x, y - 1);
      // Border columns start at 0.5, the middle of their tile, and the rest at a huge value that
      // the first arrival replaces.
      dist[At(x, y)] = border ? 0.5f : 1e9f;
      if (border) queue.push_back(static_cast<int>(At(x, y)));
    }
  // A breadth-first walk from the whole border at once. Steps cost 1 each, so the first value to
  // reach a column is its smallest. The loop runs by index because the queue grows while it is
  // being read.
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const int x = queue[q] % n, y = queue[q] / n;
    const float v = dist[static_cast<std::size_t>(queue[q])] + 1;
    static constexpr int kDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& dir : kDirs) {
      const int ax = x + dir[0], ay = y + dir[1];
      if (In(ax, ay) && v < dist[At(ax, ay)]) {
        dist[At(ax, ay)] = v;
        queue.push_back(static_cast<int>(At(ax, ay)));
      }
    }
  }

  // Heights, rounded toward the edges, then smoothed.
  top.assign(nn, 0);
  bottom.assign(nn, 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      if (!In(x, y)) continue;
      const std::size_t i = At(x, y);
      // The sheets sit slightly inside the deck span: 0.15 of a deck below the ceiling of the
      // highest deck and 0.1 above the floor of the lowest.
      const float t0 = (static_cast<float>(hi[i]) + 1 - 0.15f) * lv + y0;
      const float b0 = (static_cast<float>(lo[i]) + 0.1f) * lv + y0;
      const float mid = (t0 + b0) / 2;
      // Pulls the sheets toward their middle near the rim. At distance 0.5 the factor is 0.35 +
      // 0.65 * sqrt(0.1), about 0.56 of the full half height; from distance 3.5 inward it is 1.
      const float f = 0.35f + 0.65f * std::sqrt(Clamp01((dist[i] - 0.2f) / 3));
      top[i] = mid + f * (t0 - mid);
      bottom[i] = mid + f * (b0 - mid);
    }
  // Each pass reads the previous pass's values from the other pair of buffers.
  std::vector<float> nt(top), nb(bottom);
  // Seven passes of a 3 by 3 average soften the steps between decks. Only footprint columns are
  // averaged, so the zeros outside do not drag the rim down, and the count is at least 1 because a
  // column includes itself.
  for (int pass = 0; pass < 7; ++pass) {
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        if (!In(x, y)) continue;
        float st = 0, sb = 0;
        int c = 0;
        for (int by = y - 1; by <= y + 1; ++by)
          for (int bx = x - 1; bx <= x + 1; ++bx)
            if (In(bx, by)) {
              st += top[At(bx, by)];
              sb += bottom[At(bx, by)];
              ++c;
            }
        nt[At(x, y)] = st / static_cast<float>(c);
        nb[At(x, y)] = sb / static_cast<float>(c);
      }
    top.swap(nt);
    bottom.swap(nb);
  }

  // Outline smoothing near the edge.
  sx.assign(nn, 0);
  sy.assign(nn, 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      sx[At(x, y)] = static_cast<float>(x);
      sy[At(x, y)] = static_cast<float>(y);
    }
  std::vector<float> nx(sx), ny(sy);
  for (int pass = 0; pass < 8; ++pass) {
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const std::size_t i = At(x, y);
        // Columns at distances 0.5, 1.5 and 2.5 move and the deeper ones stay on the grid. Unmoved
        // positions must still be copied, because the buffers are swapped after each pass and
        // would otherwise hold stale values.
        if (!In(x, y) || dist[i] > 2.6f) {
          nx[i] = sx[i];
          ny[i] = sy[i];
          continue;
        }
        float mx = 0, my = 0;
        int c = 0;
        for (int by = y - 1; by <= y + 1; ++by)
          for (int bx = x - 1; bx <= x + 1; ++bx)
            if (In(bx, by)) {
              mx += sx[At(bx, by)];
              my += sy[At(bx, by)];
              ++c;
            }
        // Moves a column 60% of the way to the mean of its neighbours. On a straight edge that
        // mean lies half a tile inward, so the first pass shifts the edge by 0.3 tile; stair steps
        // and corners get rounded.
        nx[i] = 0.4f * sx[i] + 0.6f * mx / static_cast<float>(c);
        ny[i] = 0.4f * sy[i] + 0.6f * my / static_cast<float>(c);
      }
    sx.swap(nx);
    sy.swap(ny);
  }

  // Class shaping.
  neck = (cls >= 500 && cls <= 509) || cls == 423 || cls == 700 || cls == 810;
  taper = !neck && (cls == 557 || cls == 701 || (cls >= 590 && cls <= 699));
  // Other classes leave aMin, aMax and cut at zero. HullPoint and the nacelle code read them only
  // under neck or taper.
  if (!neck && !taper) return;
  aMin = 1e30f;
  aMax = -1e30f;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      if (!In(x, y)) continue;
      float lat, along;
      Raw(static_cast<float>(x), static_cast<float>(y), &lat, &along);
      aMin = std::min(aMin, along);
      aMax = std::max(aMax, along);
    }
  // The default split lies 62% of the way from stern to bow. It stands when the search below finds
  // no usable narrow bin.
  cut = aMin + 0.62f * (aMax - aMin);
  if (!neck) return;
  const float range = std::max(aMax - aMin, 0.001f);
  float binLo[48], binHi[48];
  for (int k = 0; k < 48; ++k) {
    binLo[k] = 1e30f;
    binHi[k] = -1e30f;
  }
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      if (!In(x, y)) continue;
      float lat, along;
      Raw(static_cast<float>(x), static_cast<float>(y), &lat, &along);
      // Cuts the length into 48 slices and keeps the lateral extent of each. The foremost column
      // would land in slice 48, so the clamp puts it into 47.
      const int bin = std::clamp(static_cast<int>(48 * (along - aMin) / range), 0, 47);
      binLo[bin] = std::min(binLo[bin], lat);
      binHi[bin] = std::max(binHi[bin], lat);
    }
  int best = -1;
  float bestWidth = 0;
  // Looks for the waist in slices 19 to 38, roughly 40% to 81% of the length, so the narrow ends
  // of the ship cannot win. Equal widths keep the aftmost slice.
  for (int k = 19; k <= 38; ++k) {
    const float w = binHi[k] - binLo[k];
    // An empty slice still has its huge opposite limits and so a negative width; this test skips
    // it, along with slices holding a single lateral position.
    if (w > 0 && (best < 0 || w < bestWidth)) {
      best = k;
      bestWidth = w;
    }
  }
  // Places the cut 1% of the length behind the start of the narrowest slice. Slice 24 gives 0.5 -
  // 0.01, that is 49% of the way from the stern.
  if (best >= 0) cut = aMin + (static_cast<float>(best) / 48 - 0.01f) * range;
  if (cls != 500) return;
  // Centre and mean height of the columns ahead of the cut, taken from smoothed positions because
  // HullPoint measures its distances from those as well. The sums use double to limit rounding
  // over many columns.
  double sa = 0, sl = 0, sh = 0;
  int c = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      if (!In(x, y)) continue;
      float lat, along;
      Raw(sx[At(x, y)], sy[At(x, y)], &lat, &along);
      if (along <= cut) continue;
      sa += along;
      sl += lat;
      sh += (top[At(x, y)] + bottom[At(x, y)]) / 2;
      ++c;
    }
  // sawR stays 0 here, which makes HullPoint skip the saucer step and its division by the radius.
  if (c == 0) return;
  sawAlong = static_cast<float>(sa / c);
  sawLat = static_cast<float>(sl / c);
  sawH = static_cast<float>(sh / c);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      if (!In(x, y)) continue;
      float lat, along;
      Raw(sx[At(x, y)], sy[At(x, y)], &lat, &along);
      if (along <= cut) continue;
      sawR = std::max(sawR, std::hypot(lat - sawLat, along - sawAlong));
    }
}

Vec3 Hull::HullPoint(int x, int y, float h) const {
  // Columns outside the footprint have meaningful raw positions but no shaped outline, so they use
  // the plain grid position.
  float X = static_cast<float>(x), Y = static_cast<float>(y);
  if (In(x, y)) {
    X = sx[At(x, y)];
    Y = sy[At(x, y)];
  }
  float lat, along;
  Raw(X, Y, &lat, &along);
  // Behind the cut s runs from 0 at the stern to 1 at the cut. Width starts at 0.52 and grows
  // along a smooth curve, with an extra bulge of up to 14% centred at s = 0.85. Height grows from
  // 0.8 to 1. The along value is left alone, so positions can still be compared with cut, aMin and
  // aMax.
  if (neck && along < cut) {
    const float s = Clamp01((along - aMin) / std::max(cut - aMin, 0.001f)), sm = (3 - 2 * s) * s * s;
    const float g = (s - 0.85f) / 0.2f;
    lat *= (1 + 0.14f * std::exp(-g * g)) * (0.52f + 0.48f * std::pow(sm, 0.8f));
    h *= 0.8f + 0.2f * sm;
  }
  // Flattens the front part toward its mean height in a dome profile. The offset from sawH shrinks
  // to half at the centre and to 0.11 at the rim. The change fades in over the first 12% of the
  // length past the cut, and behind the cut e is 0, so nothing happens there. Because of sawH, a
  // point asked for at height 0 may come back at another height.
  if (cls == 500 && sawR > 0) {
    const float d = std::min(std::hypot(lat - sawLat, along - sawAlong) / sawR, 1.0f);
    const float e = Clamp01((along - cut) / (std::max(aMax - aMin, 0.001f) * 0.12f));
    const float g = std::sqrt(std::max(1 - d * d, 0.0f));
    h += e * e * (3 - 2 * e) * (sawH + (h - sawH) * 0.5f * (0.78f * g + 0.22f) - h);
  }
  if (neck || taper) {
    // Narrows both ends. At the very stern width falls to 0.62 and height to 0.82; at the bow they
    // reach 0.38 and 0.6. Class 500 skips the bow part and keeps its round front. The squared k
    // makes both tapers start without a kink.
    const float w = (along - aMin) / std::max(aMax - aMin, 0.001f);
    if (w < 0.14f) {
      const float k = 1 - w / 0.14f;
      lat *= 1 - 0.38f * k * k;
      h *= 1 - 0.18f * k * k;
    } else if (w > 0.7f && cls != 500) {
      const float k = std::min((w - 0.7f) / 0.3f, 1.0f);
      lat *= 1 - 0.62f * k * k;
      h *= 1 - 0.4f * k * k;
    }
  }
  return {lat, h, along};
}

void Hull::Skin(B& b) const {
  const std::size_t nn = static_cast<std::size_t>(n) * n;
  // Vertex index per column for the bottom and top sheets. Entries outside the footprint stay 0
  // and are not used, since a quad needs four footprint columns.
  std::vector<std::uint32_t> vb(nn, 0), vt(nn, 0);
  auto sheet = [&](const std::vector<float>& hs, int x, int y) {
    const int cxl = std::clamp(x, 0, n - 1), cyl = std::clamp(y, 0, n - 1);
    return In(cxl, cyl) ? hs[At(cxl, cyl)] : 0.0f;
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      if (!In(x, y)) continue;
      const std::size_t i = At(x, y);
      const float win = window[i] ? 2.0f : 1.0f;
      for (int s = 0; s < 2; ++s) {
        const std::vector<float>& hs = s == 0 ? bottom : top;
        // Tangents come from the shaped outline at height 0 by central differences, and the slope
        // of the sheet is added to them. The neighbours lie two tiles apart, hence the division by
        // 2 * t.
        Vec3 a = Unit(Sub(P0(x + 1, y), P0(x - 1, y)));
        Vec3 c = Unit(Sub(P0(x, y + 1), P0(x, y - 1)));
        a.y += (sheet(hs, x + 1, y) - sheet(hs, x - 1, y)) / (2 * t);
        c.y += (sheet(hs, x, y + 1) - sheet(hs, x, y - 1)) / (2 * t);
        Vec3 nrm = Unit(Cross(c, a));
        // The cross product can point either way depending on the local outline, so its sign is
        // forced: up on the top sheet and down on the bottom one.
        if ((s == 1 && nrm.y < 0) || (s == 0 && nrm.y > 0)) nrm = {-nrm.x, -nrm.y, -nrm.z};
        if (dist[i] < 2.5f) {
          // Near the rim the normal leans away from the ship's origin so that shading rolls over
          // the edge. At distance 0.5, w is 0.8, which mixes 0.44 of the sheet normal with 0.72 of
          // the outward direction; at 2.5 the blend has ended.
          const float w = (2.5f - dist[i]) / 2.5f;
          const Vec3 p = P0(x, y);
          const float pl = std::max(Len(p), 0.001f);
          nrm = Unit({nrm.x * (1 - 0.7f * w) + p.x / pl * 0.9f * w, nrm.y * (1 - 0.7f * w) + p.y / pl * 0.9f * w,
                      nrm.z * (1 - 0.7f * w) + p.z / pl * 0.9f * w});
        }
        (s == 0 ? vb : vt)[i] = static_cast<std::uint32_t>(b.VertexCount());
        b.Vertex(HullPoint(x, y, hs[i]), nrm, kPlating, 0, win);
      }
    }
  for (int y = 0; y + 1 < n; ++y)
    for (int x = 1; x < n; ++x) {
      // The same four-column rule decides where walls go further down. If the two tests drift
      // apart, the skin gets holes or surplus walls.
      if (!In(x - 1, y) || !In(x, y) || !In(x - 1, y + 1) || !In(x, y + 1)) continue;
      const std::size_t p00 = At(x - 1, y), p10 = At(x, y), p01 = At(x - 1, y + 1), p11 = At(x, y + 1);
      b.Tri(vt[p00], vt[p01], vt[p10]);
      b.Tri(vt[p10], vt[p01], vt[p11]);
      b.Tri(vb[p00], vb[p10], vb[p01]);
      b.Tri(vb[p10], vb[p01], vb[p11]);
    }
  // Walls where the footprint ends on one side of a pair of columns.
  auto wall = [&](int x0, int y0, int x1, int y1, int e, int f) {
    const Vec3 pa = P0(x0, y0), pc = P0(x1, y1);
    // Turns the outward grid step (e, f) into lateral and along, the same rotation as Lateral and
    // Along. It serves to orient the wall normal.
    const Vec3 out = {static_cast<float>(e) * fy - static_cast<float>(f) * fx, 0,
                      static_cast<float>(e) * fx + static_cast<float>(f) * fy};
    Vec3 nrm = Unit({-(pc.z - pa.z), 0, pc.x - pa.x});
    if (nrm.x * out.x + nrm.z * out.z < 0) nrm = {-nrm.x, 0, -nrm.z};
    // When smoothing has pulled both ends onto the same spot, Unit returns a zero vector, and the
    // plain outward direction takes over.
    if (nrm.x * nrm.x + nrm.z * nrm.z < 0.5f) nrm = out;
    const std::size_t i0 = At(x0, y0), i1 = At(x1, y1);
    // Walls get vertices of their own instead of sharing those of the sheets, because their
    // normals are horizontal and shared ones would blur the edge.
    const auto base = static_cast<std::uint32_t>(b.VertexCount());
    b.Vertex(HullPoint(x0, y0, top[i0]), nrm, kPlating, 0, 1.0f + window[i0]);
    b.Vertex(HullPoint(x1, y1, top[i1]), nrm, kPlating, 0, 1.0f + window[i1]);
    b.Vertex(HullPoint(x0, y0, bottom[i0]), nrm, kPlating, 0, 1.0f + window[i0]);
    b.Vertex(HullPoint(x1, y1, bottom[i1]), nrm, kPlating, 0, 1.0f + window[i1]);
    b.Tri(base, base + 1, base + 2);
    b.Tri(base + 1, base + 3, base + 2);
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x + 1 < n; ++x) {
      // Along the row: the sides are the rows above and below.
      if (In(x, y) && In(x + 1, y)) {
        const bool above = In(x, y - 1) && In(x + 1, y - 1), below = In(x, y + 1) && In(x + 1, y + 1);
        // A wall stands where exactly one side has a quad. Quads on both sides mean interior, and
        // none on either side means a strip one tile wide that has no sheet to close. The sign
        // points away from the side that has the quad.
        if (above != below) wall(x, y, x + 1, y, 0, above ? 1 : -1);
      }
      // Along the column: the sides are the columns left and right.
      if (y + 1 < n && In(x, y) && In(x, y + 1)) {
        const bool left = In(x - 1, y) && In(x - 1, y + 1), right = In(x + 1, y) && In(x + 1, y + 1);
        if (left != right) wall(x, y, x, y + 1, left ? 1 : -1, 0);
      }
    }
}

std::size_t Hull::Columns() const {
  std::size_t c = 0;
  for (int h : hi) c += h >= 0;
  return c;
}

void Hull::Attach(B& b, std::vector<HullMount>* mounts) const {
  auto thick = [&](std::size_t i) { return top[i] - bottom[i]; };
  auto midOf = [&](std::size_t i) { return (top[i] + bottom[i]) / 2; };

  // Engines across the stern: per lateral key the aftmost thick column.
  {
    struct Kept {
      int x, y;
      float along;
    };
    // Groups columns into lanes about one tile wide and keeps the aftmost of each. The map is
    // ordered by lateral key, so the list built from it runs across the ship from one side to the
    // other.
    std::map<long, Kept> keys;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        if (!In(x, y) || thick(At(x, y)) < 0.8f * lv) continue;
        const Vec3 p = P0(x, y);
        const long k = std::lround(p.x / t);
        auto it = keys.find(k);
        if (it == keys.end())
          keys.emplace(k, Kept{x, y, p.z});
        else if (p.z < it->second.along)
          it->second = Kept{x, y, p.z};
      }
    if (!keys.empty()) {
      float zmin = 1e30f;
      for (const auto& [k, v] : keys) zmin = std::min(zmin, v.along);
      std::vector<Kept> stern;
      for (const auto& [k, v] : keys)
        if (v.along < zmin + 3 * t) stern.push_back(v);
      const int c = static_cast<int>(stern.size());
      // One engine for up to 4 lanes, two for 5 to 9, three from 10 on.
      const int engines = std::min(c / 5, 2) + 1;
      const float zd = zmin - 0.3f * t;
      for (int e = 0; e < engines; ++e) {
        // Picks the lane in the middle of each equal share of the list. With 12 lanes and 3
        // engines these are entries 2, 6 and 10, and the half step keeps the index below c.
        const Kept& k = stern[static_cast<std::size_t>(
            std::floor((static_cast<float>(e) + 0.5f) / static_cast<float>(engines) * static_cast<float>(c)))];
        const std::size_t i = At(k.x, k.y);
        const Vec3 p = P0(k.x, k.y);
        const float mid = midOf(i), r = std::min(0.32f * thick(i), 2.2f * t);
        auto base = static_cast<std::uint32_t>(b.VertexCount());
        b.Vertex({p.x, mid, zd - 0.15f * t}, {0, 0, -1}, {1, 1, 1}, 2, 0);
        for (int j = 0; j < 16; ++j) {
          const float th = kTurn * static_cast<float>(j) / 16;
          b.Vertex({p.x + r * std::cos(th), mid + r * std::sin(th), zd}, {0, 0, -1}, {1, 1, 1}, 2, 0);
        }
        for (std::uint32_t j = 0; j < 16; ++j) b.Tri(base, base + 1 + j, base + 1 + (j + 1) % 16);
        base = static_cast<std::uint32_t>(b.VertexCount());
        for (int j = 0; j < 16; ++j) {
          const float th = kTurn * static_cast<float>(j) / 16, c0 = std::cos(th), s0 = std::sin(th);
          for (float z : {zd + 0.05f * t, zd + 1.2f * t})
            b.Vertex({p.x + 1.18f * r * c0, mid + 1.18f * r * s0, z}, {c0, s0, 0}, {0.4f, 0.42f, 0.46f}, 4, 0);
        }
        for (std::uint32_t j = 0; j < 16; ++j) {
          // Two vertices are stored per angle, near and far, so the next pair is two further on.
          // The modulo joins the last segment to the first: j = 15 gives u = 30 and u2 = 0.
          const std::uint32_t u = 2 * j, u2 = (2 * j + 2) % 32;
          b.Tri(base + u, base + u2, base + u + 1);
          b.Tri(base + u2, base + u2 + 1, base + u + 1);
        }
      }
    }
  }

  // Along extent of the footprint at height 0.
  float fMin = 1e30f, fMax = -1e30f;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if (In(x, y)) {
        const float z = P0(x, y).z;
        fMin = std::min(fMin, z);
        fMax = std::max(fMax, z);
      }

  // Hardpoints: fittings and mounts.
  {
    const float a72 = fMin + 0.72f * (fMax - fMin), S = 3.2f * t;
    struct Seen {
      float lat, along, facing;
    };
    std::vector<Seen> seen;
    int weapons = 0, systems = 0;
    auto rings = [&](Vec3 p, float facing, int count, int points, const float* radii, const float* heights) {
      std::vector<Ring> rs(static_cast<std::size_t>(count));
      for (int k = 0; k < count; ++k) {
        for (int j = 0; j < points; ++j) {
          const float th = kTurn * static_cast<float>(j) / static_cast<float>(points);
          rs[k].push_back({p.x + radii[k] * std::cos(th), heights[k], p.z + radii[k] * std::sin(th)});
        }
        // Heights rise for an upward fitting and fall for a downward one. Reversing the ring in
        // one of the two cases keeps the winding the same relative to the direction of the stack.
        if (facing > 0) std::reverse(rs[k].begin(), rs[k].end());
      }
      return rs;
    };
    // The limit is tested between decks, so a deck that has been started is finished and the total
    // can pass 90.
    for (int d = 0; d < decks && weapons + systems < 90; ++d)
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
          const int type = Type(d, x, y);
          if (!Hardpoint(type) || !In(x, y)) continue;
          const std::size_t i = At(x, y);
          if (thick(i) < 0.5f * lv) continue;
          const int a = d - lo[i], bb = hi[i] - d;
          // The fitting goes to whichever side of the column has fewer decks in between, and a tie
          // goes to the top. On a span of decks 0 to 4, deck 1 faces down and deck 2 faces up.
          const float facing = a < bb ? -1.0f : 1.0f;
          const Vec3 p = HullPoint(x, y, facing < 0 ? bottom[i] : top[i]);
          bool near = false;
          for (const Seen& s : seen)
            if (s.facing == facing && std::fabs(s.lat - p.x) < 1.6f * S && std::fabs(s.along - p.z) < 1.6f * S) {
              near = true;
              break;
            }
          if (near) continue;
          seen.push_back({p.x, p.z, facing});
          int kind = -1;
          if (type >= 401 && type <= 406) kind = 3;
          // Weapons in the front 28% of the length become kind 2 whatever their type; further aft
          // even types become kind 1 and odd ones kind 0.
          if (type >= 385 && type <= 400) kind = p.z > a72 ? 2 : (type % 2 == 0 ? 1 : 0);
          if (type <= 406) mounts->push_back({{p.x, p.y + facing * 0.5f * S, p.z}, facing, S, kind, type - 378});
          if (type <= 400)
            ++weapons;
          else
            ++systems;
          if (kind == 3) {
            const float r[3] = {1.2f * S, 1.2f * S * 0.92f, 1.2f * S * 0.3f};
            const float h = 0.18f * S;
            // The first ring starts slightly inside the hull, so a curved skin does not leave a
            // gap under the rim of the fitting.
            const float hs[3] = {p.y - 0.2f * facing * h, p.y + 0.8f * facing * h, p.y + facing * h};
            b.Loft(rings(p, facing, 3, 18, r, hs), {0.62f, 0.66f, 0.74f}, 3, true, true, 3);
            const float ar[3] = {0.07f * S, 0.07f * S * 0.6f, 0.07f * S * 0.2f};
            const float ah[3] = {p.y + facing * S * 0.18f, p.y + facing * S * 0.63f, p.y + facing * S * 1.08f};
            b.Loft(rings(p, facing, 3, 8, ar, ah), {0.8f, 0.85f, 1.0f}, 3, false, true, 3);
          } else if (kind == 1) {
            const float r[3] = {0.7f * S, 0.7f * S, 0.7f * S * 0.6f};
            const float h = 0.4f * S;
            const float hs[3] = {p.y - 0.1f * facing * h, p.y + 0.7f * facing * h, p.y + facing * h};
            b.Loft(rings(p, facing, 3, 12, r, hs), kFitting, 4, true, true, 4);
          } else if (kind == 0) {
            const float r[4] = {0.9f * S, 0.9f * S, 0.9f * S, 0.9f * S * 0.55f};
            const float h = 0.55f * S;
            const float hs[4] = {p.y - 0.1f * facing * h, p.y, p.y + 0.75f * facing * h, p.y + facing * h};
            b.Loft(rings(p, facing, 4, 14, r, hs), kFitting, 4, true, true, 4);
          } else if (kind == 2) {
            // Holds the housing back from the bow. It reaches 0.45 * S to either side of its
            // centre, so it ends before the foremost point of the footprint.
            const float zc = std::min(p.z, fMax - 0.9f * S);
            std::vector<Ring> rs(4);
            for (int k = 0; k < 4; ++k) {
              const float z = zc + (static_cast<float>(k) - 1.5f) * 0.3f * S;
              const float w = k < 3 ? 0.32f * S : 0.32f * S * 0.8f, yt = p.y + 0.32f * S * facing;
              rs[k] = {{p.x - w, p.y, z}, {p.x + w, p.y, z}, {p.x + 0.9f * w, yt, z}, {p.x - 0.9f * w, yt, z}};
              if (facing < 0) std::reverse(rs[k].begin(), rs[k].end());
            }
            b.Loft(rs, {0.28f, 0.29f, 0.33f}, 4, true, true, 3);
          } else {
            const float q = type == 409 ? 1.5f : type <= 418 ? 1.1f : 0.8f;
            const float r[3] = {q * S, q * S, q * S * 0.7f};
            const float h = type == 419 ? 0.9f * S : 0.35f * S;
            const float hs[3] = {p.y - 0.1f * facing * h, p.y + 0.8f * facing * h, p.y + facing * h};
            const bool comms = type == 420;
            b.Loft(rings(p, facing, 3, 16, r, hs), comms ? Vec3{0.75f, 0.76f, 0.8f} : kFitting, comms ? 0.0f : 4.0f,
                   true, true, 3);
          }
        }
    core::Log("Ship class %u hardpoint mounts: %d weapon, %d system", cls, weapons, systems);
  }

  // Bridge dome over the captain's chair.
  if (chair && In(chairX, chairY)) {
    const Vec3 p = HullPoint(chairX, chairY, top[At(chairX, chairY)]);
    const float R = std::max(0.055f * L, 2.4f * t);
    std::vector<Ring> dome;
    for (int i = 0; i <= 7; ++i) {
      // The angle stops at 1.45 radians, short of the pole, and the cap closes the rest. The dome
      // is flattened to 0.55 of its radius and sunk by 0.15, so it rises about 0.4 * R above the
      // skin.
      const float phi = 1.45f * static_cast<float>(i) / 7;
      dome.push_back(RingAround(std::max(R * std::cos(phi), 0.04f * R), p.y - 0.15f * R + 0.55f * R * std::sin(phi),
                                p.x, p.z, 24));
    }
    b.Loft(dome, kPlating, 0, false, true, 0);
    // A band just outside the dome's own surface. At its lower edge the dome has a radius of about
    // 0.92 * R against 1.005 here, so the band is not hidden.
    b.Loft(
        {RingAround(1.005f * R, p.y + 0.06f * R, p.x, p.z, 24), RingAround(0.985f * R, p.y + 0.17f * R, p.x, p.z, 24)},
        {1.0f, 0.86f, 0.62f}, 5, false, false, 0);
    b.Loft({RingAround(0.28f * R, p.y + 0.43f * R, p.x, p.z, 16), RingAround(0.16f * R, p.y + 0.47f * R, p.x, p.z, 16)},
           {0.3f, 0.7f, 1.0f}, 3, false, true, 3);
  }

  // Bow deflector and navigation lamps.
  {
    int bow = -1, aft = -1, fore = -1, stern = -1;
    float bowZ = 0, aftZ = 0, foreZ = 0, sternZ = 0;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        if (!In(x, y)) continue;
        const std::size_t i = At(x, y);
        const Vec3 q = P0(x, y);
        // The deflector needs a column near the centreline and thicker than 1.2 decks, so on a
        // thin prow it moves aft to the first column that is thick enough.
        if (std::fabs(q.x) < 2 * t && thick(i) > 1.2f * lv && (bow < 0 || q.z > bowZ)) {
          bow = static_cast<int>(i);
          bowZ = q.z;
        }
        if (aft < 0 || q.z < aftZ) {
          aft = static_cast<int>(i);
          aftZ = q.z;
        }
        if (fore < 0 || q.z > foreZ) {
          fore = static_cast<int>(i);
          foreZ = q.z;
        }
        // Takes a column clearly further aft, or one about level with the present choice whose top
        // is higher. The test for a negative index comes first because the last part indexes top
        // with it.
        if (stern < 0 || q.z < sternZ - 0.5f * t ||
            (q.z <= sternZ + 0.5f * t && top[i] > top[static_cast<std::size_t>(stern)])) {
          stern = static_cast<int>(i);
          sternZ = q.z;
        }
      }
    if (bow >= 0 && cls != 500) {
      const std::size_t i = static_cast<std::size_t>(bow);
      const float th = thick(i), mid = midOf(i);
      float rd = 0.3f * th;
      rd = rd < 1.2f * t ? 1.2f * t : std::min(rd, 0.07f * L);
      const float yc = mid - 0.12f * th, zb = bowZ - 0.6f * rd;
      b.Loft({RingAcross(1.25f * rd, yc, zb - 0.4f * rd), RingAcross(1.25f * rd, yc, zb + 0.35f * rd),
              RingAcross(1.05f * rd, yc, zb + 0.45f * rd)},
             {0.42f, 0.44f, 0.5f}, 4, false, false, 0);
      b.Loft({RingAcross(1.05f * rd, yc, zb + 0.45f * rd), RingAcross(0.7f * rd, yc, zb + 0.25f * rd),
              RingAcross(0.25f * rd, yc, zb + 0.15f * rd)},
             {0.85f, 0.65f, 0.35f}, 3, false, true, 3);
    }
    if (aft >= 0 && aftZ < foreZ) {
      // Lamp size is half a tile, held between 0.8% and 1.2% of the length. With L = 34 and t =
      // 0.567 half a tile is 0.283, inside the limits of 0.272 and 0.408.
      const float sz = std::min(0.012f * L, std::max(0.008f * L, 0.5f * t));
      auto point = [&](int i, float h) { return HullPoint(i % n, i / n, h); };
      Vec3 red = point(aft, midOf(static_cast<std::size_t>(aft)));
      Vec3 green = point(fore, midOf(static_cast<std::size_t>(fore)));
      red.x -= sz;
      green.x += sz;
      AddLamp(b, red, sz, {1.0f, 0.08f, 0.05f});
      AddLamp(b, green, sz, {0.1f, 1.0f, 0.25f});
      if (stern >= 0) {
        Vec3 white = point(stern, top[static_cast<std::size_t>(stern)]);
        white.y += sz;
        AddLamp(b, white, sz, {1.0f, 1.0f, 0.95f});
      }
    }
  }

  // Aft nacelles of the taper classes.
  if (!neck && taper) {
    int count = 0;
    float ml = 0, mt = 0, ym = 0;
    // The hull's width, mean thickness and mean height are measured over the aft 45% only, where
    // the nacelles sit beside it.
    const float lim = aMin + 0.45f * (aMax - aMin);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        if (!In(x, y)) continue;
        const Vec3 q = P0(x, y);
        if (q.z > lim) continue;
        ++count;
        ml = std::max(ml, std::fabs(q.x));
        mt += thick(At(x, y));
        ym += midOf(At(x, y));
      }
    if (count > 8 && aMax - aMin > 6 * t) {
      mt /= static_cast<float>(count);
      ym /= static_cast<float>(count);
      const float nr = 0.26f * mt < 0.9f * t ? 0.9f * t : std::min(0.26f * mt, 0.06f * L);
      const float zs = aMin - 0.04f * (aMax - aMin), nl = 0.46f * (aMax - aMin);
      // An eight-point oval. The first value is the share of the strut's thickness, the second the
      // position along the nacelle, centred at 0.45 with a half length of 0.25.
      static constexpr float kStrut[8][2] = {
          {0, 0.7f}, {0.7071068f, 0.6267767f},  {1, 0.45f},  {0.7071068f, 0.2732233f},
          {0, 0.2f}, {-0.7071068f, 0.2732233f}, {-1, 0.45f}, {-0.7071068f, 0.6267767f}};
      for (int s = -1; s <= 1; s += 2) {
        const float sf = static_cast<float>(s), ax = sf * (ml + 0.55f * nr);
        std::vector<Ring> body(13);
        for (int i = 0; i <= 12; ++i) {
          const float tp = static_cast<float>(i) / 12;
          // Radius profile along the nacelle: it opens from 0.8 to 1 over the first 8%, stays
          // full, then closes to 0.2 over the last 20%. At tp = 0.9 it is 0.6.
          const float f = tp < 0.08f  ? 0.8f + 2.5f * tp
                          : tp > 0.8f ? std::max(1 - 0.8f * (tp - 0.8f) / 0.2f, 0.2f)
                                      : 1.0f;
          for (int j = 0; j < 16; ++j) {
            const float th = kTurn * static_cast<float>(j) / 16;
            body[i].push_back({ax + f * nr * std::cos(th), ym + 0.85f * f * nr * std::sin(th), zs + nl * tp});
          }
        }
        b.Loft(body, {0.58f, 0.6f, 0.64f}, 0, true, true, 2);
        std::vector<Ring> band(2);
        for (int i = 0; i < 2; ++i)
          for (int j = 0; j < 16; ++j) {
            const float th = kTurn * static_cast<float>(j) / 16;
            band[i].push_back(
                {ax + 1.04f * nr * std::cos(th), ym + 0.89f * nr * std::sin(th), zs + (i == 0 ? 0.3f : 0.36f) * nl});
          }
        b.Loft(band, {1, 1, 1}, 3, false, false, 0);
        std::vector<Ring> strut(2);
        for (int i = 0; i < 2; ++i) {
          // Both ends of the strut are buried: one 0.2 of a radius inboard of the nacelle's
          // centre, the other at ml - 0.55 * nr, inside the hull's greatest half width.
          const float x = ax - sf * nr * (i == 0 ? 0.2f : 1.1f);
          for (const auto& ab : kStrut) strut[i].push_back({x, ym + 0.25f * nr * ab[0], zs + nl * ab[1]});
        }
        // The strut's rings run toward the hull, which is opposite lateral directions on the two
        // sides. The swap makes both run the same way, so the winding matches.
        if (s < 0) std::swap(strut[0], strut[1]);
        b.Loft(strut, {0.5f, 0.52f, 0.56f}, 0, false, false, 0);
      }
    }
  }

  // Neck fairing and nacelles on pylons.
  if (neck) {
    float ml = 0, ym = 0, mt = 0;
    int count = 0;
    const float from = cut - 0.35f * (cut - aMin);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        if (!In(x, y)) continue;
        const Vec3 q = P0(x, y);
        if (q.z > cut) continue;
        ml = std::max(ml, std::fabs(q.x));
        // The width comes from every column behind the cut, but the mean height and thickness only
        // from thick ones in the last 35% before it, where the fairing joins. Without such a
        // column the class gets neither fairing nor nacelles.
        if (q.z > from && thick(At(x, y)) > 1.5f * lv) {
          ++count;
          ym += midOf(At(x, y));
          mt += thick(At(x, y));
        }
      }
    if (count > 0) {
      ym /= static_cast<float>(count);
      mt /= static_cast<float>(count);
      const float r = aMax - aMin;
      std::vector<Ring> fairing(15);
      for (int i = 0; i <= 14; ++i) {
        const float tp = static_cast<float>(i) / 14, sm = (3 - 2 * tp) * tp * tp;
        // The fairing runs from 10% of the length behind the cut to 19% ahead of it. Half width
        // shrinks from 0.92 to 0.42 of ml and half height from 0.48 to 0.36 of mt, eased at both
        // ends.
        const float hw = (0.92f - 0.5f * sm) * ml, hh = (0.48f - 0.12f * sm) * mt, z = cut - 0.1f * r + 0.29f * r * tp;
        for (int j = 0; j < 18; ++j) {
          const float th = kTurn * static_cast<float>(j) / 18;
          fairing[i].push_back(
              {hw * SignPow(std::cos(th), 0.45f), ym + 0.02f * mt * tp + hh * SignPow(std::sin(th), 0.8f), z});
        }
      }
      b.Loft(fairing, kNeckGrey, 0, false, false, 0);
      const float yl = ym - 0.05f * mt, yh = ym + 0.1f * mt;
      for (int s = -1; s <= 1; s += 2) {
        const float sf = static_cast<float>(s);
        std::vector<Ring> pylon(11);
        for (int i = 0; i <= 10; ++i) {
          const float tp = s > 0 ? static_cast<float>(i) / 10 : 1 - static_cast<float>(i) / 10;
          // Runs from 0.62 * ml, inside the hull, out to 1.95 * ml, the lateral centre used for
          // the nacelle. The two must be changed together or the pylon no longer meets it.
          const float x = sf * ml * (0.62f + 1.33f * tp);
          // F is the leading edge and Bk the trailing one. The pylon sweeps aft as it goes
          // outward: F moves from cut - 0.18 * r to aMin + 0.3 * r, and Bk from aMin + 0.2 * r to
          // aMin + 0.08 * r.
          const float F = cut - 0.18f * r + tp * (aMin + 0.3f * r - cut + 0.18f * r);
          const float Bk = aMin + 0.2f * r - 0.12f * r * tp;
          for (int j = 0; j < 14; ++j) {
            const float th = kTurn * static_cast<float>(j) / 14;
            pylon[i].push_back({x, yl + tp * (yh - yl) + (0.26f - 0.13f * tp) * mt * std::cos(th),
                                (F + Bk) / 2 + std::sin(th) * (F - Bk) / 2});
          }
        }
        if (s < 0) std::reverse(pylon.begin(), pylon.end());
        b.Loft(pylon, kNeckGrey, 0, false, false, 0);
        const float nr = 0.2f * mt, z0 = aMin - 0.02f * r, nlen = 0.46f * r;
        auto shape = [&](float radius, float z) {
          Ring ring;
          for (int j = 0; j < 16; ++j) {
            const float th = kTurn * static_cast<float>(j) / 16;
            ring.push_back({sf * 1.95f * ml + radius * SignPow(std::cos(th), 0.45f),
                            yh + radius * SignPow(std::sin(th), 0.8f), z});
          }
          return ring;
        };
        std::vector<Ring> nac;
        for (int i = 0; i <= 14; ++i) {
          const float tp = static_cast<float>(i) / 14;
          const float f = tp < 0.1f    ? 0.78f + 2.2f * tp
                          : tp > 0.78f ? std::max(1 - 0.82f * (tp - 0.78f) / 0.22f, 0.18f)
                                       : 1.0f;
          nac.push_back(shape(f * nr, z0 + nlen * tp));
        }
        b.Loft(nac, kNeckGrey, 0, true, true, 2);
        // The band lies at 50% to 55% of the length, where the nacelle has its full radius, so
        // 1.05 is enough to stand clear of the body.
        b.Loft({shape(1.05f * nr, z0 + 0.5f * nlen), shape(1.05f * nr, z0 + 0.55f * nlen)}, {1, 1, 1}, 3, false, false,
               0);
      }
    }
  }
}

}  // namespace

// Returns false without touching b, out or mounts when the plan cannot be read or the footprint is
// too small. On success geometry and mounts are appended to what the caller already holds.
bool GenDeckHullBytes(B& b, const std::uint8_t* data, std::size_t size, std::uint32_t shipClass, DeckHullOut* out,
                      std::vector<HullMount>* mounts) {
  Hull h;
  h.cls = shipClass;
  if (!h.Read(data, size) || !h.Footprint()) return false;
  h.Shape();
  h.Flatten();
  // Room for the skin (two vertices and four triangles a column), its walls and the attachments.
  const std::size_t cols = h.Columns();
  b.verts.reserve(b.verts.size() + 11 * (6 * cols + 8192));
  b.indices.reserve(b.indices.size() + 3 * (6 * cols + 16384));
  out->length = h.L;
  // The scale and the deck 0 height let the caller convert between deck tiles and hull space with
  // the same numbers that Shape used.
  out->tilesPerUnit = 1 / h.t;
  out->levelHeight = h.lv;
  out->deck0 = h.y0;
  h.Skin(b);
  h.Attach(b, mounts);
  return true;
}

bool GenDeckHull(B& b, const std::string& path, std::uint32_t shipClass, DeckHullOut* out,
                 std::vector<HullMount>* mounts) {
  std::vector<std::uint8_t> bytes;
  // The short-circuit matters: when the file cannot be read, the hull code does not run and the
  // result is false.
  return deck::ReadPlanFile(path, &bytes) && GenDeckHullBytes(b, bytes.data(), bytes.size(), shipClass, out, mounts);
}

// Maps a ship class to the number of its deck plan. Classes 900 to 909 share plan 900, classes 800
// and 801 give 0, and a class not listed uses its own number.
std::uint32_t DeckPlanOf(std::uint32_t c) {
  switch (c) {
    case 548: return 1011;
    case 554: return 1051;
    case 556: return 1052;
    case 628: return 1053;
    case 629: return 1054;
    case 800:
    case 801: return 0;
    default: return c >= 900 && c <= 909 ? 900 : c;
  }
}

}  // namespace render::hull
