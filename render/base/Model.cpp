/*
 * Turns the bytes of a .vlm file into device buffers and textures, one SubMesh per part. LoadModel
 * reads the whole file into memory and hands it to ReadModel, which walks the parts with a running
 * byte offset and checks a part's sizes and indices before Upload creates its buffers.
 * CachedTexture then supplies the picture that the part's name points to. The device in rhi::g
 * must exist before a model is read.
 */
#include "render/base/Model.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "core/Log.h"
#include "render/base/Texture.h"
#include "rhi/Device.h"

namespace render {
namespace {

constexpr std::size_t kHeader = 32;
constexpr std::size_t kMinFile = 36;
constexpr std::size_t kNameLen = 64;
constexpr std::uint64_t kVertexBytes = 32;

// Little-endian whatever the host's byte order or the pointer's alignment: bytes 10 01 00 00 (hex)
// give 272.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

float F32(const std::uint8_t* p) { return std::bit_cast<float>(U32(p)); }

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A texture name must stay inside the texture folder.
bool SafeTextureName(const std::string& name) {
  return name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
}

// Picks the two material values from the base colour alone. (0.6, 0.3, 0.2) is ordered r >= g >= b
// with r - b = 0.4, so it takes the first branch; (0.1, 0.1, 0.2) is dark with blue highest and
// takes the second.
void MaterialFromColour(SubMesh& m) {
  const float r = m.rgba[0], g = m.rgba[1], b = m.rgba[2];
  if (r > 0.4f && r >= g && g >= b && r - b > 0.25f) {
    m.material[0] = 1.0f;
    m.material[1] = 0.28f;
  } else if (r <= b && g <= b && r + g + b < 0.9f) {
    m.material[0] = 0.35f;
    m.material[1] = 0.42f;
  } else {
    m.material[0] = 0.1f;
    m.material[1] = 0.6f;
  }
}

// Expects checked counts. A vertex is position, normal and texture coordinate at offsets 0, 12 and
// 24 of 32 bytes, matching locations 0 to 2 of kWorldTexVS.
void Upload(SubMesh& m, const std::uint8_t* vertices, std::uint32_t v, const std::uint8_t* indices, std::uint32_t i) {
  rhi::Device* d = rhi::g;
  m.vbo = d->CreateBuffer(kVertexBytes * v, vertices, rhi::Usage::Static);
  m.ibo = d->CreateBuffer(std::uint64_t{4} * i, indices, rhi::Usage::Static);
  const rhi::Attrib attribs[3] = {{0, 3, 0, 0}, {1, 3, 0, 12}, {2, 2, 0, 24}};
  const rhi::Slot slot = {static_cast<int>(kVertexBytes), 0};
  m.geo = d->CreateGeometry(attribs, 3, &slot, 1);
  d->GeometryBuffer(m.geo, 0, m.vbo, 0);
  d->GeometryIndex(m.geo, m.ibo);
  m.count = i;
}

}  // namespace

std::uint32_t CachedTexture(const std::string& path) {
  // The map has no lock, so calls must not overlap on two threads.
  static std::map<std::string, std::uint32_t> seen;
  auto it = seen.find(path);
  if (it != seen.end()) return it->second;
  const std::uint32_t tex = LoadTexture(path, true);
  seen.emplace(path, tex);
  return tex;
}

bool LoadModel(const std::string& path, const std::string& texDir, Model& model) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    core::Log("Model not found: %s", path.c_str());
    return false;
  }
  const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return ReadModel(data.data(), data.size(), path, texDir, model);
}

