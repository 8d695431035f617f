/*
 * Builds model files as byte strings and writes the starbase made from them to disk. Boxes are
 * appended to a part as vertices and indices, the parts are serialised behind a header, and the
 * starbase joins both steps and adds a texture. Indices count from the start of their own part, so
 * further boxes can be appended to a part without touching the earlier ones.
 */
#include "tests/support/ModelFixtures.h"

#include <cmath>
#include <cstring>

#include "tests/support/WorldFixtures.h"

namespace test {

namespace {

// Low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}
void PutF(std::string& s, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(s, v);
}

}  // namespace

// Each face gets four vertices of its own, since a corner shared by three faces could not carry
// three normals: a box adds 24 vertices and 36 indices.
void AddBox(VlmPart& part, std::array<float, 3> c, std::array<float, 3> half, float yaw) {
  const float cs = std::cos(yaw), sn = std::sin(yaw);
  // Local axis a (0 x, 1 y, 2 z) turned into the model.
  auto axis = [&](int a) -> std::array<float, 3> {
    if (a == 0) return {cs, 0.0f, -sn};
    if (a == 1) return {0.0f, 1.0f, 0.0f};
    return {sn, 0.0f, cs};
  };
  for (int a = 0; a < 3; ++a)
    for (float side : {-1.0f, 1.0f}) {
      const std::array<float, 3> n = axis(a), u = axis((a + 1) % 3), v = axis((a + 2) % 3);
      const float hn = half[a], hu = half[(a + 1) % 3], hv = half[(a + 2) % 3];
      // Must be read before this face's corners are pushed; in a part made of boxes, the second
      // box starts at 24.
      const auto base = static_cast<std::uint32_t>(part.vertices.size());
      const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (const auto& k : corners) {
        std::array<float, 8> vert{};
        for (int i = 0; i < 3; ++i) {
          vert[i] = c[i] + n[i] * side * hn + u[i] * k[0] * hu + v[i] * k[1] * hv;
          vert[3 + i] = n[i] * side;
        }
        vert[6] = k[0] * 0.5f + 0.5f;
        vert[7] = k[1] * 0.5f + 0.5f;
        part.vertices.push_back(vert);
      }
      for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) part.indices.push_back(base + i);
    }
}

std::string VlmBytes(char version, std::array<float, 3> min, std::array<float, 3> max,
                     const std::vector<VlmPart>& parts) {
  std::string s = std::string("VLM") + version;
  Put32(s, static_cast<std::uint32_t>(parts.size()));
  for (float f : min) PutF(s, f);
  for (float f : max) PutF(s, f);
  for (const VlmPart& p : parts) {
    // The name field is exactly 64 bytes: longer names are cut, shorter ones filled with zeros,
    // and a name of 64 or more leaves no closing zero.
    std::string name = p.name.substr(0, 64);
    name.resize(64, '\0');
    s += name;
    for (float f : p.rgba) PutF(s, f);
    if (version == '2')
      for (float f : p.emissive) PutF(s, f);
    Put32(s, static_cast<std::uint32_t>(p.vertices.size()));
    Put32(s, static_cast<std::uint32_t>(p.indices.size()));
    for (const auto& v : p.vertices)
      for (float f : v) PutF(s, f);
    for (std::uint32_t i : p.indices) Put32(s, i);
  }
  return s;
}

void WriteStarbase(const std::string& dataDir) {
  VlmPart hull;
  hull.name = kStarbaseHull;
  hull.rgba = {0.9f, 0.9f, 0.9f, 1.0f};
  AddBox(hull, {0.0f, 0.0f, 0.0f}, {0.35f, 0.35f, 0.35f});
  AddBox(hull, {0.6f, 0.0f, 0.0f}, {0.25f, 0.07f, 0.07f});
  AddBox(hull, {-0.6f, 0.0f, 0.0f}, {0.25f, 0.07f, 0.07f});
  AddBox(hull, {0.0f, 0.0f, 0.6f}, {0.07f, 0.07f, 0.25f});
  AddBox(hull, {0.0f, 0.0f, -0.6f}, {0.07f, 0.07f, 0.25f});
  const float kPi = 3.14159265f;
  // Sixteen segments 22.5 degrees apart at radius 0.85. Yaw a turns a segment's long x axis along
  // the ring; neighbouring centres are about 0.33 apart and a segment is 0.35 long, so they
  // overlap without gaps.
  for (int i = 0; i < 16; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / 16.0f;
    AddBox(hull, {0.85f * std::sin(a), 0.0f, 0.85f * std::cos(a)}, {0.175f, 0.09f, 0.06f}, a);
  }

  VlmPart beacon;
  beacon.name = kStarbaseBeacon;
  beacon.rgba = {0.0f, 1.0f, 0.0f, 1.0f};
  beacon.emissive = {0.0f, 1.0f, 0.0f};
  // Spans y 0.35 to 0.6: from the hub's top face to the upper bound given below.
  AddBox(beacon, {0.0f, 0.475f, 0.0f}, {0.12f, 0.125f, 0.12f});

  WriteBytes(dataDir + "models/quorradian_starbase.vlm",
             VlmBytes('2', {-0.95f, -0.35f, -0.95f}, {0.95f, 0.6f, 0.95f}, {hull, beacon}));

  // Orange plates with darker seams, 8 x 8.
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool seam = x % 4 == 0 || y % 4 == 0;
      for (std::uint8_t ch :
           {std::uint8_t(seam ? 120 : 230), std::uint8_t(seam ? 60 : 130), std::uint8_t(seam ? 30 : 60)})
        rgb.push_back(ch);
    }
  WritePng(dataDir + "textures/" + kStarbaseHull + ".png", 8, 8, rgb);
}

}  // namespace test
