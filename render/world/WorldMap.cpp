// Ground maps: the "HMP1" file with its object list, colour picture and ground set, the
// building pads, and the height queries.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/Log.h"
#include "render/base/Texture.h"
#include "render/world/TextScan.h"
#include "render/world/WorldFiles.h"
#include "render/world/WorldView.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>

namespace render {

float g_seaH = 250;

namespace {

std::uint32_t Le32(const std::uint8_t* p) {
  // The top byte is made unsigned before the shift, because 0x80 << 24 does not fit a signed int.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Index 0..n-1 of coordinate v, clamped as a float first (NaN counts as 0).
int Clamped(float v, int n) {
  if (!(v > 0)) return 0;
  if (v >= static_cast<float>(n - 1)) return n - 1;
  return static_cast<int>(v);
}

bool CanOpen(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// With e0 above e1 the curve falls instead of rising, which DeckFloorY relies on: Smooth(1.6,
// 1.48, r) is 0 beyond 1.6 and 1 within 1.48. Equal edges would divide by zero.
float Smooth(float e0, float e1, float r) {
  float s = (r - e0) / (e1 - e0);
  s = std::clamp(s, 0.0f, 1.0f);
  return s * s * (3 - 2 * s);
}

}  // namespace

// A 16-byte header, then two bytes of height and two of tile for each cell. The 64-bit factor
// comes first so that large sides cannot overflow; 512 x 512 needs 1048592 bytes.
std::uint64_t GroundMapBytes(std::uint32_t w, std::uint32_t h) { return 16 + std::uint64_t{4} * w * h; }

// On failure out is left as it was. The limit on the sides also bounds what later code allocates.
bool ReadMapHeader(const std::uint8_t* data, std::size_t size, GroundMap& out) {
  if (!data || size < 16 || std::memcmp(data, "HMP1", 4) != 0) return false;
  const std::uint32_t w = Le32(data + 4), h = Le32(data + 8);
  if (w == 0 || h == 0 || w > kMaxMapSide || h > kMaxMapSide) return false;
  out.w = w;
  out.h = h;
  out.sea = Le32(data + 12);
  return true;
}

// The file holds all heights first and all tiles after them, row by row. On kShort the header
// fields of out are already new while both arrays are empty; bytes past the needed size are
// ignored.
MapRead ReadGroundMap(const std::uint8_t* data, std::size_t size, GroundMap& out) {
  out.heights.clear();
  out.tiles.clear();
  if (!ReadMapHeader(data, size, out)) return MapRead::kBadHeader;
  if (size < GroundMapBytes(out.w, out.h)) return MapRead::kShort;
  const std::size_t n = static_cast<std::size_t>(out.w) * out.h;
  out.heights.resize(n);
  out.tiles.resize(n);
  const std::uint8_t* p = data + 16;
  for (std::size_t i = 0; i < n; ++i) out.heights[i] = Le16(p + 2 * i);
  p += 2 * n;
  for (std::size_t i = 0; i < n; ++i) out.tiles[i] = Le16(p + 2 * i);
  return MapRead::kOk;
}

// Code 1 means level 0, any other code below 1000 gives the standard 250, and from 1000 on the
// code is the level itself, so 1200 gives 1200.
float SeaLevel(std::uint32_t code) {
  if (code == 1) return 0;
  if (code < 1000) return 250;
  return static_cast<float>(code);
}

std::vector<WorldView::MapObj> ReadMapObjects(const std::uint8_t* data, std::size_t size) {
  std::vector<WorldView::MapObj> out;
  if (!data) return out;
  out.reserve(size / 8);
  // An incomplete record at the end is dropped: 20 bytes give two objects.
  for (std::size_t off = 0; off + 8 <= size; off += 8) {
    WorldView::MapObj o;
    o.x = Le16(data + off);
    o.z = Le16(data + off + 2);
    o.type = Le16(data + off + 4);
    o.unused = data[off + 6];
    o.rot = data[off + 7];
    out.push_back(o);
  }
  return out;
}

// Only the file name after the last slash of either kind counts. Without a number after "map", or
// with 0, the id is untouched, so LoadMap keeps the previous mapId.
bool MapNumber(const std::string& path, std::uint32_t* id) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.compare(0, 3, "map") != 0) return false;
  TextScan s(name.substr(3));
  std::uint32_t n = 0;
  if (!s.UInt(n) || n == 0) return false;
  *id = n;
  return true;
}

std::vector<GroundSetLine> ReadGroundSets(const std::string& text) {
  std::vector<GroundSetLine> out;
  TextScan s(text);
  for (;;) {
    GroundSetLine line;
    int unused = 0;
    // The third value is read only to keep the scan in step. The first triple that does not parse
    // ends the list, and those before it are kept.
    if (!s.Int(line.map) || !s.Word(line.set, 15) || !s.Int(unused)) break;
    out.push_back(std::move(line));
  }
  return out;
}

// Only a failed open returns false, and it leaves the output alone; a read error later ends the
// text early but still returns true.
bool ReadTextFile(const std::string& path, std::string* out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out->clear();
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
  std::fclose(f);
  return true;
}

// A missing file or a bad header leaves the loaded map as it was. A good header on a file that is
// too short has already cleared heights and tiles, so false is returned with no ground, and the
// height queries give 0 until another load succeeds.
bool WorldView::LoadMap(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    core::Log("Map not found: %s", path.c_str());
    return false;
  }
  std::uint8_t head[16];
  GroundMap map;
  const std::size_t got = std::fread(head, 1, sizeof head, f);
  if (!ReadMapHeader(head, got, map)) {
    std::fclose(f);
    return false;
  }
  mapW = static_cast<int>(map.w);
  mapH = static_cast<int>(map.h);
  heights.clear();
  tiles.clear();

