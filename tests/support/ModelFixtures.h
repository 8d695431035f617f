#pragma once
// Model files (".vlm", versions 1 and 2) with parts of any shape, and the login showroom's starbase built
// from them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct VlmPart {
  std::string name;  // also names the part's picture (texture folder + "/" + name + ".png"); empty: colour only
  std::array<float, 4> rgba = {1.0f, 1.0f, 1.0f, 1.0f};
  std::array<float, 3> emissive = {0.0f, 0.0f, 0.0f};  // written by version 2 only
  std::vector<std::array<float, 8>> vertices;          // position, normal, texture coordinates
  std::vector<std::uint32_t> indices;                  // triangles
};

// Appends a box of half sizes half around centre, turned by yaw radians around y: outward normals, texture
// coordinates 0..1 on every face.
void AddBox(VlmPart& part, std::array<float, 3> centre, std::array<float, 3> half, float yaw = 0.0f);

// The file: magic "VLM" + version, the part count, the bounds, then the parts.
std::string VlmBytes(char version, std::array<float, 3> min, std::array<float, 3> max,
                     const std::vector<VlmPart>& parts);

// The showroom's starbase below a data folder (ending in "/"): "models/quorradian_starbase.vlm" (version 2)
// with the hull (a hub, four arms and a ring, textured by the orange plates of "textures/" +
// kStarbaseHull + ".png") and a bright green beacon on top of the hub that names a missing picture.
// Bounds (-0.95, -0.35, -0.95) .. (0.95, 0.6, 0.95).
inline constexpr const char* kStarbaseHull = "starbase_hull";
inline constexpr const char* kStarbaseBeacon = "starbase_beacon";
void WriteStarbase(const std::string& dataDir);

}  // namespace test
