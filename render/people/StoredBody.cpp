// The body file reader.
#include "render/people/StoredBody.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace render {

namespace {

// Assembles the value byte by byte, lowest first, so neither the host's byte order nor the
// alignment of p matters.
std::uint32_t Word(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Copies the bits of the word instead of converting its value; assumes a 32-bit IEEE float.
float Float(const std::uint8_t* p) {
  const std::uint32_t w = Word(p);
  float f = 0;
  std::memcpy(&f, &w, 4);
  return f;
}

}  // namespace

// Resets out first and fills it only after every check, so a failed read leaves it empty.
SkbResult ReadSkb(const std::uint8_t* data, std::size_t size, SkbData& out) {
  out = SkbData{};
  if (!data || size < kSkbHeader || std::memcmp(data, "SKB2", 4) != 0) return SkbResult::Refused;
  const std::uint32_t v = Word(data + 4), n = Word(data + 8), b = Word(data + 12), f = Word(data + 16);
  if (b > kSkbMaxBones || f == 0) return SkbResult::Refused;
  // At most 40 bones keep every size below 2^38: no product overflows 64 bits.
  const std::uint64_t vertexBytes = kSkbVertex * std::uint64_t{v}, indexBytes = 4 * std::uint64_t{n},
                      boneBytes = 64 * std::uint64_t{b} * f;
  // Must precede the index scan, which reads the data. V = 3, I = 3, B = 1, F = 1 needs 20 + 204 +
  // 12 + 64 = 300 bytes; extra bytes are accepted.
  if (kSkbHeader + vertexBytes + indexBytes + boneBytes > size) return SkbResult::Short;

  const std::uint8_t* p = data + kSkbHeader;
  const std::uint8_t* q = p + vertexBytes;
  for (std::uint64_t i = 0; i < n; ++i)
    if (Word(q + 4 * i) >= v) return SkbResult::Refused;

  out.vertexCount = v;
  out.indexCount = n;
  out.boneCount = b;
  out.frameCount = f;
  out.vertices.resize(std::size_t{v} * 17);
  for (std::size_t i = 0; i < out.vertices.size(); ++i) out.vertices[i] = Float(p + 4 * i);
  // Without bones, b - 1 would wrap around.
  const float top = b > 0 ? static_cast<float>(b - 1) : 0.0f;
  for (std::size_t i = 0; i < v; ++i)
    for (int k = 7; k < 11; ++k) {
      float& x = out.vertices[i * 17 + k];
      // NaN is caught first because clamp would let it through.
      x = std::isnan(x) ? 0.0f : std::clamp(std::nearbyint(x), 0.0f, top);
    }
  out.indices.resize(n);
  for (std::size_t i = 0; i < n; ++i) out.indices[i] = Word(q + 4 * i);
  const std::uint8_t* m = q + indexBytes;
  // Widened before multiplying, so the product is not cut to 32 bits.
  out.bones.resize(std::size_t{b} * f * 16);
  for (std::size_t i = 0; i < out.bones.size(); ++i) out.bones[i] = Float(m + 4 * i);
  return SkbResult::Ok;
}

}  // namespace render