  // Nothing is allocated before the file is known to hold both arrays.
  const std::uint64_t need = GroundMapBytes(map.w, map.h);
  std::vector<std::uint8_t> data;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long end = std::ftell(f);
    if (end >= 0 && static_cast<std::uint64_t>(end) >= need && std::fseek(f, 0, SEEK_SET) == 0) {
      data.resize(static_cast<std::size_t>(need));
      // Cut down to what was really read, so that a failed read shows up as a short map in
      // ReadGroundMap.
      data.resize(std::fread(data.data(), 1, data.size(), f));
    }
  }
  std::fclose(f);
  if (ReadGroundMap(data.data(), data.size(), map) != MapRead::kOk) return false;
  heights = std::move(map.heights);
  tiles = std::move(map.tiles);
  g_seaH = SeaLevel(map.sea);

  mapColours.clear();
  mapObjects.clear();
  props.clear();
  buckets.clear();
  for (int& n : grassCount) n = 0;

  // Drops a five-character extension to form the names of the object list and the colour picture
  // beside the map.
  const std::string base = path.size() >= 5 ? path.substr(0, path.size() - 5) : std::string();
  if (std::FILE* o = std::fopen((base + "_obj.bin").c_str(), "rb")) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, o)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(o);
    mapObjects = ReadMapObjects(bytes.data(), bytes.size());
  }

  // The colour picture counts only at exactly one pixel per tile; its size is read first.
  const std::string colPath = base + "_col.jpg";
  int cw = 0, ch = 0, comp = 0;
  if (stbi_info(colPath.c_str(), &cw, &ch, &comp) && cw == mapW && ch == mapH) {
    stbi_uc* px = stbi_load(colPath.c_str(), &cw, &ch, &comp, 3);
    if (px && cw == mapW && ch == mapH)
      mapColours.assign(px, px + static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch) * 3);
    stbi_image_free(px);
  }
  core::Log("Ground colours %s, sea level %.0f", mapColours.empty() ? "none" : "ok", g_seaH);
  core::Log("Map loaded: %dx%d tiles from %s", mapW, mapH, path.c_str());

  std::uint32_t id = 0;
  // Has to come before the ground set is chosen, since that looks for mapId.
  if (MapNumber(path, &id)) mapId = id;

  deckMode = false;
  builtLevel = -1;
  terrainCentre = Centre();
  farCentre = Centre();
  propsCentre = Centre();
  grassCentre = Centre();
  sampleCache.clear();
  sampleHave.clear();
  heightsDirty = true;

  // Ground set: the last line naming this map decides; the set already held loads nothing.
  const std::size_t cut = path.rfind("maps/");
  const std::string root = cut == std::string::npos ? path : path.substr(0, cut);
  std::string table;
  if (ReadTextFile(root + "ground/maps.txt", &table)) {
    const std::string* pick = nullptr;
    const std::vector<GroundSetLine> lines = ReadGroundSets(table);
    for (const GroundSetLine& l : lines)
      if (static_cast<std::uint32_t>(l.map) == mapId) pick = &l.set;
    if (pick && *pick != groundSet) {
      groundSet = *pick;
      const std::string stem = root + "ground/" + groundSet;
      for (int d = 1; d <= 5; ++d) {
        const std::string sheet = stem + "_p" + std::to_string(d) + ".png";
        // Each of the five extra sheets is optional, and a missing one leaves 0 in its slot, so no
        // sheet of the former set lingers.
        groundTexP[d - 1] = CanOpen(sheet) ? LoadTexture(sheet, true) : 0;
      }
      groundTex = LoadTexture(stem + ".png", true);
    }
  }

  // The heights are fresh from the file, so the pads must be made again.
  padsApplied = false;
  ApplyPads();
  return true;
}

