#pragma once
// Static model files (".vlm", versions 1 and 2) into device buffers, one part per sub-mesh.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace render {

struct SubMesh {
  std::uint32_t geo = 0;
  std::uint32_t vbo = 0;
  std::uint32_t ibo = 0;
  std::uint32_t tex = 0;    // 0 for none
  std::uint32_t count = 0;  // indices
  float rgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float emissive[3] = {0.0f, 0.0f, 0.0f};
  float material[2] = {0.1f, 0.6f};
  bool door = false;
  bool deck = false;
  bool skin = false;
  bool noTexture = false;  // a named part whose picture did not load
};

struct Model {
  std::vector<SubMesh> parts;
  float min[3] = {0.0f, 0.0f, 0.0f};
  float max[3] = {0.0f, 0.0f, 0.0f};
  std::uint32_t triangles = 0;
};

// Reads path; part pictures come from texDir (no trailing "/") + "/" + name + ".png".
// Appends the parts to model. False on a missing, malformed or truncated file, keeping the
// parts read before the fault.
bool LoadModel(const std::string& path, const std::string& texDir, Model& model);
// The same for file contents already in memory; path names the file in log lines.
bool ReadModel(const std::uint8_t* data, std::size_t size, const std::string& path, const std::string& texDir,
               Model& model);

// sRGB texture of path, loaded once per path for the whole run (failures stay 0).
std::uint32_t CachedTexture(const std::string& path);

}  // namespace render
