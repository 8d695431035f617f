// The deck mesh builder and the kit models it places.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "core/Log.h"
#include "render/decks/DeckBuild.h"

namespace render::deck {

namespace {

// Appends boxes, sloped panels and kit models to one growing mesh of 11-float vertices and
// triangle indices, and reads the kits themselves. The box and panel builders end in quad, while
// kit copies a model's vertices directly; both take the current vertex count as index base before
// they append. LoadKit reads a file once, has ReadKit check and decode it, and keeps the outcome,
// failures included, for the rest of the run.
Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Assembles the value byte by byte, low byte first, so the data needs no alignment and the host's
// byte order does not matter.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
// Copying the bits with memcpy avoids reading an integer through a float pointer, which the
// language does not allow.
float F32(const std::uint8_t* p) {
  const std::uint32_t u = U32(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// A plain decimal number at *s (digits, optionally a point and more digits); false when none.
bool Number(const char*& s, float* out) {
  const char* p = s;
  double v = 0;
  bool any = false;
  while (*p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0'), any = true;
  if (*p == '.') {
    ++p;
    double scale = 0.1;
    while (*p >= '0' && *p <= '9') v += (*p++ - '0') * scale, scale *= 0.1, any = true;
  }
  // A lone point is no number, and on failure s stays where it was. Signs and exponents are not
  // read; "9p23" gives 9 and leaves s at the p.
  if (!any) return false;
  *out = static_cast<float>(v);
  s = p;
  return true;
}

void Push(float* f, Vec3 p, Vec3 n, const float* c, float material, float param) {
  f[0] = p.x, f[1] = p.y, f[2] = p.z, f[3] = n.x, f[4] = n.y, f[5] = n.z;
  f[6] = c[0], f[7] = c[1], f[8] = c[2], f[9] = material, f[10] = param;
}

}  // namespace

// p0 and p3 are opposite corners, so the triangles share the edge from p1 to p2: with base 8 the
// indices are 8, 10, 9 and 9, 10, 11. Every quad has its own four vertices, which keeps edges
// between faces hard. The corner order is taken as given.
void DeckMesh::quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 normal, const float* colour, float material, float param) {
  const auto base = static_cast<std::uint32_t>(VertexCount());
  const std::size_t at = verts.size();
  verts.resize(at + 44);
  float* f = verts.data() + at;
  Push(f, p0, normal, colour, material, param);
  Push(f + 11, p1, normal, colour, material, param);
  Push(f + 22, p2, normal, colour, material, param);
  Push(f + 33, p3, normal, colour, material, param);
  const std::size_t k = indices.size();
  indices.resize(k + 6);
  std::uint32_t* i = indices.data() + k;
  i[0] = base, i[1] = base + 2, i[2] = base + 1, i[3] = base + 1, i[4] = base + 2, i[5] = base + 3;
}

void DeckMesh::Faced(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 normal, const float* colour, float material,
                     float param) {
  // The cross product follows the winding of quad's first triangle. If it points against the
  // normal, swapping p1 and p2 turns both triangles round while p0 and p3 stay opposite, so the
  // shape is unchanged.
  if (Dot(Cross(Sub(p2, p0), Sub(p1, p0)), normal) < 0)
    quad(p0, p2, p1, p3, normal, colour, material, param);
  else
    quad(p0, p1, p2, p3, normal, colour, material, param);
}

void DeckMesh::obox(float cx, float cz, float fx, float fz, float s0, float s1, float y0, float y1, float t0, float t1,
                    const float* colour, float material, float param, int screenFace) {
  const float sx = fz, sz = -fx;
  // Maps box coordinates to the world. Facing (1, 0) makes the side axis (0, -1), so s = 0.5 lands
  // at cz - 0.5. The facing must have length 1, or the box is scaled along with it.
  auto at = [&](float s, float t, float y) { return Vec3{cx + s * sx + t * fx, y, cz + s * sz + t * fz}; };
  const float top = screenFace == 0 ? 9.0f : material, front = screenFace == 1 ? 9.0f : material;
  quad(at(s0, t0, y1), at(s1, t0, y1), at(s0, t1, y1), at(s1, t1, y1), {0, 1, 0}, colour, top, param);
  quad(at(s0, t1, y0), at(s1, t1, y0), at(s0, t1, y1), at(s1, t1, y1), {fx, 0, fz}, colour, front, param);
  quad(at(s1, t0, y0), at(s0, t0, y0), at(s1, t0, y1), at(s0, t0, y1), {-fx, 0, -fz}, colour, material, param);
  quad(at(s1, t1, y0), at(s1, t0, y0), at(s1, t1, y1), at(s1, t0, y1), {sx, 0, sz}, colour, material, param);
  quad(at(s0, t0, y0), at(s0, t1, y0), at(s0, t0, y1), at(s0, t1, y1), {-sx, 0, -sz}, colour, material, param);
}

void DeckMesh::slant(float cx, float cz, float fx, float fz, float s0, float s1, float t0, float yAtT0, float t1,
                     float yAtT1, const float* colour, float material, float param) {
  const float sx = fz, sz = -fx;
  auto at = [&](float s, float t, float y) { return Vec3{cx + s * sx + t * fx, y, cz + s * sz + t * fz}; };
  const Vec3 p0 = at(s0, t1, yAtT1), p1 = at(s1, t1, yAtT1), p2 = at(s0, t0, yAtT0), p3 = at(s1, t0, yAtT0);
  // The normal comes from the panel's own edges and is turned upward if needed. A panel from t
  // 0.26, y 0.8 to t -0.2, y 1.05 gets about 0.48 forward and 0.88 up. A panel without area keeps
  // a zero normal instead of dividing by zero.
  Vec3 n = Cross(Sub(p2, p0), Sub(p1, p0));
  const float len = std::sqrt(Dot(n, n));
  if (len > 0) n = {n.x / len, n.y / len, n.z / len};
  if (n.y < 0) n = {-n.x, -n.y, -n.z};
  quad(p0, p1, p2, p3, n, colour, material, param);
}

// Positions and normals turn by the same frame, without scaling. Facing (1, 0), the kit point (0,
// 1, 2) lands at (cx + 2, 1, cz). Kit indices count from 0, so each is shifted by the vertices
// already in the mesh.
void DeckMesh::kit(const KitMesh& kitMesh, float cx, float cz, float fx, float fz, float defaultParam) {
  const auto base = static_cast<std::uint32_t>(VertexCount());
  const std::size_t n = kitMesh.verts.size() / 11;
  verts.reserve(verts.size() + n * 11);
  for (std::size_t i = 0; i < n; ++i) {
    const float* k = &kitMesh.verts[i * 11];
    const float f[11] = {cx + k[0] * fz + k[2] * fx,
                         k[1],
                         cz - k[0] * fx + k[2] * fz,
                         k[3] * fz + k[5] * fx,
                         k[4],
                         -k[3] * fx + k[5] * fz,
                         k[6],
                         k[7],
                         k[8],
                         k[9],
                         k[10] < 0 ? defaultParam : k[10]};
    verts.insert(verts.end(), f, f + 11);
  }
  for (std::uint32_t i : kitMesh.indices) indices.push_back(base + i);
}

// Sets the defaults first, so a name that stops parsing keeps what was read so far: "m9" gives 9
// and 0, "m9p23" gives 9 and 23, "m4pS" gives 4 and -1. That -1 is what DeckMesh::kit later
// replaces with the caller's default. The name must end in a zero byte.
void KitMaterial(const char* name, float* material, float* param) {
  *material = 4;
  *param = 0;
  if (name[0] != 'm') return;
  const char* s = name + 1;
  float m = 0;
  if (!Number(s, &m)) return;
  *material = m;
  if (*s != 'p') return;
  ++s;
  float p = 0;
  if (*s == 'S')
    *param = -1;
  else if (Number(s, &p))
    *param = p;
}

// Walks the parts one after another behind a 32-byte head. The kit is gathered locally and moved
// out only at the end, so a failure leaves out untouched. Zero parts give an empty kit and true.
bool ReadKit(const std::uint8_t* data, std::size_t size, KitMesh* out) {
  if (!data || size < 32 || std::memcmp(data, "VLM2", 4) != 0) return false;
  KitMesh kit;
  const std::uint32_t parts = U32(data + 4);
  std::uint64_t off = 32;
  for (std::uint32_t part = 0; part < parts; ++part) {
    if (off + 100 > size) return false;
    const std::uint8_t* h = data + off;
    // One byte more than the field, so a name filling all 64 bytes is still terminated.
    char name[65] = {};
    std::memcpy(name, h, 64);
    const float r = F32(h + 64), g = F32(h + 68), b = F32(h + 72);
    const std::uint64_t nv = U32(h + 92), ni = U32(h + 96);
    // The sums are 64-bit because 32 times a 32-bit count can exceed 32 bits. A first part with 4
    // vertices and 6 indices has them at 132 and 260 and ends at 284. The end is checked before
    // any of it is read.
    const std::uint64_t vertsAt = off + 100, indicesAt = vertsAt + 32 * nv, end = indicesAt + 4 * ni;
    if (end > size) return false;
    float material = 4, param = 0;
    KitMaterial(name, &material, &param);
    // Screens with a param of 20 or more carry their texture coordinates in the red and green
    // slots. The part's own red and green are packed into blue: red 0.3 and green 0.4 give 40.3.
    const bool screen = material > 8.5f && material < 9.5f && param > 19.5f;
    const float screenB = std::round(g * 10) * 10 + r;
    const auto base = static_cast<std::uint32_t>(kit.verts.size() / 11);
    for (std::uint64_t i = 0; i < nv; ++i) {
      const std::uint8_t* p = data + vertsAt + 32 * i;
      const float u = F32(p + 24), v = F32(p + 28);
      const float f[11] = {F32(p),         F32(p + 4),     F32(p + 8),           F32(p + 12), F32(p + 16), F32(p + 20),
                           screen ? u : r, screen ? v : g, screen ? screenB : b, material,    param};
      kit.verts.insert(kit.verts.end(), f, f + 11);
    }
    for (std::uint64_t i = 0; i < ni; ++i) {
      const std::uint32_t k = U32(data + indicesAt + 4 * i);
      if (k >= nv) return false;  // an index past its part's vertices: no kit
      kit.indices.push_back(base + k);
    }
    off = end;
  }
  *out = std::move(kit);
  return true;
}

// The map owns the kits and entries are never removed, so returned pointers stay valid. A failure
// is stored as null under the path, so a file that appears later is not picked up until the
// program restarts.
const KitMesh* LoadKit(const std::string& path) {
  static std::map<std::string, std::unique_ptr<KitMesh>> g_kits;
  const auto found = g_kits.find(path);
  if (found != g_kits.end()) return found->second.get();
  std::unique_ptr<KitMesh> kit;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> chunk(64 * 1024);
    std::size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0)
      bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
    std::fclose(f);
    auto read = std::make_unique<KitMesh>();
    // An empty file may hand over a null pointer here, which ReadKit turns down.
    if (ReadKit(bytes.data(), bytes.size(), read.get())) kit = std::move(read);
  }
  if (kit)
    core::Log("Kit %s: %zu verts, %zu tris", path.c_str(), kit->verts.size() / 11, kit->indices.size() / 3);
  else
    core::Log("Kit model missing: %s (procedural fallback)", path.c_str());
  return g_kits.emplace(path, std::move(kit)).first->second.get();
}

}  // namespace render::deck