// Levels the ground under each landmark and eases it into the land around. The flag is set only
// once both landmarks and heights exist, so a call that comes too early can be repeated.
void WorldView::ApplyPads() {
  if (padsApplied || landmarks.empty() || heights.empty()) return;
  padsApplied = true;
  const int w = mapW, h = mapH;
  // Pad levels are read from this copy, so one landmark's pad does not change the level of the
  // next. Where pads overlap the later one wins, as the ATM does over the Bank at x 190 to 192, z
  // 156.
  const std::vector<std::uint16_t> before = heights;
  std::vector<std::uint8_t> flat(heights.size(), 0);
  std::vector<std::uint16_t> pad(landmarks.size(), 0);

  // Inclusive tile range [lo, hi] of [a, b] within 0..n-1; false when empty (or not a number).
  auto range = [](float a, float b, int n, int* lo, int* hi) {
    if (!(a <= b)) return false;
    const float fa = std::max(0.0f, std::floor(a));
    const float fb = std::min(static_cast<float>(n - 1), std::floor(b));
    if (!(fa <= fb)) return false;
    *lo = static_cast<int>(fa);
    *hi = static_cast<int>(fb);
    return true;
  };

  for (std::size_t k = 0; k < landmarks.size(); ++k) {
    const Landmark& l = landmarks[k];
    pad[k] = before[static_cast<std::size_t>(Clamped(l.z, h)) * w + Clamped(l.x, w)];
    int x0, x1, z0, z1;
    if (!range(l.minX - 1, l.maxX + 1, w, &x0, &x1) || !range(l.minZ - 1, l.maxZ + 1, h, &z0, &z1)) continue;
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        heights[static_cast<std::size_t>(z) * w + x] = pad[k];
        flat[static_cast<std::size_t>(z) * w + x] = 1;
      }
  }

  // The second pass waits until all pads are marked, so blending cannot disturb a neighbour's flat
  // ground. The margin of 5 is the pad's 1 tile plus 4 of slope.
  int blended = 0;
  for (std::size_t k = 0; k < landmarks.size(); ++k) {
    const Landmark& l = landmarks[k];
    int x0, x1, z0, z1;
    if (!range(l.minX - 5, l.maxX + 5, w, &x0, &x1) || !range(l.minZ - 5, l.maxZ + 5, h, &z0, &z1)) continue;
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        const std::size_t i = static_cast<std::size_t>(z) * w + x;
        if (flat[i]) continue;
        const float cx = x + 0.5f, cz = z + 0.5f;
        const float dx = std::max({cx - (l.maxX + 1), (l.minX - 1) - cx, 0.0f});
        const float dz = std::max({cz - (l.maxZ + 1), (l.minZ - 1) - cz, 0.0f});
        const float d = std::sqrt(dx * dx + dz * dz);
        if (!(d < 4)) continue;
        // The weight runs from 0 at the pad to 1 at 4 tiles. With a pad at 300, ground at 500 and
        // d = 2, t is 0.5, the weight 0.5 and the new height 400.
        const float t = d * 0.25f;
        const float v = std::round((static_cast<float>(heights[i]) - pad[k]) * t * t * (3 - 2 * t) + pad[k]);
        heights[i] = static_cast<std::uint16_t>(std::clamp(v, 0.0f, 65535.0f));
        ++blended;
      }
  }

  // Terrain, props and grass were placed for the old heights, so their centres are reset.
  terrainCentre = Centre();
  propsCentre = Centre();
  grassCentre = Centre();
  heightsDirty = true;
  core::Log("Building pads: %zu flattened, %d blend tiles", landmarks.size(), blended);
}

