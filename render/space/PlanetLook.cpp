/*
 * Gives each planet id a picture, a size scale and a generated globe. The look table is read from
 * disk on the first lookup and then shared by the scale and the picture choice. A globe starts as
 * a seed and sea level, becomes a subdivided icosphere that the generator raises and colours, and
 * is uploaded through the hull builder's vertex layout. Pictures are loaded by name and cached in
 * the view, and the shader is told which kind, if any, is bound.
 */
#include "render/space/PlanetLook.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "core/Log.h"
#include "gen/Planet.h"
#include "render/base/Shader.h"
#include "render/base/Texture.h"
#include "render/space/HullBuild.h"
#include "render/space/SpaceView.h"
#include "rhi/Device.h"

namespace render {

namespace planet {

namespace {

constexpr std::size_t kNameBytes = 24;

// False on a short read, even when some bytes did arrive.
bool ReadBytes(std::istream& in, char* out, std::size_t n) {
  in.read(out, static_cast<std::streamsize>(n));
  return static_cast<std::size_t>(in.gcount()) == n;
}

// Puts the bytes together low byte first, whatever the machine's own order, and leaves *v alone on
// failure.
bool ReadU32(std::istream& in, std::uint32_t* v) {
  unsigned char b[4];
  if (!ReadBytes(in, reinterpret_cast<char*>(b), 4)) return false;
  *v = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
       static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  return true;
}

// The vector must not be zero, as there is no check before the division.
Vec3 Unit(Vec3 v) {
  const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / l, v.y / l, v.z / l};
}

}  // namespace

float KindScale(int kind) {
  static constexpr float kScale[5] = {1.0f, 1.5f, 2.0f, 2.6f, 3.2f};
  return kScale[std::clamp(kind, 0, 4)];
}

// The name comes out of a data file and Map joins it into a path. Two dots are refused anywhere,
// so "a..b" fails too, while an empty name passes.
bool SafePictureName(const std::string& name) {
  return name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
}

void ReadLooks(std::istream& in, std::map<std::uint32_t, PlanetLookRecord>* looks) {
  char magic[4];
  if (!ReadBytes(in, magic, 4) || std::memcmp(magic, "PLK1", 4) != 0) return;
  std::uint32_t n = 0;
  // A record holds its name index in one byte. With at most 254 names, index 255 is always out of
  // range and so gives no picture.
  if (!ReadU32(in, &n) || n >= 255) return;
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < n; ++i) {
    char buf[kNameBytes + 1] = {};
    if (!ReadBytes(in, buf, kNameBytes)) return;
    names.emplace_back(buf);  // up to the first zero byte; a full name has the buffer's own terminator
  }
  std::uint32_t m = 0;
  if (!ReadU32(in, &m)) m = 0;
  for (std::uint32_t i = 0; i < m; ++i) {
    // Low byte first: 2A 01 00 00 02 07 00 00 is planet 298 with name 2 and a kind of 7 cut to 4.
    // The last two bytes are read but not used.
    unsigned char r[8];
    if (!ReadBytes(in, reinterpret_cast<char*>(r), 8)) break;
    const std::uint32_t id = static_cast<std::uint32_t>(r[0]) | static_cast<std::uint32_t>(r[1]) << 8 |
                             static_cast<std::uint32_t>(r[2]) << 16 | static_cast<std::uint32_t>(r[3]) << 24;
    PlanetLookRecord look;
    // An index past the names or a refused name leaves the picture empty, but the record still
    // counts for its kind.
    if (r[4] < n && SafePictureName(names[r[4]])) look.picture = names[r[4]];
    look.kind = std::min<int>(r[5], 4);
    (*looks)[id] = std::move(look);
  }
}

void ReadLooksBytes(const std::uint8_t* data, std::size_t size, std::map<std::uint32_t, PlanetLookRecord>* looks) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  ReadLooks(in, looks);
}

// The seed falls in 1..100000 and the sea level in 0.45..0.60. They come from hashes of different
// inputs, so the sea level is not tied to the seed. Changing a constant here changes the planets.
void SeedOf(std::uint32_t id, std::uint32_t viewSeed, float viewSea, std::uint32_t* seed, float* sea) {
  if (id == kGroundPlanet) {
    *seed = viewSeed;
    *sea = viewSea;
    return;
  }
  *seed = hull::Mix32(id) % 100000u + 1u;
  *sea = static_cast<float>(hull::Mix32(31u * id + 3039u) & 0xFFFFu) / 65535.0f * 0.15f + 0.45f;
}

