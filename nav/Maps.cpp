/*
 * Loads walk grids on demand and shares them between threads as read-only snapshots. One mutex
 * guards the cache, while a published grid is never changed: SetBuildings copies the cached grid,
 * stamps interiors into the copy and swaps it in, so a reader keeps the version it already holds.
 */
#include "nav/Maps.h"

#include <algorithm>
#include <cstdint>

namespace nav {

namespace {

constexpr size_t kMaxGrids = 7;
// Building model ids map to interior numbers by this offset.
constexpr int kInteriorBase = 413;

}  // namespace

Maps& Maps::Get() {
  static Maps m;
  return m;
}

void Maps::SetFolder(std::string folder) {
  Maps& m = Get();
  std::lock_guard lock(m.mutex);
  m.folder = std::move(folder);
}

std::string Maps::Folder() {
  Maps& m = Get();
  std::lock_guard lock(m.mutex);
  return m.folder;
}

std::shared_ptr<const Grid> Maps::Of(uint32_t map) {
  Maps& m = Get();
  std::lock_guard lock(m.mutex);
  if (auto it = m.grids.find(map); it != m.grids.end()) return it->second;

  auto grid = std::make_shared<Grid>();
  grid->map = map;
  std::string base = m.folder + "maps/map" + std::to_string(map);
  std::shared_ptr<const Grid> result;
  if (LoadKxw(base + ".kxw", *grid)) {
    if (!grid->deck) LoadKxl(base + ".kxl", *grid);  // without it the grid has no overlay
    result = std::move(grid);
  }
  if (m.grids.size() >= kMaxGrids) {
    // Building lists go with the grids, as a list that outlived its stamped grid would make
    // SetBuildings return early.
    m.grids.clear();
    m.buildings.clear();
  }
  m.buildings.erase(map);
  // A null result is cached too, so a missing file is not tried again until the cache is emptied.
  m.grids[map] = result;
  return result;
}

bool Maps::Interior(int number, std::vector<uint8_t>& bytes, int& side) {
  std::string path = Folder() + "maps/map" + std::to_string(number) + ".kxo";
  std::vector<uint8_t> data;
  if (!ReadWholeFile(path, data)) return false;
  return ParseKxo(data.data(), data.size(), bytes, side);
}

void Maps::SetBuildings(uint32_t map, std::vector<Building> list) {
  // Sorting makes the comparison below ignore the caller's order and fixes which building wins
  // where stamps overlap.
  std::sort(list.begin(), list.end());
  Maps& m = Get();
  {
    // This lock ends with the block because Of locks the same non-recursive mutex.
    std::lock_guard lock(m.mutex);
    auto it = m.buildings.find(map);
    if (it != m.buildings.end() && it->second == list) return;
    m.buildings[map] = list;
  }
  std::shared_ptr<const Grid> cached = Of(map);
  if (!cached || cached->deck) return;

  auto grid = std::make_shared<Grid>(*cached);
  grid->overrides.clear();
  grid->overrideBlocks.clear();
  const int64_t w = grid->width, h = grid->height;

  struct Stamp {
    bool ok = false;
    int side = 0;
    std::vector<uint8_t> bytes;
  };
  std::map<int, Stamp> stamps;  // each interior file read once per call

  for (const Building& b : list) {
    int number = int(int64_t(b[0]) - kInteriorBase);
    auto [it, fresh] = stamps.try_emplace(number);
    Stamp& st = it->second;
    if (fresh) st.ok = Interior(number, st.bytes, st.side);
    if (!st.ok) continue;

    const int64_t x = b[1], z = b[2];
    bool onOverlay = false;
    // The centre cell alone decides whether the whole building counts as standing on the overlay.
    if (!grid->overlay.empty() && x >= 0 && z >= 0 && x < w && z < h) {
      size_t i = size_t(z * w + x);
      onOverlay = i < grid->overlay.size() && grid->overlay[i] != 0;
    }
    // Brings the angle down to a quarter turn in 0..270: -90 becomes 270, and 135 becomes 90.
    int rot = b[3] % 360;
    if (rot < 0) rot += 360;
    rot = rot / 90 * 90;

    const int s = st.side, half = s / 2;
    for (int i = 0; i < s; ++i) {
      for (int j = 0; j < s; ++j) {
        uint8_t g = st.bytes[size_t(i) * size_t(s) + size_t(j)];
        if (g == 255) continue;
        const int64_t dx = j - half, dz = i - half;
        int64_t tx, tz;
        switch (rot) {
          // A quarter turn sends offset (1, 0) to (0, 1).
          case 90:
            tx = x - dz;
            tz = z + dx;
            break;
          case 180:
            tx = x - dx;
            tz = z - dz;
            break;
          case 270:
            tx = x + dz;
            tz = z - dx;
            break;
          default:
            tx = x + dx;
            tz = z + dz;
            break;
        }
        // Without this test a column past the right edge would land in the next row.
        if (tx < 0 || tz < 0 || tx >= w || tz >= h) continue;
        grid->overrides[uint32_t(tz * w + tx)] = (onOverlay && g == 1) ? 8 : g;
      }
    }
  }

  // Runs after the last stamp and before publishing, since readers use the grid without the lock.
  grid->IndexOverrides();
  std::lock_guard lock(m.mutex);
  m.grids[map] = std::move(grid);
}

}  // namespace nav
