#pragma once
// Stored body files ("SKB2") written by tests.
#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct SkbVertex {
  float pos[3] = {};
  float nrm[3] = {0, 0, 1};
  float zone = 0;
  float bone[4] = {};
  float weight[4] = {1, 0, 0, 0};
  float uv[2] = {};
};

struct SkbBody {
  std::vector<SkbVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::uint32_t bones = 2, frames = 530;
  // frames x bones x 16 floats; empty: every matrix the identity with frame number and bone number in its
  // translation's y and z (the x translation 0), so a drawn matrix tells which frames were blended.
  std::vector<float> matrices;
};

// The matrix the writer puts for (frame, bone) when the body gives none.
std::vector<float> MarkedMatrix(std::uint32_t frame, std::uint32_t bone);

// The file: "SKB2", the vertex, index, bone and frame counts, vertices, indices, matrices.
std::string SkbBytes(const SkbBody& body);
// A header with any magic and counts, followed by payload as given.
std::string SkbRaw(const char magic[4], std::uint32_t v, std::uint32_t i, std::uint32_t b, std::uint32_t f,
                   const std::string& payload = "");

// A small body: two triangles (one quad of side 1 in the x-y plane facing +z) in zone `zone`, on bone 0, with
// uv spanning 0..1 (v counted down from 0 when flipV); bones and frames as given.
SkbBody QuadBody(int zone = 0, std::uint32_t bones = 2, std::uint32_t frames = 530, bool flipV = false);

// A standing figure 1.8 units tall on the ground at the origin: five boxes on bone 0 (shoes zone 4, trousers 3,
// shirt 2, head 0, a hair cap 1), uv v counted down from 0 by height; every matrix the identity.
SkbBody FigureBody(std::uint32_t frames = 530);

}  // namespace test