// Each pass cuts every triangle into four and pushes the new points out to the sphere: 12 vertices
// become 42, then 162.
void Icosphere(int subdivisions, std::vector<Vec3>* verts, std::vector<std::uint32_t>* tris) {
  constexpr float p = 1.618034f;
  static constexpr float kCorner[12][3] = {{-1, p, 0},  {1, p, 0},  {-1, -p, 0}, {1, -p, 0}, {0, -1, p},  {0, 1, p},
                                           {0, -1, -p}, {0, 1, -p}, {p, 0, -1},  {p, 0, 1},  {-p, 0, -1}, {-p, 0, 1}};
  static constexpr std::uint32_t kFace[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                                 {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                                 {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                                 {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  verts->clear();
  for (const auto& c : kCorner) verts->push_back(Unit({c[0], c[1], c[2]}));
  tris->clear();
  for (const auto& t : kFace) tris->insert(tris->end(), {t[0], t[1], t[2]});
  std::unordered_map<std::uint64_t, std::uint32_t> cache;
  std::vector<std::uint32_t> next;
  for (int pass = 0; pass < subdivisions; ++pass) {
    cache.clear();
    cache.reserve(tris->size() / 2 + 1);  // each edge belongs to two triangles
    next.clear();
    next.reserve(tris->size() * 4);
    auto mid = [&](std::uint32_t a, std::uint32_t b) {
      // The smaller index goes in the high half, so both triangles of an edge find the same key
      // whichever way they run along it. That shared midpoint keeps the surface closed and the
      // vertex count down.
      const std::uint64_t key = static_cast<std::uint64_t>(std::min(a, b)) << 32 | std::max(a, b);
      // The stored index is that of the vertex about to be appended, so the push below must follow
      // before anything else is added.
      const auto [it, added] = cache.try_emplace(key, static_cast<std::uint32_t>(verts->size()));
      if (added) {
        const Vec3 u = (*verts)[a], v = (*verts)[b];
        verts->push_back(Unit({u.x + v.x, u.y + v.y, u.z + v.z}));
      }
      return it->second;
    };
    for (std::size_t t = 0; t + 2 < tris->size(); t += 3) {
      const std::uint32_t a = (*tris)[t], b = (*tris)[t + 1], c = (*tris)[t + 2];
      const std::uint32_t ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
      // Three corner triangles and the middle one, each in the turning direction of the parent, so
      // the winding survives all passes.
      next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
    }
    tris->swap(next);
  }
}

float Raise(float height, float sea, bool* water) {
  *water = height < sea;
  // Water stays at radius factor 1, which makes the sea a smooth sphere. Land at height 0.75 over
  // a sea of 0.5 gets 1.005.
  return *water ? 1.0f : 1.0f + 0.02f * (height - sea);
}

void BuildMesh(std::uint32_t seed, float sea, int subdivisions, float radius, std::vector<float>* verts,
               std::vector<std::uint32_t>* indices) {
  gen::PlanetParams params;
  params.seed = seed;
  params.seaLevel = sea;
  params.detail = 0.5f;
  params.cold = 0.5f;
  params.wet = 0.5f;
  params.shiftX = params.shiftZ = 0;
  const gen::Planet gp(params);
  std::vector<Vec3> unit;
  Icosphere(subdivisions, &unit, indices);
  verts->clear();
  verts->reserve(unit.size() * 11);
  for (const Vec3& d : unit) {
    // Rounding can carry d.y just past 1, where asin gives NaN, hence the clamp.
    const float lat = std::asin(std::clamp(d.y, -1.0f, 1.0f));
    float lon = std::atan2(d.z, d.x);
    // Moves atan2's range from -pi..pi to 0..2 pi: the direction (0, 0, -1) goes from -1.57 to
    // 4.71.
    if (lon < 0) lon += 6.2831855f;
    const gen::Sample s = gp.At(lon, lat);
    float rgb[3];
    gp.Color(s, 0, rgb);
    bool water = false;
    const float f = Raise(s.height, sea, &water) * radius;
    // The normal is the plain sphere direction, so raised land does not bend it. The sea flag
    // takes the place that hulls use for material.
    verts->insert(verts->end(),
                  {d.x * f, d.y * f, d.z * f, d.x, d.y, d.z, rgb[0], rgb[1], rgb[2], water ? 1.0f : 0.0f, 0.0f});
  }
}

}  // namespace planet

const PlanetLookRecord& PlanetLook(const std::string& dataDir, std::uint32_t id) {
  static bool read = false;
  static std::map<std::uint32_t, PlanetLookRecord> looks;
  static const PlanetLookRecord kDefault;
  if (!read) {
    // Set before the file is opened, so a missing file is not looked for again and all ids keep
    // the default. A different dataDir in a later call has no effect.
    read = true;
    std::ifstream in(dataDir + "planet_look.bin", std::ios::binary);
    if (in) planet::ReadLooks(in, &looks);
  }
  const auto it = looks.find(id);
  // Both results live in statics, and the map does not change after the first call, so callers may
  // hold on to the reference.
  return it != looks.end() ? it->second : kDefault;
}

float PlanetScale(const std::string& dataDir, std::uint32_t id) {
  return planet::KindScale(PlanetLook(dataDir, id).kind);
}

std::uint32_t SpaceView::Map(const std::string& name) {
  if (const auto it = pictureCache.find(name); it != pictureCache.end()) return it->second;
  std::uint32_t tex = 0;
  for (const char* ext : {".jpg", ".png"}) {
    const std::string path = dataDir + "space/" + name + ext;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
      std::fclose(f);
      tex = LoadTexture(path, true);
      break;  // a file that does not decode is not tried in the other format
    }
  }
  // A failure is cached as 0 as well, so a missing picture costs its file lookups only once per
  // name.
  pictureCache[name] = tex;
  return tex;
}

void SpaceView::PlanetMap(std::uint32_t planet) {
  rhi::Device& d = *rhi::g;
  int has = 0;
  // A picture under the planet's own number wins over the one in its look record.
  if (const std::uint32_t hw = Map("HW_" + std::to_string(planet))) {
    d.BindTexture(4, hw);
    has = 2;
  } else if (const PlanetLookRecord& look = PlanetLook(dataDir, planet); !look.picture.empty()) {
    if (const std::uint32_t tex = Map(look.picture)) {
      d.BindTexture(4, tex);
      // Names that begin with "MAP" are reported as 2, like the HW_ pictures, and others as 1; 0
      // means that nothing was bound.
      has = look.picture.rfind("MAP", 0) == 0 ? 2 : 1;
    }
  }
  d.SetInt(U(planetProgram, "uMap"), 4);
  d.SetInt(U(planetProgram, "uHasMap"), has);
}

void SpaceView::BuildPlanet(std::uint32_t planet) {
  orbitPlanet = planet;
  // Six passes give 40962 vertices and 81920 triangles.
  BuildPlanetInto(planet, 6, planetRadius, planetMesh);
}

void SpaceView::BuildPlanetInto(std::uint32_t planet, int subdivisions, float radius, Mesh& mesh) {
  std::uint32_t seed = 0;
  float sea = 0;
  // The parameter has the same name as the namespace; before "::" only the namespace is
  // considered, so the call still resolves.
  planet::SeedOf(planet, planetSeed, seaLevel, &seed, &sea);
  hull::B b;
  planet::BuildMesh(seed, sea, subdivisions, radius, &b.verts, &b.indices);
  // A zero geo marks a mesh that was not uploaded yet. Otherwise the old handles must be destroyed
  // here, because Upload overwrites them.
  if (mesh.geo) {
    rhi::Device& d = *rhi::g;
    d.DestroyBuffer(mesh.vbo);
    d.DestroyBuffer(mesh.ibo);
    d.DestroyGeometry(mesh.geo);
  }
  hull::Upload(b, &mesh.geo, &mesh.vbo, &mesh.ibo, &mesh.indexCount);
  core::Log("Space view: planet %#x drawn from seed %u (%zu vertices)", planet, seed, b.VertexCount());
}

}  // namespace render
