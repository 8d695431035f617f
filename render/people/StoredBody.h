#pragma once
// Stored, pre-animated bodies ("SKB2" files): the reader from memory and the loaded body the world view keeps.
//
// File, little-endian: "SKB2", vertex count V, index count I, bone count B (at most 40), frame count F (u32 each),
// then V vertices of 68 bytes (position, normal, zone, four bone indices, four weights, u, v; all f32), I u32
// triangle indices and F x B column-major 4 x 4 skin matrices, frame by frame.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace render {

inline constexpr std::uint32_t kSkbMaxBones = 40;
inline constexpr std::size_t kSkbHeader = 20;
inline constexpr std::size_t kSkbVertex = 68;  // bytes; also the GPU vertex layout (one slot)

// One loaded body; geo 0 marks a body that failed to load.
struct StoredBody {
  std::uint32_t geo = 0, vbo = 0, ibo = 0;
  std::uint32_t indexCount = 0, boneCount = 0, frameCount = 0;
  std::vector<float> bones;  // frameCount x boneCount x 16, in file order
};

// What a file holds once read: the vertices as floats (17 a vertex), the indices and the matrices.
struct SkbData {
  std::uint32_t vertexCount = 0, indexCount = 0, boneCount = 0, frameCount = 0;
  std::vector<float> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<float> bones;
};

enum class SkbResult {
  Ok,
  Refused,  // not a usable body: the caller logs it
  Short,    // the data ends early: given up silently
};

// Reads a body file from memory. Refused: short header, wrong magic, B above 40, F = 0 or an index of V or more.
// Short: the file is shorter than the header's sizes ask for (checked before anything is allocated). Bone indices
// are clamped to 0..B-1.
SkbResult ReadSkb(const std::uint8_t* data, std::size_t size, SkbData& out);

}  // namespace render