bool ReadModel(const std::uint8_t* data, std::size_t size, const std::string& path, const std::string& texDir,
               Model& model) {
  const char* file = path.c_str();
  // The size test comes before the reads of the signature, and it also covers the fixed header
  // fields read below.
  if (!rhi::g || !data || size < kMinFile || std::memcmp(data, "VLM", 3) != 0 || (data[3] != '1' && data[3] != '2')) {
    core::Log("Bad model file: %s", file);
    return false;
  }
  const bool v2 = data[3] == '2';
  const std::uint32_t partCount = U32(data + 4);
  // The bounds are replaced, while parts and triangles add up when a model is read into twice.
  for (int k = 0; k < 3; ++k) {
    model.min[k] = F32(data + 8 + 4 * k);
    model.max[k] = F32(data + 20 + 4 * k);
  }

  // Name (64 bytes) and colour (16) put the version 1 counts at 80; version 2 inserts 12 bytes of
  // emissive colour there, moving them to 92.
  const std::uint64_t partHeader = v2 ? 100 : 88;
  const std::uint64_t countsAt = v2 ? 92 : 80;
  std::uint64_t off = kHeader;
  for (std::uint32_t n = 0; n < partCount; ++n) {
    if (off + partHeader > size) {
      core::Log("Truncated model: %s", file);
      return false;
    }
    const std::uint8_t* p = data + off;
    const std::uint32_t v = U32(p + countsAt);
    const std::uint32_t i = U32(p + countsAt + 4);
    const std::uint64_t vertexBytes = kVertexBytes * v;
    const std::uint64_t indexBytes = std::uint64_t{4} * i;
    // The sums are 64-bit, so even the largest 32-bit counts cannot wrap around and pass this
    // test.
    if (off + partHeader + vertexBytes + indexBytes > size) {
      core::Log("Truncated model: %s", file);
      return false;
    }
    const std::uint8_t* vertices = p + partHeader;
    const std::uint8_t* indices = vertices + vertexBytes;
    // Whole triangles only, with each index below the vertex count; checking before Upload means a
    // rejected part creates no buffers.
    bool indicesOk = i % 3 == 0;
    for (std::uint32_t k = 0; indicesOk && k < i; ++k) indicesOk = U32(indices + 4 * k) < v;
    if (!indicesOk) {
      core::Log("Bad model file: %s", file);
      return false;
    }

    SubMesh m;
    // A name that fills all 64 bytes has no terminator, so the search is bounded.
    const void* nul = std::memchr(p, 0, kNameLen);
    const std::size_t nameLen = nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - p) : kNameLen;
    const std::string name(reinterpret_cast<const char*>(p), nameLen);
    for (int k = 0; k < 4; ++k) m.rgba[k] = F32(p + 64 + 4 * k);
    if (v2)
      for (int k = 0; k < 3; ++k) m.emissive[k] = F32(p + 80 + 4 * k);
    MaterialFromColour(m);
    Upload(m, vertices, v, indices, i);
    model.triangles += i / 3;

    if (!name.empty()) {
      if (SafeTextureName(name)) m.tex = CachedTexture(texDir + "/" + name + ".png");
      // A name refused by SafeTextureName counts as a missing picture too.
      m.noTexture = m.tex == 0;
    }

    const bool starboard = name.find("starboard_") != std::string::npos;
    const bool port = StartsWith(name, "port_");
    if (starboard || port) {
      // Navigation lights are plain glowing colour.
      m.tex = 0;
      // Red for port, green for starboard; port wins if a name matches both.
      m.rgba[0] = port ? 3.0f : 0.0f;
      m.rgba[1] = port ? 0.0f : 3.0f;
      m.rgba[2] = 0.0f;
      m.emissive[0] = m.emissive[1] = m.emissive[2] = 0.0f;
    }

    // "Fskin" and "fSKIN" match, "FSkin" does not.
    m.skin = name.size() >= 5 && (name[0] == 'F' || name[0] == 'f') &&
             (name.compare(1, 4, "skin") == 0 || name.compare(1, 4, "SKIN") == 0);
    m.door = name.find("door") != std::string::npos;
    m.deck = StartsWith(name, "deckx");

    model.parts.push_back(m);
    off += partHeader + vertexBytes + indexBytes;
  }

  core::Log("Model %s: %u parts, %u triangles", file, partCount, model.triangles);
  return true;
}

}  // namespace render
