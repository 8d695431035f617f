// The stored body reader ("SKB2") on any bytes: a body it accepts holds exactly the sizes its header names, every
// index below the vertex count and every bone index within 0..B-1.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "render/people/StoredBody.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  render::SkbData d;
  if (render::ReadSkb(data, size, d) != render::SkbResult::Ok) {
    if (!d.vertices.empty() || !d.indices.empty() || !d.bones.empty()) __builtin_trap();
    return 0;
  }
  if (d.boneCount > render::kSkbMaxBones || d.frameCount == 0) __builtin_trap();
  if (d.vertices.size() != std::size_t{d.vertexCount} * 17 || d.indices.size() != d.indexCount ||
      d.bones.size() != std::size_t{d.boneCount} * d.frameCount * 16)
    __builtin_trap();
  if (20 + 68 * std::uint64_t{d.vertexCount} + 4 * std::uint64_t{d.indexCount} + d.bones.size() * 4 > size)
    __builtin_trap();
  for (std::uint32_t i : d.indices)
    if (i >= d.vertexCount) __builtin_trap();
  const float top = d.boneCount > 0 ? static_cast<float>(d.boneCount - 1) : 0.0f;
  for (std::size_t v = 0; v < d.vertexCount; ++v)
    for (int k = 7; k < 11; ++k) {
      const float b = d.vertices[v * 17 + k];
      if (!(b >= 0 && b <= top) || b != std::floor(b)) __builtin_trap();
    }
  return 0;
}
