// The hull mesh builder: lofted rings with their caps, and the upload into device buffers.
#include <cmath>

#include "render/space/HullBuild.h"
#include "rhi/Device.h"

namespace render::hull {

namespace {

Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// Unit length when the vector has a length, else as it is.
Vec3 Unit(Vec3 v) {
  const float q = v.x * v.x + v.y * v.y + v.z * v.z;
  if (q <= 0) return v;
  const float s = 1.0f / std::sqrt(q);
  return {v.x * s, v.y * s, v.z * s};
}

}  // namespace

// The order and count of these floats must match the attributes and stride in Upload, and
// planet::BuildMesh writes the same layout by hand.
void B::Vertex(Vec3 p, Vec3 n, Vec3 colour, float material, float window) {
  verts.insert(verts.end(), {p.x, p.y, p.z, n.x, n.y, n.z, colour.x, colour.y, colour.z, material, window});
}

void B::Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) { indices.insert(indices.end(), {a, b, c}); }

// Each ring must have as many points as the first, in matching order, since point i of one ring is
// joined to point i of the next. Points that run counterclockwise seen from +z, on rings that
// advance toward +z, give outward normals.
void B::Loft(const std::vector<Ring>& rings, Vec3 colour, float material, bool capFirst, bool capLast,
             float capMaterial) {
  const std::size_t nr = rings.size();
  if (nr == 0 || rings[0].empty()) return;
  const std::size_t np = rings[0].size();
  // Indices are absolute, so they start after the vertices that earlier parts left in the builder.
  const std::uint32_t base = static_cast<std::uint32_t>(VertexCount());
  for (std::size_t g = 0; g < nr; ++g) {
    // The first and last ring stand in for their own missing neighbour, so the slope there is
    // taken from one side only.
    const Ring& next = rings[g + 1 < nr ? g + 1 : nr - 1];
    const Ring& prev = rings[g > 0 ? g - 1 : 0];
    for (std::size_t i = 0; i < np; ++i) {
      const Vec3 a = Sub(rings[g][(i + 1) % np], rings[g][(i + np - 1) % np]);
      const Vec3 b = Sub(next[i], prev[i]);
      Vertex(rings[g][i], Unit(Cross(a, b)), colour, material, 0);
    }
  }
  if (nr >= 2) {
    for (std::size_t l = 0; l + 1 < nr; ++l)
      for (std::size_t i = 0; i < np; ++i) {
        // The ring closes without a doubled seam point: with np = 20 and l = 0, point 19 joins
        // point 0, and its quad is base + 19, + 39, + 0 and + 20.
        const std::size_t j = (i + 1) % np;
        const auto a = static_cast<std::uint32_t>(base + l * np + i), b = static_cast<std::uint32_t>(a + np);
        const auto c = static_cast<std::uint32_t>(base + l * np + j), d = static_cast<std::uint32_t>(c + np);
        Tri(a, b, c);
        Tri(c, b, d);
      }
  }
  // A cap gets its own copies of the ring's points, because they carry one flat normal and
  // capMaterial while the side vertices keep theirs.
  auto cap = [&](std::size_t k, Vec3 dir) {
    Vec3 centre;
    for (const Vec3& p : rings[k]) {
      centre.x += p.x;
      centre.y += p.y;
      centre.z += p.z;
    }
    const float inv = 1.0f / static_cast<float>(np);
    centre = {centre.x * inv, centre.y * inv, centre.z * inv};
    dir = Unit(dir);
    const auto c = static_cast<std::uint32_t>(VertexCount());
    Vertex(centre, dir, colour, capMaterial, 0);
    for (const Vec3& p : rings[k]) Vertex(p, dir, colour, capMaterial, 0);
    for (std::size_t i = 0; i < np; ++i)
      Tri(c, static_cast<std::uint32_t>(c + 1 + i), static_cast<std::uint32_t>(c + 1 + (i + 1) % np));
  };
  // Caps need a neighbouring ring for their direction.
  if (nr >= 2 && capFirst) cap(0, Sub(rings[0][0], rings[1][0]));
  if (nr >= 2 && capLast) cap(nr - 1, Sub(rings[nr - 1][0], rings[nr - 2][0]));
}

// Overwrites the handles without releasing what they held, so a caller that rebuilds a mesh
// destroys the old ones first.
void Upload(const B& b, std::uint32_t* geo, std::uint32_t* vbo, std::uint32_t* ibo, int* indexCount) {
  rhi::Device& d = *rhi::g;
  *vbo = d.CreateBuffer(b.verts.size() * sizeof(float), b.verts.data(), rhi::Usage::Static);
  *ibo = d.CreateBuffer(b.indices.size() * sizeof(std::uint32_t), b.indices.data(), rhi::Usage::Static);
  const rhi::Attrib attribs[4] = {{0, 3, 0, 0}, {1, 3, 0, 12}, {2, 3, 0, 24}, {3, 2, 0, 36}};
  // 11 floats of 4 bytes make 44; the last attribute starts at 36 and holds material and window.
  const rhi::Slot slot{44, 0};
  *geo = d.CreateGeometry(attribs, 4, &slot, 1);
  d.GeometryBuffer(*geo, 0, *vbo, 0);
  d.GeometryIndex(*geo, *ibo);
  *indexCount = static_cast<int>(b.indices.size());
}

}  // namespace render::hull
