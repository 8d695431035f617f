#pragma once
// The wizard's preview body files (".ovm"): a small stored figure with per-vertex parts, read once per path.
//
// Little-endian: magic "OVM2" (or "OVM1", the same without part bytes), vertex count V (below 65536), triangle
// count T (below 200000), the figure height (float), V x 6 floats (position, normal; y up), V part bytes (0 to 6,
// OVM2 only), T x 3 u16 vertex indices (each below V).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ui {

struct PreviewBody {
  std::vector<float> verts;         // 6 floats a vertex: x, y, z, nx, ny, nz
  std::vector<std::uint8_t> parts;  // a part a vertex
  std::vector<std::uint16_t> tris;  // 3 indices a triangle
  float height = 0;
  bool Empty() const { return tris.empty(); }
  std::size_t VertexCount() const { return parts.size(); }
};

inline constexpr std::uint32_t kPreviewMaxVerts = 65536;  // exclusive
inline constexpr std::uint32_t kPreviewMaxTris = 200000;  // exclusive
inline constexpr int kPreviewParts = 7;

// Decodes a whole file's bytes; false (and `out` empty) when anything is out of bounds, short, not finite or the
// height is not above 0.
bool ReadPreviewBody(const std::uint8_t* data, std::size_t size, PreviewBody& out);
// Reads the file at path; false and empty when it does not open or does not decode.
bool LoadPreviewBody(const std::string& path, PreviewBody& out);

}  // namespace ui
