/*
 * Generates the vegetation meshes and their leaf atlas on the CPU, uploads both and draws them
 * instanced. Init needs rhi::g to be set and must run before Draw: it gives each kind, variant and
 * level its own vertex buffer, index buffer and geometry object. Draw then attaches the caller's
 * instance buffer to that geometry's second slot and issues one indexed draw.
 */
#include "render/world/Nature.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Log.h"
#include "render/world/NatureBuild.h"
#include "rhi/Device.h"

namespace render {

namespace {

// Slot 0 holds 3 + 3 + 3 + 2 + 1 floats and slot 1 three groups of 4. Both make 12 floats, the
// 48-byte strides below, so a changed record means changing both tables.
constexpr rhi::Attrib kAttribs[8] = {{0, 3, 0, 0},  {1, 3, 0, 12}, {2, 3, 0, 24}, {3, 2, 0, 36},
                                     {4, 1, 0, 44}, {5, 4, 1, 0},  {6, 4, 1, 16}, {7, 4, 1, 32}};
constexpr rhi::Slot kSlots[2] = {{48, 0}, {48, 1}};

std::uint32_t MakeAtlas() {
  rhi::TexDesc desc;
  desc.width = 1024;
  desc.height = 1024;
  desc.format = rhi::kFmtRGBA8;
  desc.minLinear = 1;
  desc.magLinear = 1;
  desc.mip = 2;
  desc.wrap = 1;
  desc.aniso = 8.0f;
  desc.compare = 0;
  desc.pixels = nullptr;
  desc.align = 4;
  std::vector<std::vector<std::uint8_t>> levels;
  {
    veg::Canvas canvas;
    veg::PaintAtlas(canvas);
    levels = veg::AtlasLevels(canvas, nullptr);
  }
  const std::uint32_t tex = rhi::g->CreateTexture(desc);
  if (!tex) return 0;  // no texture to fill: uploading to 0 would write into whatever is bound
  // Level i has side 1024 >> i, so the levels must come ordered from the largest down.
  int size = 1024;
  for (int i = 0; i < static_cast<int>(levels.size()); ++i, size /= 2)
    rhi::g->UpdateTexture(tex, i, size, size, levels[i].data(), 4);
  return tex;
}

Nature::Mesh Upload(veg::Builder& b) {
  rhi::Device& d = *rhi::g;
  Nature::Mesh m;
  // Vertices are 12 floats: position, normal, colour, uv and the sway weight (leaves add 10); the program sways a
  // vertex by at most 1.102 x weight x scale across the ground.
  for (std::size_t i = 0; i + 12 <= b.vertices.size(); i += 12) {
    const float* v = &b.vertices[i];
    // A leaf weight of 10.3 stands for 0.3; with the 10 left in, a leaf would push the radius out
    // by 11.5 more.
    const float w = v[11] > 5 ? v[11] - 10 : v[11];
    m.radius = std::max(m.radius, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) + 1.15f * std::fabs(w));
  }
  m.vbo = d.CreateBuffer(4 * b.vertices.size(), b.vertices.data(), rhi::Usage::Static);
  m.ibo = d.CreateBuffer(4 * b.indices.size(), b.indices.data(), rhi::Usage::Static);
  m.geo = d.CreateGeometry(kAttribs, 8, kSlots, 2);
  d.GeometryBuffer(m.geo, 0, m.vbo, 0);
  d.GeometryIndex(m.geo, m.ibo);
  m.count = static_cast<std::uint32_t>(b.indices.size());
  b = veg::Builder();
  return m;
}

}  // namespace

bool Nature::Init() {
  if (!rhi::g) return false;
  atlas = MakeAtlas();
  int nearCount = 0, farCount = 0;
  for (int kind = 0; kind < 7; ++kind)
    for (int variant = 0; variant < 3; ++variant) {
      const std::uint32_t seed = veg::PairSeed(kind, variant);
      const veg::PairParams params = veg::DrawPair(seed);
      for (int lod = 0; lod < 2; ++lod) {
        veg::Builder b;
        // Both levels are generated from the same seed and params, so the near and far mesh belong
        // to one plant.
        veg::Generate(b, kind, seed, lod, params);
        Mesh& m = meshes[kind][variant][lod] = Upload(b);
        (lod == 0 ? nearCount : farCount) += static_cast<int>(m.count / 3);
      }
    }
  nearTriangles = nearCount;
  core::Log("Nature: %d tree/rock/grass meshes, %d triangles near LOD, %d far LOD, leaf atlas %s", 42, nearCount,
            farCount, atlas ? "ok" : "missing");
  return atlas != 0;
}

void Nature::Draw(int kind, int variant, int lod, std::uint32_t buf, int first, int count) const {
  if (count < 1 || !rhi::g) return;
  if (kind < 0 || kind > 6 || lod < 0 || lod > 1 || variant < 0) return;
  // Variant 7 uses mesh 1. Negative variants had to be refused above because % keeps their sign.
  const Mesh& m = meshes[kind][variant % 3][lod];
  // Set on each call, since the geometry keeps only one instance source: record 10 starts at byte
  // 480.
  rhi::g->GeometryBuffer(m.geo, 1, buf, static_cast<std::uint32_t>(first) * 48u);
  rhi::g->BindGeometry(m.geo);
  rhi::g->DrawIndexedInstanced(rhi::Topology::Triangles, static_cast<int>(m.count), 0, count);
}

}  // namespace render
