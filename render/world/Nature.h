#pragma once
// The vegetation library: 7 kinds x 3 variants x 2 levels of detail of generated plants and
// rocks and the painted leaf atlas, drawn instanced by the world programs "nature" and
// "nature shadow". Instance records are 12 floats: position and scale, yaw and sway time, tint.
#include <cstdint>

namespace render {

struct Nature {
  struct Mesh {
    std::uint32_t geo = 0, vbo = 0, ibo = 0, count = 0;  // count: indices
    float radius = 0;  // reach of any vertex from the instance origin at scale 1, wind sway included
  };

  Mesh meshes[7][3][2] = {};  // [kind][variant][level], level 0 near
  std::uint32_t atlas = 0;    // leaf atlas texture, 0 when it could not be created
  int nearTriangles = 0;      // triangles of all level-0 meshes

  // Paints and uploads the atlas and builds all 42 meshes; false when the atlas is missing.
  bool Init();
  // One instanced draw of mesh (kind, variant mod 3, lod) with count instance records of buf
  // from record first on. Nothing for count < 1 or a kind, level or variant out of range.
  void Draw(int kind, int variant, int lod, std::uint32_t buf, int first, int count) const;
};

}  // namespace render