// Gives the raw stored height of one tile, a hundred times the scale of CornerH and MeshHeight.
float WorldView::HeightAt(float x, float z) const {
  if (deckMode || heights.empty()) return 0;
  const int tx = Clamped(std::floor(x), mapW), tz = Clamped(std::floor(z), mapH);
  return heights[static_cast<std::size_t>(tz) * mapW + tx];
}

float WorldView::CornerH(int x, int z) const {
  if (deckMode || heights.empty()) return 0;
  auto at = [this](int cx, int cz) {
    cx = std::clamp(cx, 0, mapW - 1);
    cz = std::clamp(cz, 0, mapH - 1);
    return heights[static_cast<std::size_t>(cz) * mapW + cx] * 0.01f;
  };
  if (!planet) return at(x, z);
  const float edges = at(x - 1, z) + at(x + 1, z) + at(x, z - 1) + at(x, z + 1);
  const float corners = at(x - 1, z - 1) + at(x + 1, z - 1) + at(x - 1, z + 1) + at(x + 1, z + 1);
  // The weights 1/2, 4/12 and 4/24 add up to 1, so level ground keeps its height, while a lone
  // tile of height 6 on ground at 0 drops to 3.
  return at(x, z) / 2 + edges / 12 + corners / 24;
}

float WorldView::MeshHeight(float x, float z) {
  if (deckMode) return DeckFloorY(x, z);
  if (heights.empty()) return 0;
  // Beyond the border ring the corners repeat, so the height no longer changes there.
  auto keep = [](float v, int n) { return v > -1 ? std::min(v, static_cast<float>(n)) : -1.0f; };
  x = keep(x, mapW);
  z = keep(z, mapH);
  const float ef = std::floor(x), ff = std::floor(z);
  const int e = static_cast<int>(ef), f = static_cast<int>(ff);
  const float fx = x - ef, fz = z - ff;
  // A cell is two triangles split from (e + 1, f) to (e, f + 1), and this is the one at corner (e,
  // f). With heights 1 there, 2 at e + 1 and 3 at f + 1, the point fx = 0.25, fz = 0.5 gives 1 +
  // 0.25 + 1 = 2.25.
  if (fx + fz <= 1) {
    const float c = CornerH(e, f);
    return c + (CornerH(e + 1, f) - c) * fx + (CornerH(e, f + 1) - c) * fz;
  }
  const float c = CornerH(e + 1, f + 1);
  return c + (CornerH(e, f + 1) - c) * (1 - fx) + (CornerH(e + 1, f) - c) * (1 - fz);
}

float WorldView::DeckFloorY(float x, float z) {
  if (!padOn || !deckMode || padLevel != deckLevel || RealDeck()) return 0;
  const float dx = std::fabs(x - padX), dz = std::fabs(z - padZ);
  // The largest of the two axis distances and the diagonal one makes the pad a regular octagon.
  const float r = std::max({(dx + dz) * 0.70710677f, dx, dz});
  // Two steps of 0.18 with short ramps: 0 beyond 2.3, 0.18 between 2.18 and 1.6, and 0.36 within
  // 1.48.
  return 0.18f * Smooth(1.6f, 1.48f, r) + 0.18f * Smooth(2.3f, 2.18f, r);
}

}  // namespace render
